/*
 * Lays out lines of text as extruded glyph outlines, then renders, bounds or turns them into
 * triangles. Each of these paths first sets up myFont, which supplies the widths, advances and
 * depths that the layout needs, and places its lines with getStringOffset, so that they agree.
 * Rendering calls display lists where a whole line has them and draws directly otherwise.
 * Primitive generation lends its vertices and detail to the static walk in SoTextFaces, whose
 * triangles come back through emitTriangle; picking relies on those triangles.
 */
#include "SoText3.h"

#include <GL/gl.h>

#include <cmath>

#include "SoFontOutline.h"
#include "SoGLRenderAction.h"
#include "SoGLTextureEnabledElement.h"
#include "SoMaterialBundle.h"
#include "SoOutlineFontCache.h"
#include "SoPrimitiveVertex.h"
#include "SoRayPickAction.h"
#include "SoState.h"
#include "SoTextDetail.h"
#include "SoTextFaces.h"
#include "fontcaches.h"

SO_NODE_SOURCE(SoText3);

void SoText3::initClass() { SO_NODE_INIT_CLASS(SoText3, SoShape, "Text3"); }

SoText3::SoText3() : myFont(nullptr) {
  SO_NODE_CONSTRUCTOR(SoText3);
  SO_NODE_ADD_FIELD(string, (""));
  SO_NODE_ADD_FIELD(spacing, (1.0f));
  SO_NODE_ADD_FIELD(justification, (LEFT));
  SO_NODE_ADD_FIELD(parts, (FRONT));
  SO_NODE_DEFINE_ENUM_VALUE("Justification", "LEFT", LEFT);
  SO_NODE_DEFINE_ENUM_VALUE("Justification", "RIGHT", RIGHT);
  SO_NODE_DEFINE_ENUM_VALUE("Justification", "CENTER", CENTER);
  SO_NODE_SET_ENUM_TYPE(justification, "Justification");
  // The parts are separate bits tested with &, so they combine freely: ALL is 1 | 2 | 4 = 7.
  SO_NODE_DEFINE_ENUM_VALUE("Part", "FRONT", FRONT);
  SO_NODE_DEFINE_ENUM_VALUE("Part", "SIDES", SIDES);
  SO_NODE_DEFINE_ENUM_VALUE("Part", "BACK", BACK);
  SO_NODE_DEFINE_ENUM_VALUE("Part", "ALL", ALL);
  SO_NODE_SET_ENUM_TYPE(parts, "Part");
  isBuiltIn = TRUE;
}

SoText3::~SoText3() {
  // Gives back the node's reference to the shared cache; the pointer is null if no font was ever
  // set up.
  if (myFont != nullptr) myFont->unref();
}

SbBool SoText3::setupFontCache(SoState *state, SbBool forRender) {
  // The pop undoes whatever the lookup sets in the state, while myFont keeps the font chosen.
  // Callers therefore need no push of their own and can simply return on failure.
  state->push();
  bool ok = fontcaches::keepOrReplace(myFont, state, forRender);
  state->pop();
  return ok;
}

// ---- Layout -----------------------------------------------------------

SbVec2f SoText3::getStringOffset(int line) {
  SbVec2f result(0.0f, 0.0f);
  int just = justification.getValue();
  if (just == RIGHT)
    result[0] = -myFont->getWidth(string[line]);
  else if (just == CENTER)
    result[0] = -myFont->getWidth(string[line]) / 2.0f;
  result[1] = -static_cast<float>(line) * myFont->getFontSize() * spacing.getValue();
  return result;
}

SbVec2f SoText3::getCharacterOffset(int line, int character) {
  if (myFont == nullptr || line < 0 || line >= string.getNum()) return SbVec2f(0.0f, 0.0f);
  SbVec2f result = getStringOffset(line);
  const SbString &s = string[line];
  const unsigned char *chars = reinterpret_cast<const unsigned char *>(s.getString());
  int n = s.getLength();
  // Sums the advances of the characters before this one: with advances 6 and 5, character 2 starts
  // 11 further on. An index past the end stops at the end of the line, and a negative one gives
  // the line's start.
  for (int i = 0; i < character && i < n; i++) result += myFont->getCharOffset(chars[i]);
  return result;
}

SbBox3f SoText3::getCharacterBounds(SoState *state, int line, int character) {
  SbBox3f box;
  // Comes first because getCharacterOffset and the measurements below use myFont as this call
  // leaves it.
  if (!setupFontCache(state, FALSE)) return box;
  if (line < 0 || line >= string.getNum() || character < 0 || character >= string[line].getLength()) return box;
  float front, back;
  myFont->getProfileBounds(front, back);
  SbVec2f p = getCharacterOffset(line, character);
  // The cell is the advance wide and one font size high, measured up from the baseline. It is not
  // the glyph's outline box, so a blank with an advance still has a cell.
  float w = myFont->getCharOffset(static_cast<unsigned char>(string[line].getString()[character]))[0];
  float h = myFont->getFontSize();
  int which = parts.getValue();
  // Side walls reach from front to back, so SIDES alone passes both this test and the next and the
  // box spans both depths.
  if (which & (FRONT | SIDES)) {
    box.extendBy(SbVec3f(p[0], p[1], front));
    box.extendBy(SbVec3f(p[0] + w, p[1] + h, front));
  }
  if (which & (BACK | SIDES)) {
    box.extendBy(SbVec3f(p[0], p[1], back));
    box.extendBy(SbVec3f(p[0] + w, p[1] + h, back));
  }
  return box;
}

// Joins the outline boxes of all glyphs in the text plane, whichever parts are drawn. The caller
// must have set up the font; the box is left as it came if no glyph has an outline.
void SoText3::getFrontBBox(SbBox2f &box) {
  SbBox2f charBox;
  for (int i = 0; i < string.getNum(); i++) {
    SbVec2f pos = getStringOffset(i);
    const unsigned char *s = reinterpret_cast<const unsigned char *>(string[i].getString());
    for (int j = 0; s[j] != 0; j++) {
      myFont->getCharBBox(s[j], charBox);
      if (!charBox.isEmpty()) {
        box.extendBy(charBox.getMin() + pos);
        box.extendBy(charBox.getMax() + pos);
      }
      pos += myFont->getCharOffset(s[j]);
    }
  }
}

void SoText3::computeBBox(SoAction *action, SbBox3f &box, SbVec3f &center) {
  // Set before the early returns, so the center is the local origin even when the box is not
  // extended.
  center.setValue(0.0f, 0.0f, 0.0f);
  int which = parts.getValue();
  if (which == 0 || !setupFontCache(action->getState(), FALSE)) return;
  SbBox2f f;
  getFrontBBox(f);
  if (f.isEmpty()) return;
  float front, back;
  myFont->getProfileBounds(front, back);
  const SbVec2f &lo = f.getMin();
  const SbVec2f &hi = f.getMax();
  if (which & FRONT) {
    box.extendBy(SbVec3f(lo[0], lo[1], front));
    box.extendBy(SbVec3f(hi[0], hi[1], front));
  }
  if (which & BACK) {
    box.extendBy(SbVec3f(lo[0], lo[1], back));
    box.extendBy(SbVec3f(hi[0], hi[1], back));
  }
  // Walls need at least two profile points. Rendering and generation make the same test, so the
  // box grows for walls only when they exist.
  if ((which & SIDES) && myFont->getNumProfileVerts() > 1) {
    SbBox2f p;
    myFont->getProfileBBox(p);
    if (p.isEmpty()) return;
    // The profile's x runs along -z.
    box.extendBy(SbVec3f(lo[0], lo[1], -p.getMin()[0]));
    // The sign flip turns profile x into depth: a profile from x 0 to 2 covers z 0 to -2. This
    // also catches profiles that reach beyond their end points.
    box.extendBy(SbVec3f(hi[0], hi[1], -p.getMax()[0]));
    // The profile's y pushes the walls away from the outline. Taking the larger magnitude covers
    // both directions: y from -0.1 to 0.3 widens the box by 0.3 on every side.
    float d = std::abs(p.getMin()[1]) > std::abs(p.getMax()[1]) ? std::abs(p.getMin()[1]) : std::abs(p.getMax()[1]);
    box.extendBy(SbVec3f(lo[0] - d, lo[1] - d, front));
    box.extendBy(SbVec3f(hi[0] + d, hi[1] + d, back));
  }
}

// ---- GL rendering -----------------------------------------------------

void SoText3::GLRender(SoGLRenderAction *action) {
  if (!shouldGLRender(action)) return;
  SoState *state = action->getState();
  // Returning here leaves no state to restore, because setupFontCache has already popped its own
  // push.
  if (!setupFontCache(state, TRUE)) return;

  // With a material per part, index 0 is the front, 1 the sides and 2 the back; generatePrimitives
  // uses the same numbers. Otherwise material 0 is sent once for everything.
  SbBool perPart = isMaterialPerPart(action);
  SoMaterialBundle mb(action);
  if (!perPart) mb.send(0, FALSE);

  float front, back;
  myFont->getProfileBounds(front, back);
  GLUtriangulatorObj *renderTess = SoTextFaces::getDrawTessellator();
  const SbBool genTexCoord = shouldSendTexCoords(state);
  int which = parts.getValue();
  float fontSize = myFont->getFontSize();

  if ((which & SIDES) && myFont->getNumProfileVerts() > 1) {
    if (perPart) mb.send(1, FALSE);
    myFont->setupToRenderSide(state);
    // An aborted render ends between lines.
    for (int i = 0; i < string.getNum() && !action->abortNow(); i++) {
      // Each line gets its own matrix, since its offset is counted from the node's origin and not
      // from the line before.
      glPushMatrix();
      SbVec2f p = getStringOffset(i);
      glTranslatef(p[0], p[1], 0.0f);
      renderSide(action, string[i]);
      glPopMatrix();
    }
  }
  // A face part: the back at its depth facing -z, wound the other way and
  // mirrored in S, skipping empty lines; the front at its depth.
  auto renderFace = [&](SbBool isBack) {
    if (perPart) mb.send(isBack ? 2 : 0, FALSE);
    glPushMatrix();
    glTranslatef(0.0f, 0.0f, isBack ? back : front);
    glNormal3f(0.0f, 0.0f, isBack ? -1.0f : 1.0f);
    // The back reuses the front's glyph faces, which look reversed from behind. Swapping GL's
    // front-face rule makes them count as front-facing there; it must be set back to GL_CCW after
    // the lines.
    if (isBack) glFrontFace(GL_CW);
    myFont->setupToRenderFront(state);
    if (genTexCoord) SoTextFaces::pushTextureGeneration((isBack ? -1.0f : 1.0f) / fontSize);
    for (int i = 0; i < string.getNum() && !action->abortNow(); i++) {
      if (isBack && string[i].getLength() == 0) continue;
      glPushMatrix();
      SbVec2f p = getStringOffset(i);
      glTranslatef(p[0], p[1], 0.0f);
      renderFront(action, string[i], renderTess);
      glPopMatrix();
    }
    // Matches the attribute push made by pushTextureGeneration. An aborted loop still gets here,
    // so attributes, winding and matrix are restored in that case as well.
    if (genTexCoord) glPopAttrib();
    if (isBack) glFrontFace(GL_CCW);
    glPopMatrix();
  };
  if (which & BACK) renderFace(TRUE);
  if (which & FRONT) renderFace(FALSE);
}

void SoText3::renderFront(SoGLRenderAction *, const SbString &str, GLUtriangulatorObj *tobj) {
  const unsigned char *s = reinterpret_cast<const unsigned char *>(str.getString());
  SbBool all = TRUE;
  // One character without a list is enough to send the whole line down the direct path. An empty
  // line keeps all TRUE and takes the list path.
  for (int i = 0; s[i] != 0 && all; i++) all = myFont->hasFrontDisplayList(s[i], tobj);
  if (all)
    myFont->callFrontLists(str);
  else
    myFont->renderFront(str, tobj);
}

void SoText3::renderSide(SoGLRenderAction *, const SbString &str) {
  const unsigned char *s = reinterpret_cast<const unsigned char *>(str.getString());
  SbBool all = TRUE;
  // The same all-or-nothing choice as in renderFront, with renderSideTris as the function that
  // draws the walls.
  for (int i = 0; s[i] != 0 && all; i++) all = myFont->hasSideDisplayList(s[i], renderSideTris);
  if (all)
    myFont->callSideLists(str);
  else
    myFont->renderSide(str, renderSideTris);
}

// Texture coordinates always go with the side vertices: the lists holding
// them outlive the texture state they were compiled in, and GL ignores
// them while texturing is off.
void SoText3::renderSideTris(int n, const SbVec3f *ring1, const SbVec3f *normals1, const SbVec3f *ring2,
                             const SbVec3f *normals2, const float *s, float t1, float t2) {
  // Sends four vertices per outline edge without a glBegin, so the caller must have opened a quad
  // primitive. Normals come in pairs per edge, 2i at its start and 2i + 1 at its end, which lets
  // neighboring edges meet in a sharp corner: 4 points make 3 quads and use normals 0 to 5.
  for (int i = 0; i < n - 1; i++) {
    glTexCoord2f(s[i + 1], t1);
    glNormal3fv(normals1[2 * i + 1].getValue());
    glVertex3fv(ring1[i + 1].getValue());
    glTexCoord2f(s[i + 1], t2);
    glNormal3fv(normals2[2 * i + 1].getValue());
    glVertex3fv(ring2[i + 1].getValue());
    glTexCoord2f(s[i], t2);
    glNormal3fv(normals2[2 * i].getValue());
    glVertex3fv(ring2[i].getValue());
    glTexCoord2f(s[i], t1);
    glNormal3fv(normals1[2 * i].getValue());
    glVertex3fv(ring1[i].getValue());
  }
}

// ---- Primitive generation ---------------------------------------------

void SoText3::rayPick(SoRayPickAction *action) {
  if (!shouldRayPick(action)) return;
  // The base class gets its triangles from generatePrimitives and its details from
  // createTriangleDetail.
  SoShape::rayPick(action);
}

SoDetail *SoText3::createTriangleDetail(SoRayPickAction *, const SoPrimitiveVertex *v1, const SoPrimitiveVertex *,
                                        const SoPrimitiveVertex *, SoPickedPoint *) {
  // All three vertices share one detail, so the first is enough. It must be copied because the
  // original is a local of generatePrimitives and changes with each character.
  return SoTextFaces::copyDetail(v1);
}

void SoText3::emitTriangle(SoShape *shape, SoAction *action, const SoPrimitiveVertex *v1, const SoPrimitiveVertex *v2,
                           const SoPrimitiveVertex *v3) {
  // The cast holds because generatePrimitives registers this function together with its own this
  // pointer.
  static_cast<SoText3 *>(shape)->invokeTriangleCallbacks(action, v1, v2, v3);
}

void SoText3::generatePrimitives(SoAction *action) {
  SoState *state = action->getState();
  if (!setupFontCache(state, FALSE)) return;
  SoPrimitiveVertex verts[3];
  SoTextDetail detail;
  // SoTextFaces keeps the addresses of the local verts and detail until endGeneration, so no
  // return may be added between the two calls.
  SoTextFaces::beginGeneration(this, emitTriangle, action, myFont, verts, &detail);
  SbBool perPart = isMaterialPerPart(action);

  float front, back;
  myFont->getProfileBounds(front, back);
  int which = parts.getValue();

  // One part: its material (per part), detail part and normal, then every
  // line (the back's empty lines included).
  auto generatePart = [&](int part, int material, float depth) {
    for (SoPrimitiveVertex &v : verts) {
      v.setMaterialIndex(perPart ? material : 0);
      // Faces have one normal for the whole part; walls get theirs per vertex in generateSideTris.
      if (part != SIDES) v.setNormal(SbVec3f(0.0f, 0.0f, part == BACK ? -1.0f : 1.0f));
    }
    detail.setPart(part);
    SoTextFaces::back = part == BACK;
    for (int i = 0; i < string.getNum(); i++) {
      detail.setStringIndex(i);
      SbVec2f p = getStringOffset(i);
      // Must be set again for each line, because generateLine moves it along by every advance.
      SoTextFaces::translate.setValue(p[0], p[1], depth);
      SoTextFaces::generateLine(string[i], 0.0f, part == SIDES ? generateSideTris : nullptr);
    }
    SoTextFaces::back = FALSE;
  };
  if ((which & SIDES) && myFont->getNumProfileVerts() > 1) generatePart(SIDES, 1, back);
  if (which & BACK) generatePart(BACK, 2, back);
  if (which & FRONT) generatePart(FRONT, 0, front);
  SoTextFaces::endGeneration();
}

void SoText3::generateSideTris(int n, const SbVec3f *ring1, const SbVec3f *normals1, const SbVec3f *ring2,
                               const SbVec3f *normals2, const float *s, float t1, float t2) {
  SoPrimitiveVertex *v = SoTextFaces::getVertex(0);
  // Working copies inherit the detail and material of the generation's vertex and leave the shared
  // vertices unchanged.
  SoPrimitiveVertex a(*v), b(*v), c(*v);
  const SbVec3f &genTranslate = SoTextFaces::translate;
  auto set = [&](SoPrimitiveVertex &pv, const SbVec3f &p, const SbVec3f &normal, float ts, float tt) {
    // Only x and y are shifted; ring points already carry their depth in z.
    pv.setPoint(SbVec3f(p[0] + genTranslate[0], p[1] + genTranslate[1], p[2]));
    pv.setNormal(normal);
    pv.setTextureCoords(SbVec4f(ts, tt, 0.0f, 1.0f));
  };
  // Splits each quad along the diagonal from ring1[i + 1] to ring2[i], so 4 points give 6
  // triangles. Both wind the same way as the quads of renderSideTris.
  for (int i = 0; i < n - 1; i++) {
    set(a, ring1[i], normals1[2 * i], s[i], t1);
    set(b, ring1[i + 1], normals1[2 * i + 1], s[i + 1], t1);
    set(c, ring2[i], normals2[2 * i], s[i], t2);
    SoTextFaces::emit(&a, &b, &c);
    set(a, ring2[i + 1], normals2[2 * i + 1], s[i + 1], t2);
    set(b, ring2[i], normals2[2 * i], s[i], t2);
    set(c, ring1[i + 1], normals1[2 * i + 1], s[i + 1], t1);
    SoTextFaces::emit(&a, &b, &c);
  }
}

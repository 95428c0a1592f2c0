/*
 * Lays out lines of text as flat outline glyphs in the z = 0 plane and serves bounding, drawing
 * and primitive generation from that one layout. Each of these paths first calls setupFontCache,
 * because the layout helpers use myFont without testing it, and gives up if that fails. A line
 * then goes through shownLine for its characters, getStringOffset for its start and, when drawn or
 * turned into triangles, extraSpacing for the gap that stretches or squeezes it to a requested
 * width. Picking reaches the same layout through the generated triangles.
 */
#include "AsciiText.h"

#include <GL/gl.h>

#include <cstring>
#include <string>

#include "SbBox3f.h"
#include "SoDebugError.h"
#include "SoFontOutline.h"
#include "SoGLRenderAction.h"
#include "SoMaterialBundle.h"
#include "SoOutlineFontCache.h"
#include "SoPrimitiveVertex.h"
#include "SoRayPickAction.h"
#include "SoState.h"
#include "SoTextDetail.h"
#include "SoTextFaces.h"
#include "fontcaches.h"

SO_NODE_SOURCE(AsciiText);

namespace {
// The text as drawn (its first count bytes at most): control characters
// and codes above 127 become "?".
SbString shown(const SbString &text, size_t count) {
  std::string out(text.getString(), strnlen(text.getString(), count));
  for (char &ch : out) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c < 32 || c > 127) ch = '?';
  }
  return SbString(out.c_str());
}

// Unsigned, so that a byte is never a negative character code. The pointer is into s, so callers
// keep the string in a variable while they walk it.
const unsigned char *bytesOf(const SbString &s) { return reinterpret_cast<const unsigned char *>(s.getString()); }
}  // namespace

void AsciiText::initClass() {
  classTypeId = SoType::createType(SoType::fromName("Shape"), "AsciiText", createInstance,
                                   static_cast<short>(nextActionMethodIndex++));
  parentFieldData = SoShape::getFieldDataPtr();
}

AsciiText::AsciiText() : myFont(nullptr), warnedLongLine(FALSE) {
  SO_NODE_CONSTRUCTOR(AsciiText);
  SO_NODE_ADD_FIELD(string, (""));
  SO_NODE_ADD_FIELD(spacing, (1.0f));
  SO_NODE_ADD_FIELD(justification, (LEFT));
  SO_NODE_ADD_FIELD(width, (0.0f));
  SO_NODE_DEFINE_ENUM_VALUE("Justification", "LEFT", LEFT);
  SO_NODE_DEFINE_ENUM_VALUE("Justification", "RIGHT", RIGHT);
  SO_NODE_DEFINE_ENUM_VALUE("Justification", "CENTER", CENTER);
  SO_NODE_SET_ENUM_TYPE(justification, "Justification");
  isBuiltIn = TRUE;
}

AsciiText::~AsciiText() {
  if (myFont != nullptr) myFont->unref();
}

// Must succeed before myFont is used. The push and pop keep state changes made during the lookup
// from outlasting it.
SbBool AsciiText::setupFontCache(SoState *state, SbBool forRender) {
  state->push();
  const bool ok = fontcaches::keepOrReplace(myFont, state, forRender);
  state->pop();
  return ok;
}

// ---- Layout -----------------------------------------------------------

SbString AsciiText::shownLine(int line) {
  const SbString &text = string[line];
  // The flag is per node and is not cleared here, so a node with many long lines, or one redrawn
  // often, warns once.
  if (!warnedLongLine && text.getLength() > maxLineCharacters) {
    warnedLongLine = TRUE;
    SoDebugError::postWarning("AsciiText::shownLine", "A line of %d characters: only the first %d are drawn",
                              text.getLength(), maxLineCharacters);
  }
  return shown(text, maxLineCharacters);
}

float AsciiText::lineWidth(int line) const { return line < width.getNum() ? width[line] : 0.0f; }

SbVec2f AsciiText::getStringOffset(int line, float w) {
  // A requested width replaces the measured one, so justification works on the stretched line:
  // CENTER with w = 6 starts at x = -3. LEFT stays at 0.
  const float ref = w > 0.0f ? w : myFont->getWidth(shownLine(line));
  SbVec2f result(0.0f, 0.0f);
  const int just = justification.getValue();
  if (just == RIGHT)
    result[0] = -ref;
  else if (just == CENTER)
    result[0] = -ref / 2.0f;
  result[1] = -static_cast<float>(line) * myFont->getFontSize() * spacing.getValue();
  return result;
}

float AsciiText::extraSpacing(const SbString &text, float w) {
  // A line of fewer than two characters has no gap to widen.
  const int n = text.getLength();
  if (w <= 0.0f || n < 2) return 0.0f;
  // Four characters measuring 7 with w = 10 have three gaps, so each gets 1 more. A width below
  // the measured one gives a negative value, which draws the characters closer together.
  return (w - myFont->getWidth(text)) / static_cast<float>(n - 1);
}

void AsciiText::getFrontBBox(SbBox2f &box) {
  SbBox2f charBox;
  for (int i = 0; i < string.getNum(); i++) {
    const float w = lineWidth(i);
    const SbVec2f offset = getStringOffset(i, w);
    SbVec2f pos = offset;
    const SbString text = shownLine(i);
    const unsigned char *s = bytesOf(text);
    for (int j = 0; s[j] != 0; j++) {
      myFont->getCharBBox(s[j], charBox);
      // A glyph without an outline adds nothing to the box but still advances the position below.
      if (!charBox.isEmpty()) {
        box.extendBy(charBox.getMin() + pos);
        box.extendBy(charBox.getMax() + pos);
      }
      pos += myFont->getCharOffset(s[j]);
    }
    // A line given a width spans exactly that width.
    if (w > 0.0f) box.setBounds(offset[0], box.getMin()[1], offset[0] + w, box.getMax()[1]);
  }
}

void AsciiText::computeBBox(SoAction *action, SbBox3f &box, SbVec3f &center) {
  // Set before the early returns, so the caller gets a defined center even when there is no font
  // or nothing to bound.
  center.setValue(0.0f, 0.0f, 0.0f);
  if (!setupFontCache(action->getState(), FALSE)) return;
  SbBox2f f;
  getFrontBBox(f);
  if (f.isEmpty()) return;
  box.extendBy(SbVec3f(f.getMin()[0], f.getMin()[1], 0.0f));
  box.extendBy(SbVec3f(f.getMax()[0], f.getMax()[1], 0.0f));
}

// ---- GL rendering -----------------------------------------------------

void AsciiText::GLRender(SoGLRenderAction *action) {
  if (!shouldGLRender(action)) return;
  SoState *state = action->getState();
  if (!setupFontCache(state, TRUE)) return;

  SoMaterialBundle mb(action);
  // One material serves the whole text; FALSE says that no glBegin is open.
  mb.send(0, FALSE);
  GLUtriangulatorObj *tess = SoTextFaces::getDrawTessellator();
  const SbBool genTexCoord = shouldSendTexCoords(state);

  glPushMatrix();
  glNormal3f(0.0f, 0.0f, 1.0f);
  myFont->setupToRenderFront(state);
  // For font size 10 the scale is 0.1. The glPopAttrib after the loop undoes this push, so both
  // depend on the same flag.
  if (genTexCoord) SoTextFaces::pushTextureGeneration(1.0f / myFont->getFontSize());
  // An aborted render ends between lines, and between characters drawn one
  // by one (stretched lines may pile many onto one place).
  for (int i = 0; i < string.getNum() && !action->abortNow(); i++) {
    const float w = lineWidth(i);
    // Drawing characters moves the matrix along the line, so each line starts from a saved one.
    glPushMatrix();
    const SbVec2f p = getStringOffset(i, w);
    glTranslatef(p[0], p[1], 0.0f);
    renderFront(action, shownLine(i), w, tess);
    glPopMatrix();
  }
  // Reached after an abort too, because the loop ends instead of returning; otherwise the GL
  // stacks would stay unbalanced.
  if (genTexCoord) glPopAttrib();
  glPopMatrix();
}

void AsciiText::renderFront(SoGLRenderAction *action, const SbString &text, float w, GLUtriangulatorObj *tobj) {
  const float extra = extraSpacing(text, w);
  const unsigned char *s = bytesOf(text);
  SbBool all = TRUE;
  for (int i = 0; s[i] != 0 && all; i++) all = myFont->hasFrontDisplayList(s[i], tobj);
  // The exact comparison works because extraSpacing returns a plain 0 for a line without a width.
  // Calling the lists in one go leaves no place to insert a gap, so stretched lines take the loop
  // below.
  if (all && extra == 0.0f) {
    myFont->callFrontLists(text);
    return;
  }
  // Character by character (its list or its geometry, then its advance),
  // each followed by the extra space.
  char one[2] = {0, 0};
  for (int i = 0; s[i] != 0 && !action->abortNow(); i++) {
    one[0] = static_cast<char>(s[i]);
    myFont->renderFront(SbString(one), tobj);
    // This also follows the last character, where it has no effect: the caller pops the matrix
    // next.
    if (extra != 0.0f) glTranslatef(extra, 0.0f, 0.0f);
  }
}

// ---- Primitive generation ---------------------------------------------

void AsciiText::rayPick(SoRayPickAction *action) {
  if (!shouldRayPick(action)) return;
  SoShape::rayPick(action);
}

SoDetail *AsciiText::createTriangleDetail(SoRayPickAction *, const SoPrimitiveVertex *v1, const SoPrimitiveVertex *,
                                          const SoPrimitiveVertex *, SoPickedPoint *) {
  // The first vertex's detail stands for the whole triangle, and the pick receives its own copy.
  return SoTextFaces::copyDetail(v1);
}

void AsciiText::emitTriangle(SoShape *shape, SoAction *action, const SoPrimitiveVertex *v1, const SoPrimitiveVertex *v2,
                             const SoPrimitiveVertex *v3) {
  // A plain function that can be passed as a callback. The cast holds because generatePrimitives
  // passes itself as the shape.
  static_cast<AsciiText *>(shape)->invokeTriangleCallbacks(action, v1, v2, v3);
}

void AsciiText::generatePrimitives(SoAction *action) {
  if (!setupFontCache(action->getState(), FALSE)) return;
  SoPrimitiveVertex verts[3];
  SoTextDetail detail;
  // The generator is given the addresses of these local vertices and the detail, so endGeneration
  // has to run before they go out of scope.
  SoTextFaces::beginGeneration(this, emitTriangle, action, myFont, verts, &detail);
  // The face is the only part there is.
  detail.setPart(1);
  for (SoPrimitiveVertex &v : verts) v.setNormal(SbVec3f(0.0f, 0.0f, 1.0f));
  for (int i = 0; i < string.getNum(); i++) {
    detail.setStringIndex(i);
    const float w = lineWidth(i);
    const SbVec2f p = getStringOffset(i, w);
    const SbString text = shownLine(i);
    // Set before generateLine, which takes no position of its own. Offset and spacing come from
    // the same helpers as in drawing, so picked triangles lie where the characters appear.
    SoTextFaces::translate.setValue(p[0], p[1], 0.0f);
    SoTextFaces::generateLine(text, extraSpacing(text, w));
  }
  SoTextFaces::endGeneration();
}

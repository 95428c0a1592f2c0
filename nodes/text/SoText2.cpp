/*
 * Draws, measures and picks text whose glyphs have a fixed pixel size while its origin lives in
 * object space. Rendering, bounding and picking each push the state, obtain a font through
 * setupFontCache and project the local origin to pixels. Line offsets are added there, and the
 * resulting points go back to object space for GL, the box or the ray. The layout code reads
 * myFont unchecked, so it may run only after a successful setup.
 */
#include "SoText2.h"

#include <GL/gl.h>

#include "SbMatrix.h"
#include "SbViewportRegion.h"
#include "SoBitmapFontCache.h"
#include "SoGLRenderAction.h"
#include "SoGLTextureImageElement.h"
#include "SoLightModelElement.h"
#include "SoMaterialBundle.h"
#include "SoModelMatrixElement.h"
#include "SoPickedPoint.h"
#include "SoProjectionMatrixElement.h"
#include "SoRayPickAction.h"
#include "SoState.h"
#include "SoTextDetail.h"
#include "SoViewingMatrixElement.h"
#include "SoViewportRegionElement.h"
#include "fontcaches.h"

SO_NODE_SOURCE(SoText2);

namespace {
// Object space to pixels of the viewport (lower-left origin) and back.
class ScreenMap {
 public:
  // Points are row vectors here, so they meet model, viewing and projection in that order.
  // Matrices and viewport size are captured once; a later state change does not reach an existing
  // map.
  explicit ScreenMap(SoState *state)
      : objToScreen(SoModelMatrixElement::get(state) * SoViewingMatrixElement::get(state) *
                    SoProjectionMatrixElement::get(state)),
        screenToObj(objToScreen.inverse()) {
    const SbVec2s &size = SoViewportRegionElement::get(state).getViewportSizePixels();
    w = size[0];
    h = size[1];
  }
  // Normalized -1..1 becomes 0..size: with a width of 800, x 0.5 gives 1.5 * 800 / 2 = 600. The
  // depth is not scaled, so it can be handed back to toObjectSpace unchanged.
  SbVec3f fromObjectSpace(const SbVec3f &p) const {
    SbVec3f q;
    objToScreen.multVecMatrix(p, q);
    return SbVec3f((q[0] + 1.0f) * w / 2.0f, (q[1] + 1.0f) * h / 2.0f, q[2]);
  }
  SbVec3f toObjectSpace(const SbVec3f &s) const {
    SbVec3f n(s[0] * 2.0f / w - 1.0f, s[1] * 2.0f / h - 1.0f, s[2]), p;
    screenToObj.multVecMatrix(n, p);
    return p;
  }

 private:
  SbMatrix objToScreen, screenToObj;
  float w, h;
};

// The pixel box of one line starting at a pixel position.
SbBox3f linePixelBox(SoBitmapFontCache *font, const SbString &line, SbVec3f pos) {
  SbBox3f box, charBox;
  const unsigned char *s = reinterpret_cast<const unsigned char *>(line.getString());
  for (int j = 0; s[j] != 0; j++) {
    font->getCharBbox(s[j], charBox);
    // A glyph with an empty box adds nothing, yet its advance still moves the position. A line
    // made only of such glyphs returns an empty box, which callers must test.
    if (!charBox.isEmpty()) box.extendBy(SbBox3f(charBox.getMin() + pos, charBox.getMax() + pos));
    pos += font->getCharOffset(s[j]);
  }
  return box;
}
}  // namespace

void SoText2::initClass() { SO_NODE_INIT_CLASS(SoText2, SoShape, "Text2"); }

SoText2::SoText2() : myFont(nullptr) {
  SO_NODE_CONSTRUCTOR(SoText2);
  SO_NODE_ADD_FIELD(string, (""));
  SO_NODE_ADD_FIELD(spacing, (1.0f));
  SO_NODE_ADD_FIELD(justification, (LEFT));
  SO_NODE_DEFINE_ENUM_VALUE("Justification", "LEFT", LEFT);
  SO_NODE_DEFINE_ENUM_VALUE("Justification", "RIGHT", RIGHT);
  SO_NODE_DEFINE_ENUM_VALUE("Justification", "CENTER", CENTER);
  SO_NODE_SET_ENUM_TYPE(justification, "Justification");
  isBuiltIn = TRUE;
}

SoText2::~SoText2() {
  if (myFont != nullptr) myFont->unref();
}

// Callers push the state before this call and must pop it on failure too.
SbBool SoText2::setupFontCache(SoState *state, SbBool forRender) {
  return fontcaches::keepOrReplace(myFont, state, forRender);
}

SbVec3f SoText2::getPixelStringOffset(int line) {
  SbVec3f result(0.0f, 0.0f, 0.0f);
  int just = justification.getValue();
  if (just == RIGHT)
    result[0] = -myFont->getWidth(string[line]);
  else if (just == CENTER)
    result[0] = -myFont->getWidth(string[line]) / 2.0f;
  result[1] = -static_cast<float>(line) * myFont->getHeight() * spacing.getValue() * 2.0f;
  return result;
}

void SoText2::GLRender(SoGLRenderAction *action) {
  if (!shouldGLRender(action)) return;
  SoState *state = action->getState();
  state->push();
  if (!setupFontCache(state, TRUE)) {
    state->pop();
    return;
  }
  // Set before the material bundle is built and sent, so that the bitmaps get the plain base color
  // without lighting.
  SoLightModelElement::set(state, this, SoLightModelElement::BASE_COLOR);
  SoGLTextureImageElement::set(state, this, SbVec2s(0, 0), 0, nullptr, -1);
  myFont->setupToRender(state);

  SoMaterialBundle mb(action);
  mb.send(0, FALSE);

  // A single left-justified line has a zero offset, so the trip through pixels and back can be
  // skipped.
  if (string.getNum() == 1 && justification.getValue() == LEFT) {
    glRasterPos3f(0.0f, 0.0f, 0.0f);
    myFont->drawString(string[0]);
  } else {
    ScreenMap map(state);
    SbVec3f origin = map.fromObjectSpace(SbVec3f(0.0f, 0.0f, 0.0f));
    for (int i = 0; i < string.getNum(); i++) {
      SbVec3f pos = getPixelStringOffset(i) + origin;
      // The raster position passes through GL's own matrices, so the pixel position must be turned
      // back into object space first.
      glRasterPos3fv(map.toObjectSpace(pos).getValue());
      myFont->drawString(string[i]);
    }
  }
  state->pop();
}

// The object-space size of pixel text depends on camera and viewport, so the box holds only for
// the current ones. Without a font, or with no visible glyph, box and center stay untouched.
void SoText2::computeBBox(SoAction *action, SbBox3f &box, SbVec3f &center) {
  SoState *state = action->getState();
  state->push();
  if (!setupFontCache(state, FALSE)) {
    state->pop();
    return;
  }
  ScreenMap map(state);
  SbVec3f origin = map.fromObjectSpace(SbVec3f(0.0f, 0.0f, 0.0f));
  SbBox3f pixels;
  for (int i = 0; i < string.getNum(); i++)
    pixels.extendBy(linePixelBox(myFont, string[i], getPixelStringOffset(i) + origin));
  if (!pixels.isEmpty()) {
    const SbVec3f &lo = pixels.getMin();
    const SbVec3f &hi = pixels.getMax();
    float z = origin[2];
    // All four corners are needed: under a rotated view, one diagonal of the screen rectangle can
    // run along an object axis and would give a box without width.
    box.extendBy(map.toObjectSpace(SbVec3f(lo[0], lo[1], z)));
    box.extendBy(map.toObjectSpace(SbVec3f(hi[0], hi[1], z)));
    box.extendBy(map.toObjectSpace(SbVec3f(lo[0], hi[1], z)));
    box.extendBy(map.toObjectSpace(SbVec3f(hi[0], lo[1], z)));
    center.setValue(0.0f, 0.0f, 0.0f);
  }
  state->pop();
}

void SoText2::rayPick(SoRayPickAction *action) {
  if (!shouldRayPick(action)) return;
  SoState *state = action->getState();
  state->push();
  if (!setupFontCache(state, FALSE)) {
    state->pop();
    return;
  }
  // Must come before the intersect calls, because the corners tested below are in object space.
  action->setObjectSpace();
  ScreenMap map(state);
  SbVec3f origin = map.fromObjectSpace(SbVec3f(0.0f, 0.0f, 0.0f));
  float z = origin[2];
  for (int i = 0; i < string.getNum(); i++) {
    SbVec3f start = getPixelStringOffset(i) + origin;
    SbBox3f pixels = linePixelBox(myFont, string[i], start);
    if (pixels.isEmpty()) continue;
    const SbVec3f &lo = pixels.getMin();
    const SbVec3f &hi = pixels.getMax();
    SbVec3f p1 = map.toObjectSpace(SbVec3f(lo[0], lo[1], z));
    SbVec3f p2 = map.toObjectSpace(SbVec3f(hi[0], lo[1], z));
    SbVec3f p3 = map.toObjectSpace(SbVec3f(lo[0], hi[1], z));
    SbVec3f p4 = map.toObjectSpace(SbVec3f(hi[0], hi[1], z));
    SbVec3f point, bary;
    SbBool front;
    // The two triangles share the edge p2-p3 and cover the line's rectangle, so gaps between
    // glyphs can be hit too.
    if (!action->intersect(p1, p2, p3, point, bary, front) && !action->intersect(p3, p2, p4, point, bary, front))
      continue;
    SoPickedPoint *pp = action->addIntersection(point);
    if (pp == nullptr) continue;
    // The character whose advance reaches the hit point's column.
    float hitX = map.fromObjectSpace(point)[0];
    const SbString &line = string[i];
    const unsigned char *s = reinterpret_cast<const unsigned char *>(line.getString());
    int n = line.getLength();
    // Stays n when no advance reaches the hit. From start 100 with advances of 10, a hit at 115
    // passes 110 and stops at 120, giving index 1.
    int index = n;
    float x = start[0];
    for (int j = 0; j < n; j++) {
      x += myFont->getCharOffset(s[j])[0];
      if (x >= hitX) {
        index = j;
        break;
      }
    }
    SoTextDetail *detail = new SoTextDetail;
    detail->setStringIndex(i);
    detail->setCharacterIndex(index);
    pp->setDetail(detail, this);
    pp->setObjectNormal(SbVec3f(0.0f, 0.0f, 1.0f));
    pp->setObjectTextureCoords(SbVec4f(0.0f, 0.0f, 0.0f, 0.0f));
    pp->setMaterialIndex(0);
  }
  state->pop();
}

// Bitmaps yield no triangles, which is why rayPick intersects the line rectangles itself.
void SoText2::generatePrimitives(SoAction *) {}

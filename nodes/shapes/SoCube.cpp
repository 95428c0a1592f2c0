/*
 * Draws, picks and bounds a box centred on the origin, built from one table of unit corners that
 * is stretched by the half sizes from getSize. GLRender sends the faces straight to GL, while
 * generatePrimitives hands the same faces out as triangle strips; both take materials per face
 * from isMaterialPerFace and the grid from computeNumDivisions. The two bounding-box methods reuse
 * the tables for a box passed in by the caller. Picking and detail creation share
 * pickingBoundingBox, which must be set before the triangles are generated.
 */
#include "SoCube.h"

#include <GL/gl.h>

#include "SoComplexityElement.h"
#include "SoComplexityTypeElement.h"
#include "SoCubeDetail.h"
#include "SoGLRenderAction.h"
#include "SoGLTextureEnabledElement.h"
#include "SoLightModelElement.h"
#include "SoMaterialBindingElement.h"
#include "SoMaterialBundle.h"
#include "SoModelMatrixElement.h"
#include "SoPrimitiveVertex.h"
#include "SoRayPickAction.h"
#include "SoState.h"
#include "SoTextureCoordinateElement.h"

SO_NODE_SOURCE(SoCube);

namespace {
const SbVec3f coords[8] = {{-1, 1, -1}, {1, 1, -1}, {-1, -1, -1}, {1, -1, -1},
                           {-1, 1, 1},  {1, 1, 1},  {-1, -1, 1},  {1, -1, 1}};
// Four corners per face, counterclockwise seen from outside.
const int faceCorners[6][4] = {{6, 7, 5, 4}, {3, 2, 0, 1}, {2, 6, 4, 0}, {7, 3, 1, 5}, {4, 5, 1, 0}, {2, 3, 7, 6}};
// Faces are numbered front, back, left, right, top, bottom. The same number indexes faceCorners,
// the material and the detail's part, so reordering one table means reordering the other.
const SbVec3f normals[6] = {{0, 0, 1}, {0, 0, -1}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
const SbVec2f texCoords[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

SbVec3f scaled(const SbVec3f &p, const SbVec3f &half) {
  return SbVec3f(p[0] * half[0], p[1] * half[1], p[2] * half[2]);
}

const SbVec3f &corner(int face, int i) { return coords[faceCorners[face][i]]; }
}  // namespace

void SoCube::initClass() { SO_NODE_INIT_CLASS(SoCube, SoShape, "Cube"); }

SoCube::SoCube() : pickingBoundingBox(FALSE) {
  SO_NODE_CONSTRUCTOR(SoCube);
  SO_NODE_ADD_FIELD(width, (2.0f));
  SO_NODE_ADD_FIELD(height, (2.0f));
  SO_NODE_ADD_FIELD(depth, (2.0f));
  isBuiltIn = TRUE;
}

SoCube::~SoCube() {}

// Returns half sizes, since the unit corners lie at -1 and 1. An ignored field gives 1, half of
// the default 2.
void SoCube::getSize(float &w, float &h, float &d) const {
  w = width.isIgnored() ? 1.0f : width.getValue() / 2.0f;
  h = height.isIgnored() ? 1.0f : height.getValue() / 2.0f;
  d = depth.isIgnored() ? 1.0f : depth.getValue() / 2.0f;
}

// Each face is a part of its own, so part and face bindings mean the same here. Under other
// bindings the whole cube uses material 0.
SbBool SoCube::isMaterialPerFace(SoAction *action) {
  int32_t b = SoMaterialBindingElement::get(action->getState());
  return b == SoMaterialBindingElement::PER_PART || b == SoMaterialBindingElement::PER_PART_INDEXED ||
         b == SoMaterialBindingElement::PER_FACE || b == SoMaterialBindingElement::PER_FACE_INDEXED;
}

int SoCube::computeNumDivisions(SoAction *action) const {
  SoState *state = action->getState();
  float c = getComplexityValue(action);
  switch (SoComplexityTypeElement::get(state)) {
    case SoComplexityTypeElement::OBJECT_SPACE:
      // Up to complexity 0.5 a face stays one quad; at 1 it is 30 - 14 = 16 divisions, or 12 * 256
      // = 3072 triangles.
      return objectSpaceDivisions(c);
    case SoComplexityTypeElement::SCREEN_SPACE: {
      float w, h, d;
      getSize(w, h, d);
      float m = getScreenExtent(state, SbBox3f(-w, -h, -d, w, h, d));
      // 6 faces of 2 n^2 triangles.
      constexpr int maxDivisions = 26;
      static_assert(12 * maxDivisions * maxDivisions <= maxScreenSpaceTriangles, "cube within the budget");
      // Adding 1 keeps n from being 0 for a tiny extent. An extent of 200 at complexity 0.5 gives
      // 200 * 0.25 * 0.25 = 12.5, so n is 13.
      const int n = static_cast<int>(m * 0.25f * c * c) + 1;
      return n < maxDivisions ? n : maxDivisions;
    }
    default:
      return 1;
  }
}

void SoCube::computeBBox(SoAction *, SbBox3f &box, SbVec3f &center) {
  float w, h, d;
  getSize(w, h, d);
  box.setBounds(-w, -h, -d, w, h, d);
  center.setValue(0.0f, 0.0f, 0.0f);
}

void SoCube::GLRender(SoGLRenderAction *action) {
  if (!shouldGLRender(action)) return;
  SoState *state = action->getState();
  beginSolidShape(action);
  SbBool doTextures = shouldSendTexCoords(state);
  SbBool lit = SoLightModelElement::get(state) != SoLightModelElement::BASE_COLOR;
  GLRenderGeneric(action, lit, doTextures);
  endSolidShape(action);
}

// One path serves the lit untextured case too: the per-vertex tests are
// two flags checked per corner, not per-vertex lookups.
void SoCube::GLRenderGeneric(SoGLRenderAction *action, SbBool sendNormals, SbBool doTextures) {
  float w, h, d;
  getSize(w, h, d);
  SbVec3f half(w, h, d);
  SoMaterialBundle mb(action);
  SbBool perFace = isMaterialPerFace(action);
  int n = computeNumDivisions(action);
  if (perFace) mb.accessElements(TRUE, FALSE);
  mb.send(0, FALSE);
  // Undivided faces share one glBegin, so later materials are sent inside it; divided faces open a
  // strip for each row, and their materials are sent outside any glBegin.
  if (n == 1) glBegin(GL_QUADS);
  // A face may fill the window: an aborted render ends between faces.
  for (int face = 0; face < 6 && !(face > 0 && action->abortNow()); face++) {
    if (perFace && face > 0) mb.send(face, n == 1);
    if (sendNormals) glNormal3fv(normals[face].getValue());
    if (n == 1) {
      for (int i = 0; i < 4; i++) {
        if (doTextures) glTexCoord2fv(texCoords[i].getValue());
        glVertex3fv(scaled(corner(face, i), half).getValue());
      }
      continue;
    }
    // Corner 0 is the face's origin, with corner 1 along s and corner 3 along t. Steps are taken
    // on the unit cube and scaled last: with n = 4 each step is 2 / 4 = 0.5 long.
    const SbVec3f &base = corner(face, 0);
    SbVec3f du = (corner(face, 1) - base) / static_cast<float>(n);
    SbVec3f dv = (corner(face, 3) - base) / static_cast<float>(n);
    float step = 1.0f / static_cast<float>(n);
    for (int r = 0; r < n; r++) {
      glBegin(GL_TRIANGLE_STRIP);
      float s = 0.0f;
      for (int k = 0; k <= n; k++) {
        // Upper before lower makes the strip's triangles counterclockwise seen from outside, like
        // the quads.
        SbVec3f upper = base + dv * static_cast<float>(r + 1) + du * static_cast<float>(k);
        SbVec3f lower = base + dv * static_cast<float>(r) + du * static_cast<float>(k);
        if (doTextures) glTexCoord2f(s, static_cast<float>(r + 1) * step);
        glVertex3fv(scaled(upper, half).getValue());
        if (doTextures) glTexCoord2f(s, static_cast<float>(r) * step);
        glVertex3fv(scaled(lower, half).getValue());
        s += step;
      }
      glEnd();
    }
  }
  // Reached after an abort too, since the loop condition ends the faces without returning; the
  // shared glBegin is therefore closed either way.
  if (n == 1) glEnd();
}

void SoCube::generatePrimitives(SoAction *action) {
  SoState *state = action->getState();
  float w, h, d;
  getSize(w, h, d);
  SbVec3f half(w, h, d);
  SbBool perFace = isMaterialPerFace(action);
  int n = computeNumDivisions(action);
  const SoTextureCoordinateElement *tce = nullptr;
  // With a coordinate function in the state, texture coordinates come from the scaled point and
  // the normal; otherwise the face's own s and t are used.
  if (SoTextureCoordinateElement::getType(state) == SoTextureCoordinateElement::COORDS_FUNCTION)
    tce = SoTextureCoordinateElement::getInstance(state);

  SoPrimitiveVertex pv;
  SoCubeDetail detail;
  // The vertex points at this one local detail, so changing its part below applies to the vertices
  // that follow.
  pv.setDetail(&detail);
  auto emit = [&](const SbVec3f &unit, float s, float t, const SbVec3f &normal) {
    SbVec3f p = scaled(unit, half);
    pv.setPoint(p);
    pv.setTextureCoords(tce != nullptr ? tce->get(p, normal) : SbVec4f(s, t, 0.0f, 1.0f));
    shapeVertex(&pv);
  };
  float step = 1.0f / static_cast<float>(n);
  for (int face = 0; face < 6; face++) {
    // Without a material per face the index set for face 0 stays in force for the rest.
    if (face == 0 || perFace) pv.setMaterialIndex(face);
    const SbVec3f &normal = normals[face];
    pv.setNormal(normal);
    detail.setPart(face);
    if (n == 1) {
      // Corners 3, 0, 2, 1 turn the quad's loop into a strip of two triangles with the same
      // winding and texture corners.
      beginShape(action, TRIANGLE_STRIP);
      emit(corner(face, 3), 0, 1, normal);
      emit(corner(face, 0), 0, 0, normal);
      emit(corner(face, 2), 1, 1, normal);
      emit(corner(face, 1), 1, 0, normal);
      endShape();
      continue;
    }
    const SbVec3f &base = corner(face, 0);
    SbVec3f du = (corner(face, 1) - base) / static_cast<float>(n);
    SbVec3f dv = (corner(face, 3) - base) / static_cast<float>(n);
    for (int r = 0; r < n; r++) {
      beginShape(action, TRIANGLE_STRIP);
      float s = 0.0f;
      for (int k = 0; k <= n; k++) {
        emit(base + dv * static_cast<float>(r + 1) + du * static_cast<float>(k), s, static_cast<float>(r + 1) * step,
             normal);
        emit(base + dv * static_cast<float>(r) + du * static_cast<float>(k), s, static_cast<float>(r) * step, normal);
        s += step;
      }
      endShape();
    }
  }
}

void SoCube::rayPick(SoRayPickAction *action) {
  if (!shouldRayPick(action)) return;
  SoState *state = action->getState();
  state->push();
  // Flat faces gain nothing from subdivision when picked, so complexity 0 in object space brings
  // each down to two triangles. The push and pop keep this from nodes that follow.
  SoComplexityElement::set(state, this, 0.0f);
  SoComplexityTypeElement::set(state, this, SoComplexityTypeElement::OBJECT_SPACE);
  // rayPickBoundingBox leaves the flag TRUE, so it has to be cleared before the cube itself is
  // picked.
  pickingBoundingBox = FALSE;
  SoShape::rayPick(action);
  state->pop();
}

SoDetail *SoCube::createTriangleDetail(SoRayPickAction *, const SoPrimitiveVertex *v1, const SoPrimitiveVertex *,
                                       const SoPrimitiveVertex *, SoPickedPoint *) {
  // A hit on another shape's bounding box gets no detail, as a cube part would say nothing about
  // that shape.
  if (pickingBoundingBox) return nullptr;
  SoCubeDetail *detail = new SoCubeDetail;
  // One vertex is enough, because generatePrimitives gives the three corners of a triangle the
  // same part.
  const SoDetail *d = v1->getDetail();
  if (d != nullptr && d->isOfType(SoCubeDetail::getClassTypeId()))
    detail->setPart(static_cast<const SoCubeDetail *>(d)->getPart());
  return detail;
}

void SoCube::GLRenderBoundingBox(SoGLRenderAction *action, const SbBox3f &box) {
  SoState *state = action->getState();
  SoMaterialBundle mb(action);
  state->push();
  // No texture coordinates are sent for the box, so texturing is off until the pop.
  SoGLTextureEnabledElement::set(state, nullptr, FALSE);
  beginSolidShape(action);
  mb.send(0, FALSE);
  SbVec3f center = box.getCenter();
  SbVec3f half = (box.getMax() - box.getMin()) * 0.5f;
  for (int face = 0; face < 6; face++) {
    if (!mb.isColorOnly()) glNormal3fv(normals[face].getValue());
    glBegin(GL_POLYGON);
    for (int i = 0; i < 4; i++) glVertex3fv((center + scaled(corner(face, i), half)).getValue());
    glEnd();
  }
  endSolidShape(action);
  state->pop();
}

void SoCube::rayPickBoundingBox(SoRayPickAction *action, const SbBox3f &box) {
  SoState *state = action->getState();
  state->push();
  SoComplexityElement::set(state, this, 0.0f);
  SoComplexityTypeElement::set(state, this, SoComplexityTypeElement::OBJECT_SPACE);
  SbVec3f size = box.getMax() - box.getMin();
  for (int k = 0; k < 3; k++)
    if (size[k] == 0.0f) size[k] = 0.00001f;
  // Maps the cube from -1 to 1 onto the box: for x from 0 to 4 the centre is 2 and the scale 2, so
  // -1 lands on 0 and 1 on 4. This relies on the cube's own fields being 2 or ignored. The tiny
  // size put in for a zero one keeps the matrix invertible.
  SoModelMatrixElement::translateBy(state, this, box.getCenter());
  SoModelMatrixElement::scaleBy(state, this, size * 0.5f);
  // Must follow the matrix changes, so that the ray is expressed in the box's space.
  computeObjectSpaceRay(action);
  pickingBoundingBox = TRUE;
  generatePrimitives(action);
  state->pop();
}

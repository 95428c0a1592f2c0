/*
 * Decides, when constructed, where a shape's texture coordinates come from, and then hands them
 * out by index, by point and normal, or straight to GL. Primitive generation and GL rendering have
 * separate set-ups, which share the default mapping computed from the bounding box. For that
 * mapping the bundle pushes the state and installs itself as the callback data, so it must stay in
 * place until its destructor pops the state again.
 */
#include "SoTextureCoordinateBundle.h"

#include <GL/gl.h>

#include "SoAction.h"
#include "SoGLTextureCoordinateElement.h"
#include "SoGLTextureEnabledElement.h"
#include "SoGetBoundingBoxAction.h"
#include "SoPath.h"
#include "SoState.h"

namespace {
// Made at the first default mapping and kept for later bundles.
SoGetBoundingBoxAction *boxAction = nullptr;
// Holds the result of generateCoord for all bundles: the returned reference shows new values after
// the next call, so copy it to keep a coordinate.
SbVec4f lastCoord(0, 0, 0, 1);
}  // namespace

SoTextureCoordinateBundle::SoTextureCoordinateBundle(SoAction *action, SbBool rendering, SbBool setUpDefault)
    : state(action->getState()),
      texCoordElt(nullptr),
      glTexCoordElt(nullptr),
      needCoords(FALSE),
      isFunc(FALSE),
      forRendering(rendering),
      pushed(FALSE),
      coordS(0),
      coordT(1),
      planeS(1, 0, 0, 0),
      planeT(0, 1, 0, 0) {
  if (forRendering)
    setUpForGLRender(action);
  else
    setUpForPrimGen(action, setUpDefault);
}

SoTextureCoordinateBundle::~SoTextureCoordinateBundle() {
  // The popped level holds the element that points to this bundle, so it must go before the bundle
  // does. Pushes made after construction must be popped by then, or this pop would take the wrong
  // level.
  if (pushed) state->pop();
}

void SoTextureCoordinateBundle::setUpForPrimGen(SoAction *action, SbBool setUpDefault) {
  needCoords = TRUE;
  texCoordElt = SoTextureCoordinateElement::getInstance(state);
  // A state without the element is treated like default coordinates.
  switch (texCoordElt != nullptr ? texCoordElt->getType() : SoTextureCoordinateElement::COORDS_DEFAULT) {
    case SoTextureCoordinateElement::COORDS_DEFAULT:
      if (setUpDefault) {
        setUpDefaultCoordSpace(action);
        state->push();
        pushed = TRUE;
        SoTextureCoordinateElement::setFunction(state, action->getCurPathTail(), generateCoord, this);
        // The change after the push made a new instance, so the pointer fetched earlier would
        // still show the old value.
        texCoordElt = SoTextureCoordinateElement::getInstance(state);
      }
      isFunc = TRUE;
      break;
    case SoTextureCoordinateElement::COORDS_EXPLICIT:
      isFunc = FALSE;
      break;
    default:
      isFunc = TRUE;
      break;
  }
}

void SoTextureCoordinateBundle::setUpForGLRender(SoAction *action) {
  // With texturing off both element pointers stay NULL: send does nothing, and get must not be
  // called.
  if (!SoGLTextureEnabledElement::get(state)) {
    needCoords = FALSE;
    isFunc = FALSE;
    return;
  }
  texCoordElt = SoTextureCoordinateElement::getInstance(state);
  glTexCoordElt = static_cast<const SoGLTextureCoordinateElement *>(texCoordElt);
  switch (texCoordElt->getType()) {
    case SoTextureCoordinateElement::COORDS_DEFAULT:
      setUpDefaultCoordSpace(action);
      state->push();
      pushed = TRUE;
      // GL and generateCoord both work from this bundle's planes, so coordinates computed on
      // either side agree.
      SoGLTextureCoordinateElement::setTexGen(state, action->getCurPathTail(), setUpTexGen, this, generateCoord, this);
      texCoordElt = SoTextureCoordinateElement::getInstance(state);
      glTexCoordElt = static_cast<const SoGLTextureCoordinateElement *>(texCoordElt);
      needCoords = FALSE;
      isFunc = TRUE;
      break;
    case SoTextureCoordinateElement::COORDS_EXPLICIT:
      needCoords = TRUE;
      isFunc = FALSE;
      break;
    default:
      needCoords = FALSE;
      isFunc = FALSE;
      break;
  }
}

void SoTextureCoordinateBundle::setUpDefaultCoordSpace(SoAction *action) {
  if (boxAction == nullptr) boxAction = new SoGetBoundingBoxAction(SbViewportRegion(100, 100));
  SoPath *path = action->getCurPath()->copy();
  path->ref();
  boxAction->setResetPath(path, TRUE, SoGetBoundingBoxAction::ALL);
  boxAction->apply(path);
  // The shared action outlives this path, so it must let go of it before the unref.
  boxAction->setResetPath(nullptr);
  path->unref();
  SbBox3f box = boxAction->getBoundingBox();
  SbVec3f size(0, 0, 0), min(0, 0, 0);
  if (!box.isEmpty()) {
    size = box.getMax() - box.getMin();
    min = box.getMin();
  }
  // Sizes (4, 2, 1) give s along x and t along y. The comparisons are strict, so ties go to the
  // later axis: a cube gets s along z and t along y.
  if (size[0] > size[1] && size[0] > size[2]) {
    coordS = 0;
    coordT = size[1] > size[2] ? 1 : 2;
  } else if (size[1] > size[2]) {
    coordS = 1;
    coordT = size[0] > size[2] ? 0 : 2;
  } else {
    coordS = 2;
    coordT = size[0] > size[1] ? 0 : 1;
  }
  // A box with no extent along its longest side keeps scale 1.
  float f = size[coordS] != 0.0f ? static_cast<float>(1.0 / size[coordS]) : 1.0f;
  // With x from -2 to 2 and y from -1 to 1 as the longest sides, f is 0.25: s is 0.25x + 0.5 and
  // runs from 0 to 1, t is 0.25y + 0.25 and runs from 0 to 0.5. Sharing f keeps the texture
  // unstretched.
  planeS.setValue(0, 0, 0, -min[coordS] * f);
  planeS[coordS] = f;
  planeT.setValue(0, 0, 0, -min[coordT] * f);
  planeT[coordT] = f;
}

const SbVec4f &SoTextureCoordinateBundle::generateCoord(void *data, const SbVec3f &point, const SbVec3f &) {
  const SoTextureCoordinateBundle *b = static_cast<const SoTextureCoordinateBundle *>(data);
  // Each plane has one nonzero factor besides its offset, so this equals the full plane equation
  // that GL evaluates.
  lastCoord.setValue(point[b->coordS] * b->planeS[b->coordS] + b->planeS[3],
                     point[b->coordT] * b->planeT[b->coordT] + b->planeT[3], 0.0f, 1.0f);
  return lastCoord;
}

void SoTextureCoordinateBundle::setUpTexGen(void *data) {
  const SoTextureCoordinateBundle *b = static_cast<const SoTextureCoordinateBundle *>(data);
  glTexGenf(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
  glTexGenfv(GL_S, GL_OBJECT_PLANE, b->planeS.getValue());
  glTexGenf(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
  glTexGenfv(GL_T, GL_OBJECT_PLANE, b->planeT.getValue());
}

const SbVec4f &SoTextureCoordinateBundle::get(int index) const { return texCoordElt->get4(index); }

const SbVec4f &SoTextureCoordinateBundle::get(const SbVec3f &point, const SbVec3f &normal) const {
  return texCoordElt->get(point, normal);
}

void SoTextureCoordinateBundle::send(int index) const {
  if (glTexCoordElt != nullptr) glTexCoordElt->send(index);
}

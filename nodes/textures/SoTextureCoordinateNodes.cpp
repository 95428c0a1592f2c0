// Explicit, default, plane and environment texture coordinates and their
// binding.
#include <GL/gl.h>

#include <cmath>

#include "SbMatrix.h"
#include "SoCallbackAction.h"
#include "SoGLRenderAction.h"
#include "SoGLTextureCoordinateElement.h"
#include "SoModelMatrixElement.h"
#include "SoPickAction.h"
#include "SoTextureCoordinate2.h"
#include "SoTextureCoordinateBinding.h"
#include "SoTextureCoordinateBindingElement.h"
#include "SoTextureCoordinateDefault.h"
#include "SoTextureCoordinateElement.h"
#include "SoTextureCoordinateEnvironment.h"
#include "SoTextureCoordinatePlane.h"
#include "SoViewingMatrixElement.h"
#include "propertyrules.h"

// ---------------------------------------------------------------------------

SO_NODE_SOURCE(SoTextureCoordinate2);

// The parent class named here has to be initialised before this one, as in the other initClass
// methods below.
void SoTextureCoordinate2::initClass() { SO_NODE_INIT_CLASS(SoTextureCoordinate2, SoNode, "TextureCoordinate2"); }

SoTextureCoordinate2::SoTextureCoordinate2() {
  SO_NODE_CONSTRUCTOR(SoTextureCoordinate2);
  SO_NODE_ADD_FIELD(point, (SbVec2f(0.0f, 0.0f)));
  isBuiltIn = TRUE;
}

SoTextureCoordinate2::~SoTextureCoordinate2() {}

// The action is captured by reference, so the function passed here is good only during this call.
void SoTextureCoordinate2::doAction(SoAction *action) {
  soSetListField(point,
                 [&](int n, const SbVec2f *v) { SoTextureCoordinateElement::set2(action->getState(), this, n, v); });
}

void SoTextureCoordinate2::GLRender(SoGLRenderAction *action) {
  // An earlier plane or environment node may have left GL generating coordinates, and GL would
  // then ignore the explicit ones; generation is turned off before the points are set.
  SoGLTextureCoordinateElement::setTexGen(action->getState(), this, nullptr, nullptr);
  doAction(action);
}

SO_NODE_RUN_METHOD(SoTextureCoordinate2, callback, SoCallbackAction, doAction)
SO_NODE_RUN_METHOD(SoTextureCoordinate2, pick, SoPickAction, doAction)

// ---------------------------------------------------------------------------

SO_NODE_SOURCE(SoTextureCoordinateBinding);

void SoTextureCoordinateBinding::initClass() {
  SO_NODE_INIT_CLASS(SoTextureCoordinateBinding, SoNode, "TextureCoordinateBinding");
}

SoTextureCoordinateBinding::SoTextureCoordinateBinding() {
  SO_NODE_CONSTRUCTOR(SoTextureCoordinateBinding);
  SO_NODE_ADD_FIELD(value, (DEFAULT));
  // The numbers registered are those of the enum, with a gap at 1, and they go unchanged into the
  // binding element.
  SO_NODE_DEFINE_ENUM_VALUE("Binding", "DEFAULT", DEFAULT);
  SO_NODE_DEFINE_ENUM_VALUE("Binding", "PER_VERTEX", PER_VERTEX);
  SO_NODE_DEFINE_ENUM_VALUE("Binding", "PER_VERTEX_INDEXED", PER_VERTEX_INDEXED);
  SO_NODE_SET_ENUM_TYPE(value, "Binding");
  isBuiltIn = TRUE;
}

SoTextureCoordinateBinding::~SoTextureCoordinateBinding() {}

void SoTextureCoordinateBinding::doAction(SoAction *action) {
  // An ignored field leaves the binding of an earlier node in force.
  if (!value.isIgnored()) SoTextureCoordinateBindingElement::set(action->getState(), this, value.getValue());
}

SO_NODE_RUN_METHOD(SoTextureCoordinateBinding, callback, SoCallbackAction, doAction)
SO_NODE_RUN_METHOD(SoTextureCoordinateBinding, GLRender, SoGLRenderAction, doAction)
SO_NODE_RUN_METHOD(SoTextureCoordinateBinding, pick, SoPickAction, doAction)

// ---------------------------------------------------------------------------

SO_NODE_ABSTRACT_SOURCE(SoTextureCoordinateFunction);

// Has to run before the initClass of the default, environment and plane nodes, which name this
// class as their parent.
void SoTextureCoordinateFunction::initClass() {
  SO_NODE_INIT_ABSTRACT_CLASS(SoTextureCoordinateFunction, SoNode, "TextureCoordinateFunction");
}

SoTextureCoordinateFunction::SoTextureCoordinateFunction() { SO_NODE_CONSTRUCTOR(SoTextureCoordinateFunction); }

SoTextureCoordinateFunction::~SoTextureCoordinateFunction() {}

// ---------------------------------------------------------------------------

SO_NODE_SOURCE(SoTextureCoordinateDefault);

void SoTextureCoordinateDefault::initClass() {
  SO_NODE_INIT_CLASS(SoTextureCoordinateDefault, SoTextureCoordinateFunction, "TextureCoordinateDefault");
}

SoTextureCoordinateDefault::SoTextureCoordinateDefault() {
  SO_NODE_CONSTRUCTOR(SoTextureCoordinateDefault);
  isBuiltIn = TRUE;
}

SoTextureCoordinateDefault::~SoTextureCoordinateDefault() {}

// Replaces whatever points or function an earlier node set, so this node is the way back to
// default coordinates within the same part of the graph.
void SoTextureCoordinateDefault::doAction(SoAction *action) {
  SoTextureCoordinateElement::setDefault(action->getState(), this);
}

void SoTextureCoordinateDefault::GLRender(SoGLRenderAction *action) {
  // The null callbacks stop GL from generating coordinates, which doAction alone, knowing only the
  // general element, does not do.
  SoGLTextureCoordinateElement::setTexGen(action->getState(), this, nullptr, nullptr);
  doAction(action);
}

SO_NODE_RUN_METHOD(SoTextureCoordinateDefault, callback, SoCallbackAction, doAction)
SO_NODE_RUN_METHOD(SoTextureCoordinateDefault, pick, SoPickAction, doAction)

// ---------------------------------------------------------------------------

SO_NODE_SOURCE(SoTextureCoordinateEnvironment);

void SoTextureCoordinateEnvironment::initClass() {
  SO_NODE_INIT_CLASS(SoTextureCoordinateEnvironment, SoTextureCoordinateFunction, "TextureCoordinateEnvironment");
}

SoTextureCoordinateEnvironment::SoTextureCoordinateEnvironment() {
  SO_NODE_CONSTRUCTOR(SoTextureCoordinateEnvironment);
  isBuiltIn = TRUE;
}

SoTextureCoordinateEnvironment::~SoTextureCoordinateEnvironment() {}

// GL needs only the mode for a sphere map, with no plane or other value from the node, so the data
// pointer goes unused.
void SoTextureCoordinateEnvironment::setupTexGen(void *) {
  glTexGenf(GL_S, GL_TEXTURE_GEN_MODE, static_cast<GLfloat>(GL_SPHERE_MAP));
  glTexGenf(GL_T, GL_TEXTURE_GEN_MODE, static_cast<GLfloat>(GL_SPHERE_MAP));
}

// The sphere map as GL computes it: the eye-space direction to the point
// reflected about the eye-space normal.
const SbVec4f &SoTextureCoordinateEnvironment::valueCallback(void *data, const SbVec3f &point, const SbVec3f &normal) {
  // One result is shared by all calls and all nodes of this class: a caller must use or copy it
  // before asking for the next point.
  static SbVec4f result;
  SoState *state = static_cast<SoAction *>(data)->getState();
  // Points are row vectors: the model matrix applies before the viewing one.
  SbMatrix mv = SoModelMatrixElement::get(state);
  // This gives object to eye space, without the projection, which is the space in which a sphere
  // map is defined.
  mv.multRight(SoViewingMatrixElement::get(state));
  SbVec3f n;
  // Normals need the inverse transpose to stay perpendicular to the surface under uneven scaling:
  // with a scale of 2 along x, the x part of a normal is halved, not doubled.
  mv.inverse().transpose().multDirMatrix(normal, n);
  n.normalize();
  SbVec3f u;
  mv.multVecMatrix(point, u);
  // In eye space the viewer is at the origin, so the point itself, made unit length, is the
  // direction from the eye.
  u.normalize();
  const SbVec3f r = u - 2.0f * n.dot(u) * n;
  // For a surface facing the viewer, u is (0, 0, -1) and n is (0, 0, 1), so r is (0, 0, 1), m is 4
  // and both coordinates are 0.5, the middle of the image.
  const float m = 2.0f * std::sqrt(r[0] * r[0] + r[1] * r[1] + (r[2] + 1.0f) * (r[2] + 1.0f));
  // m is 0 when r is (0, 0, -1), as for a normal at right angles to u = (0, 0, -1); the middle of
  // the image then replaces a division by zero. Written this way round, the test also catches NaN.
  if (!(m > 0.0f))
    result.setValue(0.5f, 0.5f, 0.0f, 1.0f);
  else
    result.setValue(r[0] / m + 0.5f, r[1] / m + 0.5f, 0.0f, 1.0f);
  return result;
}

void SoTextureCoordinateEnvironment::doAction(SoAction *action) {
  // The action goes along as the data because valueCallback needs the matrices of its state, so
  // the function must not be called once the action is gone.
  SoTextureCoordinateElement::setFunction(action->getState(), this, valueCallback, action);
}

void SoTextureCoordinateEnvironment::GLRender(SoGLRenderAction *action) {
  // The two callbacks get different data: setupTexGen the node, valueCallback the action. Swapping
  // them would compile, since both are void pointers, but valueCallback would cast a node to an
  // action.
  SoGLTextureCoordinateElement::setTexGen(action->getState(), this, setupTexGen, this, valueCallback, action);
}

SO_NODE_RUN_METHOD(SoTextureCoordinateEnvironment, callback, SoCallbackAction, doAction)
SO_NODE_RUN_METHOD(SoTextureCoordinateEnvironment, pick, SoPickAction, doAction)

// ---------------------------------------------------------------------------

SO_NODE_SOURCE(SoTextureCoordinatePlane);

void SoTextureCoordinatePlane::initClass() {
  SO_NODE_INIT_CLASS(SoTextureCoordinatePlane, SoTextureCoordinateFunction, "TextureCoordinatePlane");
}

SoTextureCoordinatePlane::SoTextureCoordinatePlane() {
  SO_NODE_CONSTRUCTOR(SoTextureCoordinatePlane);
  SO_NODE_ADD_FIELD(directionS, (SbVec3f(1.0f, 0.0f, 0.0f)));
  SO_NODE_ADD_FIELD(directionT, (SbVec3f(0.0f, 1.0f, 0.0f)));
  isBuiltIn = TRUE;
}

SoTextureCoordinatePlane::~SoTextureCoordinatePlane() {}

// Runs with the node as its data and reads the directions when called, not when it was registered.
void SoTextureCoordinatePlane::setupTexGen(void *data) {
  SoTextureCoordinatePlane *node = static_cast<SoTextureCoordinatePlane *>(data);
  const SbVec3f &s = node->directionS.getValue();
  const SbVec3f &t = node->directionT.getValue();
  // With a fourth value of 0 the plane passes through the object's origin, and GL's result is the
  // plain dot product that valueCallback computes.
  const GLfloat planeS[4] = {s[0], s[1], s[2], 0.0f};
  const GLfloat planeT[4] = {t[0], t[1], t[2], 0.0f};
  glTexGenf(GL_S, GL_TEXTURE_GEN_MODE, static_cast<GLfloat>(GL_OBJECT_LINEAR));
  glTexGenfv(GL_S, GL_OBJECT_PLANE, planeS);
  glTexGenf(GL_T, GL_TEXTURE_GEN_MODE, static_cast<GLfloat>(GL_OBJECT_LINEAR));
  glTexGenfv(GL_T, GL_OBJECT_PLANE, planeT);
}

const SbVec4f &SoTextureCoordinatePlane::valueCallback(void *data, const SbVec3f &point, const SbVec3f &) {
  SoTextureCoordinatePlane *node = static_cast<SoTextureCoordinatePlane *>(data);
  // The directions are not made unit length, so their length sets the density of the texture:
  // directionS (0.5, 0, 0) gives a point at x = 4 the coordinate 2, and a repeating image spans 2
  // units.
  node->value.setValue(node->directionS.getValue().dot(point), node->directionT.getValue().dot(point), 0.0f, 1.0f);
  return node->value;
}

void SoTextureCoordinatePlane::doAction(SoAction *action) {
  // Unlike the environment node, this passes itself as the data, since the result depends only on
  // its fields and the point in object space.
  SoTextureCoordinateElement::setFunction(action->getState(), this, valueCallback, this);
}

void SoTextureCoordinatePlane::GLRender(SoGLRenderAction *action) {
  SoGLTextureCoordinateElement::setTexGen(action->getState(), this, setupTexGen, this, valueCallback, this);
}

SO_NODE_RUN_METHOD(SoTextureCoordinatePlane, callback, SoCallbackAction, doAction)
SO_NODE_RUN_METHOD(SoTextureCoordinatePlane, pick, SoPickAction, doAction)

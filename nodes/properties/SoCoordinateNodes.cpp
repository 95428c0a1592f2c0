// Coordinate, normal and binding nodes.
#include "SoCallbackAction.h"
#include "SoCoordinate3.h"
#include "SoCoordinate4.h"
#include "SoCoordinateElement.h"
#include "SoGLRenderAction.h"
#include "SoGetBoundingBoxAction.h"
#include "SoMaterialBinding.h"
#include "SoMaterialBindingElement.h"
#include "SoNormal.h"
#include "SoNormalBinding.h"
#include "SoNormalBindingElement.h"
#include "SoNormalElement.h"
#include "SoPickAction.h"
#include "propertyrules.h"

namespace {
// The values of the Binding enumeration, shared by both binding nodes.
const char *const bindingNames[] = {"DEFAULT",           "NONE",     "OVERALL",          "PER_PART",
                                    "PER_PART_INDEXED",  "PER_FACE", "PER_FACE_INDEXED", "PER_VERTEX",
                                    "PER_VERTEX_INDEXED"};
}  // namespace

// ---------------------------------------------------------------------------

SO_NODE_SOURCE(SoCoordinate3);

void SoCoordinate3::initClass() { SO_NODE_INIT_CLASS(SoCoordinate3, SoNode, "Coordinate3"); }

SoCoordinate3::SoCoordinate3() {
  SO_NODE_CONSTRUCTOR(SoCoordinate3);
  // The default is a single point at the origin, not an empty list.
  SO_NODE_ADD_FIELD(point, (0.0f, 0.0f, 0.0f));
  isBuiltIn = TRUE;
}

SoCoordinate3::~SoCoordinate3() {}

void SoCoordinate3::doAction(SoAction *action) {
  // soSetListField supplies the count and the pointer, and the lambda passes them on to the
  // element with this node as the setter. It captures action by reference, so it may only run
  // while doAction is running.
  soSetListField(point, [&](int n, const SbVec3f *v) { SoCoordinateElement::set3(action->getState(), this, n, v); });
}

// Each of these actions needs the points: a bounding box or a pick that skipped this node would
// work with whatever coordinates were set before it.
SO_NODE_RUN_METHOD(SoCoordinate3, callback, SoCallbackAction, doAction)
SO_NODE_RUN_METHOD(SoCoordinate3, GLRender, SoGLRenderAction, doAction)
SO_NODE_RUN_METHOD(SoCoordinate3, pick, SoPickAction, doAction)
SO_NODE_RUN_METHOD(SoCoordinate3, getBoundingBox, SoGetBoundingBoxAction, doAction)

// ---------------------------------------------------------------------------

SO_NODE_SOURCE(SoCoordinate4);

void SoCoordinate4::initClass() { SO_NODE_INIT_CLASS(SoCoordinate4, SoNode, "Coordinate4"); }

SoCoordinate4::SoCoordinate4() {
  SO_NODE_CONSTRUCTOR(SoCoordinate4);
  // With w = 1 the default is the 3D origin. In general a point stands for (x/w, y/w, z/w), so (2,
  // 4, 6, 2) is the 3D point (1, 2, 3).
  SO_NODE_ADD_FIELD(point, (0.0f, 0.0f, 0.0f, 1.0f));
  isBuiltIn = TRUE;
}

SoCoordinate4::~SoCoordinate4() {}

void SoCoordinate4::doAction(SoAction *action) {
  // set4 goes to the same element as set3 in SoCoordinate3, so shapes have one place to look for
  // either kind. The separate call is what tells the element that each point has four values.
  soSetListField(point, [&](int n, const SbVec4f *v) { SoCoordinateElement::set4(action->getState(), this, n, v); });
}

SO_NODE_RUN_METHOD(SoCoordinate4, callback, SoCallbackAction, doAction)
SO_NODE_RUN_METHOD(SoCoordinate4, GLRender, SoGLRenderAction, doAction)
SO_NODE_RUN_METHOD(SoCoordinate4, pick, SoPickAction, doAction)
SO_NODE_RUN_METHOD(SoCoordinate4, getBoundingBox, SoGetBoundingBoxAction, doAction)

// ---------------------------------------------------------------------------

SO_NODE_SOURCE(SoNormal);

void SoNormal::initClass() { SO_NODE_INIT_CLASS(SoNormal, SoNode, "Normal"); }

SoNormal::SoNormal() {
  SO_NODE_CONSTRUCTOR(SoNormal);
  // One normal of unit length along +z.
  SO_NODE_ADD_FIELD(vector, (0.0f, 0.0f, 1.0f));
  isBuiltIn = TRUE;
}

SoNormal::~SoNormal() {}

void SoNormal::doAction(SoAction *action) {
  // The normals have their own element, so this node leaves the current coordinates alone.
  soSetListField(vector, [&](int n, const SbVec3f *v) { SoNormalElement::set(action->getState(), this, n, v); });
}

// getBoundingBox is not among these, unlike for the coordinate nodes: normals affect shading but
// move no point, so they cannot change the extent of a shape.
SO_NODE_RUN_METHOD(SoNormal, callback, SoCallbackAction, doAction)
SO_NODE_RUN_METHOD(SoNormal, GLRender, SoGLRenderAction, doAction)
SO_NODE_RUN_METHOD(SoNormal, pick, SoPickAction, doAction)

// ---------------------------------------------------------------------------

SO_NODE_SOURCE(SoMaterialBinding);

void SoMaterialBinding::initClass() { SO_NODE_INIT_CLASS(SoMaterialBinding, SoNode, "MaterialBinding"); }

SoMaterialBinding::SoMaterialBinding() {
  SO_NODE_CONSTRUCTOR(SoMaterialBinding);
  SO_NODE_ADD_FIELD(value, (DEFAULT));
  // The name at position i gets the value i, so "OVERALL" becomes 2. The table has nine names,
  // which means PER_VERTEX_INDEXED has to be 8 and the enumeration must keep the table's order. A
  // binding added to the enumeration alone would shift the names or make the loop read past the
  // table.
  for (int i = 0; i <= PER_VERTEX_INDEXED; i++) SO_NODE_DEFINE_ENUM_VALUE("Binding", bindingNames[i], i);
  SO_NODE_SET_ENUM_TYPE(value, "Binding");
  isBuiltIn = TRUE;
}

SoMaterialBinding::~SoMaterialBinding() {}

// An ignored field sets nothing, so the binding from earlier in the traversal stays in force.
// DEFAULT gets no special treatment and is passed on like any other value.
void SoMaterialBinding::doAction(SoAction *action) {
  if (!value.isIgnored()) SoMaterialBindingElement::set(action->getState(), this, value.getValue());
}

SO_NODE_RUN_METHOD(SoMaterialBinding, callback, SoCallbackAction, doAction)
SO_NODE_RUN_METHOD(SoMaterialBinding, GLRender, SoGLRenderAction, doAction)
SO_NODE_RUN_METHOD(SoMaterialBinding, pick, SoPickAction, doAction)

// ---------------------------------------------------------------------------

SO_NODE_SOURCE(SoNormalBinding);

void SoNormalBinding::initClass() { SO_NODE_INIT_CLASS(SoNormalBinding, SoNode, "NormalBinding"); }

SoNormalBinding::SoNormalBinding() {
  SO_NODE_CONSTRUCTOR(SoNormalBinding);
  SO_NODE_ADD_FIELD(value, (DEFAULT));
  // Uses the same table as SoMaterialBinding, so the two enumerations must agree in order and
  // length; a change to one has to be made in both.
  for (int i = 0; i <= PER_VERTEX_INDEXED; i++) SO_NODE_DEFINE_ENUM_VALUE("Binding", bindingNames[i], i);
  SO_NODE_SET_ENUM_TYPE(value, "Binding");
  isBuiltIn = TRUE;
}

SoNormalBinding::~SoNormalBinding() {}

// Materials and normals are bound through separate elements, so a shape can take one normal per
// vertex and still one material per part. As with the material binding, an ignored field keeps the
// earlier value.
void SoNormalBinding::doAction(SoAction *action) {
  if (!value.isIgnored()) SoNormalBindingElement::set(action->getState(), this, value.getValue());
}

SO_NODE_RUN_METHOD(SoNormalBinding, callback, SoCallbackAction, doAction)
SO_NODE_RUN_METHOD(SoNormalBinding, GLRender, SoGLRenderAction, doAction)
SO_NODE_RUN_METHOD(SoNormalBinding, pick, SoPickAction, doAction)

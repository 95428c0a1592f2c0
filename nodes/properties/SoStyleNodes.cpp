// Shape hints, draw style, complexity, pick style and clip plane. None of
// them asks whether a field is at its default: every field that is not
// marked ignored is applied.
#include "SoCallbackAction.h"
#include "SoClipPlane.h"
#include "SoClipPlaneElement.h"
#include "SoComplexity.h"
#include "SoComplexityElement.h"
#include "SoComplexityTypeElement.h"
#include "SoCreaseAngleElement.h"
#include "SoDrawStyle.h"
#include "SoDrawStyleElement.h"
#include "SoGLRenderAction.h"
#include "SoGLTextureQualityElement.h"
#include "SoGetBoundingBoxAction.h"
#include "SoLinePatternElement.h"
#include "SoLineWidthElement.h"
#include "SoPickAction.h"
#include "SoPickStyle.h"
#include "SoPickStyleElement.h"
#include "SoPointSizeElement.h"
#include "SoShapeHints.h"
#include "SoShapeHintsElement.h"
#include "propertyrules.h"

// ---------------------------------------------------------------------------

SO_NODE_SOURCE(SoShapeHints);

void SoShapeHints::initClass() { SO_NODE_INIT_CLASS(SoShapeHints, SoNode, "ShapeHints"); }

SoShapeHints::SoShapeHints() {
  SO_NODE_CONSTRUCTOR(SoShapeHints);
  // An untouched node claims convex faces and nothing about ordering or solidity. As defaults are
  // applied too, it replaces hints set earlier in the traversal unless the fields are marked
  // ignored.
  SO_NODE_ADD_FIELD(vertexOrdering, (UNKNOWN_ORDERING));
  SO_NODE_ADD_FIELD(shapeType, (UNKNOWN_SHAPE_TYPE));
  SO_NODE_ADD_FIELD(faceType, (CONVEX));
  // In radians, about 28.6 degrees.
  SO_NODE_ADD_FIELD(creaseAngle, (0.5f));
  // The names are gathered under a type name, and SO_NODE_SET_ENUM_TYPE then ties a field to that
  // type. A value added to an enum in the header needs its line here as well, or the field has no
  // name for it.
  SO_NODE_DEFINE_ENUM_VALUE("VertexOrdering", "UNKNOWN_ORDERING", UNKNOWN_ORDERING);
  SO_NODE_DEFINE_ENUM_VALUE("VertexOrdering", "CLOCKWISE", CLOCKWISE);
  SO_NODE_DEFINE_ENUM_VALUE("VertexOrdering", "COUNTERCLOCKWISE", COUNTERCLOCKWISE);
  SO_NODE_DEFINE_ENUM_VALUE("ShapeType", "UNKNOWN_SHAPE_TYPE", UNKNOWN_SHAPE_TYPE);
  SO_NODE_DEFINE_ENUM_VALUE("ShapeType", "SOLID", SOLID);
  SO_NODE_DEFINE_ENUM_VALUE("FaceType", "UNKNOWN_FACE_TYPE", UNKNOWN_FACE_TYPE);
  SO_NODE_DEFINE_ENUM_VALUE("FaceType", "CONVEX", CONVEX);
  SO_NODE_SET_ENUM_TYPE(vertexOrdering, "VertexOrdering");
  SO_NODE_SET_ENUM_TYPE(shapeType, "ShapeType");
  SO_NODE_SET_ENUM_TYPE(faceType, "FaceType");
  isBuiltIn = TRUE;
}

SoShapeHints::~SoShapeHints() {}

// Also the first step of doAction2, so whatever is applied here reaches all four traversals below,
// while a setting added to doAction2 alone does not reach the bounding box.
void SoShapeHints::doAction(SoAction *action) {
  if (!creaseAngle.isIgnored()) SoCreaseAngleElement::set(action->getState(), this, creaseAngle.getValue());
}

// The three hints share one call, so an ignored one cannot simply be left out and is passed as its
// AS_IS value. The casts need the enums of this node and of the element to use the same numbers:
// COUNTERCLOCKWISE goes over as 2.
void SoShapeHints::doAction2(SoAction *action) {
  doAction(action);
  // An ignored hint leaves the element's value as it is.
  SoShapeHintsElement::set(action->getState(), this,
                           vertexOrdering.isIgnored()
                               ? SoShapeHintsElement::ORDERING_AS_IS
                               : static_cast<SoShapeHintsElement::VertexOrdering>(vertexOrdering.getValue()),
                           shapeType.isIgnored() ? SoShapeHintsElement::SHAPE_TYPE_AS_IS
                                                 : static_cast<SoShapeHintsElement::ShapeType>(shapeType.getValue()),
                           faceType.isIgnored() ? SoShapeHintsElement::FACE_TYPE_AS_IS
                                                : static_cast<SoShapeHintsElement::FaceType>(faceType.getValue()));
}

// The last of these four runs doAction and not doAction2, since ordering, solidity and convexity
// do not change how far a shape extends.
SO_NODE_RUN_METHOD(SoShapeHints, callback, SoCallbackAction, doAction2)
SO_NODE_RUN_METHOD(SoShapeHints, GLRender, SoGLRenderAction, doAction2)
SO_NODE_RUN_METHOD(SoShapeHints, pick, SoPickAction, doAction2)
SO_NODE_RUN_METHOD(SoShapeHints, getBoundingBox, SoGetBoundingBoxAction, doAction)

// ---------------------------------------------------------------------------

SO_NODE_SOURCE(SoDrawStyle);

void SoDrawStyle::initClass() { SO_NODE_INIT_CLASS(SoDrawStyle, SoNode, "DrawStyle"); }

SoDrawStyle::SoDrawStyle() {
  SO_NODE_CONSTRUCTOR(SoDrawStyle);
  SO_NODE_ADD_FIELD(style, (FILLED));
  SO_NODE_ADD_FIELD(pointSize, (0.0f));
  SO_NODE_ADD_FIELD(lineWidth, (0.0f));
  // All 16 bits set, which as a GL line stipple is an unbroken line.
  SO_NODE_ADD_FIELD(linePattern, (0xFFFF));
  SO_NODE_DEFINE_ENUM_VALUE("Style", "FILLED", FILLED);
  SO_NODE_DEFINE_ENUM_VALUE("Style", "LINES", LINES);
  SO_NODE_DEFINE_ENUM_VALUE("Style", "POINTS", POINTS);
  SO_NODE_DEFINE_ENUM_VALUE("Style", "INVISIBLE", INVISIBLE);
  SO_NODE_SET_ENUM_TYPE(style, "Style");
  isBuiltIn = TRUE;
}

SoDrawStyle::~SoDrawStyle() {}

void SoDrawStyle::doAction(SoAction *action) {
  SoState *state = action->getState();
  // Each of these four elements is set on its own: with all but lineWidth ignored, the width
  // changes and the style, point size and pattern elements keep what earlier nodes gave them.
  if (!style.isIgnored()) SoDrawStyleElement::set(state, this, style.getValue());
  if (!pointSize.isIgnored()) SoPointSizeElement::set(state, this, pointSize.getValue());
  if (!lineWidth.isIgnored()) SoLineWidthElement::set(state, this, lineWidth.getValue());
  if (!linePattern.isIgnored()) SoLinePatternElement::set(state, this, linePattern.getValue());
  SoShapeHintsElement::setFilled(state, this, style.isIgnored() || style.getValue() == FILLED);
}

// Only these two traversals apply the draw style in this file; picking and bounding boxes are
// given no method here.
SO_NODE_RUN_METHOD(SoDrawStyle, callback, SoCallbackAction, doAction)
SO_NODE_RUN_METHOD(SoDrawStyle, GLRender, SoGLRenderAction, doAction)

// ---------------------------------------------------------------------------

SO_NODE_SOURCE(SoComplexity);

void SoComplexity::initClass() { SO_NODE_INIT_CLASS(SoComplexity, SoNode, "Complexity"); }

SoComplexity::SoComplexity() {
  SO_NODE_CONSTRUCTOR(SoComplexity);
  SO_NODE_ADD_FIELD(type, (OBJECT_SPACE));
  SO_NODE_ADD_FIELD(value, (0.5f));
  SO_NODE_ADD_FIELD(textureQuality, (0.5f));
  SO_NODE_DEFINE_ENUM_VALUE("Type", "OBJECT_SPACE", OBJECT_SPACE);
  SO_NODE_DEFINE_ENUM_VALUE("Type", "SCREEN_SPACE", SCREEN_SPACE);
  SO_NODE_DEFINE_ENUM_VALUE("Type", "BOUNDING_BOX", BOUNDING_BOX);
  SO_NODE_SET_ENUM_TYPE(type, "Type");
  isBuiltIn = TRUE;
}

SoComplexity::~SoComplexity() {}

// Holds what all four traversals share. Texture quality is left out because only rendering uses
// it.
void SoComplexity::doAction(SoAction *action) {
  SoState *state = action->getState();
  if (!type.isIgnored()) SoComplexityTypeElement::set(state, this, type.getValue());
  if (!value.isIgnored()) SoComplexityElement::set(state, this, value.getValue());
}

void SoComplexity::GLRender(SoGLRenderAction *action) {
  // Set here and not in doAction, so that the callback, bounding-box and pick traversals below do
  // not touch this GL element.
  if (!textureQuality.isIgnored()) SoGLTextureQualityElement::set(action->getState(), this, textureQuality.getValue());
  doAction(action);
}

// Bounding boxes are included here, unlike for the draw style, so type and value are also in force
// while boxes are computed.
SO_NODE_RUN_METHOD(SoComplexity, callback, SoCallbackAction, doAction)
SO_NODE_RUN_METHOD(SoComplexity, getBoundingBox, SoGetBoundingBoxAction, doAction)
SO_NODE_RUN_METHOD(SoComplexity, pick, SoPickAction, doAction)

// ---------------------------------------------------------------------------

SO_NODE_SOURCE(SoPickStyle);

void SoPickStyle::initClass() { SO_NODE_INIT_CLASS(SoPickStyle, SoNode, "PickStyle"); }

SoPickStyle::SoPickStyle() {
  SO_NODE_CONSTRUCTOR(SoPickStyle);
  SO_NODE_ADD_FIELD(style, (SHAPE));
  SO_NODE_DEFINE_ENUM_VALUE("Style", "SHAPE", SHAPE);
  SO_NODE_DEFINE_ENUM_VALUE("Style", "BOUNDING_BOX", BOUNDING_BOX);
  SO_NODE_DEFINE_ENUM_VALUE("Style", "UNPICKABLE", UNPICKABLE);
  SO_NODE_SET_ENUM_TYPE(style, "Style");
  isBuiltIn = TRUE;
}

SoPickStyle::~SoPickStyle() {}

void SoPickStyle::doAction(SoAction *action) {
  // An ignored style keeps the pick style set earlier; the default SHAPE is applied like any other
  // value, and so undoes an earlier UNPICKABLE.
  if (!style.isIgnored()) SoPickStyleElement::set(action->getState(), this, style.getValue());
}

SO_NODE_RUN_METHOD(SoPickStyle, callback, SoCallbackAction, doAction)
SO_NODE_RUN_METHOD(SoPickStyle, pick, SoPickAction, doAction)

// ---------------------------------------------------------------------------

SO_NODE_SOURCE(SoClipPlane);

void SoClipPlane::initClass() { SO_NODE_INIT_CLASS(SoClipPlane, SoNode, "ClipPlane"); }

SoClipPlane::SoClipPlane() {
  SO_NODE_CONSTRUCTOR(SoClipPlane);
  // The plane x = 0 with its normal along +x. As "on" starts as TRUE, an untouched node already
  // adds this plane.
  SO_NODE_ADD_FIELD(plane, (SbPlane(SbVec3f(1.0f, 0.0f, 0.0f), 0.0f)));
  SO_NODE_ADD_FIELD(on, (TRUE));
  isBuiltIn = TRUE;
}

SoClipPlane::~SoClipPlane() {}

void SoClipPlane::doAction(SoAction *action) {
  // An ignored "on" counts as on.
  if (!on.isIgnored() && !on.getValue()) return;
  // Both returns come before the two calls below, so the clipped hint is set only together with a
  // plane.
  if (plane.isIgnored()) return;
  // Planes are added, not replaced: after two such nodes in a row both planes are in force, where
  // a second pick style would simply take over from the first.
  SoClipPlaneElement::add(action->getState(), this, plane.getValue());
  // A cut can open a solid and bring its inside into view, so the shape hints have to know of the
  // plane.
  SoShapeHintsElement::setClipped(action->getState(), this, TRUE);
}

SO_NODE_RUN_METHOD(SoClipPlane, callback, SoCallbackAction, doAction)
SO_NODE_RUN_METHOD(SoClipPlane, GLRender, SoGLRenderAction, doAction)
SO_NODE_RUN_METHOD(SoClipPlane, pick, SoPickAction, doAction)

/*
 * Holds the shape hints on the state as five values: ordering, shape type, face type, filled and
 * clipped. The static setters fetch the element to change and go through virtual methods, which
 * subclasses can extend; the getters fall back to the same defaults that init stores. Matching is
 * by value, so a new member needs a place in the constructor, init, push, matches and
 * copyMatchInfo alike.
 */
#include "SoShapeHintsElement.h"

SO_ELEMENT_SOURCE(SoShapeHintsElement);

void SoShapeHintsElement::initClass() {
  SO_ELEMENT_INIT_CLASS(SoShapeHintsElement, SoElement);
  // Its push sets every member.
  setReusedAtPush(classTypeId);
}

SoShapeHintsElement::SoShapeHintsElement()
    : vertexOrdering(UNKNOWN_ORDERING), shapeType(UNKNOWN_SHAPE_TYPE), faceType(CONVEX), filled(TRUE), clipped(FALSE) {}

SoShapeHintsElement::~SoShapeHintsElement() {}

void SoShapeHintsElement::init(SoState *) {
  vertexOrdering = UNKNOWN_ORDERING;
  shapeType = UNKNOWN_SHAPE_TYPE;
  faceType = CONVEX;
  filled = TRUE;
  clipped = FALSE;
}

// Copies all five values, because a setter may change just one of them and the rest must carry on
// from below.
void SoShapeHintsElement::push(SoState *) {
  const SoShapeHintsElement *below = static_cast<const SoShapeHintsElement *>(getNextInStack());
  vertexOrdering = below->vertexOrdering;
  shapeType = below->shapeType;
  faceType = below->faceType;
  filled = below->filled;
  clipped = below->clipped;
}

// Nodes play no part here: two different nodes that set equal hints still match.
SbBool SoShapeHintsElement::matches(const SoElement *elt) const {
  const SoShapeHintsElement *o = static_cast<const SoShapeHintsElement *>(elt);
  return vertexOrdering == o->vertexOrdering && shapeType == o->shapeType && faceType == o->faceType &&
         filled == o->filled && clipped == o->clipped;
}

// Fills in every value that matches compares; a partial copy would compare unequal to its own
// source.
SoElement *SoShapeHintsElement::copyMatchInfo() const {
  SoShapeHintsElement *r = static_cast<SoShapeHintsElement *>(getTypeId().createInstance());
  if (r != nullptr) {
    r->vertexOrdering = vertexOrdering;
    r->shapeType = shapeType;
    r->faceType = faceType;
    r->filled = filled;
    r->clipped = clipped;
  }
  return r;
}

void SoShapeHintsElement::set(SoState *state, SoNode *node, VertexOrdering ordering, ShapeType type, FaceType face) {
  SoShapeHintsElement *elt = static_cast<SoShapeHintsElement *>(getElement(state, classStackIndex, node));
  if (elt != nullptr) elt->setElt(ordering, type, face);
}

// Kept apart from set, so that changing the fill state leaves the three face hints as they are.
void SoShapeHintsElement::setFilled(SoState *state, SoNode *node, SbBool flag) {
  SoShapeHintsElement *elt = static_cast<SoShapeHintsElement *>(getElement(state, classStackIndex, node));
  if (elt != nullptr) elt->setEltFilled(flag);
}

void SoShapeHintsElement::setClipped(SoState *state, SoNode *node, SbBool flag) {
  SoShapeHintsElement *elt = static_cast<SoShapeHintsElement *>(getElement(state, classStackIndex, node));
  if (elt != nullptr) elt->setEltClipped(flag);
}

const SoShapeHintsElement *SoShapeHintsElement::current(SoState *state) {
  return static_cast<const SoShapeHintsElement *>(getConstElement(state, classStackIndex));
}

void SoShapeHintsElement::get(SoState *state, VertexOrdering &ordering, ShapeType &type, FaceType &face) {
  const SoShapeHintsElement *elt = current(state);
  // The members are plain ints, hence the casts. The AS_IS values are not stored by setElt, so
  // they do not come back from here.
  ordering = elt != nullptr ? static_cast<VertexOrdering>(elt->vertexOrdering) : UNKNOWN_ORDERING;
  type = elt != nullptr ? static_cast<ShapeType>(elt->shapeType) : UNKNOWN_SHAPE_TYPE;
  face = elt != nullptr ? static_cast<FaceType>(elt->faceType) : CONVEX;
}

SbBool SoShapeHintsElement::isFilled(SoState *state) {
  const SoShapeHintsElement *elt = current(state);
  // Without the element, polygons count as filled, as they do after init.
  return elt != nullptr ? elt->filled : TRUE;
}

SbBool SoShapeHintsElement::isClipped(SoState *state) {
  const SoShapeHintsElement *elt = current(state);
  return elt != nullptr ? elt->clipped : FALSE;
}

// Each part is decided on its own. With SOLID and CONVEX in effect, passing CLOCKWISE,
// SHAPE_TYPE_AS_IS and UNKNOWN_FACE_TYPE changes the ordering to 1, keeps the shape type at 1 and
// sets the face type to 0: unknown is a real value that overwrites, unlike AS_IS.
void SoShapeHintsElement::setElt(int ordering, int type, int face) {
  if (ordering != ORDERING_AS_IS) vertexOrdering = ordering;
  if (type != SHAPE_TYPE_AS_IS) shapeType = type;
  if (face != FACE_TYPE_AS_IS) faceType = face;
}

void SoShapeHintsElement::setEltFilled(SbBool flag) { filled = flag; }

void SoShapeHintsElement::setEltClipped(SbBool flag) { clipped = flag; }

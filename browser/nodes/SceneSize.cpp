#include "SceneSize.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "AsciiText.h"
#include "SoArray.h"
#include "SoComplexity.h"
#include "SoCone.h"
#include "SoCoordinate3.h"
#include "SoCoordinate4.h"
#include "SoCube.h"
#include "SoCylinder.h"
#include "SoFaceSet.h"
#include "SoIndexedNurbsSurface.h"
#include "SoIndexedShape.h"
#include "SoLineSet.h"
#include "SoNurbsSurface.h"
#include "SoPointSet.h"
#include "SoQuadMesh.h"
#include "SoSphere.h"
#include "SoSwitch.h"
#include "SoText2.h"
#include "SoText3.h"
#include "SoTriangleStripSet.h"
#include "_SoNurbsNodeSupport.h"
#include "SoChildList.h"
#include "SoMultipleCopy.h"
#include "SoNode.h"

namespace {

// Sums and products that stop at a ceiling (at most 2^62, so that adding
// two values under it never wraps).
struct Saturating {
  uint64_t ceiling;
  uint64_t add(uint64_t a, uint64_t b) const { return a + b > ceiling ? ceiling : a + b; }
  uint64_t mul(uint64_t a, uint64_t b) const {
    if (a == 0 || b == 0) return 0;
    return a > ceiling / b ? ceiling : a * b;
  }
};

// How many times a traversal passes through the children of n.
uint64_t copiesOfChildren(const SoNode *n, const Saturating &s) {
  if (n->isOfType(SoArray::getClassTypeId())) {
    const SoArray *a = static_cast<const SoArray *>(n);
    auto count = [](short v) { return uint64_t(v > 0 ? v : 0); };
    return s.mul(s.mul(count(a->numElements1.getValue()), count(a->numElements2.getValue())),
                 count(a->numElements3.getValue()));
  }
  if (n->isOfType(SoMultipleCopy::getClassTypeId()))
    return uint64_t(static_cast<const SoMultipleCopy *>(n)->matrix.getNum());
  return 1;
}

// What the primitive count needs to know of the whole world: its highest
// complexity (the default when it sets none), whether any part asks for
// screen-space complexity (object space is the default everywhere else),
// and the most coordinates one node holds (what a set that uses "the rest"
// of them may draw).
struct WorldTraits {
  float complexity = 0.5f;
  bool screenSpace = false;
  uint64_t coordinates = 0;
};

WorldTraits traitsOf(SoNode *root, SoNode *extraChild) {
  WorldTraits t;
  std::unordered_set<const SoNode *> seen;
  std::vector<SoNode *> stack;
  for (SoNode *n : {root, extraChild})
    if (n != nullptr && seen.insert(n).second) stack.push_back(n);
  while (!stack.empty()) {
    SoNode *n = stack.back();
    stack.pop_back();
    if (n->isOfType(SoComplexity::getClassTypeId())) {
      const SoComplexity *c = static_cast<const SoComplexity *>(n);
      const float v = c->value.getValue();
      if (v > t.complexity) t.complexity = v > 1.0f ? 1.0f : v;
      if (c->type.getValue() == SoComplexity::SCREEN_SPACE) t.screenSpace = true;
    } else if (n->isOfType(SoCoordinate3::getClassTypeId())) {
      t.coordinates = std::max<uint64_t>(t.coordinates, static_cast<SoCoordinate3 *>(n)->point.getNum());
    } else if (n->isOfType(SoCoordinate4::getClassTypeId())) {
      t.coordinates = std::max<uint64_t>(t.coordinates, static_cast<SoCoordinate4 *>(n)->point.getNum());
    }
    const SoChildList *children = n->getChildren();
    for (int i = 0; children != nullptr && i < children->getLength(); i++) {
      SoNode *child = (*children)[i];
      if (child != nullptr && seen.insert(child).second) stack.push_back(child);
    }
  }
  return t;
}

// The sum of a list of vertex counts: a negative count stands for the rest
// of the coordinates.
uint64_t vertexCounts(const SoMFLong &counts, uint64_t coordinates) {
  uint64_t sum = 0;
  for (int i = 0; i < counts.getNum(); i++) sum += counts[i] < 0 ? coordinates : uint64_t(counts[i]);
  return sum;
}

// The characters a text draws, each a few triangles.
uint64_t textPrimitives(const SoMFString &lines, uint64_t perCharacter, int maxPerLine) {
  uint64_t sum = 0;
  for (int i = 0; i < lines.getNum(); i++) {
    const int n = lines[i].getLength();
    sum += uint64_t(maxPerLine > 0 && n > maxPerLine ? maxPerLine : n) * perCharacter;
  }
  return sum;
}

// The triangles (segments, points) one instance of a node draws.
uint64_t primitivesOf(const SoNode *n, const void *data) {
  if (!n->isOfType(SoShape::getClassTypeId())) return 0;
  const WorldTraits &w = *static_cast<const WorldTraits *>(data);
  const float c = w.complexity;
  const uint64_t screen = w.screenSpace ? uint64_t(SoShape::maxScreenSpaceTriangles) : 0;
  // Glyph outlines of a character, a few triangles each.
  const uint64_t perGlyph = 16;
  if (n->isOfType(SoSphere::getClassTypeId())) {
    const uint64_t d = uint64_t(SoSphere::objectSpaceDepth(c));
    return std::max(screen, 8 * d * d);
  }
  if (n->isOfType(SoCube::getClassTypeId())) {
    const uint64_t d = uint64_t(SoCube::objectSpaceDivisions(c));
    return std::max(screen, 12 * d * d);
  }
  if (n->isOfType(SoCone::getClassTypeId()) || n->isOfType(SoCylinder::getClassTypeId())) {
    int sides = 0, sections = 0;
    SoShape::objectSpaceRingDivisions(c, sides, sections);
    return std::max(screen, 6 * uint64_t(std::max(sides, 3)) * uint64_t(std::max(sections, 1)));
  }
  if (n->isOfType(SoIndexedShape::getClassTypeId()))
    return uint64_t(static_cast<const SoIndexedShape *>(n)->coordIndex.getNum());
  if (n->isOfType(SoFaceSet::getClassTypeId()))
    return vertexCounts(static_cast<const SoFaceSet *>(n)->numVertices, w.coordinates);
  if (n->isOfType(SoLineSet::getClassTypeId()))
    return vertexCounts(static_cast<const SoLineSet *>(n)->numVertices, w.coordinates);
  if (n->isOfType(SoTriangleStripSet::getClassTypeId()))
    return vertexCounts(static_cast<const SoTriangleStripSet *>(n)->numVertices, w.coordinates);
  if (n->isOfType(SoPointSet::getClassTypeId())) {
    const int32_t k = static_cast<const SoPointSet *>(n)->numPoints.getValue();
    return k < 0 ? w.coordinates : uint64_t(k);
  }
  if (n->isOfType(SoQuadMesh::getClassTypeId())) {
    const SoQuadMesh *q = static_cast<const SoQuadMesh *>(n);
    return 2 * uint64_t(std::max(q->verticesPerRow.getValue(), 0)) *
           uint64_t(std::max(q->verticesPerColumn.getValue(), 0));
  }
  if (n->isOfType(AsciiText::getClassTypeId()))
    return textPrimitives(static_cast<const AsciiText *>(n)->string, perGlyph, AsciiText::maxLineCharacters);
  if (n->isOfType(SoText3::getClassTypeId()))
    return textPrimitives(static_cast<const SoText3 *>(n)->string, 3 * perGlyph, 0);
  if (n->isOfType(SoText2::getClassTypeId())) return textPrimitives(static_cast<const SoText2 *>(n)->string, 1, 0);
  auto surface = [&](const SoMFFloat &u, int64_t numU, const SoMFFloat &v, int64_t numV) {
    uint64_t steps = uint64_t(_SoNurbsSurfaceStepBound(u, numU, v, numV, c, true));
    if (w.screenSpace) steps = std::max(steps, uint64_t(_SoNurbsSurfaceStepBound(u, numU, v, numV, c, false)));
    return 2 * steps;
  };
  if (n->isOfType(SoNurbsSurface::getClassTypeId())) {
    const SoNurbsSurface *f = static_cast<const SoNurbsSurface *>(n);
    return surface(f->uKnotVector, f->numUControlPoints.getValue(), f->vKnotVector, f->numVControlPoints.getValue());
  }
  if (n->isOfType(SoIndexedNurbsSurface::getClassTypeId())) {
    const SoIndexedNurbsSurface *f = static_cast<const SoIndexedNurbsSurface *>(n);
    return surface(f->uKnotVector, f->numUControlPoints.getValue(), f->vKnotVector, f->numVControlPoints.getValue());
  }
  return 0;
}

uint64_t oneForEveryNode(const SoNode *, const void *) { return 1; }

// Whether a redraw traverses child i of n: a switch draws the child it
// chooses (every child when it chooses all or inherits the choice).
bool drawnChild(const SoNode *n, int i) {
  if (!n->isOfType(SoSwitch::getClassTypeId())) return true;
  const int32_t which = static_cast<const SoSwitch *>(n)->whichChild.getValue();
  return which == SoSwitch::SO_SWITCH_ALL || which == SoSwitch::SO_SWITCH_INHERIT || which == i;
}

}  // namespace

uint64_t SceneSize::countInstances(SoNode *root, uint64_t limit, const SoNode *extraParent, SoNode *extraChild) {
  return count(root, limit, extraParent, extraChild, oneForEveryNode, nullptr, false);
}

uint64_t SceneSize::countPrimitives(SoNode *root, uint64_t limit, const SoNode *extraParent, SoNode *extraChild) {
  if (root == nullptr) return 0;
  const WorldTraits traits = traitsOf(root, extraParent != nullptr ? extraChild : nullptr);
  return count(root, limit, extraParent, extraChild, primitivesOf, &traits, true);
}

uint64_t SceneSize::count(SoNode *root, uint64_t limit, const SoNode *extraParent, SoNode *extraChild,
                          Weight weight, const void *data, bool drawnOnly) {
  if (root == nullptr) return 0;
  const uint64_t maxLimit = uint64_t(1) << 61;
  const uint64_t over = (limit < maxLimit ? limit : maxLimit) + 1;
  const Saturating s{over};

  auto numChildren = [&](const SoNode *n) {
    const SoChildList *c = n->getChildren();
    int k = c != nullptr ? c->getLength() : 0;
    if (n == extraParent && extraChild != nullptr) k++;
    return k;
  };
  auto childAt = [&](const SoNode *n, int i) {
    const SoChildList *c = n->getChildren();
    const int k = c != nullptr ? c->getLength() : 0;
    return i < k ? (*c)[i] : extraChild;
  };

  // Depth first without recursion (worlds nest deeply); a node's total is
  // kept once all below it is counted.
  struct Frame {
    SoNode *node;
    int next;
    uint64_t below;
  };
  std::unordered_map<const SoNode *, uint64_t> total;
  std::unordered_set<const SoNode *> open;
  std::vector<Frame> stack;
  stack.push_back({root, 0, 0});
  open.insert(root);
  for (;;) {
    Frame &f = stack.back();
    if (f.next < numChildren(f.node)) {
      const int at = f.next++;
      SoNode *child = childAt(f.node, at);
      if (child == nullptr || (drawnOnly && !drawnChild(f.node, at))) continue;
      auto known = total.find(child);
      if (known != total.end()) {
        f.below = s.add(f.below, known->second);
        continue;
      }
      // A node below itself: no traversal of it would ever end.
      if (!open.insert(child).second) return over;
      stack.push_back({child, 0, 0});
      continue;
    }
    const uint64_t t = s.add(std::min(weight(f.node, data), over), s.mul(copiesOfChildren(f.node, s), f.below));
    open.erase(f.node);
    total[f.node] = t;
    stack.pop_back();
    if (stack.empty()) return t;
    stack.back().below = s.add(stack.back().below, t);
  }
}

#include "SceneSize.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "SoArray.h"
#include "SoChildList.h"
#include "SoComplexity.h"
#include "SoCone.h"
#include "SoCoordinate3.h"
#include "SoCoordinate4.h"
#include "SoCube.h"
#include "SoCylinder.h"
#include "SoFaceSet.h"
#include "SoGroup.h"
#include "SoIndexedNurbsSurface.h"
#include "SoIndexedFaceSet.h"
#include "SoIndexedLineSet.h"
#include "SoIndexedShape.h"
#include "SoIndexedTriangleStripSet.h"
#include "SoLevelOfDetail.h"
#include "SoLineSet.h"
#include "NodeTable.h"
#include "SoMultipleCopy.h"
#include "SoNode.h"
#include "SoNurbsSurface.h"
#include "SoPointSet.h"
#include "SoQuadMesh.h"
#include "SoReadBudget.h"
#include "SoSeparator.h"
#include "SoSphere.h"
#include "SoSwitch.h"
#include "SoText2.h"
#include "SoText3.h"
#include "SoTransformSeparator.h"
#include "SoTriangleStripSet.h"
#include "_SoNurbsNodeSupport.h"

namespace {

using Complexity = SceneSize::Complexity;
using Reach = SceneSize::Reach;
using Tally = SceneSize::Tally;

// Sums and products that stop at a ceiling (2^61, so that adding two
// values under it never wraps); every limit is far below it.
constexpr uint64_t kCeiling = uint64_t(1) << 61;
uint64_t add(uint64_t a, uint64_t b) { return a + b > kCeiling ? kCeiling : a + b; }
uint64_t mul(uint64_t a, uint64_t b) {
  if (a == 0 || b == 0) return 0;
  return a > kCeiling / b ? kCeiling : a * b;
}

// Whatever any of two complexities draws, at most.
Complexity join(const Complexity &a, const Complexity &b) {
  return Complexity{std::max(a.value, b.value), a.screenSpace || b.screenSpace};
}

// What a count makes of a node of each type (looked up once per type).
enum class Kind : int8_t {
  Unknown = -1,
  Other,   // draws nothing of its own
  Sphere,  // the solids (their drawing depends on the complexity)
  Cube,
  Ring,     // cone, cylinder
  Surface,  // NURBS surfaces (the same)
  IndexedSurface,
  Complexity,
  Inline,
  IndexedShape,  // sets and texts (drawing the same at any complexity)
  IndexedFaceSet,
  IndexedLineSet,
  IndexedStripSet,
  FaceSet,
  LineSet,
  StripSet,
  PointSet,
  QuadMesh,
  AsciiText,
  Text3,
  Text2,
  OtherShape,
  Coordinate3,
  Coordinate4,
};
constexpr int kSolids = 3;  // Sphere, Cube, Ring
int solidIndex(Kind k) { return static_cast<int>(k) - static_cast<int>(Kind::Sphere); }

// How a group passes complexity to its children and on.
enum class Flow : int8_t {
  Separate,       // each child gets what the one before left; nothing leaks out
  Sequence,       // the same, and what the last left holds after the group
  MaybeSequence,  // a group of another kind: after it, the most of both
  OneOf,          // one child drawn, each entered at what the group was
  None,           // no child drawn
};

struct TypeInfo {
  Kind kind = Kind::Unknown;
  Flow flow = Flow::Sequence;
  bool isSwitch = false, isArray = false, isMultipleCopy = false;
};

// The browser's own node classes (SceneSize::countAs...): their types
// (bad until named) and what the count asks of them.
struct BrowserClasses {
  SoType inlineType, textType, levelOfDetailType;
  bool (*inlineLoaded)(const SoNode *) = nullptr;
  const SoMFString &(*textLines)(const SoNode *) = nullptr;
  int textMaxLineCharacters = 0;
};
BrowserClasses &browserClasses() {
  static BrowserClasses classes;
  return classes;
}

TypeInfo classify(const SoNode *n) {
  TypeInfo t;
  auto is = [n](SoType type) { return !type.isBad() && n->isOfType(type); };
  const BrowserClasses &browser = browserClasses();
  if (is(SoSphere::getClassTypeId()))
    t.kind = Kind::Sphere;
  else if (is(SoCube::getClassTypeId()))
    t.kind = Kind::Cube;
  else if (is(SoCone::getClassTypeId()) || is(SoCylinder::getClassTypeId()))
    t.kind = Kind::Ring;
  else if (is(SoNurbsSurface::getClassTypeId()))
    t.kind = Kind::Surface;
  else if (is(SoIndexedNurbsSurface::getClassTypeId()))
    t.kind = Kind::IndexedSurface;
  else if (is(SoComplexity::getClassTypeId()))
    t.kind = Kind::Complexity;
  else if (is(browser.inlineType))
    t.kind = Kind::Inline;
  else if (is(SoIndexedFaceSet::getClassTypeId()))
    t.kind = Kind::IndexedFaceSet;
  else if (is(SoIndexedLineSet::getClassTypeId()))
    t.kind = Kind::IndexedLineSet;
  else if (is(SoIndexedTriangleStripSet::getClassTypeId()))
    t.kind = Kind::IndexedStripSet;
  else if (is(SoIndexedShape::getClassTypeId()))
    t.kind = Kind::IndexedShape;
  else if (is(SoFaceSet::getClassTypeId()))
    t.kind = Kind::FaceSet;
  else if (is(SoLineSet::getClassTypeId()))
    t.kind = Kind::LineSet;
  else if (is(SoTriangleStripSet::getClassTypeId()))
    t.kind = Kind::StripSet;
  else if (is(SoPointSet::getClassTypeId()))
    t.kind = Kind::PointSet;
  else if (is(SoQuadMesh::getClassTypeId()))
    t.kind = Kind::QuadMesh;
  else if (is(browser.textType))
    t.kind = Kind::AsciiText;
  else if (is(SoText3::getClassTypeId()))
    t.kind = Kind::Text3;
  else if (is(SoText2::getClassTypeId()))
    t.kind = Kind::Text2;
  else if (is(SoShape::getClassTypeId()))
    t.kind = Kind::OtherShape;
  else if (is(SoCoordinate3::getClassTypeId()))
    t.kind = Kind::Coordinate3;
  else if (is(SoCoordinate4::getClassTypeId()))
    t.kind = Kind::Coordinate4;
  else
    t.kind = Kind::Other;
  t.isSwitch = is(SoSwitch::getClassTypeId());
  t.isArray = is(SoArray::getClassTypeId());
  t.isMultipleCopy = is(SoMultipleCopy::getClassTypeId());
  if (t.isSwitch)
    t.flow = Flow::Sequence;  // by its choice (Cursor)
  else if (is(SoSeparator::getClassTypeId()) || t.isArray || t.isMultipleCopy)
    t.flow = Flow::Separate;
  else if (is(browser.levelOfDetailType) || is(SoLevelOfDetail::getClassTypeId()))
    t.flow = Flow::OneOf;
  else if (n->getTypeId() != SoGroup::getClassTypeId() && t.kind != Kind::Inline &&
           !is(SoTransformSeparator::getClassTypeId()))
    t.flow = Flow::MaybeSequence;
  return t;
}

// What each type is to the count, indexed by the type's place in the
// type table (bits 1..15 of its key); worked out the first time it is met.
TypeInfo typeInfos[size_t(1) << 15];

inline const TypeInfo &infoOf(const SoNode *n) {
  TypeInfo &t = typeInfos[(n->getTypeId().getKey() >> 1) & 0x7fff];
  if (t.kind == Kind::Unknown) t = classify(n);
  return t;
}

// How many times a traversal passes through the children of n.
uint64_t copiesOfChildren(const SoNode *n) {
  const TypeInfo &t = infoOf(n);
  if (t.isArray) {
    const SoArray *a = static_cast<const SoArray *>(n);
    auto count = [](short v) { return uint64_t(v > 0 ? v : 0); };
    return mul(mul(count(a->numElements1.getValue()), count(a->numElements2.getValue())),
               count(a->numElements3.getValue()));
  }
  if (t.isMultipleCopy) return uint64_t(static_cast<const SoMultipleCopy *>(n)->matrix.getNum());
  return 1;
}

// The steps of one count: every node part worked out, every child slot
// passed, every entry of a list looked at. Past the budget the count
// stops.
// A count inside a read that runs a slice at a time (the weighing of a
// world just read) pauses with it, and stops when the read is stopped.
struct Steps {
  uint64_t taken = 0, budget = 0;
  unsigned calls = 0;
  bool take(uint64_t n) {
    taken = add(taken, n);
    if ((++calls & 255) == 0) {
      SoReadBudget::mayPause();
      if (SoReadBudget::stopped()) return false;
    }
    return taken <= budget;
  }
};

// What a run of n vertices draws: n - 2 triangles (a face, a strip), n - 1
// segments (a polyline), none when it has too few vertices.
uint64_t drawnOf(int64_t n, int64_t lost) { return n > lost ? uint64_t(n - lost) : 0; }

// What a list of vertex counts draws, each run of n vertices n - lost
// primitives; a negative count stands for the rest of the coordinates
// (counted in rest, at the most coordinates a node holds). The entries of
// runs too short to draw anything are counted in idle.
uint64_t vertexCounts(const SoMFLong &counts, int64_t lost, uint64_t &rest, uint64_t &idle) {
  uint64_t sum = 0;
  const int n = counts.getNum();
  const int32_t *v = counts.getValues(0);
  for (int i = 0; i < n; i++) {
    if (v[i] < 0) {
      rest++;
      continue;
    }
    const uint64_t drawn = drawnOf(v[i], lost);
    sum += drawn;
    if (drawn == 0) idle++;
  }
  return sum;
}

// What an index list draws, each run of n indices up to a negative one
// (or the end) n - lost primitives; the ends themselves draw nothing. The
// entries of runs too short to draw anything (their ends included) are
// counted in idle.
uint64_t indexRuns(const SoMFLong &indices, int64_t lost, uint64_t &idle) {
  uint64_t sum = 0;
  const int n = indices.getNum();
  const int32_t *v = indices.getValues(0);
  int64_t run = 0;
  for (int i = 0; i < n; i++) {
    if (v[i] >= 0) {
      run++;
      continue;
    }
    const uint64_t drawn = drawnOf(run, lost);
    sum += drawn;
    if (drawn == 0) idle += uint64_t(run) + 1;
    run = 0;
  }
  const uint64_t drawn = drawnOf(run, lost);
  if (drawn == 0) idle += uint64_t(run);
  return sum + drawn;
}

// The characters a text draws, each a few triangles, and each line at
// least one.
uint64_t textPrimitives(const SoMFString &lines, uint64_t perCharacter, int maxPerLine) {
  uint64_t sum = 0;
  for (int i = 0; i < lines.getNum(); i++) {
    const int n = lines[i].getLength();
    sum += std::max<uint64_t>(uint64_t(maxPerLine > 0 && n > maxPerLine ? maxPerLine : n) * perCharacter, 1);
  }
  return sum;
}

// The triangles one instance of a solid draws at complexity w
// (screen-space complexity: the most it may give, or at 0 the least, which
// is what object space gives at 0).
uint64_t solidPrimitives(int solid, const Complexity &w) {
  const float c = w.value;
  const uint64_t most = w.screenSpace && c > 0.0f ? uint64_t(SoShape::maxScreenSpaceTriangles) : 0;
  switch (solid) {
    case 0: {
      const uint64_t d = uint64_t(SoSphere::objectSpaceDepth(c));
      return std::max(most, 8 * d * d);
    }
    case 1: {
      const uint64_t d = uint64_t(SoCube::objectSpaceDivisions(c));
      return std::max(most, 12 * d * d);
    }
    default: {
      int sides = 0, sections = 0;
      SoShape::objectSpaceRingDivisions(c, sides, sections);
      return std::max(most, 6 * uint64_t(std::max(sides, 3)) * uint64_t(std::max(sections, 1)));
    }
  }
}

// The triangles one instance of a NURBS surface draws at complexity w.
uint64_t surfacePrimitives(const SoNode *n, const Complexity &w) {
  auto surface = [&](const SoMFFloat &u, int64_t numU, const SoMFFloat &v, int64_t numV) {
    uint64_t steps = uint64_t(_SoNurbsSurfaceStepBound(u, numU, v, numV, w.value, true));
    if (w.screenSpace) steps = std::max(steps, uint64_t(_SoNurbsSurfaceStepBound(u, numU, v, numV, w.value, false)));
    return 2 * steps;
  };
  if (infoOf(n).kind == Kind::Surface) {
    const SoNurbsSurface *f = static_cast<const SoNurbsSurface *>(n);
    return surface(f->uKnotVector, f->numUControlPoints.getValue(), f->vKnotVector, f->numVControlPoints.getValue());
  }
  const SoIndexedNurbsSurface *f = static_cast<const SoIndexedNurbsSurface *>(n);
  return surface(f->uKnotVector, f->numUControlPoints.getValue(), f->vKnotVector, f->numVControlPoints.getValue());
}

// The primitives one instance of a shape that draws the same at any
// complexity draws (sets that draw the rest of the coordinates add to
// rest, the entries of its lists that draw nothing to idle), and the
// entries of lists it looked at.
uint64_t plainPrimitives(const SoNode *n, Kind kind, uint64_t &rest, uint64_t &idle, uint64_t &looked) {
  // Glyph outlines of a character, a few triangles each.
  const uint64_t perGlyph = 16;
  auto sets = [&](const SoMFLong &counts, int64_t lost) {
    looked = uint64_t(counts.getNum());
    return vertexCounts(counts, lost, rest, idle);
  };
  auto indexed = [&](const SoNode *shape, int64_t lost) {
    const SoMFLong &indices = static_cast<const SoIndexedShape *>(shape)->coordIndex;
    looked = uint64_t(indices.getNum());
    return indexRuns(indices, lost, idle);
  };
  auto text = [&](const SoMFString &lines, uint64_t perCharacter, int maxPerLine) {
    looked = uint64_t(lines.getNum());
    return textPrimitives(lines, perCharacter, maxPerLine);
  };
  switch (kind) {
    case Kind::IndexedFaceSet:
    case Kind::IndexedStripSet:
      return indexed(n, 2);
    case Kind::IndexedLineSet:
      return indexed(n, 1);
    case Kind::IndexedShape:
      // An indexed shape of another kind: each index at most one.
      return uint64_t(static_cast<const SoIndexedShape *>(n)->coordIndex.getNum());
    case Kind::FaceSet:
      return sets(static_cast<const SoFaceSet *>(n)->numVertices, 2);
    case Kind::LineSet:
      return sets(static_cast<const SoLineSet *>(n)->numVertices, 1);
    case Kind::StripSet:
      return sets(static_cast<const SoTriangleStripSet *>(n)->numVertices, 2);
    case Kind::PointSet: {
      const int32_t k = static_cast<const SoPointSet *>(n)->numPoints.getValue();
      if (k >= 0) return uint64_t(k);
      rest++;
      return 0;
    }
    case Kind::QuadMesh: {
      // Two triangles for each quadrilateral between rows and columns.
      const SoQuadMesh *q = static_cast<const SoQuadMesh *>(n);
      return mul(2, mul(drawnOf(q->verticesPerRow.getValue(), 1), drawnOf(q->verticesPerColumn.getValue(), 1)));
    }
    case Kind::AsciiText:
      return text(browserClasses().textLines(n), perGlyph, browserClasses().textMaxLineCharacters);
    case Kind::Text3:
      return text(static_cast<const SoText3 *>(n)->string, 3 * perGlyph, 0);
    case Kind::Text2:
      return text(static_cast<const SoText2 *>(n)->string, 1, 0);
    default:
      return 0;
  }
}

// The complexity after n, entered at c (a Complexity node sets what it
// does not ignore; the shapes clamp the value to 0..1).
Complexity after(const SoNode *n, Complexity c, Kind kind) {
  if (kind != Kind::Complexity) return c;
  const SoComplexity *k = static_cast<const SoComplexity *>(n);
  if (!k->type.isIgnored()) c.screenSpace = k->type.getValue() == SoComplexity::SCREEN_SPACE;
  if (!k->value.isIgnored()) {
    const float v = k->value.getValue();
    c.value = !(v > 0.0f) ? 0.0f : (v > 1.0f ? 1.0f : v);
  }
  return c;
}

// What one node entered at some complexity counts for, with all below it.
// The shapes whose drawing depends on the complexity are not in it: they
// are counted by the ways down to them, each at its complexity (a cap
// lowers each the same way wherever it is drawn).
struct Part {
  uint64_t instances = 0, primitives = 0, rest = 0, idle = 0;
  // Drawn instances of each solid, all at the complexity the part was
  // entered at (free parts only).
  std::array<uint64_t, kSolids> solids{};
  Complexity out;  // the complexity after it
  // The levels of the deepest way down from it (itself one of them).
  uint32_t depth = 0;
  bool waits = false;  // an inline that waits for its world is at or below it
  // No Complexity node, NURBS surface or waiting inline at or below it:
  // the part is the same whatever complexity it is entered at, its solids
  // are drawn at that complexity, and the complexity after it is the same.
  bool free = false;
};

// The graph as a count sees it: an inline that waits for its world has no
// children (its stand-in box aside), extraChild is one more child of
// extraParent.
struct Graph {
  const SoNode *extraParent;
  SoNode *extraChild;
  // Every inline counts as one that waits for its world (the count of a
  // copy of a graph, whose inlines come without their worlds).
  bool inlinesWait = false;
  // (Each with the node's TypeInfo given, or looked up.)
  bool waits(const SoNode *n, const TypeInfo &t) const {
    return t.kind == Kind::Inline && (inlinesWait || !browserClasses().inlineLoaded(n));
  }
  bool waits(const SoNode *n) const { return waits(n, infoOf(n)); }
  int numChildren(const SoNode *n, const TypeInfo &t) const {
    const SoChildList *c = childrenOf(n, t);
    const int k = c != nullptr ? c->getLength() : 0;
    return n == extraParent && extraChild != nullptr ? k + 1 : k;
  }
  int numChildren(const SoNode *n) const { return numChildren(n, infoOf(n)); }
  // The children of n as the count sees them: the list (or nullptr) and
  // its length, extraChild after them.
  const SoChildList *childrenOf(const SoNode *n, const TypeInfo &t) const {
    return waits(n, t) ? nullptr : n->getChildren();
  }
  const SoChildList *childrenOf(const SoNode *n) const { return childrenOf(n, infoOf(n)); }
  SoNode *childAt(const SoChildList *c, int i) const {
    const int k = c != nullptr ? c->getLength() : 0;
    return i < k ? (*c)[i] : extraChild;
  }
  bool isLeaf(const SoNode *n, const TypeInfo &t) const { return numChildren(n, t) == 0; }
  bool isLeaf(const SoNode *n) const { return numChildren(n) == 0; }
};

// Walks the children of one group entered at a complexity, passing it on.
struct Cursor {
  SoNode *node;
  const SoChildList *list;  // its children (Graph::childrenOf)
  Complexity in, at, joined;
  Flow flow;
  int only = -1;  // the one child drawn (a switch's choice), or -1
  int next = 0, count;
  bool lastDrawn = false;

  Cursor(const Graph &g, SoNode *n, Complexity c) : Cursor(g, n, c, infoOf(n)) {}
  Cursor(const Graph &g, SoNode *n, Complexity c, const TypeInfo &t)
      : node(n), list(g.childrenOf(n, t)), in(c), at(c), joined(c), flow(t.flow), count(g.numChildren(n, t)) {
    if (t.isSwitch) {
      const int32_t which = static_cast<const SoSwitch *>(n)->whichChild.getValue();
      if (which == SoSwitch::SO_SWITCH_INHERIT)
        flow = Flow::OneOf;
      else if (which >= 0)
        only = which;
      else if (which != SoSwitch::SO_SWITCH_ALL)
        flow = Flow::None;
    }
  }
  // The next child, the complexity it is entered at and whether a redraw
  // draws it; false after the last.
  bool step(const Graph &g, SoNode *&child, Complexity &enter, bool &drawn) {
    while (next < count) {
      const int i = next++;
      child = g.childAt(list, i);
      if (child == nullptr) continue;
      drawn = lastDrawn = flow != Flow::None && (only < 0 || only == i);
      enter = flow == Flow::OneOf ? in : at;
      return true;
    }
    return false;
  }
  // The complexity the last child left.
  void passed(const Complexity &out) {
    if (!lastDrawn) return;
    if (flow == Flow::OneOf)
      joined = join(joined, out);
    else
      at = out;
  }
  Complexity out() const {
    switch (flow) {
      case Flow::Sequence:
        return at;
      case Flow::MaybeSequence:
        return join(in, at);
      case Flow::OneOf:
        return joined;
      default:
        return in;
    }
  }
};

// The cap of step i.
float capOf(int i) { return float(i) / SceneSize::CAP_STEPS; }

// Something entered at a complexity: a node, or one kind of solid.
struct Key {
  const void *what;
  uint64_t complexity;
  bool operator==(const Key &o) const { return what == o.what && complexity == o.complexity; }
};
struct KeyHash {
  size_t operator()(const Key &k) const {
    return std::hash<const void *>()(k.what) ^ std::hash<uint64_t>()(k.complexity * 0x9E3779B97F4A7C15ull);
  }
};
uint64_t bitsOf(const Complexity &c) {
  uint32_t bits;
  std::memcpy(&bits, &c.value, sizeof bits);
  return (uint64_t(bits) << 1) | (c.screenSpace ? 1u : 0u);
}
Key keyOf(const void *what, const Complexity &c) { return Key{what, bitsOf(c)}; }
// The keys of the solids in the drawn counts.
const char kSolidKeys[kSolids] = {0, 0, 0};

// The shapes whose drawing depends on the complexity, as drawn: for each
// solid kind or NURBS surface and complexity, the instances a redraw draws.
struct Drawn {
  struct Entry {
    const SoNode *surface;  // NULL for a solid
    int solid;
    Complexity complexity;
    uint64_t count;
  };
  std::unordered_map<Key, size_t, KeyHash> index;
  std::vector<Entry> entries;
  void addSolid(int solid, const Complexity &c, uint64_t count) {
    if (count > 0) add(keyOf(&kSolidKeys[solid], c), Entry{nullptr, solid, c, count});
  }
  void addSurface(const SoNode *n, const Complexity &c, uint64_t count) {
    if (count > 0) add(keyOf(n, c), Entry{n, 0, c, count});
  }
  // What they draw under each cap; false when the steps run out. Under a
  // cap a solid is drawn at its complexity or at the cap, whichever is
  // lower: the solids of one kind are taken in the order of their
  // complexities, those at or below each cap at theirs and the rest at the
  // cap. A surface is worked out under each cap.
  bool byCap(std::array<uint64_t, SceneSize::CAP_STEPS + 1> &result, Steps &steps) const {
    result.fill(0);
    std::vector<const Entry *> solids[kSolids][2];
    for (const Entry &e : entries) {
      if (e.surface == nullptr) {
        solids[e.solid][e.complexity.screenSpace ? 1 : 0].push_back(&e);
        continue;
      }
      if (!steps.take(SceneSize::CAP_STEPS + 1)) return false;
      for (int i = 0; i <= SceneSize::CAP_STEPS; i++) {
        const Complexity c{std::min(e.complexity.value, capOf(i)), e.complexity.screenSpace};
        result[size_t(i)] = ::add(result[size_t(i)], mul(surfacePrimitives(e.surface, c), e.count));
      }
    }
    for (int solid = 0; solid < kSolids; solid++)
      for (int screen = 0; screen < 2; screen++) {
        std::vector<const Entry *> &list = solids[solid][screen];
        if (list.empty()) continue;
        if (!steps.take(list.size() + SceneSize::CAP_STEPS + 1)) return false;
        std::sort(list.begin(), list.end(),
                  [](const Entry *a, const Entry *b) { return a->complexity.value < b->complexity.value; });
        uint64_t below = 0, above = 0;  // drawn at their own complexity; at the cap
        for (const Entry *e : list) above = ::add(above, e->count);
        size_t next = 0;
        for (int i = 0; i <= SceneSize::CAP_STEPS; i++) {
          const float cap = capOf(i);
          for (; next < list.size() && !(list[next]->complexity.value > cap); next++) {
            below = ::add(below, mul(list[next]->count, solidPrimitives(solid, list[next]->complexity)));
            above -= std::min(above, list[next]->count);
          }
          result[size_t(i)] =
              ::add(result[size_t(i)], ::add(below, mul(above, solidPrimitives(solid, Complexity{cap, screen != 0}))));
        }
      }
    return true;
  }

 private:
  void add(const Key &k, const Entry &e) {
    auto at = index.find(k);
    if (at == index.end()) {
      index.emplace(k, entries.size());
      entries.push_back(e);
    } else {
      entries[at->second].count = ::add(entries[at->second].count, e.count);
    }
  }
};

// What one count keeps of the nodes it met: leaves that draw the same at
// any complexity, free groups (each once, whatever complexity it is
// entered at), and other groups for each complexity they are entered at.
class Count {
 public:
  Count(uint64_t stepBudget, const SoNode *extraParent, SoNode *extraChild, bool inlinesWait = false)
      : g{extraParent, extraChild, inlinesWait} {
    steps.budget = stepBudget;
  }

  // Where a count of a world starts.
  static Complexity start() { return Complexity(); }

  // The part of root entered at c; false when the graph loops back into
  // itself or the steps run out.
  bool measure(SoNode *root, const Complexity &c, Part &result);

  // Where ways start, with how many of them lead there, and how many of
  // them a redraw takes.
  struct Seed {
    SoNode *node;
    Complexity complexity;
    uint64_t paths, drawn;
    uint32_t depth;  // the levels of the way down to it, itself included
  };
  // Hands the ways from seeds (each measured) down: the inlines waiting
  // for their worlds are found, with the ways that lead to each, and the
  // shapes whose drawing depends on the complexity are counted as drawn;
  // false when the steps run out.
  bool spread(const std::vector<Seed> &seeds, std::vector<std::pair<SoNode *, Reach>> &found, Drawn &drawn);

  // The tally of a part, with drawn (spread from it) under each cap.
  bool tally(const Part &p, const Drawn &drawn, Tally &t) {
    t = Tally();
    t.instances = p.instances;
    t.primitives = p.primitives;
    t.restOfCoordinates = p.rest;
    t.idleEntries = p.idle;
    t.mostCoordinates = mostCoordinates;
    t.depth = p.depth;
    return drawn.byCap(t.byCap, steps);
  }

  Steps steps;
  uint64_t mostCoordinates = 0;

 private:
  struct Entry {
    Complexity in;
    Part part;
    uint64_t paths = 0, drawn = 0;  // while spreading
    uint32_t depth = 0;             // the deepest way to it (levels, itself included)
  };
  struct Frame {
    Cursor cursor;
    Part sum;
    bool free;
    // Entered once in the whole count: so is each child only its list
    // holds (see meetsOnce).
    bool once;
    bool tracked;  // in the open groups
  };
  struct Plain {
    uint64_t primitives = 0, rest = 0, idle = 0;
  };
  bool leaf(const SoNode *n, const Complexity &c, Part &p, bool noted = true) {
    return leaf(n, infoOf(n), c, p, noted);
  }
  bool leaf(const SoNode *n, const TypeInfo &t, const Complexity &c, Part &p, bool noted);
  // Whether child, met in a group entered once in the whole count, is met
  // only this once: a node only one child list holds (each list
  // references its children) that is not the extra child. (A group is
  // entered again at each other complexity it is reached at.)
  bool meetsOnce(const Frame &parent, const SoNode *child) const {
    return parent.once && child->getRefCount() == 1 && child != g.extraChild;
  }
  // Measures made.
  unsigned measures = 0;

 public:
  // Set when the count makes one measure only: its root is then entered
  // once in the whole count.
  bool measuresOnce = false;

 private:
  // The part of a group already known at c, or NULL.
  const Part *knownGroup(const SoNode *n, const Complexity &c) {
    if (Part *free = freeGroups.find(n)) {
      free->out = c;
      return free;
    }
    auto at = known.find(keyOf(n, c));
    return at != known.end() ? &at->second.part : nullptr;
  }
  static void take(Frame &f, const Part &p) {
    f.sum.instances = add(f.sum.instances, p.instances);
    if (f.cursor.lastDrawn) {
      f.sum.primitives = add(f.sum.primitives, p.primitives);
      f.sum.rest = add(f.sum.rest, p.rest);
      f.sum.idle = add(f.sum.idle, p.idle);
      for (int k = 0; k < kSolids; k++) f.sum.solids[size_t(k)] = add(f.sum.solids[size_t(k)], p.solids[size_t(k)]);
    }
    f.sum.waits = f.sum.waits || p.waits;
    f.sum.depth = std::max(f.sum.depth, p.depth);
    f.free = f.free && p.free;
    f.cursor.passed(p.out);
  }

  Graph g;
  NodeTable<Plain> leaves;
  NodeTable<Part> freeGroups;
  std::unordered_map<Key, Entry, KeyHash> known;
  // Groups in known in the order their parts were known: every group after
  // all below it (the elements of an unordered map stay where they are).
  std::vector<std::pair<SoNode *, Entry *>> finished;
};

// A leaf met only once (not noted) is worked out and its steps taken as at
// its first meeting.
bool Count::leaf(const SoNode *n, const TypeInfo &t, const Complexity &c, Part &p, bool noted) {
  const Kind kind = t.kind;
  p = Part();
  p.instances = 1;
  p.depth = 1;
  p.out = after(n, c, kind);
  switch (kind) {
    case Kind::Sphere:
    case Kind::Cube:
    case Kind::Ring:
      p.solids[size_t(solidIndex(kind))] = 1;
      p.free = true;
      return true;
    case Kind::Surface:
    case Kind::IndexedSurface:
    case Kind::Complexity:
      return true;
    default:
      break;
  }
  if (g.waits(n, t)) {
    p.waits = true;
    return true;
  }
  // Worked out the first time the leaf is met.
  const std::pair<Plain *, bool> known = noted ? leaves.emplace(n, Plain()) : std::pair<Plain *, bool>(nullptr, true);
  Plain plain;
  if (known.second) {
    uint64_t looked = 0;
    plain.primitives = plainPrimitives(n, kind, plain.rest, plain.idle, looked);
    if (!steps.take(1 + looked)) {
      if (noted) leaves.erase(n);
      return false;
    }
    if (kind == Kind::Coordinate3)
      mostCoordinates = std::max<uint64_t>(mostCoordinates, static_cast<const SoCoordinate3 *>(n)->point.getNum());
    else if (kind == Kind::Coordinate4)
      mostCoordinates = std::max<uint64_t>(mostCoordinates, static_cast<const SoCoordinate4 *>(n)->point.getNum());
    if (noted) *known.first = plain;
  } else {
    plain = *known.first;
  }
  p.primitives = plain.primitives;
  p.rest = plain.rest;
  p.idle = plain.idle;
  p.free = true;
  return true;
}

bool Count::measure(SoNode *root, const Complexity &c, Part &result) {
  if (g.isLeaf(root)) return leaf(root, c, result);
  if (const Part *p = knownGroup(root, c)) {
    result = *p;
    return true;
  }
  // Depth first without recursion (worlds nest deeply).
  std::vector<Frame> stack;
  // The groups open on the way down that may be met again below
  // themselves: a loop of the graph is entered at a node held twice (or
  // at the root).
  NodeTable<char> open;
  stack.push_back(Frame{Cursor(g, root, c), Part(), true, ++measures == 1 && measuresOnce, true});
  open.emplace(root, 1);
  if (!steps.take(1)) return false;
  for (;;) {
    Frame &f = stack.back();
    SoNode *child;
    Complexity enter;
    bool drawn;
    if (f.cursor.step(g, child, enter, drawn)) {
      if (!steps.take(1)) return false;
      Part p;
      const TypeInfo &info = infoOf(child);
      const bool once = meetsOnce(f, child);
      if (g.isLeaf(child, info)) {
        if (!leaf(child, info, enter, p, !once)) return false;
        take(f, p);
      } else if (const Part *known = once ? nullptr : knownGroup(child, enter)) {
        // (A group met only once is not known before.)
        take(f, *known);
      } else {
        const bool tracked = child->getRefCount() != 1 || child == g.extraChild;
        // A node below itself: no traversal of it would ever end.
        if (tracked && !open.emplace(child, 1).second) return false;
        if (!steps.take(1)) return false;
        stack.push_back(Frame{Cursor(g, child, enter, info), Part(), true, once, tracked});
      }
      continue;
    }
    const uint64_t copies = copiesOfChildren(f.cursor.node);
    Part part;
    part.instances = add(1, mul(copies, f.sum.instances));
    part.primitives = mul(copies, f.sum.primitives);
    part.rest = mul(copies, f.sum.rest);
    part.idle = mul(copies, f.sum.idle);
    for (int k = 0; k < kSolids; k++) part.solids[size_t(k)] = mul(copies, f.sum.solids[size_t(k)]);
    part.out = f.cursor.out();
    part.depth = f.sum.depth + 1;
    part.waits = f.sum.waits;
    part.free = f.free;
    if (part.free) {
      freeGroups[f.cursor.node] = part;
    } else {
      Entry &entry = known[keyOf(f.cursor.node, f.cursor.in)];
      entry = Entry{f.cursor.in, part};
      finished.emplace_back(f.cursor.node, &entry);
    }
    if (f.tracked) open.erase(f.cursor.node);
    stack.pop_back();
    if (stack.empty()) {
      result = part;
      return true;
    }
    take(stack.back(), part);
  }
}

bool Count::spread(const std::vector<Seed> &seeds, std::vector<std::pair<SoNode *, Reach>> &found, Drawn &drawn) {
  // One node reached by paths ways, drawnPaths of them drawn, entered at
  // c: a leaf or free group counts at once, another group takes the ways
  // (Entry, handed on below in turn).
  auto reach = [&](SoNode *n, const Complexity &c, uint64_t paths, uint64_t drawnPaths, uint32_t depth) -> Entry * {
    if (g.isLeaf(n)) {
      const Kind kind = infoOf(n).kind;
      if (kind == Kind::Sphere || kind == Kind::Cube || kind == Kind::Ring)
        drawn.addSolid(solidIndex(kind), c, drawnPaths);
      else if (kind == Kind::Surface || kind == Kind::IndexedSurface)
        drawn.addSurface(n, c, drawnPaths);
      else if (g.waits(n))
        found.push_back({n, Reach{c, paths, drawnPaths, depth}});
      return nullptr;
    }
    if (const Part *free = freeGroups.find(n)) {
      for (int k = 0; k < kSolids; k++) drawn.addSolid(k, c, mul(drawnPaths, free->solids[size_t(k)]));
      return nullptr;
    }
    auto at = known.find(keyOf(n, c));
    if (at == known.end()) return nullptr;
    at->second.paths = add(at->second.paths, paths);
    at->second.drawn = add(at->second.drawn, drawnPaths);
    at->second.depth = std::max(at->second.depth, depth);
    return &at->second;
  };
  for (const Seed &s : seeds) reach(s.node, s.complexity, s.paths, s.drawn, s.depth);
  // Parents before their children: each group hands its ways on once all
  // of its own have come.
  for (size_t i = finished.size(); i-- > 0;) {
    SoNode *n = finished[i].first;
    const Entry &e = *finished[i].second;
    if (e.paths == 0 && e.drawn == 0) continue;
    const uint64_t copies = copiesOfChildren(n);
    Cursor cursor(g, n, e.in);
    SoNode *child;
    Complexity enter;
    bool isDrawn;
    while (cursor.step(g, child, enter, isDrawn)) {
      if (!steps.take(1)) return false;
      const uint64_t paths = mul(e.paths, copies), drawnPaths = isDrawn ? mul(e.drawn, copies) : 0;
      const Entry *below = reach(child, enter, paths, drawnPaths, e.depth + 1);
      cursor.passed(below != nullptr ? below->part.out
                                     : (g.isLeaf(child) ? after(child, enter, infoOf(child).kind) : enter));
    }
  }
  return true;
}

bool drawsTooMuch(const Tally &t, float cap) { return t.drawnPrimitives(cap) > SceneSize::primitiveLimit; }

// The cap (in hundredths) of a value.
int capStep(float cap) {
  return cap >= SceneSize::noCap ? SceneSize::CAP_STEPS : static_cast<int>(std::lround(cap * SceneSize::CAP_STEPS));
}

// The verdict on a tally and the cap it fits under, from fromCap down.
SceneSize::Verdict judge(const Tally &t, float fromCap, float &cap) {
  cap = fromCap;
  if (t.depth > SceneSize::depthLimit) return SceneSize::TOO_DEEP;
  if (t.instances > SceneSize::instanceLimit) return SceneSize::TOO_MANY_INSTANCES;
  // Entries that draw nothing are gone through all the same, at any cap.
  if (t.idleEntries > SceneSize::idleEntryLimit) return SceneSize::TOO_MANY_IDLE_ENTRIES;
  if (!drawsTooMuch(t, fromCap)) return SceneSize::FITS;
  if (drawsTooMuch(t, 0.0f)) {
    cap = 0.0f;
    return SceneSize::TOO_MANY_PRIMITIVES;
  }
  // The highest hundredth below fromCap that fits.
  int fits = 0, over = capStep(fromCap);
  while (over - fits > 1) {
    const int mid = (fits + over) / 2;
    if (drawsTooMuch(t, capOf(mid)))
      over = mid;
    else
      fits = mid;
  }
  cap = capOf(fits);
  return SceneSize::LOWERED;
}

// The whole of root counted once (its ways spread, the inlines that wait
// found); false when the graph loops or the steps run out.
bool countWhole(Count &count, SoNode *root, Tally &t, std::vector<std::pair<SoNode *, Reach>> *found) {
  Part p;
  count.measuresOnce = true;
  if (!count.measure(root, Count::start(), p)) return false;
  Drawn drawn;
  std::vector<std::pair<SoNode *, Reach>> ignored;
  if (!count.spread({{root, Count::start(), 1, 1, 1}}, found != nullptr ? *found : ignored, drawn)) return false;
  return count.tally(p, drawn, t);
}

}  // namespace

uint64_t SceneSize::Tally::drawnPrimitives(float cap) const {
  return add(add(primitives, byCap[size_t(capStep(cap))]), mul(restOfCoordinates, mostCoordinates));
}

uint64_t SceneSize::stepBudget(size_t bytes) {
  return std::max(WorldBudgets::countStepsAtLeast, mul(WorldBudgets::countStepsPerByte, uint64_t(bytes)));
}

void SceneSize::countAsInline(SoType type, bool (*loaded)(const SoNode *)) {
  browserClasses().inlineType = type;
  browserClasses().inlineLoaded = loaded;
}

void SceneSize::countAsText(SoType type, const SoMFString &(*lines)(const SoNode *), int maxLineCharacters) {
  browserClasses().textType = type;
  browserClasses().textLines = lines;
  browserClasses().textMaxLineCharacters = maxLineCharacters;
}

void SceneSize::countAsLevelOfDetail(SoType type) { browserClasses().levelOfDetailType = type; }

SceneSize::Fit SceneSize::fit(SoNode *root, size_t bytes, float fromCap, const SoNode *extraParent,
                              SoNode *extraChild) {
  Fit result;
  result.cap = fromCap;
  if (root == nullptr) return result;
  Count count(stepBudget(bytes), extraParent, extraChild);
  if (!countWhole(count, root, result.tally, nullptr))
    result.verdict = TOO_COSTLY;
  else
    result.verdict = judge(result.tally, fromCap, result.cap);
  result.steps = count.steps.taken;
  return result;
}

bool SceneSize::countWorld(SoNode *root, size_t bytes, Counted &counted) {
  if (root == nullptr) return false;
  Count count(stepBudget(bytes), nullptr, nullptr);
  Tally t;
  std::vector<std::pair<SoNode *, Reach>> found;
  if (!countWhole(count, root, t, &found)) return false;
  float cap = noCap;
  if (!accepted(judge(t, noCap, cap))) return false;
  counted.tally = t;
  counted.cap = cap;
  counted.waiting.swap(found);
  return true;
}

namespace {
// The whole of root at the complexities it asks for; false when the graph
// loops (or the count would take more steps than any world may).
bool countAll(SoNode *root, const SoNode *extraParent, SoNode *extraChild, Tally &tally) {
  Count count(kCeiling, extraParent, extraChild);
  return countWhole(count, root, tally, nullptr);
}
}  // namespace

uint64_t SceneSize::countInstances(SoNode *root, uint64_t limit, const SoNode *extraParent, SoNode *extraChild) {
  if (root == nullptr) return 0;
  Tally t;
  if (!countAll(root, extraParent, extraChild, t)) return limit + 1;
  return std::min(t.instances, limit + 1);
}

uint64_t SceneSize::countPrimitives(SoNode *root, uint64_t limit, const SoNode *extraParent, SoNode *extraChild) {
  if (root == nullptr) return 0;
  Tally t;
  if (!countAll(root, extraParent, extraChild, t)) return limit + 1;
  return std::min(t.drawnPrimitives(), limit + 1);
}

bool SceneSize::withinLimit(SoNode *root, const SoNode *extraParent, SoNode *extraChild) {
  if (root == nullptr) return true;
  Tally t;
  return countAll(root, extraParent, extraChild, t) && t.instances <= instanceLimit && !drawsTooMuch(t, noCap);
}

void SceneSize::World::forget() {
  for (auto &entry : inlines) entry.first->unref();
  inlines.clear();
  known = false;
  total = Tally();
  currentCap = noCap;
  bytes = 0;
  steps = 0;
}

void SceneSize::World::start(size_t worldBytes, float cap, const Counted *counted) {
  forget();
  bytes = worldBytes;
  currentCap = cap;
  if (counted == nullptr || counted->cap != cap) return;
  try {
    total = counted->tally;
    remember(counted->waiting);
    known = true;
  } catch (const std::bad_alloc &) {
    forget();
    bytes = worldBytes;
    currentCap = cap;
  }
}

void SceneSize::World::remember(const std::vector<std::pair<SoNode *, Reach>> &found) {
  for (const auto &f : found) {
    if (f.second.paths == 0 && f.second.drawn == 0) continue;
    auto at = inlines.find(f.first);
    if (at == inlines.end()) {
      f.first->ref();
      at = inlines.emplace(f.first, std::vector<Reach>()).first;
    }
    bool merged = false;
    for (Reach &r : at->second) {
      if (!(r.complexity == f.second.complexity)) continue;
      r.paths = add(r.paths, f.second.paths);
      r.drawn = add(r.drawn, f.second.drawn);
      r.depth = std::max(r.depth, f.second.depth);
      merged = true;
    }
    if (!merged) at->second.push_back(f.second);
  }
}

SceneSize::Verdict SceneSize::World::admit(SoNode *world, SoNode *inlineNode, SoNode *data, size_t dataBytes) {
  const size_t worldBytes = bytes;
  const float cap = currentCap;
  try {
    return admit(world, inlineNode, data, dataBytes, true);
  } catch (const std::bad_alloc &) {
    // What was counted in part goes: the whole world is counted again at
    // the next admission.
    forget();
    bytes = worldBytes;
    currentCap = cap;
    return OUT_OF_MEMORY;
  }
}

SceneSize::Verdict SceneSize::World::wouldAdmit(SoNode *world, SoNode *inlineNode, SoNode *copied, size_t dataBytes) {
  try {
    return admit(world, inlineNode, copied, dataBytes, false);
  } catch (const std::bad_alloc &) {
    return OUT_OF_MEMORY;
  }
}

SceneSize::Verdict SceneSize::World::admit(SoNode *world, SoNode *inlineNode, SoNode *data, size_t dataBytes,
                                           bool commit) {
  steps = 0;
  refused = 0;
  if (world == nullptr || data == nullptr) return FITS;
  const size_t allBytes = bytes + dataBytes;
  const float capBefore = currentCap;
  // The whole world, data under inlineNode included (or the world alone,
  // as it stands): everything known is counted again, and it is drawn
  // under the cap in place or a lower one.
  auto whole = [&](const SoNode *extraParent, SoNode *extraChild, size_t countedBytes) {
    Count count(stepBudget(countedBytes), extraParent, extraChild);
    Tally t;
    std::vector<std::pair<SoNode *, Reach>> found;
    const bool counted = countWhole(count, world, t, &found);
    steps = count.steps.taken;
    if (!counted) return TOO_COSTLY;
    float cap = currentCap;
    const Verdict v = judge(t, currentCap, cap);
    if (v == TOO_MANY_PRIMITIVES) refused = t.drawnPrimitives(0.0f);
    if (!accepted(v) || !commit) return v;
    forget();
    bytes = countedBytes;
    currentCap = cap;
    total = t;
    remember(found);
    known = true;
    return cap < capBefore ? LOWERED : FITS;
  };
  // A copy to be made is counted only where the world's count stands and
  // the copy adds to it alone; elsewhere its own admission decides.
  if (!commit && !known) return FITS;
  if (!known) {
    const Verdict v = whole(nullptr, nullptr, bytes);
    if (!accepted(v)) return v;
  }
  auto ways = inlines.find(inlineNode);
  // Not an inline of the world that waits (or reached in some other way):
  // counted in the whole world.
  if (ways == inlines.end()) return commit ? whole(inlineNode, data, allBytes) : FITS;

  Count count(stepBudget(allBytes), nullptr, nullptr, !commit);
  std::vector<Count::Seed> seeds;
  Tally next = total;
  for (const Reach &r : ways->second) {
    Part p;
    const bool measured = count.measure(data, r.complexity, p);
    steps = count.steps.taken;
    if (!measured) return TOO_COSTLY;
    // A world that changes the complexity after it changes what follows
    // its inline: the whole world is counted.
    if (!(p.out == r.complexity)) return commit ? whole(inlineNode, data, allBytes) : FITS;
    // Hung under the inline, the data is as deep as its way there and
    // its own levels together.
    next.depth = std::max<uint64_t>(next.depth, uint64_t(r.depth) + p.depth);
    next.instances = add(next.instances, mul(r.paths, p.instances));
    next.primitives = add(next.primitives, mul(r.drawn, p.primitives));
    next.restOfCoordinates = add(next.restOfCoordinates, mul(r.drawn, p.rest));
    next.idleEntries = add(next.idleEntries, mul(r.drawn, p.idle));
    seeds.push_back({data, r.complexity, r.paths, r.drawn, r.depth + 1});
  }
  next.mostCoordinates = std::max(next.mostCoordinates, count.mostCoordinates);
  std::vector<std::pair<SoNode *, Reach>> found;
  Drawn drawn;
  std::array<uint64_t, CAP_STEPS + 1> byCap{};
  const bool spread = count.spread(seeds, found, drawn) && drawn.byCap(byCap, count.steps);
  steps = count.steps.taken;
  if (!spread) return TOO_COSTLY;
  for (size_t i = 0; i < byCap.size(); i++) next.byCap[i] = add(next.byCap[i], byCap[i]);
  // Drawing too much at the cap in place, it is drawn under a lower one.
  float cap = currentCap;
  const Verdict v = judge(next, currentCap, cap);
  if (v == TOO_MANY_PRIMITIVES) refused = next.drawnPrimitives(0.0f);
  if (!accepted(v) || !commit) return v;
  bytes = allBytes;
  currentCap = cap;
  total = next;
  // The inline no longer waits.
  ways->first->unref();
  inlines.erase(ways);
  remember(found);
  return v;
}

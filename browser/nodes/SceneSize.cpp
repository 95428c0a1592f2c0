#include "SceneSize.h"

#include <algorithm>
#include <cstring>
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
#include "SoGroup.h"
#include "SoIndexedNurbsSurface.h"
#include "SoIndexedShape.h"
#include "SoLevelOfDetail.h"
#include "SoLineSet.h"
#include "SoNurbsSurface.h"
#include "SoPointSet.h"
#include "SoQuadMesh.h"
#include "SoSeparator.h"
#include "SoSphere.h"
#include "SoSwitch.h"
#include "SoText2.h"
#include "SoText3.h"
#include "SoTransformSeparator.h"
#include "SoTriangleStripSet.h"
#include "VrmlLOD.h"
#include "WWWInline.h"
#include "_SoNurbsNodeSupport.h"
#include "SoChildList.h"
#include "SoMultipleCopy.h"
#include "SoNode.h"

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

bool isUnloadedInline(const SoNode *n) {
  return n->isOfType(WWWInline::getClassTypeId()) && !static_cast<const WWWInline *>(n)->isLoaded();
}

// How many times a traversal passes through the children of n.
uint64_t copiesOfChildren(const SoNode *n) {
  if (n->isOfType(SoArray::getClassTypeId())) {
    const SoArray *a = static_cast<const SoArray *>(n);
    auto count = [](short v) { return uint64_t(v > 0 ? v : 0); };
    return mul(mul(count(a->numElements1.getValue()), count(a->numElements2.getValue())),
               count(a->numElements3.getValue()));
  }
  if (n->isOfType(SoMultipleCopy::getClassTypeId()))
    return uint64_t(static_cast<const SoMultipleCopy *>(n)->matrix.getNum());
  return 1;
}

// The sum of a list of vertex counts: a negative count stands for the rest
// of the coordinates (counted in rest).
uint64_t vertexCounts(const SoMFLong &counts, uint64_t &rest) {
  uint64_t sum = 0;
  for (int i = 0; i < counts.getNum(); i++) {
    if (counts[i] < 0)
      rest++;
    else
      sum += uint64_t(counts[i]);
  }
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

// The triangles (segments, points) one instance of a node draws at
// complexity w; sets that draw the rest of the coordinates add to rest
// instead.
uint64_t primitivesOf(const SoNode *n, const Complexity &w, uint64_t &rest) {
  if (!n->isOfType(SoShape::getClassTypeId())) return 0;
  const float c = w.value;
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
    return vertexCounts(static_cast<const SoFaceSet *>(n)->numVertices, rest);
  if (n->isOfType(SoLineSet::getClassTypeId()))
    return vertexCounts(static_cast<const SoLineSet *>(n)->numVertices, rest);
  if (n->isOfType(SoTriangleStripSet::getClassTypeId()))
    return vertexCounts(static_cast<const SoTriangleStripSet *>(n)->numVertices, rest);
  if (n->isOfType(SoPointSet::getClassTypeId())) {
    const int32_t k = static_cast<const SoPointSet *>(n)->numPoints.getValue();
    if (k >= 0) return uint64_t(k);
    rest++;
    return 0;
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

// The complexity after n, entered at c (a Complexity node sets what it
// does not ignore; the shapes clamp the value to 0..1).
Complexity after(const SoNode *n, Complexity c) {
  if (!n->isOfType(SoComplexity::getClassTypeId())) return c;
  const SoComplexity *k = static_cast<const SoComplexity *>(n);
  if (!k->type.isIgnored()) c.screenSpace = k->type.getValue() == SoComplexity::SCREEN_SPACE;
  if (!k->value.isIgnored()) {
    const float v = k->value.getValue();
    c.value = !(v > 0.0f) ? 0.0f : (v > 1.0f ? 1.0f : v);
  }
  return c;
}

// What one node entered at some complexity counts for, with all below it.
struct Part {
  uint64_t instances = 0, primitives = 0, rest = 0;
  Complexity out;      // the complexity after it
  bool waits = false;  // an inline that waits for its world is at or below it
};

// The graph as a count sees it: an inline that waits for its world has no
// children (its stand-in box aside), extraChild is one more child of
// extraParent.
struct Graph {
  const SoNode *extraParent;
  SoNode *extraChild;
  int numChildren(const SoNode *n) const {
    const SoChildList *c = isUnloadedInline(n) ? nullptr : n->getChildren();
    const int k = c != nullptr ? c->getLength() : 0;
    return n == extraParent && extraChild != nullptr ? k + 1 : k;
  }
  SoNode *childAt(const SoNode *n, int i) const {
    const SoChildList *c = isUnloadedInline(n) ? nullptr : n->getChildren();
    const int k = c != nullptr ? c->getLength() : 0;
    return i < k ? (*c)[i] : extraChild;
  }
  bool isLeaf(const SoNode *n) const { return numChildren(n) == 0; }
};

// How a group passes complexity to its children and on.
enum class Flow {
  Separate,       // each child gets what the one before left; nothing leaks out
  Sequence,       // the same, and what the last left holds after the group
  MaybeSequence,  // a group of another kind: after it, the most of both
  OneOf,          // one child drawn, each entered at what the group was
  None,           // no child drawn
};

// Walks the children of one group entered at a complexity, passing it on.
struct Cursor {
  SoNode *node;
  Complexity in, at, joined;
  Flow flow = Flow::Sequence;
  int only = -1;  // the one child drawn (a switch's choice), or -1
  int next = 0, count;
  bool lastDrawn = false;

  Cursor(const Graph &g, SoNode *n, Complexity c) : node(n), in(c), at(c), joined(c), count(g.numChildren(n)) {
    if (n->isOfType(SoSwitch::getClassTypeId())) {
      const int32_t which = static_cast<const SoSwitch *>(n)->whichChild.getValue();
      if (which == SoSwitch::SO_SWITCH_INHERIT)
        flow = Flow::OneOf;
      else if (which >= 0)
        only = which;
      else if (which != SoSwitch::SO_SWITCH_ALL)
        flow = Flow::None;
    } else if (n->isOfType(SoSeparator::getClassTypeId()) || n->isOfType(SoArray::getClassTypeId()) ||
               n->isOfType(SoMultipleCopy::getClassTypeId())) {
      flow = Flow::Separate;
    } else if (n->isOfType(VrmlLOD::getClassTypeId()) || n->isOfType(SoLevelOfDetail::getClassTypeId())) {
      flow = Flow::OneOf;
    } else if (n->getTypeId() != SoGroup::getClassTypeId() && !n->isOfType(WWWInline::getClassTypeId()) &&
               !n->isOfType(SoTransformSeparator::getClassTypeId())) {
      flow = Flow::MaybeSequence;
    }
  }
  // The next child, the complexity it is entered at and whether a redraw
  // draws it; false after the last.
  bool step(const Graph &g, SoNode *&child, Complexity &enter, bool &drawn) {
    while (next < count) {
      const int i = next++;
      child = g.childAt(node, i);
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
      case Flow::Sequence: return at;
      case Flow::MaybeSequence: return join(in, at);
      case Flow::OneOf: return joined;
      default: return in;
    }
  }
};

// One count: each group's part is kept for every complexity it is entered
// at, so that a node used many times is walked once (for each).
class Walk {
 public:
  Walk(const SoNode *extraParent, SoNode *extraChild) : g{extraParent, extraChild} {}

  // The part of root entered at c; false when the graph loops back into
  // itself or asks for too many complexities.
  bool measure(SoNode *root, const Complexity &c, Part &result);

  // Where a count starts, with how many ways lead there, and how many of
  // them a redraw takes.
  struct Seed {
    SoNode *node;
    Complexity complexity;
    uint64_t paths, drawn;
  };
  // The inlines waiting for their worlds below seeds (each measured), with
  // the ways that lead to each.
  void spread(const std::vector<Seed> &seeds, std::vector<std::pair<SoNode *, Reach>> &found);

  uint64_t mostCoordinates = 0;

 private:
  struct Entry {
    Complexity in;
    Part part;
    uint64_t paths = 0, drawn = 0;  // while spreading
  };
  struct Frame {
    Cursor cursor;
    Part sum;
  };
  Part leaf(const SoNode *n, const Complexity &c) {
    Part p;
    p.instances = 1;
    p.primitives = primitivesOf(n, c, p.rest);
    p.out = after(n, c);
    p.waits = isUnloadedInline(n);
    if (n->isOfType(SoCoordinate3::getClassTypeId()))
      mostCoordinates = std::max<uint64_t>(mostCoordinates, static_cast<const SoCoordinate3 *>(n)->point.getNum());
    else if (n->isOfType(SoCoordinate4::getClassTypeId()))
      mostCoordinates = std::max<uint64_t>(mostCoordinates, static_cast<const SoCoordinate4 *>(n)->point.getNum());
    return p;
  }
  // A group entered at a complexity.
  struct Key {
    const SoNode *node;
    uint64_t complexity;
    bool operator==(const Key &o) const { return node == o.node && complexity == o.complexity; }
  };
  struct KeyHash {
    size_t operator()(const Key &k) const {
      return std::hash<const void *>()(k.node) ^ std::hash<uint64_t>()(k.complexity * 0x9E3779B97F4A7C15ull);
    }
  };
  static Key keyOf(const SoNode *n, const Complexity &c) {
    uint32_t bits;
    std::memcpy(&bits, &c.value, sizeof bits);
    return Key{n, (uint64_t(bits) << 1) | (c.screenSpace ? 1u : 0u)};
  }
  Entry *find(const SoNode *n, const Complexity &c) {
    auto at = known.find(keyOf(n, c));
    return at != known.end() ? &at->second : nullptr;
  }
  static void take(Frame &f, const Part &p) {
    f.sum.instances = add(f.sum.instances, p.instances);
    if (f.cursor.lastDrawn) {
      f.sum.primitives = add(f.sum.primitives, p.primitives);
      f.sum.rest = add(f.sum.rest, p.rest);
    }
    f.sum.waits = f.sum.waits || p.waits;
    f.cursor.passed(p.out);
  }

  Graph g;
  std::unordered_map<Key, Entry, KeyHash> known;
  std::unordered_set<const SoNode *> groups;  // those in known
  // Groups in the order their parts were known: every group after all
  // below it (the elements of an unordered map stay where they are).
  std::vector<std::pair<SoNode *, Entry *>> finished;
};

bool Walk::measure(SoNode *root, const Complexity &c, Part &result) {
  if (g.isLeaf(root)) {
    result = leaf(root, c);
    return true;
  }
  if (const Entry *e = find(root, c)) {
    result = e->part;
    return true;
  }
  // Depth first without recursion (worlds nest deeply).
  std::vector<Frame> stack;
  std::unordered_set<const SoNode *> open;
  stack.push_back(Frame{Cursor(g, root, c), Part()});
  open.insert(root);
  for (;;) {
    Frame &f = stack.back();
    SoNode *child;
    Complexity enter;
    bool drawn;
    if (f.cursor.step(g, child, enter, drawn)) {
      if (g.isLeaf(child)) {
        take(f, leaf(child, enter));
      } else if (const Entry *e = find(child, enter)) {
        take(f, e->part);
      } else {
        // A node below itself: no traversal of it would ever end.
        if (!open.insert(child).second) return false;
        stack.push_back(Frame{Cursor(g, child, enter), Part()});
      }
      continue;
    }
    const uint64_t copies = copiesOfChildren(f.cursor.node);
    Part part;
    part.instances = add(1, mul(copies, f.sum.instances));
    part.primitives = mul(copies, f.sum.primitives);
    part.rest = mul(copies, f.sum.rest);
    part.out = f.cursor.out();
    part.waits = f.sum.waits;
    // Past its share of complexities, the count would take too much
    // memory.
    if (!groups.insert(f.cursor.node).second && known.size() - groups.size() >= SceneSize::mostExtraComplexities)
      return false;
    Entry &entry = known[keyOf(f.cursor.node, f.cursor.in)];
    entry = Entry{f.cursor.in, part};
    finished.emplace_back(f.cursor.node, &entry);
    open.erase(f.cursor.node);
    stack.pop_back();
    if (stack.empty()) {
      result = part;
      return true;
    }
    take(stack.back(), part);
  }
}

void Walk::spread(const std::vector<Seed> &seeds, std::vector<std::pair<SoNode *, Reach>> &found) {
  for (const Seed &s : seeds) {
    if (g.isLeaf(s.node)) {
      if (isUnloadedInline(s.node)) found.push_back({s.node, Reach{s.complexity, s.paths, s.drawn}});
    } else if (Entry *e = find(s.node, s.complexity)) {
      e->paths = add(e->paths, s.paths);
      e->drawn = add(e->drawn, s.drawn);
    }
  }
  // Parents before their children: each group hands its ways on once all
  // of its own have come.
  for (size_t i = finished.size(); i-- > 0;) {
    SoNode *n = finished[i].first;
    const Entry &e = *finished[i].second;
    if (!e.part.waits || (e.paths == 0 && e.drawn == 0)) continue;
    const uint64_t copies = copiesOfChildren(n);
    Cursor cursor(g, n, e.in);
    SoNode *child;
    Complexity enter;
    bool drawn;
    while (cursor.step(g, child, enter, drawn)) {
      const uint64_t paths = mul(e.paths, copies), drawnPaths = drawn ? mul(e.drawn, copies) : 0;
      if (g.isLeaf(child)) {
        if (isUnloadedInline(child)) found.push_back({child, Reach{enter, paths, drawnPaths}});
        cursor.passed(after(child, enter));
      } else {
        Entry *below = find(child, enter);
        below->paths = add(below->paths, paths);
        below->drawn = add(below->drawn, drawnPaths);
        cursor.passed(below->part.out);
      }
    }
  }
}

Tally tallyOf(const Part &p, uint64_t mostCoordinates) {
  Tally t;
  t.instances = p.instances;
  t.primitives = p.primitives;
  t.restOfCoordinates = p.rest;
  t.mostCoordinates = mostCoordinates;
  return t;
}

bool within(const Tally &t) {
  return t.instances <= SceneSize::instanceLimit && t.drawnPrimitives() <= SceneSize::primitiveLimit;
}

// The whole of root, counted in one pass; false when the graph loops or
// asks for too many complexities.
bool countAll(SoNode *root, const SoNode *extraParent, SoNode *extraChild, Tally &tally) {
  Walk walk(extraParent, extraChild);
  Part p;
  if (!walk.measure(root, Complexity(), p)) return false;
  tally = tallyOf(p, walk.mostCoordinates);
  return true;
}

}  // namespace

size_t SceneSize::mostExtraComplexities = size_t(1) << 20;

uint64_t SceneSize::Tally::drawnPrimitives() const { return add(primitives, mul(restOfCoordinates, mostCoordinates)); }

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
  return countAll(root, extraParent, extraChild, t) && within(t);
}

void SceneSize::World::forget() {
  for (auto &entry : inlines) entry.first->unref();
  inlines.clear();
  known = false;
  total = Tally();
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
      merged = true;
    }
    if (!merged) at->second.push_back(f.second);
  }
}

bool SceneSize::World::admit(SoNode *world, SoNode *inlineNode, SoNode *data) {
  if (world == nullptr || data == nullptr) return true;
  // The whole world, data under inlineNode included: everything known is
  // counted again.
  auto countWhole = [&](const SoNode *extraParent, SoNode *extraChild) {
    Walk walk(extraParent, extraChild);
    Part p;
    if (!walk.measure(world, Complexity(), p)) return false;
    const Tally t = tallyOf(p, walk.mostCoordinates);
    if (!within(t)) return false;
    std::vector<std::pair<SoNode *, Reach>> found;
    walk.spread({{world, Complexity(), 1, 1}}, found);
    forget();
    total = t;
    remember(found);
    known = true;
    return true;
  };
  if (!known && !countWhole(nullptr, nullptr)) return false;
  auto ways = inlines.find(inlineNode);
  // Not an inline of the world that waits (or reached in some other way):
  // counted in the whole world.
  if (ways == inlines.end()) return countWhole(inlineNode, data);

  Walk walk(nullptr, nullptr);
  std::vector<Walk::Seed> seeds;
  Tally next = total;
  for (const Reach &r : ways->second) {
    Part p;
    if (!walk.measure(data, r.complexity, p)) return false;
    // A world that changes the complexity after it changes what follows
    // its inline: the whole world is counted.
    if (!(p.out == r.complexity)) return countWhole(inlineNode, data);
    next.instances = add(next.instances, mul(r.paths, p.instances));
    next.primitives = add(next.primitives, mul(r.drawn, p.primitives));
    next.restOfCoordinates = add(next.restOfCoordinates, mul(r.drawn, p.rest));
    seeds.push_back({data, r.complexity, r.paths, r.drawn});
  }
  next.mostCoordinates = std::max(next.mostCoordinates, walk.mostCoordinates);
  if (!within(next)) return false;
  std::vector<std::pair<SoNode *, Reach>> found;
  walk.spread(seeds, found);
  total = next;
  // The inline no longer waits.
  ways->first->unref();
  inlines.erase(ways);
  remember(found);
  return true;
}

#ifndef GLIMMORA_SCENESIZE_H
#define GLIMMORA_SCENESIZE_H

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class SoNode;

// How many node instances a traversal of a scene meets, and how many
// triangles (segments, points) its shapes draw. A node counts once for
// every way down to it from the root, with everything below it, so a node
// used twice under a group counts twice, and an array or multiple copy
// counts its children once per copy. A few kilobytes of a world that uses
// each level twice in the next can stand for more instances than any
// traversal could ever visit; such a world is refused before anything
// walks it.
//
// Both are counted in one pass over the distinct nodes (each node's totals
// are kept), so it costs about as much as reading the world did. A shape
// is weighed at the complexity in effect where it is drawn: a Complexity
// node holds for what follows it up to the end of the separator (array
// copy, multiple copy) around it, as in a traversal. A node reached under
// several complexities is counted once under each.
class SceneSize {
 public:
  // The most instances a world (with its inlined worlds) may stand for.
  static const uint64_t instanceLimit = 10000000;

  // The most triangles (or segments, points) a world's shapes may draw in
  // one redraw: screen-space complexity counts a solid at the most it may
  // give, a text at its characters (as drawn), a NURBS surface at the steps
  // its sampling may take, a set that uses "the rest" of the coordinates
  // at the most coordinates one node of the world holds.
  static const uint64_t primitiveLimit = 10000000;

  // The most complexities, beyond the first, under which the groups of one
  // count may be reached together (tests may lower it): a world that needs
  // more (a few kilobytes may ask for a large part of it under each of
  // thousands of complexities) counts as over the limits, as its count
  // would take too much memory.
  static size_t mostExtraComplexities;

  // The instances under root (root included), or limit + 1 when there are
  // more (or when the graph loops back into itself). With extraParent,
  // extraChild counts as one more child of it (a world about to be inlined
  // there).
  static uint64_t countInstances(SoNode *root, uint64_t limit, const SoNode *extraParent = nullptr,
                                 SoNode *extraChild = nullptr);
  // The primitives all instances under root draw, counted as above (limit
  // + 1 when more, or when the graph loops); the children a switch does
  // not choose draw nothing.
  static uint64_t countPrimitives(SoNode *root, uint64_t limit, const SoNode *extraParent = nullptr,
                                  SoNode *extraChild = nullptr);
  // Whether the instances of root stay within instanceLimit and what they
  // draw within primitiveLimit (one pass).
  static bool withinLimit(SoNode *root, const SoNode *extraParent = nullptr, SoNode *extraChild = nullptr);

  // The complexity a part of a world is drawn at, as far as the count is
  // concerned: its value (clamped to 0..1) and whether it is in screen
  // space.
  struct Complexity {
    float value = 0.5f;
    bool screenSpace = false;
    bool operator==(const Complexity &o) const { return value == o.value && screenSpace == o.screenSpace; }
  };

  // What a count finds: the instances, the primitives, and the inlines
  // that wait for their worlds, each with the ways that lead to it under
  // each complexity.
  struct Reach {
    Complexity complexity;
    uint64_t paths = 0;   // every way down to the inline
    uint64_t drawn = 0;   // those a redraw takes
  };
  struct Tally {
    uint64_t instances = 0;
    // Primitives of the shapes, and how many times a set draws "the rest"
    // of the coordinates (each counted at the most one node holds).
    uint64_t primitives = 0, restOfCoordinates = 0;
    uint64_t mostCoordinates = 0;
    uint64_t drawnPrimitives() const;
  };

  // The count of a world on display, kept while its inlines fill: a world
  // arriving for an inline is counted alone, under every way to that
  // inline, instead of the whole world again.
  class World {
   public:
    World() = default;
    ~World() { forget(); }
    World(const World &) = delete;
    World &operator=(const World &) = delete;
    // Forgets the world (a new one is set).
    void forget();
    // Whether data, hung under inlineNode of world, keeps the world within
    // both limits; if so it is counted in (the caller hangs it there). The
    // whole world is counted at the first call after forget(), or again
    // when data could change the complexity of what follows the inline.
    bool admit(SoNode *world, SoNode *inlineNode, SoNode *data);
    const Tally &tally() const { return total; }

   private:
    void remember(const std::vector<std::pair<SoNode *, Reach>> &found);
    bool known = false;
    Tally total;
    // Referenced inlines, with their ways in.
    std::unordered_map<SoNode *, std::vector<Reach>> inlines;
  };
};

#endif

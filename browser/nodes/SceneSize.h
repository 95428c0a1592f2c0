#ifndef GLIMMORA_SCENESIZE_H
#define GLIMMORA_SCENESIZE_H

#include <cstdint>

class SoNode;

// How many node instances a traversal of a scene meets: a node counts once
// for every way down to it from the root, with everything below it, so a
// node used twice under a group counts twice, and an array or multiple copy
// counts its children once per copy. A few kilobytes of a world that uses
// each level twice in the next can stand for more instances than any
// traversal could ever visit; such a world is refused before anything
// walks it.
//
// The count is made in one pass over the distinct nodes (each node's total
// is kept), so it costs as much as reading the world did. It stops growing
// past the limit given. What the shapes draw is counted the same way.
class SceneSize {
 public:
  // The most instances a world (with its inlined worlds) may stand for.
  static const uint64_t instanceLimit = 10000000;

  // The most triangles (or segments, points) a world's shapes may draw in
  // one redraw, each counted at the highest complexity anywhere in the
  // world: screen-space complexity counts every solid at the most it may
  // give, a text at its characters (as drawn), a NURBS surface at the steps
  // its sampling may take.
  static const uint64_t primitiveLimit = 10000000;

  // The number of instances under root (root included), or limit + 1 when
  // there are more (or when the graph loops back into itself). With
  // extraParent, extraChild counts as one more child of it (a world about
  // to be inlined there).
  static uint64_t countInstances(SoNode *root, uint64_t limit, const SoNode *extraParent = nullptr,
                                 SoNode *extraChild = nullptr);
  // The primitives all instances under root draw, counted as above (limit
  // + 1 when more, or when the graph loops); the children a switch does
  // not choose draw nothing.
  static uint64_t countPrimitives(SoNode *root, uint64_t limit, const SoNode *extraParent = nullptr,
                                  SoNode *extraChild = nullptr);
  // Whether the instances of root stay within instanceLimit and what they
  // draw within primitiveLimit.
  static bool withinLimit(SoNode *root, const SoNode *extraParent = nullptr, SoNode *extraChild = nullptr) {
    return countInstances(root, instanceLimit, extraParent, extraChild) <= instanceLimit &&
           countPrimitives(root, primitiveLimit, extraParent, extraChild) <= primitiveLimit;
  }

 private:
  // What one node counts for itself (its children aside).
  using Weight = uint64_t (*)(const SoNode *node, const void *data);
  // drawnOnly: only the children a redraw traverses (a switch's chosen
  // one), else every child.
  static uint64_t count(SoNode *root, uint64_t limit, const SoNode *extraParent, SoNode *extraChild, Weight weight,
                        const void *data, bool drawnOnly);
};

#endif

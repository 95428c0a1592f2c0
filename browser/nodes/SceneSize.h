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
// past the limit given.
class SceneSize {
 public:
  // The most instances a world (with its inlined worlds) may stand for.
  static const uint64_t instanceLimit = 10000000;

  // The number of instances under root (root included), or limit + 1 when
  // there are more (or when the graph loops back into itself). With
  // extraParent, extraChild counts as one more child of it (a world about
  // to be inlined there).
  static uint64_t countInstances(SoNode *root, uint64_t limit, const SoNode *extraParent = nullptr,
                                 SoNode *extraChild = nullptr);
  // Whether the instances of root stay within instanceLimit.
  static bool withinLimit(SoNode *root, const SoNode *extraParent = nullptr, SoNode *extraChild = nullptr) {
    return countInstances(root, instanceLimit, extraParent, extraChild) <= instanceLimit;
  }
};

#endif

#ifndef GLIMMORA_GRAPHDISPOSAL_H
#define GLIMMORA_GRAPHDISPOSAL_H

#include <cstddef>

class SoBase;

// Lets go of scene graphs a slice at a time. Destroying a world of
// hundreds of thousands of nodes takes a second or more in one call; a
// graph handed here goes from the event loop instead, a turn's time
// (WorldBudgets::turnMs) at a time: each node whose last holder this is
// first gives up its children (held here in turn), then goes alone, so no
// turn destroys more than a slice's worth and no depth of nesting is
// walked by recursion. Nodes that others still hold lose one reference
// and stay.
class GraphDisposal {
 public:
  // Takes over one reference the caller holds to object (NULL: nothing).
  // Nothing is destroyed here (this may be called inside a read or a
  // traversal), unless memory to hold it runs out: then it is let go at
  // once. Never throws: it serves clean-ups (an input's destructor, a
  // handler of memory that ran out).
  static void release(SoBase *object) noexcept;
  // Lets go for about ms milliseconds (at least one object); true once
  // nothing waits. Where memory to hold a node's children runs out, the
  // node goes with them at once. Never throws.
  static bool releaseFor(int ms) noexcept;
  // How many references wait to be let go.
  static size_t waiting();
  // Called once from the event loop each time all that waited has gone
  // (a world left is gone whole): what is left of it elsewhere may go too
  // (NULL: nothing is called).
  static void setGoneCallback(void (*gone)(void *data), void *data);
  // No callback any more, if data is the one it was given with.
  static void forgetGoneCallback(void *data);
};

#endif

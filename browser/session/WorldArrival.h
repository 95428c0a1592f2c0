#ifndef GLIMMORA_WORLDARRIVAL_H
#define GLIMMORA_WORLDARRIVAL_H

#include "SbString.h"
#include "SbViewportRegion.h"
#include "URLInfo.h"
#include "WorldHints.h"
#include "WorldReader.h"

class SoNode;
class VrmlSeparator;

// What a world needs done before it is shown that looks at the whole of
// it, done inside its read (and so a slice at a time when the read runs in
// slices, WorldReader::Preparation), so that putting it in place takes the
// main window little:
// - its unknown nodes are resolved into the browser's;
// - the names of its inlines, anchors and textures are made absolute
//   against its URL;
// - every separator on a way to an anchor, or inside one, lets ray picks
//   through, and whether it has textures or levels of detail is noted;
// - a world of its own: its hints are gathered (WorldHints) and its
//   bounding boxes worked out (kept by its separators' caches for the
//   framing that follows);
// - an inlined world: its cameras are disarmed (an inlined world's cameras
//   are never viewpoints: each becomes an empty Info in its place).
// The passes of their own go over the distinct nodes, hidden children
// included, without recursion.
class WorldArrival : public WorldReader::Preparation {
 public:
  enum Kind { WORLD, INLINED };
  // A world (or an inlined world) at url; its bounding boxes are taken in
  // region.
  WorldArrival(Kind kind, const SbString &url, const SbViewportRegion &region);

  void prepare(VrmlSeparator *world) override;
  // A world of its own that holds inlines.
  bool countsInlines() const override { return kind == WORLD && hasInlines; }

  // The same over node (any node), done now.
  void prepareNode(SoNode *node);

  // Only the names of node's inlines, anchors and textures (hidden
  // children included) made absolute against base.
  static void resolveNames(SoNode *node, const URLInfo &base);

  Kind kind;
  URLInfo base;
  SbViewportRegion region;
  // Once prepared: what was found.
  bool prepared = false;
  bool holdsAnchor = false;
  bool hasTextures = false, hasLOD = false, hasInlines = false;
  WorldHints hints;
};

#endif

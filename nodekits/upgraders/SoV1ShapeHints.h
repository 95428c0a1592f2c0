/*
 * Holds the mask and crease angle of an old shape-hints node for createNewNode.
 */
#ifndef GLIMMORA_SOV1SHAPEHINTS_H
#define GLIMMORA_SOV1SHAPEHINTS_H

#include "SoSFBitMask.h"
#include "SoSFFloat.h"
#include "SoUpgrader.h"

// Old ShapeHints: one bit mask of hints.
class SoV1ShapeHints : public SoUpgrader {
  SO_NODE_HEADER(SoV1ShapeHints);

 public:
  SoV1ShapeHints();
  // The zero names mean an absent bit: SOLID | CONVEX is 5, leaving ORDERED unset.
  enum Hint { SOLID = 1, ORDERED = 2, CONVEX = 4, SURFACE = 0, UNORDERED = 0, CONCAVE = 0 };

  SoSFBitMask hints;
  SoSFFloat creaseAngle;

  SoNode *createNewNode() override;

 protected:
  ~SoV1ShapeHints() override;
};

#endif

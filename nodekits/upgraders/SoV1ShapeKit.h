/*
 * Adds its own handling of upgraded parts to the group-kit upgrader, which derived shape kits
 * inherit.
 */
#ifndef GLIMMORA_SOV1SHAPEKIT_H
#define GLIMMORA_SOV1SHAPEKIT_H

#include "SoV1GroupKit.h"

// Upgrader of the old "ShapeKit".
class SoV1ShapeKit : public SoV1GroupKit {
  SO_V1_KIT_HEADER(SoV1ShapeKit);

 public:
  int dealWithUpgradedPart(SoBaseKit *newKit, SoNode *node, const SbName &name) override;
};

#endif

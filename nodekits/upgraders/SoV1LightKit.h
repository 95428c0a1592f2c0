/*
 * Hooks into the base kit's upgrade to treat a light kit's upgraded parts its own way.
 */
#ifndef GLIMMORA_SOV1LIGHTKIT_H
#define GLIMMORA_SOV1LIGHTKIT_H

#include "SoV1BaseKit.h"

// Upgrader of the old "LightKit".
class SoV1LightKit : public SoV1BaseKit {
  SO_V1_KIT_HEADER(SoV1LightKit);

 public:
  int dealWithUpgradedPart(SoBaseKit *newKit, SoNode *node, const SbName &name) override;
};

#endif

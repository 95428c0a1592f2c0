/*
 * Declares the old camera kit's upgrader, which drops parts the new camera kits lack.
 */
#ifndef GLIMMORA_SOV1CAMERAKIT_H
#define GLIMMORA_SOV1CAMERAKIT_H

#include "SoV1BaseKit.h"

// Upgrader of the old "CameraKit".
class SoV1CameraKit : public SoV1BaseKit {
  SO_V1_KIT_HEADER(SoV1CameraKit);

 public:
  int dealWithUpgradedPart(SoBaseKit *newKit, SoNode *node, const SbName &name) override;
};

#endif

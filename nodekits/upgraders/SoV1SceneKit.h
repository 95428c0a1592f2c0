#ifndef GLIMMORA_SOV1SCENEKIT_H
#define GLIMMORA_SOV1SCENEKIT_H

#include "SoV1BaseKit.h"

// Upgrader of the old "SceneKit".
class SoV1SceneKit : public SoV1BaseKit {
  SO_V1_KIT_HEADER(SoV1SceneKit);

 public:
  int dealWithUpgradedPart(SoBaseKit *newKit, SoNode *node, const SbName &name) override;
  // The old kit's camera choice (the camera list's whichChild).
  int getCameraNumber();
  void setCameraNumber(int n);
};

#endif

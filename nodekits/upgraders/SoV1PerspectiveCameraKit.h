#ifndef GLIMMORA_SOV1PERSPECTIVECAMERAKIT_H
#define GLIMMORA_SOV1PERSPECTIVECAMERAKIT_H

#include "SoV1CameraKit.h"

// Upgrader of the old "PerspectiveCameraKit".
class SoV1PerspectiveCameraKit : public SoV1CameraKit {
  SO_V1_KIT_HEADER(SoV1PerspectiveCameraKit);
};

#endif

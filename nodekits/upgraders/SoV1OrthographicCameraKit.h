#ifndef GLIMMORA_SOV1ORTHOGRAPHICCAMERAKIT_H
#define GLIMMORA_SOV1ORTHOGRAPHICCAMERAKIT_H

#include "SoV1CameraKit.h"

// Upgrader of the old "OrthographicCameraKit".
class SoV1OrthographicCameraKit : public SoV1CameraKit {
  SO_V1_KIT_HEADER(SoV1OrthographicCameraKit);
};

#endif

#ifndef GLIMMORA_SOV1DIRECTIONALLIGHTKIT_H
#define GLIMMORA_SOV1DIRECTIONALLIGHTKIT_H

#include "SoV1LightKit.h"

// Upgrader of the old "DirectionalLightKit".
class SoV1DirectionalLightKit : public SoV1LightKit {
  SO_V1_KIT_HEADER(SoV1DirectionalLightKit);
};

#endif

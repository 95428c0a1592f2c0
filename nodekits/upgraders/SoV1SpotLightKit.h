#ifndef GLIMMORA_SOV1SPOTLIGHTKIT_H
#define GLIMMORA_SOV1SPOTLIGHTKIT_H

#include "SoV1LightKit.h"

// Upgrader of the old "SpotLightKit".
class SoV1SpotLightKit : public SoV1LightKit {
  SO_V1_KIT_HEADER(SoV1SpotLightKit);
};

#endif

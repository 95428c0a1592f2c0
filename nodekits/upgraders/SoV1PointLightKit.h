#ifndef GLIMMORA_SOV1POINTLIGHTKIT_H
#define GLIMMORA_SOV1POINTLIGHTKIT_H

#include "SoV1LightKit.h"

// Upgrader of the old "PointLightKit".
class SoV1PointLightKit : public SoV1LightKit {
  SO_V1_KIT_HEADER(SoV1PointLightKit);
};

#endif

#ifndef GLIMMORA_SOV1GROUPKIT_H
#define GLIMMORA_SOV1GROUPKIT_H

#include "SoV1BaseKit.h"

// Upgrader of the old "GroupKit".
class SoV1GroupKit : public SoV1BaseKit {
  SO_V1_KIT_HEADER(SoV1GroupKit);
};

#endif

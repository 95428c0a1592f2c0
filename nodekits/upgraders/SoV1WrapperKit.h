#ifndef GLIMMORA_SOV1WRAPPERKIT_H
#define GLIMMORA_SOV1WRAPPERKIT_H

#include "SoV1GroupKit.h"

// Upgrader of the old "WrapperKit".
class SoV1WrapperKit : public SoV1GroupKit {
  SO_V1_KIT_HEADER(SoV1WrapperKit);
};

#endif

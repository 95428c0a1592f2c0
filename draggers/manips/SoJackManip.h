#ifndef GLIMMORA_SOJACKMANIP_H
#define GLIMMORA_SOJACKMANIP_H

#include "SoTransformManip.h"

// A transform manipulator with a jack dragger.
class SoJackManip : public SoTransformManip {
  SO_NODE_HEADER(SoJackManip);

 public:
  SoJackManip();

 protected:
  ~SoJackManip() override;
};

#endif

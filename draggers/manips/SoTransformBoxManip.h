#ifndef GLIMMORA_SOTRANSFORMBOXMANIP_H
#define GLIMMORA_SOTRANSFORMBOXMANIP_H

#include "SoTransformManip.h"

// A transform manipulator with a transform box dragger.
class SoTransformBoxManip : public SoTransformManip {
  SO_NODE_HEADER(SoTransformBoxManip);

 public:
  SoTransformBoxManip();

 protected:
  ~SoTransformBoxManip() override;
};

#endif

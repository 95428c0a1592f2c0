#ifndef GLIMMORA_SOTABBOXMANIP_H
#define GLIMMORA_SOTABBOXMANIP_H

#include "SoTransformManip.h"

// A transform manipulator with a tab box dragger.
class SoTabBoxManip : public SoTransformManip {
  SO_NODE_HEADER(SoTabBoxManip);

 public:
  SoTabBoxManip();

 protected:
  ~SoTabBoxManip() override;
};

#endif

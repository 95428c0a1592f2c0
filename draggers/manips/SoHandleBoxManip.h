#ifndef GLIMMORA_SOHANDLEBOXMANIP_H
#define GLIMMORA_SOHANDLEBOXMANIP_H

#include "SoTransformManip.h"

// A transform manipulator with a handle box dragger.
class SoHandleBoxManip : public SoTransformManip {
  SO_NODE_HEADER(SoHandleBoxManip);

 public:
  SoHandleBoxManip();

 protected:
  ~SoHandleBoxManip() override;
};

#endif

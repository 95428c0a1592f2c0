#ifndef GLIMMORA_SOTRACKBALLMANIP_H
#define GLIMMORA_SOTRACKBALLMANIP_H

#include "SoTransformManip.h"

// A transform manipulator with a trackball dragger.
class SoTrackballManip : public SoTransformManip {
  SO_NODE_HEADER(SoTrackballManip);

 public:
  SoTrackballManip();

 protected:
  ~SoTrackballManip() override;
};

#endif

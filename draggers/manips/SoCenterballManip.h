#ifndef GLIMMORA_SOCENTERBALLMANIP_H
#define GLIMMORA_SOCENTERBALLMANIP_H

#include "SoTransformManip.h"

// A transform manipulator with a centerball dragger. The dragger's own
// centre follows the manipulator's, and a dragger motion is taken apart
// about the dragger's centre; a changed scale orientation is written
// before a changed centre.
class SoCenterballManip : public SoTransformManip {
  SO_NODE_HEADER(SoCenterballManip);

 public:
  SoCenterballManip();

  void setDragger(SoDragger *newDragger) override;

 protected:
  ~SoCenterballManip() override;

  static void valueChangedCB(void *manip, SoDragger *dragger);
  static void fieldSensorCB(void *manip, SoSensor *sensor);
};

#endif

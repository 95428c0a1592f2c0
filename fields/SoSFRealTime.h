#ifndef GLIMMORA_SOSFREALTIME_H
#define GLIMMORA_SOSFREALTIME_H

#include "SoSFTime.h"

// The field of the "realTime" global field. It has the type of SoSFTime;
// it only tells the database whether some enabled connection reads it, so
// that the real-time sensor runs exactly while it is needed.
class SoSFRealTime : public SoSFTime {
 public:
  SoSFRealTime() {}
  ~SoSFRealTime() override {}

  using SoSFTime::operator=;

 protected:
  void connectionStatusChanged() override;
};

#endif

#ifndef GLIMMORA_SOPATHSENSOR_H
#define GLIMMORA_SOPATHSENSOR_H

#include "SoDataSensor.h"

// Runs when the watched path changes or when a change below its head can
// affect the nodes on the path: changes on the path or below its tail, and
// state changes of earlier siblings along it.
class SoPathSensor : public SoDataSensor {
 public:
  SoPathSensor();
  SoPathSensor(SoSensorCallback *f, void *d);
  ~SoPathSensor() override;

  void attach(SoPath *path);
  void detach();
  SoPath *getAttachedPath() const { return path; }

  void notify(SoNotList *list) override;
  void dyingReference() override;

 private:
  void setHead(SoNode *newHead);

  SoPath *path;
  SoNode *head;
};

#endif

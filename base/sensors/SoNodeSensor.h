#ifndef GLIMMORA_SONODESENSOR_H
#define GLIMMORA_SONODESENSOR_H

#include "SoDataSensor.h"

// Runs when the watched node or anything below it changes. The node is not
// referenced; when it dies the delete callback runs and the sensor
// detaches.
class SoNodeSensor : public SoDataSensor {
 public:
  SoNodeSensor();
  SoNodeSensor(SoSensorCallback *f, void *d);
  ~SoNodeSensor() override;

  void attach(SoNode *node);
  void detach();
  SoNode *getAttachedNode() const { return node; }

  void dyingReference() override;

 private:
  SoNode *node;
};

#endif

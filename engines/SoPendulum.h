#ifndef GLIMMORA_SOPENDULUM_H
#define GLIMMORA_SOPENDULUM_H

#include "SoRotation.h"
#include "SoSFBool.h"
#include "SoSFFloat.h"
#include "SoSFRotation.h"

class SoCalculator;
class SoElapsedTime;
class SoEngineOutput;
class SoFieldSensor;
class SoInterpolateRotation;
class SoOneShotSensor;
class SoSensor;

// A rotation that swings from rotation0 to rotation1 and back, speed
// swings a second, while on. Setting rotation makes it go on from there
// toward rotation1. It is written with its rotation as a plain value.
class SoPendulum : public SoRotation {
  SO_NODE_HEADER(SoPendulum);

 public:
  SoPendulum();

  SoSFRotation rotation0;
  SoSFRotation rotation1;
  SoSFFloat speed;
  SoSFBool on;

  void notify(SoNotList *list) override;
  void write(SoWriteAction *action) override;

 protected:
  ~SoPendulum() override;

 private:
  static void rotationSensorCB(void *data, SoSensor *sensor);
  static void onSensorCB(void *data, SoSensor *sensor);

  SoElapsedTime *elapsed = nullptr;
  SoCalculator *calculator = nullptr;
  SoInterpolateRotation *interpolator = nullptr;
  SoEngineOutput *drivingOutput = nullptr;
  SoOneShotSensor *rotationSensor = nullptr;
  SoFieldSensor *rotation0Sensor = nullptr;
  SoFieldSensor *rotation1Sensor = nullptr;
  SoFieldSensor *onSensor = nullptr;
};

#endif

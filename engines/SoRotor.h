#ifndef GLIMMORA_SOROTOR_H
#define GLIMMORA_SOROTOR_H

#include "SoRotation.h"
#include "SoSFBool.h"
#include "SoSFFloat.h"

class SoCalculator;
class SoComposeRotation;
class SoElapsedTime;
class SoEngineOutput;
class SoOneShotSensor;
class SoSensor;

// A rotation that spins about its axis, speed turns a second, while on.
// Setting rotation makes it go on from that rotation about its axis. It is
// written with its rotation as a plain value.
class SoRotor : public SoRotation {
  SO_NODE_HEADER(SoRotor);

 public:
  SoRotor();

  SoSFFloat speed;
  SoSFBool on;

  void notify(SoNotList *list) override;
  void write(SoWriteAction *action) override;

 protected:
  ~SoRotor() override;

 private:
  static void rotationSensorCB(void *data, SoSensor *sensor);

  SoElapsedTime *elapsed = nullptr;
  SoCalculator *calculator = nullptr;
  SoComposeRotation *composeRotation = nullptr;
  SoEngineOutput *drivingOutput = nullptr;
  SoOneShotSensor *rotationSensor = nullptr;
};

#endif

#ifndef GLIMMORA_SOSHUTTLE_H
#define GLIMMORA_SOSHUTTLE_H

#include "SoSFBool.h"
#include "SoSFFloat.h"
#include "SoSFVec3f.h"
#include "SoTranslation.h"

class SoCalculator;
class SoElapsedTime;
class SoEngineOutput;
class SoFieldSensor;
class SoInterpolateVec3f;
class SoOneShotSensor;
class SoSensor;

// A translation that moves from translation0 to translation1 and back,
// speed times a second, while on. Setting translation makes it go on from
// there toward translation1. It is written with its translation as a
// plain value.
class SoShuttle : public SoTranslation {
  SO_NODE_HEADER(SoShuttle);

 public:
  SoShuttle();

  SoSFVec3f translation0;
  SoSFVec3f translation1;
  SoSFFloat speed;
  SoSFBool on;

  void notify(SoNotList *list) override;
  void write(SoWriteAction *action) override;

 protected:
  ~SoShuttle() override;

 private:
  static void translationSensorCB(void *data, SoSensor *sensor);
  static void onSensorCB(void *data, SoSensor *sensor);

  SoElapsedTime *elapsed = nullptr;
  SoCalculator *calculator = nullptr;
  SoInterpolateVec3f *interpolator = nullptr;
  SoEngineOutput *drivingOutput = nullptr;
  SoOneShotSensor *translationSensor = nullptr;
  SoFieldSensor *translation0Sensor = nullptr;
  SoFieldSensor *translation1Sensor = nullptr;
  SoFieldSensor *onSensor = nullptr;
};

#endif

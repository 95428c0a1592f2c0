#ifndef GLIMMORA_SOBLINKER_H
#define GLIMMORA_SOBLINKER_H

#include "SoSFBool.h"
#include "SoSFFloat.h"
#include "SoSwitch.h"

class SoEngineOutput;
class SoFieldSensor;
class SoOneShotSensor;
class SoSensor;
class SoTimeCounter;

// A switch that shows its children one after another, speed passes over
// all of them a second, while on; a single child is shown for half of
// each pass and hidden for the other half. Setting whichChild makes it go
// on from that child. It is written with its whichChild as a plain value.
class SoBlinker : public SoSwitch {
  SO_NODE_HEADER(SoBlinker);

 public:
  SoBlinker();

  SoSFFloat speed;
  SoSFBool on;

  void notify(SoNotList *list) override;
  // Covers all children, not only the one shown.
  void getBoundingBox(SoGetBoundingBoxAction *action) override;
  void write(SoWriteAction *action) override;

 protected:
  ~SoBlinker() override;
  // Reading runs without notification: the counter is brought in step with
  // the children and a whichChild read from the file afterwards.
  SbBool readInstance(SoInput *in, unsigned short flags) override;

 private:
  static void childrenSensorCB(void *data, SoSensor *sensor);
  static void whichChildSensorCB(void *data, SoSensor *sensor);
  static void onSensorCB(void *data, SoSensor *sensor);

  SbBool isConnected = FALSE;
  SoEngineOutput *drivingOutput = nullptr;
  SoTimeCounter *timeCounter = nullptr;
  int numChildrenSeen = -1;
  SoOneShotSensor *childrenSensor = nullptr;
  SoOneShotSensor *whichChildSensor = nullptr;
  SoFieldSensor *onSensor = nullptr;
};

#endif

// The nodes that move by themselves: rotor, pendulum, shuttle and blinker.
// Each drives its own field through a small network of engines made by
// its constructor (elapsed time -> calculator -> compose or interpolate;
// a time counter for the blinker) and hides that network when written.

#include <cmath>
#include <initializer_list>

#include "SbRotation.h"
#include "SbVec3f.h"
#include "SbVec4f.h"
#include "SoBlinker.h"
#include "SoCalculator.h"
#include "SoComposeRotation.h"
#include "SoElapsedTime.h"
#include "SoFieldSensor.h"
#include "SoInterpolateRotation.h"
#include "SoInterpolateVec3f.h"
#include "SoNotList.h"
#include "SoOneShotSensor.h"
#include "SoPendulum.h"
#include "SoRotor.h"
#include "SoShuttle.h"
#include "SoTimeCounter.h"

namespace {

// The elapsed time follows on, the calculator gets speed as a and the
// elapsed seconds as b.
void buildClock(SoElapsedTime *elapsed, SoCalculator *calculator, SoSFBool &on, SoSFFloat &speed,
                const char *expression) {
  elapsed->on.connectFrom(&on);
  calculator->a.connectFrom(&speed);
  calculator->b.connectFrom(&elapsed->timeOut);
  calculator->expression.setValue(expression);
}

// (a * b) * 2 in single precision: the turns made so far, doubled.
float doubledTurns(SoCalculator *calculator) {
  const float a = calculator->a.getNum() > 0 ? calculator->a[0] : 0.0f;
  const float b = calculator->b.getNum() > 0 ? calculator->b[0] : 0.0f;
  return (a * b) * 2.0f;
}

// Whether the notification began with a direct change of that field of
// the node (not one passed on by the engine network).
bool changedDirectly(const SoNode *node, const SoNotList *list, const SoField *field) {
  const SoNotRec *first = list->getFirstRec();
  return first != nullptr && first->getType() == SoNotRec::CONTAINER && first->getBase() == node &&
         list->getLastField() == field;
}

// Writes the node through writeBase with the driven field's connection
// from its own network switched off, so the file holds a plain value.
template <class WriteBase>
void writeWithoutNetwork(SoField &driven, SoEngineOutput *drivingOutput, WriteBase writeBase) {
  const SbBool wasEnabled = driven.isConnectionEnabled();
  SoEngineOutput *source = nullptr;
  if (driven.isConnected() && driven.getConnectedEngine(source) && source == drivingOutput)
    driven.enableConnection(FALSE);
  writeBase();
  driven.enableConnection(wasEnabled);
}

// The blend factor at which value lies on the straight line from v0 to v1,
// clamped to 0..1 (0 when the ends are equal).
template <class Vec>
float positionAlong(const Vec &value, const Vec &v0, const Vec &v1) {
  const Vec d = v1 - v0;
  const float len2 = d.dot(d);
  if (len2 == 0.0f) return 0.0f;
  float alpha = (value - v0).dot(d) / len2;
  if (alpha > 1.0f) alpha = 1.0f;
  if (alpha < 0.0f) alpha = 0.0f;
  return alpha;
}

// The phase that makes 0.5 + 0.5 * sin(speed * t * 2 pi + c) equal alpha
// now, on the rising half of the sine.
void rephase(SoCalculator *calculator, float alpha) {
  const float s = 2.0f * alpha - 1.0f;
  calculator->c.setValue(
      static_cast<float>(std::asin(static_cast<double>(s)) - static_cast<double>(doubledTurns(calculator)) * M_PI));
}

SbVec4f asVec4(const SbRotation &r) {
  const float *q = r.getValue();
  return SbVec4f(q[0], q[1], q[2], q[3]);
}

// A priority-0 sensor of one field.
SoFieldSensor *watch(SoField &field, SoSensorCallback *callback, void *data) {
  SoFieldSensor *sensor = new SoFieldSensor(callback, data);
  sensor->setPriority(0);
  sensor->attach(&field);
  return sensor;
}

// The blend's ends follow the node's end fields, its factor the
// calculator, and the driven field follows the blend.
template <class Interpolator, class Field>
void connectBlend(Interpolator *interpolator, SoCalculator *calculator, Field &end0, Field &end1, Field &driven,
                  SoEngineOutput *&drivingOutput) {
  interpolator->input0.connectFrom(&end0);
  interpolator->input1.connectFrom(&end1);
  interpolator->alpha.connectFrom(&calculator->oa);
  driven.connectFrom(&interpolator->output);
  drivingOutput = nullptr;
  driven.getConnectedEngine(drivingOutput);
}

// Switched on again: the node takes its driven field back from whatever
// it was connected to.
void takeBack(const SoSFBool &on, SoField &driven, SoEngineOutput *output, SoEngineOutput *&drivingOutput) {
  if (!on.getValue()) return;
  driven.enableConnection(TRUE);
  driven.connectFrom(output);
  driven.getConnectedEngine(drivingOutput);
}

// The destructors' release of the network and the sensors.
void release(std::initializer_list<SoBase *> engines, std::initializer_list<SoSensor *> sensors) {
  for (SoBase *e : engines) e->unref();
  for (SoSensor *sensor : sensors) {
    sensor->unschedule();
    delete sensor;
  }
}

// The counter jumps to the start of the slot of child which (a short).
void resetCounter(SoTimeCounter *counter, int32_t which) {
  counter->reset.setValue(static_cast<short>(which < -32768 ? -32768 : which > 32767 ? 32767 : which));
}

const char *const kSwing = "oa = 0.5 + 0.5 * sin(a*b*2*M_PI + c)";

}  // namespace

// ---------------------------------------------------------------------------
// SoRotor
// ---------------------------------------------------------------------------

SO_NODE_SOURCE(SoRotor);

void SoRotor::initClass() { SO_NODE_INIT_CLASS(SoRotor, SoRotation, "Rotor"); }

SoRotor::SoRotor() {
  SO_NODE_CONSTRUCTOR(SoRotor);
  SO_NODE_ADD_FIELD(speed, (1.0f));
  SO_NODE_ADD_FIELD(on, (TRUE));
  isBuiltIn = TRUE;

  elapsed = new SoElapsedTime;
  elapsed->ref();
  calculator = new SoCalculator;
  calculator->ref();
  composeRotation = new SoComposeRotation;
  composeRotation->ref();
  buildClock(elapsed, calculator, on, speed, "oa = fmod(a*b*2*M_PI + c, 2*M_PI)");
  composeRotation->angle.connectFrom(&calculator->oa);
  SbVec3f axis;
  float angle;
  rotation.getValue().getValue(axis, angle);
  composeRotation->axis.setValue(axis);
  rotation.connectFrom(&composeRotation->rotation);
  drivingOutput = nullptr;
  rotation.getConnectedEngine(drivingOutput);
  // Made last: the connection just made does not re-phase anything.
  rotationSensor = new SoOneShotSensor(rotationSensorCB, this);
  rotationSensor->setPriority(0);
}

SoRotor::~SoRotor() { release({elapsed, calculator, composeRotation}, {rotationSensor}); }

void SoRotor::rotationSensorCB(void *data, SoSensor *) {
  SoRotor *rotor = static_cast<SoRotor *>(data);
  SbVec3f axis;
  float angle;
  rotor->rotation.getValue().getValue(axis, angle);
  // A rotation of no angle has no axis to go on about.
  if (angle == 0.0f) return;
  rotor->calculator->c.setValue(
      static_cast<float>(static_cast<double>(angle) - static_cast<double>(doubledTurns(rotor->calculator)) * M_PI));
  rotor->composeRotation->axis.setValue(axis);
}

void SoRotor::notify(SoNotList *list) {
  if (rotationSensor != nullptr && changedDirectly(this, list, &rotation)) rotationSensor->schedule();
  SoRotation::notify(list);
}

void SoRotor::write(SoWriteAction *action) {
  writeWithoutNetwork(rotation, drivingOutput, [&] { SoRotation::write(action); });
}

// ---------------------------------------------------------------------------
// SoPendulum
// ---------------------------------------------------------------------------

SO_NODE_SOURCE(SoPendulum);

void SoPendulum::initClass() { SO_NODE_INIT_CLASS(SoPendulum, SoRotation, "Pendulum"); }

SoPendulum::SoPendulum() {
  SO_NODE_CONSTRUCTOR(SoPendulum);
  SO_NODE_ADD_FIELD(rotation0, (SbRotation::identity()));
  SO_NODE_ADD_FIELD(rotation1, (SbRotation::identity()));
  SO_NODE_ADD_FIELD(speed, (1.0f));
  SO_NODE_ADD_FIELD(on, (TRUE));
  isBuiltIn = TRUE;

  elapsed = new SoElapsedTime;
  elapsed->ref();
  calculator = new SoCalculator;
  calculator->ref();
  interpolator = new SoInterpolateRotation;
  interpolator->ref();
  rotationSensor = new SoOneShotSensor(rotationSensorCB, this);
  rotationSensor->setPriority(0);
  rotation0Sensor = watch(rotation0, rotationSensorCB, this);
  rotation1Sensor = watch(rotation1, rotationSensorCB, this);
  onSensor = watch(on, onSensorCB, this);

  buildClock(elapsed, calculator, on, speed, kSwing);
  rotationSensorCB(this, nullptr);
  connectBlend(interpolator, calculator, rotation0, rotation1, rotation, drivingOutput);
}

SoPendulum::~SoPendulum() {
  release({elapsed, calculator, interpolator}, {rotationSensor, rotation0Sensor, rotation1Sensor, onSensor});
}

void SoPendulum::rotationSensorCB(void *data, SoSensor *) {
  SoPendulum *p = static_cast<SoPendulum *>(data);
  rephase(p->calculator, positionAlong(asVec4(p->rotation.getValue()), asVec4(p->rotation0.getValue()),
                                       asVec4(p->rotation1.getValue())));
}

void SoPendulum::onSensorCB(void *data, SoSensor *) {
  SoPendulum *p = static_cast<SoPendulum *>(data);
  takeBack(p->on, p->rotation, &p->interpolator->output, p->drivingOutput);
}

void SoPendulum::notify(SoNotList *list) {
  if (changedDirectly(this, list, &rotation)) rotationSensor->schedule();
  SoRotation::notify(list);
}

void SoPendulum::write(SoWriteAction *action) {
  writeWithoutNetwork(rotation, drivingOutput, [&] { SoRotation::write(action); });
}

// ---------------------------------------------------------------------------
// SoShuttle
// ---------------------------------------------------------------------------

SO_NODE_SOURCE(SoShuttle);

void SoShuttle::initClass() { SO_NODE_INIT_CLASS(SoShuttle, SoTranslation, "Shuttle"); }

SoShuttle::SoShuttle() {
  SO_NODE_CONSTRUCTOR(SoShuttle);
  SO_NODE_ADD_FIELD(translation0, (SbVec3f(0.0f, 0.0f, 0.0f)));
  SO_NODE_ADD_FIELD(translation1, (SbVec3f(0.0f, 0.0f, 0.0f)));
  SO_NODE_ADD_FIELD(speed, (1.0f));
  SO_NODE_ADD_FIELD(on, (TRUE));
  isBuiltIn = TRUE;

  elapsed = new SoElapsedTime;
  elapsed->ref();
  calculator = new SoCalculator;
  calculator->ref();
  interpolator = new SoInterpolateVec3f;
  interpolator->ref();
  translationSensor = new SoOneShotSensor(translationSensorCB, this);
  translationSensor->setPriority(0);
  translation0Sensor = watch(translation0, translationSensorCB, this);
  translation1Sensor = watch(translation1, translationSensorCB, this);
  onSensor = watch(on, onSensorCB, this);

  buildClock(elapsed, calculator, on, speed, kSwing);
  translationSensorCB(this, nullptr);
  connectBlend(interpolator, calculator, translation0, translation1, translation, drivingOutput);
}

SoShuttle::~SoShuttle() {
  release({elapsed, calculator, interpolator}, {translationSensor, translation0Sensor, translation1Sensor, onSensor});
}

void SoShuttle::translationSensorCB(void *data, SoSensor *) {
  SoShuttle *s = static_cast<SoShuttle *>(data);
  rephase(s->calculator,
          positionAlong(s->translation.getValue(), s->translation0.getValue(), s->translation1.getValue()));
}

void SoShuttle::onSensorCB(void *data, SoSensor *) {
  SoShuttle *s = static_cast<SoShuttle *>(data);
  takeBack(s->on, s->translation, &s->interpolator->output, s->drivingOutput);
}

void SoShuttle::notify(SoNotList *list) {
  if (changedDirectly(this, list, &translation)) translationSensor->schedule();
  SoTranslation::notify(list);
}

void SoShuttle::write(SoWriteAction *action) {
  writeWithoutNetwork(translation, drivingOutput, [&] { SoTranslation::write(action); });
}

// ---------------------------------------------------------------------------
// SoBlinker
// ---------------------------------------------------------------------------

SO_NODE_SOURCE(SoBlinker);

void SoBlinker::initClass() { SO_NODE_INIT_CLASS(SoBlinker, SoSwitch, "Blinker"); }

SoBlinker::SoBlinker() {
  SO_NODE_CONSTRUCTOR(SoBlinker);
  SO_NODE_ADD_FIELD(speed, (1.0f));
  SO_NODE_ADD_FIELD(on, (TRUE));
  isBuiltIn = TRUE;

  timeCounter = new SoTimeCounter;
  timeCounter->ref();
  childrenSensor = new SoOneShotSensor(childrenSensorCB, this);
  childrenSensor->setPriority(0);
  whichChildSensor = new SoOneShotSensor(whichChildSensorCB, this);
  whichChildSensor->setPriority(0);
  onSensor = watch(on, onSensorCB, this);

  timeCounter->on.connectFrom(&on);
  timeCounter->frequency.connectFrom(&speed);
  whichChild.connectFrom(&timeCounter->output);
  whichChild.getConnectedEngine(drivingOutput);

  numChildrenSeen = -1;
  childrenSensorCB(this, nullptr);
  isConnected = TRUE;
}

SoBlinker::~SoBlinker() { release({timeCounter}, {childrenSensor, whichChildSensor, onSensor}); }

void SoBlinker::childrenSensorCB(void *data, SoSensor *) {
  SoBlinker *b = static_cast<SoBlinker *>(data);
  SoTimeCounter *counter = b->timeCounter;
  const int n = b->getNumChildren();
  if (n == 0) {
    counter->min.setValue(-1);
    counter->max.setValue(-1);
    counter->step.setValue(0);
  } else if (n == 1) {
    counter->min.setValue(-1);
    counter->max.setValue(0);
    counter->step.setValue(1);
  } else {
    // The counter counts in shorts: a group this large cycles its first
    // 32768 children.
    counter->min.setValue(0);
    counter->max.setValue(static_cast<short>(n - 1 > 32767 ? 32767 : n - 1));
    counter->step.setValue(1);
  }
}

void SoBlinker::whichChildSensorCB(void *data, SoSensor *) {
  SoBlinker *b = static_cast<SoBlinker *>(data);
  resetCounter(b->timeCounter, b->whichChild.getValue());
}

void SoBlinker::onSensorCB(void *data, SoSensor *) {
  SoBlinker *b = static_cast<SoBlinker *>(data);
  if (!b->on.getValue()) {
    b->isConnected = FALSE;
  } else if (!b->isConnected) {
    takeBack(b->on, b->whichChild, &b->timeCounter->output, b->drivingOutput);
    b->isConnected = TRUE;
  }
}

void SoBlinker::notify(SoNotList *list) {
  if (getNumChildren() != numChildrenSeen) {
    numChildrenSeen = getNumChildren();
    childrenSensor->schedule();
  }
  if (changedDirectly(this, list, &whichChild)) whichChildSensor->schedule();
  SoSwitch::notify(list);
}

SbBool SoBlinker::readInstance(SoInput *in, unsigned short flags) {
  // The value read is taken with the connection off (no pull from the
  // counter); a value read from the file clears the default flag.
  const SbBool wasEnabled = whichChild.isConnectionEnabled();
  const SbBool wasDefault = whichChild.isDefault();
  whichChild.enableConnection(FALSE);
  whichChild.setDefault(TRUE);
  const SbBool ok = SoSwitch::readInstance(in, flags);
  const SbBool whichChildRead = !whichChild.isDefault();
  const int32_t which = whichChild.getValue();
  if (!whichChildRead) whichChild.setDefault(wasDefault);
  whichChild.enableConnection(wasEnabled);
  numChildrenSeen = getNumChildren();
  childrenSensorCB(this, nullptr);
  if (whichChildRead) resetCounter(timeCounter, which);
  return ok;
}

void SoBlinker::getBoundingBox(SoGetBoundingBoxAction *action) { SoGroup::getBoundingBox(action); }

void SoBlinker::write(SoWriteAction *action) {
  writeWithoutNetwork(whichChild, drivingOutput, [&] { SoSwitch::write(action); });
}

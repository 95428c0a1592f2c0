#ifndef GLIMMORA_SOBUTTONEVENT_H
#define GLIMMORA_SOBUTTONEVENT_H

#include "SoEvent.h"

// An event of something with an up and a down state: a key or a button.
class SoButtonEvent : public SoEvent {
 public:
  enum State { UP = 0, DOWN = 1, UNKNOWN = 2 };

  // State UNKNOWN: neither a press nor a release.
  SoButtonEvent() : buttonState(UNKNOWN) {}
  ~SoButtonEvent() override {}

  static SoType getClassTypeId() { return classTypeId; }
  SoType getTypeId() const override { return classTypeId; }

  void setState(State s) { buttonState = s; }
  State getState() const { return buttonState; }

  static void initClass();

 private:
  static SoType classTypeId;
  State buttonState;
};

#endif

#ifndef GLIMMORA_SOMOUSEBUTTONEVENT_H
#define GLIMMORA_SOMOUSEBUTTONEVENT_H

#include "SoButtonEvent.h"

// A mouse button went down or up.
class SoMouseButtonEvent : public SoButtonEvent {
 public:
  // ANY matches every button in the press and release tests.
  enum Button : int { ANY = 0, BUTTON1 = 1, BUTTON2 = 2, BUTTON3 = 3 };

  // Button ANY, state UNKNOWN.
  SoMouseButtonEvent() : button(ANY) {}
  ~SoMouseButtonEvent() override {}

  static SoType getClassTypeId() { return classTypeId; }
  SoType getTypeId() const override { return classTypeId; }

  void setButton(Button b) { button = b; }
  Button getButton() const { return button; }

  // TRUE when e is a mouse button event in state DOWN (UP) whose button is
  // whichButton, or any button for ANY. FALSE for a NULL event.
  static SbBool isButtonPressEvent(const SoEvent *e, Button whichButton);
  static SbBool isButtonReleaseEvent(const SoEvent *e, Button whichButton);

  static void initClass();

 private:
  static SoType classTypeId;
  Button button;

  static SbBool isButtonEvent(const SoEvent *e, Button whichButton, State state);
};

#endif

#ifndef GLIMMORA_SOSPACEBALLBUTTONEVENT_H
#define GLIMMORA_SOSPACEBALLBUTTONEVENT_H

#include "SoButtonEvent.h"

// A button of a spaceball (a six-degree-of-freedom device) went down or up.
class SoSpaceballButtonEvent : public SoButtonEvent {
 public:
  // ANY matches every button in the press and release tests.
  // Other values are the device's own button numbers.
  enum Button : int { ANY = 0 };

  // Button ANY, state UNKNOWN.
  SoSpaceballButtonEvent() : button(ANY) {}
  ~SoSpaceballButtonEvent() override {}

  static SoType getClassTypeId() { return classTypeId; }
  SoType getTypeId() const override { return classTypeId; }

  void setButton(Button b) { button = b; }
  Button getButton() const { return button; }

  // TRUE when e is a spaceball button event in state DOWN (UP) whose button is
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

/*
 * Declares the input device that adds a handler for its key event mask to a widget and translates
 * the key events, answering null for other types.
 */
#ifndef GLIMMORA_SOXTKEYBOARD_H
#define GLIMMORA_SOXTKEYBOARD_H

#include "SoButtonEvent.h"
#include "SoXtDevice.h"

class SoKeyboardEvent;

// The keyboard: key presses and releases, with the keysym as key.
class SoXtKeyboard : public SoXtDevice {
 public:
  static const unsigned long DEFAULT_MASK = KeyPressMask | KeyReleaseMask;

  explicit SoXtKeyboard(unsigned long mask = DEFAULT_MASK);
  ~SoXtKeyboard() override;

  void enable(Widget w, XtEventHandler f, XtPointer data, Window win = 0) override;
  void disable(Widget w, XtEventHandler f, XtPointer data) override;
  const SoEvent *translateEvent(XAnyEvent *xevent) override;

 private:
  unsigned long eventMask;
  // Owned by the device and handed out by translateEvent, so callers must not delete it.
  SoKeyboardEvent *keyEvent;

  const SoEvent *translateKeyEvent(XKeyEvent *ke, SoButtonEvent::State state);
};

#endif

#ifndef GLIMMORA_SOXTMOUSE_H
#define GLIMMORA_SOXTMOUSE_H

#include "SoXtDevice.h"

class SoLocation2Event;
class SoMouseButtonEvent;

// The mouse: button presses and releases and pointer motion.
class SoXtMouse : public SoXtDevice {
 public:
  // Button press, button release, pointer motion and button motion.
  static const unsigned long DEFAULT_MASK = ButtonPressMask | ButtonReleaseMask | PointerMotionMask | ButtonMotionMask;

  explicit SoXtMouse(unsigned long mask = DEFAULT_MASK);
  ~SoXtMouse() override;

  void enable(Widget w, XtEventHandler f, XtPointer data, Window win = 0) override;
  void disable(Widget w, XtEventHandler f, XtPointer data) override;
  const SoEvent *translateEvent(XAnyEvent *xevent) override;

 private:
  unsigned long eventMask;
  SoLocation2Event *locationEvent;
  SoMouseButtonEvent *buttonEvent;

  const SoEvent *translateButtonEvent(XButtonEvent *be, int state);
  const SoEvent *translateMotionEvent(XMotionEvent *me);
};

#endif

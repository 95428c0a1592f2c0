#ifndef GLIMMORA_SOXTINPUTFOCUS_H
#define GLIMMORA_SOXTINPUTFOCUS_H

#include "SoXtDevice.h"

// A device that only makes the drawing area receive the events of its
// mask (entering and leaving the window by default); it translates
// nothing.
class SoXtInputFocus : public SoXtDevice {
 public:
  static const unsigned long DEFAULT_MASK = EnterWindowMask | LeaveWindowMask;

  explicit SoXtInputFocus(unsigned long mask = DEFAULT_MASK) : eventMask(mask) {}

  void enable(Widget w, XtEventHandler f, XtPointer data, Window win = 0) override;
  void disable(Widget w, XtEventHandler f, XtPointer data) override;
  const SoEvent *translateEvent(XAnyEvent *) override { return nullptr; }

 private:
  unsigned long eventMask;
};

#endif

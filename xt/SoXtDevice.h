#ifndef GLIMMORA_SOXTDEVICE_H
#define GLIMMORA_SOXTDEVICE_H

#include <X11/Intrinsic.h>

#include "SbVec2s.h"

class SoEvent;

// An input device: puts an Xt event handler on a drawing area and turns
// the X events of its kind into toolkit events. The translated event is
// owned by the device and reused by its next translation.
class SoXtDevice {
 public:
  SoXtDevice() : size(0, 0) {}
  virtual ~SoXtDevice() {}

  virtual void enable(Widget w, XtEventHandler f, XtPointer data, Window win = 0) = 0;
  virtual void disable(Widget w, XtEventHandler f, XtPointer data) = 0;
  // The event, or NULL when the X event is not of this device's kind.
  virtual const SoEvent *translateEvent(XAnyEvent *xevent) = 0;

  // The window size, with which X's top-down y becomes bottom-up.
  void setWindowSize(const SbVec2s &s) { size = s; }
  const SbVec2s &getWindowSize() const { return size; }

 protected:
  // Position (x, window height - y - 1), time and modifiers of an X event.
  void setEventPosition(SoEvent *event, int x, int y) const;
  static void setEventCommon(SoEvent *event, Time time, unsigned int state);
  // The Xt event handler for a mask of events (no non-maskable ones).
  static void addHandler(Widget w, unsigned long mask, XtEventHandler f, XtPointer data) {
    XtAddEventHandler(w, static_cast<EventMask>(mask), False, f, data);
  }
  static void removeHandler(Widget w, unsigned long mask, XtEventHandler f, XtPointer data) {
    XtRemoveEventHandler(w, static_cast<EventMask>(mask), False, f, data);
  }

 private:
  SbVec2s size;
};

#endif

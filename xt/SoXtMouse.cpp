/*
 * Translates X button and motion events into two reused event objects, one for buttons and one for
 * pointer positions, and answers null for other types so that a caller can try its next device.
 */
#include "SoXtMouse.h"

#include "SoLocation2Event.h"
#include "SoMouseButtonEvent.h"

SoXtMouse::SoXtMouse(unsigned long mask)
    : eventMask(mask), locationEvent(new SoLocation2Event), buttonEvent(new SoMouseButtonEvent) {}

SoXtMouse::~SoXtMouse() {
  delete locationEvent;
  delete buttonEvent;
}

void SoXtMouse::enable(Widget w, XtEventHandler f, XtPointer data, Window) { addHandler(w, eventMask, f, data); }

void SoXtMouse::disable(Widget w, XtEventHandler f, XtPointer data) { removeHandler(w, eventMask, f, data); }

const SoEvent *SoXtMouse::translateEvent(XAnyEvent *xevent) {
  switch (xevent->type) {
    case ButtonPress:
      return translateButtonEvent(reinterpret_cast<XButtonEvent *>(xevent), SoButtonEvent::DOWN);
    case ButtonRelease:
      return translateButtonEvent(reinterpret_cast<XButtonEvent *>(xevent), SoButtonEvent::UP);
    case MotionNotify:
      return translateMotionEvent(reinterpret_cast<XMotionEvent *>(xevent));
    default:
      return nullptr;
  }
}

const SoEvent *SoXtMouse::translateButtonEvent(XButtonEvent *be, int state) {
  SoMouseButtonEvent::Button button;
  switch (be->button) {
    case Button1:
      button = SoMouseButtonEvent::BUTTON1;
      break;
    case Button2:
      button = SoMouseButtonEvent::BUTTON2;
      break;
    case Button3:
      button = SoMouseButtonEvent::BUTTON3;
      break;
    default:
      // A button beyond the third, such as button 4, still gives an event, with ANY as its button.
      button = SoMouseButtonEvent::ANY;
      break;
  }
  buttonEvent->setButton(button);
  buttonEvent->setState(static_cast<SoButtonEvent::State>(state));
  setEventPosition(buttonEvent, be->x, be->y);
  // X reports the state from before the event. A mouse button changes no modifier key, so nothing
  // is turned over here as it is for keys.
  setEventCommon(buttonEvent, be->time, be->state);
  return buttonEvent;
}

const SoEvent *SoXtMouse::translateMotionEvent(XMotionEvent *me) {
  setEventPosition(locationEvent, me->x, me->y);
  setEventCommon(locationEvent, me->time, me->state);
  // The next motion overwrites this object, so a caller must use it before translating again.
  return locationEvent;
}

/*
 * Turns X key presses and releases into a single SoKeyboardEvent that each translation overwrites,
 * so a returned pointer describes its key only until the next one is translated.
 */
#include "SoXtKeyboard.h"

#include <X11/keysym.h>

#include "SoKeyboardEvent.h"

SoXtKeyboard::SoXtKeyboard(unsigned long mask) : eventMask(mask), keyEvent(new SoKeyboardEvent) {}

SoXtKeyboard::~SoXtKeyboard() { delete keyEvent; }

void SoXtKeyboard::enable(Widget w, XtEventHandler f, XtPointer data, Window) { addHandler(w, eventMask, f, data); }

void SoXtKeyboard::disable(Widget w, XtEventHandler f, XtPointer data) { removeHandler(w, eventMask, f, data); }

const SoEvent *SoXtKeyboard::translateEvent(XAnyEvent *xevent) {
  if (xevent->type == KeyPress) return translateKeyEvent(reinterpret_cast<XKeyEvent *>(xevent), SoButtonEvent::DOWN);
  if (xevent->type == KeyRelease) return translateKeyEvent(reinterpret_cast<XKeyEvent *>(xevent), SoButtonEvent::UP);
  return nullptr;
}

const SoEvent *SoXtKeyboard::translateKeyEvent(XKeyEvent *ke, SoButtonEvent::State state) {
  // Index 0 takes the unshifted keysym: Shift with the A key still gives XK_a, and Shift shows
  // only in the modifier flags.
  KeySym sym = XLookupKeysym(ke, 0);
  keyEvent->setKey(static_cast<SoKeyboardEvent::Key>(sym));
  keyEvent->setState(state);
  setEventPosition(keyEvent, ke->x, ke->y);
  setEventCommon(keyEvent, ke->time, ke->state);
  // X reports the modifiers as they were before this key: a modifier key
  // itself turns its own flag over.
  if (sym == XK_Shift_L || sym == XK_Shift_R) keyEvent->setShiftDown(!keyEvent->wasShiftDown());
  // Pressing Control arrives with its flag clear and ends up set; releasing it arrives with the
  // flag set and ends up clear.
  if (sym == XK_Control_L || sym == XK_Control_R) keyEvent->setCtrlDown(!keyEvent->wasCtrlDown());
  if (sym == XK_Alt_L || sym == XK_Alt_R) keyEvent->setAltDown(!keyEvent->wasAltDown());
  return keyEvent;
}

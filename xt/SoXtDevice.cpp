/*
 * Fills a toolkit event from an X event's position, time and modifier state, flipping y: in a
 * 100-high window, y 0 becomes 99.
 */
#include "SoXtDevice.h"

#include "SoEvent.h"

void SoXtDevice::setEventPosition(SoEvent *event, int x, int y) const {
  event->setPosition(SbVec2s(static_cast<short>(x), static_cast<short>(size[1] - y - 1)));
}

void SoXtDevice::setEventCommon(SoEvent *event, Time time, unsigned int state) {
  SbTime t;
  t.setMsecValue(time);
  event->setTime(t);
  event->setShiftDown((state & ShiftMask) != 0);
  event->setCtrlDown((state & ControlMask) != 0);
  event->setAltDown((state & Mod1Mask) != 0);
}

/*
 * Tests whether an event is a given mouse button going down or up; press and release share
 * isButtonEvent() and need the type id set by initClass().
 */
#include "SoMouseButtonEvent.h"

SoType SoMouseButtonEvent::classTypeId;

void SoMouseButtonEvent::initClass() {
  classTypeId = SoType::createType(SoButtonEvent::getClassTypeId(), "MouseButtonEvent");
}

SbBool SoMouseButtonEvent::isButtonEvent(const SoEvent *e, Button whichButton, State state) {
  // Checked before the cast, so other event types and null give FALSE.
  if (e == nullptr || !e->isOfType(classTypeId)) return FALSE;
  const auto *mbe = static_cast<const SoMouseButtonEvent *>(e);
  if (mbe->getState() != state) return FALSE;
  return whichButton == ANY || whichButton == mbe->getButton();
}

SbBool SoMouseButtonEvent::isButtonPressEvent(const SoEvent *e, Button whichButton) {
  return isButtonEvent(e, whichButton, DOWN);
}

SbBool SoMouseButtonEvent::isButtonReleaseEvent(const SoEvent *e, Button whichButton) {
  return isButtonEvent(e, whichButton, UP);
}

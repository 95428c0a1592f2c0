/*
 * Tests whether an event is a given spaceball button going down or up; both public tests share
 * isButtonEvent.
 */
#include "SoSpaceballButtonEvent.h"

SoType SoSpaceballButtonEvent::classTypeId;

void SoSpaceballButtonEvent::initClass() {
  classTypeId = SoType::createType(SoButtonEvent::getClassTypeId(), "SpaceballButtonEvent");
}

SbBool SoSpaceballButtonEvent::isButtonEvent(const SoEvent *e, Button whichButton, State state) {
  if (e == nullptr || !e->isOfType(classTypeId)) return FALSE;
  const auto *sbe = static_cast<const SoSpaceballButtonEvent *>(e);
  if (sbe->getState() != state) return FALSE;
  // ANY is a wildcard only in the question: an event whose own button is ANY does not match a
  // question about button 3.
  return whichButton == ANY || whichButton == sbe->getButton();
}

SbBool SoSpaceballButtonEvent::isButtonPressEvent(const SoEvent *e, Button whichButton) {
  return isButtonEvent(e, whichButton, DOWN);
}

SbBool SoSpaceballButtonEvent::isButtonReleaseEvent(const SoEvent *e, Button whichButton) {
  return isButtonEvent(e, whichButton, UP);
}

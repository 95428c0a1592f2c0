/*
 * Registers the event types and converts window pixels to viewport coordinates. Both conversions
 * store their result in mutable members and return references, so a later call with another region
 * changes what an earlier reference shows.
 */
#include "SoEvent.h"

#include "SbViewportRegion.h"
#include "SoButtonEvent.h"
#include "SoKeyboardEvent.h"
#include "SoLocation2Event.h"
#include "SoMotion3Event.h"
#include "SoMouseButtonEvent.h"
#include "SoSpaceballButtonEvent.h"

SoType SoEvent::classTypeId;

SoEvent::SoEvent()
    : timeStamp(0, 0),
      shiftDown(FALSE),
      ctrlDown(FALSE),
      altDown(FALSE),
      position(0, 0),
      viewportPos(0, 0),
      normalizedPos(0.0f, 0.0f) {}

SoEvent::~SoEvent() {}

void SoEvent::initClass() { classTypeId = SoType::createType(SoType::badType(), "Event"); }

void SoEvent::initClasses() {
  SoEvent::initClass();
  SoButtonEvent::initClass();
  SoKeyboardEvent::initClass();
  SoMouseButtonEvent::initClass();
  SoSpaceballButtonEvent::initClass();
  SoLocation2Event::initClass();
  SoMotion3Event::initClass();
}

const SbVec2s &SoEvent::getPosition(const SbViewportRegion &vpRgn) const {
  // Window position (300, 150) with the origin at (100, 50) gives (200, 100).
  viewportPos = position - vpRgn.getViewportOriginPixels();
  return viewportPos;
}

const SbVec2f &SoEvent::getNormalizedPosition(const SbViewportRegion &vpRgn) const {
  const SbVec2s &pos = getPosition(vpRgn);
  const SbVec2s &size = vpRgn.getViewportSizePixels();
  // Pixel 200 of 400 gives 0.5; nothing is clamped, so positions outside the viewport fall below 0
  // or reach 1 and more.
  for (int i = 0; i < 2; i++)
    normalizedPos[i] = size[i] == 0 ? 0.0f : static_cast<float>(pos[i]) / static_cast<float>(size[i]);
  return normalizedPos;
}

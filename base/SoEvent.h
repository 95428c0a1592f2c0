#ifndef GLIMMORA_SOEVENT_H
#define GLIMMORA_SOEVENT_H

#include "SbBasic.h"
#include "SbTime.h"
#include "SbVec2f.h"
#include "SbVec2s.h"
#include "SoType.h"

class SbViewportRegion;

// A window-system-independent input record: when it happened, where the
// pointer was (pixels, origin at the lower left of the window) and which
// modifier keys were down. Events hold data only.
class SoEvent {
 public:
  // Time 0, no modifiers, window position (0, 0).
  SoEvent();
  virtual ~SoEvent();

  static SoType getClassTypeId() { return classTypeId; }
  virtual SoType getTypeId() const { return classTypeId; }
  // The event's type is type or derives from it.
  SbBool isOfType(SoType type) const { return getTypeId().isDerivedFrom(type); }

  void setTime(SbTime t) { timeStamp = t; }
  SbTime getTime() const { return timeStamp; }

  // Window position in pixels.
  void setPosition(const SbVec2s &p) { position = p; }
  const SbVec2s &getPosition() const { return position; }
  // The window position relative to the region's viewport origin, in
  // pixels. The result is kept in the event until the next call.
  const SbVec2s &getPosition(const SbViewportRegion &vpRgn) const;
  // The viewport position divided per axis by the viewport's size in
  // pixels; an axis of size 0 gives 0. Kept until the next call.
  const SbVec2f &getNormalizedPosition(const SbViewportRegion &vpRgn) const;

  void setShiftDown(SbBool isDown) { shiftDown = isDown; }
  SbBool wasShiftDown() const { return shiftDown; }
  void setCtrlDown(SbBool isDown) { ctrlDown = isDown; }
  SbBool wasCtrlDown() const { return ctrlDown; }
  void setAltDown(SbBool isDown) { altDown = isDown; }
  SbBool wasAltDown() const { return altDown; }

  // Registers the event classes: SoEvent, SoButtonEvent, SoKeyboardEvent,
  // SoMouseButtonEvent, SoSpaceballButtonEvent, SoLocation2Event,
  // SoMotion3Event. Called once by SoDB::init.
  static void initClasses();
  static void initClass();

 private:
  static SoType classTypeId;

  SbTime timeStamp;
  SbBool shiftDown;
  SbBool ctrlDown;
  SbBool altDown;
  SbVec2s position;
  // Results handed out by reference.
  mutable SbVec2s viewportPos;
  mutable SbVec2f normalizedPos;
};

#endif

#ifndef GLIMMORA_SOHANDLEEVENTACTION_H
#define GLIMMORA_SOHANDLEEVENTACTION_H

#include "SbViewportRegion.h"
#include "SoSubAction.h"

class SoEvent;
class SoPickedPoint;

// Hands an event to the nodes of a scene until one handles it.
class SoHandleEventAction : public SoAction {
  SO_ACTION_HEADER(SoHandleEventAction)

 public:
  explicit SoHandleEventAction(const SbViewportRegion &viewportRegion);
  ~SoHandleEventAction() override;

  static void initClass();

  void setViewportRegion(const SbViewportRegion &newRegion) { vpRegion = newRegion; }
  const SbViewportRegion &getViewportRegion() const { return vpRegion; }

  // The event being handled.
  void setEvent(const SoEvent *ev) { event = ev; }
  const SoEvent *getEvent() const { return event; }
  // A node that handles the event stops the traversal.
  void setHandled() { setTerminated(TRUE); }
  SbBool isHandled() const { return hasTerminated(); }
  // The nearest object under the event position, or NULL. Ray picks are
  // not part of the event action yet: nothing is found.
  SoPickedPoint *getPickedPoint() { return nullptr; }

 protected:
  SbViewportRegion vpRegion;
  const SoEvent *event = nullptr;
};

#endif

#ifndef GLIMMORA_SOHANDLEEVENTACTION_H
#define GLIMMORA_SOHANDLEEVENTACTION_H

#include "SbViewportRegion.h"
#include "SoSubAction.h"

class SoEvent;
class SoPickedPoint;
class SoPickedPointList;
class SoRayPickAction;

// Hands an event to the nodes of a scene until one handles it. A grabber,
// when set, sees every event first; the scene sees it only when the
// grabber leaves it unhandled. The object under the event's position is
// picked lazily, at most once per event, when the first node asks.
class SoHandleEventAction : public SoAction {
  SO_ACTION_HEADER(SoHandleEventAction)

 public:
  explicit SoHandleEventAction(const SbViewportRegion &viewportRegion);
  ~SoHandleEventAction() override;

  static void initClass();

  // Also the region of the picks.
  void setViewportRegion(const SbViewportRegion &newRegion);
  const SbViewportRegion &getViewportRegion() const { return vpRegion; }

  // The event being handled (not owned).
  void setEvent(const SoEvent *ev) { event = ev; }
  const SoEvent *getEvent() const { return event; }
  // A node that handles the event stops the traversal.
  void setHandled() { setTerminated(TRUE); }
  SbBool isHandled() const { return hasTerminated(); }

  // The previous grabber's grabEventsCleanup runs, then the new one's
  // grabEventsSetup. The grabber is not referenced: a node must release
  // its grab before it dies.
  void setGrabber(SoNode *node);
  void releaseGrabber() { setGrabber(nullptr); }
  SoNode *getGrabber() const { return grabber; }

  // The root of the lazy pick (referenced); a new root makes the next
  // getPickedPoint pick again.
  void setPickRoot(SoNode *node);
  SoNode *getPickRoot() const { return pickRoot; }

  // The nearest object under the event's position (radius 5 pixels), or
  // NULL; picked once per event, the first time a node asks. The point
  // belongs to the action and lives until the next pick.
  SoPickedPoint *getPickedPoint();
  // Every object under the position, nearest first.
  const SoPickedPointList &getPickedPointList();

 protected:
  void beginTraversal(SoNode *node) override;

 private:
  void pick();

  const SoEvent *event;
  SoNode *pickRoot;
  SoPickedPoint *pickedPoint;
  SbBool pickValid;
  SoRayPickAction *pickAct;
  SoNode *grabber;
  SbViewportRegion vpRegion;
};

#endif

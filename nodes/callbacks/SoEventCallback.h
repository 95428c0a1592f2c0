#ifndef GLIMMORA_SOEVENTCALLBACK_H
#define GLIMMORA_SOEVENTCALLBACK_H

#include "SbPList.h"
#include "SoSubNode.h"

class SoEvent;
class SoEventCallback;
class SoPath;
class SoPickedPoint;

typedef void SoEventCallbackCB(void *userData, SoEventCallback *node);

// Calls application functions for the input events of chosen types during
// event handling, optionally only when the pick under the cursor runs
// through a path of interest.
class SoEventCallback : public SoNode {
  SO_NODE_HEADER(SoEventCallback);

 public:
  SoEventCallback();

  // A copy of path becomes the path of interest (NULL: any).
  void setPath(SoPath *path);
  const SoPath *getPath() const { return pathOfInterest; }

  void addEventCallback(SoType eventType, SoEventCallbackCB *func, void *localData = nullptr);
  // Removes every record of that type, function and data.
  void removeEventCallback(SoType eventType, SoEventCallbackCB *func, void *localData = nullptr);

  // The event action while the functions run, NULL otherwise.
  SoHandleEventAction *getAction() const { return eventAction; }
  const SoEvent *getEvent() const;
  const SoPickedPoint *getPickedPoint() const;
  void setHandled();
  SbBool isHandled() const;

  // Calls, in the order added, every function whose type the event is of.
  void invokeCallbacks(const SoEvent *event);

  void handleEvent(SoHandleEventAction *action) override;

 protected:
  ~SoEventCallback() override;

 private:
  struct Record {
    SoType eventType;
    SoEventCallbackCB *func;
    void *data;
  };

  SoPath *pathOfInterest = nullptr;
  SbPList records;
  SoHandleEventAction *eventAction = nullptr;
};

#endif

#ifndef GLIMMORA_SODRAGGER_H
#define GLIMMORA_SODRAGGER_H

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "SbMatrix.h"
#include "SbRotation.h"
#include "SbVec2f.h"
#include "SbVec2s.h"
#include "SbVec3f.h"
#include "SbViewVolume.h"
#include "SbViewportRegion.h"
#include "SoInteractionKit.h"
#include "SoSFBool.h"

class SbProjector;
class SoField;
class SoFieldSensor;
class SoSFRotation;
class SoSFVec3f;

class SoAction;
class SoDragger;
class SoEvent;
class SoHandleEventAction;
class SoPickedPoint;
class SoTempPath;

typedef void SoDraggerCB(void *userData, SoDragger *dragger);

// The base of every dragger: an interaction kit with a motion matrix part
// that a drag edits. A button-1 press that picks the dragger (or one of
// its surrogate paths) makes it the grabber of the event action until the
// release; concrete draggers and applications react through the start,
// motion, finish, value-changed and other-event callback lists. A
// compound dragger takes over the motion of the child draggers it
// registers: a registered child stays at the identity and its drags move
// the parent.
class SoDragger : public SoInteractionKit {
  SO_KIT_HEADER(SoDragger);
  SO_KIT_CATALOG_ENTRY_HEADER(motionMatrix);

 public:
  SoSFBool isActive;

  // Registers the base class and the concrete dragger classes in their
  // fixed order; classes already registered are left alone.
  static void initClasses();

  void addStartCallback(SoDraggerCB *f, void *userData = nullptr);
  void removeStartCallback(SoDraggerCB *f, void *userData = nullptr);
  void addMotionCallback(SoDraggerCB *f, void *userData = nullptr);
  void removeMotionCallback(SoDraggerCB *f, void *userData = nullptr);
  void addFinishCallback(SoDraggerCB *f, void *userData = nullptr);
  void removeFinishCallback(SoDraggerCB *f, void *userData = nullptr);
  void addValueChangedCallback(SoDraggerCB *f, void *userData = nullptr);
  void removeValueChangedCallback(SoDraggerCB *f, void *userData = nullptr);
  void addOtherEventCallback(SoDraggerCB *f, void *userData = nullptr);
  void removeOtherEventCallback(SoDraggerCB *f, void *userData = nullptr);

  SbBool enableValueChangedCallbacks(SbBool newValue);
  void valueChanged();

  const SbMatrix &getMotionMatrix();
  void setMotionMatrix(const SbMatrix &newMatrix);

  void setMinGesture(int pixels) { minGesture = pixels; }
  int getMinGesture() const { return minGesture; }
  static void setMinScale(float newMinScale) { minScale = newMinScale; }
  static float getMinScale() { return minScale; }
  void setIgnoreInBbox(SbBool newVal) { ignoreInBbox = newVal; }
  SbBool isIgnoreInBbox() const { return ignoreInBbox; }
  const SbViewVolume &getViewVolume() const { return viewVolume; }
  const SbViewportRegion &getViewportRegion() const { return viewportRegion; }
  const SbMatrix &getStartMotionMatrix() const { return startMotionMatrix; }
  SoDragger *getActiveChildDragger() const { return activeChildDragger; }
  SoHandleEventAction *getHandleEventAction() const { return handleEventAction; }
  // The path of the press that began the drag (NULL when none) and the
  // part whose surrogate path it picked (empty when none).
  const SoPath *getPickPath() const { return pickPath; }
  const SbName &getSurrogatePartPickedName() const { return pickedSurrogateName; }

  // The current event, or NULL.
  const SoEvent *getEvent() const;
  // Without a current event both answer where the grab began.
  SbVec2s getLocaterPosition();
  SbVec2f getNormalizedLocaterPosition();
  SbBool isAdequateConstraintMotion();

  void setCameraInfo(SoAction *action);
  void setHandleEventAction(SoHandleEventAction *newAction) { handleEventAction = newAction; }

  void setStartingPoint(const SoPickedPoint *newPoint);
  void setStartingPoint(const SbVec3f &newPoint) { worldStartingPoint = newPoint; }
  const SbVec3f &getWorldStartingPoint() const { return worldStartingPoint; }
  SbVec3f getLocalStartingPoint();

  // The dragger's place in the scene, kept without references.
  void setTempPathToThis(const SoPath *somePath);
  // A new unreferenced copy of the kept path, or NULL when it no longer holds.
  SoPath *createPathToThis();
  SbBool isTempPathToThisOk();

  SbMatrix getLocalToWorldMatrix();
  SbMatrix getWorldToLocalMatrix();
  void transformMatrixLocalToWorld(const SbMatrix &fromMatrix, SbMatrix &toMatrix);
  void transformMatrixWorldToLocal(const SbMatrix &fromMatrix, SbMatrix &toMatrix);
  void getPartToLocalMatrix(const SbName &partName, SbMatrix &partToLocalMatrix, SbMatrix &localToPartMatrix);
  void transformMatrixToLocalSpace(const SbMatrix &fromMatrix, SbMatrix &toMatrix, const SbName &fromSpacePartName);

  // Motions put before mtx, in the space before it.
  static SbMatrix appendTranslation(const SbMatrix &mtx, const SbVec3f &translation,
                                    const SbMatrix *conversion = nullptr);
  static SbMatrix appendScale(const SbMatrix &mtx, const SbVec3f &scale, const SbVec3f &scaleCenter,
                              const SbMatrix *conversion = nullptr);
  static SbMatrix appendRotation(const SbMatrix &mtx, const SbRotation &rot, const SbVec3f &rotCenter,
                                 const SbMatrix *conversion = nullptr);
  static void getTransformFast(const SbMatrix &mtx, SbVec3f &translation, SbRotation &rotation, SbVec3f &scaleFactor,
                               SbRotation &scaleOrientation);
  static void getTransformFast(const SbMatrix &mtx, SbVec3f &translation, SbRotation &rotation, SbVec3f &scaleFactor,
                               SbRotation &scaleOrientation, const SbVec3f &center);
  static void workValuesIntoTransform(SbMatrix &mtx, const SbVec3f *translationPtr, const SbRotation *rotationPtr,
                                      const SbVec3f *scaleFactorPtr, const SbRotation *scaleOrientationPtr,
                                      const SbVec3f *centerPtr);
  void workFieldsIntoTransform(SbMatrix &mtx);

  void registerChildDragger(SoDragger *child);
  void unregisterChildDragger(SoDragger *child);
  void registerChildDraggerMovingIndependently(SoDragger *child);
  void unregisterChildDraggerMovingIndependently(SoDragger *child);

  virtual void saveStartParameters();

  void handleEvent(SoHandleEventAction *action) override;
  void getBoundingBox(SoGetBoundingBoxAction *action) override;
  void grabEventsSetup() override;
  void grabEventsCleanup() override;

  SoDragger();

 protected:
  ~SoDragger() override;

  // Every node of the path, hidden children included.
  SoTempPath *createTempPathFromFullPath(const SoPath *fullPath) const;
  void setPickPath(SoPath *newPickPath);
  void setPickedSurrogate(SoPath *pathToOwner, SbName &surrogateName, SoPath *surrogatePath);
  void setNoPickedSurrogate();
  virtual SbBool shouldGrabBasedOnSurrogate(const SoPath *pickPath, const SoPath *surrogatePath);
  void setActiveChildDragger(SoDragger *newChildDragger);
  void transferMotion(SoDragger *child);
  void validateMatrices();
  void setDefaultOnNonWritingFields() override;

  // For draggers that keep one field in step with the motion matrix: turns
  // the field sensor on (after bringing the matrix up to the field) or off,
  // around the dragger's own connections.
  SbBool setUpFieldConnections(SbBool onOff, SbBool doItAlways, SoFieldSensor *sensor, SoField *field);
  // The same for several fields, each with its own sensor.
  SbBool setUpFieldConnections(SbBool onOff, SbBool doItAlways,
                               std::initializer_list<std::pair<SoFieldSensor *, SoField *>> sensors);
  // The motion matrix with the dragger's fields worked into it.
  void takeFieldsIntoMotionMatrix();
  // Projects the locater with projector, given this dragger's view volume
  // and its local space as working space. FALSE when the projection has no
  // defined point (the view ray misses, or the result is not finite): the
  // drag step is then skipped.
  SbBool projectLocater(SbProjector *projector, SbVec3f &localPoint);
  static SbBool isFinite(const SbVec3f &v);
  // Gives to the view volume and viewport region that from recorded.
  static void copyCameraInfo(const SoDragger *from, SoDragger *to);
  // The motion matrix split by getTransformFast.
  void splitMotionMatrix(SbVec3f &translation, SbRotation &rotation, SbVec3f &scaleFactor);
  // Sets field to value when it differs (exactly), with sensor detached
  // meanwhile and attached to field afterwards: the change does not come
  // back into the motion matrix.
  static void setFieldQuietly(SoFieldSensor *sensor, SoSFVec3f &field, const SbVec3f &value);
  static void setFieldQuietly(SoFieldSensor *sensor, SoSFRotation &field, const SbRotation &value);
  // Whether the current event is a key going down or up while this
  // dragger holds the grab; key is then its keysym.
  SbBool getGrabbedKeyChange(uint32_t &key) const;

  static void childTransferMotionAndValueChangedCB(void *parentDragger, SoDragger *child);
  static void childValueChangedCB(void *parentDragger, SoDragger *child);
  static void childStartCB(void *parentDragger, SoDragger *child);
  static void childMotionCB(void *parentDragger, SoDragger *child);
  static void childFinishCB(void *parentDragger, SoDragger *child);
  static void childOtherEventCB(void *parentDragger, SoDragger *child);

  SbViewVolume viewVolume;
  SbViewportRegion viewportRegion;
  SbMatrix startMotionMatrix;
  int minGesture = 8;
  SbName pickedSurrogateName;
  SoPath *pickedSurrogatePath = nullptr;

 private:
  // Adopts a child's context for a relayed callback, and gives it back.
  void relayFromChild(SoDragger *child, void (*step)(SoDragger *parent, SoDragger *child));

  // Pairs of function and user data, called in the order they were added.
  class CallbackList {
   public:
    void add(SoDraggerCB *f, void *userData);
    void remove(SoDraggerCB *f, void *userData);
    void invoke(SoDragger *dragger) const;

   private:
    std::vector<std::pair<SoDraggerCB *, void *>> entries;
  };

  CallbackList *startCallbacks;
  CallbackList *motionCallbacks;
  CallbackList *finishCallbacks;
  CallbackList *valueChangedCallbacks;
  CallbackList *otherEventCallbacks;
  SbBool valueChangedCallbacksEnabled = TRUE;
  SoDragger *activeChildDragger = nullptr;
  SoHandleEventAction *handleEventAction = nullptr;
  SbVec3f worldStartingPoint;
  SbVec2s startLocaterPosition;
  SoPath *pickPath = nullptr;
  SoPath *pickedSurrogateOwnerPath = nullptr;
  SoTempPath *tempPathToThis = nullptr;
  std::vector<int> *tempPathChildCounts = nullptr;
  SbBool preMotionCacheValid = FALSE;
  SbBool motionCacheValid = FALSE;
  SbMatrix cachedMotionMatrix;
  SbMatrix cachedLocalToWorld;
  SbMatrix cachedWorldToLocal;
  SbMatrix cachedPreMotionToWorld;
  SbMatrix cachedWorldToPreMotion;
  SbBool ignoreInBbox = FALSE;
  SbBool locaterMoved = FALSE;

  static float minScale;
};

#endif

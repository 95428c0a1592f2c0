#ifndef GLIMMORA_SOXTVIEWER_H
#define GLIMMORA_SOXTVIEWER_H

#include <X11/Xlib.h>

#include <vector>

#include "SbMatrix.h"
#include "SbRotation.h"
#include "SbTime.h"
#include "SbVec3f.h"
#include "SoType.h"
#include "SoXtRenderArea.h"

class SoBaseColor;
class SoCallbackList;
class SoCamera;
class SoComplexity;
class SoDirectionalLight;
class SoDrawStyle;
class SoFieldSensor;
class SoGetBoundingBoxAction;
class SoGetMatrixAction;
class SoGroup;
class SoLightModel;
class SoPath;
class SoRotation;
class SoSensor;
class SoSeparator;
class SoSwitch;
class SoTimerSensor;
class SoPathList;
class SoXtClipboard;
class SoXtViewer;

typedef void SoXtViewerCB(void *userData, SoXtViewer *viewer);

// The base of every viewer: a render area that owns a camera and a small
// scene graph of its own around the application's scene (draw-style
// overrides, the camera when the viewer made it, a headlight following the
// camera), and moves the camera for the user. Subclasses turn input into
// camera motion; this class gives them seeking, home position, automatic
// clipping planes, draw styles and interaction callbacks.
class SoXtViewer : public SoXtRenderArea {
 public:
  enum Type { CAMERA_IN_VIEWER = 0, CAMERA_IN_SCENE = 1 };
  enum DrawType { STILL_STYLE = 0, MOVE_STYLE = 1 };
  enum DrawStyle {
    STYLE_AS_IS = 0,
    STYLE_HIDDEN_LINE = 1,
    STYLE_NO_TEXTURE = 2,
    STYLE_LOW_RESOLUTION = 3,
    STYLE_WIREFRAME = 4,
    STYLE_POINTS = 5,
    STYLE_BOUNDING_BOX = 6,
    STYLE_LOW_RES_WIREFRAME = 7,
    STYLE_LOW_RES_POINTS = 8,
    STYLE_SAME_AS_STILL = 9
  };
  enum BufferType { SINGLE_BUFFER = 0, DOUBLE_BUFFER = 1, INTERACTIVE_BUFFER = 2 };

  ~SoXtViewer() override;

  virtual void setCamera(SoCamera *newCamera);
  virtual void setCameraType(SoType type);
  virtual void viewAll();
  virtual void saveHomePosition();
  virtual void resetToHomePosition();
  virtual void setViewing(SbBool on);
  // The GL widget's stereo buffer; with it each redraw draws two eyes.
  virtual void setStereoViewing(SbBool on);
  virtual SbBool isStereoViewing();

 protected:
  virtual void interpolateSeekAnimation(float t);

 public:
  virtual void setSeekMode(SbBool on);
  virtual void changeCameraValues(SoCamera *newCamera);
  virtual void toggleCameraType();

  void setSceneGraph(SoNode *newScene) override;
  SoNode *getSceneGraph() override { return userScene; }
  void setNormalVisual(XVisualInfo *visual) override;

  SoCamera *getCamera() const { return camera; }
  SoType getCameraType() const { return cameraType; }
  Type getType() const { return viewerType; }
  SbBool isViewing() const { return viewingMode; }
  SbBool isSeekMode() const { return seekMode; }

  void setAutoClipping(SbBool on);
  SbBool isAutoClipping() const { return autoClipping; }
  void setHeadlight(SbBool on);
  SbBool isHeadlight() const { return headlightOn; }
  SoDirectionalLight *getHeadlight() const { return headlightNode; }
  void setDrawStyle(DrawType type, DrawStyle style);
  DrawStyle getDrawStyle(DrawType type) const { return type == STILL_STYLE ? stillStyle : moveStyle; }
  void setBufferingType(BufferType type);
  BufferType getBufferingType() const { return bufferType; }

  // The camera to the X CLIPBOARD selection, or the camera there (of the
  // same kind) into this viewer's camera.
  void copyView(Time eventTime);
  void pasteView(Time eventTime);

  void setSeekTime(float seconds) { seekAnimationTime = seconds; }
  float getSeekTime() const { return seekAnimationTime; }
  void setPointOfInterest(SbBool toPoint) { seekToPointMode = toPoint; }
  SbBool isDetailSeek() const { return seekToPointMode; }
  void setSeekDistance(float d) { seekDistance = d; }
  float getSeekDistance() const { return seekDistance; }
  void setSeekDistanceAsPercentage(SbBool onOrOff) { seekDistanceIsPercentage = onOrOff; }
  SbBool isSeekDistanceAsPercentage() const { return seekDistanceIsPercentage; }
  float getStereoOffset() const { return stereoOffset; }
  void setStereoOffset(float dist) { stereoOffset = dist; }

  void addStartCallback(SoXtViewerCB *f, void *userData = nullptr);
  void addFinishCallback(SoXtViewerCB *f, void *userData = nullptr);
  void removeStartCallback(SoXtViewerCB *f, void *userData = nullptr);
  void removeFinishCallback(SoXtViewerCB *f, void *userData = nullptr);

 protected:
  SoXtViewer(Widget parent, const char *name, SbBool buildInsideParent, Type type, SbBool buildNow);

  void widgetChanged(Widget newWidget) override;
  void actualRedraw() override;

  // The camera's height angle (perspective) or height (orthographic); 0
  // for another kind.
  static float getCameraHeight(const SoCamera *cam);
  static void setCameraHeight(SoCamera *cam, float h);

  SbBool processCommonEvents(XAnyEvent *event);
  SbBool seekToPoint(const SbVec2s &windowPoint);
  void interactiveCountInc();
  void interactiveCountDec();
  void adjustCameraClippingPlanes();
  // Near and far planes around what the action finds in the viewer's root
  // seen from the camera where the scene places it (the transformations
  // above it included, as drawing has them); a perspective near plane
  // stays at least minNearFraction of the far one.
  void fitClippingPlanes(SoGetBoundingBoxAction *action, float minNearFraction);
  // Where the scene places the camera: the transformations on the way
  // from the viewer's root down to it (identity when none, or when the
  // camera is not in the scene). isIdentity tells which.
  SbMatrix getCameraPlacement(SbBool &isIdentity);
  void doRendering();
  void setCurrentDrawStyle(DrawStyle style);
  SbBool isZbufferOff() const;
  void setZbufferState();
  void activate();
  void deactivate();
  void arrowKeyPressed(KeySym key);

  // 2D feedback over the scene, in window pixels; they draw with the
  // current GL context.
  static void setFeedbackOrthoProjection(const SbVec2s &size);
  static void restoreGLStateAfterFeedback();
  static void drawViewerCrossFeedback(SbVec2s point);
  static void drawViewerRollFeedback(SbVec2s center, SbVec2s point);

  Type viewerType;
  SoCamera *camera;
  SbBool viewingMode;
  SoSeparator *viewerRoot;
  SoNode *userScene;
  float seekDistance;
  SbBool seekDistanceIsPercentage;
  SbBool seekStarting;
  SbVec3f seekPoint, seekNormal;
  SbRotation seekFromOrientation, seekToOrientation;
  SbVec3f seekFromPosition, seekToPosition;
  SoType cameraType;
  BufferType bufferType;
  SbBool interacting;
  float stereoOffset;
  DrawStyle stillStyle;
  DrawStyle moveStyle;
  SoSwitch *drawStyleSwitch;
  SoDrawStyle *drawStyleNode;
  SoLightModel *lightModelNode;
  SoBaseColor *baseColorNode;
  SoComplexity *complexityNode;
  SbBool autoClipping;
  SoGetBoundingBoxAction *autoClipBoxAction;
  SoXtClipboard *clipboard;
  SbBool createdCamera;
  SbVec3f homePosition;
  SbRotation homeOrientation;
  float homeNearDistance, homeFarDistance, homeFocalDistance, homeHeight;
  SbBool seekMode;
  SoTimerSensor *seekAnimationSensor;
  SbBool seekToPointMode;
  float seekAnimationTime;
  SbTime seekStartTime;
  SoFieldSensor *headlightSensor;
  SoDirectionalLight *headlightNode;
  SoGroup *headlightGroup;
  SoRotation *headlightRotation;
  SbBool headlightOn;
  int interactiveCount;
  SoCallbackList *startCallbacks;
  SoCallbackList *finishCallbacks;

 private:
  // An application callback as the callback lists hold it.
  struct ViewerCallback {
    SoCallbackList *list;
    SoXtViewerCB *func;
    void *data;
  };
  std::vector<ViewerCallback *> viewerCallbacks;
  // The way down to the camera, kept between redraws (the path follows
  // changes of the child lists on it); the camera and the root's node id
  // of a search that found nothing, so that it is not made again until
  // either changes.
  SoPath *cameraPath = nullptr;
  const SoCamera *cameraNotFound = nullptr;
  uint32_t rootIdNotFound = 0;
  SoGetMatrixAction *placementAction = nullptr;
  void addViewerCallback(SoCallbackList *list, SoXtViewerCB *f, void *userData);
  void removeViewerCallback(SoCallbackList *list, SoXtViewerCB *f, void *userData);
  static void invokeViewerCallback(void *record, void *viewer);

  DrawStyle currentStyle() const;
  static void visibilityChangeCB(void *userData, SbBool visible);
  static void headlightSensorCB(void *userData, SoSensor *sensor);
  static void seekAnimationSensorCB(void *userData, SoSensor *sensor);
  static void drawStyleStartCallback(void *userData, SoXtViewer *viewer);
  static void drawStyleFinishCallback(void *userData, SoXtViewer *viewer);
  static void bufferStartCallback(void *userData, SoXtViewer *viewer);
  static void bufferFinishCallback(void *userData, SoXtViewer *viewer);
  static void pasteDoneCB(void *userData, SoPathList *pathList);
};

#endif

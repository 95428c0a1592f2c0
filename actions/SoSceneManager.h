#ifndef GLIMMORA_SOSCENEMANAGER_H
#define GLIMMORA_SOSCENEMANAGER_H

#include "SbColor.h"
#include "SbVec2s.h"
#include "SbViewportRegion.h"

class SoEvent;
class SoGLRenderAction;
class SoHandleEventAction;
class SoNode;
class SoNodeSensor;
class SoSensor;

// Ties one scene graph to one GL window: clears the window with a
// background colour (or colour index), renders the scene with its GL
// render action, hands input events to the scene through its event action
// and, while active, redraws through the window's render callback whenever
// something below the scene changes (a node sensor on the delay queue).
class SoSceneManager {
 public:
  typedef void RenderCB(void *userData, SoSceneManager *mgr);

  // suppressInitialSends goes to the GL render action.
  explicit SoSceneManager(int suppressInitialSends = FALSE);
  virtual ~SoSceneManager();

  // Clears (colour, and depth when asked and present), then renders the
  // scene into the current GL context. noDepthBuffer is read only on the
  // first render after construction or reinitialize.
  virtual void render(int clearWindow = TRUE, int clearZbuffer = TRUE, int noDepthBuffer = FALSE);
  // Whether a node of the scene handled the event; FALSE without a scene.
  virtual int processEvent(const SoEvent *event);

  // The scene is referenced; the sensor moves to it while active. A grab
  // held by the event action is released first.
  virtual void setSceneGraph(SoNode *newScene);
  virtual SoNode *getSceneGraph() const { return scene; }

  // Redraw on change: the sensor is attached while the manager is active,
  // has a scene and a render callback.
  virtual void activate();
  virtual void deactivate();
  int isActive() const { return active; }

  // The GL context changed: the next render asks GL about its depth
  // buffer again and the render state is made anew.
  void reinitialize();

  void setWindowSize(const SbVec2s &newSize);
  const SbVec2s &getWindowSize() const;
  void setSize(const SbVec2s &newSize);
  const SbVec2s &getSize() const;
  void setOrigin(const SbVec2s &newOrigin);
  const SbVec2s &getOrigin() const;
  void setViewportRegion(const SbViewportRegion &newRegion);
  const SbViewportRegion &getViewportRegion() const;

  // A colour change redraws in RGB mode, an index change in colour-index
  // mode.
  void setBackgroundColor(const SbColor &c);
  const SbColor &getBackgroundColor() const { return bkgColor; }
  void setBackgroundIndex(int index);
  int getBackgroundIndex() const { return bkgIndex; }
  void setRGBMode(int onOrOff) { rgbMode = onOrOff; }
  int isRGBMode() const { return rgbMode; }

  // More than one pass clears the window with the background before
  // every pass after the first.
  void setAntialiasing(int smoothing, int numPasses);
  void getAntialiasing(int &smoothing, int &numPasses) const;

  // The caller keeps ownership; the new action takes the old one's
  // viewport. NULL is ignored: the manager always has a render action.
  void setGLRenderAction(SoGLRenderAction *ra);
  SoGLRenderAction *getGLRenderAction() const { return renderAction; }
  void setHandleEventAction(SoHandleEventAction *hea);
  SoHandleEventAction *getHandleEventAction() const { return handleEventAction; }

  // A NULL function stops redraws on change.
  void setRenderCallback(RenderCB *f, void *userData = nullptr);
  void setRedrawPriority(unsigned long priority);
  unsigned long getRedrawPriority() const;
  static unsigned long getDefaultRedrawPriority() { return 10000; }
  void scheduleRedraw();
  // Whether a redraw on change waits; forgetting one (the changes were
  // made by a render still under way, which draws them).
  SbBool isRedrawScheduled() const;
  void unscheduleRedraw();

 protected:
  // Calls the render callback, when there is one.
  void redraw();

 private:
  static void sceneSensorCallback(void *data, SoSensor *sensor);
  static void antialiasingCallback(void *data);
  // Both actions get the region, each when present.
  void giveRegion(const SbViewportRegion &region);
  // Clears the colour buffer with the background, and depth when asked.
  void clearWith(int clearDepth);
  void attachSensor();
  void detachSensor();

  RenderCB *renderCB;
  void *renderCBData;
  int ownsRenderAction;
  int ownsHandleEventAction;
  SoGLRenderAction *renderAction;
  SoHandleEventAction *handleEventAction;
  SoNode *scene;
  SoNodeSensor *sceneSensor;
  int active;
  int hasDepthBuffer;
  SbColor bkgColor;
  int bkgIndex;
  int needToSetupGL;
  int rgbMode;
};

#endif

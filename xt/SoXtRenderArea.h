#ifndef GLIMMORA_SOXTRENDERAREA_H
#define GLIMMORA_SOXTRENDERAREA_H

#include <X11/Xlib.h>

#include "SbPList.h"
#include "SoGLRenderAction.h"
#include "SoXtGLWidget.h"

class SbColor;
class SoNode;
class SoSceneManager;
class SoSelection;
class SoXtDevice;
class SoXtKeyboard;
class SoXtMouse;

// Answers TRUE when it consumed the X event.
typedef SbBool SoXtRenderAreaEventCB(void *userData, XAnyEvent *anyevent);

// The GL widget that shows a scene graph: one scene manager for the normal
// planes and one for the overlay, redrawn when they ask or the window is
// exposed. Every X event of the drawing area is offered to the
// application's event callback, then translated by the registered input
// devices into a toolkit event for the overlay scene and, when that does
// not handle it, for the normal scene.
class SoXtRenderArea : public SoXtGLWidget {
 public:
  SoXtRenderArea(Widget parent = nullptr, const char *name = nullptr, SbBool buildInsideParent = TRUE,
                 SbBool getMouseInput = TRUE, SbBool getKeyboardInput = TRUE);
  ~SoXtRenderArea() override;

  virtual void setSceneGraph(SoNode *newScene);
  virtual SoNode *getSceneGraph();
  void setOverlaySceneGraph(SoNode *newScene);
  SoNode *getOverlaySceneGraph();

  void registerDevice(SoXtDevice *device);
  void unregisterDevice(SoXtDevice *device);

  // Colour-index entries from start on; components are held to 0..1 and
  // entries past the colormap's size are not stored.
  void setColorMap(int start, int num, const SbColor *colors);
  void setOverlayColorMap(int start, int num, const SbColor *colors);

  void setBackgroundColor(const SbColor &c);
  const SbColor &getBackgroundColor() const;
  void setBackgroundIndex(int index);
  int getBackgroundIndex() const;
  void setOverlayBackgroundIndex(int index);
  int getOverlayBackgroundIndex() const;

  void setViewportRegion(const SbViewportRegion &newRegion);
  const SbViewportRegion &getViewportRegion() const;

  void setTransparencyType(SoGLRenderAction::TransparencyType type);
  SoGLRenderAction::TransparencyType getTransparencyType() const;
  void setAntialiasing(SbBool smoothing, int numPasses);
  void getAntialiasing(SbBool &smoothing, int &numPasses) const;

  void setClearBeforeRender(SbBool trueOrFalse) { clearFirst = trueOrFalse; }
  SbBool isClearBeforeRender() const { return clearFirst; }
  void setClearBeforeOverlayRender(SbBool trueOrFalse) { clearOverlayFirst = trueOrFalse; }
  SbBool isClearBeforeOverlayRender() const { return clearOverlayFirst; }

  void setAutoRedraw(SbBool trueOrFalse);
  SbBool isAutoRedraw() const { return autoRedraw; }
  void setRedrawPriority(unsigned long priority);
  unsigned long getRedrawPriority() const;
  static unsigned long getDefaultRedrawPriority();

  void render() { redraw(); }
  void renderOverlay() { redrawOverlay(); }
  void scheduleRedraw();
  void scheduleOverlayRedraw();

  void setSceneManager(SoSceneManager *sm) { sceneMgr = sm; }
  SoSceneManager *getSceneManager() const { return sceneMgr; }
  void setOverlaySceneManager(SoSceneManager *sm) { overlaySceneMgr = sm; }
  SoSceneManager *getOverlaySceneManager() const { return overlaySceneMgr; }
  void setGLRenderAction(SoGLRenderAction *ra);
  SoGLRenderAction *getGLRenderAction() const;
  void setOverlayGLRenderAction(SoGLRenderAction *ra);
  SoGLRenderAction *getOverlayGLRenderAction() const;

  // The callback is offered every event of the drawing area first.
  void setEventCallback(SoXtRenderAreaEventCB *func, void *user = nullptr) {
    appEventHandler = func;
    appEventHandlerData = user;
  }
  void setAppEventCallback(SoXtRenderAreaEventCB *func, void *user = nullptr) { setEventCallback(func, user); }
  // The callback's answer; FALSE without one.
  SbBool invokeAppCB(XAnyEvent *anyevent);

  // A change of the selection's list schedules a redraw of the scene (of
  // the overlay scene); NULL stops it. The selection is referenced while
  // the render area listens to it.
  void redrawOnSelectionChange(SoSelection *s);
  void redrawOverlayOnSelectionChange(SoSelection *s);

  // Redraws at once (when visible): the scene, then swap or flush.
  void redraw() override;
  void redrawOverlay() override;

 protected:
  SoXtRenderArea(Widget parent, const char *name, SbBool buildInsideParent, SbBool getMouseInput,
                 SbBool getKeyboardInput, SbBool buildNow);

  void processEvent(XAnyEvent *anyevent) override;
  void initGraphic() override;
  void initOverlayGraphic() override;
  void sizeChanged(const SbVec2s &newSize) override;
  void widgetChanged(Widget newWidget) override;

  virtual void actualRedraw();
  virtual void actualOverlayRedraw();

  Widget buildWidget(Widget parent);
  const char *getDefaultWidgetName() const override;
  const char *getDefaultTitle() const override;
  const char *getDefaultIconTitle() const override;

  void activate();
  void deactivate();
  void reinstallDevices(Widget newWidget);

  static void windowEventCB(Widget w, XtPointer clientData, XEvent *event, Boolean *cont);
  static void visibilityChangeCB(void *userData, SbBool visible);
  static void renderCB(void *userData, SoSceneManager *mgr);
  static void renderOverlayCB(void *userData, SoSceneManager *mgr);
  static void selectionChangeCB(void *userData, SoSelection *s);
  static void overlaySelectionChangeCB(void *userData, SoSelection *s);

  SoXtMouse *mouseDevice;
  SoXtKeyboard *keybdDevice;

 private:
  SbPList *deviceList;
  SoSceneManager *sceneMgr;
  SoSceneManager *overlaySceneMgr;
  SoSelection *selection = nullptr;
  SoSelection *overlaySelection = nullptr;
  SbBool clearFirst;
  SbBool clearOverlayFirst;
  SbBool autoRedraw;
  XColor *mapColors;
  XColor *overlayMapColors;
  int mapColorNum;
  int overlayMapColorNum;
  Widget deviceWidget;
  // The widgets this render area entered in the widget-to-component table.
  SbPList *registeredWidgets = nullptr;
  SoXtRenderAreaEventCB *appEventHandler;
  void *appEventHandlerData;

  void constructorCommon(SbBool getMouseInput, SbBool getKeyboardInput, SbBool buildNow);
  Widget deviceTarget() const;
  // The manager gets the scene; redraws follow when shown with automatic
  // redraw on.
  void giveScene(SoSceneManager *mgr, SoNode *newScene);
  // Stores the entries whose pixel (through the overlay table when asked)
  // lies among the colormap's cells.
  static void storeColors(Display *dpy, Colormap cmap, int cells, const XColor *colors, int num, SbBool overlayPixels);
};

#endif

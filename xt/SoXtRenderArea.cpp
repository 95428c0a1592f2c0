/*
 * Draws two scenes, a normal and an overlay one, each through its own scene manager, and feeds X
 * input to them. A manager that is due to render calls renderCB or renderOverlayCB, which lead to
 * redraw or redrawOverlay; these make the GL context current and let the manager render. Input
 * runs through processEvent and the device list to the overlay scene first, then to the normal
 * one. Visibility and autoRedraw together decide whether the managers are active. The devices sit
 * on one widget at a time, remembered in deviceWidget, and move when the drawing area is replaced.
 */
#include "SoXtRenderArea.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xutil.h>
#include <Xm/Xm.h>

#include <vector>

#include "SbColor.h"
#include "SoDebugError.h"
#include "SoGLRenderAction.h"
#include "SoSceneManager.h"
#include "SoSelection.h"
#include "SoXtKeyboard.h"
#include "SoXtMouse.h"
#include "SoXtResource.h"

namespace {

// A colour component as a 16-bit colormap value, the component held to 0..1.
unsigned short colorValue(float v) {
  // The negated test also sends NaN to 0, since casting NaN to an integer is undefined. In between
  // the value is cut, not rounded: 0.5 gives 32767.5 and so 32767.
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return 65535;
  return static_cast<unsigned short>(v * 65535.0f);
}

// The caller owns the array and must delete[] it; an empty or null list gives null. Entry i is for
// pixel start + i, so start 16 with 3 colours covers pixels 16, 17 and 18.
XColor *makeColors(int start, int num, const SbColor *colors) {
  if (num <= 0 || colors == nullptr) return nullptr;
  XColor *out = new XColor[static_cast<size_t>(num)];
  for (int i = 0; i < num; i++) {
    out[i].pixel = static_cast<unsigned long>(start + i);
    out[i].red = colorValue(colors[i][0]);
    out[i].green = colorValue(colors[i][1]);
    out[i].blue = colorValue(colors[i][2]);
    out[i].flags = DoRed | DoGreen | DoBlue;
    out[i].pad = 0;
  }
  return out;
}

// The number of cells of the colormap a drawing area of the visual uses.
int cellsOf(XVisualInfo *vi, Display *dpy) {
  if (vi != nullptr) return vi->colormap_size;
  return DefaultVisual(dpy, DefaultScreen(dpy))->map_entries;
}

// Shared by all render areas of the process, so the message about missing overlay planes is posted
// once and not at every redraw.
bool overlayMissingReported = false;

}  // namespace

// The base class is told not to build yet: buildWidget uses the scene manager, which exists only
// once constructorCommon has made it, and a virtual call from the base constructor would not reach
// this class's overrides.
SoXtRenderArea::SoXtRenderArea(Widget parent, const char *name, SbBool buildInsideParent, SbBool getMouseInput,
                               SbBool getKeyboardInput)
    : SoXtGLWidget(parent, name, buildInsideParent, SO_GLX_RGB | SO_GLX_DOUBLE | SO_GLX_ZBUFFER | SO_GLX_OVERLAY,
                   FALSE) {
  constructorCommon(getMouseInput, getKeyboardInput, TRUE);
}

SoXtRenderArea::SoXtRenderArea(Widget parent, const char *name, SbBool buildInsideParent, SbBool getMouseInput,
                               SbBool getKeyboardInput, SbBool buildNow)
    : SoXtGLWidget(parent, name, buildInsideParent, SO_GLX_RGB | SO_GLX_DOUBLE | SO_GLX_ZBUFFER | SO_GLX_OVERLAY,
                   FALSE) {
  constructorCommon(getMouseInput, getKeyboardInput, buildNow);
}

void SoXtRenderArea::constructorCommon(SbBool getMouseInput, SbBool getKeyboardInput, SbBool buildNow) {
  addVisibilityChangeCallback(visibilityChangeCB, this);
  setClassName("SoXtRenderArea");
  deviceList = new SbPList;
  registeredWidgets = new SbPList;
  mouseDevice = nullptr;
  keybdDevice = nullptr;
  if (getMouseInput) {
    mouseDevice = new SoXtMouse(ButtonPressMask | ButtonReleaseMask | PointerMotionMask | ButtonMotionMask);
    deviceList->append(mouseDevice);
  }
  if (getKeyboardInput) {
    keybdDevice = new SoXtKeyboard(KeyPressMask | KeyReleaseMask);
    deviceList->append(keybdDevice);
  }
  clearFirst = TRUE;
  clearOverlayFirst = TRUE;
  autoRedraw = TRUE;
  mapColors = overlayMapColors = nullptr;
  mapColorNum = overlayMapColorNum = 0;
  deviceWidget = nullptr;
  appEventHandler = nullptr;
  appEventHandlerData = nullptr;

  setGlxSize(SbVec2s(400, 400));
  setBorder(TRUE);

  sceneMgr = new SoSceneManager(0);
  // The manager does not draw by itself: when a render is due it calls back here, and redraw then
  // calls its render with the right context current.
  sceneMgr->setRenderCallback(renderCB, this);
  overlaySceneMgr = new SoSceneManager(1);
  overlaySceneMgr->setRenderCallback(renderOverlayCB, this);

  // This comes last because buildWidget may set the background colour on sceneMgr. With buildNow
  // FALSE no widget is built here and the caller has to do it later.
  if (buildNow) setBaseWidget(buildWidget(getParentWidget()));
}

SoXtRenderArea::~SoXtRenderArea() {
  if (getBaseWidget() != nullptr) unregisterWidget(getBaseWidget());
  // Every widget it registered goes too: Xt may hand a destroyed widget's
  // address to a new widget, which must not lead back to this component.
  for (int i = 0; i < registeredWidgets->getLength(); i++) {
    Widget w = static_cast<Widget>((*registeredWidgets)[i]);
    // Entries that no longer lead to this component, such as the base widget unregistered above,
    // are passed over, so another component's registration is left alone.
    if (getComponent(w) == this) unregisterWidget(w);
  }
  delete registeredWidgets;
  registeredWidgets = nullptr;
  removeVisibilityChangeCallback(visibilityChangeCB, this);
  // Takes the handlers off the drawing area while the devices still exist, so it must stay ahead
  // of the deletes below.
  reinstallDevices(nullptr);
  // The selections outlive this render area: they must not call it again.
  redrawOnSelectionChange(nullptr);
  redrawOverlayOnSelectionChange(nullptr);
  delete[] mapColors;
  delete[] overlayMapColors;
  // Only the two devices made in constructorCommon are deleted; those added with registerDevice
  // stay with whoever made them.
  delete mouseDevice;
  delete keybdDevice;
  delete sceneMgr;
  delete overlaySceneMgr;
  delete deviceList;
  // The GL widget part may still report a changed drawing area while it
  // goes; the devices are gone by then.
  deviceList = nullptr;
  sceneMgr = overlaySceneMgr = nullptr;
}

Widget SoXtRenderArea::buildWidget(Widget parent) {
  Widget mgr = SoXtGLWidget::buildWidget(parent);
  registerWidget(mgr);
  // Kept only if the registration really leads here and the widget is not listed yet; the
  // destructor goes through this list to undo it.
  if (getComponent(mgr) == this && registeredWidgets->find(mgr) < 0) registeredWidgets->append(mgr);
  SoXtResource xr(mgr);
  SbColor c;
  if (xr.getResource("backgroundColor", "BackgroundColor", c)) sceneMgr->setBackgroundColor(c);
  return mgr;
}

const char *SoXtRenderArea::getDefaultWidgetName() const { return "SoXtRenderArea"; }
const char *SoXtRenderArea::getDefaultTitle() const { return "Xt RenderArea"; }
const char *SoXtRenderArea::getDefaultIconTitle() const { return "Xt RenderArea"; }

// The manager is inactive while its scene is swapped. It is woken again only if the area is
// visible and redraws by itself; otherwise the visibility callback or setAutoRedraw activates it
// later.
void SoXtRenderArea::giveScene(SoSceneManager *mgr, SoNode *newScene) {
  mgr->deactivate();
  mgr->setSceneGraph(newScene);
  if (isVisible() && autoRedraw) {
    mgr->activate();
    mgr->scheduleRedraw();
  }
}

void SoXtRenderArea::setSceneGraph(SoNode *newScene) { giveScene(sceneMgr, newScene); }

SoNode *SoXtRenderArea::getSceneGraph() { return sceneMgr->getSceneGraph(); }

void SoXtRenderArea::setOverlaySceneGraph(SoNode *newScene) { giveScene(overlaySceneMgr, newScene); }

SoNode *SoXtRenderArea::getOverlaySceneGraph() { return overlaySceneMgr->getSceneGraph(); }

// With an overlay widget present, input is taken from it instead of from the normal drawing area.
Widget SoXtRenderArea::deviceTarget() const {
  return getOverlayWidget() != nullptr ? getOverlayWidget() : getNormalWidget();
}

void SoXtRenderArea::registerDevice(SoXtDevice *device) {
  if (device == nullptr || deviceList->find(device) >= 0) return;
  deviceList->append(device);
  device->setWindowSize(getGlxSize());
  Widget w = deviceTarget();
  // Without a window yet the device only joins the list; reinstallDevices enables it once a
  // drawing area is reported.
  if (w != nullptr && XtWindow(w) != 0) device->enable(w, SoXtGLWidget::eventHandler, this, XtWindow(w));
}

void SoXtRenderArea::unregisterDevice(SoXtDevice *device) {
  int i = deviceList->find(device);
  if (i < 0) return;
  deviceList->remove(i);
  Widget w = deviceTarget();
  if (w != nullptr) device->disable(w, SoXtGLWidget::eventHandler, this);
}

// Moves all devices and the enter and leave handler from deviceWidget to the new widget. Null only
// takes them off, as the destructor needs; a null deviceWidget means there is nothing to take off.
void SoXtRenderArea::reinstallDevices(Widget newWidget) {
  if (deviceList == nullptr) return;
  for (int i = 0; i < deviceList->getLength(); i++) {
    SoXtDevice *d = static_cast<SoXtDevice *>((*deviceList)[i]);
    if (deviceWidget != nullptr) d->disable(deviceWidget, SoXtGLWidget::eventHandler, this);
    if (newWidget != nullptr) {
      d->setWindowSize(getGlxSize());
      d->enable(newWidget, SoXtGLWidget::eventHandler, this, XtWindow(newWidget));
    }
  }
  if (deviceWidget != nullptr)
    XtRemoveEventHandler(deviceWidget, EnterWindowMask | LeaveWindowMask, False, windowEventCB, this);
  if (newWidget != nullptr) XtAddEventHandler(newWidget, EnterWindowMask | LeaveWindowMask, False, windowEventCB, this);
  // Remembered so that the next call removes the handlers from the widget that really has them,
  // even if the current drawing area is already another one.
  deviceWidget = newWidget;
}

void SoXtRenderArea::windowEventCB(Widget w, XtPointer clientData, XEvent *event, Boolean *) {
  SoXtRenderArea *self = static_cast<SoXtRenderArea *>(clientData);
  // Motif sends keys to the widget that has the focus. Entering the window gives it to the drawing
  // area, so that the keyboard device gets keys; leaving gives it to the enclosing shell.
  if (event->type == EnterNotify) {
    Widget target = self->getOverlayWidget() != nullptr ? self->getOverlayWidget() : self->getNormalWidget();
    if (target != nullptr) XmProcessTraversal(target, XmTRAVERSE_CURRENT);
  } else {
    Widget shell = w;
    while (shell != nullptr && !XtIsShell(shell)) shell = XtParent(shell);
    if (shell != nullptr) XmProcessTraversal(shell, XmTRAVERSE_CURRENT);
  }
}

// TRUE means the application has used up the event, and processEvent then goes no further. Without
// a handler the answer is FALSE.
SbBool SoXtRenderArea::invokeAppCB(XAnyEvent *anyevent) {
  if (appEventHandler == nullptr) return FALSE;
  return (*appEventHandler)(appEventHandlerData, anyevent);
}

void SoXtRenderArea::processEvent(XAnyEvent *anyevent) {
  if (invokeAppCB(anyevent)) return;
  const SoEvent *event = nullptr;
  // Devices are asked in list order and the first translation wins, so the mouse and keyboard made
  // by the constructor come before registered devices.
  for (int i = 0; i < deviceList->getLength() && event == nullptr; i++)
    event = static_cast<SoXtDevice *>((*deviceList)[i])->translateEvent(anyevent);
  if (event == nullptr) return;
  // The overlay scene has first claim; the normal scene sees the event only if the overlay did not
  // handle it.
  if (!overlaySceneMgr->processEvent(event)) sceneMgr->processEvent(event);
}

void SoXtRenderArea::redraw() {
  // A render may be asked for while the area is hidden or before its context and window exist;
  // there is then nothing to draw into.
  if (!isVisible() || getNormalContext() == nullptr) return;
  Widget w = getNormalWidget();
  if (w == nullptr || XtWindow(w) == 0) return;
  Display *dpy = XtDisplay(getBaseWidget());
  glXMakeCurrent(dpy, XtWindow(w), getNormalContext());
  actualRedraw();
  // A render its abort callback ended is no whole picture: the window
  // keeps the last one.
  if (isDoubleBuffer() && !sceneMgr->getGLRenderAction()->hasTerminated())
    glXSwapBuffers(dpy, XtWindow(w));
  else
    glFlush();
}

// Needs the normal context to be current; redraw sees to that before the call and swaps or flushes
// after it.
void SoXtRenderArea::actualRedraw() { sceneMgr->render(clearFirst, TRUE, FALSE); }

void SoXtRenderArea::redrawOverlay() {
  if (!isVisible()) return;
  Display *dpy = getBaseWidget() != nullptr ? XtDisplay(getBaseWidget()) : nullptr;
  Window overlayWin = getOverlayWidget() != nullptr ? XtWindow(getOverlayWidget()) : 0;
  if (dpy != nullptr && (getOverlayContext() != nullptr || overlayWin != 0)) {
    // An overlay context without an overlay window of its own draws into the normal window.
    Window win = overlayWin != 0 ? overlayWin : getNormalWindow();
    if (getOverlayContext() == nullptr || win == 0) return;
    glXMakeCurrent(dpy, win, getOverlayContext());
    actualOverlayRedraw();
    glFlush();
  } else if (overlaySceneMgr->getSceneGraph() != nullptr && !overlayMissingReported) {
    overlayMissingReported = true;
    SoDebugError::post("SoXtRenderArea::redrawOverlay", "could not get overlay planes");
  }
}

void SoXtRenderArea::actualOverlayRedraw() { overlaySceneMgr->render(clearOverlayFirst, FALSE, TRUE); }

// Stores only the entries whose pixel lies inside the colormap, as XStoreColors raises an X error
// for a pixel beyond it. With 256 cells, start 250 and 10 colours, pixels 250 to 255 are stored
// and 256 to 259 dropped.
void SoXtRenderArea::storeColors(Display *dpy, Colormap cmap, int cells, const XColor *colors, int num,
                                 SbBool overlayPixels) {
  if (dpy == nullptr || cmap == 0 || colors == nullptr) return;
  std::vector<XColor> fit;
  for (int i = 0; i < num; i++) {
    // Works on a copy: the kept list must hold the plain indices, because it is translated afresh
    // each time the colours are stored.
    XColor c = colors[i];
    if (overlayPixels) {
      // Index 0 is the transparent pixel: entry 0 goes to the first
      // allocated overlay cell instead.
      long index = static_cast<long>(c.pixel);
      // A negative start became a huge unsigned pixel in makeColors and turns negative again here,
      // so it is dropped. The upper limit keeps the cast to int below exact.
      if (index < 0 || index > 0x7fffffff) continue;
      c.pixel = getOverlayPixelKRV(index == 0 ? -1 : static_cast<int>(index));
    }
    // Tested after the translation, since the overlay pixel and not the colour index is what
    // addresses the cell.
    if (c.pixel < static_cast<unsigned long>(cells)) fit.push_back(c);
  }
  if (!fit.empty()) XStoreColors(dpy, cmap, fit.data(), static_cast<int>(fit.size()));
}

void SoXtRenderArea::setColorMap(int start, int num, const SbColor *colors) {
  delete[] mapColors;
  // The list is kept even when no colormap exists yet, because initGraphic stores it again later.
  // An empty list drops the kept colours but leaves the cells already stored as they are.
  mapColors = makeColors(start, num, colors);
  mapColorNum = mapColors != nullptr ? num : 0;
  if (colorMap != 0 && getBaseWidget() != nullptr) {
    Display *dpy = XtDisplay(getBaseWidget());
    storeColors(dpy, colorMap, cellsOf(getNormalVisual(), dpy), mapColors, mapColorNum, FALSE);
  }
}

void SoXtRenderArea::setOverlayColorMap(int start, int num, const SbColor *colors) {
  delete[] overlayMapColors;
  overlayMapColors = makeColors(start, num, colors);
  overlayMapColorNum = overlayMapColors != nullptr ? num : 0;
  if (overlayColorMap != 0 && getBaseWidget() != nullptr) {
    Display *dpy = XtDisplay(getBaseWidget());
    // TRUE has the indices translated to overlay pixels, which the normal colormap does not need.
    storeColors(dpy, overlayColorMap, cellsOf(getOverlayVisual(), dpy), overlayMapColors, overlayMapColorNum, TRUE);
  }
}

void SoXtRenderArea::initGraphic() {
  sceneMgr->reinitialize();
  sceneMgr->setRGBMode(isRGBMode());
  // Loads the colours that setColorMap was given before the colormap existed. RGB mode has no use
  // for them.
  if (!isRGBMode() && colorMap != 0 && mapColorNum > 0) {
    Display *dpy = XtDisplay(getBaseWidget());
    storeColors(dpy, colorMap, cellsOf(getNormalVisual(), dpy), mapColors, mapColorNum, FALSE);
  }
}

void SoXtRenderArea::initOverlayGraphic() {
  overlaySceneMgr->reinitialize();
  // The overlay scene is drawn with colour indices whatever mode the normal area uses.
  overlaySceneMgr->setRGBMode(FALSE);
  if (overlayColorMap != 0 && overlayMapColorNum > 0) {
    Display *dpy = XtDisplay(getBaseWidget());
    storeColors(dpy, overlayColorMap, cellsOf(getOverlayVisual(), dpy), overlayMapColors, overlayMapColorNum, TRUE);
  }
  // The devices move to the overlay widget here; widgetChanged leaves them alone as long as there
  // is one.
  if (getOverlayWidget() != nullptr) reinstallDevices(getOverlayWidget());
}

// Both managers and all devices get the same size, so that event positions and the picture refer
// to the same area.
void SoXtRenderArea::sizeChanged(const SbVec2s &newSize) {
  sceneMgr->setWindowSize(newSize);
  overlaySceneMgr->setWindowSize(newSize);
  for (int i = 0; i < deviceList->getLength(); i++) static_cast<SoXtDevice *>((*deviceList)[i])->setWindowSize(newSize);
}

void SoXtRenderArea::widgetChanged(Widget newWidget) {
  if (sceneMgr == nullptr) return;  // being destroyed
  // What the manager set up in GL belonged to the old drawing area, so it has to start afresh with
  // the new one.
  if (newWidget != nullptr) sceneMgr->reinitialize();
  if (getOverlayWidget() == nullptr) reinstallDevices(newWidget);
}

void SoXtRenderArea::activate() {
  // With automatic redraw off the managers stay inactive even when the area becomes visible;
  // setAutoRedraw wakes them later.
  if (!autoRedraw) return;
  sceneMgr->activate();
  overlaySceneMgr->activate();
}

void SoXtRenderArea::deactivate() {
  sceneMgr->deactivate();
  overlaySceneMgr->deactivate();
}

void SoXtRenderArea::visibilityChangeCB(void *userData, SbBool visible) {
  SoXtRenderArea *self = static_cast<SoXtRenderArea *>(userData);
  if (visible)
    self->activate();
  else
    self->deactivate();
}

void SoXtRenderArea::setAutoRedraw(SbBool flag) {
  // Brought to TRUE or FALSE first, so that another nonzero value compares equal to TRUE and does
  // not count as a change.
  flag = flag ? TRUE : FALSE;
  if (flag == autoRedraw) return;
  autoRedraw = flag;
  if (!autoRedraw)
    deactivate();
  else if (isVisible())
    activate();
}

void SoXtRenderArea::renderCB(void *userData, SoSceneManager *) { static_cast<SoXtRenderArea *>(userData)->redraw(); }

void SoXtRenderArea::renderOverlayCB(void *userData, SoSceneManager *) {
  static_cast<SoXtRenderArea *>(userData)->redrawOverlay();
}

void SoXtRenderArea::scheduleRedraw() { sceneMgr->scheduleRedraw(); }
void SoXtRenderArea::scheduleOverlayRedraw() { overlaySceneMgr->scheduleRedraw(); }

void SoXtRenderArea::setBackgroundColor(const SbColor &c) { sceneMgr->setBackgroundColor(c); }
const SbColor &SoXtRenderArea::getBackgroundColor() const { return sceneMgr->getBackgroundColor(); }
void SoXtRenderArea::setBackgroundIndex(int index) { sceneMgr->setBackgroundIndex(index); }
int SoXtRenderArea::getBackgroundIndex() const { return sceneMgr->getBackgroundIndex(); }
void SoXtRenderArea::setOverlayBackgroundIndex(int index) { overlaySceneMgr->setBackgroundIndex(index); }
int SoXtRenderArea::getOverlayBackgroundIndex() const { return overlaySceneMgr->getBackgroundIndex(); }

void SoXtRenderArea::setViewportRegion(const SbViewportRegion &r) { sceneMgr->setViewportRegion(r); }
const SbViewportRegion &SoXtRenderArea::getViewportRegion() const { return sceneMgr->getViewportRegion(); }

void SoXtRenderArea::setRedrawPriority(unsigned long priority) {
  sceneMgr->setRedrawPriority(priority);
  overlaySceneMgr->setRedrawPriority(priority);
}
// Asking the normal manager is enough, as setRedrawPriority gives both the same value.
unsigned long SoXtRenderArea::getRedrawPriority() const { return sceneMgr->getRedrawPriority(); }
unsigned long SoXtRenderArea::getDefaultRedrawPriority() { return SoSceneManager::getDefaultRedrawPriority(); }

void SoXtRenderArea::setGLRenderAction(SoGLRenderAction *ra) { sceneMgr->setGLRenderAction(ra); }
SoGLRenderAction *SoXtRenderArea::getGLRenderAction() const { return sceneMgr->getGLRenderAction(); }
void SoXtRenderArea::setOverlayGLRenderAction(SoGLRenderAction *ra) { overlaySceneMgr->setGLRenderAction(ra); }
SoGLRenderAction *SoXtRenderArea::getOverlayGLRenderAction() const { return overlaySceneMgr->getGLRenderAction(); }

void SoXtRenderArea::setTransparencyType(SoGLRenderAction::TransparencyType type) {
  sceneMgr->getGLRenderAction()->setTransparencyType(type);
  // The type is set on the action directly and not through the manager, so the redraw is asked for
  // here.
  sceneMgr->scheduleRedraw();
}

SoGLRenderAction::TransparencyType SoXtRenderArea::getTransparencyType() const {
  return sceneMgr->getGLRenderAction()->getTransparencyType();
}

void SoXtRenderArea::setAntialiasing(SbBool smoothing, int numPasses) {
  SoGLRenderAction *ra = sceneMgr->getGLRenderAction();
  smoothing = smoothing ? TRUE : FALSE;
  int oldPasses = ra->getNumPasses();
  if (smoothing == (ra->isSmoothing() ? TRUE : FALSE) && numPasses == oldPasses) return;
  // Several passes are summed in an accumulation buffer, which the visual must provide. Going from
  // 1 pass to 4, or from 4 to 1, therefore changes the visual, while 4 to 8 keeps it.
  bool newVisual = (oldPasses == 1 && numPasses > 1) || (oldPasses > 1 && numPasses == 1);
  if (newVisual) {
    // The longest list takes 17 places: 7 for RGB, 2 for depth, 1 for double buffering, 6 for
    // accumulation and the closing 0. Anything added must still fit in 20.
    int attrs[20];
    int n = 0;
    if (isRGBMode()) {
      const int rgb[] = {GLX_RGBA, GLX_RED_SIZE, 1, GLX_GREEN_SIZE, 1, GLX_BLUE_SIZE, 1};
      for (int v : rgb) attrs[n++] = v;
    }
    attrs[n++] = GLX_DEPTH_SIZE;
    attrs[n++] = 1;
    if (isDoubleBuffer()) attrs[n++] = GLX_DOUBLEBUFFER;
    if (numPasses > 1) {
      const int accum[] = {GLX_ACCUM_RED_SIZE, 1, GLX_ACCUM_GREEN_SIZE, 1, GLX_ACCUM_BLUE_SIZE, 1};
      for (int v : accum) attrs[n++] = v;
    }
    attrs[n] = 0;
    Widget base = getBaseWidget();
    XVisualInfo *vi = nullptr;
    if (base != nullptr) vi = glXChooseVisual(XtDisplay(base), XScreenNumberOfScreen(XtScreen(base)), attrs);
    // Also reached when no widget has been built. Returning here leaves the old visual and the old
    // smoothing and passes in force.
    if (vi == nullptr) {
      SoDebugError::post("SoXtRenderArea::setAntialiasing", "could not create ACCUM visual");
      return;
    }
    setNormalVisual(vi);
    XFree(vi);
  } else {
    sceneMgr->scheduleRedraw();
  }
  // Set only after the visual is settled, so that several passes are not switched on without the
  // buffer they need.
  sceneMgr->setAntialiasing(smoothing, numPasses);
}

void SoXtRenderArea::getAntialiasing(SbBool &smoothing, int &numPasses) const {
  int s = 0;
  sceneMgr->getAntialiasing(s, numPasses);
  smoothing = s;
}

namespace {

// Moves the change callback from the selection held to the new one.
void listenTo(SoSelection *&held, SoSelection *s, SoSelectionClassCB *cb, void *area) {
  if (s == held) return;
  // The new selection is referenced before the old one is released, since releasing the old could
  // delete the new if it hangs below it. The reference keeps the selection alive until its
  // callback is removed; null just stops listening.
  if (s != nullptr) {
    s->ref();
    s->addChangeCallback(cb, area);
  }
  if (held != nullptr) {
    held->removeChangeCallback(cb, area);
    held->unref();
  }
  held = s;
}

}  // namespace

void SoXtRenderArea::redrawOnSelectionChange(SoSelection *s) { listenTo(selection, s, selectionChangeCB, this); }

void SoXtRenderArea::redrawOverlayOnSelectionChange(SoSelection *s) {
  listenTo(overlaySelection, s, overlaySelectionChangeCB, this);
}

void SoXtRenderArea::selectionChangeCB(void *userData, SoSelection *) {
  // Only schedules: several changes in a row need not each draw the scene at once.
  static_cast<SoXtRenderArea *>(userData)->sceneMgr->scheduleRedraw();
}

void SoXtRenderArea::overlaySelectionChangeCB(void *userData, SoSelection *) {
  static_cast<SoXtRenderArea *>(userData)->overlaySceneMgr->scheduleRedraw();
}

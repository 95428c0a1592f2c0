/*
 * Hosts OpenGL drawing areas inside a Motif bulletin board and looks after their visuals, GLX
 * contexts and colormaps. An attribute list derived from the mode flags selects the visual; a
 * double-buffered and a single-buffered area can exist side by side, with an optional overlay area
 * above them. A context is created only in an area's ginit callback, when its window exists, and
 * joins a per-display list through which later contexts share. Resizing merely sets a flag, and
 * the next expose reports the size before it redraws. Subclasses take part through virtual hooks,
 * several of them empty here.
 */
#include "SoXtGLWidget.h"

#include <GL/gl.h>
#include <X11/Xutil.h>
#include <Xm/BulletinB.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "QxVisual.h"
#include "SoContextListKeeper.h"
#include "SoDebugError.h"
#include "SoGLwMDrawingArea.h"
#include "SoXt.h"

namespace {
// Whether the screen lists overlay visuals (its SERVER_OVERLAY_VISUALS
// property names at least one visual of the overlay layer).
bool screenHasOverlayPlanes(Display *dpy, int screen) {
  return QX_getMatchingVisual(dpy, screen == DefaultScreen(dpy) ? 0 : screen, 0, nullptr, QX_OVERLAY, 0) >= 0;
}
}  // namespace

namespace {

// The attribute list has room for this many entries.
const int ATTRIB_ROOM = 14;

// The colormaps for which colour-index cells were last allocated: normal
// windows, overlay widgets and overlay planes.
Colormap normalCellsColormap = None;
Colormap overlayWidgetCellsColormap = None;
Colormap overlayPlaneCellsColormap = None;

// The result is the record the widget itself holds, not a copy, so only the teardown code may free
// it. A null widget gives null.
XVisualInfo *visualOf(Widget w) {
  if (w == nullptr) return nullptr;
  XVisualInfo *vi = nullptr;
  XtVaGetValues(w, SoGLwNvisualInfo, &vi, nullptr);
  return vi;
}

Colormap colormapOf(Widget w) {
  Colormap c = None;
  XtVaGetValues(w, XmNcolormap, &c, nullptr);
  return c;
}

// Allocates count read-write cells of the colormap; the pixel values go to
// out when it is given.
void allocateCells(Display *dpy, Colormap cmap, int count, unsigned long *out) {
  if (count <= 0) return;
  std::vector<unsigned long> pixels(static_cast<size_t>(count));
  // With no planes requested, this asks for exactly count cells and fails as a whole when fewer
  // are free; out then keeps what the caller put there.
  if (XAllocColorCells(dpy, cmap, True, nullptr, 0, pixels.data(), static_cast<unsigned>(count)) && out != nullptr)
    memcpy(out, pixels.data(), sizeof(unsigned long) * static_cast<size_t>(count));
}

// The display's oldest listed context stands for the whole sharing group. The first context of a
// display finds an empty list and is created unshared.
GLXContext shareContextFor(Display *dpy) {
  SbPList *list = SoContextListKeeper::instance().find(dpy);
  return list->getLength() > 0 ? static_cast<GLXContext>((*list)[0]) : nullptr;
}

// Must accompany each context destruction, or shareContextFor could hand a dead context to
// glXCreateContext. A context that is not listed is ignored.
void forgetContext(Display *dpy, GLXContext ctx) {
  SbPList *list = SoContextListKeeper::instance().find(dpy);
  int i = list->find(ctx);
  if (i >= 0) list->remove(i);
}

}  // namespace

SoXtGLWidget::SoXtGLWidget(Widget parent, const char *name, SbBool buildInsideParent, int modes, SbBool buildNow)
    : SoXtComponent(parent, name, buildInsideParent) {
  constructorCommon(modes, buildNow, TRUE);
}

SoXtGLWidget::SoXtGLWidget(Widget parent, const char *name, SbBool buildInsideParent, int modes, SbBool buildNow,
                           SbBool direct)
    : SoXtComponent(parent, name, buildInsideParent) {
  constructorCommon(modes, buildNow, direct);
}

// The fields are set before the build at the end because buildWidget reads the size, the border,
// the modes and the attribute list.
void SoXtGLWidget::constructorCommon(int modes, SbBool buildNow, SbBool direct) {
  setClassName("SoXtGLWidget");
  colorMap = overlayColorMap = 0;
  glModes = modes;
  mgrWidget = doubleBufferWidget = singleBufferWidget = overlayWidget = nullptr;
  ctxNormal = ctxOverlay = ctxSingle = ctxDouble = nullptr;
  glxSize.setValue(0, 0);
  borderSize = 0;
  windowResized = FALSE;
  directRendering = direct;

  // The first two slots stand for double buffering and stereo. An unwanted one holds GLX_USE_GL,
  // which glXChooseVisual ignores, so that replaceAttribute can switch it later without moving
  // entries. The longest list made here takes 2 + 7 + 2 entries and the terminator, 12 of the 14.
  attribList = static_cast<int *>(malloc(sizeof(int) * ATTRIB_ROOM));
  int n = 0;
  attribList[n++] = (glModes & SO_GLX_DOUBLE) ? GLX_DOUBLEBUFFER : GLX_USE_GL;
  attribList[n++] = (glModes & SO_GLX_STEREO) ? GLX_STEREO : GLX_USE_GL;
  if (glModes & SO_GLX_RGB) {
    const int rgb[] = {GLX_RGBA, GLX_RED_SIZE, 1, GLX_GREEN_SIZE, 1, GLX_BLUE_SIZE, 1};
    for (int v : rgb) attribList[n++] = v;
  }
  if (glModes & SO_GLX_ZBUFFER) {
    attribList[n++] = GLX_DEPTH_SIZE;
    attribList[n++] = 1;
  }
  attribList[n] = 0;

  // Without buildNow the manager stays null; setters such as setBorder then only store their
  // value, and buildWidget uses it later.
  if (buildNow) setBaseWidget(buildWidget(getParentWidget()));
}

SoXtGLWidget::~SoXtGLWidget() {
  free(attribList);
  attribList = nullptr;
  // Areas that were never built are null and are skipped inside the call. Its last argument tells
  // which set of callbacks has to be removed.
  destroyGLXWidget(doubleBufferWidget, ctxDouble, TRUE);
  destroyGLXWidget(singleBufferWidget, ctxSingle, TRUE);
  destroyGLXWidget(overlayWidget, ctxOverlay, FALSE);
  ctxNormal = nullptr;
}

Widget SoXtGLWidget::buildWidget(Widget parent) {
  // A size set before the build is kept; only 0 by 0 falls back to the component's size.
  if (glxSize[0] == 0 && glxSize[1] == 0) glxSize = getSize();
  glxSize = capGlxSize(glxSize[0], glxSize[1]);
  Arg args[7];
  int n = 0;
  XtSetArg(args[n], XmNmarginHeight, 0);
  n++;
  XtSetArg(args[n], XmNmarginWidth, 0);
  n++;
  XtSetArg(args[n], XmNshadowType, XmSHADOW_IN);
  n++;
  XtSetArg(args[n], XmNshadowThickness, borderSize);
  n++;
  // The manager is larger than the drawing area by the border on both sides: an area 300 wide with
  // a border of 2 needs 304.
  XtSetArg(args[n], XmNwidth, glxSize[0] + 2 * borderSize);
  n++;
  XtSetArg(args[n], XmNheight, glxSize[1] + 2 * borderSize);
  n++;
  // The bulletin board must not resize itself around its children, since their geometry is derived
  // from its own size in placeDrawingAreas.
  XtSetArg(args[n], XmNresizePolicy, XmRESIZE_NONE);
  n++;
  const char *name = getWidgetName() != nullptr ? getWidgetName() : "SoXtGLWidget";
  mgrWidget = XmCreateBulletinBoard(parent, const_cast<char *>(name), args, n);
  buildNormalGLXWidget();
  XtAddEventHandler(mgrWidget, StructureNotifyMask, False, mgrStructureNotifyCB, this);
  return mgrWidget;
}

// Changes the first match only. GLX_USE_GL has the value 1, the same as the size values further
// on, so the two switchable slots must stay at the front of the list to be found first.
void SoXtGLWidget::replaceAttribute(int from, int to) {
  for (int i = 0; attribList[i] != 0; i++) {
    if (attribList[i] == from) {
      attribList[i] = to;
      return;
    }
  }
}

// Uses the given visual, or chooses one by the attribute list when it is null. The visual record
// then belongs to the new drawing area and is released in destroyGLXWidget. glModes must already
// be up to date, as it decides which of the two widget fields receives the area.
void SoXtGLWidget::buildNormalGLXWidget(XVisualInfo *visual) {
  if (mgrWidget == nullptr) return;
  Display *dpy = XtDisplay(mgrWidget);
  if (visual == nullptr) {
    visual = glXChooseVisual(dpy, XScreenNumberOfScreen(XtScreen(mgrWidget)), attribList);
    bool hasDouble = false;
    for (int i = 0; attribList[i] != 0; i++) hasDouble = hasDouble || attribList[i] == GLX_DOUBLEBUFFER;
    if (visual == nullptr && !hasDouble) {
      // A double-buffered visual serves single buffering through its
      // front buffer; the mode stays single.
      int *tryList = static_cast<int *>(malloc(sizeof(int) * ATTRIB_ROOM));
      memcpy(tryList, attribList, sizeof(int) * ATTRIB_ROOM);
      for (int i = 0; tryList[i] != 0; i++) {
        if (tryList[i] == GLX_USE_GL) {
          tryList[i] = GLX_DOUBLEBUFFER;
          break;
        }
      }
      visual = glXChooseVisual(dpy, XScreenNumberOfScreen(XtScreen(mgrWidget)), tryList);
      free(tryList);
    }
    if (visual == nullptr) {
      SoDebugError::post("SoXtGLWidget::buildNormalGLXWidget", "could not create visual");
      return;
    }
  }
  Arg args[6];
  int n = 0;
  XtSetArg(args[n], SoGLwNvisualInfo, visual);
  n++;
  XtSetArg(args[n], XmNx, borderSize);
  n++;
  XtSetArg(args[n], XmNy, borderSize);
  n++;
  XtSetArg(args[n], XmNwidth, glxSize[0]);
  n++;
  XtSetArg(args[n], XmNheight, glxSize[1]);
  n++;
  XtSetArg(args[n], XmNtraversalOn, True);
  n++;
  Widget w = SoGLwCreateMDrawingArea(mgrWidget, const_cast<char *>("GlxWidget"), args, n);
  // The GLX context has to wait for this callback because the widget has no window yet.
  // destroyGLXWidget removes these callbacks with the same procedures and client data, which Xt
  // needs for a match.
  XtAddCallback(w, SoGLwNginitCallback, ginitCB, this);
  XtAddCallback(w, SoGLwNresizeCallback, resizeCB, this);
  XtAddCallback(w, SoGLwNexposeCallback, exposeCB, this);
  if (glModes & SO_GLX_DOUBLE)
    doubleBufferWidget = w;
  else
    singleBufferWidget = w;
  XtManageChild(w);
  // A newly created X window is stacked above its siblings and would cover an existing overlay.
  raiseOverlay();
}

void SoXtGLWidget::buildOverlayGLXWidget(XVisualInfo *visual) {
  if (mgrWidget == nullptr) return;
  if (visual == nullptr) {
    // Without GLX_RGBA this asks for a colour-index visual, in layer 1 and at least 2 bits deep,
    // which means four or more colour entries.
    int attrs[] = {GLX_LEVEL, 1, GLX_BUFFER_SIZE, 2, 0};
    visual = glXChooseVisual(XtDisplay(mgrWidget), XScreenNumberOfScreen(XtScreen(mgrWidget)), attrs);
    if (visual == nullptr) {
      SoDebugError::post("SoXtGLWidget::buildOverlayGLXWidget", "could not create overlay visual");
      return;
    }
  }
  overlayWidget =
      XtVaCreateWidget("OverlayGLX", SoglwMDrawingAreaWidgetClass, mgrWidget, SoGLwNvisualInfo, visual, XmNx,
                       borderSize, XmNy, borderSize, XmNwidth, glxSize[0], XmNheight, glxSize[1], nullptr);
  // There is no resize callback here: placeDrawingAreas gives the overlay the normal areas' size,
  // and their callback sets the windowResized flag that both expose callbacks read.
  XtAddCallback(overlayWidget, SoGLwNginitCallback, overlayGinitCB, this);
  XtAddCallback(overlayWidget, SoGLwNexposeCallback, overlayExposeCB, this);
  XtManageChild(overlayWidget);
}

void SoXtGLWidget::raiseOverlay() {
  // The window is 0 until the widget is realized, and raising it then would be an X error.
  if (overlayWidget != nullptr && XtWindow(overlayWidget) != 0)
    XRaiseWindow(XtDisplay(overlayWidget), XtWindow(overlayWidget));
}

namespace {

// A GL visual of the level, found exactly once by its id.
bool suitable(Display *dpy, XVisualInfo *visual, int level) {
  int useGL = 0, lvl = -1;
  // glXGetConfig returns 0 on success, so a failed query counts as unsuitable too.
  if (glXGetConfig(dpy, visual, GLX_USE_GL, &useGL) != 0 || !useGL) return false;
  if (glXGetConfig(dpy, visual, GLX_LEVEL, &lvl) != 0 || lvl != level) return false;
  XVisualInfo tmpl;
  tmpl.visualid = visual->visualid;
  int count = 0;
  XVisualInfo *found = XGetVisualInfo(dpy, VisualIDMask, &tmpl, &count);
  if (found != nullptr) XFree(found);
  return count == 1;
}

}  // namespace

// Rewrites glModes and the attribute list to describe the given visual, so that a later buffer or
// stereo switch starts from its properties. A null or unsuitable visual, or a missing manager,
// leaves everything as it was.
void SoXtGLWidget::setNormalVisual(XVisualInfo *visual) {
  if (visual == nullptr || mgrWidget == nullptr) return;
  Display *dpy = XtDisplay(mgrWidget);
  if (!suitable(dpy, visual, 0)) return;

  auto config = [&](int attr) {
    int v = 0;
    glXGetConfig(dpy, visual, attr, &v);
    return v;
  };
  // The list keeps the constructor's layout, double buffering first and stereo second, because
  // replaceAttribute depends on it.
  std::vector<int> list;
  if (config(GLX_DOUBLEBUFFER)) {
    list.push_back(GLX_DOUBLEBUFFER);
    glModes |= SO_GLX_DOUBLE;
  } else {
    list.push_back(GLX_USE_GL);
    glModes &= ~SO_GLX_DOUBLE;
  }
  if (config(GLX_STEREO)) {
    list.push_back(GLX_STEREO);
    glModes |= SO_GLX_STEREO;
  } else {
    list.push_back(GLX_USE_GL);
    glModes &= ~SO_GLX_STEREO;
  }
  if (config(GLX_RGBA)) {
    glModes |= SO_GLX_RGB;
    const int rgb[] = {GLX_RGBA, GLX_RED_SIZE, 1, GLX_GREEN_SIZE, 1, GLX_BLUE_SIZE, 1};
    list.insert(list.end(), rgb, rgb + 7);
  } else {
    glModes &= ~SO_GLX_RGB;
  }
  if (int aux = config(GLX_AUX_BUFFERS)) {
    list.push_back(GLX_AUX_BUFFERS);
    list.push_back(aux);
  }
  if (config(GLX_DEPTH_SIZE)) {
    // The sizes ask for at least one bit, not for this visual's exact depth, so a later choice may
    // settle on a different one.
    list.push_back(GLX_DEPTH_SIZE);
    list.push_back(1);
  }
  if (config(GLX_STENCIL_SIZE)) {
    list.push_back(GLX_STENCIL_SIZE);
    list.push_back(1);
  }
  if (config(GLX_ACCUM_RED_SIZE)) {
    const int accum[] = {GLX_ACCUM_RED_SIZE, 1, GLX_ACCUM_GREEN_SIZE, 1, GLX_ACCUM_BLUE_SIZE, 1};
    list.insert(list.end(), accum, accum + 6);
  }
  list.push_back(0);
  // Room for switching entries in place as the constructor's list has.
  while (list.size() < static_cast<size_t>(ATTRIB_ROOM)) list.push_back(0);
  free(attribList);
  attribList = static_cast<int *>(malloc(sizeof(int) * list.size()));
  memcpy(attribList, list.data(), sizeof(int) * list.size());

  destroyNormalWindows();
  // The drawing area owns a copy of the visual record.
  XVisualInfo tmpl;
  // With VisualIDMask only this field of the template is read, so the others may stay unset.
  tmpl.visualid = visual->visualid;
  int count = 0;
  XVisualInfo *own = XGetVisualInfo(dpy, VisualIDMask, &tmpl, &count);
  // The caller keeps its own record. Should the query give null, the build chooses a visual by the
  // new attribute list instead.
  buildNormalGLXWidget(own);
}

void SoXtGLWidget::setOverlayVisual(XVisualInfo *visual) {
  if (visual == nullptr || mgrWidget == nullptr) return;
  Display *dpy = XtDisplay(mgrWidget);
  if (!suitable(dpy, visual, 1)) return;
  if (overlayWidget != nullptr) destroyGLXWidget(overlayWidget, ctxOverlay, FALSE);
  // Cleared until overlayGinitCB reads the colormap of the new overlay widget.
  overlayColorMap = 0;
  XVisualInfo tmpl;
  tmpl.visualid = visual->visualid;
  int count = 0;
  buildOverlayGLXWidget(XGetVisualInfo(dpy, VisualIDMask, &tmpl, &count));
}

XVisualInfo *SoXtGLWidget::getNormalVisual() { return visualOf(getNormalWidget()); }
XVisualInfo *SoXtGLWidget::getOverlayVisual() { return visualOf(overlayWidget); }

Window SoXtGLWidget::getNormalWindow() {
  Widget w = getNormalWidget();
  return w != nullptr ? XtWindow(w) : 0;
}

Window SoXtGLWidget::getOverlayWindow() { return overlayWidget != nullptr ? XtWindow(overlayWidget) : 0; }

void SoXtGLWidget::destroyNormalWindows() {
  // Subclasses hear of the change first, while the old widgets still exist, so that they can let
  // go of them.
  widgetChanged(nullptr);
  destroyGLXWidget(doubleBufferWidget, ctxDouble, TRUE);
  destroyGLXWidget(singleBufferWidget, ctxSingle, TRUE);
  ctxNormal = nullptr;
  colorMap = 0;
}

// Serves areas destroyed before they had a context: the visual record stays valid until the widget
// really goes away and is freed at that point.
void SoXtGLWidget::freeVisualCB(Widget w, XtPointer, XtPointer) {
  XVisualInfo *vi = visualOf(w);
  if (vi != nullptr) XFree(vi);
}

// Takes the widget and context fields by reference and clears both, so a second call does nothing.
// A null widget returns at once and leaves the context alone.
void SoXtGLWidget::destroyGLXWidget(Widget &w, GLXContext &ctx, SbBool normal) {
  if (w == nullptr) return;
  Display *dpy = XtDisplay(w);
  if (ctx != nullptr) {
    // GLX postpones the destruction of a context that is still current, so it is released first.
    if (glXGetCurrentContext() == ctx) glXMakeCurrent(dpy, None, nullptr);
    glXDestroyContext(dpy, ctx);
    forgetContext(dpy, ctx);
    XVisualInfo *vi = visualOf(w);
    if (vi != nullptr) XFree(vi);
    // The record has just been freed; clearing the resource keeps visualOf from returning a
    // dangling pointer.
    XtVaSetValues(w, SoGLwNvisualInfo, static_cast<XVisualInfo *>(nullptr), nullptr);
  } else {
    XtAddCallback(w, XmNdestroyCallback, freeVisualCB, nullptr);
  }
  // Xt may delay the real destruction until the current event dispatch ends. Removing the
  // callbacks now keeps them from reaching this object in the meantime.
  if (normal) {
    XtRemoveCallback(w, SoGLwNginitCallback, ginitCB, this);
    XtRemoveCallback(w, SoGLwNresizeCallback, resizeCB, this);
    XtRemoveCallback(w, SoGLwNexposeCallback, exposeCB, this);
  } else {
    XtRemoveCallback(w, SoGLwNginitCallback, overlayGinitCB, this);
    XtRemoveCallback(w, SoGLwNexposeCallback, overlayExposeCB, this);
  }
  XtDestroyWidget(w);
  w = nullptr;
  ctx = nullptr;
}

// Switches between two areas instead of rebuilding: the one left behind is only unmanaged and
// keeps its context, so switching back is a matter of managing it again.
void SoXtGLWidget::setDoubleBuffer(SbBool flag) {
  flag = flag ? TRUE : FALSE;
  if (flag == isDoubleBuffer()) return;
  // Without a context the present area was never initialized, so it is discarded rather than kept
  // for switching back.
  if (ctxNormal == nullptr) destroyNormalWindows();

  // Fetched before the mode bit changes; the second lookup below is for the other mode's area.
  Widget oldWidget = getNormalWidget();
  if (flag) {
    glModes |= SO_GLX_DOUBLE;
    replaceAttribute(GLX_USE_GL, GLX_DOUBLEBUFFER);
  } else {
    glModes &= ~SO_GLX_DOUBLE;
    replaceAttribute(GLX_DOUBLEBUFFER, GLX_USE_GL);
  }
  Widget newWidget = getNormalWidget();
  if (newWidget != nullptr) {
    XtManageChild(newWidget);
    raiseOverlay();
    // An area that already exists gets no new ginit callback, so the context switch and the notice
    // that ginitCB would give are done here.
    ctxNormal = flag ? ctxDouble : ctxSingle;
    widgetChanged(newWidget);
  } else {
    buildNormalGLXWidget();
  }
  if (oldWidget != nullptr) XtUnmanageChild(oldWidget);
}

// When turning stereo on, the visual is found and checked before anything is destroyed. On failure
// the placeholder goes back into the list and the present area carries on.
void SoXtGLWidget::setStereoBuffer(SbBool flag) {
  flag = flag ? TRUE : FALSE;
  if (flag == isStereoBuffer()) return;
  XVisualInfo *visual = nullptr;
  if (flag) {
    replaceAttribute(GLX_USE_GL, GLX_STEREO);
    if (mgrWidget != nullptr)
      visual = glXChooseVisual(XtDisplay(mgrWidget), XScreenNumberOfScreen(XtScreen(mgrWidget)), attribList);
    // The choice does not weigh GLX_STEREO: a visual without it is no
    // stereo visual.
    int stereo = 0;
    if (visual != nullptr && (glXGetConfig(XtDisplay(mgrWidget), visual, GLX_STEREO, &stereo) != 0 || !stereo)) {
      XFree(visual);
      visual = nullptr;
    }
    if (visual == nullptr) {
      SoDebugError::post("SoXtGLWidget::setStereoBuffer", "could not create visual");
      replaceAttribute(GLX_STEREO, GLX_USE_GL);
      return;
    }
    glModes |= SO_GLX_STEREO;
  } else {
    replaceAttribute(GLX_STEREO, GLX_USE_GL);
    glModes &= ~SO_GLX_STEREO;
  }
  destroyNormalWindows();
  // When stereo is turned off the visual is still null, and the build chooses one by the changed
  // list.
  buildNormalGLXWidget(visual);
}

void SoXtGLWidget::placeDrawingAreas() {
  // The unmanaged area is resized as well, so that it has the right size when setDoubleBuffer
  // brings it back.
  Widget areas[] = {doubleBufferWidget, singleBufferWidget, overlayWidget};
  for (Widget w : areas) {
    if (w == nullptr) continue;
    XtVaSetValues(w, XmNx, borderSize, XmNy, borderSize, XmNwidth, glxSize[0], XmNheight, glxSize[1], nullptr);
  }
}

// Limits each side first, then the area. With four times the allowed pixels, the factor is
// sqrt(1/4) = 0.5 and both sides are halved; rounding down keeps the product within the limit.
// Zero and negative sides are not raised, so callers must test for them.
SbVec2s SoXtGLWidget::capGlxSize(int width, int height) {
  if (width > maxGlxSide) width = maxGlxSide;
  if (height > maxGlxSide) height = maxGlxSide;
  if (static_cast<long>(width) * height > maxGlxPixels) {
    // Both sides shrink by the same factor.
    const double f = std::sqrt(static_cast<double>(maxGlxPixels) / (static_cast<double>(width) * height));
    width = static_cast<int>(width * f);
    height = static_cast<int>(height * f);
  }
  return SbVec2s(static_cast<short>(width), static_cast<short>(height));
}

// The manager keeps its size and the drawing area gives way: in a manager 304 wide, turning the
// border on leaves 300.
void SoXtGLWidget::setBorder(SbBool flag) {
  if ((flag != 0) == (borderSize != 0)) return;
  borderSize = flag ? 2 : 0;
  if (mgrWidget == nullptr) return;
  SbVec2s mgr = SoXt::getWidgetSize(mgrWidget);
  glxSize = capGlxSize(mgr[0] - 2 * borderSize, mgr[1] - 2 * borderSize);
  placeDrawingAreas();
}

void SoXtGLWidget::setGlxSize(SbVec2s newSize) {
  // Capped before the comparison, so repeating an oversized request changes nothing.
  newSize = capGlxSize(newSize[0], newSize[1]);
  if (newSize == glxSize) return;
  // Stored before the manager is resized, so that the ConfigureNotify that follows finds the size
  // unchanged and does no further work.
  glxSize = newSize;
  if (mgrWidget == nullptr) return;
  SoXt::setWidgetSize(mgrWidget, SbVec2s(static_cast<short>(glxSize[0] + 2 * borderSize),
                                         static_cast<short>(glxSize[1] + 2 * borderSize)));
  placeDrawingAreas();
}

void SoXtGLWidget::mgrStructureNotifyCB(Widget w, XtPointer clientData, XEvent *event, Boolean *) {
  SoXtGLWidget *self = static_cast<SoXtGLWidget *>(clientData);
  int b = self->borderSize;
  if (event->type == MapNotify) {
    SbVec2s mgr = SoXt::getWidgetSize(w);
    int width = mgr[0] - 2 * b, height = mgr[1] - 2 * b;
    // A manager no larger than its borders leaves nothing to draw on, for example 4 wide with a
    // border of 2; the previous size is then kept.
    if (width > 0 && height > 0) {
      self->glxSize = capGlxSize(width, height);
      self->placeDrawingAreas();
    }
    self->raiseOverlay();
  } else if (event->type == ConfigureNotify) {
    int width = event->xconfigure.width - 2 * b, height = event->xconfigure.height - 2 * b;
    const SbVec2s size = capGlxSize(width, height);
    if (width > 0 && height > 0 && size != self->glxSize) {
      self->glxSize = size;
      self->placeDrawingAreas();
    }
  }
}

// Passes events on to processEvent, reducing a run of motion events to its newest. With motions A
// and B, a NoExpose, motion C and a button release queued, only C is delivered and the release
// stays in the queue.
void SoXtGLWidget::eventHandler(Widget, XtPointer clientData, XEvent *event, Boolean *) {
  SoXtGLWidget *self = static_cast<SoXtGLWidget *>(clientData);
  if (event->type != MotionNotify) {
    self->processEvent(&event->xany);
    return;
  }
  // Only the motion (and NoExpose) of this event's own window is
  // compressed; any other event ends the search.
  XEvent latest = *event;
  Display *dpy = event->xany.display;
  // Counts only events already read from the connection, so the peek below cannot block. Peeking
  // first leaves an event that ends the run in place for normal dispatch.
  while (XEventsQueued(dpy, QueuedAlready) > 0) {
    XEvent next;
    XPeekEvent(dpy, &next);
    if (next.xany.window != event->xany.window) break;
    if (next.type == MotionNotify) {
      XNextEvent(dpy, &latest);
    } else if (next.type == NoExpose) {
      XNextEvent(dpy, &next);
    } else {
      break;
    }
  }
  self->processEvent(&latest.xany);
}

void SoXtGLWidget::ginitCB(Widget w, XtPointer clientData, XtPointer) {
  SoXtGLWidget *self = static_cast<SoXtGLWidget *>(clientData);
  Display *dpy = XtDisplay(w);
  // A reference, so the context created below lands directly in the field of the matching area.
  GLXContext &ctx = (w == self->doubleBufferWidget) ? self->ctxDouble : self->ctxSingle;
  bool overlayPlanes = (self->glModes & SO_GLX_OVERLAY) && self->overlayWidget == nullptr;
  if (ctx == nullptr) {
    SbPList *list = SoContextListKeeper::instance().find(dpy);
    XVisualInfo *vi = visualOf(w);
    if (vi == nullptr) return;
    ctx = glXCreateContext(dpy, vi, shareContextFor(dpy), self->directRendering);
    if (ctx == nullptr) {
      SoDebugError::post("SoXtGLWidget::ginitCB", "could not create main context");
      return;
    }
    // Listed before the overlay context is built, so that shareContextFor finds at least this one
    // there.
    list->append(ctx);
    if (overlayPlanes && self->ctxOverlay == nullptr) buildKrvOverlayWindow(w, self);
    int doubleBuffered = 0;
    glXGetConfig(dpy, vi, GLX_DOUBLEBUFFER, &doubleBuffered);
    if (w == self->singleBufferWidget && doubleBuffered) {
      // Single buffering on a double-buffered visual draws into the
      // front buffer.
      if (self->ctxOverlay != nullptr) glXMakeCurrent(dpy, XtWindow(w), self->ctxOverlay);
      glXMakeCurrent(dpy, XtWindow(w), ctx);
      // The draw buffer is part of the context's state, so setting it once at creation is enough.
      glDrawBuffer(GL_FRONT);
    }
  }
  if (overlayPlanes && self->ctxOverlay != nullptr) glXMakeCurrent(dpy, XtWindow(w), self->ctxOverlay);

  self->ctxNormal = ctx;
  // The normal context is made current last, because the GL calls that follow and initGraphic work
  // on it.
  glXMakeCurrent(dpy, XtWindow(w), ctx);
  if (self->glModes & SO_GLX_ZBUFFER) glEnable(GL_DEPTH_TEST);

  if (!(self->glModes & SO_GLX_RGB)) {
    self->colorMap = colormapOf(w);
    // Colour-index mode only. Cells are requested when the colormap differs from the last one
    // served, so further widgets on the same colormap do not request them again.
    if (self->colorMap != normalCellsColormap) {
      XVisualInfo *vi = visualOf(w);
      if (vi != nullptr) allocateCells(dpy, self->colorMap, vi->colormap_size, nullptr);
      normalCellsColormap = self->colorMap;
    }
  }
  self->widgetChanged(w);
  // Makes the first expose report the size even if no resize callback has come.
  self->windowResized = TRUE;
  if (overlayPlanes && self->ctxOverlay != nullptr) self->initOverlayGraphic();
  self->initGraphic();
}

// Creates an overlay context for the normal window itself instead of a separate widget. Each early
// return leaves ctxOverlay null, and ginitCB then goes on without an overlay.
void SoXtGLWidget::buildKrvOverlayWindow(Widget w, SoXtGLWidget *self) {
  Display *dpy = XtDisplay(w);
  // Most screens have no overlay planes; GLX would report the request as
  // an error, so the screen is asked first and a plain no asks nothing.
  if (!screenHasOverlayPlanes(dpy, XScreenNumberOfScreen(XtScreen(w)))) return;
  GLXContext share = shareContextFor(dpy);
  XVisualInfo *vi = visualOf(w);
  if (vi == nullptr) return;
  GLXContext overlay = glXCreateOverlayKRV(dpy, vi, share, True);
  if (overlay == nullptr) return;
  SoContextListKeeper::instance().find(dpy)->append(overlay);
  self->ctxOverlay = overlay;
  self->overlayColorMap = DefaultColormapOfScreen(XtScreen(w));
  if (self->overlayColorMap != overlayPlaneCellsColormap) {
    unsigned long pixels[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    allocateCells(dpy, self->overlayColorMap, 8, pixels);
    setOverlayPixelsKRV(pixels);
    overlayPlaneCellsColormap = self->overlayColorMap;
  }
}

void SoXtGLWidget::overlayGinitCB(Widget w, XtPointer clientData, XtPointer) {
  SoXtGLWidget *self = static_cast<SoXtGLWidget *>(clientData);
  Display *dpy = XtDisplay(w);
  if (self->ctxOverlay == nullptr) {
    XVisualInfo *vi = visualOf(w);
    if (vi == nullptr) return;
    self->ctxOverlay = glXCreateContext(dpy, vi, shareContextFor(dpy), self->directRendering);
    if (self->ctxOverlay == nullptr) return;
    SoContextListKeeper::instance().find(dpy)->append(self->ctxOverlay);
  }
  glXMakeCurrent(dpy, XtWindow(w), self->ctxOverlay);
  self->overlayColorMap = colormapOf(w);
  if (self->overlayColorMap != overlayWidgetCellsColormap) {
    XVisualInfo *vi = visualOf(w);
    // Asks for one cell fewer than the colormap holds, 3 for a map of 4. The request is all or
    // nothing, so asking for the full number would fail if even one entry were taken.
    if (vi != nullptr) allocateCells(dpy, self->overlayColorMap, vi->colormap_size - 1, nullptr);
    overlayWidgetCellsColormap = self->overlayColorMap;
  }
  self->windowResized = TRUE;
  self->initOverlayGraphic();
}

namespace {

// Takes every further Expose of the window off the queue.
void dropQueuedExposes(Widget w) {
  XEvent ev;
  // The check removes a matching event and never waits. One full redraw covers all the exposed
  // pieces, so the remaining events would only repeat it.
  while (XCheckTypedWindowEvent(XtDisplay(w), XtWindow(w), Expose, &ev)) {
  }
}

}  // namespace

void SoXtGLWidget::exposeCB(Widget w, XtPointer clientData, XtPointer) {
  SoXtGLWidget *self = static_cast<SoXtGLWidget *>(clientData);
  dropQueuedExposes(w);
  if (self->windowResized) {
    // The size must reach the subclass before it draws. Several resizes between two exposes are
    // reported once, with the final size.
    self->sizeChanged(self->glxSize);
    self->windowResized = FALSE;
  }
  // Overlay planes without a widget of their own get no expose callback, so they are redrawn from
  // the normal window's.
  if ((self->glModes & SO_GLX_OVERLAY) && self->overlayWidget == nullptr) self->redrawOverlay();
  self->redraw();
}

void SoXtGLWidget::overlayExposeCB(Widget w, XtPointer clientData, XtPointer) {
  SoXtGLWidget *self = static_cast<SoXtGLWidget *>(clientData);
  dropQueuedExposes(w);
  // The flag is shared with exposeCB: whichever area is exposed first reports the size and clears
  // it.
  if (self->windowResized) {
    self->sizeChanged(self->glxSize);
    self->windowResized = FALSE;
  }
  self->redrawOverlay();
}

void SoXtGLWidget::resizeCB(Widget, XtPointer clientData, XtPointer) {
  static_cast<SoXtGLWidget *>(clientData)->windowResized = TRUE;
}

void SoXtGLWidget::redrawOverlay() {}
void SoXtGLWidget::processEvent(XAnyEvent *) {}
void SoXtGLWidget::initGraphic() {}
void SoXtGLWidget::initOverlayGraphic() {}
void SoXtGLWidget::sizeChanged(const SbVec2s &) {}
// Receives the new drawing area once it is ready, or null just before the normal areas are
// destroyed, so overrides must accept null.
void SoXtGLWidget::widgetChanged(Widget) {}

/*
 * Lights the separator under the cursor by rendering its path again straight into the front
 * buffer. GLRender notes the window it draws into, and Xt enter events on the parent widget choose
 * the current widget from that list. handleEvent compares the pick with the node and calls
 * overdraw, which switches the highlight path and has overdrawPath run GLRender again. The path,
 * the window list and the current widget are shared by all nodes, and a window must have been
 * rendered once before a highlight can show in it.
 */
#include "SoLocateHighlightSeparator.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Intrinsic.h>

#include <algorithm>

#include "RenderBudget.h"
#include "SoEmissiveColorElement.h"
#include "SoGLLightModelElement.h"
#include "SoGLRenderAction.h"
#include "SoHandleEventAction.h"
#include "SoLocation2Event.h"
#include "SoMaterialBundle.h"
#include "SoPath.h"
#include "SoPickedPoint.h"
#include "SoState.h"
#include "SoXt.h"

SoType SoLocateHighlightSeparator::classTypeId;
int SoLocateHighlightSeparator::forceHighlight = 0;
int SoLocateHighlightSeparator::disableHighlight = 0;
SbColor SoLocateHighlightSeparator::emissiveColor(0.2f, 0.2f, 0.2f);
SoPath *SoLocateHighlightSeparator::currentHighlightPath = nullptr;
std::vector<std::pair<SoLocateHighlightCB *, void *>> *SoLocateHighlightSeparator::cbList = nullptr;

namespace {

// A GL window that has drawn a highlight separator.
struct WindowEntry {
  Window window;
  Widget widget;
  Widget parent;
  // Cursor events arrive outside a render, so the context is kept to be made current again for an
  // overdraw.
  GLXContext context;
};

// Newest (or most recently drawn, among windows of one parent) first.
std::vector<WindowEntry> windows;
// The GL widget whose window the cursor entered last.
Widget currentWidget = nullptr;

std::vector<WindowEntry>::iterator findWidget(Widget w) {
  return std::find_if(windows.begin(), windows.end(), [w](const WindowEntry &e) { return e.widget == w; });
}

void parentEventCB(Widget parent, XtPointer, XEvent *event, Boolean *) {
  if (event->type == EnterNotify) {
    // The first entry with this parent wins, which is why registerCurrentWindow moves the window
    // drawn last ahead of its siblings.
    for (const WindowEntry &e : windows)
      if (e.parent == parent) {
        currentWidget = e.widget;
        break;
      }
  } else if (event->type == LeaveNotify && event->xcrossing.detail != NotifyInferior &&
             event->xcrossing.mode != NotifyGrab) {
    // Moving into a child window (the GL window itself) is no leave. Nor
    // is a grab of the pointer (a window manager's around a click, another
    // client's): the pointer stays where it is while the grab takes its
    // events, and a click that follows still falls on what it is over.
    // The pointer's next motion in the window tells again what it is over.
    SoLocateHighlightSeparator::leaveCurrentHighlight();
  }
}

void widgetDestroyCB(Widget w, XtPointer, XtPointer) {
  if (currentWidget == w) currentWidget = nullptr;
  auto it = findWidget(w);
  if (it == windows.end()) return;
  XtRemoveEventHandler(it->parent, EnterWindowMask | LeaveWindowMask, False, parentEventCB, nullptr);
  windows.erase(it);
}

}  // namespace

void SoLocateHighlightSeparator::initClass() {
  classTypeId = SoType::createType(VrmlSeparator::getClassTypeId(), "LocateHighlightSeparator", createInstance,
                                   static_cast<short>(nextActionMethodIndex++));
}

SoLocateHighlightSeparator::SoLocateHighlightSeparator() {
  isBuiltIn = FALSE;
  if (cbList == nullptr) cbList = new std::vector<std::pair<SoLocateHighlightCB *, void *>>;
}

SoLocateHighlightSeparator::~SoLocateHighlightSeparator() { delete overdrawAction; }

// Paths are compared by content, not by address, so a node used in two places counts as
// highlighted only at the place that was picked.
SbBool SoLocateHighlightSeparator::isHighlighted(SoAction *action) const {
  return currentHighlightPath != nullptr && *currentHighlightPath == *action->getCurPath();
}

void SoLocateHighlightSeparator::GLRender(SoGLRenderAction *action) {
  SoState *state = action->getState();
  if (overdrawing == 0 && !SoGLLightModelElement::isColorIndex(state)) registerCurrentWindow();
  const GLXDrawable drawable = glXGetCurrentDrawable();
  // disableHighlight wins over forceHighlight. Either way the light shows only in the current
  // widget's window: with two windows on one world, the other draws the node plain.
  bool highlight = disableHighlight == 0 && (forceHighlight != 0 || isHighlighted(action)) &&
                   currentWidget != nullptr && drawable != 0 && drawable == XtWindow(currentWidget);
  if (highlight) state->push();
  GLint depthFunc = GL_LESS;
  glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
  if (highlight) {
    // The override flag is on only while the colour is set, so that materials below this node do
    // not replace it. Notification is off meanwhile, as this passing change in the middle of a
    // render is no edit of the scene.
    SbBool notifyWas = enableNotify(FALSE);
    SbBool overrideWas = isOverride();
    setOverride(TRUE);
    SoEmissiveColorElement::set(state, this, 1, &emissiveColor);
    setOverride(overrideWas);
    enableNotify(notifyWas);
    SoMaterialBundle bundle(action);
    bundle.reallySend(0, FALSE);
  }
  // An overdraw repeats geometry whose depths are already in the buffer: a fragment at 0.4 over a
  // stored 0.4 fails GL_LESS and would leave the old colour, but passes GL_LEQUAL.
  glDepthFunc(overdrawing != 0 || highlight ? GL_LEQUAL : GL_LESS);
  VrmlSeparator::GLRender(action);
  glFlush();
  glDepthFunc(static_cast<GLenum>(depthFunc));
  if (highlight) state->pop();
}

void SoLocateHighlightSeparator::handleEvent(SoHandleEventAction *action) {
  const SoEvent *event = action->getEvent();
  if (currentWidget != nullptr && event != nullptr && event->isOfType(SoLocation2Event::getClassTypeId())) {
    const SoPickedPoint *pp = action->getPickedPoint();
    bool under = false;
    if (pp != nullptr && pp->getPath()->containsPath(action->getCurPath())) {
      const SoPath *picked = pp->getPath();
      // The search runs from the tail up, so the innermost highlight separator takes the cursor.
      // With A around B and a shape in B picked, the loop meets B first: under is true for B and
      // false for A, although the pick lies below both.
      for (int i = 0; i < picked->getLength(); i++) {
        SoNode *n = picked->getNodeFromTail(i);
        if (n->isOfType(SoLocateHighlightSeparator::getClassTypeId())) {
          under = n == this;
          break;
        }
      }
    }
    if (isHighlighted(action)) {
      if (under)
        action->setHandled();
      else
        overdraw(action, FALSE);
    } else if (under) {
      overdraw(action, TRUE);
    }
  }
  if (action->getGrabber() != this) VrmlSeparator::handleEvent(action);
}

void SoLocateHighlightSeparator::windowLeave(SoHandleEventAction *action) { overdraw(action, FALSE); }

void SoLocateHighlightSeparator::registerCurrentWindow() {
  const GLXDrawable drawable = glXGetCurrentDrawable();
  if (drawable == 0) return;
  auto it =
      std::find_if(windows.begin(), windows.end(), [drawable](const WindowEntry &e) { return e.window == drawable; });
  if (it == windows.end()) {
    Display *dpy = SoXt::getDisplay();
    Widget widget = dpy != nullptr ? XtWindowToWidget(dpy, drawable) : nullptr;
    // A window of no widget (drawn outside the toolkit) has no enter and
    // leave to follow.
    if (widget == nullptr) return;
    Widget parent = XtParent(widget);
    currentWidget = widget;
    windows.insert(windows.begin(), WindowEntry{drawable, widget, parent, glXGetCurrentContext()});
    if (parent != nullptr) XtAddEventHandler(parent, EnterWindowMask | LeaveWindowMask, False, parentEventCB, nullptr);
    XtAddCallback(widget, XtNdestroyCallback, widgetDestroyCB, nullptr);
    return;
  }
  if (it != windows.begin()) {
    // The parent's enter event is to find the window drawn last.
    const Widget parent = it->parent;
    // Only the order among siblings matters. With A and C under parent P and B under Q, listed A,
    // B, C, a render into C gives C, A, B, while a render into B moves nothing, since no entry
    // before it has parent Q.
    if (std::any_of(windows.begin(), it, [parent](const WindowEntry &e) { return e.parent == parent; })) {
      const WindowEntry entry = *it;
      windows.erase(it);
      windows.insert(windows.begin(), entry);
      it = windows.begin();
    }
  }
  if (currentWidget == nullptr) currentWidget = it->widget;
}

void SoLocateHighlightSeparator::leaveCurrentHighlight() {
  if (currentHighlightPath == nullptr) return;
  SoNode *tail = currentHighlightPath->getTail();
  if (tail->isOfType(getClassTypeId())) static_cast<SoLocateHighlightSeparator *>(tail)->windowLeave(nullptr);
}

void SoLocateHighlightSeparator::overdraw(SoHandleEventAction *action, SbBool on) {
  if (currentWidget == nullptr || windows.empty()) return;
  // The old highlight is painted out by its own node first. That also leaves currentHighlightPath
  // null, so storing the new path below loses no reference.
  if (on && currentHighlightPath != nullptr) {
    SoNode *tail = currentHighlightPath->getTail();
    if (tail->isOfType(getClassTypeId()))
      static_cast<SoLocateHighlightSeparator *>(tail)->overdraw(action, FALSE);
    else
      turnOffCurrentHighlight();
  }
  SoPath *path;
  if (on) {
    // Two references are taken: one for currentHighlightPath, which outlives this call, and one
    // for the local path, dropped at the end. When switching off, the local path takes over the
    // first, so the same unref releases it.
    currentHighlightPath = action->getCurPath()->copy();
    currentHighlightPath->ref();
    path = currentHighlightPath;
    path->ref();
  } else {
    path = currentHighlightPath;
    // Cleared before the drawing, so that isHighlighted fails in GLRender and the plain colours
    // cover the lit ones.
    currentHighlightPath = nullptr;
    if (path == nullptr) return;
  }
  if (overdrawAction == nullptr)
    overdrawAction = new SoGLRenderAction(action != nullptr ? action->getViewportRegion() : SbViewportRegion());
  else if (action != nullptr)
    overdrawAction->setViewportRegion(action->getViewportRegion());
  overdrawPath(this, path);
  path->unref();
}

void SoLocateHighlightSeparator::overdrawPath(SoLocateHighlightSeparator *node, SoPath *path) {
  if (windows.empty()) return;
  // This keeps the lookup below valid: a current widget that is not in the list gives way to the
  // front entry.
  if (currentWidget == nullptr || findWidget(currentWidget) == windows.end()) currentWidget = windows.front().widget;
  const WindowEntry &entry = *findWidget(currentWidget);
  const Window window = XtWindow(currentWidget);
  if (window == 0) return;
  if (glXGetCurrentContext() != entry.context || glXGetCurrentDrawable() != window) {
    Display *dpy = SoXt::getDisplay();
    if (dpy == nullptr) return;
    glXMakeCurrent(dpy, window, entry.context);
  }
  GLint drawBuffer = GL_BACK;
  glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
  // Drawing to the front buffer shows the change without a buffer swap. The former draw buffer is
  // put back afterwards, so later renders go where they went before.
  if (drawBuffer != GL_FRONT) glDrawBuffer(GL_FRONT);
  if (node->overdrawAction == nullptr) node->overdrawAction = new SoGLRenderAction(SbViewportRegion());
  node->overdrawing = 1;
  // The highlight draws its part of the world again: under the same time
  // budget as a render of the world.
  RenderBudget::start();
  node->overdrawAction->setAbortCallback(RenderBudget::abortCB, nullptr);
  node->overdrawAction->apply(path);
  node->overdrawAction->setAbortCallback(nullptr, nullptr);
  node->overdrawing = 0;
  glFlush();
  if (drawBuffer != GL_FRONT) glDrawBuffer(static_cast<GLenum>(drawBuffer));
  if (cbList != nullptr) {
    // The loop runs over a copy, because a callback that adds or removes callbacks would
    // invalidate iterators into the live list.
    auto callbacks = *cbList;
    for (auto &cb : callbacks) cb.first(cb.second, node);
  }
}

void SoLocateHighlightSeparator::turnOffCurrentHighlight() {
  if (currentHighlightPath == nullptr) return;
  // Nothing is drawn here; the tail only announces a change. It is reached before the unref, which
  // may delete the path.
  currentHighlightPath->getTail()->startNotify();
  currentHighlightPath->unref();
  currentHighlightPath = nullptr;
}

void SoLocateHighlightSeparator::redrawCurrentHighlight() {
  if (currentHighlightPath == nullptr || windows.empty()) return;
  SoNode *tail = currentHighlightPath->getTail();
  if (!tail->isOfType(getClassTypeId())) return;
  // The path stays current, so GLRender finds the node highlighted and paints it lit again.
  overdrawPath(static_cast<SoLocateHighlightSeparator *>(tail), currentHighlightPath);
}

void SoLocateHighlightSeparator::addPostOverdrawCB(SoLocateHighlightCB *cb, void *data) {
  if (cbList == nullptr) cbList = new std::vector<std::pair<SoLocateHighlightCB *, void *>>;
  if (cb != nullptr) cbList->emplace_back(cb, data);
}

void SoLocateHighlightSeparator::removePostOverdrawCB(SoLocateHighlightCB *cb, void *data) {
  if (cbList == nullptr) return;
  // Only the first matching pair goes, so a callback added twice with the same data is still
  // called once per overdraw after one removal.
  for (auto it = cbList->begin(); it != cbList->end(); ++it)
    if (it->first == cb && it->second == data) {
      cbList->erase(it);
      return;
    }
}

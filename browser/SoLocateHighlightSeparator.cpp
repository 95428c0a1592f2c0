/*
 * Marks the separator under the pointer by drawing it again, with an emissive color, straight into
 * the front buffer. On pointer motion handleEvent decides whether the highlight changes, overdraw
 * updates the remembered path, and overdrawPath renders that path through GLRender, which also
 * colors it in ordinary renders. The path, window, context and callback list are static, so all
 * instances share one current highlight. An ordinary GLRender has to record a window first; until
 * then motion and overdraw change nothing.
 */
#include "SoLocateHighlightSeparator.h"

#include <GL/gl.h>
#include <GL/glx.h>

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
// Holds one reference while set; null means that no path is highlighted.
SoPath *SoLocateHighlightSeparator::currentHighlightPath = nullptr;
std::vector<std::pair<SoLocateHighlightCB *, void *>> *SoLocateHighlightSeparator::cbList = nullptr;
unsigned long SoLocateHighlightSeparator::currentWindow = 0;
void *SoLocateHighlightSeparator::currentContext = nullptr;

void SoLocateHighlightSeparator::initClass() {
  classTypeId = SoType::createType(VrmlSeparator::getClassTypeId(), "LocateHighlightSeparator",
                                   createInstance, static_cast<short>(nextActionMethodIndex++));
}

SoLocateHighlightSeparator::SoLocateHighlightSeparator() {
  isBuiltIn = FALSE;
  if (cbList == nullptr) cbList = new std::vector<std::pair<SoLocateHighlightCB *, void *>>;
}

SoLocateHighlightSeparator::~SoLocateHighlightSeparator() { delete overdrawAction; }

SbBool SoLocateHighlightSeparator::isHighlighted(SoAction *action) const {
  // Compares whole paths, not nodes, so a separator shared by two parents lights up only along the
  // path that was picked.
  return currentHighlightPath != nullptr && *currentHighlightPath == *action->getCurPath();
}

void SoLocateHighlightSeparator::GLRender(SoGLRenderAction *action) {
  SoState *state = action->getState();
  GLXDrawable drawable = glXGetCurrentDrawable();
  // The window drawn in last is where a change of highlight is drawn.
  if (overdrawing == 0 && !SoGLLightModelElement::isColorIndex(state) && drawable != 0) {
    currentWindow = drawable;
    currentContext = glXGetCurrentContext();
  }
  // disableHighlight wins over forceHighlight, and a drawable other than the recorded one gets no
  // highlight.
  bool highlight = disableHighlight == 0 && (forceHighlight != 0 || isHighlighted(action)) &&
                   currentWindow != 0 && drawable == currentWindow;
  // Keeps the emissive color from leaking to later siblings; the pop at the end tests the same
  // flag.
  if (highlight) state->push();
  GLint depthFunc = GL_LESS;
  glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
  if (highlight) {
    // The override flag is raised just for the set call and then put back, with notification off
    // so that this does not count as a scene change.
    SbBool notifyWas = enableNotify(FALSE);
    SbBool overrideWas = isOverride();
    setOverride(TRUE);
    SoEmissiveColorElement::set(state, this, 1, &emissiveColor);
    setOverride(overrideWas);
    enableNotify(notifyWas);
    SoMaterialBundle bundle(action);
    bundle.reallySend(0, FALSE);
  }
  // An overdraw repeats geometry whose depth is already in the buffer. GL_LESS would reject those
  // equal depths, so GL_LEQUAL is needed, also when the plain look is being restored.
  glDepthFunc(overdrawing != 0 || highlight ? GL_LEQUAL : GL_LESS);
  VrmlSeparator::GLRender(action);
  glFlush();
  glDepthFunc(static_cast<GLenum>(depthFunc));
  if (highlight) state->pop();
}

void SoLocateHighlightSeparator::handleEvent(SoHandleEventAction *action) {
  const SoEvent *event = action->getEvent();
  if (currentWindow != 0 && event != nullptr && event->isOfType(SoLocation2Event::getClassTypeId())) {
    const SoPickedPoint *pp = action->getPickedPoint();
    bool under = false;
    if (pp != nullptr && pp->getPath()->containsPath(action->getCurPath())) {
      const SoPath *picked = pp->getPath();
      // Walks up from the picked tail and stops at the first separator of this class, so the
      // innermost wins. With B nested in A and a pick below B, under is true for B and false for
      // A.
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
  // While this node is itself the grabber, the event is not passed on to the base class.
  if (action->getGrabber() != this) VrmlSeparator::handleEvent(action);
}

void SoLocateHighlightSeparator::windowLeave(SoHandleEventAction *action) { overdraw(action, FALSE); }

void SoLocateHighlightSeparator::overdraw(SoHandleEventAction *action, SbBool on) {
  if (currentWindow == 0) return;
  // Puts out the old highlight first. The nested call passes FALSE, so it cannot recurse again.
  if (on && currentHighlightPath != nullptr) {
    SoNode *tail = currentHighlightPath->getTail();
    if (tail->isOfType(getClassTypeId()))
      static_cast<SoLocateHighlightSeparator *>(tail)->overdraw(action, FALSE);
    else
      turnOffCurrentHighlight();
  }
  SoPath *path;
  if (on) {
    currentHighlightPath = action->getCurPath()->copy();
    // One reference belongs to the static pointer and the next to this call, so the path outlives
    // a callback that drops the highlight.
    currentHighlightPath->ref();
    path = currentHighlightPath;
    path->ref();
  } else {
    path = currentHighlightPath;
    // Cleared before drawing, so that isHighlighted fails and the path is drawn plain. The static
    // pointer's reference passes to the local one and is released at the end.
    currentHighlightPath = nullptr;
    if (path == nullptr) return;
  }
  if (overdrawAction == nullptr)
    overdrawAction = new SoGLRenderAction(action->getViewportRegion());
  else
    overdrawAction->setViewportRegion(action->getViewportRegion());
  overdrawPath(this, path);
  path->unref();
}

void SoLocateHighlightSeparator::overdrawPath(SoLocateHighlightSeparator *node, SoPath *path) {
  if (currentWindow == 0) return;
  if (glXGetCurrentContext() != static_cast<GLXContext>(currentContext) ||
      glXGetCurrentDrawable() != currentWindow) {
    Display *dpy = SoXt::getDisplay();
    if (dpy == nullptr) return;
    glXMakeCurrent(dpy, currentWindow, static_cast<GLXContext>(currentContext));
  }
  GLint drawBuffer = GL_BACK;
  glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
  if (drawBuffer != GL_FRONT) glDrawBuffer(GL_FRONT);
  if (node->overdrawAction == nullptr) node->overdrawAction = new SoGLRenderAction(SbViewportRegion());
  // Tells GLRender to leave the recorded window alone and to accept equal depths.
  node->overdrawing = 1;
  node->overdrawAction->apply(path);
  node->overdrawing = 0;
  glFlush();
  if (drawBuffer != GL_FRONT) glDrawBuffer(static_cast<GLenum>(drawBuffer));
  if (cbList != nullptr) {
    // Iterates over a copy, since a callback may add or remove entries.
    auto callbacks = *cbList;
    for (auto &cb : callbacks) cb.first(cb.second, node);
  }
}

void SoLocateHighlightSeparator::turnOffCurrentHighlight() {
  if (currentHighlightPath == nullptr) return;
  // Draws nothing here; the notification from the tail lets whoever watches the scene redraw it.
  currentHighlightPath->getTail()->startNotify();
  currentHighlightPath->unref();
  currentHighlightPath = nullptr;
}

void SoLocateHighlightSeparator::redrawCurrentHighlight() {
  if (currentHighlightPath == nullptr) return;
  SoNode *tail = currentHighlightPath->getTail();
  if (!tail->isOfType(getClassTypeId())) return;
  overdrawPath(static_cast<SoLocateHighlightSeparator *>(tail), currentHighlightPath);
}

void SoLocateHighlightSeparator::addPostOverdrawCB(SoLocateHighlightCB *cb, void *data) {
  if (cbList == nullptr) cbList = new std::vector<std::pair<SoLocateHighlightCB *, void *>>;
  if (cb != nullptr) cbList->emplace_back(cb, data);
}

// Both function and data must match. One entry goes per call, so a pair added twice must be
// removed twice.
void SoLocateHighlightSeparator::removePostOverdrawCB(SoLocateHighlightCB *cb, void *data) {
  if (cbList == nullptr) return;
  for (auto it = cbList->begin(); it != cbList->end(); ++it)
    if (it->first == cb && it->second == data) {
      cbList->erase(it);
      return;
    }
}

/*
 * Joins a scene, the actions that draw it and feed it events, and a node sensor. A change below
 * the scene schedules the sensor, whose callback reaches redraw and so the window's render
 * callback; nothing here calls render by itself. The sensor is attached only when there are both a
 * scene and a render callback, and activate, setSceneGraph and setRenderCallback keep to that. The
 * render action's viewport region answers the size and origin queries, and changes to it go to
 * both actions through giveRegion.
 */
#include "SoSceneManager.h"

#include <GL/gl.h>

#include "SoGLRenderAction.h"
#include "SoHandleEventAction.h"
#include "SoNode.h"
#include "SoNodeSensor.h"

SoSceneManager::SoSceneManager(int suppressInitialSends)
    : renderCB(nullptr),
      renderCBData(nullptr),
      ownsRenderAction(TRUE),
      ownsHandleEventAction(TRUE),
      renderAction(new SoGLRenderAction(SbViewportRegion(1, 1), suppressInitialSends)),
      handleEventAction(new SoHandleEventAction(SbViewportRegion(1, 1))),
      scene(nullptr),
      sceneSensor(new SoNodeSensor),
      active(FALSE),
      hasDepthBuffer(FALSE),
      bkgColor(0.0f, 0.0f, 0.0f),
      bkgIndex(0),
      needToSetupGL(TRUE),
      rgbMode(TRUE) {
  sceneSensor->setData(this);
  setRedrawPriority(getDefaultRedrawPriority());
}

SoSceneManager::~SoSceneManager() {
  // A grabbing node of the scene hears of the end of its grab while it
  // still lives.
  if (handleEventAction != nullptr && handleEventAction->getGrabber() != nullptr) handleEventAction->releaseGrabber();
  if (ownsRenderAction) delete renderAction;
  if (ownsHandleEventAction) delete handleEventAction;
  // setSceneGraph below looks at handleEventAction for a grabber, so the pointer must be NULL once
  // the action is deleted. That call also detaches the sensor and drops the scene reference, which
  // is why sceneSensor is deleted last.
  renderAction = nullptr;
  handleEventAction = nullptr;
  setSceneGraph(nullptr);
  delete sceneSensor;
}

void SoSceneManager::attachSensor() {
  if (sceneSensor->getAttachedNode() != nullptr) return;
  sceneSensor->setFunction(sceneSensorCallback);
  sceneSensor->attach(scene);
}

void SoSceneManager::detachSensor() {
  sceneSensor->detach();
  // With the function gone, a redraw asked for through scheduleRedraw does not reach the render
  // callback while the sensor is detached.
  sceneSensor->setFunction(nullptr);
}

void SoSceneManager::render(int clearWindow, int clearZbuffer, int noDepthBuffer) {
  // Asking for the depth bits needs a current GL context, so it waits for the first render instead
  // of happening in the constructor.
  if (needToSetupGL) {
    if (noDepthBuffer) {
      hasDepthBuffer = FALSE;
    } else {
      GLint depthBits = 0;
      glGetIntegerv(GL_DEPTH_BITS, &depthBits);
      hasDepthBuffer = depthBits != 0;
      // GL_LEQUAL lets a later fragment at the same depth replace the earlier one, which GL's
      // default GL_LESS would reject.
      if (hasDepthBuffer) glDepthFunc(GL_LEQUAL);
    }
    needToSetupGL = FALSE;
  }

  const SbViewportRegion &region = renderAction->getViewportRegion();
  const SbVec2s &origin = region.getViewportOriginPixels();
  const SbVec2s &size = region.getViewportSizePixels();
  glViewport(origin[0], origin[1], size[0], size[1]);

  if (clearWindow)
    clearWith(clearZbuffer);
  else if (hasDepthBuffer && clearZbuffer)
    glClear(GL_DEPTH_BUFFER_BIT);

  // Without a scene the window is still cleared. Drawing may itself change nodes and schedule the
  // sensor; the unschedule that follows keeps render from causing another redraw, and also cancels
  // one that was waiting before.
  if (scene != nullptr) renderAction->apply(scene);

  // Changes made while rendering are already drawn.
  sceneSensor->unschedule();
}

void SoSceneManager::clearWith(int clearDepth) {
  if (rgbMode)
    glClearColor(bkgColor[0], bkgColor[1], bkgColor[2], 0.0f);
  else
    glClearIndex(static_cast<GLfloat>(bkgIndex));
  glClear(hasDepthBuffer && clearDepth ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT);
}

int SoSceneManager::processEvent(const SoEvent *event) {
  if (scene == nullptr || handleEventAction == nullptr) return FALSE;
  handleEventAction->setEvent(event);
  handleEventAction->apply(scene);
  return handleEventAction->isHandled();
}

void SoSceneManager::setSceneGraph(SoNode *newScene) {
  // deactivate clears active, so the old value is kept to decide whether the sensor is attached
  // again, this time to the new scene.
  const int wasActive = active;
  deactivate();
  if (newScene != scene && handleEventAction != nullptr && handleEventAction->getGrabber() != nullptr)
    handleEventAction->releaseGrabber();
  // ref comes before unref: when newScene is the current scene and the manager holds its last
  // reference, the other order would delete it.
  if (newScene != nullptr) newScene->ref();
  if (scene != nullptr) scene->unref();
  scene = newScene;
  if (wasActive) activate();
}

void SoSceneManager::activate() {
  // active becomes TRUE even when nothing can be attached yet; a later setRenderCallback or
  // setSceneGraph then attaches the sensor.
  if (renderCB != nullptr && scene != nullptr) attachSensor();
  active = TRUE;
}

void SoSceneManager::deactivate() {
  detachSensor();
  active = FALSE;
}

void SoSceneManager::reinitialize() {
  needToSetupGL = TRUE;
  renderAction->invalidateState();
}

void SoSceneManager::giveRegion(const SbViewportRegion &region) {
  if (renderAction != nullptr) renderAction->setViewportRegion(region);
  if (handleEventAction != nullptr) handleEventAction->setViewportRegion(region);
}

void SoSceneManager::setWindowSize(const SbVec2s &newSize) {
  // The getter gives a const reference, so a copy is edited and then handed to both actions.
  SbViewportRegion region = renderAction->getViewportRegion();
  region.setWindowSize(newSize);
  giveRegion(region);
}

const SbVec2s &SoSceneManager::getWindowSize() const { return renderAction->getViewportRegion().getWindowSize(); }

void SoSceneManager::setSize(const SbVec2s &newSize) {
  SbViewportRegion region = renderAction->getViewportRegion();
  region.setViewportPixels(region.getViewportOriginPixels(), newSize);
  giveRegion(region);
}

const SbVec2s &SoSceneManager::getSize() const { return renderAction->getViewportRegion().getViewportSizePixels(); }

void SoSceneManager::setOrigin(const SbVec2s &newOrigin) {
  SbViewportRegion region = renderAction->getViewportRegion();
  region.setViewportPixels(newOrigin, region.getViewportSizePixels());
  giveRegion(region);
}

const SbVec2s &SoSceneManager::getOrigin() const { return renderAction->getViewportRegion().getViewportOriginPixels(); }

void SoSceneManager::setViewportRegion(const SbViewportRegion &newRegion) { giveRegion(newRegion); }

const SbViewportRegion &SoSceneManager::getViewportRegion() const { return renderAction->getViewportRegion(); }

void SoSceneManager::setBackgroundColor(const SbColor &c) {
  bkgColor = c;
  if (rgbMode) scheduleRedraw();
}

SbBool SoSceneManager::isRedrawScheduled() const { return sceneSensor->isScheduled(); }

void SoSceneManager::unscheduleRedraw() { sceneSensor->unschedule(); }

void SoSceneManager::setBackgroundIndex(int index) {
  bkgIndex = index;
  if (!rgbMode) scheduleRedraw();
}

void SoSceneManager::setAntialiasing(int smoothing, int numPasses) {
  renderAction->setSmoothing(smoothing);
  renderAction->setNumPasses(numPasses);
  if (numPasses > 1)
    renderAction->setPassCallback(antialiasingCallback, this);
  else
    renderAction->setPassCallback(nullptr, nullptr);
}

void SoSceneManager::getAntialiasing(int &smoothing, int &numPasses) const {
  smoothing = renderAction->isSmoothing();
  numPasses = renderAction->getNumPasses();
}

void SoSceneManager::setGLRenderAction(SoGLRenderAction *ra) {
  if (ra == nullptr || ra == renderAction) return;
  // The region is read from the old action, so this has to precede the delete.
  ra->setViewportRegion(renderAction->getViewportRegion());
  if (ownsRenderAction) delete renderAction;
  ownsRenderAction = FALSE;
  renderAction = ra;
}

// NULL is accepted here, unlike for the render action: processEvent then returns FALSE and
// giveRegion passes the action over.
void SoSceneManager::setHandleEventAction(SoHandleEventAction *hea) {
  if (hea == handleEventAction) return;
  if (hea != nullptr && handleEventAction != nullptr) hea->setViewportRegion(handleEventAction->getViewportRegion());
  if (ownsHandleEventAction) delete handleEventAction;
  ownsHandleEventAction = FALSE;
  handleEventAction = hea;
}

void SoSceneManager::setRenderCallback(RenderCB *f, void *userData) {
  renderCB = f;
  renderCBData = userData;
  if (f == nullptr)
    detachSensor();
  else if (active && scene != nullptr)
    attachSensor();
}

void SoSceneManager::setRedrawPriority(unsigned long priority) {
  sceneSensor->setPriority(static_cast<uint32_t>(priority));
}

unsigned long SoSceneManager::getRedrawPriority() const { return sceneSensor->getPriority(); }

void SoSceneManager::scheduleRedraw() { sceneSensor->schedule(); }

void SoSceneManager::redraw() {
  if (renderCB != nullptr) renderCB(renderCBData, this);
}

void SoSceneManager::sceneSensorCallback(void *data, SoSensor *) { static_cast<SoSceneManager *>(data)->redraw(); }

void SoSceneManager::antialiasingCallback(void *data) {
  SoSceneManager *mgr = static_cast<SoSceneManager *>(data);
  if (mgr->rgbMode)
    glClearColor(mgr->bkgColor[0], mgr->bkgColor[1], mgr->bkgColor[2], 0.0f);
  else
    glClearIndex(static_cast<GLfloat>(mgr->bkgIndex));
  // A new pass draws the scene over again, so depth must restart too. hasDepthBuffer is not
  // consulted, as GL ignores the depth bit when there is no depth buffer.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

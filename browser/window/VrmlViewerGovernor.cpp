// The frame-rate governor: two callback nodes around the world time every
// GL render; while the user moves, slow worlds are degraded (coarser LODs or
// no textures) and arriving inlines are held back until the motion ends.
// A new world's second frame is drawn straight into the front buffer.
#include <GL/gl.h>

#include <time.h>

#include "SoGLRenderAction.h"
#include "SoIdleSensor.h"
#include "SoXtViewer.h"
#include "VrmlLOD.h"
#include "VrmlTexture2.h"
#include "VrmlViewer.h"
#include "WWWInline.h"

int VrmlViewer::isMoving = 0;
int VrmlViewer::timesRendered = -1;
uint32_t VrmlViewer::statsStartTime = 0;
uint32_t VrmlViewer::frameStartTime = 0;
float VrmlViewer::lastFrameDur = 0.0f;
float VrmlViewer::allowedFrameDur = 0.125f;
float VrmlViewer::stress = 1.0f;
float VrmlViewer::stressMax = 10000.0f;
int VrmlViewer::savedBufferMode = GL_BACK;
int VrmlViewer::canDoWireframeTest = 1;
int VrmlViewer::displayStats = 0;

uint32_t VrmlViewer::getTimeTicks() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const uint64_t micro = static_cast<uint64_t>(now.tv_sec) * 1000000u + static_cast<uint64_t>(now.tv_nsec) / 1000u;
  return static_cast<uint32_t>(micro >> 14);
}

void VrmlViewer::setTexturing(int on) {
  VrmlTexture2::doRenderTraversal = on;
  if (currentViewer != nullptr) currentViewer->scheduleRedraw();
}

void VrmlViewer::startTimerCB(void *window, SoAction *action) {
  if (!action->isOfType(SoGLRenderAction::getClassTypeId())) return;
  VrmlViewer *w = static_cast<VrmlViewer *>(window);
  canDoWireframeTest = 1;
  const uint32_t previous = frameStartTime;
  frameStartTime = getTimeTicks();

  if (isMoving && timesRendered >= 0 && w->preferences.degradeDuringMoves) {
    const float r = ticksToSeconds(previous, frameStartTime) / allowedFrameDur;
    if (r > 2.0f)
      stress *= 2.0f;
    else if (r > 1.0f)
      stress *= r;
    if (stress > stressMax) stress = stressMax;
  } else if (!isMoving) {
    stress = 1.0f;
  } else if (!(lastFrameDur > allowedFrameDur)) {
    stress = 1.0f;
  }
  VrmlLOD::stressFactor = 1.0f / stress;

  if (w->degradeLevel == 1 && currentViewer != nullptr)
    currentViewer->setDrawStyle(SoXtViewer::MOVE_STYLE, SoXtViewer::STYLE_WIREFRAME);
  timesRendered++;

  if (w->renderInFrontCountdown == 2) {
    GLint buffer = GL_BACK;
    glGetIntegerv(GL_DRAW_BUFFER, &buffer);
    savedBufferMode = buffer;
    if (buffer != GL_FRONT) {
      glFlush();
      glDrawBuffer(GL_FRONT);
      SbColor c(0.0f, 0.0f, 0.0f);
      if (currentViewer != nullptr) c = currentViewer->getBackgroundColor();
      glClearColor(c[0], c[1], c[2], 0.0f);
      glClear(GL_COLOR_BUFFER_BIT);
    }
  }
}

void VrmlViewer::finishedTimerCB(void *window, SoAction *action) {
  if (!action->isOfType(SoGLRenderAction::getClassTypeId())) return;
  VrmlViewer *w = static_cast<VrmlViewer *>(window);
  lastFrameDur = ticksToSeconds(frameStartTime, getTimeTicks());
  static_cast<SoGLRenderAction *>(action)->setAbortCallback(nullptr, nullptr);
  if (w->renderInFrontCountdown > 0) {
    if (w->renderInFrontCountdown == 2) {
      glFlush();
      glDrawBuffer(static_cast<GLenum>(savedBufferMode));
    } else if (w->renderInFrontCountdown == 1) {
      w->resetFetchMessageSensor->schedule();
      // The wireframe timing test would be requested here for a world
      // with neither LODs nor textures.
    }
    w->renderInFrontCountdown--;
  }
}

void VrmlViewer::startMotionCB(void *window, SoXtViewer *) {
  VrmlViewer *w = static_cast<VrmlViewer *>(window);
  timesRendered = -1;
  isMoving = 1;
  w->savedTexturing = VrmlTexture2::doRenderTraversal;
  if (!w->preferences.degradeDuringMoves) return;
  WWWInline::deferAddingDataToScene(TRUE);
  VrmlLOD::isDegrading = 1;
  if (!(lastFrameDur > allowedFrameDur)) return;
  if (w->hasLOD) {
    w->degradeLevel = 3;
    stress = lastFrameDur / allowedFrameDur;
    if (stress > stressMax) stress = stressMax;
    VrmlLOD::stressFactor = 1.0f / stress;
  } else if (w->hasTextures) {
    w->degradeLevel = 2;
    w->setTexturing(FALSE);
  } else if (w->wireframeIsFaster) {
    w->degradeLevel = 1;
  }
}

void VrmlViewer::finishedMotionCB(void *window, SoXtViewer *) {
  VrmlViewer *w = static_cast<VrmlViewer *>(window);
  timesRendered = -1;
  isMoving = 0;
  canDoWireframeTest = 0;
  const bool waiting = WWWInline::getNumDeferred() > 0;
  WWWInline::deferAddingDataToScene(FALSE);
  if (waiting) w->enableAnchorPicking(w->pickingGraph());
  w->degradeLevel = 0;
  VrmlLOD::isDegrading = 0;
  if (stress > 1.0f) {
    stress = 1.0f;
    VrmlLOD::stressFactor = 1.0f;
  }
  w->setTexturing(w->savedTexturing);
  if (currentViewer != nullptr) {
    currentViewer->setDrawStyle(SoXtViewer::MOVE_STYLE, SoXtViewer::STYLE_SAME_AS_STILL);
    currentViewer->scheduleRedraw();
  }
}

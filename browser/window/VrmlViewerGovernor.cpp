// The window's names for its frame-rate governor (FrameGovernor), kept for
// callers: the callbacks it hands the render and the viewers, and the
// governor's shared timing.
#include "FrameGovernor.h"
#include "VrmlViewer.h"

int &VrmlViewer::isMoving = FrameGovernor::timing.isMoving;
int &VrmlViewer::timesRendered = FrameGovernor::timing.timesRendered;
uint32_t &VrmlViewer::statsStartTime = FrameGovernor::timing.statsStartTime;
uint32_t &VrmlViewer::frameStartTime = FrameGovernor::timing.frameStartTime;
float &VrmlViewer::lastFrameDur = FrameGovernor::timing.lastFrameDur;
float &VrmlViewer::allowedFrameDur = FrameGovernor::timing.allowedFrameDur;
float &VrmlViewer::stress = FrameGovernor::timing.stress;
float &VrmlViewer::stressMax = FrameGovernor::timing.stressMax;
int &VrmlViewer::savedBufferMode = FrameGovernor::timing.savedBufferMode;
int &VrmlViewer::canDoWireframeTest = FrameGovernor::timing.canDoWireframeTest;
int &VrmlViewer::wireframeTestWasAborted = FrameGovernor::timing.wireframeTestWasAborted;

void VrmlViewer::startTimerCB(void *window, SoAction *action) {
  static_cast<VrmlViewer *>(window)->governor.startRender(action);
}
void VrmlViewer::finishedTimerCB(void *window, SoAction *action) {
  static_cast<VrmlViewer *>(window)->governor.finishRender(action);
}
void VrmlViewer::startMotionCB(void *window, SoXtViewer *) {
  static_cast<VrmlViewer *>(window)->governor.startMotion();
}
void VrmlViewer::finishedMotionCB(void *window, SoXtViewer *) {
  static_cast<VrmlViewer *>(window)->governor.finishMotion();
}
void VrmlViewer::doWireframeTest(void *window, SoSensor *) {
  static_cast<VrmlViewer *>(window)->governor.runWireframeTest();
}
int VrmlViewer::wireTestAbortCB(void *action) { return FrameGovernor::wireTestAbortCB(action); }
uint32_t VrmlViewer::getTimeTicks() { return FrameGovernor::getTimeTicks(); }

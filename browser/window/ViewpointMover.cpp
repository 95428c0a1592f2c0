/*
 * Takes the shown viewer to the camera that VistaPoints has chosen. saveView has to run before the
 * choice, since choosing writes the restored values into the world's own camera; moveToChosen then
 * animates from the copy saved. Both ways of giving a camera end in follow, which tells
 * VistaPoints when the viewer shows another camera instead.
 */
#include "ViewpointMover.h"

#include "Preferences.h"
#include "SoCamera.h"
#include "SoXtViewer.h"
#include "VistaPoints.h"

ViewpointMover::ViewpointMover(VistaPoints &p, const Preferences &prefs) : points(p), preferences(prefs) {}

ViewpointMover::~ViewpointMover() {
  if (savedCamera != nullptr) savedCamera->unref();
}

void ViewpointMover::setViewers(WalkViewerClass *w, ExaminerViewerClass *e) {
  walk = w;
  examiner = e;
}

void ViewpointMover::saveView(SoXtViewer *shown) {
  if (preferences.jumpCuts) return;
  if (savedCamera != nullptr) savedCamera->unref();
  savedCamera = nullptr;
  if (shown != nullptr && shown->getCamera() != nullptr) {
    savedCamera = static_cast<SoCamera *>(shown->getCamera()->copy(FALSE));
    savedCamera->ref();
  }
}

void ViewpointMover::moveToChosen(SoXtViewer *shown) {
  SoNode *target = points.getChosenCamera();
  if (shown == nullptr || target == nullptr || !target->isOfType(SoCamera::getClassTypeId())) return;
  // Held until follow has compared it: setCamera may take the target out of the world, and with it
  // the last other reference.
  target->ref();
  // Without a saved view there is nothing to animate from, so the viewer cuts even when animation
  // is on.
  if (preferences.jumpCuts || savedCamera == nullptr)
    shown->setCamera(static_cast<SoCamera *>(target));
  else if (shown == walk)
    walk->animateToCamera(savedCamera, static_cast<SoCamera *>(target), 2.0f);
  else
    examiner->animateToCamera(savedCamera, static_cast<SoCamera *>(target), 2.0f);
  follow(shown, static_cast<SoCamera *>(target));
  target->unref();
}

void ViewpointMover::giveChosen(SoXtViewer *shown) {
  SoNode *chosen = points.getChosenCamera();
  if (shown != nullptr && chosen != nullptr && chosen->isOfType(SoCamera::getClassTypeId())) {
    chosen->ref();
    shown->setCamera(static_cast<SoCamera *>(chosen));
    follow(shown, static_cast<SoCamera *>(chosen));
    chosen->unref();
  }
}

void ViewpointMover::follow(SoXtViewer *viewer, SoCamera *given) {
  if (viewer == nullptr || given == nullptr) return;
  SoCamera *shown = viewer->getCamera();
  if (shown != nullptr && shown != given) points.cameraReplaced(given, shown);
}

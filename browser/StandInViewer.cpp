#include "StandInViewer.h"

#include "SoCamera.h"

StandInViewer::StandInViewer(Widget parent, const char *name, SbBool buildInsideParent,
                             SoXtViewer::Type type, const char *title)
    : SoXtViewer(parent, name, buildInsideParent, type, TRUE), defaultTitle(title) {}

void StandInViewer::animateToCamera(SoCamera *, SoNode *to, float) {
  if (to != nullptr && to->isOfType(SoCamera::getClassTypeId())) setCamera(static_cast<SoCamera *>(to));
}

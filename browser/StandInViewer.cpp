/*
 * Sets up the plain viewer and changes viewpoint at once, ignoring start camera and duration; a
 * null target changes nothing.
 */
#include "StandInViewer.h"

#include "SoCamera.h"

StandInViewer::StandInViewer(Widget parent, const char *name, SbBool buildInsideParent,
                             SoXtViewer::Type type, const char *title)
    : SoXtViewer(parent, name, buildInsideParent, type, TRUE), defaultTitle(title) {}

void StandInViewer::animateToCamera(SoCamera *, SoCamera *to, float) {
  if (to != nullptr) setCamera(to);
}

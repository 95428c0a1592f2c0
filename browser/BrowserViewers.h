#ifndef GLIMMORA_BROWSERVIEWERS_H
#define GLIMMORA_BROWSERVIEWERS_H

// The two viewer classes of the main window and how it makes them. Both
// are the stand-in viewer until the walk and examiner viewers exist; then
// the typedefs name VRMLWalkViewer and VRMLExaminerViewer and the macros
// make them with (parent, name, TRUE, SoXtViewer::CAMERA_IN_VIEWER).
#include "StandInViewer.h"

typedef StandInViewer WalkViewerClass;
typedef StandInViewer ExaminerViewerClass;

#define GLIMMORA_MAKE_WALK_VIEWER(parent) \
  new StandInViewer(parent, "WalkViewer", TRUE, SoXtViewer::CAMERA_IN_VIEWER, "Walk Viewer")
#define GLIMMORA_MAKE_EXAMINER_VIEWER(parent) \
  new StandInViewer(parent, "ExaminerViewer", TRUE, SoXtViewer::CAMERA_IN_VIEWER, "Examiner Viewer")

#endif

#ifndef GLIMMORA_BROWSERVIEWERS_H
#define GLIMMORA_BROWSERVIEWERS_H

// The two viewer classes of the main window and how it makes them.
#include "VRMLExaminerViewer.h"
#include "VRMLWalkViewer.h"

typedef VRMLWalkViewer WalkViewerClass;
typedef VRMLExaminerViewer ExaminerViewerClass;

#define GLIMMORA_MAKE_WALK_VIEWER(parent) new VRMLWalkViewer(parent, "WalkViewer", TRUE, SoXtViewer::CAMERA_IN_VIEWER)
#define GLIMMORA_MAKE_EXAMINER_VIEWER(parent) \
  new VRMLExaminerViewer(parent, "ExaminerViewer", TRUE, SoXtViewer::CAMERA_IN_VIEWER)

#endif

#ifndef GLIMMORA_VIEWPOINTMOVER_H
#define GLIMMORA_VIEWPOINTMOVER_H

#include "BrowserViewers.h"

class Preferences;
class SoCamera;
class SoXtViewer;
class VistaPoints;

// How the main window's shown viewer goes to the vista point chosen: a
// jump cut, or (without the jump-cuts preference) an animation from the
// view it had before the choice; and the vista points following a viewer
// that shows the world through a camera of its own.
class ViewpointMover {
 public:
  ViewpointMover(VistaPoints &points, const Preferences &preferences);
  ~ViewpointMover();
  ViewpointMover(const ViewpointMover &) = delete;
  ViewpointMover &operator=(const ViewpointMover &) = delete;

  // The window's two viewers (the animation is the shown one's).
  void setViewers(WalkViewerClass *walk, ExaminerViewerClass *examiner);
  // Keeps a copy of shown's camera to animate from (nothing with jump
  // cuts).
  void saveView(SoXtViewer *shown);
  // Moves shown to the chosen vista point, animated from the view saved.
  void moveToChosen(SoXtViewer *shown);
  // Gives shown the chosen vista point at once.
  void giveChosen(SoXtViewer *shown);
  // After viewer was given the camera given: when it shows the world
  // through a camera of its own in given's place, the vista points
  // follow. given must still be referenced by the caller: the viewer may
  // have taken it out of the world.
  void follow(SoXtViewer *viewer, SoCamera *given);

 private:
  VistaPoints &points;
  const Preferences &preferences;
  WalkViewerClass *walk = nullptr;
  ExaminerViewerClass *examiner = nullptr;
  SoCamera *savedCamera = nullptr;  // referenced copy
};

#endif

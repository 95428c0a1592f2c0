#ifndef GLIMMORA_WORLDHINTS_H
#define GLIMMORA_WORLDHINTS_H

#include <vector>

#include "NodeTable.h"
#include "SbColor.h"
#include "SbString.h"

class SoGroup;
class SoInfo;
class SoNode;

// What a world's Info hints, lights and viewpoints say, gathered in one
// callback pass over it, which also stops automatic render caching in the
// separators above its first camera (or its "Cameras" switch, or a switch
// met before them) and above its levels of detail; the main window puts
// them in place (VrmlViewer::extractHints).
struct WorldHints {
  bool background = false;  // the first BackgroundColor
  SbColor backgroundColor{0.0f, 0.0f, 0.0f};
  int viewer = -1;     // the first usable Viewer: 1 walk, 0 examiner; -1 none
  bool speed = false;  // the first usable ViewerSpeed
  float speedValue = 1.0f;
  bool title = false;  // the first Title or TITLE
  SbString titleText;
  bool autoClipOff = false;  // any AutoClip "off"
  SbString sceneInfo;        // the last SceneInfo
  SoInfo *firstPlainInfo = nullptr;
  bool lights = false, baseColorModel = false;
  SoNode *cameraNode = nullptr;    // the first camera, or the "Cameras" switch
  SoGroup *cameraGroup = nullptr;  // the group right above it
  // The cameras met after that one (outside the "Cameras" switch) that
  // would take the view over from it for the rest of the world: no
  // separator of their own ends what they set before the world's camera's
  // does (one a CAD writer puts in a TransformSeparator beside the
  // first). Each with the group right above it.
  struct LaterCamera {
    SoGroup *group;
    SoNode *camera;
  };
  std::vector<LaterCamera> laterCameras;
  // Gathers them over world. Given hinted (the browser's separators in
  // world with a hint node at or below them, hidden children included),
  // the pass goes into no other browser separator: nothing below one
  // would add to the hints, and a separator leaves the state as it found
  // it.
  void collect(SoNode *world, const NodeTable<char> *hinted = nullptr);
  // Whether the pass looks at node: an info, a light, a light model, a
  // camera, a switch or a level of detail.
  static bool isHintNode(const SoNode *node);
};

#endif

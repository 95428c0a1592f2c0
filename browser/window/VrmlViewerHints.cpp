// The main window's use of a new world's hints (WorldHints), the
// viewpoint change and the window title.
#include <strings.h>

#include <unordered_set>
#include <vector>

#include "SoCamera.h"
#include "SoChildList.h"
#include "SoInfo.h"
#include "SoPerspectiveCamera.h"
#include "ShownText.h"
#include "SoSwitch.h"
#include "VRML.h"
#include "VrmlSeparator.h"
#include "VrmlViewer.h"
#include "WWWAnchor.h"
#include "WorldFraming.h"

namespace {

// True when ray picks have to enter node to reach an anchor: it is an
// anchor, a separator the world's arrival marked as a way to one (or as
// inside one), or a node of another kind with such a node below it.
bool leadsToAnchor(SoNode *node) {
  std::vector<SoNode *> todo{node};
  std::unordered_set<SoNode *> seen{node};
  while (!todo.empty()) {
    SoNode *n = todo.back();
    todo.pop_back();
    if (n->isOfType(WWWAnchor::getClassTypeId())) return true;
    if (n->isOfType(VrmlSeparator::getClassTypeId())) {
      if (static_cast<VrmlSeparator *>(n)->pickable != 0) return true;
      continue;
    }
    SoChildList *children = n->getChildren();
    for (int i = 0; children != nullptr && i < children->getLength(); i++)
      if (seen.insert((*children)[i]).second) todo.push_back((*children)[i]);
  }
  return false;
}

}  // namespace

void VrmlViewer::extractHints(SoNode *world, const WorldHints *given) {
  WorldHints gathered;
  if (given == nullptr) gathered.collect(world);
  const WorldHints &hints = given != nullptr ? *given : gathered;
  backgroundHint = hints.background ? 1 : 0;
  viewerHint = hints.viewer >= 0 ? 1 : 0;
  speedHint = hints.speed ? 1 : 0;
  autoClipOff = hints.autoClipOff ? 1 : 0;
  titleHint = hints.title ? 1 : 0;
  hasLights = hints.lights ? 1 : 0;
  hasBaseColorModel = hints.baseColorModel ? 1 : 0;
  firstPlainInfo = hints.firstPlainInfo;
  cameraNode = hints.cameraNode;
  cameraGroup = hints.cameraGroup;
  vistaPoints.clearCameraInfo();
  framing->stop();
  sceneInfo = hints.sceneInfo;

  backgroundColor = hints.background ? hints.backgroundColor : SbColor(0.0f, 0.0f, 0.0f);
  if (walkViewer != nullptr) walkViewer->setBackgroundColor(backgroundColor);
  if (examinerViewer != nullptr) examinerViewer->setBackgroundColor(backgroundColor);
  if (hints.viewer >= 0) {
    setWalkViewer(hints.viewer == 1);
  } else {
    const char *topName = world != nullptr ? world->getName().getString() : "";
    if (topName[0] != '\0')
      setWalkViewer(strcasecmp(topName, "Walk") == 0);
    else
      setWalkViewer(TRUE);
  }
  if (hints.speed) hintSpeed = hints.speedValue;
  title = hints.title ? hints.titleText : SbString("");
  if (sceneInfo.getLength() == 0 && firstPlainInfo != nullptr) sceneInfo = firstPlainInfo->string.getValue();

  if (cameraNode != nullptr) {
    // The world's camera is the first: a later one that would take the
    // view over from it for the rest of the world (a second camera a CAD
    // writer puts beside the first, each in a TransformSeparator) becomes
    // an empty Info in its place.
    for (const WorldHints::LaterCamera &later : hints.laterCameras) {
      if (later.camera == cameraNode) continue;
      const int at = later.group->findChild(later.camera);
      if (at >= 0) later.group->replaceChild(at, new SoInfo);
    }
    if (cameraNode->isOfType(SoCamera::getClassTypeId()))
      vistaPoints.setCameraInfo(static_cast<SoCamera *>(cameraNode));
    else
      vistaPoints.setCameraInfo(static_cast<SoSwitch *>(cameraNode));
    SoNode *entry = vistaPoints.getCamera(vistaPoints.getEntryIndex());
    // The viewer may take the entry camera out of the world (below): it
    // stays alive until the graph has been looked at.
    if (entry != nullptr) entry->ref();
    if (currentViewer != nullptr && entry != nullptr && entry->isOfType(SoCamera::getClassTypeId())) {
      currentViewer->setCamera(static_cast<SoCamera *>(entry));
      mover.follow(currentViewer, static_cast<SoCamera *>(entry));
    }
    adjustGraphForCamera(cameraGroup, cameraNode);
    if (entry != nullptr) entry->unref();
  } else {
    SoPerspectiveCamera *camera = new SoPerspectiveCamera;
    if (world != nullptr) {
      camera->viewAll(world, viewport(), 1.0f);
    }
    root->insertChild(camera, 0);
    vistaPoints.setCameraInfo(camera);
    if (currentViewer != nullptr) {
      currentViewer->setCamera(camera);
      // Its inlines make the world larger as they arrive.
      framing->follow(world, camera);
    }
  }

  updateCameraMenu();
  if (walkViewer != nullptr) walkViewer->determineSceneSize();
  if (examinerViewer != nullptr) examinerViewer->determineSceneSize();
  resetMotionSpeed();
  if (!hasLights && !hasBaseColorModel) setHeadlightOn(TRUE);
  updateWindowTitle();
}

void VrmlViewer::adjustGraphForCamera(SoGroup *group, const SoNode *camera) {
  if (group == nullptr) return;
  const int c = group->findChild(camera);
  if (c < 0) return;  // not a child of this group: nothing to move
  const int n = group->getNumChildren();
  bool allSeparators = true;
  for (int i = c + 2; i < n; i++)
    if (!group->getChild(i)->isOfType(VrmlSeparator::getClassTypeId())) allSeparators = false;
  if (allSeparators) return;
  VrmlSeparator *rest = new VrmlSeparator;
  rest->ref();
  for (int i = c + 1; i < n; i++) rest->addChild(group->getChild(i));
  // The ways to the anchors were marked as the world arrived: the new
  // separator on them lets picks through as well.
  for (int i = 0; i < rest->getNumChildren() && rest->pickable == 0; i++)
    if (leadsToAnchor(rest->getChild(i))) rest->pickable = 1;
  for (int i = n - 1; i > c; i--) group->removeChild(i);
  group->insertChild(rest, c + 1);
  rest->unref();
}

void VrmlViewer::changeCamera(int index) {
  mover.saveView(currentViewer);
  vistaPoints.chooseCamera(index);
  mover.moveToChosen(currentViewer);
}

void VrmlViewer::changeCamera(const SbString &name) {
  if (name.getLength() == 0) return;
  mover.saveView(currentViewer);
  vistaPoints.chooseCamera(name);
  mover.moveToChosen(currentViewer);
}

void VrmlViewer::updateWindowTitle() {
  SbString text = "Glimmora: ";
  if (title.getLength() > 0)
    text += shownText(title.getString());
  else if (VRML::currentURL.file.getLength() > 0)
    text += shownText(VRML::currentURL.file.getString());
  else
    text += "[empty scene]";
  if (currentViewer != nullptr && currentViewer->getTitle() != nullptr) text += currentViewer->getTitle();
  setTitle(text.getString());
}

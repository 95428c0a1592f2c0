// The main window's hint pass over a new world (Info hints, lights,
// viewpoints, render caching above cameras and levels of detail), the
// viewpoint change and the window title.
#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include "SoCallbackAction.h"
#include "SoCamera.h"
#include "SoInfo.h"
#include "SoLevelOfDetail.h"
#include "SoLight.h"
#include "SoLightModel.h"
#include "SoPerspectiveCamera.h"
#include "ShownText.h"
#include "SoSwitch.h"
#include "VRML.h"
#include "VrmlSeparator.h"
#include "VrmlViewer.h"
#include "WorldFraming.h"

namespace {

// Locale-free "%f": the number at the start of p (after blanks), or false.
bool readFloat(const char *&p, float &out) {
  char *end = nullptr;
  double d = strtod(p, &end);
  if (end == p) return false;
  // A number beyond the float range becomes an infinity (the plain
  // conversion is undefined there).
  if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())
    out = d > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
  else
    out = static_cast<float>(d);
  p = end;
  return true;
}

}  // namespace

// The traversal's bookkeeping: the groups above the node being visited,
// each with a flag saying "turn automatic render caching off", and what
// the world's hints say (HintFacts), taken as the pass meets them.
struct HintPass {
  WorldHints *hints;
  std::vector<SoGroup *> groups;
  std::vector<char> flags;

  void flagStack(size_t top) {
    for (size_t i = 0; i < top && i < flags.size(); i++) flags[i] = 1;
  }

  static SoCallbackAction::Response infoCB(void *data, SoCallbackAction *, const SoNode *node) {
    WorldHints &h = *static_cast<HintPass *>(data)->hints;
    const SoInfo *info = static_cast<const SoInfo *>(node);
    const SbName &name = node->getName();
    const char *value = info->string.getValue().getString();
    if (name == "BackgroundColor") {
      if (!h.background) {
        h.background = true;
        float rgb[3] = {0.0f, 0.0f, 0.0f};
        const char *p = value;
        for (float &f : rgb)
          if (!readFloat(p, f)) break;
        h.backgroundColor.setValue(rgb[0], rgb[1], rgb[2]);
      }
    } else if (name == "Viewer") {
      if (h.viewer < 0) {
        if (strcmp(value, "walk") == 0)
          h.viewer = 1;
        else if (strcmp(value, "examiner") == 0)
          h.viewer = 0;
      }
    } else if (name == "ViewerSpeed") {
      if (!h.speed) {
        const char *p = value;
        float speed = 0.0f;
        // Only a finite positive speed: the viewers multiply every step
        // by it, and a camera moved by NaN or infinity is lost.
        if (readFloat(p, speed) && std::isfinite(speed) && speed > 0.0f) {
          h.speedValue = speed;
          h.speed = true;
        }
      }
    } else if (name == "Title" || name == "TITLE") {
      if (!h.title) {
        h.title = true;
        h.titleText = value;
      }
    } else if (name == "AutoClip") {
      if (strcmp(value, "off") == 0) h.autoClipOff = true;
    } else if (name == "SceneInfo") {
      h.sceneInfo = value;
    } else if (h.firstPlainInfo == nullptr) {
      h.firstPlainInfo = const_cast<SoInfo *>(info);
    }
    return SoCallbackAction::CONTINUE;
  }

  static SoCallbackAction::Response lightCB(void *data, SoCallbackAction *, const SoNode *) {
    static_cast<HintPass *>(data)->hints->lights = true;
    return SoCallbackAction::CONTINUE;
  }

  static SoCallbackAction::Response lightModelCB(void *data, SoCallbackAction *, const SoNode *node) {
    if (static_cast<const SoLightModel *>(node)->model.getValue() == SoLightModel::BASE_COLOR)
      static_cast<HintPass *>(data)->hints->baseColorModel = true;
    return SoCallbackAction::CONTINUE;
  }

  static SoCallbackAction::Response cameraCB(void *data, SoCallbackAction *, const SoNode *node) {
    HintPass *pass = static_cast<HintPass *>(data);
    WorldHints &h = *pass->hints;
    if (h.cameraNode != nullptr) return SoCallbackAction::CONTINUE;
    h.cameraNode = const_cast<SoNode *>(node);
    h.cameraGroup = pass->groups.empty() ? nullptr : pass->groups.back();
    pass->flagStack(pass->groups.size());
    return SoCallbackAction::CONTINUE;
  }

  static SoCallbackAction::Response switchCB(void *data, SoCallbackAction *, const SoNode *node) {
    HintPass *pass = static_cast<HintPass *>(data);
    WorldHints &h = *pass->hints;
    if (h.cameraNode != nullptr) return SoCallbackAction::CONTINUE;
    if (node->getName() == "Cameras") {
      h.cameraNode = const_cast<SoNode *>(node);
      h.cameraGroup = pass->groups.empty() ? nullptr : pass->groups.back();
    }
    pass->flagStack(pass->groups.size());
    return SoCallbackAction::CONTINUE;
  }

  static SoCallbackAction::Response groupPreCB(void *data, SoCallbackAction *, const SoNode *node) {
    HintPass *pass = static_cast<HintPass *>(data);
    pass->groups.push_back(const_cast<SoGroup *>(static_cast<const SoGroup *>(node)));
    pass->flags.push_back(0);
    return SoCallbackAction::CONTINUE;
  }

  static SoCallbackAction::Response lodCB(void *data, SoCallbackAction *, const SoNode *) {
    HintPass *pass = static_cast<HintPass *>(data);
    if (!pass->groups.empty()) pass->flagStack(pass->groups.size() - 1);
    return SoCallbackAction::CONTINUE;
  }

  static SoCallbackAction::Response groupPostCB(void *data, SoCallbackAction *, const SoNode *node) {
    HintPass *pass = static_cast<HintPass *>(data);
    if (pass->groups.empty()) {
      fprintf(stderr, "Error found in searchForGroupsPostCB\n");
      return SoCallbackAction::CONTINUE;
    }
    if (pass->flags.back() && node->isOfType(VrmlSeparator::getClassTypeId())) {
      VrmlSeparator *sep = const_cast<VrmlSeparator *>(static_cast<const VrmlSeparator *>(node));
      if (sep->renderCaching.getValue() == SoSeparator::AUTO) sep->renderCaching = SoSeparator::OFF;
    }
    pass->groups.pop_back();
    pass->flags.pop_back();
    return SoCallbackAction::CONTINUE;
  }
};

void WorldHints::collect(SoNode *world) {
  *this = WorldHints();
  if (world == nullptr) return;
  HintPass pass;
  pass.hints = this;
  SoCallbackAction action;
  action.addPreCallback(SoInfo::getClassTypeId(), HintPass::infoCB, &pass);
  action.addPreCallback(SoLight::getClassTypeId(), HintPass::lightCB, &pass);
  action.addPreCallback(SoLightModel::getClassTypeId(), HintPass::lightModelCB, &pass);
  action.addPreCallback(SoCamera::getClassTypeId(), HintPass::cameraCB, &pass);
  action.addPreCallback(SoSwitch::getClassTypeId(), HintPass::switchCB, &pass);
  action.addPreCallback(SoGroup::getClassTypeId(), HintPass::groupPreCB, &pass);
  action.addPreCallback(SoLevelOfDetail::getClassTypeId(), HintPass::lodCB, &pass);
  action.addPostCallback(SoGroup::getClassTypeId(), HintPass::groupPostCB, &pass);
  action.apply(world);
}

void VrmlViewer::extractHints(SoNode *world) {
  WorldHints hints;
  hints.collect(world);
  applyHints(world, hints);
}

void VrmlViewer::applyHints(SoNode *world, const WorldHints &hints) {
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
      followViewerCamera(currentViewer, static_cast<SoCamera *>(entry));
    }
    adjustGraphForCamera(cameraGroup, cameraNode);
    if (entry != nullptr) entry->unref();
  } else {
    SoPerspectiveCamera *camera = new SoPerspectiveCamera;
    if (world != nullptr) {
      SbViewportRegion region =
          currentViewer != nullptr ? currentViewer->getViewportRegion() : SbViewportRegion(870, 672);
      camera->viewAll(world, region, 1.0f);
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
  for (int i = n - 1; i > c; i--) group->removeChild(i);
  group->insertChild(rest, c + 1);
  rest->unref();
}

void VrmlViewer::saveViewBeforeChange() {
  if (preferences.jumpCuts) return;
  if (savedCamera != nullptr) savedCamera->unref();
  savedCamera = nullptr;
  if (currentViewer != nullptr && currentViewer->getCamera() != nullptr) {
    savedCamera = static_cast<SoCamera *>(currentViewer->getCamera()->copy(FALSE));
    savedCamera->ref();
  }
}

void VrmlViewer::moveToChosenCamera() {
  SoNode *target = vistaPoints.getChosenCamera();
  if (currentViewer == nullptr || target == nullptr || !target->isOfType(SoCamera::getClassTypeId())) return;
  target->ref();
  if (preferences.jumpCuts || savedCamera == nullptr)
    currentViewer->setCamera(static_cast<SoCamera *>(target));
  else if (currentViewer == walkViewer)
    walkViewer->animateToCamera(savedCamera, static_cast<SoCamera *>(target), 2.0f);
  else
    examinerViewer->animateToCamera(savedCamera, static_cast<SoCamera *>(target), 2.0f);
  followViewerCamera(currentViewer, static_cast<SoCamera *>(target));
  target->unref();
}

// given must still be referenced by the caller: the viewer may have taken
// it out of the world.
void VrmlViewer::followViewerCamera(SoXtViewer *viewer, SoCamera *given) {
  if (viewer == nullptr || given == nullptr) return;
  SoCamera *shown = viewer->getCamera();
  if (shown != nullptr && shown != given) vistaPoints.cameraReplaced(given, shown);
}

void VrmlViewer::changeCamera(int index) {
  saveViewBeforeChange();
  vistaPoints.chooseCamera(index);
  moveToChosenCamera();
}

void VrmlViewer::changeCamera(const SbString &name) {
  if (name.getLength() == 0) return;
  saveViewBeforeChange();
  vistaPoints.chooseCamera(name);
  moveToChosenCamera();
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

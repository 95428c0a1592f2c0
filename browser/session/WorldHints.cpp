// The hint pass over a new world: what its Info hints, lights and
// viewpoints say, and render caching stopped above its cameras and levels
// of detail.
#include "WorldHints.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "SoCallbackAction.h"
#include "SoCamera.h"
#include "SoInfo.h"
#include "SoLevelOfDetail.h"
#include "SoLight.h"
#include "SoLightModel.h"
#include "SoReadBudget.h"
#include "SoSwitch.h"
#include "VrmlSeparator.h"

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
  const NodeTable<char> *hinted = nullptr;
  std::vector<SoGroup *> groups;
  std::vector<char> flags;
  // The separators above the world's camera (or its "Cameras" switch),
  // and the switch itself when it is one.
  std::vector<const SoGroup *> cameraSeparators;
  const SoNode *cameraSwitch = nullptr;

  // The separators above the node being visited.
  std::vector<const SoGroup *> separatorsAbove() const {
    std::vector<const SoGroup *> above;
    for (SoGroup *g : groups)
      if (g->isOfType(SoSeparator::getClassTypeId())) above.push_back(g);
    return above;
  }

  // A camera met after the world's: it takes the view over when the
  // separator nearest above it holds the world's camera too (or when no
  // separator is above it). One inside the "Cameras" switch is a
  // viewpoint of its own.
  void laterCamera(const SoNode *node) {
    for (SoGroup *g : groups)
      if (g == cameraSwitch) return;
    const SoGroup *nearest = nullptr;
    for (size_t i = groups.size(); i-- > 0 && nearest == nullptr;)
      if (groups[i]->isOfType(SoSeparator::getClassTypeId())) nearest = groups[i];
    bool shared = nearest == nullptr;
    for (const SoGroup *g : cameraSeparators)
      if (g == nearest) shared = true;
    if (shared && !groups.empty()) hints->laterCameras.push_back({groups.back(), const_cast<SoNode *>(node)});
  }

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
    if (h.cameraNode != nullptr) {
      pass->laterCamera(node);
      return SoCallbackAction::CONTINUE;
    }
    h.cameraNode = const_cast<SoNode *>(node);
    h.cameraGroup = pass->groups.empty() ? nullptr : pass->groups.back();
    pass->cameraSeparators = pass->separatorsAbove();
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
      pass->cameraSeparators = pass->separatorsAbove();
      pass->cameraSwitch = node;
    }
    pass->flagStack(pass->groups.size());
    return SoCallbackAction::CONTINUE;
  }

  static SoCallbackAction::Response groupPreCB(void *data, SoCallbackAction *, const SoNode *node) {
    // Gathered inside a read that runs in slices, the pass pauses with it
    // now and then.
    SoReadBudget::mayPause();
    HintPass *pass = static_cast<HintPass *>(data);
    pass->groups.push_back(const_cast<SoGroup *>(static_cast<const SoGroup *>(node)));
    pass->flags.push_back(0);
    // A browser separator with no hint node below: its children are passed
    // over (VrmlSeparator::callback reads the response).
    if (pass->hinted != nullptr && !pass->hinted->contains(node) && node->isOfType(VrmlSeparator::getClassTypeId()))
      return SoCallbackAction::PRUNE;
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

bool WorldHints::isHintNode(const SoNode *node) {
  return node->isOfType(SoInfo::getClassTypeId()) || node->isOfType(SoLight::getClassTypeId()) ||
         node->isOfType(SoLightModel::getClassTypeId()) || node->isOfType(SoCamera::getClassTypeId()) ||
         node->isOfType(SoSwitch::getClassTypeId()) || node->isOfType(SoLevelOfDetail::getClassTypeId());
}

void WorldHints::collect(SoNode *world, const NodeTable<char> *hinted) {
  *this = WorldHints();
  if (world == nullptr) return;
  HintPass pass;
  pass.hints = this;
  pass.hinted = hinted;
  SoCallbackAction action;
  action.addPreCallback(SoInfo::getClassTypeId(), HintPass::infoCB, &pass);
  action.addPreCallback(SoLight::getClassTypeId(), HintPass::lightCB, &pass);
  action.addPreCallback(SoLightModel::getClassTypeId(), HintPass::lightModelCB, &pass);
  action.addPreCallback(SoCamera::getClassTypeId(), HintPass::cameraCB, &pass);
  action.addPreCallback(SoSwitch::getClassTypeId(), HintPass::switchCB, &pass);
  action.addPreCallback(SoGroup::getClassTypeId(), HintPass::groupPreCB, &pass);
  action.addPreCallback(SoLevelOfDetail::getClassTypeId(), HintPass::lodCB, &pass);
  action.addPostCallback(SoGroup::getClassTypeId(), HintPass::groupPostCB, &pass);
  // A browser separator with no hint node below, met in one, is passed
  // over at once: its callbacks would prune it (groupPreCB) and undo what
  // they did (groupPostCB), nothing flagged in between.
  std::unique_ptr<VrmlSeparator::PassingOver> passing;
  if (hinted != nullptr)
    passing.reset(new VrmlSeparator::PassingOver(
        &action,
        [](void *table, const SoNode *child) {
          return child->isOfType(VrmlSeparator::getClassTypeId()) &&
                 !static_cast<const NodeTable<char> *>(table)->contains(child);
        },
        const_cast<NodeTable<char> *>(hinted)));
  action.apply(world);
}

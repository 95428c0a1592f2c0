// Anchor picking: the browser's separators skip ray picking unless marked
// pickable, so only the way to each anchor and the anchor's inside are
// marked. The same pass notes whether the world has textures or LODs.
#include <Xm/Xm.h>

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "SoCallbackAction.h"
#include "SoPath.h"
#include "SoIdleSensor.h"
#include "SoSearchAction.h"
#include "VrmlLOD.h"
#include "VrmlSeparator.h"
#include "VrmlTexture2.h"
#include "VrmlViewer.h"
#include "WWWAnchor.h"

namespace {

SoCallbackAction::Response enablePickingCB(void *, SoCallbackAction *, const SoNode *node) {
  const_cast<VrmlSeparator *>(static_cast<const VrmlSeparator *>(node))->pickable = 1;
  return SoCallbackAction::CONTINUE;
}

// Every separator inside node (node included) becomes pickable.
void enablePickingBelow(SoNode *node) {
  SoCallbackAction action;
  action.addPreCallback(VrmlSeparator::getClassTypeId(), enablePickingCB, nullptr);
  action.apply(node);
}

// Every path from graph to the nodes of the type (or to the one node).
void searchAll(SoSearchAction &search, SoNode *graph) {
  search.setInterest(SoSearchAction::INTEREST_ALL);
  search.setSearchingAll(TRUE);
  search.apply(graph);
}

bool containsFirst(SoNode *graph, SoType type) {
  SoSearchAction search;
  search.setType(type);
  search.setInterest(SoSearchAction::INTEREST_FIRST);
  search.setSearchingAll(TRUE);
  search.apply(graph);
  return search.getPath() != nullptr;
}

// The nodes on the ways from graph down to node (graph included, node
// not), hidden children included; none when graph does not reach node.
// Found from node upwards, through the parents each node knows of, so that
// it costs what the ways there are, not what the whole graph is.
std::vector<SoNode *> waysDown(SoNode *graph, SoNode *node) {
  // Each parent met going up, with the children it was met from.
  std::unordered_map<SoNode *, std::vector<SoNode *>> below;
  std::vector<SoNode *> up{node};
  std::unordered_set<SoNode *> seen{node};
  while (!up.empty()) {
    SoNode *n = up.back();
    up.pop_back();
    if (n == graph) continue;  // the ways end there
    const SoAuditorList &auditors = n->getAuditors();
    for (int i = 0; i < auditors.getLength(); i++) {
      if (auditors.getType(i) != SoNotRec::PARENT) continue;
      SoBase *b = static_cast<SoBase *>(auditors.getObject(i));
      if (!b->isOfType(SoNode::getClassTypeId())) continue;
      SoNode *parent = static_cast<SoNode *>(b);
      std::vector<SoNode *> &children = below[parent];
      if (children.empty() || children.back() != n) children.push_back(n);
      if (seen.insert(parent).second) up.push_back(parent);
    }
  }
  // Of the nodes met, those graph reaches.
  std::vector<SoNode *> ways;
  if (seen.count(graph) == 0) return ways;
  std::unordered_set<SoNode *> reached{graph};
  std::vector<SoNode *> down{graph};
  while (!down.empty()) {
    SoNode *n = down.back();
    down.pop_back();
    ways.push_back(n);
    auto children = below.find(n);
    if (children == below.end()) continue;
    for (SoNode *child : children->second)
      if (child != node && reached.insert(child).second) down.push_back(child);
  }
  return ways;
}

}  // namespace

void VrmlViewer::enablePicking(SoPath *path) {
  for (int i = 0; i < path->getFullLength(); i++) {
    SoNode *node = path->getNode(i);
    if (node->isOfType(VrmlSeparator::getClassTypeId())) static_cast<VrmlSeparator *>(node)->pickable = 1;
  }
}

namespace {

// The way to each anchor and everything inside it become pickable.
void enableAnchorPaths(SoPathList &paths) {
  for (int i = 0; i < paths.getLength(); i++) {
    SoPath *path = paths[i];
    VrmlViewer::enablePicking(path);
    enablePickingBelow(path->getNode(path->getFullLength() - 1));
  }
}

// Tells the governor whether graph holds textures or levels of detail
// (each looked for only while none is known of); answers whether the world
// holds either.
bool holdsTexturesOrLOD(FrameGovernor &governor, SoNode *graph) {
  const FrameGovernor::World &known = governor.getWorld();
  const bool textures = !known.hasTextures && containsFirst(graph, VrmlTexture2::getClassTypeId());
  const bool lod = !known.hasLOD && containsFirst(graph, VrmlLOD::getClassTypeId());
  return governor.worldHolds(textures, lod);
}

}  // namespace

void VrmlViewer::enableAnchorPicking(SoNode *graph) {
  if (graph == nullptr) return;
  SoSearchAction search;
  search.setType(WWWAnchor::getClassTypeId());
  searchAll(search, graph);
  enableAnchorPaths(search.getPaths());
  searchForTexLOD(graph);
}

void VrmlViewer::enableAnchorPicking(SoNode *graph, WWWInline *inlineNode) {
  if (graph == nullptr || inlineNode == nullptr) return;
  // The ways down to the inline, found from the inline up: one inline after
  // another never walks the whole world again.
  const std::vector<SoNode *> ways = waysDown(graph, inlineNode);
  if (ways.empty()) {
    // Not (or no longer) in the world shown.
    searchForTexLOD(graph);
    return;
  }
  bool insideAnchor = false;
  for (SoNode *n : ways)
    if (n->isOfType(WWWAnchor::getClassTypeId())) insideAnchor = true;
  if (insideAnchor) {
    enablePickingBelow(inlineNode);
  } else {
    SoSearchAction anchors;
    anchors.setType(WWWAnchor::getClassTypeId());
    searchAll(anchors, inlineNode);
    SoPathList &found = anchors.getPaths();
    if (found.getLength() > 0) {
      for (SoNode *n : ways)
        if (n->isOfType(VrmlSeparator::getClassTypeId())) static_cast<VrmlSeparator *>(n)->pickable = 1;
      enableAnchorPaths(found);
    }
  }
  resetFetchMessageSensor->schedule();
  // The world had no textures or levels of detail before (or they are
  // known already): only what the inline brought is looked at.
  if (holdsTexturesOrLOD(governor, inlineNode)) return;
  // The separators above the inline drop their caches so that the new
  // children are drawn.
  for (SoNode *n : ways)
    if (n->isOfType(VrmlSeparator::getClassTypeId())) static_cast<VrmlSeparator *>(n)->deleteCacheList();
  governor.scheduleWireframeTest();
}

void VrmlViewer::searchForTexLOD(SoNode *graph) {
  resetFetchMessageSensor->schedule();
  if (graph == nullptr) return;
  if (holdsTexturesOrLOD(governor, graph)) return;
  governor.scheduleWireframeTest();
}

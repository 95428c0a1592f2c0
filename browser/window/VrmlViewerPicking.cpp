// Anchor picking: the browser's separators skip ray picking unless marked
// pickable, so only the way to each anchor and the anchor's inside are
// marked. The same pass notes whether the world has textures or LODs.
#include <Xm/Xm.h>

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

}  // namespace

void VrmlViewer::enableAnchorPicking(SoNode *graph) {
  if (graph == nullptr) return;
  SoSearchAction search;
  search.setType(WWWAnchor::getClassTypeId());
  searchAll(search, graph);
  enableAnchorPaths(search.getPaths());
  searchForTexLOD(graph, nullptr);
}

void VrmlViewer::enableAnchorPicking(SoNode *graph, WWWInline *inlineNode) {
  if (graph == nullptr || inlineNode == nullptr) return;
  SoSearchAction toInline;
  toInline.setNode(inlineNode);
  searchAll(toInline, graph);
  SoPathList &inlinePaths = toInline.getPaths();

  bool insideAnchor = false;
  for (int i = 0; i < inlinePaths.getLength() && !insideAnchor; i++) {
    SoPath *path = inlinePaths[i];
    for (int j = 0; j < path->getFullLength(); j++)
      if (path->getNode(j)->isOfType(WWWAnchor::getClassTypeId())) insideAnchor = true;
  }
  if (insideAnchor) {
    enablePickingBelow(inlineNode);
  } else {
    SoSearchAction anchors;
    anchors.setType(WWWAnchor::getClassTypeId());
    searchAll(anchors, inlineNode);
    SoPathList &found = anchors.getPaths();
    if (found.getLength() > 0) {
      for (int i = 0; i < inlinePaths.getLength(); i++) enablePicking(inlinePaths[i]);
      enableAnchorPaths(found);
    }
  }
  searchForTexLOD(graph, inlineNode);
}

void VrmlViewer::searchForTexLOD(SoNode *graph, WWWInline *inlineNode) {
  resetFetchMessageSensor->schedule();
  if (graph == nullptr) return;
  if (!governor.hasTextures && containsFirst(graph, VrmlTexture2::getClassTypeId())) governor.hasTextures = 1;
  if (!governor.hasLOD && containsFirst(graph, VrmlLOD::getClassTypeId())) governor.hasLOD = 1;
  if (governor.hasTextures || governor.hasLOD) return;
  if (inlineNode != nullptr) {
    // The separators above the inline drop their caches so that the new
    // children are drawn.
    SoSearchAction toInline;
    toInline.setNode(inlineNode);
    searchAll(toInline, graph);
    SoPathList &paths = toInline.getPaths();
    for (int i = 0; i < paths.getLength(); i++) {
      SoPath *path = paths[i];
      for (int j = 0; j < path->getFullLength() - 1; j++)
        if (path->getNode(j)->isOfType(VrmlSeparator::getClassTypeId()))
          static_cast<VrmlSeparator *>(path->getNode(j))->deleteCacheList();
    }
  }
  governor.scheduleWireframeTest();
}

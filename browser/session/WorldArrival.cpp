#include "WorldArrival.h"

#include <strings.h>

#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "SoCamera.h"
#include "SoChildList.h"
#include "SoGetBoundingBoxAction.h"
#include "SoGroup.h"
#include "SoInfo.h"
#include "SoReadBudget.h"
#include "VRML.h"
#include "VrmlLOD.h"
#include "VrmlSeparator.h"
#include "VrmlTexture2.h"
#include "VrmlUnknownNode.h"
#include "WWWAnchor.h"
#include "WWWInline.h"

namespace {

// True when the world at base came from a server (anything but a local
// file, or no URL at all for a world the user gave as a file).
bool servedBase(const URLInfo &base) {
  return base.url.getLength() > 0 && strncasecmp(base.url.getString(), "file:", 5) != 0;
}

// One pass over the distinct nodes of a graph, hidden children included,
// depth first without recursion. A read that runs in slices pauses within
// it now and then.
class Walk {
 public:
  Walk(const URLInfo &b, bool disarmCameras) : base(b), served(servedBase(b)), disarm(disarmCameras) {}

  void run(SoNode *root) {
    struct Frame {
      SoNode *node;
      int next;
      bool holds;  // an anchor at or below it
    };
    std::vector<Frame> stack;
    // The nodes met, and whether an anchor is at or below each (known once
    // it has been left).
    std::unordered_map<SoNode *, bool> met;
    met[root] = false;
    visit(root);
    stack.push_back({root, 0, isAnchor(root)});
    while (!stack.empty()) {
      Frame &f = stack.back();
      SoChildList *children = f.node->getChildren();
      if (children != nullptr && f.next < children->getLength()) {
        const int at = f.next++;
        SoNode *child = (*children)[at];
        if (disarm && child->isOfType(SoCamera::getClassTypeId()) && f.node->isOfType(SoGroup::getClassTypeId()))
          cameras.emplace_back(static_cast<SoGroup *>(f.node), at);
        auto seen = met.find(child);
        if (seen != met.end()) {
          f.holds = f.holds || seen->second;
          continue;
        }
        met.emplace(child, false);
        visit(child);
        stack.push_back({child, 0, isAnchor(child)});
        continue;
      }
      const bool holds = f.holds;
      met[f.node] = holds;
      // The way to an anchor lets picks through.
      if (holds && f.node->isOfType(VrmlSeparator::getClassTypeId()))
        static_cast<VrmlSeparator *>(f.node)->pickable = 1;
      stack.pop_back();
      if (!stack.empty()) stack.back().holds = stack.back().holds || holds;
    }
    anchorsFound = met[root];
    for (SoNode *anchor : anchors) markInside(anchor);
    // Last first: a replacement never moves a camera still to come.
    for (size_t i = cameras.size(); i-- > 0;) {
      SoGroup *group = cameras[i].first;
      const int at = cameras[i].second;
      if (at < group->getNumChildren() && group->getChild(at)->isOfType(SoCamera::getClassTypeId()))
        group->replaceChild(at, new SoInfo);
    }
  }

  bool anchorsFound = false, textures = false, lods = false, inlines = false;

 private:
  static bool isAnchor(const SoNode *n) { return n->isOfType(WWWAnchor::getClassTypeId()); }

  // A node met for the first time: names made absolute, kinds noted.
  void visit(SoNode *node) {
    if ((++count & 15) == 0) SoReadBudget::mayPause();
    if (node->isOfType(WWWInline::getClassTypeId())) {
      WWWInline *n = static_cast<WWWInline *>(node);
      VRML::expandURLString(base, n->name.getValue(), n->expandedURL);
      n->namedByServer = served ? TRUE : FALSE;
      inlines = true;
    } else if (node->isOfType(WWWAnchor::getClassTypeId())) {
      WWWAnchor *n = static_cast<WWWAnchor *>(node);
      VRML::expandURLString(base, n->name.getValue(), n->expandedURL);
      n->namedByServer = served ? TRUE : FALSE;
      anchors.push_back(n);
    } else if (node->isOfType(VrmlTexture2::getClassTypeId())) {
      VrmlTexture2 *n = static_cast<VrmlTexture2 *>(node);
      VRML::expandURLString(base, n->filename.getValue(), n->expandedURL);
      n->namedByServer = served ? TRUE : FALSE;
      textures = true;
    } else if (node->isOfType(VrmlLOD::getClassTypeId())) {
      lods = true;
    }
  }

  // Every separator inside an anchor lets picks through (each node once,
  // whatever anchor it is inside).
  void markInside(SoNode *anchor) {
    if (!inside.insert(anchor).second) return;
    std::vector<SoNode *> todo{anchor};
    while (!todo.empty()) {
      SoNode *node = todo.back();
      todo.pop_back();
      if ((++count & 15) == 0) SoReadBudget::mayPause();
      if (node->isOfType(VrmlSeparator::getClassTypeId())) static_cast<VrmlSeparator *>(node)->pickable = 1;
      SoChildList *children = node->getChildren();
      for (int i = 0; children != nullptr && i < children->getLength(); i++)
        if (inside.insert((*children)[i]).second) todo.push_back((*children)[i]);
    }
  }

  const URLInfo &base;
  bool served;
  bool disarm;
  unsigned count = 0;
  std::vector<SoNode *> anchors;
  std::unordered_set<SoNode *> inside;
  std::vector<std::pair<SoGroup *, int>> cameras;
};

}  // namespace

void WorldArrival::resolveNames(SoNode *node, const URLInfo &base) {
  if (node == nullptr) return;
  Walk walk(base, false);
  walk.run(node);
}

WorldArrival::WorldArrival(Kind k, const SbString &url, const SbViewportRegion &r) : kind(k), region(r) {
  if (url.getLength() > 0) base.setURL(url);
}

void WorldArrival::prepare(VrmlSeparator *world) { prepareNode(world); }

void WorldArrival::prepareNode(SoNode *node) {
  if (node == nullptr) return;
  // Its inlines ask for their worlds once it is shown.
  const int held = WWWInline::holdRequests;
  WWWInline::holdRequests = 1;
  // The root read is a separator of the browser's: it stays the root.
  VrmlUnknownNode::resolveUnknownNodes(node);
  Walk walk(base, kind == INLINED);
  walk.run(node);
  holdsAnchor = walk.anchorsFound;
  hasTextures = walk.textures;
  hasLOD = walk.lods;
  hasInlines = walk.inlines;
  if (kind == WORLD) {
    hints.collect(node);
    // The boxes of its separators, kept in their caches for the framing
    // and the viewers' scene size that follow.
    SoGetBoundingBoxAction box(region);
    box.apply(node);
  }
  WWWInline::holdRequests = held;
  prepared = true;
}

#include "WorldArrival.h"

#include <strings.h>

#include <unordered_set>
#include <utility>
#include <vector>

#include "SoCamera.h"
#include "SoChildList.h"
#include "SoGetBoundingBoxAction.h"
#include "SoGroup.h"
#include "SoInfo.h"
#include "SoReadBudget.h"
#include "NodeTable.h"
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

// What the walk asks of a node, by its type (worked out once per type).
enum Kinds : unsigned char {
  KNOWN = 1,
  INLINE = 2,
  ANCHOR = 4,
  TEXTURE = 8,
  LOD = 16,
  HINT = 32,       // WorldHints::isHintNode
  SEPARATOR = 64,  // a browser separator
  CAMERA = 128,
};

// Indexed by the type's place in the type table (bits 1..15 of its key).
unsigned char typeKinds[size_t(1) << 15];

inline unsigned kindsOf(const SoNode *node) {
  unsigned char &k = typeKinds[(node->getTypeId().getKey() >> 1) & 0x7fff];
  if (k == 0) {
    unsigned kinds = KNOWN;
    if (node->isOfType(WWWInline::getClassTypeId()))
      kinds |= INLINE;
    else if (node->isOfType(WWWAnchor::getClassTypeId()))
      kinds |= ANCHOR;
    else if (node->isOfType(VrmlTexture2::getClassTypeId()))
      kinds |= TEXTURE;
    else if (node->isOfType(VrmlLOD::getClassTypeId()))
      kinds |= LOD;
    if (WorldHints::isHintNode(node)) kinds |= HINT;
    if (node->isOfType(VrmlSeparator::getClassTypeId())) kinds |= SEPARATOR;
    if (node->isOfType(SoCamera::getClassTypeId())) kinds |= CAMERA;
    k = static_cast<unsigned char>(kinds);
  }
  return k;
}

// One pass over the distinct nodes of a graph, hidden children included,
// depth first without recursion. A read that runs in slices pauses within
// it now and then. It notes the browser separators with a hint node at or
// below them (for WorldHints::collect).
class Walk {
 public:
  Walk(const URLInfo &b, bool disarmCameras) : base(b), served(servedBase(b)), disarm(disarmCameras) {}

  void run(SoNode *root) {
    // What is at or below a node.
    enum Below : char { ANCHOR_BELOW = 1, HINT_BELOW = 2 };
    struct Frame {
      SoNode *node;
      SoChildList *children;  // node->getChildren()
      int next;
      unsigned kinds;  // kindsOf(node)
      char below;      // Below
      bool tracked;    // in met
    };
    std::vector<Frame> stack;
    // The nodes that may be met again, and what is at or below each (known
    // once it has been left). A node only one child list holds (each list
    // references its children) is met once: it is not noted.
    NodeTable<char> met;
    met[root] = 0;
    const unsigned rootKinds = kindsOf(root);
    visit(root, rootKinds);
    stack.push_back({root, root->getChildren(), 0, rootKinds, belowOf(rootKinds), true});
    while (!stack.empty()) {
      Frame &f = stack.back();
      SoChildList *children = f.children;
      if (children != nullptr && f.next < children->getLength()) {
        const int at = f.next++;
        SoNode *child = (*children)[at];
        const unsigned kinds = kindsOf(child);
        if (disarm && (kinds & CAMERA) != 0 && f.node->isOfType(SoGroup::getClassTypeId()))
          cameras.emplace_back(static_cast<SoGroup *>(f.node), at);
        const bool shared = child == root || child->getRefCount() != 1;
        if (shared) {
          const auto noted = met.emplace(child, 0);
          if (!noted.second) {
            f.below |= *noted.first;
            continue;
          }
        }
        visit(child, kinds);
        SoChildList *itsChildren = child->getChildren();
        if (!shared && (kinds & SEPARATOR) == 0 && (itsChildren == nullptr || itsChildren->getLength() == 0)) {
          // A leaf met once: left at once, as its frame would be.
          f.below |= belowOf(kinds);
          continue;
        }
        stack.push_back({child, itsChildren, 0, kinds, belowOf(kinds), shared});
        continue;
      }
      const char below = f.below;
      if (f.tracked) met[f.node] = below;
      if ((f.kinds & SEPARATOR) != 0) {
        // The way to an anchor lets picks through.
        if ((below & ANCHOR_BELOW) != 0) static_cast<VrmlSeparator *>(f.node)->pickable = 1;
        if ((below & HINT_BELOW) != 0) hinted.emplace(f.node, 1);
      }
      stack.pop_back();
      if (!stack.empty()) stack.back().below |= below;
    }
    anchorsFound = (met[root] & ANCHOR_BELOW) != 0;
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
  // The browser separators with a hint node at or below them.
  NodeTable<char> hinted;

 private:
  static char belowOf(unsigned kinds) {
    return static_cast<char>(((kinds & ANCHOR) != 0 ? 1 : 0) | ((kinds & HINT) != 0 ? 2 : 0));
  }

  // A node met for the first time: names made absolute, kinds noted.
  void visit(SoNode *node, unsigned kinds) {
    if ((++count & 15) == 0) SoReadBudget::mayPause();
    if ((kinds & (INLINE | ANCHOR | TEXTURE | LOD)) != 0) visitNamed(node, kinds);
  }
  // One that names a file, or a level of detail.
  void visitNamed(SoNode *node, unsigned kinds) {
    if ((kinds & INLINE) != 0) {
      WWWInline *n = static_cast<WWWInline *>(node);
      VRML::expandURLString(base, n->name.getValue(), n->expandedURL);
      n->namedByServer = served ? TRUE : FALSE;
      inlines = true;
    } else if ((kinds & ANCHOR) != 0) {
      WWWAnchor *n = static_cast<WWWAnchor *>(node);
      VRML::expandURLString(base, n->name.getValue(), n->expandedURL);
      n->namedByServer = served ? TRUE : FALSE;
      anchors.push_back(n);
    } else if ((kinds & TEXTURE) != 0) {
      VrmlTexture2 *n = static_cast<VrmlTexture2 *>(node);
      VRML::expandURLString(base, n->filename.getValue(), n->expandedURL);
      n->namedByServer = served ? TRUE : FALSE;
      textures = true;
    } else if ((kinds & LOD) != 0) {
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
    hints.collect(node, &walk.hinted);
    // The boxes of its separators, kept in their caches for the framing
    // and the viewers' scene size that follow.
    SoGetBoundingBoxAction box(region);
    box.apply(node);
  }
  WWWInline::holdRequests = held;
  prepared = true;
}

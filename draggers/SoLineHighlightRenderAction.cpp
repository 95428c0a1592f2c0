/*
 * Renders the scene normally, then hangs it for a moment under a private separator that starts
 * with the highlight property nodes, and renders each selected path again from that separator.
 * Since those nodes come before the scene, the second pass inherits their look. Applying to a path
 * or a path list goes straight to the base action and gets no second pass.
 */
#include "SoLineHighlightRenderAction.h"

#include "SoHighlightProperties.h"
#include "SoBaseColor.h"
#include "SoDrawStyle.h"
#include "SoPath.h"
#include "SoSearchAction.h"
#include "SoSelection.h"
#include "SoSeparator.h"

SO_ACTION_SOURCE(SoLineHighlightRenderAction);

namespace {
// Shared by every line action; one application at a time.
SoSearchAction *selectionSearch = nullptr;
}  // namespace

void SoLineHighlightRenderAction::initClass() { SO_ACTION_INIT_CLASS(SoLineHighlightRenderAction, SoGLRenderAction); }

SoLineHighlightRenderAction::SoLineHighlightRenderAction() : SoLineHighlightRenderAction(SbViewportRegion(1, 1), 0) {}

SoLineHighlightRenderAction::SoLineHighlightRenderAction(const SbViewportRegion &viewportRegion,
                                                         int suppressInitialSends)
    : SoGLRenderAction(viewportRegion, suppressInitialSends) {
  SO_ACTION_CONSTRUCTOR(SoLineHighlightRenderAction);
  buildHighlightGraph();
}

// Runs once per object: the default constructor delegates to the other one, which calls this. The
// reference taken here is given back in the destructor.
void SoLineHighlightRenderAction::buildHighlightGraph() {
  highlightRoot = new SoSeparator;
  highlightRoot->ref();
  props.build(highlightRoot);
  highlightVisible = TRUE;
}

SoLineHighlightRenderAction::~SoLineHighlightRenderAction() { highlightRoot->unref(); }

void SoLineHighlightRenderAction::apply(SoNode *node) {
  SoGLRenderAction::apply(node);
  if (!highlightVisible) return;
  highlightRoot->addChild(node);
  if (selectionSearch == nullptr)
    selectionSearch = new SoSearchAction;
  else
    selectionSearch->reset();
  selectionSearch->setType(SoSelection::getClassTypeId(), TRUE);
  selectionSearch->setInterest(SoSearchAction::INTEREST_FIRST);
  selectionSearch->apply(highlightRoot);
  if (selectionSearch->getPath() != nullptr) {
    // The copy can be lengthened for each selected path without changing the search action's own
    // result.
    SoPath *q = selectionSearch->getPath()->copy();
    q->ref();
    // The full length also counts nodes hidden inside kits, so length - 1 is the selection node
    // even when it lies in one.
    const int length = q->getFullLength();
    SoSelection *selection = static_cast<SoSelection *>(q->getNode(length - 1));
    for (int i = 0; i < selection->getNumSelected(); i++) {
      appendSelectedPath(q, selection->getPath(i));
      SoGLRenderAction::apply(q);
      // Cuts the path back to end at the selection node, so that the next selected path is
      // appended at the same place: with length 3, a path grown to 7 nodes returns to 3.
      q->truncate(length);
    }
    q->unref();
  }
  highlightRoot->removeChild(highlightRoot->findChild(node));
}

void SoLineHighlightRenderAction::apply(SoPath *path) { SoGLRenderAction::apply(path); }

void SoLineHighlightRenderAction::apply(const SoPathList &pathList, SbBool obeysRules) {
  SoGLRenderAction::apply(pathList, obeysRules);
}

void SoLineHighlightRenderAction::setColor(const SbColor &c) { props.setColor(c); }
const SbColor &SoLineHighlightRenderAction::getColor() { return props.getColor(); }
void SoLineHighlightRenderAction::setLinePattern(unsigned short pattern) { props.setLinePattern(pattern); }
unsigned short SoLineHighlightRenderAction::getLinePattern() { return props.getLinePattern(); }
void SoLineHighlightRenderAction::setLineWidth(float width) { props.setLineWidth(width); }
float SoLineHighlightRenderAction::getLineWidth() { return props.getLineWidth(); }

/*
 * Renders the scene, then finds the first SoSelection below the rendered node and, for each path
 * selected in it, renders a small private graph holding a cube fitted to that path's bounding box.
 * updateBbox writes the box into the graph's matrix, translation and cube, so one graph serves the
 * paths in turn. The path to the selection is kept between frames, lengthened by each selected
 * path and cut back afterwards. Rendering a path or a path list draws no boxes.
 */
#include "SoBoxHighlightRenderAction.h"

#include "SoHighlightProperties.h"
#include "SoBaseColor.h"
#include "SoCamera.h"
#include "SoComplexity.h"
#include "SoCube.h"
#include "SoDrawStyle.h"
#include "SoGetBoundingBoxAction.h"
#include "SoLightModel.h"
#include "SoMatrixTransform.h"
#include "SoPath.h"
#include "SoSearchAction.h"
#include "SoSelection.h"
#include "SoSeparator.h"
#include "SoTexture2.h"
#include "SoTranslation.h"

SO_ACTION_SOURCE(SoBoxHighlightRenderAction);

namespace {
// Shared by every box action; one application at a time.
SoGetBoundingBoxAction *boxAction = nullptr;
SoSearchAction *selectionSearch = nullptr;
SoSearchAction *cameraSearch = nullptr;

// Makes the action on first use and otherwise resets it, which drops the settings and the path of
// the last search. A path that must outlive the next search has to be copied, as apply does with
// the selection's.
SoSearchAction *resetSearch(SoSearchAction *&search) {
  if (search == nullptr)
    search = new SoSearchAction;
  else
    search->reset();
  return search;
}
}  // namespace

void SoBoxHighlightRenderAction::initClass() { SO_ACTION_INIT_CLASS(SoBoxHighlightRenderAction, SoGLRenderAction); }

SoBoxHighlightRenderAction::SoBoxHighlightRenderAction() : SoBoxHighlightRenderAction(SbViewportRegion(1, 1), 0) {}

SoBoxHighlightRenderAction::SoBoxHighlightRenderAction(const SbViewportRegion &viewportRegion, int suppressInitialSends)
    : SoGLRenderAction(viewportRegion, suppressInitialSends) {
  SO_ACTION_CONSTRUCTOR(SoBoxHighlightRenderAction);
  buildHighlightGraph();
}

void SoBoxHighlightRenderAction::buildHighlightGraph() {
  highlightRoot = new SoSeparator;
  highlightRoot->ref();
  props.build(highlightRoot);
  SoComplexity *complexity = new SoComplexity;
  complexity->value = 0.0f;
  complexity->setOverride(TRUE);
  matrix = new SoMatrixTransform;
  translation = new SoTranslation;
  cube = new SoCube;
  // The translation comes after the matrix so that it acts in the box's own space, before the
  // box's transform.
  highlightRoot->addChild(complexity);
  highlightRoot->addChild(matrix);
  highlightRoot->addChild(translation);
  highlightRoot->addChild(cube);
  highlightVisible = TRUE;
  selectionPath = nullptr;
}

SoBoxHighlightRenderAction::~SoBoxHighlightRenderAction() {
  highlightRoot->unref();
  if (selectionPath != nullptr) selectionPath->unref();
}

void SoBoxHighlightRenderAction::apply(SoNode *node) {
  SoGLRenderAction::apply(node);
  if (!highlightVisible) return;

  // The kept path is used again only while it starts at this node and still ends in an
  // SoSelection; otherwise the search runs again.
  SbBool reuse = selectionPath != nullptr && selectionPath->getHead() == node &&
                 selectionPath->getNode(selectionPath->getFullLength() - 1)->isOfType(SoSelection::getClassTypeId());
  if (!reuse) {
    SoSearchAction *search = resetSearch(selectionSearch);
    search->setType(SoSelection::getClassTypeId(), TRUE);
    search->setInterest(SoSearchAction::INTEREST_FIRST);
    search->apply(node);
    if (selectionPath != nullptr) selectionPath->unref();
    selectionPath = nullptr;
    if (search->getPath() != nullptr) {
      selectionPath = search->getPath()->copy();
      selectionPath->ref();
    }
  }
  if (selectionPath == nullptr) return;

  const int length = selectionPath->getFullLength();
  SoSelection *selection = static_cast<SoSelection *>(selectionPath->getNode(length - 1));
  for (int i = 0; i < selection->getNumSelected(); i++) {
    appendSelectedPath(selectionPath, selection->getPath(i));
    SoSearchAction *search = resetSearch(cameraSearch);
    search->setType(SoCamera::getClassTypeId(), TRUE);
    search->setInterest(SoSearchAction::INTEREST_LAST);
    search->apply(selectionPath);
    SbBool cameraIn = FALSE;
    if (search->getPath() != nullptr) {
      SoPath *found = search->getPath();
      // The last camera on the path goes in front of the highlight nodes, so that the box is seen
      // through the same view as the scene. It is taken out again below, or cameras would pile up
      // from path to path.
      highlightRoot->insertChild(found->getNode(found->getFullLength() - 1), 0);
      cameraIn = TRUE;
    }
    updateBbox(selectionPath);
    // An empty box has size zero on all axes and is skipped; a flat one, such as 2 by 3 by 0, is
    // still drawn.
    if (cube->width.getValue() != 0.0f || cube->height.getValue() != 0.0f || cube->depth.getValue() != 0.0f)
      SoGLRenderAction::apply(highlightRoot);
    selectionPath->truncate(length);
    if (cameraIn) highlightRoot->removeChild(0);
  }
}

void SoBoxHighlightRenderAction::apply(SoPath *path) { SoGLRenderAction::apply(path); }

void SoBoxHighlightRenderAction::apply(const SoPathList &pathList, SbBool obeysRules) {
  SoGLRenderAction::apply(pathList, obeysRules);
}

void SoBoxHighlightRenderAction::updateBbox(SoPath *p) {
  if (boxAction == nullptr)
    boxAction = new SoGetBoundingBoxAction(getViewportRegion());
  else
    boxAction->setViewportRegion(getViewportRegion());
  boxAction->apply(p);
  SbXfBox3f &box = boxAction->getXfBoundingBox();
  SbVec3f size(0.0f, 0.0f, 0.0f);
  const SbVec3f &min = box.getMin();
  const SbVec3f &max = box.getMax();
  if (!box.isEmpty()) size = max - min;
  cube->width = size[0];
  cube->height = size[1];
  cube->depth = size[2];
  matrix->matrix = box.getTransform();
  // A box from (0, 0, 0) to (2, 4, 6) needs its cube moved to (1, 2, 3); one from (-1, -1, -1) to
  // (1, 1, 1) is centred already, so the translation is ignored.
  if (min == -max) {
    translation->translation.setIgnored(TRUE);
  } else {
    translation->translation = (min + max) * 0.5f;
    translation->translation.setIgnored(FALSE);
  }
}

void SoBoxHighlightRenderAction::setColor(const SbColor &c) { props.setColor(c); }
const SbColor &SoBoxHighlightRenderAction::getColor() { return props.getColor(); }
void SoBoxHighlightRenderAction::setLinePattern(unsigned short pattern) { props.setLinePattern(pattern); }
unsigned short SoBoxHighlightRenderAction::getLinePattern() { return props.getLinePattern(); }
void SoBoxHighlightRenderAction::setLineWidth(float width) { props.setLineWidth(width); }
float SoBoxHighlightRenderAction::getLineWidth() { return props.getLineWidth(); }

#include "RenderBudget.h"

#include <time.h>

#include <algorithm>

#include "SoComplexity.h"
#include "SoComplexityElement.h"
#include "SoDrawStyle.h"
#include "SoGLRenderAction.h"
#include "SoLightModel.h"
#include "SoPath.h"
#include "WorldBudgets.h"

int RenderBudget::detail = RenderBudget::FULL_DETAIL;
SbBool RenderBudget::endedFurther = FALSE;
SbBool RenderBudget::givingWay = FALSE;
std::vector<int> RenderBudget::lastEnd;
std::vector<int> RenderBudget::furthestEnd;

namespace {

double seconds(clockid_t clock) {
  timespec t;
  if (clock_gettime(clock, &t) != 0) return 0.0;
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The processor clock costs a system call; the coarse wall clock (a few
// milliseconds a step) almost nothing. The budget is looked at again only
// when the coarse clock has stepped.
long coarseStep() {
  timespec t;
  if (clock_gettime(CLOCK_MONOTONIC_COARSE, &t) != 0 && clock_gettime(CLOCK_MONOTONIC, &t) != 0) return 0;
  return static_cast<long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

double threadSeconds() { return seconds(CLOCK_THREAD_CPUTIME_ID); }

RenderBudget::Clock *processorClock = threadSeconds;
double startedAt = 0.0;
long lastStep = -1;
SbBool spent = FALSE;

RenderBudget::ShownCB *shownCB = nullptr;
void *shownData = nullptr;

// The nodes whose overrides lower the detail: made on first use, never
// part of a scene.
struct DetailNodes {
  SoComplexity *complexity;
  SoDrawStyle *drawStyle;
  SoLightModel *lightModel;
  int level = -1;
};

DetailNodes &detailNodes() {
  static DetailNodes *nodes = nullptr;
  if (nodes == nullptr) {
    nodes = new DetailNodes;
    nodes->complexity = new SoComplexity;
    nodes->complexity->type = SoComplexity::OBJECT_SPACE;
    nodes->complexity->value = 0.0f;
    nodes->complexity->textureQuality = 0.0f;
    nodes->drawStyle = new SoDrawStyle;
    nodes->drawStyle->pointSize.setIgnored(TRUE);
    nodes->drawStyle->lineWidth.setIgnored(TRUE);
    nodes->drawStyle->linePattern.setIgnored(TRUE);
    nodes->lightModel = new SoLightModel;
    nodes->lightModel->model = SoLightModel::BASE_COLOR;
    SoNode *all[] = {nodes->complexity, nodes->drawStyle, nodes->lightModel};
    for (SoNode *n : all) {
      n->ref();
      n->setOverride(TRUE);
    }
  }
  return *nodes;
}

}  // namespace

void RenderBudget::start() {
  startedAt = processorClock();
  lastStep = coarseStep();
  spent = FALSE;
  endedFurther = FALSE;
}

SbBool RenderBudget::isSpent() {
  if (spent) return TRUE;
  const long step = coarseStep();
  if (step == lastStep) return FALSE;
  lastStep = step;
  spent = processorClock() - startedAt >= WorldBudgets::kRenderSeconds;
  return spent;
}

int RenderBudget::abortCB(void *) { return isSpent() ? SoGLRenderAction::ABORT : SoGLRenderAction::CONTINUE; }

void RenderBudget::setClock(Clock *clock) { processorClock = clock != nullptr ? clock : threadSeconds; }

void RenderBudget::noteEnded(const SoPath *path) {
  // A place in the world, as the child indices down to it: a later place
  // compares greater, and so does one inside the node of an earlier one.
  lastEnd.clear();
  for (int i = 1; path != nullptr && i < path->getFullLength(); i++) lastEnd.push_back(path->getIndex(i));
  endedFurther = std::lexicographical_compare(furthestEnd.begin(), furthestEnd.end(), lastEnd.begin(), lastEnd.end());
  if (endedFurther) furthestEnd = lastEnd;
}

void RenderBudget::markLastEnded() { furthestEnd = lastEnd; }

void RenderBudget::setDetail(int level) {
  detail = level < FULL_DETAIL ? FULL_DETAIL : (level > LOWEST_DETAIL ? LOWEST_DETAIL : level);
}

void RenderBudget::applyDetail(SoGLRenderAction *action) {
  if (detail == FULL_DETAIL) return;
  // Lower detail draws fewer triangles only where a shape is subdivided
  // (spheres, cones, cylinders, text, NURBS): no face set loses faces.
  SoComplexityElement::keepFaces(action->getState(), nullptr);
  DetailNodes &nodes = detailNodes();
  if (nodes.level != detail) {
    nodes.level = detail;
    nodes.drawStyle->style = detail == POINTS ? SoDrawStyle::POINTS : SoDrawStyle::LINES;
  }
  nodes.complexity->GLRender(action);
  if (detail == LOW_COMPLEXITY) return;
  nodes.drawStyle->GLRender(action);
  nodes.lightModel->GLRender(action);
}

void RenderBudget::setShownCallback(ShownCB *cb, void *data) {
  shownCB = cb;
  shownData = data;
}

void RenderBudget::shown(int level, SbBool drawn) {
  if (shownCB != nullptr) (*shownCB)(shownData, level, drawn);
}

#include "RenderBudget.h"

#include <time.h>

#include <algorithm>
#include <cstdlib>

#include "SoComplexity.h"
#include "SoComplexityElement.h"
#include "SoDrawStyle.h"
#include "SoGLRenderAction.h"
#include "SoGLRenderCache.h"
#include "SoLightModel.h"
#include "SoChildList.h"
#include "SoPath.h"
#include "WorldBudgets.h"

int RenderBudget::detail = RenderBudget::FULL_DETAIL;
SbBool RenderBudget::endedFurther = FALSE;
SbBool RenderBudget::givingWay = FALSE;
SbBool RenderBudget::finishing = FALSE;
SbBool RenderBudget::stopping = FALSE;
double RenderBudget::finishedShare = 0.0;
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

// A test seam: GLIMMORA_TEST_CPU_CLOCK_RATE=r makes the budget's clock
// run r times as fast as the thread's processor time (0: it stands still),
// so that a test sees on a fast machine what a slower one does.
double clockRate = -1.0;
double scaledSeconds() { return threadSeconds() * clockRate; }

RenderBudget::Clock *defaultClock() {
  if (clockRate < 0.0) {
    // Digits, and a point and digits (read the same in every locale).
    const char *rate = getenv("GLIMMORA_TEST_CPU_CLOCK_RATE");
    double r = 0.0, scale = 1.0;
    bool digits = false, point = false, good = rate != nullptr && *rate != '\0';
    for (const char *c = rate; good && *c != '\0'; c++) {
      if (*c >= '0' && *c <= '9' && r < 1000.0) {
        digits = true;
        if (point) scale /= 10.0;
        r = r * 10.0 + (*c - '0');
      } else if (*c == '.' && !point) {
        point = true;
      } else {
        good = false;
      }
    }
    clockRate = good && digits ? r * scale : 1.0;
  }
  return clockRate == 1.0 ? threadSeconds : scaledSeconds;
}

RenderBudget::Clock *processorClock = defaultClock();
double startedAt = 0.0;
long lastStep = -1;
SbBool spent = FALSE;

long sliceStartedAt = 0;

RenderBudget::ShownCB *shownCB = nullptr;
void *shownData = nullptr;
RenderBudget::DrawingCB *drawingCB = nullptr;
void *drawingData = nullptr;
RenderBudget::OutOfMemoryCB *outOfMemoryCB = nullptr;
void *outOfMemoryData = nullptr;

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
  // What the heap holds for the world's caches uncounted leaves them less.
  SoGLRenderCache::heedHeap();
  startedAt = processorClock();
  lastStep = coarseStep();
  sliceStartedAt = lastStep;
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

void RenderBudget::startSlice() { sliceStartedAt = coarseStep(); }

SbBool RenderBudget::isSliceOver() { return coarseStep() - sliceStartedAt >= WorldBudgets::turnMs; }

double RenderBudget::shareAt(const SoPath *path, int depth) {
  if (path == nullptr || depth < 1) return 0.0;
  // Each level splits the share of its parent among the parent's children.
  double share = 0.0, part = 1.0;
  for (int i = depth; i < path->getFullLength(); i++) {
    const SoNode *parent = path->getNode(i - 1);
    const SoChildList *children = parent != nullptr ? parent->getChildren() : nullptr;
    const int n = children != nullptr ? children->getLength() : 0;
    if (n <= 0) break;
    const int at = path->getIndex(i);
    share += part * at / n;
    part /= n;
  }
  return share < 0.0 ? 0.0 : (share > 1.0 ? 1.0 : share);
}

double RenderBudget::clockSeconds() { return processorClock(); }

void RenderBudget::setClock(Clock *clock) { processorClock = clock != nullptr ? clock : defaultClock(); }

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
  // The render caches of a lower detail are worth less than those of the
  // picture at full detail: they make room for them first.
  SoGLRenderCache::setValueOfNew(cacheValue(detail));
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

void RenderBudget::shown(int level, SbBool drawn, SbBool moved) {
  if (shownCB != nullptr) (*shownCB)(shownData, level, drawn, moved);
}

void RenderBudget::setDrawingCallback(DrawingCB *cb, void *data) {
  drawingCB = cb;
  drawingData = data;
}

void RenderBudget::drawing(double share) {
  if (drawingCB != nullptr) (*drawingCB)(drawingData, share);
}

void RenderBudget::setOutOfMemoryCallback(OutOfMemoryCB *cb, void *data) {
  outOfMemoryCB = cb;
  outOfMemoryData = data;
}

RenderBudget::OutOfMemoryCB *RenderBudget::getOutOfMemoryCallback(void *&data) {
  data = outOfMemoryData;
  return outOfMemoryCB;
}

void RenderBudget::memoryRanOut() {
  if (outOfMemoryCB != nullptr) (*outOfMemoryCB)(outOfMemoryData);
}

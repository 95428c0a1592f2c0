// Cost of a traversal: an action with an empty method over a group of
// 100 000 leaves, against a loop making one virtual call per node (the
// baseline, measured in the same run). Reported: nodes per second and the
// ratio of the traversal's time to the baseline's. And the bounding boxes
// and a callback action over a generated protein, against the same kind
// of loop over its graph.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "../base/CountingAllocator.h"
#include "NodeHeavyWorldText.h"
#include "SoAction.h"
#include "SoCallbackAction.h"
#include "SoDB.h"
#include "SoGetBoundingBoxAction.h"
#include "SoInput.h"
#include "SoSeparator.h"
#include "SoEnabledElementsList.h"
#include "SoGroup.h"
#include "SoState.h"
#include "SoTextureCoordinateBindingElement.h"
#include "../base/TestClasses.h"

namespace {

constexpr int numLeaves = 100000;

class EmptyAction : public SoAction {
 public:
  explicit EmptyAction(bool withState) {
    static SoActionMethodList *empty = makeList(false);
    static SoActionMethodList *stateful = makeList(true);
    traversalMethods = withState ? stateful : empty;
  }
  SoType getTypeId() const override { return SoAction::getClassTypeId(); }

 protected:
  const SoEnabledElementsList &getEnabledElements() const override {
    static SoEnabledElementsList *list = [] {
      SoEnabledElementsList *l = new SoEnabledElementsList(nullptr);
      l->enable(SoTextureCoordinateBindingElement::getClassTypeId(),
                SoTextureCoordinateBindingElement::getClassStackIndex());
      return l;
    }();
    return *list;
  }

 private:
  static SoActionMethodList *makeList(bool withState) {
    SoActionMethodList *l = new SoActionMethodList(nullptr);
    if (withState) {
      l->addMethod(SoNode::getClassTypeId(), [](SoAction *a, SoNode *n) {
        SoState *s = a->getState();
        s->push();
        SoTextureCoordinateBindingElement::set(s, n, SoTextureCoordinateBindingElement::PER_VERTEX);
        s->pop();
      });
    } else {
      l->addMethod(SoNode::getClassTypeId(), [](SoAction *, SoNode *) {});
    }
    l->addMethod(SoGroup::getClassTypeId(), [](SoAction *a, SoNode *n) { SoGroup::doAction(a, n); });
    return l;
  }
};

SoGroup *scene() {
  static SoGroup *root = [] {
    initTestClasses();
    SoGroup *g = new SoGroup(numLeaves);
    g->ref();
    for (int i = 0; i < numLeaves; i++) g->addChild(new TestNode);
    return g;
  }();
  return root;
}

double secondsOf(const std::function<void()> &f) {
  auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// One virtual call per node: the floor any traversal stands on.
void virtualLoop(SoGroup *g) {
  SoChildList *children = g->getChildren();
  for (int i = 0; i < children->getLength(); i++) benchmark::DoNotOptimize((*children)[i]->affectsState());
}

void BM_TraverseEmptyMethod(benchmark::State &st) {
  SoGroup *g = scene();
  EmptyAction action(false);
  action.apply(g);
  double traversal = 0, baseline = 0;
  for (auto _ : st) {
    traversal += secondsOf([&] { action.apply(g); });
    baseline += secondsOf([&] { virtualLoop(g); });
  }
  st.counters["nodes_per_s"] = benchmark::Counter(double(numLeaves) * st.iterations() / traversal);
  st.counters["ratio_to_virtual_loop"] = traversal / baseline;
}
BENCHMARK(BM_TraverseEmptyMethod)->Unit(benchmark::kMillisecond);

void BM_TraversePushSetPop(benchmark::State &st) {
  SoGroup *g = scene();
  EmptyAction action(true);
  action.apply(g);
  counting_allocator::allocations = 0;
  counting_allocator::counting = true;
  for (auto _ : st) action.apply(g);
  counting_allocator::counting = false;
  st.counters["heap_allocations"] = double(counting_allocator::allocations);
  st.SetItemsProcessed(int64_t(numLeaves) * st.iterations());
}
BENCHMARK(BM_TraversePushSetPop)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// A ball-and-stick protein (NodeHeavyWorldText.h, 20 000 atoms and 8 000
// bonds, each shape in a separator of its own) read once.
SoSeparator *protein() {
  static SoSeparator *root = [] {
    initTestClasses();
    const std::string text = glimmora_test::proteinWorldText(20000, 8000);
    SoInput in;
    in.setBuffer(text.data(), text.size());
    SoSeparator *r = SoDB::readAll(&in);
    r->ref();
    return r;
  }();
  return root;
}

// One virtual call per node of the whole graph, depth first.
int visitAll(SoNode *node) {
  int n = 1;
  benchmark::DoNotOptimize(node->affectsState());
  SoChildList *children = node->getChildren();
  if (children != nullptr)
    for (int i = 0; i < children->getLength(); i++) n += visitAll((*children)[i]);
  return n;
}

// Bounding boxes of the protein in camera space (what fitting the clipping
// planes asks: the world's separators use their caches, the root cannot),
// and a callback action over it (what gathering a world's hints does),
// against a virtual call per node in the same run. The first run builds the
// caches, outside the time.
void BM_ProteinBoxesAndCallbackTraversal(benchmark::State &st) {
  SoSeparator *root = protein();
  const SbViewportRegion region(640, 480);
  SoGetBoundingBoxAction boxes(region);
  boxes.setInCameraSpace(TRUE);
  boxes.apply(root);
  SoCallbackAction callback;
  callback.addPreCallback(
      SoNode::getClassTypeId(), [](void *, SoCallbackAction *, const SoNode *) { return SoCallbackAction::CONTINUE; },
      nullptr);
  int nodes = 0;
  double boxSeconds = 0, callbackSeconds = 0, baseline = 0;
  for (auto _ : st) {
    boxSeconds += secondsOf([&] { boxes.apply(root); });
    callbackSeconds += secondsOf([&] { callback.apply(root); });
    baseline += secondsOf([&] { nodes = visitAll(root); });
  }
  st.counters["boxes_ratio_to_virtual_loop"] = boxSeconds / baseline;
  st.counters["callback_ratio_to_virtual_loop"] = callbackSeconds / baseline;
  st.counters["ns_per_node_boxes"] = boxSeconds * 1e9 / (double(nodes) * double(st.iterations()));
  st.counters["ns_per_node_callback"] = callbackSeconds * 1e9 / (double(nodes) * double(st.iterations()));
}
BENCHMARK(BM_ProteinBoxesAndCallbackTraversal)->Unit(benchmark::kMillisecond);

}  // namespace

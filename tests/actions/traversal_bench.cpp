// Cost of a traversal: an action with an empty method over a group of
// 100 000 leaves, against a loop making one virtual call per node (the
// baseline, measured in the same run). Reported: nodes per second and the
// ratio of the traversal's time to the baseline's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <vector>

#include "../base/CountingAllocator.h"
#include "SoAction.h"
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

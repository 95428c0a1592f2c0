// Cost and heap allocations of notification through sensors.
#include <benchmark/benchmark.h>

#include "CountingAllocator.h"
#include "SoDB.h"
#include "SoGroup.h"
#include "SoNodeSensor.h"
#include "SoPath.h"
#include "SoPathSensor.h"
#include "SoSensorManager.h"
#include "TestClasses.h"

namespace {

// Builds a chain of groups. Each group above the innermost holds a TestNode at index 0 and the
// next group at index 1, and the innermost holds only the leaf. For depth 1 the path gets indices
// 1 and 0: root, child, leaf.
struct Scene {
  SoGroup *root;
  TestNode *leaf;
  SoPath *path;
  Scene(int depth) {
    initTestClasses();
    root = new SoGroup;
    root->ref();
    SoGroup *g = root;
    for (int i = 0; i < depth; i++) {
      SoGroup *child = new SoGroup;
      g->addChild(new TestNode);
      g->addChild(child);
      g = child;
    }
    leaf = new TestNode;
    g->addChild(leaf);
    path = new SoPath(root);
    path->ref();
    SoNode *n = root;
    // Ends at the leaf, whose getChildren() is null. The innermost group already has the leaf, so
    // last cannot be -1.
    while (n->getChildren() != nullptr) {
      int last = n->getChildren()->getLength() - 1;
      path->append(last);
      n = (*n->getChildren())[last];
    }
  }
  ~Scene() {
    path->unref();
    root->unref();
  }
};

void noop(void *, SoSensor *) {}

void BM_NotifyImmediateNodeSensor(benchmark::State &state) {
  Scene scene(static_cast<int>(state.range(0)));
  SoNodeSensor sensor(noop, nullptr);
  sensor.setPriority(0);
  sensor.attach(scene.root);
  // One notification before counting keeps allocations made only the first time out of the figure
  // per iteration.
  scene.leaf->startNotify();
  counting_allocator::allocations = 0;
  counting_allocator::counting = true;
  for (auto _ : state) scene.leaf->startNotify();
  counting_allocator::counting = false;
  state.counters["allocs/iter"] =
      benchmark::Counter(static_cast<double>(counting_allocator::allocations) / state.iterations());
}
BENCHMARK(BM_NotifyImmediateNodeSensor)->Arg(1)->Arg(8)->Arg(64);

void BM_NotifyPathSensorAndDelayQueue(benchmark::State &state) {
  Scene scene(static_cast<int>(state.range(0)));
  SoPathSensor pathSensor(noop, nullptr);
  pathSensor.attach(scene.path);
  SoNodeSensor nodeSensor(noop, nullptr);
  nodeSensor.attach(scene.root);
  SoSensorManager *mgr = SoDB::getSensorManager();
  scene.leaf->startNotify();
  // Empties the queue that the warm-up filled, so the first counted iteration starts with no
  // sensor left scheduled.
  mgr->processDelayQueue(TRUE);
  counting_allocator::allocations = 0;
  counting_allocator::counting = true;
  for (auto _ : state) {
    scene.leaf->startNotify();
    // Part of the measured work: it runs what the notification queued, so that the next iteration
    // has to schedule the sensors afresh.
    mgr->processDelayQueue(TRUE);
  }
  counting_allocator::counting = false;
  state.counters["allocs/iter"] =
      benchmark::Counter(static_cast<double>(counting_allocator::allocations) / state.iterations());
}
BENCHMARK(BM_NotifyPathSensorAndDelayQueue)->Arg(1)->Arg(8)->Arg(64);

}  // namespace

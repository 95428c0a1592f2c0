// Notification and sensor scheduling allocate nothing in steady state.
#include <gtest/gtest.h>

#include <string>

#include "CountingAllocator.h"
#include "SbPList.h"
#include "SoDB.h"
#include "SoGroup.h"
#include "SoInput.h"
#include "NodeHeavyWorldText.h"
#include "SoNodeSensor.h"
#include "SoPath.h"
#include "SoPathSensor.h"
#include "SoSensorManager.h"
#include "SoSeparator.h"
#include "SoTimerSensor.h"
#include "TestClasses.h"

TEST(NotifyAllocation, SteadyStateNotificationAllocatesNothing) {
  initTestClasses();
  SoSensorManager *mgr = SoDB::getSensorManager();
  SoGroup *root = new SoGroup;
  root->ref();
  SoGroup *mid = new SoGroup;
  root->addChild(mid);
  root->addChild(new TestNode);
  TestNode *leaf = new TestNode;
  mid->addChild(new TestNode);
  mid->addChild(leaf);
  SoPath *path = new SoPath(root);
  path->ref();
  path->append(0);
  path->append(1);

  int runs = 0;
  auto count = [](void *d, SoSensor *) { (*static_cast<int *>(d))++; };
  SoNodeSensor immediate(count, &runs), delayed(count, &runs), other(count, &runs);
  immediate.setPriority(0);
  immediate.attach(root);
  delayed.attach(mid);
  other.attach(leaf);
  SoPathSensor pathSensor(count, &runs);
  pathSensor.setPriority(0);
  pathSensor.attach(path);
  SoTimerSensor timer(count, &runs);
  timer.setInterval(SbTime::zero());

  auto round = [&] {
    leaf->startNotify();
    mid->startNotify();
    timer.schedule();
    mgr->processTimerQueue();
    timer.unschedule();
    mgr->processDelayQueue(TRUE);
  };
  // The counter sees allocations at all, both the toolkit's and this
  // file's. The pointer goes through a volatile variable: an optimiser may
  // remove a new-expression whose result is only deleted again, and the
  // check would then see nothing.
  counting_allocator::allocations = 0;
  counting_allocator::counting = true;
  int *volatile mine = new int(1);
  delete mine;
  counting_allocator::counting = false;
  ASSERT_EQ(counting_allocator::allocations, 1);
  counting_allocator::allocations = 0;
  counting_allocator::counting = true;
  SbPList grown;
  for (int i = 0; i < 64; i++) grown.append(nullptr);
  counting_allocator::counting = false;
  ASSERT_GE(counting_allocator::allocations, 1);

  round();  // warm up: lists reach their sizes
  int before = runs;
  counting_allocator::allocations = 0;
  counting_allocator::counting = true;
  for (int i = 0; i < 100; i++) round();
  counting_allocator::counting = false;
  EXPECT_EQ(counting_allocator::allocations, 0);
  // Per round: immediate 2, path sensor 2, delayed 1, other 1, timer 1.
  EXPECT_EQ(runs - before, 700);

  path->unref();
  root->unref();
}

// Reading a node allocates the node and little else: no name record for an
// unnamed object, no list for the one auditor of a node or a field, no
// render caches before a render, the child list in its group. A separator
// of a material, a translation and a sphere takes its four nodes and the
// array of its children.
TEST(NotifyAllocation, ReadingSmallNodesAllocatesLittle) {
  initTestClasses();
  const int separators = 200;
  const std::string text = glimmora_test::nodeHeavyWorldText(separators);
  SoInput in;
  in.setBuffer(text.data(), text.size());
  counting_allocator::allocations = 0;
  counting_allocator::counting = true;
  SoSeparator *root = SoDB::readAll(&in);
  counting_allocator::counting = false;
  ASSERT_NE(root, nullptr);
  root->ref();
  EXPECT_EQ(root->getNumChildren(), separators);
  EXPECT_LE(counting_allocator::allocations, 5 * separators + 100) << "allocations for " << separators;
  root->unref();
}

// Node and path sensors: triggers, relevance, trigger paths, dying objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SoDB.h"
#include "SoGroup.h"
#include "SoNodeSensor.h"
#include "SoPath.h"
#include "SoPathSensor.h"
#include "SoSensorManager.h"
#include "TestClasses.h"

namespace {

// Builds small scene graphs and checks when node and path sensors fire and what they report about
// the cause. Each test attaches a sensor, then starts notifications with startNotify, edits the
// path or lets the attached object die. The shared callback record copies the sensor's triggers
// into a Log handed over as callback data, and assertions read that Log afterwards. Sensors of
// priority 0 run inside the notification, while others wait until processAll drains the delay
// queue.
class StatelessGroup : public SoGroup {
 public:
  // FALSE promises that nothing below this group can influence nodes after it, which lets a path
  // sensor ignore changes inside it when it lies beside the path.
  SbBool affectsState() const override { return FALSE; }
};

struct Log {
  int runs = 0;
  SoNode *triggerNode = nullptr;
  std::vector<SoNode *> triggerPath;
};

// The trigger path exists only while the callback runs, so its nodes are copied here. The copied
// pointers hold no reference, so the test must keep the nodes alive until it has compared them.
void record(void *d, SoSensor *s) {
  Log *log = static_cast<Log *>(d);
  SoDataSensor *ds = static_cast<SoDataSensor *>(s);
  log->runs++;
  log->triggerNode = ds->getTriggerNode();
  log->triggerPath.clear();
  // The path is null when the sensor was not asked for it or has a priority other than 0; the
  // cleared vector then stays empty.
  if (SoPath *p = ds->getTriggerPath())
    for (int i = 0; i < p->getFullLength(); i++) log->triggerPath.push_back(p->getNode(i));
}

class DataSensorTest : public ::testing::Test {
 protected:
  void SetUp() override { initTestClasses(); }
  static void processAll() { SoDB::getSensorManager()->processDelayQueue(TRUE); }
};

}  // namespace

TEST_F(DataSensorTest, NodeSensorTriggerNodeAndPath) {
  SoGroup *top = new SoGroup;
  top->ref();
  SoGroup *mid = new SoGroup;
  top->addChild(mid);
  TestNode *leaf = new TestNode;
  mid->addChild(leaf);

  Log log;
  SoNodeSensor sensor(record, &log);
  sensor.setPriority(0);
  sensor.setTriggerPathFlag(TRUE);
  sensor.attach(top);
  leaf->startNotify();
  EXPECT_EQ(log.runs, 1) << "priority 0 runs at the end of the notification";
  EXPECT_EQ(log.triggerNode, leaf);
  EXPECT_EQ(log.triggerPath, (std::vector<SoNode *>{top, mid, leaf}));
  EXPECT_EQ(sensor.getTriggerPath(), nullptr) << "released after the callback";

  // With another priority the triggers are not told and the delay queue runs it.
  sensor.setPriority(100);
  leaf->startNotify();
  leaf->startNotify();
  EXPECT_EQ(log.runs, 1);
  EXPECT_TRUE(sensor.isScheduled());
  processAll();
  EXPECT_EQ(log.runs, 2) << "two changes, one run";
  EXPECT_EQ(log.triggerNode, nullptr);
  EXPECT_TRUE(log.triggerPath.empty());
  top->unref();
}

TEST_F(DataSensorTest, DyingNodeCallsDeleteCallbackThenDetaches) {
  TestNode *n = new TestNode;
  n->ref();
  // Lambdas without captures convert to plain callback pointers, and they can use this string only
  // because it is static. It therefore outlives the test and is cleared before use.
  static std::string events;
  events.clear();
  SoNodeSensor a([](void *, SoSensor *) { events += "run;"; }, nullptr);
  SoNodeSensor b([](void *, SoSensor *) { events += "run;"; }, nullptr);
  a.setDeleteCallback(
      [](void *, SoSensor *s) {
        events += static_cast<SoNodeSensor *>(s)->getAttachedNode() != nullptr ? "del-attached;" : "del;";
      },
      nullptr);
  a.attach(n);
  b.attach(n);
  n->startNotify();
  EXPECT_TRUE(a.isScheduled());
  // This drops the last reference. The delete callback of a still sees the node attached, and b is
  // detached as well although it has no delete callback.
  n->unref();
  EXPECT_EQ(events, "del-attached;");
  EXPECT_EQ(a.getAttachedNode(), nullptr);
  EXPECT_EQ(b.getAttachedNode(), nullptr);
  EXPECT_FALSE(a.isScheduled());
  processAll();
  EXPECT_EQ(events, "del-attached;") << "the callback of a detached sensor does not run";
}

// Changes below the head reach the path sensor only when they can affect
// the path.
TEST_F(DataSensorTest, PathSensorRelevance) {
  SoGroup *head = new SoGroup;
  head->ref();
  StatelessGroup *sep = new StatelessGroup;
  TestNode *sepChild = new TestNode;
  sep->addChild(sepChild);
  TestNode *material = new TestNode;
  SoGroup *onPath = new SoGroup;
  TestNode *target = new TestNode;
  TestNode *offPathChild = new TestNode;
  onPath->addChild(offPathChild);
  onPath->addChild(target);
  TestNode *later = new TestNode;
  head->addChild(sep);
  head->addChild(material);
  head->addChild(onPath);
  head->addChild(later);

  SoPath *p = new SoPath(head);
  p->ref();
  // Child 2 of head is onPath, and child 1 of onPath is target, so the path is head, onPath,
  // target. offPathChild is child 0 of onPath and so comes before target.
  p->append(2);
  p->append(1);

  Log log;
  SoPathSensor sensor(record, &log);
  sensor.setPriority(0);
  sensor.attach(p);

  struct Case {
    const char *what;
    SoNode *changed;
    bool relevant;
  } cases[] = {
      {"child of an earlier separator", sepChild, false},
      {"earlier separator", sep, false},
      {"earlier material", material, true},
      {"later sibling", later, false},
      {"node on the path", onPath, true},
      {"tail", target, true},
      {"earlier sibling below the path's node", offPathChild, true},
      {"head", head, true},
  };
  for (const Case &c : cases) {
    int before = log.runs;
    c.changed->startNotify();
    EXPECT_EQ(log.runs - before, c.relevant ? 1 : 0) << c.what;
  }

  // A change of the path itself is relevant.
  int before = log.runs;
  // Two nodes remain, head and onPath.
  p->truncate(2);
  EXPECT_EQ(log.runs, before + 1);

  // After the head is replaced the sensor watches the new head.
  SoGroup *newHead = new SoGroup;
  TestNode *newChild = new TestNode;
  newHead->addChild(newChild);
  // The path now holds only newHead, and append(0) adds newChild. The old head survives through
  // the test's own reference, so material can still notify below.
  p->setHead(newHead);
  p->append(0);
  before = log.runs;
  newChild->startNotify();
  EXPECT_EQ(log.runs, before + 1);
  before = log.runs;
  material->startNotify();
  EXPECT_EQ(log.runs, before) << "the old head is no longer watched";

  p->unref();
  EXPECT_EQ(sensor.getAttachedPath(), nullptr) << "the dying path detaches the sensor";
  head->unref();
}

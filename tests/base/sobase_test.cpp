// Reference-counted named objects and notification.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SoBaseList.h"
#include "SoDB.h"
#include "SoDataSensor.h"
#include "SoDebugError.h"
#include "SoDelayQueueSensor.h"
#include "SoGroup.h"
#include "SoNotList.h"
#include "SoSensorManager.h"
#include "TestClasses.h"

namespace {

// What a list held when it was delivered (its records die with the
// notification).
struct Seen {
  int length;
  SoBase *firstBase, *lastBase;
  // Kept only to compare addresses between deliveries. The record is gone once the notification
  // ends, so this must not be dereferenced.
  const SoNotRec *firstRec;
  SoNotRec::Type firstType, lastType;
  bool firstAtNodeIsFirst;
};

// A node that records every list it is notified with.
class AuditingNode : public TestNode {
 public:
  std::vector<Seen> seen;
  void notify(SoNotList *list) override {
    Seen s;
    s.length = 0;
    // Records link only towards older ones, so the length is counted backwards from the last
    // record.
    for (const SoNotRec *r = list->getLastRec(); r != nullptr; r = r->getPrevious()) s.length++;
    s.firstRec = list->getFirstRec();
    s.firstBase = list->getFirstRec()->getBase();
    s.lastBase = list->getLastRec()->getBase();
    s.firstType = list->getFirstRec()->getType();
    s.lastType = list->getLastRec()->getType();
    s.firstAtNodeIsFirst = list->getFirstRecAtNode() == list->getFirstRec();
    seen.push_back(s);
    // Passing the list on comes last, because this node appends its own record on the way to its
    // auditors. The snapshot above therefore shows the list as it arrived.
    TestNode::notify(list);
  }
};

// A data sensor on a node (what node sensors do when the watched node dies).
class WatchSensor : public SoDataSensor {
 public:
  WatchSensor(SoSensorCallback *f, void *d) : SoDataSensor(f, d) {}
  ~WatchSensor() override { detach(); }
  void attach(SoNode *n) {
    // Leaving the old node first keeps the sensor registered with one node at a time, so detach()
    // has a single pair to remove.
    detach();
    node = n;
    node->addAuditor(this, SoNotRec::SENSOR);
  }
  // Does nothing when no node is set, so the destructor may call it again after dyingReference()
  // has already detached. Unscheduling drops a trigger still queued for the node being left.
  void detach() {
    if (node != nullptr) {
      node->removeAuditor(this, SoNotRec::SENSOR);
      node = nullptr;
      unschedule();
    }
  }
  void dyingReference() override {
    dying++;
    // The delete callback runs before detach(), while node still points at the dying object.
    invokeDeleteCallback();
    detach();
  }
  SoNode *node = nullptr;
  int dying = 0;
};

std::vector<std::string> debugPosts;
void recordDebug(const SoError *error, void *) { debugPosts.push_back(error->getDebugString().getString()); }

class SoBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initTestClasses();
    debugPosts.clear();
    // The handler belongs to the class, not to the test, so TearDown() puts the default one back
    // for tests that follow.
    SoDebugError::setHandlerCallback(recordDebug, nullptr);
  }
  void TearDown() override { SoDebugError::setHandlerCallback(SoError::defaultHandlerCB, nullptr); }
};

}  // namespace

TEST_F(SoBaseTest, LastUnrefDestroys) {
  // The counter is static and carries on from earlier tests, so only differences from this value
  // mean anything.
  int before = TestNode::destroyed;
  TestNode *n = new TestNode;
  n->ref();
  n->ref();
  n->unref();
  EXPECT_EQ(TestNode::destroyed, before);
  EXPECT_EQ(n->getRefCount(), 1);
  n->unref();
  EXPECT_EQ(TestNode::destroyed, before + 1);

  TestNode *m = new TestNode;
  m->ref();
  // Brings the count to zero and leaves the node alive. The ref() and unref() pair below then
  // takes it from 0 to 1 and back to 0, and this time it is destroyed.
  m->unrefNoDelete();
  EXPECT_EQ(TestNode::destroyed, before + 1);
  m->ref();
  m->unref();
  EXPECT_EQ(TestNode::destroyed, before + 2);
}

// A referencing list never unreferences or lengthens past its entries.
TEST_F(SoBaseTest, BaseListIndicesOutsideTheListChangeNothing) {
  TestNode *a = new TestNode, *b = new TestNode;
  a->ref();
  b->ref();
  SoBaseList l;
  l.append(a);
  l.append(b);
  // Truncating two entries to five must not pad the list.
  l.truncate(5);
  EXPECT_EQ(l.getLength(), 2);
  // The valid indices are 0 and 1, so -1 and 2 are the nearest ones outside on each side. Both
  // counts stay at 2: one reference from the test and one from the list.
  l.remove(-1);
  l.remove(2);
  EXPECT_EQ(l.getLength(), 2);
  EXPECT_EQ(a->getRefCount(), 2);
  EXPECT_EQ(b->getRefCount(), 2);
  // An ignored set() must not take a reference either, or b would never be destroyed.
  l.set(-1, b);
  EXPECT_EQ(b->getRefCount(), 2);
  l.append(a);
  EXPECT_EQ(l[2], a);
  // A negative length empties the list. The list held a twice, so its count falls from 3 to 1,
  // while that of b falls from 2 to 1.
  l.truncate(-4);
  EXPECT_EQ(l.getLength(), 0);
  EXPECT_EQ(a->getRefCount(), 1);
  EXPECT_EQ(b->getRefCount(), 1);
  a->unref();
  b->unref();
}

TEST_F(SoBaseTest, NameRepair) {
  // Characters a name may not hold become underscores, and a name that starts with a digit or such
  // a character also gets an underscore in front. So "{x}" gains one in front and has both braces
  // replaced, which gives "__x_".
  struct Case {
    const char *given, *stored;
  } cases[] = {
      {"Cube-1.x", "Cube-1.x"},
      {"2cube", "_2cube"},
      {"my node", "my_node"},
      {"a\"b", "a_b"},
      {"1abc", "_1abc"},
      {"{x}", "__x_"},
      {"", ""},
      {"_ok", "_ok"},
  };
  TestNode *n = new TestNode;
  n->ref();
  for (const Case &c : cases) {
    n->setName(c.given);
    EXPECT_STREQ(n->getName().getString(), c.stored) << c.given;
    // The empty name leaves the node unnamed, so there is nothing to look up for it.
    if (c.stored[0] != 0) {
      EXPECT_EQ(SoBase::getNamedBase(c.stored, SoNode::getClassTypeId()), n);
    }
  }
  n->unref();
  EXPECT_TRUE(debugPosts.empty());
}

TEST_F(SoBaseTest, NamedLookupNewestFirst) {
  TestNode *first = new TestNode;
  DerivedTestNode *second = new DerivedTestNode;
  first->ref();
  second->ref();
  first->setName("Shared");
  second->setName("Shared");

  // Both nodes carry the name and the one named last is found first. The type narrows the search:
  // only second is a DerivedTestNode, and nothing matches the bad type.
  EXPECT_EQ(SoBase::getNamedBase("Shared", SoNode::getClassTypeId()), second);
  EXPECT_EQ(SoBase::getNamedBase("Shared", DerivedTestNode::getClassTypeId()), second);
  EXPECT_EQ(SoBase::getNamedBase("Shared", SoType::badType()), nullptr);

  SoBaseList list;
  EXPECT_EQ(SoBase::getNamedBases("Shared", list, SoNode::getClassTypeId()), 2);
  ASSERT_EQ(list.getLength(), 2);
  EXPECT_EQ(list[0], second);
  EXPECT_EQ(list[1], first);
  EXPECT_EQ(first->getRefCount(), 2) << "the list references what it holds";
  // Emptying the list gives its references back. Otherwise the unref() calls at the end would not
  // destroy the nodes, and the lookup of "Other" would still find one.
  list.truncate(0);
  EXPECT_EQ(first->getRefCount(), 1);

  // Renaming removes the object from the old name's list.
  second->setName("Other");
  EXPECT_EQ(SoBase::getNamedBase("Shared", SoNode::getClassTypeId()), first);
  first->setName("Gone");
  EXPECT_EQ(SoBase::getNamedBase("Shared", SoNode::getClassTypeId()), nullptr);

  // Destruction removes the name.
  second->unref();
  EXPECT_EQ(SoBase::getNamedBase("Other", SoNode::getClassTypeId()), nullptr);
  first->unref();
  EXPECT_TRUE(debugPosts.empty());
}

// Reaches the name dictionary operations for the failure case.
class NameAccess : public TestNode {
 public:
  // Forwards to the inherited removeName(), which tests cannot call from outside the class.
  static void remove(SoBase *b, const char *n) { removeName(b, n); }
};

TEST_F(SoBaseTest, RemovingAnUnlistedNamePostsDebugError) {
  TestNode *n = new TestNode;
  n->ref();
  n->setName("Listed");
  // The node is listed, but under another name, so the removal must fail without touching the
  // entry for "Listed".
  NameAccess::remove(n, SbName("NeverUsedName").getString());
  ASSERT_EQ(debugPosts.size(), 1u);
  char expect[200];
  // The expected address is formatted with the same %p conversion, because its look depends on the
  // C library.
  snprintf(expect, sizeof expect,
           "Tessarin error in SoBase::removeName(): Name \"NeverUsedName\" (base %p) is not in dictionary",
           static_cast<void *>(n));
  EXPECT_EQ(debugPosts[0], expect);
  EXPECT_EQ(SoBase::getNamedBase("Listed", SoNode::getClassTypeId()), n) << "dictionary unchanged";
  n->unref();
}

TEST_F(SoBaseTest, DestroyTellsEverySensor) {
  // Static, so that the lambdas can count without capturing anything, as plain function pointers
  // require. It is set to zero separately, since the initial value would apply only to the first
  // run of the test.
  static int deleteCalls;
  deleteCalls = 0;
  TestNode *n = new TestNode;
  n->ref();
  // Both sensors outlive the node. Their destructors call detach() again, which is harmless only
  // because dyingReference() has cleared node by then.
  WatchSensor a(nullptr, nullptr), b(nullptr, nullptr);
  a.setDeleteCallback([](void *, SoSensor *) { deleteCalls++; });
  b.setDeleteCallback([](void *, SoSensor *) { deleteCalls++; });
  a.attach(n);
  b.attach(n);
  // Each sensor removes its own auditor pair while the node is still telling its auditors. The
  // counts of exactly one show that this shrinking list makes none be skipped or told twice.
  n->unref();
  EXPECT_EQ(a.dying, 1);
  EXPECT_EQ(b.dying, 1);
  EXPECT_EQ(deleteCalls, 2);
  EXPECT_EQ(a.node, nullptr);
  EXPECT_EQ(b.node, nullptr);
}

TEST_F(SoBaseTest, DestroyReportsOtherAuditors) {
  TestNode *n = new TestNode;
  int dummy;
  // The address of dummy merely stands for an auditor. FIELD is not a kind that destruction tells,
  // so it is reported by its number, the 3 in the message.
  n->addAuditor(&dummy, SoNotRec::FIELD);
  n->ref();
  n->unref();
  ASSERT_EQ(debugPosts.size(), 1u);
  EXPECT_EQ(debugPosts[0], "Tessarin error in (internal) SoBase::destroy(): Got an auditor of type 3");
}

TEST_F(SoBaseTest, RemoveAuditorNeedsTheSameType) {
  TestNode *n = new TestNode;
  n->ref();
  int x;
  n->addAuditor(&x, SoNotRec::PARENT);
  // The address matches but the type does not, so the pair must stay. The same object may be an
  // auditor in several roles, and removing one must leave the others.
  n->removeAuditor(&x, SoNotRec::CONTAINER);
  EXPECT_EQ(n->getAuditors().getLength(), 1);
  n->removeAuditor(&x, SoNotRec::PARENT);
  EXPECT_EQ(n->getAuditors().getLength(), 0);
  n->unref();
}

TEST_F(SoBaseTest, AuditorListPairs) {
  SoAuditorList l;
  int a, b;
  l.set(0, &a, SoNotRec::SENSOR);  // appends when empty
  l.append(&b, SoNotRec::FIELD);
  l.append(&a, SoNotRec::PARENT);
  EXPECT_EQ(l.getLength(), 3);
  // Both halves of a pair have to match: &a is also at index 0, but as a SENSOR.
  EXPECT_EQ(l.find(&a, SoNotRec::PARENT), 2);
  EXPECT_EQ(l.find(&b, SoNotRec::SENSOR), -1);
  l.set(1, &b, SoNotRec::ENGINE);
  EXPECT_EQ(l.getType(1), SoNotRec::ENGINE);
  // Later pairs move down by one, so &b goes from index 1 to 0 and &a from 2 to 1.
  l.remove(0);
  EXPECT_EQ(l.getLength(), 2);
  EXPECT_EQ(l.getObject(0), &b);
  EXPECT_EQ(l.getObject(1), &a);
}

// The first pair lives in the list itself; longer lists grow, keep their
// order through insertions and removals, and find the first or the last
// of equal pairs.
TEST_F(SoBaseTest, AuditorListsOfAnyLength) {
  SoAuditorList l;
  int objects[100];
  EXPECT_EQ(l.getLength(), 0);
  EXPECT_EQ(l.getObject(0), nullptr) << "past the end: nothing";
  // Even indices are SENSOR and odd ones FIELD, so objects[7] is a FIELD auditor and objects[8] a
  // SENSOR one, which the searches below rely on.
  for (int i = 0; i < 100; i++) l.append(&objects[i], i % 2 ? SoNotRec::FIELD : SoNotRec::SENSOR);
  ASSERT_EQ(l.getLength(), 100);
  for (int i = 0; i < 100; i++) {
    ASSERT_EQ(l.getObject(i), &objects[i]);
    ASSERT_EQ(l.getType(i), i % 2 ? SoNotRec::FIELD : SoNotRec::SENSOR);
  }
  // Everything moves up by one. objects[7] is now at 0 as a SENSOR and at 8 as its original FIELD
  // pair, so the type decides which one find() returns.
  l.insert(0, &objects[7], SoNotRec::SENSOR);
  EXPECT_EQ(l.getObject(0), &objects[7]);
  EXPECT_EQ(l.getObject(1), &objects[0]);
  EXPECT_EQ(l.find(&objects[7], SoNotRec::SENSOR), 0);
  EXPECT_EQ(l.find(&objects[7], SoNotRec::FIELD), 8);
  EXPECT_EQ(l.find(&objects[8], SoNotRec::FIELD), -1) << "objects[8] is a SENSOR auditor";
  // Index 101 now repeats the pair at index 8. find() searches from the front and findLast() from
  // the back, so they give 8 and 101.
  l.append(&objects[7], SoNotRec::FIELD);
  EXPECT_EQ(l.find(&objects[7], SoNotRec::FIELD), 8);
  EXPECT_EQ(l.findLast(&objects[7], SoNotRec::FIELD), 101);
  // Takes out the original pair of objects[7], and objects[8] moves from index 9 to 8. The length
  // goes from 102 to 101.
  l.remove(8);
  EXPECT_EQ(l.getObject(8), &objects[8]);
  EXPECT_EQ(l.getLength(), 101);
  // Indices 101 to 149 come into being as empty pairs, which is why index 120 reads back as null.
  l.set(150, &objects[1], SoNotRec::ENGINE);  // past the end: the list grows
  EXPECT_EQ(l.getLength(), 151);
  EXPECT_EQ(l.getObject(150), &objects[1]);
  EXPECT_EQ(l.getObject(120), nullptr);
  while (l.getLength() > 1) l.remove(l.getLength() - 1);
  // The survivor is the pair inserted at the front, so shrinking from the end has kept the order.
  EXPECT_EQ(l.getObject(0), &objects[7]);
  l.remove(0);
  EXPECT_EQ(l.getLength(), 0);
  l.set(0, &objects[3], SoNotRec::CONTAINER);
  EXPECT_EQ(l.getLength(), 1);
}

// A single pair is held in the list's one word where its auditor's address
// leaves room for the type: every type, at every alignment, reads back as
// given, alone and as the list grows past one pair and shrinks again; and
// the list stays one word, as millions of fields and nodes hold one.
TEST_F(SoBaseTest, AuditorListHoldsAnyPairInOneWord) {
  static_assert(sizeof(SoAuditorList) == sizeof(void *), "a field's and an object's list is one word");
  // With the array aligned to 16 bytes, offsets 0 to 7 give every remainder an address can have
  // modulo 8, and so every pattern of its three low bits.
  alignas(16) char bytes[32];
  const SoNotRec::Type types[] = {SoNotRec::CONTAINER, SoNotRec::PARENT, SoNotRec::SENSOR, SoNotRec::FIELD,
                                  SoNotRec::ENGINE};
  for (int offset = 0; offset < 8; offset++) {
    for (SoNotRec::Type type : types) {
      SCOPED_TRACE(testing::Message() << "offset " << offset << " type " << int(type));
      void *first = bytes + offset, *second = bytes + 16;
      SoAuditorList l;
      l.append(first, type);
      ASSERT_EQ(l.getLength(), 1);
      EXPECT_EQ(l.getObject(0), first);
      EXPECT_EQ(l.getType(0), type);
      EXPECT_EQ(l.getObject(1), nullptr);
      EXPECT_EQ(l.find(first, type), 0);
      // Searches for a type that is certainly not the stored one: ENGINE, or FIELD when the pair
      // itself is an ENGINE one.
      EXPECT_EQ(l.find(first, type == SoNotRec::ENGINE ? SoNotRec::FIELD : SoNotRec::ENGINE), -1);
      // The second pair takes the list out of its single-pair form, and the pair already there
      // must move across unchanged.
      l.insert(0, second, SoNotRec::SENSOR);
      ASSERT_EQ(l.getLength(), 2);
      EXPECT_EQ(l.getObject(0), second);
      EXPECT_EQ(l.getObject(1), first);
      EXPECT_EQ(l.getType(1), type);
      // Back to a single pair, which must still read back with its address and type.
      l.remove(0);
      EXPECT_EQ(l.getObject(0), first);
      EXPECT_EQ(l.getType(0), type);
      l.set(0, second, type);
      EXPECT_EQ(l.getObject(0), second);
      l.remove(0);
      EXPECT_EQ(l.getLength(), 0);
      l.set(0, first, type);
      EXPECT_EQ(l.getLength(), 1);
      EXPECT_EQ(l.getObject(0), first);
      EXPECT_EQ(l.getType(0), type);
      // A pair set past the end of the one pair: the list grows, the pair
      // before it empty.
      l.set(2, second, SoNotRec::SENSOR);
      ASSERT_EQ(l.getLength(), 3);
      EXPECT_EQ(l.getObject(0), first);
      EXPECT_EQ(l.getType(0), type);
      EXPECT_EQ(l.getObject(1), nullptr);
      EXPECT_EQ(l.getObject(2), second);
      EXPECT_EQ(l.getType(2), SoNotRec::SENSOR);
    }
  }
}

// A pair replaced by one of any type, the list's only pair (held in the
// word where the new auditor's address leaves room for its type) or the
// first of two, is the new auditor with its own type: a field's container
// replaced must not read back as another kind of auditor.
TEST_F(SoBaseTest, AuditorReplacedByOneOfEachTypeReadsBackAsGiven) {
  alignas(16) char bytes[32] = {};
  const SoNotRec::Type types[] = {SoNotRec::CONTAINER, SoNotRec::PARENT, SoNotRec::SENSOR, SoNotRec::FIELD,
                                  SoNotRec::ENGINE};
  for (int pairs = 1; pairs <= 2; pairs++) {
    for (int offset : {0, 3}) {
      for (SoNotRec::Type from : types) {
        for (SoNotRec::Type to : types) {
          SCOPED_TRACE(testing::Message()
                       << pairs << " pairs, offset " << offset << ", type " << int(from) << " replaced by " << int(to));
          // The addresses are distinct: old is at 8, the replacement at 16 or 19, and the second
          // pair at 24. Offset 3 makes the replacement's address odd, while offset 0 leaves it
          // aligned.
          void *old = bytes + 8, *replacing = bytes + 16 + offset;
          SoAuditorList l;
          l.append(old, from);
          if (pairs == 2) l.append(bytes + 24, SoNotRec::SENSOR);
          l.set(0, replacing, to);
          ASSERT_EQ(l.getLength(), pairs);
          EXPECT_EQ(l.getObject(0), replacing);
          EXPECT_EQ(l.getType(0), to);
          EXPECT_EQ(l.find(replacing, to), 0);
          // Holds even when both types are equal, since the old address must be gone and not just
          // its type.
          EXPECT_EQ(l.find(old, from), -1);
          // Looking for the new address under each of the other four types shows that nothing of
          // the old type is left mixed in.
          for (SoNotRec::Type other : types) {
            if (other != to) {
              EXPECT_EQ(l.find(replacing, other), -1) << int(other);
            }
          }
        }
      }
    }
  }
}

// A node shared by many groups is their auditor's list: when the groups go
// (last first, as a group's children do, or first first) and when a group
// holding it many times is emptied, every one of their pairs leaves it and
// the order of the others stays.
TEST_F(SoBaseTest, SharedChildLosesItsParentsHoweverTheyGo) {
  for (bool lastFirst : {true, false}) {
    SCOPED_TRACE(lastFirst ? "last first" : "first first");
    SoGroup *shared = new SoGroup;
    shared->ref();
    int sensorLike;
    // This pair comes before those of all the parents, so it must still be at index 0 when they
    // have gone.
    shared->addAuditor(&sensorLike, SoNotRec::SENSOR);
    std::vector<SoGroup *> parents;
    for (int i = 0; i < 3000; i++) {
      parents.push_back(new SoGroup);
      parents.back()->ref();
      parents.back()->addChild(shared);
      // True for i = 0, 1000 and 2000. With the sensor-like pair and one pair for each of 3000
      // parents, that makes 3004.
      if (i % 1000 == 0) parents.back()->addChild(shared);  // twice in some
    }
    ASSERT_EQ(shared->getAuditors().getLength(), 3004);
    if (lastFirst) std::reverse(parents.begin(), parents.end());
    for (size_t i = 0; i < parents.size(); i++) {
      // One parent in the middle is emptied before it is released, so removal by
      // removeAllChildren() is covered next to removal by the group's destruction.
      if (i == 1500) parents[i]->removeAllChildren();
      parents[i]->unref();
    }
    ASSERT_EQ(shared->getAuditors().getLength(), 1);
    EXPECT_EQ(shared->getAuditors().getObject(0), &sensorLike);

    SoGroup *many = new SoGroup;
    many->ref();
    for (int i = 0; i < 2000; i++) many->addChild(shared);
    // Adding 2000 children made 2001 pairs with the sensor-like one. Removing the last child takes
    // away just one of the group's many equal pairs, leaving 2000.
    many->removeChild(1999);
    EXPECT_EQ(shared->getAuditors().getLength(), 2000);
    many->removeAllChildren();
    EXPECT_EQ(shared->getAuditors().getLength(), 1);
    // This time the group is released while it still holds its children, so its destruction has to
    // remove all 50 equal pairs.
    for (int i = 0; i < 50; i++) many->addChild(shared);
    many->unref();
    EXPECT_EQ(shared->getAuditors().getLength(), 1);
    // The pair refers to a local variable and is taken out before the last unref(), so that shared
    // is destroyed without auditors.
    shared->removeAuditor(&sensorLike, SoNotRec::SENSOR);
    shared->unref();
  }
}

TEST_F(SoBaseTest, ParentsSeeTheWayOfTheChange) {
  AuditingNode *child = new AuditingNode, *parent = new AuditingNode;
  child->ref();
  parent->ref();
  // The pair is added directly, without a group, so the parent receives exactly what the child
  // sends.
  child->addAuditor(parent, SoNotRec::PARENT);
  child->startNotify();
  ASSERT_EQ(parent->seen.size(), 1u);
  const Seen &l = parent->seen[0];
  EXPECT_EQ(l.firstBase, child);
  EXPECT_EQ(l.firstType, SoNotRec::PARENT) << "last type set for the delivery";
  EXPECT_TRUE(l.firstAtNodeIsFirst);
  EXPECT_EQ(l.length, 1);
  // Back at zero, the count shows that the outermost notification was closed.
  EXPECT_EQ(SoDB::notifyCount, 0);
  child->unref();
  parent->unref();
}

TEST_F(SoBaseTest, TwoAuditorsGetTheirOwnCopy) {
  AuditingNode *source = new AuditingNode, *first = new AuditingNode, *second = new AuditingNode;
  source->ref();
  first->ref();
  second->ref();
  source->addAuditor(first, SoNotRec::PARENT);
  source->addAuditor(second, SoNotRec::PARENT);
  AuditingNode *grand = new AuditingNode;
  grand->ref();
  // The chain is source, first, grand. What first appends must reach grand but not second, which
  // is told after first.
  first->addAuditor(grand, SoNotRec::PARENT);  // first appends its own record on the way

  source->startNotify();
  ASSERT_EQ(grand->seen.size(), 1u);
  EXPECT_EQ(grand->seen[0].length, 2) << "first auditor appended a record";
  EXPECT_EQ(grand->seen[0].lastBase, first);
  EXPECT_EQ(grand->seen[0].firstBase, source);
  ASSERT_EQ(first->seen.size(), 1u);
  ASSERT_EQ(second->seen.size(), 1u);
  EXPECT_EQ(second->seen[0].length, 1) << "the second auditor does not see the first one's record";
  EXPECT_EQ(second->seen[0].lastBase, source);
  // Only the list is copied for each auditor. The records are shared through their links, so the
  // first record has the same address in both.
  EXPECT_EQ(second->seen[0].firstRec, first->seen[0].firstRec) << "both see the same first record";

  for (AuditingNode *n : {source, first, second, grand}) n->unref();
}

TEST_F(SoBaseTest, DisabledContainerNotifiesNobody) {
  AuditingNode *child = new AuditingNode, *parent = new AuditingNode;
  child->ref();
  parent->ref();
  child->addAuditor(parent, SoNotRec::PARENT);
  // enableNotify() returns the previous setting: TRUE here, and FALSE when it is switched on again
  // below.
  EXPECT_TRUE(child->enableNotify(FALSE));
  child->startNotify();
  EXPECT_TRUE(parent->seen.empty());
  EXPECT_FALSE(child->enableNotify(TRUE));
  EXPECT_TRUE(parent->seen.empty()) << "nothing is sent when switched on again";
  child->unref();
  parent->unref();
}

TEST_F(SoBaseTest, NotListRecordsAndPrint) {
  TestNode *n = new TestNode;
  n->ref();
  n->setName("printed");
  SoNotList list;
  testing::internal::CaptureStdout();
  list.print();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "SoNotList: NULL list\n");

  SoNotRec r1(n), r2(nullptr);
  list.append(&r1);
  list.append(&r2);
  // Changes only the newest record, r2, which is then printed as a PARENT record with a null base.
  list.setLastType(SoNotRec::PARENT);
  EXPECT_EQ(r2.getPrevious(), &r1);
  EXPECT_EQ(list.getFirstRecAtNode(), &r1);

  SoNotRec r3(n);
  SoField *field = reinterpret_cast<SoField *>(&r3);  // only compared, never used
  list.append(&r3, field);
  EXPECT_EQ(list.getLastField(), field);
  EXPECT_EQ(list.getFirstRecAtNode(), &r3) << "a field record becomes the first record at a node";

  testing::internal::CaptureStdout();
  list.print();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("type CONTAINER"), std::string::npos);
  // "(nil)" is how glibc prints a null pointer with %p, so this text depends on the C library.
  EXPECT_NE(out.find("type PARENT, base (nil)"), std::string::npos) << out;
  EXPECT_NE(out.find("(type TestNode, \"printed\")"), std::string::npos) << out;
  EXPECT_NE(out.find("    ... Was notified from:\n"), std::string::npos);
  EXPECT_EQ(out.rfind("\tfirstAtNode = ", std::string::npos) != std::string::npos, true);
  n->unref();
}

namespace {

// State of the immediate-queue tests.
struct ImmediateState {
  // The node that a callback notifies in its turn. The test of nested notification stores its
  // second node here, not the one its outer sensor is attached to.
  TestNode *watched = nullptr;
  SoDataSensor *sensor = nullptr;
  int runs = 0;
  int nestedTrigger = 0;
  // Values noted during callbacks: SoDB::notifyCount in one test, and the number of nested runs so
  // far in the other.
  std::vector<int> notifyCountSeen;
  SoNode *triggerNode = nullptr;
};

class CountingSensor : public SoDataSensor {
 public:
  CountingSensor(SoSensorCallback *f, void *d) : SoDataSensor(f, d) {}
  // Nothing to do here, because the tests take the sensor off the node before releasing it. A test
  // that let the node die first would leave the sensor unaware of it.
  void dyingReference() override {}
};

}  // namespace

TEST_F(SoBaseTest, PriorityZeroSensorRunsAtEndOfOutermostNotification) {
  ImmediateState st;
  TestNode *node = new TestNode;
  node->ref();
  CountingSensor sensor(
      [](void *d, SoSensor *s) {
        auto *st = static_cast<ImmediateState *>(d);
        st->runs++;
        st->notifyCountSeen.push_back(SoDB::notifyCount);
        st->triggerNode = static_cast<SoDataSensor *>(s)->getTriggerNode();
      },
      &st);
  sensor.setPriority(0);
  node->addAuditor(&sensor, SoNotRec::SENSOR);

  node->startNotify();
  EXPECT_EQ(st.runs, 1);
  EXPECT_EQ(st.notifyCountSeen[0], 0) << "runs after the notification ended";
  EXPECT_EQ(st.triggerNode, node);
  EXPECT_FALSE(sensor.isScheduled());

  // Any priority other than 0 sends the sensor to the delay queue, so the end of the notification
  // only schedules it.
  sensor.setPriority(100);
  node->startNotify();
  EXPECT_EQ(st.runs, 1) << "priority 100 waits for the delay queue";
  EXPECT_TRUE(sensor.isScheduled());
  SoDB::getSensorManager()->processDelayQueue(TRUE);
  EXPECT_EQ(st.runs, 2);
  EXPECT_EQ(st.triggerNode, nullptr) << "trigger node only for priority 0";

  node->removeAuditor(&sensor, SoNotRec::SENSOR);
  node->unref();
}

TEST_F(SoBaseTest, NotificationInsideImmediateCallbackDoesNotReenterQueue) {
  static ImmediateState st;
  // The state is static for the sake of the lambdas, so it has to be reset by hand on every run.
  st = ImmediateState();
  TestNode *watched = new TestNode, *other = new TestNode;
  watched->ref();
  other->ref();
  st.watched = other;

  // A second priority-0 sensor on the other node, scheduled by the change
  // that the first sensor's callback makes.
  CountingSensor nested([](void *, SoSensor *) { st.nestedTrigger++; }, nullptr);
  nested.setPriority(0);
  other->addAuditor(&nested, SoNotRec::SENSOR);

  CountingSensor outer(
      [](void *, SoSensor *) {
        st.runs++;
        // A notification ended inside this callback must not start a second
        // run of the immediate queue: the nested sensor waits until this
        // callback returns and then runs in the same loop.
        st.watched->startNotify();
        // Noted right after the inner notification has ended. A value of 1 would mean that the
        // nested sensor had run inside this callback.
        st.notifyCountSeen.push_back(st.nestedTrigger);
      },
      nullptr);
  outer.setPriority(0);
  watched->addAuditor(&outer, SoNotRec::SENSOR);

  watched->startNotify();
  EXPECT_EQ(st.runs, 1);
  ASSERT_EQ(st.notifyCountSeen.size(), 1u);
  EXPECT_EQ(st.notifyCountSeen[0], 0) << "nested sensor did not run inside the callback";
  EXPECT_EQ(st.nestedTrigger, 1) << "nested sensor ran afterwards in the same loop";
  EXPECT_FALSE(SoDB::getSensorManager()->isDelaySensorPending());

  watched->removeAuditor(&outer, SoNotRec::SENSOR);
  other->removeAuditor(&nested, SoNotRec::SENSOR);
  watched->unref();
  other->unref();
}

TEST_F(SoBaseTest, EmptyNotificationStillRunsImmediateQueue) {
  static int runs;
  runs = 0;
  CountingSensor s([](void *, SoSensor *) { runs++; }, nullptr);
  s.setPriority(0);
  s.schedule();
  // schedule() only queues the sensor, even at priority 0. It runs when the next notification
  // ends, although that node has no auditors at all.
  EXPECT_EQ(runs, 0);
  TestNode *lonely = new TestNode;
  lonely->ref();
  lonely->startNotify();
  EXPECT_EQ(runs, 1);
  lonely->unref();
}

TEST_F(SoBaseTest, DelayQueueOrderAndChangedCallback) {
  static std::string order;
  static int changed;
  order.clear();
  changed = 0;
  SoSensorManager *mgr = SoDB::getSensorManager();
  // Without the delay timeout, whose alarm is a timer sensor of its own.
  SbTime timeout = mgr->getDelaySensorTimeout();
  mgr->setDelaySensorTimeout(SbTime::zero());
  mgr->setChangedCallback([](void *) { changed++; }, nullptr);
  auto cb = [](void *d, SoSensor *) { order += static_cast<const char *>(d); };
  // Each sensor's data is the letter its callback appends, so the string records the order in
  // which they ran.
  SoDelayQueueSensor a(cb, const_cast<char *>("a")), b(cb, const_cast<char *>("b")), c(cb, const_cast<char *>("c")),
      d(cb, const_cast<char *>("d")), zero(cb, const_cast<char *>("0"));
  a.schedule();
  b.schedule();
  c.schedule();
  d.setPriority(50);
  d.schedule();
  EXPECT_EQ(changed, 4);
  zero.setPriority(0);
  zero.schedule();
  EXPECT_EQ(changed, 4) << "priority-0 sensors do not call the changed callback";
  mgr->processDelayQueue(TRUE);
  // The priority-0 sensor runs first, then d with priority 50. The other three share the default
  // priority and run newest first, as c, b, a.
  EXPECT_EQ(order, "0dcba");
  // The sensor manager is shared by the whole process, so the callback and the timeout are put
  // back for later tests.
  mgr->setChangedCallback(nullptr, nullptr);
  mgr->setDelaySensorTimeout(timeout);
}

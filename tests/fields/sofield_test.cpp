// Field base: container, notification, connections with lazy pulls;
// multiple-value counts; field descriptions.
#include <gtest/gtest.h>

#include "SoDB.h"
#include "SoFieldList.h"
#include "SoNotList.h"
#include "TestFields.h"

namespace {

// SetUp calls initTestFieldClasses before each test body, so it runs once per test in the same
// process and has to stand being repeated. MFieldTest inherits the step.
class FieldTest : public ::testing::Test {
 protected:
  void SetUp() override { initTestFieldClasses(); }
};

// A node that stays referenced for the length of a test.
struct Node {
  // The reference taken here is the only one the wrapper holds, and it is given back once, by
  // destroy() or by the destructor.
  Node() : n(new TestFieldNode) { n->ref(); }
  ~Node() {
    // After destroy() the pointer is null, and this check prevents a second unref of a node that
    // is already gone.
    if (n != nullptr) n->unref();
  }
  void destroy() {
    // Gives up the reference in the middle of a test, so that the node and its fields die while
    // other objects still refer to them.
    n->unref();
    n = nullptr;
  }
  // Lets a test write node->a for a field of the held node. It must not be used after destroy(),
  // when n is null.
  TestFieldNode *operator->() { return n; }
  TestFieldNode *n;
};

TEST_F(FieldTest, NewFieldIsDefaultAndSilentUntilItHasAContainer) {
  TestSFFloat f;
  EXPECT_TRUE(f.isDefault());
  EXPECT_FALSE(f.isNotifyEnabled());
  EXPECT_TRUE(f.isConnectionEnabled());
  EXPECT_EQ(f.getContainer(), nullptr);

  // Alone, a change starts no notification at all: even a sensor on the
  // field is not reached.
  TestDyingSensor sensor(&f);
  f.setValue(2.0f);
  EXPECT_FALSE(sensor.isScheduled());
  EXPECT_FALSE(f.isDefault());

  // Enabled by hand without a container, the nesting count still goes
  // back to zero.
  f.enableNotify(TRUE);
  f.setValue(3.0f);
  EXPECT_EQ(SoDB::notifyCount, 0);
  // Locals die in reverse order, so the sensor goes before f. Taking it off the auditor list keeps
  // f from holding a pointer to a dead sensor when f itself dies.
  f.removeAuditor(&sensor, SoNotRec::SENSOR);
}

TEST_F(FieldTest, SettingAValueNotifiesTheContainerAndSensors) {
  Node node;
  EXPECT_EQ(node->a.getContainer(), node.n);
  EXPECT_TRUE(node->a.isNotifyEnabled());
  TestDyingSensor sensor(&node->a);
  node->a.setValue(1.5f);
  EXPECT_EQ(node->notifications, 1);
  EXPECT_TRUE(sensor.isScheduled());
  // The change left the sensor scheduled, so it is withdrawn from there as well as from the field
  // before it goes out of scope.
  sensor.unschedule();
  node->a.removeAuditor(&sensor, SoNotRec::SENSOR);
}

// Changing the ignored flag counts as a change for the container, one notification, but the
// default flag stays set because no value was given.
TEST_F(FieldTest, SetIgnoredNotifiesButKeepsDefault) {
  Node node;
  node->a.setIgnored(TRUE);
  EXPECT_TRUE(node->a.isIgnored());
  EXPECT_TRUE(node->a.isDefault());
  EXPECT_EQ(node->notifications, 1);
}

TEST_F(FieldTest, ConnectedFieldIsMarkedStaleAndPullsOnRead) {
  Node src, dst;
  src->a.setValue(1.0f);
  ASSERT_TRUE(dst->a.connectFrom(&src->a));
  EXPECT_TRUE(dst->a.isConnected());
  EXPECT_TRUE(dst->a.isConnectedFromField());
  EXPECT_FALSE(dst->a.isConnectedFromEngine());
  EXPECT_FALSE(dst->a.isDefault());
  EXPECT_EQ(dst->a.getValue(), 1.0f);

  // Connecting and the first read may have notified already, so the checks below compare with this
  // count instead of with zero.
  int before = dst->notifications;
  src->a.setValue(7.0f);
  // Only marked: the value is not copied until it is read.
  EXPECT_TRUE(dst->a.isStale());
  // rawValue() shows what is stored without pulling. It has to be checked before getValue(), which
  // would fetch 7 and clear the stale mark.
  EXPECT_EQ(dst->a.rawValue(), 1.0f);
  EXPECT_EQ(dst->notifications, before + 1);
  EXPECT_EQ(dst->a.getValue(), 7.0f);
  EXPECT_FALSE(dst->a.isStale());
  // The pull itself notifies nobody.
  EXPECT_EQ(dst->notifications, before + 1);

  SoField *from = nullptr;
  EXPECT_TRUE(dst->a.getConnectedField(from));
  EXPECT_EQ(from, &src->a);
  SoEngineOutput *out = nullptr;
  EXPECT_FALSE(dst->a.getConnectedEngine(out));

  SoFieldList forward;
  EXPECT_EQ(src->a.getForwardConnections(forward), 1);
  EXPECT_EQ(forward[0], &dst->a);

  SoFieldContainer *cont = nullptr;
  SbName name;
  // The source is reported as its container and its name there, which for src->a gives src.n and
  // "a".
  EXPECT_TRUE(dst->a.getConnectionInfo(cont, name));
  EXPECT_EQ(cont, src.n);
  EXPECT_EQ(name, SbName("a"));
}

// The change runs down both links as a mark only. Reading the last field evaluates the middle one
// on the way, so n2->a ends up fresh although the test never reads it directly.
TEST_F(FieldTest, ChainOfConnectionsPullsThroughEveryLink) {
  Node n1, n2, n3;
  ASSERT_TRUE(n2->a.connectFrom(&n1->a));
  ASSERT_TRUE(n3->a.connectFrom(&n2->a));
  n1->a.setValue(4.0f);
  EXPECT_TRUE(n2->a.isStale());
  EXPECT_TRUE(n3->a.isStale());
  EXPECT_EQ(n3->a.getValue(), 4.0f);
  EXPECT_FALSE(n2->a.isStale());
}

// Each field is both source and target of the other, so a notification from n1->a comes back to it
// through n2->a. It has to stop there: one count per node, and no endless recursion.
TEST_F(FieldTest, MutuallyConnectedFieldsNotifyEachOtherOnce) {
  Node n1, n2;
  ASSERT_TRUE(n2->a.connectFrom(&n1->a));
  ASSERT_TRUE(n1->a.connectFrom(&n2->a));
  (void)n1->a.getValue();
  (void)n2->a.getValue();
  // Reading both fields first leaves neither stale from connecting, and zeroing the counters makes
  // the single setValue below the only thing counted.
  n1->notifications = n2->notifications = 0;

  n1->a.setValue(3.0f);
  EXPECT_EQ(n1->notifications, 1);
  EXPECT_EQ(n2->notifications, 1);
  EXPECT_EQ(n2->a.getValue(), 3.0f);
  // n1->a is itself connected from n2->a, so this read may go round the loop. The value set by
  // hand must survive that.
  EXPECT_EQ(n1->a.getValue(), 3.0f);
  EXPECT_EQ(SoDB::notifyCount, 0);
}

TEST_F(FieldTest, DestroyingTheSourceLeavesItsLastValue) {
  Node src, dst;
  ASSERT_TRUE(dst->a.connectFrom(&src->a));
  int32_t vals[3] = {5, 6, 7};
  ASSERT_TRUE(dst->m.connectFrom(&src->m));
  src->m.setValues(0, 3, vals);
  // The 9 is never read before the source dies, so it can reach dst->a only if the field pulls
  // while its source is being taken away.
  src->a.setValue(9.0f);
  // Both targets are stale when the source goes.
  EXPECT_TRUE(dst->a.isStale());
  // Drops the wrapper's reference to the source node. Both targets must fetch their pending values
  // before the source fields are gone.
  src.destroy();
  EXPECT_FALSE(dst->a.isConnected());
  EXPECT_EQ(dst->a.getValue(), 9.0f);
  EXPECT_FALSE(dst->m.isConnected());
  // An assertion rather than an expectation, because the next line indexes the third value.
  ASSERT_EQ(dst->m.getNum(), 3);
  EXPECT_EQ(dst->m[2], 7);
}

TEST_F(FieldTest, DestroyingAStandaloneSourceFieldLeavesItsLastValue) {
  Node dst;
  {
    // The inner scope ends the source's life before dst->b is checked. This source has no
    // container, so the field's own destruction must hand over the value.
    TestSFFloat src;
    src.setValue(2.5f);
    // A new connection is stale until first read.
    ASSERT_TRUE(dst->b.connectFrom(&src));
    EXPECT_TRUE(dst->b.isStale());
  }
  EXPECT_FALSE(dst->b.isConnected());
  EXPECT_EQ(dst->b.getValue(), 2.5f);
}

// The reverse of the two tests above: here the target dies first and has to remove itself from the
// source's list of forward connections.
TEST_F(FieldTest, DestroyingAConnectedFieldLeavesItsSourceClean) {
  Node src;
  {
    TestSFFloat dst;
    ASSERT_TRUE(dst.connectFrom(&src->a));
  }
  SoFieldList forward;
  EXPECT_EQ(src->a.getForwardConnections(forward), 0);
  src->a.setValue(1.0f);  // must not reach the dead field
}

TEST_F(FieldTest, DyingFieldTellsItsSensors) {
  // Allocated on the heap so that it can be deleted while both sensors are still alive to be told.
  auto *f = new TestSFFloat;
  TestDyingSensor s1(f), s2(f);
  delete f;
  EXPECT_EQ(s1.dying, 1);
  EXPECT_EQ(s2.dying, 1);
}

TEST_F(FieldTest, DisconnectKeepsThePendingValue) {
  Node src, dst;
  ASSERT_TRUE(dst->a.connectFrom(&src->a));
  src->a.setValue(6.0f);
  // The 6 is still pending at this point. Disconnecting pulls it first, which rawValue() shows
  // without a pull of its own.
  dst->a.disconnect();
  EXPECT_FALSE(dst->a.isConnected());
  EXPECT_EQ(dst->a.rawValue(), 6.0f);
  src->a.setValue(8.0f);
  EXPECT_EQ(dst->a.getValue(), 6.0f);
}

TEST_F(FieldTest, DisabledConnectionPullsFirstAndReenableMarksStaleSilently) {
  Node src, dst;
  ASSERT_TRUE(dst->a.connectFrom(&src->a));
  src->a.setValue(2.0f);
  // Switching the connection off takes the pending 2 first, as disconnect() does, but the link to
  // the source remains.
  dst->a.enableConnection(FALSE);
  EXPECT_EQ(dst->a.rawValue(), 2.0f);
  EXPECT_FALSE(dst->a.isConnectionEnabled());

  // While disabled a notification neither marks nor passes on.
  int before = dst->notifications;
  src->a.setValue(3.0f);
  EXPECT_FALSE(dst->a.isStale());
  EXPECT_EQ(dst->notifications, before);
  EXPECT_EQ(dst->a.getValue(), 2.0f);

  dst->a.enableConnection(TRUE);
  EXPECT_TRUE(dst->a.isStale());
  EXPECT_EQ(dst->notifications, before);
  // The 3 was set while the connection was off. It arrives now because enabling marked the field
  // stale, although no notification was sent.
  EXPECT_EQ(dst->a.getValue(), 3.0f);
}

// A failed connectFrom does not bring the former connection back: the field ends with none, and
// keeps no trace in the old source's list.
TEST_F(FieldTest, ConnectingAnotherTypeWithoutConverterFailsAndDropsOldConnection) {
  Node src, dst;
  TestSFInt other;
  ASSERT_TRUE(dst->a.connectFrom(&src->a));
  EXPECT_FALSE(dst->a.connectFrom(&other));
  EXPECT_FALSE(dst->a.isConnected());
  SoFieldList forward;
  EXPECT_EQ(src->a.getForwardConnections(forward), 0);
}

TEST_F(FieldTest, ConnectionFromEngineOutputIsNotAvailableYet) {
  Node dst;
  // The cast picks the engine overload, since a bare nullptr does not say which kind of source is
  // meant.
  EXPECT_FALSE(dst->a.connectFrom(static_cast<SoEngineOutput *>(nullptr)));
  EXPECT_FALSE(dst->a.isConnected());
}

TEST_F(FieldTest, CopyConnectionCopiesTheSourceAndDisabledState) {
  Node src, d1, d2;
  ASSERT_TRUE(d1->a.connectFrom(&src->a));
  d1->a.enableConnection(FALSE);
  // The copy is linked to the source of d1->a, not to d1->a itself, and takes over the disabled
  // state too.
  d2->a.copyConnection(&d1->a);
  SoField *from = nullptr;
  ASSERT_TRUE(d2->a.getConnectedField(from));
  EXPECT_EQ(from, &src->a);
  EXPECT_FALSE(d2->a.isConnectionEnabled());
}

TEST_F(FieldTest, MultipleValuePullDropsSurplusValues) {
  Node src, dst;
  int32_t five[5] = {1, 2, 3, 4, 5};
  dst->m.setValues(0, 5, five);
  int32_t two[2] = {8, 9};
  src->m.setValues(0, 2, two);
  ASSERT_TRUE(dst->m.connectFrom(&src->m));
  // getNum() pulls as well: it answers 2 although the target held five values and no element has
  // been read yet.
  ASSERT_EQ(dst->m.getNum(), 2);
  EXPECT_EQ(dst->m[0], 8);
  EXPECT_EQ(dst->m[1], 9);
}

// --- Multiple-value fields ---

class MFieldTest : public FieldTest {
 protected:
  // Writes one value per letter from index 0 and then clears the counter. It never shortens the
  // field: values past the word stay, so a test that needs exactly these letters must empty a
  // longer field with setNum(0) first.
  void fill(const char *letters) {
    int n = static_cast<int>(strlen(letters));
    for (int i = 0; i < n; i++) node->m.set1Value(i, letters[i]);
    node->notifications = 0;
  }
  // Reads the values back as letters. Slots opened by growing hold no promised value, which is why
  // several tests compare only a substring.
  std::string contents() {
    std::string s;
    for (int i = 0; i < node->m.getNum(); i++) s += static_cast<char>(node->m[i]);
    return s;
  }
  Node node;
};

TEST_F(MFieldTest, NewFieldHasNoStorage) {
  EXPECT_EQ(node->m.getNum(), 0);
  EXPECT_EQ(node->m.getMaxNum(), 0);
  EXPECT_FALSE(node->m.hasStorage());
}

TEST_F(MFieldTest, SetNum) {
  fill("abc");
  // Setting the number it already has is no change and notifies nobody.
  node->m.setNum(3);
  EXPECT_EQ(node->notifications, 0);
  node->m.setNum(5);
  EXPECT_EQ(node->notifications, 1);
  EXPECT_EQ(node->m.getNum(), 5);
  EXPECT_EQ(contents().substr(0, 3), "abc");
  node->m.setNum(1);
  EXPECT_EQ(contents(), "a");
  EXPECT_EQ(node->notifications, 2);
}

TEST_F(MFieldTest, DeleteValues) {
  fill("abcde");
  node->m.deleteValues(2, 1);
  EXPECT_EQ(contents(), "abde");
  // Deleting also shrinks the storage: five values less one leaves room for exactly 4.
  EXPECT_EQ(node->m.getMaxNum(), 4);
  EXPECT_EQ(node->notifications, 1);
  // A count of -1 means through to the end. From index 0 this empties the field and releases its
  // storage, yet the field counts as set, not as default.
  node->m.deleteValues(0, -1);
  EXPECT_EQ(node->m.getNum(), 0);
  EXPECT_FALSE(node->m.hasStorage());
  EXPECT_EQ(node->notifications, 2);
  EXPECT_FALSE(node->m.isDefault());
}

TEST_F(MFieldTest, InsertSpace) {
  fill("abc");
  // Moves b and c from indexes 1 and 2 to 3 and 4. The opened slots keep their old contents, so a,
  // b, c becomes a, b, c, b, c.
  node->m.insertSpace(1, 2);
  EXPECT_EQ(contents(), "abcbc");
  EXPECT_EQ(node->notifications, 1);
  // Five values remain from the insertion and only the first three are rewritten here. Deleting
  // from index 3 brings the field back to 3, and inserting two at the end makes 5.
  fill("abc");
  node->m.deleteValues(3, -1);  // nothing to delete at the end: still a change
  node->m.insertSpace(3, 2);
  EXPECT_EQ(node->m.getNum(), 5);
  EXPECT_EQ(contents().substr(0, 3), "abc");
}

// Ranges outside the values are cut to them: nothing is read or written
// outside the array.
TEST_F(MFieldTest, RangesOutsideTheValuesAreCut) {
  // A start below 0 is taken as 0 with the count unchanged, so deleteValues(-2, 1) removes just a.
  // A count running past the end is cut, so deleteValues(1, 10) removes b and c.
  struct Case {
    void (*op)(SoMField &);
    const char *contents;
  } cases[] = {
      {[](SoMField &m) { m.deleteValues(1, 10); }, "a"},  {[](SoMField &m) { m.deleteValues(-2, 1); }, "bc"},
      {[](SoMField &m) { m.deleteValues(7, 2); }, "abc"}, {[](SoMField &m) { m.setNum(-1); }, ""},
      {[](SoMField &m) { m.insertSpace(9, 0); }, "abc"},  {[](SoMField &m) { m.insertSpace(1, -4); }, "abc"},
  };
  for (const Case &c : cases) {
    // Emptied before each case, because the previous operation may have left a different number of
    // values.
    node->m.setNum(0);
    fill("abc");
    c.op(node->m);
    EXPECT_EQ(contents(), c.contents);
  }
  node->m.setNum(0);
  fill("abc");
  // A start of -3 acts as 0, so the new slot comes first and the letters follow from index 1.
  node->m.insertSpace(-3, 1);
  EXPECT_EQ(node->m.getNum(), 4);
  EXPECT_EQ(contents().substr(1), "abc");
  node->m.setNum(0);
  fill("abc");
  // A start of 8 acts as the end, index 3, so the letters keep their places and the fourth slot is
  // new.
  node->m.insertSpace(8, 1);
  EXPECT_EQ(node->m.getNum(), 4);
  EXPECT_EQ(contents().substr(0, 3), "abc");

  // The text starts as "old" so that a string that was emptied can be told from one that was left
  // alone.
  SbString text("old");
  node->m.get1(node->m.getNum(), text);
  EXPECT_EQ(text.getLength(), 0);
  text = "old";
  node->m.get1(-1, text);
  EXPECT_EQ(text.getLength(), 0);
}

TEST_F(MFieldTest, AbstractBasesCannotBeCreated) {
  EXPECT_EQ(SoType::fromName("SField").createInstance(), nullptr);
  EXPECT_EQ(SoType::fromName("MField").createInstance(), nullptr);
  EXPECT_TRUE(SoType::fromName("MField").isDerivedFrom(SoField::getClassTypeId()));
  EXPECT_TRUE(SoType::fromName("TestMFInt").isDerivedFrom(SoMField::getClassTypeId()));
}

// --- Field descriptions ---

TEST_F(FieldTest, FieldDataFindsFieldsByNameAndIndex) {
  Node node;
  const SoFieldData *fd = node->getFieldData();
  ASSERT_EQ(fd->getNumFields(), 3);
  EXPECT_EQ(fd->getFieldName(1), SbName("b"));
  // The description holds no pointers to fields of one node: it finds the field inside whichever
  // instance it is handed.
  EXPECT_EQ(fd->getField(node.n, 1), &node->b);
  EXPECT_EQ(node->getField("m"), &node->m);
  EXPECT_EQ(node->getField("zz"), nullptr);
  SbName name;
  EXPECT_TRUE(node->getFieldName(&node->m, name));
  EXPECT_EQ(name, SbName("m"));
  TestSFFloat foreign;
  EXPECT_FALSE(node->getFieldName(&foreign, name));
  SoFieldList all;
  EXPECT_EQ(node->getFields(all), 3);
  EXPECT_EQ(all[2], &node->m);

  // A copy describes the same places in another instance.
  SoFieldData copy(fd);
  Node other;
  EXPECT_EQ(copy.getField(other.n, 0), &other->a);
}

TEST_F(FieldTest, EnumTablesTrimNamesAndGrow) {
  SoFieldData fd;
  // Blanks are trimmed from the type name and the value name, so the later additions under "Style"
  // join this same table.
  fd.addEnumValue("  Style ", " FILLED\t", 1);
  // Adds V1 to V6 with the values 11 to 16 behind FILLED, which makes seven entries: index 5 is V5
  // and index 6 holds 16.
  for (int i = 1; i < 7; i++) fd.addEnumValue("Style", ("V" + std::to_string(i)).c_str(), 10 + i);
  int num;
  const int *vals;
  const SbName *names;
  fd.getEnumData("Style", num, vals, names);
  ASSERT_EQ(num, 7);
  EXPECT_EQ(names[0], SbName("FILLED"));
  EXPECT_EQ(vals[0], 1);
  EXPECT_EQ(names[5], SbName("V5"));
  EXPECT_EQ(vals[6], 16);

  // An unknown type name resets all three results, so nothing from the previous lookup is left in
  // them.
  fd.getEnumData(" Nothing", num, vals, names);
  EXPECT_EQ(num, 0);
  EXPECT_EQ(vals, nullptr);
  EXPECT_EQ(names, nullptr);

  // A copy keeps the values and grows past them.
  SoFieldData copy(&fd);
  copy.addEnumValue("Style", "LAST", 99);
  copy.getEnumData("Style", num, vals, names);
  ASSERT_EQ(num, 8);
  EXPECT_EQ(names[7], SbName("LAST"));
  EXPECT_EQ(names[0], SbName("FILLED"));
}

TEST_F(FieldTest, OverlayCopiesValuesFlagsAndOptionallyConnections) {
  Node from, to, src;
  const SoFieldData *fd = from->getFieldData();

  // Default onto default: flags, not the value.
  from->a.setValue(0.0f);
  from->a.setDefault(TRUE);
  from->a.setIgnored(TRUE);
  from->a.setDefault(TRUE);
  to->a.setValue(4.0f);
  to->a.setDefault(TRUE);
  fd->overlay(to.n, from.n, FALSE);
  EXPECT_EQ(to->a.getValue(), 4.0f);
  EXPECT_TRUE(to->a.isIgnored());

  // A changed value is copied; a connection only when asked for.
  ASSERT_TRUE(from->b.connectFrom(&src->b));
  src->b.setValue(5.0f);
  // The 5 is still pending in from->b when this runs, so the overlay has to read through the
  // connection to copy it.
  fd->overlay(to.n, from.n, FALSE);
  EXPECT_EQ(to->b.getValue(), 5.0f);
  EXPECT_FALSE(to->b.isConnected());
  EXPECT_TRUE(to->b.isConnectionEnabled());

  fd->overlay(to.n, from.n, TRUE);
  EXPECT_TRUE(to->b.isConnected());
  src->b.setValue(6.0f);
  EXPECT_EQ(to->b.getValue(), 6.0f);
  // The first overlay left to->a at 4 because both fields were default. Copying the value makes
  // them equal, and isSame then holds although only from->a is still marked default.
  to->a.setValue(from->a.getValue());
  EXPECT_TRUE(fd->isSame(to.n, from.n));
  to->a.setValue(1.0f);
  EXPECT_FALSE(fd->isSame(to.n, from.n));
}

}  // namespace

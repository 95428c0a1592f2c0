// Field connections in scene files: sources read as references and
// definitions, written inside written scenes, global fields as objects,
// and the realTime global field with its sensor.
#include <gtest/gtest.h>

#include <string>

#include "ObjectTestSupport.h"
#include "SoDebugError.h"
#include "SoGlobalField.h"
#include "SoSFRealTime.h"
#include "SoSFTime.h"
#include "SoSensorManager.h"

namespace {

// A node with two float fields, so that one can be connected from the other.
class TwoFloatNode : public SoNode {
 public:
  TwoFloatNode() {
    if (fieldData == nullptr) {
      fieldData = new SoFieldData(nullptr);
      fieldData->addField(this, "x", &x);
      fieldData->addField(this, "y", &y);
    }
    x.setContainer(this);
    y.setContainer(this);
  }
  const SoFieldData *getFieldData() const override { return fieldData; }
  static SoType getClassTypeId() { return classTypeId; }
  SoType getTypeId() const override { return classTypeId; }
  static void initClass() {
    if (!classTypeId.isBad()) return;
    classTypeId = SoType::createType(SoNode::getClassTypeId(), "TwoFloatNode", createInstance,
                                     static_cast<short>(nextActionMethodIndex++));
  }
  static void *createInstance() { return new TwoFloatNode; }
  SoSFFloat x;
  SoSFFloat y;

 private:
  static inline SoType classTypeId;
  static inline SoFieldData *fieldData = nullptr;
};

// A node with a time field that counts the notifications reaching it.
class TimeNode : public SoNode {
 public:
  TimeNode() {
    if (fieldData == nullptr) {
      fieldData = new SoFieldData(nullptr);
      fieldData->addField(this, "t", &t);
    }
    t.setContainer(this);
  }
  const SoFieldData *getFieldData() const override { return fieldData; }
  static SoType getClassTypeId() { return classTypeId; }
  SoType getTypeId() const override { return classTypeId; }
  static void initClass() {
    if (!classTypeId.isBad()) return;
    classTypeId = SoType::createType(SoNode::getClassTypeId(), "TimeNode", createInstance,
                                     static_cast<short>(nextActionMethodIndex++));
  }
  static void *createInstance() { return new TimeNode; }
  void notify(SoNotList *list) override {
    notifications++;
    SoNode::notify(list);
  }
  SoSFTime t;
  int notifications = 0;

 private:
  static inline SoType classTypeId;
  static inline SoFieldData *fieldData = nullptr;
};

class ConnectionIO : public ::testing::Test {
 protected:
  void SetUp() override {
    initObjectTestClasses();
    TwoFloatNode::initClass();
    TimeNode::initClass();
  }
};

// The container of the field a field is connected from (NULL: none).
SoFieldContainer *sourceOf(const SoField &f) {
  SoField *src = nullptr;
  if (!f.getConnectedField(src)) return nullptr;
  return src->getContainer();
}

std::string withoutHeader(const std::string &s) {
  size_t end = s.find("\n\n");
  return end == std::string::npos ? s : s.substr(end + 2);
}

TEST_F(ConnectionIO, ConnectionFromAnotherNodeWritesAndReadsBackByteForByte) {
  SoSeparator *root = readText("DEF A TestNode { a 1 } TestNode { a 0 = USE A . a }");
  ASSERT_NE(root, nullptr);
  root->ref();
  ASSERT_EQ(root->getNumChildren(), 2);
  TestNode *a = static_cast<TestNode *>(root->getChild(0));
  TestNode *n = static_cast<TestNode *>(root->getChild(1));
  EXPECT_EQ(sourceOf(n->a), a);
  // The value read stands until the source changes.
  EXPECT_EQ(n->a.getValue(), 0.0f);
  a->a.setValue(6.0f);
  EXPECT_EQ(n->a.getValue(), 6.0f);
  a->a.setValue(1.0f);

  // The source is written with a numbered DEF, since the connection names
  // it again; the connection follows its value, one level deeper.
  const std::string out = writeNode(root);
  EXPECT_EQ(withoutHeader(out),
            "Separator {\n"
            "    DEF A+0 TestNode {\n"
            "\ta\t1\n"
            "    }\n"
            "    TestNode {\n"
            "\ta\t1 =\n"
            "\t    USE A+0\n"
            "\t    . a\n"
            "\n"
            "    }\n"
            "}\n");

  SoSeparator *again = readText(out);
  ASSERT_NE(again, nullptr);
  again->ref();
  ASSERT_EQ(again->getNumChildren(), 2);
  EXPECT_EQ(sourceOf(static_cast<TestNode *>(again->getChild(1))->a), again->getChild(0));
  EXPECT_EQ(again->getChild(0)->getName(), SbName("A"));
  EXPECT_EQ(writeNode(again), out);

  // The binary form keeps the connection too.
  const std::string bin = writeNode(root, true);
  SoSeparator *fromBin = readText(bin);
  ASSERT_NE(fromBin, nullptr);
  fromBin->ref();
  EXPECT_EQ(writeNode(fromBin), out);
  fromBin->unref();
  again->unref();
  root->unref();
}

TEST_F(ConnectionIO, SourceDefinedInsideTheConnection) {
  SoSeparator *root = readText("TestNode { a 0 = DEF B TestNode { a 4 } . a }");
  ASSERT_NE(root, nullptr);
  root->ref();
  ASSERT_EQ(root->getNumChildren(), 1);
  TestNode *n = static_cast<TestNode *>(root->getChild(0));
  SoFieldContainer *b = sourceOf(n->a);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->getName(), SbName("B"));
  EXPECT_EQ(n->a.getValue(), 0.0f);
  static_cast<TestNode *>(b)->a.setValue(4.0f);
  EXPECT_EQ(n->a.getValue(), 4.0f);
  // Nothing but the connection names B: the caller keeps it alive.
  b->ref();
  // Not part of the scene, B is not written, and neither is the connection.
  EXPECT_EQ(withoutHeader(writeNode(root)), "Separator {\n    TestNode {\n\ta\t4\n    }\n}\n");
  root->unref();
  b->unref();
}

TEST_F(ConnectionIO, SourceFirstMetInsideAConnectionIsDefinedThere) {
  // The connected node comes before its source in the scene: the source is
  // defined inside the connection and used where the scene holds it.
  SoSeparator *root = new SoSeparator;
  root->ref();
  TestNode *n = new TestNode;
  TestNode *src = new TestNode;
  src->a.setValue(2.0f);
  root->addChild(n);
  root->addChild(src);
  ASSERT_TRUE(n->a.connectFrom(&src->a));

  const std::string out = writeNode(root);
  EXPECT_EQ(withoutHeader(out),
            "Separator {\n"
            "    TestNode {\n"
            "\ta\t2 =\n"
            "\t    DEF +0 TestNode {\n"
            "\t\ta\t2\n"
            "\t    }\n"
            "\t    . a\n"
            "\n"
            "    }\n"
            "    USE +0\n"
            "}\n");
  SoSeparator *again = readText(out);
  ASSERT_NE(again, nullptr);
  again->ref();
  ASSERT_EQ(again->getNumChildren(), 2);
  EXPECT_EQ(sourceOf(static_cast<TestNode *>(again->getChild(0))->a), again->getChild(1));
  EXPECT_EQ(writeNode(again), out);
  again->unref();
  root->unref();
}

TEST_F(ConnectionIO, ConnectionWithinOneNodeReadsBack) {
  // The node's own DEF name is known inside its body.
  SoSeparator *root = readText("DEF S TwoFloatNode { x 3 y 0 = USE S . x }");
  ASSERT_NE(root, nullptr);
  root->ref();
  TwoFloatNode *s = static_cast<TwoFloatNode *>(root->getChild(0));
  EXPECT_EQ(sourceOf(s->y), s);
  EXPECT_EQ(s->y.getValue(), 0.0f);
  s->x.setValue(3.0f);
  EXPECT_EQ(s->y.getValue(), 3.0f);
  const std::string out = writeNode(root);
  EXPECT_NE(out.find("DEF S+0 TwoFloatNode {"), std::string::npos) << out;
  EXPECT_NE(out.find("USE S+0\n"), std::string::npos) << out;
  SoSeparator *again = readText(out);
  ASSERT_NE(again, nullptr);
  again->ref();
  EXPECT_EQ(writeNode(again), out);
  again->unref();

  // A group still cannot hold itself.
  ReadErrors errors;
  EXPECT_EQ(readText("DEF G Group { USE G }"), nullptr);
  EXPECT_TRUE(errors.contains("still being read"));
  root->unref();
}

TEST_F(ConnectionIO, ConnectionReadErrors) {
  struct Case {
    const char *text;
    const char *message;
  } cases[] = {
      {"TestNode { a 0 = NULL . a }", "Missing node or engine name in connection specification"},
      {"TestNode { a 0 = USE Nowhere . a }", "Unknown reference \"Nowhere\""},
      {"DEF A TestNode { } TestNode { a 0 = USE A . zz }", "No such field \"zz\" in node TestNode"},
      {"DEF A TestNode { } TestNode { a 0 = USE A x }", "Expected '.'; got 'x'"},
      {"TestNode { a 0 = DEF Q Bogus { } . a }", "Unknown class \"Bogus\""},
      // A node connected within itself whose body then fails is freed whole.
      {"DEF S TwoFloatNode { y 0 = USE S . x bogus 1 }", "Unknown field \"bogus\""},
      {"TestNode { a 0 = GlobalField { type SFFloat gErr 1 } . other }",
       "Wrong field name (\"other\") for global field \"gErr\""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    ReadErrors errors;
    EXPECT_EQ(readText(c.text), nullptr);
    EXPECT_TRUE(errors.contains(c.message)) << (errors.messages.empty() ? "" : errors.messages[0]);
  }
}

TEST_F(ConnectionIO, FieldsOfOtherTypesConnectThroughAConverter) {
  ReadErrors errors;
  SoSeparator *root = readText("DEF A TestNode { b 7 } TestNode { a 0 = USE A . b }");
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(errors.messages.empty());
  root->ref();
  ASSERT_EQ(root->getNumChildren(), 2);
  // The value read with the connection stays until the source changes.
  static_cast<TestNode *>(root->getChild(0))->b.setValue(9);
  EXPECT_EQ(static_cast<TestNode *>(root->getChild(1))->a.getValue(), 9.0f);
  root->unref();
}

TEST_F(ConnectionIO, GlobalFieldReadTwiceIsOneObject) {
  const std::string text = "GlobalField { type SFFloat g 3 }";
  SoBase *first = nullptr;
  SoBase *second = nullptr;
  {
    SoInput in;
    in.setBuffer(text.data(), text.size());
    ASSERT_TRUE(SoDB::read(&in, first));
  }
  {
    SoInput in;
    in.setBuffer(text.data(), text.size());
    ASSERT_TRUE(SoDB::read(&in, second));
  }
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  ASSERT_TRUE(first->isOfType(SoGlobalField::getClassTypeId()));
  EXPECT_EQ(SoDB::getGlobalField("g"), static_cast<SoGlobalField *>(first)->getMyField());
  EXPECT_EQ(static_cast<SoSFFloat *>(SoDB::getGlobalField("g"))->getValue(), 3.0f);

  // Scenes that connect to it through readAll share it as well.
  const std::string scene = "TestNode { a 0 = GlobalField { type SFFloat g 5 } . g }";
  SoSeparator *r1 = readText(scene);
  SoSeparator *r2 = readText(scene);
  ASSERT_NE(r1, nullptr);
  ASSERT_NE(r2, nullptr);
  r1->ref();
  r2->ref();
  EXPECT_EQ(sourceOf(static_cast<TestNode *>(r1->getChild(0))->a), first);
  EXPECT_EQ(sourceOf(static_cast<TestNode *>(r2->getChild(0))->a), first);
  // The existing global field keeps its value: the file's 5 is dropped.
  EXPECT_EQ(static_cast<SoSFFloat *>(SoDB::getGlobalField("g"))->getValue(), 3.0f);
  r1->unref();
  r2->unref();

  // Where a node is expected a global field is refused.
  ReadErrors errors;
  EXPECT_EQ(readText(text), nullptr);
  EXPECT_TRUE(errors.contains("looking for a node but got GlobalField"));
  EXPECT_EQ(SoDB::getGlobalField("g"), static_cast<SoGlobalField *>(first)->getMyField());
}

TEST_F(ConnectionIO, GlobalFieldsAreWrittenAtTheirFirstUse) {
  SoSeparator *root = readText(
      "TestNode { a 0 = GlobalField { type SFFloat gWrite 7 } . gWrite }"
      "TestNode { a 0 = GlobalField { type SFFloat gOnce 8 } . gOnce }"
      "TestNode { a 0 = GlobalField { type SFFloat gWrite 7 } . gWrite }");
  ASSERT_NE(root, nullptr);
  root->ref();
  const std::string out = writeNode(root);
  // Named by two connections: a numbered DEF at the first, USE at the
  // second. Named once: a DEF with its plain name.
  EXPECT_EQ(withoutHeader(out),
            "Separator {\n"
            "    TestNode {\n"
            "\ta\t0 =\n"
            "\t    DEF gWrite+0 GlobalField {\n"
            "\t\ttype\t\"SFFloat\"\n"
            "\t\tgWrite\t7\n"
            "\t    }\n"
            "\t    . gWrite\n"
            "\n"
            "    }\n"
            "    TestNode {\n"
            "\ta\t0 =\n"
            "\t    DEF gOnce GlobalField {\n"
            "\t\ttype\t\"SFFloat\"\n"
            "\t\tgOnce\t8\n"
            "\t    }\n"
            "\t    . gOnce\n"
            "\n"
            "    }\n"
            "    TestNode {\n"
            "\ta\t0 =\n"
            "\t    USE gWrite+0\n"
            "\t    . gWrite\n"
            "\n"
            "    }\n"
            "}\n");
  SoSeparator *again = readText(out);
  ASSERT_NE(again, nullptr);
  again->ref();
  EXPECT_EQ(writeNode(again), out);
  const std::string bin = writeNode(root, true);
  SoSeparator *fromBin = readText(bin);
  ASSERT_NE(fromBin, nullptr);
  fromBin->ref();
  EXPECT_EQ(writeNode(fromBin), out);
  fromBin->unref();
  again->unref();
  root->unref();
}

TEST_F(ConnectionIO, CreateGetAndRenameGlobalFields) {
  SoField *f = SoDB::createGlobalField("gDb", SoSFFloat::getClassTypeId());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(SoDB::createGlobalField("gDb", SoSFFloat::getClassTypeId()), f);
  EXPECT_EQ(SoDB::getGlobalField("gDb"), f);
  {
    ErrorCatcher<SoDebugError> debug;
    EXPECT_EQ(SoDB::createGlobalField("gDb", SoSFLong::getClassTypeId()), nullptr);
    EXPECT_EQ(debug.messages.size(), 1u);
  }
  EXPECT_EQ(SoDB::getGlobalField("gDbNone"), nullptr);

  SoDB::renameGlobalField("gDb", "gDb2");
  EXPECT_EQ(SoDB::getGlobalField("gDb"), nullptr);
  EXPECT_EQ(SoDB::getGlobalField("gDb2"), f);

  // Renaming onto a taken name releases the other global field once: a
  // reference held elsewhere keeps it alive.
  SoField *other = SoDB::createGlobalField("gDb3", SoSFFloat::getClassTypeId());
  ASSERT_NE(other, nullptr);
  SoFieldContainer *otherGlobal = other->getContainer();
  otherGlobal->ref();
  EXPECT_EQ(otherGlobal->getRefCount(), 2);
  SoDB::renameGlobalField("gDb2", "gDb3");
  EXPECT_EQ(SoDB::getGlobalField("gDb3"), f);
  EXPECT_EQ(otherGlobal->getRefCount(), 1);
  otherGlobal->unref();

  // The empty name removes it.
  SoDB::renameGlobalField("gDb3", "");
  EXPECT_EQ(SoDB::getGlobalField("gDb3"), nullptr);
}

class RealTime : public ConnectionIO {
 protected:
  bool timerPending() {
    SbTime t;
    return SoDB::getSensorManager()->isTimerSensorPending(t);
  }
  SoSFTime *realTime() { return static_cast<SoSFTime *>(SoDB::getGlobalField("realTime")); }
};

TEST_F(RealTime, ExistsAfterInitWithTheTypeOfATimeField) {
  SoSFTime *rt = realTime();
  ASSERT_NE(rt, nullptr);
  EXPECT_EQ(rt->getTypeId(), SoSFTime::getClassTypeId());
  EXPECT_EQ(SoType::fromName("SFTime"), SoSFTime::getClassTypeId());
  EXPECT_EQ(SoDB::getRealTimeInterval(), SbTime(0, 33333));
  EXPECT_GT(rt->getValue().getValue(), 1.0e9);  // a time of day, not 0

  // Reading it from a file finds it and keeps its time.
  SbTime before = rt->getValue();
  const std::string text = "GlobalField { type SFTime realTime 0 }";
  SoInput in;
  in.setBuffer(text.data(), text.size());
  SoBase *base = nullptr;
  ASSERT_TRUE(SoDB::read(&in, base));
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(static_cast<SoGlobalField *>(base)->getMyField(), rt);
  EXPECT_EQ(rt->getValue(), before);
  EXPECT_FALSE(timerPending());
}

TEST_F(RealTime, SensorRunsWhileAnEnabledConnectionReadsTheField) {
  ASSERT_FALSE(timerPending());
  SoSFTime *rt = realTime();
  rt->setValue(SbTime(5.0));

  SoSFTime t1, t2;
  ASSERT_TRUE(t1.connectFrom(rt));
  EXPECT_TRUE(timerPending());
  // Connecting set the current time.
  EXPECT_GT(t1.getValue().getValue(), 1.0e9);

  ASSERT_TRUE(t2.connectFrom(rt));
  t1.disconnect();
  EXPECT_TRUE(timerPending());
  t2.enableConnection(FALSE);
  EXPECT_FALSE(timerPending());
  t2.enableConnection(TRUE);
  EXPECT_TRUE(timerPending());
  t2.disconnect();
  EXPECT_FALSE(timerPending());

  // The callback sets the time with notification: a field of a node
  // connected from it is told.
  TimeNode *node = new TimeNode;
  node->ref();
  SoSFTime &t3 = node->t;
  ASSERT_TRUE(t3.connectFrom(rt));
  rt->setValue(SbTime(5.0));
  EXPECT_EQ(t3.getValue(), SbTime(5.0));
  int before = node->notifications;
  SoDB::realTimeSensorCallback(nullptr, nullptr);
  EXPECT_EQ(node->notifications, before + 1);
  EXPECT_GT(t3.getValue().getValue(), 1.0e9);

  // A zero interval stops the updates even while connected; a non-zero
  // one starts them again.
  SoDB::setRealTimeInterval(SbTime::zero());
  EXPECT_FALSE(timerPending());
  SoDB::enableRealTimeSensor(TRUE);
  EXPECT_FALSE(timerPending());
  SoDB::setRealTimeInterval(SbTime(0, 33333));
  EXPECT_TRUE(timerPending());
  t3.disconnect();
  EXPECT_FALSE(timerPending());
  node->unref();

  // A non-zero interval schedules even with nothing connected.
  SoDB::setRealTimeInterval(SbTime(0.05));
  EXPECT_EQ(SoDB::getRealTimeInterval(), SbTime(0.05));
  EXPECT_TRUE(timerPending());
  SoDB::enableRealTimeSensor(FALSE);
  SoDB::setRealTimeInterval(SbTime::zero());
  SoDB::setRealTimeInterval(SbTime(0, 33333));
  SoDB::enableRealTimeSensor(FALSE);
  EXPECT_FALSE(timerPending());
}

TEST_F(RealTime, SceneConnectionsToRealTimeScheduleTheSensor) {
  ASSERT_FALSE(timerPending());
  // A connection read from text, its source the realTime global field as
  // a file names it.
  SoSFTime local;
  ASSERT_TRUE(local.set("= GlobalField { type SFTime realTime 0 } . realTime"));
  EXPECT_TRUE(timerPending());
  local.disconnect();
  EXPECT_FALSE(timerPending());
}

}  // namespace

/*
 * Tests engines and what is built around them: evaluation on demand, type converters between
 * fields, fields holding nodes, paths and engines, text declarations of unknown classes, and the
 * sending of scenes as bytes. Most tests share a fixture with two nodes, where values are set on
 * the source or on an engine input and read back from the holder. A change only marks fields as
 * stale and notifies; the work is done at the next read, so the tests compare static counters
 * before and after reads. Connections count as references to an engine, which decides when it is
 * destroyed.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "EngineTestSupport.h"
#include "SoBuiltinFieldConverter.h"
#include "SoByteStream.h"
#include "SoConvToTrigger.h"
#include "SoEngineOutputList.h"
#include "SoGroup.h"
#include "SoMFVec3f.h"
#include "SoPath.h"
#include "SoPathList.h"
#include "SoSeparator.h"
#include "SoTranReceiver.h"
#include "SoTranSender.h"
#include "SoUnknownEngine.h"
#include "SoUnknownNode.h"

namespace {

// Gives a test two referenced nodes with fields of many types: values usually start in source and
// arrive in holder. The engine counters are static and outlive a test, so they are cleared here;
// the node class's own destroyed counter is not, and tests using it compare with an earlier
// reading.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initEngineTestClasses();
    TestSumEngine::evaluations = TestSumEngine::inputChanges = TestSumEngine::destroyed = 0;
    holder = new HolderNode;
    holder->ref();
    source = new HolderNode;
    source->ref();
  }
  void TearDown() override {
    holder->unref();
    source->unref();
  }
  HolderNode *holder = nullptr;
  HolderNode *source = nullptr;
};

// ---------------------------------------------------------------------------
// Engine evaluation
// ---------------------------------------------------------------------------

TEST_F(EngineTest, EvaluatesOncePerInputChangeHoweverManyFieldsRead) {
  // The engine is never referenced by hand. Its three connections are its only references, hence
  // the count of 3, and the last disconnect at the end destroys it.
  TestSumEngine *e = new TestSumEngine;
  ASSERT_TRUE(holder->f.connectFrom(&e->sum));
  ASSERT_TRUE(holder->f2.connectFrom(&e->sum));
  ASSERT_TRUE(holder->f3.connectFrom(&e->sum));
  EXPECT_EQ(e->getRefCount(), 3);
  EXPECT_TRUE(holder->f.isConnectedFromEngine());

  // A new connection leaves the field stale, so this first read causes the first evaluation.
  EXPECT_EQ(holder->f.getValue(), 0.0f);
  EXPECT_EQ(TestSumEngine::evaluations, 1);

  // Connecting may have notified the node already, so the count starts again just before the
  // change under test.
  holder->notifications = 0;
  e->a.setValue(2.0f);
  EXPECT_EQ(TestSumEngine::inputChanges, 1);
  EXPECT_EQ(TestSumEngine::lastChanged, &e->a);
  EXPECT_EQ(TestSumEngine::evaluations, 1);  // notification does not evaluate
  EXPECT_GE(holder->notifications, 1);

  // The first of these reads evaluates and fills all three connected fields; the other two find
  // theirs current, so the count goes from 1 to 2 and not to 4.
  EXPECT_EQ(holder->f2.getValue(), 2.0f);
  EXPECT_EQ(holder->f.getValue(), 2.0f);
  EXPECT_EQ(holder->f3.getValue(), 2.0f);
  EXPECT_EQ(TestSumEngine::evaluations, 2);

  // Two changes without a read in between cost one evaluation: 4 and 3 give 7, and the count goes
  // from 2 to 3.
  e->b.setValue(3.0f);
  e->a.setValue(4.0f);
  EXPECT_EQ(holder->f3.getValue(), 7.0f);
  EXPECT_EQ(holder->f.getValue(), 7.0f);
  EXPECT_EQ(TestSumEngine::evaluations, 3);

  SoEngineOutput *out = nullptr;
  EXPECT_TRUE(holder->f.getConnectedEngine(out));
  EXPECT_EQ(out, &e->sum);
  SoFieldContainer *cont = nullptr;
  SbName name;
  EXPECT_TRUE(holder->f.getConnectionInfo(cont, name));
  EXPECT_EQ(cont, e);
  EXPECT_EQ(name, SbName("sum"));

  // Each disconnect drops one reference, so the engine must not be touched after the third.
  holder->f.disconnect();
  holder->f2.disconnect();
  holder->f3.disconnect();
  EXPECT_EQ(TestSumEngine::destroyed, 1);
}

TEST_F(EngineTest, DisabledOutputKeepsOldValues) {
  TestSumEngine *e = new TestSumEngine;
  // This reference keeps the engine alive past the disconnect near the end, which would otherwise
  // destroy it.
  e->ref();
  holder->f.connectFrom(&e->sum);
  e->a.setValue(1.0f);
  EXPECT_EQ(holder->f.getValue(), 1.0f);

  // From here on changes stop at the output: the field is neither marked nor notified and keeps 1
  // although the input becomes 5.
  e->sum.enable(FALSE);
  holder->notifications = 0;
  e->a.setValue(5.0f);
  EXPECT_EQ(holder->notifications, 0);  // disabled outputs notify nothing
  EXPECT_EQ(holder->f.getValue(), 1.0f);
  int evals = TestSumEngine::evaluations;

  // Enabling marks the fields; the next read evaluates.
  e->sum.enable(TRUE);
  // Enabling alone must not evaluate; the count moves only when the field is read on the next
  // line.
  EXPECT_EQ(TestSumEngine::evaluations, evals);
  EXPECT_EQ(holder->f.getValue(), 5.0f);

  // Disabling after a change, before any read, pulls the new value first.
  e->a.setValue(9.0f);
  // The field is stale at this point, with 9 waiting. Without the pull it would keep 5; the 11 set
  // afterwards comes too late and must not show.
  e->sum.enable(FALSE);
  e->a.setValue(11.0f);
  EXPECT_EQ(holder->f.getValue(), 9.0f);

  holder->f.disconnect();
  EXPECT_EQ(TestSumEngine::destroyed, 0);  // still referenced here
  e->unref();
  EXPECT_EQ(TestSumEngine::destroyed, 1);
}

TEST_F(EngineTest, NewConnectionEvaluatesAtNextRead) {
  TestSumEngine *e = new TestSumEngine;
  e->ref();
  // Set before the connection exists, so no notification about it can reach the field; connecting
  // itself has to mark the field as stale.
  e->a.setValue(3.0f);
  holder->f.connectFrom(&e->sum);
  EXPECT_EQ(holder->f.getValue(), 3.0f);
  const int evals = TestSumEngine::evaluations;
  // A field that is already current is not written again.
  holder->f2.setValue(-1.0f);
  // The -1 is a marker that the engine's value must replace. Reading the second field costs one
  // more evaluation even though the input has not changed since the first was read.
  holder->f2.connectFrom(&e->sum);
  EXPECT_EQ(holder->f2.getValue(), 3.0f);
  EXPECT_EQ(TestSumEngine::evaluations, evals + 1);
  holder->f.disconnect();
  holder->f2.disconnect();
  e->unref();
}

TEST_F(EngineTest, DisconnectingLastFieldOfUnreferencedEngineDestroysIt) {
  // Left unreferenced on purpose: the two connections are what keeps it alive, so it survives the
  // first disconnect and goes with the second.
  TestSumEngine *e = new TestSumEngine;
  holder->f.connectFrom(&e->sum);
  holder->f2.connectFrom(&e->sum);
  holder->f.disconnect();
  EXPECT_EQ(TestSumEngine::destroyed, 0);
  holder->f2.disconnect();
  EXPECT_EQ(TestSumEngine::destroyed, 1);

  // Destroying the node that holds the only connection also frees it.
  HolderNode *n = new HolderNode;
  n->ref();
  // The engine's only reference is this connection. Destroying the node destroys its field, which
  // lets go of the engine, and the counter goes from 1 to 2.
  n->f.connectFrom(&(new TestSumEngine)->sum);
  n->unref();
  EXPECT_EQ(TestSumEngine::destroyed, 2);
}

TEST_F(EngineTest, EngineChainsAndInputConnections) {
  TestSumEngine *first = new TestSumEngine;
  TestSumEngine *second = new TestSumEngine;
  // Ownership runs backwards along the chain: the second engine's input holds the first engine,
  // and the holder's field holds the second.
  second->a.connectFrom(&first->sum);
  second->b.connectFrom(&source->f);
  holder->f.connectFrom(&second->sum);
  first->a.setValue(2.0f);
  source->f.setValue(10.0f);
  // One read at the end pulls through both engines: 2 from the first engine plus 10 from the
  // source field.
  EXPECT_EQ(holder->f.getValue(), 12.0f);
  // Dropping the last field frees the second engine, whose input frees the
  // first.
  holder->f.disconnect();
  EXPECT_EQ(TestSumEngine::destroyed, 2);
}

// A ladder of engines, both inputs of each connected from the one before:
// a change reaches each engine once per input and each field fed once,
// not once per way through the ladder (2^20 here). Once the result was
// read, the next change goes down again; while it was not, a field already
// stale and told is not told again.
TEST_F(EngineTest, ALadderOfEnginesPassesAChangeOnOncePerConnection) {
  // Both inputs of a rung take the sum of the one before, so each rung doubles the value: 1 at the
  // source is 2 after one rung and 1048576 after 20.
  constexpr int kRungs = 20;
  std::vector<TestSumEngine *> rungs;
  for (int i = 0; i < kRungs; i++) {
    TestSumEngine *e = new TestSumEngine;
    e->ref();
    if (i == 0) {
      ASSERT_TRUE(e->a.connectFrom(&source->f));
      ASSERT_TRUE(e->b.connectFrom(&source->f));
    } else {
      ASSERT_TRUE(e->a.connectFrom(&rungs.back()->sum));
      ASSERT_TRUE(e->b.connectFrom(&rungs.back()->sum));
    }
    rungs.push_back(e);
  }
  ASSERT_TRUE(holder->f.connectFrom(&rungs.back()->sum));
  // Reading once makes the whole ladder current. A stale output would not pass the first change
  // on, and the counts below would come out too small.
  EXPECT_EQ(holder->f.getValue(), 0.0f);

  for (int round = 1; round <= 3; round++) {
    SCOPED_TRACE(round);
    TestSumEngine::inputChanges = TestSumEngine::evaluations = 0;
    holder->notifications = 0;
    source->f.setValue(float(round));
    // Two inputs on each of 20 rungs give 40 calls, and nothing is evaluated until the read, which
    // then evaluates each rung once.
    EXPECT_EQ(TestSumEngine::inputChanges, 2 * kRungs);
    EXPECT_EQ(holder->notifications, 1);
    EXPECT_EQ(TestSumEngine::evaluations, 0);
    // The products are small multiples of a power of two, which a float holds exactly, so an exact
    // comparison is right.
    EXPECT_EQ(holder->f.getValue(), float(round) * float(1 << kRungs));
    EXPECT_EQ(TestSumEngine::evaluations, kRungs);
  }

  // Not read in between: the second change goes no further than the first
  // rung, whose outputs are stale and told; the value read is the newest.
  TestSumEngine::inputChanges = 0;
  holder->notifications = 0;
  source->f.setValue(1.0f);
  source->f.setValue(2.0f);
  // The first change makes the 40 calls of a full pass. The second reaches just the two inputs of
  // the first rung, giving 42, and the holder hears of one change.
  EXPECT_EQ(TestSumEngine::inputChanges, 2 * kRungs + 2);
  EXPECT_EQ(holder->notifications, 1);
  EXPECT_EQ(holder->f.getValue(), 2.0f * float(1 << kRungs));

  holder->f.disconnect();
  // Going from the first rung is fine because the next rung's two inputs still hold it. The last
  // rung has no such holder, so its unref destroys it and releases the others in turn.
  for (TestSumEngine *e : rungs) e->unref();
}

// A field fed by an engine that was told of a change, then set directly,
// or whose connection or the output was switched off and on again while
// stale, is told of the engine's next change.
TEST_F(EngineTest, AFieldBroughtUpToDateOtherwiseIsToldAgain) {
  TestSumEngine *e = new TestSumEngine;
  e->ref();
  ASSERT_TRUE(holder->f.connectFrom(&e->sum));
  ASSERT_TRUE(holder->f2.connectFrom(&e->sum));
  // Brings both fields up to date, so that the next change really marks and tells them.
  EXPECT_EQ(holder->f.getValue(), 0.0f);

  e->a.setValue(1.0f);  // both stale and told
  // Setting the field by hand ends its stale state while the other field stays stale. The engine's
  // record of having told it must end too, or the next change would be kept from it.
  holder->f.setValue(10.0f);
  holder->notifications = 0;
  e->a.setValue(2.0f);
  // Exactly 1: the second field is still stale from the earlier change and is not told again, so
  // the one notification belongs to the field set by hand.
  EXPECT_EQ(holder->notifications, 1) << "the field set directly is told";
  // These reads also make both fields current again, which the next step starts from.
  EXPECT_EQ(holder->f.getValue(), 2.0f);
  EXPECT_EQ(holder->f2.getValue(), 2.0f);

  e->a.setValue(3.0f);  // both stale and told
  // Switching off and on happens while the field is stale and already told; the next change must
  // get through all the same.
  holder->f.enableConnection(FALSE);
  holder->f.enableConnection(TRUE);
  // Cleared after switching, because enabling may notify by itself and would hide a change that
  // was not passed on.
  holder->notifications = 0;
  e->a.setValue(4.0f);
  EXPECT_GE(holder->notifications, 1) << "the field whose connection came back is told";
  EXPECT_EQ(holder->f.getValue(), 4.0f);

  e->a.setValue(5.0f);
  // The same as above, but for the whole output instead of a single connection.
  e->sum.enable(FALSE);
  e->sum.enable(TRUE);
  holder->notifications = 0;
  e->a.setValue(6.0f);
  EXPECT_GE(holder->notifications, 1) << "the fields of an output enabled again are told";
  EXPECT_EQ(holder->f2.getValue(), 6.0f);

  holder->f.disconnect();
  holder->f2.disconnect();
  e->unref();
}

TEST_F(EngineTest, OutputsAndDescriptions) {
  TestSumEngine *e = new TestSumEngine;
  e->ref();
  SoEngineOutputList outs;
  EXPECT_EQ(e->getOutputs(outs), 1);
  EXPECT_EQ(outs[0], &e->sum);
  EXPECT_EQ(e->getOutput("sum"), &e->sum);
  EXPECT_EQ(e->getOutput("nosuch"), nullptr);
  SbName name;
  EXPECT_TRUE(e->getOutputName(&e->sum, name));
  EXPECT_EQ(name, SbName("sum"));
  EXPECT_EQ(e->sum.getConnectionType(), SoSFFloat::getClassTypeId());
  EXPECT_EQ(e->getField("b"), &e->b);

  // An output of another engine is foreign to this description.
  TestSumEngine *other = new TestSumEngine;
  other->ref();
  {
    Errors<SoDebugError> errors;
    SoEngineOutput foreign;
    // 0 could also be the index of a real output, so the posted error is the only sign that the
    // lookup failed.
    EXPECT_EQ(e->getOutputData()->getIndex(e, &foreign), 0);
    EXPECT_TRUE(errors.contains("Did not find engineOutput"));
  }
  other->unref();

  e->a.setValue(4.0f);
  e->setName("Summer");
  EXPECT_EQ(SoEngine::getByName("Summer"), e);
  // The copy is a separate engine that starts with the input's value. It is referenced here so
  // that the unref below frees it.
  SoEngine *copy = e->copy();
  copy->ref();
  EXPECT_EQ(copy->getTypeId(), e->getTypeId());
  EXPECT_EQ(static_cast<TestSumEngine *>(copy)->a.getValue(), 4.0f);
  EXPECT_EQ(static_cast<TestSumEngine *>(copy)->sum.getNumConnections(), 0);
  copy->unref();
  e->unref();
}

// ---------------------------------------------------------------------------
// Registration
// ---------------------------------------------------------------------------

TEST(EngineRegistration, PublicEngineTypesInTableOrder) {
  SoDB::init();
  // Test classes register after the fixed table: leave them out.
  static const char *const expected[] = {"Engine",
                                         "Interpolate",
                                         "InterpolateFloat",
                                         "InterpolateRotation",
                                         "InterpolateVec2f",
                                         "InterpolateVec3f",
                                         "InterpolateVec4f",
                                         "FieldConverter",
                                         "ComposeMatrix",
                                         "ComposeRotation",
                                         "ComposeRotationFromTo",
                                         "ComposeVec2f",
                                         "ComposeVec3f",
                                         "ComposeVec4f",
                                         "DecomposeMatrix",
                                         "DecomposeRotation",
                                         "DecomposeVec2f",
                                         "DecomposeVec3f",
                                         "DecomposeVec4f",
                                         "BoolOperation",
                                         "Calculator",
                                         "ComputeBoundingBox",
                                         "Concatenate",
                                         "Counter",
                                         "ElapsedTime",
                                         "Gate",
                                         "OnOff",
                                         "OneShot",
                                         "SelectOne",
                                         "TimeCounter",
                                         "TransformVec3f",
                                         "TriggerAny",
                                         "UnknownEngine"};
  SoTypeList types;
  // The list includes the class asked about, which is why the expected names begin with "Engine"
  // itself.
  SoType::getAllDerivedFrom(SoEngine::getClassTypeId(), types);
  std::vector<std::string> names;
  for (int i = 0; i < types.getLength(); i++) {
    std::string n = types[i].getName().getString();
    // The search anchored at position 0 drops only names that start with "Test", so the result
    // does not depend on which test classes have been registered.
    if (n.rfind("Test", 0) != 0) names.push_back(n);
  }
  // An assertion and not an expectation: with more names than 33 the loop below would read past
  // the end of the table.
  ASSERT_EQ(names.size(), 33u);
  for (size_t i = 0; i < names.size(); i++) EXPECT_EQ(names[i], expected[i]);

  // The two internal converter classes cannot be found under these names and are missing from the
  // table, yet the lookups below do hand out their types.
  EXPECT_TRUE(SoType::fromName("SoConvToTrigger").isBad());
  EXPECT_TRUE(SoType::fromName("BuiltinFieldConverter").isBad());
  EXPECT_FALSE(SoType::fromName("Calculator").isBad());
  EXPECT_FALSE(SoType::fromName("Engine").canCreateInstance());
  EXPECT_FALSE(SoType::fromName("FieldConverter").canCreateInstance());
  EXPECT_TRUE(SoType::fromName("UnknownEngine").canCreateInstance());
  // Checks the parent link as well, since the flat list shows only the order of registration.
  EXPECT_EQ(SoType::fromName("InterpolateVec3f").getParent(), SoType::fromName("Interpolate"));

  EXPECT_EQ(SoDB::getConverter(SoSFFloat::getClassTypeId(), SoSFTrigger::getClassTypeId()),
            SoConvToTrigger::getClassTypeId());
  EXPECT_EQ(SoDB::getConverter(SoMFString::getClassTypeId(), SoSFTrigger::getClassTypeId()),
            SoConvToTrigger::getClassTypeId());
  // Fields of one type connect directly, so there is no converter to look up; the answer is a bad
  // type.
  EXPECT_TRUE(SoDB::getConverter(SoSFTrigger::getClassTypeId(), SoSFTrigger::getClassTypeId()).isBad());
  EXPECT_EQ(SoDB::getConverter(SoSFLong::getClassTypeId(), SoSFFloat::getClassTypeId()),
            SoBuiltinFieldConverter::getClassTypeId());
  // Enumerations convert only to their other form and to strings; images
  // and engines not at all.
  EXPECT_TRUE(SoDB::getConverter(SoType::fromName("SFEnum"), SoSFLong::getClassTypeId()).isBad());
  EXPECT_TRUE(SoDB::getConverter(SoType::fromName("SFImage"), SoSFString::getClassTypeId()).isBad());
  EXPECT_TRUE(SoDB::getConverter(SoSFVec3f::getClassTypeId(), SoSFFloat::getClassTypeId()).isBad());
}

TEST(EngineRegistration, BuiltinConverterRegistersItsPairs) {
  SoDB::init();
  // Pairs are ordered: float to long and long to float count as two. Pairs served by the trigger
  // converter fail the comparison and are left out. Adding a field type or a conversion changes
  // the total and needs a new number here.
  int pairs = 0;
  SoTypeList fields;
  SoType::getAllDerivedFrom(SoField::getClassTypeId(), fields);
  for (int i = 0; i < fields.getLength(); i++)
    for (int j = 0; j < fields.getLength(); j++)
      if (SoDB::getConverter(fields[i], fields[j]) == SoBuiltinFieldConverter::getClassTypeId()) pairs++;
  EXPECT_EQ(pairs, 336);
}

// ---------------------------------------------------------------------------
// Converters
// ---------------------------------------------------------------------------

TEST_F(EngineTest, NumericConversions) {
  // The fields differ in type, so setting and checking are functions, while the connection is made
  // through the common base class.
  struct Case {
    const char *what;
    std::function<void()> setSource;
    SoField *from;
    SoField *to;
    std::function<void()> check;
  };
  // Integers wrap to the target's width: 70000 - 65536 is 4464, and -1 becomes 65535. Fractions
  // are cut towards zero, so -2.9 gives -2. The largest unsigned value, 4294967295, has no exact
  // float and rounds to 4294967296. A bool keeps the 5 it is given instead of turning it into 1.
  std::vector<Case> cases = {
      {"SFLong 70000 to SFShort", [&] { source->l.setValue(70000); }, &source->l, &holder->s,
       [&] { EXPECT_EQ(holder->s.getValue(), 4464); }},
      {"SFLong -1 to SFUShort", [&] { source->l.setValue(-1); }, &source->l, &holder->us,
       [&] { EXPECT_EQ(holder->us.getValue(), 65535); }},
      {"SFFloat -2.9 to SFLong", [&] { source->f.setValue(-2.9f); }, &source->f, &holder->l,
       [&] { EXPECT_EQ(holder->l.getValue(), -2); }},
      {"SFFloat 2.9 to SFLong", [&] { source->f.setValue(2.9f); }, &source->f, &holder->l,
       [&] { EXPECT_EQ(holder->l.getValue(), 2); }},
      {"SFLong 7 to SFFloat", [&] { source->l.setValue(7); }, &source->l, &holder->f,
       [&] { EXPECT_EQ(holder->f.getValue(), 7.0f); }},
      {"SFLong 5 to SFBool", [&] { source->l.setValue(5); }, &source->l, &holder->b,
       [&] { EXPECT_EQ(holder->b.getValue(), 5); }},
      {"SFULong max to SFFloat", [&] { source->ul.setValue(4294967295u); }, &source->ul, &holder->f,
       [&] { EXPECT_EQ(holder->f.getValue(), 4294967296.0f); }},
      {"SFFloat 3e9 to SFULong", [&] { source->f.setValue(3e9f); }, &source->f, &holder->ul,
       [&] { EXPECT_EQ(holder->ul.getValue(), 3000000000u); }},
      {"SFFloat -1 to SFULong", [&] { source->f.setValue(-1.0f); }, &source->f, &holder->ul,
       [&] { EXPECT_EQ(holder->ul.getValue(), 4294967295u); }},
      // Out of range: clamped instead of undefined.
      {"SFFloat 1e20 to SFLong", [&] { source->f.setValue(1e20f); }, &source->f, &holder->l,
       [&] { EXPECT_EQ(holder->l.getValue(), INT32_MAX); }},
      {"SFFloat -1e20 to SFLong", [&] { source->f.setValue(-1e20f); }, &source->f, &holder->l,
       [&] { EXPECT_EQ(holder->l.getValue(), INT32_MIN); }},
      {"SFFloat NaN to SFShort", [&] { source->f.setValue(std::nanf("")); }, &source->f, &holder->s,
       [&] { EXPECT_EQ(holder->s.getValue(), 0); }},
  };
  for (Case &c : cases) {
    SCOPED_TRACE(c.what);
    c.setSource();
    // Connected after the source is set, so the value arrives by the pull inside check() and not
    // by a notification.
    ASSERT_TRUE(c.to->connectFrom(c.from));
    c.check();
    // Several cases use the same target field, so each has to leave it unconnected for the next.
    c.to->disconnect();
  }
}

TEST_F(EngineTest, ConvertedConnectionFlagsAndSource) {
  TestSumEngine *e = new TestSumEngine;
  // The sum is a float and the target a long, so a converter stands between them. The checks below
  // show that both directions of the lookup see past it.
  ASSERT_TRUE(holder->l.connectFrom(&e->sum));
  EXPECT_TRUE(holder->l.isConnectedFromEngine());
  SoEngineOutput *out = nullptr;
  EXPECT_TRUE(holder->l.getConnectedEngine(out));
  EXPECT_EQ(out, &e->sum);  // the engine's, not the converter's
  SoFieldList forward;
  EXPECT_EQ(e->sum.getForwardConnections(forward), 1);
  EXPECT_EQ(forward[0], &holder->l);
  e->a.setValue(2.5f);
  EXPECT_EQ(holder->l.getValue(), 2);
  // A release in two steps: the field lets go of the converter, and the converter's input was the
  // engine's only holder.
  holder->l.disconnect();
  EXPECT_EQ(TestSumEngine::destroyed, 1);  // converter and engine both freed

  ASSERT_TRUE(holder->f.connectFrom(&source->l));
  SoField *from = nullptr;
  EXPECT_TRUE(holder->f.getConnectedField(from));
  EXPECT_EQ(from, &source->l);
  // Emptied first so that entry 0 can only come from the call below and not from the engine's
  // lookup above.
  forward.truncate(0);
  EXPECT_EQ(source->l.getForwardConnections(forward), 1);
  EXPECT_EQ(forward[0], &holder->f);

  // No converter: refused, and the earlier connection is gone.
  EXPECT_FALSE(holder->f.connectFrom(&source->v));
  EXPECT_FALSE(holder->f.isConnected());
}

TEST_F(EngineTest, MultipleValueConversions) {
  // An empty list leaves the single value alone.
  holder->l.setValue(42);
  // The source list has no values yet, so there is nothing to convert and the 42 must survive the
  // read.
  ASSERT_TRUE(holder->l.connectFrom(&source->mf));
  EXPECT_EQ(holder->l.getValue(), 42);
  holder->l.disconnect();

  // Into a longer list: values beyond the source's stay.
  const int32_t five[] = {10, 20, 30, 40, 50};
  holder->ml.setValues(0, 5, five);
  const float two[] = {1.5f, 2.5f};
  source->mf.setValues(0, 2, two);
  // 1.5 and 2.5 are cut to 1 and 2 and overwrite the first two entries; 30, 40 and 50 stay, and so
  // does the count of 5.
  ASSERT_TRUE(holder->ml.connectFrom(&source->mf));
  ASSERT_EQ(holder->ml.getNum(), 5);
  EXPECT_EQ(holder->ml[0], 1);
  EXPECT_EQ(holder->ml[1], 2);
  EXPECT_EQ(holder->ml[2], 30);
  EXPECT_EQ(holder->ml[4], 50);
  holder->ml.disconnect();

  // A single value into a list: exactly one value.
  const float fives[] = {1, 2, 3, 4, 5};
  holder->mf.setValues(0, 5, fives);
  source->f.setValue(8.0f);
  ASSERT_TRUE(holder->mf.connectFrom(&source->f));
  // Unlike the list-to-list case above, the old length is given up: five values shrink to one.
  ASSERT_EQ(holder->mf.getNum(), 1);
  EXPECT_EQ(holder->mf[0], 8.0f);
  holder->mf.disconnect();
}

TEST_F(EngineTest, StringConversions) {
  // Numbers to text.
  const float two[] = {1.0f, 2.0f};
  source->mf.setValues(0, 2, two);
  ASSERT_TRUE(holder->str.connectFrom(&source->mf));
  // The text depends on the number of values: two are written as a bracketed list, a single one
  // bare, as the 3 below shows.
  EXPECT_STREQ(holder->str.getValue().getString(), "[ 1, 2 ]");
  holder->str.disconnect();
  source->mf.setValue(3.0f);
  ASSERT_TRUE(holder->str.connectFrom(&source->mf));
  EXPECT_STREQ(holder->str.getValue().getString(), "3");
  holder->str.disconnect();

  // A float into a longer string list: value 0 only.
  const char *three[] = {"a", "b", "c"};
  holder->mstr.setValues(0, 3, three);
  source->f.setValue(0.5f);
  ASSERT_TRUE(holder->mstr.connectFrom(&source->f));
  // The length stays 3, whereas a float connected into a list of floats cuts it down to 1.
  ASSERT_EQ(holder->mstr.getNum(), 3);
  EXPECT_STREQ(holder->mstr[0].getString(), "0.5");
  EXPECT_STREQ(holder->mstr[2].getString(), "c");
  holder->mstr.disconnect();

  // Times: a duration, or a date past about a year.
  source->t.setValue(SbTime(60.0));
  ASSERT_TRUE(holder->str.connectFrom(&source->t));
  // The expected text is made by SbTime itself, so the test fixes which format is chosen and not
  // how it is spelled out.
  EXPECT_STREQ(holder->str.getValue().getString(), SbTime(60.0).format("%S.%i").getString());
  holder->str.disconnect();
  // A billion seconds is more than 31 years, far past the limit, so the date form is used. Time
  // zone and language settings affect both sides of the comparison alike.
  SbTime day(1000000000.0);
  source->t.setValue(day);
  ASSERT_TRUE(holder->str.connectFrom(&source->t));
  EXPECT_STREQ(holder->str.getValue().getString(), day.formatDate("%A, %D %r").getString());
  holder->str.disconnect();

  // Text into a float: the quoted text cannot be read, the old value stays.
  source->str.setValue("2.5");
  // The 7 is a marker: it differs from both 0 and 2.5, so a reset or a successful read would show.
  holder->f.setValue(7.0f);
  {
    // Set up before connecting so that it catches the read error whether it comes with the
    // connection or with the read.
    Errors<SoReadError> errors;
    ASSERT_TRUE(holder->f.connectFrom(&source->str));
    EXPECT_EQ(holder->f.getValue(), 7.0f);
    EXPECT_TRUE(errors.contains("<field passed to SoField::set>"));
  }
  holder->f.disconnect();
  // A name reads the quoted text.
  ASSERT_TRUE(holder->nm.connectFrom(&source->str));
  EXPECT_STREQ(holder->nm.getValue().getString(), "2.5");
  holder->nm.disconnect();
}

TEST_F(EngineTest, GeometricConversions) {
  source->m.setValue(SbMatrix::identity());
  ASSERT_TRUE(holder->r.connectFrom(&source->m));
  EXPECT_TRUE(holder->r.getValue().equals(SbRotation::identity(), 1e-6f));
  holder->r.disconnect();

  source->r.setValue(SbRotation(SbVec3f(0, 0, 1), 1.0f));
  // The target starts with two matrices to show that a single rotation replaces the list and
  // leaves one entry.
  const SbMatrix twoMatrices[] = {SbMatrix::identity(), SbMatrix::identity()};
  holder->mm.setValues(0, 2, twoMatrices);
  ASSERT_TRUE(holder->mm.connectFrom(&source->r));
  ASSERT_EQ(holder->mm.getNum(), 1);
  SbMatrix expected;
  expected.setRotate(SbRotation(SbVec3f(0, 0, 1), 1.0f));
  // A tolerance is needed because the matrix is worked out from the rotation in floating point.
  EXPECT_TRUE(holder->mm[0].equals(expected, 1e-6f));
  holder->mm.disconnect();

  source->f.setValue(2.5f);
  ASSERT_TRUE(holder->t.connectFrom(&source->f));
  // 2.5 is exact both as a float and as a double, so the number of seconds can be compared without
  // a tolerance.
  EXPECT_EQ(holder->t.getValue().getValue(), 2.5);
  holder->t.disconnect();
}

TEST_F(EngineTest, TriggerFiresOnEverySourceChange) {
  ASSERT_TRUE(holder->trig.connectFrom(&source->f));
  // Connecting may notify too; clearing the count here leaves only the changes that follow.
  holder->notifications = 0;
  source->f.setValue(1.0f);
  EXPECT_EQ(holder->notifications, 1);
  source->f.setValue(2.0f);
  // Setting the same value again still counts as a change. With the one before it, the total goes
  // from 1 to 3.
  source->f.setValue(2.0f);
  EXPECT_EQ(holder->notifications, 3);
  holder->trig.getValue();  // reading changes nothing and notifies nothing
  EXPECT_EQ(holder->notifications, 3);
  // Any type drives a trigger, also a list of strings.
  ASSERT_TRUE(holder->trig.connectFrom(&source->mstr));
  holder->notifications = 0;
  source->mstr.setValue("x");
  EXPECT_EQ(holder->notifications, 1);
  holder->trig.disconnect();
}

// ---------------------------------------------------------------------------
// Node, path and engine fields
// ---------------------------------------------------------------------------

TEST_F(EngineTest, NodeFieldsHoldAndAudit) {
  HolderNode *child = new HolderNode;
  // The setup does not reset this counter, so the test measures from its present value.
  const int before = HolderNode::destroyed;
  holder->node1.setValue(child);
  EXPECT_EQ(child->getRefCount(), 1);
  // The field holds the only reference here. Letting go of the old node before taking the new one
  // would destroy the child.
  holder->node1.setValue(child);  // the same node: count unchanged
  EXPECT_EQ(child->getRefCount(), 1);

  // A change inside the node reaches the holder.
  holder->notifications = 0;
  // A field that holds a node also listens to it, so a change in the child counts as a change of
  // the holder.
  child->f.setValue(3.0f);
  EXPECT_EQ(holder->notifications, 1);

  // Two entries of a list hold two references.
  holder->nodes.set1Value(0, child);
  holder->nodes.set1Value(1, child);
  holder->nodes.set1Value(2, nullptr);
  // One reference from the single field and two from the list; the null entry adds none.
  EXPECT_EQ(child->getRefCount(), 3);
  EXPECT_EQ(holder->nodes.find(child), 0);
  // Removing the first entry moves the others down, so the child is found at index 0 again, now
  // from the second entry, and its count drops to 2.
  holder->nodes.deleteValues(0, 1);
  EXPECT_EQ(child->getRefCount(), 2);
  EXPECT_EQ(holder->nodes.find(child), 0);
  // Setting a single null value replaces the whole list and releases the last entry that held the
  // child. Only the single field's reference remains.
  holder->nodes.setValue(nullptr);
  EXPECT_EQ(child->getRefCount(), 1);

  holder->node1.setValue(nullptr);
  EXPECT_EQ(HolderNode::destroyed, before + 1);
}

TEST_F(EngineTest, PathFieldFollowsHead) {
  SoGroup *top = new SoGroup;
  top->ref();
  HolderNode *a = new HolderNode, *b = new HolderNode;
  top->addChild(a);
  top->addChild(b);
  SoPath *path = new SoPath(top);
  // The path now runs from top to its child 0, which is the first node; the second is its sibling
  // and not part of the path.
  path->append(0);
  holder->path.setValue(path);
  holder->notifications = 0;
  a->f.setValue(1.0f);  // on the path
  EXPECT_EQ(holder->notifications, 1);
  b->f.setValue(1.0f);  // after the path's child: off the path
  EXPECT_EQ(holder->notifications, 1);

  SoGroup *newTop = new SoGroup;
  newTop->ref();
  // The path starts again at the new head, so the old children are off it, and the field has to
  // stop listening below the old top.
  path->setHead(newTop);
  // Cleared after the head changes, since that may itself notify the holder.
  holder->notifications = 0;
  a->f.setValue(2.0f);  // below the old head only
  EXPECT_EQ(holder->notifications, 0);
  // The field held the path, and the test took no reference of its own; releasing it here lets go
  // of the new head before the groups are unreferenced.
  holder->path.setValue(nullptr);
  newTop->unref();
  top->unref();
}

TEST_F(EngineTest, EngineFieldHoldsEngine) {
  TestSumEngine *e = new TestSumEngine;
  holder->eng.setValue(e);
  // The field's reference is the engine's only one, so setting the field to null destroys it.
  EXPECT_EQ(e->getRefCount(), 1);
  holder->notifications = 0;
  e->a.setValue(1.0f);
  EXPECT_GE(holder->notifications, 1);
  holder->eng.setValue(nullptr);
  EXPECT_EQ(TestSumEngine::destroyed, 1);
}

TEST_F(EngineTest, NodeHeldTwiceIsWrittenOnceWithDef) {
  HolderNode *child = new HolderNode;
  child->f.setValue(5.0f);
  holder->node1.setValue(child);
  holder->node2.setValue(child);
  std::string text = writeScene(holder);
  // The child has no name, so the writer makes up the label "+0" to tie the second mention to the
  // first.
  size_t def = text.find("DEF +0 HolderNode");
  size_t use = text.find("USE +0");
  ASSERT_NE(def, std::string::npos) << text;
  ASSERT_NE(use, std::string::npos) << text;
  // A reader can resolve a label only after it was defined, so the full node has to stand before
  // the reference.
  EXPECT_LT(def, use);

  SoNode *back = readNode(text);
  ASSERT_NE(back, nullptr) << text;
  HolderNode *h = static_cast<HolderNode *>(back);
  ASSERT_NE(h->node1.getValue(), nullptr);
  // The two fields must share one node again after reading, not hold two equal copies.
  EXPECT_EQ(h->node1.getValue(), h->node2.getValue());
  EXPECT_EQ(static_cast<HolderNode *>(h->node1.getValue())->f.getValue(), 5.0f);
  back->unref();
}

TEST_F(EngineTest, NodeFieldReading) {
  struct Case {
    const char *text;
    bool ok;
    bool isNull;
  };
  const Case cases[] = {
      {"node1 NULL", true, true},
      {"node1 HolderNode { f 2 }", true, false},
      {"node1 USE nowhere", false, true},
      {"nodes [ HolderNode { }, NULL ]", true, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    // A fresh node before each case makes sure that a null found afterwards comes from this text
    // and is not left over from the case before.
    holder->node1.setValue(new HolderNode);
    Errors<SoReadError> errors;
    EXPECT_EQ(holder->set(c.text) == TRUE, c.ok);
    // The last case fills the list field and says nothing about the single one, so its isNull
    // entry is not looked at.
    if (std::string(c.text).rfind("node1", 0) == 0) {
      EXPECT_EQ(holder->node1.getValue() == nullptr, c.isNull);
    }
  }
  // The list still holds what the last case read: a node and a null, with the null counted as an
  // entry.
  EXPECT_EQ(holder->nodes.getNum(), 2);
  EXPECT_EQ(holder->nodes[1], nullptr);
}

// ---------------------------------------------------------------------------
// Declarations of classes that are not built in
// ---------------------------------------------------------------------------

TEST_F(EngineTest, UnknownNodeWithDeclarationsRoundTrips) {
  // The class is not registered, so the text itself has to declare its fields. The names and types
  // in the brackets come before the values that use them.
  SoNode *node = readNode("MyNode { fields [ SFFloat a, MFVec3f b ] a 1 b [1 2 3, 4 5 6] }");
  ASSERT_NE(node, nullptr);
  SoField *a = node->getField("a");
  SoField *b = node->getField("b");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->getTypeId(), SoSFFloat::getClassTypeId());
  EXPECT_EQ(b->getTypeId(), SoMFVec3f::getClassTypeId());
  EXPECT_EQ(static_cast<SoMFVec3f *>(b)->getNum(), 2);

  std::string text = writeScene(node);
  EXPECT_NE(text.find("MyNode {"), std::string::npos) << text;
  // The declaration is looked for in two pieces so that whatever white space the writer puts
  // between them does not matter.
  EXPECT_NE(text.find("fields [ SFFloat a,"), std::string::npos) << text;
  EXPECT_NE(text.find("MFVec3f b ]"), std::string::npos) << text;
  SoNode *again = readNode(text);
  ASSERT_NE(again, nullptr) << text;
  // Comparing the second text with the first shows that nothing is lost or reordered in a full
  // round of reading and writing.
  EXPECT_EQ(writeScene(again), text);
  EXPECT_EQ(static_cast<SoSFFloat *>(again->getField("a"))->getValue(), 1.0f);
  EXPECT_EQ((*static_cast<SoMFVec3f *>(again->getField("b")))[1], SbVec3f(4, 5, 6));
  again->unref();
  node->unref();
}

TEST_F(EngineTest, UnknownEngineRoundTripsWithConnection) {
  // The field is given a value and then a connection, written as "=" with the whole engine inline
  // and, after the dot, the name of the output that feeds it.
  const char *scene =
      "DEF Top MyNode { fields [ SFVec3f p ] p 0 0 0 = DEF E MyEngine {"
      " inputs [ SFVec3f position ] position 1 2 3 outputs [ SFVec3f value ] } . value }";
  SoNode *node = readNode(scene);
  ASSERT_NE(node, nullptr);
  SoField *p = node->getField("p");
  ASSERT_NE(p, nullptr);
  SoEngineOutput *out = nullptr;
  ASSERT_TRUE(p->getConnectedEngine(out));
  // The engine is reached through the connected output, as the scene keeps it nowhere else.
  SoEngine *engine = out->getContainer();
  ASSERT_TRUE(engine->isOfType(SoUnknownEngine::getClassTypeId()));
  // The type is the general one for unknown engines; the name from the text is kept beside it so
  // that writing can restore it.
  EXPECT_STREQ(static_cast<SoUnknownEngine *>(engine)->getClassName(), "MyEngine");
  EXPECT_EQ(engine->getOutput("value"), out);
  EXPECT_EQ(out->getConnectionType(), SoSFVec3f::getClassTypeId());

  std::string text = writeScene(node);
  EXPECT_NE(text.find("MyEngine {"), std::string::npos) << text;
  EXPECT_NE(text.find("inputs [ SFVec3f position ]"), std::string::npos) << text;
  EXPECT_NE(text.find("outputs [ SFVec3f value ]"), std::string::npos) << text;
  EXPECT_NE(text.find(". value"), std::string::npos) << text;
  SoNode *again = readNode(text);
  ASSERT_NE(again, nullptr) << text;
  EXPECT_EQ(writeScene(again), text);

  // A copy keeps the class name, inputs and outputs.
  SoEngine *copy = engine->copy();
  copy->ref();
  EXPECT_STREQ(static_cast<SoUnknownEngine *>(copy)->getClassName(), "MyEngine");
  ASSERT_NE(copy->getField("position"), nullptr);
  // Declared inputs belong to the single engine and not to a class, so the copy needs its own
  // declarations as well as the values.
  EXPECT_EQ(static_cast<SoSFVec3f *>(copy->getField("position"))->getValue(), SbVec3f(1, 2, 3));
  EXPECT_NE(copy->getOutput("value"), nullptr);
  copy->unref();
  again->unref();
  node->unref();
}

TEST_F(EngineTest, DeclarationErrors) {
  struct Case {
    const char *text;
    const char *message;
  };
  // The cases are, in order: a missing comma, missing brackets, a type that does not exist, a type
  // name that is not an identifier, and an engine whose outputs lack their brackets. The messages
  // are fragments, since only part of the posted text is compared.
  const Case cases[] = {
      {"MyNode { fields [ SFFloat a SFLong b ] }", "Bad field specifications for UnknownNode"},
      {"MyNode { fields SFFloat a }", "Bad field specifications"},
      {"MyNode { fields [ NoSuchType a ] }", "Bad field specifications"},
      // Type names are identifiers only: no path or other text gets through.
      {"MyNode { fields [ ../SFFloat a ] }", "Bad field specifications"},
      {"MyEngine { inputs [ SFFloat a ] outputs SFFloat b }", "Bad output specifications"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    // Created anew in each round, so a message from an earlier case cannot satisfy a later check.
    Errors<SoReadError> errors;
    SoNode *node = readNode(c.text);
    EXPECT_EQ(node, nullptr);
    EXPECT_TRUE(errors.contains(c.message)) << (errors.messages.empty() ? "" : errors.messages[0]);
    if (node != nullptr) node->unref();
  }
  // Two forms that must not be errors: an empty list, and a comma after the last declaration, as
  // the writer may leave lists that others edit.
  SoNode *empty = readNode("MyNode { fields [ ] }");
  ASSERT_NE(empty, nullptr);
  empty->unref();
  SoNode *trailing = readNode("MyNode { fields [ SFFloat a, ] a 3 }");
  ASSERT_NE(trailing, nullptr);
  EXPECT_NE(trailing->getField("a"), nullptr);
  trailing->unref();
}

// ---------------------------------------------------------------------------
// Byte streams and transport
// ---------------------------------------------------------------------------

TEST_F(EngineTest, ByteStreamRoundTripsPaths) {
  SoSeparator *top = new SoSeparator;
  top->ref();
  top->addChild(new HolderNode);
  SoGroup *g = new SoGroup;
  top->addChild(g);
  g->addChild(new HolderNode);
  SoPath *p1 = new SoPath(top);
  p1->append(0);
  // This path has three nodes: the top, its child 1, which is the group, and the group's child 0.
  // The other has two. The lengths checked below count the head.
  SoPath *p2 = new SoPath(top);
  p2->append(1);
  p2->append(0);
  // The deeper path first: writing it writes the head with the children
  // both paths need.
  SoPathList list;
  list.append(p2);
  list.append(p1);

  SoByteStream stream;
  // FALSE asks for the text form, so the bytes can be compared with a readable header.
  stream.convert(&list, FALSE);
  ASSERT_NE(stream.getData(), nullptr);
  std::string text(static_cast<const char *>(stream.getData()), stream.getNumBytes());
  EXPECT_EQ(text.rfind("#VRML V1.0 ascii\n\n", 0), 0u);
  // The string is built from the full byte count, so a terminating zero included in that count
  // would be found here.
  EXPECT_EQ(text.find('\0'), std::string::npos);

  SoPathList *back = SoByteStream::unconvert(&stream);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->getLength(), 2);
  // The paths come back in the order they were put in, so the deeper one is first.
  const SoPath *b2 = (*back)[0], *b1 = (*back)[1];
  EXPECT_EQ(b1->getLength(), 2);
  EXPECT_EQ(b2->getLength(), 3);
  EXPECT_EQ(b1->getHead(), b2->getHead());  // one head, written once
  EXPECT_EQ(b2->getIndex(1), 1);
  EXPECT_EQ(b2->getIndex(2), 0);
  EXPECT_TRUE(b2->getTail()->isOfType(HolderNode::getClassTypeId()));
  EXPECT_EQ(b1->getIndex(1), 0);
  // Converting again frees the earlier bytes first; the paths read back
  // convert to the same text.
  SoByteStream again;
  again.convert(back, FALSE);
  EXPECT_EQ(std::string(static_cast<const char *>(again.getData()), again.getNumBytes()), text);
  // Emptying the list lets go of its paths before the list itself, which the caller owns, is
  // deleted.
  back->truncate(0);
  delete back;
  list.truncate(0);

  // Empty lists leave the stream empty; bad input is reported.
  SoPathList none;
  // The stream still holds the bytes from the first conversion, so this also shows that an empty
  // list clears old data and does not just leave it.
  stream.convert(&none, FALSE);
  EXPECT_EQ(stream.getData(), nullptr);
  EXPECT_EQ(stream.getNumBytes(), 0u);
  Errors<SoDebugError> errors;
  EXPECT_EQ(SoByteStream::unconvert(nullptr, 4), nullptr);
  EXPECT_TRUE(errors.contains("data is NULL"));
  char byte = 0;
  // A valid pointer with a count of 0 is refused as well, with a message of its own.
  EXPECT_EQ(SoByteStream::unconvert(&byte, 0), nullptr);
  EXPECT_TRUE(errors.contains("numBytes is 0"));
  top->unref();
}

TEST_F(EngineTest, TransportInsertsRemovesAndShares) {
  std::vector<char> buffer;
  SoOutput out;
  out.setBuffer(malloc(64), 64, growForTest);
  SoTranSender sender(&out);
  HolderNode *shared = new HolderNode;
  shared->ref();
  shared->f.setValue(4.0f);
  sender.insert(shared);
  sender.insert(shared);  // the same node again: shared on the other side
  SoGroup *parent = new SoGroup;
  parent->ref();
  sender.insert(parent);
  // This node goes below the parent just sent and not below the root, so the receiving root ends
  // up with three children and not four.
  sender.insert(new HolderNode, parent, 0);
  sender.remove(parent, 7);  // out of range: nothing happens
  shared->f.setValue(6.0f);
  // Sends the node again after its value went from 4 to 6. The receiver must update the copy it
  // already has, so both places show 6.
  sender.modify(shared);
  // Must come after the last command and before the buffer is fetched, as it completes the data to
  // be sent.
  sender.prepareToSend();
  // The full address is the identifier.
  EXPECT_EQ(SoTranSender::getIdentifier(nullptr), SbString("0"));
  EXPECT_GT(SoTranSender::getIdentifier(shared).getLength(), 10);

  void *buf = nullptr;
  size_t n = 0;
  out.getBuffer(buf, n);
  SoGroup *root = new SoGroup;
  root->ref();
  {
    // The block ends the receiver and the input before the buffer they read from is freed.
    SoTranReceiver receiver(root);
    SoInput in;
    in.setBuffer(buf, n);
    EXPECT_TRUE(receiver.interpret(&in));
    ASSERT_EQ(root->getNumChildren(), 3);
    EXPECT_EQ(root->getChild(0), root->getChild(1));
    EXPECT_EQ(static_cast<HolderNode *>(root->getChild(0))->f.getValue(), 6.0f);
    SoGroup *copy = static_cast<SoGroup *>(root->getChild(2));
    EXPECT_EQ(copy->getNumChildren(), 1);
  }
  free(buf);

  // An insert into a node that is not a group, or past the end, fails.
  const std::string bad[] = {
      "1\nHolderNode { }\n0x1\n0\n99\n5\n",
      "0\nHolderNode { }\n0x5\n1\nHolderNode { }\n0x6\n0x5\n0\n5\n",
  };
  for (const std::string &text : bad) {
    SCOPED_TRACE(text);
    Errors<SoDebugError> errors;
    // A new receiver for each text, so identifiers from one cannot be known in the next.
    SoTranReceiver receiver(root);
    SoInput in;
    in.setBuffer(text.data(), text.size());
    EXPECT_FALSE(receiver.interpret(&in));
    EXPECT_TRUE(errors.contains("in command"));
  }
  root->unref();
  parent->unref();
  shared->unref();
}

}  // namespace

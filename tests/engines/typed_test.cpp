// Gate, select-one and concatenate: typed inputs made per engine, their
// evaluation, and their scene file form with the leading "type" entry.

#include "EngineFixtures.h"
#include "SoConcatenate.h"
#include "SoGate.h"
#include "SoMFEngine.h"
#include "SoMFVec3f.h"
#include "SoSelectOne.h"

namespace {

using TypedTest = EngineTest;

TEST_F(TypedTest, GatePassesInputWhileEnabledAndOncePerTrigger) {
  // No ref is taken here: the connection from the holder made below keeps the engine alive.
  SoGate *g = new SoGate(SoMFFloat::getClassTypeId());
  // The engine makes this field itself from the type given to its constructor, so the cast has to
  // name that same type.
  SoMFFloat *in = static_cast<SoMFFloat *>(g->input);
  ASSERT_NE(in, nullptr);
  const float v[] = {1, 2, 3};
  in->setValues(0, 3, v);
  holder->mf.connectFrom(g->output);
  // The first evaluation copies, whatever enable holds.
  ASSERT_EQ(holder->mf.getNum(), 3);
  EXPECT_EQ(holder->mf[2], 3.0f);

  // Setting a single value shortens the input to one, so a count still at 3 proves that neither
  // the value nor the new length got through.
  in->setValue(7);
  EXPECT_EQ(holder->mf.getNum(), 3);  // disabled: unchanged

  g->trigger.touch();
  ASSERT_EQ(holder->mf.getNum(), 1);  // cut to the input's length
  EXPECT_EQ(holder->mf[0], 7.0f);
  in->setValue(8);
  EXPECT_EQ(holder->mf[0], 7.0f);  // the trigger let one evaluation through

  // Enabling alone delivers the 8 that was set while the gate was shut: a change held back is
  // passed on later, without the input being set again.
  g->enable.setValue(TRUE);
  EXPECT_EQ(holder->mf[0], 8.0f);
  in->setValue(9);
  EXPECT_EQ(holder->mf[0], 9.0f);
}

TEST_F(TypedTest, SelectOneWritesOnlyIndicesInsideTheInput) {
  SoSelectOne *s = new SoSelectOne(SoMFFloat::getClassTypeId());
  EXPECT_EQ(s->index.getValue(), -1);
  SoMFFloat *in = static_cast<SoMFFloat *>(s->input);
  const float v[] = {5, 6, 7};
  in->setValues(0, 3, v);
  // 42 is a marker that is not among the input's values; it must outlast both the connection and
  // the first evaluation, because an index of -1 writes nothing.
  holder->f.setValue(42);
  holder->f.connectFrom(s->output);
  EXPECT_EQ(holder->f.getValue(), 42.0f);  // -1 selects nothing

  s->index.setValue(1);
  EXPECT_EQ(holder->f.getValue(), 6.0f);
  // The input has indices 0 to 2, so 3 is the first one past its end, and -5 is a negative other
  // than the default -1. Each must leave the 6 from index 1 in place.
  for (int bad : {3, 1000000, -5}) {
    s->index.setValue(bad);
    EXPECT_EQ(holder->f.getValue(), 6.0f) << bad;
  }
}

TEST_F(TypedTest, SelectOneMadeWithATypeWritesItsIndex) {
  SoSelectOne *s = new SoSelectOne(SoMFVec3f::getClassTypeId());
  holder->v3.connectFrom(s->output);
  const std::string text = writeScene(holder);
  // The index was never set, yet its default -1 has to appear in the text.
  EXPECT_NE(text.find("index\t-1"), std::string::npos) << text;
  SoNode *back = readNode(text);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(writeScene(back), text);
  back->unref();
}

TEST_F(TypedTest, ConcatenateJoinsNonEmptyInputs) {
  SoConcatenate *c = new SoConcatenate(SoMFFloat::getClassTypeId());
  // Inputs 0 and 2 are filled and input 1 stays empty between them; the result must close that gap
  // and read 1, 2, 3.
  SoMFFloat *in0 = static_cast<SoMFFloat *>(c->input[0]);
  SoMFFloat *in2 = static_cast<SoMFFloat *>(c->input[2]);
  const float v[] = {1, 2};
  in0->setValues(0, 2, v);
  in2->setValue(3);
  // Five old values, more than the three to come, so the count also shows that leftovers are cut
  // off and not just overwritten from the front.
  const float old[] = {9, 9, 9, 9, 9};
  holder->mf.setValues(0, 5, old);
  holder->mf.connectFrom(c->output);
  ASSERT_EQ(holder->mf.getNum(), 3);
  EXPECT_EQ(holder->mf[0], 1.0f);
  EXPECT_EQ(holder->mf[1], 2.0f);
  EXPECT_EQ(holder->mf[2], 3.0f);
}

TEST_F(TypedTest, TypedEnginesReadFromFiles) {
  // The type must be the first entry: the Gate that names it after enable fails just like the
  // Concatenate that has none. A single-value type, the base class MField and an unknown name are
  // refused as well.
  struct Case {
    const char *text;
    const char *error;  // NULL: the read succeeds
  } cases[] = {
      {"EngineHolder { mv3 = Concatenate { type MFVec3f input1 [ 1 2 3 ] } . output }", nullptr},
      {"EngineHolder { mf = Gate { enable TRUE type MFFloat } . output }", "SoGate is missing type field"},
      {"EngineHolder { f = SelectOne { type SFFloat } . output }", "\"SFFloat\" is not a type of MField"},
      {"EngineHolder { mf = Concatenate { input0 1 } . output }", "SoConcatenate is missing type field"},
      {"EngineHolder { mf = Gate { type NoSuchType } . output }", "\"NoSuchType\" is not a type of MField"},
      {"EngineHolder { mf = Gate { type MField } . output }", "\"MField\" is not a type of MField"},
      {"EngineHolder { mf = Gate { type \"../../x\" } . output }", "is not a type of MField"},
  };
  for (const Case &c : cases) {
    // Made before the read, and anew for each case, so an error posted by an earlier case cannot
    // satisfy a later one.
    PostedErrors errors;
    SoNode *n = readNode(std::string("#VRML V1.0 ascii\n") + c.text);
    if (c.error == nullptr) {
      ASSERT_NE(n, nullptr) << c.text;
      EngineHolder *h = static_cast<EngineHolder *>(n);
      // The three numbers in the text make up one vector, hence a count of 1.
      ASSERT_EQ(h->mv3.getNum(), 1);
      EXPECT_EQ(h->mv3[0], SbVec3f(1, 2, 3));
      n->unref();
    } else {
      EXPECT_EQ(n, nullptr) << c.text;
      EXPECT_TRUE(errors.contains(c.error)) << c.text;
      // Only reached with a node when the expectation above has failed, which does not end the
      // test; the node is then still released.
      if (n != nullptr) n->unref();
    }
  }
}

TEST_F(TypedTest, GateWrittenAndReadBackGivesTheSameText) {
  SoGate *g = new SoGate(SoMFFloat::getClassTypeId());
  g->enable.setValue(TRUE);
  const float v[] = {1, 2, 3};
  static_cast<SoMFFloat *>(g->input)->setValues(0, 3, v);
  holder->mf.connectFrom(g->output);
  const std::string text = writeScene(holder);
  EXPECT_NE(text.find("Gate {\n"), std::string::npos) << text;
  const size_t type = text.find("type\tMFFloat\n");
  const size_t enable = text.find("enable\tTRUE\n");
  const size_t input = text.find("input\t[ 1, 2, 3 ]\n");
  // These must stop the test: npos is the largest size_t, so a missing entry could otherwise pass
  // the order checks below.
  ASSERT_NE(type, std::string::npos) << text;
  ASSERT_NE(enable, std::string::npos) << text;
  ASSERT_NE(input, std::string::npos) << text;
  // Reading depends on this order, since a type that follows another entry is reported as missing.
  EXPECT_LT(type, enable);
  EXPECT_LT(enable, input);

  SoNode *back = readNode(text);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(writeScene(back), text);
  EXPECT_EQ(static_cast<EngineHolder *>(back)->mf.getNum(), 3);
  back->unref();
}

TEST_F(TypedTest, TypedEnginesSurviveBinaryRoundTrip) {
  SoConcatenate *c = new SoConcatenate(SoMFVec3f::getClassTypeId());
  static_cast<SoMFVec3f *>(c->input[3])->setValue(SbVec3f(4, 5, 6));
  holder->mv3.connectFrom(c->output);

  SoOutput out;
  // The buffer comes from malloc because realloc may grow it. Growing can move it, so the pointer
  // to free is the one getBuffer returns, not the one passed in here.
  out.setBuffer(malloc(64), 64, realloc);
  out.setBinary(TRUE);
  SoWriteAction wa(&out);
  wa.apply(holder);
  void *buf;
  size_t n;
  out.getBuffer(buf, n);
  // Built with an explicit length, as binary data may contain zero bytes that would end a C string
  // early. The copy stays in scope until the read is done.
  std::string bytes(static_cast<const char *>(buf), n);
  free(buf);

  SoInput in;
  in.setBuffer(bytes.data(), bytes.size());
  SoNode *back = nullptr;
  ASSERT_TRUE(SoDB::read(&in, back));
  ASSERT_NE(back, nullptr);
  // SoDB::read returns the node without a reference, so the test takes its own before using it and
  // drops it at the end.
  back->ref();
  EngineHolder *h = static_cast<EngineHolder *>(back);
  ASSERT_EQ(h->mv3.getNum(), 1);
  EXPECT_EQ(h->mv3[0], SbVec3f(4, 5, 6));
  back->unref();
}

TEST_F(TypedTest, EnginesWithoutAUsableTypeHaveNoOutput) {
  // One single-value type, one invalid type and the abstract base of the multiple-value fields:
  // none can serve as an input.
  for (SoType t : {SoSFFloat::getClassTypeId(), SoType::badType(), SoMField::getClassTypeId()}) {
    SoGate *g = new SoGate(t);
    // Nothing connects to these engines, so the test has to hold and release them itself.
    g->ref();
    EXPECT_EQ(g->input, nullptr);
    EXPECT_EQ(g->output, nullptr);
    g->enable.setValue(TRUE);  // no output to enable: nothing happens
    g->trigger.touch();
    g->unref();

    SoSelectOne *s = new SoSelectOne(t);
    s->ref();
    EXPECT_EQ(s->output, nullptr);
    s->index.setValue(0);
    s->unref();

    SoConcatenate *c = new SoConcatenate(t);
    c->ref();
    EXPECT_EQ(c->input[0], nullptr);
    EXPECT_EQ(c->output, nullptr);
    c->unref();
  }

  // A multiple-value type outside the known ones: an input, but nothing
  // copied.
  SoGate *g = new SoGate(SoMFEngine::getClassTypeId());
  g->ref();
  EXPECT_NE(g->input, nullptr);
  EXPECT_NE(g->output, nullptr);
  // No field is connected, so there is no value to compare; the touch only has to pass without
  // harm.
  g->trigger.touch();
  g->unref();
}

}  // namespace

namespace {

TEST_F(TypedTest, CopiesKeepTheValueTypeAndInputs) {
  SoGate *g = new SoGate(SoMFFloat::getClassTypeId());
  g->ref();
  g->enable.setValue(TRUE);
  static_cast<SoMFFloat *>(g->input)->setValue(4);
  // The twin must build its own input of the same type before the value 4 can be copied into it.
  SoGate *twin = static_cast<SoGate *>(g->copy());
  twin->ref();
  ASSERT_NE(twin->input, nullptr);
  EXPECT_TRUE(twin->input->isOfType(SoMFFloat::getClassTypeId()));
  EXPECT_TRUE(twin->enable.getValue());
  holder->mf.connectFrom(twin->output);
  ASSERT_EQ(holder->mf.getNum(), 1);
  EXPECT_EQ(holder->mf[0], 4.0f);
  // The connection holds the twin too, so it is cut before the test gives up its own reference.
  holder->mf.disconnect();
  twin->unref();
  g->unref();

  SoConcatenate *c = new SoConcatenate(SoMFVec3f::getClassTypeId());
  c->ref();
  // Only slot 9 is filled, so the single vector read through the copy must have come from that
  // slot.
  static_cast<SoMFVec3f *>(c->input[9])->setValue(SbVec3f(1, 2, 3));
  SoEngine *cc = c->copy();
  cc->ref();
  holder->mv3.connectFrom(static_cast<SoConcatenate *>(cc)->output);
  ASSERT_EQ(holder->mv3.getNum(), 1);
  EXPECT_EQ(holder->mv3[0], SbVec3f(1, 2, 3));
  holder->mv3.disconnect();
  cc->unref();
  c->unref();
}

}  // namespace

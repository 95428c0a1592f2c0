// Field file forms: the value, "~" and connection syntax read and written,
// lists, a container's field list, binary fields, the text conversions.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SoMFFloat.h"
#include "SoPath.h"
#include "SoReadError.h"
#include "SoSFFloat.h"
#include "SoSFLong.h"
#include "TestFields.h"

namespace {

class FieldFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initTestFieldClasses();
    node = new TestValueNode;
    node->ref();
  }
  void TearDown() override { node->unref(); }

  // Reads a container body text into the node's fields.
  bool readFields(const std::string &text, SbBool errorOnUnknown = TRUE) {
    input = std::make_unique<MemInput>(text);
    return node->getFieldData()->read(&input->in, node, errorOnUnknown);
  }
  std::string writeFields(bool compact = false) {
    MemOutput m;
    m.out.setCompact(compact);
    node->getFieldData()->write(&m.out, node);
    return m.text();
  }

  TestValueNode *node;
  std::unique_ptr<MemInput> input;
};

TEST_F(FieldFormTest, ValueIgnoreMarkAndDefaultTable) {
  struct Case {
    const char *input;
    bool ok;
    float value;  // of field f afterwards (it starts at 7)
    bool ignored;
    bool isDefault;
    const char *written;  // the body written back
  };
  const Case cases[] = {
      {"f 1.5", true, 1.5f, false, false, "f\t1.5\n"},
      {"f 1.5 ~", true, 1.5f, true, false, "f\t1.5 ~\n"},
      {"f ~", true, 7.0f, true, true, "f\t~\n"},
      {"f\n  # a comment\n  2 ~", true, 2.0f, true, false, "f\t2 ~\n"},
      {"f", false, 7.0f, false, true, ""},
      {"f x", false, 7.0f, false, true, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.input);
    node->f.setValue(7.0f);
    node->f.setDefault(TRUE);
    ErrorCatcher<SoReadError> errors;
    EXPECT_EQ(readFields(c.input), c.ok);
    EXPECT_EQ(node->f.getValue(), c.value);
    EXPECT_EQ(node->f.isIgnored(), c.ignored ? TRUE : FALSE);
    EXPECT_EQ(node->f.isDefault(), c.isDefault ? TRUE : FALSE);
    if (c.ok) {
      EXPECT_TRUE(errors.messages.empty());
      EXPECT_EQ(writeFields(), c.written);
    } else {
      ASSERT_EQ(errors.messages.size(), 1u);
      EXPECT_EQ(errors.first().rfind("Tessarin read error: Couldn't read value for field \"f\"", 0), 0u)
          << errors.first();
    }
    node->f.setIgnored(FALSE);
  }
}

TEST_F(FieldFormTest, ListSyntax) {
  struct Case {
    const char *input;
    bool ok;
    std::vector<float> values;
    const char *message;
  };
  const Case cases[] = {
      {"[ 1, 2, ]", true, {1, 2}, ""},
      {"[1,2]", true, {1, 2}, ""},
      {"[ ]", true, {}, ""},
      {"3", true, {3}, ""},
      {"[ 1 2 ]", false, {}, "Expected ',' or ']' but got '2' while reading value 1"},
      {"[ 1, x ]", false, {}, "Couldn't read value 2 of field"},
      {"[ 1,", false, {}, "Couldn't read value 2 of field"},
      {"[ 1", false, {}, "Couldn't read value 1 of field"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.input);
    SoMFFloat f;
    const float old[] = {9, 9, 9, 9, 9};
    f.setValues(0, 5, old);
    ErrorCatcher<SoReadError> errors;
    MemInput m(c.input);
    EXPECT_EQ(f.readValue(&m.in), c.ok ? TRUE : FALSE);
    if (c.ok) {
      ASSERT_EQ(f.getNum(), static_cast<int>(c.values.size()));
      for (int i = 0; i < f.getNum(); i++) EXPECT_EQ(f[i], c.values[i]);
      EXPECT_TRUE(errors.messages.empty());
    } else {
      ASSERT_EQ(errors.messages.size(), 1u);
      EXPECT_NE(errors.first().find(c.message), std::string::npos) << errors.first();
    }
  }
}

TEST_F(FieldFormTest, LongListsGrowAndAreCutToSize) {
  std::string text = "[";
  for (int i = 0; i < 100; i++) text += std::to_string(i) + ",";
  text += "]";
  SoMFFloat f;
  ASSERT_TRUE(f.set(text.c_str()));
  ASSERT_EQ(f.getNum(), 100);
  EXPECT_EQ(f[99], 99.0f);
  SbString v;
  f.get1(99, v);
  EXPECT_STREQ(v.getString(), "99");
  // Reading a shorter list overwrites in place and drops the rest.
  ASSERT_TRUE(f.set("[ 5, 6 ]"));
  EXPECT_EQ(f.getNum(), 2);
  // An empty field is written with two blanks.
  f.setNum(0);
  f.get(v);
  EXPECT_STREQ(v.getString(), "[  ]");
}

TEST_F(FieldFormTest, UnknownFieldNamesEndOrFailTheBody) {
  ErrorCatcher<SoReadError> errors;
  EXPECT_FALSE(readFields("f 1 nosuch 2"));
  ASSERT_EQ(errors.messages.size(), 1u);
  EXPECT_EQ(errors.first().rfind("Tessarin read error: Unknown field \"nosuch\"", 0), 0u);

  // Without the error the word is left for the caller.
  EXPECT_TRUE(readFields("f 3 Cube { }", FALSE));
  EXPECT_EQ(node->f.getValue(), 3.0f);
  SbName next;
  EXPECT_TRUE(input->in.read(next, TRUE));
  EXPECT_EQ(next, SbName("Cube"));

  // A closing brace ends the fields.
  EXPECT_TRUE(readFields("b TRUE }"));
  EXPECT_EQ(node->b.getValue(), TRUE);
  char c;
  EXPECT_TRUE(input->in.read(c));
  EXPECT_EQ(c, '}');
}

TEST_F(FieldFormTest, ReadingNotifiesOnceAfterSuccessOnly) {
  node->notifications = 0;
  EXPECT_TRUE(readFields("mf [ 1, 2, 3, 4, 5 ]"));
  EXPECT_EQ(node->notifications, 1);
  node->notifications = 0;
  ErrorCatcher<SoReadError> errors;
  EXPECT_FALSE(readFields("mf [ 1, 2, oops ]"));
  EXPECT_EQ(node->notifications, 0);
  EXPECT_TRUE(node->mf.isNotifyEnabled());
  // An ignore mark alone notifies too (as a connection would).
  node->notifications = 0;
  EXPECT_TRUE(readFields("f ~"));
  EXPECT_EQ(node->notifications, 1);
}

TEST_F(FieldFormTest, WrittenFieldsAndCompactForm) {
  node->f.setValue(0.5f);
  node->mf.setIgnored(TRUE);  // default and ignored: written as a mark only
  node->ml.setValue(4);
  EXPECT_EQ(writeFields(), "f\t0.5\nmf\t~\nml\t4\n");
  EXPECT_EQ(writeFields(true), "f 0.5 mf ~ ml 4 ");

  // Nested writers indent the field lines.
  MemOutput m;
  m.out.incrementIndent(3);
  node->f.write(&m.out, "f");
  EXPECT_EQ(m.text(), "\t    f\t0.5\n");

  // In the counting stage nothing is written.
  MemOutput counting;
  counting.out.setStage(SoOutput::COUNT_REFS);
  node->getFieldData()->write(&counting.out, node);
  void *buf;
  size_t n;
  counting.out.getBuffer(buf, n);
  EXPECT_EQ(n, 0u);
}

TEST_F(FieldFormTest, BinaryFieldsRoundTrip) {
  node->f.setValue(2.5f);
  node->f.setIgnored(TRUE);
  node->b.setValue(TRUE);
  const float v[] = {1, 2, 3, 4, 5, 6};
  node->mf.setValues(0, 6, v);
  MemOutput m(true);
  node->getFieldData()->write(&m.out, node);
  std::string bytes = m.text();
  // Header, count of fields, then "f": name, value, flags word (ignored).
  ASSERT_GT(bytes.size(), 24u + 4u);
  EXPECT_EQ(bytes.substr(24, 4), std::string("\0\0\0\3", 4));
  EXPECT_EQ(bytes.substr(28, 8), std::string("\0\0\0\1f\0\0\0", 8));
  EXPECT_EQ(bytes.substr(40, 4), std::string("\0\0\0\1", 4));

  TestValueNode *copy = new TestValueNode;
  copy->ref();
  MemInput in(bytes);
  ASSERT_TRUE(copy->getFieldData()->read(&in.in, copy, TRUE));
  EXPECT_TRUE(in.in.eof());
  EXPECT_EQ(copy->f.getValue(), 2.5f);
  EXPECT_TRUE(copy->f.isIgnored());
  EXPECT_EQ(copy->b.getValue(), TRUE);
  EXPECT_TRUE(copy->mf.isSame(node->mf));
  EXPECT_TRUE(copy->ml.isDefault());
  copy->unref();

  // Cut short: the value or the flags are missing.
  for (size_t cut : {bytes.size() - 2, static_cast<size_t>(42)}) {
    SCOPED_TRACE(cut);
    TestValueNode *other = new TestValueNode;
    other->ref();
    ErrorCatcher<SoReadError> errors;
    MemInput part(bytes.substr(0, cut));
    EXPECT_FALSE(other->getFieldData()->read(&part.in, other, TRUE));
    EXPECT_EQ(errors.messages.size(), 1u);
    other->unref();
  }
}

TEST_F(FieldFormTest, SetAndGetText) {
  SoSFFloat f;
  // "~" alone: ignored, default, no value.
  f.setValue(3.0f);
  f.setDefault(TRUE);
  EXPECT_TRUE(f.set("~"));
  EXPECT_TRUE(f.isIgnored());
  EXPECT_TRUE(f.isDefault());
  EXPECT_EQ(f.getValue(), 3.0f);
  // get gives the value of a default field and keeps it default.
  SbString s;
  f.get(s);
  EXPECT_STREQ(s.getString(), "3");
  EXPECT_TRUE(f.isDefault());

  ErrorCatcher<SoReadError> errors;
  EXPECT_FALSE(f.set("abc"));
  ASSERT_EQ(errors.messages.size(), 1u);
  EXPECT_NE(errors.first().find("Couldn't read value for field \"<field passed to SoField::set>\""), std::string::npos);

  // A long value grows the text buffer.
  SoMFFloat big;
  for (int i = 0; i < 2000; i++) big.set1Value(i, 1234.5f);
  big.get(s);
  EXPECT_EQ(s.getLength(), 2 + 2000 * 6 + 1999 * 2 + 2);

  // set1 grows the field; get1 writes one value.
  SoMFFloat mf;
  EXPECT_TRUE(mf.set1(2, "4.25"));
  EXPECT_EQ(mf.getNum(), 3);
  mf.get1(2, s);
  EXPECT_STREQ(s.getString(), "4.25");
  EXPECT_FALSE(mf.set1(0, "nope"));
  EXPECT_FALSE(mf.set1(-1, "1"));
}

TEST_F(FieldFormTest, ConnectionsReadFromReferencedNodes) {
  TestValueNode *source = new TestValueNode;
  source->ref();
  source->f.setValue(6.0f);

  struct Case {
    const char *input;
    bool ok;
    const char *message;
  };
  const Case cases[] = {
      {"f = USE S.f", true, ""},
      {"f = USE S . f", true, ""},
      {"f ~ = USE S.f", true, ""},
      {"f = USE S.nosuch", false, "No such field \"nosuch\" in node TestValueNode"},
      // (A refused connection needs a pair of types without a converter:
      // the engine tests cover "Can't connect to field".)
      {"f = USE S f", false, "Expected '.'; got 'f'"},
      {"f = USE S", false, "Expected '.'; got EOF"},
      {"f = USE S.", false, "Premature end of file before connection was read"},
      {"f = NULL.f", false, "Missing node or engine name in connection specification"},
      {"f = USE T.f", false, "Unknown reference \"T\""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.input);
    node->f.disconnect();
    node->f.setValue(1.0f);
    node->notifications = 0;
    ErrorCatcher<SoReadError> errors;
    input = std::make_unique<MemInput>(c.input);
    input->in.addReference("S", source);
    EXPECT_EQ(node->getFieldData()->read(&input->in, node, TRUE), c.ok);
    if (c.ok) {
      EXPECT_TRUE(errors.messages.empty()) << errors.first();
      EXPECT_TRUE(node->f.isConnected());
      SoField *from = nullptr;
      EXPECT_TRUE(node->f.getConnectedField(from));
      EXPECT_EQ(from, &source->f);
      EXPECT_EQ(node->f.getValue(), 6.0f);
      EXPECT_EQ(node->notifications, 1);
    } else {
      ASSERT_GE(errors.messages.size(), 1u);
      EXPECT_NE(errors.first().find(c.message), std::string::npos) << errors.first();
      EXPECT_FALSE(node->f.isConnected());
      EXPECT_EQ(node->notifications, 0);
    }
  }
  node->f.disconnect();

  // A value with a connection: the value read stands until the source
  // changes.
  input = std::make_unique<MemInput>("f 1 = USE S .f");
  input->in.addReference("S", source);
  EXPECT_TRUE(node->getFieldData()->read(&input->in, node, TRUE));
  EXPECT_TRUE(node->f.isConnected());
  EXPECT_EQ(node->f.getValue(), 1.0f);
  source->f.setValue(8.0f);
  EXPECT_EQ(node->f.getValue(), 8.0f);
  node->f.disconnect();
  source->unref();
}

TEST_F(FieldFormTest, ConnectionsToOtherObjectsAreRefused) {
  // A path is an object but no field container with fields of its own.
  SoPath *path = new SoPath;
  path->ref();
  ErrorCatcher<SoReadError> errors;
  input = std::make_unique<MemInput>("f = USE P.x");
  input->in.addReference("P", path);
  EXPECT_FALSE(node->getFieldData()->read(&input->in, node, TRUE));
  // The object reader refuses it before the connection looks at its kind.
  EXPECT_NE(errors.first().find("Expected a FieldContainer but got a Path"), std::string::npos) << errors.first();
  path->unref();
}

TEST_F(FieldFormTest, ConnectionsToSourcesOutsideTheWriteAreLeftOut) {
  TestValueNode *source = new TestValueNode;
  source->ref();
  source->f.setValue(4.0f);
  node->f.connectFrom(&source->f);
  // A new write pass in which the source's node is not counted: only the
  // value is written.
  SoBase::currentWriteCounter++;
  EXPECT_EQ(writeFields(), "f\t4\n");
  MemOutput m(true);
  node->f.write(&m.out, "f");
  EXPECT_EQ(m.text().substr(24),
            std::string("\0\0\0\1f\0\0\0", 8) + std::string("\x40\x80\0\0", 4) + std::string("\0\0\0\0", 4));
  node->f.disconnect();
  source->unref();
}

}  // namespace

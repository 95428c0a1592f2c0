// Hostile and unusual scene texts: the reader either takes a scene and
// then writes it back (ASCII and binary) to text that reads again to the
// same scene, or refuses it with a read error; it never crashes, leaks
// what it read, or writes a file that does not read back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ObjectTestSupport.h"
#include "SoDebugError.h"
#include "SoUnknownNode.h"

namespace {

struct SceneCase {
  const char *what;
  std::string text;
  bool reads;        // FALSE: a read error and no scene
  const char *kept;  // when set: a text the ASCII write-back holds
};

std::string repeated(const char *s, int n) {
  std::string out;
  for (int i = 0; i < n; i++) out += s;
  return out;
}

std::vector<SceneCase> sceneCases() {
  return {
      {"a stand-in value 200 000 brackets deep", "Separator { TestStandIn { width " + repeated("[", 200000) + " } }",
       false, nullptr},
      {"a stand-in value 200 000 parentheses deep", "Separator { TestStandIn { width " + repeated("(", 200000) + " } }",
       false, nullptr},
      {"brackets that close, deeply nested",
       "Separator { TestStandIn { width " + repeated("[", 5000) + "1" + repeated("]", 5000) + " } }", true, nullptr},
      {"mixed brackets that close", "Separator { TestStandIn { width [ ( 1, 2 ) [ 3 ] ] } Sphere { } }", true,
       "Sphere"},
      {"a stand-in string ending in a backslash", "Separator { Info { string \"C:\\\\dir\\\\\" } Cube { } }", true,
       "\"C:\\\\dir\\\\\""},
      {"a stand-in string with quotes and backslashes", "Separator { Info { string \"say \\\"\\\\n\\\"\" } Cube { } }",
       true, "Cube"},
      {"a stand-in value holding 0xff bytes",
       "Separator { TestStandIn { width [ 1, \xff\xff-1 ] } Info { string \xff } }", true, "\xff\xff-1"},
      {"an unknown node whose declared field is at its default, with a child",
       "Separator { Strange { fields [ SFFloat t ] Cube { } } Sphere { } }", true, "Sphere"},
      {"a stand-in's kept string ending in a backslash",
       "Separator { TestStandIn { string \"C:\\\\dir\\\\\" } Cube { } }", true, "\"C:\\\\dir\\\\\""},
      {"a stand-in value made of NUL bytes",
       std::string("Separator { TestStandIn { string ") + std::string(2, '\0') + " } Cube { } }", false, nullptr},
      {"a stand-in word holding a NUL byte",
       std::string("Separator { TestStandIn { string ab") + std::string(1, '\0') + "cd } }", false, nullptr},
      {"a string value made of NUL bytes",
       std::string("Separator { Info { string ") + std::string(2, '\0') + " } Cube { } }", false, nullptr},
      {"a string word holding a NUL byte",
       std::string("Separator { Info { string ab") + std::string(1, '\0') + "cd } }", false, nullptr},
  };
}

std::string writeChecked(SoNode *node, bool binary) {
  SoOutput out;
  out.setBuffer(malloc(64), 64, realloc);
  out.setBinary(binary ? TRUE : FALSE);
  SoWriteAction wa(&out);
  wa.apply(node);
  EXPECT_FALSE(out.hasWriteError());
  void *buf = nullptr;
  size_t n = 0;
  out.getBuffer(buf, n);
  std::string s(static_cast<const char *>(buf), n);
  free(buf);
  return s;
}

TEST(HostileScenes, ReadOrRefuseAndWriteBackWhatReads) {
  initObjectTestClasses();
  for (const SceneCase &c : sceneCases()) {
    SCOPED_TRACE(c.what);
    ReadErrors errors;
    SoSeparator *root = readText(c.text);
    if (!c.reads) {
      EXPECT_EQ(root, nullptr);
      EXPECT_FALSE(errors.messages.empty());
      if (root != nullptr) {
        root->ref();
        root->unref();
      }
      continue;
    }
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(errors.messages.empty()) << errors.messages[0];
    root->ref();
    const std::string ascii = writeChecked(root, false);
    if (c.kept != nullptr) {
      EXPECT_NE(ascii.find(c.kept), std::string::npos) << ascii;
    }
    for (bool binary : {false, true}) {
      SCOPED_TRACE(binary ? "binary" : "ascii");
      SoSeparator *again = readText(writeChecked(root, binary));
      ASSERT_NE(again, nullptr) << ascii.substr(0, 500);
      again->ref();
      EXPECT_EQ(writeChecked(again, false), ascii);
      again->unref();
    }
    EXPECT_TRUE(errors.messages.empty());
    root->unref();
  }
}

// A connection that cannot be made gives the object it read back: nothing
// read for the failed scene stays alive (the test nodes count themselves;
// LeakSanitizer sees the rest).
TEST(HostileScenes, FailedConnectionReleasesItsSource) {
  initObjectTestClasses();
  struct {
    const char *text;
    int testNodes;
  } cases[] = {
      {"TestNode { a 0 = TestNode { } . nosuch }", 2},
      {"TestNode { a 0 = TestNode { } }", 2},
      {"TestNode { a 0 = Path { Group { TestNode { } } 1 0 } . a }", 2},
      {"TestNode { a 0 = Strange { fields [ SFFloat y ] TestNode { } } . z }", 2},
      {"TestNode { a 0 = StrangeEngine { inputs [ SFFloat y ] outputs [ SFFloat o ] } . nosuch }", 1},
      // Held while reading goes on (a later USE may take it), then released.
      {"TestNode { a 0 = DEF Kept TestNode { } . nosuch }", 2},
      {"Separator { DEF E StrangeEngine { inputs [ SFFloat a x ] } }", 0},
      // A name inside the dropped object stays usable while reading goes on.
      {"Separator { TestNode { a 0 = Group { DEF Inner TestNode { } } . nosuch } USE Inner }", 2},
      {"Separator { TestNode { a 0 = Group { DEF In TestNode { } } . no } TestNode { a 1 = USE In . a } }", 3},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    ReadErrors errors;
    const int before = TestNode::destroyed;
    SoSeparator *root = readText(c.text);
    EXPECT_EQ(root, nullptr);
    EXPECT_FALSE(errors.messages.empty());
    EXPECT_EQ(TestNode::destroyed - before, c.testNodes);
  }
}

// A value that no number text reads back as is refused by the ASCII writer
// with a write error; the binary form keeps it.
TEST(HostileScenes, NaNIsNeverWrittenAsUnreadableText) {
  initObjectTestClasses();
  std::vector<std::string> messages;
  SoErrorHandlerCallback *oldCB = SoDebugError::getHandlerCallback();
  void *oldData = SoDebugError::getHandlerData();
  SoDebugError::setHandlerCallback(
      [](const SoError *e, void *d) {
        static_cast<std::vector<std::string> *>(d)->push_back(e->getDebugString().getString());
      },
      &messages);

  for (int which = 0; which < 2; which++) {
    SCOPED_TRACE(which == 0 ? "single value" : "list value");
    messages.clear();
    SoSeparator *root = new SoSeparator;
    root->ref();
    TestNode *node = new TestNode;
    root->addChild(node);
    if (which == 0) {
      node->a.setValue(std::nanf(""));
    } else {
      const float values[] = {1.0f, std::nanf(""), 3.0f};
      node->c.setValues(0, 3, values);
    }

    SoOutput out;
    out.setBuffer(malloc(64), 64, realloc);
    SoWriteAction wa(&out);
    wa.apply(root);
    EXPECT_TRUE(out.hasWriteError());
    EXPECT_EQ(messages.size(), 1u);
    void *buf = nullptr;
    size_t n = 0;
    out.getBuffer(buf, n);
    const std::string text(static_cast<const char *>(buf), n);
    free(buf);
    EXPECT_EQ(text.find("nan"), std::string::npos) << text;

    // Binary keeps every bit.
    SoOutput bout;
    bout.setBuffer(malloc(64), 64, realloc);
    bout.setBinary(TRUE);
    SoWriteAction bwa(&bout);
    bwa.apply(root);
    EXPECT_FALSE(bout.hasWriteError());
    bout.getBuffer(buf, n);
    SoSeparator *again = readText(std::string(static_cast<const char *>(buf), n));
    free(buf);
    ASSERT_NE(again, nullptr);
    again->ref();
    ASSERT_EQ(again->getNumChildren(), 1);
    TestNode *back = static_cast<TestNode *>(again->getChild(0));
    if (which == 0)
      EXPECT_TRUE(std::isnan(back->a.getValue()));
    else
      EXPECT_TRUE(std::isnan(back->c[1]));
    again->unref();
    root->unref();
  }
  SoDebugError::setHandlerCallback(oldCB, oldData);
}

}  // namespace

namespace {

// Field values that are written as text read back as the same values.
TEST(HostileScenes, TimesReadBackAsTheSameTimes) {
  initObjectTestClasses();
  const struct {
    const char *type;
    const char *text;
  } cases[] = {
      {"SFTime", "3888.888888"},
      {"SFTime", "0.999999"},
      {"MFTime", "[ 1.000001, 2.5, 1797095686.572752 ]"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    SoField *field = static_cast<SoField *>(SoType::fromName(c.type).createInstance());
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->set(c.text));
    SbString text;
    field->get(text);
    EXPECT_STREQ(text.getString(), c.text);
    delete field;
  }
}

}  // namespace

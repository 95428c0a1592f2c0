// The upgrader registry: only version-1.0 files reach an upgrader; its
// fields are read, the new node is entered under the DEF name and an old
// group's children move to the new group.
#include <gtest/gtest.h>

#include <string>

#include "SoCube.h"
#include "SoSFFloat.h"
#include "SoSeparator.h"
#include "SoUpgrader.h"
#include "kit_fixture.h"

namespace {

// Old "OldBox { size 3 }" becomes a cube of that width.
class TestBoxUpgrader : public SoUpgrader {
  SO_NODE_HEADER(TestBoxUpgrader);

 public:
  SoSFFloat size;
  TestBoxUpgrader() {
    SO_NODE_CONSTRUCTOR(TestBoxUpgrader);
    // The default of 1 serves when an old file gives no size.
    SO_NODE_ADD_FIELD(size, (1.0f));
    isBuiltIn = TRUE;
    isGroup = FALSE;
  }
  // Runs once the fields have been read, so size already holds the file's value: "size 3" gives a
  // cube of width 3, while height and depth keep their defaults.
  SoNode *createNewNode() override {
    SoCube *c = new SoCube;
    c->width = size.getValue();
    return c;
  }
  // Uses the class type, so initClass must have run before it.
  static void registerIt() { registerUpgrader(getClassTypeId(), "OldBox", 1.0f); }

 protected:
  ~TestBoxUpgrader() override {}
};
SO_NODE_SOURCE(TestBoxUpgrader);
void TestBoxUpgrader::initClass() { SO_NODE_INIT_CLASS(TestBoxUpgrader, SoUpgrader, "TestBoxUpgrader"); }

// Old "OldGroup { children }" becomes a separator holding them; with
// isGroup FALSE nothing after the fields is read as a child.
class TestGroupUpgrader : public SoUpgrader {
  SO_NODE_HEADER(TestGroupUpgrader);

 public:
  TestGroupUpgrader() {
    SO_NODE_CONSTRUCTOR(TestGroupUpgrader);
    // isGroup is left as the base class sets it, and the children inside the braces are read; the
    // box upgrader turns it off.
    isBuiltIn = TRUE;
  }
  SoNode *createNewNode() override { return new SoSeparator; }
  static void registerIt() { registerUpgrader(getClassTypeId(), "OldGroup", 1.0f); }

 protected:
  ~TestGroupUpgrader() override {}
};
SO_NODE_SOURCE(TestGroupUpgrader);
void TestGroupUpgrader::initClass() { SO_NODE_INIT_CLASS(TestGroupUpgrader, SoUpgrader, "TestGroupUpgrader"); }

class UpgraderTest : public KitFixture {
 protected:
  void SetUp() override {
    KitFixture::SetUp();
    // SetUp runs before each test, but a type may be registered only once in a process. The box
    // type stands for both classes here, so the two must be registered together.
    if (TestBoxUpgrader::getClassTypeId().isBad()) {
      TestBoxUpgrader::initClass();
      TestBoxUpgrader::registerIt();
      TestGroupUpgrader::initClass();
      TestGroupUpgrader::registerIt();
    }
  }
  SoNode *readWithHeader(const char *header, const std::string &body) { return readFile(header, body); }
};

TEST_F(UpgraderTest, RegistryAnswersOnlyForVersionOne) {
  EXPECT_EQ(SoUpgrader::getClassTypeId().getName(), SbName("Upgrader"));
  // The class has a name, yet a lookup by that name does not find it, so a file cannot ask for an
  // upgrader directly.
  EXPECT_TRUE(SoType::fromName("Upgrader").isBad()) << "internal";
  EXPECT_FALSE(SoUpgrader::getClassTypeId().canCreateInstance());
  // Registered for 1.0 only, so the same name at 2.0 finds nothing.
  EXPECT_EQ(SoUpgrader::getUpgrader("OldBox", 2.0f), nullptr);
  EXPECT_EQ(SoUpgrader::getUpgrader("NoSuchOldClass", 1.0f), nullptr);
  EXPECT_EQ(SoUpgrader::getUpgrader("DrawStyle", 2.0f), nullptr);
  SoUpgrader *u = SoUpgrader::getUpgrader("OldBox", 1.0f);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->getTypeId(), TestBoxUpgrader::getClassTypeId());
  // Taking and dropping a reference disposes of the upgrader.
  u->ref();
  u->unref();
}

TEST_F(UpgraderTest, OldFileObjectsAreReplaced) {
  // The body has two top-level nodes, so the root returned has two children: the upgraded group
  // and the separator with the USE.
  SoNode *root =
      readWithHeader("#Tessarin V1.0 ascii", "OldGroup { DEF b OldBox { size 3 } Cube { } } Separator { USE b }");
  ASSERT_NE(root, nullptr);
  SoGroup *g = static_cast<SoGroup *>(root);
  ASSERT_EQ(g->getNumChildren(), 2);
  SoGroup *upgraded = static_cast<SoGroup *>(g->getChild(0));
  ASSERT_EQ(upgraded->getTypeId(), SoSeparator::getClassTypeId());
  ASSERT_EQ(upgraded->getNumChildren(), 2);
  SoNode *box = upgraded->getChild(0);
  ASSERT_EQ(box->getTypeId(), SoCube::getClassTypeId());
  EXPECT_EQ(static_cast<SoCube *>(box)->width.getValue(), 3.0f);
  // Compares pointers: USE must give the very cube that replaced the old box, not the upgrader or
  // an equal copy.
  EXPECT_EQ(static_cast<SoGroup *>(g->getChild(1))->getChild(0), box) << "USE finds the new node";
}

TEST_F(UpgraderTest, CurrentFilesNeverReachAnUpgrader) {
  // Declared before the reads so that it is in place when the second one fails.
  ReadErrorCatcher errors;
  SoNode *root = readWithHeader("#Tessarin V2.0 ascii", "Separator { Cube { } }");
  ASSERT_NE(root, nullptr);
  // In a 2.0 file the name is simply unknown and the read gives null, although an upgrader for it
  // is registered at 1.0. The read above shows that the header itself is accepted.
  EXPECT_EQ(readWithHeader("#Tessarin V2.0 ascii", "OldBox { size 3 }"), nullptr);
}

}  // namespace

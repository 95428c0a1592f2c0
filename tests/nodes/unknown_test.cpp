// An unknown node read with its field declarations: what actions see of
// it, and that it writes back as it was read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "NodeTestShape.h"
#include "SoCallbackAction.h"
#include "SoCube.h"
#include "SoInfo.h"
#include "SoOutput.h"
#include "SoSearchAction.h"
#include "SoUnknownNode.h"
#include "SoWriteAction.h"

namespace {

// The buffer starts at 64 bytes and grows through realloc, which may move it. The final pointer
// therefore comes from getBuffer, and that is the block freed here. The string is built from the
// byte count n, so it does not depend on a terminator.
std::string writeUnknownText(SoNode *node) {
  SoOutput out;
  out.setBuffer(malloc(64), 64, realloc);
  SoWriteAction wa(&out);
  wa.apply(node);
  void *buf = nullptr;
  size_t n = 0;
  out.getBuffer(buf, n);
  std::string s(static_cast<const char *>(buf), n);
  free(buf);
  return s;
}

// data must point to an int that outlives the apply. CONTINUE lets the traversal go on, so every
// matching node met is counted.
SoCallbackAction::Response count(void *data, SoCallbackAction *, const SoNode *) {
  ++*static_cast<int *>(data);
  return SoCallbackAction::CONTINUE;
}

class UnknownNodeTest : public ::testing::Test {
 protected:
  void SetUp() override { initNodeTests(); }
};

// The Cube is the value of the declared field alternateRep, while the Info merely follows the
// fields. The first therefore becomes the one ordinary child and the second the one hidden child.
const char *const kThing =
    "#VRML V1.0 ascii\n"
    "Thing { fields [ SFFloat size, SFNode alternateRep ] size 2 alternateRep Cube {} "
    "Info { string \"kid\" } }";

TEST_F(UnknownNodeTest, DrawsTheAlternateAndHidesTheChildren) {
  SoSeparator *root = readScene(kThing);
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->getNumChildren(), 1);
  ASSERT_TRUE(root->getChild(0)->isOfType(SoUnknownNode::getClassTypeId()));
  SoUnknownNode *thing = static_cast<SoUnknownNode *>(root->getChild(0));
  EXPECT_STREQ(thing->getClassName(), "Thing");
  ASSERT_EQ(thing->getNumChildren(), 1);
  EXPECT_TRUE(thing->getChild(0)->isOfType(SoCube::getClassTypeId()));
  ASSERT_EQ(thing->getNumHiddenChildren(), 1);
  EXPECT_TRUE(thing->getHiddenChild(0)->isOfType(SoInfo::getClassTypeId()));

  // The Cube's count of 1 shows that the traversal did go inside the unknown node, so the 0 for
  // Info comes from its being hidden.
  int cubes = 0, infos = 0;
  SoCallbackAction ca;
  ca.addPreCallback(SoCube::getClassTypeId(), count, &cubes);
  ca.addPreCallback(SoInfo::getClassTypeId(), count, &infos);
  ca.apply(root);
  EXPECT_EQ(cubes, 1);
  EXPECT_EQ(infos, 0);

  SoSearchAction sa;
  sa.setType(SoInfo::getClassTypeId());
  sa.apply(root);
  EXPECT_EQ(sa.getPath(), nullptr);
  // The reset drops the type criterion, so the second search goes by the node alone.
  sa.reset();
  sa.setNode(thing);
  sa.apply(root);
  EXPECT_NE(sa.getPath(), nullptr);
  root->unref();
}

TEST_F(UnknownNodeTest, WritesBackTheSameBytes) {
  SoSeparator *root = readScene(kThing);
  ASSERT_NE(root, nullptr);
  const std::string first = writeUnknownText(root);
  EXPECT_NE(first.find("Thing"), std::string::npos) << first;
  EXPECT_NE(first.find("kid"), std::string::npos) << first;
  // The comparison is between two generations of output, not with kThing, whose layout may differ
  // from what the writer produces.
  SoSeparator *again = readScene(first);
  ASSERT_NE(again, nullptr) << first;
  EXPECT_EQ(writeUnknownText(again), first);
  // The alternate is still the only child after the writes.
  SoUnknownNode *thing = static_cast<SoUnknownNode *>(root->getChild(0));
  ASSERT_EQ(thing->getNumChildren(), 1);
  EXPECT_TRUE(thing->getChild(0)->isOfType(SoCube::getClassTypeId()));
  again->unref();
  root->unref();
}

TEST_F(UnknownNodeTest, OnlyANodeFieldNamedAlternateRepIsDrawn) {
  // Each case has a Cube after its fields and no node in alternateRep: the field is missing, is
  // NULL, or is a string that only spells a type name. Drawing the hidden Cube would give a count
  // of 1.
  const char *const cases[] = {
      "Thing { fields [ SFFloat size ] size 2 Cube {} }",
      "Thing { fields [ SFNode alternateRep ] alternateRep NULL Cube {} }",
      "Thing { fields [ SFString alternateRep ] alternateRep \"Cube\" Cube {} }",
  };
  for (const char *text : cases) {
    SoSeparator *root = readScene(std::string("#VRML V1.0 ascii\n") + text);
    ASSERT_NE(root, nullptr) << text;
    int cubes = 0;
    SoCallbackAction ca;
    ca.addPreCallback(SoCube::getClassTypeId(), count, &cubes);
    ca.apply(root);
    EXPECT_EQ(cubes, 0) << text;
    root->unref();
  }
}

}  // namespace

// Unknown nodes are counted while they exist: those read, stand-ins and
// copies, each until it goes.
TEST_F(UnknownNodeTest, CountedWhileTheyExist) {
  // Counts are taken relative to this value, since the counter belongs to the class and not to
  // this test.
  const long before = SoUnknownNode::getNumInstances();
  SoSeparator *root = readScene(kThing);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(SoUnknownNode::getNumInstances(), before + 1);
  SoNode *copied = root->getChild(0)->copy();
  copied->ref();
  SoUnknownNode *standIn = SoUnknownNode::createStandIn("Gadget");
  standIn->ref();
  EXPECT_EQ(SoUnknownNode::getNumInstances(), before + 3);
  root->unref();
  copied->unref();
  EXPECT_EQ(SoUnknownNode::getNumInstances(), before + 1);
  standIn->unref();
  EXPECT_EQ(SoUnknownNode::getNumInstances(), before);
}

// Which children a Switch lets each action reach.
#include <gtest/gtest.h>

#include <string>

#include "NodeTestShape.h"
#include "SoCallbackAction.h"
#include "SoInfo.h"
#include "SoSearchAction.h"
#include "SoSwitch.h"

namespace {

SoCallbackAction::Response visit(void *data, SoCallbackAction *, const SoNode *node) {
  *static_cast<std::string *>(data) += static_cast<const SoInfo *>(node)->string.getValue().getString();
  return SoCallbackAction::CONTINUE;
}

// The Info strings a callback action reaches, in order.
std::string visited(const std::string &text) {
  SoSeparator *root = readScene("#VRML V1.0 ascii\n" + text);
  EXPECT_NE(root, nullptr) << text;
  if (root == nullptr) return "?";
  std::string seen;
  SoCallbackAction ca;
  ca.addPreCallback(SoInfo::getClassTypeId(), visit, &seen);
  ca.apply(root);
  root->unref();
  return seen;
}

class SwitchTest : public ::testing::Test {
 protected:
  void SetUp() override { initNodeTests(); }
};

TEST_F(SwitchTest, WhichChildChoosesTheChildren) {
  const std::string abc = "Info { string \"a\" } Info { string \"b\" } Info { string \"c\" }";
  struct Case {
    std::string text;
    const char *expected;
  };
  const Case cases[] = {
      {"Switch { " + abc + " }", ""},
      {"Switch { whichChild -1 " + abc + " }", ""},
      {"Switch { whichChild -3 " + abc + " }", "abc"},
      {"Switch { whichChild 1 " + abc + " }", "b"},
      {"Switch { whichChild 1 ~ " + abc + " }", ""},
      // Outside any switch an inheriting switch chooses nothing.
      {"Switch { whichChild -2 " + abc + " }", ""},
      // Inherited 5 from a switch of six children: child 5 mod 3.
      {"Switch { whichChild 5 Info { string \"0\" } Info { string \"1\" } Info { string \"2\" } "
       "Info { string \"3\" } Info { string \"4\" } Switch { whichChild -2 " + abc + " } }",
       "c"},
      {"Switch { whichChild -3 Info { string \"x\" } Switch { whichChild -2 " + abc + " } }", "xabc"},
      // Values that name no child choose nothing.
      {"Switch { whichChild 3 " + abc + " }", ""},
      {"Switch { whichChild -7 " + abc + " }", ""},
      {"Switch { whichChild 1 Switch { whichChild -2 } }", ""},
      // A switch saves no state: its choice reaches the nodes after it.
      {"Switch { whichChild 2 } Switch { whichChild -2 " + abc + " }", "c"},
  };
  for (const Case &c : cases) EXPECT_EQ(visited(c.text), c.expected) << c.text;
}

TEST_F(SwitchTest, SearchingAllFindsWhatTheSwitchHides) {
  SoSeparator *root = readScene("#VRML V1.0 ascii\nSwitch { Info { string \"hidden\" } }");
  ASSERT_NE(root, nullptr);
  SoSearchAction sa;
  sa.setType(SoInfo::getClassTypeId());
  sa.apply(root);
  EXPECT_EQ(sa.getPath(), nullptr);
  sa.reset();
  sa.setType(SoInfo::getClassTypeId());
  sa.setSearchingAll(TRUE);
  sa.apply(root);
  EXPECT_NE(sa.getPath(), nullptr);
  root->unref();
}

}  // namespace

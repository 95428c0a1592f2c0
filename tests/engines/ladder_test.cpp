// Networks of engines as a world file makes them: a ladder of calculators,
// both inputs of each taken from the one before, costs what its
// connections number for every change of its source.
#include <gtest/gtest.h>

#include <string>

#include "EngineFixtures.h"
#include "SoCalculator.h"
#include "SoGroup.h"

namespace {

using LadderTest = EngineTest;

// A group whose first child's f feeds the ladder of `rungs` calculators
// and whose second child's mf takes the last calculator's oa.
std::string ladder(int rungs) {
  std::string from = "USE Source . f";
  std::string engines;
  for (int i = 1; i <= rungs; i++) {
    const std::string name = "C" + std::to_string(i);
    // Each calculator is defined where its first input names it.
    engines = "DEF " + name + " Calculator { a = " + (engines.empty() ? from : engines) + " b = " + from +
              " expression \"oa = (a + b) / 2 + 1\" } . oa";
    from = "USE " + name + " . oa";
  }
  return "#VRML V1.0 ascii\nGroup {\n DEF Source EngineHolder { f 0 }\n EngineHolder { mf = " + engines + " }\n}\n";
}

}  // namespace

TEST_F(LadderTest, ALadderOfCalculatorsTellsItsEndOncePerChange) {
  constexpr int kRungs = 18;  // 2^18 ways down the ladder
  SoNode *root = readNode(ladder(kRungs));
  ASSERT_NE(root, nullptr);
  SoGroup *group = static_cast<SoGroup *>(root);
  ASSERT_EQ(group->getNumChildren(), 2);
  EngineHolder *source = static_cast<EngineHolder *>(group->getChild(0));
  EngineHolder *end = static_cast<EngineHolder *>(group->getChild(1));
  ASSERT_TRUE(end->mf.isConnectedFromEngine());
  // Each rung adds one to the mean of its equal inputs.
  ASSERT_EQ(end->mf.getNum(), 1);
  EXPECT_EQ(end->mf[0], float(kRungs));
  for (int round = 1; round <= 3; round++) {
    end->notifications = 0;
    source->f.setValue(float(round));
    EXPECT_EQ(end->notifications, 1);
    EXPECT_EQ(end->mf[0], float(round + kRungs));
  }
  root->unref();
}

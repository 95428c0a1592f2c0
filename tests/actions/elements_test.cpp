// Values of the coordinate, normal, profile and texture-coordinate
// elements, kept in a traversal state.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "SoCallbackAction.h"
#include "SoCoordinateElement.h"
#include "SoDiffuseColorElement.h"
#include "SoGroup.h"
#include "SoMaterialBindingElement.h"
#include "SoModelMatrixElement.h"
#include "SoNormalElement.h"
#include "SoProfileCoordinateElement.h"
#include "SoState.h"
#include "SoTextureCoordinateBindingElement.h"
#include "SoTextureCoordinateElement.h"
#include "SoTransparencyElement.h"
#include "../base/TestClasses.h"

namespace {

// The tests here set element values directly in the state of a callback action and read them back
// through the same state, with no scene doing the setting. Applying the action to an empty group
// is what makes that state available, and it stays usable after apply returns. The state is
// reached through the action, so it is used only until TearDown deletes the action. Each test gets
// a new fixture, so values set in one do not reach the next.
class ElementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initTestClasses();
    root = new SoGroup;
    root->ref();
    action = new SoCallbackAction;
    action->apply(root);
    state = action->getState();
  }
  void TearDown() override {
    delete action;
    root->unref();
  }
  SoGroup *root = nullptr;
  SoCallbackAction *action = nullptr;
  SoState *state = nullptr;
};

}  // namespace

TEST_F(ElementTest, FreshElementsHoldTheirDefaults) {
  const SoCoordinateElement *coords = SoCoordinateElement::getInstance(state);
  ASSERT_NE(coords, nullptr);
  EXPECT_EQ(coords->get3(0), SbVec3f(0, 0, 0));
  EXPECT_EQ(coords->get4(0), SbVec4f(0, 0, 0, 1));
  EXPECT_EQ(SoNormalElement::getInstance(state)->get(0), SbVec3f(0, 0, 1));
  const SoTextureCoordinateElement *tex = SoTextureCoordinateElement::getInstance(state);
  EXPECT_EQ(tex->getType(), SoTextureCoordinateElement::COORDS_DEFAULT);
  EXPECT_EQ(tex->getNum(), 0);
  EXPECT_EQ(SoTextureCoordinateBindingElement::get(state), SoTextureCoordinateBindingElement::DEFAULT);
  EXPECT_EQ(SoMaterialBindingElement::get(state), SoMaterialBindingElement::DEFAULT);
}

// The first case divides by w: (2, 4, 6, 2) becomes (1, 2, 3). With w = 0 there is nothing to
// divide by, and x, y and z come back as they are.
TEST_F(ElementTest, HomogeneousCoordinatesAreDividedUnlessWIsZeroOrOne) {
  struct Case {
    SbVec4f in;
    SbVec3f out;
  } cases[] = {{SbVec4f(2, 4, 6, 2), SbVec3f(1, 2, 3)},
               {SbVec4f(2, 4, 6, 0), SbVec3f(2, 4, 6)},
               {SbVec4f(2, 4, 6, 1), SbVec3f(2, 4, 6)}};
  for (const Case &c : cases) {
    SoCoordinateElement::set4(state, nullptr, 1, &c.in);
    EXPECT_EQ(SoCoordinateElement::getInstance(state)->get3(0), c.out);
  }
  // The same division for texture coordinates: 1 / 4 = 0.25 in both components. In the other
  // direction, a two-component value read as four is filled up with 0 and 1.
  SbVec4f tex4(1, 1, 0, 4);
  SoTextureCoordinateElement::set4(state, nullptr, 1, &tex4);
  EXPECT_EQ(SoTextureCoordinateElement::getInstance(state)->get2(0), SbVec2f(0.25f, 0.25f));
  SbVec2f tex2(0.25f, 0.75f);
  SoTextureCoordinateElement::set2(state, nullptr, 1, &tex2);
  EXPECT_EQ(SoTextureCoordinateElement::getInstance(state)->get4(0), SbVec4f(0.25f, 0.75f, 0, 1));
}

// A count of 0 with a null pointer still leaves one entry, so that reading index 0 is valid
// afterwards. For the diffuse colour it also means the unpacked default, even though the call was
// setPacked.
TEST_F(ElementTest, ListsSetWithoutValuesHoldTheDefault) {
  SoCoordinateElement::set3(state, nullptr, 0, nullptr);
  EXPECT_EQ(SoCoordinateElement::getInstance(state)->getNum(), 1);
  EXPECT_EQ(SoCoordinateElement::getInstance(state)->get3(0), SbVec3f(0, 0, 0));
  SoNormalElement::set(state, nullptr, 0, nullptr);
  EXPECT_EQ(SoNormalElement::getInstance(state)->getNum(), 1);
  SoTransparencyElement::set(state, nullptr, 0, nullptr);
  EXPECT_EQ(SoTransparencyElement::getInstance(state)->get(0), 0.0f);
  SoDiffuseColorElement::setPacked(state, nullptr, 0, nullptr);
  EXPECT_FALSE(SoDiffuseColorElement::getInstance(state)->isPacked());
  EXPECT_EQ(SoDiffuseColorElement::getInstance(state)->get(0), SbColor(0.8f, 0.8f, 0.8f));
}

// The ids of the nodes that built an accumulated value stay sorted and
// unique whatever the order the nodes add to it in: ascending (what a
// traversal of a world read in order meets), then shuffled and repeated.
TEST_F(ElementTest, AccumulatedNodeIdsStaySortedAndUnique) {
  std::vector<SoGroup *> nodes;
  for (int i = 0; i < 600; i++) {
    nodes.push_back(new SoGroup);
    nodes.back()->ref();
  }
  std::vector<SoGroup *> order(nodes.begin(), nodes.begin() + 300);
  // Nodes 200 to 299 are in both parts, so 700 additions must leave 600 ids.
  std::vector<SoGroup *> rest(nodes.begin() + 200, nodes.end());
  // The fixed seed repeats the same order on each run with a given standard library.
  std::shuffle(rest.begin(), rest.end(), std::mt19937(5u));
  order.insert(order.end(), rest.begin(), rest.end());
  for (SoGroup *n : order) SoModelMatrixElement::translateBy(state, n, SbVec3f(0, 0, 1));

  const auto *elt =
      static_cast<const SoAccumulatedElement *>(state->getConstElement(SoModelMatrixElement::getClassStackIndex()));
  // The expected ids are sorted here too, so the check does not depend on ids rising in the order
  // the nodes were made.
  std::vector<uint32_t> expected;
  for (SoGroup *n : nodes) expected.push_back(n->getNodeId());
  std::sort(expected.begin(), expected.end());
  // This also guards the loop below, which indexes expected by the element's own count.
  ASSERT_EQ(elt->getNumNodeIds(), static_cast<int>(expected.size()));
  for (int i = 0; i < elt->getNumNodeIds(); i++) ASSERT_EQ(elt->getNodeId(i), expected[size_t(i)]) << i;
  for (SoGroup *n : nodes) n->unref();
}

// The state keeps the instances it pops of the classes whose push sets
// every member, and pushes them again: one pushed again holds what a new one
// would (the level below's values, no trace of its last level).
TEST_F(ElementTest, AnInstancePushedAgainHoldsWhatANewOneWould) {
  SoGroup *a = new SoGroup, *b = new SoGroup, *c = new SoGroup;
  for (SoGroup *n : {a, b, c}) n->ref();
  const int matrixStack = SoModelMatrixElement::getClassStackIndex();
  const int diffuseStack = SoDiffuseColorElement::getClassStackIndex();
  const auto *baseMatrix = static_cast<const SoAccumulatedElement *>(state->getConstElement(matrixStack));
  // The count and the matrix are taken before the first push, as the baseline that the second
  // level has to build on.
  const int baseIds = baseMatrix->getNumNodeIds();
  const SbMatrix baseValue = SoModelMatrixElement::get(state);

  // This level gives each element something that would show if it survived: a's id and
  // translation, a packed list of two colours, and two transparencies.
  state->push();
  SoModelMatrixElement::translateBy(state, a, SbVec3f(5, 6, 7));
  const uint32_t packed[2] = {0xff0000ffu, 0xff00ff00u};
  SoDiffuseColorElement::setPacked(state, a, 2, packed);
  const float twoTransparencies[2] = {0.25f, 0.5f};
  SoTransparencyElement::set(state, a, 2, twoTransparencies);
  // These addresses are kept only for comparison after the next push; nothing is read through them
  // once the level is popped.
  const SoElement *firstMatrix = state->getConstElement(matrixStack);
  const SoElement *firstDiffuse = state->getConstElement(diffuseStack);
  state->pop();

  state->push();
  SoModelMatrixElement::translateBy(state, b, SbVec3f(1, 0, 0));
  const SbColor red(1, 0, 0);
  // The diffuse colour is set by c and the matrix by b, so a's id turning up in either one can
  // only come from the popped level.
  SoDiffuseColorElement::set(state, c, 1, &red);
  // The popped instances came back.
  EXPECT_EQ(state->getConstElement(matrixStack), firstMatrix);
  EXPECT_EQ(state->getConstElement(diffuseStack), firstDiffuse);
  const auto *matrix = static_cast<const SoAccumulatedElement *>(state->getConstElement(matrixStack));
  // One id more than the baseline means that b was added and a is gone; with a left over there
  // would be two more.
  ASSERT_EQ(matrix->getNumNodeIds(), baseIds + 1);
  EXPECT_EQ(matrix->getNodeId(baseIds), b->getNodeId());
  // The expected matrix goes through the same translation code from the saved baseline, so exact
  // comparison is fair. A leftover (5, 6, 7) would make it differ.
  SbMatrix expected = baseValue;
  SoModelMatrixElement::translateMatrix(expected, SbVec3f(1, 0, 0));
  EXPECT_TRUE(SoModelMatrixElement::get(state) == expected);
  const SoDiffuseColorElement *diffuse = SoDiffuseColorElement::getInstance(state);
  // The popped level was packed with two colours, so both the flag and the count have to change
  // for these checks to hold.
  EXPECT_FALSE(diffuse->isPacked());
  EXPECT_EQ(diffuse->getNum(), 1);
  EXPECT_EQ(diffuse->get(0), red);
  EXPECT_EQ(diffuse->getNodeId(), c->getNodeId());
  // Not set at this level: the level below's list, not the popped one's.
  EXPECT_EQ(SoTransparencyElement::getInstance(state)->getNum(), 1);
  // A stale list would give 0.25 here, the first transparency set at the popped level.
  EXPECT_EQ(SoTransparencyElement::getInstance(state)->get(0), 0.0f);
  state->pop();
  for (SoGroup *n : {a, b, c}) n->unref();
}

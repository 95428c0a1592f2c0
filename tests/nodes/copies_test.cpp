// Multiple copy and array: which copies their children see, under which
// transformation and switch value, and that they stop when told to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NodeTestShape.h"
#include "SoArray.h"
#include "SoCallback.h"
#include "SoCallbackAction.h"
#include "SoGetBoundingBoxAction.h"
#include "SoGetMatrixAction.h"
#include "SoHandleEventAction.h"
#include "SoInfo.h"
#include "SoModelMatrixElement.h"
#include "SoMouseButtonEvent.h"
#include "SoMultipleCopy.h"
#include "SoPath.h"
#include "SoPickedPoint.h"
#include "SoRayPickAction.h"
#include "SoSearchAction.h"
#include "SoSwitchElement.h"

namespace {

// What a Callback child saw on one visit.
struct Visit {
  // Where the node's local origin lands under the model matrix of that visit.
  SbVec3f at;
  // The switch element's value, which a copying group sets to the number of the copy; -1 outside
  // such a group.
  int copy;
};

void record(void *data, SoAction *action) {
  // A Callback node calls its function under other kinds of action too; those must not count as
  // visits.
  if (!action->isOfType(SoCallbackAction::getClassTypeId())) return;
  SoState *state = action->getState();
  SbVec3f at;
  SoModelMatrixElement::get(state).multVecMatrix(SbVec3f(0, 0, 0), at);
  static_cast<std::vector<Visit> *>(data)->push_back({at, SoSwitchElement::get(state)});
}

// The visits of the scene's first Callback node under a callback action.
std::vector<Visit> visits(const std::string &text) {
  // The node is handed the address of this vector, so it has to outlive the traversal below.
  std::vector<Visit> seen;
  SoSeparator *root = readScene("#VRML V1.0 ascii\n" + text);
  EXPECT_NE(root, nullptr) << text;
  // A function that returns a value cannot use ASSERT, so the failure is recorded above and the
  // empty list returned.
  if (root == nullptr) return seen;
  SoSearchAction sa;
  sa.setType(SoCallback::getClassTypeId());
  sa.apply(root);
  EXPECT_NE(sa.getPath(), nullptr) << text;
  // The cast holds because the search was limited to SoCallback. The function is set only after
  // the search, so just the callback action reaches it.
  if (sa.getPath() != nullptr) static_cast<SoCallback *>(sa.getPath()->getTail())->setCallback(record, &seen);
  SoCallbackAction ca;
  ca.apply(root);
  root->unref();
  return seen;
}

class CopiesTest : public ::testing::Test {
 protected:
  void SetUp() override { initNodeTests(); }
};

// The shift is expected to be minus half the grid's extent for CENTER and minus all of it for
// LAST. Three columns 1 apart and two rows 2 apart span (2, 2), hence (-1, -1) and (-2, -2). The
// ignored flag on the last row brings the shift back to none.
TEST_F(CopiesTest, ArrayVisitsEveryCellInOrderWithItsNumber) {
  const std::string grid = "numElements1 3 numElements2 2 separation2 0 2 0 ";
  struct Case {
    std::string origin;
    SbVec3f shift;
  };
  const Case cases[] = {
      {"", SbVec3f(0, 0, 0)},
      {"origin FIRST", SbVec3f(0, 0, 0)},
      {"origin CENTER", SbVec3f(-1, -1, 0)},
      {"origin LAST", SbVec3f(-2, -2, 0)},
      {"origin LAST ~", SbVec3f(0, 0, 0)},
  };
  for (const Case &c : cases) {
    std::vector<Visit> seen = visits("Array { " + grid + c.origin + " Callback {} }");
    ASSERT_EQ(seen.size(), 6u) << c.origin;
    for (int i = 0; i < 6; i++) {
      // The first dimension runs fastest. Cell 4 is column 1 of row 1, at (1, 2, 0), and with
      // CENTER at (0, 1, 0).
      const SbVec3f expected = SbVec3f(float(i % 3), float(2 * (i / 3)), 0) + c.shift;
      EXPECT_TRUE(seen[size_t(i)].at.equals(expected, 1e-5f))
          << c.origin << " cell " << i << ": " << seen[size_t(i)].at[0] << " " << seen[size_t(i)].at[1];
      EXPECT_EQ(seen[size_t(i)].copy, i) << c.origin;
    }
  }
}

TEST_F(CopiesTest, ArrayThirdDimensionIsOutermost) {
  std::vector<Visit> seen =
      visits("Array { numElements1 2 numElements3 2 separation3 0 0 -4 origin CENTER Callback {} }");
  ASSERT_EQ(seen.size(), 4u);
  // Centring moves the grid by (-0.5, 0, 2), as the layers step by -4 in z. Both columns of the
  // layer at z = 2 come before those at z = -2.
  const SbVec3f expected[] = {SbVec3f(-0.5f, 0, 2), SbVec3f(0.5f, 0, 2), SbVec3f(-0.5f, 0, -2), SbVec3f(0.5f, 0, -2)};
  for (int i = 0; i < 4; i++) EXPECT_TRUE(seen[size_t(i)].at.equals(expected[i], 1e-5f)) << i;
}

TEST_F(CopiesTest, EmptyCopiesVisitNothingAndLeaveNoState) {
  // After the group, the state is back: the Callback after it is at the
  // origin with the switch element untouched.
  const char *texts[] = {
      "Array { numElements2 0 Callback {} }",
      "Array { numElements1 -4 origin CENTER Callback {} }",
      // Empty along its innermost axis: no row or layer is walked either.
      "Array { numElements1 -4 numElements2 32767 numElements3 32767 Callback {} }",
      "Array { numElements1 32777 numElements2 32767 numElements3 32767 Callback {} }",
      "Array { numElements1 32767 numElements2 0 numElements3 32767 Callback {} }",
      "MultipleCopy { matrix [] Callback {} }",
  };
  // One empty dimension empties the grid, however large the others are; walking the large ones
  // first would take very long. 32777 does not fit a signed 16-bit number: taken modulo 65536 it
  // is -32759, and it too must give no visits.
  for (const char *text : texts) EXPECT_TRUE(visits(text).empty()) << text;
  // Here the groups do make copies, over an Info node. What is looked at is the Callback after
  // them, which would show a left-over origin shift or matrix.
  for (const char *text : {"Array { numElements1 3 origin LAST Info {} } Callback {}",
                           "MultipleCopy { matrix [ 1 0 0 0 0 1 0 0 0 0 1 0 5 5 5 1 ] Info {} } Callback {}"}) {
    std::vector<Visit> seen = visits(text);
    ASSERT_EQ(seen.size(), 1u) << text;
    // The tolerance is zero: the matrix has to be restored, not approximately undone.
    EXPECT_TRUE(seen[0].at.equals(SbVec3f(0, 0, 0), 0.0f)) << text;
    EXPECT_EQ(seen[0].copy, -1) << text;
  }
}

TEST_F(CopiesTest, MultipleCopyVisitsOncePerMatrix) {
  std::vector<Visit> once = visits("MultipleCopy { Callback {} }");
  ASSERT_EQ(once.size(), 1u);
  // A node with no matrix given still makes one copy, numbered 0 and left in place.
  EXPECT_EQ(once[0].copy, 0);
  EXPECT_TRUE(once[0].at.equals(SbVec3f(0, 0, 0), 0.0f));

  std::vector<Visit> three = visits(
      "Translation { translation 0 0 1 }"
      "MultipleCopy { matrix [ 1 0 0 0 0 1 0 0 0 0 1 0 2 0 0 1, 1 0 0 0 0 1 0 0 0 0 1 0 0 3 0 1,"
      " 2 0 0 0 0 2 0 0 0 0 2 0 0 0 0 1 ] Translation { translation 1 0 0 } Callback {} }");
  ASSERT_EQ(three.size(), 3u);
  // Each copy's matrix comes after the enclosing translation.
  const SbVec3f expected[] = {SbVec3f(3, 0, 1), SbVec3f(1, 3, 1), SbVec3f(2, 0, 1)};
  for (int i = 0; i < 3; i++) {
    EXPECT_TRUE(three[size_t(i)].at.equals(expected[i], 1e-5f)) << i;
    EXPECT_EQ(three[size_t(i)].copy, i);
  }
}

// Appends to the string that the caller passes as data, so the result records the order of visits
// as well as their number. The cast needs the callback to be registered for SoInfo only.
SoCallbackAction::Response collectInfo(void *data, SoCallbackAction *, const SoNode *node) {
  *static_cast<std::string *>(data) += static_cast<const SoInfo *>(node)->string.getValue().getString();
  return SoCallbackAction::CONTINUE;
}

TEST_F(CopiesTest, InheritingSwitchChoosesByCopyNumber) {
  const char *texts[] = {
      "Array { numElements1 3 Switch { whichChild -2 Info { string \"0\" } Info { string \"1\" } } }",
      "MultipleCopy { matrix [ 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1, 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1,"
      " 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 ]"
      " Switch { whichChild -2 Info { string \"0\" } Info { string \"1\" } } }",
  };
  for (const char *text : texts) {
    SoSeparator *root = readScene(std::string("#VRML V1.0 ascii\n") + text);
    ASSERT_NE(root, nullptr) << text;
    std::string seen;
    SoCallbackAction ca;
    ca.addPreCallback(SoInfo::getClassTypeId(), collectInfo, &seen);
    ca.apply(root);
    // With whichChild -2 the switch takes its child from the copy number, wrapped at the number of
    // children: copies 0, 1 and 2 choose children 0, 1 and 0.
    EXPECT_EQ(seen, "010") << text;

    // A search reaches both children once: the switch chooses all.
    SoSearchAction sa;
    sa.setType(SoInfo::getClassTypeId());
    // Without this the search would stop at its first match and the count below could not be 2.
    sa.setInterest(SoSearchAction::INTEREST_ALL);
    sa.apply(root);
    // Two paths and not six: the copies do not multiply what a search finds.
    EXPECT_EQ(sa.getPaths().getLength(), 2) << text;
    root->unref();
  }
}

TEST_F(CopiesTest, BoundingBoxCoversEveryCopyAndAveragesCentres) {
  // Quads of half-size 1 at x = 0, 4, 8 (the third copy scaled by 2).
  SoSeparator *root = readScene(
      "#VRML V1.0 ascii\n"
      "MultipleCopy { matrix [ 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1, 1 0 0 0 0 1 0 0 0 0 1 0 4 0 0 1,"
      " 2 0 0 0 0 2 0 0 0 0 2 0 8 0 0 1 ] }");
  ASSERT_NE(root, nullptr);
  // The quad is added by hand because its type is registered without a creation function, so the
  // reader could not make one from text.
  static_cast<SoGroup *>(root->getChild(0))->addChild(new QuadShape);
  SoGetBoundingBoxAction ba(SbViewportRegion(100, 100));
  ba.apply(root);
  const SbBox3f box = ba.getBoundingBox();
  EXPECT_TRUE(box.getMin().equals(SbVec3f(-1, -2, -2), 1e-5f));
  // The third copy reaches from 8 - 2 to 8 + 2 in x, and its doubled size sets the limits in y and
  // z.
  EXPECT_TRUE(box.getMax().equals(SbVec3f(10, 2, 2), 1e-5f));
  // The mean of the copies' centres, (0 + 4 + 8) / 3 = 4. The middle of the whole box would be
  // 4.5.
  EXPECT_TRUE(ba.getCenter().equals(SbVec3f(4, 0, 0), 1e-5f))
      << ba.getCenter()[0] << " " << ba.getCenter()[1] << " " << ba.getCenter()[2];
  root->unref();
}

// A path to a child does not say which copy is meant, so only what holds for the group as a whole
// is expected. Five by three cells, centred, start at (-2, -1); the copy matrix with its 7 in x
// must leave no trace.
TEST_F(CopiesTest, GetMatrixAppliesOnlyTheArrayOrigin) {
  SoSeparator *root = readScene(
      "#VRML V1.0 ascii\n"
      "Array { numElements1 5 numElements2 3 origin CENTER DEF T Info {} }"
      "MultipleCopy { matrix [ 1 0 0 0 0 1 0 0 0 0 1 0 7 0 0 1 ] DEF U Info {} }");
  ASSERT_NE(root, nullptr);
  struct Case {
    const char *name;
    SbVec3f expected;
  };
  for (const Case &c : {Case{"T", SbVec3f(-2, -1, 0)}, Case{"U", SbVec3f(0, 0, 0)}}) {
    SoSearchAction sa;
    sa.setName(c.name);
    sa.apply(root);
    ASSERT_NE(sa.getPath(), nullptr) << c.name;
    SoGetMatrixAction ma(SbViewportRegion(100, 100));
    // The path belongs to the search action, which therefore has to stay alive during this call.
    ma.apply(sa.getPath());
    SbVec3f at, back;
    ma.getMatrix().multVecMatrix(SbVec3f(0, 0, 0), at);
    // The inverse is built up separately from the matrix, so it is checked too: it has to lead
    // back to the origin.
    ma.getInverse().multVecMatrix(at, back);
    EXPECT_TRUE(at.equals(c.expected, 1e-5f)) << c.name << ": " << at[0] << " " << at[1];
    EXPECT_TRUE(back.equals(SbVec3f(0, 0, 0), 1e-5f)) << c.name;
  }
  root->unref();
}

TEST_F(CopiesTest, PicksHitEveryCopyAndLeaveCullingAsItWas) {
  // 50 pixels a unit: the copies lie around pixels 200, 275 and 350.
  SoSeparator *root = readScene(
      "#VRML V1.0 ascii\nOrthographicCamera { position 0 0 5 height 8 }"
      "Array { numElements1 3 separation1 1.5 0 0"
      " Separator { pickCulling ON Cube { width 1 height 1 depth 1 } } }");
  ASSERT_NE(root, nullptr);
  // The cubes stand at x = 0, 1.5 and 3. The view is 8 units high on 400 pixels with its centre at
  // pixel 200, so 1.5 units are 75 pixels.
  for (int x : {200, 275, 350}) {
    SoRayPickAction rp(SbViewportRegion(400, 400));
    rp.setPoint(SbVec2s(static_cast<short>(x), 200));
    rp.apply(root);
    SoPickedPoint *pp = rp.getPickedPoint();
    ASSERT_NE(pp, nullptr) << x;
    EXPECT_NEAR(pp->getPoint()[0], (x - 200) / 50.0f, 0.05f) << x;
    // The separator inside asks for culling on each copy; once the pick is over, the action's own
    // setting must be as before.
    EXPECT_TRUE(rp.isCullingEnabled());
  }
  SoRayPickAction miss(SbViewportRegion(400, 400));
  // Pixel 240 is x = 0.8, in the gap between the first cube, which ends at 0.5, and the second,
  // which begins at 1.
  miss.setPoint(SbVec2s(240, 200));
  miss.apply(root);
  EXPECT_EQ(miss.getPickedPoint(), nullptr);
  root->unref();
}

// The largest grid, 32767 cubed cells, would take ages to visit: the
// copies must stop as soon as the action has terminated.
SoCallbackAction::Response abortAfterTen(void *data, SoCallbackAction *, const SoNode *) {
  // Counts first and then compares, so the tenth call is the one that aborts. With >= a call after
  // that would abort again and also raise the count, which the test would notice.
  return ++*static_cast<int *>(data) >= 10 ? SoCallbackAction::ABORT : SoCallbackAction::CONTINUE;
}

void handleAfterTen(void *data, SoAction *action) {
  // Only event handling may be counted and marked as handled; the cast below depends on this
  // check.
  if (!action->isOfType(SoHandleEventAction::getClassTypeId())) return;
  if (++*static_cast<int *>(data) >= 10) static_cast<SoHandleEventAction *>(action)->setHandled();
}

TEST_F(CopiesTest, TerminatedActionEndsTheCopies) {
  const std::string huge = "numElements1 32767 numElements2 32767 numElements3 32767";
  SoSeparator *root = readScene("#VRML V1.0 ascii\nArray { " + huge + " Info {} }");
  ASSERT_NE(root, nullptr);
  int count = 0;
  SoCallbackAction ca;
  ca.addPreCallback(SoInfo::getClassTypeId(), abortAfterTen, &count);
  ca.apply(root);
  // Exactly ten: one more would mean that a further copy was visited after the abort.
  EXPECT_EQ(count, 10);
  root->unref();

  root = readScene("#VRML V1.0 ascii\nArray { " + huge + " DEF C Callback {} }");
  ASSERT_NE(root, nullptr);
  // The counter is used again for the second scene and has to start from zero.
  count = 0;
  // Finds the node by the name given in the text, which works only while the scene just read is
  // alive.
  static_cast<SoCallback *>(SoNode::getByName("C"))->setCallback(handleAfterTen, &count);
  SoMouseButtonEvent ev;
  SoHandleEventAction ha(SbViewportRegion(100, 100));
  // The action is given a pointer to the event, which therefore has to live until apply returns.
  ha.setEvent(&ev);
  ha.apply(root);
  EXPECT_EQ(count, 10);
  // Handling is the other way for an action to end early, and the copies have to notice it just
  // like an abort.
  EXPECT_TRUE(ha.isHandled());
  root->unref();
}

}  // namespace

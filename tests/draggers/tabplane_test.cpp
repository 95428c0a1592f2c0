// The tab plane dragger: its parts and tab geometry, the fields kept in
// step with the motion matrix, and drags of the square and of its tabs
// driven by synthesized events (Shift included).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "dragger_checks.h"
#include "SceneText.h"
#include "SoCoordinate3.h"
#include "SoIndexedFaceSet.h"
#include "SoDB.h"
#include "SoInput.h"
#include "SoInteraction.h"
#include "SoKeyboardEvent.h"
#include "SoMaterial.h"
#include "SoSFNode.h"
#include "SoSeparator.h"
#include "SoSwitch.h"
#include "SoTabPlaneDragger.h"
#include "event_scene.h"

namespace {

// EventScene's root { ... TabPlaneDragger }: 25 pixels per unit, the
// origin at (50, 50). Without a render the tabs keep their first size,
// 0.2 units (5 pixels).
class TabPlaneTest : public ::testing::Test, public EventScene {
 protected:
  void SetUp() override { dragger = add<SoTabPlaneDragger>(); }
  SoNode *part(const char *name) { return partNode(dragger, name); }
  SoCoordinate3 *coords(const char *name) { return static_cast<SoCoordinate3 *>(part(name)); }
  // Gives the move event the same Shift state as the press, so that the moves of the drag agree
  // with it. A press without Shift also clears what an earlier one left set.
  SbBool press(short x, short y, SbBool shift = FALSE) {
    buttonEvent.setShiftDown(shift);
    moveEvent.setShiftDown(shift);
    return button1(SoButtonEvent::DOWN, x, y);
  }
  // Sends a Shift key event at the given point and sets the modifier on later moves to match: on
  // after DOWN, off after UP. The result tells whether the event was handled, which the tests use
  // to see if the drag reacted to it.
  SbBool shiftKey(SoButtonEvent::State state, short x, short y) {
    keyEvent.setKey(SoKeyboardEvent::LEFT_SHIFT);
    keyEvent.setState(state);
    keyEvent.setShiftDown(state == SoButtonEvent::DOWN);
    keyEvent.setPosition(SbVec2s(x, y));
    moveEvent.setShiftDown(state == SoButtonEvent::DOWN);
    return send(keyEvent);
  }
  // Pixel to local unit along one window axis.
  static float unit(int pixel) { return (pixel - 50) / 25.0f; }

  SoTabPlaneDragger *dragger = nullptr;
  SoKeyboardEvent keyEvent;
};

TEST_F(TabPlaneTest, ANewDraggerHasItsPartsAndTabsOfAFifthOfAUnit) {
  const SoType t = SoType::fromName("TabPlaneDragger");
  EXPECT_EQ(t, SoTabPlaneDragger::getClassTypeId());
  EXPECT_EQ(t.getParent(), SoDragger::getClassTypeId());
  EXPECT_EQ(dragger->translation.getValue(), SbVec3f(0, 0, 0));
  EXPECT_EQ(dragger->scaleFactor.getValue(), SbVec3f(1, 1, 1));
  EXPECT_EQ(dragger->getMotionMatrix(), SbMatrix::identity());

  ASSERT_NE(part("planeSwitch"), nullptr);
  EXPECT_EQ(static_cast<SoSwitch *>(part("planeSwitch"))->whichChild.getValue(), SoSwitch::SO_SWITCH_ALL);
  EXPECT_EQ(part("translator")->getName(), SbName("tabPlaneTranslator"));
  EXPECT_EQ(part("scaleTabMaterial")->getName(), SbName("tabPlaneScaleTabMaterial"));
  EXPECT_EQ(part("scaleTabHints")->getName(), SbName("tabPlaneScaleTabHints"));
  const SoMaterial *mat = static_cast<SoMaterial *>(part("scaleTabMaterial"));
  EXPECT_EQ(mat->diffuseColor[0], SbColor(0, 0.5f, 0));
  EXPECT_EQ(mat->emissiveColor[0], SbColor(0, 0.5f, 0));

  // Every tab: its four points, counter-clockwise from +z, z = 0.002.
  struct Tab {
    const char *coords, *face;
    // Position of the tab within its coordinate node; its points start at index 4 * k.
    int k;
    float x[4], y[4];
  };
  // A tab is 0.2 wide and lies inside the square, so it reaches from 0.8 to 1 at a side. Edge tabs
  // are centred on their edge, from -0.1 to 0.1.
  const Tab tabs[] = {
      {"edgeScaleCoords", "edgeScaleTab0", 0, {-0.1f, 0.1f, 0.1f, -0.1f}, {0.8f, 0.8f, 1, 1}},
      {"edgeScaleCoords", "edgeScaleTab1", 1, {-0.1f, 0.1f, 0.1f, -0.1f}, {-1, -1, -0.8f, -0.8f}},
      {"edgeScaleCoords", "edgeScaleTab2", 2, {0.8f, 1, 1, 0.8f}, {-0.1f, -0.1f, 0.1f, 0.1f}},
      {"edgeScaleCoords", "edgeScaleTab3", 3, {-1, -0.8f, -0.8f, -1}, {-0.1f, -0.1f, 0.1f, 0.1f}},
      {"cornerScaleCoords", "cornerScaleTab0", 0, {0.8f, 1, 1, 0.8f}, {0.8f, 0.8f, 1, 1}},
      {"cornerScaleCoords", "cornerScaleTab1", 1, {0.8f, 1, 1, 0.8f}, {-1, -1, -0.8f, -0.8f}},
      {"cornerScaleCoords", "cornerScaleTab2", 2, {-1, -0.8f, -0.8f, -1}, {-1, -1, -0.8f, -0.8f}},
      {"cornerScaleCoords", "cornerScaleTab3", 3, {-1, -0.8f, -0.8f, -1}, {0.8f, 0.8f, 1, 1}},
  };
  for (const Tab &tab : tabs) {
    SoCoordinate3 *c = coords(tab.coords);
    ASSERT_NE(c, nullptr);
    // Four tabs with four points each share one coordinate node.
    ASSERT_EQ(c->point.getNum(), 16);
    SoIndexedFaceSet *face = static_cast<SoIndexedFaceSet *>(part(tab.face));
    ASSERT_NE(face, nullptr) << tab.face;
    ASSERT_EQ(face->coordIndex.getNum(), 5) << tab.face;
    for (int i = 0; i < 4; i++) {
      // Tab 2, for example, uses the indices 8, 9, 10 and 11, followed by the -1 that ends the
      // face.
      EXPECT_EQ(face->coordIndex[i], 4 * tab.k + i) << tab.face;
      expectNear(c->point[4 * tab.k + i], SbVec3f(tab.x[i], tab.y[i], 0.002f), 1e-6f);
    }
    EXPECT_EQ(face->coordIndex[4], -1);
  }
  // The corner faces are copies, not the edge faces shared.
  EXPECT_NE(part("edgeScaleTab0"), part("cornerScaleTab0"));
}

TEST_F(TabPlaneTest, FieldsAndMotionMatrixFollowEachOther) {
  dragger->translation = SbVec3f(1, 2, 0);
  EXPECT_EQ(valueChanged, 1);
  dragger->scaleFactor = SbVec3f(2, 3, 1);
  EXPECT_EQ(valueChanged, 2);
  SbVec3f p;
  dragger->getMotionMatrix().multVecMatrix(SbVec3f(1, 1, 0), p);
  // Scaling comes before translation: (1, 1, 0) becomes (2, 3, 0) and then (3, 5, 0). The other
  // order would give (4, 9, 0).
  expectNear(p, SbVec3f(3, 5, 0));
  dragger->scaleFactor = SbVec3f(2, 3, 1);  // the same value: no change reported
  EXPECT_EQ(valueChanged, 2);

  SbMatrix m;
  m.setTranslate(SbVec3f(-1, 0, 4));
  dragger->setMotionMatrix(m);
  EXPECT_EQ(dragger->translation.getValue(), SbVec3f(-1, 0, 4));
  // The matrix replaces the whole motion, so the scale of (2, 3, 1) set above goes back to 1.
  EXPECT_EQ(dragger->scaleFactor.getValue(), SbVec3f(1, 1, 1));
}

TEST_F(TabPlaneTest, DraggingTheSquareTranslatesInItsPlane) {
  // Pixel (40, 45) is (-0.4, -0.2) in the square, clear of all the tabs.
  EXPECT_TRUE(press(40, 45));
  EXPECT_EQ(dragger->getDragMode(), SoTabPlaneDragger::MODE_TRANSLATE);
  move(65, 55);
  // The pointer went 25 pixels right and 10 up, which is 1 and 0.4 units.
  expectNear(dragger->translation.getValue(), SbVec3f(1, 0.4f, 0));
  EXPECT_TRUE(button1(SoButtonEvent::UP, 65, 55));
  EXPECT_EQ(dragger->getDragMode(), SoTabPlaneDragger::MODE_IDLE);
  expectNear(dragger->scaleFactor.getValue(), SbVec3f(1, 1, 1));
}

// Each scale tab picked at a point of its own, dragged to another point:
// the scale and its origin.
struct TabDrag {
  const char *what;
  // Window pixels of the press and of the move. A tab covers 5 pixels, so the +y edge tab lies
  // between y = 70 and 75 and a press at 72 hits it.
  short x0, y0, x1, y1;
  SbBool shift;
  SoTabPlaneDragger::TabPlaneMode mode;
  SbVec3f origin;  // stays where it was
  int axes;        // bit i: axis i scales
};

TEST_F(TabPlaneTest, TabsScaleAboutTheOppositeEdgeOrCorner) {
  const TabDrag drags[] = {
      {"edge +y", 50, 72, 50, 90, FALSE, SoTabPlaneDragger::MODE_EDGE_SCALE, SbVec3f(0, -1, 0), 2},
      {"edge -y, Shift changes nothing", 50, 28, 52, 40, TRUE, SoTabPlaneDragger::MODE_EDGE_SCALE, SbVec3f(0, 1, 0), 2},
      {"edge +x", 72, 50, 95, 51, FALSE, SoTabPlaneDragger::MODE_EDGE_SCALE, SbVec3f(-1, 0, 0), 1},
      {"edge -x", 28, 50, 10, 50, FALSE, SoTabPlaneDragger::MODE_EDGE_SCALE, SbVec3f(1, 0, 0), 1},
      {"corner +x+y", 73, 73, 98, 60, FALSE, SoTabPlaneDragger::MODE_CORNER_SCALE, SbVec3f(-1, -1, 0), 3},
      {"corner +x-y", 73, 27, 90, 10, FALSE, SoTabPlaneDragger::MODE_CORNER_SCALE, SbVec3f(-1, 1, 0), 3},
      {"corner -x-y", 27, 27, 20, 35, FALSE, SoTabPlaneDragger::MODE_CORNER_SCALE, SbVec3f(1, 1, 0), 3},
      {"corner -x+y, Shift: uniform", 27, 73, 10, 90, TRUE, SoTabPlaneDragger::MODE_UNIFORM_SCALE, SbVec3f(1, -1, 0),
       7},
  };
  for (const TabDrag &d : drags) {
    SCOPED_TRACE(d.what);
    // Each row needs the unscaled square, both for its tab to be under the press point and for the
    // factors to start from 1.
    dragger->setMotionMatrix(SbMatrix::identity());
    ASSERT_TRUE(press(d.x0, d.y0, d.shift));
    EXPECT_EQ(dragger->getDragMode(), d.mode);
    move(d.x1, d.y1);
    const SbVec3f s = dragger->scaleFactor.getValue();
    // Pointer positions measured from the fixed origin; their ratio is the expected factor. For
    // the +y edge tab that is 1.88 before and 2.6 after, so y scales by about 1.38.
    const SbVec3f from(unit(d.x0) - d.origin[0], unit(d.y0) - d.origin[1], 0);
    const SbVec3f to(unit(d.x1) - d.origin[0], unit(d.y1) - d.origin[1], 0);
    SbVec3f expected(1, 1, 1);
    if (d.axes == 7) {
      // Along the diagonal towards the origin: the part of the motion along it.
      SbVec3f diag = from;
      diag.normalize();
      // Projects the new position on the starting diagonal. From (-1.92, 1.92) to (-2.6, 2.6) the
      // factor is 2.6 / 1.92, about 1.35, and it applies to z as well.
      const float f = to.dot(diag) / from.length();
      expected.setValue(f, f, f);
    } else {
      // Each axis has its own ratio. The +x+y corner row gives 2.92 / 1.92 in x and 1.4 / 1.92 in
      // y, so one side grows while the other shrinks.
      for (int i = 0; i < 2; i++)
        if (d.axes & (1 << i)) expected[i] = to[i] / from[i];
    }
    expectNear(s, expected, 1e-3f);
    // The origin does not move.
    SbVec3f o;
    dragger->getMotionMatrix().multVecMatrix(d.origin, o);
    expectNear(o, d.origin);
    button1(SoButtonEvent::UP, d.x1, d.y1);
  }
}

TEST_F(TabPlaneTest, ScalingPastTheOppositeSideStopsAtTheSmallestScale) {
  ASSERT_TRUE(press(50, 72));  // the +y edge tab, origin at y = -1
  move(50, 10);                // below the origin
  // Pixel 10 is y = -1.6, which is 0.6 below the origin. The plain ratio would be negative and
  // mirror the square, so the scale stops at 0.001.
  expectNear(dragger->scaleFactor.getValue(), SbVec3f(1, 0.001f, 1), 1e-6f);
  button1(SoButtonEvent::UP, 50, 10);
  // Without this the square would still be squashed flat against y = -1, with no corner tab under
  // the next press.
  dragger->setMotionMatrix(SbMatrix::identity());
  ASSERT_TRUE(press(73, 73));  // the +x+y corner, origin (-1, -1)
  move(0, 60);
  const SbVec3f s = dragger->scaleFactor.getValue();
  // Only x has passed the origin. The limit acts on each axis alone, so y keeps its ordinary ratio
  // of 1.4 / 1.92.
  EXPECT_NEAR(s[0], 0.001f, 1e-6f);
  EXPECT_NEAR(s[1], (unit(60) + 1) / (unit(73) + 1), 1e-4f);
  // The pointer right over the origin's line gives the factor 1.
  move(25, 25);
  // Pixel 25 is exactly -1, the origin on both axes, so the distance is zero and the smallest
  // scale is not used.
  expectNear(dragger->scaleFactor.getValue(), SbVec3f(1, 1, 1), 1e-6f);
  button1(SoButtonEvent::UP, 25, 25);
}

TEST_F(TabPlaneTest, ShiftConstrainsATranslationToTheFirstMainAxis) {
  ASSERT_TRUE(press(40, 50, TRUE));
  move(43, 51);  // under the minimum gesture: nothing moves
  EXPECT_EQ(valueChanged, 0);
  move(60, 53);
  // The 20 pixels in x count as 0.8 units; the 3 pixels in y are dropped because x was the larger
  // part.
  expectNear(dragger->translation.getValue(), SbVec3f(0.8f, 0, 0));
  move(45, 90);  // the axis holds for the rest of the drag
  // By now y has moved 40 pixels and x only 5, yet x stays the chosen axis.
  expectNear(dragger->translation.getValue(), SbVec3f(0.2f, 0, 0));
  // Puts the translation back to 0.8, the known value from which the next part goes on.
  move(60, 53);
  // Releasing Shift restarts the drag from there, unconstrained.
  EXPECT_TRUE(shiftKey(SoButtonEvent::UP, 60, 53));
  EXPECT_EQ(dragger->getDragMode(), SoTabPlaneDragger::MODE_TRANSLATE);
  move(70, 60);
  // Counted from the release point (60, 53): 10 pixels add 0.4 in x and 7 pixels give 0.28 in y.
  // The y offset from before the release is not caught up.
  expectNear(dragger->translation.getValue(), SbVec3f(0.8f + 0.4f, 0.28f, 0));
  button1(SoButtonEvent::UP, 70, 60);

  // Equal components choose the later axis.
  dragger->setMotionMatrix(SbMatrix::identity());
  ASSERT_TRUE(press(40, 40, TRUE));
  move(50, 50);
  // Both components are 10 pixels long; y takes its 0.4 units and x gets nothing.
  expectNear(dragger->translation.getValue(), SbVec3f(0, 0.4f, 0));
  button1(SoButtonEvent::UP, 50, 50);
}

TEST_F(TabPlaneTest, ShiftDuringScalingRestartsOnlyCornerScaling) {
  // Corner scaling goes on in the same mode from the current point.
  ASSERT_TRUE(press(73, 73));
  move(98, 73);
  // The horizontal move changes the distance from the origin at x = -1 from 1.92 to 2.92, a factor
  // of about 1.52.
  const float sx = (unit(98) + 1) / (unit(73) + 1);
  expectNear(dragger->scaleFactor.getValue(), SbVec3f(sx, 1, 1), 1e-4f);
  EXPECT_TRUE(shiftKey(SoButtonEvent::DOWN, 98, 73));
  // Shift chooses uniform scaling only at the press; pressed during the drag it leaves the corner
  // mode as it is.
  EXPECT_EQ(dragger->getDragMode(), SoTabPlaneDragger::MODE_CORNER_SCALE);
  move(98, 98);
  // The restart point is (98, 73), so this move changes y alone, and the x factor reached before
  // the restart must be kept.
  expectNear(dragger->scaleFactor.getValue(), SbVec3f(sx, (unit(98) + 1) / (unit(73) + 1), 1), 1e-3f);
  button1(SoButtonEvent::UP, 98, 98);

  // Edge scaling ignores Shift.
  dragger->setMotionMatrix(SbMatrix::identity());
  ASSERT_TRUE(press(72, 50));
  move(90, 50);
  // FALSE means that the drag left the key event unhandled.
  EXPECT_FALSE(shiftKey(SoButtonEvent::DOWN, 90, 50));
  EXPECT_EQ(dragger->getDragMode(), SoTabPlaneDragger::MODE_EDGE_SCALE);
  move(95, 50);
  // Still measured from the first press at pixel 72, giving 2.8 / 1.88, which shows that no
  // restart took place.
  expectNear(dragger->scaleFactor.getValue(), SbVec3f((unit(95) + 1) / (unit(72) + 1), 1, 1), 1e-4f);
  button1(SoButtonEvent::UP, 95, 50);
}

TEST_F(TabPlaneTest, WritingLeavesOutTheComputedCoordinates) {
  // A value other than the default, so that the field has a reason to be written.
  dragger->translation = SbVec3f(1, 0, 0);
  const std::string text = writeScene(dragger);
  EXPECT_NE(text.find("TabPlaneDragger"), std::string::npos) << text;
  EXPECT_NE(text.find("translation"), std::string::npos) << text;
  // The last entry is the z height of the tab points, which would show up if their values were
  // written under another name.
  for (const char *absent : {"edgeScaleCoords", "cornerScaleCoords", "Coordinate3", "0.002"})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent << " in " << text;
}

TEST_F(TabPlaneTest, ReadFromAFileItKeepsItsFieldsAndMotion) {
  const std::string text = "#VRML V1.0 ascii\nTabPlaneDragger { translation 1 0 0 scaleFactor 2 1 1 }\n";
  SoInput in;
  in.setBuffer(text.data(), text.size());
  SoSeparator *read = SoDB::readAll(&in);
  ASSERT_NE(read, nullptr);
  // The returned separator has no reference yet; this one keeps it and the dragger below it alive
  // until the unref at the end.
  read->ref();
  ASSERT_EQ(read->getNumChildren(), 1);
  ASSERT_EQ(read->getChild(0)->getTypeId(), SoTabPlaneDragger::getClassTypeId());
  SoTabPlaneDragger *d = static_cast<SoTabPlaneDragger *>(read->getChild(0));
  SbVec3f p;
  d->getMotionMatrix().multVecMatrix(SbVec3f(1, 1, 0), p);
  // The motion matrix must already follow the fields that were read: (1, 1, 0) scales to (2, 1, 0)
  // and moves to (3, 1, 0).
  expectNear(p, SbVec3f(3, 1, 0));
  SoSFNode *coords = static_cast<SoSFNode *>(d->getField("cornerScaleCoords"));
  ASSERT_NE(coords->getValue(), nullptr);
  // The text holds no coordinates, so these points must have been made by the dragger itself.
  EXPECT_EQ(static_cast<SoCoordinate3 *>(coords->getValue())->point.getNum(), 16);
  read->unref();
}

}  // namespace

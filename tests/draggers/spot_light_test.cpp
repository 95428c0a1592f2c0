// The spot light dragger: its beam follows the angle field, a drag on the
// beam opens and closes it without moving the light, and translation and
// rotation stay equal to the motion matrix.
#include <gtest/gtest.h>

#include <cmath>

#include "SoRotation.h"
#include "SoScale.h"
#include "SoSFNode.h"
#include "SoSpotLightDragger.h"
#include "SoSwitch.h"
#include "event_scene.h"
#include "SceneText.h"

namespace {

class SpotLightTest : public ::testing::Test, public EventScene {
 protected:
  void SetUp() override { add(); }
  void add() {
    dragger = new SoSpotLightDragger;
    root->addChild(dragger);
    dragger->addValueChangedCallback([](void *c, SoDragger *) { ++*static_cast<int *>(c); }, &valueChanged);
  }
  SbVec3f beamScale() {
    SoScale *s = static_cast<SoScale *>(dragger->getAnyPart("beamScale", FALSE, FALSE, FALSE));
    return s != nullptr ? s->scaleFactor.getValue() : SbVec3f(-1, -1, -1);
  }
  int beamSwitch() {
    return static_cast<SoSwitch *>(dragger->getAnyPart("beamSwitch", FALSE, FALSE, FALSE))->whichChild.getValue();
  }
  static void expectNear(const SbVec3f &a, const SbVec3f &b, float tol = 1e-5f) {
    for (int i = 0; i < 3; i++) EXPECT_NEAR(a[i], b[i], tol) << i;
  }

  SoSpotLightDragger *dragger = nullptr;
};

TEST_F(SpotLightTest, ANewDraggerShowsABeamOfOneRadian) {
  EXPECT_EQ(dragger->angle.getValue(), 1.0f);
  EXPECT_EQ(dragger->rotation.getValue(), SbRotation::identity());
  EXPECT_EQ(dragger->translation.getValue(), SbVec3f(0, 0, 0));
  expectNear(beamScale(), SbVec3f(0.841471f, 0.841471f, 0.540302f));
  EXPECT_EQ(beamSwitch(), 0);
  SoNode *placement = dragger->getAnyPart("beamPlacement", FALSE, FALSE, FALSE);
  ASSERT_NE(placement, nullptr);
  EXPECT_EQ(placement->getName(), SbName("spotLightBeamPlacement"));
}

TEST_F(SpotLightTest, TheAngleFieldShapesTheBeamWithinItsLimits) {
  struct Case {
    float angle;
    SbVec3f scale;
  } cases[] = {{0.0f, SbVec3f(0.0436192f, 0.0436192f, 0.999048f)},
               {-1.0f, SbVec3f(0.0436192f, 0.0436192f, 0.999048f)},
               {2.0f, SbVec3f(1, 1, 0.001f)},
               {0.5f, SbVec3f(0.479426f, 0.479426f, 0.877583f)}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.angle);
    valueChanged = 0;
    dragger->angle = c.angle;
    EXPECT_EQ(dragger->angle.getValue(), c.angle);  // the field keeps what was set
    expectNear(beamScale(), c.scale);
    EXPECT_EQ(valueChanged, 1);
    EXPECT_EQ(dragger->getMotionMatrix(), SbMatrix::identity());
  }
}

TEST_F(SpotLightTest, RotationTurnsTheMatrixAndTheTranslatorBackButNotTheBeam) {
  const SbVec3f before = beamScale();
  const SbRotation r(SbVec3f(0, 1, 0), 0.7f);
  dragger->rotation = r;
  dragger->translation = SbVec3f(1, 2, 3);
  SbVec3f t, s;
  SbRotation rot, so;
  dragger->getMotionMatrix().getTransform(t, rot, s, so);
  EXPECT_TRUE(rot.equals(r, 1e-5f));
  expectNear(t, SbVec3f(1, 2, 3));
  SoRotation *inv = static_cast<SoRotation *>(dragger->getAnyPart("translatorRotInv", FALSE, FALSE, FALSE));
  ASSERT_NE(inv, nullptr);
  EXPECT_TRUE(inv->rotation.getValue().equals(r.inverse(), 1e-5f));
  EXPECT_EQ(beamScale(), before);
  EXPECT_EQ(dragger->angle.getValue(), 1.0f);
}

// The dragger below a turn of 60 degrees about X, so that the beam, which
// runs up and away from the viewer, is seen from the side. A press at
// (81, 89) lands on the beam's side; every pixel of row 89 then lies 0.8013
// along the beam in the drag plane, and rows below 71 lie behind the apex.
class SpotLightBeamTest : public SpotLightTest {
 protected:
  void SetUp() override {
    SoRotation *tilt = new SoRotation;
    tilt->rotation.setValue(SbRotation(SbVec3f(1, 0, 0), static_cast<float>(M_PI / 3)));
    root->addChild(tilt);
    add();
  }
};

TEST_F(SpotLightBeamTest, DraggingTheBeamOpensAndClosesIt) {
  ASSERT_TRUE(button1(SoButtonEvent::DOWN, 81, 89));
  EXPECT_EQ(beamSwitch(), 1);
  valueChanged = 0;
  move(100, 89);
  EXPECT_NEAR(dragger->angle.getValue(), std::atan2(2.0f, 0.8013f), 1e-2f);
  EXPECT_EQ(valueChanged, 1);
  move(90, 60);  // behind the apex
  EXPECT_FLOAT_EQ(dragger->angle.getValue(), 1.5707964f);
  expectNear(beamScale(), SbVec3f(1, 1, 0.001f));
  move(40, 89);  // across the axis
  EXPECT_EQ(dragger->angle.getValue(), 0.0f);
  move(40, 60);  // both: the nearer end of the range
  EXPECT_EQ(dragger->angle.getValue(), 0.0f);
  EXPECT_EQ(dragger->getMotionMatrix(), SbMatrix::identity());
  button1(SoButtonEvent::UP, 40, 60);
  EXPECT_EQ(beamSwitch(), 0);
}

TEST_F(SpotLightTest, WritingLeavesOutTheDefaultsAndReadsBack) {
  std::string text = writeScene(dragger);
  for (const char *absent : {"angle", "beamScale", "translatorRotInv", "DragPointDragger", "RotateSphericalDragger"})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent << "\n" << text;
  dragger->angle = 0.25f;
  dragger->translation = SbVec3f(0, 1, 0);
  text = writeScene(dragger);
  SoNode *back = readNode(text);
  ASSERT_NE(back, nullptr) << text;
  SoSpotLightDragger *r = static_cast<SoSpotLightDragger *>(back);
  ASSERT_TRUE(r->isOfType(SoSpotLightDragger::getClassTypeId()));
  EXPECT_EQ(r->angle.getValue(), 0.25f);
  EXPECT_EQ(r->translation.getValue(), SbVec3f(0, 1, 0));
  back->unref();
}

}  // namespace

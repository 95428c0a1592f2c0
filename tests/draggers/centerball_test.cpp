// The centerball dragger: rotation and center kept in step with the motion
// matrix and the translateToCenter part, the looks of each dragged child,
// and drags of its rings, ball and center changers driven by synthesized
// events.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "dragger_checks.h"
#include "SbRotation.h"
#include "SoCenterballDragger.h"
#include "SoGetBoundingBoxAction.h"
#include "SoMatrixTransform.h"
#include "SoSurroundScale.h"
#include "SoSFNode.h"
#include "SoSwitch.h"
#include "SceneText.h"
#include "event_scene.h"

namespace {

int whichChild(SoBaseKit *kit, const char *part) {
  SoNode *n = kit->getAnyPart(part, FALSE, FALSE, FALSE);
  if (n == nullptr) return -99;
  return static_cast<SoSwitch *>(n)->whichChild.getValue();
}

// EventScene's root { ... CenterballDragger }: 25 pixels per unit, the
// origin at (50, 50). The anti-squish part makes the ball sqrt(3) units
// wide; the +Z pair of center-changer arrows faces the camera at the
// middle, in front of the ball.
class CenterballTest : public ::testing::Test, public EventScene {
 protected:
  void SetUp() override { dragger = add<SoCenterballDragger>(); }
  SbMatrix centerMatrix() {
    return static_cast<SoMatrixTransform *>(dragger->getAnyPart("translateToCenter", FALSE))->matrix.getValue();
  }
  SbVec3f centerTranslation() {
    const SbMatrix m = centerMatrix();
    return SbVec3f(m[3][0], m[3][1], m[3][2]);
  }
  // The looks as "sphere ccX ccY ccZ ringX ringY ringZ | axisX axisY axisZ".
  std::string looks() {
    std::string s;
    for (const char *p : {"rotator.rotatorSwitch", "XCenterChanger.translatorSwitch", "YCenterChanger.translatorSwitch",
                          "ZCenterChanger.translatorSwitch", "XRotator.rotatorSwitch", "YRotator.rotatorSwitch",
                          "ZRotator.rotatorSwitch"})
      s += std::to_string(whichChild(dragger, p)) + " ";
    s += "|";
    for (const char *p : {"XAxisSwitch", "YAxisSwitch", "ZAxisSwitch"})
      s += " " + std::to_string(whichChild(dragger, p));
    return s;
  }

  SoCenterballDragger *dragger = nullptr;
};

TEST_F(CenterballTest, SettingTheCenterMovesTheBallButNotTheMotionMatrix) {
  EXPECT_EQ(SoType::fromName("CenterballDragger"), SoCenterballDragger::getClassTypeId());
  dragger->center = SbVec3f(1, 0, 0);
  SbMatrix expected;
  expected.setTranslate(SbVec3f(1, 0, 0));
  EXPECT_TRUE(centerMatrix() == expected);
  EXPECT_EQ(valueChanged, 1);
  EXPECT_TRUE(dragger->getMotionMatrix() == SbMatrix::identity());
  EXPECT_TRUE(dragger->rotation.getValue().equals(SbRotation::identity(), 1e-6f));
}

TEST_F(CenterballTest, SettingTheRotationTurnsAboutTheCurrentCenter) {
  dragger->center = SbVec3f(1, 0, 0);
  const SbMatrix before = centerMatrix();
  const SbRotation r(SbVec3f(0, 0, 1), 1.0f);
  dragger->rotation = r;
  // The center stays where it is; the origin swings around it.
  SbVec3f c, o;
  dragger->getMotionMatrix().multVecMatrix(SbVec3f(1, 0, 0), c);
  expectNear(c, SbVec3f(1, 0, 0));
  dragger->getMotionMatrix().multVecMatrix(SbVec3f(0, 0, 0), o);
  expectNear(o, SbVec3f(1 - std::cos(1.0f), -std::sin(1.0f), 0));
  EXPECT_TRUE(centerMatrix() == before);
  EXPECT_TRUE(dragger->rotation.getValue().equals(r, 1e-5f));
}

TEST_F(CenterballTest, EachChildLightsItsOwnLooksAndAxes) {
  struct Case {
    const char *child;
    const char *expected;
  } cases[] = {
      {nullptr, "0 0 0 0 0 0 0 | -1 -1 -1"},   {"XRotator", "0 0 0 0 1 0 0 | 0 -1 -1"},
      {"YRotator", "0 0 0 0 0 1 0 | -1 0 -1"}, {"ZRotator", "0 0 0 0 0 0 1 | -1 -1 0"},
      {"rotator", "1 1 1 1 1 1 1 | 0 0 0"},    {"YCenterChanger", "0 1 1 1 0 0 0 | 0 0 0"},
  };
  for (const Case &c : cases) {
    SoDragger *child = c.child != nullptr ? static_cast<SoDragger *>(dragger->getAnyPart(c.child, FALSE)) : nullptr;
    dragger->setSwitches(child);
    EXPECT_EQ(looks(), c.expected) << (c.child != nullptr ? c.child : "none");
  }
  // A dragger that is none of the seven children counts as none.
  SoCenterballDragger *other = new SoCenterballDragger;
  other->ref();
  dragger->setSwitches(other);
  EXPECT_EQ(looks(), "0 0 0 0 0 0 0 | -1 -1 -1");
  other->unref();
}

TEST_F(CenterballTest, BoundingBoxesLeaveTheSurroundTranslationFlagAsTheyFoundIt) {
  SoGetBoundingBoxAction box(SbViewportRegion(100, 100));
  for (int flag : {TRUE, FALSE}) {
    SoSurroundScale::doTranslations = flag;
    box.apply(dragger);
    EXPECT_EQ(SoSurroundScale::doTranslations, flag);
  }
  SoSurroundScale::doTranslations = TRUE;
  // The ball around its center: radius sqrt(3) (the anti-squish sizing).
  dragger->center = SbVec3f(1, 0, 0);
  box.apply(dragger);
  const SbVec3f c = box.getBoundingBox().getCenter();
  EXPECT_NEAR(c[0], 1.0f, 0.05f);
  EXPECT_NEAR(box.getBoundingBox().getMax()[1], 1.0f * std::sqrt(3.0f), 0.1f);
}

TEST_F(CenterballTest, TheQuarterTurnsAreSharedNodes) {
  EXPECT_EQ(dragger->getAnyPart("rotX90", FALSE), dragger->getAnyPart("rot2X90", FALSE));
  EXPECT_NE(dragger->getAnyPart("rotX90", FALSE), dragger->getAnyPart("rotY90", FALSE));
}

TEST_F(CenterballTest, DraggingTheArrowsMovesTheCenterAndBack) {
  EXPECT_TRUE(button1(SoButtonEvent::DOWN, 51, 51));
  EXPECT_EQ(looks(), "0 1 1 1 0 0 0 | 0 0 0");
  move(61, 46);
  // The center follows the arrows in the XY plane; the motion matrix stays.
  expectNear(dragger->center.getValue(), SbVec3f(0.4f, -0.2f, 0));
  expectNear(centerTranslation(), dragger->center.getValue());
  EXPECT_TRUE(dragger->getMotionMatrix() == SbMatrix::identity());
  move(51, 51);
  expectNear(dragger->center.getValue(), SbVec3f(0, 0, 0));
  expectNear(centerTranslation(), SbVec3f(0, 0, 0));
  move(56, 51);
  button1(SoButtonEvent::UP, 56, 51);
  EXPECT_EQ(looks(), "0 0 0 0 0 0 0 | -1 -1 -1");
  expectNear(dragger->center.getValue(), SbVec3f(0.2f, 0, 0));
}

TEST_F(CenterballTest, DraggingTheBallTurnsAboutTheCenter) {
  dragger->center = SbVec3f(0.4f, 0, 0);
  // (70, 70) lies on the ball (sqrt(3) around (60, 50)), clear of rings and arrows.
  EXPECT_TRUE(button1(SoButtonEvent::DOWN, 70, 70));
  EXPECT_EQ(looks(), "1 1 1 1 1 1 1 | 0 0 0");
  move(80, 70);
  EXPECT_GT(valueChanged, 1);
  SbVec3f c;
  dragger->getMotionMatrix().multVecMatrix(SbVec3f(0.4f, 0, 0), c);
  expectNear(c, SbVec3f(0.4f, 0, 0));
  EXPECT_FALSE(dragger->rotation.getValue().equals(SbRotation::identity(), 1e-3f));
  button1(SoButtonEvent::UP, 80, 70);
}

TEST_F(CenterballTest, DraggingARingTurnsAboutItsAxisOnly) {
  // (80, 51) lies on the Y ring's band; off the equator the band's
  // cylinder stands just in front of the ball.
  EXPECT_TRUE(button1(SoButtonEvent::DOWN, 80, 51));
  EXPECT_EQ(looks(), "0 0 0 0 0 1 0 | -1 0 -1");
  move(70, 53);
  SbVec3f axis;
  float angle;
  dragger->rotation.getValue().getValue(axis, angle);
  EXPECT_GT(std::fabs(angle), 0.05f);
  EXPECT_NEAR(std::fabs(axis[1]), 1.0f, 1e-4f);
  button1(SoButtonEvent::UP, 70, 53);
  EXPECT_EQ(looks(), "0 0 0 0 0 0 0 | -1 -1 -1");
}

TEST_F(CenterballTest, WritingLeavesOutTheChildrenAndReadingBringsBothFieldsBack) {
  dragger->center = SbVec3f(0, 2, 0);
  dragger->rotation = SbRotation(SbVec3f(1, 0, 0), 0.5f);
  const std::string text = writeScene(dragger);
  for (const char *absent : {"surroundScale", "antiSquish", "translateToCenter", "XRotator", "CenterChanger",
                             "lightModel", "rotX90", "XAxis"})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent << " in " << text;
  SoNode *back = readNode(text);
  ASSERT_NE(back, nullptr) << text;
  SoCenterballDragger *c = static_cast<SoCenterballDragger *>(back);
  const SbMatrix m = static_cast<SoMatrixTransform *>(c->getAnyPart("translateToCenter", FALSE))->matrix.getValue();
  expectNear(SbVec3f(m[3][0], m[3][1], m[3][2]), SbVec3f(0, 2, 0));
  EXPECT_TRUE(c->getMotionMatrix().equals(dragger->getMotionMatrix(), 1e-5f));
  back->unref();
}

}  // namespace

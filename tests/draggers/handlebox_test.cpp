// The handle box dragger: translation and scaleFactor kept in step with
// the motion matrix, face translations (in the plane, along the normal
// with Alt, on one axis with Shift), extruder and corner scales about the
// centre or the opposite side, the lit handles and feedback arrows, and
// restarts on modifier keys, driven by synthesized events.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "dragger_checks.h"
#include "SbRotation.h"
#include "SoDrawStyle.h"
#include "SoHandleBoxDragger.h"
#include "SoKeyboardEvent.h"
#include "SoCube.h"
#include "SoOrthographicCamera.h"
#include "SoPath.h"
#include "SoSeparator.h"
#include "SoSFNode.h"
#include "SoSwitch.h"
#include "SoTranslation.h"
#include "SceneText.h"
#include "event_scene.h"

namespace {

// The lit ones among the twenty look switches, as "e3 e4 u1 ...".
std::string litHandles(SoHandleBoxDragger *d) {
  std::string lit;
  const struct {
    const char *name;
    char tag;
    int count;
  } groups[] = {{"translator", 't', 6}, {"extruder", 'e', 6}, {"uniform", 'u', 8}};
  for (const auto &g : groups)
    for (int i = 1; i <= g.count; i++)
      if (whichChild(d, g.name + std::to_string(i) + "Switch") == 1)
        lit += (lit.empty() ? "" : " ") + std::string(1, g.tag) + std::to_string(i);
  return lit;
}

// The shown arrows, as "4 3 5 6" in the order 1 to 6.
std::string shownArrows(SoHandleBoxDragger *d) {
  std::string shown;
  for (int i = 1; i <= 6; i++)
    if (whichChild(d, "arrow" + std::to_string(i) + "Switch") == 0)
      shown += (shown.empty() ? "" : " ") + std::to_string(i);
  return shown;
}

// EventScene's root { ... HandleBoxDragger } seen in a 160 x 160 viewport:
// 40 pixels per unit, the origin at (80, 80). From the front the +X
// extruder's cube is at (130, 80) and the front face spans 40 to 120.
class HandleBoxTest : public ::testing::Test, public EventScene {
 protected:
  void SetUp() override {
    action->setViewportRegion(SbViewportRegion(160, 160));
    dragger = new SoHandleBoxDragger;
    root->addChild(dragger);
    counts.attach(dragger);
  }
  // The camera above the box, looking down: screen x is world x, screen
  // up is world -z.
  void lookFromAbove() {
    SoOrthographicCamera *camera = static_cast<SoOrthographicCamera *>(root->getChild(0));
    camera->position.setValue(0, 5, 0);
    camera->orientation.setValue(SbRotation(SbVec3f(1, 0, 0), static_cast<float>(-M_PI / 2)));
  }
  SbBool press(short x, short y, SbBool alt = FALSE, SbBool shift = FALSE) {
    buttonEvent.setAltDown(alt);
    buttonEvent.setShiftDown(shift);
    return button1(SoButtonEvent::DOWN, x, y);
  }

  DraggerLog counts;
  SoHandleBoxDragger *dragger = nullptr;
};

TEST_F(HandleBoxTest, ANewDraggerShowsItsNormalLooksAndNoArrows) {
  EXPECT_EQ(SoType::fromName("HandleBoxDragger"), SoHandleBoxDragger::getClassTypeId());
  EXPECT_EQ(dragger->translation.getValue(), SbVec3f(0, 0, 0));
  EXPECT_EQ(dragger->scaleFactor.getValue(), SbVec3f(1, 1, 1));
  EXPECT_EQ(litHandles(dragger), "");
  EXPECT_EQ(shownArrows(dragger), "");
  EXPECT_EQ(whichChild(dragger, "uniform8Switch"), 0);
  EXPECT_EQ(dragger->getPart("uniform8Active", FALSE)->getName(), SbName("handleBoxUniform8Active"));
  EXPECT_EQ(dragger->getPart("arrow6", FALSE)->getName(), SbName("handleBoxArrow6"));
  SoDrawStyle *style = static_cast<SoDrawStyle *>(dragger->getAnyPart("drawStyle", FALSE));
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(style->style.getValue(), SoDrawStyle::LINES);
}

TEST_F(HandleBoxTest, FieldsAndMotionMatrixFollowEachOther) {
  dragger->translation = SbVec3f(1, 2, 3);
  EXPECT_EQ(dragger->getMotionMatrix()[3][1], 2.0f);
  EXPECT_EQ(counts.valueChanged, 1);
  dragger->scaleFactor = SbVec3f(2, 1, 1);
  EXPECT_EQ(dragger->getMotionMatrix()[0][0], 2.0f);
  EXPECT_EQ(counts.valueChanged, 2);
  dragger->translation = SbVec3f(1, 2, 3);
  EXPECT_EQ(counts.valueChanged, 2);
}

TEST_F(HandleBoxTest, TheTopFaceTranslatesInItsPlaneWithArrowsOnIt) {
  lookFromAbove();
  EXPECT_TRUE(press(90, 90));
  ASSERT_EQ(dragger->getMotionState(), SoHandleBoxDragger::TRANSLATE_POS_Y);
  EXPECT_EQ(shownArrows(dragger), "3 4 5 6");
  SoTranslation *at = static_cast<SoTranslation *>(dragger->getAnyPart("arrowTranslation", FALSE));
  EXPECT_EQ(at->translation.getValue(), SbVec3f(0, 1, 0));
  EXPECT_EQ(litHandles(dragger), "t1 t2 t3 t4 t5 t6 e1 e2 e3 e4 e5 e6 u1 u2 u3 u4 u5 u6 u7 u8");
  EXPECT_TRUE(move(110, 70));
  expectNear(dragger->translation.getValue(), SbVec3f(0.5f, 0, 0.5f));
  // A translation leaves the scale alone: one field changed per step.
  EXPECT_EQ(counts.valueChanged, 1);
  EXPECT_TRUE(button1(SoButtonEvent::UP, 110, 70));
  EXPECT_EQ(litHandles(dragger), "");
  EXPECT_EQ(shownArrows(dragger), "");
}

TEST_F(HandleBoxTest, ShiftKeepsATranslationOnTheAxisOfItsFirstMotion) {
  EXPECT_TRUE(press(90, 90, FALSE, TRUE));
  ASSERT_EQ(dragger->getMotionState(), SoHandleBoxDragger::TRANSLATE_POS_Z);
  // Within the gesture distance nothing moves and no axis is chosen.
  move(93, 92);
  EXPECT_EQ(dragger->getConstrainedAxis(), -1);
  EXPECT_EQ(dragger->translation.getValue(), SbVec3f(0, 0, 0));
  move(110, 95);
  EXPECT_EQ(dragger->getConstrainedAxis(), 0);
  EXPECT_EQ(shownArrows(dragger), "3 4");
  expectNear(dragger->translation.getValue(), SbVec3f(0.5f, 0, 0));
  move(100, 130);
  expectNear(dragger->translation.getValue(), SbVec3f(0.25f, 0, 0));
  // Alt restarts the drag along the face normal.
  counts.log.clear();
  EXPECT_TRUE(key(SoKeyboardEvent::LEFT_ALT, SoButtonEvent::DOWN, TRUE, TRUE, 100, 130));
  EXPECT_EQ(counts.log, "fs");
  EXPECT_EQ(dragger->getMotionState(), SoHandleBoxDragger::TRANSLATE_POS_Z);
  EXPECT_EQ(shownArrows(dragger), "5 6");
  EXPECT_EQ(dragger->getConstrainedAxis(), -1);
  button1(SoButtonEvent::UP, 100, 130);
}

TEST_F(HandleBoxTest, ExtrudersScaleAboutTheCentreOrTheOppositeFace) {
  struct Case {
    SbBool alt;
    short toX;
    SbVec3f scale;
    float translationX;
  } cases[] = {
      {FALSE, 180, SbVec3f(2, 1, 1), 0.0f},                        // 1.25 to 2.5 about x = 0
      {TRUE, 180, SbVec3f(3.5f / 2.25f, 1, 1), 3.5f / 2.25f - 1},  // about x = -1
      {FALSE, 60, SbVec3f(0.001f, 1, 1), 0.0f},                    // across x = 0: the smallest scale
      {TRUE, 20, SbVec3f(0.001f, 1, 1), 0.001f - 1},               // across x = -1
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.toX);
    dragger->translation = SbVec3f(0, 0, 0);
    dragger->scaleFactor = SbVec3f(1, 1, 1);
    EXPECT_TRUE(press(130, 80, c.alt));
    ASSERT_EQ(dragger->getMotionState(), SoHandleBoxDragger::SCALE_POS_X);
    EXPECT_EQ(litHandles(dragger), c.alt ? "e4" : "e3 e4");
    move(c.toX, 80);
    expectNear(dragger->scaleFactor.getValue(), c.scale);
    EXPECT_NEAR(dragger->translation.getValue()[0], c.translationX, 1e-4f);
    button1(SoButtonEvent::UP, c.toX, 80);
  }
}

TEST_F(HandleBoxTest, AltDuringAScaleRestartsItAndShiftOrControlDoNothing) {
  EXPECT_TRUE(press(130, 80));
  move(150, 80);
  EXPECT_EQ(litHandles(dragger), "e3 e4");
  counts.log.clear();
  EXPECT_FALSE(key(SoKeyboardEvent::LEFT_SHIFT, SoButtonEvent::DOWN, TRUE, FALSE, 150, 80));
  EXPECT_FALSE(key(SoKeyboardEvent::RIGHT_CONTROL, SoButtonEvent::DOWN, FALSE, FALSE, 150, 80));
  EXPECT_EQ(counts.log, "");
  EXPECT_TRUE(key(SoKeyboardEvent::RIGHT_ALT, SoButtonEvent::DOWN, FALSE, TRUE, 150, 80));
  EXPECT_EQ(counts.log, "fs");
  EXPECT_EQ(dragger->getMotionState(), SoHandleBoxDragger::SCALE_POS_X);
  EXPECT_EQ(litHandles(dragger), "e4");
  // The restarted drag goes on from where the box is.
  const SbVec3f before = dragger->scaleFactor.getValue();
  move(150, 80);
  expectNear(dragger->scaleFactor.getValue(), before);
  EXPECT_TRUE(key(SoKeyboardEvent::RIGHT_ALT, SoButtonEvent::UP, FALSE, FALSE, 150, 80));
  EXPECT_EQ(litHandles(dragger), "e3 e4");
  button1(SoButtonEvent::UP, 150, 80);
  EXPECT_EQ(counts.log, "fsfsf");
  // A key for a dragger that is not grabbing is left alone.
  EXPECT_FALSE(key(SoKeyboardEvent::LEFT_ALT, SoButtonEvent::DOWN, FALSE, TRUE, 150, 80));
}

TEST_F(HandleBoxTest, CornersScaleUniformlyAndLightTheirExtruders) {
  // uniform1 at (1, 1, 1) is at (120, 120) from the front.
  EXPECT_TRUE(press(120, 120));
  ASSERT_EQ(dragger->getMotionState(), SoHandleBoxDragger::UNIFORM_PPP);
  EXPECT_EQ(litHandles(dragger), "e1 e2 e3 e4 e5 e6 u1");
  move(140, 140);
  expectNear(dragger->scaleFactor.getValue(), SbVec3f(1.5f, 1.5f, 1.5f));
  button1(SoButtonEvent::UP, 140, 140);
  dragger->scaleFactor = SbVec3f(1, 1, 1);
  EXPECT_TRUE(press(120, 120, TRUE));
  EXPECT_EQ(litHandles(dragger), "e1 e4 e5 u1");
  button1(SoButtonEvent::UP, 120, 120);
}

TEST_F(HandleBoxTest, MissingDrawStyleAndArrowTranslationAreMadeAgain) {
  ASSERT_TRUE(dragger->setAnyPart("drawStyle", nullptr));
  ASSERT_TRUE(dragger->setAnyPart("arrowTranslation", nullptr));
  EXPECT_TRUE(press(90, 90));
  SoDrawStyle *style = static_cast<SoDrawStyle *>(dragger->getAnyPart("drawStyle", FALSE));
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(style->style.getValue(), SoDrawStyle::LINES);
  SoTranslation *at = static_cast<SoTranslation *>(dragger->getAnyPart("arrowTranslation", FALSE));
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(at->translation.getValue(), SbVec3f(0, 0, 1));
  button1(SoButtonEvent::UP, 90, 90);
}

TEST_F(HandleBoxTest, ASurrogatePickStartsTheMotionOfItsPart) {
  // A small cube at (1.8, 1.8, 0), at pixel (152, 152), stands in for a part.
  SoSeparator *stand = new SoSeparator;
  SoTranslation *place = new SoTranslation;
  place->translation.setValue(1.8f, 1.8f, 0);
  SoCube *cube = new SoCube;
  cube->width = cube->height = cube->depth = 0.2f;
  stand->addChild(place);
  stand->addChild(cube);
  root->addChild(stand);
  SoPath *path = new SoPath(root);
  path->ref();
  path->append(stand);
  path->append(cube);
  struct Case {
    const char *part;
    SoHandleBoxDragger::MotionState state;
  } cases[] = {{"extruder2", SoHandleBoxDragger::SCALE_NEG_Y},
               {"uniform7", SoHandleBoxDragger::UNIFORM_NNP},
               {"arrow1", SoHandleBoxDragger::IDLE}};
  for (const Case &c : cases) {
    ASSERT_TRUE(dragger->setPartAsPath(c.part, path)) << c.part;
    EXPECT_TRUE(press(152, 152)) << c.part;
    EXPECT_EQ(dragger->getMotionState(), c.state) << c.part;
    const SbMatrix before = dragger->getMotionMatrix();
    move(140, 140);
    EXPECT_EQ(dragger->getMotionMatrix() == before, c.state == SoHandleBoxDragger::IDLE) << c.part;
    button1(SoButtonEvent::UP, 140, 140);
    ASSERT_TRUE(dragger->setPartAsDefault(c.part, static_cast<SoNode *>(nullptr), FALSE));
  }
  path->unref();
}

TEST_F(HandleBoxTest, WritingLeavesOutTheMadeAndResourceParts) {
  EXPECT_TRUE(press(90, 90));
  button1(SoButtonEvent::UP, 90, 90);
  const std::string text = writeScene(dragger);
  for (const char *absent : {"surroundScale", "drawStyle", "arrowTranslation", "translator1", "extruder4", "uniform8",
                             "arrow1", "translation", "scaleFactor"})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent << " in " << text;
  EXPECT_NE(text.find("HandleBoxDragger"), std::string::npos);
}

}  // namespace

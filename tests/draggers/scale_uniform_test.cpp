// The uniform scale dragger: one factor for X, Y and Z from the distance
// to the centre, clamped when the locater crosses the centre.
#include <gtest/gtest.h>

#include "SoInteraction.h"
#include "SoScaleUniformDragger.h"
#include "event_scene.h"

namespace {

// EventScene's root { ... ScaleUniformDragger }: 25 pixels per unit, the
// origin at (50, 50); a corner cube sits at (1.1, 1.1, 1.1), pixel (77, 77).
class ScaleUniformTest : public ::testing::Test, public EventScene {
 protected:
  void SetUp() override {
    dragger = new SoScaleUniformDragger;
    root->addChild(dragger);
  }
  SoScaleUniformDragger *dragger = nullptr;
};

TEST_F(ScaleUniformTest, RegisteredInPlaceOfItsStandIn) {
  EXPECT_EQ(SoType::fromName("ScaleUniformDragger"), SoScaleUniformDragger::getClassTypeId());
  EXPECT_EQ(dragger->scaleFactor.getValue(), SbVec3f(1, 1, 1));
  EXPECT_EQ(dragger->getPart("scaler", FALSE)->getName(), SbName("scaleUniformScaler"));
  EXPECT_EQ(dragger->getPart("feedbackActive", FALSE)->getName(), SbName("scaleUniformFeedbackActive"));
}

TEST_F(ScaleUniformTest, DraggingACornerInwardShrinksAllAxesAlike) {
  EXPECT_TRUE(button1(SoButtonEvent::DOWN, 77, 77));
  move(64, 64);  // about half way to the centre
  EXPECT_TRUE(button1(SoButtonEvent::UP, 64, 64));
  SbVec3f s = dragger->scaleFactor.getValue();
  EXPECT_GT(s[0], 0.4f);
  EXPECT_LT(s[0], 0.6f);
  EXPECT_NEAR(s[1], s[0], 1e-5f);
  EXPECT_NEAR(s[2], s[0], 1e-5f);
}

TEST_F(ScaleUniformTest, CrossingTheCentreClampsToTheMinimum) {
  EXPECT_TRUE(button1(SoButtonEvent::DOWN, 77, 77));
  move(23, 23);
  button1(SoButtonEvent::UP, 23, 23);
  EXPECT_NEAR(dragger->scaleFactor.getValue()[0], SoDragger::getMinScale(), 1e-6f);
  EXPECT_NEAR(dragger->scaleFactor.getValue()[2], SoDragger::getMinScale(), 1e-6f);
}

TEST_F(ScaleUniformTest, AClickWithoutMotionKeepsTheScale) {
  EXPECT_TRUE(button1(SoButtonEvent::DOWN, 77, 77));
  move(77, 77);
  button1(SoButtonEvent::UP, 77, 77);
  SbVec3f s = dragger->scaleFactor.getValue();
  for (int i = 0; i < 3; i++) EXPECT_NEAR(s[i], 1.0f, 1e-4f) << i;
}

}  // namespace

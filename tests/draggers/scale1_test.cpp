// The one-axis scale dragger: the scaleFactor field kept in step with the
// motion matrix and a drag along local X driven by synthesized events.
#include <gtest/gtest.h>

#include "SoInteraction.h"
#include "SoScale1Dragger.h"
#include "event_scene.h"

namespace {

// EventScene's root { ... Scale1Dragger }: 25 pixels per unit, the origin
// at (50, 50); the dragger's cubes sit at x = +-1.155.
class Scale1Test : public ::testing::Test, public EventScene {
 protected:
  void SetUp() override {
    dragger = new SoScale1Dragger;
    root->addChild(dragger);
  }
  SoScale1Dragger *dragger = nullptr;
};

TEST_F(Scale1Test, RegisteredInPlaceOfItsStandIn) {
  EXPECT_EQ(SoType::fromName("Scale1Dragger"), SoScale1Dragger::getClassTypeId());
  EXPECT_EQ(dragger->scaleFactor.getValue(), SbVec3f(1, 1, 1));
  EXPECT_NE(dragger->getPart("scaler", FALSE), nullptr);
  EXPECT_EQ(dragger->getPart("scaler", FALSE)->getName(), SbName("scale1Scaler"));
}

TEST_F(Scale1Test, TheFieldScalesTheMotionMatrixAndKeepsItsTranslation) {
  SbMatrix m;
  m.setTranslate(SbVec3f(1, 0, 0));
  dragger->setMotionMatrix(m);
  dragger->scaleFactor = SbVec3f(2, 3, 4);
  const SbMatrix &r = dragger->getMotionMatrix();
  EXPECT_NEAR(r[0][0], 2, 1e-5f);
  EXPECT_NEAR(r[1][1], 3, 1e-5f);
  EXPECT_NEAR(r[2][2], 4, 1e-5f);
  EXPECT_NEAR(r[3][0], 1, 1e-5f);
}

TEST_F(Scale1Test, DraggingTheEndCubeScalesFromTheCentre) {
  // Grab the right cube at x = 1.155 (79 px) and move to twice as far out.
  const short grabX = 50 + 29;  // 1.16 units
  EXPECT_TRUE(button1(SoButtonEvent::DOWN, grabX, 50));
  const float start = dragger->getLocalStartingPoint()[0];
  move(static_cast<short>(50 + 2 * 29), 55);
  EXPECT_TRUE(button1(SoButtonEvent::UP, static_cast<short>(50 + 2 * 29), 55));
  const SbVec3f s = dragger->scaleFactor.getValue();
  EXPECT_NEAR(s[0], 2.32f / start, 1e-3f);
  EXPECT_NEAR(s[1], 1, 1e-6f);
  EXPECT_NEAR(s[2], 1, 1e-6f);
  // Dragging across the centre clamps the factor of this drag to the
  // minimum; it applies to the scale the drag started from.
  EXPECT_TRUE(button1(SoButtonEvent::DOWN, static_cast<short>(50 + 2 * 29), 50));
  move(20, 50);
  button1(SoButtonEvent::UP, 20, 50);
  EXPECT_NEAR(dragger->scaleFactor.getValue()[0], s[0] * SoDragger::getMinScale(), 1e-6f);
}

}  // namespace

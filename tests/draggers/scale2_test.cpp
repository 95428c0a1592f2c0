// The two plane scale draggers: the scaleFactor field kept in step with the
// motion matrix, and drags on a corner knob.
#include <gtest/gtest.h>

#include "SoScale2Dragger.h"
#include "SoScale2UniformDragger.h"
#include "SoSFNode.h"
#include "SoSwitch.h"
#include "event_scene.h"

namespace {

struct Scale2Scene : public ::testing::Test, public EventScene {
  static SoSwitch *sw(SoDragger *d, const char *name) {
    return static_cast<SoSwitch *>(static_cast<SoSFNode *>(d->getField(name))->getValue());
  }
};

TEST_F(Scale2Scene, NewDraggersShowTheirInactiveResources) {
  SoScale2Dragger *a = add<SoScale2Dragger>();
  SoScale2UniformDragger *b = add<SoScale2UniformDragger>();
  EXPECT_EQ(a->scaleFactor.getValue(), SbVec3f(1, 1, 1));
  EXPECT_EQ(b->scaleFactor.getValue(), SbVec3f(1, 1, 1));
  EXPECT_EQ(sw(a, "scalerSwitch")->getChild(0)->getName(), SbName("scale2Scaler"));
  EXPECT_EQ(sw(a, "feedbackSwitch")->getChild(1)->getName(), SbName("scale2FeedbackActive"));
  EXPECT_EQ(sw(b, "scalerSwitch")->getChild(1)->getName(), SbName("scale2UniformScalerActive"));
  EXPECT_EQ(sw(b, "scalerSwitch")->whichChild.getValue(), 0);
}

TEST_F(Scale2Scene, SettingScaleFactorScalesTheMatrixAndKeepsItsTranslation) {
  SoScale2Dragger *d = add<SoScale2Dragger>();
  SbMatrix t;
  t.setTranslate(SbVec3f(1, -2, 0.5f));
  d->setMotionMatrix(t);
  valueChanged = 0;
  d->scaleFactor = SbVec3f(2, 3, 4);
  EXPECT_EQ(valueChanged, 1);
  const SbMatrix &m = d->getMotionMatrix();
  EXPECT_NEAR(m[0][0], 2, 1e-5f);
  EXPECT_NEAR(m[1][1], 3, 1e-5f);
  EXPECT_NEAR(m[2][2], 4, 1e-5f);
  EXPECT_NEAR(m[3][0], 1, 1e-5f);
  EXPECT_NEAR(m[3][1], -2, 1e-5f);
  EXPECT_NEAR(m[3][2], 0.5f, 1e-5f);
  d->scaleFactor = SbVec3f(2, 3, 4);
  EXPECT_EQ(valueChanged, 1);
}

// The knob of the corner (1.1, -1.1) lies under pixel (78, 23).
TEST_F(Scale2Scene, Scale2ScalesXAndYApartFromTheCorner) {
  SoScale2Dragger *d = add<SoScale2Dragger>();
  ASSERT_TRUE(button1(SoButtonEvent::DOWN, 78, 23));
  EXPECT_EQ(sw(d, "scalerSwitch")->whichChild.getValue(), 1);
  const SbVec3f p = d->getWorldStartingPoint();
  move(95, 30);  // 17 pixels right, 7 up
  const SbVec3f s = d->scaleFactor.getValue();
  EXPECT_NEAR(s[0], (p[0] + 17 / 25.0f) / p[0], 1e-3f);
  EXPECT_NEAR(s[1], (p[1] + 7 / 25.0f) / p[1], 1e-3f);
  EXPECT_EQ(s[2], 1.0f);
  button1(SoButtonEvent::UP, 95, 30);
  EXPECT_EQ(sw(d, "scalerSwitch")->whichChild.getValue(), 0);
}

TEST_F(Scale2Scene, Scale2AcrossTheCentreClampsEachAxis) {
  SoScale2Dragger *d = add<SoScale2Dragger>();
  ASSERT_TRUE(button1(SoButtonEvent::DOWN, 78, 23));
  move(30, 23);  // across the Y axis, Y unchanged
  const SbVec3f s = d->scaleFactor.getValue();
  EXPECT_NEAR(s[0], 0.001f, 1e-6f);
  EXPECT_NEAR(s[1], 1.0f, 1e-5f);
}

TEST_F(Scale2Scene, Scale2UniformScalesXAndYByOneFactor) {
  SoScale2UniformDragger *d = add<SoScale2UniformDragger>();
  ASSERT_TRUE(button1(SoButtonEvent::DOWN, 78, 23));
  // Out along the diagonal through the start point: the length doubles.
  move(static_cast<short>(50 + 2 * (78 - 50)), static_cast<short>(50 + 2 * (23 - 50)));
  const SbVec3f s = d->scaleFactor.getValue();
  EXPECT_NEAR(s[0], s[1], 1e-6f);
  EXPECT_NEAR(s[0], 2.0f, 0.05f);
  EXPECT_EQ(s[2], 1.0f);
  move(50, 50);  // onto the centre: the guard gives exactly 1
  EXPECT_EQ(d->scaleFactor.getValue(), SbVec3f(1, 1, 1));
  move(30, 70);  // across the centre: clamped
  EXPECT_NEAR(d->scaleFactor.getValue()[0], 0.001f, 1e-6f);
}

}  // namespace

// The one-axis translation dragger: default parts, the translation field
// kept in step with the motion matrix, and drags along its local X axis
// driven by synthesized events.
#include <gtest/gtest.h>

#include "SbRotation.h"
#include "SoHandleEventAction.h"
#include "SoInteraction.h"
#include "SoLocation2Event.h"
#include "SoMouseButtonEvent.h"
#include "SoOrthographicCamera.h"
#include "SoSFNode.h"
#include "SoSeparator.h"
#include "SoSwitch.h"
#include "SoTranslate1Dragger.h"
#include "event_scene.h"

namespace {

// EventScene's root { ... Translate1Dragger }: 25 pixels per unit, the
// origin at (50, 50).
class Translate1Test : public ::testing::Test, public EventScene {
 protected:
  void SetUp() override {
    SoInteraction::init();
    dragger = new SoTranslate1Dragger;
    root->addChild(dragger);
    dragger->addValueChangedCallback([](void *c, SoDragger *) { ++*static_cast<int *>(c); }, &valueChanged);
  }
  SoSwitch *sw(const char *name) {
    SoSFNode *f = static_cast<SoSFNode *>(dragger->getField(name));
    return f != nullptr ? static_cast<SoSwitch *>(f->getValue()) : nullptr;
  }
  SbVec3f matrixTranslation() {
    const SbMatrix &m = dragger->getMotionMatrix();
    return SbVec3f(m[3][0], m[3][1], m[3][2]);
  }
  void expectNear(const SbVec3f &a, const SbVec3f &b) {
    for (int i = 0; i < 3; i++) EXPECT_NEAR(a[i], b[i], 1e-4f) << i;
  }

  SoTranslate1Dragger *dragger = nullptr;
};

TEST_F(Translate1Test, ANewDraggerShowsItsInactiveParts) {
  EXPECT_EQ(SoType::fromName("Translate1Dragger"), SoTranslate1Dragger::getClassTypeId());
  EXPECT_TRUE(SoType::fromName("Translate1Dragger").isDerivedFrom(SoDragger::getClassTypeId()));
  EXPECT_EQ(dragger->translation.getValue(), SbVec3f(0, 0, 0));
  EXPECT_EQ(dragger->getMotionMatrix(), SbMatrix::identity());
  for (const char *s : {"translatorSwitch", "feedbackSwitch"}) {
    ASSERT_NE(sw(s), nullptr) << s;
    EXPECT_EQ(sw(s)->whichChild.getValue(), 0) << s;
    EXPECT_EQ(sw(s)->getNumChildren(), 2) << s;
  }
  EXPECT_EQ(sw("translatorSwitch")->getChild(0)->getName(), SbName("translate1Translator"));
  EXPECT_EQ(sw("translatorSwitch")->getChild(1)->getName(), SbName("translate1TranslatorActive"));
  EXPECT_EQ(sw("feedbackSwitch")->getChild(0)->getName(), SbName("translate1Feedback"));
  // A second dragger shares the default geometry.
  SoTranslate1Dragger *other = new SoTranslate1Dragger;
  other->ref();
  EXPECT_EQ(other->getPart("translator", FALSE), dragger->getPart("translator", FALSE));
  other->unref();
}

TEST_F(Translate1Test, TheFieldMovesTheMotionMatrixOnceAndOnlyOnChange) {
  dragger->translation = SbVec3f(1, 2, 3);
  expectNear(matrixTranslation(), SbVec3f(1, 2, 3));
  EXPECT_EQ(valueChanged, 1);
  dragger->translation = SbVec3f(1, 2, 3);
  EXPECT_EQ(valueChanged, 1);
  // And the matrix moves the field.
  SbMatrix m;
  m.setTranslate(SbVec3f(-4, 0, 1));
  dragger->setMotionMatrix(m);
  EXPECT_EQ(dragger->translation.getValue(), SbVec3f(-4, 0, 1));
  EXPECT_EQ(valueChanged, 2);
}

TEST_F(Translate1Test, ADragMovesAlongTheLocalXAxisOnly) {
  EXPECT_TRUE(button1(SoButtonEvent::DOWN, 50, 50));
  EXPECT_EQ(sw("translatorSwitch")->whichChild.getValue(), 1);
  EXPECT_EQ(sw("feedbackSwitch")->whichChild.getValue(), 1);
  move(75, 60);  // one unit right, the vertical part is lost
  expectNear(dragger->translation.getValue(), SbVec3f(1, 0, 0));
  move(25, 40);  // measured from the start, not from the last motion
  expectNear(dragger->translation.getValue(), SbVec3f(-1, 0, 0));
  EXPECT_TRUE(button1(SoButtonEvent::UP, 25, 40));
  EXPECT_EQ(sw("translatorSwitch")->whichChild.getValue(), 0);
  EXPECT_EQ(sw("feedbackSwitch")->whichChild.getValue(), 0);
  expectNear(matrixTranslation(), SbVec3f(-1, 0, 0));
}

TEST_F(Translate1Test, ARotatedDraggerMovesAlongItsRotatedAxis) {
  SbMatrix m;
  SbRotation(SbVec3f(0, 0, 1), 1.5707963f).getValue(m);
  dragger->setMotionMatrix(m);
  EXPECT_TRUE(button1(SoButtonEvent::DOWN, 50, 50));
  move(60, 75);  // one unit up in the window, which is +Y in the world
  EXPECT_TRUE(button1(SoButtonEvent::UP, 60, 75));
  expectNear(dragger->translation.getValue(), SbVec3f(0, 1, 0));
}

TEST_F(Translate1Test, APressBesideTheArrowDoesNotGrab) {
  EXPECT_FALSE(button1(SoButtonEvent::DOWN, 50, 90));
  move(75, 90);
  EXPECT_EQ(dragger->translation.getValue(), SbVec3f(0, 0, 0));
  EXPECT_EQ(valueChanged, 0);
}

}  // namespace

// The transform box dragger: ten child draggers around a box, each moving
// the whole box, and the rotation, translation and scale fields kept in
// step with the motion matrix.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "dragger_checks.h"
#include "SceneText.h"
#include "SoAntiSquish.h"
#include "SoInteraction.h"
#include "SoRotation.h"
#include "SoSFNode.h"
#include "SoSeparator.h"
#include "SoTransformBoxDragger.h"
#include "event_scene.h"

namespace {

// Exercises the transform box dragger through synthesized mouse events and direct field access.
// SetUp puts a fresh box into the event scene, and the tests then look at its child parts or
// press, move and release button 1 at window pixels. The expected distances rest on a scale of 25
// pixels per unit with the origin at pixel (50, 50). The valueChanged counter shows how often a
// field change or a drag reached the box's callbacks.
class TransformBoxTest : public ::testing::Test, public EventScene {
 protected:
  void SetUp() override { box = add<SoTransformBoxDragger>(); }
  SoNode *part(const std::string &name) { return partNode(box, name); }

  SoTransformBoxDragger *box = nullptr;
};

TEST_F(TransformBoxTest, TenChildDraggersAroundAnAntiSquish) {
  EXPECT_EQ(SoType::fromName("TransformBoxDragger"), SoTransformBoxDragger::getClassTypeId());
  EXPECT_EQ(box->getMotionMatrix(), SbMatrix::identity());
  ASSERT_NE(part("antiSquish"), nullptr);
  EXPECT_EQ(static_cast<SoAntiSquish *>(part("antiSquish"))->sizing.getValue(), SoAntiSquish::BIGGEST_DIMENSION);
  const struct {
    const char *part, *type;
  } children[] = {{"scaler", "ScaleUniformDragger"},        {"rotator1", "RotateCylindricalDragger"},
                  {"rotator2", "RotateCylindricalDragger"}, {"rotator3", "RotateCylindricalDragger"},
                  {"translator1", "Translate2Dragger"},     {"translator2", "Translate2Dragger"},
                  {"translator3", "Translate2Dragger"},     {"translator4", "Translate2Dragger"},
                  {"translator5", "Translate2Dragger"},     {"translator6", "Translate2Dragger"}};
  for (const auto &c : children) {
    // A null part has to stop the test here, because the next line calls through the pointer.
    ASSERT_NE(part(c.part), nullptr) << c.part;
    EXPECT_EQ(part(c.part)->getTypeId(), SoType::fromName(c.type)) << c.part;
  }
  // The FALSE argument asks for the part as it stands instead of building one. The name shows that
  // the child carries the box's own geometry in place of its default look.
  EXPECT_EQ(static_cast<SoBaseKit *>(part("scaler"))->getPart("scaler", FALSE)->getName(),
            SbName("transformBoxScalerScaler"));
  EXPECT_EQ(static_cast<SoBaseKit *>(part("rotator2"))->getPart("rotator", FALSE)->getName(),
            SbName("transformBoxRotatorRotator"));
  EXPECT_EQ(static_cast<SoBaseKit *>(part("translator4"))->getPart("translator", FALSE)->getName(),
            SbName("transformBoxTranslatorTranslator"));

  // Rotator i turns about axis i; translator i lies on face i.
  const SbVec3f axes[6] = {SbVec3f(1, 0, 0),  SbVec3f(0, 1, 0),  SbVec3f(0, 0, 1),
                           SbVec3f(-1, 0, 0), SbVec3f(0, -1, 0), SbVec3f(0, 0, -1)};
  for (int i = 0; i < 3; i++) {
    SbVec3f v;
    // A rotator turns about its local Y axis, so the rotation placed before it must carry (0, 1,
    // 0) onto axis i. The first three entries of axes, the positive directions, serve here.
    static_cast<SoRotation *>(part("rotator" + std::to_string(i + 1) + "Rot"))
        ->rotation.getValue()
        .multVec(SbVec3f(0, 1, 0), v);
    expectNear(v, axes[i]);
  }
  for (int i = 0; i < 6; i++) {
    SbVec3f v;
    // A translator drags in its local XY plane, whose normal is +Z. Carrying (0, 0, 1) onto
    // axes[i] lays that plane on face i, so translator3 gets the front face at +Z.
    static_cast<SoRotation *>(part("translator" + std::to_string(i + 1) + "Rot"))
        ->rotation.getValue()
        .multVec(SbVec3f(0, 0, 1), v);
    expectNear(v, axes[i]);
  }
}

TEST_F(TransformBoxTest, FieldsMoveTheMotionMatrixAndBack) {
  box->rotation = SbRotation(SbVec3f(0, 1, 0), 0.5f);
  EXPECT_EQ(valueChanged, 1);
  box->translation = SbVec3f(1, 0, 0);
  box->scaleFactor = SbVec3f(2, 2, 2);
  EXPECT_EQ(valueChanged, 3);
  SbVec3f p;
  // Rotation and scale leave the origin where it is, so its image shows the translation alone,
  // whatever the order in which the three fields were set.
  box->getMotionMatrix().multVecMatrix(SbVec3f(0, 0, 0), p);
  expectNear(p, SbVec3f(1, 0, 0));
  SbMatrix m;
  // A pure translation must reset the other two fields as well: the scale falls from 2 back to 1
  // and the half radian about Y disappears.
  m.setTranslate(SbVec3f(0, -2, 0));
  box->setMotionMatrix(m);
  expectNear(box->translation.getValue(), SbVec3f(0, -2, 0));
  expectNear(box->scaleFactor.getValue(), SbVec3f(1, 1, 1));
  EXPECT_TRUE(box->rotation.getValue().equals(SbRotation::identity(), 1e-6f));
}

TEST_F(TransformBoxTest, DraggingTheFrontFaceMovesTheBoxInItsPlane) {
  ASSERT_TRUE(button1(SoButtonEvent::DOWN, 50, 50));
  // 25 pixels right and 10 up give 25/25 = 1 and 10/25 = 0.4 units. Z stays at 0 because the front
  // face's plane has Z as its normal.
  move(75, 60);
  expectNear(box->translation.getValue(), SbVec3f(1, 0.4f, 0), 1e-3f);
  button1(SoButtonEvent::UP, 75, 60);
  // The motion belongs to the box as a whole, so the child that was dragged must end with an
  // identity matrix of its own.
  EXPECT_EQ(static_cast<SoDragger *>(part("translator3"))->getMotionMatrix(), SbMatrix::identity());
}

TEST_F(TransformBoxTest, DraggingAnEdgeAlongYRotatesTheBoxAboutY) {
  // The front right edge, at x = z = 1.1, seen end-on as a vertical line.
  ASSERT_TRUE(button1(SoButtonEvent::DOWN, 77, 50));
  move(60, 50);
  button1(SoButtonEvent::UP, 60, 50);
  SbVec3f axis;
  float angle;
  box->rotation.getValue().getValue(axis, angle);
  EXPECT_GT(std::fabs(angle), 0.05f);
  // An axis with an angle and the opposite axis with the negated angle are the same rotation.
  // Turning the axis toward +Y accepts both forms, as fabs does for the angle above.
  expectNear(axis * (axis[1] < 0 ? -1.0f : 1.0f), SbVec3f(0, 1, 0), 1e-3f);
  expectNear(box->translation.getValue(), SbVec3f(0, 0, 0), 1e-3f);
  expectNear(box->scaleFactor.getValue(), SbVec3f(1, 1, 1), 1e-3f);
}

TEST_F(TransformBoxTest, ACornerCubeScalesTheBoxUniformly) {
  // The front upper right cube at (1.1, 1.1, 1.1).
  ASSERT_TRUE(button1(SoButtonEvent::DOWN, 77, 77));
  // The pointer goes from 27 to 40 pixels off the centre on both window axes. The test asks for
  // clear growth and equal factors, not for an exact ratio.
  move(90, 90);
  button1(SoButtonEvent::UP, 90, 90);
  const SbVec3f s = box->scaleFactor.getValue();
  EXPECT_GT(s[0], 1.1f);
  EXPECT_NEAR(s[1], s[0], 1e-4f);
  EXPECT_NEAR(s[2], s[0], 1e-4f);
}

TEST_F(TransformBoxTest, ConnectionsOffAndOnRegisterEachChildOnce) {
  EXPECT_TRUE(box->setUpConnections(FALSE, FALSE));
  // The result is the state before the call: TRUE above, when the box was still connected, and
  // FALSE here after the disconnect.
  EXPECT_FALSE(box->setUpConnections(TRUE, FALSE));
  ASSERT_TRUE(button1(SoButtonEvent::DOWN, 50, 50));
  move(75, 50);
  button1(SoButtonEvent::UP, 75, 50);
  // One move must count as one change and travel (75 - 50) / 25 = 1 unit; a child registered twice
  // could report the same motion twice.
  EXPECT_EQ(valueChanged, 1);
  expectNear(box->translation.getValue(), SbVec3f(1, 0, 0), 1e-3f);
}

TEST_F(TransformBoxTest, WritingWritesNoneOfTheChildDraggers) {
  box->translation = SbVec3f(0, 0, 1);
  const std::string text = writeScene(box);
  EXPECT_NE(text.find("TransformBoxDragger"), std::string::npos) << text;
  // The search is case-sensitive and matches substrings, so "scaler" would not be found inside a
  // field name such as scaleFactor.
  for (const char *absent : {"Translate2Dragger", "RotateCylindricalDragger", "ScaleUniformDragger", "AntiSquish",
                             "scaler", "rotator1", "translator6"})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent << " in " << text;
}

}  // namespace

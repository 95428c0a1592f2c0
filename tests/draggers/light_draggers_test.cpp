// The point light, directional light and jack draggers: each dresses its
// child draggers, keeps its value fields and motion matrix equal both ways,
// moves by drags of its children, and writes only what it must.
#include <gtest/gtest.h>

#include <cmath>

#include "SbSphereSectionProjector.h"
#include "SoAntiSquish.h"
#include "SoDirectionalLightDragger.h"
#include "SoDragPointDragger.h"
#include "SoJackDragger.h"
#include "SoMaterial.h"
#include "SoNodeSensor.h"
#include "SoPointLightDragger.h"
#include "SoRotateSphericalDragger.h"
#include "SoRotation.h"
#include "SoSFNode.h"
#include "SoSurroundScale.h"
#include "event_scene.h"
#include "SceneText.h"

namespace {

// The fixture for these tests. GoogleTest makes a new object for each test, so each starts with
// EventScene's fresh root, which holds only the camera, and with valueChanged at 0. Pixels convert
// to world units as (pixel - 50) / 25.
struct LightScene : public ::testing::Test, public EventScene {
  // The first FALSE asks for the part without making it, so a part that does not exist yet comes
  // back null. The tests on translatorRotInv and surroundScale depend on this, as making the part
  // here would hide what they check.
  static SoNode *part(SoBaseKit *kit, const char *name) { return kit->getAnyPart(name, FALSE, FALSE, FALSE); }
  // Inventor matrices multiply row vectors, so the translation sits in the fourth row, not the
  // fourth column.
  static SbVec3f matrixTranslation(SoDragger *d) {
    const SbMatrix &m = d->getMotionMatrix();
    return SbVec3f(m[3][0], m[3][1], m[3][2]);
  }
  // Compares each component separately, so a failure names the axis by its index. Drags and matrix
  // round trips leave float error that an exact comparison would reject.
  static void expectNear(const SbVec3f &a, const SbVec3f &b, float tol = 1e-4f) {
    for (int i = 0; i < 3; i++) EXPECT_NEAR(a[i], b[i], tol) << i;
  }
};

// Two draggers are added so that their materials can be compared by pointer: a shared node would
// let the colour of one light show on the other.
TEST_F(LightScene, PointLightDraggersOwnTheirMaterialAndDressTheTranslator) {
  SoPointLightDragger *a = add<SoPointLightDragger>();
  SoPointLightDragger *b = add<SoPointLightDragger>();
  SoMaterial *ma = static_cast<SoMaterial *>(part(a, "material"));
  ASSERT_NE(ma, nullptr);
  EXPECT_NE(ma, part(b, "material"));
  EXPECT_EQ(ma->diffuseColor[0], SbColor(0.5f, 0.5f, 0.5f));
  SoBaseKit *t = static_cast<SoBaseKit *>(part(a, "translator"));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->getAnyPart("yTranslator.translator", FALSE, FALSE, FALSE)->getName(),
            SbName("pointLightTranslatorLineTranslator"));
  // This compares node pointers: both plane translators must hold the very same node, not two that
  // look alike.
  EXPECT_EQ(t->getAnyPart("xzTranslator.translator", FALSE, FALSE, FALSE),
            t->getAnyPart("xyTranslator.translator", FALSE, FALSE, FALSE));
  EXPECT_EQ(a->translation.getValue(), SbVec3f(0, 0, 0));
}

// The press at y = 85 is (85 - 50) / 25 = 1.4 units above the centre, within the rod's upper half
// of 1.5. Moving up 10 pixels is 10 / 25 = 0.4 units.
TEST_F(LightScene, APointLightMovesWithItsTranslatorWhichStaysAtRest) {
  SoPointLightDragger *d = add<SoPointLightDragger>();
  // The y rod (3 long) above the ball.
  ASSERT_TRUE(button1(SoButtonEvent::DOWN, 50, 85));
  move(50, 95);
  expectNear(d->translation.getValue(), SbVec3f(0, 0.4f, 0));
  SoDragPointDragger *t = static_cast<SoDragPointDragger *>(part(d, "translator"));
  // The child's motion is handed to the light and the child is put back to the identity. If it
  // kept its own 0.4 as well, the translator would be drawn at twice the distance from the origin.
  EXPECT_EQ(t->translation.getValue(), SbVec3f(0, 0, 0));
  EXPECT_EQ(t->getMotionMatrix(), SbMatrix::identity());
  button1(SoButtonEvent::UP, 50, 95);
  d->translation = SbVec3f(1, 2, 3);
  expectNear(matrixTranslation(d), SbVec3f(1, 2, 3));
  // The drag and the first assignment have already been counted, so the test takes the present
  // count and checks that assigning an equal value adds nothing to it.
  const int n = valueChanged;
  d->translation = SbVec3f(1, 2, 3);
  EXPECT_EQ(valueChanged, n);
}

TEST_F(LightScene, DirectionalLightRotationKeepsTranslationAndUndoesItForTheTranslator) {
  SoDirectionalLightDragger *d = add<SoDirectionalLightDragger>();
  // The inverse rotation is absent on a new dragger. It is there once the rotation has been set,
  // as checked below.
  EXPECT_EQ(part(d, "translatorRotInv"), nullptr);
  d->translation = SbVec3f(1, 2, 3);
  const SbRotation quarterY(SbVec3f(0, 1, 0), static_cast<float>(M_PI / 2));
  d->rotation = quarterY;
  // Setting the rotation changes the matrix that already holds the translation, so the earlier (1,
  // 2, 3) must come through. Assigning the fields in this order is what tests that.
  expectNear(matrixTranslation(d), SbVec3f(1, 2, 3));
  EXPECT_TRUE(d->rotation.getValue().equals(quarterY, 1e-5f));
  SoRotation *inv = static_cast<SoRotation *>(part(d, "translatorRotInv"));
  ASSERT_NE(inv, nullptr);
  EXPECT_TRUE(inv->rotation.getValue().equals(quarterY.inverse(), 1e-5f));
  // The rotator holds a projector of the light's own, radial factor 1.
  SoRotateSphericalDragger *r = static_cast<SoRotateSphericalDragger *>(part(d, "rotator"));
  // The dynamic_cast gives null for a projector of another class, so the assertion below checks
  // the kind of projector before its radial factor is read.
  const SbSphereSectionProjector *p = dynamic_cast<const SbSphereSectionProjector *>(r->getProjector());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->getRadialFactor(), 1.0f);
}

TEST_F(LightScene, ATurnedDirectionalLightStillMovesAlongTheParentAxes) {
  SoDirectionalLightDragger *d = add<SoDirectionalLightDragger>();
  // An eighth of a turn about the view axis would tilt the y rod away from pixel (50, 85) if the
  // translator turned with the light. The press below succeeds because translatorRotInv cancels
  // the turn.
  d->rotation = SbRotation(SbVec3f(0, 0, 1), static_cast<float>(M_PI / 4));
  const SbRotation turned = d->rotation.getValue();
  ASSERT_TRUE(button1(SoButtonEvent::DOWN, 50, 85));  // the y rod, upright in spite of the turn
  move(50, 95);
  // The pointer went 0.4 up in the parent's space. In the light's own turned axes that is about
  // (0.28, 0.28, 0), so a missing conversion would show in x.
  expectNear(d->translation.getValue(), SbVec3f(0, 0.4f, 0), 1e-3f);
  EXPECT_TRUE(d->rotation.getValue().equals(turned, 1e-5f));
  button1(SoButtonEvent::UP, 50, 95);
}

TEST_F(LightScene, TheDirectionalRotatorTurnsWithoutMoving) {
  SoDirectionalLightDragger *d = add<SoDirectionalLightDragger>();
  d->translation = SbVec3f(0, 0, 0.5f);
  // The thin cone behind the light points at the viewer from the middle.
  ASSERT_TRUE(button1(SoButtonEvent::DOWN, 50, 50));
  move(60, 50);
  SbVec3f axis;
  float angle;
  d->rotation.getValue().getValue(axis, angle);
  // The angle is checked first because the axis of a rotation by almost nothing says little about
  // the drag.
  EXPECT_GT(angle, 0.05f);
  // A sideways drag turns the light about the vertical axis. The sign of the axis depends on the
  // direction of the turn, so only its size is compared.
  EXPECT_NEAR(std::fabs(axis[1]), 1.0f, 1e-3f);
  expectNear(d->translation.getValue(), SbVec3f(0, 0, 0.5f));
  SoRotation *inv = static_cast<SoRotation *>(part(d, "translatorRotInv"));
  ASSERT_NE(inv, nullptr);
  EXPECT_TRUE(inv->rotation.getValue().equals(d->rotation.getValue().inverse(), 1e-5f));
  button1(SoButtonEvent::UP, 60, 50);
}

TEST_F(LightScene, DirectionalLightConnectionsOffAndOn) {
  SoDirectionalLightDragger *d = add<SoDirectionalLightDragger>();
  // The return value is the state before the call: TRUE here, as a new dragger is connected, and
  // FALSE at the later calls that connect it again.
  EXPECT_TRUE(d->setUpConnections(FALSE, FALSE));
  d->translation = SbVec3f(1, 2, 3);
  EXPECT_EQ(d->getMotionMatrix(), SbMatrix::identity());
  // Connecting again brings the matrix up to date with the value assigned while the two were
  // apart, with no further change to the field.
  EXPECT_FALSE(d->setUpConnections(TRUE, FALSE));
  expectNear(matrixTranslation(d), SbVec3f(1, 2, 3));
  // Without children the connections still work.
  d->setUpConnections(FALSE, FALSE);
  d->setAnyPart("translator", nullptr, TRUE);
  d->setAnyPart("rotator", nullptr, TRUE);
  EXPECT_FALSE(d->setUpConnections(TRUE, FALSE));
  // A value other than the earlier (1, 2, 3) is used, so a matrix left over from before cannot
  // pass the check.
  d->translation = SbVec3f(0, 1, 0);
  expectNear(matrixTranslation(d), SbVec3f(0, 1, 0));
}

TEST_F(LightScene, ANewJackAndItsScaleFactor) {
  SoJackDragger *j = add<SoJackDragger>();
  SoAntiSquish *squish = static_cast<SoAntiSquish *>(part(j, "antiSquish"));
  ASSERT_NE(squish, nullptr);
  EXPECT_EQ(squish->sizing.getValue(), SoAntiSquish::BIGGEST_DIMENSION);
  // The jack starts without a surround scale; a caller who wants one sets the part, as the drag
  // test below does.
  EXPECT_EQ(part(j, "surroundScale"), nullptr);
  for (const char *c : {"scaler", "rotator", "translator"}) EXPECT_NE(part(j, c), nullptr) << c;
  SoBaseKit *t = static_cast<SoBaseKit *>(part(j, "translator"));
  EXPECT_EQ(t->getAnyPart("xFeedback", FALSE, FALSE, FALSE)->getName(), SbName("jackTranslatorXFeedback"));

  const SbRotation r(SbVec3f(1, 0, 0), 0.5f);
  j->rotation = r;
  j->translation = SbVec3f(1, 2, 3);
  // The scale is set last, on a matrix that already holds a rotation and a translation. Taking the
  // matrix apart shows whether each assignment kept the other two values.
  j->scaleFactor = SbVec3f(2, 2, 2);
  SbVec3f tr, s;
  SbRotation rot, so;
  j->getMotionMatrix().getTransform(tr, rot, s, so);
  expectNear(s, SbVec3f(2, 2, 2));
  expectNear(tr, SbVec3f(1, 2, 3));
  EXPECT_TRUE(rot.equals(r, 1e-5f));
  j->translation = SbVec3f(0, 0, 1);  // the scale stays
  j->getMotionMatrix().getTransform(tr, rot, s, so);
  expectNear(s, SbVec3f(2, 2, 2));
}

TEST_F(LightScene, JackChildDragsInvalidateTheSurroundScaleTwice) {
  SoJackDragger *j = add<SoJackDragger>();
  // The scaler's cube at (1.5, 0, 0), seen from the front.
  ASSERT_TRUE(button1(SoButtonEvent::DOWN, 87, 50));
  move(95, 50);
  const SbVec3f s = j->scaleFactor.getValue();
  EXPECT_GT(s[0], 1.1f);
  EXPECT_NEAR(s[0], s[1], 1e-5f);
  EXPECT_NEAR(s[0], s[2], 1e-5f);
  EXPECT_EQ(j->rotation.getValue(), SbRotation::identity());
  expectNear(j->translation.getValue(), SbVec3f(0, 0, 0));
  button1(SoButtonEvent::UP, 95, 50);

  // With a surround scale (here measuring nothing, so the identity), each
  // child drag invalidates it at its start and at its finish.
  SoSurroundScale *ss = new SoSurroundScale;
  ss->numNodesUpToContainer = 0;
  j->setPart("surroundScale", ss);
  int invalidated = 0;
  SoNodeSensor watch([](void *c, SoSensor *) { ++*static_cast<int *>(c); }, &invalidated);
  // Priority 0 makes the sensor call back at once instead of waiting in the delay queue. Without
  // it the counts read right after each event would lag behind.
  watch.setPriority(0);
  watch.attach(ss);
  ASSERT_TRUE(button1(SoButtonEvent::DOWN, 87, 50));
  EXPECT_EQ(invalidated, 1);
  move(90, 50);
  // Motion adds nothing to the count; only the start and the finish of the drag do.
  EXPECT_EQ(invalidated, 1);
  button1(SoButtonEvent::UP, 90, 50);
  EXPECT_EQ(invalidated, 2);
  // A drag of one of the translator's own children counts the same.
  ASSERT_TRUE(button1(SoButtonEvent::DOWN, 50, 62));
  button1(SoButtonEvent::UP, 50, 62);
  // Two from the scaler's drag and two from this one. Press and release at the same pixel are
  // enough, as no motion is needed between start and finish.
  EXPECT_EQ(invalidated, 4);
}

TEST_F(LightScene, JackConnectionsOffDropTheCallbacks) {
  SoJackDragger *j = add<SoJackDragger>();
  EXPECT_TRUE(j->setUpConnections(FALSE, FALSE));
  j->translation = SbVec3f(1, 2, 3);
  EXPECT_EQ(j->getMotionMatrix(), SbMatrix::identity());
  EXPECT_FALSE(j->setUpConnections(TRUE, FALSE));
  expectNear(matrixTranslation(j), SbVec3f(1, 2, 3));
}

TEST_F(LightScene, WritingLeavesOutChildrenAndDefaultsAndReadsBack) {
  SoPointLightDragger *p = add<SoPointLightDragger>();
  SoDirectionalLightDragger *dl = add<SoDirectionalLightDragger>();
  SoJackDragger *j = add<SoJackDragger>();
  p->translation = SbVec3f(1, 0, 0);
  // Setting this rotation also makes translatorRotInv, so its absence from the text shows that an
  // existing part is left out, not merely one that was not made.
  dl->rotation = SbRotation(SbVec3f(0, 1, 0), 0.5f);
  j->scaleFactor = SbVec3f(3, 3, 3);
  const std::string text = writeScene(root);
  for (const char *absent : {"DragPointDragger", "RotateSphericalDragger", "ScaleUniformDragger", "translatorRotInv",
                             "antiSquish", "isActive"})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent << "\n" << text;
  SoNode *back = readNode(text);
  ASSERT_NE(back, nullptr) << text;
  // The one written root comes back as the root read.
  ASSERT_TRUE(back->isOfType(SoSeparator::getClassTypeId()));
  SoSeparator *scene = static_cast<SoSeparator *>(back);
  // The camera is child 0, and the three draggers follow in the order they were added.
  ASSERT_EQ(scene->getNumChildren(), 4);
  EXPECT_EQ(static_cast<SoPointLightDragger *>(scene->getChild(1))->translation.getValue(), SbVec3f(1, 0, 0));
  EXPECT_TRUE(static_cast<SoDirectionalLightDragger *>(scene->getChild(2))
                  ->rotation.getValue()
                  .equals(SbRotation(SbVec3f(0, 1, 0), 0.5f), 1e-5f));
  expectNear(static_cast<SoJackDragger *>(scene->getChild(3))->scaleFactor.getValue(), SbVec3f(3, 3, 3));
  back->unref();
}

}  // namespace

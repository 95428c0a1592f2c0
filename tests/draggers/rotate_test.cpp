// The disc, cylindrical and spherical rotation draggers: their default
// parts, the rotation field kept in step with the motion matrix, drags
// through synthesized events, and the projector hand-over.
#include <gtest/gtest.h>

#include <cmath>

#include "SbCylinderPlaneProjector.h"
#include "SbSphereSectionProjector.h"
#include "SoRotateCylindricalDragger.h"
#include "SoRotateDiscDragger.h"
#include "SoRotateSphericalDragger.h"
#include "SoSFNode.h"
#include "SoSwitch.h"
#include "event_scene.h"

namespace {

// Shared by the tests below: sw reads a dragger's switch part by field name, and expectRotation
// compares quaternions whatever their overall sign.
struct RotateScene : public ::testing::Test, public EventScene {
  static SoSwitch *sw(SoDragger *d, const char *name) {
    // Both casts are unchecked, so the name must be that of a node field which holds a switch.
    return static_cast<SoSwitch *>(static_cast<SoSFNode *>(d->getField(name))->getValue());
  }
  static void expectRotation(const SbRotation &r, float x, float y, float z, float w) {
    const float *q = r.getValue();
    // q and -q are the same rotation.
    const float sign = (q[3] * w + q[0] * x + q[1] * y + q[2] * z) < 0 ? -1.0f : 1.0f;
    // With (0, 0, 0.7071, 0.7071) expected, a result of (0, 0, -0.7071, -0.7071) gives a dot
    // product of -1, so every component is flipped and matches.
    EXPECT_NEAR(sign * q[0], x, 1e-4f);
    EXPECT_NEAR(sign * q[1], y, 1e-4f);
    EXPECT_NEAR(sign * q[2], z, 1e-4f);
    EXPECT_NEAR(sign * q[3], w, 1e-4f);
  }
};

TEST_F(RotateScene, NewRotatorsShowTheirInactiveResources) {
  struct Row {
    SoDragger *dragger;
    const char *type;
    const char *prefix;
  } rows[] = {{add<SoRotateDiscDragger>(), "RotateDiscDragger", "rotateDisc"},
              {add<SoRotateCylindricalDragger>(), "RotateCylindricalDragger", "rotateCylindrical"},
              {add<SoRotateSphericalDragger>(), "RotateSphericalDragger", "rotateSpherical"}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.type);
    EXPECT_EQ(row.dragger->getTypeId(), SoType::fromName(row.type));
    EXPECT_EQ(static_cast<SoSFRotation *>(row.dragger->getField("rotation"))->getValue(), SbRotation::identity());
    // Child 0 is the inactive look and child 1 the active one; the drag tests read the same index.
    EXPECT_EQ(sw(row.dragger, "rotatorSwitch")->whichChild.getValue(), 0);
    EXPECT_EQ(sw(row.dragger, "feedbackSwitch")->whichChild.getValue(), 0);
    const std::string p = row.prefix;
    EXPECT_EQ(sw(row.dragger, "rotatorSwitch")->getChild(0)->getName(), SbName((p + "Rotator").c_str()));
    EXPECT_EQ(sw(row.dragger, "rotatorSwitch")->getChild(1)->getName(), SbName((p + "RotatorActive").c_str()));
    EXPECT_EQ(sw(row.dragger, "feedbackSwitch")->getChild(1)->getName(), SbName((p + "FeedbackActive").c_str()));
  }
}

TEST_F(RotateScene, TheRotationFieldTurnsTheMotionMatrixOnce) {
  SoRotateCylindricalDragger *d = add<SoRotateCylindricalDragger>();
  SbMatrix t;
  t.setTranslate(SbVec3f(1, 2, 3));
  d->setMotionMatrix(t);
  // Cleared after the matrix is set, so that only the field assignments below are counted.
  valueChanged = 0;
  const SbRotation quarterY(SbVec3f(0, 1, 0), static_cast<float>(M_PI / 2));
  d->rotation = quarterY;
  EXPECT_EQ(valueChanged, 1);
  SbVec3f x;
  d->getMotionMatrix().multDirMatrix(SbVec3f(1, 0, 0), x);
  // A quarter turn about Y takes +X to -Z; multDirMatrix leaves the translation out of the result.
  EXPECT_NEAR(x[2], -1.0f, 1e-5f);
  EXPECT_NEAR(d->getMotionMatrix()[3][1], 2.0f, 1e-5f);  // translation kept
  // Setting an equal rotation must not report a change again, so the count stays at 1.
  d->rotation = quarterY;
  EXPECT_EQ(valueChanged, 1);
}

// At 25 pixels per unit around (50, 50), the press is one unit along +X. Ending at (50, 75), on
// +Y, is a turn of +90 degrees, so z = sin 45 = 0.7071; (50, 25) gives -90 degrees.
TEST_F(RotateScene, TheDiscTurnsAboutZTowardsTheLocater) {
  struct Case {
    short x, y;
    float qz;
  } cases[] = {{50, 75, 0.707107f}, {50, 25, -0.707107f}};
  for (const Case &c : cases) {
    // A new disc for each case starts from the identity rotation, so the turns do not add up.
    SoRotateDiscDragger *d = add<SoRotateDiscDragger>();
    ASSERT_TRUE(button1(SoButtonEvent::DOWN, 75, 50));
    EXPECT_EQ(sw(d, "rotatorSwitch")->whichChild.getValue(), 1);
    move(c.x, c.y);
    expectRotation(d->rotation.getValue(), 0, 0, c.qz, 0.707107f);
    button1(SoButtonEvent::UP, c.x, c.y);
    EXPECT_EQ(sw(d, "rotatorSwitch")->whichChild.getValue(), 0);
    // Taken out so that the next case's press cannot land on this disc.
    root->removeChild(d);
  }
}

TEST_F(RotateScene, AStepThroughTheDiscAxisLeavesTheMatrixAlone) {
  SoRotateDiscDragger *d = add<SoRotateDiscDragger>();
  ASSERT_TRUE(button1(SoButtonEvent::DOWN, 75, 50));
  move(50, 75);
  // Copied after a quarter turn, so a matrix reset to identity over the axis would fail the
  // comparison too.
  const SbMatrix before = d->getMotionMatrix();
  move(50, 50);  // over the axis: no direction to turn to
  EXPECT_EQ(d->getMotionMatrix(), before);
  // Scaling a zero-length direction to unit length would leave NaN here.
  for (int i = 0; i < 4; i++) EXPECT_TRUE(std::isfinite(d->rotation.getValue().getValue()[i]));
}

TEST_F(RotateScene, TheCylinderTurnsAboutYAndCarriesTheGrabPoint) {
  SoRotateCylindricalDragger *d = add<SoRotateCylindricalDragger>();
  ASSERT_TRUE(button1(SoButtonEvent::DOWN, 62, 55));
  // The starting point moved onto the projector's cylinder about Y.
  const SbVec3f start = d->getWorldStartingPoint();
  // Distance from the Y axis only; the height of the grab point plays no part.
  const float radius = std::sqrt(start[0] * start[0] + start[2] * start[2]);
  EXPECT_NEAR(radius, 1.571f, 1e-3f);
  move(40, 55);
  const SbRotation r = d->rotation.getValue();
  SbVec3f axis;
  float angle;
  r.getValue(axis, angle);
  // The axis may come out as +Y or -Y, depending on the sign given to the angle.
  EXPECT_NEAR(std::fabs(axis[1]), 1.0f, 1e-4f);
  // The grab point turns to where the locater now is on the cylinder.
  SbVec3f turned;
  r.multVec(start, turned);
  // Pixel 40 is 10 pixels left of the centre, and 10 / 25 = 0.4 units. The height is unchanged
  // because the turn is about Y.
  EXPECT_NEAR(turned[0], -0.4f, 2e-3f);
  EXPECT_NEAR(turned[1], start[1], 1e-4f);
}

TEST_F(RotateScene, TheSphereRollsWithTheLocater) {
  SoRotateSphericalDragger *d = add<SoRotateSphericalDragger>();
  ASSERT_TRUE(button1(SoButtonEvent::DOWN, 50, 50));
  move(60, 50);
  SbVec3f axis;
  float angle;
  d->rotation.getValue().getValue(axis, angle);
  EXPECT_GT(angle, 0.1f);
  EXPECT_NEAR(std::fabs(axis[1]), 1.0f, 1e-3f);  // a move right turns about Y
  // Around a closed loop and back: a net rotation remains (rolling).
  move(60, 60);
  // Together with the moves around it this closes a 10 pixel square. Turns taken step by step do
  // not cancel there, while a turn measured from the press point alone would end at identity.
  move(50, 60);
  move(50, 50);
  d->rotation.getValue().getValue(axis, angle);
  EXPECT_GT(angle, 1e-3f);
  // What remains is mostly a twist about the viewing axis, in either direction.
  EXPECT_NEAR(std::fabs(axis[2]), 1.0f, 0.2f);
}

TEST_F(RotateScene, SetProjectorOwnsReplacesAndKeepsTheHeldOne) {
  SoRotateSphericalDragger *d = add<SoRotateSphericalDragger>();
  const SbSphereSectionProjector *def = dynamic_cast<const SbSphereSectionProjector *>(d->getProjector());
  ASSERT_NE(def, nullptr);
  EXPECT_FLOAT_EQ(def->getRadialFactor(), 0.85f);
  SbSphereSectionProjector *mine = new SbSphereSectionProjector(0.5f, TRUE);
  // Differs from the default 0.85, so the later checks can tell this projector from a default one.
  mine->setRadialFactor(1.0f);
  d->setProjector(mine);
  EXPECT_EQ(d->getProjector(), mine);
  d->setProjector(mine);  // the one it holds: kept, not freed
  EXPECT_EQ(d->getProjector(), mine);
  // Reads through the pointer after the second call, so it relies on the projector still being
  // alive.
  EXPECT_FLOAT_EQ(mine->getRadialFactor(), 1.0f);

  // A copy owns a copy of the projector.
  SoRotateSphericalDragger *c = static_cast<SoRotateSphericalDragger *>(d->copy());
  // Held by a reference so that the unref below lets the copy go.
  c->ref();
  ASSERT_NE(c->getProjector(), nullptr);
  EXPECT_NE(c->getProjector(), mine);
  EXPECT_FLOAT_EQ(static_cast<const SbSphereSectionProjector *>(c->getProjector())->getTolerance(), 0.5f);
  c->unref();
  // Still readable once the copy is released, as the two do not share a projector.
  EXPECT_FLOAT_EQ(mine->getTolerance(), 0.5f);

  // The dragger owned the old projector, so mine must not be used from here on.
  d->setProjector(nullptr);  // back to a fresh default
  const SbSphereSectionProjector *fresh = dynamic_cast<const SbSphereSectionProjector *>(d->getProjector());
  ASSERT_NE(fresh, nullptr);
  EXPECT_FLOAT_EQ(fresh->getRadialFactor(), 0.85f);

  SoRotateCylindricalDragger *cyl = add<SoRotateCylindricalDragger>();
  EXPECT_NE(dynamic_cast<const SbCylinderPlaneProjector *>(cyl->getProjector()), nullptr);
  // Handed over without keeping a pointer, since the dragger takes ownership; the FALSE is read
  // back below.
  cyl->setProjector(new SbCylinderPlaneProjector(0.5f, FALSE));
  EXPECT_FALSE(cyl->getProjector()->isOrientToEye());
}

}  // namespace

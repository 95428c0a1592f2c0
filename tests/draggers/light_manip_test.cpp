// Light manipulators: a light node carrying its light dragger as a
// hidden child; dragger and fields kept in step both ways, the light's
// colour shown on the dragger, and the manipulator put in the place of a
// light and taken out again.
#include <gtest/gtest.h>

#include <string>

#include "SbRotation.h"
#include "SoChildList.h"
#include "SoDirectionalLight.h"
#include "SoDragger.h"
#include "SoDirectionalLightManip.h"
#include "SoFieldSensor.h"
#include "SoGetMatrixAction.h"
#include "SoGroup.h"
#include "SoDB.h"
#include "SoInput.h"
#include "SoInteraction.h"
#include "SoMaterial.h"
#include "SoNodeSensor.h"
#include "SoPath.h"
#include "SoSeparator.h"
#include "SoPointLight.h"
#include "SoPointLightManip.h"
#include "SoSFFloat.h"
#include "SoSFVec3f.h"
#include "SoSpotLight.h"
#include "SoSpotLightManip.h"

namespace {

// These tests need no viewport or events: they set fields on the manipulator or a matrix on its
// dragger and look at the other side. Each test refs its manipulator and unrefs it at the end, as
// a new Inventor node starts with no reference.
class LightManipTest : public ::testing::Test {
 protected:
  void SetUp() override { SoInteraction::init(); }
  static void expectNear(const SbVec3f &a, const SbVec3f &b, float eps = 1e-4f) {
    for (int k = 0; k < 3; k++) EXPECT_NEAR(a[k], b[k], eps) << k << ": " << a[k] << " vs " << b[k];
  }
  // Returns null if the dragger has no material, since FALSE asks for the part without making it.
  static SoMaterial *material(SoDragger *d) { return static_cast<SoMaterial *>(d->getPart("material", FALSE)); }
  // A light at rest shines along -z, so this sends that direction through the motion matrix.
  // multDirMatrix ignores the translation, and normalizing removes any scale, which leaves only
  // the turn.
  static SbVec3f aimOf(SoDragger *d) {
    SbVec3f dir;
    d->getMotionMatrix().multDirMatrix(SbVec3f(0, 0, -1), dir);
    dir.normalize();
    return dir;
  }
  // The translation is the fourth row, as Inventor matrices multiply row vectors.
  static SbVec3f translationOf(const SbMatrix &m) { return SbVec3f(m[3][0], m[3][1], m[3][2]); }
};

// Counts the reports of a node (the dragger, whatever changes in it).
struct NodeWatch {
  // The callback gets the address of count, so count is declared before sensor and outlives it on
  // destruction. Priority 0 makes reports arrive at once, so count can be read straight after a
  // change.
  explicit NodeWatch(SoNode *n) : sensor([](void *c, SoSensor *) { ++*static_cast<int *>(c); }, &count) {
    sensor.setPriority(0);
    sensor.attach(n);
  }
  int count = 0;
  SoNodeSensor sensor;
};

TEST_F(LightManipTest, RegisteredUnderTheirLights) {
  const struct {
    const char *name, *parent;
    SoType type;
  } kinds[] = {{"PointLightManip", "PointLight", SoPointLightManip::getClassTypeId()},
               {"DirectionalLightManip", "DirectionalLight", SoDirectionalLightManip::getClassTypeId()},
               {"SpotLightManip", "SpotLight", SoSpotLightManip::getClassTypeId()}};
  for (const auto &k : kinds) {
    EXPECT_EQ(SoType::fromName(k.name), k.type) << k.name;
    // The parent type matters because a manipulator must be usable wherever its plain light is.
    EXPECT_EQ(k.type.getParent(), SoType::fromName(k.parent)) << k.name;
  }
  // Each makes its dragger.
  const struct {
    SoType manip;
    const char *dragger;
  } draggers[] = {{SoPointLightManip::getClassTypeId(), "PointLightDragger"},
                  {SoDirectionalLightManip::getClassTypeId(), "DirectionalLightDragger"},
                  {SoSpotLightManip::getClassTypeId(), "SpotLightDragger"}};
  for (const auto &d : draggers) {
    // Instances are made through the type system, as the file reader does it, so this also covers
    // the registered creation method.
    SoNode *m = static_cast<SoNode *>(d.manip.createInstance());
    m->ref();
    // The length is asserted before child 0 is read. Exactly one child means the dragger and
    // nothing beside it.
    ASSERT_EQ(m->getChildren()->getLength(), 1) << d.dragger;
    EXPECT_EQ((*m->getChildren())[0]->getTypeId(), SoType::fromName(d.dragger));
    m->unref();
  }
}

TEST_F(LightManipTest, DirectionalColourShowsOnTheDraggerAndLeavesItsMatrix) {
  SoDirectionalLightManip *m = new SoDirectionalLightManip;
  m->ref();
  SoDragger *d = m->getDragger();
  ASSERT_NE(d, nullptr);
  const SbMatrix before = d->getMotionMatrix();
  m->color.setValue(1, 0.5f, 0);
  ASSERT_NE(material(d), nullptr);
  // The dragger shows the light's colour at half strength: (1, 0.5, 0) becomes (0.5, 0.25, 0), in
  // both the diffuse and the emissive colour.
  EXPECT_EQ(material(d)->diffuseColor[0], SbColor(0.5f, 0.25f, 0));
  EXPECT_EQ(material(d)->emissiveColor[0], SbColor(0.5f, 0.25f, 0));
  EXPECT_EQ(d->getMotionMatrix(), before);
  m->unref();
}

TEST_F(LightManipTest, DirectionalDirectionTurnsTheDraggerAndTheDraggerAimsTheLight) {
  SoDirectionalLightManip *m = new SoDirectionalLightManip;
  m->ref();
  SoDragger *d = m->getDragger();
  m->color.setValue(1, 0, 0);
  // Kept as a copy, so that it still holds the old colour when the direction change is checked
  // against it.
  const SbColor shown = material(d)->diffuseColor[0];
  m->direction.setValue(1, 0, 0);
  expectNear(aimOf(d), SbVec3f(1, 0, 0));
  EXPECT_EQ(material(d)->diffuseColor[0], shown);
  SoSFVec3f *t = static_cast<SoSFVec3f *>(d->getField("translation"));
  ASSERT_NE(t, nullptr);
  // A directional light has no location, so no fixed position is expected. The test only asks that
  // the dragger's translation field and its matrix agree after the turn.
  expectNear(translationOf(d->getMotionMatrix()), t->getValue());
  // The dragger turned the other way aims the light.
  SbMatrix turn;
  // This rotation takes the first vector onto the second, so the resting aim -z becomes +y.
  turn.setRotate(SbRotation(SbVec3f(0, 0, -1), SbVec3f(0, 1, 0)));
  // Setting the motion matrix stands in for a mouse drag: it changes the dragger, and the light's
  // direction must follow.
  d->setMotionMatrix(turn);
  expectNear(m->direction.getValue(), SbVec3f(0, 1, 0));
  m->unref();
}

TEST_F(LightManipTest, PointLocationMovesOnlyTheDraggersTranslation) {
  SoPointLightManip *m = new SoPointLightManip;
  m->ref();
  SoDragger *d = m->getDragger();
  SbMatrix scaled;
  // The dragger gets a scale of 2 first. If a new location rebuilt the whole matrix, the diagonal
  // would fall back to 1; it must replace only the translation.
  scaled.setScale(SbVec3f(2, 2, 2));
  d->setMotionMatrix(scaled);
  m->location.setValue(1, 2, 3);
  const SbMatrix &now = d->getMotionMatrix();
  expectNear(translationOf(now), SbVec3f(1, 2, 3));
  EXPECT_EQ(now[0][0], 2.0f);
  EXPECT_EQ(now[1][1], 2.0f);
  // A drag writes the location and nothing else.
  int colorChanges = 0;
  // The sensor counts notifications instead of comparing values, so it can also show a write that
  // puts the same colour back.
  SoFieldSensor colorWatch([](void *c, SoSensor *) { ++*static_cast<int *>(c); }, &colorChanges);
  colorWatch.setPriority(0);
  colorWatch.attach(&m->color);
  SbMatrix moved;
  // setTranslate replaces the whole matrix, so the scale of 2 is gone here and only the
  // translation is left to reach the light.
  moved.setTranslate(SbVec3f(-1, 0, 4));
  d->setMotionMatrix(moved);
  EXPECT_EQ(m->location.getValue(), SbVec3f(-1, 0, 4));
  EXPECT_EQ(colorChanges, 0);
  m->unref();
}

TEST_F(LightManipTest, SpotCutOffAngleSetsTheBeamAngleOnly) {
  SoSpotLightManip *m = new SoSpotLightManip;
  m->ref();
  SoDragger *d = m->getDragger();
  SoSFFloat *angle = static_cast<SoSFFloat *>(d->getField("angle"));
  ASSERT_NE(angle, nullptr);
  // The matrix and the colour are recorded before the angle changes, to show that the angle
  // reaches its own field and nothing else on the dragger.
  const SbMatrix before = d->getMotionMatrix();
  const SbColor shown = material(d)->diffuseColor[0];
  m->cutOffAngle = 0.5f;
  EXPECT_FLOAT_EQ(angle->getValue(), 0.5f);
  EXPECT_EQ(d->getMotionMatrix(), before);
  EXPECT_EQ(material(d)->diffuseColor[0], shown);

  // The drop-off rate (and on, intensity) touch nothing of the dragger.
  NodeWatch watch(d);
  m->dropOffRate = 0.3f;
  m->on = FALSE;
  m->intensity = 0.2f;
  EXPECT_EQ(watch.count, 0);

  // A new location moves the dragger, and the cut-off angle stays.
  m->location.setValue(0, 3, 0);
  expectNear(translationOf(d->getMotionMatrix()), SbVec3f(0, 3, 0));
  // Both ends are checked: moving the dragger must neither reset its angle nor write another
  // cut-off angle back to the light.
  EXPECT_FLOAT_EQ(m->cutOffAngle.getValue(), 0.5f);
  EXPECT_FLOAT_EQ(angle->getValue(), 0.5f);
  m->unref();
}

TEST_F(LightManipTest, ReplaceNodeTakesTheLightsValuesAndReplaceManipGivesThemBack) {
  SoGroup *group = new SoGroup;
  group->ref();
  SoSpotLight *light = new SoSpotLight;
  light->location.setValue(1, 1, 1);
  light->direction.setValue(0, -1, 0);
  light->cutOffAngle = 0.3f;
  light->color.setValue(0, 0, 1);
  group->addChild(light);
  SoPath *path = new SoPath(group);
  path->ref();
  // Appends child 0 of the path's tail, so the path runs from the group to the light. Both
  // replacements act on the node at that tail.
  path->append(0);
  SoSpotLightManip *m = new SoSpotLightManip;
  // The test's own reference keeps the manipulator alive until it has been checked; after the
  // unref below, its place in the group keeps it.
  m->ref();
  EXPECT_TRUE(m->replaceNode(path));
  EXPECT_EQ(group->getChild(0), m);
  SoDragger *d = m->getDragger();
  expectNear(translationOf(d->getMotionMatrix()), SbVec3f(1, 1, 1));
  expectNear(aimOf(d), SbVec3f(0, -1, 0));
  EXPECT_FLOAT_EQ(static_cast<SoSFFloat *>(d->getField("angle"))->getValue(), 0.3f);
  EXPECT_EQ(material(d)->emissiveColor[0], SbColor(0, 0, 0.5f));
  EXPECT_FLOAT_EQ(m->cutOffAngle.getValue(), 0.3f);
  m->unref();

  // The same path is used again, as its tail is now the manipulator. With null for the new node,
  // replaceManip puts in a plain spot light of its own making.
  EXPECT_TRUE(static_cast<SoSpotLightManip *>(group->getChild(0))->replaceManip(path, nullptr));
  // The type is compared exactly, because the manipulator's type derives from SpotLight and an
  // isOfType check would pass even if it were still there.
  ASSERT_EQ(group->getChild(0)->getTypeId(), SoSpotLight::getClassTypeId());
  SoSpotLight *back = static_cast<SoSpotLight *>(group->getChild(0));
  expectNear(back->location.getValue(), SbVec3f(1, 1, 1));
  EXPECT_FLOAT_EQ(back->cutOffAngle.getValue(), 0.3f);

  // Not a spot light at the tail: refused.
  SoDirectionalLightManip *wrong = new SoDirectionalLightManip;
  wrong->ref();
  // The path now ends in a spot light, which a directional manipulator does not accept. The call
  // returns FALSE and leaves the group's child as it was.
  EXPECT_FALSE(wrong->replaceNode(path));
  EXPECT_EQ(group->getChild(0), back);
  wrong->unref();
  path->unref();
  group->unref();
}

TEST_F(LightManipTest, ALightManipulatorAddsNoMatrix) {
  SoPointLightManip *m = new SoPointLightManip;
  m->ref();
  m->location.setValue(4, 4, 4);
  SoGetMatrixAction ma(SbViewportRegion(100, 100));
  ma.apply(m);
  // The location moves only the dragger. If the manipulator added to the matrix, whatever follows
  // the light in a scene would move with it.
  EXPECT_EQ(ma.getMatrix(), SbMatrix::identity());
  m->unref();
}

TEST_F(LightManipTest, ACopyAndAReadManipulatorHaveTheirOwnDraggerAtTheLight) {
  SoSpotLightManip *m = new SoSpotLightManip;
  m->ref();
  m->location.setValue(0, 0, 2);
  m->cutOffAngle = 0.4f;
  SoSpotLightManip *twin = static_cast<SoSpotLightManip *>(m->copy());
  twin->ref();
  ASSERT_NE(twin->getDragger(), nullptr);
  EXPECT_NE(twin->getDragger(), m->getDragger());
  // One child shows that the copy did not end up with a second dragger beside its own.
  EXPECT_EQ(twin->getChildren()->getLength(), 1);
  // The twin's dragger must stand where the copied fields put it, not at the resting place of a
  // new one.
  expectNear(translationOf(twin->getDragger()->getMotionMatrix()), SbVec3f(0, 0, 2));
  EXPECT_FLOAT_EQ(static_cast<SoSFFloat *>(twin->getDragger()->getField("angle"))->getValue(), 0.4f);
  twin->unref();
  m->unref();

  const std::string text = "#VRML V1.0 ascii\nSeparator { PointLightManip { location 1 2 3 color 0 1 0 } }\n";
  SoInput in;
  in.setBuffer(text.data(), text.size());
  SoSeparator *read = SoDB::readAll(&in);
  ASSERT_NE(read, nullptr);
  // readAll returns a node without a reference, so the test takes one before using it.
  read->ref();
  ASSERT_EQ(read->getChild(0)->getTypeId(), SoPointLightManip::getClassTypeId());
  SoPointLightManip *p = static_cast<SoPointLightManip *>(read->getChild(0));
  ASSERT_NE(p->getDragger(), nullptr);
  expectNear(translationOf(p->getDragger()->getMotionMatrix()), SbVec3f(1, 2, 3));
  // Half of the green read from the text, so colours set by reading reach the dragger just as
  // assigned ones do.
  EXPECT_EQ(material(p->getDragger())->diffuseColor[0], SbColor(0, 0.5f, 0));
  read->unref();
}

}  // namespace

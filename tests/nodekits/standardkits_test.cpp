// The standard kits: their default parts, part order, reading and
// writing, the separator kit's forwarded fields, the scene kit's camera
// choice, registration and pick details.
#include <gtest/gtest.h>

#include <string>

#include "SoAppearanceKit.h"
#include "SoCameraKit.h"
#include "SoCube.h"
#include "SoDirectionalLight.h"
#include "SoLightKit.h"
#include "SoNodeKitDetail.h"
#include "SoPerspectiveCamera.h"
#include "SoPickedPoint.h"
#include "SoRayPickAction.h"
#include "SoSceneKit.h"
#include "SoSeparator.h"
#include "SoShapeKit.h"
#include "SoSwitch.h"
#include "SoUpgrader.h"
#include "SoWrapperKit.h"
#include "kit_fixture.h"

namespace {

// Adds two helpers to KitFixture: an unchecked cast to SoGroup and a listing of the parts a kit
// holds, which the tests compare with plain strings.
class StandardKitTest : public KitFixture {
 protected:
  // The cast is not checked, so pass only nodes known to be groups, such as a kit's top separator.
  static SoGroup *group(SoNode *n) { return static_cast<SoGroup *>(n); }
  // The names of the parts whose fields hold a node.
  static std::string heldParts(SoBaseKit *kit) {
    // Each name is followed by one blank, so an expected list ends in a blank too, and a kit that
    // holds nothing gives the empty string.
    std::string names;
    const SoNodekitCatalog *cat = kit->getNodekitCatalog();
    // Entry 0 stands for the kit class itself and has no part field, so the walk starts at 1.
    // Names come out in catalog order, which the expected strings must follow.
    for (int i = 1; i < cat->getNumEntries(); i++) {
      SoSFNode *f = static_cast<SoSFNode *>(kit->getField(cat->getName(i)));
      if (f != nullptr && f->getValue() != nullptr) names += std::string(cat->getName(i).getString()) + " ";
    }
    return names;
  }
};

// The fields are read directly; getPart with TRUE would make the very parts whose presence is
// being checked.
TEST_F(StandardKitTest, NewKitsHoldTheirDefaultParts) {
  struct Case {
    SoBaseKit *kit;
    const char *parts;
  };
  // The checks below pick rows 0, 4 and 5 by number and cast them, so a new row belongs at the
  // end.
  const Case cases[] = {
      {keep(new SoShapeKit), "topSeparator shapeSeparator shape "},
      {keep(new SoSeparatorKit), ""},
      {keep(new SoWrapperKit), ""},
      {keep(new SoAppearanceKit), ""},
      {keep(new SoCameraKit), "transformGroup camera "},
      {keep(new SoLightKit), "transformGroup light "},
      {keep(new SoSceneKit), "topSeparator cameraList "},
  };
  // EXPECT lets the remaining rows run after a mismatch, and the type name tells which kit
  // differed.
  for (const Case &c : cases) EXPECT_EQ(heldParts(c.kit), c.parts) << c.kit->getTypeId().getName().getString();
  EXPECT_TRUE(static_cast<SoShapeKit *>(cases[0].kit)->shape.getValue()->isOfType(SoCube::getClassTypeId()));
  EXPECT_TRUE(
      static_cast<SoCameraKit *>(cases[4].kit)->camera.getValue()->isOfType(SoPerspectiveCamera::getClassTypeId()));
  EXPECT_TRUE(
      static_cast<SoLightKit *>(cases[5].kit)->light.getValue()->isOfType(SoDirectionalLight::getClassTypeId()));
  // Inherited parts keep their numbers; part 0 is the class's own type.
  const SoNodekitCatalog *shapeCat = SoShapeKit::getClassNodekitCatalog();
  const SoNodekitCatalog *sepCat = SoSeparatorKit::getClassNodekitCatalog();
  EXPECT_EQ(shapeCat->getType(0), SoShapeKit::getClassTypeId());
  // Comparing by the same index proves that a shape kit only appends parts to those of its parent.
  // Entry 0 is left out because it differs between the two classes.
  for (int i = 1; i < sepCat->getNumEntries(); i++) EXPECT_EQ(shapeCat->getName(i), sepCat->getName(i));
  // The count includes entry 0, so a shape kit has 23 named parts.
  EXPECT_EQ(shapeCat->getNumEntries(), 24);
}

// Parts are asked for in an order unlike the final one: "localTransform" comes first and
// "transform" last. Plain appending would put "transform" at the end, so finding it at 0 shows
// that the catalog decides the place.
TEST_F(StandardKitTest, ShapeKitPartOrder) {
  SoShapeKit *kit = keep(new SoShapeKit);
  SoNode *local = kit->getPart("localTransform", TRUE);
  SoNode *list = kit->getPart("childList", TRUE);
  SoNode *function = kit->getPart("textureCoordinateFunction", TRUE);
  SoNode *coords = kit->getPart("coordinate3", TRUE);
  SoNode *xf = kit->getPart("transform", TRUE);
  SoGroup *top = group(kit->topSeparator.getValue());
  ASSERT_NE(function, nullptr);
  // findChild gives -1 for a node that is not a child, so each index checks that the part is
  // present as well as where it stands.
  EXPECT_EQ(top->findChild(xf), 0);
  EXPECT_EQ(top->findChild(coords), 1);
  EXPECT_EQ(top->findChild(list), 2);
  EXPECT_EQ(top->findChild(function), 3);
  EXPECT_EQ(top->findChild(local), 4);
  EXPECT_EQ(top->findChild(kit->shapeSeparator.getValue()), 5);
  EXPECT_EQ(function->getTypeId(), SoType::fromName("TextureCoordinateDefault"));
}

TEST_F(StandardKitTest, ShapeKitReadAndWritten) {
  SoShapeKit *plain = static_cast<SoShapeKit *>(read("ShapeKit { }"));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(heldParts(plain), "topSeparator shapeSeparator shape ");
  std::string text = write(plain);
  // The separators need no mention in the text, because reading "ShapeKit { }" above built both of
  // them again.
  EXPECT_EQ(text.find("topSeparator"), std::string::npos) << text;
  EXPECT_EQ(text.find("shapeSeparator"), std::string::npos) << text;

  // A kit read without a "shape" entry gets the default shape, so an emptied shape has to be
  // written as an explicit NULL to stay empty when it is read again.
  SoShapeKit *none = static_cast<SoShapeKit *>(read("ShapeKit { shape NULL }"));
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->shape.getValue(), nullptr);
  std::string noneText = write(none);
  // The tab between field name and value is matched exactly, so this line depends on the writer's
  // layout.
  EXPECT_NE(noneText.find("shape\tNULL"), std::string::npos) << noneText;
  SoShapeKit *again = static_cast<SoShapeKit *>(read(noneText));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->shape.getValue(), nullptr);

  SoShapeKit *sphere = static_cast<SoShapeKit *>(
      read("ShapeKit { appearance AppearanceKit { material Material { diffuseColor 1 0 0 } } shape Sphere { } }"));
  ASSERT_NE(sphere, nullptr);
  EXPECT_EQ(sphere->shape.getValue()->getTypeId(), SoType::fromName("Sphere"));
  // The compound name steps through the appearance kit to its material. FALSE keeps getPart from
  // making a missing one, so the material must come from the file.
  ASSERT_NE(sphere->getPart("appearance.material", FALSE), nullptr);
  std::string sphereText = write(sphere);
  SoNode *back = read(sphereText);
  ASSERT_NE(back, nullptr) << sphereText;
  // Comparing two written texts checks the whole nested kit, without spelling out the format here.
  EXPECT_EQ(write(back), sphereText);
}

TEST_F(StandardKitTest, SeparatorKitFieldsFollowTheTopSeparator) {
  SoSeparatorKit *kit = keep(new SoSeparatorKit);
  EXPECT_EQ(kit->topSeparator.getValue(), nullptr);
  // Set while there is no top separator: the kit has to hold the value and hand it on when the
  // separator is made.
  kit->renderCaching = SoSeparatorKit::OFF;
  // Making "transform" also makes the top separator that holds it.
  ASSERT_NE(kit->getPart("transform", TRUE), nullptr);
  SoSeparator *first = static_cast<SoSeparator *>(kit->topSeparator.getValue());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->renderCaching.getValue(), SoSeparator::OFF);
  kit->pickCulling = SoSeparatorKit::ON;
  EXPECT_EQ(first->pickCulling.getValue(), SoSeparator::ON);

  // The kit drops the old separator below; this reference keeps it alive for the checks that
  // follow.
  keep(first);
  SoSeparator *second = new SoSeparator;
  ASSERT_TRUE(kit->setAnyPart("topSeparator", second, TRUE));
  EXPECT_EQ(kit->topSeparator.getValue(), second);
  kit->renderCaching = SoSeparatorKit::ON;
  EXPECT_EQ(second->renderCaching.getValue(), SoSeparator::ON);
  // ON was set before this separator existed, so the swap must pass on values already held and not
  // just later changes.
  EXPECT_EQ(second->pickCulling.getValue(), SoSeparator::ON);
  EXPECT_EQ(first->renderCaching.getValue(), SoSeparator::OFF) << "the old one keeps its last values";
  // The kit went from OFF to ON after the swap; a connection left in place would have carried that
  // change to the old separator.
  EXPECT_FALSE(first->renderCaching.isConnected());

  // A copy and a read kit follow their own fields.
  SoSeparatorKit *copy = keep(static_cast<SoSeparatorKit *>(kit->copy()));
  copy->renderCulling = SoSeparatorKit::OFF;
  ASSERT_NE(copy->topSeparator.getValue(), nullptr);
  EXPECT_EQ(static_cast<SoSeparator *>(copy->topSeparator.getValue())->renderCulling.getValue(), SoSeparator::OFF);
  // Still AUTO, so the copy's separator is a separate node and the change to the copy did not
  // reach the original kit.
  EXPECT_EQ(second->renderCulling.getValue(), SoSeparator::AUTO);
  SoSeparatorKit *readKit =
      static_cast<SoSeparatorKit *>(read("SeparatorKit { renderCaching OFF transform Transform { } }"));
  // The text never names the top separator; it comes into being for "transform" and must still
  // take up OFF.
  ASSERT_NE(readKit, nullptr);
  ASSERT_NE(readKit->topSeparator.getValue(), nullptr);
  EXPECT_EQ(static_cast<SoSeparator *>(readKit->topSeparator.getValue())->renderCaching.getValue(), SoSeparator::OFF);
}

TEST_F(StandardKitTest, SceneKitCameraChoice) {
  SoSceneKit *scene = keep(new SoSceneKit);
  ASSERT_NE(scene->getPart("cameraList[0]", FALSE), nullptr);
  SoCameraKit *first = static_cast<SoCameraKit *>(scene->getPart("cameraList[0]", FALSE));
  EXPECT_TRUE(first->camera.getValue()->isOfType(SoPerspectiveCamera::getClassTypeId()));
  EXPECT_EQ(scene->getCameraNumber(), 0);
  // The list starts with one camera kit, so index 1 is one past its end and appends; index 2 then
  // does the same.
  ASSERT_TRUE(scene->setPart("cameraList[1]", new SoCameraKit));
  ASSERT_TRUE(scene->setPart("cameraList[2]", new SoCameraKit));
  scene->setCameraNumber(2);
  EXPECT_EQ(scene->getCameraNumber(), 2);
  // With three cameras the valid indices are 0 to 2. A request for 3 is ignored and the choice
  // stays at 2.
  scene->setCameraNumber(3);
  EXPECT_EQ(scene->getCameraNumber(), 2);
  // Unlike 3, the value -1 is accepted although it is no list index.
  scene->setCameraNumber(-1);
  EXPECT_EQ(scene->getCameraNumber(), -1);
  // Index 3 would be a legal append, so only the type of the node can be the reason for the
  // refusal.
  EXPECT_FALSE(scene->setPart("cameraList[3]", new SoCube)) << "camera kits only";
}

TEST_F(StandardKitTest, RegistrationIsIdempotent) {
  // Registering a node class takes the next index, so an unchanged counter shows that the repeated
  // init calls registered nothing.
  int before = SoNode::getNextActionMethodIndex();
  SoNodeKit::init();
  SoNodeKit::init();
  EXPECT_EQ(SoNode::getNextActionMethodIndex(), before);
  const char *names[] = {"BaseKit",  "NodeKitListPart", "AppearanceKit", "SeparatorKit", "WrapperKit",
                         "ShapeKit", "LightKit",        "CameraKit",     "SceneKit"};
  for (const char *n : names) {
    SoType t = SoType::fromName(n);
    EXPECT_FALSE(t.isBad()) << n;
    // The name with and without the "So" prefix must lead to the same type.
    EXPECT_EQ(SoType::fromName((std::string("So") + n).c_str()), t) << n;
    EXPECT_TRUE(t.canCreateInstance()) << n;
  }
  EXPECT_EQ(SoType::fromName("ShapeKit").getParent(), SoSeparatorKit::getClassTypeId());
  EXPECT_EQ(SoType::fromName("WrapperKit").getParent(), SoSeparatorKit::getClassTypeId());
  EXPECT_EQ(SoUpgrader::getUpgrader("DrawStyle", 2.0f), nullptr);
  // The version-1 kits are internal types, unseen by name, each with its
  // upgrader.
  EXPECT_TRUE(SoType::fromName("V1ShapeKit").isBad());
  SoUpgrader *u = SoUpgrader::getUpgrader("ShapeKit", 1.0f);
  ASSERT_NE(u, nullptr);
  // Holds the upgrader while its type is read; the unref below lets it go.
  u->ref();
  EXPECT_EQ(u->getTypeId().getName(), SbName("V1ShapeKit"));
  u->unref();
  // The version is part of the lookup: the same name has an upgrader at 1.0 and none at 2.0.
  EXPECT_EQ(SoUpgrader::getUpgrader("ShapeKit", 2.0f), nullptr);
  u = SoUpgrader::getUpgrader("AppearanceKit", 1.0f);
  ASSERT_NE(u, nullptr);
  u->ref();
  EXPECT_EQ(u->getTypeId().getName(), SbName("V1AppearanceKit"));
  u->unref();
  EXPECT_EQ(SoUpgrader::getUpgrader("AppearanceKit", 2.0f), nullptr);
}

TEST_F(StandardKitTest, RayPickThroughAShapeKitNamesTheShape) {
  SoSeparator *root = keep(new SoSeparator);
  SoShapeKit *kit = new SoShapeKit;
  root->addChild(kit);
  SoRayPickAction rp(SbViewportRegion(100, 100));
  // The kit's default cube lies round the origin, so a ray from z = 10 straight down the z axis
  // meets it.
  rp.setRay(SbVec3f(0, 0, 10), SbVec3f(0, 0, -1));
  rp.apply(root);
  SoPickedPoint *pp = rp.getPickedPoint(0);
  ASSERT_NE(pp, nullptr);
  // Details are stored per node on the path; asking for the kit's gives the part information, not
  // the cube's own face detail.
  const SoDetail *d = pp->getDetail(kit);
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(d->isOfType(SoNodeKitDetail::getClassTypeId()));
  const SoNodeKitDetail *kd = static_cast<const SoNodeKitDetail *>(d);
  EXPECT_EQ(kd->getNodeKit(), kit);
  EXPECT_EQ(kd->getPart(), kit->shape.getValue());
  EXPECT_EQ(kd->getPartName(), SbName("shape"));
}

}  // namespace

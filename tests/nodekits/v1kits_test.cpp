// Version-1 files: old node kits read into current kits, their parts
// moved by name.
#include <gtest/gtest.h>

#include <string>

#include "SoAppearanceKit.h"
#include "SoBaseList.h"
#include "SoCone.h"
#include "SoCube.h"
#include "SoDebugError.h"
#include "SoDirectionalLight.h"
#include "SoIndexedFaceSet.h"
#include "SoMaterial.h"
#include "SoLightKit.h"
#include "SoSceneKit.h"
#include "SoSwitch.h"
#include "SoSpotLight.h"
#include "SoNodeKitListPart.h"
#include "SoSeparatorKit.h"
#include "SoShapeKit.h"
#include "SoSphere.h"
#include "SoTexture2.h"
#include "SoTexture2Transform.h"
#include "SoTransform.h"
#include "SoUpgrader.h"
#include "SoV1AppearanceKit.h"
#include "SoV1ConeKit.h"
#include "SoV1NodekitCatalog.h"
#include "SoV1ShapeKit.h"
#include "kit_fixture.h"

namespace {

// Reads short version-1 texts and hands back the upgraded kit. Tests chain readOne and as, both of
// which give null on a mismatch, so one null check covers a failed read, a wrong node count and a
// wrong type.
class V1KitTest : public KitFixture {
 protected:
  // The only node of a version-1 file.
  SoNode *readOne(const std::string &body) {
    SoSeparator *root = readFile("#Tessarin V1.0 ascii", body);
    // A failed read and any count other than one both give null, so a caller cannot mistake the
    // first of several nodes for the whole file.
    if (root == nullptr || root->getNumChildren() != 1) return nullptr;
    return root->getChild(0);
  }
  template <class T>
  T *as(SoNode *n) {
    // Compares exact types and not isOfType: SoShapeKit derives from SoSeparatorKit, and a looser
    // test would let one pass for the other.
    if (n == nullptr || n->getTypeId() != T::getClassTypeId()) return nullptr;
    return static_cast<T *>(n);
  }
  // An old cone kit with the given part list over a label and a top
  // separator holding a transform and a cone of height 5.
  static std::string coneKit(const std::string &pairs) {
    // className lists four classes and customData holds four strings, with the pairs in the first.
    // A child number counts within the parent part: the label and the separator are children 0 and
    // 1 of the kit, the transform and the cone children 0 and 1 of the separator.
    return "ConeKit { className [ \"BaseKit\", \"GroupKit\", \"ShapeKit\", \"ConeKit\" ]\n"
           "  customData [ \"partName/childNum pairs [ " +
           pairs +
           " ]\", \"\", \"\", \"\" ]\n"
           "  Label { label \"old cone\" }\n"
           "  Separator { Transform { translation 1 2 3 } Cone { height 5 } }\n}\n";
  }
};

TEST_F(V1KitTest, ConeKitPartsMoveByNameIntoShapeKit) {
  // "label 0" and "topSeparator 1" pick children of the kit; "transform 0" and "shape 1" pick
  // children of that separator.
  auto *kit = as<SoShapeKit>(readOne(coneKit("label 0 topSeparator 1 transform 0 shape 1")));
  ASSERT_NE(kit, nullptr);
  auto *cone = as<SoCone>(kit->getPart("shape", FALSE));
  ASSERT_NE(cone, nullptr);
  // A new cone has height 2, so 5 proves that the file's own cone was moved.
  EXPECT_FLOAT_EQ(cone->height.getValue(), 5.0f);
  auto *xf = as<SoTransform>(kit->getPart("transform", FALSE));
  ASSERT_NE(xf, nullptr);
  EXPECT_EQ(xf->translation.getValue(), SbVec3f(1, 2, 3));
  // The label gives the new kit its name (blanks repaired).
  EXPECT_STREQ(kit->getName().getString(), "old_cone");
}

// Without customData no child can be matched to a part, so the old kit's default parts are what
// moves over.
TEST_F(V1KitTest, DefaultPartsServeWhenThereIsNoPartList) {
  auto *kit = as<SoShapeKit>(readOne("ConeKit { className [ \"ConeKit\" ] }"));
  ASSERT_NE(kit, nullptr);
  auto *cone = as<SoCone>(kit->getPart("shape", FALSE));
  ASSERT_NE(cone, nullptr);
  // The default cone's height. The type matters too: a new shape kit by itself would hold a cube.
  EXPECT_FLOAT_EQ(cone->height.getValue(), 2.0f);
  // className is given here as a single value without brackets, the short form for a field of many
  // values.
  auto *sphereKit = as<SoShapeKit>(readOne("SphereKit { className \"SphereKit\" }"));
  ASSERT_NE(sphereKit, nullptr);
  EXPECT_EQ(sphereKit->getPart("shape", FALSE)->getTypeId(), SoSphere::getClassTypeId());
}

// Pairs that do not fit are ignored one by one; a child number too large
// for an int never wraps round to a real child.
TEST_F(V1KitTest, BadPairsAreIgnored) {
  // In these texts the cone is child 1 of the separator. 4294967297 is 2 to the 32nd plus 1 and
  // would become 1, the cone, if cut to 32 bits. "shape 2" is one past the last child, and "shape
  // 0" names the transform, which is no shape, so the later "shape 1" still counts.
  struct Case {
    const char *pairs;
    bool coneMoved;
  } cases[] = {
      {"topSeparator 1 shape 1", true},
      {"topSeparator 1 shape 4294967297", false},
      {"topSeparator 1 shape 99999999999999999999999", false},
      {"topSeparator 1 shape -1", false},
      {"topSeparator 1 shape x", false},
      {"topSeparator 1 shape 2", false},
      {"shape 1 topSeparator 1", false},         // parent named too late
      {"topSeparator 1 shape 0 shape 1", true},  // mistyped first pair
      {"topSeparator 1 nosuchpart 0 shape 1", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.pairs);
    auto *kit = as<SoShapeKit>(readOne(coneKit(c.pairs)));
    // Even when the cone stays behind, a bad pair must not cost the kit itself.
    ASSERT_NE(kit, nullptr);
    SoNode *shape = kit->getPart("shape", FALSE);
    // A default cone has height 2, so both type and height are needed to tell the file's cone from
    // one made as a default.
    const bool moved = shape != nullptr && shape->isOfType(SoCone::getClassTypeId()) &&
                       static_cast<SoCone *>(shape)->height.getValue() == 5.0f;
    EXPECT_EQ(moved, c.coneMoved);
  }
}

TEST_F(V1KitTest, OldListItemsMoveIntoTheNewListPart) {
  // "topSeparator 0" is the outer separator and "childList 0" the one inside it, whose two old
  // kits are the list items.
  auto *kit = as<SoSeparatorKit>(readOne(
      "DEF outer GroupKit { className [ \"BaseKit\", \"GroupKit\" ]\n"
      "  customData [ \"partName/childNum pairs [ topSeparator 0 childList 0 ]\", \"\" ]\n"
      "  Separator { Separator { CubeKit { className \"CubeKit\" } SphereKit { className \"SphereKit\" } } }\n}\n"));
  ASSERT_NE(kit, nullptr);
  // There is no label here, so the name comes from DEF.
  EXPECT_STREQ(kit->getName().getString(), "outer");
  auto *list = static_cast<SoNodeKitListPart *>(kit->getPart("childList", FALSE));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->getNumChildren(), 2);
  // The items were old kits themselves and must already be shape kits when they enter the new
  // list.
  EXPECT_EQ(static_cast<SoShapeKit *>(list->getChild(0))->getPart("shape", FALSE)->getTypeId(),
            SoCube::getClassTypeId());
  EXPECT_EQ(static_cast<SoShapeKit *>(list->getChild(1))->getPart("shape", FALSE)->getTypeId(),
            SoSphere::getClassTypeId());
}

TEST_F(V1KitTest, CatalogOfTheOldShapeKits) {
  SoUpgrader *u = SoUpgrader::getUpgrader("ConeKit", 1.0f);  // builds the catalogs
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->getTypeId(), SoV1ConeKit::getClassTypeId());
  // The upgrader was needed only for its type and to get the catalogs built, so it is disposed of
  // at once.
  u->ref();
  u->unref();
  const SoV1NodekitCatalog *c = SoV1ConeKit::getClassNodekitCatalog();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->getNumEntries(), 14);
  EXPECT_EQ(c->getType(c->getPartNumber("shape")), SoCone::getClassTypeId());
  EXPECT_FALSE(c->isLeaf(c->getPartNumber("topSeparator")));
  EXPECT_FALSE(c->isPublic(c->getPartNumber("topSeparator")));
  EXPECT_EQ(c->getRightSiblingPartNumber(c->getPartNumber("shape")), c->getPartNumber("childList"));
  EXPECT_EQ(c->getRightSiblingPartNumber(c->getPartNumber("texture2Transform")), c->getPartNumber("materialBinding"));
  // An unknown name gives -1, and the two checks that follow show that numbers outside the catalog
  // are answered too: a bad type for 99 and a leaf for -1.
  EXPECT_EQ(c->getPartNumber("nosuch"), -1);
  EXPECT_EQ(c->getType(99), SoType::badType());
  EXPECT_TRUE(c->isLeaf(-1));
  // The shape kit's own catalog keeps the unnarrowed shape.
  EXPECT_EQ(SoV1ShapeKit::getClassNodekitCatalog()->getDefaultType(c->getPartNumber("shape")),
            SoSphere::getClassTypeId());
}

TEST_F(V1KitTest, LightKitLosesAppearanceAndChildrenWithAWarning) {
  // Declared outside the block so that the checks can run after the catcher is gone.
  SoLightKit *kit;
  std::vector<std::string> warnings;
  {
    // The block limits the catcher to this one read; its messages are copied out before it is
    // destroyed.
    WarningCatcher caught;
    kit =
        as<SoLightKit>(readOne("SpotLightKit { className [ \"BaseKit\", \"LightKit\", \"SpotLightKit\" ]\n"
                               "  customData [ \"partName/childNum pairs [ light 0 childList 1 ]\", \"\", \"\" ]\n"
                               "  SpotLight { intensity 0.25 } Separator { }\n}\n"));
    warnings = caught.messages;
  }
  ASSERT_NE(kit, nullptr);
  // A new light kit starts with a directional light, so a spot light of intensity 0.25 can only be
  // the one from the file.
  auto *light = as<SoSpotLight>(kit->getPart("light", FALSE));
  ASSERT_NE(light, nullptr);
  EXPECT_FLOAT_EQ(light->intensity.getValue(), 0.25f);
  // The "light" pair is moved silently; only "childList", which has no place in the new kit, gives
  // a warning.
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("SoV1LightKit::dealWithUpgradedPart"), std::string::npos);
  EXPECT_NE(warnings[0].find("the input file contained a part named childList. This part no longer exists, so you "
                             "will unfortunately have to lose it."),
            std::string::npos);
  // Without a part list the default light of the old kit moves over.
  auto *plain = as<SoLightKit>(readOne("DirectionalLightKit { className \"DirectionalLightKit\" }"));
  ASSERT_NE(plain, nullptr);
  EXPECT_NE(as<SoDirectionalLight>(plain->getPart("light", FALSE)), nullptr);
}

TEST_F(V1KitTest, TriangleMeshKitShapeIsAnIndexedFaceSet) {
  auto *kit =
      as<SoShapeKit>(readOne("IndexedTriangleMeshKit { className [ \"BaseKit\", \"IndexedTriangleMeshKit\" ]\n"
                             "  customData [ \"partName/childNum pairs [ topSeparator 0 shape 0 ]\", \"\" ]\n"
                             "  Separator { IndexedFaceSet { coordIndex [ 0, 1, 2, -1 ] } }\n}\n"));
  ASSERT_NE(kit, nullptr);
  auto *shape = as<SoIndexedFaceSet>(kit->getPart("shape", FALSE));
  ASSERT_NE(shape, nullptr);
  // The closing -1 counts as a value, so the index list has four entries; a face set made as a
  // default would not hold them.
  EXPECT_EQ(shape->coordIndex.getNum(), 4);
}

// An old scene kit's camera list keeps its items and its choice; its
// lights and children move into the new lists.
TEST_F(V1KitTest, SceneKitListsMoveWithTheCameraChoice) {
  // Inside the top separator, "cameraList 0" is the switch with two camera kits and "childList 1"
  // the group with one cone kit.
  auto *kit = as<SoSceneKit>(
      readOne("SceneKit { className [ \"BaseKit\", \"SceneKit\" ]\n"
              "  customData [ \"partName/childNum pairs [ topSeparator 0 cameraList 0 childList 1 ]\", \"\" ]\n"
              "  Separator {\n"
              "    Switch { whichChild 1 PerspectiveCameraKit { className \"PerspectiveCameraKit\" }\n"
              "                          OrthographicCameraKit { className \"OrthographicCameraKit\" } }\n"
              "    Group { ConeKit { className \"ConeKit\" } }\n"
              "  }\n}\n"));
  ASSERT_NE(kit, nullptr);
  auto *cameras = static_cast<SoNodeKitListPart *>(kit->getPart("cameraList", FALSE));
  ASSERT_NE(cameras, nullptr);
  EXPECT_EQ(cameras->getNumChildren(), 2);
  // The choice is not kept in the list part but in its container, which for cameras is a switch.
  SoNode *container = cameras->getContainerNode();
  ASSERT_NE(container, nullptr);
  ASSERT_TRUE(container->isOfType(SoSwitch::getClassTypeId()));
  // Child 1 is the orthographic camera kit, the second one in the file.
  EXPECT_EQ(static_cast<SoSwitch *>(container)->whichChild.getValue(), 1);
  auto *children = static_cast<SoNodeKitListPart *>(kit->getPart("childList", FALSE));
  ASSERT_NE(children, nullptr);
  EXPECT_EQ(children->getNumChildren(), 1);
}

// ---------------------------------------------------------------- appearance

constexpr const char *kListWarning =
    "the input file contained a texture2List part. The new kits have only a texture2 part. Setting texture2 to be "
    "the first child in texture2List";
constexpr const char *kTransformWarning =
    "the input file contained a texture2 with transform fields in it. Since the new SoTexture2 does not contain "
    "these fields they may be lost";
// The two blanks in "fields  in" belong to the message; with one blank the count would be 0.
constexpr const char *kOverwriteWarning =
    "texture2 contains texture transform fields. This kit also has a texture2Transform. The following fields  in "
    "texture2Transform will be overwritten:";

// An old appearance kit whose part list is pairs over the given children.
std::string appearanceKit(const std::string &pairs, const std::string &children) {
  // An old appearance kit has no top separator, so the child numbers in pairs count the kit's own
  // children directly.
  return "AppearanceKit { className [ \"BaseKit\", \"AppearanceKit\" ]\n"
         "  customData [ \"partName/childNum pairs [ " +
         pairs + " ]\", \"\" ]\n  " + children + "\n}\n";
}

// The number of texture transforms recorded so far (the record is made by
// the first old appearance kit read).
int recordedTransforms() {
  const SoBaseList *l = SoV1AppearanceKit::getUnusedTextureXfs();
  return l != nullptr ? l->getLength() : 0;
}

// Gives null for a null kit, a missing part or a node of another type, so it can be wrapped
// straight round a cast that may fail.
SoTexture2 *textureOf(SoBaseKit *kit) {
  SoNode *t = kit != nullptr ? kit->getPart("texture2", FALSE) : nullptr;
  return t != nullptr && t->getTypeId() == SoTexture2::getClassTypeId() ? static_cast<SoTexture2 *>(t) : nullptr;
}

TEST_F(V1KitTest, AppearanceKitKeepsTheFirstTextureOfItsList) {
  // Must exist before the read, since the warnings come while the file is being upgraded.
  WarningCatcher warnings;
  auto *kit = as<SoAppearanceKit>(
      readOne(appearanceKit("label 0 material 1 texture2List 2",
                            "Label { label \"look\" } Material { diffuseColor 1 0 0 }\n"
                            "  Group { Texture2 { model DECAL blendColor 0.25 0.5 0.75 } Texture2 { model BLEND } }")));
  ASSERT_NE(kit, nullptr);
  EXPECT_STREQ(kit->getName().getString(), "look");
  auto *material = as<SoMaterial>(kit->getPart("material", FALSE));
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->diffuseColor[0], SbColor(1, 0, 0));
  SoTexture2 *texture = textureOf(kit);
  ASSERT_NE(texture, nullptr);
  // DECAL marks the first texture of the list; BLEND here would mean that the second had been
  // taken.
  EXPECT_EQ(texture->model.getValue(), SoTexture2::DECAL);
  EXPECT_EQ(texture->blendColor.getValue(), SbColor(0.25f, 0.5f, 0.75f));
  EXPECT_EQ(warnings.count(kListWarning), 1);
  // Exactly one warning comes from this method, so the list warning is the only one it gave.
  EXPECT_EQ(warnings.count("SoV1AppearanceKit::dealWithUpgradedPart"), 1);
  // Neither texture sets a transform field, so this warning must stay away.
  EXPECT_EQ(warnings.count(kTransformWarning), 0);
}

// Lists that yield no texture leave "texture2" empty and the rest of the
// kit intact.
TEST_F(V1KitTest, AppearanceKitListsWithoutATexture) {
  // Only the first item of the list is looked at. In the second row it is an empty group, so the
  // texture after it is not taken and no list warning appears. In the third it holds a lone
  // transform, which is recorded although there is no texture to go with it.
  struct Case {
    const char *list;
    int listWarnings;
    int recorded;  // texture transforms recorded for the enclosing kit
  } cases[] = {
      {"Group { }", 0, 0},
      {"Group { Group { } Texture2 { } }", 0, 0},
      {"Group { Group { Texture2Transform { rotation 1 } } }", 0, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.list);
    WarningCatcher warnings;
    // The record is shared by all old appearance kits and grows over the whole run, so only the
    // difference across this read means anything.
    const int before = recordedTransforms();
    auto *kit = as<SoAppearanceKit>(
        readOne(appearanceKit("drawStyle 0 texture2List 1", std::string("DrawStyle { style LINES } ") + c.list)));
    ASSERT_NE(kit, nullptr);
    EXPECT_EQ(textureOf(kit), nullptr);
    // The pair in front of the list was still carried over.
    EXPECT_NE(kit->getPart("drawStyle", FALSE), nullptr);
    EXPECT_EQ(warnings.count(kListWarning), c.listWarnings);
    EXPECT_EQ(recordedTransforms() - before, c.recorded);
  }
}

// An old texture with transform fields arrives as a group of a texture
// transform and the texture: the texture becomes "texture2" and the
// transform, recorded, reaches the enclosing old group kit's new
// "texture2Transform".
TEST_F(V1KitTest, TextureTransformOfAnOldAppearanceReachesTheGroupKit) {
  WarningCatcher warnings;
  // The inner appearance kit is upgraded first and records the rotation; the group kit round it
  // then looks for what its appearance has left over.
  auto *kit = as<SoSeparatorKit>(
      readOne("GroupKit { className [ \"BaseKit\", \"GroupKit\" ]\n"
              "  customData [ \"partName/childNum pairs [ topSeparator 0 appearance 0 ]\", \"\" ]\n"
              "  Separator { " +
              appearanceKit("texture2List 0", "Group { Texture2 { rotation 0.5 wrapS CLAMP } }") + " }\n}\n"));
  ASSERT_NE(kit, nullptr);
  auto *appearance = as<SoAppearanceKit>(kit->getPart("appearance", FALSE));
  ASSERT_NE(appearance, nullptr);
  SoTexture2 *texture = textureOf(appearance);
  ASSERT_NE(texture, nullptr);
  // wrapS belongs to the texture and stays there; only the transform fields are split off.
  EXPECT_EQ(texture->wrapS.getValue(), SoTexture2::CLAMP);
  auto *xf = as<SoTexture2Transform>(kit->getPart("texture2Transform", FALSE));
  ASSERT_NE(xf, nullptr);
  EXPECT_FLOAT_EQ(xf->rotation.getValue(), 0.5f);
  // Only the fields set in the old texture are carried over, so translation still counts as
  // default.
  EXPECT_TRUE(xf->translation.isDefault());
  EXPECT_EQ(warnings.count(kTransformWarning), 1);
  EXPECT_EQ(warnings.count(kListWarning), 1);
  // The old group kit had no texture transform of its own, so nothing is overwritten.
  EXPECT_EQ(warnings.count(kOverwriteWarning), 0);
  // The record stays: the new appearance kit and its transform, paired.
  const SoBaseList *kits = SoV1AppearanceKit::getKitsWithUnusedTextureXfs();
  // The two lists run in parallel: the index of a kit in this one is the index of its transform in
  // the other.
  const int at = kits->find(appearance);
  ASSERT_NE(at, -1);
  auto *recorded = static_cast<SoTexture2Transform *>((*SoV1AppearanceKit::getUnusedTextureXfs())[at]);
  EXPECT_FLOAT_EQ(recorded->rotation.getValue(), 0.5f);
  EXPECT_NE(recorded, xf);  // values are copied, not the node
}

// A shape kit with a texture transform of its own: the fields the old
// texture set overwrite it (a warning names those set on both sides),
// the others keep their values.
TEST_F(V1KitTest, OldTextureTransformOverwritesTheKitsOwn) {
  WarningCatcher warnings;
  // Children 0, 1 and 2 of the separator are the appearance kit, the kit's own texture transform
  // and the cone.
  auto *kit = as<SoShapeKit>(
      readOne("ConeKit { className [ \"BaseKit\", \"GroupKit\", \"ShapeKit\", \"ConeKit\" ]\n"
              "  customData [ \"partName/childNum pairs [ topSeparator 0 appearance 0 texture2Transform 1 shape 2 ]\", "
              "\"\", \"\", \"\" ]\n"
              "  Separator { " +
              appearanceKit("texture2List 0", "Group { Texture2 { translation 3 4 rotation 0.5 } }") +
              "    Texture2Transform { translation 1 2 scaleFactor 2 2 } Cone { height 7 } }\n}\n"));
  ASSERT_NE(kit, nullptr);
  auto *cone = as<SoCone>(kit->getPart("shape", FALSE));
  ASSERT_NE(cone, nullptr);
  EXPECT_FLOAT_EQ(cone->height.getValue(), 7.0f);
  EXPECT_NE(textureOf(as<SoAppearanceKit>(kit->getPart("appearance", FALSE))), nullptr);
  auto *xf = as<SoTexture2Transform>(kit->getPart("texture2Transform", FALSE));
  ASSERT_NE(xf, nullptr);
  // Both sides set translation, and the old texture's 3 4 replaces the kit's 1 2. Rotation is set
  // only by the texture and becomes 0.5; scaleFactor is set only by the kit and stays 2 2.
  EXPECT_EQ(xf->translation.getValue(), SbVec2f(3, 4));
  EXPECT_FLOAT_EQ(xf->rotation.getValue(), 0.5f);
  EXPECT_EQ(xf->scaleFactor.getValue(), SbVec2f(2, 2));
  EXPECT_EQ(warnings.count(kOverwriteWarning), 1);
  // Two messages: the heading that announces the overwriting and one more for the single field set
  // on both sides.
  EXPECT_EQ(warnings.count("SoV1GroupKit::interpretCustomData"), 2);
  ASSERT_FALSE(warnings.messages.empty());
  // The field name comes after the heading, so it is looked for in the last message.
  const std::string &last = warnings.messages.back();
  EXPECT_NE(last.find("translation"), std::string::npos) << last;
  // Rotation is set on one side only, so nothing of the kit's is lost and no message names it.
  EXPECT_EQ(warnings.count("rotation"), 0);
}

// A group of two textures: the first takes the group's place in the old
// list, the second becomes the texture; both warn.
TEST_F(V1KitTest, LaterTextureOfAGroupWins) {
  WarningCatcher warnings;
  // The list has a single item, the inner group, which holds both textures.
  auto *kit = as<SoAppearanceKit>(readOne(
      appearanceKit("texture2List 0", "Group { Group { Texture2 { model DECAL } Texture2 { model BLEND } } }")));
  ASSERT_NE(kit, nullptr);
  SoTexture2 *texture = textureOf(kit);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->model.getValue(), SoTexture2::BLEND);
  // Given once for each texture found inside a group, even though neither sets a transform field:
  // such a group is the form in which an old texture with a transform arrives.
  EXPECT_EQ(warnings.count(kTransformWarning), 2);
  EXPECT_EQ(warnings.count(kListWarning), 1);
}

}  // namespace

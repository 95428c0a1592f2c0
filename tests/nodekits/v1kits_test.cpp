// Version-1 files: old node kits read into current kits, their parts
// moved by name.
#include <gtest/gtest.h>

#include <string>

#include "SoCone.h"
#include "SoCube.h"
#include "SoNodeKitListPart.h"
#include "SoSeparatorKit.h"
#include "SoShapeKit.h"
#include "SoSphere.h"
#include "SoTransform.h"
#include "SoUpgrader.h"
#include "SoV1ConeKit.h"
#include "SoV1NodekitCatalog.h"
#include "SoV1ShapeKit.h"
#include "kit_fixture.h"

namespace {

class V1KitTest : public KitFixture {
 protected:
  // The only node of a version-1 file.
  SoNode *readOne(const std::string &body) {
    SoSeparator *root = readFile("#Tessarin V1.0 ascii", body);
    if (root == nullptr || root->getNumChildren() != 1) return nullptr;
    return root->getChild(0);
  }
  template <class T>
  T *as(SoNode *n) {
    if (n == nullptr || n->getTypeId() != T::getClassTypeId()) return nullptr;
    return static_cast<T *>(n);
  }
  // An old cone kit with the given part list over a label and a top
  // separator holding a transform and a cone of height 5.
  static std::string coneKit(const std::string &pairs) {
    return "ConeKit { className [ \"BaseKit\", \"GroupKit\", \"ShapeKit\", \"ConeKit\" ]\n"
           "  customData [ \"partName/childNum pairs [ " +
           pairs +
           " ]\", \"\", \"\", \"\" ]\n"
           "  Label { label \"old cone\" }\n"
           "  Separator { Transform { translation 1 2 3 } Cone { height 5 } }\n}\n";
  }
};

TEST_F(V1KitTest, ConeKitPartsMoveByNameIntoShapeKit) {
  auto *kit = as<SoShapeKit>(readOne(coneKit("label 0 topSeparator 1 transform 0 shape 1")));
  ASSERT_NE(kit, nullptr);
  auto *cone = as<SoCone>(kit->getPart("shape", FALSE));
  ASSERT_NE(cone, nullptr);
  EXPECT_FLOAT_EQ(cone->height.getValue(), 5.0f);
  auto *xf = as<SoTransform>(kit->getPart("transform", FALSE));
  ASSERT_NE(xf, nullptr);
  EXPECT_EQ(xf->translation.getValue(), SbVec3f(1, 2, 3));
  // The label gives the new kit its name (blanks repaired).
  EXPECT_STREQ(kit->getName().getString(), "old_cone");
}

TEST_F(V1KitTest, DefaultPartsServeWhenThereIsNoPartList) {
  auto *kit = as<SoShapeKit>(readOne("ConeKit { className [ \"ConeKit\" ] }"));
  ASSERT_NE(kit, nullptr);
  auto *cone = as<SoCone>(kit->getPart("shape", FALSE));
  ASSERT_NE(cone, nullptr);
  EXPECT_FLOAT_EQ(cone->height.getValue(), 2.0f);
  auto *sphereKit = as<SoShapeKit>(readOne("SphereKit { className \"SphereKit\" }"));
  ASSERT_NE(sphereKit, nullptr);
  EXPECT_EQ(sphereKit->getPart("shape", FALSE)->getTypeId(), SoSphere::getClassTypeId());
}

// Pairs that do not fit are ignored one by one; a child number too large
// for an int never wraps round to a real child.
TEST_F(V1KitTest, BadPairsAreIgnored) {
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
    ASSERT_NE(kit, nullptr);
    SoNode *shape = kit->getPart("shape", FALSE);
    const bool moved = shape != nullptr && shape->isOfType(SoCone::getClassTypeId()) &&
                       static_cast<SoCone *>(shape)->height.getValue() == 5.0f;
    EXPECT_EQ(moved, c.coneMoved);
  }
}

TEST_F(V1KitTest, OldListItemsMoveIntoTheNewListPart) {
  auto *kit = as<SoSeparatorKit>(readOne(
      "DEF outer GroupKit { className [ \"BaseKit\", \"GroupKit\" ]\n"
      "  customData [ \"partName/childNum pairs [ topSeparator 0 childList 0 ]\", \"\" ]\n"
      "  Separator { Separator { CubeKit { className \"CubeKit\" } SphereKit { className \"SphereKit\" } } }\n}\n"));
  ASSERT_NE(kit, nullptr);
  EXPECT_STREQ(kit->getName().getString(), "outer");
  auto *list = static_cast<SoNodeKitListPart *>(kit->getPart("childList", FALSE));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->getNumChildren(), 2);
  EXPECT_EQ(static_cast<SoShapeKit *>(list->getChild(0))->getPart("shape", FALSE)->getTypeId(),
            SoCube::getClassTypeId());
  EXPECT_EQ(static_cast<SoShapeKit *>(list->getChild(1))->getPart("shape", FALSE)->getTypeId(),
            SoSphere::getClassTypeId());
}

TEST_F(V1KitTest, CatalogOfTheOldShapeKits) {
  SoUpgrader *u = SoUpgrader::getUpgrader("ConeKit", 1.0f);  // builds the catalogs
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->getTypeId(), SoV1ConeKit::getClassTypeId());
  u->ref();
  u->unref();
  const SoV1NodekitCatalog *c = SoV1ConeKit::getClassNodekitCatalog();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->getNumEntries(), 14);
  EXPECT_EQ(c->getType(c->getPartNumber("shape")), SoCone::getClassTypeId());
  EXPECT_FALSE(c->isLeaf(c->getPartNumber("topSeparator")));
  EXPECT_FALSE(c->isPublic(c->getPartNumber("topSeparator")));
  EXPECT_EQ(c->getRightSiblingPartNumber(c->getPartNumber("shape")), c->getPartNumber("childList"));
  EXPECT_EQ(c->getRightSiblingPartNumber(c->getPartNumber("texture2Transform")),
            c->getPartNumber("materialBinding"));
  EXPECT_EQ(c->getPartNumber("nosuch"), -1);
  EXPECT_EQ(c->getType(99), SoType::badType());
  EXPECT_TRUE(c->isLeaf(-1));
  // The shape kit's own catalog keeps the unnarrowed shape.
  EXPECT_EQ(SoV1ShapeKit::getClassNodekitCatalog()->getDefaultType(c->getPartNumber("shape")),
            SoSphere::getClassTypeId());
}

}  // namespace

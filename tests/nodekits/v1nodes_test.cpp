// Version-1 files: old nodes read into their current counterparts, with
// what the file set carried over.
#include <gtest/gtest.h>

#include <string>

#include "SoDrawStyle.h"
#include "SoEnvironment.h"
#include "SoIndexedTriangleStripSet.h"
#include "SoInfo.h"
#include "SoLightModel.h"
#include "SoMaterial.h"
#include "SoPickStyle.h"
#include "SoSeparator.h"
#include "SoShapeHints.h"
#include "SoText3.h"
#include "SoTexture2.h"
#include "SoTexture2Transform.h"
#include "SoTextureCoordinateEnvironment.h"
#include "SoTextureCoordinatePlane.h"
#include "SoUpgrader.h"
#include "kit_fixture.h"

namespace {

// Reads short version-1 scene texts and checks the current nodes that come out: their types, their
// field values and the identity of shared ones. Text goes through readV1, which supplies the
// version-1 header; readOne narrows the result to a single node, and as casts it only on an exact
// type match. Each of these steps can yield null, so the tests assert on the pointer before they
// look at fields. Where a default is expected, it is taken from a freshly made node instead of
// being written out as a number.
class V1NodeTest : public KitFixture {
 protected:
  SoSeparator *readV1(const std::string &body) { return readFile("#Tessarin V1.0 ascii", body); }
  // The only node of a version-1 file.
  SoNode *readOne(const std::string &body) {
    // Null stands for a failed read and also for a file with no or several top-level nodes, so a
    // caller cannot tell these apart.
    SoSeparator *root = readV1(body);
    if (root == nullptr || root->getNumChildren() != 1) return nullptr;
    return root->getChild(0);
  }
  template <class T>
  T *as(SoNode *n) {
    // The types must be equal, not merely related: as<SoGroup> on an SoSeparator gives null. Tests
    // depend on this to tell a plain group from a separator.
    if (n == nullptr || n->getTypeId() != T::getClassTypeId()) return nullptr;
    return static_cast<T *>(n);
  }
  // Writes the values with single blanks between them and none at the end, so 0, 1, -1 becomes "0
  // 1 -1" and an empty field becomes "".
  static std::string ints(const SoMFLong &f) {
    std::string s;
    for (int i = 0; i < f.getNum(); i++) s += (i ? " " : "") + std::to_string(f[i]);
    return s;
  }
};

TEST_F(V1NodeTest, EnvironmentLightModelMaterialAcceptance) {
  SoSeparator *root = readV1(
      "Separator { Environment { fogType EXPONENTIAL fogDensity 0.5 } "
      "LightModel { model DEPTH farColor 0.2 0.3 0.4 } "
      "Material { shininess 0 specularColor 1 0 0 } }");
  ASSERT_NE(root, nullptr);
  // A file holding one separator reads as that separator.
  SoSeparator *sep = root->getNumChildren() == 1 ? as<SoSeparator>(root->getChild(0)) : root;
  ASSERT_NE(sep, nullptr);
  // Still three children, but the second is no light model any more: DEPTH turns the old
  // LightModel into an environment.
  ASSERT_EQ(sep->getNumChildren(), 3);
  SoEnvironment *fog = as<SoEnvironment>(sep->getChild(0));
  ASSERT_NE(fog, nullptr);
  EXPECT_EQ(fog->fogType.getValue(), SoEnvironment::SMOKE);
  // A density of 0.5 with EXPONENTIAL gives visibility 4; the same density with
  // EXPONENTIAL_SQUARED gives 8 in the table of the next test.
  EXPECT_FLOAT_EQ(fog->fogVisibility.getValue(), 4.0f);
  SoEnvironment *haze = as<SoEnvironment>(sep->getChild(1));
  ASSERT_NE(haze, nullptr);
  EXPECT_EQ(haze->fogType.getValue(), SoEnvironment::HAZE);
  // The light model's farColor arrives as the fog colour.
  EXPECT_EQ(haze->fogColor.getValue(), SbColor(0.2f, 0.3f, 0.4f));
  SoMaterial *m = as<SoMaterial>(sep->getChild(2));
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->shininess.getNum(), 1);
  EXPECT_EQ(m->shininess[0], 0.0f);
  // Shininess 0 makes the old specularColor 1 0 0 drop out, so the expected value comes from a new
  // material.
  EXPECT_EQ(m->specularColor[0], keep(new SoMaterial)->specularColor[0]) << "specular colour stays the default";
}

// The old fog type decides both the new type and how density turns into visibility. Without a
// fogDensity the visibility stays at its default, and without a fogType the result is NONE even
// when other fog fields are set.
TEST_F(V1NodeTest, FogVisibilityFollowsTheOldFogType) {
  struct Case {
    const char *text;
    int type;
    float visibility;  // < 0: the default
  } cases[] = {
      {"Environment { fogType EXPONENTIAL_SQUARED fogDensity 0.5 }", SoEnvironment::FOG, 8.0f},
      {"Environment { fogType LINEAR fogDensity 2 }", SoEnvironment::HAZE, 2.0f},
      {"Environment { fogType EXPONENTIAL }", SoEnvironment::SMOKE, -1},
      {"Environment { fogComputed PER_PIXEL fogNearDistance 3 }", SoEnvironment::NONE, -1},
  };
  // Read once from an untouched node, to stand in for the rows marked with a negative visibility.
  const float defaultVisibility = keep(new SoEnvironment)->fogVisibility.getValue();
  for (const Case &c : cases) {
    SoEnvironment *env = as<SoEnvironment>(readOne(c.text));
    ASSERT_NE(env, nullptr) << c.text;
    EXPECT_EQ(env->fogType.getValue(), c.type) << c.text;
    EXPECT_FLOAT_EQ(env->fogVisibility.getValue(), c.visibility < 0 ? defaultVisibility : c.visibility) << c.text;
  }
}

// The counterpart of the shininess 0 case: at 0.5 the red specular colour survives, next to the
// other material fields.
TEST_F(V1NodeTest, MaterialWithShininessKeepsItsSpecularColour) {
  SoMaterial *m = as<SoMaterial>(readOne("Material { shininess 0.5 specularColor 1 0 0 diffuseColor 0 1 0 }"));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->specularColor[0], SbColor(1, 0, 0));
  EXPECT_EQ(m->shininess[0], 0.5f);
  EXPECT_EQ(m->diffuseColor[0], SbColor(0, 1, 0));
}

TEST_F(V1NodeTest, SimpleNodesMapFieldByField) {
  SoSeparator *root = readV1(
      "DrawStyle { style LINES lineWidth 3 } PickStyle { style UNPICKABLE } "
      "ShapeHints { hints (SOLID | ORDERED) creaseAngle 0.5 } LightModel { model BASE_COLOR } "
      "Text3 { string [\"a\", \"b\"] justification CENTER } TextureCoordinateEnvironment { coord S } "
      "TextureCoordinateSphere { } LayerGroup { Cube { } }");
  ASSERT_NE(root, nullptr);
  // One current node for each old one, in file order; the indices below rely on no node being
  // split in two or left out.
  ASSERT_EQ(root->getNumChildren(), 8);
  SoDrawStyle *ds = as<SoDrawStyle>(root->getChild(0));
  ASSERT_NE(ds, nullptr);
  EXPECT_EQ(ds->style.getValue(), SoDrawStyle::LINES);
  EXPECT_EQ(ds->lineWidth.getValue(), 3.0f);
  SoPickStyle *ps = as<SoPickStyle>(root->getChild(1));
  ASSERT_NE(ps, nullptr);
  EXPECT_EQ(ps->style.getValue(), SoPickStyle::UNPICKABLE);
  SoShapeHints *sh = as<SoShapeHints>(root->getChild(2));
  ASSERT_NE(sh, nullptr);
  // The single old bit field is spread over separate fields: SOLID sets the shape type and ORDERED
  // the vertex ordering. Nothing in the hints speaks of faces, so the face type stays unknown.
  EXPECT_EQ(sh->shapeType.getValue(), SoShapeHints::SOLID);
  EXPECT_EQ(sh->vertexOrdering.getValue(), SoShapeHints::COUNTERCLOCKWISE);
  EXPECT_EQ(sh->faceType.getValue(), SoShapeHints::UNKNOWN_FACE_TYPE);
  EXPECT_EQ(sh->creaseAngle.getValue(), 0.5f);
  SoLightModel *lm = as<SoLightModel>(root->getChild(3));
  ASSERT_NE(lm, nullptr);
  EXPECT_EQ(lm->model.getValue(), SoLightModel::BASE_COLOR);
  SoText3 *t = as<SoText3>(root->getChild(4));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->parts.getValue(), SoText3::ALL) << "old text without parts draws all parts";
  ASSERT_EQ(t->string.getNum(), 2);
  EXPECT_EQ(t->string[1], SbString("b"));
  EXPECT_EQ(t->justification.getValue(), SoText3::CENTER);
  EXPECT_NE(as<SoTextureCoordinateEnvironment>(root->getChild(5)), nullptr);
  // A node without a current counterpart leaves an info node naming it, which also keeps the
  // positions of its siblings.
  SoInfo *info = as<SoInfo>(root->getChild(6));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->string.getValue(), SbString("1.0 TextureCoordinateSphere was here"));
  // The exact type check matters here: the layer group has to become a separator, not a plain
  // group.
  SoSeparator *layer = as<SoSeparator>(root->getChild(7));
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->getNumChildren(), 1) << "the layer group's children are handed on";
}

// A -2 in the old coordinates is replaced by the index two places before it. In 0 1 2 3 -2 4 the
// -2 becomes 2, giving the triangles 012, 123, 232 and 324; the third has no area and only turns
// the strip. A leading -2 has nothing to repeat and is dropped, as is the -7 in the fourth row.
TEST_F(V1NodeTest, TriangleMeshBecomesStripSet) {
  // Null for coords and normals means that the field keeps its default, as in the last row, where
  // two indices make no triangle.
  struct Case {
    const char *text;
    const char *coords;
    const char *normals;
  } cases[] = {
      {"IndexedTriangleMesh { coordIndex [0, 1, 2, 3, -2, 4, -1] }", "0 1 2 3 2 4 -1", "-1"},
      {"IndexedTriangleMesh { coordIndex [5, 6, 7, 8, -2, 9, -1] normalIndex [10, 11, 12, 13, 14, 15, 16] }",
       "5 6 7 8 7 9 -1", "10 11 12 13 12 15 -1"},
      {"IndexedTriangleMesh { coordIndex [0, 1, 2, -1, 3, 4, 5] normalIndex [7, 8] }", "0 1 2 -1 3 4 5", "7 8"},
      {"IndexedTriangleMesh { coordIndex [-2, 0, 1, -7, 2, -1] }", "0 1 2 -1", "-1"},
      {"IndexedTriangleMesh { coordIndex [0, 1] }", nullptr, nullptr},
  };
  // Normals follow the coordinates position by position. In the second row the fifth normal, 14,
  // gives way to 12, the one two places before it, and the seventh, 16, becomes -1 where the strip
  // ends. Without a -2, as in the third row, both lists pass through unchanged, even when the
  // normals are fewer.
  for (const Case &c : cases) {
    SoIndexedTriangleStripSet *s = as<SoIndexedTriangleStripSet>(readOne(c.text));
    ASSERT_NE(s, nullptr) << c.text;
    // A fresh strip set for each row, used only where the row expects defaults.
    SoIndexedTriangleStripSet *plain = keep(new SoIndexedTriangleStripSet);
    EXPECT_EQ(ints(s->coordIndex), c.coords ? c.coords : ints(plain->coordIndex)) << c.text;
    EXPECT_EQ(ints(s->normalIndex), c.normals ? c.normals : ints(plain->normalIndex)) << c.text;
  }
}

TEST_F(V1NodeTest, EqualOldTexturesAreShared) {
  ReadErrorCatcher missingFiles;
  SoSeparator *root = readV1(
      "Texture2 { filename \"shared.rgb\" model DECAL } Texture2 { filename \"shared.rgb\" model DECAL } "
      "Texture2 { filename \"shared.rgb\" model DECAL wrapS CLAMP } "
      "Texture2 { filename \"turned.rgb\" rotation 0.5 } Cube { }");
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->getNumChildren(), 5) << "old textures take no children";
  SoTexture2 *first = as<SoTexture2>(root->getChild(0));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->filename.getValue(), SbString("shared.rgb"));
  EXPECT_EQ(first->model.getValue(), SoTexture2::DECAL);
  // Compares pointers, not fields: both places in the scene hold one and the same node.
  EXPECT_EQ(root->getChild(1), first);
  SoTexture2 *clamped = as<SoTexture2>(root->getChild(2));
  ASSERT_NE(clamped, nullptr);
  // One differing field, here wrapS, is enough to get a node of its own.
  EXPECT_NE(clamped, first);
  EXPECT_EQ(clamped->wrapS.getValue(), SoTexture2::CLAMP);
  // A rotation needs a second node, so the old texture becomes a group of transform and texture. A
  // plain group lets both act on the shapes that follow; a separator would confine them.
  SoGroup *g = as<SoGroup>(root->getChild(3));
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->getNumChildren(), 2);
  SoTexture2Transform *xf = as<SoTexture2Transform>(g->getChild(0));
  ASSERT_NE(xf, nullptr);
  EXPECT_EQ(xf->rotation.getValue(), 0.5f);
  EXPECT_NE(as<SoTexture2>(g->getChild(1)), nullptr);
}

TEST_F(V1NodeTest, TextureOfAnEarlierFileIsSharedWhileItLives) {
  ReadErrorCatcher missingFiles;
  const char *text = "Texture2 { filename \"lives.rgb\" }";
  SoNode *a = readOne(text);
  ASSERT_NE(a, nullptr);
  // The second read is a separate file, so the sharing reaches beyond one scene. It holds only as
  // long as the first texture is alive.
  EXPECT_EQ(readOne(text), a);
  // A texture that died leaves the list: the next old node makes its own.
  SoSeparator *root = readV1("Texture2 { filename \"dies.rgb\" }");
  ASSERT_NE(root, nullptr);
  // Takes away the scene's reference to the texture, the step that lets it die before the next
  // read.
  root->removeAllChildren();
  SoTexture2 *again = as<SoTexture2>(readOne("Texture2 { filename \"dies.rgb\" }"));
  ASSERT_NE(again, nullptr);
  // Only the contents are checked. Comparing with the dead node's address would prove nothing,
  // since a new node may be given the same memory.
  EXPECT_EQ(again->filename.getValue(), SbString("dies.rgb"));
}

TEST_F(V1NodeTest, PlaneDirectionsCarryOverAndOffsetsTranslate) {
  SoSeparator *root = readV1(
      "TextureCoordinatePlane { coord S normal 0 0 2 } TextureCoordinatePlane { coord T normal 0 1 0 } "
      "TextureCoordinatePlane { distanceFromOrigin 1 repeatInterval 2 }");
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->getNumChildren(), 3);
  SoTextureCoordinatePlane *p1 = as<SoTextureCoordinatePlane>(root->getChild(0));
  SoTextureCoordinatePlane *p2 = as<SoTextureCoordinatePlane>(root->getChild(1));
  ASSERT_NE(p1, nullptr);
  ASSERT_NE(p2, nullptr);
  // The old normal had length 2; the direction comes out with length 1.
  EXPECT_EQ(p1->directionS.getValue(), SbVec3f(0, 0, 1));
  // The second plane names only T, so its S direction must come from what the first plane set
  // earlier in the same file. The order of the nodes in the text therefore matters.
  EXPECT_EQ(p2->directionS.getValue(), SbVec3f(0, 0, 1)) << "taken over from the first plane";
  EXPECT_EQ(p2->directionT.getValue(), SbVec3f(0, 1, 0));
  // A distance from the origin cannot be held by the plane alone, so a texture transform follows
  // it in a group.
  SoGroup *g = as<SoGroup>(root->getChild(2));
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->getNumChildren(), 2);
  SoTextureCoordinatePlane *p3 = as<SoTextureCoordinatePlane>(g->getChild(0));
  ASSERT_NE(p3, nullptr);
  // The repeat interval of 2 scales the direction to length 1 / 2.
  EXPECT_EQ(p3->directionS.getValue(), SbVec3f(0.5f, 0, 0));
  SoTexture2Transform *xf = as<SoTexture2Transform>(g->getChild(1));
  ASSERT_NE(xf, nullptr);
  // Distance 1 over interval 2 gives the offset 0.5, in both components.
  EXPECT_EQ(xf->translation.getValue(), SbVec2f(0.5f, 0.5f));
}

TEST_F(V1NodeTest, CustomNodeWithoutUpgraderBecomesGroup) {
  // Several names, the name of an existing node class and the name CustomNode itself must all end
  // the same way, as a group.
  for (const char *names : {"[ Foo , Bar ]", "[ DrawStyle ]", "[ CustomNode ]"}) {
    std::string text = std::string("DEF c CustomNode { className ") + names + " Cube { } Sphere { } } ";
    SoSeparator *root = readV1("Separator { " + text + "} USE c");
    ASSERT_NE(root, nullptr) << names;
    ASSERT_EQ(root->getNumChildren(), 2) << names;
    // A plain cast, since as<SoGroup> would give null for a separator.
    SoGroup *sep = static_cast<SoGroup *>(root->getChild(0));
    ASSERT_EQ(sep->getNumChildren(), 1) << names << ": the old children belong to the custom node";
    SoGroup *g = as<SoGroup>(sep->getChild(0));
    ASSERT_NE(g, nullptr) << names;
    EXPECT_EQ(root->getChild(1), g) << "DEF names the group";
    // The info node comes first, then the old Cube and Sphere in their order.
    ASSERT_EQ(g->getNumChildren(), 3) << names;
    SoInfo *info = as<SoInfo>(g->getChild(0));
    ASSERT_NE(info, nullptr);
    std::string last = names;
    // Picks the last class name out of the list. For "[ Foo , Bar ]", 13 characters long, the
    // search runs back from index 10, the r of Bar, finds the blank at 7 and leaves "Bar ]"; the
    // next step cuts the final two characters. Starting any later would find the blank before the
    // bracket.
    last = last.substr(last.rfind(' ', last.size() - 3) + 1);
    last = last.substr(0, last.size() - 2);
    EXPECT_EQ(std::string(info->string.getValue().getString()), "Group converted from CustomNode class " + last);
    EXPECT_EQ(g->getChild(1)->getTypeId().getName(), SbName("Cube"));
  }
}

TEST_F(V1NodeTest, CurrentFilesReadOldNamesAsCurrentNodes) {
  SoSeparator *root = readFile("#Tessarin V2.0 ascii", "DrawStyle { style LINES lineWidth 3 }");
  ASSERT_NE(root, nullptr);
  SoDrawStyle *ds = as<SoDrawStyle>(root->getChild(0));
  ASSERT_NE(ds, nullptr);
  EXPECT_EQ(ds->lineWidth.getValue(), 3.0f);
  // Declared after the first read, which has to succeed without it; only the failing read below is
  // covered.
  ReadErrorCatcher errors;
  // The text that the version-1 header accepts in the first test must fail here, because the
  // upgrade goes by the file's version and not by the field names.
  EXPECT_EQ(readFile("#Tessarin V2.0 ascii", "Environment { fogType EXPONENTIAL fogDensity 0.5 }"), nullptr);
}

TEST_F(V1NodeTest, OldClassesAreInternalAndRegisteredOnce) {
  SoUpgrader *u = SoUpgrader::getUpgrader("Texture2", 1.0f);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->getTypeId().getName(), SbName("SoV1Texture2"));
  // The pair deletes the upgrader if nothing else holds it, so u must not be used from here on.
  u->ref();
  u->unref();
  // The type exists, as the name check above shows, but looking it up by that name must not find
  // it.
  EXPECT_TRUE(SoType::fromName("SoV1Texture2").isBad()) << "internal";
  EXPECT_EQ(SoUpgrader::getUpgrader("Texture2", 2.0f), nullptr);
}

}  // namespace

// Engines named inside old nodes must outlive the old nodes: a later USE of
// them (after a connection moved to the new node, or after a child failed
// to read) finds a live engine. The sanitizer build catches a freed one.
TEST_F(V1NodeTest, EnginesNamedInsideOldNodesStayAlive) {
  SoSeparator *root = readV1(
      "Separator { Material { transparency 0 = DEF Calc Calculator { a 0.25 expression \"oa = a\" } . oa }"
      " Cube { width 2 = USE Calc . oa } }");
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->getNumChildren(), 2);
  SoMaterial *material = as<SoMaterial>(root->getChild(0));
  ASSERT_NE(material, nullptr);
  EXPECT_TRUE(material->transparency.isConnectedFromEngine());
  // The value is the engine's output, oa = a = 0.25, and not the 0 written in the file, so the
  // connection was moved and evaluates.
  EXPECT_FLOAT_EQ(material->transparency[0], 0.25f);

  // A failing child: whatever the reader made of the rest must not reach a
  // freed engine.
  readV1(
      "Separator { Separator { Transform { translation 0 0 0 = DEF C2 Calculator { } . oA }"
      " Material { diffus x 1.5 } Cube { width 2 = USE C2 . oa height 1 } } }");
}

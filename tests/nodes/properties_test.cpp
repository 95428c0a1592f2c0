// Property nodes: what reaches the elements the shapes read, with ignored
// fields and empty lists skipped; info and label nodes read, written and
// copied.
#include <gtest/gtest.h>

#include <string>

#include "NodeTestShape.h"
#include "SoCallback.h"
#include "SoCallbackAction.h"
#include "SoClipPlaneElement.h"
#include "SoCoordinateElement.h"
#include "SoDiffuseColorElement.h"
#include "SoDrawStyleElement.h"
#include "SoGetBoundingBoxAction.h"
#include "SoGLRenderAction.h"
#include "SoInfo.h"
#include "SoInput.h"
#include "SoLabel.h"
#include "SoMaterialBindingElement.h"
#include "SoOutput.h"
#include "SoPath.h"
#include "SoPathList.h"
#include "SoPickStyleElement.h"
#include "SoSearchAction.h"
#include "SoSeparator.h"
#include "SoShapeHintsElement.h"
#include "SoTransparencyElement.h"
#include "SoWriteAction.h"

namespace {

// What the state holds when the traversal reaches a Callback node.
struct Snapshot {
  // Numeric fields start at -1, which no expectation in these tests uses, so a snapshot that was
  // never filled shows up as failed comparisons and cannot pass by accident.
  int diffuseNum = -1;
  SbColor diffuse0, ambient, diffuse, specular, emission;
  float shininess = -1, transparency = -1;
  int transparencyNum = -1;
  int ordering = -1, shapeType = -1, faceType = -1;
  float crease = -1;
  int materialBinding = -1, normalBinding = -1;
  int clipPlanes = -1;
  int drawStyle = -1, pickStyle = -1;
  int numCoords = -1;
  SbVec3f coord0;
  float complexity = -1;
  int complexityType = -1;
};

// Registered as a pre-callback on the Callback node, so it reads the state as the nodes before
// that one left it. The data pointer must be the Snapshot to fill, and CONTINUE lets the traversal
// run on.
SoCallbackAction::Response snap(void *data, SoCallbackAction *action, const SoNode *) {
  Snapshot &s = *static_cast<Snapshot *>(data);
  SoState *state = action->getState();
  // The diffuse and transparency elements are read directly because getMaterial() hands back
  // single values without a count. The count is what tells a replaced list from a kept one.
  const SoDiffuseColorElement *d = SoDiffuseColorElement::getInstance(state);
  s.diffuseNum = d->getNum();
  s.diffuse0 = d->get(0);
  action->getMaterial(s.ambient, s.diffuse, s.specular, s.emission, s.shininess, s.transparency);
  s.transparencyNum = SoTransparencyElement::getInstance(state)->getNum();
  s.ordering = action->getVertexOrdering();
  s.shapeType = action->getShapeType();
  s.faceType = action->getFaceType();
  s.crease = action->getCreaseAngle();
  s.materialBinding = action->getMaterialBinding();
  s.normalBinding = action->getNormalBinding();
  s.clipPlanes = SoClipPlaneElement::getInstance(state)->getNum();
  s.drawStyle = action->getDrawStyle();
  s.pickStyle = action->getPickStyle();
  s.numCoords = action->getNumCoordinates();
  // The first coordinate is fetched only when there is one, so index 0 is never read from an empty
  // list.
  if (s.numCoords > 0) s.coord0 = action->getCoordinate3(0);
  s.complexity = action->getComplexity();
  s.complexityType = action->getComplexityType();
  return SoCallbackAction::CONTINUE;
}

class PropertyTest : public ::testing::Test {
 protected:
  void SetUp() override { initNodeTests(); }

  // The state at the (first) Callback node of the scene.
  static Snapshot stateAtCallback(const std::string &text) {
    // This is returned still holding its -1 values when the scene cannot be read.
    Snapshot s;
    SoSeparator *root = readScene(text);
    // An ASSERT macro returns without a value and so cannot be used in a function that returns a
    // Snapshot. The failure is recorded here and the null root is handled by hand.
    EXPECT_NE(root, nullptr) << text;
    if (root == nullptr) return s;
    SoCallbackAction ca;
    ca.addPreCallback(SoCallback::getClassTypeId(), snap, &s);
    ca.apply(root);
    root->unref();
    return s;
  }

  // Returns the node as the write action puts it out, collected in memory instead of a file. The
  // caller must keep the node referenced during the call.
  static std::string write(SoNode *node) {
    SoOutput out;
    // The output starts with 64 bytes and may grow them with realloc, so the block has to come
    // from malloc and be released with free.
    out.setBuffer(malloc(64), 64, realloc);
    SoWriteAction wa(&out);
    wa.apply(node);
    void *buf;
    size_t size;
    // The address is asked for again because growing may have moved the block.
    out.getBuffer(buf, size);
    // The text is built from the reported size and so needs no terminator. It is copied before the
    // block is freed.
    std::string text(static_cast<char *>(buf), size);
    free(buf);
    return text;
  }
};

TEST_F(PropertyTest, MaterialsReachTheElements) {
  Snapshot s = stateAtCallback(
      "Separator { Material { diffuseColor [1 0 0, 0 1 0] specularColor 1 1 1 transparency [] } "
      "BaseColor { rgb 0 0 1 } Callback {} }");
  // BaseColor replaces the whole diffuse list, so the count drops from Material's two colours to
  // one, while Material's specular colour stays in force.
  EXPECT_EQ(s.diffuseNum, 1);
  EXPECT_TRUE(s.diffuse0.equals(SbColor(0, 0, 1), 1e-6f));
  EXPECT_TRUE(s.specular.equals(SbColor(1, 1, 1), 1e-6f));
  // The scene names no ambient colour, so 0.2 grey is the default.
  EXPECT_TRUE(s.ambient.equals(SbColor(0.2f, 0.2f, 0.2f), 1e-6f));
  EXPECT_EQ(s.transparency, 0.0f);
  EXPECT_EQ(s.transparencyNum, 1) << "the empty list changes nothing";

  // An ignored diffuse list keeps the diffuse colours from before.
  Snapshot ignored = stateAtCallback(
      "Separator { BaseColor { rgb [0 1 1, 1 1 0] } Material { diffuseColor [1 0 0] ~ shininess 0.7 } "
      "Callback {} }");
  // The ~ ignores only the field it follows: both BaseColor colours survive, yet the shininess of
  // the same Material applies.
  EXPECT_EQ(ignored.diffuseNum, 2);
  EXPECT_TRUE(ignored.diffuse0.equals(SbColor(0, 1, 1), 1e-6f));
  EXPECT_NEAR(ignored.shininess, 0.7f, 1e-6);

  // Red in the low byte, alpha in the high one.
  Snapshot packed = stateAtCallback("Separator { PackedColor { rgba 0x800000ff } Callback {} }");
  // 0x800000ff splits into alpha 0x80, blue 0, green 0 and red 0xff, and 255 / 255 gives a red of
  // 1.
  EXPECT_TRUE(packed.diffuse0.equals(SbColor(1, 0, 0), 1e-6f));
}

TEST_F(PropertyTest, HintsBindingsAndClipPlanes) {
  Snapshot s = stateAtCallback(
      "Separator { ShapeHints { vertexOrdering COUNTERCLOCKWISE shapeType SOLID } "
      "ShapeHints { vertexOrdering CLOCKWISE ~ faceType UNKNOWN_FACE_TYPE } "
      "MaterialBinding { value PER_FACE } MaterialBinding {} "
      "ClipPlane { plane 0 1 0 1 } ClipPlane { on FALSE } ClipPlane {} Callback {} }");
  // The second ShapeHints ignores its CLOCKWISE, so the ordering of the first one remains.
  EXPECT_EQ(s.ordering, SoShapeHintsElement::COUNTERCLOCKWISE);
  // The second ShapeHints does not mention shapeType, and its default replaces the earlier SOLID.
  EXPECT_EQ(s.shapeType, SoShapeHintsElement::UNKNOWN_SHAPE_TYPE) << "a field at its default still applies";
  EXPECT_EQ(s.faceType, SoShapeHintsElement::UNKNOWN_FACE_TYPE);
  EXPECT_NEAR(s.crease, 0.5f, 1e-6);
  EXPECT_EQ(s.materialBinding, SoMaterialBindingElement::DEFAULT);
  // Clip planes add up instead of replacing each other: of three nodes one is off, which leaves
  // two.
  EXPECT_EQ(s.clipPlanes, 2);
}

TEST_F(PropertyTest, StylesCoordinatesAndComplexity) {
  // One scene with the values expected at its Callback. Scenes without coordinates still expect
  // one, with x at 0. An empty point list leaves the two earlier points, and the Coordinate4 point
  // 2 4 6 2 is divided by its last component, so x is 2 / 2 = 1.
  struct Case {
    const char *scene;
    int drawStyle, pickStyle, numCoords;
    float x0;
  } cases[] = {
      {"Separator { DrawStyle { style LINES } PickStyle { style UNPICKABLE } Callback {} }", SoDrawStyleElement::LINES,
       SoPickStyleElement::UNPICKABLE, 1, 0.0f},
      {"Separator { DrawStyle { style LINES } DrawStyle { style POINTS ~ } Callback {} }", SoDrawStyleElement::LINES,
       SoPickStyleElement::SHAPE, 1, 0.0f},
      {"Separator { Coordinate3 { point [2 0 0, 3 0 0] } Coordinate3 { point [] } Callback {} }",
       SoDrawStyleElement::FILLED, SoPickStyleElement::SHAPE, 2, 2.0f},
      {"Separator { Coordinate4 { point 2 4 6 2 } Callback {} }", SoDrawStyleElement::FILLED, SoPickStyleElement::SHAPE,
       1, 1.0f},
  };
  for (const Case &c : cases) {
    // The cases share the same expectations, so the trace tells which scene a failure belongs to.
    SCOPED_TRACE(c.scene);
    Snapshot s = stateAtCallback(c.scene);
    EXPECT_EQ(s.drawStyle, c.drawStyle);
    EXPECT_EQ(s.pickStyle, c.pickStyle);
    EXPECT_EQ(s.numCoords, c.numCoords);
    EXPECT_NEAR(s.coord0[0], c.x0, 1e-6);
  }
  Snapshot cx = stateAtCallback("Separator { Complexity { type BOUNDING_BOX value 0.9 } Callback {} }");
  EXPECT_EQ(cx.complexityType, 2);
  EXPECT_NEAR(cx.complexity, 0.9f, 1e-6);
}

TEST_F(PropertyTest, InfoAndLabelAreReadWrittenAndCopied) {
  SoSeparator *root = readScene("Separator { Info {} Label { label \"L\" } Group { Info { string \"x\" } } }");
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->getNumChildren(), 3);
  SoInfo *first = static_cast<SoInfo *>(root->getChild(0));
  ASSERT_EQ(first->getTypeId(), SoInfo::getClassTypeId());
  EXPECT_EQ(first->string.getValue(), SbString("<Undefined info>"));
  EXPECT_EQ(static_cast<SoLabel *>(root->getChild(1))->label.getValue(), SbName("L"));

  std::string text = write(root);
  EXPECT_NE(text.find("Info {\n"), std::string::npos) << text;
  // The first Info still holds its default string, and a field at its default is left out of the
  // written text.
  EXPECT_EQ(text.find("Undefined"), std::string::npos) << text;
  EXPECT_NE(text.find("string\t\"x\""), std::string::npos) << text;

  SoNode *copy = root->copy();
  // The copy is referenced on its own, so it can be released below while the original stays in
  // use.
  copy->ref();
  // Child 2 is the Group and its child 0 the nested Info, which shows that the copy reaches below
  // the first level.
  SoNode *inner = static_cast<SoGroup *>(static_cast<SoGroup *>(copy)->getChild(2))->getChild(0);
  EXPECT_EQ(static_cast<SoInfo *>(inner)->string.getValue(), SbString("x"));
  copy->unref();

  // Found by type anywhere on the traversed paths.
  struct Search {
    SoType type;
    int found;
  } searches[] = {{SoInfo::getClassTypeId(), 2}, {SoLabel::getClassTypeId(), 1}};
  for (const Search &c : searches) {
    SoSearchAction sa;
    sa.setType(c.type);
    // INTEREST_ALL collects every match: the Info directly under the root and the one inside the
    // Group make two paths.
    sa.setInterest(SoSearchAction::INTEREST_ALL);
    sa.apply(root);
    EXPECT_EQ(sa.getPaths().getLength(), c.found) << c.type.getName().getString();
  }

  // No traversal is affected: the box of a shape is the same with them.
  root->addChild(new QuadShape);
  SoGetBoundingBoxAction bba(SbViewportRegion(10, 10));
  bba.apply(root);
  EXPECT_NEAR(bba.getBoundingBox().getMax()[0], 1.0f, 1e-6);
  root->unref();
}

}  // namespace

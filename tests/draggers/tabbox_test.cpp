// The tab box dragger: six tab planes placed on the faces of a box, whose
// drags move and scale the whole box, the fields kept in step with the
// motion matrix, connections switched off and on, and what is written.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "dragger_checks.h"
#include "SceneText.h"
#include "SoChildList.h"
#include "SoInteraction.h"
#include "SoNodeSensor.h"
#include "SoSFNode.h"
#include "SoSeparator.h"
#include "SoSurroundScale.h"
#include "SoTabBoxDragger.h"
#include "SoTabPlaneDragger.h"
#include "SoTransform.h"
#include "event_scene.h"

namespace {

class TabBoxTest : public ::testing::Test, public EventScene {
 protected:
  void SetUp() override { box = add<SoTabBoxDragger>(); }
  SoNode *part(SoBaseKit *kit, const char *name) { return partNode(kit, name); }
  SoTabPlaneDragger *face(int i) {
    return static_cast<SoTabPlaneDragger *>(part(box, ("tabPlane" + std::to_string(i)).c_str()));
  }
  SoTransform *faceXf(int i) {
    return static_cast<SoTransform *>(part(box, ("tabPlane" + std::to_string(i) + "Xf").c_str()));
  }
  // Looking down the -y axis from above, the -z axis up on the screen.
  void lookFromAbove() {
    SoOrthographicCamera *camera = static_cast<SoOrthographicCamera *>(root->getChild(0));
    camera->position.setValue(0, 5, 0);
    camera->orientation.setValue(SbRotation(SbVec3f(1, 0, 0), static_cast<float>(-M_PI / 2)));
  }

  SoTabBoxDragger *box = nullptr;
};

TEST_F(TabBoxTest, SixTabPlanesSitOnTheFacesOfTheBox) {
  EXPECT_EQ(SoType::fromName("TabBoxDragger"), SoTabBoxDragger::getClassTypeId());
  EXPECT_EQ(SoTabBoxDragger::getClassTypeId().getParent(), SoDragger::getClassTypeId());
  EXPECT_EQ(box->translation.getValue(), SbVec3f(0, 0, 0));
  EXPECT_EQ(box->scaleFactor.getValue(), SbVec3f(1, 1, 1));
  EXPECT_EQ(box->getMotionMatrix(), SbMatrix::identity());
  EXPECT_EQ(part(box, "surroundScale"), nullptr);
  ASSERT_NE(part(box, "boxGeom"), nullptr);
  EXPECT_EQ(part(box, "boxGeom")->getName(), SbName("tabBoxBoxGeom"));

  // The face's own normal (0, 0, 1) goes to the face direction, its
  // centre to the middle of that face.
  const SbVec3f faces[6] = {SbVec3f(1, 0, 0),  SbVec3f(0, 1, 0),  SbVec3f(0, 0, 1),
                            SbVec3f(-1, 0, 0), SbVec3f(0, -1, 0), SbVec3f(0, 0, -1)};
  for (int i = 1; i <= 6; i++) {
    SCOPED_TRACE(i);
    ASSERT_NE(face(i), nullptr);
    ASSERT_NE(faceXf(i), nullptr);
    SbMatrix m;
    m.setTransform(faceXf(i)->translation.getValue(), faceXf(i)->rotation.getValue(), SbVec3f(1, 1, 1));
    SbVec3f normal, middle;
    m.multDirMatrix(SbVec3f(0, 0, 1), normal);
    m.multVecMatrix(SbVec3f(0, 0, 0), middle);
    expectNear(normal, faces[i - 1]);
    expectNear(middle, faces[i - 1]);
    // Each face gets the box's look.
    EXPECT_EQ(part(face(i), "translator")->getName(), SbName("tabBoxTranslator"));
    EXPECT_EQ(part(face(i), "scaleTabMaterial")->getName(), SbName("tabBoxScaleTabMaterial"));
    EXPECT_EQ(part(face(i), "scaleTabHints")->getName(), SbName("tabBoxScaleTabHints"));
  }
  // The back face turns half way about +y, not about +x.
  SbVec3f axis;
  float angle;
  faceXf(6)->rotation.getValue().getValue(axis, angle);
  EXPECT_NEAR(std::fabs(angle), static_cast<float>(M_PI), 1e-5f);
  expectNear(axis * (angle < 0 ? -1.0f : 1.0f), SbVec3f(0, 1, 0));
  // The faces come in number order under the top separator, before the
  // geometry separator.
  SoSeparator *top = static_cast<SoSeparator *>(part(box, "topSeparator"));
  ASSERT_NE(top, nullptr);
  ASSERT_EQ(top->getNumChildren(), 8);
  for (int i = 1; i <= 6; i++)
    EXPECT_EQ(top->getChild(i), part(box, ("tabPlane" + std::to_string(i) + "Sep").c_str())) << i;
  EXPECT_EQ(top->getChild(7), part(box, "geomSeparator"));
}

TEST_F(TabBoxTest, DraggingTheTopFaceMovesTheBoxInItsPlaneOnly) {
  lookFromAbove();
  ASSERT_TRUE(button1(SoButtonEvent::DOWN, 50, 50));
  move(75, 50);
  expectNear(box->translation.getValue(), SbVec3f(1, 0, 0));
  EXPECT_EQ(face(2)->getMotionMatrix(), SbMatrix::identity());
  move(60, 75);  // up on the screen is -z
  expectNear(box->translation.getValue(), SbVec3f(0.4f, 0, -1));
  EXPECT_EQ(face(2)->getMotionMatrix(), SbMatrix::identity());
  EXPECT_EQ(face(2)->translation.getValue(), SbVec3f(0, 0, 0));
  button1(SoButtonEvent::UP, 60, 75);
  EXPECT_GE(valueChanged, 2);
}

TEST_F(TabBoxTest, AFaceTabScalesTheBoxAlongTheFaceAxes) {
  // The front face's +x edge tab, 5 pixels wide before any render.
  ASSERT_TRUE(button1(SoButtonEvent::DOWN, 72, 50));
  move(97, 50);
  const float f = (1.88f + 1.0f) / 1.88f;
  expectNear(box->scaleFactor.getValue(), SbVec3f(f, 1, 1), 1e-3f);
  // Its -x edge stays where it was.
  SbVec3f left;
  box->getMotionMatrix().multVecMatrix(SbVec3f(-1, 0, 1), left);
  expectNear(left, SbVec3f(-1, 0, 1));
  button1(SoButtonEvent::UP, 97, 50);
}

TEST_F(TabBoxTest, FieldsMoveTheMotionMatrixAtOnceAndOnlyOnChange) {
  box->scaleFactor = SbVec3f(2, 1, 1);
  EXPECT_EQ(valueChanged, 1);
  SbVec3f p;
  box->getMotionMatrix().multVecMatrix(SbVec3f(1, 1, 1), p);
  expectNear(p, SbVec3f(2, 1, 1));
  box->scaleFactor = SbVec3f(2, 1, 1);
  EXPECT_EQ(valueChanged, 1);
  box->translation = SbVec3f(0, 0, 3);
  EXPECT_EQ(valueChanged, 2);
  box->getMotionMatrix().multVecMatrix(SbVec3f(1, 1, 1), p);
  expectNear(p, SbVec3f(2, 1, 4));
}

TEST_F(TabBoxTest, FaceDragsInvalidateTheSurroundScaleWhenThereIsOne) {
  SoSurroundScale *ss = static_cast<SoSurroundScale *>(box->getPart("surroundScale", TRUE));
  ASSERT_NE(ss, nullptr);
  int notified = 0;
  SoNodeSensor sensor([](void *c, SoSensor *) { ++*static_cast<int *>(c); }, &notified);
  sensor.setPriority(0);
  sensor.attach(ss);
  ASSERT_TRUE(button1(SoButtonEvent::DOWN, 50, 50));
  const int atStart = notified;
  EXPECT_GE(atStart, 1);
  button1(SoButtonEvent::UP, 50, 50);
  EXPECT_GT(notified, atStart);
  sensor.detach();
}

TEST_F(TabBoxTest, ConnectionsOffStopTheFacesFromMovingTheBox) {
  EXPECT_TRUE(box->setUpConnections(FALSE, FALSE));
  EXPECT_FALSE(box->setUpConnections(FALSE, FALSE));
  box->translation = SbVec3f(1, 0, 0);
  EXPECT_EQ(box->getMotionMatrix(), SbMatrix::identity());
  ASSERT_TRUE(button1(SoButtonEvent::DOWN, 50, 50));
  move(75, 50);
  button1(SoButtonEvent::UP, 75, 50);
  EXPECT_EQ(box->getMotionMatrix(), SbMatrix::identity());
  expectNear(face(3)->translation.getValue(), SbVec3f(1, 0, 0));

  // On again: the field reaches the matrix, each face moves the box once.
  face(3)->setMotionMatrix(SbMatrix::identity());
  EXPECT_FALSE(box->setUpConnections(TRUE, FALSE));
  expectNear(box->translation.getValue(), SbVec3f(1, 0, 0));
  SbVec3f p;
  box->getMotionMatrix().multVecMatrix(SbVec3f(0, 0, 0), p);
  expectNear(p, SbVec3f(1, 0, 0));
  valueChanged = 0;
  ASSERT_TRUE(button1(SoButtonEvent::DOWN, 75, 50));
  move(50, 50);
  button1(SoButtonEvent::UP, 50, 50);
  expectNear(box->translation.getValue(), SbVec3f(0, 0, 0));
  EXPECT_EQ(valueChanged, 1);
}

TEST_F(TabBoxTest, WritingWritesNoneOfTheFaces) {
  box->translation = SbVec3f(0, 2, 0);
  box->getPart("surroundScale", TRUE);
  const std::string text = writeScene(box);
  EXPECT_NE(text.find("TabBoxDragger"), std::string::npos) << text;
  EXPECT_NE(text.find("translation"), std::string::npos) << text;
  for (const char *absent : {"TabPlaneDragger", "tabPlane1", "tabPlane6 ", "SurroundScale", "Coordinate3"})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent << " in " << text;
}

}  // namespace

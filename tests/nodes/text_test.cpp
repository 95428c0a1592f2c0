// Font and profile nodes: the font state they set, what profiles leave in the
// profile list, which coordinates they pick, and the curves they give as
// polylines and trimming curves.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "NodeTestShape.h"
#include "SoCallback.h"
#include "SoCallbackAction.h"
#include "SoFontNameElement.h"
#include "SoFontSizeElement.h"
#include "SoLinearProfile.h"
#include "SoNurbsProfile.h"
#include "SoProfile.h"
#include "SoSeparator.h"

namespace {

// What the state holds at the first Callback node.
struct ProfileState {
  int numProfiles = -1;
  std::vector<SbVec2f> vertices;  // of the last listed profile
  int floatsPerVec = -1;
  std::vector<float> trimPoints, knots;
};

SoCallbackAction::Response snapProfiles(void *data, SoCallbackAction *action, const SoNode *) {
  ProfileState &s = *static_cast<ProfileState *>(data);
  const SoNodeList &list = action->getProfile();
  s.numProfiles = list.getLength();
  if (s.numProfiles == 0) return SoCallbackAction::CONTINUE;
  SoProfile *p = static_cast<SoProfile *>(list[s.numProfiles - 1]);
  int32_t n = 0;
  SbVec2f *v = nullptr;
  p->getVertices(action->getState(), n, v);
  EXPECT_EQ(v == nullptr, n == 0);
  s.vertices.assign(v, v + n);
  delete[] v;
  int32_t np = 0, nk = 0;
  float *pts = nullptr, *knots = nullptr;
  p->getTrimCurve(action->getState(), np, pts, s.floatsPerVec, nk, knots);
  s.trimPoints.assign(pts, pts + np * s.floatsPerVec);
  s.knots.assign(knots, knots + nk);
  delete[] pts;
  delete[] knots;
  return SoCallbackAction::CONTINUE;
}

ProfileState profilesAt(const std::string &text) {
  ProfileState s;
  SoSeparator *root = readScene(text);
  EXPECT_NE(root, nullptr) << text;
  if (root == nullptr) return s;
  SoCallbackAction ca;
  ca.addPreCallback(SoCallback::getClassTypeId(), snapProfiles, &s);
  ca.apply(root);
  root->unref();
  return s;
}

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override { initNodeTests(); }
};

TEST_F(ProfileTest, LinkageDecidesWhatStaysListed) {
  struct Case {
    const char *second;
    int listed;
  } cases[] = {
      {"LinearProfile { linkage START_FIRST }", 1},
      {"LinearProfile { linkage START_NEW }", 2},
      {"LinearProfile { linkage ADD_TO_CURRENT }", 2},
      {"NurbsProfile { linkage START_NEW }", 2},
  };
  for (const Case &c : cases) {
    ProfileState s = profilesAt(std::string("Separator { LinearProfile {} ") + c.second + " Callback {} }");
    EXPECT_EQ(s.numProfiles, c.listed) << c.second;
  }
  // A separator keeps its profiles to itself.
  EXPECT_EQ(profilesAt("Separator { Separator { LinearProfile {} } Callback {} }").numProfiles, 0);
}

TEST_F(ProfileTest, LinearProfilePicksCoordinatesByIndex) {
  const std::string five = "ProfileCoordinate2 { point [0 0, 1 1, 2 2, 3 3, 4 4] } ";
  struct Case {
    const char *index;
    std::vector<float> xs;
  } cases[] = {
      {"[-1]", {0, 1, 2, 3, 4}},
      {"[0, 2, 4]", {0, 2, 4}},
      {"[4, 0]", {4, 0}},
      {"[1, -1]", {1, 2, 3, 4}},  // the named index, then those after it
      {"[3, 1, -1]", {3, 1, 2, 3, 4}},
      {"[0, 7, -3, 2]", {0, 2}},  // outside the coordinates: skipped
      {"[]", {}},
  };
  for (const Case &c : cases) {
    ProfileState s = profilesAt("Separator { " + five + "LinearProfile { index " + c.index + " } Callback {} }");
    ASSERT_EQ(s.vertices.size(), c.xs.size()) << c.index;
    for (size_t i = 0; i < c.xs.size(); i++) {
      EXPECT_EQ(s.vertices[i][0], c.xs[i]) << c.index << " vertex " << i;
      EXPECT_EQ(s.vertices[i][1], c.xs[i]) << c.index << " vertex " << i;
    }
    EXPECT_EQ(s.floatsPerVec, 2);
    EXPECT_EQ(s.trimPoints.size(), 2 * c.xs.size()) << c.index;
    EXPECT_TRUE(s.knots.empty());
  }
}

TEST_F(ProfileTest, HomogeneousCoordinates) {
  ProfileState s = profilesAt("Separator { ProfileCoordinate3 { point [2 4 2] } LinearProfile {} Callback {} }");
  ASSERT_EQ(s.vertices.size(), 1u);
  EXPECT_TRUE(s.vertices[0].equals(SbVec2f(1, 2), 1e-6f));
  EXPECT_EQ(s.floatsPerVec, 3);
  EXPECT_EQ(s.trimPoints, (std::vector<float>{2, 4, 2}));

  // An empty point list leaves the coordinates from before.
  ProfileState kept = profilesAt(
      "Separator { ProfileCoordinate2 { point [5 6] } ProfileCoordinate3 { point [] } LinearProfile {} "
      "Callback {} }");
  ASSERT_EQ(kept.vertices.size(), 1u);
  EXPECT_TRUE(kept.vertices[0].equals(SbVec2f(5, 6), 1e-6f));
}

TEST_F(ProfileTest, NurbsProfileIsTheCurve) {
  const std::string pts = "ProfileCoordinate2 { point [0 0, 1 3, 3 3, 4 0] } ";
  ProfileState s = profilesAt("Separator { Complexity { value 1 } " + pts +
                              "NurbsProfile { index [0, 1, 2, 3] knotVector [0, 0, 0, 0, 1, 1, 1, 1] } Callback {} }");
  // Complexity 1 samples the segment at 30 steps: every vertex lies on the
  // cubic Bezier, in order, from the first to the last control point.
  ASSERT_GE(s.vertices.size(), 30u);
  EXPECT_TRUE(s.vertices.front().equals(SbVec2f(0, 0), 1e-5f));
  EXPECT_TRUE(s.vertices.back().equals(SbVec2f(4, 0), 1e-5f));
  for (size_t i = 1; i < s.vertices.size(); i++) {
    const SbVec2f &v = s.vertices[i];
    EXPECT_GE(v[0], s.vertices[i - 1][0]) << i;
    // The parameter of the vertex by bisection on x(u), then y(u) compared.
    double lo = 0, hi = 1;
    for (int k = 0; k < 60; k++) {
      double u = (lo + hi) / 2, w = 1 - u;
      double x = 3 * w * w * u * 1 + 3 * w * u * u * 3 + u * u * u * 4;
      (x < v[0] ? lo : hi) = u;
    }
    double u = lo, w = 1 - u;
    EXPECT_NEAR(v[1], 3 * w * w * u * 3 + 3 * w * u * u * 3, 1e-4) << i;
  }
  // The cubic Bezier's midpoint: (P0 + 3 P1 + 3 P2 + P3) / 8.
  bool midpoint = false;
  for (const SbVec2f &v : s.vertices) midpoint = midpoint || v.equals(SbVec2f(2, 2.25f), 1e-5f);
  EXPECT_TRUE(midpoint);
  EXPECT_EQ(s.knots, (std::vector<float>{0, 0, 0, 0, 1, 1, 1, 1}));
  EXPECT_EQ(s.trimPoints.size(), 8u);

  // Low complexity: fewer samples, same ends.
  ProfileState low =
      profilesAt("Separator { Complexity { value 0 } " + pts +
                 "NurbsProfile { index [0, 1, 2, 3] knotVector [0, 0, 0, 0, 1, 1, 1, 1] } Callback {} }");
  ASSERT_GE(low.vertices.size(), 2u);
  EXPECT_LT(low.vertices.size(), s.vertices.size());
  EXPECT_TRUE(low.vertices.front().equals(SbVec2f(0, 0), 1e-5f));
  EXPECT_TRUE(low.vertices.back().equals(SbVec2f(4, 0), 1e-5f));

  // Other complexity types sample to a pixel tolerance through the current
  // matrices; the polyline still runs from end to end.
  ProfileState screen =
      profilesAt("Separator { Complexity { type SCREEN_SPACE value 1 } " + pts +
                 "NurbsProfile { index [0, 1, 2, 3] knotVector [0, 0, 0, 0, 1, 1, 1, 1] } Callback {} }");
  ASSERT_GE(screen.vertices.size(), 2u);
  EXPECT_TRUE(screen.vertices.front().equals(SbVec2f(0, 0), 1e-5f));
  EXPECT_TRUE(screen.vertices.back().equals(SbVec2f(4, 0), 1e-5f));

  // Rational: equal weights give the same curve as plain points.
  ProfileState rational = profilesAt(
      "Separator { Complexity { value 1 } ProfileCoordinate3 { point [0 0 2, 2 6 2, 6 6 2, 8 0 2] } "
      "NurbsProfile { index [0, 1, 2, 3] knotVector [0, 0, 0, 0, 1, 1, 1, 1] } Callback {} }");
  ASSERT_EQ(rational.vertices.size(), s.vertices.size());
  for (size_t i = 0; i < s.vertices.size(); i++) EXPECT_TRUE(rational.vertices[i].equals(s.vertices[i], 1e-5f));

  // Too few knots (order below 1), or decreasing ones: no vertices.
  for (const char *knots : {"[0, 0, 1]", "[0, 0, 0, 0, 1, 1, 1, 0.5]", "[0]"}) {
    ProfileState bad =
        profilesAt("Separator { " + pts + "NurbsProfile { index [0, 1, 2, 3] knotVector " + knots + " } Callback {} }");
    EXPECT_TRUE(bad.vertices.empty()) << knots;
  }
}

TEST_F(ProfileTest, NurbsProfileOverSeveralSpans) {
  // A quadratic B-spline over five points, three spans: passes through the
  // first and last points and through the midpoints of inner control legs.
  ProfileState s = profilesAt(
      "Separator { Complexity { value 0 } ProfileCoordinate2 { point [0 0, 2 2, 4 0, 6 2, 8 0] } "
      "NurbsProfile { index [-1] knotVector [0, 0, 0, 1, 2, 3, 3, 3] } Callback {} }");
  // Each span is tessellated on its own: its ends appear at the joints.
  ASSERT_GE(s.vertices.size(), 4u);
  EXPECT_TRUE(s.vertices.front().equals(SbVec2f(0, 0), 1e-5f));
  EXPECT_TRUE(s.vertices.back().equals(SbVec2f(8, 0), 1e-5f));
  for (SbVec2f joint : {SbVec2f(3, 1), SbVec2f(5, 1)}) {
    bool found = false;
    for (const SbVec2f &v : s.vertices) found = found || v.equals(joint, 1e-5f);
    EXPECT_TRUE(found) << joint[0];
  }
  for (size_t i = 1; i < s.vertices.size(); i++) EXPECT_GE(s.vertices[i][0], s.vertices[i - 1][0]) << i;
}

SoCallbackAction::Response snapFont(void *data, SoCallbackAction *action, const SoNode *) {
  auto *f = static_cast<std::pair<std::string, float> *>(data);
  f->first = SoFontNameElement::get(action->getState()).getString();
  f->second = SoFontSizeElement::get(action->getState());
  return SoCallbackAction::CONTINUE;
}

TEST_F(ProfileTest, FontSetsNameAndSize) {
  struct Case {
    const char *scene;
    const char *name;
    float size;
  } cases[] = {
      {"Separator { Callback {} }", "defaultFont", 10},
      {"Separator { Font {} Callback {} }", "defaultFont", 10},
      {"Separator { Font { name \"Utopia-Regular\" size 20 } Callback {} }", "Utopia-Regular", 20},
      {"Separator { Font { size 30 } Font { name \"X\" ~ size 12 } Callback {} }", "defaultFont", 12},
      {"Separator { Font { name \"A\" size 5 } Separator { Font { name \"B\" size 7 } } Callback {} }", "A", 5},
  };
  for (const Case &c : cases) {
    std::pair<std::string, float> f{"", -1};
    SoSeparator *root = readScene(c.scene);
    ASSERT_NE(root, nullptr) << c.scene;
    SoCallbackAction ca;
    ca.addPreCallback(SoCallback::getClassTypeId(), snapFont, &f);
    ca.apply(root);
    root->unref();
    EXPECT_EQ(f.first, c.name) << c.scene;
    EXPECT_EQ(f.second, c.size) << c.scene;
  }
}

}  // namespace

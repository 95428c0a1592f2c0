// Ray picking, picked points, the callback action and default texture
// coordinates, with test shapes.
#include <gtest/gtest.h>

#include <vector>

#include "ActionTestNodes.h"
#include "SoAmbientColorElement.h"
#include "SoDiffuseColorElement.h"
#include "SoFaceDetail.h"
#include "SoModelMatrixElement.h"
#include "SoPath.h"
#include "SoPickedPoint.h"
#include "SoPrimitiveVertex.h"
#include "SoRayPickAction.h"
#include "SoState.h"
#include "SoTextureCoordinateBundle.h"

namespace {

class PickTest : public ::testing::Test {
 protected:
  // gtest runs this before each test in the fixture, so the initialisation has to tolerate being
  // repeated within one process.
  void SetUp() override { initActionTestNodes(); }
};

// A shape of triangles (object space) facing +z.
FnNode *triangleShape(const std::vector<float> &depths, float cx = 0, float cy = 0) {
  FnNode *shape = new FnNode;
  shape->isShape = true;
  // The depths and centre are captured by value because the callback runs during a later apply,
  // long after this function has returned.
  shape->onPick = [depths, cx, cy](SoAction *a) {
    SoRayPickAction *rp = static_cast<SoRayPickAction *>(a);
    // Must come before any intersect call, so that the corners below are taken in the shape's own
    // coordinates under the current model matrix.
    rp->setObjectSpace();
    for (float z : depths) {
      SbVec3f p, bary;
      SbBool front;
      // The corners run counter-clockwise seen from +z. At height cy the triangle spans cx - 0.5
      // to cx + 0.5, so a ray along z through (cx, cy) hits well inside the edges. There is no
      // near or far check here: NearAndFarLimitTheRay relies on the action to drop hits outside
      // the range.
      if (rp->intersect(SbVec3f(cx - 1, cy - 1, z), SbVec3f(cx + 1, cy - 1, z), SbVec3f(cx, cy + 1, z), p, bary, front))
        rp->addIntersection(p);
    }
  };
  return shape;
}

}  // namespace

TEST_F(PickTest, NearestOrAllHitsSortedByDepth) {
  // The farther triangle comes first, so a result in plain insertion order would fail the checks
  // below.
  FnNode *shape = triangleShape({-5, -3});
  shape->ref();
  SoRayPickAction rp(SbViewportRegion(100, 100));
  rp.setRay(SbVec3f(0, 0, 0), SbVec3f(0, 0, -1));
  rp.apply(shape);
  ASSERT_NE(rp.getPickedPoint(0), nullptr);
  EXPECT_EQ(rp.getPickedPoint(0)->getPoint(), SbVec3f(0, 0, -3));
  // Without pick-all only the nearest hit is kept, and an index past the end gives null.
  EXPECT_EQ(rp.getPickedPoint(1), nullptr);

  // Reusing the same action also shows that apply discards the previous result: the list holds 2
  // points afterwards, not 3.
  rp.setPickAll(TRUE);
  rp.apply(shape);
  ASSERT_EQ(rp.getPickedPointList().getLength(), 2);
  EXPECT_EQ(rp.getPickedPoint(0)->getPoint(), SbVec3f(0, 0, -3));
  EXPECT_EQ(rp.getPickedPoint(1)->getPoint(), SbVec3f(0, 0, -5));
  shape->unref();
}

TEST_F(PickTest, NearAndFarLimitTheRay) {
  FnNode *shape = triangleShape({-1.5f, -2.5f});
  shape->ref();
  SoRayPickAction rp(SbViewportRegion(100, 100));
  // Near is 2 and far is 3. The triangles lie at distances 1.5 and 2.5, so the first is cut off
  // although it is closer.
  rp.setRay(SbVec3f(0, 0, 0), SbVec3f(0, 0, -1), 2, 3);
  rp.setPickAll(TRUE);
  rp.apply(shape);
  ASSERT_EQ(rp.getPickedPointList().getLength(), 1);
  EXPECT_EQ(rp.getPickedPoint(0)->getPoint(), SbVec3f(0, 0, -2.5f));
  // The distance counts multiples of the direction vector, not length: (0, -6, 3) is 3 times (0,
  // -2, 1), while its length is about 6.7.
  EXPECT_FLOAT_EQ(SoRayPickAction::rayDistance(SbVec3f(0, 0, 0), SbVec3f(0, -2, 1), SbVec3f(0, -6, 3)), 3);
  // A zero direction gives 0 instead of dividing by zero.
  EXPECT_FLOAT_EQ(SoRayPickAction::rayDistance(SbVec3f(1, 1, 1), SbVec3f(0, 0, 0), SbVec3f(5, 5, 5)), 0);
  shape->unref();
}

TEST_F(PickTest, PickedPointsAnswerInObjectSpace) {
  TestGroup *root = new TestGroup;
  root->ref();
  FnNode *translation = new FnNode;
  translation->onPick = [translation](SoAction *a) {
    SoModelMatrixElement::translateBy(a->getState(), translation, SbVec3f(1, 0, 0));
  };
  // Has to describe the same translation as onPick, or the matrix action and the pick traversal
  // would disagree about where the shape is.
  translation->onMatrix = [](SoAction *a) {
    SoGetMatrixAction *m = static_cast<SoGetMatrixAction *>(a);
    SbMatrix t, ti;
    t.setTranslate(SbVec3f(1, 0, 0));
    ti.setTranslate(SbVec3f(-1, 0, 0));
    // Points are row vectors, so a new transform goes on the left of the matrix and its inverse on
    // the right of the accumulated inverse: (T * M)^-1 = M^-1 * T^-1.
    m->getMatrix().multLeft(t);
    m->getInverse().multRight(ti);
  };
  // Centred on x = 2 in object space. The translation, added to the root before the shape, moves
  // it to x = 3, where the ray comes down.
  FnNode *shape = triangleShape({0}, 2, 0);
  root->addChild(translation);
  root->addChild(shape);
  SoRayPickAction rp(SbViewportRegion(100, 100));
  rp.setRay(SbVec3f(3, 0, 10), SbVec3f(0, 0, -1));
  rp.apply(root);
  SoPickedPoint *pp = rp.getPickedPoint();
  ASSERT_NE(pp, nullptr);
  EXPECT_EQ(pp->getPoint(), SbVec3f(3, 0, 0));
  EXPECT_EQ(pp->getObjectPoint(), SbVec3f(2, 0, 0));
  EXPECT_EQ(pp->getObjectPoint(root), SbVec3f(3, 0, 0)) << "the head's space is the world";
  // Root and shape only; the translation affects the hit but is a sibling, not a link in the path.
  EXPECT_EQ(pp->getPath()->getFullLength(), 2);
  EXPECT_EQ(pp->getDetail(), nullptr);
  // The picked point takes over the new detail, so the test doesn't delete it.
  EXPECT_TRUE(pp->setDetail(new SoFaceDetail, shape));
  ASSERT_NE(pp->getDetail(), nullptr);
  EXPECT_TRUE(pp->getDetail()->isOfType(SoFaceDetail::getClassTypeId()));
  root->unref();
}

TEST_F(PickTest, FaceDetailsResizeAndIgnorePointsPastTheEnd) {
  SoFaceDetail face;
  face.setNumPoints(4);
  SoPointDetail p;
  p.setCoordinateIndex(7);
  face.setPoint(3, &p);
  // Valid indices are 0 to 3, so this write is one past the end and must be ignored.
  face.setPoint(4, &p);
  EXPECT_EQ(face.getPoint(3)->getCoordinateIndex(), 7);
  face.setNumPoints(2);
  const SoPointDetail *kept = face.getPoint(0);
  face.setNumPoints(3);
  EXPECT_EQ(face.getNumPoints(), 3);
  static_cast<void>(kept);
  // The copy is a separate heap object that the caller has to delete.
  SoDetail *copy = face.copy();
  EXPECT_EQ(static_cast<SoFaceDetail *>(copy)->getNumPoints(), 3);
  delete copy;
}

namespace {

// Records callback names in order.
struct Log {
  std::vector<std::string> entries;
};

// The data pointer must be a Log that outlives the apply. Returning CONTINUE lets the traversal go
// on to the remaining nodes.
SoCallbackAction::Response logNode(void *data, SoCallbackAction *, const SoNode *node) {
  static_cast<Log *>(data)->entries.push_back(node->getName().getString());
  return SoCallbackAction::CONTINUE;
}

}  // namespace

TEST_F(PickTest, CallbackActionRunsCallbacksAndStopsOnAbort) {
  TestGroup *root = new TestGroup;
  root->ref();
  root->setName("root");
  const char *names[] = {"a", "b", "c"};
  for (const char *n : names) {
    FnNode *child = new FnNode;
    child->setName(n);
    root->addChild(child);
  }
  Log pre, post;
  SoCallbackAction cb;
  // Registering for SoNode also matches derived types, so the group and its children are all
  // logged: the root before its children here, and after them in the post-callback.
  cb.addPreCallback(SoNode::getClassTypeId(), logNode, &pre);
  cb.addPostCallback(SoNode::getClassTypeId(), logNode, &post);
  cb.apply(root);
  EXPECT_EQ(pre.entries, (std::vector<std::string>{"root", "a", "b", "c"}));
  EXPECT_EQ(post.entries, (std::vector<std::string>{"a", "b", "c", "root"}));

  // ABORT at b: c is never reached, b's post-callbacks still run.
  SoCallbackAction aborting;
  Log seenPost;
  // The lambda captures nothing, so it converts to the plain function pointer the action takes.
  aborting.addPreCallback(
      FnNode::getClassTypeId(),
      [](void *, SoCallbackAction *, const SoNode *node) {
        return node->getName() == SbName("b") ? SoCallbackAction::ABORT : SoCallbackAction::CONTINUE;
      },
      nullptr);
  aborting.addPostCallback(FnNode::getClassTypeId(), logNode, &seenPost);
  aborting.apply(root);
  EXPECT_EQ(seenPost.entries, (std::vector<std::string>{"a", "b"}));

  // Tail callbacks: only at the applied path's tail.
  Log tail;
  SoCallbackAction tails;
  tails.addPreTailCallback(logNode, &tail);
  tails.apply(root);
  EXPECT_TRUE(tail.entries.empty());
  SoPath *p = new SoPath(root);
  p->ref();
  // Child indices start at 0, so 1 selects b.
  p->append(1);
  tails.apply(p);
  EXPECT_EQ(tail.entries, (std::vector<std::string>{"b"}));
  p->unref();
  root->unref();
}

TEST_F(PickTest, MaterialIndicesWrapAndClampInTheCallbackAction) {
  FnNode *node = new FnNode;
  node->ref();
  // The red channel equals the array index, so di[0] reveals which entry was chosen.
  static const SbColor diffuse[4] = {SbColor(0, 0, 0), SbColor(1, 0, 0), SbColor(2, 0, 0), SbColor(3, 0, 0)};
  static const SbColor ambient(9, 9, 9);
  struct Result {
    int index;
    float diffuse, ambient;
  };
  std::vector<Result> results;
  node->onCallback = [&](SoAction *a) {
    SoCallbackAction *cb = static_cast<SoCallbackAction *>(a);
    SoDiffuseColorElement::set(a->getState(), node, 4, diffuse);
    SoAmbientColorElement::set(a->getState(), node, 1, &ambient);
    // With counts 4 and 1, index 6 wraps to 6 % 4 = 2. Index 4 is kept and then clamped to the
    // last diffuse entry, 3. The single ambient colour is clamped to entry 0 for all three.
    for (int index : {6, 4, 1}) {
      SbColor am, di, sp, em;
      float sh, tr;
      cb->getMaterial(am, di, sp, em, sh, tr, index);
      results.push_back({index, di[0], am[0]});
    }
  };
  SoCallbackAction cb;
  cb.apply(node);
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0].diffuse, 2) << "6 wraps past the largest count 4";
  EXPECT_EQ(results[1].diffuse, 3) << "4 is not past 4: the last diffuse";
  EXPECT_EQ(results[2].diffuse, 1);
  for (const Result &r : results) EXPECT_EQ(r.ambient, 9);
  node->unref();
}

TEST_F(PickTest, DefaultTextureCoordinatesFollowTheShapesBox) {
  // Both coordinates are offsets from the box minimum divided by its longest side. In the first
  // case that side is 4, along x, so s = 2 / 4 and t = 1 / 4. In the cube s = 1.5 / 2 and t = 1 /
  // 2. The empty box divides by 1, giving s = 3 - 1 = 2.
  struct Case {
    SbBox3f box;
    SbVec3f point;
    SbVec4f expected;
  } cases[] = {
      {SbBox3f(SbVec3f(0, 0, 0), SbVec3f(4, 2, 1)), SbVec3f(2, 1, 0.5f), SbVec4f(0.5f, 0.25f, 0, 1)},
      // A cube: s runs along z, t along y.
      {SbBox3f(SbVec3f(0, 0, 0), SbVec3f(2, 2, 2)), SbVec3f(0.5f, 1, 1.5f), SbVec4f(0.75f, 0.5f, 0, 1)},
      // No extent along the longest side: scale 1.
      {SbBox3f(SbVec3f(1, 1, 1), SbVec3f(1, 1, 1)), SbVec3f(1, 1, 3), SbVec4f(2, 0, 0, 1)},
  };
  for (const Case &c : cases) {
    FnNode *shape = new FnNode;
    shape->ref();
    shape->isShape = true;
    SbBox3f box = c.box;
    shape->onBox = [box](SoAction *a) { static_cast<SoGetBoundingBoxAction *>(a)->extendBy(box); };
    // No case expects -1, so the comparison fails if the point callback never runs.
    SbVec4f got(-1, -1, -1, -1);
    SbVec3f point = c.point;
    shape->onCallback = [point, shape](SoAction *a) {
      SoCallbackAction *cb = static_cast<SoCallbackAction *>(a);
      // Built inside the callback because it needs the state of the running traversal. No
      // coordinates have been set, so it falls back to a function derived from the box that onBox
      // reports.
      SoTextureCoordinateBundle bundle(a, FALSE);
      EXPECT_TRUE(bundle.isFunction());
      SoPrimitiveVertex v;
      v.setPoint(point);
      v.setTextureCoords(bundle.get(point, SbVec3f(0, 0, 1)));
      cb->invokePointCallbacks(shape, &v);
    };
    SoCallbackAction cb;
    // The vertex is a local of onCallback, so its coordinates are copied out into got before the
    // callback returns.
    cb.addPointCallback(
        SoNode::getClassTypeId(),
        [](void *data, SoCallbackAction *, const SoPrimitiveVertex *v) {
          *static_cast<SbVec4f *>(data) = v->getTextureCoords();
        },
        &got);
    cb.apply(shape);
    EXPECT_EQ(got, c.expected);
    shape->unref();
  }
}

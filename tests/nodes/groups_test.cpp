// Groups and separators: child operations at the edges of the list,
// notification, centres, and the separator's bounding-box cache.
#include <gtest/gtest.h>

#include "NodeTestShape.h"
#include "SoGroup.h"
#include "SoNodeSensor.h"
#include "SoOrthographicCamera.h"
#include "SoPickStyle.h"
#include "SoPickedPoint.h"
#include "SoRayPickAction.h"
#include "SoPath.h"
#include "SoSeparator.h"
#include "SoTranslation.h"

namespace {

class GroupTest : public ::testing::Test {
 protected:
  void SetUp() override { initNodeTests(); }
  // Makes the node through its type name; it comes without a reference, so a test that needs it
  // beyond its parent takes one.
  static SoNode *info() { return static_cast<SoNode *>(SoType::fromName("Info").createInstance()); }
};

void countFire(void *data, SoSensor *) { ++*static_cast<int *>(data); }

TEST_F(GroupTest, ChildIndicesOutsideTheListAppendOrChangeNothing) {
  SoGroup *g = new SoGroup;
  g->ref();
  SoNode *a = info(), *b = info(), *c = info(), *d = info(), *e = info(), *x = info();
  // Our own reference keeps x alive through the refused replacements and after the group lets go
  // of it.
  x->ref();
  g->addChild(a);
  g->addChild(b);
  g->addChild(c);
  // 3 is the number of children at this point, the last index that is in order; 99 lies beyond the
  // end. Both have to append.
  g->insertChild(d, 3);
  g->insertChild(e, 99);
  SoNode *expected[] = {a, b, c, d, e};
  ASSERT_EQ(g->getNumChildren(), 5);
  for (int i = 0; i < 5; i++) EXPECT_EQ(g->getChild(i), expected[i]) << i;

  // With five children the valid indices are 0 to 4, so -1 and 5 are the nearest ones outside at
  // either end.
  g->removeChild(-1);
  g->replaceChild(-1, x);
  g->removeChild(5);
  g->replaceChild(5, x);
  EXPECT_EQ(g->getChild(9), nullptr);
  EXPECT_EQ(g->getChild(-1), nullptr);
  EXPECT_EQ(g->getNumChildren(), 5);
  for (int i = 0; i < 5; i++) EXPECT_EQ(g->getChild(i), expected[i]) << i;

  // A negative index appends as well.
  g->insertChild(x, -3);
  EXPECT_EQ(g->getChild(5), x);
  EXPECT_EQ(g->findChild(x), 5);

  int fired = 0;
  SoNodeSensor sensor(countFire, &fired);
  // Priority 0 fires the sensor at once instead of queueing it, so the count can be read right
  // after the change.
  sensor.setPriority(0);
  sensor.attach(g);
  g->removeAllChildren();
  // Six children go, but the group notifies once.
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(g->getNumChildren(), 0);
  sensor.detach();
  x->unref();
  g->unref();
}

TEST_F(GroupTest, GroupAveragesTheCentresItsChildrenSet) {
  SoGroup *g = new SoGroup;
  g->ref();
  SoTranslation *t = new SoTranslation;
  t->translation.setValue(4.0f, 0.0f, 0.0f);
  g->addChild(new QuadShape);
  g->addChild(t);
  g->addChild(new QuadShape);
  SoGetBoundingBoxAction bba(SbViewportRegion(100, 100));
  bba.apply(g);
  ASSERT_TRUE(bba.isCenterSet());
  // The first quad sets its centre at 0 and the second, moved by the translation, at 4: (0 + 4) /
  // 2 = 2. The translation sets none and must not count, or the divisor would be 3.
  EXPECT_NEAR(bba.getCenter()[0], 2.0f, 1e-6);
  SbBox3f box = bba.getBoundingBox();
  // The quads span -1..1 and, moved by 4, 3..5; the group's box is the union of both.
  EXPECT_NEAR(box.getMin()[0], -1.0f, 1e-6);
  EXPECT_NEAR(box.getMax()[0], 5.0f, 1e-6);

  // No child sets one: none is set.
  SoGroup *empty = new SoGroup;
  empty->ref();
  empty->addChild(new SoTranslation);
  SoGetBoundingBoxAction bb2(SbViewportRegion(100, 100));
  bb2.apply(empty);
  EXPECT_FALSE(bb2.isCenterSet());
  empty->unref();
  g->unref();
}

TEST_F(GroupTest, SeparatorKeepsItsTransformationInsideAndCachesItsBox) {
  SoGroup *root = new SoGroup;
  root->ref();
  SoSeparator *sep = new SoSeparator;
  SoTranslation *inner = new SoTranslation;
  inner->translation.setValue(10.0f, 0.0f, 0.0f);
  QuadShape *shape = new QuadShape;
  sep->addChild(inner);
  sep->addChild(shape);
  QuadShape *after = new QuadShape;
  root->addChild(sep);
  root->addChild(after);

  SoGetBoundingBoxAction bba(SbViewportRegion(100, 100));
  bba.apply(root);
  // The box of the shape after the separator was not moved.
  EXPECT_NEAR(bba.getBoundingBox().getMin()[0], -1.0f, 1e-6);
  // The shape inside spans 9..11 once moved by 10.
  EXPECT_NEAR(bba.getBoundingBox().getMax()[0], 11.0f, 1e-6);
  // The shape counts how often it is asked for its box, which tells a traversal from a cached
  // answer.
  EXPECT_EQ(shape->boxes, 1);

  bba.apply(root);
  EXPECT_EQ(shape->boxes, 1) << "the second traversal uses the cache";
  EXPECT_NEAR(bba.getBoundingBox().getMax()[0], 11.0f, 1e-6);

  inner->translation.setValue(20.0f, 0.0f, 0.0f);
  bba.apply(root);
  EXPECT_EQ(shape->boxes, 2) << "a change below drops the cache";
  EXPECT_NEAR(bba.getBoundingBox().getMax()[0], 21.0f, 1e-6);

  sep->boundingBoxCaching.setValue(SoSeparator::OFF);
  bba.apply(root);
  bba.apply(root);
  // With caching off each of the two traversals asks the shape again: 2 + 2 = 4.
  EXPECT_EQ(shape->boxes, 4);
  root->unref();
}

// A camera in a separator sets the view for what follows it; a change of
// its fields (a viewer moving it) keeps the separator's box cache unless
// something in it read that view, and only then does the cache depend on
// the viewport. A change carried from the camera's fields to another
// node's always drops it.
TEST_F(GroupTest, SeparatorBoxCacheOutlivesItsCameraUnlessTheViewIsRead) {
  // VIEW_SIZED_INNER_FIRST fills the inner separator's cache before the outer one is built;
  // CONNECTED lets the camera's position drive a translation beside the shape.
  enum Kind { PLAIN, VIEW_SIZED, VIEW_SIZED_INNER_FIRST, CONNECTED };
  struct Case {
    const char *name;
    Kind kind;
    // True means that the shape is not asked again after that change.
    bool keptOnCameraChange, keptOnOtherViewport;
  } cases[] = {{"shapes only", PLAIN, true, true},
               {"a box sized by the view", VIEW_SIZED, false, false},
               {"... in an inner separator cached first", VIEW_SIZED_INNER_FIRST, false, false},
               {"a translation connected from the camera", CONNECTED, false, true}};
  // Only root holds a reference for the test; the other pointers are valid until it is released.
  struct World {
    SoSeparator *root, *inner;
    SoOrthographicCamera *cam;
    QuadShape *shape;
  };
  // The world of a case; a twin without box caches tells what a traversal
  // finds.
  auto make = [](Kind kind, bool caching) {
    World w;
    w.root = new SoSeparator;
    w.root->ref();
    w.inner = new SoSeparator;
    w.root->addChild(w.inner);
    w.cam = new SoOrthographicCamera;
    w.cam->position.setValue(0, 0, 5);
    w.cam->height.setValue(2.0f);
    w.inner->addChild(w.cam);
    if (kind == CONNECTED) {
      SoTranslation *t = new SoTranslation;
      // Moving the camera now moves the shape too, so a box kept across that change would be
      // wrong, although nothing read the view.
      t->translation.connectFrom(&w.cam->position);
      w.inner->addChild(t);
    }
    w.shape = new QuadShape;
    w.shape->viewSized = kind == VIEW_SIZED || kind == VIEW_SIZED_INNER_FIRST;
    w.inner->addChild(w.shape);
    // Both separators, since a cache in either would answer in place of the shape.
    if (!caching) {
      w.root->boundingBoxCaching.setValue(SoSeparator::OFF);
      w.inner->boundingBoxCaching.setValue(SoSeparator::OFF);
    }
    return w;
  };
  auto uncached = [](const World &twin, const SbViewportRegion &region) {
    // A fresh action each time, so that nothing carries over from an earlier region.
    SoGetBoundingBoxAction fresh(region);
    fresh.apply(twin.root);
    return fresh.getBoundingBox();
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    World w = make(c.kind, true), twin = make(c.kind, false);
    QuadShape *shape = w.shape;
    const SbViewportRegion square(100, 100), tall(100, 300);
    SoGetBoundingBoxAction bba(square);
    if (c.kind == VIEW_SIZED_INNER_FIRST) {
      // Fills the inner cache alone. The outer separator then builds its box from that cache
      // without asking the shape, so its count stays 0 after the reset; the dependence on the view
      // has to reach the outer cache all the same.
      bba.apply(w.inner);
      ASSERT_EQ(shape->boxes, 1);
      shape->boxes = 0;
    }
    bba.apply(w.root);
    bba.apply(w.root);
    EXPECT_EQ(shape->boxes, c.kind == VIEW_SIZED_INNER_FIRST ? 0 : 1) << "the second traversal uses the cache";
    // The counts only show whether a cache was used; the twin shows that the box it gave is right.
    EXPECT_EQ(bba.getBoundingBox(), uncached(twin, square));

    // The count so far differs by case (0 or 1), so the checks below compare against it.
    const int before = shape->boxes;
    // Both worlds get the same change, or the twin could no longer serve as the reference.
    for (SoOrthographicCamera *cam : {w.cam, twin.cam}) {
      cam->position.setValue(0, 1, 5);
      cam->height.setValue(6.0f);
    }
    bba.apply(w.root);
    // Two fields changed but one traversal followed, so a dropped cache costs one more request,
    // not two.
    EXPECT_EQ(shape->boxes, c.keptOnCameraChange ? before : before + 1);
    EXPECT_EQ(bba.getBoundingBox(), uncached(twin, square));

    const int then = shape->boxes;
    // Same scene and camera, but another region with another aspect ratio: only boxes that read
    // the view have to be computed again.
    SoGetBoundingBoxAction other(tall);
    other.apply(w.root);
    EXPECT_EQ(shape->boxes, c.keptOnOtherViewport ? then : then + 1) << "another viewport";
    EXPECT_EQ(other.getBoundingBox(), uncached(twin, tall));
    w.root->unref();
    twin.root->unref();
  }
}

TEST_F(GroupTest, SeparatorOffThePathIsSkippedAndNegativeCacheCountMeansNone) {
  SoGroup *root = new SoGroup;
  root->ref();
  SoSeparator *off = new SoSeparator;
  QuadShape *hidden = new QuadShape;
  off->addChild(hidden);
  QuadShape *target = new QuadShape;
  root->addChild(off);
  root->addChild(target);
  SoPath *path = new SoPath(root);
  path->ref();
  // Child 1 is the target, which leaves the separator at index 0 off the path.
  path->append(1);
  SoGetBoundingBoxAction bba(SbViewportRegion(100, 100));
  bba.apply(path);
  EXPECT_EQ(hidden->boxes, 0);
  EXPECT_EQ(target->boxes, 1);
  path->unref();
  root->unref();

  // The number is shared by all separators, so it is put back at the end for the tests that
  // follow.
  int was = SoSeparator::getNumRenderCaches();
  SoSeparator::setNumRenderCaches(-4);
  EXPECT_EQ(SoSeparator::getNumRenderCaches(), 0);
  // Makes and destroys a separator while the number is 0; the check is that this goes through.
  SoSeparator *none = new SoSeparator;
  none->ref();
  none->unref();
  SoSeparator::setNumRenderCaches(was);
}

TEST_F(GroupTest, RayPicksSkipSeparatorsTheRayMissesAndUnpickableShapes) {
  SoSeparator *root = cameraRoot(10);
  SoSeparator *hit = new SoSeparator;
  QuadShape *centre = new QuadShape;
  hit->addChild(centre);
  SoSeparator *miss = new SoSeparator;
  SoTranslation *away = new SoTranslation;
  // The quad spans 2..4 in x here, clear of the ray through the middle of the window.
  away->translation.setValue(3, 3, 0);
  QuadShape *corner = new QuadShape;
  miss->addChild(away);
  miss->addChild(corner);
  root->addChild(hit);
  root->addChild(miss);

  SbViewportRegion vp(100, 100);
  SoRayPickAction pick(vp);
  pick.setPoint(SbVec2s(50, 50));
  pick.apply(root);
  ASSERT_NE(pick.getPickedPoint(), nullptr);
  EXPECT_EQ(pick.getPickedPoint()->getPath()->getTail(), centre);
  // Counts how often the shape was asked to pick, whether or not it was hit.
  EXPECT_EQ(centre->picks, 1);
  EXPECT_EQ(corner->picks, 0) << "the ray misses the separator's box";

  // Without culling every shape is asked.
  miss->pickCulling.setValue(SoSeparator::OFF);
  pick.apply(root);
  // Asked, though the ray still misses it: turning culling off changes the work, not the result.
  EXPECT_EQ(corner->picks, 1);

  // An unpickable shape is not hit.
  hit->insertChild(new SoPickStyle, 0);
  // The style stands ahead of the shape at index 0, because it acts on what follows it in the
  // separator.
  static_cast<SoPickStyle *>(hit->getChild(0))->style.setValue(SoPickStyle::UNPICKABLE);
  pick.apply(root);
  // The action is reused, so this also shows that the point from the earlier picks is gone.
  EXPECT_EQ(pick.getPickedPoint(), nullptr);
  root->unref();
}

}  // namespace

// Every separator made, not only the class's first, carries the tables of
// its enumeration fields: each name of the class's table finds its value
// and each value its name.
TEST(SeparatorEnumTables, EverySeparatorMadeKnowsItsCachingNames) {
  initNodeTests();
  struct Case {
    const char *name;
    int value;
  } cases[] = {{"OFF", SoSeparator::OFF}, {"ON", SoSeparator::ON}, {"AUTO", SoSeparator::AUTO}};
  for (int i = 0; i < 4; i++) {
    SoSeparator *sep = new SoSeparator;
    sep->ref();
    // The four fields share one set of names, so each goes through the same cases.
    for (SoSFEnum *field : {&sep->renderCaching, &sep->boundingBoxCaching, &sep->renderCulling, &sep->pickCulling}) {
      for (const Case &c : cases) {
        int value = -1;
        EXPECT_TRUE(field->findEnumValue(SbName(c.name), value)) << "separator " << i << ", " << c.name;
        EXPECT_EQ(value, c.value) << "separator " << i << ", " << c.name;
        const SbName *name = nullptr;
        // Has to stop the test on failure, since the name is dereferenced next and would still be
        // null.
        ASSERT_TRUE(field->findEnumName(c.value, name)) << "separator " << i << ", " << c.name;
        EXPECT_EQ(*name, SbName(c.name)) << "separator " << i;
      }
    }
    sep->unref();
  }
}

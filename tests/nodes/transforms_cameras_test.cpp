// Transformation nodes under the get-matrix action and in the model
// matrix, cameras' view fitting, pointing and jitter samples, and the
// callback nodes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "NodeTestShape.h"
#include "SoCallback.h"
#include "SoEventCallback.h"
#include "SoGetMatrixAction.h"
#include "SoHandleEventAction.h"
#include "SoGroup.h"
#include "SoInput.h"
#include "SoKeyboardEvent.h"
#include "SoModelMatrixElement.h"
#include "SoMouseButtonEvent.h"
#include "SoOrthographicCamera.h"
#include "SoPath.h"
#include "SoDB.h"
#include "SoPickedPoint.h"
#include "SoRayPickAction.h"
#include "SoPerspectiveCamera.h"
#include "SoRotationXYZ.h"
#include "SoSeparator.h"
#include "SoTransform.h"
#include "SoTranslation.h"
#include "SoUnits.h"

namespace {

// Applies actions to small scenes and compares the resulting matrices, camera fields, picks and
// call counts with numbers worked out beforehand. Matrix tests name a node, let findPath build the
// path to it and run the get-matrix action along that path; a callback node checks that the model
// matrix agrees. Camera tests cover fitting, pointing, picking and jitter. The event and callback
// tests share state with their functions through a data pointer, which must outlive the calls made
// with it.
class TransformTest : public ::testing::Test {
 protected:
  void SetUp() override { initNodeTests(); }

  // The matrix along the path from root to the node named name.
  static SbMatrix matrixTo(SoNode *root, const char *name) {
    SoPath *path = new SoPath(root);
    path->ref();
    // The path starts with the root alone and findPath extends it in place. Applied to a path, the
    // action also takes in the earlier siblings that affect the named node, not just the nodes on
    // the path.
    findPath(root, SoNode::getByName(name), path);
    SoGetMatrixAction ma(SbViewportRegion(1, 1));
    ma.apply(path);
    path->unref();
    return ma.getMatrix();
  }

  // Depth-first search that expects path to end at node on entry. Each child index is appended
  // before the descent and popped again if the target is not below it, so a failed search leaves
  // the path as it was and a successful one leaves it ending at the target. A node reachable in
  // several ways is found by its first route.
  static bool findPath(SoNode *node, SoNode *target, SoPath *path) {
    if (node == target) return true;
    SoChildList *kids = node->getChildren();
    if (kids == nullptr) return false;
    for (int i = 0; i < kids->getLength(); i++) {
      path->append(i);
      if (findPath((*kids)[i], target, path)) return true;
      path->pop();
    }
    return false;
  }

  // Compares each component by itself, so a failure tells which axis is off.
  static void expectPoint(const SbMatrix &m, const SbVec3f &from, const SbVec3f &to, float tol = 1e-5f) {
    SbVec3f got;
    m.multVecMatrix(from, got);
    for (int i = 0; i < 3; i++) EXPECT_NEAR(got[i], to[i], tol) << "component " << i;
  }
};

TEST_F(TransformTest, GetMatrixCarriesPointsThroughScenes) {
  // In the first case the translation by 5 is shut inside its own separator and must not leak out.
  // The point (1, 1, 1) is scaled to (2, 2, 2) and then moved by 1 to (3, 2, 2): the
  // transformation nearest to the node acts on the point first.
  struct Case {
    const char *scene;
    // The second case in steps: (2, 0, 0) less the centre is (1, 0, 0), scaled (2, 0, 0), turned
    // about y (0, 0, -2), with the centre back (1, 0, -2), moved (2, 2, 1).
    SbVec3f from, to;
  } cases[] = {
      {"Group { Separator { Translation { translation 5 0 0 } } Translation { translation 1 0 0 } "
       "Separator { Scale { scaleFactor 2 2 2 } DEF I Info {} } }",
       {1, 1, 1},
       {3, 2, 2}},
      {"Group { Transform { translation 1 2 3 rotation 0 1 0 1.5707963 scaleFactor 2 2 2 center 1 0 0 } "
       "DEF I Info {} }",
       {2, 0, 0},
       {2, 2, 1}},
      {"Group { Units { units CENTIMETERS } Units { units MILLIMETERS } DEF I Info {} }", {1000, 0, 0}, {1, 0, 0}},
      {"Group { Units { units CENTIMETERS } Units { units METERS } DEF I Info {} }", {1, 0, 0}, {1, 0, 0}},
      {"Group { RotationXYZ { axis Y angle 1.5708 } DEF I Info {} }", {1, 0, 0}, {0, 0, -1}},
      {"Group { Translation {} Scale {} Rotation {} DEF I Info {} }", {1, 2, 3}, {1, 2, 3}},
      {"Group { Translation { translation 5 5 5 } ResetTransform {} Translation { translation 0 1 0 } "
       "DEF I Info {} }",
       {0, 0, 0},
       {0, 1, 0}},
      {"Group { MatrixTransform { matrix 1 0 0 0 0 1 0 0 0 0 1 0 7 8 9 1 } DEF I Info {} }", {0, 0, 0}, {7, 8, 9}},
      // An ignored field does nothing.
      {"Group { Translation { translation 5 0 0 ~ } DEF I Info {} }", {0, 0, 0}, {0, 0, 0}},
  };
  // Units nodes do not multiply up: a second one replaces the first. 1000 millimetres come out as
  // 1 although centimetres were set before, and metres after centimetres leave the point
  // unchanged.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.scene);
    SoSeparator *root = readScene(c.scene);
    ASSERT_NE(root, nullptr);
    SbMatrix m = matrixTo(root, "I");
    expectPoint(m, c.from, c.to, 1e-4f);
    // The inverse takes the point back.
    SoPath *path = new SoPath(root);
    path->ref();
    findPath(root, SoNode::getByName("I"), path);
    SoGetMatrixAction ma(SbViewportRegion(1, 1));
    ma.apply(path);
    // The looser tolerance allows for the millimetre scene, where the way back ends at 1000 and
    // neighbouring floats are already about 6e-5 apart.
    expectPoint(ma.getInverse(), c.to, c.from, 1e-3f);
    path->unref();
    root->unref();
  }
}

TEST_F(TransformTest, ModelMatrixFollowsTheSameTransform) {
  SoSeparator *root = readScene(
      "Separator { Transform { translation 1 2 3 rotation 0 1 0 1.5707963 scaleFactor 2 2 2 center 1 0 0 } }");
  ASSERT_NE(root, nullptr);
  SoCallback *cb = new SoCallback;
  SbMatrix model = SbMatrix::identity();
  // A lambda can become a plain function pointer only if it captures nothing, so the matrix to
  // fill travels through the data pointer.
  cb->setCallback(
      [](void *data, SoAction *action) {
        // The callback is run by other actions too; the model matrix is read only from the state
        // of the bounding-box action.
        if (action->isOfType(SoGetBoundingBoxAction::getClassTypeId()))
          *static_cast<SbMatrix *>(data) = SoModelMatrixElement::get(action->getState());
      },
      &model);
  // Added behind the Transform under the same separator; outside it, the state would already have
  // been restored.
  root->addChild(cb);
  SoGetBoundingBoxAction bba(SbViewportRegion(10, 10));
  bba.apply(root);
  // The same transformation and point as in the second case of the test above, so both ways of
  // accumulating must give (2, 2, 1).
  expectPoint(model, SbVec3f(2, 0, 0), SbVec3f(2, 2, 1));
  root->unref();
}

TEST_F(TransformTest, UnitsAndAxisOutsideTheirTablesDoNothing) {
  SoGroup *g = new SoGroup;
  g->ref();
  SoUnits *u = new SoUnits;
  // Neither 77 nor the axis -3 below names an enum value. The angle is not zero, so a turn about
  // some axis taken by mistake would show in the matrix.
  u->units.setValue(77);
  SoRotationXYZ *r = new SoRotationXYZ;
  r->axis.setValue(-3);
  r->angle.setValue(1.0f);
  SoNode *end = new SoTranslation;
  g->addChild(u);
  g->addChild(r);
  g->addChild(end);
  SoPath *path = new SoPath(g);
  path->ref();
  // Ends the path at the third child, so that both odd nodes come before it and would affect its
  // matrix. The translation there is zero by default and adds nothing.
  path->append(2);
  SoGetMatrixAction ma(SbViewportRegion(1, 1));
  ma.apply(path);
  EXPECT_TRUE(ma.getMatrix().isIdentity());
  path->unref();
  g->unref();
}

TEST_F(TransformTest, TransformSetMatrixRecenterAndPointAt) {
  SoTransform *t = new SoTransform;
  t->ref();
  // Set beforehand to show that setMatrix keeps the centre. With no turn and unit scale the centre
  // cancels, so the translation is still read back as (1, 2, 3).
  t->center.setValue(5, 5, 5);
  SbMatrix m;
  m.setTranslate(SbVec3f(1, 2, 3));
  t->setMatrix(m);
  EXPECT_TRUE(t->translation.getValue().equals(SbVec3f(1, 2, 3), 1e-5f));
  EXPECT_TRUE(t->scaleFactor.getValue().equals(SbVec3f(1, 1, 1), 1e-5f));
  EXPECT_TRUE(t->center.getValue().equals(SbVec3f(5, 5, 5), 1e-6f));

  // With a turn and an uneven scale the centre does influence the matrix. Moving it then needs a
  // matching change of the translation, which is what recenter is tested for.
  t->rotation.setValue(SbRotation(SbVec3f(0, 0, 1), 0.7f));
  t->scaleFactor.setValue(2, 3, 4);
  SoGetMatrixAction before(SbViewportRegion(1, 1));
  before.apply(t);
  SbMatrix was = before.getMatrix();
  t->recenter(SbVec3f(-1, 4, 2));
  EXPECT_TRUE(t->center.getValue().equals(SbVec3f(-1, 4, 2), 1e-6f));
  SoGetMatrixAction after(SbViewportRegion(1, 1));
  after.apply(t);
  // The whole matrix must be unchanged, though its centre and translation are different now.
  EXPECT_TRUE(after.getMatrix().equals(was, 1e-3f));

  t->pointAt(SbVec3f(0, 0, 0), SbVec3f(1, 0, 0));
  SbVec3f dir;
  // The direction a transform points in is its turned -z axis. pointAt also drops the centre and
  // the scale left over from the steps above.
  t->rotation.getValue().multVec(SbVec3f(0, 0, -1), dir);
  EXPECT_TRUE(dir.equals(SbVec3f(1, 0, 0), 1e-5f));
  EXPECT_TRUE(t->center.isDefault());
  EXPECT_TRUE(t->scaleFactor.isDefault());
  t->unref();
}

TEST_F(TransformTest, ViewAllFitsCamerasToTheBox) {
  SbViewportRegion vp(400, 300);
  SoPerspectiveCamera *p = new SoPerspectiveCamera;
  p->ref();
  SoGroup *empty = new SoGroup;
  empty->ref();
  p->viewAll(empty, vp, 1.0f);
  // An empty scene is fitted as a sphere of radius 1. With the height angle 0.785398 the distance
  // is 1 / tan(0.392699) = 2.414214, and the near and far planes lie 1 before and behind that.
  EXPECT_TRUE(p->position.getValue().equals(SbVec3f(0, 0, 2.414214f), 1e-5f));
  EXPECT_NEAR(p->nearDistance.getValue(), 1.414214f, 1e-5);
  EXPECT_NEAR(p->farDistance.getValue(), 3.414214f, 1e-5);
  EXPECT_NEAR(p->focalDistance.getValue(), 2.414214f, 1e-5);

  SoOrthographicCamera *o = new SoOrthographicCamera;
  o->ref();
  SoGroup *box = new SoGroup;
  box->ref();
  box->addChild(new QuadShape);
  o->viewAll(box, vp, 1.0f);
  // The sphere around a box that reaches 1 from its centre on each axis has the radius sqrt(3) =
  // 1.732051. The camera stands on that sphere, so near is 0, and both far and the height are the
  // diameter 3.464102.
  EXPECT_TRUE(o->position.getValue().equals(SbVec3f(0, 0, 1.732051f), 1e-5f));
  EXPECT_NEAR(o->nearDistance.getValue(), 0.0f, 1e-5);
  EXPECT_NEAR(o->farDistance.getValue(), 3.464102f, 1e-5);
  EXPECT_NEAR(o->height.getValue(), 3.464102f, 1e-5);

  // A viewport without size counts as square.
  p->viewAll(empty, SbViewportRegion(0, 0), 1.0f);
  // Width over height would be 0 / 0 here and could turn the position into NaN, so it is enough to
  // ask for a finite number.
  EXPECT_TRUE(std::isfinite(p->position.getValue()[2]));

  // scaleHeight by 0 changes nothing.
  o->scaleHeight(0.0f);
  EXPECT_NEAR(o->height.getValue(), 3.464102f, 1e-5);
  p->scaleHeight(2.0f);
  // viewAll moves the camera but leaves the angle alone, so doubling starts from the default
  // 0.785398.
  EXPECT_NEAR(p->heightAngle.getValue(), 2.0f * 0.785398f, 1e-6);
  box->unref();
  o->unref();
  empty->unref();
  p->unref();
}

TEST_F(TransformTest, ViewAllOfACube) {
  // Created by name, so the test needs no header of the cube's class.
  SoNode *cube = static_cast<SoNode *>(SoType::fromName("Cube").createInstance());
  ASSERT_NE(cube, nullptr);
  cube->ref();
  // An unknown class stands in as an UnknownNode. GTEST_SKIP returns at once, so the reference has
  // to be dropped before it.
  if (cube->isOfType(SoType::fromName("UnknownNode"))) {
    cube->unref();
    GTEST_SKIP() << "Cube is not built yet";
  }
  SoOrthographicCamera *o = new SoOrthographicCamera;
  o->ref();
  o->viewAll(cube, SbViewportRegion(400, 300), 1.0f);
  // The cube has the same bounding sphere as the box in the test above, hence the same numbers.
  EXPECT_TRUE(o->position.getValue().equals(SbVec3f(0, 0, 1.732051f), 1e-5f));
  EXPECT_NEAR(o->nearDistance.getValue(), 0.0f, 1e-5);
  EXPECT_NEAR(o->farDistance.getValue(), 3.464102f, 1e-5);
  EXPECT_NEAR(o->height.getValue(), 3.464102f, 1e-5);
  o->unref();
  cube->unref();
}

// A camera under a transformation picks from where its frame puts it: at
// (10 0 0) looking along -x, the ray through the middle of the view meets
// the cube's +x face at the world's origin.
TEST_F(TransformTest, RayPickFromACameraUnderATransform) {
  const char *text =
      "#Tessarin V2.0 ascii\n"
      "Separator { TransformSeparator { Transform { translation 10 0 0 rotation 0 1 0 1.5708 } "
      "PerspectiveCamera { position 0 0 0 } } DEF PickedCube Cube {} }";
  SoInput in;
  in.setBuffer(const_cast<char *>(text), strlen(text));
  SoSeparator *scene = SoDB::readAll(&in);
  ASSERT_NE(scene, nullptr);
  // readAll returns the root without a reference; this one keeps it alive through the pick.
  scene->ref();
  SoNode *cube = SoNode::getByName("PickedCube");
  ASSERT_NE(cube, nullptr);
  if (cube->isOfType(SoType::fromName("UnknownNode"))) {
    scene->unref();
    GTEST_SKIP() << "Cube is not built yet";
  }
  SoRayPickAction pick(SbViewportRegion(64, 64));
  // The middle of the 64 x 64 viewport, so the ray runs along the camera's line of sight.
  pick.setPoint(SbVec2s(32, 32));
  pick.apply(scene);
  SoPickedPoint *picked = pick.getPickedPoint();
  ASSERT_NE(picked, nullptr);
  EXPECT_EQ(picked->getPath()->getTail(), cube);
  // Coming from x = 10, the ray enters at x = 1 and leaves at x = -1; the nearer point must be the
  // one returned. The TransformSeparator keeps the camera's translation from moving the cube.
  EXPECT_NEAR(picked->getPoint()[0], 1.0f, 1e-3);
  scene->unref();
}

TEST_F(TransformTest, PointAtTurnsWithoutRoll) {
  SoPerspectiveCamera *c = new SoPerspectiveCamera;
  c->ref();
  c->position.setValue(0, 0, 5);
  c->pointAt(SbVec3f(5, 0, 0));
  SbVec3f dir, xAxis;
  c->orientation.getValue().multVec(SbVec3f(0, 0, -1), dir);
  // From (0, 0, 5) to (5, 0, 0) is (5, 0, -5), which normalized is (0.707107, 0, -0.707107).
  EXPECT_TRUE(dir.equals(SbVec3f(0.707107f, 0, -0.707107f), 1e-5f));
  c->pointAt(SbVec3f(3, 7, -2));
  c->orientation.getValue().multVec(SbVec3f(1, 0, 0), xAxis);
  // No roll means that the camera's x axis stays level, even when it looks up at a target that
  // lies off all axes.
  EXPECT_NEAR(xAxis[1], 0.0f, 1e-6);
  c->unref();
}

TEST_F(TransformTest, JitterSamples) {
  // A sample depends on the number of passes as well as on the pass: pass 0 of 1 and pass 0 of 70
  // differ. A pass must lie between 0 and passes - 1; the last two cases fall outside and give (0,
  // 0).
  struct Case {
    int passes, pass;
    float x, y;
  } cases[] = {{4, 2, -0.292626f, -0.149945f},
               {2, 1, -0.246490f, -0.249999f},
               {5, 4, -0.183790f, 0.082102f},
               {1, 0, -0.334818f, 0.435331f},
               {70, 0, 0.266377f, -0.218171f},
               {4, 4, 0, 0},
               {4, -1, 0, 0}};
  for (const Case &c : cases) {
    SbVec2f s;
    SoCamera::getJitterSample(c.passes, c.pass, s);
    EXPECT_NEAR(s[0], c.x, 1e-6) << c.passes << " " << c.pass;
    EXPECT_NEAR(s[1], c.y, 1e-6) << c.passes << " " << c.pass;
  }
  // Passes past the 66th take random samples, made by the first pass
  // that needs them and the same when asked again.
  SbVec2f a, b, c;
  SoCamera::getJitterSample(70, 68, a);
  SoCamera::getJitterSample(70, 68, b);
  EXPECT_EQ(a, b);
  EXPECT_LE(std::fabs(a[0]), 1.0f);
  // A larger count and a later pass than before must also find a sample. Its value is random, so
  // only the range can be checked.
  SoCamera::getJitterSample(90, 85, c);
  EXPECT_LE(std::fabs(c[1]), 1.0f);
}

struct EventLog {
  int calls = 0;
  SoEventCallback *node = nullptr;
  bool removeSelf = false;
  bool dropNode = false;
};

// Counts the call first, then changes the node as the flags ask. The node may be gone after the
// unref, so nothing touches it from there on.
void onEvent(void *data, SoEventCallback *node) {
  EventLog *log = static_cast<EventLog *>(data);
  log->calls++;
  // A record is found by type, function and data together, so these must be the same three it was
  // added with.
  if (log->removeSelf) node->removeEventCallback(SoMouseButtonEvent::getClassTypeId(), onEvent, data);
  if (log->dropNode) {
    // Cleared before the unref, since a second record shares this log and would otherwise drop a
    // reference that no longer exists.
    log->dropNode = false;
    node->unref();
  }
}

TEST_F(TransformTest, EventCallbacksByTypeAndChangesWhileRunning) {
  SoEventCallback *node = new SoEventCallback;
  node->ref();
  EventLog log;
  node->addEventCallback(SoMouseButtonEvent::getClassTypeId(), onEvent, &log);
  // Adding the same function and data twice makes two records, and one event calls both.
  node->addEventCallback(SoMouseButtonEvent::getClassTypeId(), onEvent, &log);
  SoMouseButtonEvent press;
  SoKeyboardEvent key;
  node->invokeCallbacks(&press);
  EXPECT_EQ(log.calls, 2);
  node->invokeCallbacks(&key);
  EXPECT_EQ(log.calls, 2);

  // Removing records from inside a callback: both still run this time.
  log.removeSelf = true;
  // Each of the two calls removes one record while the list is being run. The count goes from 2 to
  // 4, and the next press finds no record left.
  node->invokeCallbacks(&press);
  EXPECT_EQ(log.calls, 4);
  node->invokeCallbacks(&press);
  EXPECT_EQ(log.calls, 4);

  // A callback that drops the node's last reference.
  log.removeSelf = false;
  log.dropNode = true;
  // Registered for the base class of events, so the key event reaches these records although it is
  // no mouse button.
  node->addEventCallback(SoEvent::getClassTypeId(), onEvent, &log);
  node->addEventCallback(SoEvent::getClassTypeId(), onEvent, &log);
  // The first call gives up the last reference, yet the second must still run, so the node has to
  // stay alive until the whole list is done. The test does no unref of its own afterwards.
  node->invokeCallbacks(&key);
  EXPECT_EQ(log.calls, 6);
}

TEST_F(TransformTest, EventCallbackWithAPathRunsOnlyWhenThePickRunsThroughIt) {
  SoSeparator *root = cameraRoot(10);
  SoSeparator *target = new SoSeparator;
  target->addChild(new QuadShape);
  root->addChild(target);
  SoEventCallback *ec = new SoEventCallback;
  root->addChild(ec);
  EventLog log;
  ec->addEventCallback(SoMouseButtonEvent::getClassTypeId(), onEvent, &log);
  SoPath *path = new SoPath(root);
  path->ref();
  // Child 1 of the root is the target separator, so the callbacks depend on a pick running through
  // it.
  path->append(1);
  ec->setPath(path);
  path->truncate(1);  // the node keeps its own copy
  path->unref();

  SbViewportRegion vp(100, 100);
  // The expected calls are running totals. The click in the middle hits the quad and makes 1, the
  // one in the corner misses and leaves 1, and the third hits again and makes 2.
  struct Click {
    short x, y;
    int calls;
  } clicks[] = {{50, 50, 1}, {2, 2, 1}, {55, 45, 2}};
  for (const Click &c : clicks) {
    SoMouseButtonEvent press;
    press.setPosition(SbVec2s(c.x, c.y));
    SoHandleEventAction ha(vp);
    ha.setEvent(&press);
    ha.apply(root);
    EXPECT_EQ(log.calls, c.calls) << c.x << "," << c.y;
  }
  // The node knows its action only while an event is being handled.
  EXPECT_EQ(ec->getAction(), nullptr);
  // The path of interest holds the root: released before the root.
  ec->setPath(nullptr);
  EXPECT_EQ(ec->getPath(), nullptr);
  root->unref();
}

TEST_F(TransformTest, CallbackNodeSeesActionsAndCopiesItsFunction) {
  int seen = 0;
  SoCallback *cb = new SoCallback;
  cb->ref();
  cb->setCallback([](void *d, SoAction *) { ++*static_cast<int *>(d); }, &seen);
  SoGetBoundingBoxAction bba(SbViewportRegion(10, 10));
  bba.apply(cb);
  SoGetMatrixAction ma(SbViewportRegion(10, 10));
  ma.apply(cb);
  // One call for each of the two actions, though they are of different types.
  EXPECT_EQ(seen, 2);
  SoNode *copy = cb->copy();
  copy->ref();
  bba.apply(copy);
  // The copy took over the data pointer as well as the function, so its call adds to the same
  // counter.
  EXPECT_EQ(seen, 3);
  copy->unref();
  SoCallback *none = new SoCallback;
  none->ref();
  // A node with no function set must simply be passed over.
  bba.apply(none);
  none->unref();
  cb->unref();
}

}  // namespace

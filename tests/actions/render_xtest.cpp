// The GL render action on a real window: passes, viewport and update
// area, smoothing and blending set-up, model matrix and clip planes in
// GL, render caches; and the bounding-box and matrix actions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "AbortAt.h"
#include "ActionTestNodes.h"
#include "GLTestWindow.h"
#include "SoBoundingBoxCache.h"
#include "SoCacheElement.h"
#include "SoDebugError.h"
#include "SoClipPlaneElement.h"
#include "SoFocalDistanceElement.h"
#include "SoGLCacheContextElement.h"
#include "SoGLCacheList.h"
#include "SoGLRenderCache.h"
#include "SoGLClipPlaneElement.h"
#include "SoGLRenderPassElement.h"
#include "SoGLUpdateAreaElement.h"
#include "SoModelMatrixElement.h"
#include "SoPath.h"
#include "SoReadBudget.h"
#include "SoState.h"
#include "SoViewingMatrixElement.h"

namespace {

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override { initActionTestNodes(); }
};

// A node that renders its children through an automatic cache list, as a
// separator does.
class CachingGroup : public TestGroup {
 public:
  SoGLCacheList caches{2};
  void GLRender(SoGLRenderAction *a) override {
    SoState *state = a->getState();
    state->push();
    if (caches.call(a)) {
      state->pop();
      return;
    }
    caches.open(a, TRUE);
    SoGroup::doAction(a, this);
    state->pop();
    caches.close(a);
  }
};

// A leaf that draws a column of 200 points at x (a few kilobytes of
// list), counting its renders in leafRenders.
FnNode *pointColumn(float x, int &leafRenders) {
  FnNode *leaf = new FnNode;
  leaf->onRender = [&leafRenders, x](SoAction *) {
    leafRenders++;
    glBegin(GL_POINTS);
    for (int i = 0; i < 200; i++) glVertex2f(x, -1.0f + i / 100.0f);
    glEnd();
  };
  return leaf;
}

// A caching group of a column of points at x (pointColumn), referenced.
CachingGroup *cachingColumn(float x, int &leafRenders) {
  CachingGroup *sep = new CachingGroup;
  sep->ref();
  sep->addChild(pointColumn(x, leafRenders));
  return sep;
}

// The leaves each of count renders of node drew (leafRenders counts them),
// the window cleared to black before each.
std::vector<int> leavesDrawn(SoGLRenderAction &render, SoNode *node, int count, const int &leafRenders) {
  std::vector<int> traversed;
  for (int i = 0; i < count; i++) {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    const int before = leafRenders;
    render.apply(node);
    traversed.push_back(leafRenders - before);
  }
  return traversed;
}

// The projection and model-view matrices set to the identity: a vertex's
// x and y are where it lands in the window (-1 to 1).
// What the render caches hold, without what is held besides them.
size_t cachesHeld() { return SoGLRenderCache::getBytesHeld() - SoGLRenderCache::getBytesBesides(); }

void identityMatrices() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

// A 64 x 64 window with identity matrices and a render action for it;
// renders(node, count) is leavesDrawn's, with leafRenders counting.
struct CacheRenders {
  GLTestWindow w{64, 64};
  SoGLRenderAction render{SbViewportRegion(64, 64)};
  int leafRenders = 0;
  CacheRenders() { identityMatrices(); }
  std::vector<int> operator()(SoNode *node, int count) { return leavesDrawn(render, node, count, leafRenders); }
};

// Whether a point is drawn at x on the window's middle row.
bool drawnAt(int x) {
  GLubyte p[4] = {0, 0, 0, 0};
  glReadPixels(x, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  return p[0] != 0 || p[1] != 0 || p[2] != 0;
}

}  // namespace

TEST_F(RenderTest, PassesAreCountedAndCallbacksRunBetweenThem) {
  GLTestWindow w(64, 64);
  ASSERT_TRUE(w.ok());
  FnNode *node = new FnNode;
  node->ref();
  std::vector<int> passes, elementPasses;
  node->onRender = [&](SoAction *a) {
    passes.push_back(static_cast<SoGLRenderAction *>(a)->getCurPass());
    elementPasses.push_back(SoGLRenderPassElement::get(a->getState()));
  };
  SoGLRenderAction render(SbViewportRegion(64, 64));
  int callbacks = 0;
  render.setPassCallback([](void *data) { ++*static_cast<int *>(data); }, &callbacks);
  render.setNumPasses(3);
  render.apply(node);
  EXPECT_EQ(passes, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(elementPasses, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(callbacks, 2);

  // Fewer than one pass renders once.
  passes.clear();
  render.setNumPasses(0);
  render.apply(node);
  EXPECT_EQ(passes, (std::vector<int>{0}));
  node->unref();
}

TEST_F(RenderTest, AccumulatedPassesAverage) {
  GLTestWindow w(32, 32, {GLX_ACCUM_RED_SIZE, 1});
  if (!w.ok()) GTEST_SKIP() << "no accumulation buffer in this GL yet";
  GLint accumBits = 0;
  glGetIntegerv(GL_ACCUM_RED_BITS, &accumBits);
  if (accumBits == 0) GTEST_SKIP() << "no accumulation buffer in this GL yet";
  // The GL's accumulation must work for the average to be seen.
  glClearColor(0.5f, 0.5f, 0.5f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glAccum(GL_LOAD, 1.0f);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glAccum(GL_RETURN, 1.0f);
  if (std::abs(int(w.readPixels()[0]) - 127) > 1) GTEST_SKIP() << "GL accumulation not complete yet";
  FnNode *node = new FnNode;
  node->ref();
  node->onRender = [](SoAction *a) {
    float grey = 0.5f * static_cast<SoGLRenderAction *>(a)->getCurPass();
    glClearColor(grey, grey, grey, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  };
  SoGLRenderAction render(SbViewportRegion(32, 32));
  render.setNumPasses(3);
  render.apply(node);
  std::vector<unsigned char> px = w.readPixels();
  EXPECT_NEAR(px[0], 127, 1);
  node->unref();
}

TEST_F(RenderTest, ViewportUpdateAreaSmoothingAndBlending) {
  GLTestWindow w(200, 100);
  ASSERT_TRUE(w.ok());
  FnNode *node = new FnNode;
  node->ref();
  GLint viewport[4] = {}, scissor[4] = {};
  SbBool whole = FALSE;
  node->onRender = [&](SoAction *a) {
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    SbVec2f o, s;
    whole = SoGLUpdateAreaElement::get(a->getState(), o, s);
  };
  SbViewportRegion region(200, 100);
  region.setViewportPixels(10, 20, 100, 50);
  SoGLRenderAction render(region);
  render.apply(node);
  EXPECT_TRUE(whole) << "the defaults update the whole window";
  EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{10, 20, 100, 50}));

  render.setUpdateArea(SbVec2f(0.25f, 0.5f), SbVec2f(0.5f, 0.5f));
  render.setSmoothing(TRUE);
  render.setTransparencyType(SoGLRenderAction::BLENDED);
  render.apply(node);
  EXPECT_FALSE(whole);
  EXPECT_EQ(std::vector<GLint>(scissor, scissor + 4), (std::vector<GLint>{50, 50, 100, 50}));
  EXPECT_TRUE(glIsEnabled(GL_POINT_SMOOTH));
  EXPECT_TRUE(glIsEnabled(GL_LINE_SMOOTH));
  GLint src = 0, dst = 0;
  glGetIntegerv(GL_BLEND_SRC, &src);
  glGetIntegerv(GL_BLEND_DST, &dst);
  EXPECT_EQ(src, GL_SRC_ALPHA);
  EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);

  render.setSmoothing(FALSE);
  render.setTransparencyType(SoGLRenderAction::ADDITIVE);
  render.apply(node);
  EXPECT_FALSE(glIsEnabled(GL_LINE_SMOOTH));
  glGetIntegerv(GL_BLEND_DST, &dst);
  EXPECT_EQ(dst, GL_ONE);
  node->unref();
}

TEST_F(RenderTest, ModelMatrixAndClipPlanesReachGLAndComeBack) {
  GLTestWindow w(64, 64);
  ASSERT_TRUE(w.ok());
  FnNode *node = new FnNode;
  node->ref();
  float inside[16] = {}, after[16] = {};
  int planes = 0;
  std::vector<bool> enabledInside, enabledAfter;
  node->onRender = [&](SoAction *a) {
    SoState *state = a->getState();
    state->push();
    SoModelMatrixElement::translateBy(state, node, SbVec3f(1, 2, 3));
    SoModelMatrixElement::scaleBy(state, node, SbVec3f(2, 2, 2));
    glGetFloatv(GL_MODELVIEW_MATRIX, inside);
    for (int i = 0; i < 7; i++) SoClipPlaneElement::add(state, node, SbPlane(SbVec3f(1, 0, 0), float(i)));
    planes = SoClipPlaneElement::getInstance(state)->getNum();
    for (int i = 0; i < 6; i++) enabledInside.push_back(glIsEnabled(GL_CLIP_PLANE0 + i));
    state->pop();
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    for (int i = 0; i < 6; i++) enabledAfter.push_back(glIsEnabled(GL_CLIP_PLANE0 + i));
  };
  SoGLRenderAction render(SbViewportRegion(64, 64));
  render.apply(node);
  const float expected[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1};
  for (int i = 0; i < 16; i++) EXPECT_FLOAT_EQ(inside[i], expected[i]) << i;
  for (int i = 0; i < 16; i++) EXPECT_FLOAT_EQ(after[i], (i % 5 == 0) ? 1.f : 0.f) << i;
  EXPECT_EQ(SoGLClipPlaneElement::getMaxGLPlanes(), 6);
  EXPECT_EQ(planes, 7);
  EXPECT_EQ(enabledInside, std::vector<bool>(6, true));
  EXPECT_EQ(enabledAfter, std::vector<bool>(6, false));
  node->unref();
}

TEST_F(RenderTest, AutomaticCacheIsBuiltOnTheSecondRenderAndCalledOnTheThird) {
  GLTestWindow w(64, 64);
  ASSERT_TRUE(w.ok());
  TestGroup *root = new TestGroup;
  root->ref();
  FnNode *setter = new FnNode;
  float focal = 7;
  setter->onRender = [&](SoAction *a) { SoFocalDistanceElement::set(a->getState(), setter, focal); };
  CachingGroup *sep = new CachingGroup;
  FnNode *leaf = new FnNode;
  int leafRenders = 0;
  float seen = 0;
  leaf->onRender = [&](SoAction *a) {
    leafRenders++;
    seen = SoFocalDistanceElement::get(a->getState());
  };
  sep->addChild(leaf);
  root->addChild(setter);
  root->addChild(sep);

  SoGLRenderAction render(SbViewportRegion(64, 64));
  std::vector<int> traversed;
  for (int i = 0; i < 3; i++) {
    int before = leafRenders;
    render.apply(root);
    traversed.push_back(leafRenders - before);
  }
  EXPECT_EQ(traversed, (std::vector<int>{1, 1, 0}));
  EXPECT_EQ(seen, 7);
  // The cache's list exists: the one glGenLists gave last.
  GLuint probe = glGenLists(1);
  EXPECT_TRUE(glIsList(probe - 1));
  glDeleteLists(probe, 1);

  focal = 9;
  int before = leafRenders;
  render.apply(root);
  EXPECT_EQ(leafRenders - before, 1) << "a changed element above invalidates the cache";
  EXPECT_EQ(seen, 9);
  root->unref();
}

// A cache whose display list grows past its byte budget stops recording:
// what it held is drawn all the same, the rest is drawn directly, its list
// is dropped and it is never called; the GL reports no error.
TEST_F(RenderTest, ACacheStopsRecordingPastItsByteBudget) {
  GLTestWindow w(64, 64);
  ASSERT_TRUE(w.ok());
  const int savedBudget = SoGLRenderCache::maxListBytes;
  identityMatrices();
  SoGLRenderAction render(SbViewportRegion(64, 64));
  int leafRenders = 0;
  // A caching group of three columns of points, rendered count times: the
  // leaves each render traversed.
  auto renders = [&](int count) {
    CachingGroup *sep = new CachingGroup;
    sep->ref();
    for (int k = 0; k < 3; k++) sep->addChild(pointColumn(-0.9f + 0.5f * k, leafRenders));
    const std::vector<int> traversed = leavesDrawn(render, sep, count, leafRenders);
    sep->unref();
    return traversed;
  };
  // One leaf's points fill the budget: each cache opened stops after it,
  // and no render is ever served from a cache.
  SoGLRenderCache::maxListBytes = 2000;
  EXPECT_EQ(renders(5), (std::vector<int>{3, 3, 3, 3, 3}));
  for (int x : {3, 19, 35}) EXPECT_TRUE(drawnAt(x)) << x;
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  // Within the budget the cache serves the third render.
  SoGLRenderCache::maxListBytes = savedBudget;
  EXPECT_EQ(renders(3), (std::vector<int>{3, 3, 0}));
  for (int x : {3, 19, 35}) EXPECT_TRUE(drawnAt(x)) << x;
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A cache dropped as it is recorded (past its byte budget) is let go by
// its group's list at its next render, which records another (and drops
// it): many groups drawn again and again hold no more than one dropped
// cache each.
TEST_F(RenderTest, ACacheDroppedAsItIsRecordedIsLetGoAtTheNextRender) {
  CacheRenders renders;
  ASSERT_TRUE(renders.w.ok());
  const int savedBudget = SoGLRenderCache::maxListBytes;
  SoGLRenderCache::maxListBytes = 1000;
  SoGroup *all = new SoGroup;
  all->ref();
  for (int i = 0; i < 1000; i++) {
    CachingGroup *group = cachingColumn(-0.9f, renders.leafRenders);
    group->addChild(pointColumn(0.1f, renders.leafRenders));  // met past the budget
    all->addChild(group);
    group->unref();
  }
  EXPECT_EQ(renders(all, 2).back(), 2000) << "each recorded and dropped";
  const size_t held = SoReadBudget::heapInUse();
  EXPECT_EQ(renders(all, 2), (std::vector<int>{2000, 2000}));
  const size_t after = SoReadBudget::heapInUse();
  EXPECT_LE(after, held + 1000 * sizeof(SoGLRenderCache) / 2) << after - held << " bytes more";
  all->unref();
  SoGLRenderCache::maxListBytes = savedBudget;
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The render caches together hold no more than they are allowed: none is
// made past it; caches made at a lower value give way to one of a higher
// value (their lists deleted, they are drawn node by node again); a cache
// dropped takes the caches that call its list with it, so nothing calls a
// list that is gone.
TEST_F(RenderTest, RenderCachesStayWithinWhatTheyMayHold) {
  CacheRenders renders;
  ASSERT_TRUE(renders.w.ok());
  SoGLRenderAction &render = renders.render;
  int &leafRenders = renders.leafRenders;
  const size_t heldBefore = SoGLRenderCache::getBytesHeld();
  const size_t cachesBefore = cachesHeld();
  CachingGroup *a = cachingColumn(-0.9f, leafRenders), *b = cachingColumn(0.1f, leafRenders);

  // Nothing may be held: no cache is made, every render draws it all (what
  // is held besides the caches, the groups' lists of caches, grows).
  SoGLRenderCache::setBytesAllowed(heldBefore);
  EXPECT_EQ(renders(a, 4), (std::vector<int>{1, 1, 1, 1}));
  EXPECT_EQ(cachesHeld(), cachesBefore);

  // Room for one: a's cache, made at the lowest value, gives way to b's.
  SoGLRenderCache::setBytesAllowed(SIZE_MAX);
  SoGLRenderCache::setValueOfNew(0);
  EXPECT_EQ(renders(a, 3).back(), 0) << "served from its cache";
  const size_t one = cachesHeld() - cachesBefore;
  ASSERT_GT(one, 0u);
  EXPECT_EQ(SoGLRenderCache::getBytesHeld(0), one);
  SoGLRenderCache::setBytesAllowed(heldBefore + one + one / 2);
  SoGLRenderCache::setValueOfNew(SoGLRenderCache::MAX_VALUE);
  EXPECT_EQ(renders(b, 3), (std::vector<int>{1, 1, 0}));
  EXPECT_EQ(SoGLRenderCache::getBytesHeld(0), 0u) << "a's cache made room";
  EXPECT_LE(SoGLRenderCache::getBytesHeld(), SoGLRenderCache::getBytesAllowed());
  EXPECT_EQ(renders(a, 1), (std::vector<int>{1}));
  EXPECT_TRUE(drawnAt(3));

  // A group whose cache calls a's: a's cache dropped, the group's goes too.
  SoGLRenderCache::setBytesAllowed(SIZE_MAX);
  SoGLRenderCache::setValueOfNew(0);
  b->unref();
  renders(a, 3);
  CachingGroup *outer = new CachingGroup;
  outer->ref();
  outer->addChild(a);
  SoGLRenderCache::setValueOfNew(SoGLRenderCache::MAX_VALUE);
  EXPECT_EQ(renders(outer, 3), (std::vector<int>{0, 0, 0}));
  EXPECT_GT(SoGLRenderCache::getBytesHeld(SoGLRenderCache::MAX_VALUE), 0u) << "the group's cache";
  SoGLRenderCache::dropBelow(1, render.getState());
  EXPECT_EQ(renders(outer, 1), (std::vector<int>{1})) << "drawn node by node, not through a list that is gone";
  EXPECT_TRUE(drawnAt(3));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  outer->unref();
  a->unref();
  EXPECT_EQ(SoGLRenderCache::getBytesHeld(), heldBefore);
}

// What a world's separators hold besides their render caches counts with
// those while it lives and comes back as it goes: a list of caches (with
// room for its entries) and a box's cache.
TEST_F(RenderTest, ListsOfCachesAndBoxCachesCountWhileTheyLive) {
  CacheRenders renders;
  ASSERT_TRUE(renders.w.ok());
  const size_t before = SoGLRenderCache::getBytesBesides();
  SoGLCacheList *two = new SoGLCacheList(2);
  const size_t ofTwo = SoGLRenderCache::getBytesBesides() - before;
  EXPECT_GT(ofTwo, sizeof(SoGLCacheList));
  SoGLCacheList *eight = new SoGLCacheList(8);
  EXPECT_GT(SoGLRenderCache::getBytesBesides() - before - ofTwo, ofTwo) << "room for more entries";
  delete eight;
  EXPECT_EQ(SoGLRenderCache::getBytesBesides() - before, ofTwo);
  SoBoundingBoxCache *box = nullptr;
  FnNode *node = new FnNode;
  node->ref();
  node->onRender = [&box](SoAction *a) {
    box = new SoBoundingBoxCache(a->getState());
    box->ref();
  };
  renders.render.apply(node);
  ASSERT_NE(box, nullptr);
  EXPECT_GE(SoGLRenderCache::getBytesBesides() - before - ofTwo, sizeof(SoBoundingBoxCache));
  box->unref();
  delete two;
  EXPECT_EQ(SoGLRenderCache::getBytesBesides(), before);
  node->unref();
}

// Past the allowance, a cache given up for want of room is not recorded
// again at every render: no cache as large is opened until there is room
// for it (the allowance raised, or the value of new caches changed).
TEST_F(RenderTest, ACacheGivenUpForRoomIsNotRecordedAgainUntilThereIsRoom) {
  CacheRenders renders;
  ASSERT_TRUE(renders.w.ok());
  int &leafRenders = renders.leafRenders;
  const size_t heldBefore = SoGLRenderCache::getBytesHeld();
  SoGLRenderCache::setBytesAllowed(SIZE_MAX);
  SoGLRenderCache::setValueOfNew(SoGLRenderCache::MAX_VALUE);
  CachingGroup *a = cachingColumn(-0.9f, leafRenders), *b = cachingColumn(0.1f, leafRenders);
  EXPECT_EQ(renders(a, 3).back(), 0) << "served from its cache";
  const size_t one = cachesHeld() - heldBefore + SoGLRenderCache::getBytesBesides();
  ASSERT_GT(one, 0u);
  // Room for a's cache and half another: b's recording is given up once.
  SoGLRenderCache::setBytesAllowed(SoGLRenderCache::getBytesHeld() + one / 2);
  const unsigned long opened = SoGLRenderCache::getCachesOpened();
  EXPECT_EQ(renders(b, 8), (std::vector<int>(8, 1)));
  EXPECT_EQ(SoGLRenderCache::getCachesOpened() - opened, 1u) << "recorded again and again";
  EXPECT_LE(SoGLRenderCache::getBytesHeld(), SoGLRenderCache::getBytesAllowed());
  EXPECT_TRUE(drawnAt(35));
  // With room again, it is cached.
  SoGLRenderCache::setBytesAllowed(SIZE_MAX);
  EXPECT_EQ(renders(b, 3).back(), 0) << "served from its cache";
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  a->unref();
  b->unref();
  EXPECT_EQ(SoGLRenderCache::getBytesHeld(), heldBefore);
}

// A cache is charged its list's records and its own bytes when the list is
// compiled (kept at its allowance to the byte, not a byte short of it), and
// what the list's replay adds only when it first runs: a list compiled and
// never run holds no room for a replay, and one whose first run finds no
// room is dropped before it runs (its group drawn node by node); one whose
// records find no room as it is compiled is not kept.
TEST_F(RenderTest, AListIsChargedItsReplayWhenItFirstRuns) {
  CacheRenders renders;
  ASSERT_TRUE(renders.w.ok());
  int &leafRenders = renders.leafRenders;
  const size_t heldBefore = SoGLRenderCache::getBytesHeld(), cachesBefore = cachesHeld();
  SoGLRenderCache::setBytesAllowed(SIZE_MAX);
  SoGLRenderCache::setValueOfNew(SoGLRenderCache::MAX_VALUE);

  CachingGroup *a = cachingColumn(-0.9f, leafRenders);
  EXPECT_EQ(renders(a, 2), (std::vector<int>{1, 1})) << "compiled by the second render";
  const size_t compiled = SoGLRenderCache::getBytesHeld() - heldBefore;
  ASSERT_GT(compiled, 0u);
  // The cache holds its list's records and its own bytes: a list of the
  // same commands compiled alone holds that much less.
  const size_t cacheBytes = cachesHeld() - cachesBefore;
  {
    FnNode *same = pointColumn(-0.9f, leafRenders);
    same->ref();
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    same->GLRender(&renders.render);
    GLint records = 0;
    glGetIntegerv(GL_LIST_SIZE_KRV, &records);
    glEndList();
    glDeleteLists(list, 1);
    same->unref();
    EXPECT_GE(cacheBytes, size_t(records) + sizeof(SoGLRenderCache));
  }
  EXPECT_EQ(renders(a, 1), (std::vector<int>{0}));
  EXPECT_GT(SoGLRenderCache::getBytesHeld() - heldBefore, compiled) << "its replay charged as it first ran";
  a->unref();
  EXPECT_EQ(SoGLRenderCache::getBytesHeld(), heldBefore);

  // A byte short of what it holds once compiled, it is not kept (at its
  // allowance to the byte, b below, it is).
  CachingGroup *tight = cachingColumn(0.1f, leafRenders);
  SoGLRenderCache::setBytesAllowed(SoGLRenderCache::getBytesHeld() + cacheBytes - 1);
  EXPECT_EQ(renders(tight, 2), (std::vector<int>{1, 1}));
  EXPECT_EQ(cachesHeld(), cachesBefore) << "kept a byte past its allowance";
  EXPECT_TRUE(drawnAt(35));
  tight->unref();

  // Room for the records of a list like a's, none for its replay.
  SoGLRenderCache::setBytesAllowed(SIZE_MAX);
  CachingGroup *b = cachingColumn(0.1f, leafRenders);
  SoGLRenderCache::setBytesAllowed(heldBefore + compiled);
  EXPECT_EQ(renders(b, 2), (std::vector<int>{1, 1}));
  EXPECT_EQ(SoGLRenderCache::getBytesHeld(), heldBefore + compiled);
  EXPECT_EQ(renders(b, 1), (std::vector<int>{1})) << "dropped before its first run, drawn node by node";
  EXPECT_TRUE(drawnAt(35));
  EXPECT_EQ(cachesHeld(), cachesBefore);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  b->unref();

  // Room for half the records of a list like a's: its last records (no
  // node follows them to find it past the allowance) take it past as it
  // closes, and it is not kept.
  CachingGroup *c = cachingColumn(0.5f, leafRenders);
  SoGLRenderCache::setBytesAllowed(SoGLRenderCache::getBytesHeld() + compiled / 2);
  EXPECT_EQ(renders(c, 2), (std::vector<int>{1, 1}));
  EXPECT_LE(SoGLRenderCache::getBytesHeld(), SoGLRenderCache::getBytesAllowed());
  EXPECT_EQ(cachesHeld(), cachesBefore);
  EXPECT_EQ(renders(c, 1), (std::vector<int>{1}));
  EXPECT_TRUE(drawnAt(48));
  c->unref();
  SoGLRenderCache::setBytesAllowed(SIZE_MAX);
}

// A leaf that draws 64 x 64 points over the whole window in one primitive
// (a list of some 50 KB), calling between two of its points (at vertex
// `at`, where given) what a render's abort callback may do in a shape
// (midway). After glEnd it notes the bytes of the list being compiled.
struct OneShapeLeaf {
  int renders = 0;
  int at = -1;
  std::function<void(SoAction *)> midway;
  GLint listAfter = -1;
  FnNode *make() {
    FnNode *leaf = new FnNode;
    leaf->isShape = true;
    leaf->onRender = [this](SoAction *a) {
      renders++;
      glBegin(GL_POINTS);
      for (int i = 0; i < 64 * 64; i++) {
        if (i == at && midway) midway(a);
        glVertex2f(-1.0f + (i % 64 + 0.5f) / 32.0f, -1.0f + (i / 64 + 0.5f) / 32.0f);
      }
      glEnd();
      glGetIntegerv(GL_LIST_SIZE_KRV, &listAfter);
    };
    return leaf;
  }
};

// Whether every pixel of the 64 x 64 window is drawn.
bool allDrawn() {
  std::vector<GLubyte> p(64 * 64 * 4);
  glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
  for (size_t i = 0; i < p.size(); i += 4)
    if (p[i] == 0 && p[i + 1] == 0 && p[i + 2] == 0) return false;
  return true;
}

// The name of the list being compiled (0: none).
GLint listBeingCompiled() {
  GLint index = -1;
  glGetIntegerv(GL_LIST_INDEX, &index);
  return index;
}

// A cache's list is held, as it grows, to the most one list may hold and to
// what the caches have room for, inside one shape too: it is dropped where
// it passes them (the shape drawn on directly, whole), no list is left
// being compiled, and its group is drawn node by node. Given up for room,
// it is not recorded again until there is room.
TEST_F(RenderTest, ACacheIsHeldToItsRoomAsItGrowsInsideOneShape) {
  CacheRenders renders;
  ASSERT_TRUE(renders.w.ok());
  const size_t heldBefore = SoGLRenderCache::getBytesHeld();
  const int savedMost = SoGLRenderCache::maxListBytes;
  struct Case {
    const char *what;
    int most;     // maxListBytes
    size_t room;  // what the caches may hold besides what they hold
  };
  const Case cases[] = {
      {"past the most one list may hold", 16000, SIZE_MAX},
      {"past the room the caches have", 64 << 20, 16000},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    OneShapeLeaf shape;
    CachingGroup *sep = new CachingGroup;
    sep->ref();
    sep->addChild(shape.make());
    SoGLRenderCache::maxListBytes = c.most;
    SoGLRenderCache::setBytesAllowed(c.room == SIZE_MAX ? SIZE_MAX : SoGLRenderCache::getBytesHeld() + c.room);
    const unsigned long opened = SoGLRenderCache::getCachesOpened();
    for (int i = 0; i < 4; i++) {
      glClear(GL_COLOR_BUFFER_BIT);
      renders.render.apply(sep);
      EXPECT_TRUE(allDrawn()) << "render " << i;
      EXPECT_EQ(listBeingCompiled(), 0) << "render " << i;
      EXPECT_GE(shape.listAfter, 0);
      EXPECT_LE(shape.listAfter, 16000) << "render " << i;
    }
    EXPECT_EQ(shape.renders, 4) << "drawn node by node";
    EXPECT_GE(SoGLRenderCache::getCachesOpened() - opened, 1u);
    if (c.room != SIZE_MAX) {
      EXPECT_EQ(SoGLRenderCache::getCachesOpened() - opened, 1u) << "recorded again and again";
    }
    EXPECT_LE(SoGLRenderCache::getBytesHeld(), SoGLRenderCache::getBytesAllowed());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    sep->unref();
  }
  SoGLRenderCache::maxListBytes = savedMost;
  SoGLRenderCache::setBytesAllowed(SIZE_MAX);
  EXPECT_EQ(SoGLRenderCache::getBytesHeld(), heldBefore);
}

// A cache dropped while a shape is drawn (between glBegin and glEnd, as a
// render paused in a shape drops a cache recorded for too long) leaves no
// list being compiled and none stored: the shape is drawn whole, the
// dropped list's name is freed with the next render, and the group is
// cached again afterwards.
TEST_F(RenderTest, ACacheDroppedInsideAShapeLeavesNoListBehind) {
  CacheRenders renders;
  ASSERT_TRUE(renders.w.ok());
  OneShapeLeaf shape;
  CachingGroup *sep = new CachingGroup;
  sep->ref();
  sep->addChild(shape.make());
  GLuint dropped = 0;
  shape.at = 2000;
  shape.midway = [&](SoAction *a) {
    if (!a->getState()->isCacheOpen() || dropped != 0) return;
    const SoCacheElement *elt =
        static_cast<const SoCacheElement *>(a->getState()->getConstElement(SoCacheElement::getClassStackIndex()));
    dropped = GLuint(static_cast<SoGLRenderCache *>(elt->getCache())->getList());
    SoGLRenderCache::dropOpenCache(a->getState());
  };
  // (Lists others left waiting for the context are freed by the first.)
  int waiting = 0, droppedAt = -1;
  for (int i = 0; i < 6; i++) {
    glClear(GL_COLOR_BUFFER_BIT);
    renders.render.apply(sep);
    if (i == 0) waiting = SoGLCacheContextElement::getNumWaiting();
    EXPECT_TRUE(allDrawn()) << "render " << i;
    EXPECT_EQ(listBeingCompiled(), 0) << "render " << i;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "render " << i;
    // Its name waits for the next render in the context, which frees it.
    if (dropped != 0 && droppedAt < 0) {
      droppedAt = i;
      EXPECT_EQ(SoGLCacheContextElement::getNumWaiting(), waiting + 1);
    }
  }
  ASSERT_NE(dropped, 0u) << "a cache was recorded";
  EXPECT_LT(droppedAt, 5);
  EXPECT_EQ(SoGLCacheContextElement::getNumWaiting(), waiting) << "its name freed";
  EXPECT_LT(shape.renders, 6) << "cached again";
  sep->unref();
}

// A cache's list runs whole. One whose run took the render past its end
// (the abort callback, asked after it, ends the render) is not run again:
// the next render draws its part node by node, where it can be ended.
TEST_F(RenderTest, ACacheWhoseRunOutlastedTheRenderIsNotRunAgain) {
  GLTestWindow w(16, 16);
  ASSERT_TRUE(w.ok());
  CachingGroup *sep = new CachingGroup;
  sep->ref();
  int leafRenders = 0;
  FnNode *leaf = new FnNode;
  leaf->onRender = [&](SoAction *) { leafRenders++; };
  sep->addChild(leaf);
  SoGLRenderAction render(SbViewportRegion(16, 16));
  for (int i = 0; i < 3; i++) render.apply(sep);
  ASSERT_EQ(leafRenders, 2) << "the third render runs the cache";

  // Asked first before the group renders, then once its cache has run.
  AbortAt abort{&render, sep, 2};
  abort.install();
  render.apply(sep);
  EXPECT_EQ(leafRenders, 2) << "the cache ran";
  EXPECT_TRUE(render.hasTerminated());
  render.setAbortCallback(nullptr, nullptr);
  render.apply(sep);
  EXPECT_EQ(leafRenders, 3) << "the part is drawn node by node";
  sep->unref();
}

TEST_F(RenderTest, CacheListRefusesASecondOpen) {
  GLTestWindow w(16, 16);
  ASSERT_TRUE(w.ok());
  FnNode *node = new FnNode;
  node->ref();
  SoGLCacheList list(1);
  int errors = 0;
  SoErrorHandlerCallback *oldCB = SoDebugError::getHandlerCallback();
  void *oldData = SoDebugError::getHandlerData();
  SoDebugError::setHandlerCallback([](const SoError *, void *d) { ++*static_cast<int *>(d); }, &errors);
  node->onRender = [&](SoAction *a) {
    SoGLRenderAction *r = static_cast<SoGLRenderAction *>(a);
    r->getState()->push();
    list.open(r, FALSE);
    list.open(r, FALSE);
    r->getState()->pop();
    list.close(r);
  };
  SoGLRenderAction render(SbViewportRegion(16, 16));
  render.apply(node);
  SoDebugError::setHandlerCallback(oldCB, oldData);
  EXPECT_EQ(errors, 1);
  // Thresholds: each dropped cache raises it, up to past 100.
  SoGLCacheList auto1(1);
  node->onRender = [&](SoAction *a) {
    SoGLRenderAction *r = static_cast<SoGLRenderAction *>(a);
    r->getState()->push();
    auto1.open(r, FALSE);
    r->getState()->pop();
    auto1.close(r);
  };
  std::vector<int> thresholds;
  for (int i = 0; i < 4; i++) {
    render.apply(node);
    auto1.invalidateAll();
    thresholds.push_back(auto1.getThreshold());
  }
  EXPECT_EQ(thresholds, (std::vector<int>{4, 10, 22, 46}));
  node->unref();
}

TEST_F(RenderTest, BoundingBoxesInWorldAndCameraSpace) {
  FnNode *node = new FnNode;
  node->ref();
  SbBool setViewing = FALSE;
  node->onBox = [&](SoAction *a) {
    SoGetBoundingBoxAction *b = static_cast<SoGetBoundingBoxAction *>(a);
    SoState *state = a->getState();
    if (setViewing) {
      SbMatrix v;
      v.setTranslate(SbVec3f(0, 0, -10));
      SoViewingMatrixElement::set(state, node, v);
    }
    state->push();
    SoModelMatrixElement::translateBy(state, node, SbVec3f(5, 0, 0));
    b->extendBy(SbBox3f(SbVec3f(-1, -1, -1), SbVec3f(1, 1, 1)));
    b->setCenter(SbVec3f(0, 0, 0), TRUE);
    state->pop();
  };
  SoGetBoundingBoxAction box(SbViewportRegion(100, 100));
  box.apply(node);
  SbBox3f result = box.getBoundingBox();
  EXPECT_EQ(result.getMin(), SbVec3f(4, -1, -1));
  EXPECT_EQ(result.getMax(), SbVec3f(6, 1, 1));
  EXPECT_EQ(box.getCenter(), SbVec3f(5, 0, 0));

  setViewing = TRUE;
  box.setInCameraSpace(TRUE);
  box.apply(node);
  result = box.getBoundingBox();
  EXPECT_EQ(result.getMin(), SbVec3f(4, -1, -11));
  EXPECT_EQ(result.getMax(), SbVec3f(6, 1, -9));

  // A reset path ending at the node: its box is dropped after it.
  SoPath *p = new SoPath(node);
  p->ref();
  box.setInCameraSpace(FALSE);
  box.setResetPath(p, FALSE, SoGetBoundingBoxAction::BBOX);
  box.apply(node);
  EXPECT_TRUE(box.getBoundingBox().isEmpty());
  box.setResetPath(nullptr);
  EXPECT_FALSE(box.isResetPath());
  p->unref();
  node->unref();
}

TEST_F(RenderTest, MatrixAlongAPath) {
  TestGroup *root = new TestGroup;
  root->ref();
  FnNode *before = new FnNode, *translation = new FnNode, *after = new FnNode;
  int offPath = 0;
  before->onMatrix = [&](SoAction *) { offPath++; };
  after->onMatrix = [&](SoAction *) { offPath++; };
  translation->onMatrix = [](SoAction *a) {
    SoGetMatrixAction *m = static_cast<SoGetMatrixAction *>(a);
    SbMatrix t, ti;
    t.setTranslate(SbVec3f(1, 2, 3));
    ti.setTranslate(SbVec3f(-1, -2, -3));
    m->getMatrix().multLeft(t);
    m->getInverse().multRight(ti);
  };
  root->addChild(before);
  root->addChild(translation);
  root->addChild(after);
  SoPath *p = new SoPath(root);
  p->ref();
  p->append(1);
  SoGetMatrixAction ma(SbViewportRegion(100, 100));
  ma.apply(p);
  const float *row = ma.getMatrix()[3];
  EXPECT_EQ(SbVec3f(row[0], row[1], row[2]), SbVec3f(1, 2, 3));
  EXPECT_EQ(row[3], 1);
  const float *inv = ma.getInverse()[3];
  EXPECT_EQ(SbVec3f(inv[0], inv[1], inv[2]), SbVec3f(-1, -2, -3));
  EXPECT_EQ(offPath, 1) << "the earlier sibling affects state; the later one is not reached";
  p->unref();
  root->unref();
}

TEST_F(RenderTest, ListsOfAnotherContextWaitUntilItIsCurrent) {
  GLTestWindow w(16, 16);
  ASSERT_TRUE(w.ok());
  FnNode *node = new FnNode;
  node->ref();
  GLuint list = glGenLists(1);
  glNewList(list, GL_COMPILE);
  glEndList();
  ASSERT_TRUE(glIsList(list));
  int waitingBefore = SoGLCacheContextElement::getNumWaiting();
  SoGLRenderAction render(SbViewportRegion(16, 16));
  render.setCacheContext(1);
  node->onRender = [&](SoAction *a) { SoGLCacheContextElement::freeList(a->getState(), 2, list, 1); };
  render.apply(node);
  EXPECT_TRUE(glIsList(list)) << "context 2 is not current";
  EXPECT_EQ(SoGLCacheContextElement::getNumWaiting(), waitingBefore + 1);
  node->onRender = nullptr;
  render.setCacheContext(2);
  render.apply(node);
  EXPECT_FALSE(glIsList(list));
  EXPECT_EQ(SoGLCacheContextElement::getNumWaiting(), waitingBefore);
  node->unref();
}

TEST_F(RenderTest, AbortCallbackStopsTheRender) {
  GLTestWindow w(16, 16);
  ASSERT_TRUE(w.ok());
  TestGroup *root = new TestGroup;
  root->ref();
  int rendered = 0;
  for (int i = 0; i < 3; i++) {
    FnNode *n = new FnNode;
    n->onRender = [&](SoAction *) { rendered++; };
    root->addChild(n);
  }
  SoGLRenderAction render(SbViewportRegion(16, 16));
  int calls = 0;
  render.setAbortCallback([](void *d) { return ++*static_cast<int *>(d) >= 3 ? 1 : 0; }, &calls);
  render.apply(root);
  EXPECT_EQ(rendered, 1) << "the group and the first leaf pass, the second leaf aborts";
  EXPECT_TRUE(render.hasTerminated());
  root->unref();
}

// An aborted render stays aborted to its end: the paths it queued to draw
// after its traversal are dropped, not drawn by a nested application that
// would start afresh; the next render queues and draws them once.
TEST_F(RenderTest, AnAbortedRenderDrawsNothingItQueuedAndStaysAborted) {
  GLTestWindow w(16, 16);
  ASSERT_TRUE(w.ok());
  TestGroup *root = new TestGroup;
  root->ref();
  FnNode *late = new FnNode;
  FnNode *stop = new FnNode;
  root->addChild(late);
  root->addChild(stop);
  int delayedDraws = 0;
  late->onRender = [&](SoAction *a) {
    SoGLRenderAction *r = static_cast<SoGLRenderAction *>(a);
    if (r->isRenderingDelayedPaths())
      delayedDraws++;
    else
      r->addDelayedPath(a->getCurPath()->copy());
  };
  SoGLRenderAction render(SbViewportRegion(16, 16));
  AbortAt abort{&render, stop};
  abort.install();
  render.apply(root);
  EXPECT_TRUE(render.hasTerminated());
  EXPECT_EQ(delayedDraws, 0);
  abort.armed = false;
  render.apply(root);
  EXPECT_FALSE(render.hasTerminated());
  EXPECT_EQ(delayedDraws, 1);
  root->unref();
}

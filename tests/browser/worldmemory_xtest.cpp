// A world's memory in the main window, by the allocator's own figures
// (the sanitizer's count of the bytes its heap holds, where it runs): a
// big world's render caches stay within what its memory budget leaves
// them at rest and after motions, and once the next world has come and
// the world left is gone, the heap holds no more than that world needs,
// however often it is visited. And memory that runs out while a world is
// drawn.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glx.h>
#include <malloc.h>
#include <time.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>

#include "DialogTestSupport.h"
#include "EventPump.h"
#include "GraphDisposal.h"
#include "LitWorldText.h"
#include "MainWindowTestSupport.h"
#include "NodeHeavyWorldText.h"
#include "RenderBudget.h"
#include "Sanitizers.h"
#include "SoCallback.h"
#include "SoCube.h"
#include "SoDebugError.h"
#include "SoGLCacheContextElement.h"
#include "SoGLRenderAction.h"
#include "SoGLRenderCache.h"
#include "SoSeparator.h"
#include "SoShape.h"
#include "SoSphere.h"
#include "SoTranslation.h"
#include "TestFiles.h"
#include "VrmlSeparator.h"
#include "VrmlViewer.h"
#include "WorldSession.h"

extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

// The n-th allocation through new from the moment failAt is set to n fails
// (std::bad_alloc), once; 0: none. Otherwise new is plain malloc.
// (ThreadSanitizer's runtime brings its own new, which the program cannot
// replace: there nothing fails, and the test that arms it is skipped.)
namespace {
long failAt = 0;
}  // namespace

#if !defined(GLIMMORA_TSAN)
void *operator new(size_t size) {
  if (failAt > 0 && --failAt == 0) throw std::bad_alloc();
  void *p = malloc(size > 0 ? size : 1);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void *operator new[](size_t size) { return operator new(size); }
void *operator new(size_t size, const std::nothrow_t &) noexcept {
  if (failAt > 0 && --failAt == 0) return nullptr;
  return malloc(size > 0 ? size : 1);
}
void *operator new[](size_t size, const std::nothrow_t &t) noexcept { return operator new(size, t); }
void operator delete(void *p, const std::nothrow_t &) noexcept { free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { free(p); }
void operator delete(void *p) noexcept { free(p); }
void operator delete[](void *p) noexcept { free(p); }
void operator delete(void *p, size_t) noexcept { free(p); }
void operator delete[](void *p, size_t) noexcept { free(p); }
#endif

using glimmora_pump::pumpUntil;
using glimmora_pump::pumpUntilIdle;

namespace {

// The render budget's clock, while one is in scope, running `rate` times
// as fast as the thread's processor time: the program as a machine that
// many times slower runs it.
struct FastBudgetClock {
  static double rate, read, at;
  static double seconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    const double now = double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    read += (now - at) * rate;
    at = now;
    return read;
  }
  explicit FastBudgetClock(double r) {
    rate = r;
    seconds();
    RenderBudget::setClock(seconds);
  }
  ~FastBudgetClock() { RenderBudget::setClock(nullptr); }
};
double FastBudgetClock::rate = 1.0, FastBudgetClock::read = 0.0, FastBudgetClock::at = 0.0;

// A machine four times slower than this one running the release build:
// the sanitizer build runs a big mesh here some sixteen times slower, its
// clock at a quarter of its processor time.
#if defined(GLIMMORA_ASAN)
constexpr double kSlowerMachine = 0.25;
#else
constexpr double kSlowerMachine = 4.0;
#endif

// The bytes the heap holds, as the allocator in use counts them.
size_t heapInUse() {
  if (__sanitizer_get_current_allocated_bytes != nullptr) return __sanitizer_get_current_allocated_bytes();
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

constexpr size_t kMB = size_t(1) << 20;

// A world loaded, at rest, and the world before it gone whole.
void loadAndRest(const std::string &path) {
  glimmora_test::loadIntoMainWindow(path, 120);
  ASSERT_TRUE(pumpUntil([] { return GraphDisposal::waiting() == 0; }, 60));
  ASSERT_TRUE(pumpUntilIdle(60));
}

// Big worlds held to a memory budget smaller than they ask for, each
// visited from a small world and left for it again, `visits` times; in
// each visit it is drawn at rest and after two motions (whose frames make
// caches of their lower details):
// - a ball-and-stick protein of 30 000 atoms and 12 000 bonds (about 6 MB,
//   each shape in a separator of its own, as molecule viewers write them)
//   under 96 MB: reading it takes most of it, its render caches (with its
//   boxes, its separators' lists of caches and the lists kept for its
//   shapes) have what is left;
// - a flat mesh of 180 000 triangles in one face set (no shape hints), three
//   times, under 12 MB, on a machine four times slower (kSlowerMachine):
//   the list of its one shape would hold more than its caches may
//   (recorded as it is drawn, it is dropped where it passes that, inside
//   the shape, the shape drawn on directly), and its picture at rest is
//   finished over several turns, whose pauses fall inside the shape and
//   drop the cache recorded for too long there.
// The caches hold no more than they may, and the heap no more than the
// small world before it and the budget, with 48 MB for what the budget
// does not count and for the room a list being compiled takes beyond its
// records (measured: the protein 75 to 90 MB over the small world, once
// 133; the mesh 9 to 10). The small world again: the heap is back within
// 16 MB of what it was with it before the first visit, the graph, the
// render caches' lists, the copies of elements they kept and the lists kept
// for the shapes all gone (measured: back to it).
TEST(WorldMemory, BigWorldsStayWithinTheirBudgetAndGiveTheirMemoryBack) {
  VrmlViewer *w = glimmora_test::setUpMainWindow();
  w->setWalkViewer(TRUE);
  const Window win = w->getWalkViewer()->getNormalWindow();
  glimmora_test::TempDir tmp;
  const std::string small = tmp.file("small.wrl");
  ASSERT_TRUE(glimmora_test::writeFile(small, "#VRML V1.0 ascii\nSeparator { Cube { } }\n"));
  struct BigWorld {
    const char *what;
    std::string text;
    size_t budget;
    int visits;
    bool oneShape;
    double clockRate;
  };
  const BigWorld worlds[] = {
      {"protein", glimmora_test::proteinWorldText(30000, 12000), 96 * kMB, 1, false, 1.0},
      {"mesh", glimmora_test::litWorldText(300), 12 * kMB, 3, true, kSlowerMachine},
  };
  WorldSession &session = w->getSession();
  const WorldLimits limits = session.limits;
  for (const BigWorld &world : worlds) {
    SCOPED_TRACE(world.what);
    const std::string big = tmp.file(std::string(world.what) + ".wrl");
    ASSERT_TRUE(glimmora_test::writeFile(big, world.text));
    session.limits.readBytes = world.budget;
    const FastBudgetClock clock(world.clockRate);
    loadAndRest(small);
    const size_t before = heapInUse();
    const size_t keptBefore = SoShape::getNumKeptLists();
    for (int visit = 1; visit <= world.visits; visit++) {
      SCOPED_TRACE("visit " + std::to_string(visit));
      loadAndRest(big);
      ASSERT_NE(w->getScene(), nullptr) << "the big world is shown";
      const size_t allowed = SoGLRenderCache::getBytesAllowedAsSet();
      EXPECT_LE(SoGLRenderCache::getBytesAllowed(), allowed);
      EXPECT_LT(allowed, world.budget);
      EXPECT_LE(SoGLRenderCache::getBytesHeld(), allowed);
      // The protein's parts are cached; the mesh's list (about 96 bytes a
      // triangle) would pass what its caches may hold.
      if (world.oneShape)
        EXPECT_LT(allowed, size_t(2 * 300 * 300) * 96);
      else
        EXPECT_GT(SoGLRenderCache::getBytesHeld(), 0u) << "some of its parts are cached";
      const size_t atRest = heapInUse();
      EXPECT_LE(atRest, before + world.budget + 48 * kMB) << (atRest - before) / kMB << " MB more than the small world";
      for (int i = 0; i < 2; i++) {
        glimmora_test::startKeyboardMotion(win);
        glimmora_test::endKeyboardMotion();
        ASSERT_TRUE(pumpUntilIdle(60));
        EXPECT_LE(SoGLRenderCache::getBytesHeld(), allowed);
        const size_t moved = heapInUse();
        EXPECT_LE(moved, before + world.budget + 48 * kMB) << (moved - before) / kMB << " MB more than the small world";
      }
      loadAndRest(small);
      EXPECT_EQ(SoShape::getNumKeptLists(), keptBefore) << "the lists kept for its shapes let go";
      const size_t after = heapInUse();
      EXPECT_LE(after, before + 16 * kMB)
          << (after - before) / kMB << " MB more than the small world before; caches "
          << SoGLRenderCache::getBytesHeld() << ", lists waiting " << SoGLCacheContextElement::getNumWaiting();
    }
  }
  session.limits = limits;
  w->getSession().show(nullptr, nullptr);
}

// A graph that was drawn, cached and taken out of the world shown, then
// let go: its render caches' lists, which wait for a render in their
// context once it is gone, are freed then, not whenever the window next
// draws (at rest it may not for a long time).
TEST(WorldMemory, TheListsOfAGraphLeftGoOnceItIsGone) {
  VrmlViewer *w = glimmora_test::setUpMainWindow();
  glimmora_test::TempDir tmp;
  const std::string small = tmp.file("small.wrl");
  ASSERT_TRUE(glimmora_test::writeFile(small, "#VRML V1.0 ascii\nSeparator { Cube { } }\n"));
  loadAndRest(small);
  SoGroup *scene = static_cast<SoGroup *>(static_cast<SoNode *>(w->getScene()));
  ASSERT_NE(scene, nullptr);
  SoSeparator *left = new SoSeparator;
  left->ref();
  left->renderCaching = SoSeparator::ON;
  left->addChild(new SoSphere);
  scene->addChild(left);
  ASSERT_TRUE(pumpUntilIdle(60));
  for (int i = 0; i < 3; i++) w->getCurrentViewer()->render();
  ASSERT_GT(SoGLRenderCache::getBytesHeld(), SoGLRenderCache::getBytesBesides()) << "the graph is cached";
  scene->removeChild(left);
  ASSERT_TRUE(pumpUntilIdle(60));
  GraphDisposal::release(left);
  ASSERT_TRUE(pumpUntil([] { return GraphDisposal::waiting() == 0; }, 60));
  ASSERT_TRUE(pumpUntilIdle(60));
  EXPECT_EQ(SoGLCacheContextElement::getNumWaiting(), 0) << "lists waiting for a render at rest";
  w->getSession().show(nullptr, nullptr);
}

// The lists kept for the shapes of the world shown stay once the world
// before it is gone, which (a world of many nodes is let go over several
// turns) may come after the new world's renders: where the new world's
// caches had taken the room by then, its shapes could not keep their lists
// again and were drawn directly, and its atoms in their own order, not
// nearest first. (The graph let go last stands for such a world.)
TEST(WorldMemory, TheWorldShownKeepsItsShapesListsOnceTheWorldLeftIsGone) {
  VrmlViewer *w = glimmora_test::setUpMainWindow();
  glimmora_test::TempDir tmp;
  const std::string atoms = tmp.file("atoms.wrl");
  ASSERT_TRUE(glimmora_test::writeFile(atoms, glimmora_test::foldedProteinText(500, false)));
  loadAndRest(atoms);
  ASSERT_NE(w->getScene(), nullptr) << "the atoms are shown";
  const size_t kept = SoShape::getNumKeptLists();
  EXPECT_GT(kept, 0u) << "the atoms' spheres keep their lists";
  SoSeparator *left = new SoSeparator;
  for (int i = 0; i < 3000; i++) left->addChild(new SoSeparator);
  left->ref();
  GraphDisposal::release(left);
  ASSERT_TRUE(pumpUntil([] { return GraphDisposal::waiting() == 0; }, 60));
  ASSERT_TRUE(pumpUntilIdle(60));
  EXPECT_EQ(SoShape::getNumKeptLists(), kept);
  w->getSession().show(nullptr, nullptr);
}

// The display list the viewer's context is compiling now (0: none).
GLint listCompiled(SoXtViewer *v) {
  glXMakeCurrent(SoXt::getDisplay(), v->getNormalWindow(), v->getNormalContext());
  GLint list = -1;
  glGetIntegerv(GL_LIST_INDEX, &list);
  return list;
}

// Arms failAt (with the count in armWith) when a render of the world
// passes it, then no more.
long armWith = 0;
void armCB(void *, SoAction *action) {
  if (armWith > 0 && action->isOfType(SoGLRenderAction::getClassTypeId())) {
    failAt = armWith;
    armWith = 0;
  }
}

// A red square over the middle of the view, with behind it the arming
// callback and fifty small cubes in separators of their own (each records
// a render cache).
VrmlSeparator *armedWorld() {
  SoSeparator *behind = new SoSeparator;
  SoCallback *arm = new SoCallback;
  arm->setCallback(armCB, nullptr);
  behind->addChild(arm);
  for (int i = 0; i < 50; i++) {
    SoSeparator *part = new SoSeparator;
    SoTranslation *t = new SoTranslation;
    t->translation.setValue(0.02f * float(i % 10) - 0.1f, 0.02f * float(i / 10) - 0.05f, -2.0f);
    part->addChild(t);
    SoCube *c = new SoCube;
    c->width = c->height = c->depth = 0.01f;
    part->addChild(c);
    behind->addChild(part);
  }
  return glimmora_test::squareWorld(SbColor(1, 0, 0), behind);
}

// Memory that runs out while the world is drawn (an allocation of the
// render failing, as under a memory limit; each of the render's first few
// in turn): the render is ended there, never the program; where the
// allocation throws, the Error box says memory ran out, once for a world
// however often it does; and the world is drawn again, whole, with render
// caches again.
TEST(WorldMemory, MemoryThatRunsOutWhileAWorldIsDrawnEndsTheRenderNotTheProgram) {
#if defined(GLIMMORA_TSAN)
  GTEST_SKIP() << "new is ThreadSanitizer's own here";
#endif
  VrmlViewer *w = glimmora_test::setUpMainWindow();
  w->setWalkViewer(TRUE);
  const Window win = w->getWalkViewer()->getNormalWindow();
  glimmora_test::takeErrorBoxes();
  // No separator is left with a recording open: nothing says so later.
  static int posted;
  posted = 0;
  SoErrorHandlerCallback *const debugHandler = SoDebugError::getHandlerCallback();
  void *const debugData = SoDebugError::getHandlerData();
  SoDebugError::setHandlerCallback([](const SoError *, void *) { posted++; }, nullptr);
  int boxed = 0;
  for (long at = 1; at <= 16; at++) {
    SCOPED_TRACE(at);
    VrmlSeparator *world = armedWorld();
    w->getSession().show(world, nullptr);
    ASSERT_TRUE(pumpUntilIdle(60));
    const SbVec2s size = w->getWalkViewer()->getGlxSize();
    const int x = size[0] / 2, y = size[1] / 2;
    ASSERT_EQ(glimmora_test::screenPixel(win, x, y), 0xff0000u);
    EXPECT_GT(SoGLRenderCache::getBytesHeld(), 0u);
    bool shownForWorld = false;
    for (int time = 0; time < 2; time++) {
      // Every cache goes, so that the next render makes them again.
      SoGLRenderCache::dropBelow(SoGLRenderCache::MAX_VALUE + 1, w->getWalkViewer()->getGLRenderAction()->getState());
      armWith = at;
      world->startNotify();
      ASSERT_TRUE(pumpUntil([] { return failAt == 0 && armWith == 0; }, 30)) << "no render came";
      ASSERT_TRUE(pumpUntilIdle(60));
      const std::vector<glimmora_test::Box> boxes = glimmora_test::takeErrorBoxes();
      ASSERT_LE(boxes.size(), 1u);
      if (!boxes.empty()) {
        const std::string first = "Memory ran out, cannot load data.\n";
        EXPECT_EQ(boxes[0].message.compare(0, first.size(), first), 0) << boxes[0].message;
        EXPECT_FALSE(shownForWorld) << "a second box for the world";
        if (time == 0) boxed++;
        shownForWorld = true;
      }
      EXPECT_TRUE(pumpUntil([&] { return glimmora_test::screenPixel(win, x, y) == 0xff0000u; }, 30))
          << "the world is drawn again";
      ASSERT_TRUE(pumpUntilIdle(60));
      EXPECT_GT(SoGLRenderCache::getBytesHeld(), 0u) << "its caches are made again";
      EXPECT_EQ(listCompiled(w->getWalkViewer()), 0) << "a list left compiling";
    }
  }
  SoDebugError::setHandlerCallback(debugHandler, debugData);
  EXPECT_EQ(posted, 0) << "debug errors posted";
  EXPECT_GE(boxed, 8) << "allocations of the render that failed throwing";
  w->getSession().show(nullptr, nullptr);
}

}  // namespace

// The main window's renders under their time budget, with worlds whose
// renders compute for longer than it (a callback node that burns processor
// time, at full detail only, down to some lower detail, or at every
// detail): a render past its budget is ended and not shown, and the world
// is drawn again at lower detail from the event loop, after the events
// that wait (below the lowest detail: its background, never the world
// before); the message line names the detail of a lowered motion frame
// and why. At rest the picture at full detail is finished over turns (its
// render runs on a stack of its own and pauses every slice, letting events
// through, while the picture before stays on show; the message line says
// it is being drawn) and swapped in; a new world stops it. A world whose
// first renders are slow (they build its caches and normals) but whose
// later ones fit comes back whole by itself.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <X11/Xlib.h>
#include <dirent.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "../xt/XtTestSupport.h"
#include "BrowserViewers.h"
#include "DialogTestSupport.h"
#include "EventPump.h"
#include "LitWorldText.h"
#include "MainWindowTestSupport.h"
#include "RenderBudget.h"
#include "SoBaseColor.h"
#include "SoCallback.h"
#include "SoComplexityElement.h"
#include "SoGLRenderAction.h"
#include "SoInput.h"
#include "SoPath.h"
#include "SoSearchAction.h"
#include "SoXt.h"
#include "SessionView.h"
#include "VrmlSeparator.h"
#include "VrmlTexture2.h"
#include "VrmlViewer.h"
#include "WorldReader.h"
#include "VrmlViewerChrome.h"
#include "WWWInline.h"
#include "WorldBudgets.h"

#include <Xm/Xm.h>

using glimmora_pump::pumpUntil;
using glimmora_pump::pumpUntilIdle;

namespace {

enum class VrmlWindowArrival { TEXTURE, INLINE };

double threadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A world's costly part: every render that reaches it at a detail up to
// burnsUpTo (full detail only, by default) computes for 1.6 budgets; each
// render notes the detail it was drawn at ('F' full, 'L' lower) in `seen`;
// an event sent to the window during the first full render comes back as
// 'E'.
struct Burner {
  int burnsUpTo = RenderBudget::FULL_DETAIL;
  std::string seen;
  Window window = 0;
  Atom poke = 0;
  bool poked = false;
};

// Sends the window a message of the test's own: queued behind the render
// that sends it, the loop has it before anything idle.
void postPoke(Window window, Atom poke) {
  XEvent ev = {};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = window;
  ev.xclient.message_type = poke;
  ev.xclient.format = 32;
  XSendEvent(SoXt::getDisplay(), window, False, NoEventMask, &ev);
  XSync(SoXt::getDisplay(), False);
}

// Computes for the given processor time.
void computeFor(double seconds) {
  const double until = threadSeconds() + seconds;
  while (threadSeconds() < until) {
  }
}

void burnCB(void *data, SoAction *action) {
  if (!action->isOfType(SoGLRenderAction::getClassTypeId())) return;
  Burner *b = static_cast<Burner *>(data);
  const bool full = RenderBudget::getDetail() == RenderBudget::FULL_DETAIL;
  b->seen += full ? 'F' : 'L';
  if (RenderBudget::getDetail() > b->burnsUpTo) return;
  if (!b->poked && b->window != 0) {
    postPoke(b->window, b->poke);
    b->poked = true;
  }
  computeFor(1.6 * WorldBudgets::kRenderSeconds);
}

void pokeSeen(Widget, XtPointer data, XEvent *event, Boolean *) {
  Burner *b = static_cast<Burner *>(data);
  if (event->type == ClientMessage && event->xclient.message_type == b->poke) b->seen += 'E';
}

// A green square filling the middle of the view, then the burner.
VrmlSeparator *burningWorld(Burner *burner) {
  SoCallback *cb = new SoCallback;
  cb->setCallback(burnCB, burner);
  return glimmora_test::squareWorld(SbColor(0, 1, 0), cb);
}

// A plain-coloured face set of 10 x 10 square tiles (one face each, edge
// to edge) filling the middle of the view, then the node last.
VrmlSeparator *tiledWorld(const SbColor &color, SoNode *last) {
  std::string text =
      "#VRML V1.0 ascii\nSeparator {\n"
      "  OrthographicCamera { position 0 0 5 height 4 }\n"
      "  LightModel { model BASE_COLOR }\n"
      "  BaseColor { rgb " +
      std::to_string(color[0]) + " " + std::to_string(color[1]) + " " + std::to_string(color[2]) +
      " }\n  Coordinate3 { point [";
  for (int y = 0; y <= 10; y++)
    for (int x = 0; x <= 10; x++)
      text += std::to_string(-1.2 + 0.24 * x) + " " + std::to_string(-1.2 + 0.24 * y) + " 0,";
  text += "] }\n  IndexedFaceSet { coordIndex [";
  for (int y = 0; y < 10; y++)
    for (int x = 0; x < 10; x++) {
      const int a = y * 11 + x;
      text += std::to_string(a) + "," + std::to_string(a + 1) + "," + std::to_string(a + 12) + "," +
              std::to_string(a + 11) + ",-1,";
    }
  text += "] }\n}\n";
  SoInput in;
  in.setBuffer(text.data(), text.size());
  VrmlSeparator *world = WorldReader::readAll(&in);
  world->addChild(last);
  return world;
}

// What each render of a world did: at its start the detail ('F' full, 'L'
// lower), at its end (when it got there) a dot.
struct RenderTrace {
  std::string seen;
};

void traceStartCB(void *data, SoAction *action) {
  if (action->isOfType(SoGLRenderAction::getClassTypeId()))
    static_cast<RenderTrace *>(data)->seen += RenderBudget::getDetail() == RenderBudget::FULL_DETAIL ? 'F' : 'L';
}

void traceEndCB(void *data, SoAction *action) {
  if (action->isOfType(SoGLRenderAction::getClassTypeId())) static_cast<RenderTrace *>(data)->seen += '.';
}

// The world between the two tracing callbacks, in a separator that does
// not cache (as the window's root around a world).
VrmlSeparator *traced(VrmlSeparator *world, RenderTrace *trace) {
  VrmlSeparator *all = new VrmlSeparator;
  all->renderCaching = SoSeparator::OFF;
  SoCallback *start = new SoCallback, *end = new SoCallback;
  start->setCallback(traceStartCB, trace);
  end->setCallback(traceEndCB, trace);
  all->addChild(start);
  all->addChild(world);
  all->addChild(end);
  return all;
}

// The budget's clock made to run fast: rate times as fast as the thread's
// processor time, and firstRate times as fast while the first firstRenders
// renders of the traced world draw.
struct FastClock {
  double rate = 1.0, firstRate = 1.0;
  size_t firstRenders = 0;
  const RenderTrace *trace = nullptr;
  double read = 0.0, at = 0.0;
};
FastClock fast;

double fastClock() {
  const double now = threadSeconds();
  const size_t renders = fast.trace != nullptr ? std::count(fast.trace->seen.begin(), fast.trace->seen.end(), 'F') +
                                                     std::count(fast.trace->seen.begin(), fast.trace->seen.end(), 'L')
                                               : 0;
  fast.read += (now - fast.at) * (renders <= fast.firstRenders ? fast.firstRate : fast.rate);
  fast.at = now;
  return fast.read;
}

std::string messageLine(VrmlViewer *w) {
  XmString s = nullptr;
  XtVaGetValues(w->getChrome().msgArea, XmNlabelString, &s, nullptr);
  std::string text = glimmora_test::textOf(s);
  XmStringFree(s);
  return text;
}

unsigned long middlePixel(Window win) {
  XWindowAttributes a;
  Display *dpy = SoXt::getDisplay();
  XGetWindowAttributes(dpy, win, &a);
  XImage *im = XGetImage(dpy, win, a.width / 2, a.height / 2, 1, 1, AllPlanes, ZPixmap);
  if (im == nullptr) return 0xdeadbeef;
  const unsigned long p = XGetPixel(im, 0, 0) & 0xffffff;
  XDestroyImage(im);
  return p;
}

class RenderBudgets : public ::testing::Test {
 protected:
  void SetUp() override {
    w = glimmora_test::setUpMainWindow();
    w->setWalkViewer(TRUE);
    viewer = w->getWalkViewer();
    win = viewer->getNormalWindow();
    // The window shown and at rest before a world comes, so that the
    // world's first render is its own, from the sensor queues. A window
    // just shown has exposes waiting; one still waiting when that render
    // ends (the delay queue's timeout may draw before the loop reaches
    // them) is handled first and draws the world at the detail reached,
    // ahead of an event sent during the render, in the order they came.
    ASSERT_TRUE(pumpUntilIdle());
  }
  void TearDown() override {
    RenderBudget::setClock(nullptr);
    fast = FastClock();
    xttest::xdotool({"mousemove", "5", "5"});
    w->getSession().show(nullptr, nullptr);
  }
  // A motion of the user from the keyboard, begun and ended.
  void move() {
    glimmora_test::startKeyboardMotion(win);
    glimmora_test::endKeyboardMotion();
  }
  VrmlViewer *w = nullptr;
  WalkViewerClass *viewer = nullptr;
  Window win = 0;
};

}  // namespace

TEST_F(RenderBudgets, AWorldTooSlowAtFullDetailIsDrawnLowerFirstThenFinishedAtRest) {
  Burner burner;
  burner.window = win;
  burner.poke = XInternAtom(SoXt::getDisplay(), "GLIMMORA_TEST_POKE", False);
  XtAddEventHandler(viewer->getNormalWidget(), NoEventMask, True, pokeSeen, &burner);
  w->getSession().show(burningWorld(&burner), nullptr);
  ASSERT_TRUE(pumpUntilIdle());
  // The first of the new world's renders was ended; the event sent during
  // it was handled before the world was drawn again, at lower detail
  // (then the timing test's renders). At rest the picture at full detail
  // was finished over turns, by one render (two when the timing test's
  // renders stopped the first), and swapped in: the world rests whole and
  // the message line says nothing.
  EXPECT_EQ(burner.seen.substr(0, 3), "FEL") << burner.seen;
  const auto finishing = std::count(burner.seen.begin() + 3, burner.seen.end(), 'F');
  EXPECT_GE(finishing, 1) << burner.seen;
  EXPECT_LE(finishing, 2) << burner.seen;
  EXPECT_EQ(burner.seen.back(), 'F') << burner.seen;
  EXPECT_EQ(viewer->getDetail(), RenderBudget::FULL_DETAIL);
  EXPECT_FALSE(viewer->isFinishing());
  EXPECT_EQ(middlePixel(win), 0x00ff00u) << "the square";
  EXPECT_EQ(messageLine(w), " ");
  // The new world's first frames were accounted for: none is left, and GL
  // draws into the back buffer again.
  EXPECT_TRUE(w->getGovernor().getFirstFrames().isOver());
  GLint buffer = 0;
  glGetIntegerv(GL_DRAW_BUFFER, &buffer);
  EXPECT_EQ(buffer, GL_BACK);

  // A redraw at rest is ended by the budget, keeps the whole picture on
  // show and finishes it over turns.
  burner.seen.clear();
  viewer->render();
  EXPECT_EQ(burner.seen, "F");
  EXPECT_EQ(middlePixel(win), 0x00ff00u);
  ASSERT_TRUE(pumpUntilIdle());
  EXPECT_EQ(burner.seen, "FF");
  EXPECT_EQ(viewer->getDetail(), RenderBudget::FULL_DETAIL);

  // At a motion's end the picture at rest is finished whole again.
  burner.seen.clear();
  move();
  ASSERT_TRUE(pumpUntilIdle());
  EXPECT_EQ(burner.seen.back(), 'F') << burner.seen;
  EXPECT_EQ(viewer->getDetail(), RenderBudget::FULL_DETAIL);
  EXPECT_FALSE(viewer->isFinishing());
  XtRemoveEventHandler(viewer->getNormalWidget(), NoEventMask, True, pokeSeen, &burner);
}

TEST_F(RenderBudgets, AWorldTooSlowAtEveryDetailShowsItsBackgroundFirstThenIsFinishedAtRest) {
  Burner burner;
  burner.burnsUpTo = RenderBudget::LOWEST_DETAIL;
  VrmlSeparator *world = burningWorld(&burner);
  SoSearchAction search;
  search.setType(SoBaseColor::getClassTypeId());
  search.apply(world);
  ASSERT_NE(search.getPath(), nullptr);
  SoBaseColor *colour = static_cast<SoBaseColor *>(search.getPath()->getTail());
  // The world before it, drawn whole: it is not shown under the new one.
  w->getSession().show(glimmora_test::squareWorld(SbColor(1, 1, 1)), nullptr);
  ASSERT_TRUE(pumpUntilIdle());
  ASSERT_EQ(middlePixel(win), 0xffffffu);
  w->getSession().show(world, nullptr);
  // Full detail, then each lower one, each ended: the background.
  ASSERT_TRUE(pumpUntil([&] { return viewer->isUndrawable(); }));
  EXPECT_EQ(burner.seen, "FLLL");
  EXPECT_EQ(middlePixel(win), 0x000000u) << "the background, not the world before";
  // At rest the picture at full detail is finished over turns.
  ASSERT_TRUE(pumpUntilIdle());
  EXPECT_EQ(burner.seen, "FLLLF");
  EXPECT_FALSE(viewer->isUndrawable());
  EXPECT_EQ(viewer->getDetail(), RenderBudget::FULL_DETAIL);
  EXPECT_EQ(middlePixel(win), 0x00ff00u);
  EXPECT_EQ(messageLine(w), " ");

  // A change the world makes is drawn whole at rest too.
  burner.seen.clear();
  colour->rgb.setValue(1, 0, 0);
  ASSERT_TRUE(pumpUntilIdle());
  EXPECT_EQ(burner.seen, "FF");
  EXPECT_EQ(middlePixel(win), 0xff0000u);

  // A world that draws in time is drawn whole, and the line is cleared.
  w->getSession().show(glimmora_test::squareWorld(SbColor(0, 1, 0)), nullptr);
  ASSERT_TRUE(pumpUntilIdle());
  EXPECT_EQ(viewer->getDetail(), RenderBudget::FULL_DETAIL);
  EXPECT_FALSE(viewer->isUndrawable());
  EXPECT_EQ(middlePixel(win), 0x00ff00u);
  EXPECT_EQ(messageLine(w), " ");
}

// Each render of a world notes how it was drawn: 'F' a picture at full
// detail, 'f' the picture at rest finished over turns, 'L' lower detail.
void howDrawnCB(void *data, SoAction *action) {
  if (!action->isOfType(SoGLRenderAction::getClassTypeId())) return;
  const bool full = RenderBudget::getDetail() == RenderBudget::FULL_DETAIL;
  *static_cast<std::string *>(data) += !full ? 'L' : RenderBudget::isFinishing() ? 'f' : 'F';
}

// A viewer hidden while a new world came has not drawn its first frames:
// shown again, it draws that world afresh, at full detail at once, however
// it was left for the world before (here unable to draw it at all), not
// the background followed by a picture finished at rest.
TEST_F(RenderBudgets, AViewerHiddenWhileAWorldCameDrawsItAfreshWhenShownAgain) {
  Burner burner;
  burner.burnsUpTo = RenderBudget::LOWEST_DETAIL;
  w->getSession().show(burningWorld(&burner), nullptr);
  ASSERT_TRUE(pumpUntil([&] { return viewer->isUndrawable(); }));
  // The examiner draws the next world from its first frames on; the walk
  // viewer, hidden before it drew any, stays as the world before left it.
  std::string drawn;
  SoCallback *cb = new SoCallback;
  cb->setCallback(howDrawnCB, &drawn);
  w->getSession().show(glimmora_test::squareWorld(SbColor(0, 1, 0), cb), nullptr);
  w->setWalkViewer(FALSE);
  ASSERT_TRUE(pumpUntilIdle());
  ASSERT_EQ(w->getCurrentViewer(), static_cast<SoXtViewer *>(w->getExaminerViewer()));
  ASSERT_TRUE(viewer->isUndrawable());
  drawn.clear();
  w->setWalkViewer(TRUE);
  ASSERT_TRUE(pumpUntilIdle());
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn[0], 'F') << drawn;
  EXPECT_FALSE(viewer->isUndrawable());
  EXPECT_EQ(viewer->getDetail(), RenderBudget::FULL_DETAIL);
  EXPECT_EQ(middlePixel(win), 0x00ff00u);
}

// A world of forty small costly parts (each computes for a twentieth of
// the budget at full detail). Each part drawn notes 'b', or 't' in the
// picture finished at rest; the first such part posts an event to the
// window.
void wayBurnCB(void *data, SoAction *action) {
  if (!action->isOfType(SoGLRenderAction::getClassTypeId()) || RenderBudget::getDetail() != RenderBudget::FULL_DETAIL)
    return;
  Burner *b = static_cast<Burner *>(data);
  b->seen += RenderBudget::isFinishing() ? 't' : 'b';
  if (RenderBudget::isFinishing() && !b->poked && b->window != 0) {
    postPoke(b->window, b->poke);
    b->poked = true;
  }
  computeFor(WorldBudgets::kRenderSeconds / 20);
}

VrmlSeparator *partsWorld(Burner *burner) {
  VrmlSeparator *world = glimmora_test::squareWorld(SbColor(0, 1, 0));
  for (int i = 0; i < 40; i++) {
    SoCallback *cb = new SoCallback;
    cb->setCallback(wayBurnCB, burner);
    world->addChild(cb);
  }
  return world;
}

// The picture finished at rest pauses every turn: an event that comes is
// handled within a slice, and the picture is finished all the same.
TEST_F(RenderBudgets, ThePictureFinishedAtRestLetsEventsThrough) {
  Burner burner;
  burner.window = win;
  burner.poke = XInternAtom(SoXt::getDisplay(), "GLIMMORA_TEST_POKE", False);
  XtAddEventHandler(viewer->getNormalWidget(), NoEventMask, True, pokeSeen, &burner);
  w->getSession().show(partsWorld(&burner), nullptr);
  ASSERT_TRUE(pumpUntilIdle());
  XtRemoveEventHandler(viewer->getNormalWidget(), NoEventMask, True, pokeSeen, &burner);
  // The first render ran to its budget; in the picture finished at rest
  // the event was handled after the slice it came in (a few parts).
  const size_t tried = burner.seen.find('t');
  ASSERT_NE(tried, std::string::npos) << burner.seen;
  EXPECT_GE(tried, 10u) << "the first render, to the end of its budget: " << burner.seen;
  const size_t handled = burner.seen.find('E');
  ASSERT_NE(handled, std::string::npos) << burner.seen;
  EXPECT_LE(handled - tried, 12u) << burner.seen;
  EXPECT_EQ(burner.seen.back(), 't') << burner.seen;
  EXPECT_GE(std::count(burner.seen.begin(), burner.seen.end(), 't'), 40) << burner.seen;
  EXPECT_EQ(viewer->getDetail(), RenderBudget::FULL_DETAIL);
  EXPECT_FALSE(viewer->isFinishing());
  EXPECT_EQ(middlePixel(win), 0x00ff00u);
}

// A picture at rest that takes longer than its cap to finish (the budget's
// clock made to run so fast that the forty parts take four caps) is given
// up: the lower picture stays, the message line names the cap, and the
// program rests. The end of a motion tries again; once the picture fits
// the cap it is finished whole.
TEST_F(RenderBudgets, APictureAtRestPastItsCapIsGivenUpAndTheMessageLineSaysWhy) {
  Burner burner;
  const double partSeconds = WorldBudgets::kRenderSeconds / 20;
  fast.rate = fast.firstRate = 0.1 * WorldBudgets::kRestingPictureSeconds / partSeconds;
  RenderBudget::setClock(fastClock);
  w->getSession().show(partsWorld(&burner), nullptr);
  ASSERT_TRUE(pumpUntilIdle());
  EXPECT_FALSE(viewer->isFinishing());
  EXPECT_NE(viewer->getDetail(), RenderBudget::FULL_DETAIL);
  const std::string said = messageLine(w);
  EXPECT_NE(said.find("takes more than 10 s to draw whole"), std::string::npos) << said;
  const auto finished = std::count(burner.seen.begin(), burner.seen.end(), 't');
  EXPECT_GE(finished, 1) << burner.seen;
  EXPECT_LT(finished, 40) << burner.seen;

  // An expose draws the lower picture again and does not try once more.
  burner.seen.clear();
  viewer->render();
  ASSERT_TRUE(pumpUntilIdle());
  EXPECT_EQ(burner.seen.find('t'), std::string::npos) << burner.seen;
  EXPECT_NE(messageLine(w).find("takes more than 10 s"), std::string::npos) << messageLine(w);

  // The end of a motion tries again, on the thread's own clock now: the
  // picture is finished whole and the line cleared.
  RenderBudget::setClock(nullptr);
  burner.seen.clear();
  move();
  ASSERT_TRUE(pumpUntilIdle());
  EXPECT_GE(std::count(burner.seen.begin(), burner.seen.end(), 't'), 40) << burner.seen;
  EXPECT_EQ(viewer->getDetail(), RenderBudget::FULL_DETAIL);
  EXPECT_FALSE(viewer->isFinishing());
  EXPECT_EQ(middlePixel(win), 0x00ff00u);
  EXPECT_EQ(messageLine(w), " ");
}

// What comes for a world late, as the session hands it over: a texture's
// picture set on its node, or an inline's world given to its inline (held
// back while a picture is finished), the window told in either case. Armed
// with the number of parts of the picture being finished after which it
// comes (from the loop, between slices).
struct LateArrival {
  int afterParts = 0;
  int partsSeen = 0;
  bool scheduled = false, came = false;
  VrmlWindowArrival kind = VrmlWindowArrival::TEXTURE;
  VrmlViewer *window = nullptr;
  VrmlTexture2 *texture = nullptr;
  WWWInline *inlineNode = nullptr;
  WWWInlineDataReadyCB *attach = nullptr;
};
LateArrival late;

void lateArrivalCB(XtPointer, XtIntervalId *) {
  SessionView &view = *late.window;
  if (late.kind == VrmlWindowArrival::TEXTURE) {
    const unsigned char red[4 * 3] = {255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0};
    late.texture->image.setValue(SbVec2s(2, 2), 3, red);
    view.showTexture();
  } else {
    late.attach(late.inlineNode, new SoSeparator);
    view.showInlines({late.inlineNode}, false);
  }
  late.came = true;
}

void lateBurnCB(void *data, SoAction *action) {
  if (!action->isOfType(SoGLRenderAction::getClassTypeId()) || RenderBudget::getDetail() != RenderBudget::FULL_DETAIL)
    return;
  Burner *b = static_cast<Burner *>(data);
  b->seen += RenderBudget::isFinishing() ? 't' : 'b';
  if (RenderBudget::isFinishing() && !late.scheduled && ++late.partsSeen == late.afterParts) {
    late.scheduled = true;
    XtAppAddTimeOut(SoXt::getAppContext(), 0, lateArrivalCB, nullptr);
  }
  computeFor(WorldBudgets::kRenderSeconds / 20);
}

void recordInlineFetch(const SbString &, void *, WWWInline *node, WWWInlineDataReadyCB *attach) {
  late.inlineNode = node;
  late.attach = attach;
}

// An arrival during the finishing of a picture at rest (the budget's clock
// made to run so fast that the forty parts take eight tenths of the cap;
// the arrival comes after thirty of them, six tenths in) stops the try
// under way and starts a fresh one with a whole allowance: the picture
// rests whole, with what came, and the message line is clear. (Counted
// from the first try, the second would pass the cap.)
TEST_F(RenderBudgets, ALateTextureOrInlineLeavesThePictureWholeAtRest) {
  for (VrmlWindowArrival kind : {VrmlWindowArrival::TEXTURE, VrmlWindowArrival::INLINE}) {
    SCOPED_TRACE(kind == VrmlWindowArrival::TEXTURE ? "texture" : "inline");
    Burner burner;
    late = LateArrival();
    late.kind = kind;
    late.window = w;
    late.afterParts = 30;
    VrmlSeparator *world = glimmora_test::squareWorld(SbColor(0, 1, 0));
    for (int i = 0; i < 40; i++) {
      SoCallback *cb = new SoCallback;
      cb->setCallback(lateBurnCB, &burner);
      world->addChild(cb);
    }
    late.texture = new VrmlTexture2;
    world->addChild(late.texture);
    WWWInline::setFetchURLCallBack(recordInlineFetch, nullptr);
    WWWInline *in = new WWWInline;
    in->name = "late.wrl";
    in->expandedURL = "file:/late.wrl";
    world->addChild(in);
    const double partSeconds = WorldBudgets::kRenderSeconds / 20;
    fast.rate = fast.firstRate = 0.02 * WorldBudgets::kRestingPictureSeconds / partSeconds;
    RenderBudget::setClock(fastClock);
    w->getSession().show(world, nullptr);
    ASSERT_TRUE(pumpUntil([] { return late.came; }));
    ASSERT_TRUE(pumpUntilIdle());
    RenderBudget::setClock(nullptr);
    fast = FastClock();
    // The last try went through all forty parts.
    ASSERT_GE(burner.seen.size(), 40u);
    EXPECT_EQ(burner.seen.substr(burner.seen.size() - 40), std::string(40, 't')) << burner.seen;
    EXPECT_FALSE(viewer->isFinishing());
    EXPECT_EQ(viewer->getDetail(), RenderBudget::FULL_DETAIL) << burner.seen;
    EXPECT_EQ(messageLine(w), " ");
    EXPECT_EQ(middlePixel(win), 0x00ff00u);
    if (kind == VrmlWindowArrival::INLINE) {
      ASSERT_NE(late.inlineNode, nullptr);
      EXPECT_TRUE(late.inlineNode->isLoaded()) << "the inline's world is in place";
    }
  }
}

// The message line speaks of motion only after a motion: a world too slow
// to draw at any detail, just come, is said to be drawn whole. A motion
// whose frames can draw nothing keeps the last picture on the screen
// (not the background), and the line says why; at rest the picture is
// finished whole.
TEST_F(RenderBudgets, MotionIsNamedOnlyAfterAMotionWhoseEmptyFramesKeepTheLastPicture) {
  Burner burner;
  burner.burnsUpTo = RenderBudget::LOWEST_DETAIL;
  w->getSession().show(burningWorld(&burner), nullptr);
  std::string said, motion;
  ASSERT_TRUE(pumpUntil([&] {
    said = messageLine(w);
    if (said.find("moves") != std::string::npos) motion = said;
    return viewer->isUndrawable();
  }));
  ASSERT_TRUE(pumpUntil([&] {
    said = messageLine(w);
    if (said.find("moves") != std::string::npos) motion = said;
    return !viewer->isUndrawable() && !viewer->isFinishing() && viewer->getDetail() == RenderBudget::FULL_DETAIL;
  }));
  EXPECT_EQ(motion, "") << "no motion was made";
  ASSERT_TRUE(pumpUntilIdle());
  EXPECT_EQ(middlePixel(win), 0x00ff00u);
  EXPECT_EQ(messageLine(w), " ");

  // A motion whose frames draw nothing at any detail.
  glimmora_test::startKeyboardMotion(win);
  EXPECT_TRUE(pumpUntil([&] {
    said = messageLine(w);
    return viewer->isUndrawable() && said.find("while it moves") != std::string::npos;
  })) << said;
  EXPECT_EQ(middlePixel(win), 0x00ff00u) << "the last picture, not the background";
  glimmora_test::endKeyboardMotion();
  ASSERT_TRUE(pumpUntilIdle());
  EXPECT_EQ(viewer->getDetail(), RenderBudget::FULL_DETAIL);
  EXPECT_FALSE(viewer->isUndrawable());
  EXPECT_EQ(messageLine(w), " ");
}

// While the picture at rest is finished the message line says so, with
// the share done; then it is cleared.
TEST_F(RenderBudgets, TheMessageLineSaysThePictureIsBeingFinished) {
  Burner burner;
  w->getSession().show(partsWorld(&burner), nullptr);
  std::string said;
  ASSERT_TRUE(pumpUntil([&] {
    said = messageLine(w);
    return viewer->isFinishing() && said.find("Drawing the world") != std::string::npos;
  })) << said;
  EXPECT_NE(said.find("% done"), std::string::npos) << said;
  ASSERT_TRUE(pumpUntilIdle());
  EXPECT_FALSE(viewer->isFinishing());
  EXPECT_EQ(messageLine(w), " ");
  EXPECT_EQ(viewer->getDetail(), RenderBudget::FULL_DETAIL);
}

// A picture being finished is stopped cleanly by a new world: the world
// left goes, the new one is drawn.
TEST_F(RenderBudgets, ANewWorldStopsThePictureBeingFinished) {
  Burner burner;
  w->getSession().show(partsWorld(&burner), nullptr);
  ASSERT_TRUE(pumpUntil([&] { return viewer->isFinishing(); }));
  const size_t before = burner.seen.size();
  w->getSession().show(glimmora_test::squareWorld(SbColor(1, 0, 0)), nullptr);
  EXPECT_FALSE(viewer->isFinishing());
  ASSERT_TRUE(pumpUntilIdle());
  EXPECT_EQ(burner.seen.size(), before) << "no part of the world left is drawn again: " << burner.seen;
  EXPECT_EQ(middlePixel(win), 0xff0000u);
  EXPECT_EQ(messageLine(w), " ");
}

// A world too slow down to some detail is drawn at the next one down while
// the user moves, and the message line names it and why. At rest the world
// is finished whole and the line cleared.
TEST_F(RenderBudgets, TheMessageLineNamesTheLowerDetailOfAMotionFrame) {
  struct Case {
    int burnsUpTo;
    const char *said;
  } cases[] = {{RenderBudget::FULL_DETAIL, "drawn at lower detail"},
               {RenderBudget::LOW_COMPLEXITY, "drawn as lines"},
               {RenderBudget::LINES, "drawn as points"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.said);
    Burner burner;
    burner.burnsUpTo = c.burnsUpTo;
    SoCallback *cb = new SoCallback;
    cb->setCallback(burnCB, &burner);
    w->getSession().show(tiledWorld(SbColor(0, 1, 0), cb), nullptr);
    ASSERT_TRUE(pumpUntilIdle());
    EXPECT_EQ(viewer->getDetail(), RenderBudget::FULL_DETAIL);
    // A motion, held: its frames are drawn at the detail that fits.
    glimmora_test::startKeyboardMotion(win);
    std::string said;
    EXPECT_TRUE(pumpUntil([&] {
      said = messageLine(w);
      return viewer->getDetail() == c.burnsUpTo + 1 && said.find(c.said) != std::string::npos;
    })) << said;
    EXPECT_FALSE(viewer->isUndrawable());
    EXPECT_NE(said.find("too long to draw"), std::string::npos) << said;
    glimmora_test::endKeyboardMotion();
    ASSERT_TRUE(pumpUntilIdle());
    EXPECT_EQ(viewer->getDetail(), RenderBudget::FULL_DETAIL);
    EXPECT_EQ(messageLine(w), " ");
  }
}

// A world whose first renders run past the budget (its clock made to run
// fast: very fast while they draw, and after them so fast that a frame
// from the caches takes an eighth of the budget) is drawn lower at first;
// the renders at full detail from the loop keep what each finished and go
// further, until one finishes: it rests whole, and stays so.
TEST_F(RenderBudgets, AWorldWhoseFirstRendersRunPastTheBudgetRestsWhole) {
  // The world's cached frame, on the thread's own clock.
  const std::string text = glimmora_test::litWorldText(80);
  auto world = [&](RenderTrace *trace) {
    SoInput in;
    in.setBuffer(text.data(), text.size());
    return traced(WorldReader::readAll(&in), trace);
  };
  RenderTrace trace;
  w->getSession().show(world(&trace), nullptr);
  ASSERT_TRUE(pumpUntilIdle());
  ASSERT_EQ(viewer->getDetail(), RenderBudget::FULL_DETAIL);
  double cached = 1e9;
  for (int i = 0; i < 5; i++) {
    const double before = threadSeconds();
    viewer->render();
    cached = std::min(cached, threadSeconds() - before);
  }
  ASSERT_GT(cached, 0.0);

  // The same world anew (nothing cached, no normals made).
  trace.seen.clear();
  fast.rate = WorldBudgets::kRenderSeconds / (8.0 * cached);
  fast.firstRate = 50.0 * fast.rate;
  fast.firstRenders = 2;
  fast.trace = &trace;
  fast.at = threadSeconds();
  RenderBudget::setClock(fastClock);
  w->getSession().show(world(&trace), nullptr);
  ASSERT_TRUE(pumpUntilIdle());
  printf("  cached frame %.1f ms, the clock %.1f times as fast; renders: %s\n", cached * 1000, fast.rate,
         trace.seen.c_str());
  ASSERT_GE(trace.seen.size(), 2u);
  EXPECT_EQ(trace.seen.substr(0, 2), "FL") << "the first render ended early: " << trace.seen;
  EXPECT_EQ(trace.seen.substr(trace.seen.size() - 2), "F.") << trace.seen;
  EXPECT_EQ(viewer->getDetail(), RenderBudget::FULL_DETAIL);
  EXPECT_FALSE(viewer->isUndrawable());
  EXPECT_EQ(messageLine(w), " ");

  // At rest it stays whole: a redraw (whose render may be the one that
  // records the caches, and be ended) keeps the whole picture on show and
  // finishes from the loop, never drawn lower. The clock runs at its
  // later rate from here (the traces below start afresh).
  fast.firstRenders = 0;
  for (int i = 0; i < 3; i++) {
    trace.seen.clear();
    viewer->render();
    ASSERT_TRUE(pumpUntilIdle());
    EXPECT_EQ(trace.seen.find('L'), std::string::npos) << trace.seen;
    ASSERT_GE(trace.seen.size(), 2u);
    EXPECT_EQ(trace.seen.substr(trace.seen.size() - 2), "F.") << trace.seen;
    EXPECT_EQ(viewer->getDetail(), RenderBudget::FULL_DETAIL);
  }
  fast.trace = nullptr;
}

namespace {

// The .wrl files of a directory, sorted, with their paths.
std::vector<std::string> worldsIn(const std::string &dir) {
  std::vector<std::string> files;
  if (DIR *d = opendir(dir.c_str())) {
    while (dirent *e = readdir(d)) {
      const std::string name = e->d_name;
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".wrl") == 0) files.push_back(dir + "/" + name);
    }
    closedir(d);
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

// Real worlds at rest: every world of the corpus is drawn whole once the
// window has nothing left to do. The tree's own test worlds (the scene
// seeds of the fuzz targets, some built to be refused, and the large lit
// world) are counted and listed.
TEST_F(RenderBudgets, RealWorldsRestWhole) {
  const std::vector<std::string> corpus = worldsIn(std::string(GLIMMORA_CORPUS_DIR) + "/vrml1");
  ASSERT_FALSE(corpus.empty());
  std::vector<std::string> ours;
  for (const char *dir : {"scene", "world", "render"})
    for (const std::string &f : worldsIn(std::string(GLIMMORA_SOURCE_DIR) + "/tests/fuzz/seeds/" + dir))
      ours.push_back(f);
  glimmora_test::TempDir tmp;
  const std::string lit = tmp.file("lit.wrl");
  ASSERT_TRUE(glimmora_test::writeFile(lit, glimmora_test::litWorldText()));
  ours.push_back(lit);

  int whole = 0, shown = 0;
  auto rest = [&](const std::string &path) {
    glimmora_test::loadIntoMainWindow(path);
    pumpUntilIdle();
    const bool isShown = w->getScene() != nullptr;
    const bool isWhole = isShown && viewer->getDetail() == RenderBudget::FULL_DETAIL && !viewer->isUndrawable();
    shown += isShown ? 1 : 0;
    whole += isWhole ? 1 : 0;
    printf("  %-5s %s\n", !isShown ? "-" : (isWhole ? "whole" : "lower"), path.c_str());
    return isWhole;
  };
  for (const std::string &path : corpus) EXPECT_TRUE(rest(path)) << path;
  for (const std::string &path : ours) rest(path);
  printf("  %d of %zu worlds shown, %d of them whole at rest\n", shown, corpus.size() + ours.size(), whole);
  glimmora_test::takeErrorBoxes();
}

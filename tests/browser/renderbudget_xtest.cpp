// The main window's renders under their time budget, with worlds whose
// renders compute for longer than it (a callback node that burns processor
// time, at full detail only or at every detail): a render past its budget
// is ended and not shown, and the world is drawn again at lower detail
// from the event loop, after the events that wait; a world that cannot be
// drawn even at the lowest detail shows its background, says so once on
// the message line and leaves the window at rest, whatever it changes
// itself or an expose asks, until the user has moved; the end of a motion
// and a new world try full detail again.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <X11/Xlib.h>
#include <time.h>

#include <string>

#include "../xt/XtTestSupport.h"
#include "BrowserViewers.h"
#include "DialogTestSupport.h"
#include "EventPump.h"
#include "MainWindowTestSupport.h"
#include "RenderBudget.h"
#include "SoBaseColor.h"
#include "SoCallback.h"
#include "SoComplexityElement.h"
#include "SoGLRenderAction.h"
#include "SoPath.h"
#include "SoSearchAction.h"
#include "SoXt.h"
#include "VrmlSeparator.h"
#include "VrmlViewer.h"
#include "WorldBudgets.h"

#include <Xm/Xm.h>

using glimmora_pump::pumpUntil;
using glimmora_pump::pumpUntilIdle;

namespace {

double threadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A world's costly part: every render that reaches it computes for 1.6
// budgets (at full detail only, or at every detail) and notes the detail
// it was drawn at ('F' full, 'L' lower) in `seen`; an event sent to the
// window during the first full render comes back as 'E'.
struct Burner {
  bool everyDetail = false;
  std::string seen;
  Window window = 0;
  Atom poke = 0;
  bool poked = false;
};

void burnCB(void *data, SoAction *action) {
  if (!action->isOfType(SoGLRenderAction::getClassTypeId())) return;
  Burner *b = static_cast<Burner *>(data);
  const bool full = SoComplexityElement::get(action->getState()) > 0.0f;
  b->seen += full ? 'F' : 'L';
  if (!full && !b->everyDetail) return;
  if (!b->poked && b->window != 0) {
    // Queued behind this render: the loop has it before anything idle.
    XEvent ev = {};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = b->window;
    ev.xclient.message_type = b->poke;
    ev.xclient.format = 32;
    XSendEvent(SoXt::getDisplay(), b->window, False, NoEventMask, &ev);
    XSync(SoXt::getDisplay(), False);
    b->poked = true;
  }
  const double until = threadSeconds() + 1.6 * WorldBudgets::kRenderSeconds;
  while (threadSeconds() < until) {
  }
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

std::string messageLine(VrmlViewer *w) {
  XmString s = nullptr;
  XtVaGetValues(w->getMessageWidget(), XmNlabelString, &s, nullptr);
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
  }
  void TearDown() override {
    xttest::xdotool({"mousemove", "5", "5"});
    w->loadScene(nullptr);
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

TEST_F(RenderBudgets, AWorldTooSlowAtFullDetailIsDrawnLowerFromTheLoopAfterWaitingEvents) {
  Burner burner;
  burner.window = win;
  burner.poke = XInternAtom(SoXt::getDisplay(), "GLIMMORA_TEST_POKE", False);
  XtAddEventHandler(viewer->getNormalWidget(), NoEventMask, True, pokeSeen, &burner);
  w->loadScene(burningWorld(&burner));
  ASSERT_TRUE(pumpUntilIdle());
  // The first of the new world's renders was ended; the event sent during
  // it was handled before the world was drawn again, at lower detail.
  EXPECT_EQ(burner.seen.substr(0, 3), "FEL") << burner.seen;
  EXPECT_EQ(viewer->getDetail(), RenderBudget::LOW_COMPLEXITY);
  EXPECT_EQ(middlePixel(win), 0x00ff00u) << "the square, drawn at lower detail";
  // The new world's first frames were accounted for: none is left, and GL
  // draws into the back buffer again.
  EXPECT_EQ(w->getRenderInFrontCountdown(), 0);
  GLint buffer = 0;
  glGetIntegerv(GL_DRAW_BUFFER, &buffer);
  EXPECT_EQ(buffer, GL_BACK);

  // A redraw draws at the detail reached, and so does a motion; its end
  // tries full detail again, and the world settles lower once more.
  burner.seen.clear();
  viewer->render();
  EXPECT_EQ(burner.seen, "L");
  burner.seen.clear();
  move();
  ASSERT_TRUE(pumpUntilIdle());
  ASSERT_GE(burner.seen.size(), 2u);
  EXPECT_EQ(burner.seen.find('F'), burner.seen.size() - 2) << burner.seen;
  EXPECT_EQ(burner.seen.back(), 'L') << burner.seen;
  EXPECT_EQ(viewer->getDetail(), RenderBudget::LOW_COMPLEXITY);
  XtRemoveEventHandler(viewer->getNormalWidget(), NoEventMask, True, pokeSeen, &burner);
}

TEST_F(RenderBudgets, AWorldTooSlowAtEveryDetailShowsItsBackgroundSaysSoOnceAndRests) {
  Burner burner;
  burner.everyDetail = true;
  VrmlSeparator *world = burningWorld(&burner);
  SoSearchAction search;
  search.setType(SoBaseColor::getClassTypeId());
  search.apply(world);
  ASSERT_NE(search.getPath(), nullptr);
  SoBaseColor *colour = static_cast<SoBaseColor *>(search.getPath()->getTail());
  w->loadScene(world);
  ASSERT_TRUE(pumpUntilIdle());
  // Full detail, then each lower one, each ended.
  EXPECT_EQ(burner.seen, "FLLL");
  EXPECT_TRUE(viewer->isUndrawable());
  EXPECT_EQ(middlePixel(win), 0x000000u) << "the background";
  const std::string said = messageLine(w);
  EXPECT_NE(said.find("takes too long to draw"), std::string::npos) << said;

  // At rest: an expose, or a change the world makes, shows the background
  // again without drawing the world.
  burner.seen.clear();
  XClearArea(SoXt::getDisplay(), win, 0, 0, 0, 0, True);
  colour->rgb.setValue(1, 0, 0);
  ASSERT_TRUE(pumpUntilIdle());
  EXPECT_EQ(burner.seen, "");
  EXPECT_EQ(middlePixel(win), 0x000000u);

  // The user's motion tries again; failing again, it is not said twice.
  w->setFetchingMessage(" other");
  move();
  ASSERT_TRUE(pumpUntilIdle());
  EXPECT_EQ(burner.seen, "FLLL");
  EXPECT_EQ(messageLine(w), " other");

  // A world that draws in time is drawn whole.
  w->loadScene(glimmora_test::squareWorld(SbColor(0, 1, 0)));
  ASSERT_TRUE(pumpUntilIdle());
  EXPECT_EQ(viewer->getDetail(), RenderBudget::FULL_DETAIL);
  EXPECT_FALSE(viewer->isUndrawable());
  EXPECT_EQ(middlePixel(win), 0x00ff00u);
}

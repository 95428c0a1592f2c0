// The GL drawing area and the GL widget on our GLX: visuals, colormaps,
// contexts, buffering modes, exposure and motion compression.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glx.h>
#include <Xm/Form.h>

#include <string>
#include <vector>

#include "SoDebugError.h"
#include "SoGLwMDrawingArea.h"
#include "SoXtGLWidget.h"
#include "XtTestSupport.h"

using namespace xttest;

namespace {

// The attribute list ends with None, and GLX_RGBA and GLX_DOUBLEBUFFER are flags that take no
// value after them. The result is null when no visual fits, so the caller checks it, and the
// caller releases it with XFree.
XVisualInfo *rgbVisual(Display *dpy, int screen = 0) {
  int attrs[] = {GLX_RGBA, GLX_DOUBLEBUFFER, None};
  return glXChooseVisual(dpy, screen, attrs);
}

// Shared by the tests that install countGinit, so each of them sets it to zero just before
// realizing its shell.
int ginitCalls = 0;
void countGinit(Widget, XtPointer, XtPointer call) {
  auto *cb = static_cast<SoGLwDrawingAreaCallbackStruct *>(call);
  if (cb->reason == SoGLwCR_GINIT) ginitCalls++;
}

}  // namespace

TEST(SoGLwMDrawingArea, SizeColormapsAndColormapWindows) {
  topLevel();
  Display *dpy = SoXt::getDisplay();
  Widget shell = makeShell("areas");
  Widget form = makeForm(shell, "form", 300, 300);
  XVisualInfo *vi = rgbVisual(dpy);
  ASSERT_NE(vi, nullptr);

  // A width and height of 0 ask for the area's own default, which the checks below expect to be
  // 100 by 100.
  Widget a = XtVaCreateManagedWidget("a", SoglwMDrawingAreaWidgetClass, form, SoGLwNvisualInfo, vi, XmNwidth, 0,
                                     XmNheight, 0, nullptr);
  // Added before the shell is realized, because the callback runs inside XtRealizeWidget: the
  // count is checked right after that call, with no events handled in between.
  XtAddCallback(a, SoGLwNginitCallback, countGinit, nullptr);
  Dimension w = 0, h = 0;
  XtVaGetValues(a, XmNwidth, &w, XmNheight, &h, nullptr);
  EXPECT_EQ(w, 100);
  EXPECT_EQ(h, 100);

  // A drawing area of screen 0's 24-bit visual has that depth.
  Cardinal depth = 0;
  XtVaGetValues(a, XmNdepth, &depth, nullptr);
  EXPECT_EQ(static_cast<int>(depth), vi->depth);

  ginitCalls = 0;
  XtRealizeWidget(shell);
  EXPECT_EQ(ginitCalls, 1);
  EXPECT_EQ(colormapWindows(shell), (std::vector<Window>{XtWindow(a), XtWindow(shell)}));

  // A second area of the visual, realized at once: same colormap, its
  // window first in the list.
  Widget b = XtVaCreateManagedWidget("b", SoglwMDrawingAreaWidgetClass, form, SoGLwNvisualInfo, vi, XmNwidth, 40,
                                     XmNheight, 30, XmNx, 120, nullptr);
  Colormap ca = None, cb = None;
  XtVaGetValues(a, XmNcolormap, &ca, nullptr);
  XtVaGetValues(b, XmNcolormap, &cb, nullptr);
  EXPECT_NE(ca, None);
  EXPECT_EQ(ca, cb);
  std::vector<Window> list = colormapWindows(shell);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], XtWindow(b));
  EXPECT_EQ(list[1], XtWindow(a));
  EXPECT_EQ(list[2], XtWindow(shell));

  // Destroying one removes only its own window.
  XtDestroyWidget(a);
  drain();
  list = colormapWindows(shell);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], XtWindow(b));
  EXPECT_EQ(list[1], XtWindow(shell));

  // The visual info was handed to both areas by pointer, so it is freed only after the shell and
  // its children have been destroyed.
  XtDestroyWidget(shell);
  XFree(vi);
}

// Without a visual the area still gets a plain X window when it is realized, but the GL init
// callback must not run.
TEST(SoGLwMDrawingArea, WithoutVisualInfoWarnsAndHasNoGLWindow) {
  topLevel();
  Widget shell = makeShell("novisual");
  Widget area = XtVaCreateManagedWidget("area", SoglwMDrawingAreaWidgetClass, shell, nullptr);
  XtAddCallback(area, SoGLwNginitCallback, countGinit, nullptr);
  ginitCalls = 0;
  XtRealizeWidget(shell);
  drain();
  EXPECT_EQ(ginitCalls, 0);
  EXPECT_NE(XtWindow(area), 0u);
  XtDestroyWidget(shell);
}

namespace {

// A GL widget that clears to a colour and counts what it is asked to do.
class ClearWidget : public SoXtGLWidget {
 public:
  // The base is told not to build (the last FALSE), and the widget is built in the body instead.
  // During the base constructor, virtual calls would not reach the overrides below, and the
  // counters and colours would not be set yet. The size goes first so that the build can use it.
  ClearWidget(Widget parent, int modes, float r, float g, float b)
      : SoXtGLWidget(parent, "clear", parent != nullptr, modes, FALSE), red(r), green(g), blue(b) {
    setGlxSize(SbVec2s(64, 48));
    setBaseWidget(buildWidget(getParentWidget()));
  }
  int redraws = 0, inits = 0, sizeChanges = 0;
  std::vector<std::pair<int, int>> motions;
  std::vector<Widget> changes;
  float red, green, blue;

  void listen() {
    // Only the drawing area that is current at the time of the call gets the handler. The object
    // goes along as client data, through which the static handler can reach processEvent.
    XtAddEventHandler(getNormalWidget(), PointerMotionMask | ButtonPressMask, False, SoXtGLWidget::eventHandler, this);
  }
  void makeCurrent() { glXMakeCurrent(XtDisplay(getNormalWidget()), getNormalWindow(), getNormalContext()); }

 protected:
  // The context is made current on each redraw, since another widget may have been drawn last. A
  // double-buffered widget shows its picture by the swap; a single-buffered one has nothing to
  // swap, so the commands are flushed instead.
  void redraw() override {
    redraws++;
    makeCurrent();
    glClearColor(red, green, blue, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (isDoubleBuffer())
      glXSwapBuffers(XtDisplay(getNormalWidget()), getNormalWindow());
    else
      glFlush();
  }
  void initGraphic() override { inits++; }
  void sizeChanged(const SbVec2s &) override { sizeChanges++; }
  void widgetChanged(Widget w) override { changes.push_back(w); }
  void processEvent(XAnyEvent *e) override {
    if (e->type == MotionNotify) {
      XMotionEvent *m = reinterpret_cast<XMotionEvent *>(e);
      motions.push_back({m->x, m->y});
    }
  }
};

// The event is taken by value, so setting the window here leaves the caller's copy free for reuse.
// It travels through the server, which is why callers use XSync before they drain the queue.
void sendToWindow(Display *dpy, Window w, XEvent ev, long mask) {
  ev.xany.window = w;
  XSendEvent(dpy, w, False, mask, &ev);
}

}  // namespace

TEST(SoXtGLWidget, AttributeListFollowsTheModes) {
  topLevel();
  // The first two entries are fixed places for double buffering and stereo, and GLX_USE_GL fills a
  // place whose mode is off. For stereo with a depth buffer, the first place is therefore
  // GLX_USE_GL, the second GLX_STEREO, and then come GLX_DEPTH_SIZE, 1 and the closing 0.
  struct Case {
    int modes;
    std::vector<int> list;
  } cases[] = {
      {15,
       {GLX_DOUBLEBUFFER, GLX_USE_GL, GLX_RGBA, GLX_RED_SIZE, 1, GLX_GREEN_SIZE, 1, GLX_BLUE_SIZE, 1, GLX_DEPTH_SIZE, 1,
        0}},
      {SO_GLX_RGB, {GLX_USE_GL, GLX_USE_GL, GLX_RGBA, GLX_RED_SIZE, 1, GLX_GREEN_SIZE, 1, GLX_BLUE_SIZE, 1, 0}},
      {SO_GLX_STEREO | SO_GLX_ZBUFFER, {GLX_USE_GL, GLX_STEREO, GLX_DEPTH_SIZE, 1, 0}},
  };
  // The list is checked on widgets that are not built (no visual needed).
  class Unbuilt : public SoXtGLWidget {
   public:
    explicit Unbuilt(int modes) : SoXtGLWidget(nullptr, "unbuilt", TRUE, modes, FALSE) {}
    void redraw() override {}
  };
  for (const Case &c : cases) {
    Unbuilt u(c.modes);
    std::vector<int> got;
    // The entry is stored before the test for 0, so the terminator is compared too.
    for (const int *p = u.getAttributeList();; p++) {
      got.push_back(*p);
      if (*p == 0) break;
    }
    EXPECT_EQ(got, c.list) << c.modes;
  }
}

TEST(SoXtGLWidget, DrawsAndSwitchesToFrontBufferAndBack) {
  topLevel();
  ClearWidget w(nullptr, SO_GLX_RGB | SO_GLX_DOUBLE | SO_GLX_ZBUFFER, 1, 0, 0);
  w.show();
  ASSERT_TRUE(runUntil([&] { return w.redraws > 0; }));
  Display *dpy = SoXt::getDisplay();
  Window first = w.getNormalWindow();
  EXPECT_EQ(w.inits, 1);
  EXPECT_EQ(w.sizeChanges, 1);  // before the first redraw
  EXPECT_EQ(pixel(dpy, first, 32, 24), (std::vector<int>{255, 0, 0}));
  SbVec2s size = SoXt::getWidgetSize(w.getNormalWidget());
  EXPECT_EQ(size[0], 64);
  EXPECT_EQ(size[1], 48);

  // Single buffering: a drawing area of its own on a double-buffered
  // visual, drawn through the front buffer without a swap.
  w.setDoubleBuffer(FALSE);
  EXPECT_FALSE(w.isDoubleBuffer());
  // Changed before the new area has handled any events, so yellow (255, 255, 0) can only come from
  // a redraw made after the switch, not from the earlier red one.
  w.green = 1;
  ASSERT_TRUE(runUntil([&] { return XtIsRealized(w.getNormalWidget()) && w.getNormalContext() != nullptr; }));
  Window single = w.getNormalWindow();
  EXPECT_NE(single, first);
  // The result is not checked here, because the next line reports the colour actually found when
  // the wait runs out.
  runUntil([&] { return pixel(dpy, single, 32, 24) == std::vector<int>{255, 255, 0}; }, 2000);
  EXPECT_EQ(pixel(dpy, single, 32, 24), (std::vector<int>{255, 255, 0}));

  // Back to double buffering: the first drawing area again.
  w.setDoubleBuffer(TRUE);
  EXPECT_EQ(w.getNormalWindow(), first);
  ASSERT_FALSE(w.changes.empty());
  EXPECT_EQ(w.changes.back(), w.getNormalWidget());
}

// A window far larger than any the GL can keep buffers for keeps a
// drawing area the GL can allocate in its corner, and draws in it.
TEST(SoXtGLWidget, AHugeWindowKeepsADrawingAreaTheGLCanAllocate) {
  // The rows fit a limit of 8192 a side and 4096 x 4096 pixels in all. 32767 x 4096 first becomes
  // 8192 x 4096, twice too many pixels; dividing both sides by the square root of 2 gives 5792 x
  // 2896, rounded down.
  struct Case {
    int width, height, cappedWidth, cappedHeight;
  } cases[] = {
      {800, 600, 800, 600},       {8192, 2048, 8192, 2048}, {16000, 100, 8192, 100},
      {16000, 16000, 4096, 4096}, {8192, 8192, 4096, 4096}, {32767, 4096, 5792, 2896},
  };
  for (const Case &c : cases)
    EXPECT_EQ(SoXtGLWidget::capGlxSize(c.width, c.height), SbVec2s(short(c.cappedWidth), short(c.cappedHeight)))
        << c.width << " x " << c.height;

  topLevel();
  ClearWidget w(nullptr, SO_GLX_RGB | SO_GLX_DOUBLE | SO_GLX_ZBUFFER, 0, 0, 1);
  w.show();
  ASSERT_TRUE(runUntil([&] { return w.redraws > 0; }));
  Display *dpy = SoXt::getDisplay();
  const int before = w.redraws;
  // The shell (and the manager in it) grows to 16000 x 16000.
  SoXt::setWidgetSize(XtParent(w.getBaseWidget()), SbVec2s(16000, 16000));
  // Both conditions are needed: the capped size alone could be seen before the redraw whose pixel
  // is read below.
  ASSERT_TRUE(
      runUntil([&] { return SoXt::getWidgetSize(w.getNormalWidget()) == SbVec2s(4096, 4096) && w.redraws > before; }));
  EXPECT_EQ(SoXt::getWidgetSize(w.getBaseWidget()), SbVec2s(16000, 16000));
  EXPECT_EQ(w.getGlxSize(), SbVec2s(4096, 4096));
  EXPECT_EQ(pixel(dpy, w.getNormalWindow(), 32, 24), (std::vector<int>{0, 0, 255}));
}

// Stereo is refused when no visual has GLX_STEREO, whatever visual the
// choice finds for the rest of the list.
TEST(SoXtGLWidget, StereoWithoutAStereoVisualIsRefusedAndStaysOff) {
  topLevel();
  Display *dpy = SoXt::getDisplay();
  bool anyStereo = false;
  XVisualInfo tmpl;
  // Only the screen is filled in, because VisualScreenMask makes it the only field that is
  // compared.
  tmpl.screen = DefaultScreen(dpy);
  int count = 0;
  XVisualInfo *all = XGetVisualInfo(dpy, VisualScreenMask, &tmpl, &count);
  for (int i = 0; i < count; i++) {
    int stereo = 0;
    // glXGetConfig returns 0 on success, and the value counts only then.
    if (glXGetConfig(dpy, &all[i], GLX_STEREO, &stereo) == 0 && stereo) anyStereo = true;
  }
  if (all != nullptr) XFree(all);
  if (anyStereo) GTEST_SKIP() << "this server has a stereo visual";

  ClearWidget w(nullptr, SO_GLX_RGB | SO_GLX_DOUBLE | SO_GLX_ZBUFFER, 0, 0, 1);
  w.show();
  ASSERT_TRUE(runUntil([&] { return w.redraws > 0; }));
  Window before = w.getNormalWindow();
  // Static so that the lambda can reach it without a capture, as a lambda with a capture does not
  // convert to a plain function pointer. It outlives the test body, hence the clear.
  static std::vector<std::string> posted;
  posted.clear();
  SoErrorHandlerCallback *oldCB = SoDebugError::getHandlerCallback();
  void *oldData = SoDebugError::getHandlerData();
  SoDebugError::setHandlerCallback([](const SoError *e, void *) { posted.push_back(e->getDebugString().getString()); },
                                   nullptr);
  w.setStereoBuffer(TRUE);
  // Put back before the checks, since a failing ASSERT returns from the test at once.
  SoDebugError::setHandlerCallback(oldCB, oldData);
  EXPECT_FALSE(w.isStereoBuffer());
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_NE(posted[0].find("could not create visual"), std::string::npos) << posted[0];
  EXPECT_EQ(w.getAttributeList()[1], GLX_USE_GL) << "the list is put back";
  EXPECT_EQ(w.getNormalWindow(), before) << "the drawing area is kept";
}

TEST(SoXtGLWidget, ContextsOfOneDisplayShareDisplayLists) {
  topLevel();
  ClearWidget a(nullptr, SO_GLX_RGB | SO_GLX_DOUBLE, 0, 0, 1);
  ClearWidget b(nullptr, SO_GLX_RGB | SO_GLX_DOUBLE, 0, 1, 0);
  a.show();
  b.show();
  ASSERT_TRUE(runUntil([&] { return a.getNormalContext() != nullptr && b.getNormalContext() != nullptr; }));
  EXPECT_NE(a.getNormalContext(), b.getNormalContext());
  a.makeCurrent();
  GLuint list = glGenLists(1);
  glNewList(list, GL_COMPILE);
  glEnd();
  glEndList();
  // The list was made with a's context current; asking with b's finds it only if the two contexts
  // share lists.
  b.makeCurrent();
  EXPECT_TRUE(glIsList(list));
}

TEST(SoXtGLWidget, QueuedExposuresGiveOneRedraw) {
  topLevel();
  ClearWidget w(nullptr, SO_GLX_RGB | SO_GLX_DOUBLE, 0, 0, 0);
  w.show();
  ASSERT_TRUE(runUntil([&] { return w.redraws > 0; }));
  // Lets redraws left over from showing the widget finish, so that they are not counted below.
  runUntilIdle();
  int before = w.redraws;
  Display *dpy = SoXt::getDisplay();
  XEvent ev;
  // Zeroing leaves the expose count at 0, so each of the five events claims to be the last of its
  // series. One redraw can then come only from merging what is queued.
  memset(&ev, 0, sizeof(ev));
  ev.type = Expose;
  ev.xexpose.width = 10;
  ev.xexpose.height = 10;
  for (int i = 0; i < 5; i++) sendToWindow(dpy, w.getNormalWindow(), ev, ExposureMask);
  XSync(dpy, False);
  drain();
  EXPECT_EQ(w.redraws, before + 1);
}

TEST(SoXtGLWidget, QueuedMotionArrivesOnceAtTheLastPosition) {
  topLevel();
  ClearWidget w(nullptr, SO_GLX_RGB | SO_GLX_DOUBLE, 0, 0, 0);
  ClearWidget other(nullptr, SO_GLX_RGB | SO_GLX_DOUBLE, 0, 0, 0);
  w.show();
  other.show();
  ASSERT_TRUE(runUntil([&] { return w.redraws > 0 && other.redraws > 0; }));
  w.listen();
  other.listen();
  drain();
  Display *dpy = SoXt::getDisplay();
  XEvent ev;
  memset(&ev, 0, sizeof(ev));
  ev.type = MotionNotify;
  // The positions run from (0, 0) to (29, 58), and only the last one may arrive.
  for (int i = 0; i < 30; i++) {
    ev.xmotion.x = i;
    ev.xmotion.y = 2 * i;
    sendToWindow(dpy, w.getNormalWindow(), ev, PointerMotionMask);
  }
  XSync(dpy, False);
  drain();
  EXPECT_EQ(w.motions, (std::vector<std::pair<int, int>>{{29, 58}}));

  // Motion of another window in between is neither taken nor lost.
  w.motions.clear();
  // The two windows' events alternate in the queue. The last round sends (2, 2) to w and (102, 2)
  // to other, whose y is left over from the first send. Only the final position is checked, not
  // how many arrive before it.
  for (int i = 0; i < 3; i++) {
    ev.xmotion.x = i;
    ev.xmotion.y = i;
    sendToWindow(dpy, w.getNormalWindow(), ev, PointerMotionMask);
    ev.xmotion.x = 100 + i;
    sendToWindow(dpy, other.getNormalWindow(), ev, PointerMotionMask);
  }
  XSync(dpy, False);
  drain();
  ASSERT_FALSE(w.motions.empty());
  EXPECT_EQ(w.motions.back(), std::make_pair(2, 2));
  ASSERT_FALSE(other.motions.empty());
  EXPECT_EQ(other.motions.back(), std::make_pair(102, 2));
}

// Indexes outside the range are clamped: -3 gives the same pixel as -1, and 12 the same as 7.
TEST(SoXtGLWidget, OverlayPixels) {
  EXPECT_EQ(getOverlayPixelKRV(0), 0u);
  EXPECT_EQ(getOverlayPixelKRV(-3), getOverlayPixelKRV(-1));
  EXPECT_EQ(getOverlayPixelKRV(12), getOverlayPixelKRV(7));
}

// The input devices on a GL drawing area, driven through xdotool.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <X11/keysym.h>

#include "SoKeyboardEvent.h"
#include "SoLocation2Event.h"
#include "SoMouseButtonEvent.h"
#include "SoXtGLWidget.h"
#include "SoXtInputFocus.h"
#include "SoXtKeyboard.h"
#include "SoXtMouse.h"
#include "XtTestSupport.h"

using namespace xttest;

namespace {

// A GL widget whose devices' events are recorded.
class InputWidget : public SoXtGLWidget {
 public:
  InputWidget() : SoXtGLWidget(nullptr, "input", TRUE, SO_GLX_RGB | SO_GLX_DOUBLE, FALSE) {
    // The size is set before buildWidget runs, and install hands the same size to the devices. The
    // tests' expected y values count on the height of 400.
    setGlxSize(SbVec2s(400, 400));
    setBaseWidget(buildWidget(getParentWidget()));
  }
  ~InputWidget() override {
    // The handlers were added with this widget as their data, so they are taken off before it
    // goes. The devices must still exist here, which the member order in Area ensures.
    for (SoXtDevice *d : devices) d->disable(getNormalWidget(), SoXtGLWidget::eventHandler, this);
  }
  void install(SoXtDevice *d) {
    // A device needs the window height to turn X's top-down y into a bottom-up one.
    d->setWindowSize(getGlxSize());
    d->enable(getNormalWidget(), SoXtGLWidget::eventHandler, this, getNormalWindow());
    devices.push_back(d);
  }
  std::vector<Seen> seen;
  int crossings = 0;

 protected:
  void redraw() override {
    glXMakeCurrent(XtDisplay(getNormalWidget()), getNormalWindow(), getNormalContext());
    glClear(GL_COLOR_BUFFER_BIT);
    glXSwapBuffers(XtDisplay(getNormalWidget()), getNormalWindow());
    // Tells Area's constructor that the widget has a window and has drawn once.
    redrawn = true;
  }
  // Offers the event to the devices in the order they were installed and stops at the first that
  // translates it, so one X event adds at most one entry to seen.
  void processEvent(XAnyEvent *e) override {
    if (e->type == EnterNotify || e->type == LeaveNotify) crossings++;
    for (SoXtDevice *d : devices) {
      const SoEvent *ev = d->translateEvent(e);
      if (ev == nullptr) continue;
      seen.push_back(describe(ev));
      break;
    }
  }

 public:
  bool redrawn = false;
  std::vector<SoXtDevice *> devices;
};

struct Area {
  // Members are built in this order and destroyed in reverse: the toolkit is started before the
  // widget is made, and the widget's destructor can still disable the devices.
  bool started = topLevel() != nullptr;  // before the widget
  SoXtMouse mouse;                       // the devices outlive it
  SoXtKeyboard keyboard;
  SoXtInputFocus focus;
  InputWidget w;
  int rootX = 0, rootY = 0;
  Area() {
    w.show();
    // install and XTranslateCoordinates both need the widget's window, so the first redraw is
    // awaited.
    runUntil([&] { return w.redrawn; });
    w.install(&mouse);
    w.install(&keyboard);
    w.install(&focus);
    Display *dpy = SoXt::getDisplay();
    Window child;
    // xdotool moves the pointer in root coordinates; moveTo adds this origin to positions inside
    // the window.
    XTranslateCoordinates(dpy, w.getNormalWindow(), DefaultRootWindow(dpy), 0, 0, &rootX, &rootY, &child);
    drain();
  }
  void moveTo(int x, int y) { xdotool({"mousemove", std::to_string(rootX + x), std::to_string(rootY + y)}); }
};

}  // namespace

TEST(SoXtDevices, ButtonAtTheTopLeftPixelIsAtTheBottomUpTop) {
  Area a;
  a.moveTo(0, 0);
  // The pointer move may have left entries of its own, so only the click is recorded from here.
  a.w.seen.clear();
  xdotool({"click", "1"});
  std::vector<Seen> buttons = ofKind(a.w.seen, 'b');
  expectTopLeftClick(buttons);

  // Buttons 2 and 3 by number, button 4 as ANY.
  struct Case {
    const char *button;
    int which;
  } cases[] = {{"2", SoMouseButtonEvent::BUTTON2}, {"3", SoMouseButtonEvent::BUTTON3}, {"4", SoMouseButtonEvent::ANY}};
  for (const Case &c : cases) {
    a.w.seen.clear();
    xdotool({"mousedown", c.button});
    xdotool({"mouseup", c.button});
    ASSERT_FALSE(a.w.seen.empty()) << c.button;
    EXPECT_EQ(a.w.seen[0].kind, 'b');
    EXPECT_EQ(a.w.seen[0].which, c.which) << c.button;
  }

  // Motion gives locations, bottom-up.
  a.w.seen.clear();
  a.moveTo(10, 20);
  ASSERT_FALSE(a.w.seen.empty());
  EXPECT_EQ(a.w.seen.back().kind, 'l');
  EXPECT_EQ(a.w.seen.back().x, 10);
  // 400 - 1 - 20 = 379.
  EXPECT_EQ(a.w.seen.back().y, 379);
}

TEST(SoXtDevices, ShiftKeyTurnsItsOwnFlag) {
  Area a;
  a.moveTo(200, 200);
  XSetInputFocus(SoXt::getDisplay(), a.w.getNormalWindow(), RevertToParent, CurrentTime);
  drain();
  a.w.seen.clear();
  xdotool({"keydown", "Shift_L"});
  xdotool({"keyup", "Shift_L"});
  std::vector<Seen> keys;
  for (const Seen &s : a.w.seen)
    if (s.kind == 'k') keys.push_back(s);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].which, XK_Shift_L);
  EXPECT_EQ(keys[0].state, SoButtonEvent::DOWN);
  // X reports the modifiers as they were before the event, so the raw state lacks Shift on its
  // press and has it on its release. The expected flags are the reverse.
  EXPECT_TRUE(keys[0].shift);
  EXPECT_EQ(keys[1].state, SoButtonEvent::UP);
  EXPECT_FALSE(keys[1].shift);

  // A letter with Shift held is shifted, and keyed by its keysym.
  a.w.seen.clear();
  xdotool({"keydown", "Shift_L"});
  xdotool({"key", "a"});
  xdotool({"keyup", "Shift_L"});
  keys.clear();
  for (const Seen &s : a.w.seen)
    if (s.kind == 'k' && s.which == XK_a) keys.push_back(s);
  // The filter drops Shift's own events, leaving the press and release of the letter, still keyed
  // as lowercase a.
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_TRUE(keys[0].shift);
}

TEST(SoXtDevices, DevicesTranslateOnlyTheirKind) {
  SoXtMouse mouse;
  SoXtKeyboard keyboard;
  SoXtInputFocus focus;
  XEvent ev;
  // The events are filled in by hand, so the devices need no window or enable here.
  memset(&ev, 0, sizeof(ev));
  ev.type = KeyPress;
  EXPECT_EQ(mouse.translateEvent(&ev.xany), nullptr);
  EXPECT_EQ(focus.translateEvent(&ev.xany), nullptr);
  ev.type = ButtonPress;
  EXPECT_EQ(keyboard.translateEvent(&ev.xany), nullptr);
  ev.type = EnterNotify;
  EXPECT_EQ(mouse.translateEvent(&ev.xany), nullptr);
  EXPECT_EQ(keyboard.translateEvent(&ev.xany), nullptr);

  // Time, position and modifiers of a button event.
  ev.type = ButtonPress;
  ev.xbutton.button = Button3;
  ev.xbutton.x = 5;
  ev.xbutton.y = 7;
  ev.xbutton.time = 12345;
  ev.xbutton.state = ControlMask | Mod1Mask;
  mouse.setWindowSize(SbVec2s(100, 50));
  const SoEvent *e = mouse.translateEvent(&ev.xany);
  ASSERT_NE(e, nullptr);
  // With a height of 50, y is 50 - 1 - 7 = 42.
  EXPECT_EQ(e->getPosition(), SbVec2s(5, 42));
  EXPECT_EQ(e->getTime().getMsecValue(), 12345u);
  EXPECT_FALSE(e->wasShiftDown());
  EXPECT_TRUE(e->wasCtrlDown());
  EXPECT_TRUE(e->wasAltDown());
}

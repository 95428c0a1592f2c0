// The render area: a scene drawn through its scene manager, background from
// the resource database, redraws on change and exposure, input through the
// devices to the scene's event callbacks, colour maps.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xresource.h>
#include <X11/keysym.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "AbortAt.h"
#include "SbColor.h"
#include "SoBaseColor.h"
#include "SoCube.h"
#include "SoGLRenderAction.h"
#include "SoDB.h"
#include "SoEventCallback.h"
#include "SoGLwMDrawingArea.h"
#include "SoInput.h"
#include "SoKeyboardEvent.h"
#include "SoLocation2Event.h"
#include "SoMouseButtonEvent.h"
#include "SoSceneManager.h"
#include "SoPath.h"
#include "SoSearchAction.h"
#include "SoSelection.h"
#include "SoSeparator.h"
#include "SoXtMouse.h"
#include "SoXtRenderArea.h"
#include "SoXtResource.h"
#include "XtTestSupport.h"

using namespace xttest;

namespace {

// A render area that counts its redraws.
class CountingArea : public SoXtRenderArea {
 public:
  explicit CountingArea(Widget parent = nullptr, SbBool mouse = TRUE, SbBool keyboard = TRUE)
      : SoXtRenderArea(parent, "counting", parent != nullptr, mouse, keyboard) {}
  int redraws = 0;
  Widget manager() const { return getWidget(); }
  using SoXtRenderArea::processEvent;

 protected:
  // Counts at the point where drawing really happens, so redraw requests merged before this call
  // show up as one.
  void actualRedraw() override {
    redraws++;
    SoXtRenderArea::actualRedraw();
  }
};

// data is the vector given to recordingScene. The event is not marked as handled, so recording
// does not keep it from the rest of the scene.
void recordEvent(void *data, SoEventCallback *cb) {
  static_cast<std::vector<Seen> *>(data)->push_back(describe(cb->getEvent()));
}

// A scene whose event callback records every event into seen.
SoSeparator *recordingScene(std::vector<Seen> *seen) {
  // SoEvent is the base type of the events, so registering for it catches buttons, keys and motion
  // alike. The root is returned without a reference; the caller hands it to a render area, and
  // seen must stay alive while events can arrive.
  SoSeparator *root = new SoSeparator;
  SoEventCallback *ecb = new SoEventCallback;
  ecb->addEventCallback(SoEvent::getClassTypeId(), recordEvent, seen);
  root->addChild(ecb);
  return root;
}

// A shown render area whose scene records every event it gets.
struct ListeningArea {
  // Members are initialised in the order of declaration, so this one has to stay ahead of area: it
  // starts the toolkit that the render area's constructor needs.
  bool started = topLevel() != nullptr;
  CountingArea area;
  std::vector<Seen> seen;
  int rootX = 0, rootY = 0;
  ListeningArea() {
    area.setSceneGraph(recordingScene(&seen));
    area.show();
    // The window exists for certain only after a redraw, and the translation below needs it.
    runUntil([&] { return area.redraws > 0; });
    Display *dpy = SoXt::getDisplay();
    Window child;
    // xdotool moves the pointer in root coordinates, so the window's origin is kept for moveTo.
    // With the origin at (100, 50), moveTo(5, 10) points at (105, 60).
    XTranslateCoordinates(dpy, area.getNormalWindow(), DefaultRootWindow(dpy), 0, 0, &rootX, &rootY, &child);
    drain();
  }
  void moveTo(int x, int y) { xdotool({"mousemove", std::to_string(rootX + x), std::to_string(rootY + y)}); }
  std::vector<Seen> of(char kind) const { return ofKind(seen, kind); }
};

// What a call writes on standard output and standard error, captured
// through a temporary file.
template <class F>
std::string captureConsole(F f) {
  fflush(stdout);
  fflush(stderr);
  char name[] = "/tmp/xt-console-XXXXXX";
  int fd = mkstemp(name);
  // f is not run in this case. The text returned makes a comparison with the expected output fail
  // and shows the reason.
  if (fd < 0) return "<no temporary file>";
  int savedOut = dup(1), savedErr = dup(2);
  // Both streams go to one open file with one offset, so neither overwrites what the other wrote.
  dup2(fd, 1);
  dup2(fd, 2);
  f();
  fflush(stdout);
  fflush(stderr);
  dup2(savedOut, 1);
  dup2(savedErr, 2);
  close(savedOut);
  close(savedErr);
  std::string text;
  // The writes moved the offset that fd shares with descriptors 1 and 2, so reading has to start
  // over from the beginning.
  lseek(fd, 0, SEEK_SET);
  char buf[512];
  ssize_t got;
  while ((got = read(fd, buf, sizeof(buf))) > 0) text.append(buf, static_cast<size_t>(got));
  close(fd);
  unlink(name);
  return text;
}

}  // namespace

// A screen without overlay planes (every screen here) gives a render area
// no overlay and nothing on the console; GLX itself still reports the
// request as an error to a caller that makes it anyway.
TEST(SoXtRenderArea, ScreenWithoutOverlayPlanesStartsQuietly) {
  topLevel();
  Display *dpy = SoXt::getDisplay();
  SoXtRenderArea *area = nullptr;
  bool shown = false;
  // Construction, showing and the first events all run inside the capture, since a message could
  // come from any of these steps.
  std::string printed = captureConsole([&] {
    area = new SoXtRenderArea(nullptr, "quietOverlay", FALSE);
    area->setSceneGraph(readScene("#VRML V1.0 ascii\nSeparator { Cube {} }"));
    area->show();
    shown = runUntil([&] { return area->isVisible() && area->getNormalContext() != nullptr; });
    drain();
  });
  ASSERT_TRUE(shown);
  EXPECT_EQ(printed, "");
  EXPECT_EQ(area->getOverlayContext(), nullptr);

  XVisualInfo *vi = nullptr;
  XtVaGetValues(area->getNormalWidget(), SoGLwNvisualInfo, &vi, nullptr);
  ASSERT_NE(vi, nullptr);
  GLXContext direct = nullptr;
  // Makes the overlay request directly with the render area's own visual. The message it prints
  // shows that the capture works and that the silence above comes from not asking.
  std::string asked = captureConsole([&] { direct = glXCreateOverlayKRV(dpy, vi, nullptr, True); });
  EXPECT_EQ(direct, nullptr);
  EXPECT_EQ(asked, "KRV OpenGL GLX error: BadMatch\n");
  delete area;
}

TEST(SoXtRenderArea, DrawsTheSceneOnTheResourceBackgroundAndRedrawsOnChange) {
  topLevel();
  // Has to be in the database before the render area is constructed: the colour is checked
  // straight after construction, before anything is shown.
  putResource("*SoXtRenderArea*backgroundColor: #0000ff");
  setenv("TSR_LIGHT_HACK", "1", 1);
  {
    SoXtRenderArea area(nullptr, "cube");
    EXPECT_EQ(area.getBackgroundColor(), SbColor(0, 0, 1));
    SoSeparator *root = readScene(
        "#VRML V1.0 ascii\n"
        "Separator { OrthographicCamera { height 4 position 0 0 5 } BaseColor { rgb 1 0 0 } Cube {} }");
    ASSERT_NE(root, nullptr);
    area.setSceneGraph(root);
    area.show();
    Display *dpy = SoXt::getDisplay();
    // The camera shows 4 units over 400 pixels, so 100 pixels to a unit. The default cube is 2
    // units wide and covers pixels 100 to 300: (200, 200) lies on it and (10, 10) on the
    // background.
    bool red = runUntil([&] { return pixel(dpy, area.getNormalWindow(), 200, 200) == std::vector<int>{255, 0, 0}; });
    std::vector<int> centre = pixel(dpy, area.getNormalWindow(), 200, 200);
    ASSERT_TRUE(red) << centre[0] << " " << centre[1] << " " << centre[2];
    EXPECT_EQ(pixel(dpy, area.getNormalWindow(), 10, 10), (std::vector<int>{0, 0, 255}));
    SbVec2s size = SoXt::getWidgetSize(area.getNormalWidget());
    EXPECT_EQ(size[0], 400);
    EXPECT_EQ(size[1], 400);

    // A change below the scene redraws through the scene manager's sensor.
    SoBaseColor *color = nullptr;
    // Searches the root's children and one level below, so the colour is found whether readScene
    // returns the file's separator or a node that holds it.
    for (int i = 0; i < root->getNumChildren() && color == nullptr; i++) {
      SoNode *n = root->getChild(i);
      if (n->isOfType(SoBaseColor::getClassTypeId())) color = static_cast<SoBaseColor *>(n);
      if (n->isOfType(SoSeparator::getClassTypeId())) {
        SoSeparator *s = static_cast<SoSeparator *>(n);
        for (int j = 0; j < s->getNumChildren(); j++)
          if (s->getChild(j)->isOfType(SoBaseColor::getClassTypeId()))
            color = static_cast<SoBaseColor *>(s->getChild(j));
      }
    }
    ASSERT_NE(color, nullptr);
    // Nothing here calls render(), so the green pixel can come only from a redraw that the change
    // itself set off.
    color->rgb.setValue(0, 1, 0);
    EXPECT_TRUE(runUntil(
        [&] {
          return pixel(dpy, area.getNormalWindow(), 200, 200) == std::vector<int>{0, 255, 0};
        },
        500));

    // Hidden, changes draw nothing; shown again, the scene is current.
    area.hide();
    drain();
    // Hiding deactivates the scene manager. Switching automatic redraw off and on must not
    // activate it again while the area is hidden; only show() does.
    EXPECT_FALSE(area.getSceneManager()->isActive());
    area.setAutoRedraw(FALSE);
    area.setAutoRedraw(TRUE);
    EXPECT_FALSE(area.getSceneManager()->isActive());
    area.show();
    EXPECT_TRUE(runUntil([&] { return area.getSceneManager()->isActive() != 0; }));
  }
  // The environment and the resource database belong to the whole process, so both are put back
  // for later tests, after the block has destroyed the render area.
  unsetenv("TSR_LIGHT_HACK");
  putResource("*SoXtRenderArea*backgroundColor: #000000");
}

// A render that its abort callback ends is no whole picture: the window
// keeps the one before; the next render that ends normally is shown.
TEST(SoXtRenderArea, ARenderEndedByItsAbortCallbackIsNotShown) {
  topLevel();
  SoXtRenderArea area(nullptr, "aborted");
  // BASE_COLOR turns lighting off, so the cube's pixels are exactly the colour of the node and can
  // be compared for equality.
  SoSeparator *root = readScene(
      "#VRML V1.0 ascii\nSeparator { OrthographicCamera { height 4 position 0 0 5 }"
      " LightModel { model BASE_COLOR } BaseColor { rgb 1 0 0 } Cube {} }");
  ASSERT_NE(root, nullptr);
  area.setSceneGraph(root);
  area.show();
  Display *dpy = SoXt::getDisplay();
  const std::vector<int> red{255, 0, 0}, green{0, 255, 0};
  ASSERT_TRUE(runUntil([&] { return pixel(dpy, area.getNormalWindow(), 200, 200) == red; }));

  // Ended at the cube: the green cube never reaches the window.
  auto find = [root](SoType type) {
    // The path belongs to the search action and is read before that goes out of scope. The node at
    // its tail stays alive because the scene holds it.
    SoSearchAction search;
    search.setType(type);
    search.apply(root);
    return search.getPath() != nullptr ? search.getPath()->getTail() : nullptr;
  };
  SoNode *cube = find(SoCube::getClassTypeId());
  SoBaseColor *colour = static_cast<SoBaseColor *>(find(SoBaseColor::getClassTypeId()));
  ASSERT_NE(cube, nullptr);
  ASSERT_NE(colour, nullptr);
  // The colour node comes before the cube in the scene, so the render takes in the green and is
  // then ended before drawing with it.
  AbortAt abort{area.getGLRenderAction(), cube};
  abort.install();
  colour->rgb.setValue(0, 1, 0);
  // Red in the window proves nothing until a render has reached the abort callback. Waiting for
  // idle as well gives a wrong buffer swap time to show.
  ASSERT_TRUE(runUntil([&] { return abort.asked > 0; }));
  ASSERT_TRUE(runUntilIdle());
  EXPECT_EQ(pixel(dpy, area.getNormalWindow(), 200, 200), red);

  area.getGLRenderAction()->setAbortCallback(nullptr, nullptr);
  // No node changes after the callback is removed, so the render is asked for directly.
  area.render();
  EXPECT_TRUE(runUntil([&] { return pixel(dpy, area.getNormalWindow(), 200, 200) == green; }));
}

TEST(SoXtRenderArea, FrontBufferWithoutSwapAndSharedDisplayLists) {
  topLevel();
  CountingArea a;
  a.setSceneGraph(new SoSeparator);
  a.show();
  ASSERT_TRUE(runUntil([&] { return a.redraws > 0; }));
  Display *dpy = SoXt::getDisplay();
  // Kept to tell the windows apart: single buffering brings a different one, and going back to
  // double buffering must return this one, not a third.
  Window first = a.getNormalWindow();

  a.setDoubleBuffer(FALSE);
  drain();
  ASSERT_TRUE(runUntil([&] { return a.getNormalWindow() != 0 && a.getNormalWindow() != first; }));
  a.setBackgroundColor(SbColor(1, 1, 0));
  EXPECT_TRUE(runUntil([&] { return pixel(dpy, a.getNormalWindow(), 20, 20) == std::vector<int>{255, 255, 0}; }));

  a.setDoubleBuffer(TRUE);
  drain();
  EXPECT_EQ(a.getNormalWindow(), first);

  // A list made in one render area's context is a list in another's.
  CountingArea b;
  b.show();
  ASSERT_TRUE(runUntil([&] { return b.redraws > 0; }));
  // The list is compiled in a's context and looked up in b's. Display lists are visible across
  // contexts only if these were created to share them.
  glXMakeCurrent(dpy, a.getNormalWindow(), a.getNormalContext());
  GLuint list = glGenLists(1);
  glNewList(list, GL_COMPILE);
  glClear(GL_COLOR_BUFFER_BIT);
  glEndList();
  glXMakeCurrent(dpy, b.getNormalWindow(), b.getNormalContext());
  EXPECT_TRUE(glIsList(list));
  glDeleteLists(list, 1);
}

TEST(SoXtRenderArea, InputReachesTheSceneUnlessTheApplicationTakesIt) {
  ListeningArea l;
  l.moveTo(0, 0);
  // Drops the events that moving the pointer caused, so only the click is examined.
  l.seen.clear();
  xdotool({"click", "1"});
  std::vector<Seen> buttons = l.of('b');
  expectTopLeftClick(buttons);

  l.seen.clear();
  xdotool({"mousedown", "4"});
  xdotool({"mouseup", "4"});
  buttons = l.of('b');
  ASSERT_FALSE(buttons.empty());
  // X button 4 has no button of its own in the scene's events and arrives as ANY.
  EXPECT_EQ(buttons[0].which, SoMouseButtonEvent::ANY);

  // Keys: the drawing area gets the focus when the pointer enters it.
  l.moveTo(200, 200);
  // Sets the focus directly, so that the keys reach this window whatever held the focus before.
  XSetInputFocus(SoXt::getDisplay(), l.area.getNormalWindow(), RevertToParent, CurrentTime);
  drain();
  l.seen.clear();
  xdotool({"keydown", "Shift_L"});
  xdotool({"keyup", "Shift_L"});
  std::vector<Seen> keys = l.of('k');
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].state, SoButtonEvent::DOWN);
  // X reports modifiers as they were before the event, so the raw press of Shift lacks the Shift
  // bit and its release has it. The scene's event gives the state afterwards: shift is true on the
  // press and false on the release.
  EXPECT_TRUE(keys[0].shift);
  EXPECT_EQ(keys[1].state, SoButtonEvent::UP);
  EXPECT_FALSE(keys[1].shift);

  // The application's callback answering TRUE keeps every event from the
  // scene; it sees them all.
  int offered = 0;
  l.area.setAppEventCallback(
      [](void *data, XAnyEvent *) -> SbBool {
        ++*static_cast<int *>(data);
        return TRUE;
      },
      &offered);
  l.seen.clear();
  xdotool({"click", "1"});
  EXPECT_TRUE(l.seen.empty());
  // The press and the release make two; other events the click causes may add to the count.
  EXPECT_GE(offered, 2);
  // The callback ignores its event argument, so null will do here. The answer is the callback's
  // own, and FALSE once none is set.
  EXPECT_TRUE(l.area.invokeAppCB(nullptr));
  l.area.setAppEventCallback(nullptr, nullptr);
  EXPECT_FALSE(l.area.invokeAppCB(nullptr));
}

TEST(SoXtRenderArea, WithoutDevicesTranslatesNothingUntilOneIsRegistered) {
  topLevel();
  CountingArea area(nullptr, FALSE, FALSE);
  std::vector<Seen> seen;
  area.setSceneGraph(recordingScene(&seen));
  area.show();
  ASSERT_TRUE(runUntil([&] { return area.redraws > 0; }));
  XEvent ev;
  // The event is built by hand and passed straight to processEvent, without the server. Fields not
  // set below stay zero.
  memset(&ev, 0, sizeof(ev));
  ev.xbutton.type = ButtonPress;
  ev.xbutton.display = SoXt::getDisplay();
  ev.xbutton.window = area.getNormalWindow();
  ev.xbutton.button = 1;
  ev.xbutton.x = 5;
  ev.xbutton.y = 10;
  area.processEvent(&ev.xany);
  EXPECT_TRUE(seen.empty());

  // Declared after area and so destroyed before it, which is why it is unregistered below while
  // both still exist.
  SoXtMouse mouse;
  area.registerDevice(&mouse);
  area.registerDevice(&mouse);  // once only
  area.processEvent(&ev.xany);
  // One record, although the mouse was registered twice: the second registration does not deliver
  // the event again.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].x, 5);
  // X counts y from the top, the scene from the bottom. In a window 400 pixels high, 10 becomes
  // 399 - 10 = 389, while x stays 5.
  EXPECT_EQ(seen[0].y, 389);

  // An event the overlay scene handles does not reach the normal scene.
  std::vector<Seen> overlaySeen;
  SoSeparator *overlay = new SoSeparator;
  SoEventCallback *taker = new SoEventCallback;
  taker->addEventCallback(
      SoEvent::getClassTypeId(),
      [](void *data, SoEventCallback *cb) {
        recordEvent(data, cb);
        // Marking the event as handled is what stops it here; recording alone would let it go on
        // to the normal scene.
        cb->setHandled();
      },
      &overlaySeen);
  overlay->addChild(taker);
  area.setOverlaySceneGraph(overlay);
  seen.clear();
  area.processEvent(&ev.xany);
  EXPECT_EQ(overlaySeen.size(), 1u);
  EXPECT_TRUE(seen.empty());
  // With the overlay scene still in place it would take the event, and the last check would say
  // nothing about the device.
  area.setOverlaySceneGraph(nullptr);

  area.unregisterDevice(&mouse);
  seen.clear();
  area.processEvent(&ev.xany);
  EXPECT_TRUE(seen.empty());
}

TEST(SoXtRenderArea, QueuedMotionIsOneLocationAndQueuedExposesOneRedraw) {
  ListeningArea l;
  Display *dpy = SoXt::getDisplay();
  Window win = l.area.getNormalWindow();
  drain();
  l.seen.clear();
  XEvent ev;
  memset(&ev, 0, sizeof(ev));
  ev.xmotion.type = MotionNotify;
  ev.xmotion.display = dpy;
  ev.xmotion.window = win;
  for (int i = 0; i < 30; i++) {
    ev.xmotion.x = 10 + i;
    ev.xmotion.y = 20 + i;
    // No event is dispatched inside the loop, so all 30 wait in the queue together. The last one,
    // with i = 29, is at (39, 49), the position the single location must have.
    XSendEvent(dpy, win, False, PointerMotionMask, &ev);
  }
  drain();
  std::vector<Seen> locations = l.of('l');
  ASSERT_EQ(locations.size(), 1u);
  EXPECT_EQ(locations[0].x, 39);
  EXPECT_EQ(locations[0].y, 399 - 49);

  int before = l.area.redraws;
  memset(&ev, 0, sizeof(ev));
  ev.xexpose.type = Expose;
  ev.xexpose.display = dpy;
  ev.xexpose.window = win;
  ev.xexpose.width = 10;
  ev.xexpose.height = 10;
  // The count field is zero in all five, so each claims to be the last of its series. Merging them
  // into one redraw therefore takes a look at the queue, not just at count.
  for (int i = 0; i < 5; i++) XSendEvent(dpy, win, False, ExposureMask, &ev);
  drain();
  EXPECT_EQ(l.area.redraws, before + 1);
}

TEST(SoXtRenderArea, RedrawsWhenTheSelectionChanges) {
  topLevel();
  SoSelection *sel = new SoSelection;
  // The test's own reference keeps the selection alive after the render area has let go of it, for
  // the changes made after the block.
  sel->ref();
  SoSeparator *child = new SoSeparator;
  sel->addChild(child);
  {
    CountingArea area;
    area.setSceneGraph(sel);
    area.show();
    ASSERT_TRUE(runUntil([&] { return area.redraws > 0; }));
    drain();
    // A change of the list does not touch the scene: no redraw yet.
    int before = area.redraws;
    sel->select(child);
    drain();
    EXPECT_EQ(area.redraws, before);

    area.redrawOnSelectionChange(sel);
    sel->deselectAll();
    EXPECT_TRUE(runUntil([&] { return area.redraws > before; }));
    drain();
    // Taken again after draining, so that late redraws from deselectAll are not blamed on the next
    // change.
    before = area.redraws;
    area.redrawOnSelectionChange(nullptr);
    sel->select(child);
    drain();
    EXPECT_EQ(area.redraws, before);
    // Listening again when the render area goes away.
    area.redrawOnSelectionChange(sel);
    area.redrawOverlayOnSelectionChange(sel);
  }
  // The render area is gone: changes must not reach it.
  sel->deselectAll();
  sel->select(child);
  drain();
  EXPECT_EQ(sel->getNumSelected(), 1);
  sel->unref();
}

TEST(SoXtRenderArea, ResourcesOnItsManager) {
  topLevel();
  putResource("*SoXtRenderArea*probeShort: #0010");
  putResource("*SoXtRenderArea*probeCount: 12");
  putResource("*SoXtRenderArea*probeFlag: yes");
  putResource("*SoXtRenderArea*probeColor: red");
  CountingArea area;
  // Lookups start from the render area's manager widget, so the entries above match through the
  // class name SoXtRenderArea in their path.
  SoXtResource xr(area.manager());
  short s = 0;
  EXPECT_TRUE(xr.getResource("probeShort", "ProbeShort", s));
  // The # prefix marks a hexadecimal number, so #0010 is 16, while the plain 12 below is decimal.
  EXPECT_EQ(s, 16);
  unsigned short u = 0;
  EXPECT_TRUE(xr.getResource("probeCount", "ProbeCount", u));
  EXPECT_EQ(u, 12);
  // "yes" is not one of the boolean words.
  int flag = -1;
  EXPECT_FALSE(xr.getResource("probeFlag", "ProbeFlag", flag));
  // A value that cannot be converted leaves the variable as it was; the -1 set beforehand makes
  // that visible.
  EXPECT_EQ(flag, -1);
  SbColor c;
  EXPECT_TRUE(xr.getResource("probeColor", "ProbeColor", c));
  EXPECT_EQ(c, SbColor(1, 0, 0));
}

TEST(SoXtRenderArea, AntialiasingPassesTakeAnAccumulationVisual) {
  topLevel();
  CountingArea area;
  area.setBackgroundColor(SbColor(0, 1, 1));
  area.show();
  ASSERT_TRUE(runUntil([&] { return area.redraws > 0; }));
  // Several passes are added up in an accumulation buffer, which the visual must provide, so the
  // drawing area is rebuilt with another visual.
  area.setAntialiasing(TRUE, 4);
  SbBool smoothing = FALSE;
  int passes = 0;
  area.getAntialiasing(smoothing, passes);
  EXPECT_TRUE(smoothing);
  EXPECT_EQ(passes, 4);
  int accum = 0;
  glXGetConfig(SoXt::getDisplay(), area.getNormalVisual(), GLX_ACCUM_RED_SIZE, &accum);
  EXPECT_GT(accum, 0);
  // The rebuilt drawing area draws again.
  int before = area.redraws;
  EXPECT_TRUE(runUntil([&] { return area.redraws > before; }));
  // The background was set before the rebuild, so cyan here shows that the new drawing area took
  // it over.
  EXPECT_TRUE(runUntil([&] {
    return pixel(SoXt::getDisplay(), area.getNormalWindow(), 30, 30) == std::vector<int>{0, 255, 255};
  }));
  // Back to one pass, smoothing alone.
  area.setAntialiasing(TRUE, 1);
  area.getAntialiasing(smoothing, passes);
  EXPECT_TRUE(smoothing);
  EXPECT_EQ(passes, 1);
}

namespace {

// Global because an Xlib error handler gets no data pointer of its caller's.
int xErrors = 0;
// Takes the place of Xlib's default handler, which would end the program at the first error. Xlib
// ignores the value returned.
int countXError(Display *, XErrorEvent *) {
  xErrors++;
  return 0;
}

}  // namespace

// A colour-index render area: entries are clamped, and those past the
// colormap are left out rather than raising an X error.
TEST(SoXtRenderArea, ColorMapEntriesAreClampedAndKeptInsideTheColormap) {
  topLevel();
  Display *dpy = SoXt::getDisplay();
  // Without GLX_RGBA in the list, glXChooseVisual looks for a colour-index visual.
  // GLX_DOUBLEBUFFER stands alone, while GLX_DEPTH_SIZE takes the 1 after it as a minimum.
  int attrs[] = {GLX_DOUBLEBUFFER, GLX_DEPTH_SIZE, 1, None};
  int screen = -1;
  XVisualInfo *vi = nullptr;
  for (int s = 0; s < ScreenCount(dpy) && vi == nullptr; s++) {
    vi = glXChooseVisual(dpy, s, attrs);
    if (vi != nullptr) screen = s;
  }
  if (vi == nullptr) GTEST_SKIP() << "no colour-index visual";
  Arg args[4];
  int n = 0;
  // The visual may be on another screen than the top-level shell. Screen, depth, colormap and
  // visual are therefore set together; values inherited from a parent on a different screen would
  // not match.
  XtSetArg(args[n], XtNscreen, ScreenOfDisplay(dpy, screen));
  n++;
  XtSetArg(args[n], XtNdepth, DefaultDepth(dpy, screen));
  n++;
  XtSetArg(args[n], XtNcolormap, DefaultColormap(dpy, screen));
  n++;
  XtSetArg(args[n], XtNvisual, DefaultVisual(dpy, screen));
  n++;
  Widget shell = XtCreatePopupShell("indexed", topLevelShellWidgetClass, topLevel(), args, n);
  {
    CountingArea area(shell);
    area.setNormalVisual(vi);
    EXPECT_FALSE(area.isRGBMode());
    area.show();
    // The render area is built inside the shell, so its window appears only once the shell is
    // popped up.
    XtPopup(shell, XtGrabNone);
    ASSERT_TRUE(runUntil([&] { return area.redraws > 0; }));

    XErrorHandler old = XSetErrorHandler(countXError);
    xErrors = 0;
    // Components outside 0 to 1 must be clamped before they are scaled to 16 bits: 2 becomes 65535
    // and -1 becomes 0. At 1e30 a conversion to integer without the clamp would overflow.
    const SbColor colors[3] = {SbColor(2.0f, -1.0f, 0.5f), SbColor(1e30f, 0.25f, -1e30f), SbColor(0, 0, 1)};
    area.setColorMap(1, 2, colors);
    // With 256 entries this starts at 255: colors[0] goes there, and the two meant for 256 and 257
    // are dropped.
    area.setColorMap(vi->colormap_size - 1, 3, colors);  // only the first lies inside
    area.setColorMap(0, -4, colors);                     // nothing
    // X errors arrive later than the requests that cause them. The round trip brings them in
    // before the count is read and the old handler returns.
    XSync(dpy, False);
    EXPECT_EQ(xErrors, 0);
    XSetErrorHandler(old);

    Colormap cmap = None;
    XtVaGetValues(area.getNormalWidget(), XmNcolormap, &cmap, nullptr);
    XColor got[2];
    got[0].pixel = 1;
    got[1].pixel = 2;
    XQueryColors(dpy, cmap, got, 2);
    EXPECT_EQ(got[0].red, 65535);
    EXPECT_EQ(got[0].green, 0);
    // 0.5 of 65535 is about 32767; the tolerance of 256 covers the bits lost in the server.
    EXPECT_NEAR(got[0].blue, 32767, 256);  // the server keeps 8 bits
    EXPECT_EQ(got[1].red, 65535);
    EXPECT_NEAR(got[1].green, 16383, 256);
    EXPECT_EQ(got[1].blue, 0);
    XColor last;
    last.pixel = static_cast<unsigned long>(vi->colormap_size - 1);
    XQueryColors(dpy, cmap, &last, 1);
    EXPECT_EQ(last.red, 65535);
    EXPECT_EQ(last.green, 0);
  }
  // The block above has already destroyed the render area, which lived inside this shell and used
  // vi.
  XtDestroyWidget(shell);
  XFree(vi);
}

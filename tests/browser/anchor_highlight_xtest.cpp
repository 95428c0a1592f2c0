// An anchor in a render area on the private X server, driven by xdotool:
// the highlight drawn at once into the front buffer, the hooks, and the
// fetch with the clicked point; a grab of the pointer by another client
// (as a window manager grabs it around a click) is no leave.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "../xt/XtTestSupport.h"
#include "BrowserTestSupport.h"
#include "SoSceneManager.h"
#include "SoXtRenderArea.h"

using namespace xttest;

namespace {

// A render area that counts its redraws.
class CountingArea : public SoXtRenderArea {
 public:
  CountingArea() : SoXtRenderArea(nullptr, "anchors", FALSE, TRUE, TRUE) {}
  int redraws = 0;

 protected:
  void actualRedraw() override {
    redraws++;
    SoXtRenderArea::actualRedraw();
  }
};

struct Hooks {
  std::vector<std::string> highlighted;
  std::vector<std::string> fetched;
};
Hooks hooks;

void onHighlight(const SbString &url, void *data, WWWAnchor *) {
  static_cast<Hooks *>(data)->highlighted.push_back(url.getString());
}
void onFetch(const SbString &url, void *data, WWWAnchor *) {
  static_cast<Hooks *>(data)->fetched.push_back(url.getString());
}

bool grey(const std::vector<int> &p, int level) {
  return p.size() == 3 && std::abs(p[0] - level) <= 1 && std::abs(p[1] - level) <= 1 && std::abs(p[2] - level) <= 1;
}

std::string show(const std::vector<int> &p) {
  std::string s;
  for (int c : p) s += std::to_string(c) + " ";
  return s;
}

// A grey cube (0.7, drawn unlit) filling the middle of the view, all of it
// the anchor "b.wrl" (map POINT), pickable, with the hooks installed; the
// scene referenced, or NULL.
SoSeparator *anchorScene() {
  topLevel();
  VRML::initClasses();
  SoSeparator *root = readBrowserScene(
      "#VRML V1.0 ascii\n"
      "Separator { OrthographicCamera { position 0 0 5 height 4 }"
      " DEF A WWWAnchor { name \"b.wrl\" map POINT"
      "  LightModel { model BASE_COLOR } EmissiveBaseColor { diffuseColor 0.7 0.7 0.7 } Cube {} } }");
  if (root == nullptr) return nullptr;
  WWWAnchor *anchor = static_cast<WWWAnchor *>(SoNode::getByName("A"));
  if (!root->isOfType(VrmlSeparator::getClassTypeId()) || anchor == nullptr ||
      !anchor->isOfType(WWWAnchor::getClassTypeId())) {
    root->unref();
    return nullptr;
  }
  anchor->expandedURL = "http://h/w/b.wrl";
  static_cast<VrmlSeparator *>(root)->pickable = 1;
  anchor->pickable = 1;
  WWWAnchor::setHighlightURLCallBack(onHighlight, &hooks);
  WWWAnchor::setFetchURLCallBack(onFetch, &hooks);
  return root;
}

// Shows the scene in the area and waits until its cube is drawn plain;
// the area's window, or None when it is not drawn.
Window showScene(SoXtRenderArea &area, SoSeparator *root) {
  area.setSceneGraph(root);
  area.show();
  const Window win = area.getNormalWindow();
  if (!runUntil([&] { return grey(pixel(SoXt::getDisplay(), win, 200, 200), 178); })) return None;
  drain();
  return win;
}

// The pointer to (x, y) of the window.
void pointerTo(Window win, int x, int y) {
  xdotool({"mousemove", "--window", std::to_string(win), std::to_string(x), std::to_string(y)});
}

TEST(AnchorHighlight, MovingOntoAnAnchorLightsItAtOnceAndAClickFetchesThePoint) {
  SoSeparator *root = anchorScene();
  ASSERT_NE(root, nullptr);

  Display *dpy = SoXt::getDisplay();
  {
    CountingArea area;
    const Window win = showScene(area, root);
    ASSERT_NE(win, None) << show(pixel(dpy, area.getNormalWindow(), 200, 200));
    auto moveTo = [&](int x, int y) { pointerTo(win, x, y); };
    moveTo(10, 10);
    hooks = Hooks();
    const int redraws = area.redraws;

    // Onto the cube: brighter at once (0.7 * 1.2), no redraw.
    moveTo(200, 200);
    EXPECT_TRUE(runUntil([&] { return grey(pixel(dpy, win, 200, 200), 214); }, 1000))
        << show(pixel(dpy, win, 200, 200));
    EXPECT_TRUE(grey(pixel(dpy, win, 150, 250), 214)) << show(pixel(dpy, win, 150, 250));
    EXPECT_EQ(area.redraws, redraws) << "drawn without a redraw";
    ASSERT_FALSE(hooks.highlighted.empty());
    EXPECT_EQ(hooks.highlighted.front(), "http://h/w/b.wrl");

    // A press alone follows nothing; the release follows the URL with the
    // object point of the front face (z 1).
    xdotool({"mousedown", "1"});
    EXPECT_TRUE(hooks.fetched.empty());
    xdotool({"mouseup", "1"});
    ASSERT_EQ(hooks.fetched.size(), 1u);
    const std::string url = hooks.fetched[0];
    EXPECT_EQ(url.rfind("http://h/w/b.wrl?", 0), 0u) << url;
    EXPECT_EQ(url.substr(url.size() - 4), "%2c1") << url;
    EXPECT_NE(url.find("%2c"), url.rfind("%2c")) << url;

    // Off the cube: plain again at once, and the hook hears "".
    moveTo(10, 10);
    EXPECT_TRUE(runUntil([&] { return grey(pixel(dpy, win, 200, 200), 178); }, 1000))
        << show(pixel(dpy, win, 200, 200));
    ASSERT_FALSE(hooks.highlighted.empty());
    EXPECT_EQ(hooks.highlighted.back(), "");
    EXPECT_EQ(area.redraws, redraws);
    EXPECT_EQ(hooks.fetched.size(), 1u);

    // Onto it again, then out of the window: the leave clears it.
    moveTo(200, 200);
    EXPECT_TRUE(runUntil([&] { return grey(pixel(dpy, win, 200, 200), 214); }, 1000));
    hooks.highlighted.clear();
    moveTo(600, 200);
    EXPECT_TRUE(runUntil([&] { return grey(pixel(dpy, win, 200, 200), 178); }, 1000))
        << show(pixel(dpy, win, 200, 200));
    EXPECT_EQ(hooks.highlighted, std::vector<std::string>{""});
  }
  WWWAnchor::setHighlightURLCallBack(nullptr, nullptr);
  WWWAnchor::setFetchURLCallBack(nullptr, nullptr);
  root->unref();
}

// A window manager grabs the pointer around a click (to focus and raise
// the window) and lets it go again; another client may grab it at any
// time. The window then hears a leave of the grab (mode NotifyGrab) and an
// enter as it ends (NotifyUngrab) while the pointer stays on the anchor:
// its highlight and URL stay, and the click that follows is followed. A
// grab whose end finds the pointer gone (a leave of mode NotifyUngrab)
// ends them, as a leave does.
TEST(AnchorHighlight, APointerGrabBetweenHoverAndClickLeavesTheAnchorFollowed) {
  SoSeparator *root = anchorScene();
  ASSERT_NE(root, nullptr);
  Display *dpy = SoXt::getDisplay();
  Display *other = XOpenDisplay(DisplayString(dpy));
  ASSERT_NE(other, nullptr);
  {
    CountingArea area;
    const Window win = showScene(area, root);
    ASSERT_NE(win, None) << show(pixel(dpy, area.getNormalWindow(), 200, 200));
    auto moveTo = [&](int x, int y) { pointerTo(win, x, y); };
    moveTo(10, 10);
    moveTo(200, 200);
    ASSERT_TRUE(runUntil([&] { return grey(pixel(dpy, win, 200, 200), 214); }, 1000))
        << show(pixel(dpy, win, 200, 200));
    hooks = Hooks();

    // The crossing events of the grab come (the window's parent hears
    // them) ...
    const Widget parent = XtParent(XtWindowToWidget(dpy, win));
    ASSERT_NE(parent, nullptr);
    XtEventHandler seeCrossing = [](Widget, XtPointer data, XEvent *e, Boolean *) {
      int *counts = static_cast<int *>(data);
      if (e->type == LeaveNotify && e->xcrossing.mode == NotifyGrab) counts[0]++;
      if (e->type == EnterNotify && e->xcrossing.mode == NotifyUngrab) counts[1]++;
    };
    int counts[2] = {0, 0};
    XtAddEventHandler(parent, EnterWindowMask | LeaveWindowMask, False, seeCrossing, counts);
    ASSERT_EQ(XGrabPointer(other, DefaultRootWindow(other), False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None,
                           None, CurrentTime),
              GrabSuccess);
    XSync(other, False);
    ASSERT_TRUE(runUntil([&] { return counts[0] > 0; }, 10000)) << "the leave of the grab";
    XUngrabPointer(other, CurrentTime);
    XSync(other, False);
    ASSERT_TRUE(runUntil([&] { return counts[1] > 0; }, 10000)) << "the enter at its end";
    drain();
    XtRemoveEventHandler(parent, EnterWindowMask | LeaveWindowMask, False, seeCrossing, counts);
    EXPECT_EQ(counts[0], 1);
    EXPECT_EQ(counts[1], 1);

    // ... and end nothing: the anchor is still lit, its URL still shown.
    EXPECT_TRUE(grey(pixel(dpy, win, 200, 200), 214)) << show(pixel(dpy, win, 200, 200));
    EXPECT_EQ(std::find(hooks.highlighted.begin(), hooks.highlighted.end(), ""), hooks.highlighted.end())
        << "the URL shown is not cleared";
    xdotool({"click", "1"});
    ASSERT_EQ(hooks.fetched.size(), 1u) << "the click is followed";
    EXPECT_EQ(hooks.fetched[0].rfind("http://h/w/b.wrl?", 0), 0u) << hooks.fetched[0];

    // A real leave still ends it.
    hooks.highlighted.clear();
    moveTo(600, 200);
    EXPECT_TRUE(runUntil([&] { return grey(pixel(dpy, win, 200, 200), 178); }, 1000))
        << show(pixel(dpy, win, 200, 200));
    EXPECT_EQ(hooks.highlighted, std::vector<std::string>{""});

    // So does the end of a grab on the window that finds the pointer
    // elsewhere (the leave of mode NotifyUngrab): the pointer left while
    // the grab took its events.
    moveTo(200, 200);
    ASSERT_TRUE(runUntil([&] { return grey(pixel(dpy, win, 200, 200), 214); }, 1000))
        << show(pixel(dpy, win, 200, 200));
    drain();
    hooks.highlighted.clear();
    ASSERT_EQ(XGrabPointer(other, win, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime),
              GrabSuccess);
    XSync(other, False);
    moveTo(600, 200);
    XUngrabPointer(other, CurrentTime);
    XSync(other, False);
    EXPECT_TRUE(runUntil([&] { return grey(pixel(dpy, win, 200, 200), 178); }, 1000))
        << show(pixel(dpy, win, 200, 200));
    EXPECT_EQ(hooks.highlighted, std::vector<std::string>{""});
  }
  XCloseDisplay(other);
  WWWAnchor::setHighlightURLCallBack(nullptr, nullptr);
  WWWAnchor::setFetchURLCallBack(nullptr, nullptr);
  root->unref();
}

}  // namespace

// An anchor in a render area on the private X server, driven by xdotool:
// the highlight drawn at once into the front buffer, the hooks, and the
// fetch with the clicked point.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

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

TEST(AnchorHighlight, MovingOntoAnAnchorLightsItAtOnceAndAClickFetchesThePoint) {
  topLevel();
  VRML::initClasses();
  SoSeparator *root = readBrowserScene(
      "#VRML V1.0 ascii\n"
      "Separator { OrthographicCamera { position 0 0 5 height 4 }"
      " DEF A WWWAnchor { name \"b.wrl\" map POINT"
      "  LightModel { model BASE_COLOR } EmissiveBaseColor { diffuseColor 0.7 0.7 0.7 } Cube {} } }");
  ASSERT_NE(root, nullptr);
  ASSERT_TRUE(root->isOfType(VrmlSeparator::getClassTypeId()));
  WWWAnchor *anchor = static_cast<WWWAnchor *>(SoNode::getByName("A"));
  ASSERT_NE(anchor, nullptr);
  ASSERT_TRUE(anchor->isOfType(WWWAnchor::getClassTypeId()));
  anchor->expandedURL = "http://h/w/b.wrl";
  static_cast<VrmlSeparator *>(root)->pickable = 1;
  anchor->pickable = 1;
  WWWAnchor::setHighlightURLCallBack(onHighlight, &hooks);
  WWWAnchor::setFetchURLCallBack(onFetch, &hooks);

  Display *dpy = SoXt::getDisplay();
  {
    CountingArea area;
    area.setSceneGraph(root);
    area.show();
    Window win = area.getNormalWindow();
    ASSERT_TRUE(runUntil([&] { return grey(pixel(dpy, win, 200, 200), 178); })) << show(pixel(dpy, win, 200, 200));
    drain();
    int rootX = 0, rootY = 0;
    Window child;
    XTranslateCoordinates(dpy, win, DefaultRootWindow(dpy), 0, 0, &rootX, &rootY, &child);
    auto moveTo = [&](int x, int y) { xdotool({"mousemove", std::to_string(rootX + x), std::to_string(rootY + y)}); };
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

}  // namespace

// The browser's nodes drawing into a window on the private X server:
// culling separators and the inline's placeholder box.
#include <gtest/gtest.h>

#include <X11/Xutil.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../actions/GLTestWindow.h"
#include "BrowserTestSupport.h"
#include "SoCallback.h"
#include "SoCube.h"
#include "SoChildList.h"
#include "SoGLRenderAction.h"
#include "SoGetBoundingBoxAction.h"
#include "VRML.h"

namespace {

struct Pixel {
  int r, g, b;
};

Pixel pixel(GLTestWindow &w, int x, int y) {
  XImage *img = XGetImage(w.dpy, w.win, x, y, 1, 1, AllPlanes, ZPixmap);
  if (img == nullptr) return {-1, -1, -1};
  unsigned long p = XGetPixel(img, 0, 0);
  Pixel px{static_cast<int>((p & img->red_mask) >> __builtin_ctzl(img->red_mask)),
           static_cast<int>((p & img->green_mask) >> __builtin_ctzl(img->green_mask)),
           static_cast<int>((p & img->blue_mask) >> __builtin_ctzl(img->blue_mask))};
  XDestroyImage(img);
  return px;
}

void render(GLTestWindow &w, SoNode *root) {
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  SoGLRenderAction ra(SbViewportRegion(static_cast<short>(w.width), static_cast<short>(w.height)));
  ra.apply(root);
  glXSwapBuffers(w.dpy, w.win);
  glFinish();
}

// Shapes drawn unlit in their base colour, as under LightModel BASE_COLOR.
class BrowserRender : public ::testing::Test {
 protected:
  void SetUp() override {
    initBrowserTests();
    setenv("TSR_LIGHT_HACK", "1", 1);
  }
  void TearDown() override { unsetenv("TSR_LIGHT_HACK"); }
};

bool isReal(const char *className) {
  SoType t = SoType::fromName(className);
  if (t.isBad() || !t.canCreateInstance()) return false;
  SoNode *node = static_cast<SoNode *>(t.createInstance());
  node->ref();
  bool real = !node->isOfType(SoUnknownNode::getClassTypeId());
  node->unref();
  return real;
}

int callbackRuns = 0;
void countRun(void *, SoAction *action) {
  if (action->isOfType(SoGLRenderAction::getClassTypeId())) callbackRuns++;
}

TEST_F(BrowserRender, CulledSeparatorSkipsItsSubgraphAndRestoresTheMask) {
  GLTestWindow w(64, 64);
  ASSERT_TRUE(w.ok());
  SoSeparator *root = readBrowserScene(
      "#VRML V1.0 ascii\nSeparator { OrthographicCamera { position 0 0 5 height 4 } "
      "DEF SHOWN Separator { renderCulling ON BaseColor { rgb 1 0 0 } Cube { } } "
      "DEF HIDDEN Separator { renderCulling ON Translation { translation 50 0 0 } "
      "BaseColor { rgb 0 1 0 } Cube { } } }");
  ASSERT_NE(root, nullptr);
  SoGroup *hidden = static_cast<SoGroup *>(SoNode::getByName("HIDDEN"));
  ASSERT_NE(hidden, nullptr);
  ASSERT_TRUE(hidden->isOfType(VrmlSeparator::getClassTypeId()));
  SoCallback *probe = new SoCallback;
  probe->setCallback(countRun, nullptr);
  hidden->addChild(probe);
  callbackRuns = 0;
  render(w, root);
  Pixel c = pixel(w, 32, 32);
  EXPECT_EQ(c.r, 255);
  EXPECT_EQ(c.g, 0);
  EXPECT_EQ(c.b, 0);
  EXPECT_EQ(callbackRuns, 0);
  EXPECT_EQ(VrmlSeparator::cullBits, 7);
  root->unref();
}

struct FetchLog {
  int calls = 0;
  std::string url;
  WWWInline *node = nullptr;
  WWWInlineDataReadyCB *ready = nullptr;
};
FetchLog fetchLog;

void recordFetch(const SbString &url, void *, WWWInline *node, WWWInlineDataReadyCB *ready) {
  fetchLog.calls++;
  fetchLog.url = url.getString();
  fetchLog.node = node;
  fetchLog.ready = ready;
}

// The brightest grey on the left edge of the box (columns 14..18, row 16).
int edgeGrey(GLTestWindow &w) {
  int best = 0;
  for (int x = 14; x <= 18; x++) best = std::max(best, pixel(w, x, 16).g);
  return best;
}

TEST_F(BrowserRender, InlineShowsItsBoxUntilTheDataArrives) {
  GLTestWindow w(64, 64);
  ASSERT_TRUE(w.ok());
  WWWInline::setFetchURLCallBack(recordFetch, nullptr);
  fetchLog = FetchLog();
  SoSeparator *root = readBrowserScene(
      "#VRML V1.0 ascii\nSeparator { OrthographicCamera { position 0 0 5 height 4 } "
      "DEF IN WWWInline { name \"in.wrl\" bboxSize 2 2 2 bboxCenter 0 1 0 } }");
  ASSERT_NE(root, nullptr);
  WWWInline *in = static_cast<WWWInline *>(SoNode::getByName("IN"));
  ASSERT_NE(in, nullptr);
  URLInfo base;
  base.setURL("http://h/w/x.wrl");
  VRML::expandURLString(base, in->name.getValue(), in->expandedURL);

  SoGetBoundingBoxAction bba(SbViewportRegion(64, 64));
  bba.apply(in);
  SbBox3f box = bba.getBoundingBox();
  EXPECT_EQ(box.getMin(), SbVec3f(-1, 0, -1));
  EXPECT_EQ(box.getMax(), SbVec3f(1, 2, 1));
  EXPECT_EQ(bba.getCenter(), SbVec3f(0, 1, 0));
  EXPECT_EQ(fetchLog.calls, 0) << "a size to go on needs no fetch";

  render(w, root);
  render(w, root);
  EXPECT_EQ(fetchLog.calls, 1);
  EXPECT_EQ(fetchLog.url, "http://h/w/in.wrl");
  EXPECT_EQ(fetchLog.node, in);
  EXPECT_NEAR(edgeGrey(w), 178, 1) << (isReal("LightModel") ? "" : "light model from the environment");
  EXPECT_EQ(pixel(w, 32, 32).g, 0) << "a wire box, not a solid one";

  SoSeparator *data = readBrowserScene("#VRML V1.0 ascii\nSeparator { BaseColor { rgb 0 0 1 } Cube { } }");
  ASSERT_NE(data, nullptr);
  WWWInline::deferAddingDataToScene(1);
  fetchLog.ready(in, data);
  EXPECT_FALSE(in->isLoaded());
  WWWInline::deferAddingDataToScene(0);
  EXPECT_TRUE(in->isLoaded());
  data->unref();
  render(w, root);
  EXPECT_EQ(pixel(w, 32, 32).b, 255);
  EXPECT_EQ(edgeGrey(w), 0) << "the box is gone";
  EXPECT_EQ(fetchLog.calls, 1);
  std::string text = writeScene(root);
  EXPECT_EQ(text.find("Cube"), std::string::npos) << "the fetched children are not written";
  root->unref();
}

}  // namespace

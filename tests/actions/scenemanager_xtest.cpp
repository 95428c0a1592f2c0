// The scene manager on a window of the private X server (clearing,
// rendering, redraws on change, antialiasing passes) and the offscreen
// renderer (pixmap rendering, read-back, RGB and PostScript files).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ActionTestNodes.h"
#include "GLTestWindow.h"
#include "RgbImage.h"
#include "SoCube.h"
#include "SoDB.h"
#include "SoDiffuseColorElement.h"
#include "SoInput.h"
#include "SoLightModelElement.h"
#include "SoOffscreenRenderer.h"
#include "SoPath.h"
#include "SoSceneManager.h"
#include "SoSensorManager.h"
#include "SoSeparator.h"
#include "TestFiles.h"

namespace {

// Stands in for a unit cube until the shapes land: a 1x1 square at z = 0
// in the diffuse colour, unlit under the base-colour light model.
FnNode *unitSquare() {
  FnNode *square = new FnNode;
  square->isShape = true;
  square->onRender = [](SoAction *a) {
    SoState *state = a->getState();
    // Under the other light models GL lighting stays as the traversal left it, so glColor3f sets
    // the final colour only in the base-colour case.
    if (SoLightModelElement::get(state) == SoLightModelElement::BASE_COLOR) glDisable(GL_LIGHTING);
    const SbColor &c = SoDiffuseColorElement::getInstance(state)->get(0);
    glColor3f(c[0], c[1], c[2]);
    glBegin(GL_QUADS);
    // The corners run counterclockwise seen from +z. With no camera in the scene the square fills
    // the middle half of the viewport: -0.5 to 0.5 in a 100 pixel window is pixels 25 to 75.
    glVertex3f(-0.5f, -0.5f, 0);
    glVertex3f(0.5f, -0.5f, 0);
    glVertex3f(0.5f, 0.5f, 0);
    glVertex3f(-0.5f, 0.5f, 0);
    glEnd();
  };
  return square;
}

// The RGB of pixel (x, y) of a bottom-up RGBA image w pixels wide.
std::vector<int> rgbAt(const std::vector<unsigned char> &px, int w, int x, int y) {
  // Rows follow each other without padding, four bytes a pixel: (10, 10) in an image 100 wide
  // starts at (10 * 100 + 10) * 4 = 4040. The caller keeps x and y inside the image and passes its
  // true width.
  const unsigned char *p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
  return {p[0], p[1], p[2]};
}

// The tests run no main loop, so they call this where a program would get round to its delayed
// sensors. A scheduled redraw reaches the callback here and not before.
void processDelayQueue() { SoDB::getSensorManager()->processDelayQueue(FALSE); }

// Sets up the node classes and the environment for tests that drive a scene manager directly, and
// leaves no delayed work behind for the next test.
class SceneManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initActionTestNodes();
    // The environment belongs to the whole process, so TearDown takes the variable out again.
    setenv("TSR_LIGHT_HACK", "1", 1);
  }
  void TearDown() override {
    unsetenv("TSR_LIGHT_HACK");
    // The test's local managers are gone by now. Running what is still queued keeps it from firing
    // in the middle of a later test.
    processDelayQueue();
  }
};

}  // namespace

TEST_F(SceneManagerTest, ViewportAndClearFlags) {
  // The window comes before the manager because the GL calls below need a current context, and
  // being declared first it also outlives the manager.
  GLTestWindow w(100, 100);
  ASSERT_TRUE(w.ok());
  TestGroup *scene = new TestGroup;
  scene->addChild(unitSquare());
  SoSceneManager mgr;
  mgr.setWindowSize(SbVec2s(100, 100));
  mgr.setSceneGraph(scene);
  mgr.render(TRUE, TRUE, FALSE);
  // GL starts out with GL_LESS, so reading GL_LEQUAL shows that the render set it. Zero is neither
  // value, so a query that writes nothing cannot pass.
  GLint depthFunc = 0;
  glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
  EXPECT_EQ(depthFunc, GL_LEQUAL) << "a window with a depth buffer tests with LEQUAL";
  EXPECT_EQ(rgbAt(w.readPixels(), 100, 10, 10), (std::vector<int>{0, 0, 0})) << "black by default";

  // A viewport in the window's upper right quarter draws only there.
  mgr.setBackgroundColor(SbColor(0, 1, 0));
  mgr.setOrigin(SbVec2s(50, 50));
  mgr.setSize(SbVec2s(50, 50));
  EXPECT_EQ(mgr.getOrigin(), SbVec2s(50, 50));
  EXPECT_EQ(mgr.getSize(), SbVec2s(50, 50));
  EXPECT_EQ(mgr.getWindowSize(), SbVec2s(100, 100));
  // Wipes the first picture by hand to black. With the manager's background now green, a clear
  // made by the next render would show up at (10, 10).
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  mgr.render(FALSE, TRUE, FALSE);
  std::vector<unsigned char> px = w.readPixels();
  EXPECT_EQ(rgbAt(px, 100, 10, 10), (std::vector<int>{0, 0, 0})) << "no clear without the clear flag";
  // The viewport covers pixels 50 to 100, so the square covers 62.5 to 87.5 and (75, 75) is its
  // centre. The default diffuse colour is 0.8, and 0.8 * 255 = 204.
  EXPECT_EQ(rgbAt(px, 100, 75, 75), (std::vector<int>{204, 204, 204}));
  // With the full-window viewport of the first render this pixel lay just inside the square, so
  // black here shows that the smaller viewport was used.
  EXPECT_EQ(rgbAt(px, 100, 25, 25), (std::vector<int>{0, 0, 0}));
}

TEST_F(SceneManagerTest, CubeOverBlueAndOneRedrawPerChange) {
  GLTestWindow w(100, 100);
  ASSERT_TRUE(w.ok());
  const char text[] = "#VRML V1.0 ascii\nCube { width 1 height 1 depth 1 }\n";
  SoInput in;
  // The length leaves out the terminating null character, which is no part of the file text.
  in.setBuffer(text, sizeof text - 1);
  SoSeparator *scene = SoDB::readAll(&in);
  ASSERT_NE(scene, nullptr);
  ASSERT_EQ(scene->getNumChildren(), 1);
  SoCube *cube = static_cast<SoCube *>(scene->getChild(0));
  ASSERT_TRUE(cube->isOfType(SoCube::getClassTypeId()));

  SoSceneManager mgr;
  mgr.setWindowSize(SbVec2s(100, 100));
  // The test takes no reference of its own, so the scene, and the cube pointer with it, lives as
  // long as the manager holds it.
  mgr.setSceneGraph(scene);
  mgr.setBackgroundColor(SbColor(0, 0, 1));
  mgr.render(TRUE, TRUE, FALSE);
  std::vector<unsigned char> px = w.readPixels();
  EXPECT_EQ(rgbAt(px, 100, 10, 10), (std::vector<int>{0, 0, 255}));
  EXPECT_EQ(rgbAt(px, 100, 50, 50), (std::vector<int>{204, 204, 204}));

  int redraws = 0;
  // The lambda captures nothing so that it can convert to a plain function pointer; the counter
  // travels through the data argument. It renders as well as counts, so the window can be read
  // after the queue has run.
  mgr.setRenderCallback(
      [](void *data, SoSceneManager *m) {
        ++*static_cast<int *>(data);
        m->render();
      },
      &redraws);
  mgr.activate();
  // The cube now reaches from -0.75 to 0.75 across, pixels 12.5 to 87.5 instead of 25 to 75. The
  // change itself draws nothing; it schedules a redraw.
  cube->width.setValue(1.5f);
  EXPECT_EQ(redraws, 0);
  processDelayQueue();
  EXPECT_EQ(redraws, 1);
  // A second run finds nothing to do, which shows that the redraw did not schedule another one.
  processDelayQueue();
  EXPECT_EQ(redraws, 1);
  px = w.readPixels();
  // At width 1 this pixel was background, since the cube began at 25. The height is still 1, so
  // (50, 20) stays below the cube and blue.
  EXPECT_EQ(rgbAt(px, 100, 20, 50), (std::vector<int>{204, 204, 204})) << "the wider cube was drawn";
  EXPECT_EQ(rgbAt(px, 100, 50, 20), (std::vector<int>{0, 0, 255}));
}

TEST_F(SceneManagerTest, NoDepthBufferIsDecidedOnTheFirstRender) {
  GLTestWindow w(32, 32);
  ASSERT_TRUE(w.ok());
  SoSceneManager mgr;
  mgr.setWindowSize(SbVec2s(32, 32));
  // A marker value: as long as it survives, the manager has not set a depth function of its own.
  glDepthFunc(GL_LESS);
  // TRUE as the third argument says the window has no depth buffer, so the depth function is left
  // alone.
  mgr.render(TRUE, TRUE, TRUE);
  GLint depthFunc = 0;
  glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
  EXPECT_EQ(depthFunc, GL_LESS);
  mgr.render(TRUE, TRUE, FALSE);
  glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
  EXPECT_EQ(depthFunc, GL_LESS) << "the third argument is read only on the first render";
  // Makes the next render count as the first again, so its third argument is read once more.
  mgr.reinitialize();
  mgr.render(TRUE, TRUE, FALSE);
  glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
  EXPECT_EQ(depthFunc, GL_LEQUAL);
}

TEST_F(SceneManagerTest, ChangesBelowTheSceneRedrawOnceButNotWhenMadeByTheRender) {
  GLTestWindow w(100, 100);
  ASSERT_TRUE(w.ok());
  TestGroup *scene = new TestGroup;
  // The manager drops this scene when another replaces it below. The test's own reference keeps it
  // alive for the switch back.
  scene->ref();
  TestNode *prop = new TestNode;
  scene->addChild(prop);
  FnNode *square = unitSquare();
  scene->addChild(square);
  SoSceneManager mgr;
  mgr.setWindowSize(SbVec2s(100, 100));
  mgr.setSceneGraph(scene);
  int redraws = 0;
  // This callback counts and does not render, so a redraw here means one call, whatever would have
  // been drawn.
  mgr.setRenderCallback([](void *data, SoSceneManager *) { ++*static_cast<int *>(data); }, &redraws);
  mgr.activate();
  EXPECT_TRUE(mgr.isActive());

  // Two changes before the queue runs share one scheduled redraw, so the count goes from 0 to 1
  // and not to 2.
  prop->a.setValue(2);
  prop->a.setValue(3);
  EXPECT_EQ(redraws, 0) << "redraws wait for the delay queue";
  processDelayQueue();
  EXPECT_EQ(redraws, 1);
  processDelayQueue();
  EXPECT_EQ(redraws, 1);

  // A change made while rendering is drawn already.
  auto draw = square->onRender;
  // The wrapper changes a watched field in the middle of the traversal, then draws as before. If
  // the manager took that for an ordinary change, each render would schedule the next.
  square->onRender = [&](SoAction *a) {
    prop->a.setValue(prop->a.getValue() + 1);
    draw(a);
  };
  mgr.render();
  processDelayQueue();
  EXPECT_EQ(redraws, 1);
  // The wrapper refers to local variables of this test, so the node gets its own function back
  // before those can go away.
  square->onRender = draw;

  // Inactive: nothing is scheduled.
  mgr.deactivate();
  prop->a.setValue(7);
  processDelayQueue();
  EXPECT_EQ(redraws, 1);

  // A new scene while inactive stays unwatched; activating watches it,
  // and the old scene no longer counts.
  TestGroup *other = new TestGroup;
  TestNode *otherProp = new TestNode;
  other->addChild(otherProp);
  // Held for the same reason as the first scene: otherProp is changed again after the manager has
  // let go of this group.
  other->ref();
  mgr.setSceneGraph(other);
  otherProp->a.setValue(1);
  processDelayQueue();
  EXPECT_EQ(redraws, 1);
  mgr.activate();
  // Activating attached the watch to the other scene, and this moves it back. Neither step counts
  // as a change: the queue run below still finds the count at 1.
  mgr.setSceneGraph(scene);
  EXPECT_TRUE(mgr.isActive()) << "a new scene keeps the activity";
  // This node now hangs under a scene the manager no longer watches.
  otherProp->a.setValue(2);
  processDelayQueue();
  EXPECT_EQ(redraws, 1);
  prop->a.setValue(8);
  processDelayQueue();
  EXPECT_EQ(redraws, 2);

  // Without a render callback no change redraws.
  mgr.setRenderCallback(nullptr);
  prop->a.setValue(9);
  processDelayQueue();
  EXPECT_EQ(redraws, 2);
  other->unref();
  scene->unref();
}

TEST_F(SceneManagerTest, BackgroundChangesRedrawInTheirOwnMode) {
  // No window is opened, because the callback below never renders and so no GL call is made.
  SoSceneManager mgr;
  TestGroup *scene = new TestGroup;
  mgr.setSceneGraph(scene);
  int redraws = 0;
  mgr.setRenderCallback([](void *data, SoSceneManager *) { ++*static_cast<int *>(data); }, &redraws);
  mgr.activate();
  // A background change redraws only if it concerns the current mode: the colour in RGB mode, the
  // index in colour-index mode.
  struct Case {
    bool rgb;
    bool colour;  // else index
    int redraws;
  } cases[] = {{true, true, 1}, {true, false, 0}, {false, true, 0}, {false, false, 1}};
  // The count is reset before the mode is set, so a redraw caused by the mode switch would be
  // counted too; the third row switches to index mode and expects 0. The last row sets index 3
  // again, the value the second row already stored, and still expects a redraw.
  for (const Case &c : cases) {
    redraws = 0;
    mgr.setRGBMode(c.rgb);
    if (c.colour)
      mgr.setBackgroundColor(SbColor(0.5f, 0.5f, 0.5f));
    else
      mgr.setBackgroundIndex(3);
    processDelayQueue();
    EXPECT_EQ(redraws, c.redraws) << "rgb " << c.rgb << " colour " << c.colour;
  }
  EXPECT_EQ(mgr.getBackgroundIndex(), 3);
  EXPECT_EQ(mgr.getBackgroundColor(), SbColor(0.5f, 0.5f, 0.5f));
}

TEST_F(SceneManagerTest, AntialiasingPassesStartFromTheBackground) {
  GLTestWindow w(40, 40);
  ASSERT_TRUE(w.ok());
  FnNode *node = new FnNode;
  std::vector<std::vector<int>> cornerAtPassStart;
  // Runs once per pass. It reads the corner before painting, so it records what the pass found
  // there: red if the pass began with a clear, white if the picture of the pass before was still
  // there.
  node->onRender = [&](SoAction *a) {
    unsigned char rgb[3];
    // Keeps GL from padding rows, to match the three-byte array.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(2, 2, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    cornerAtPassStart.push_back({rgb[0], rgb[1], rgb[2]});
    (void)a;
    // Each pass paints the whole window white.
    glDisable(GL_LIGHTING);
    // Without the depth test the rectangle covers the window whatever the depth buffer holds.
    glDisable(GL_DEPTH_TEST);
    glColor3f(1, 1, 1);
    glRectf(-1, -1, 1, 1);
  };
  SoSceneManager mgr;
  mgr.setWindowSize(SbVec2s(40, 40));
  mgr.setSceneGraph(node);
  mgr.setBackgroundColor(SbColor(1, 0, 0));

  // Smoothing and the number of passes are separate settings: smoothing alone still renders once.
  mgr.setAntialiasing(TRUE, 1);
  int smoothing = 0, passes = 0;
  mgr.getAntialiasing(smoothing, passes);
  EXPECT_TRUE(smoothing);
  EXPECT_EQ(passes, 1);
  mgr.render();
  EXPECT_EQ(cornerAtPassStart.size(), 1u);

  cornerAtPassStart.clear();
  // Three passes without smoothing. The old records were cleared first, so the list holds these
  // three alone.
  mgr.setAntialiasing(FALSE, 3);
  mgr.render();
  std::vector<int> red{255, 0, 0};
  EXPECT_EQ(cornerAtPassStart, (std::vector<std::vector<int>>{red, red, red}));
}

// --- offscreen renderer -----------------------------------------------

namespace {

// Whether GL draws into GLX pixmaps: a red 4x2 offscreen render reads back
// red. Tried once in a child process, since a GL without pixmap buffers
// may fail hard.
bool pixmapsDraw() {
  // -1 means not tried yet, 0 no, 1 yes. Later calls return the stored answer without forking
  // again.
  static int answer = -1;
  if (answer >= 0) return answer == 1;
  // The child inherits unwritten stdio buffers, and a library that calls exit there would write
  // them a second time. Flushing first leaves nothing to repeat.
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    // Errors of a failing probe stay out of the test output unless the variable is set.
    if (getenv("GLIMMORA_SHOW_PIXMAP_PROBE") == nullptr) freopen("/dev/null", "w", stderr);
    TestGroup *empty = new TestGroup;
    empty->ref();
    SoOffscreenRenderer r(SbViewportRegion(4, 2));
    r.setBackgroundColor(SbColor(1, 0, 0));
    bool red = r.render(empty) && r.getBuffer() != nullptr;
    // The 4x2 picture has 8 pixels of three bytes. The loop stops at the first pixel that is not
    // red.
    for (int i = 0; red && i < 8; i++) red = r.getBuffer()[3 * i] == 255 && r.getBuffer()[3 * i + 1] == 0;
    // Leaves without exit handlers or static destructors, which belong to the parent's run of the
    // tests.
    _exit(red ? 0 : 1);
  }
  int status = 0;
  // A child that died from a signal fails WIFEXITED, and a failed fork fails pid > 0, so both give
  // 0, the same answer as a wrong picture.
  answer = pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return answer == 1;
}

// GTEST_SKIP returns from the function it stands in, so this belongs directly in a test body,
// before anything that would need releasing.
#define SKIP_UNLESS_PIXMAPS_DRAW() \
  if (!pixmapsDraw()) GTEST_SKIP() << "GL does not draw into GLX pixmaps yet"
// Checks of what was drawn, made once GL draws into pixmaps.
#define IF_PIXMAPS_DRAW if (pixmapsDraw())

// Gives each test an empty scene and a supply of output files. It opens no window, as the renderer
// draws into pixmaps of its own.
class OffscreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initActionTestNodes();
    setenv("TSR_LIGHT_HACK", "1", 1);
    root = new TestGroup;
    // Actions and paths take and drop references to the scene; this one keeps the count from
    // reaching zero between them.
    root->ref();
  }
  void TearDown() override {
    unsetenv("TSR_LIGHT_HACK");
    root->unref();
  }
  // A new file in a private directory, opened for reading and writing.
  FILE *tempFile(std::string &path) {
    // The counter gives each call in a test a new name, out0, out1 and so on, and path is
    // overwritten with the latest.
    path = dir.file("out" + std::to_string(files++));
    return fopen(path.c_str(), "w+");
  }
  // A file that cannot be opened gives the same empty list as an empty file.
  static std::vector<std::string> readLines(const std::string &path) {
    std::vector<std::string> lines;
    FILE *f = fopen(path.c_str(), "r");
    if (f == nullptr) return lines;
    // A line of more than 511 characters would come back in pieces; the longest the tests expect
    // has 64.
    char buf[512];
    while (fgets(buf, sizeof buf, f) != nullptr) {
      std::string s(buf);
      if (!s.empty() && s.back() == '\n') s.pop_back();
      lines.push_back(s);
    }
    fclose(f);
    return lines;
  }
  TestGroup *root;
  glimmora_test::TempDir dir;
  int files = 0;
};

}  // namespace

TEST_F(OffscreenTest, RendersIntoABufferOfTheBackground) {
  SoOffscreenRenderer r(SbViewportRegion(100, 50));
  r.setBackgroundColor(SbColor(1, 0, 0));
  EXPECT_EQ(r.getBuffer(), nullptr) << "nothing before a render";
  ASSERT_TRUE(r.render(root));
  const unsigned char *buf = r.getBuffer();
  ASSERT_NE(buf, nullptr);
  EXPECT_EQ(r.getBuffer(), buf) << "read once per render";
  IF_PIXMAPS_DRAW {
    int wrong = 0;
    for (int i = 0; i < 100 * 50; i++)
      if (buf[3 * i] != 255 || buf[3 * i + 1] != 0 || buf[3 * i + 2] != 0) wrong++;
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(OffscreenTest, DrawsTheSceneAndReadsEachRenderAgain) {
  SKIP_UNLESS_PIXMAPS_DRAW();
  SoOffscreenRenderer r(SbViewportRegion(100, 50));
  ASSERT_TRUE(r.render(root));
  ASSERT_NE(r.getBuffer(), nullptr);

  // A square in the middle over green.
  root->addChild(unitSquare());
  // The new region and background take effect at the next render, which also needs a pixmap of the
  // new size.
  r.setViewportRegion(SbViewportRegion(60, 60));
  r.setBackgroundColor(SbColor(0, 1, 0));
  ASSERT_TRUE(r.render(root));
  const unsigned char *buf = r.getBuffer();
  // Holds buf by reference, so it follows the pointer when that changes, but it assumes rows of 60
  // pixels with three bytes each. It does not fit the two-byte layout read further down.
  auto at = [&buf](int x, int y) {
    const unsigned char *p = buf + (size_t(y) * 60 + size_t(x)) * 3;
    return std::vector<int>{p[0], p[1], p[2]};
  };
  // The square covers pixels 15 to 45 of the 60, so (5, 5) is background and (30, 30) is inside.
  EXPECT_EQ(at(5, 5), (std::vector<int>{0, 255, 0}));
  EXPECT_EQ(at(30, 30), (std::vector<int>{204, 204, 204}));

  // Luminance and alpha come in their own layouts.
  r.setComponents(SoOffscreenRenderer::LUMINANCE_TRANSPARENCY);
  ASSERT_TRUE(r.render(root));
  buf = r.getBuffer();
  // GL forms luminance by adding the three channels: 0 + 255 + 0.
  EXPECT_EQ(buf[0], 255) << "green's luminance";
  EXPECT_EQ(buf[1], 0) << "the background's alpha";
}

TEST_F(OffscreenTest, RendersAPath) {
  SKIP_UNLESS_PIXMAPS_DRAW();
  root->addChild(unitSquare());
  SoPath *path = new SoPath(root);
  path->ref();
  path->append(0);
  SoOffscreenRenderer r(SbViewportRegion(20, 20));
  ASSERT_TRUE(r.render(path));
  const unsigned char *buf = r.getBuffer();
  ASSERT_NE(buf, nullptr);
  // Pixel (10, 10) of a picture 20 wide, at byte 630 and inside the square's 5 to 15. Byte 0 is
  // the corner, still in the default black.
  EXPECT_EQ(buf[(10 * 20 + 10) * 3], 204);
  EXPECT_EQ(buf[0], 0);
  path->unref();
}

TEST_F(OffscreenTest, RGBFileReadsBackAndLeavesTheCallersFileOpen) {
  SoOffscreenRenderer r(SbViewportRegion(100, 50));
  r.setBackgroundColor(SbColor(1, 0, 0));
  std::string path;
  FILE *fp = tempFile(path);
  ASSERT_NE(fp, nullptr);
  EXPECT_FALSE(r.writeToRGB(fp)) << "nothing rendered yet";
  ASSERT_TRUE(r.render(root));
  ASSERT_TRUE(r.writeToRGB(fp));
  // Closing succeeds only if the writer has not closed the descriptor itself. It also flushes the
  // data before the file is opened again by name.
  EXPECT_EQ(fclose(fp), 0) << "the caller's descriptor is still its own";

  RgbImage *im = iopen(path.c_str(), "r", 0, 0, 0, 0, 0);
  ASSERT_NE(im, nullptr);
  EXPECT_EQ(im->xsize, 100);
  EXPECT_EQ(im->ysize, 50);
  EXPECT_EQ(im->zsize, 3);
  EXPECT_EQ(im->type, RGB_RLE(2));
  std::vector<uint16_t> row(100);
  int wrong = 0;
  // The file keeps its channels apart, so each row is read three times. Channel 0 is red and
  // should hold 255, the other two 0.
  for (unsigned y = 0; y < 50; y++) {
    for (unsigned z = 0; z < 3; z++) {
      ASSERT_GE(getrow(im, row.data(), y, z), 0);
      for (uint16_t v : row)
        if (v != (z == 0 ? 255 : 0)) wrong++;
    }
  }
  IF_PIXMAPS_DRAW { EXPECT_EQ(wrong, 0); }
  iclose(im);

  // Luminance: one channel, two dimensions.
  r.setComponents(SoOffscreenRenderer::LUMINANCE);
  r.setBackgroundColor(SbColor(0.2f, 0.2f, 0.2f));
  ASSERT_TRUE(r.render(root));
  fp = tempFile(path);
  ASSERT_TRUE(r.writeToRGB(fp));
  fclose(fp);
  im = iopen(path.c_str(), "r", 0, 0, 0, 0, 0);
  ASSERT_NE(im, nullptr);
  EXPECT_EQ(im->dim, 2);
  EXPECT_EQ(im->zsize, 1);
  ASSERT_GE(getrow(im, row.data(), 10, 0), 0);
  // 0.2 * 255 = 51 for each channel, and the sum of the three is 153.
  IF_PIXMAPS_DRAW { EXPECT_EQ(row[10], 153) << "0.2 in each of three channels"; }
  iclose(im);

  // Transparency cannot be written: nothing is.
  r.setComponents(SoOffscreenRenderer::RGB_TRANSPARENCY);
  ASSERT_TRUE(r.render(root));
  fp = tempFile(path);
  // Both writers refuse four-component pictures before writing a byte, so the file stays empty.
  EXPECT_FALSE(r.writeToRGB(fp));
  EXPECT_FALSE(r.writeToPostScript(fp));
  fclose(fp);
  EXPECT_TRUE(readLines(path).empty());
}

TEST_F(OffscreenTest, PostScriptHasTheHeaderScaleAndHexRows) {
  SoOffscreenRenderer r(SbViewportRegion(100, 50));
  r.setBackgroundColor(SbColor(1, 0, 0));
  ASSERT_TRUE(r.render(root));
  std::string path;
  FILE *fp = tempFile(path);
  ASSERT_TRUE(r.writeToPostScript(fp, SbVec2f(2, 1)));
  fclose(fp);
  std::vector<std::string> lines = readLines(path);
  // 31 header lines, the picture, and two closing lines. The picture has 100 * 50 * 3 = 15000
  // bytes, or 30000 hex digits; at 64 a line that makes 468 full lines and one of 48.
  ASSERT_EQ(lines.size(), 31u + 469u + 2u);
  EXPECT_EQ(lines[0], "%!PS-Adobe-2.0 EPSF-1.2");
  EXPECT_EQ(lines[1], "%%Creator: ULMO program output");
  // The print size is in inches and PostScript counts 72 points to the inch, so 2 by 1 becomes 144
  // by 72.
  EXPECT_EQ(lines[2], "%%BoundingBox: 0 0 144 72");
  EXPECT_EQ(lines[3], "%%EndComments");
  EXPECT_EQ(lines[4], "gsave");
  EXPECT_EQ(lines[5], "/bwproc {");
  EXPECT_EQ(lines[23], "} if");
  // One row of the picture: 100 pixels of three bytes.
  EXPECT_EQ(lines[24], "/picstr 300 string def");
  EXPECT_EQ(lines[25], "144 72 scale");
  EXPECT_EQ(lines[26], "100 50 8");
  EXPECT_EQ(lines[27], "[100 0 0 50 0 0]");
  EXPECT_EQ(lines[28], "{currentfile picstr readhexstring pop}");
  EXPECT_EQ(lines[29], "false 3");
  EXPECT_EQ(lines[30], "colorimage");
  for (int i = 0; i < 468; i++) {
    ASSERT_EQ(lines[31 + i].size(), 64u) << "line " << i;
    // The pattern runs on across lines: every line starts 32 bytes on.
    std::string expect;
    for (int b = 0; b < 32; b++) expect += (((i * 32 + b) % 3) == 0) ? "ff" : "00";
    IF_PIXMAPS_DRAW { EXPECT_EQ(lines[31 + i], expect) << "line " << i; }
  }
  EXPECT_EQ(lines[31 + 468].size(), 48u);
  EXPECT_EQ(lines[31 + 469], "grestore");
  EXPECT_EQ(lines[31 + 470], "showpage");

  // At the region's 72 pixels per inch the picture keeps its pixel size.
  fp = tempFile(path);
  ASSERT_TRUE(r.writeToPostScript(fp));
  fclose(fp);
  lines = readLines(path);
  ASSERT_GT(lines.size(), 26u);
  EXPECT_EQ(lines[2], "%%BoundingBox: 0 0 100 50");
  EXPECT_EQ(lines[25], "100 50 scale");
}

TEST_F(OffscreenTest, OneCacheContextPerPixmapAndTheActionsSettingsReachTheRender) {
  FnNode *probe = new FnNode;
  std::vector<unsigned long> contexts;
  std::vector<int> passes;
  std::vector<int> transparency;
  probe->onRender = [&](SoAction *a) {
    SoGLRenderAction *ra = static_cast<SoGLRenderAction *>(a);
    // With two passes the probe is called twice per render. Recording pass 0 alone gives one entry
    // per render.
    if (ra->getCurPass() != 0) return;
    contexts.push_back(ra->getCacheContext());
    passes.push_back(ra->getNumPasses());
    transparency.push_back(ra->getTransparencyType());
  };
  root->addChild(probe);
  SoOffscreenRenderer r(SbViewportRegion(16, 16));
  r.getGLRenderAction()->setNumPasses(2);
  r.getGLRenderAction()->setTransparencyType(SoGLRenderAction::BLENDED);
  ASSERT_TRUE(r.render(root));
  ASSERT_TRUE(r.render(root));
  r.setViewportRegion(SbViewportRegion(24, 16));
  ASSERT_TRUE(r.render(root));
  ASSERT_EQ(contexts.size(), 3u);
  EXPECT_EQ(contexts[0], contexts[1]) << "the same pixmap and context: the same caches";
  EXPECT_NE(contexts[1], contexts[2]) << "a new context at a new size";
  EXPECT_GE(contexts[0], 10000u);
  EXPECT_EQ(passes, (std::vector<int>{2, 2, 2}));
  EXPECT_EQ(transparency[0], SoGLRenderAction::BLENDED);

  // A borrowed action lends its region too.
  SoGLRenderAction borrowed(SbViewportRegion(8, 4));
  borrowed.setNumPasses(1);
  SoOffscreenRenderer b(&borrowed);
  ASSERT_TRUE(b.render(root));
  EXPECT_EQ(b.getViewportRegion().getViewportSizePixels(), SbVec2s(8, 4));
  EXPECT_EQ(passes.back(), 1);
  b.setGLRenderAction(nullptr);
  EXPECT_EQ(b.getGLRenderAction(), &borrowed) << "a renderer always has an action";
}

TEST_F(OffscreenTest, SizesOutsideWhatGLRendersFailWithoutAPixmap) {
  SbVec2s most = SoOffscreenRenderer::getMaximumResolution();
  ASSERT_GT(most[0], 0);
  ASSERT_GT(most[1], 0);
  std::vector<SbVec2s> bad = {SbVec2s(0, 10), SbVec2s(10, 0)};
  // Sizes are shorts, so one more than 32767 would not fit; at that limit there is no larger width
  // to try.
  if (most[0] < 32767) bad.push_back(SbVec2s(short(most[0] + 1), 4));
  for (const SbVec2s &size : bad) {
    // The braces matter: with parentheses the line would declare a function r taking a parameter
    // named size.
    SoOffscreenRenderer r{SbViewportRegion(size)};
    EXPECT_FALSE(r.render(root)) << size[0] << "x" << size[1];
    EXPECT_EQ(r.getBuffer(), nullptr);
  }
  // Pixels per inch of the server's first screen.
  Display *dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  // Millimetres to inches: a screen 1000 pixels and 254 mm wide has 1000 * 25.4 / 254 = 100 pixels
  // per inch.
  float expect = DisplayWidth(dpy, 0) * 25.4f / DisplayWidthMM(dpy, 0);
  XCloseDisplay(dpy);
  EXPECT_FLOAT_EQ(SoOffscreenRenderer::getScreenPixelsPerInch(), expect);
}

TEST_F(OffscreenTest, WithoutAServerNothingRendersAndTheProcessGoesOn) {
  // Copied into a string because setenv may invalidate the pointer getenv returns. DISPLAY must be
  // set when the test starts.
  std::string saved = getenv("DISPLAY");
  setenv("DISPLAY", ":4711", 1);
  SoOffscreenRenderer r(SbViewportRegion(100, 50));
  EXPECT_FALSE(r.render(root));
  EXPECT_EQ(r.getBuffer(), nullptr);
  std::string path;
  FILE *fp = tempFile(path);
  EXPECT_FALSE(r.writeToRGB(fp));
  EXPECT_FALSE(r.writeToPostScript(fp));
  fclose(fp);
  // Without a server to ask, the resolution falls back to 75, and the maximum size to -1 by -1.
  EXPECT_EQ(SoOffscreenRenderer::getScreenPixelsPerInch(), 75.0f);
  EXPECT_EQ(SoOffscreenRenderer::getMaximumResolution(), SbVec2s(-1, -1));
  // Later tests in this process need the real display. The checks above are EXPECTs, which do not
  // leave the test, so this line is reached even when one of them fails.
  setenv("DISPLAY", saved.c_str(), 1);
  EXPECT_TRUE(r.render(root)) << "the next render starts afresh";
}

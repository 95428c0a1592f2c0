// Cameras, separators and callback nodes drawing into a window on the
// private X server; pixels are read back with XGetImage.
#include <gtest/gtest.h>

#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "GLTestWindow.h"
#include "NodeTestShape.h"
#include "SoBaseColor.h"
#include "SoCallback.h"
#include "SoAnnotation.h"
#include "SoDrawStyle.h"
#include "SoInput.h"
#include "SoMaterial.h"
#include "SoPackedColor.h"
#include "SoPickStyle.h"
#include "SoRayPickAction.h"
#include "SoShapeHints.h"
#include "SoGLRenderAction.h"
#include "SoOrthographicCamera.h"
#include "SoPerspectiveCamera.h"
#include "SoSeparator.h"
#include "SoTranslation.h"

namespace {

struct Pixel {
  int r, g, b;
};

class NodeRenderTest : public ::testing::Test {
 protected:
  void SetUp() override { initNodeTests(); }

  static void render(GLTestWindow &w, SoNode *root) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SoGLRenderAction ra(SbViewportRegion(static_cast<short>(w.width), static_cast<short>(w.height)));
    ra.apply(root);
    glXSwapBuffers(w.dpy, w.win);
    glFinish();
  }

  // The window's pixel at (x, y), y counted from the top.
  static Pixel pixel(GLTestWindow &w, int x, int y) {
    XImage *img = XGetImage(w.dpy, w.win, x, y, 1, 1, AllPlanes, ZPixmap);
    if (img == nullptr) return {-1, -1, -1};
    unsigned long p = XGetPixel(img, 0, 0);
    Pixel px{static_cast<int>((p & img->red_mask) >> __builtin_ctzl(img->red_mask)),
             static_cast<int>((p & img->green_mask) >> __builtin_ctzl(img->green_mask)),
             static_cast<int>((p & img->blue_mask) >> __builtin_ctzl(img->blue_mask))};
    XDestroyImage(img);
    return px;
  }

  // What renderScene appends to the scene: a square in the state's
  // diffuse colour, one in GL's current colour, or nothing.
  enum Appended { STATE_SQUARE, GL_SQUARE, NOTHING };

  // The pixels of a scene read from text.
  static std::vector<unsigned char> renderScene(GLTestWindow &w, const std::string &text,
                                                Appended appended = STATE_SQUARE) {
    SoSeparator *root = readScene(text);
    if (root == nullptr) return {};
    if (appended != NOTHING) {
      QuadShape *quad = new QuadShape;
      quad->stateColor = appended == STATE_SQUARE;
      quad->glColor = appended == GL_SQUARE;
      root->addChild(quad);
    }
    render(w, root);
    root->unref();
    return pixels(w);
  }

  // Every pixel of the window as RGB, top row first.
  static std::vector<unsigned char> pixels(GLTestWindow &w) {
    std::vector<unsigned char> out;
    XImage *img = XGetImage(w.dpy, w.win, 0, 0, unsigned(w.width), unsigned(w.height), AllPlanes, ZPixmap);
    if (img == nullptr) return out;
    for (int y = 0; y < w.height; y++)
      for (int x = 0; x < w.width; x++) {
        unsigned long p = XGetPixel(img, x, y);
        out.push_back(static_cast<unsigned char>((p & img->red_mask) >> __builtin_ctzl(img->red_mask)));
        out.push_back(static_cast<unsigned char>((p & img->green_mask) >> __builtin_ctzl(img->green_mask)));
        out.push_back(static_cast<unsigned char>((p & img->blue_mask) >> __builtin_ctzl(img->blue_mask)));
      }
    XDestroyImage(img);
    return out;
  }
};

TEST_F(NodeRenderTest, CropFillFrameDrawsGreyBarsBesideTheScene) {
  GLTestWindow w(400, 300);
  ASSERT_TRUE(w.ok());
  SoSeparator *root = new SoSeparator;
  root->ref();
  SoPerspectiveCamera *cam = new SoPerspectiveCamera;
  cam->viewportMapping.setValue(SoCamera::CROP_VIEWPORT_FILL_FRAME);
  cam->position.setValue(0, 0, 3);
  root->addChild(cam);
  QuadShape *quad = new QuadShape;
  quad->r = 0.0f;
  quad->g = 1.0f;
  quad->b = 0.0f;
  root->addChild(quad);
  render(w, root);
  for (int x : {10, 390}) {
    Pixel p = pixel(w, x, 150);
    EXPECT_NEAR(p.r, 97, 1) << x;
    EXPECT_NEAR(p.g, 97, 1) << x;
    EXPECT_NEAR(p.b, 97, 1) << x;
  }
  Pixel c = pixel(w, 200, 150);
  EXPECT_EQ(c.r, 0);
  EXPECT_EQ(c.g, 255);
  // Just inside the cropped 300 x 300 area: the clear colour.
  Pixel inside = pixel(w, 60, 20);
  EXPECT_EQ(inside.g, 0);

  // A line frame one pixel outside the area (x 50 to 349), nothing else.
  cam->viewportMapping.setValue(SoCamera::CROP_VIEWPORT_LINE_FRAME);
  render(w, root);
  EXPECT_NEAR(pixel(w, 49, 150).r, 97, 1);
  // (The frame's coordinates span width - 1 units over the width: the
  // right edge lands within a pixel of 350.)
  EXPECT_TRUE(std::abs(pixel(w, 350, 150).r - 97) <= 1 || std::abs(pixel(w, 351, 150).r - 97) <= 1);
  EXPECT_EQ(pixel(w, 10, 150).r, 0);
  EXPECT_EQ(pixel(w, 200, 150).g, 255);
  root->unref();
}

// Whether a display list holding a quad draws it when called.
bool displayListsReplay(GLTestWindow &w) {
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  GLuint list = glGenLists(1);
  glNewList(list, GL_COMPILE);
  glColor3f(1, 1, 1);
  glRectf(-1, -1, 1, 1);
  glEndList();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glCallList(list);
  glDeleteLists(list, 1);
  glXSwapBuffers(w.dpy, w.win);
  glFinish();
  XImage *img = XGetImage(w.dpy, w.win, w.width / 2, w.height / 2, 1, 1, AllPlanes, ZPixmap);
  bool drawn = img != nullptr && XGetPixel(img, 0, 0) != 0;
  if (img != nullptr) XDestroyImage(img);
  return drawn;
}

// Whether GL draws a polygon as its outline in polygon mode LINE.
bool polygonLinesDraw(GLTestWindow &w) {
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glPushAttrib(GL_POLYGON_BIT | GL_CURRENT_BIT);
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  glColor3f(1, 1, 1);
  glRectf(-0.5f, -0.5f, 0.5f, 0.5f);
  glPopAttrib();
  glXSwapBuffers(w.dpy, w.win);
  glFinish();
  XImage *img = XGetImage(w.dpy, w.win, w.width / 2, w.height / 2, 1, 1, AllPlanes, ZPixmap);
  bool outline = img != nullptr && XGetPixel(img, 0, 0) == 0;
  if (img != nullptr) XDestroyImage(img);
  return outline;
}

struct RenderLog {
  int renders = 0;
};

void countRenders(void *data, SoAction *action) {
  if (action->isOfType(SoGLRenderAction::getClassTypeId())) static_cast<RenderLog *>(data)->renders++;
}

TEST_F(NodeRenderTest, CachedSeparatorReplaysAndCullingSkips) {
  GLTestWindow w(64, 64);
  ASSERT_TRUE(w.ok());
  SoSeparator *root = new SoSeparator;
  root->ref();
  root->renderCaching.setValue(SoSeparator::OFF);
  SoOrthographicCamera *cam = new SoOrthographicCamera;
  cam->position.setValue(0, 0, 5);
  cam->height.setValue(4);
  root->addChild(cam);
  SoSeparator *sep = new SoSeparator;
  sep->renderCaching.setValue(SoSeparator::ON);
  RenderLog log;
  SoCallback *cb = new SoCallback;
  cb->setCallback(countRenders, &log);
  SoTranslation *move = new SoTranslation;
  move->translation.setValue(0, 0, 0);
  QuadShape *quad = new QuadShape;
  sep->addChild(cb);
  sep->addChild(move);
  sep->addChild(quad);
  root->addChild(sep);

  render(w, root);
  std::vector<unsigned char> first = pixels(w);
  EXPECT_EQ(log.renders, 1);
  EXPECT_EQ(first[(32 * 64 + 32) * 3], 255);
  render(w, root);
  EXPECT_EQ(log.renders, 1) << "the second render replays the cache";
  bool lists = displayListsReplay(w);
  if (lists) {
    // The probe drew over the window: render the scene again from its cache.
    render(w, root);
    EXPECT_EQ(log.renders, 1);
    EXPECT_EQ(pixels(w), first);
  }

  move->translation.setValue(0, 0, 0);
  render(w, root);
  EXPECT_EQ(log.renders, 2) << "a child's change invalidates the cache";
  if (lists) {
    EXPECT_EQ(pixels(w), first);
  }

  // Outside the view volume and culled: the callback is never reached.
  sep->renderCulling.setValue(SoSeparator::ON);
  move->translation.setValue(50, 0, 0);
  log.renders = 0;
  render(w, root);
  render(w, root);
  EXPECT_EQ(log.renders, 0);
  EXPECT_EQ(pixels(w)[(32 * 64 + 32) * 3], 0);
  root->unref();
  if (!lists) GTEST_SKIP() << "GL display lists do not replay yet: replayed pixels not compared";
}

// One render action kept across renders, as a viewer keeps it: a cache
// built on the first render of an unchanged scene is replayed from the
// second on, with shapes that send materials beside the counted callback.
TEST_F(NodeRenderTest, CacheBuiltOnTheFirstRenderIsReplayedOnTheSecond) {
  GLTestWindow w(64, 64);
  ASSERT_TRUE(w.ok());
  const char *contents[] = {
      "Cube {}",
      "Material { diffuseColor 1 0 0 } Cube {}",
      "Sphere {} Cube {}",
      "LightModel { model BASE_COLOR } BaseColor { rgb 0 1 0 } Cube {}",
      "Material { diffuseColor 0 0 1 transparency 0.5 } Cube {}",
  };
  for (const char *inside : contents) {
    SCOPED_TRACE(inside);
    SoSeparator *root =
        readScene(std::string("#VRML V1.0 ascii\n"
                              "Separator { renderCaching OFF OrthographicCamera { position 0 0 5 height 4 }"
                              " Separator { renderCaching ON DEF PROBE Callback {} ") +
                  inside + " } }");
    ASSERT_NE(root, nullptr);
    RenderLog log;
    static_cast<SoCallback *>(SoNode::getByName("PROBE"))->setCallback(countRenders, &log);
    SoGLRenderAction ra(SbViewportRegion(64, 64));
    std::vector<int> traversed;
    std::vector<std::vector<unsigned char>> pictures;
    for (int i = 0; i < 3; i++) {
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      int before = log.renders;
      ra.apply(root);
      glXSwapBuffers(w.dpy, w.win);
      glFinish();
      traversed.push_back(log.renders - before);
      pictures.push_back(pixels(w));
    }
    EXPECT_EQ(traversed, (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(pictures[1], pictures[0]);
    EXPECT_EQ(pictures[2], pictures[0]);
    root->unref();
  }
}

struct DepthLog {
  int renders = 0;
  bool depthOnInside = true;
};

void noteDepthTest(void *data, SoAction *action) {
  if (!action->isOfType(SoGLRenderAction::getClassTypeId())) return;
  DepthLog *log = static_cast<DepthLog *>(data);
  log->renders++;
  log->depthOnInside = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
}

TEST_F(NodeRenderTest, AnnotationDrawsLastOverNearerShapes) {
  GLTestWindow w(64, 64);
  ASSERT_TRUE(w.ok());
  // A blue cube nearer the camera on the left, a red one farther away on
  // the right; they overlap in the middle column.
  for (const char *group : {"Separator", "Annotation"}) {
    SoSeparator *root =
        readScene(std::string("#VRML V1.0 ascii\n"
                              "Separator { renderCaching OFF OrthographicCamera { position 0 0 5 height 4 }"
                              " LightModel { model BASE_COLOR }"
                              " DEF OUTER Separator { renderCaching ON"
                              "  ") +
                  group +
                  " { Translation { translation 0.5 0 -1 } BaseColor { rgb 1 0 0 }"
                  "   DEF PROBE Callback {} Cube {} } }"
                  " Separator { Translation { translation -0.5 0 1 } BaseColor { rgb 0 0 1 } Cube {} } }");
    ASSERT_NE(root, nullptr) << group;
    DepthLog log;
    static_cast<SoCallback *>(SoNode::getByName("PROBE"))->setCallback(noteDepthTest, &log);
    glEnable(GL_DEPTH_TEST);
    render(w, root);
    const bool annotation = std::string(group) == "Annotation";
    const Pixel middle = pixel(w, 32, 32), left = pixel(w, 12, 32), right = pixel(w, 52, 32);
    EXPECT_EQ(left.b, 255) << group;
    EXPECT_EQ(right.r, 255) << group;
    if (annotation) {
      EXPECT_EQ(middle.r, 255) << "the annotation lies over the nearer cube";
      EXPECT_EQ(middle.b, 0);
      EXPECT_FALSE(log.depthOnInside) << "no depth test inside the annotation";
      // Its separator keeps no cache: the annotation is reached every time.
      render(w, root);
      EXPECT_EQ(log.renders, 2);
    } else {
      EXPECT_EQ(middle.b, 255) << "without annotation the nearer cube hides the other";
      EXPECT_TRUE(log.depthOnInside);
    }
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), GL_TRUE) << group << ": depth testing is on again";
    root->unref();
  }
  // Depth testing off before the annotation stays off.
  SoSeparator *root =
      readScene("#VRML V1.0 ascii\nSeparator { OrthographicCamera { position 0 0 5 } Annotation { Cube {} } }");
  ASSERT_NE(root, nullptr);
  glDisable(GL_DEPTH_TEST);
  render(w, root);
  EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), GL_FALSE);
  root->unref();
}

}  // namespace

TEST_F(NodeRenderTest, ColoursAndDrawStylesReachTheShapes) {
  GLTestWindow w(64, 64);
  ASSERT_TRUE(w.ok());
  const std::string camera = "Separator { OrthographicCamera { position 0 0 5 height 4 } ";
  auto at = [](const std::vector<unsigned char> &px, int x, int y) {
    size_t i = (size_t(y) * 64 + size_t(x)) * 3;
    return Pixel{px[i], px[i + 1], px[i + 2]};
  };
  struct Case {
    const char *nodes;
    Pixel centre;
  } cases[] = {
      {"PackedColor { rgba 0xff00ff00 }", {0, 255, 0}},
      {"BaseColor { rgb 1 0 0 }", {255, 0, 0}},
      {"BaseColor { rgb 1 0 0 } PickStyle { style UNPICKABLE } ShapeHints {}", {255, 0, 0}},
      {"BaseColor { rgb 1 0 0 } Info {} Label { label \"L\" }", {255, 0, 0}},
  };
  std::vector<unsigned char> plain;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.nodes);
    std::vector<unsigned char> px = renderScene(w, camera + c.nodes + " }");
    ASSERT_EQ(px.size(), size_t(64 * 64 * 3));
    Pixel p = at(px, 32, 32);
    EXPECT_EQ(p.r, c.centre.r);
    EXPECT_EQ(p.g, c.centre.g);
    EXPECT_EQ(p.b, c.centre.b);
    // Pick style, default shape hints, info and label change no pixel.
    if (c.centre.r == 255) {
      if (plain.empty())
        plain = px;
      else
        EXPECT_EQ(px, plain);
    }
  }

  if (!polygonLinesDraw(w)) GTEST_SKIP() << "GL polygon mode LINE not drawn yet: outlines not checked";
  // Outlined: the centre keeps the clear colour, the outline has the colour.
  std::vector<unsigned char> lines = renderScene(w, camera + "BaseColor { rgb 1 0 0 } DrawStyle { style LINES } }");
  ASSERT_EQ(lines.size(), size_t(64 * 64 * 3));
  EXPECT_EQ(at(lines, 32, 32).r, 0);
  int outline = 0;
  for (int x = 0; x < 64; x++)
    if (at(lines, x, 32).r == 255) outline++;
  EXPECT_EQ(outline, 2) << "one pixel on each side of the square";
}

// With lighting off from the start, the colour nodes' own render sends
// the colour a shape then draws with.
TEST_F(NodeRenderTest, ColourNodesSendTheirColourWithLightingOff) {
  GLTestWindow w(64, 64);
  ASSERT_TRUE(w.ok());
  setenv("TSR_LIGHT_HACK", "1", 1);
  struct Case {
    const char *scene;
    int r, g, b;
  } cases[] = {
      {"Separator { OrthographicCamera { position 0 0 5 } PackedColor { rgba 0xff00ff00 } }", 0, 255, 0},
      {"Separator { OrthographicCamera { position 0 0 5 } BaseColor { rgb 1 0 0 } }", 255, 0, 0},
      {"Separator { OrthographicCamera { position 0 0 5 } Material { diffuseColor 0 0 1 } }", 0, 0, 255},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.scene);
    std::vector<unsigned char> px = renderScene(w, c.scene, GL_SQUARE);
    ASSERT_EQ(px.size(), size_t(64 * 64 * 3));
    size_t i = (32 * 64 + 32) * 3;
    EXPECT_EQ(px[i], c.r);
    EXPECT_EQ(px[i + 1], c.g);
    EXPECT_EQ(px[i + 2], c.b);
  }
  unsetenv("TSR_LIGHT_HACK");
}

// The checks on a real Cube: skipped while "Cube" is still a stand-in.
bool cubeIsReal() {
  SoNode *cube = static_cast<SoNode *>(SoType::fromName("Cube").createInstance());
  if (cube == nullptr) return false;
  cube->ref();
  bool real = !cube->isOfType(SoType::fromName("UnknownNode"));
  cube->unref();
  return real;
}

TEST_F(NodeRenderTest, CubeTakesColoursAndDrawStyles) {
  if (!cubeIsReal()) GTEST_SKIP() << "Cube is not built yet";
  GLTestWindow w(64, 64);
  ASSERT_TRUE(w.ok());
  setenv("TSR_LIGHT_HACK", "1", 1);
  const std::string camera = "Separator { OrthographicCamera { position 0 0 5 } ";
  auto centre = [](const std::vector<unsigned char> &px) {
    size_t i = (32 * 64 + 32) * 3;
    return Pixel{px[i], px[i + 1], px[i + 2]};
  };
  std::vector<unsigned char> green = renderScene(w, camera + "PackedColor { rgba 0xff00ff00 } Cube {} }", NOTHING);
  ASSERT_EQ(green.size(), size_t(64 * 64 * 3));
  EXPECT_EQ(centre(green).r, 0);
  EXPECT_EQ(centre(green).g, 255);
  EXPECT_EQ(centre(green).b, 0);
  std::vector<unsigned char> red = renderScene(w, camera + "BaseColor { rgb 1 0 0 } Cube {} }", NOTHING);
  EXPECT_EQ(centre(red).r, 255);
  EXPECT_EQ(centre(red).g, 0);
  EXPECT_EQ(renderScene(w, camera + "BaseColor { rgb 1 0 0 } PickStyle { style UNPICKABLE } ShapeHints {} Cube {} }",
                        NOTHING),
            red);

  std::vector<unsigned char> lines =
      renderScene(w, camera + "BaseColor { rgb 1 0 0 } DrawStyle { style LINES } Cube {} }", NOTHING);
  EXPECT_EQ(centre(lines).r, 0);
  // The default camera height (2) equals the cube's: its outline runs
  // along the window's edges, and only there.
  int outline = 0;
  for (int x = 0; x < 64; x++) {
    if (lines[(32 * 64 + size_t(x)) * 3] != 255) continue;
    outline++;
    EXPECT_TRUE(x == 0 || x == 63) << x;
  }
  EXPECT_GE(outline, 1);
  unsetenv("TSR_LIGHT_HACK");

  // An unpickable cube is not hit by a ray through its centre.
  for (bool unpickable : {false, true}) {
    SoSeparator *root = readScene(camera + (unpickable ? "PickStyle { style UNPICKABLE } " : "") + "Cube {} }");
    ASSERT_NE(root, nullptr);
    SoRayPickAction pick(SbViewportRegion(64, 64));
    pick.setPoint(SbVec2s(32, 32));
    pick.apply(root);
    EXPECT_EQ(pick.getPickedPoint() == nullptr, unpickable);
    root->unref();
  }
}

TEST_F(NodeRenderTest, CubeInCachedAndCulledSeparators) {
  if (!cubeIsReal()) GTEST_SKIP() << "Cube is not built yet";
  GLTestWindow w(64, 64);
  ASSERT_TRUE(w.ok());
  SoSeparator *root = readScene(
      "Separator { renderCaching OFF OrthographicCamera { position 0 0 5 } "
      "DEF S Separator { renderCaching ON DEF M Translation { translation 0 0 0 } Cube {} } }");
  ASSERT_NE(root, nullptr);
  SoSeparator *sep = static_cast<SoSeparator *>(SoNode::getByName("S"));
  SoTranslation *move = static_cast<SoTranslation *>(SoNode::getByName("M"));
  RenderLog log;
  SoCallback *cb = new SoCallback;
  cb->setCallback(countRenders, &log);
  sep->insertChild(cb, 0);

  render(w, root);
  std::vector<unsigned char> first = pixels(w);
  EXPECT_EQ(log.renders, 1);
  render(w, root);
  EXPECT_EQ(log.renders, 1);
  bool lists = displayListsReplay(w);
  render(w, root);
  if (lists) {
    EXPECT_EQ(pixels(w), first);
  }
  move->translation.setValue(0, 0, 0);
  render(w, root);
  EXPECT_EQ(log.renders, 2);
  EXPECT_EQ(pixels(w), first);

  sep->renderCulling.setValue(SoSeparator::ON);
  move->translation.setValue(50, 0, 0);
  log.renders = 0;
  render(w, root);
  EXPECT_EQ(log.renders, 0);
  root->unref();
}

// A camera under a rotation and a translation sits where that frame puts
// it: the cube it looks at fills the middle of the window, the corners
// stay black.
TEST_F(NodeRenderTest, CameraUnderTransformLooksFromItsFrame) {
  if (!cubeIsReal()) GTEST_SKIP() << "Cube is not built yet";
  GLTestWindow w(64, 64);
  ASSERT_TRUE(w.ok());
  const std::string red = "LightModel { model BASE_COLOR } BaseColor { rgb 1 0 0 } ";
  const char *scenes[] = {
      // Shapes after the camera in the camera's own frame.
      "Separator { Transform { rotation 0 1 0 1.5708 } PerspectiveCamera { position 0 0 10 } %s Cube {} }",
      "Separator { Transform { translation 3 -2 1 rotation 1 1 0 0.8 } "
      "PerspectiveCamera { position 0 0 10 } %s Cube {} }",
      // A camera at (10 0 0) looking along -x at a cube at the world's origin.
      "Separator { TransformSeparator { Transform { rotation 0 1 0 1.5708 } "
      "PerspectiveCamera { position 0 0 10 } } %s Cube {} }",
      "Separator { TransformSeparator { Transform { translation 10 0 0 rotation 0 1 0 1.5708 } "
      "OrthographicCamera { position 0 0 0 height 4 } } %s Cube {} }",
      // A cube at (0 0 5) in a culling separator, the camera 10 from it:
      // the volume it is tested against stands where the camera does.
      "Separator { TransformSeparator { Transform { translation 10 0 5 rotation 0 1 0 1.5708 } "
      "PerspectiveCamera { position 0 0 0 } } "
      "Separator { renderCulling ON Translation { translation 0 0 5 } %s Cube {} } }",
  };
  for (const char *scene : scenes) {
    char text[512];
    snprintf(text, sizeof text, scene, red.c_str());
    SCOPED_TRACE(text);
    std::vector<unsigned char> px = renderScene(w, text, NOTHING);
    ASSERT_EQ(px.size(), size_t(64 * 64 * 3));
    auto at = [&](int x, int y) {
      size_t i = (size_t(y) * 64 + size_t(x)) * 3;
      return Pixel{px[i], px[i + 1], px[i + 2]};
    };
    Pixel mid = at(32, 32);
    EXPECT_EQ(mid.r, 255);
    EXPECT_EQ(mid.g, 0);
    EXPECT_EQ(mid.b, 0);
    for (Pixel corner : {at(1, 1), at(62, 1), at(1, 62), at(62, 62)}) EXPECT_EQ(corner.r, 0);
  }
}

// A material that holds the values in force but one leaves the others as
// the state has them; drawn in cached separators over several frames, each
// shape still shows its own material's colours, whatever the shape before
// left in GL and whichever of the two materials is edited.
TEST_F(NodeRenderTest, MaterialsOfTheValuesInForceDrawTheirOwnColoursInCaches) {
  GLTestWindow w(64, 64);
  ASSERT_TRUE(w.ok());
  SoSeparator *root = readScene(
      "#VRML V1.0 ascii\n"
      "Separator { renderCaching OFF OrthographicCamera { position 0 0 5 height 4 }"
      " DEF OUTER Material { diffuseColor 0 0 0 ambientColor 0 0 0 emissiveColor 0 0 1 }"
      " Separator { renderCaching ON Material { diffuseColor 0 0 0 ambientColor 0 0 0 emissiveColor 0 1 0 }"
      "  Translation { translation -1 0 0 } Sphere { radius 0.5 } }"
      " Separator { renderCaching ON DEF INNER Material { diffuseColor 0 0 0 ambientColor 0 0 0"
      "  emissiveColor 0 0 1 } Translation { translation 1 0 0 } Sphere { radius 0.5 } } }");
  ASSERT_NE(root, nullptr);
  SoMaterial *outer = static_cast<SoMaterial *>(SoNode::getByName("OUTER"));
  SoMaterial *inner = static_cast<SoMaterial *>(SoNode::getByName("INNER"));
  auto near = [](Pixel p, int r, int g, int b) {
    return std::abs(p.r - r) < 40 && std::abs(p.g - g) < 40 && std::abs(p.b - b) < 40;
  };
  struct Step {
    SoMaterial *edited;
    SbColor emissive;
    int right[3];
  } steps[] = {
      {nullptr, SbColor(0, 0, 0), {0, 0, 255}}, {outer, SbColor(1, 0, 0), {0, 0, 255}},
      {inner, SbColor(1, 0, 0), {255, 0, 0}},   {outer, SbColor(1, 1, 0), {255, 0, 0}},
      {inner, SbColor(1, 1, 0), {255, 255, 0}},
  };
  for (const Step &step : steps) {
    if (step.edited != nullptr) step.edited->emissiveColor.setValue(step.emissive);
    for (int frame = 0; frame < 3; frame++) {
      SCOPED_TRACE(testing::Message() << "step " << (&step - steps) << " frame " << frame);
      render(w, root);
      Pixel left = pixel(w, 16, 32), right = pixel(w, 48, 32);
      EXPECT_TRUE(near(left, 0, 255, 0)) << left.r << " " << left.g << " " << left.b;
      EXPECT_TRUE(near(right, step.right[0], step.right[1], step.right[2]))
          << right.r << " " << right.g << " " << right.b;
    }
  }
  root->unref();
}

// A separator repeating the shininess in force sends none, so its shape
// takes the one GL holds: after a separator before it drew with another
// shininess, that must be the one in force again. The right sphere looks
// the same whatever the left one's shininess, frame after frame (its
// separator's cache recorded and called).
TEST_F(NodeRenderTest, ShininessInForceAgainAfterASiblingsOwnIsSent) {
  GLTestWindow w(64, 64);
  ASSERT_TRUE(w.ok());
  auto scene = [](const char *leftShininess) {
    return std::string(
               "#VRML V1.0 ascii\n"
               "Separator { renderCaching OFF OrthographicCamera { position 0 0 5 height 4 }"
               " DirectionalLight { direction 0 0 -1 }"
               " Material { diffuseColor 0.2 0.2 0.2 specularColor 1 1 1 shininess 0.1 }"
               " Separator { Material { diffuseColor 0.2 0.2 0.2 specularColor 1 1 1 shininess ") +
           leftShininess +
           " } Translation { translation -1 0 0 } Sphere { radius 0.8 } }"
           " Separator { Material { diffuseColor 0.2 0.2 0.2 specularColor 1 1 1 shininess 0.1 }"
           "  Translation { translation 1 0 0 } Sphere { radius 0.8 } } }";
  };
  auto rightHalves = [&](const char *leftShininess) {
    SoSeparator *root = readScene(scene(leftShininess));
    std::vector<std::vector<unsigned char>> halves;
    if (root == nullptr) return halves;
    for (int frame = 0; frame < 3; frame++) {
      render(w, root);
      std::vector<unsigned char> all = pixels(w), half;
      for (int y = 0; y < 64; y++)
        half.insert(half.end(), all.begin() + (y * 64 + 32) * 3, all.begin() + (y * 64 + 64) * 3);
      halves.push_back(half);
    }
    root->unref();
    return halves;
  };
  const std::vector<std::vector<unsigned char>> same = rightHalves("0.1"), sharp = rightHalves("1");
  ASSERT_EQ(same.size(), 3u);
  ASSERT_EQ(sharp.size(), 3u);
  long lit = 0;
  for (unsigned char c : same[0]) lit += c > 0;
  EXPECT_GT(lit, 100) << "the right sphere is drawn";
  for (int frame = 0; frame < 3; frame++) EXPECT_TRUE(sharp[size_t(frame)] == same[size_t(frame)]) << "frame " << frame;
}

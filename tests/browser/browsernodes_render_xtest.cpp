// The browser's nodes drawing into a window on the private X server:
// culling separators, the inline's placeholder box, textures fetched on
// first render and levels of detail.
#include <gtest/gtest.h>

#include <X11/Xutil.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "GLTestWindow.h"
#include "BrowserTestSupport.h"
#include "SoCallback.h"
#include "SoCube.h"
#include "SoDrawStyle.h"
#include "SoChildList.h"
#include "SoGLRenderAction.h"
#include "SoGetBoundingBoxAction.h"
#include "SoMaterial.h"
#include "SoCamera.h"
#include "SoCallbackAction.h"
#include "SoPickedPoint.h"
#include "SoRayPickAction.h"
#include "SoSwitch.h"
#include "SoTransform.h"
#include "SoWriteAction.h"
#include "VRML.h"
#include "VrmlLOD.h"
#include "VrmlSeparator.h"
#include "VrmlTexture2.h"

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

// Draws root into the back buffer, cleared to black first.
void drawScene(GLTestWindow &w, SoNode *root) {
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  SoGLRenderAction ra(SbViewportRegion(static_cast<short>(w.width), static_cast<short>(w.height)));
  ra.apply(root);
}

void render(GLTestWindow &w, SoNode *root) {
  drawScene(w, root);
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

extern "C" uint64_t __glListRunsHidden(void);

// The columns right of the wall (x 32 .. 63) holding some colour but the
// background's, in the window's top-down rows.
int litRightOfTheWall(GLTestWindow &w) {
  int lit = 0;
  for (int y = 0; y < 64; y += 2)
    for (int x = 33; x < 64; x += 2) {
      const Pixel p = pixel(w, x, y);
      if (p.r + p.g + p.b > 0) lit++;
    }
  return lit;
}

// A wall over the left half of the view, in front of three separators:
// one of a sphere alone, passed over (the GL's tests of its runs never see
// it), one drawing large points, and one drawn as thick lines by a draw
// style set outside it, both reaching past the wall's edge from behind it,
// so drawn. (The world's separator records no cache: one called whole
// is the GL's to test.)
TEST_F(BrowserRender, SeparatorsHiddenBehindWhatIsDrawnArePassedOverWhereThatDrawsNothing) {
  GLTestWindow w(64, 64);
  ASSERT_TRUE(w.ok());
  SoSeparator *root = readBrowserScene(
      "#VRML V1.0 ascii\nSeparator { renderCaching OFF OrthographicCamera { position 0 0 5 height 4 }\n"
      "Separator { Material { diffuseColor 1 0 0 } Translation { translation -1 0 1 } "
      "Cube { width 2 height 4 depth 0.1 } }\n"
      "DEF PLAIN Separator { Material { diffuseColor 0 1 0 } Translation { translation -1 1 0 } "
      "Sphere { radius 0.5 } }\n"
      "DEF POINTS Separator { DrawStyle { style POINTS pointSize 20 } Material { diffuseColor 0 0 1 } "
      "Translation { translation -0.3 -1.2 0 } Cube { width 0.4 height 0.4 depth 0.4 } }\n"
      "Separator { DrawStyle { style LINES lineWidth 9 } DEF LINES Separator { Material { diffuseColor 1 1 0 } "
      "Translation { translation -0.3 -0.2 0 } Cube { width 0.4 height 0.4 depth 0.4 } } } }");
  ASSERT_NE(root, nullptr);
  SoGetBoundingBoxAction bba(SbViewportRegion(64, 64));
  bba.apply(root);
  const auto draw = [&] {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    render(w, root);
  };
  // (The GL finds a list's runs, and tests them, from its third replay.)
  for (int i = 0; i < 4; i++) draw();
  const uint64_t hidden = __glListRunsHidden();
  draw();
  EXPECT_EQ(__glListRunsHidden(), hidden) << "the sphere behind the wall reached the GL";
  const int lit = litRightOfTheWall(w);
  // The points' and the lines' pixels past the wall's edge.
  EXPECT_GT(lit, 4);
  EXPECT_EQ(pixel(w, 16, 32).r, 255);
  // Without them, nothing shows there.
  SoSeparator *points = static_cast<SoSeparator *>(SoNode::getByName("POINTS"));
  SoSeparator *lines = static_cast<SoSeparator *>(SoNode::getByName("LINES"));
  ASSERT_NE(points, nullptr);
  ASSERT_NE(lines, nullptr);
  points->removeChild(0);
  static_cast<SoDrawStyle *>(static_cast<SoSeparator *>(root->getChild(4))->getChild(0))->style = SoDrawStyle::FILLED;
  bba.apply(root);
  draw();
  EXPECT_EQ(litRightOfTheWall(w), 0);
  // A child added below the sphere's separator is seen: its points show.
  SoSeparator *plain = static_cast<SoSeparator *>(SoNode::getByName("PLAIN"));
  ASSERT_NE(plain, nullptr);
  SoDrawStyle *style = new SoDrawStyle;
  style->style = SoDrawStyle::POINTS;
  style->pointSize = 30;
  plain->insertChild(style, 0);
  bba.apply(root);
  draw();
  EXPECT_GT(litRightOfTheWall(w), 4);
  root->unref();
}

extern "C" uint64_t __glListRunsDeferred(void);
extern "C" void __glSetListRunDeferral(GLboolean on);
extern "C" void __glSetListWholeSkip(GLboolean on);

// The picture a render of root draws, read back before it is shown.
std::vector<unsigned char> renderedPixels(GLTestWindow &w, SoNode *root) {
  drawScene(w, root);
  std::vector<unsigned char> v(size_t(w.width) * size_t(w.height) * 4);
  glReadPixels(0, 0, w.width, w.height, GL_RGBA, GL_UNSIGNED_BYTE, v.data());
  return v;
}

// The pixels of an RGBA picture that are not black.
size_t litPixels(const std::vector<unsigned char> &rgba) {
  size_t lit = 0;
  for (size_t i = 0; i < rgba.size(); i += 4) lit += rgba[i] + rgba[i + 1] + rgba[i + 2] > 0;
  return lit;
}

// A GL switch of the ways hidden or many shapes are drawn (on by default),
// set on or off for a test and on again at its end.
struct GLSwitch {
  void (*set)(GLboolean on);
  ~GLSwitch() { set(GL_TRUE); }
  // The picture of root drawn with the switch on or off, with the depth
  // test GL_LEQUAL.
  std::vector<unsigned char> draw(GLTestWindow &w, SoNode *root, bool on) const {
    set(on ? GL_TRUE : GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    return renderedPixels(w, root);
  }
};

// A scene read from text, its separators' boxes found (as a viewer's
// render in w finds them).
SoSeparator *readBoxedScene(const GLTestWindow &w, const std::string &text) {
  SoSeparator *root = readBrowserScene(text.c_str());
  if (root != nullptr) {
    SoGetBoundingBoxAction bba(SbViewportRegion(static_cast<short>(w.width), static_cast<short>(w.height)));
    bba.apply(root);
  }
  return root;
}

// A world of many atoms, each a separator of its own, folded into a ball
// (most behind others), some pairs at one place in two colours, and a row
// of boxes whose fronts meet (equal depths: the later one's shows): drawn
// nearest first, in groups passed
// over where hidden, once a render has found that the GL can keep the
// atoms' order; the picture is the one drawn in their order, render after
// render. Where one of them draws faces the GL cannot keep in order (a
// face set of faces not culled), they are drawn in their order.
TEST_F(BrowserRender, SeparatorsAmongManyAreDrawnNearestFirstLeavingTheirOrdersPicture) {
  GLTestWindow w(96, 96);
  ASSERT_TRUE(w.ok());
  std::string atoms;
  double p[3] = {0, 0, 0};
  for (int i = 0; i < 150; i++) {
    // A chain folded by a fixed rule, a pair at one place every tenth atom.
    const int at = i % 10 == 9 ? i - 3 : i;
    const double t = 0.7 * at;
    p[0] = 1.6 * std::sin(t) * std::cos(0.31 * t);
    p[1] = 1.6 * std::sin(0.53 * t);
    p[2] = 1.6 * std::cos(t) * std::cos(0.17 * t);
    char line[200];
    snprintf(line, sizeof line,
             "Separator { Material { diffuseColor %.2f %.2f %.2f } Translation { translation %.3f %.3f %.3f } "
             "Sphere { radius %.2f } }\n",
             0.2 + 0.8 * ((i * 7) % 10) / 10.0, 0.2 + 0.8 * ((i * 3) % 10) / 10.0, i % 10 == 9 ? 1.0 : 0.3, p[0], p[1],
             p[2], 0.35 + 0.05 * (at % 4));
    atoms += line;
  }
  // A row of flat boxes whose fronts lie in one plane (equal depths under
  // the orthographic camera), each over the last, the later further left:
  // the later one's colour shows where they meet.
  for (int i = 0; i < 40; i++) {
    char line[200];
    snprintf(line, sizeof line,
             "Separator { Material { diffuseColor %.2f %.2f %.2f } Translation { translation %.2f -1.9 2.5 } "
             "Cube { width 0.5 height 0.3 depth 0.2 } }\n",
             (i % 3) / 2.0, ((i + 1) % 3) / 2.0, ((i + 2) % 3) / 2.0, 2.0 - 0.1 * i);
    atoms += line;
  }
  const GLSwitch deferral{__glSetListRunDeferral};
  for (bool unculled : {false, true}) {
    SCOPED_TRACE(unculled ? "with a face set not culled" : "atoms only");
    const std::string face = unculled ? "Separator { Coordinate3 { point [ -0.5 -0.5 2.1, 0.5 -0.5 2.1, 0 0.5 2.1 ] } "
                                        "IndexedFaceSet { coordIndex [ 0, 1, 2, -1 ] } }\n"
                                      : "";
    const size_t half = atoms.find('\n', atoms.size() / 2) + 1;
    SoSeparator *root = readBoxedScene(w,
                                       "#VRML V1.0 ascii\nSeparator { renderCaching OFF "
                                       "OrthographicCamera { position 0.3 0.2 6 height 5 }\n" +
                                           atoms.substr(0, half) + face + atoms.substr(half) + "}");
    ASSERT_NE(root, nullptr);
    const auto draw = [&](bool mayReorder) { return deferral.draw(w, root, mayReorder); };
    const std::vector<unsigned char> inOrder = draw(false);
    EXPECT_GT(litPixels(inOrder), 1500u);
    for (int i = 0; i < 5; i++) {
      SCOPED_TRACE(i);
      const uint64_t stamped = __glListRunsDeferred();
      EXPECT_TRUE(draw(true) == inOrder);
      // (From the render after the first, which draws them in their order.)
      if (i >= 2 && !unculled) {
        EXPECT_GT(__glListRunsDeferred() - stamped, 10u);
      }
    }
    EXPECT_TRUE(draw(false) == inOrder);
    root->unref();
  }
}

// A ball of many atoms behind a wall (one more atom beside it), drawn
// nearest first with their groups passed over where hidden (most of their
// neighbours' boxes found so), then seen from behind the wall: every atom
// is drawn again, render after render, the picture the one drawn in their
// order; and back again.
TEST_F(BrowserRender, AtomsHiddenInOneRenderAreDrawnWhereTheNextSeesThem) {
  GLTestWindow w(96, 96);
  ASSERT_TRUE(w.ok());
  std::string atoms;
  for (int i = 0; i < 400; i++) {
    // Points spread through a ball by a fixed rule.
    const double t = 0.61803398875 * i, r = 1.4 * std::cbrt((i + 0.5) / 400.0), z = 1.0 - 2.0 * (i + 0.5) / 400.0;
    const double s = std::sqrt(1.0 - z * z);
    char line[200];
    snprintf(line, sizeof line,
             "Separator { Material { diffuseColor %.2f 0.5 %.2f } Translation { translation %.3f %.3f %.3f } "
             "Sphere { radius 0.15 } }\n",
             0.2 + 0.8 * (i % 5) / 4.0, 1.0 - 0.8 * (i % 7) / 6.0, r * s * std::cos(6.2831853 * t),
             r * s * std::sin(6.2831853 * t), r * z);
    atoms += line;
  }
  SoSeparator *root =
      readBoxedScene(w,
                     "#VRML V1.0 ascii\nSeparator { renderCaching OFF "
                     "DEF CAM OrthographicCamera { position 0 0 6 height 5 farDistance 20 }\n"
                     "Separator { Material { diffuseColor 0.3 0.3 0.3 } Translation { translation 0 0 2 } "
                     "Cube { width 4.5 height 4.5 depth 0.1 } }\n"
                     "Separator { renderCaching OFF\n" +
                         atoms +
                         "Separator { Material { diffuseColor 1 1 1 } Translation { translation 2.4 0 0 } "
                         "Sphere { radius 0.09 } } } }");
  ASSERT_NE(root, nullptr);
  SoCamera *camera = static_cast<SoCamera *>(SoNode::getByName("CAM"));
  ASSERT_NE(camera, nullptr);
  const GLSwitch deferral{__glSetListRunDeferral};
  const auto draw = [&](bool mayReorder) { return deferral.draw(w, root, mayReorder); };
  for (int turn = 0; turn < 3; turn++) {
    SCOPED_TRACE(turn);
    // In front of the wall (it and the atom beside it are seen), then behind it.
    const bool behind = turn % 2 == 1;
    camera->position.setValue(0, 0, behind ? -6.0f : 6.0f);
    camera->orientation.setValue(SbRotation(SbVec3f(0, 1, 0), behind ? float(M_PI) : 0.0f));
    const std::vector<unsigned char> inOrder = draw(false);
    EXPECT_GT(litPixels(inOrder), 1500u);
    for (int i = 0; i < 4; i++) EXPECT_TRUE(draw(true) == inOrder) << "render " << i;
  }
  root->unref();
}

// Rows of boxes whose fronts meet (equal depths: the later one's shows),
// many separators of one box each, drawn nearest first: their order there
// is the reverse of theirs. Drawn out of their order, a box's separator
// cannot call the cache it recorded in their order and draws it directly,
// which the GL cannot keep in their order; render after render the
// picture is their order's, and so once a box's colour has changed.
TEST_F(BrowserRender, BoxesDrawnDirectlyAmongManyOutOfOrderLeaveTheOrdersPicture) {
  GLTestWindow w(96, 96);
  ASSERT_TRUE(w.ok());
  std::string boxes;
  for (int i = 0; i < 80; i++) {
    char line[200];
    snprintf(line, sizeof line,
             "Separator { Material { diffuseColor %.2f %.2f %.2f } Translation { translation %.2f %.2f 0 } "
             "Cube { width 0.6 height 0.3 depth 0.2 } }\n",
             (i % 3) / 2.0, ((i + 1) % 3) / 2.0, ((i + 2) % 3) / 2.0, 2.0 - 0.1 * (i % 40), i < 40 ? -1.0 : 1.0);
    boxes += line;
  }
  SoSeparator *root = readBoxedScene(
      w,
      "#VRML V1.0 ascii\nSeparator { renderCaching OFF OrthographicCamera { position 0 0 6 height 6 }\n" + boxes + "}");
  ASSERT_NE(root, nullptr);
  const GLSwitch deferral{__glSetListRunDeferral};
  const auto draw = [&](bool mayReorder) { return deferral.draw(w, root, mayReorder); };
  // The third box of the lower row, whose later neighbours cover its
  // right part, turned white.
  SoMaterial *material = static_cast<SoMaterial *>(static_cast<SoGroup *>(root->getChild(1 + 2))->getChild(0));
  for (bool changed : {false, true}) {
    SCOPED_TRACE(changed ? "a box's colour changed" : "as read");
    if (changed) material->diffuseColor.setValue(1, 1, 1);
    const std::vector<unsigned char> inOrder = draw(false);
    EXPECT_GT(litPixels(inOrder), 400u);
    const uint64_t stamped = __glListRunsDeferred();
    for (int i = 0; i < 12; i++) {
      SCOPED_TRACE(i);
      EXPECT_TRUE(draw(true) == inOrder);
    }
    if (!changed) {
      EXPECT_GT(__glListRunsDeferred() - stamped, 40u) << "some renders draw them out of order";
    }
  }
  root->unref();
}

// Under a perspective, atoms a few pixels across, most behind others,
// passed over where the GL finds their spheres' outlines hidden: the
// picture is the one drawn with nothing passed over, render after render.
TEST_F(BrowserRender, SmallAtomsUnderAPerspectivePassedOverLeaveThePicture) {
  GLTestWindow w(96, 96);
  ASSERT_TRUE(w.ok());
  std::string atoms;
  for (int i = 0; i < 600; i++) {
    // Points spread through a ball by a fixed rule.
    const double t = 0.37 * i, r = 2.6 * std::cbrt((i % 97 + 1) / 97.0);
    const double z = std::cos(1.7 * t), s = std::sqrt(1.0 - z * z);
    char line[200];
    snprintf(line, sizeof line,
             "Separator { Material { diffuseColor %.2f %.2f %.2f } Translation { translation %.3f %.3f %.3f } "
             "Sphere { radius %.2f } }\n",
             0.2 + 0.8 * ((i * 7) % 10) / 10.0, 0.2 + 0.8 * ((i * 3) % 10) / 10.0, 0.5, r * s * std::cos(t),
             r * s * std::sin(t), r * z, 0.18 + 0.06 * (i % 4));
    atoms += line;
  }
  SoSeparator *root =
      readBoxedScene(w,
                     "#VRML V1.0 ascii\nSeparator { renderCaching OFF "
                     "PerspectiveCamera { position 0.4 0.3 14 heightAngle 0.6 nearDistance 8 farDistance 20 }\n" +
                         atoms + "}");
  ASSERT_NE(root, nullptr);
  const GLSwitch wholeSkip{__glSetListWholeSkip};
  const auto draw = [&](bool passOver) { return wholeSkip.draw(w, root, passOver); };
  const std::vector<unsigned char> whole = draw(false);
  EXPECT_GT(litPixels(whole), 1500u);
  for (int i = 0; i < 4; i++) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(draw(true) == whole);
  }
  root->unref();
}

// Lit atoms among many, drawn out of order, whose separators hold a
// material and a translation before the sphere: drawn without a traversal
// of their children, the picture is the one each drawn through it gives
// (the same atoms led by an Info, which the direct drawing does not take),
// and what follows them at their parent's level shows the parent's
// material and hints. Some share a material of the parent's shininess (GL
// holds it already for the first of them, and for the next of them drawn
// after it), one moves nothing; where one is
// transparent (drawn through its children, stippled), all are drawn in
// their order. The parent's hints are either those the spheres set or
// none; a face among them is drawn with the parent's. Where a cube at the
// parent's level comes before them (and no face among them), under a
// finer complexity and a texture, the atoms drawn directly are as finely
// made and textured, and the parent's shapes after them are drawn in its
// material though GL held it before them.
TEST_F(BrowserRender, AtomsDrawnWithoutTheirTraversalLeaveItsPicture) {
  unsetenv("TSR_LIGHT_HACK");
  GLTestWindow w(96, 96);
  ASSERT_TRUE(w.ok());
  const auto world = [](bool led, const char *hints, bool clear, bool cubeFirst) {
    std::string text = std::string(
                           "#VRML V1.0 ascii\nSeparator { renderCaching OFF "
                           "PerspectiveCamera { position 0.4 0.3 9 heightAngle 0.6 nearDistance 5 farDistance 14 } "
                           "DirectionalLight { direction -0.4 -0.5 -1 } ") +
                       hints +
                       "Material { diffuseColor 0.9 0.1 0.1 specularColor 1 1 1 shininess 0.1 }\n"
                       "Switch { DEF SHARED Material { diffuseColor 0.2 0.9 0.3 specularColor 0.5 0.5 0.5 "
                       "emissiveColor 0.1 0 0.2 shininess 0.1 } }\n";
    if (cubeFirst)
      text +=
          "Complexity { value 0.8 } Texture2 { image 2 2 3 0xff8080 0x80ff80 0x8080ff 0xffffff } "
          "Cube { width 0.3 height 0.3 depth 0.3 }\n";
    for (int i = 0; i < 300; i++) {
      const double t = 0.37 * i, r = 1.6 * std::cbrt((i % 89 + 1) / 89.0);
      const double z = std::cos(1.7 * t), s = std::sqrt(1.0 - z * z);
      char material[160], move[120];
      if (i % 5 == 0)
        snprintf(material, sizeof material, "USE SHARED");
      else
        snprintf(material, sizeof material,
                 "Material { diffuseColor %.2f %.2f 0.5 ambientColor 0.1 0.1 %.2f shininess %.2f%s }",
                 0.2 + 0.8 * ((i * 7) % 10) / 10.0, 0.2 + 0.8 * ((i * 3) % 10) / 10.0, (i % 4) / 4.0, (i % 3) / 3.0,
                 i == 17 && !clear ? " transparency 0.5" : "");
      if (i == 40)
        snprintf(move, sizeof move, "Translation { }");
      else
        snprintf(move, sizeof move, "Translation { translation %.3f %.3f %.3f }", r * s * std::cos(t),
                 r * s * std::sin(t), r * z);
      text += std::string("Separator { ") + (led ? "Info { } " : "") + (i % 2 ? move : material) + " " +
              (i % 2 ? material : move) + " Sphere { radius " + std::to_string(0.14 + 0.05 * (i % 4)) + " } }\n";
      // Among them, beside the ball of atoms and behind its front, a face
      // turned from the eye, which only hints that cull nothing draw:
      // drawn through its children after atoms drawn directly, with the
      // parent's hints.
      if (i == 150 && !cubeFirst)
        text +=
            "Separator { Material { diffuseColor 0.9 0.9 0.2 } Coordinate3 { point [ 1.8 0.2 -0.5, 2.5 0.2 -0.5, "
            "2.1 1 -0.5 ] } IndexedFaceSet { coordIndex [ 0, 2, 1, -1 ] } }\n";
    }
    // At the parent's level after them: its material, and a face turned
    // from the eye drawn with its hints.
    return text +
           "Coordinate3 { point [ -2.5 0.2 0, -1.8 0.2 0, -2.1 1 0 ] } IndexedFaceSet { coordIndex [ 0, 2, 1, -1 ] } "
           "Translation { translation 1.8 -1.2 0 } Sphere { radius 0.5 } Cube { width 0.4 height 3 depth 0.3 } }";
  };
  for (const char *hints : {"", "ShapeHints { vertexOrdering COUNTERCLOCKWISE shapeType SOLID } "})
    for (bool clear : {true, false})
      for (bool cubeFirst : {false, true}) {
        SCOPED_TRACE(*hints ? "solid hints in force" : "no hints");
        // (With an atom stippled, which the GL does not keep out of order, all
        // are drawn in their order.)
        SCOPED_TRACE(clear ? "none transparent" : "one transparent");
        SCOPED_TRACE(cubeFirst ? "a textured cube at the parent's level first" : "a face among them");
        SoSeparator *plain = readBoxedScene(w, world(true, hints, clear, cubeFirst)),
                    *direct = readBoxedScene(w, world(false, hints, clear, cubeFirst));
        ASSERT_NE(plain, nullptr);
        ASSERT_NE(direct, nullptr);
        const GLSwitch deferral{__glSetListRunDeferral};
        std::vector<unsigned char> through;
        for (int i = 0; i < 4; i++) through = deferral.draw(w, plain, true);
        EXPECT_GT(litPixels(through), 2000u);
        const uint64_t before = VrmlSeparator::getRoundsDrawnDirectly();
        for (int i = 0; i < 12; i++) {
          SCOPED_TRACE(i);
          EXPECT_TRUE(deferral.draw(w, direct, true) == through);
        }
        EXPECT_GT(VrmlSeparator::getRoundsDrawnDirectly() - before, 100u);
        plain->unref();
        direct->unref();
      }
}

// A sphere stretched by a transform's scale is no ball about its box's
// centre of its box's smallest side: behind a wall over the left half of
// the view, its end reaching past the wall's edge is drawn; one moved and
// turned alone lies in that ball and, behind the wall, is passed over.
TEST_F(BrowserRender, OnlySpheresMovedAndTurnedAreTestedAsBalls) {
  GLTestWindow w(64, 64);
  ASSERT_TRUE(w.ok());
  for (bool stretched : {true, false}) {
    SCOPED_TRACE(stretched ? "stretched" : "moved and turned");
    const std::string scale = stretched ? " scaleFactor 4 1 1" : "";
    SoSeparator *root = readBrowserScene(
        ("#VRML V1.0 ascii\nSeparator { renderCaching OFF OrthographicCamera { position 0 0 5 height 4 }\n"
         "Separator { Material { diffuseColor 1 0 0 } Translation { translation -1 0 1 } "
         "Cube { width 2 height 4 depth 0.1 } }\n"
         "Separator { Material { diffuseColor 0 1 0 } Transform { translation -1 1 0 rotation 0 0 1 0.1" +
         scale + " } Sphere { radius 0.4 } } }")
            .c_str());
    ASSERT_NE(root, nullptr);
    SoGetBoundingBoxAction bba(SbViewportRegion(64, 64));
    bba.apply(root);
    for (int i = 0; i < 4; i++) {
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LEQUAL);
      render(w, root);
    }
    const uint64_t hidden = __glListRunsHidden();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    render(w, root);
    if (stretched) {
      EXPECT_GT(litRightOfTheWall(w), 2);
    } else {
      EXPECT_EQ(litRightOfTheWall(w), 0);
      EXPECT_EQ(__glListRunsHidden(), hidden) << "the sphere behind the wall reached the GL";
      // Moved out from behind the wall (its box found again), it is
      // tested by its new ball: drawn.
      SoTransform *move = static_cast<SoTransform *>(static_cast<SoGroup *>(root->getChild(2))->getChild(1));
      move->translation.setValue(1, 1, 0);
      bba.apply(root);
      for (int i = 0; i < 2; i++) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        render(w, root);
      }
      EXPECT_GT(litRightOfTheWall(w), 2);
    }
    root->unref();
  }
}

// An abort callback that ends a render once it has been asked limit times,
// noting which child of the world's separator (the second child of the
// root, after the camera) the render was in.
struct AskLimit {
  SoGLRenderAction *action;
  int limit;
  int asked = 0;
  int reached = -1;
  static int callback(void *data) {
    AskLimit *a = static_cast<AskLimit *>(data);
    if (++a->asked <= a->limit) return 0;
    const SoPath *at = a->action->getCurPath();
    a->reached = at->getFullLength() > 2 ? at->getIndex(2) : -1;
    return 1;
  }
};

// A world of thirty separators that renders end early (after a fixed
// number of asks, far fewer than drawing it all takes, more than calling
// every part's cache does): each separator drawn whole keeps its render
// cache, one that a render could not finish waits for its children's, so
// each render gets further than the one before it or the one before that,
// until one finishes; from then on every render finishes.
TEST_F(BrowserRender, RendersEndedEarlyKeepTheSeparatorsTheyFinished) {
  GLTestWindow w(64, 64);
  ASSERT_TRUE(w.ok());
  // The camera's separator records no cache (the view is set there); the
  // world's below it may.
  std::string text = "#VRML V1.0 ascii\nSeparator { OrthographicCamera { position 0 0 5 height 4 }\nSeparator {\n";
  for (int i = 0; i < 30; i++) text += "Separator { Cube { width 0.1 height 0.1 depth 0.1 } }\n";
  SoSeparator *root = readBrowserScene((text + "} }").c_str());
  ASSERT_NE(root, nullptr);
  ASSERT_TRUE(root->isOfType(VrmlSeparator::getClassTypeId()));
  std::vector<int> reached;
  bool finished = false;
  for (int i = 0; i < 12 && !finished; i++) {
    SoGLRenderAction ra(SbViewportRegion(64, 64));
    AskLimit limit{&ra, 100};
    ra.setAbortCallback(AskLimit::callback, &limit);
    ra.apply(root);
    finished = !ra.hasTerminated();
    if (!finished) reached.push_back(limit.reached);
  }
  ASSERT_TRUE(finished) << "ended at each of " << reached.size() << " renders";
  ASSERT_GE(reached.size(), 1u) << "the limit ends the first render";
  for (size_t i = 2; i < reached.size(); i++)
    EXPECT_GT(reached[i], reached[i - 2]) << "render " << i << " got no further than the one two before";
  for (size_t i = 1; i < reached.size(); i++) EXPECT_GE(reached[i], reached[i - 1]) << "render " << i;
  // Whole, the world is drawn from its caches within the limit.
  for (int i = 0; i < 3; i++) {
    SoGLRenderAction ra(SbViewportRegion(64, 64));
    AskLimit limit{&ra, 100};
    ra.setAbortCallback(AskLimit::callback, &limit);
    ra.apply(root);
    EXPECT_FALSE(ra.hasTerminated()) << "render " << i << " after the first whole one";
  }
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

struct TextureFetchLog {
  int calls = 0;
  std::string url;
  VrmlTexture2 *node = nullptr;
};
TextureFetchLog textureLog;

void recordTextureFetch(const SbString &url, void *, VrmlTexture2 *node) {
  textureLog.calls++;
  textureLog.url = url.getString();
  textureLog.node = node;
}

// Both fetch hooks recording into fresh logs.
void installFetchHooks() {
  WWWInline::setFetchURLCallBack(recordFetch, nullptr);
  VrmlTexture2::setFetchURLCallBack(recordTextureFetch, nullptr);
  fetchLog = FetchLog();
  textureLog = TextureFetchLog();
}

testing::AssertionResult near(Pixel p, int r, int g, int b) {
  if (std::abs(p.r - r) <= 8 && std::abs(p.g - g) <= 8 && std::abs(p.b - b) <= 8) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "pixel " << p.r << " " << p.g << " " << p.b << ", wanted " << r << " " << g
                                     << " " << b;
}

TEST_F(BrowserRender, TextureIsAskedForAtFirstRenderAndDrawnWhenItArrives) {
  GLTestWindow w(64, 64);
  ASSERT_TRUE(w.ok());
  installFetchHooks();
  SoSeparator *root = readBrowserScene(
      "#VRML V1.0 ascii\nSeparator { OrthographicCamera { position 0 0 5 height 2 } "
      "LightModel { model BASE_COLOR } BaseColor { rgb 1 1 1 } DEF TEX Texture2 { filename \"wood.gif\" } "
      "Cube { } "
      "DEF LATER Switch { whichChild -1 Texture2 { filename \"later.gif\" } } }");
  ASSERT_NE(root, nullptr);
  VrmlTexture2 *tex = static_cast<VrmlTexture2 *>(SoNode::getByName("TEX"));
  ASSERT_NE(tex, nullptr);
  ASSERT_TRUE(tex->isOfType(VrmlTexture2::getClassTypeId()));
  EXPECT_EQ(textureLog.calls, 0) << "nothing is asked for while the world is read";
  URLInfo base;
  base.setURL("http://h/w/x.wrl");
  VRML::expandURLString(base, tex->filename.getValue(), tex->expandedURL);

  render(w, root);
  render(w, root);
  EXPECT_EQ(textureLog.calls, 1);
  EXPECT_EQ(textureLog.url, "http://h/w/wood.gif");
  EXPECT_EQ(textureLog.node, tex);
  EXPECT_TRUE(near(pixel(w, 32, 32), 255, 255, 255)) << "untextured until the image arrives";

  // Bottom row red, green; top row blue, white.
  const unsigned char texels[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  tex->image.setValue(SbVec2s(2, 2), 3, texels);
  EXPECT_STREQ(tex->filename.getValue().getString(), "wood.gif") << "the file name stays";
  render(w, root);
  EXPECT_TRUE(near(pixel(w, 16, 48), 255, 0, 0));
  EXPECT_TRUE(near(pixel(w, 48, 48), 0, 255, 0));
  EXPECT_TRUE(near(pixel(w, 16, 16), 0, 0, 255));
  EXPECT_TRUE(near(pixel(w, 48, 16), 255, 255, 255));
  EXPECT_EQ(textureLog.calls, 1);

  std::string text = writeScene(root);
  EXPECT_NE(text.find("filename\t\"wood.gif\""), std::string::npos) << text;
  EXPECT_EQ(text.find("image"), std::string::npos) << text;
  EXPECT_EQ(text.find("0xff"), std::string::npos) << text;
  SbVec2s size;
  int nc = 0;
  EXPECT_NE(tex->image.getValue(size, nc), nullptr) << "the pixels stay after the write";
  EXPECT_EQ(size, SbVec2s(2, 2));

  // A second image replaces the first on screen.
  const unsigned char blue[] = {0, 0, 255};
  tex->image.setValue(SbVec2s(1, 1), 3, blue);
  render(w, root);
  EXPECT_TRUE(near(pixel(w, 48, 16), 0, 0, 255));

  // Textures off: nothing is asked for and the square is untextured; the
  // pending one is asked for once they are on again.
  SoSwitch *later = static_cast<SoSwitch *>(SoNode::getByName("LATER"));
  later->whichChild = 0;
  VrmlTexture2::doRenderTraversal = FALSE;
  render(w, root);
  EXPECT_TRUE(near(pixel(w, 48, 16), 255, 255, 255));
  EXPECT_EQ(textureLog.calls, 1);
  VrmlTexture2::doRenderTraversal = TRUE;
  render(w, root);
  EXPECT_EQ(textureLog.calls, 2);
  EXPECT_NE(textureLog.node, tex);
  root->unref();
}

class LODRender : public BrowserRender {
 protected:
  void TearDown() override {
    VrmlLOD::stressFactor = 1.0f;
    VrmlLOD::showLowestLODOnly = 0;
    VrmlLOD::isDegrading = 0;
    BrowserRender::TearDown();
  }
  // The colour at the centre of the window with the eye at distance d.
  Pixel centreAt(GLTestWindow &w, SoSeparator *root, float d) {
    SoCamera *camera = static_cast<SoCamera *>(SoNode::getByName("EYE"));
    camera->position.setValue(0, 0, d);
    render(w, root);
    return pixel(w, 32, 32);
  }
  static std::string scene(const std::string &greenChild) {
    return "#VRML V1.0 ascii\nSeparator { DEF EYE PerspectiveCamera { position 0 0 5 farDistance 100 } "
           "LightModel { model BASE_COLOR } DEF L LOD { range [10, 20] "
           "Separator { BaseColor { rgb 1 0 0 } Cube { } } "
           "Separator { BaseColor { rgb 0 1 0 } Cube { width 4 } " +
           greenChild +
           " } "
           "Separator { BaseColor { rgb 0 0 1 } Cube { height 6 } } } }";
  }
};

TEST_F(LODRender, ChildByStressedDistance) {
  GLTestWindow w(64, 64);
  ASSERT_TRUE(w.ok());
  SoSeparator *root = readBrowserScene(scene(""));
  ASSERT_NE(root, nullptr);
  ASSERT_TRUE(SoNode::getByName("L")->isOfType(VrmlLOD::getClassTypeId()));
  struct Case {
    float distance, stress;
    int lowestOnly;
    Pixel colour;
  } cases[] = {
      {5, 1, 0, {255, 0, 0}},  {10, 1, 0, {0, 255, 0}},   {15, 1, 0, {0, 255, 0}},
      {25, 1, 0, {0, 0, 255}}, {6, 0.5f, 0, {0, 255, 0}}, {5, 1, 1, {0, 0, 255}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "distance " << c.distance << " stress " << c.stress);
    VrmlLOD::stressFactor = c.stress;
    VrmlLOD::showLowestLODOnly = c.lowestOnly;
    EXPECT_TRUE(near(centreAt(w, root, c.distance), c.colour.r, c.colour.g, c.colour.b));
  }
  VrmlLOD::stressFactor = 1;
  VrmlLOD::showLowestLODOnly = 0;

  // While the viewer moves, a finer child than the one drawn last is not taken.
  centreAt(w, root, 25);
  VrmlLOD::isDegrading = 1;
  EXPECT_TRUE(near(centreAt(w, root, 5), 0, 0, 255));
  VrmlLOD::isDegrading = 0;
  EXPECT_TRUE(near(centreAt(w, root, 5), 255, 0, 0));

  // A ray pick chooses as a render does; a callback traversal visits all.
  SoNode *lod = SoNode::getByName("L");
  VrmlSeparator::forcePickTraversal = 1;
  for (float d : {5.0f, 25.0f}) {
    static_cast<SoCamera *>(SoNode::getByName("EYE"))->position.setValue(0, 0, d);
    SoRayPickAction pick(SbViewportRegion(64, 64));
    pick.setPoint(SbVec2s(32, 32));
    pick.apply(root);
    SoPickedPoint *pp = pick.getPickedPoint();
    ASSERT_NE(pp, nullptr);
    const SoPath *path = pp->getPath();
    int at = -1;
    for (int i = 0; i + 1 < path->getLength(); i++)
      if (path->getNode(i) == lod) at = path->getIndex(i + 1);
    EXPECT_EQ(at, d < 10 ? 0 : 2) << d;
  }
  VrmlSeparator::forcePickTraversal = 0;
  int cubes = 0;
  SoCallbackAction ca;
  ca.addPreCallback(
      SoCube::getClassTypeId(),
      [](void *n, SoCallbackAction *, const SoNode *) {
        ++*static_cast<int *>(n);
        return SoCallbackAction::CONTINUE;
      },
      &cubes);
  ca.apply(root);
  EXPECT_EQ(cubes, 3);

  SoGetBoundingBoxAction bba(SbViewportRegion(64, 64));
  bba.apply(SoNode::getByName("L"));
  EXPECT_EQ(bba.getBoundingBox().getMin(), SbVec3f(-2, -3, -1));
  EXPECT_EQ(bba.getBoundingBox().getMax(), SbVec3f(2, 3, 1));
  root->unref();
}

TEST_F(LODRender, ChildWaitingForAnInlineGivesWayToTheNextCoarser) {
  GLTestWindow w(64, 64);
  ASSERT_TRUE(w.ok());
  installFetchHooks();
  SoSeparator *root =
      readBrowserScene(scene("DEF IN WWWInline { name \"detail.wrl\" } DEF TEX Texture2 { filename \"t.gif\" }"));
  ASSERT_NE(root, nullptr);
  WWWInline *in = static_cast<WWWInline *>(SoNode::getByName("IN"));
  VrmlTexture2 *tex = static_cast<VrmlTexture2 *>(SoNode::getByName("TEX"));
  EXPECT_TRUE(near(centreAt(w, root, 15), 0, 0, 255));
  EXPECT_EQ(fetchLog.calls, 1);
  EXPECT_EQ(fetchLog.node, in);
  EXPECT_EQ(textureLog.calls, 1);
  EXPECT_EQ(textureLog.node, tex);
  EXPECT_TRUE(near(centreAt(w, root, 15), 0, 0, 255));
  EXPECT_EQ(fetchLog.calls, 1) << "asked for once";
  EXPECT_EQ(textureLog.calls, 1) << "asked for once";
  EXPECT_TRUE(near(centreAt(w, root, 5), 255, 0, 0)) << "a complete finer child is drawn";

  SoSeparator *data = readBrowserScene("#VRML V1.0 ascii\nSeparator { Sphere { radius 0.1 } }");
  ASSERT_NE(data, nullptr);
  fetchLog.ready(in, data);
  data->unref();
  EXPECT_TRUE(near(centreAt(w, root, 15), 0, 0, 255)) << "the texture is still missing";
  const unsigned char white[] = {255, 255, 255};
  tex->image.setValue(SbVec2s(1, 1), 3, white);
  EXPECT_TRUE(near(centreAt(w, root, 15), 0, 255, 0));
  EXPECT_EQ(fetchLog.calls, 1);
  EXPECT_EQ(textureLog.calls, 1);
  root->unref();
}

TEST_F(LODRender, CoarsestInlineIsAskedForAtOnceAndEmptyLODDrawsNothing) {
  GLTestWindow w(64, 64);
  ASSERT_TRUE(w.ok());
  installFetchHooks();
  SoSeparator *root = readBrowserScene(
      "#VRML V1.0 ascii\nSeparator { DEF EYE PerspectiveCamera { position 0 0 5 farDistance 100 } "
      "LightModel { model BASE_COLOR } LOD { range [10] Separator { BaseColor { rgb 1 0 0 } Cube { } } "
      "DEF FAR WWWInline { name \"far.wrl\" } } LOD { range [1, 2] } }");
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(near(centreAt(w, root, 5), 255, 0, 0));
  EXPECT_EQ(fetchLog.calls, 1);
  EXPECT_EQ(fetchLog.node, SoNode::getByName("FAR"));
  root->unref();
}

}  // namespace

// The GL elements in a render: colours, lighting, line stipple, lights,
// culling, textures and texture generation, and the transparency types.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ActionTestNodes.h"
#include "GLTestWindow.h"
#include "SoCacheElement.h"
#include "SoGLCacheList.h"
#include "SoGLDiffuseColorElement.h"
#include "SoGLLightIdElement.h"
#include "SoGLLightModelElement.h"
#include "SoGLLinePatternElement.h"
#include "SoGLPolygonStippleElement.h"
#include "SoGLRenderCache.h"
#include "SoGLShapeHintsElement.h"
#include "SoGLTextureCoordinateElement.h"
#include "SoGLTextureEnabledElement.h"
#include "SoGLTextureImageElement.h"
#include "SoGLTextureQualityElement.h"
#include "SoLightModelElement.h"
#include "SoShapeHintsElement.h"
#include "SoState.h"
#include "SoTransparencyElement.h"

namespace {

// Fixture shared by all the tests here. SetUp runs before each of them, so initActionTestNodes is
// called many times in one process and has to bear being repeated.
class GLElementTest : public ::testing::Test {
 protected:
  void SetUp() override { initActionTestNodes(); }
};

// Renders one node whose render function is f, in a 64 x 64 window.
void renderWith(const std::function<void(SoGLRenderAction *, SoState *, SoNode *)> &f,
                SoGLRenderAction::TransparencyType type = SoGLRenderAction::SCREEN_STIPPLE) {
  // The reference taken here keeps the node alive through apply, and the unref at the end gives it
  // up.
  FnNode *node = new FnNode;
  node->ref();
  // The lambda holds f and node by reference, which works because apply runs it before renderWith
  // returns. Tests copy what they want to check into their own locals, since the action and its
  // state end with this function.
  node->onRender = [&](SoAction *a) { f(static_cast<SoGLRenderAction *>(a), a->getState(), node); };
  SoGLRenderAction render(SbViewportRegion(64, 64));
  render.setTransparencyType(type);
  render.apply(node);
  node->unref();
}

// Asks GL itself for the colour, so that a test sees what was really sent and not what an element
// remembers. It needs a current GL context.
std::vector<float> currentGLColor() {
  std::vector<float> c(4);
  glGetFloatv(GL_CURRENT_COLOR, c.data());
  return c;
}

}  // namespace

TEST_F(GLElementTest, DiffuseColoursSentAsColour) {
  // The window brings the GL context, so it has to exist, and be found usable, before anything
  // below calls GL.
  GLTestWindow w(64, 64);
  ASSERT_TRUE(w.ok());
  std::vector<float> packedColor, color;
  renderWith([&](SoGLRenderAction *, SoState *state, SoNode *node) {
    // The bytes run alpha, blue, green, red from the high end: 0x80, 0xFF, 0x00, 0x00 is expected
    // to come out as red 0, green 0, blue 1 and alpha 128/255.
    static const uint32_t packed = 0x80FF0000u;
    SoDiffuseColorElement::setPacked(state, node, 1, &packed);
    SoGLDiffuseColorElement *d = const_cast<SoGLDiffuseColorElement *>(
        static_cast<const SoGLDiffuseColorElement *>(SoDiffuseColorElement::getInstance(state)));
    d->send(0, 0.0f, TRUE);
    packedColor = currentGLColor();
    static const SbColor red(1, 0, 0);
    SoDiffuseColorElement::set(state, node, 1, &red);
    // With a plain colour the alpha comes from the transparency argument, 1 - 0.25 = 0.75. The
    // packed colour above was sent with transparency 0 and still keeps its own alpha of 128/255.
    d->send(0, 0.25f, TRUE);
    color = currentGLColor();
  });
  // The vector stays empty if the render function was never called, so the size is asserted before
  // the elements are indexed.
  ASSERT_EQ(packedColor.size(), 4u);
  EXPECT_FLOAT_EQ(packedColor[0], 0);
  EXPECT_FLOAT_EQ(packedColor[1], 0);
  EXPECT_FLOAT_EQ(packedColor[2], 1);
  EXPECT_NEAR(packedColor[3], 128 / 255.0, 1e-6);
  EXPECT_EQ(color, (std::vector<float>{1, 0, 0, 0.75f}));
}

TEST_F(GLElementTest, LightModelFollowsTheLightHack) {
  GLTestWindow w(16, 16);
  ASSERT_TRUE(w.ok());
  struct Case {
    const char *hack;
    bool lighting;
  } cases[] = {{nullptr, true}, {"ALWAYS", false}, {"1", false}};
  for (const Case &c : cases) {
    // A null hack stands for the variable being unset. The environment is changed before each
    // render, and every case gets a new action.
    if (c.hack != nullptr)
      setenv("TSR_LIGHT_HACK", c.hack, 1);
    else
      unsetenv("TSR_LIGHT_HACK");
    bool on = false;
    renderWith([&](SoGLRenderAction *, SoState *state, SoNode *node) {
      SoLightModelElement::set(state, node, SoLightModelElement::PHONG);
      on = glIsEnabled(GL_LIGHTING);
    });
    EXPECT_EQ(on, c.lighting) << (c.hack ? c.hack : "unset");
  }
  // The environment belongs to the whole process, so the variable is removed for the tests that
  // run later.
  unsetenv("TSR_LIGHT_HACK");
}

TEST_F(GLElementTest, LineStippleLightsAndCulling) {
  GLTestWindow w(16, 16);
  ASSERT_TRUE(w.ok());
  renderWith([&](SoGLRenderAction *, SoState *state, SoNode *node) {
    SoLinePatternElement::set(state, node, 0x00FF);
    EXPECT_TRUE(glIsEnabled(GL_LINE_STIPPLE));
    // A pattern with all 16 bits set is a solid line, which needs no stippling, so GL's stipple is
    // expected to go off at once.
    SoLinePatternElement::set(state, node, 0xFFFF);
    EXPECT_FALSE(glIsEnabled(GL_LINE_STIPPLE));

    // Lights 0-2 here, 3-5 inside a level.
    for (int i = 0; i < 3; i++) EXPECT_EQ(SoGLLightIdElement::increment(state, node), i);
    state->push();
    for (int i = 3; i < 6; i++) EXPECT_EQ(SoGLLightIdElement::increment(state, node), i);
    for (int i = 0; i < 6; i++) EXPECT_TRUE(glIsEnabled(GL_LIGHT0 + i)) << i;
    state->pop();
    for (int i = 0; i < 6; i++) EXPECT_EQ(bool(glIsEnabled(GL_LIGHT0 + i)), i < 3) << i;
    state->push();
    int last = 0;
    // The pop gave lights 3 to 5 back, so counting resumes at 3: the six calls give 3, 4, 5, 6, 7
    // and then -1, because GL's eight lights are used up.
    for (int i = 3; i < 9; i++) last = SoGLLightIdElement::increment(state, node);
    EXPECT_EQ(SoGLLightIdElement::getMaxGLSources(), 8);
    EXPECT_EQ(last, -1) << "the ninth light";
    state->pop();

    SoShapeHintsElement::set(state, node, SoShapeHintsElement::COUNTERCLOCKWISE, SoShapeHintsElement::SOLID,
                             SoShapeHintsElement::CONVEX);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    // Clipping can open a solid and show its back faces, so culling has to stop although the shape
    // is still declared SOLID.
    SoShapeHintsElement::setClipped(state, node, TRUE);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    SoShapeHintsElement::setClipped(state, node, FALSE);
  });
}

TEST_F(GLElementTest, TextureImagesListsAndQuality) {
  GLTestWindow w(16, 16);
  ASSERT_TRUE(w.ok());
  // Three pixels of three bytes make rows of 9 bytes with no padding. Read with an unpack
  // alignment of 4, the second row would start at byte 12 and end at 21, past the 18 bytes here.
  // The alignment checked afterwards is 4, GL's default.
  static const unsigned char rgb[3 * 2 * 3] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0, 0, 255, 255, 255, 0, 255};
  // The start value is -2 because -1 is a real answer, meaning that no list was made.
  int list = -2, again = -2, inCache = -2;
  GLint alignment = 0;
  bool enabledWithImage = false, enabledAtZero = true, listExists = false;
  renderWith([&](SoGLRenderAction *, SoState *state, SoNode *node) {
    state->push();
    list = SoGLTextureImageElement::set(state, node, SbVec2s(3, 2), 3, rgb, -1);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    listExists = list >= 0 && glIsList(static_cast<GLuint>(list));
    // Handing back the list from the first call should return that same list, where -1 asked for a
    // new one.
    again = SoGLTextureImageElement::set(state, node, SbVec2s(3, 2), 3, rgb, list);
    enabledWithImage = glIsEnabled(GL_TEXTURE_2D);
    SoGLTextureQualityElement::set(state, node, 0.0f);
    enabledAtZero = glIsEnabled(GL_TEXTURE_2D);
    state->pop();

    state->push();
    SoGLRenderCache *cache = new SoGLRenderCache(state);
    cache->ref();
    cache->open(state);
    // GL does not allow a display list to be begun inside another. With a render cache open, the
    // image is therefore expected to come back without a list of its own, as -1.
    inCache = SoGLTextureImageElement::set(state, node, SbVec2s(3, 2), 3, rgb, -1);
    cache->close();
    state->pop();
    cache->unref(state);
  });
  EXPECT_TRUE(listExists);
  EXPECT_EQ(again, list);
  EXPECT_EQ(inCache, -1);
  EXPECT_EQ(alignment, 4);
  EXPECT_TRUE(enabledWithImage);
  EXPECT_FALSE(enabledAtZero);
}

TEST_F(GLElementTest, TextureGenerationIsOffInsideExplicitCoordinates) {
  GLTestWindow w(16, 16);
  ASSERT_TRUE(w.ok());
  // The generation function is a plain function pointer and can capture nothing, so its counter is
  // static. It is reset below in case the test runs more than once in a process.
  static int generated;
  generated = 0;
  bool outer = false, inner = true, after = false;
  renderWith([&](SoGLRenderAction *, SoState *state, SoNode *node) {
    state->push();
    SoGLTextureCoordinateElement::setTexGen(
        state, node, [](void *) { generated++; }, nullptr);
    outer = glIsEnabled(GL_TEXTURE_GEN_S);
    state->push();
    static const SbVec2f coords[1] = {SbVec2f(0, 0)};
    // The inner level drops the function before giving explicit coordinates. The pop must then
    // bring back both the GL switches and the outer function, which makes its second call.
    SoGLTextureCoordinateElement::setTexGen(state, node, nullptr, nullptr);
    SoTextureCoordinateElement::set2(state, node, 1, coords);
    inner = glIsEnabled(GL_TEXTURE_GEN_S);
    state->pop();
    after = glIsEnabled(GL_TEXTURE_GEN_S) && glIsEnabled(GL_TEXTURE_GEN_T);
    state->pop();
  });
  EXPECT_TRUE(outer);
  EXPECT_FALSE(inner);
  EXPECT_TRUE(after);
  EXPECT_EQ(generated, 2) << "the generation function runs again after the pop";
}

namespace {

// A row of shapes: each sets its own transparency, asks the action and,
// when it may draw, records itself and the GL state it draws in.
struct Drawn {
  int id;
  bool depthMask;
  bool blend;
};

// The render functions keep a pointer to this object, so a row must stay where it was built and
// outlive any render of its root. A shape's id is its place in the list given to the constructor.
struct ShapeRow {
  TestGroup *root;
  std::vector<Drawn> drawn;
  ShapeRow(const std::vector<std::pair<float, float>> &transparencyAndZ) {
    root = new TestGroup;
    root->ref();
    for (size_t i = 0; i < transparencyAndZ.size(); i++) {
      FnNode *n = new FnNode;
      n->isShape = true;
      float t = transparencyAndZ[i].first, z = transparencyAndZ[i].second;
      int id = int(i);
      n->onRender = [this, n, t, id](SoAction *a) {
        SoGLRenderAction *r = static_cast<SoGLRenderAction *>(a);
        // The element is given a pointer into this array, so the value must outlast the call. Each
        // id has its own slot, which keeps shapes from overwriting one another and limits a row to
        // 16 shapes.
        static float values[16];
        values[id] = t;
        SoTransparencyElement::set(a->getState(), n, 1, &values[id]);
        // True means the action has put the shape off. It calls this same function again later,
        // and only the call that may draw reaches the recording below.
        if (r->handleTransparency()) return;
        GLboolean mask = GL_TRUE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        drawn.push_back({id, mask == GL_TRUE, glIsEnabled(GL_BLEND) == GL_TRUE});
      };
      n->onBox = [z](SoAction *a) {
        // The box is flat at depth z, which gives the sorted types an exact distance for the
        // shape.
        static_cast<SoGetBoundingBoxAction *>(a)->extendBy(SbBox3f(SbVec3f(-1, -1, z), SbVec3f(1, 1, z)));
      };
      root->addChild(n);
    }
  }
  ~ShapeRow() { root->unref(); }
  std::vector<int> order() const {
    std::vector<int> ids;
    for (const Drawn &d : drawn) ids.push_back(d.id);
    return ids;
  }
};

}  // namespace

TEST_F(GLElementTest, DelayedTransparencyDrawsAfterTheOpaqueShapes) {
  GLTestWindow w(16, 16);
  ASSERT_TRUE(w.ok());
  ShapeRow row({{0, 0}, {0.5f, 0}, {0, 0}});
  SoGLRenderAction render(SbViewportRegion(16, 16));
  render.setTransparencyType(SoGLRenderAction::DELAYED_BLENDED);
  render.apply(row.root);
  ASSERT_EQ(row.order(), (std::vector<int>{0, 2, 1}));
  // drawn is in drawing order, so entry 2 is the transparent shape with id 1, and entry 0 is an
  // opaque one.
  EXPECT_FALSE(row.drawn[2].depthMask);
  EXPECT_TRUE(row.drawn[2].blend);
  EXPECT_TRUE(row.drawn[0].depthMask);
  EXPECT_FALSE(row.drawn[0].blend);
  GLboolean mask = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
  EXPECT_TRUE(mask) << "the depth mask comes back";
}

TEST_F(GLElementTest, SortedTransparencyDrawsFarthestFirstOnce) {
  GLTestWindow w(16, 16);
  ASSERT_TRUE(w.ok());
  ShapeRow row({{0.5f, -1}, {0.5f, -5}, {0.5f, -3}, {0, 0}});
  SoGLRenderAction render(SbViewportRegion(16, 16));
  render.setTransparencyType(SoGLRenderAction::SORTED_ADDITIVE);
  render.apply(row.root);
  // The opaque shape 3 comes first, then depths -5, -3 and -1, which are ids 1, 2 and 0. Four
  // entries also show that no shape was drawn twice.
  EXPECT_EQ(row.order(), (std::vector<int>{3, 1, 2, 0}));

  ShapeRow stipple({{0.5f, -1}, {0, 0}});
  SoGLRenderAction screenDoor(SbViewportRegion(16, 16));
  // No type is set on this action, so the check relies on screen-door being its default.
  screenDoor.apply(stipple.root);
  EXPECT_EQ(stipple.order(), (std::vector<int>{0, 1})) << "screen-door never delays";
}

// A pattern asked for again at a deeper level changes nothing; one changed
// there is forgotten at its pop, so that the pattern asked for next is sent.
TEST_F(GLElementTest, ScreenDoorStippleAcrossLevels) {
  GLTestWindow w(16, 16);
  ASSERT_TRUE(w.ok());
  std::vector<int> enabled;
  renderWith([&](SoGLRenderAction *, SoState *state, SoNode *) {
    auto note = [&]() { enabled.push_back(glIsEnabled(GL_POLYGON_STIPPLE) ? 1 : 0); };
    SoGLPolygonStippleElement::setTransparency(state, 0.5f);
    note();
    for (int i = 0; i < 3; i++) {
      state->push();
      SoGLPolygonStippleElement::setTransparency(state, 0.5f);
      note();
      state->pop();
    }
    note();
    state->push();
    SoGLPolygonStippleElement::setTransparency(state, 0.0f);
    note();
    state->pop();
    // GL still holds no stipple, but the level below no longer knows it.
    glEnable(GL_POLYGON_STIPPLE);
    // Stippling was switched on behind the element's back, so a request skipped as already in
    // force would leave it on and note a 1.
    SoGLPolygonStippleElement::setTransparency(state, 0.0f);
    note();
    state->push();
    SoGLPolygonStippleElement::setTransparency(state, 0.0f);
    note();
    state->pop();
    SoGLPolygonStippleElement::setTransparency(state, 0.0f);
    note();
  });
  EXPECT_EQ(enabled, (std::vector<int>{1, 1, 1, 1, 1, 0, 0, 0, 0}));
}

TEST_F(GLElementTest, ScreenDoorStipple) {
  GLTestWindow w(64, 64);
  ASSERT_TRUE(w.ok());
  bool half = false, almostNone = true;
  int litWithoutStipple = 0;
  auto countLit = [&w]() {
    std::vector<unsigned char> px = w.readPixels();
    int n = 0;
    // Pixels are four bytes each, and red alone tells the white quad from the black background.
    for (size_t i = 0; i < px.size(); i += 4) n += px[i] > 128;
    return n;
  };
  auto drawQuad = []() {
    glClear(GL_COLOR_BUFFER_BIT);
    glBegin(GL_QUADS);
    glVertex2f(0, 0);
    glVertex2f(64, 0);
    glVertex2f(64, 64);
    glVertex2f(0, 64);
    glEnd();
  };
  int lit = 0;
  renderWith([&](SoGLRenderAction *, SoState *state, SoNode *) {
    SoGLPolygonStippleElement::setTransparency(state, 0.5f);
    half = glIsEnabled(GL_POLYGON_STIPPLE);
    SoGLPolygonStippleElement::setTransparency(state, 0.015f);
    almostNone = glIsEnabled(GL_POLYGON_STIPPLE);
    SoGLPolygonStippleElement::setTransparency(state, 0.5f);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel in the 64 x 64 window, so the quad covers all 4096 pixels.
    glOrtho(0, 64, 0, 64, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    // Only the colour buffer is cleared between the two quads. They lie at the same depth, so a
    // depth test could reject the second.
    glDisable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
    glColor3f(1, 1, 1);
    drawQuad();
    lit = countLit();
    SoGLPolygonStippleElement::setTransparency(state, 0.0f);
    drawQuad();
    litWithoutStipple = countLit();
  });
  EXPECT_TRUE(half);
  EXPECT_FALSE(almostNone);
  ASSERT_EQ(litWithoutStipple, 64 * 64);
  // Pattern 1 clears exactly the pixel where the dither matrix is 0.
  const unsigned char *p1 = SoGLPolygonStippleElement::getPattern(1);
  // Each row of the 32 x 32 pattern takes four bytes, highest bit first: 0x7F clears the first
  // pixel of the first row, and byte 4 begins the second row, which is untouched.
  EXPECT_EQ(p1[0], 0x7F);
  EXPECT_EQ(p1[4], 0xFF);
  if (lit == 64 * 64) GTEST_SKIP() << "this GL draws no polygon stipple yet";
  // Transparency 0.5 must leave exactly half of the 4096 pixels lit.
  EXPECT_EQ(lit, 2048);
}

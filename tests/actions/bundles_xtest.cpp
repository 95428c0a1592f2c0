// The material bundle in a GL render: colour material where it pays,
// wrapping indices, base colours; the normal bundle installing generated
// normals.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ActionTestNodes.h"
#include "GLTestWindow.h"
#include "SoDiffuseColorElement.h"
#include "SoLightModelElement.h"
#include "SoMaterialBundle.h"
#include "SoNormalBindingElement.h"
#include "SoNormalBundle.h"
#include "SoNormalElement.h"
#include "SoNormalGenerator.h"
#include "SoState.h"
#include "SoTransparencyElement.h"

namespace {

// Each test opens a 16 by 16 GL window, then hands renderShape a lambda that runs in the middle of
// a render traversal, while the state and the GL context are both live. The lambda sets elements,
// drives a bundle, and either checks the result there or copies GL's answers into locals that are
// checked after the render. The window comes first because rendering and the GL queries need a
// current context. An ASSERT inside a lambda leaves only that lambda, not the test.
class BundleTest : public ::testing::Test {
 protected:
  void SetUp() override { initActionTestNodes(); }
};

const SbColor diffuse3[3] = {SbColor(1, 0, 0), SbColor(0, 1, 0), SbColor(0, 0, 1)};

// The whole render happens inside this call, so f may capture the caller's locals by reference.
// The node is held by a ref across apply, and the closing unref gives it up only after the
// traversal is done.
void renderShape(const std::function<void(SoGLRenderAction *, SoState *, FnNode *)> &f) {
  FnNode *node = new FnNode;
  node->ref();
  node->isShape = true;
  node->onRender = [&](SoAction *a) { f(static_cast<SoGLRenderAction *>(a), a->getState(), node); };
  SoGLRenderAction render(SbViewportRegion(16, 16));
  render.apply(node);
  node->unref();
}

// GL writes four floats (red, green, blue, alpha) through the pointer, so the vector must already
// have its full size.
std::vector<float> currentColor() {
  std::vector<float> c(4);
  glGetFloatv(GL_CURRENT_COLOR, c.data());
  return c;
}

}  // namespace

TEST_F(BundleTest, ColourMaterialCarriesVaryingDiffuseColours) {
  GLTestWindow w(16, 16);
  ASSERT_TRUE(w.ok());
  // Both flags start at the opposite of the expected value, so a lambda that never ran would fail
  // the test.
  bool enabled = false, afterBundle = true;
  std::vector<float> color;
  renderShape([&](SoGLRenderAction *, SoState *state, FnNode *node) {
    state->push();
    SoDiffuseColorElement::set(state, node, 3, diffuse3);
    {
      SoMaterialBundle mb(state->getAction());
      mb.accessElements(FALSE, FALSE);
      enabled = glIsEnabled(GL_COLOR_MATERIAL);
      mb.send(1, TRUE);
      color = currentColor();
    }
    // The bundle's scope has closed by now, so this reads what its destructor left in GL.
    afterBundle = glIsEnabled(GL_COLOR_MATERIAL);
    state->pop();
  });
  EXPECT_TRUE(enabled);
  EXPECT_EQ(color, (std::vector<float>{0, 1, 0, 1}));
  EXPECT_FALSE(afterBundle);
}

TEST_F(BundleTest, SeveralTransparenciesKeepColourMaterialOff) {
  GLTestWindow w(16, 16);
  ASSERT_TRUE(w.ok());
  bool enabled = true;
  renderShape([&](SoGLRenderAction *, SoState *state, FnNode *node) {
    static const float transparency[3] = {0, 0.5f, 0.25f};
    state->push();
    SoDiffuseColorElement::set(state, node, 3, diffuse3);
    // The diffuse list is the one that turned colour material on in the test above; the three
    // differing transparencies are what change the outcome here.
    SoTransparencyElement::set(state, node, 3, transparency);
    SoMaterialBundle mb(state->getAction());
    mb.accessElements(FALSE, FALSE);
    enabled = glIsEnabled(GL_COLOR_MATERIAL);
    state->pop();
  });
  EXPECT_FALSE(enabled);
}

TEST_F(BundleTest, BaseColourWrapsPastTheCount) {
  GLTestWindow w(16, 16);
  ASSERT_TRUE(w.ok());
  std::vector<float> color, negative;
  renderShape([&](SoGLRenderAction *, SoState *state, FnNode *node) {
    state->push();
    SoLightModelElement::set(state, node, SoLightModelElement::BASE_COLOR);
    SoDiffuseColorElement::set(state, node, 3, diffuse3);
    SoMaterialBundle mb(state->getAction());
    EXPECT_TRUE(mb.isColorOnly());
    mb.send(5, FALSE);
    color = currentColor();
    // Wrapping -4 into three entries would give 2, which is blue, so red tells clamping from
    // wrapping. The earlier colour is read first because this send replaces it.
    mb.send(-4, FALSE);
    negative = currentColor();
    state->pop();
  });
  EXPECT_EQ(color, (std::vector<float>{0, 0, 1, 1})) << "5 wraps to 2";
  EXPECT_EQ(negative, (std::vector<float>{1, 0, 0, 1})) << "a negative index counts as 0";
}

TEST_F(BundleTest, NormalBundleInstallsGeneratedNormalsForItsLifetime) {
  GLTestWindow w(16, 16);
  ASSERT_TRUE(w.ok());
  renderShape([&](SoGLRenderAction *, SoState *state, FnNode *) {
    const int before = SoNormalElement::getInstance(state)->getNum();
    {
      SoNormalBundle nb(state->getAction(), TRUE);
      ASSERT_TRUE(nb.shouldGenerate(3));
      nb.getGenerator()->triangle(SbVec3f(0, 0, 0), SbVec3f(1, 0, 0), SbVec3f(0, 1, 0));
      // Starting at 2 with three vertices gives 2 + 3 = 5 entries. The triangle runs
      // counterclockwise seen from +z, hence the normal (0, 0, 1).
      nb.generate(2);
      const SoNormalElement *normals = SoNormalElement::getInstance(state);
      ASSERT_EQ(normals->getNum(), 5);
      EXPECT_EQ(normals->get(0), SbVec3f(0, 0, 1)) << "entries below the start index";
      EXPECT_EQ(normals->get(4), SbVec3f(0, 0, 1));
      EXPECT_NE(nb.getGLNormalElement(), nullptr);
    }
    EXPECT_EQ(SoNormalElement::getInstance(state)->getNum(), before);
    SoNormalBindingElement::set(state, nullptr, SoNormalBindingElement::PER_VERTEX);
    SoNormalBundle explicitBinding(state->getAction(), TRUE);
    EXPECT_FALSE(explicitBinding.shouldGenerate(100));
  });
}

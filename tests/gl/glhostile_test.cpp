// Hostile arguments to GL commands: bounds at the ends of the integer range
// and NaN values are taken without undefined behaviour (the sanitizer build
// stops at any), and what is drawn afterwards is what the arguments mean.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <vector>

#include "RasterTestContext.h"

using raster_test::memory;

namespace {

struct Fixture : ::testing::Test {
    __glRenderContext *gc = nullptr;
    void SetUp() override { gc = raster_test::makeCurrentContext(); }
    void TearDown() override { raster_test::releaseCurrentContext(); }
};

using GLHostileArguments = Fixture;

// A quad over the whole 64 x 64 window and past it on every side: it is
// clipped against the view volume before it is drawn.
void drawPastTheWindow()
{
    glBegin(GL_QUADS);
    glVertex3f(-10, -10, 0.5f);
    glVertex3f(74, -10, 0.5f);
    glVertex3f(74, 74, 0.5f);
    glVertex3f(-10, 74, 0.5f);
    glEnd();
}

struct HostileCase {
    const char *what;
    std::function<void()> calls;
    int covered; // pixels the quad then covers
};

} // namespace

TEST_F(GLHostileArguments, DrawingAfterHostileBoundsCoversWhatTheyMean)
{
    const float nan = std::nanf("");
    const std::vector<HostileCase> cases = {
        {"nothing hostile", [] {}, 64 * 64},
        {"scissor box at INT_MAX",
         [] {
             glEnable(GL_SCISSOR_TEST);
             glScissor(INT_MAX, 0, 10, 10);
         },
         0},
        {"scissor box at INT_MAX in y",
         [] {
             glEnable(GL_SCISSOR_TEST);
             glScissor(0, INT_MAX, 10, 10);
         },
         0},
        {"scissor box whose far corner passes INT_MAX",
         [] {
             glEnable(GL_SCISSOR_TEST);
             glScissor(10, 20, INT_MAX, INT_MAX);
         },
         54 * 44},
        {"scissor box from INT_MIN ending left of the window",
         [] {
             glEnable(GL_SCISSOR_TEST);
             glScissor(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
         },
         0},
        {"viewport at INT_MAX - 10", [] { glViewport(INT_MAX - 10, 0, 2048, 64); }, 0},
        {"viewport at INT_MIN", [] { glViewport(INT_MIN, INT_MIN, 2048, 2048); }, 0},
        {"viewport at INT_MAX in both directions", [] { glViewport(INT_MAX, INT_MAX, 2048, 2048); }, 0},
        {"NaN depth range", [nan] { glDepthRange(nan, nan); }, 64 * 64},
    };
    for (const HostileCase &c : cases) {
        SCOPED_TRACE(c.what);
        gc = raster_test::makeCurrentContext();
        c.calls();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        memory.reset();
        drawPastTheWindow();
        EXPECT_EQ(memory.covered(), c.covered);
        EXPECT_EQ(memory.outside, 0);
    }
}

TEST_F(GLHostileArguments, NaNDepthValuesAreTakenAsZero)
{
    const double nan = std::nan("");
    glClearDepth(0.75);
    glClearDepth(nan);
    GLfloat clearValue = -1.0f;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clearValue);
    EXPECT_EQ(clearValue, 0.0f);
    std::fill(memory.depth.begin(), memory.depth.end(), 0x12345678u);
    glClear(GL_DEPTH_BUFFER_BIT);
    EXPECT_EQ(memory.depth[100], 0u);

    glDepthRange(nan, nan);
    GLfloat range[2] = {-1.0f, -1.0f};
    glGetFloatv(GL_DEPTH_RANGE, range);
    EXPECT_EQ(range[0], 0.0f);
    EXPECT_EQ(range[1], 0.0f);
    glDepthRange(nan, 0.5);
    glGetFloatv(GL_DEPTH_RANGE, range);
    EXPECT_EQ(range[0], 0.0f);
    EXPECT_EQ(range[1], 0.5f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // Every fragment of a quad drawn with the range is at depth 0.
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDepthRange(nan, nan);
    glEnable(GL_DEPTH_TEST);
    memory.reset();
    drawPastTheWindow();
    EXPECT_EQ(memory.covered(), 64 * 64);
    EXPECT_EQ(memory.depth[100], 0u);
}

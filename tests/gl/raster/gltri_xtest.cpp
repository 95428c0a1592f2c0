// Triangles drawn into a real 64 x 64 window through the XImage back end and
// read back with XGetImage.
#include <gtest/gtest.h>

#include <GL/glx.h>
#include <X11/Xutil.h>

#include "GLWindow64.h"
#include "glcore.h"
#include "CodeFormKept.h"
#include "RunsFoundAt.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <iomanip>
#include <iterator>
#include <utility>
#include <vector>

using xtest::Window64;

TEST(GLTrianglesInAWindow, FillRuleShadingDepthAndBlending)
{
    Window64 w;
    ASSERT_NE(w.ctx, nullptr);
    // Fill rule: the 4 x 4 block split along its diagonal.
    glBegin(GL_TRIANGLES);
    glColor3f(1, 0, 0);
    glVertex2f(0, 0);
    glVertex2f(4, 0);
    glVertex2f(0, 4);
    glColor3f(0, 1, 0);
    glVertex2f(4, 0);
    glVertex2f(4, 4);
    glVertex2f(0, 4);
    glEnd();

    // Smooth shading: the centroid (27.5, 27.5) is a pixel centre.
    glBegin(GL_TRIANGLES);
    glColor3f(1, 0, 0);
    glVertex2f(10.5f, 10.5f);
    glColor3f(0, 1, 0);
    glVertex2f(61.5f, 10.5f);
    glColor3f(0, 0, 1);
    glVertex2f(10.5f, 61.5f);
    glEnd();

    // Depth: red nearer than blue (object z +0.5 is window depth 0.25)
    // wins under GL_LESS although drawn second.
    glEnable(GL_DEPTH_TEST);
    glBegin(GL_TRIANGLES);
    glColor3f(0, 0, 1);
    glVertex3f(0, 40, -0.5f);
    glVertex3f(8, 40, -0.5f);
    glVertex3f(0, 48, -0.5f);
    glColor3f(1, 0, 0);
    glVertex3f(0, 40, 0.5f);
    glVertex3f(8, 40, 0.5f);
    glVertex3f(0, 48, 0.5f);
    glEnd();
    glDisable(GL_DEPTH_TEST);

    // Half red over blue with SRC_ALPHA, ONE_MINUS_SRC_ALPHA.
    glColor3f(0, 0, 1);
    glBegin(GL_TRIANGLES);
    glVertex2f(0, 52);
    glVertex2f(8, 52);
    glVertex2f(0, 60);
    glEnd();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1, 0, 0, 0.5f);
    glBegin(GL_TRIANGLES);
    glVertex2f(0, 52);
    glVertex2f(8, 52);
    glVertex2f(0, 60);
    glEnd();
    glDisable(GL_BLEND);

    w.show();
    ASSERT_NE(w.image, nullptr);
    int red = 0, green = 0, other = 0;
    for (int y = 0; y < 6; y++) {
        for (int x = 0; x < 6; x++) {
            unsigned long p = w.pixel(x, y);
            red += p == 0xFF0000;
            green += p == 0x00FF00;
            other += (x >= 4 || y >= 4) && p != 0;
        }
    }
    EXPECT_EQ(red, 6);
    EXPECT_EQ(green, 10);
    EXPECT_EQ(other, 0);
    unsigned long c = w.pixel(27, 27);
    for (int shift : {16, 8, 0}) {
        EXPECT_NEAR(double((c >> shift) & 255), 85.0, 1.0) << std::hex << c;
    }
    EXPECT_EQ(w.pixel(2, 42), 0xFF0000ul);
    unsigned long b = w.pixel(2, 54);
    EXPECT_NEAR(double((b >> 16) & 255), 127.5, 1.0) << std::hex << b;
    EXPECT_EQ((b >> 8) & 255, 0ul);
    EXPECT_NEAR(double(b & 255), 127.5, 1.0) << std::hex << b;
}

TEST(GLTrianglesInAWindow, GreaterDepthCullingAndLeftEdgeClipping)
{
    Window64 w;
    ASSERT_NE(w.ctx, nullptr);
    // Red at clip z -0.5 (object z +0.5) after blue at clip z +0.5 loses
    // the overlap under GL_GREATER.
    glEnable(GL_DEPTH_TEST);
    glBegin(GL_TRIANGLES);
    glColor3f(0, 0, 1);
    glVertex3f(0, 40, -0.5f);
    glVertex3f(8, 40, -0.5f);
    glVertex3f(0, 48, -0.5f);
    glEnd();
    glDepthFunc(GL_GREATER);
    glBegin(GL_TRIANGLES);
    glColor3f(1, 0, 0);
    glVertex3f(0, 40, 0.5f);
    glVertex3f(8, 40, 0.5f);
    glVertex3f(0, 48, 0.5f);
    glEnd();
    glDepthFunc(GL_LESS);
    glDisable(GL_DEPTH_TEST);

    // A clockwise triangle draws nothing under GL_CULL_FACE.
    glEnable(GL_CULL_FACE);
    glColor3f(0, 1, 0);
    glBegin(GL_TRIANGLES);
    glVertex2f(30, 30);
    glVertex2f(30, 50);
    glVertex2f(50, 30);
    glEnd();
    glDisable(GL_CULL_FACE);

    // Crossing the left edge of the view volume: clipped at window x = 0.
    glColor3f(1, 1, 1);
    glBegin(GL_TRIANGLES);
    glVertex2f(-20, 0);
    glVertex2f(10, 0);
    glVertex2f(-20, 20);
    glEnd();

    w.show();
    ASSERT_NE(w.image, nullptr);
    EXPECT_EQ(w.pixel(2, 42), 0x0000FFul);
    int culled = 0;
    for (int y = 30; y < 50; y++) {
        for (int x = 30; x < 50; x++) {
            culled += w.pixel(x, y) != 0;
        }
    }
    EXPECT_EQ(culled, 0);
    // The covered part of the window starts at column 0: rows 0..5 at x = 0
    // are inside (the edge from (10,0) to (-20,20) passes x = 0.5 at y = 6.33).
    for (int y = 0; y < 6; y++) {
        EXPECT_EQ(w.pixel(0, y), 0xFFFFFFul) << y;
    }
    EXPECT_EQ(w.pixel(0, 6), 0ul);
    EXPECT_EQ(w.pixel(8, 0), 0xFFFFFFul); // centre 8.5 left of the edge at 9.25
    EXPECT_EQ(w.pixel(9, 0), 0ul);
}

namespace {

// A red triangle with its right angle at (8, 8) and legs of 32 pixels.
void redTriangle()
{
    glColor3f(1, 0, 0);
    glBegin(GL_TRIANGLES);
    glVertex2f(8, 8);
    glVertex2f(40, 8);
    glVertex2f(8, 40);
    glEnd();
}

} // namespace

// Drawing into the front buffer reaches the window at glFlush and at
// glFinish, on double- and single-buffered visuals alike, with and without
// the depth test; GL_FRONT_AND_BACK on a double-buffered visual writes both
// buffers.
TEST(GLTrianglesInAWindow, FrontBufferDrawingIsShownByFlushAndFinish)
{
    struct Case {
        Window64::Buffering buffering;
        GLenum drawBuffer;
        bool depthTest;
        bool finish; // glFinish instead of glFlush
    };
    const Case cases[] = {
        {Window64::kDouble, GL_FRONT, false, false},          {Window64::kDouble, GL_FRONT, false, true},
        {Window64::kDouble, GL_FRONT, true, false},           {Window64::kDouble, GL_FRONT, true, true},
        {Window64::kDouble, GL_FRONT_AND_BACK, false, false}, {Window64::kDouble, GL_FRONT_AND_BACK, true, true},
        {Window64::kSingle, GL_FRONT, false, false},          {Window64::kSingle, GL_FRONT, true, true},
        {Window64::kSingle, GL_FRONT_AND_BACK, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "buffering " << c.buffering << " draw buffer 0x" << std::hex << c.drawBuffer
                                        << " depth " << c.depthTest << " finish " << c.finish);
        Window64 w(c.buffering);
        ASSERT_NE(w.ctx, nullptr);
        GLboolean db = GL_FALSE;
        glGetBooleanv(GL_DOUBLEBUFFER, &db);
        ASSERT_EQ(bool(db), c.buffering == Window64::kDouble);
        glDrawBuffer(c.drawBuffer);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (c.depthTest) {
            glEnable(GL_DEPTH_TEST);
        }
        redTriangle();
        if (c.finish) {
            glFinish();
        } else {
            glFlush();
        }
        w.grab();
        ASSERT_NE(w.image, nullptr);
        EXPECT_EQ(w.pixel(10, 10), 0xFF0000ul);
        EXPECT_EQ(w.pixel(30, 12), 0xFF0000ul);
        EXPECT_EQ(w.pixel(50, 50), 0ul);
        if (db && c.drawBuffer == GL_FRONT_AND_BACK) {
            // The back buffer got the same fragments: a swap shows them.
            glXSwapBuffers(w.dpy, w.win);
            w.grab();
            EXPECT_EQ(w.pixel(10, 10), 0xFF0000ul);
            EXPECT_EQ(w.pixel(30, 12), 0xFF0000ul);
            EXPECT_EQ(w.pixel(50, 50), 0ul);
        }
    }
}

// Drawing into the back buffer of a double-buffered visual stays out of the
// window until the swap, whatever glFlush and glFinish do; after the swap
// the front buffer is the old back buffer and front drawing adds to it.
TEST(GLTrianglesInAWindow, BackBufferDrawingWaitsForTheSwap)
{
    Window64 w(Window64::kDouble);
    ASSERT_NE(w.ctx, nullptr);
    glDrawBuffer(GL_FRONT);
    glClearColor(0, 0, 1, 0);
    glClear(GL_COLOR_BUFFER_BIT); // front: blue
    glDrawBuffer(GL_BACK);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT); // back: black with a red triangle
    redTriangle();
    glFlush();
    w.grab();
    EXPECT_EQ(w.pixel(10, 10), 0x0000FFul);
    EXPECT_EQ(w.pixel(50, 50), 0x0000FFul);
    glFinish();
    w.grab();
    EXPECT_EQ(w.pixel(10, 10), 0x0000FFul);

    glXSwapBuffers(w.dpy, w.win);
    w.grab();
    EXPECT_EQ(w.pixel(10, 10), 0xFF0000ul);
    EXPECT_EQ(w.pixel(50, 50), 0ul);

    // The front is now the image drawn as back: front drawing lands there.
    glDrawBuffer(GL_FRONT);
    glColor3f(0, 1, 0);
    glBegin(GL_TRIANGLES);
    glVertex2f(44, 44);
    glVertex2f(60, 44);
    glVertex2f(44, 60);
    glEnd();
    glFlush();
    w.grab();
    EXPECT_EQ(w.pixel(10, 10), 0xFF0000ul);
    EXPECT_EQ(w.pixel(46, 46), 0x00FF00ul);
    EXPECT_EQ(w.pixel(20, 50), 0ul);
}

namespace {

// A triangle in window coordinates, drawn under a viewport whose origin
// lies below and left of the window, with the matching glOrtho (object
// coordinates are window coordinates).
struct OffWindowCase {
    const char *name;
    GLint vx, vy, vsize; // glViewport(vx, vy, vsize, vsize)
    float t[3][2];
};

// Exact orientation of c against a -> b for coordinates on a 1/8 grid.
int64_t orient8(const float *a, const float *b, const float *c)
{
    auto s = [](float v) { return int64_t(double(v) * 8.0); };
    return (s(b[0]) - s(a[0])) * (s(c[1]) - s(a[1])) - (s(b[1]) - s(a[1])) * (s(c[0]) - s(a[0]));
}

// -1 when the centre of pixel (x, y) lies strictly outside the triangle,
// 1 strictly inside, 0 on an edge (which side takes it is the fill rule's).
int centreIn(const float (&t)[3][2], int x, int y)
{
    const float p[2] = {float(x) + 0.5f, float(y) + 0.5f};
    int64_t e0 = orient8(t[0], t[1], p), e1 = orient8(t[1], t[2], p), e2 = orient8(t[2], t[0], p);
    if (orient8(t[0], t[1], t[2]) < 0) {
        e0 = -e0, e1 = -e1, e2 = -e2;
    }
    if (e0 < 0 || e1 < 0 || e2 < 0) {
        return -1;
    }
    return e0 > 0 && e1 > 0 && e2 > 0 ? 1 : 0;
}

// The fill states a triangle takes a fill of its own in, and the fill the
// picker chooses for each without and with an alpha plane.
struct FillState {
    const char *name;
    void (*set)();
    __glFillTriangleProc withoutAlpha, withAlpha;
};

void whiteTexture()
{
    // Two rows of two RGB texels, each row padded to the unpack alignment
    // of 4.
    static const GLubyte texels[2 * 8] = {255, 255, 255, 255, 255, 255, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0};
    glTexImage2D(GL_TEXTURE_2D, 0, 3, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_TEXTURE_2D);
}

const FillState kFillStates[] = {
    {"smooth, depth test",
     [] {
         glShadeModel(GL_SMOOTH);
         glEnable(GL_DEPTH_TEST);
     },
     __glFillRGBZTriangle, __glFillTriangle},
    {"smooth, depth test through the span chain",
     [] {
         glEnable(GL_DEPTH_TEST);
         glDepthFunc(GL_ALWAYS);
     },
     __glFillRGBZTriangle, __glFillTriangle},
    {"stencil test", [] { glEnable(GL_STENCIL_TEST); }, __glFillTriangle, __glFillTriangle},
    {"flat", [] { glShadeModel(GL_FLAT); }, __glFillFlatTriangle, __glFillTriangle},
    {"smooth, no depth test", [] { glShadeModel(GL_SMOOTH); }, __glFillRGBTriangle, __glFillTriangle},
    {"textured", whiteTexture, __glFillTriangle, __glFillTriangle},
};

// Draws the triangle red on black in the fill state, from glBegin or
// replayed from a display list, in a fresh window and context of its own,
// and tells (on standard error, after `label`) what is wrong: a fill state
// that chose another fill, a pixel whose centre is inside that is not red
// or one whose centre is outside that is not black.  True when all is right.
bool drawOffWindow(const OffWindowCase &c, const FillState &f, bool list, bool alpha, const char *label)
{
    Window64 w;
    if (!w.made) {
        std::fprintf(stderr, "%s: no window\n", label);
        return false;
    }
    glViewport(c.vx, c.vy, c.vsize, c.vsize);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(c.vx, c.vx + c.vsize, c.vy, c.vy + c.vsize, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    f.set();
    if (__gl.context->procs.fillFrontProc != (alpha ? f.withAlpha : f.withoutAlpha)) {
        std::fprintf(stderr, "%s: another fill was chosen\n", label);
        return false;
    }
    const auto draw = [&c] {
        glBegin(GL_TRIANGLES);
        glColor3f(1, 0, 0);
        for (const auto &v : c.t) {
            glTexCoord2f(0.5f, 0.5f);
            glVertex2f(v[0], v[1]);
        }
        glEnd();
    };
    if (list) {
        glNewList(1, GL_COMPILE);
        draw();
        glEndList();
        glCallList(1);
        glDeleteLists(1, 1);
    } else {
        draw();
    }
    w.show();
    if (!w.image) {
        std::fprintf(stderr, "%s: no image read back\n", label);
        return false;
    }
    int wrong = 0, inside = 0;
    for (int y = 0; y < 64; y++) {
        for (int x = 0; x < 64; x++) {
            const int in = centreIn(c.t, x, y);
            inside += in > 0;
            if ((in > 0 && w.pixel(x, y) != 0xFF0000ul) || (in < 0 && w.pixel(x, y) != 0)) {
                if (wrong++ < 5) {
                    std::fprintf(stderr, "%s: pixel (%d, %d) is %06lx\n", label, x, y, w.pixel(x, y));
                }
            }
        }
    }
    if (inside == 0) {
        std::fprintf(stderr, "%s: no pixel centre inside\n", label);
    }
    return wrong == 0 && inside > 0;
}

// In a process of its own (the visuals' alpha plane is set for the whole
// process, and an assertion or a crash there ends only it): draws every
// case in every fill state, from glBegin and from a list, each in a window
// of its own, and exits with the number of those that went wrong (at most
// 100), every one of them named on standard error.
[[noreturn]] void drawOffWindows(const OffWindowCase *cases, size_t count, bool alpha)
{
    for (__glDDXVisualConfig &config : __glDDXVisualConfigs) {
        if (config.frameStoreType == __GL_FS_NONE && config.visualClass == TrueColor && config.bufferSize == 24) {
            config.alphaSize = alpha ? 8 : 0;
        }
    }
    int failed = 0;
    for (size_t i = 0; i < count; i++) {
        for (const FillState &f : kFillStates) {
            for (bool list : {false, true}) {
                char label[256];
                std::snprintf(label, sizeof label, "%s; %s%s%s", cases[i].name, f.name, list ? "; from a list" : "",
                              alpha ? "; alpha plane" : "");
                failed += !drawOffWindow(cases[i], f, list, alpha, label);
            }
        }
    }
    std::fflush(nullptr);
    _exit(failed < 100 ? failed : 100);
}

} // namespace

// A viewport may begin below and left of the window: a vertex there on a
// pixel centre (or anywhere) starts the triangle's walk on its own scanline,
// and every fill draws exactly the part of the triangle in the window, from
// glBegin and from a display list.
TEST(GLTrianglesInAWindow, ViewportBelowAndLeftOfTheWindowFillsTheWindowsPart)
{
    const OffWindowCase cases[] = {
        {"vertex on the centre y = -2.5", -16, -16, 128, {{10, -2.5f}, {30, 20}, {5, 25}}},
        {"vertex on the centre y = -0.5", -16, -16, 128, {{20, -0.5f}, {50, 30}, {35, 40}}},
        {"vertex off the centres below", -16, -16, 128, {{12.375f, -7.75f}, {40, 50}, {2, 30}}},
        {"vertices on centres left and below", -16, -16, 128, {{-10.5f, -0.5f}, {30, 10}, {15, 40}}},
        {"vertex on the centre y = -100.5", -128, -128, 256, {{20, -100.5f}, {60, 40}, {0, 50}}},
        {"vertex on the centre x = -100.5", -128, -128, 256, {{-100.5f, 20}, {40, 60}, {50, 0}}},
    };
    // One process per alpha setting, every case, fill state and form
    // drawn in it.
    for (bool alpha : {false, true}) {
        SCOPED_TRACE(alpha ? "alpha plane" : "no alpha plane");
        std::fflush(nullptr);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            drawOffWindows(cases, std::size(cases), alpha);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << (WIFEXITED(status) ? "cases wrong (named above): " : "signal ")
            << (WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
    }
}

// Triangles nearly edge-on in the window, whose plane the set-up cannot
// find to any precision: their fragments' depths stay within their
// vertices' (so that such a triangle far behind a wall puts no speck
// through it), drawn by the fused fill and by the span chain, compiled for
// AVX2 and for the baseline.
namespace {

struct Sliver {
    GLfloat v[3][3]; // x, y (window pixels) and z (-1 near .. 1 far) of each vertex
};

// Slivers whose fragments once took depths far outside their vertices'
// (0, the nearest, among them), some of them along spans many pixels long.
const Sliver kSlivers[] = {
    {{{43.2099571f, 40.0764885f, 0.767926574f},
      {9.07626915f, 0.992215753f, 0.150738761f},
      {28.8304443f, 23.5828342f, 0.656048179f}}},
    {{{11.7586355f, 36.7695694f, -0.724920988f},
      {28.36623f, 73.4529343f, 0.703627646f},
      {22.6793041f, 60.9301147f, -0.40915221f}}},
    {{{33.4793701f, 9.00913811f, -0.910609484f},
      {52.2541847f, 31.3703213f, 0.412937939f},
      {33.6485443f, 9.36402988f, 0.588255048f}}},
    {{{16.1677742f, 48.2537346f, 0.948771f},
      {44.9898415f, 14.1938992f, 0.736922503f},
      {21.1089363f, 42.4176025f, -0.0552446134f}}},
    {{{29.2878323f, 41.2756119f, -0.610959768f},
      {-11.4285688f, 41.8067436f, 0.0676350296f},
      {12.3035603f, 41.4232674f, 0.970756054f}}},
    {{{31.7884941f, 35.5739746f, 0.797545016f},
      {59.5100822f, 35.2691841f, -0.106638186f},
      {41.9095764f, 35.4937019f, 0.0458705835f}}},
};

std::vector<GLuint> depthWords()
{
    glFinish();
    const auto *d = static_cast<const GLuint *>(__gl.context->depthBuffer.header.base);
    return std::vector<GLuint>(d, d + 64 * 64);
}

std::vector<GLuint> colourWords()
{
    glFinish();
    const auto *c = static_cast<const GLuint *>(__gl.context->drawBuffer->header.base);
    return std::vector<GLuint>(c, c + 64 * 64);
}

void drawSliver(const Sliver &s)
{
    glBegin(GL_TRIANGLES);
    const GLfloat colours[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int k = 0; k < 3; k++) {
        glColor3fv(colours[k]);
        // glOrtho(0, 64, 0, 64, -1, 1) looks down -z: the depth is -z.
        glVertex3f(s.v[k][0], s.v[k][1], -s.v[k][2]);
    }
    glEnd();
}

} // namespace

TEST(GLDepthBounds, NearlyEdgeOnTrianglesKeepTheirDepths)
{
    Window64 w;
    ASSERT_TRUE(w.made);
    const CodeFormKept processor;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glShadeModel(GL_SMOOTH);
    const GLuint clear = __GL_DEPTH_SCALE;
    for (bool wide : {true, false}) {
        __glWideStores = wide && processor.wide;
        SCOPED_TRACE(__glWideStores ? "AVX2 code" : "baseline code");
        for (bool chain : {false, true}) {
            // Blending (that changes nothing) takes the span chain.
            SCOPED_TRACE(chain ? "span chain" : "fused fill");
            if (chain) {
                glEnable(GL_BLEND);
                glBlendFunc(GL_ONE, GL_ZERO);
            }
            size_t drawn = 0;
            for (const Sliver &s : kSlivers) {
                SCOPED_TRACE(&s - kSlivers);
                // Alone: every depth stored within the vertices' (to the
                // window transform's rounding and the fill's slack).
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                drawSliver(s);
                double low = 1e300, high = -1e300;
                for (const auto &v : s.v) {
                    const double z = (double(v[2]) * 0.5 + 0.5) * double(clear);
                    low = std::min(low, z);
                    high = std::max(high, z);
                }
                for (GLuint d : depthWords()) {
                    if (d != clear) {
                        drawn++;
                        EXPECT_GE(double(d), low - 65536.0 - 1024.0);
                        EXPECT_LE(double(d), high + 65536.0 + 1024.0);
                    }
                }
                // Behind a wall nearer than every vertex: nothing of it shows.
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                glColor3f(0.3f, 0.3f, 0.3f);
                const GLfloat wall = -GLfloat(low / double(clear) * 2.0 - 1.0) + 0.01f;
                glBegin(GL_QUADS);
                glVertex3f(0, 0, wall);
                glVertex3f(64, 0, wall);
                glVertex3f(64, 64, wall);
                glVertex3f(0, 64, wall);
                glEnd();
                const std::vector<GLuint> colour = colourWords(), depth = depthWords();
                drawSliver(s);
                EXPECT_TRUE(colourWords() == colour);
                EXPECT_TRUE(depthWords() == depth);
            }
            EXPECT_GT(drawn, 0u);
            glDisable(GL_BLEND);
        }
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A random search among triangles of every kind the fill tells apart:
// slivers nearly edge-on, small triangles whose gradients lie about the
// limits under which the fill leaves out the depth bounds, edges nearly
// along a scanline, depths next to the nearest and the farthest words,
// vertices beyond the window.  Every depth stored lies within the
// triangle's vertices' (and the fill's slack), and the fused fill and the
// span chain, compiled for AVX2 and for the baseline, store the same
// words.
namespace {

// A small generator of its own (the same cases everywhere): uniform in
// [0, 1).
struct Random {
    uint64_t state;
    double next()
    {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return double(state >> 11) * (1.0 / 9007199254740992.0);
    }
    double in(double a, double b) { return a + (b - a) * next(); }
    // 10^-e, e uniform in [lo, hi].
    double scale(double lo, double hi) { return std::pow(10.0, -in(lo, hi)); }
};

Sliver randomTriangle(Random &r)
{
    Sliver s{};
    const int kind = int(r.next() * 5.0);
    const double cx = r.in(-4.0, 68.0), cy = r.in(-4.0, 68.0);
    auto &v = s.v;
    if (kind == 0) {
        // A sliver: the third vertex next to the line through the others.
        const double ax = r.in(-8.0, 72.0), ay = r.in(-8.0, 72.0), bx = r.in(-8.0, 72.0), by = r.in(-8.0, 72.0);
        const double t = r.in(-0.2, 1.2), off = r.scale(0.0, 6.0) * (r.next() < 0.5 ? -1.0 : 1.0);
        const double len = std::max(std::hypot(bx - ax, by - ay), 1e-3);
        const double x[3] = {ax, bx, ax + t * (bx - ax) - off * (by - ay) / len};
        const double y[3] = {ay, by, ay + t * (by - ay) + off * (bx - ax) / len};
        for (int k = 0; k < 3; k++) {
            v[k][0] = GLfloat(x[k]);
            v[k][1] = GLfloat(y[k]);
            v[k][2] = GLfloat(r.in(-1.0, 1.0));
        }
    } else if (kind == 1 || kind == 2) {
        // Small and large triangles whose depths spread a little: their
        // gradients about the fill's limits.
        const double size = kind == 1 ? r.in(0.5, 12.0) : r.in(12.0, 90.0);
        const double z0 = r.in(-0.99, 0.99), spread = r.scale(0.5, 6.0);
        for (int k = 0; k < 3; k++) {
            v[k][0] = GLfloat(cx + r.in(-size, size));
            v[k][1] = GLfloat(cy + r.in(-size, size));
            v[k][2] = GLfloat(std::clamp(z0 + r.in(-spread, spread), -1.0, 1.0));
        }
    } else if (kind == 3) {
        // An edge nearly along a scanline (some on a scanline's centre).
        const double y0 = r.next() < 0.5 ? std::floor(cy) + 0.5 : cy;
        const double dy = r.scale(0.0, 7.0) * (r.next() < 0.5 ? -1.0 : 1.0);
        const double z0 = r.in(-0.99, 0.99), spread = r.scale(0.0, 5.0);
        const double x[3] = {cx, cx + r.in(-40.0, 40.0), cx + r.in(-20.0, 20.0)};
        const double y[3] = {y0, y0 + dy, y0 + r.in(-20.0, 20.0)};
        for (int k = 0; k < 3; k++) {
            v[k][0] = GLfloat(x[k]);
            v[k][1] = GLfloat(y[k]);
            v[k][2] = GLfloat(std::clamp(z0 + r.in(-spread, spread), -1.0, 1.0));
        }
    } else {
        // Depths next to the nearest or the farthest word (some of the
        // vertices beyond them, cut by the clipper).
        const double end = r.next() < 0.5 ? -1.0 : 1.0, size = r.in(0.5, 30.0);
        for (int k = 0; k < 3; k++) {
            v[k][0] = GLfloat(cx + r.in(-size, size));
            v[k][1] = GLfloat(cy + r.in(-size, size));
            v[k][2] = GLfloat(end - end * r.scale(0.0, 7.0) * r.in(-0.2, 1.0));
        }
    }
    return s;
}

} // namespace

TEST(GLDepthBounds, RandomTrianglesKeepTheirDepthsInEveryFill)
{
    Window64 w;
    ASSERT_TRUE(w.made);
    const CodeFormKept processor;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glShadeModel(GL_SMOOTH);
    glBlendFunc(GL_ONE, GL_ZERO);
    const GLuint clear = __GL_DEPTH_SCALE;
    Random random{20261215};
    size_t drawn = 0, strays = 0, differing = 0;
    for (int n = 0; n < 2500; n++) {
        const Sliver s = randomTriangle(random);
        double low = 1e300, high = -1e300;
        for (const auto &v : s.v) {
            const double z = std::clamp(double(v[2]) * 0.5 + 0.5, 0.0, 1.0) * double(clear);
            low = std::min(low, z);
            high = std::max(high, z);
        }
        std::vector<GLuint> first;
        for (bool wide : {true, false}) {
            __glWideStores = wide && processor.wide;
            for (bool chain : {false, true}) {
                // Blending (that changes nothing) takes the span chain.
                if (chain) {
                    glEnable(GL_BLEND);
                } else {
                    glDisable(GL_BLEND);
                }
                glClear(GL_DEPTH_BUFFER_BIT);
                drawSliver(s);
                const std::vector<GLuint> depth = depthWords();
                for (GLuint d : depth) {
                    if (d == clear) {
                        continue;
                    }
                    drawn++;
                    if (double(d) < low - 65536.0 - 1024.0 || double(d) > high + 65536.0 + 1024.0) {
                        if (strays++ < 8) {
                            ADD_FAILURE() << "case " << n << (wide ? " AVX2" : " baseline")
                                          << (chain ? " span chain" : " fused fill") << ": depth " << d << " outside "
                                          << low << " .. " << high;
                        }
                    }
                }
                if (first.empty()) {
                    first = depth;
                } else if (depth != first && differing++ < 8) {
                    ADD_FAILURE() << "case " << n << (wide ? " AVX2" : " baseline")
                                  << (chain ? " span chain" : " fused fill") << " stores other depths";
                }
            }
        }
    }
    glDisable(GL_BLEND);
    EXPECT_EQ(strays, 0u);
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(drawn, 100000u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Slivers of every shape near scanline centres: vertices on a centre or
// within 2^-16 of one (above and below), edges nearly flat (reaching along
// x across many columns within a scanline's height) and nearly upright.
// Every fill stores a fragment only where the pixel's centre lies inside
// the triangle: on a scanline whose centre lies in the triangle's y range,
// exactly, and between its edges there to the precision of the edges'
// 16.16 fixed x (a few 2^-16 for the rows a sliver has).  Drawn in every
// fill (smooth and flat, with and without the depth test, the fused fill
// as a primitive's first triangle and the kept fill after one, fog at
// f = 1, blending that changes nothing, a white texture, lit back faces,
// and replayed from a list), both windings, in both code forms.  (The
// vertices lie where glOrtho(0, 64, 0, 64) maps every float to itself:
// x and y from 16 up.)
namespace {

struct Slice {
    double left, right; // the triangle's x range on a scanline
    bool any;
};

// The triangle's x range on the horizontal line at y (exact in double but
// for the quotients' rounding).
Slice sliceAt(const GLfloat (&v)[3][2], double y)
{
    Slice s{HUGE_VAL, -HUGE_VAL, false};
    for (int k = 0; k < 3; k++) {
        const double xa = v[k][0], ya = v[k][1], xb = v[(k + 1) % 3][0], yb = v[(k + 1) % 3][1];
        const double lo = std::min(ya, yb), hi = std::max(ya, yb);
        if (y < lo || y > hi) {
            continue;
        }
        double x0 = xa, x1 = xb;
        if (ya != yb) {
            x0 = x1 = xa + (y - ya) * (xb - xa) / (yb - ya);
        }
        s.left = std::min({s.left, x0, x1});
        s.right = std::max({s.right, x0, x1});
        s.any = true;
    }
    return s;
}

struct SliverFill {
    const char *name;
    void (*set)();
    bool afterAnother; // drawn as the second triangle of its primitive
    bool list;         // replayed from a list (its runs found)
};

const SliverFill kSliverFills[] = {
    {"smooth, depth test, first triangle", [] { glEnable(GL_DEPTH_TEST); }, false, false},
    {"smooth, depth test, kept fill", [] { glEnable(GL_DEPTH_TEST); }, true, false},
    {"smooth, depth test, from a list", [] { glEnable(GL_DEPTH_TEST); }, false, true},
    {"flat, depth test",
     [] {
         glShadeModel(GL_FLAT);
         glEnable(GL_DEPTH_TEST);
     },
     false, false},
    {"smooth, no depth test", [] {}, false, false},
    {"flat, no depth test", [] { glShadeModel(GL_FLAT); }, false, false},
    {"fog at f = 1",
     [] {
         glEnable(GL_DEPTH_TEST);
         glEnable(GL_FOG);
         glFogi(GL_FOG_MODE, GL_LINEAR);
         glFogf(GL_FOG_START, 10.0f);
         glFogf(GL_FOG_END, 20.0f);
     },
     false, false},
    {"blending that changes nothing",
     [] {
         glEnable(GL_DEPTH_TEST);
         glEnable(GL_BLEND);
         glBlendFunc(GL_ONE, GL_ZERO);
     },
     false, false},
    {"white texture",
     [] {
         glEnable(GL_DEPTH_TEST);
         whiteTexture();
     },
     false, false},
    {"lit, two-sided, from a list",
     [] {
         glEnable(GL_DEPTH_TEST);
         const GLfloat white[4] = {1, 1, 1, 1};
         glLightModelfv(GL_LIGHT_MODEL_AMBIENT, white);
         glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, white);
         glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
         glEnable(GL_LIGHTING);
     },
     false, true},
};

// A sliver near the centre of row `row` (y = row + 1/2): kind 0, every
// vertex within 2^-16 of the centre (some on it), spread along x; kind 1,
// two such vertices far apart in x, the third a few rows away; kind 2,
// nearly upright: every vertex within 2^-16 of one column's x, the rows
// apart, each vertex within 2^-16 of a centre.
std::array<std::array<GLfloat, 2>, 3> sliverNear(Random &r, int kind)
{
    // k 2^-19 (k within 8 either way; a third of them 0).
    const auto near = [&r]() {
        if (r.next() < 0.33) {
            return 0.0;
        }
        return std::floor(r.in(-8.0, 9.0)) / 524288.0;
    };
    const double centre = std::floor(r.in(18.0, 60.0)) + 0.5;
    std::array<std::array<GLfloat, 2>, 3> v{};
    if (kind == 0 || kind == 1) {
        for (int k = 0; k < 3; k++) {
            v[k][0] = GLfloat(r.in(16.0, 63.0));
            v[k][1] = GLfloat(centre + near());
        }
        if (kind == 1) {
            v[2][1] = GLfloat(centre + (r.next() < 0.5 ? -1.0 : 1.0) * r.in(0.2, 2.5) + near());
        }
    } else {
        const double column = std::floor(r.in(18.0, 60.0)) + (r.next() < 0.5 ? 0.5 : 0.0);
        for (int k = 0; k < 3; k++) {
            v[k][0] = GLfloat(column + near());
            v[k][1] = GLfloat(centre + std::floor(r.in(-2.0, 3.0)) + near());
        }
    }
    return v;
}

} // namespace

TEST(GLTrianglesInAWindow, SliversNearScanlineCentresStoreOnlyInside)
{
    Window64 w;
    ASSERT_TRUE(w.made);
    const CodeFormKept processor;
    const RunsFoundAt foundAtFirst(1);
    std::vector<std::array<std::array<GLfloat, 2>, 3>> slivers = {
        // A sliver reaching along x from a vertex on a centre, the others
        // 2^-18 and 2^-17 above it.
        {{{29.0410461f, 30.5000038f}, {30.5f, 30.5f}, {30.4999847f, 30.5000076f}}},
    };
    Random random{20261216};
    for (int n = 0; n < 150; n++) {
        slivers.push_back(sliverNear(random, n % 3));
    }
    size_t stored = 0, outside = 0;
    for (bool wide : {true, false}) {
        __glWideStores = wide && processor.wide;
        SCOPED_TRACE(__glWideStores ? "AVX2 code" : "baseline code");
        for (const SliverFill &f : kSliverFills) {
            SCOPED_TRACE(f.name);
            glPushAttrib(GL_ALL_ATTRIB_BITS);
            f.set();
            for (size_t i = 0; i < slivers.size(); i++) {
                for (bool reversed : {false, true}) {
                    GLfloat v[3][2];
                    for (int k = 0; k < 3; k++) {
                        const auto &from = slivers[i][reversed ? 2 - k : k];
                        v[k][0] = from[0];
                        v[k][1] = from[1];
                    }
                    const auto draw = [&] {
                        glBegin(GL_TRIANGLES);
                        glColor3f(1, 1, 1);
                        glTexCoord2f(0.5f, 0.5f);
                        glNormal3f(0, 0, 1);
                        if (f.afterAnother) {
                            // A triangle that covers no pixel centre first.
                            glVertex2f(2.1f, 2.1f);
                            glVertex2f(2.3f, 2.1f);
                            glVertex2f(2.1f, 2.3f);
                        }
                        for (const auto &p : v) {
                            glVertex2f(p[0], p[1]);
                        }
                        glEnd();
                    };
                    if (f.list) {
                        glNewList(1, GL_COMPILE);
                        draw();
                        glEndList();
                    }
                    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                    if (f.list) {
                        glCallList(1);
                        glDeleteLists(1, 1);
                    } else {
                        draw();
                    }
                    const double low = std::min({double(v[0][1]), double(v[1][1]), double(v[2][1])});
                    const double high = std::max({double(v[0][1]), double(v[1][1]), double(v[2][1])});
                    const double xLow = std::min({double(v[0][0]), double(v[1][0]), double(v[2][0])});
                    const double xHigh = std::max({double(v[0][0]), double(v[1][0]), double(v[2][0])});
                    // The fill's own precision along x: the fixed start and
                    // step of each edge, and the single dx/dy.
                    const double tolerance = (2.0 + (high - low)) / 65536.0 + (xHigh - xLow) / 2097152.0;
                    const int y0 = std::max(0, int(std::floor(low)) - 2), y1 = std::min(64, int(high) + 3);
                    std::vector<GLubyte> rows(size_t(64) * size_t(y1 - y0) * 3);
                    glReadPixels(0, y0, 64, y1 - y0, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
                    for (int y = y0; y < y1; y++) {
                        for (int x = 0; x < 64; x++) {
                            const GLubyte *p = &rows[(size_t(y - y0) * 64 + size_t(x)) * 3];
                            if (p[0] == 0 && p[1] == 0 && p[2] == 0) {
                                continue;
                            }
                            stored++;
                            const double cx = double(x) + 0.5, cy = double(y) + 0.5;
                            const Slice s = sliceAt(v, cy);
                            if (cy < low || cy > high || !s.any || cx < s.left - tolerance ||
                                cx > s.right + tolerance) {
                                if (outside++ < 8) {
                                    ADD_FAILURE()
                                        << "sliver " << i << (reversed ? " reversed" : "") << ": pixel (" << x << ", "
                                        << y << ") stored, its centre outside (" << std::setprecision(9) << v[0][0]
                                        << ", " << v[0][1] << "), (" << v[1][0] << ", " << v[1][1] << "), (" << v[2][0]
                                        << ", " << v[2][1] << ")";
                                }
                            }
                        }
                    }
                }
            }
            glPopAttrib();
        }
    }
    EXPECT_EQ(outside, 0u);
    EXPECT_GT(stored, 1000u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

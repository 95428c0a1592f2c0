// Lines and one-coloured faces stored straight into the rows of an XImage
// window leave the same colour, alpha and depth buffers as the fragment
// store procedures and the span chain's stages they stand in for.
#include <gtest/gtest.h>

#include <GL/glx.h>
#include <X11/Xutil.h>

#include <cmath>
#include <string>
#include <vector>

#include "XTestWindow.h"
#include "XimgSession.h"
#include "framestore.h"
#include "glxcontext.h"

namespace {

using namespace xtest;

void expectSameBytes(const std::vector<unsigned char> &a, const std::vector<unsigned char> &b)
{
    ASSERT_EQ(a.size(), b.size());
    size_t differ = 0;
    while (differ < a.size() && a[differ] == b[differ]) {
        differ++;
    }
    EXPECT_EQ(differ, a.size()) << "first difference at byte " << differ << ": " << int(a[differ]) << " vs "
                                << int(b[differ]);
}

// The colour, alpha and depth buffers of the draw buffer, w x h pixels.
std::vector<unsigned char> readBuffers(__glRenderContext *gc, int w, int h)
{
    std::vector<unsigned char> out;
    const __glColorBuffer *cfb = gc->drawBuffer;
    const auto *img = static_cast<const unsigned char *>(cfb->header.base);
    out.insert(out.end(), img, img + size_t(w) * size_t(h) * 4);
    const auto *alpha = static_cast<const unsigned char *>(cfb->alphaHeader.base);
    for (int y = 0; alpha && y < h; y++) {
        const unsigned char *row = alpha + size_t(y) * size_t(cfb->alphaHeader.outerWidth);
        out.insert(out.end(), row, row + w);
    }
    const auto *depth = static_cast<const unsigned char *>(gc->depthBuffer.header.base);
    for (int y = 0; y < h; y++) {
        const unsigned char *row = depth + size_t(y) * size_t(gc->depthBuffer.header.outerWidth) * 4;
        out.insert(out.end(), row, row + size_t(w) * 4);
    }
    return out;
}

// Counts the fragments the colour buffer's store procedure is handed: none
// where the pixels were stored straight into the rows.
__glStoreProc countedStore = nullptr;
long storedFragments = 0;

void countingStore(__glColorBuffer *cfb, const __glFragment *frag)
{
    storedFragments++;
    countedStore(cfb, frag);
}

// Clears colour (and alpha) and depth of the whole window to values every
// case draws over.
void clearPicture()
{
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.1f, 0.2f, 0.3f, 0.4f);
    glClearDepth(0.5);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// The same numbers in [0, range) for the same seed, on every run.
struct Lcg {
    unsigned seed;
    float operator()(float range)
    {
        seed = seed * 1103515245u + 12345u;
        return float(seed >> 8) / float(1u << 24) * range;
    }
};

// Puts countingStore in place of the draw buffer's store procedure (and of
// the fragment store where that is the same procedure); undone at the end.
struct StoreCounter {
    __glRenderContext *gc;
    bool fragmentStoreToo;

    explicit StoreCounter(__glRenderContext *g) : gc(g)
    {
        countedStore = gc->drawBuffer->store;
        fragmentStoreToo = gc->procs.storeFragment == countedStore;
        gc->drawBuffer->store = countingStore;
        if (fragmentStoreToo) {
            gc->procs.storeFragment = countingStore;
        }
        storedFragments = 0;
    }
    ~StoreCounter()
    {
        gc->drawBuffer->store = countedStore;
        if (fragmentStoreToo) {
            gc->procs.storeFragment = countedStore;
        }
    }
};

// ---------------------------------------------------------------------------
// Lines.

struct LineCase {
    const char *name;
    bool depthTest;
    GLenum depthFunc;
    GLboolean depthWrite;
    int alphaBits;
    float width;
    bool smooth; // colours change along the lines
    bool scissor;
};

class DirectLines : public ::testing::TestWithParam<LineCase> {};

// Lines in every direction from several centres (end points on pixel
// centres, on pixel corners and anywhere between, lines of no length, lines
// leaving the window and the scissor box), over a layer of triangles that
// leaves depths to test against.
TEST_P(DirectLines, StoreWhatTheFragmentStoreStores)
{
    const LineCase &c = GetParam();
    constexpr int kW = 77, kH = 59;
    Session s(kW, kH, 0, 24, TrueColor, 1, c.alphaBits);
    __glRenderContext *gc = s.gc();
    Session::pixelProjection(kW, kH);
    glShadeModel(GL_SMOOTH);
    long generalFragments = 0; // the fragments the fragment store passed on
    auto picture = [&](bool direct) {
        clearPicture();
        Lcg next{7u};
        // Depths to test against.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_ALWAYS);
        glBegin(GL_TRIANGLES);
        for (int i = 0; i < 12; i++) {
            const float x = next(kW), y = next(kH);
            glColor3f(0.3f, 0.3f, 0.3f);
            glVertex3f(x, y, next(2.0f) - 1.0f);
            glVertex3f(x + next(40.0f), y + next(10.0f), next(2.0f) - 1.0f);
            glVertex3f(x + next(10.0f), y + next(40.0f), next(2.0f) - 1.0f);
        }
        glEnd();
        if (!c.depthTest) {
            glDisable(GL_DEPTH_TEST);
        }
        glDepthFunc(c.depthFunc);
        glDepthMask(c.depthWrite);
        glLineWidth(c.width);
        if (c.scissor) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(6, 9, 53, 38);
        }
        glBegin(GL_LINES);
        glEnd(); // picks the procedures for the state
        if (!direct) {
            gc->drawBuffer->directRows = nullptr;
        }
        long drawn = 0;
        {
            StoreCounter counter(gc);
            const float centres[][2] = {{38.5f, 29.5f}, {3.0f, 4.0f}, {70.25f, 50.75f}, {20.4f, 45.1f}};
            for (const auto &centre : centres) {
                glBegin(GL_LINES);
                for (int i = 0; i < 72; i++) {
                    const float angle = float(i) * 0.0872665f + next(0.02f);
                    const float length = i % 9 == 0 ? 0.0f : i % 4 == 0 ? 60.0f : 3.0f + next(25.0f);
                    const bool onCentres = i % 3 == 0;
                    float x1 = centre[0] + length * std::cos(angle), y1 = centre[1] + length * std::sin(angle);
                    if (onCentres) {
                        x1 = std::floor(x1) + 0.5f;
                        y1 = std::floor(y1) + 0.5f;
                    }
                    glColor4f(next(1.2f) - 0.1f, next(1.0f), 0.8f, next(1.2f) - 0.1f);
                    glVertex3f(centre[0], centre[1], next(2.0f) - 1.0f);
                    if (c.smooth) {
                        glColor4f(next(1.0f), next(1.2f) - 0.1f, next(1.0f), next(1.0f));
                    }
                    glVertex3f(x1, y1, next(2.0f) - 1.0f);
                }
                glEnd();
            }
            drawn = storedFragments;
        }
        if (!direct) {
            generalFragments = drawn;
        }
        // The direct store hands the colour store no fragment.
        EXPECT_EQ(drawn == 0, direct) << drawn << " fragments";
        glDisable(GL_SCISSOR_TEST);
        glLineWidth(1.0f);
        return readBuffers(gc, kW, kH);
    };
    const std::vector<unsigned char> direct = picture(true);
    expectSameBytes(direct, picture(false));
    // The lines drew a good part of the window.
    EXPECT_GT(generalFragments, long(kW) * kH / (c.depthTest && c.depthFunc != GL_ALWAYS ? 20 : 8));
}

const LineCase kLineCases[] = {
    {"NoDepthTest", false, GL_LESS, GL_TRUE, 8, 1.0f, true, false},
    {"NoDepthTestOneColourNoAlphaPlane", false, GL_LESS, GL_TRUE, 0, 1.0f, false, false},
    {"AlwaysOneColour", true, GL_ALWAYS, GL_TRUE, 8, 1.0f, false, false},
    {"AlwaysSmoothScissored", true, GL_ALWAYS, GL_TRUE, 0, 1.0f, true, true},
    {"AlwaysNoDepthWrite", true, GL_ALWAYS, GL_FALSE, 8, 1.0f, false, false},
    {"Less", true, GL_LESS, GL_TRUE, 8, 1.0f, true, false},
    {"LessNoDepthWriteScissored", true, GL_LESS, GL_FALSE, 8, 1.0f, false, true},
    {"LessEqualWide", true, GL_LEQUAL, GL_TRUE, 0, 3.0f, true, false},
    {"AlwaysWideScissored", true, GL_ALWAYS, GL_TRUE, 8, 4.0f, false, true},
    {"NoDepthTestWideScissored", false, GL_LESS, GL_TRUE, 8, 2.0f, true, true},
};

INSTANTIATE_TEST_SUITE_P(XimgBackEnd, DirectLines, ::testing::ValuesIn(kLineCases),
                         [](const ::testing::TestParamInfo<LineCase> &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Faces drawn in front of everything (depth function GL_ALWAYS).

struct FaceCase {
    const char *name;
    GLboolean depthWrite;
    int alphaBits;
    bool scissor;
};

class AlwaysPassFaces : public ::testing::TestWithParam<FaceCase> {};

// One-coloured triangles, quads and polygons (later ones over earlier ones,
// crossing the window's and the scissor box's edges) and a few smooth ones,
// drawn with GL_ALWAYS over a layer of depths.
TEST_P(AlwaysPassFaces, StoreWhatTheSpanChainStores)
{
    const FaceCase &c = GetParam();
    constexpr int kW = 83, kH = 61;
    Session s(kW, kH, 0, 24, TrueColor, 1, c.alphaBits);
    __glRenderContext *gc = s.gc();
    Session::pixelProjection(kW, kH);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_DEPTH_TEST);
    auto picture = [&](bool direct) {
        clearPicture();
        Lcg next{3u};
        glDepthFunc(GL_LESS);
        glBegin(GL_TRIANGLES);
        for (int i = 0; i < 10; i++) {
            const float x = next(kW), y = next(kH);
            glColor3f(next(1.0f), 0.5f, 0.5f);
            glVertex3f(x, y, next(2.0f) - 1.0f);
            glVertex3f(x + next(40.0f), y + next(12.0f), next(2.0f) - 1.0f);
            glVertex3f(x + next(12.0f), y + next(40.0f), next(2.0f) - 1.0f);
        }
        glEnd();
        glDepthFunc(GL_ALWAYS);
        glDepthMask(c.depthWrite);
        if (c.scissor) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(5, 8, 60, 41);
        }
        long drawn = 0;
        for (GLenum primitive :
             {GLenum(GL_TRIANGLES), GLenum(GL_QUADS), GLenum(GL_POLYGON), GLenum(GL_TRIANGLE_STRIP)}) {
            glBegin(primitive);
            glEnd(); // picks the procedures for the state
            if (!direct && gc->procs.spanAfterDepth == gc->drawBuffer->span) {
                // The general colour stage: no rows to store into.
                gc->procs.spanAfterDepth = __glShadeRGBSpan;
            }
            StoreCounter counter(gc);
            const int corners = primitive == GL_TRIANGLES ? 3 : primitive == GL_QUADS ? 4 : 8;
            for (int shape = 0; shape < 6; shape++) {
                const float x = next(kW + 20.0f) - 10.0f, y = next(kH + 20.0f) - 10.0f, r = 3.0f + next(30.0f);
                // One colour per shape, as a scene drawn in its base colours
                // gives; the strips' colours change from vertex to vertex.
                glColor4f(next(1.2f) - 0.1f, next(1.0f), next(1.0f), next(1.2f) - 0.1f);
                glBegin(primitive);
                for (int i = 0; i < corners; i++) {
                    if (primitive == GL_TRIANGLE_STRIP) {
                        glColor4f(next(1.0f), next(1.0f), next(1.0f), next(1.0f));
                        glVertex3f(x + float(i / 2) * r * 0.4f, y + float(i % 2) * r, next(2.0f) - 1.0f);
                        continue;
                    }
                    const float angle = float(i) * 6.2831853f / float(corners) + next(0.3f);
                    glVertex3f(x + r * std::cos(angle), y + r * std::sin(angle), next(2.0f) - 1.0f);
                }
                glEnd();
            }
            drawn += storedFragments;
        }
        EXPECT_EQ(drawn == 0, direct) << drawn << " fragments";
        glDisable(GL_SCISSOR_TEST);
        return readBuffers(gc, kW, kH);
    };
    const std::vector<unsigned char> general = picture(false);
    // The one-coloured rows with 32-byte stores where the processor has
    // them, and with 16-byte ones.
    const bool processorHasWideStores = __glWideStores;
    for (bool wide : {true, false}) {
        __glWideStores = wide && processorHasWideStores;
        SCOPED_TRACE(testing::Message() << "wide stores " << __glWideStores);
        expectSameBytes(picture(true), general);
    }
    __glWideStores = processorHasWideStores;
}

const FaceCase kFaceCases[] = {
    {"AlphaPlane", GL_TRUE, 8, false},
    {"NoAlphaPlaneScissored", GL_TRUE, 0, true},
    {"NoDepthWrite", GL_FALSE, 8, true},
    {"NoDepthWriteNoAlphaPlane", GL_FALSE, 0, false},
};

INSTANTIATE_TEST_SUITE_P(XimgBackEnd, AlwaysPassFaces, ::testing::ValuesIn(kFaceCases),
                         [](const ::testing::TestParamInfo<FaceCase> &info) { return std::string(info.param.name); });

} // namespace

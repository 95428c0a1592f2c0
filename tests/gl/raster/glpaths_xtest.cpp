// The fast paths against the general path: a primitive drawn by a path of
// its own (the fused textured fill, the direct point and line stores) and
// drawn again under a state that changes no fragment but sends it down the
// span chain or the fragment store stores the same colour and depth words,
// in a real 64 x 64 window.
#include <gtest/gtest.h>

#include <GL/glx.h>

#include "GLWindow64.h"
#include "glcore.h"
#include "CodeFormKept.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using xtest::Window64;

namespace {

// A small generator of its own (the same cases everywhere): uniform in
// [0, 1).
struct Draws {
    uint64_t state;
    double next()
    {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return double(state >> 11) * (1.0 / 9007199254740992.0);
    }
    double in(double a, double b) { return a + (b - a) * next(); }
    int below(int n) { return int(next() * double(n)); }
    bool half() { return next() < 0.5; }
};

// The colour and depth words of the window's drawing buffer.
std::vector<GLuint> storedWords()
{
    glFinish();
    const __glRenderContext *gc = __gl.context;
    const auto *colour = static_cast<const GLuint *>(gc->drawBuffer->header.base);
    const auto *depth = static_cast<const GLuint *>(gc->depthBuffer.header.base);
    std::vector<GLuint> out(colour, colour + 64 * 64);
    out.insert(out.end(), depth, depth + 64 * 64);
    return out;
}

// A state that changes no fragment but takes a primitive off its fast
// path, set by `on` and undone by `off`; `textured`: it textures (a white
// texture), for the primitives drawn plain without one.
struct Detour {
    const char *name;
    void (*on)();
    void (*off)();
    bool textured;
};

const Detour kDetours[] = {
    {"fog at f = 1",
     [] {
         // Linear fog from 10^5 to 2 10^5: f = 1 for every nearer point.
         glFogi(GL_FOG_MODE, GL_LINEAR);
         glFogf(GL_FOG_START, 100000.0f);
         glFogf(GL_FOG_END, 200000.0f);
         const GLfloat colour[4] = {0.9f, 0.1f, 0.4f, 1.0f};
         glFogfv(GL_FOG_COLOR, colour);
         glEnable(GL_FOG);
     },
     [] { glDisable(GL_FOG); }, false},
    {"alpha test GL_GEQUAL 0",
     [] {
         glAlphaFunc(GL_GEQUAL, 0.0f);
         glEnable(GL_ALPHA_TEST);
     },
     [] { glDisable(GL_ALPHA_TEST); }, false},
    {"blending GL_ONE, GL_ZERO",
     [] {
         glBlendFunc(GL_ONE, GL_ZERO);
         glEnable(GL_BLEND);
     },
     [] { glDisable(GL_BLEND); }, false},
    {"a white texture", [] { glEnable(GL_TEXTURE_2D); }, [] { glDisable(GL_TEXTURE_2D); }, true},
};

// Texture coordinates of a vertex: within a few periods, or up to
// millions of them.
void texCoord(Draws &d, bool far)
{
    const double reach = far ? std::pow(10.0, d.in(3.0, 6.7)) : 3.0;
    const double q = d.half() ? 1.0 : d.in(0.3, 2.0);
    glTexCoord4f(GLfloat(d.in(-reach, reach) * q), GLfloat(d.in(-reach, reach) * q), 0.0f, GLfloat(q));
}

// A random texture of 8 x 8 texels and its levels, with random
// parameters among those the fused fill takes: its components, filters,
// wrap modes and function.
void randomTexture(Draws &d)
{
    static const GLenum minify[] = {GL_NEAREST,
                                    GL_LINEAR,
                                    GL_NEAREST_MIPMAP_NEAREST,
                                    GL_LINEAR_MIPMAP_NEAREST,
                                    GL_NEAREST_MIPMAP_LINEAR,
                                    GL_LINEAR_MIPMAP_LINEAR};
    const int components = 1 + d.below(4);
    static const GLenum formats[] = {GL_LUMINANCE, GL_LUMINANCE_ALPHA, GL_RGB, GL_RGBA};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int level = 0, size = 8; size >= 1; level++, size /= 2) {
        std::vector<GLubyte> texels(size_t(size) * size_t(size) * size_t(components));
        for (GLubyte &t : texels) {
            t = GLubyte(d.below(256));
        }
        glTexImage2D(GL_TEXTURE_2D, level, components, size, size, 0, formats[components - 1], GL_UNSIGNED_BYTE,
                     texels.data());
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(minify[d.below(6)]));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, d.half() ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, d.half() ? GL_REPEAT : GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, d.half() ? GL_REPEAT : GL_CLAMP);
    const GLenum other = components <= 2 ? GL_BLEND : GL_DECAL;
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, d.half() ? GL_MODULATE : GLint(other));
    const GLfloat envColour[4] = {0.9f, 0.3f, 0.5f, 0.7f};
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, envColour);
}

// One texel of white, filtered nearest, modulating.
void whiteTexel()
{
    static const GLubyte white[3] = {255, 255, 255};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

// A projection of the case's: glOrtho over a window of another size than
// the viewport's (so that the window transform rounds), or glFrustum.
void randomProjection(Draws &d, bool perspective)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (perspective) {
        glFrustum(-1.0, 1.0, -1.0, 1.0, 1.0, 10.0);
        glTranslatef(0.0f, 0.0f, -2.5f);
    } else {
        const double w = d.in(40.0, 300.0), h = d.in(40.0, 300.0);
        glOrtho(0.0, w, 0.0, h, -1.0, 1.0);
        glScalef(GLfloat(w / 64.0), GLfloat(h / 64.0), 1.0f);
    }
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// A vertex in window pixels about the window (beyond it by up to `out`),
// at a depth from -1 to 1 (under the perspective, its object
// coordinates about the view, some beyond the near plane); where `edges`,
// half of them on pixels' edges (which the window transform's rounding
// may move to either side).
void vertex(Draws &d, bool perspective, double out, bool edges)
{
    double x = d.in(-out, 64.0 + out), y = d.in(-out, 64.0 + out);
    const double z = d.in(-1.0, 1.0);
    if (edges && d.half()) {
        x = std::floor(x);
        y = std::floor(y);
    }
    if (perspective) {
        glVertex3f(GLfloat(x / 32.0 - 1.0), GLfloat(y / 32.0 - 1.0), GLfloat(out > 0.0 ? z * 1.6 + 0.6 : z));
    } else {
        glVertex3f(GLfloat(x), GLfloat(y), GLfloat(-z));
    }
}

} // namespace

// Textured triangles (clipped and not; texture coordinates near and up to
// millions of periods away, q not 1; every filter, wrap mode and texture
// function the fused fill takes) drawn by the fused textured fill, and
// lines and points by their direct stores, leave the words they leave
// under each detour, in both code forms.
TEST(GLFastPaths, StoreWhatTheGeneralPathStores)
{
    Window64 w;
    ASSERT_TRUE(w.made);
    const CodeFormKept processor;
    __glRenderContext *gc = __gl.context;
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    glClearColor(0.1f, 0.2f, 0.3f, 0.4f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const std::vector<GLuint> blank = storedWords();
    Draws d{20261217};
    size_t stored = 0, fused = 0, differing = 0;
    for (int n = 0; n < 1500; n++) {
        const int kind = n % 3; // triangles, lines, points
        // (Triangles four a case, most of them far into the texture and in
        // perspective, where each pixel's texture coordinates are its own
        // quotients; lines two, points six.)
        const bool perspective = d.next() < (kind == 0 ? 0.6 : 0.3), clipped = d.half();
        const bool far = d.next() < (kind == 0 ? 0.6 : 0.3);
        const GLenum func = d.half() ? GL_LESS : GL_LEQUAL;
        glDepthFunc(func);
        randomProjection(d, perspective);
        if (kind == 0) {
            randomTexture(d);
        } else {
            whiteTexel();
        }
        const double width = 1.0 + double(d.below(3));
        glPointSize(GLfloat(width));
        glLineWidth(GLfloat(width));
        // The primitive's vertices, drawn the same at every turn.
        const uint64_t seed = d.state;
        const auto draw = [&] {
            Draws v{seed};
            glBegin(kind == 0 ? GL_TRIANGLES : kind == 1 ? GL_LINES : GL_POINTS);
            for (int k = 0; k < (kind == 0 ? 12 : kind == 1 ? 4 : 6); k++) {
                glColor4f(GLfloat(v.next()), GLfloat(v.next()), GLfloat(v.next()), GLfloat(v.next()));
                texCoord(v, far);
                vertex(v, perspective, clipped ? 40.0 : 0.0, kind != 0);
            }
            glEnd();
        };
        for (bool wide : {true, false}) {
            __glWideStores = wide && processor.wide;
            // Plain: textured triangles, untextured lines and points.
            if (kind == 0) {
                glEnable(GL_TEXTURE_2D);
            }
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            draw();
            const std::vector<GLuint> plain = storedWords();
            fused += gc->keptRows.asked && gc->keptRows.granted;
            for (size_t i = 0; i < 64 * 64; i++) {
                stored += plain[i] != blank[i];
            }
            for (const Detour &t : kDetours) {
                if (t.textured && kind == 0) {
                    continue;
                }
                t.on();
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                draw();
                const std::vector<GLuint> detour = storedWords();
                t.off();
                if (detour != plain && differing++ < 10) {
                    size_t pixels = 0;
                    for (size_t i = 0; i < plain.size(); i++) {
                        pixels += detour[i] != plain[i];
                    }
                    static const char *const kKinds[3] = {" triangles", " lines", " points"};
                    ADD_FAILURE() << "case " << n << kKinds[kind] << (clipped ? ", clipped" : "")
                                  << (far ? ", far texture coordinates" : "") << (perspective ? ", perspective" : "")
                                  << (wide ? ", AVX2" : ", baseline") << ": " << pixels << " words differ under "
                                  << t.name;
                }
            }
            glDisable(GL_TEXTURE_2D);
        }
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(fused, 300u);
    EXPECT_GT(stored, 10000u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

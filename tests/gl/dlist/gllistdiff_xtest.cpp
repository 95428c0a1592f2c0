// Display lists against the calls they hold: a scene drawn through lists
// (lists called many times under different matrices, nested, redefined,
// called before they are defined) and the same scene drawn by the calls
// themselves leave the same bytes in the colour, depth, stencil and
// accumulation buffers, the same state and the same errors, in the code
// for processors with AVX2 and in the baseline's.  Random scenes from a
// fixed seed, and the programs of faults the list replay once had.
//
// GLIMMORA_LIST_DIFF_SEED and GLIMMORA_LIST_DIFF_SCENES draw other and more
// random scenes than the test's own (e.g. 1000 scenes from seed 7, for a
// run of a few minutes).
#include <gtest/gtest.h>

#include "GLWindow64.h"
#include "dlist.h"
#include "glcontext.h"
#include "CodeFormKept.h"
#include "RunsFoundAt.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

using xtest::Window64;

namespace listdiff {

// Random numbers of the test's own (the same scenes from a seed with any
// standard library).
struct Dice {
    uint64_t s;
    uint64_t next()
    {
        s += 0x9E3779B97F4A7C15ull;
        uint64_t z = s;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    unsigned below(unsigned n) { return unsigned(next() % n); }
    bool chance(unsigned percent) { return below(100) < percent; }
    float in(float low, float high) { return low + (high - low) * float(next() >> 40) / 16777216.0f; }
    template <class T, size_t N>
    T pick(const T (&from)[N])
    {
        return from[below(unsigned(N))];
    }
};

// One command of a scene: a GL command, a shape (its glBegin ... glEnd),
// or at the top level the definition or deletion of a list and the check
// of what is drawn.
struct Cmd {
    enum Kind {
        kCall,  // glCallList(n)
        kShape, // shape n of size f[0]
        kPush,
        kPop,
        kTranslate,
        kRotate,
        kScale,
        kMatrixMode,
        kLoadIdentity,
        kFrustum, // glFrustum(-f[0], f[0], -f[1], f[1], f[2], f[3])
        kColor,
        kNormal,
        kMaterial, // glMaterialfv(a, b, f)
        kEnable,
        kDisable,
        kCullFace,
        kFrontFace,
        kDepthFunc,
        kDepthRange,
        kDepthMask,
        kColorMask, // f[0 .. 3] non-zero for GL_TRUE
        kTwoSide,
        kLightPosition, // light a at f
        kShadeModel,
        kStipple,     // the stipple made from n
        kStencilFunc, // glStencilFunc(a, n, 0xFF)
        kStencilOp,   // glStencilOp(GL_KEEP, a, b)
        kColorMaterial,
        kBlendFunc,
        kAccum,
        kClear,      // glClear(n)
        kOpen,       // glBegin(GL_POLYGON), a vertex at f and one at f + (1, -0.3, 0)
        kClose,      // a vertex at f and glEnd
        kEnd,        // glEnd alone
        kBegin,      // glBegin(a) alone
        kRasterPos,  // glRasterPos3f(f)
        kBitmap,     // an 8 x 8 bitmap made from n, moving by f[0], f[1]
        kDrawPixels, // a 4 x 4 RGBA image made from n
        kTexImage,   // a 2D texture image n texels wide, 2 high, made from n
        kMap,        // glMap1f(GL_MAP1_VERTEX_3, ...) of order n
        // At the top level only.
        kDefine, // list n gets definition a
        kDelete, // list n deleted
        kCheck,  // what is drawn and the state compared
    } kind;
    GLenum a = 0, b = 0;
    GLuint n = 0;
    GLfloat f[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

Cmd cmd(Cmd::Kind kind, GLenum a = 0, GLenum b = 0, GLuint n = 0, std::initializer_list<GLfloat> f = {})
{
    Cmd c{kind};
    c.a = a;
    c.b = b;
    c.n = n;
    size_t i = 0;
    for (GLfloat v : f) {
        c.f[i++] = v;
    }
    return c;
}

// The shapes: closed ones with their faces counterclockwise seen from
// outside, flat ones facing +z.  Those of the first six kinds are runs of a
// list (glBegin ... glEnd of triangles, strips, fans, quads and quad strips
// holding only normals, texture coordinates and vertices); a polygon and
// triangles with colours of their own are not.  The random scenes draw
// those; a stick, a capped cylinder of radius r along y (a molecule's
// bond, strips and fans), `length` long or else 20 r, only where it is
// asked for.
enum Shape {
    kBallStrips,
    kBallQuadStrips,
    kCube,
    kDisc,
    kTile,
    kQuadTile,
    kHexagon,
    kPaintedTriangles,
    kShapes,
    kStick
};

void ballPoint(float r, int stack, int slice, int stacks, int slices)
{
    const float phi = 3.14159265f * (float(stack) / float(stacks) - 0.5f);
    const float theta = 6.2831853f * float(slice) / float(slices);
    const float x = std::cos(phi) * std::sin(theta), y = std::sin(phi), z = std::cos(phi) * std::cos(theta);
    glNormal3f(x, y, z);
    glVertex3f(r * x, r * y, r * z);
}

void drawShape(GLuint kind, float r, float length)
{
    constexpr int kStacks = 5, kSlices = 8;
    switch (kind == kStick ? kind : kind % kShapes) {
    case kBallStrips:
    case kBallQuadStrips:
        for (int stack = 0; stack < kStacks; stack++) {
            glBegin(kind == kBallStrips ? GL_TRIANGLE_STRIP : GL_QUAD_STRIP);
            for (int slice = 0; slice <= kSlices; slice++) {
                ballPoint(r, stack + 1, slice, kStacks, kSlices);
                ballPoint(r, stack, slice, kStacks, kSlices);
            }
            glEnd();
        }
        break;
    case kCube: {
        static const GLfloat kFaces[6][3] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
        glBegin(GL_QUADS);
        for (const auto &n : kFaces) {
            // Two axes u, v across the face, u x v = n.
            const GLfloat u[3] = {n[1], n[2], n[0]};
            const GLfloat v[3] = {n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2], n[0] * u[1] - n[1] * u[0]};
            glNormal3fv(n);
            const float corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (const auto &c : corner) {
                glVertex3f(r * (n[0] + c[0] * u[0] + c[1] * v[0]), r * (n[1] + c[0] * u[1] + c[1] * v[1]),
                           r * (n[2] + c[0] * u[2] + c[1] * v[2]));
            }
        }
        glEnd();
        break;
    }
    case kDisc:
        glBegin(GL_TRIANGLE_FAN);
        glNormal3f(0, 0, 1);
        glTexCoord2f(0.5f, 0.5f);
        glVertex3f(0, 0, 0.1f * r);
        for (int i = 0; i <= 12; i++) {
            const float a = 6.2831853f * float(i) / 12.0f;
            glNormal3f(0.3f * std::cos(a), 0.3f * std::sin(a), 1);
            glTexCoord2f(0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a));
            glVertex3f(r * std::cos(a), r * std::sin(a), 0);
        }
        glEnd();
        break;
    case kTile:
        glBegin(GL_TRIANGLES);
        glNormal3f(0, 0.2f, 1);
        glVertex3f(-r, -r, 0);
        glVertex3f(r, -r, 0);
        glVertex3f(r, r, 0);
        glVertex3f(-r, -r, 0);
        glVertex3f(r, r, 0);
        glVertex3f(-r, r, 0);
        glEnd();
        break;
    case kQuadTile:
        glBegin(GL_QUADS);
        glNormal3f(0.1f, 0, 1);
        glVertex3f(-r, -r, 0);
        glVertex3f(r, -r, 0);
        glVertex3f(r, r, 0);
        glVertex3f(-r, r, 0);
        glEnd();
        break;
    case kStick: {
        constexpr int kSides = 8;
        const float half = length > 0.0f ? 0.5f * length : 10.0f * r;
        const auto at = [r](int side) {
            const float a = 6.2831853f * float(side % kSides) / float(kSides);
            return std::array<float, 2>{r * std::cos(a), r * std::sin(a)};
        };
        glBegin(GL_TRIANGLE_STRIP);
        for (int side = 0; side <= kSides; side++) {
            const std::array<float, 2> p = at(side);
            glNormal3f(p[0] / r, 0, p[1] / r);
            glVertex3f(p[0], half, p[1]);
            glVertex3f(p[0], -half, p[1]);
        }
        glEnd();
        for (const float end : {1.0f, -1.0f}) {
            glBegin(GL_TRIANGLE_FAN);
            glNormal3f(0, end, 0);
            glVertex3f(0, half * end, 0);
            for (int side = 0; side <= kSides; side++) {
                const std::array<float, 2> p = at(end > 0 ? kSides - side : side);
                glVertex3f(p[0], half * end, p[1]);
            }
            glEnd();
        }
        break;
    }
    case kHexagon:
        glBegin(GL_POLYGON);
        glNormal3f(0, 0, 1);
        for (int i = 0; i < 6; i++) {
            const float a = 1.0471976f * float(i);
            glVertex3f(r * std::cos(a), r * std::sin(a), 0);
        }
        glEnd();
        break;
    case kPaintedTriangles:
        glBegin(GL_TRIANGLES);
        glColor3f(0.9f, 0.2f, 0.1f);
        glVertex3f(-r, -r, 0);
        glColor3f(0.1f, 0.9f, 0.3f);
        glVertex3f(r, -r, 0.2f * r);
        glColor3f(0.2f, 0.3f, 0.9f);
        glVertex3f(0, r, -0.2f * r);
        glEnd();
        break;
    }
}

void stipplePattern(GLuint seed, GLubyte (&mask)[128])
{
    for (int i = 0; i < 128; i++) {
        mask[i] = GLubyte((seed * 2654435761u) >> ((i * 3 + seed) % 24));
    }
}

// The command as a GL call (kCall and the top-level kinds aside).
void perform(const Cmd &c)
{
    switch (c.kind) {
    case Cmd::kShape: drawShape(c.n, c.f[0], c.f[1]); break;
    case Cmd::kPush: glPushMatrix(); break;
    case Cmd::kPop: glPopMatrix(); break;
    case Cmd::kTranslate: glTranslatef(c.f[0], c.f[1], c.f[2]); break;
    case Cmd::kRotate: glRotatef(c.f[0], c.f[1], c.f[2], c.f[3]); break;
    case Cmd::kScale: glScalef(c.f[0], c.f[1], c.f[2]); break;
    case Cmd::kMatrixMode: glMatrixMode(c.a); break;
    case Cmd::kLoadIdentity: glLoadIdentity(); break;
    case Cmd::kFrustum: glFrustum(-c.f[0], c.f[0], -c.f[1], c.f[1], c.f[2], c.f[3]); break;
    case Cmd::kColor: glColor4f(c.f[0], c.f[1], c.f[2], c.f[3]); break;
    case Cmd::kNormal: glNormal3f(c.f[0], c.f[1], c.f[2]); break;
    case Cmd::kMaterial: glMaterialfv(c.a, c.b, c.f); break;
    case Cmd::kEnable: glEnable(c.a); break;
    case Cmd::kDisable: glDisable(c.a); break;
    case Cmd::kCullFace: glCullFace(c.a); break;
    case Cmd::kFrontFace: glFrontFace(c.a); break;
    case Cmd::kDepthFunc: glDepthFunc(c.a); break;
    case Cmd::kDepthRange: glDepthRange(c.f[0], c.f[1]); break;
    case Cmd::kDepthMask: glDepthMask(GLboolean(c.a)); break;
    case Cmd::kColorMask: glColorMask(c.f[0] != 0, c.f[1] != 0, c.f[2] != 0, c.f[3] != 0); break;
    case Cmd::kTwoSide: glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GLint(c.a)); break;
    case Cmd::kLightPosition: glLightfv(c.a, GL_POSITION, c.f); break;
    case Cmd::kShadeModel: glShadeModel(c.a); break;
    case Cmd::kStipple: {
        GLubyte mask[128];
        stipplePattern(c.n, mask);
        glPolygonStipple(mask);
        break;
    }
    case Cmd::kStencilFunc: glStencilFunc(c.a, GLint(c.n), 0xFF); break;
    case Cmd::kStencilOp: glStencilOp(GL_KEEP, c.a, c.b); break;
    case Cmd::kColorMaterial: glColorMaterial(c.a, c.b); break;
    case Cmd::kBlendFunc: glBlendFunc(c.a, c.b); break;
    case Cmd::kAccum: glAccum(c.a, c.f[0]); break;
    case Cmd::kClear: glClear(c.n); break;
    case Cmd::kOpen:
        glBegin(GL_POLYGON);
        glVertex3f(c.f[0], c.f[1], c.f[2]);
        glVertex3f(c.f[0] + 1.0f, c.f[1] - 0.3f, c.f[2]);
        break;
    case Cmd::kClose:
        glVertex3f(c.f[0], c.f[1], c.f[2]);
        glEnd();
        break;
    case Cmd::kEnd: glEnd(); break;
    case Cmd::kBegin: glBegin(c.a); break;
    case Cmd::kRasterPos: glRasterPos3f(c.f[0], c.f[1], c.f[2]); break;
    case Cmd::kBitmap: {
        GLubyte bits[8 * 4]; // (rows 4-byte aligned, as unpacked)
        for (GLuint i = 0; i < sizeof bits; i++) {
            bits[i] = GLubyte(c.n * 37 + i * 91);
        }
        glBitmap(8, 8, 2.0f, 1.0f, c.f[0], c.f[1], bits);
        break;
    }
    case Cmd::kDrawPixels: {
        GLubyte pixels[4 * 4 * 4];
        for (GLuint i = 0; i < sizeof pixels; i++) {
            pixels[i] = GLubyte(c.n * 13 + i * 29);
        }
        glDrawPixels(4, 4, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        break;
    }
    case Cmd::kTexImage: {
        GLubyte texels[4 * 2 * 3];
        for (GLuint i = 0; i < sizeof texels; i++) {
            texels[i] = GLubyte(c.n * 7 + i * 53);
        }
        glTexImage2D(GL_TEXTURE_2D, 0, 3, GLsizei(c.n), 2, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
        break;
    }
    case Cmd::kMap: {
        const GLfloat points[4 * 3] = {0, 0, 0, 1, 2, 0, 2, -1, 0.5f, 3, 1, -0.5f};
        glMap1f(GL_MAP1_VERTEX_3, 0.0f, 1.0f, 3, GLint(c.n), points);
        break;
    }
    case Cmd::kCall:
    case Cmd::kDefine:
    case Cmd::kDelete:
    case Cmd::kCheck: break;
    }
}

// A scene: the definitions of lists, and the commands of the top level.
struct Program {
    std::vector<std::vector<Cmd>> definitions;
    std::vector<Cmd> top;
};

// What a check reads: the buffers' bytes, the state and the errors.
struct Picture {
    std::vector<unsigned char> colour, depth, stencil, accum;
    std::vector<GLfloat> state;
    std::vector<GLenum> errors;
};

std::vector<unsigned char> bytesOf(const __glBufferHeader &h)
{
    if (!h.base || h.outerWidth <= 0 || h.height <= 0) {
        return {};
    }
    const auto *p = static_cast<const unsigned char *>(h.base);
    return std::vector<unsigned char>(p, p + size_t(h.outerWidth) * size_t(h.height) * size_t(h.elementSize));
}

Picture picture()
{
    Picture pic;
    for (GLenum e = glGetError(); e != GL_NO_ERROR && pic.errors.size() < 8; e = glGetError()) {
        pic.errors.push_back(e);
    }
    glFinish();
    const __glRenderContext *gc = __gl.context;
    pic.colour = bytesOf(gc->drawBuffer->header);
    pic.depth = bytesOf(gc->depthBuffer.header);
    pic.stencil = bytesOf(gc->stencilBuffer.header);
    pic.accum = bytesOf(gc->accumBuffer.header);
    const auto add = [&pic](auto get, GLenum what, size_t count) {
        GLfloat v[16];
        for (GLfloat &x : v) {
            x = -7.0f;
        }
        get(what, v);
        pic.state.insert(pic.state.end(), v, v + count);
    };
    static const std::pair<GLenum, size_t> kFloats[] = {
        {GL_MODELVIEW_MATRIX, 16},
        {GL_PROJECTION_MATRIX, 16},
        {GL_MODELVIEW_STACK_DEPTH, 1},
        {GL_PROJECTION_STACK_DEPTH, 1},
        {GL_MATRIX_MODE, 1},
        {GL_CURRENT_COLOR, 4},
        {GL_CURRENT_NORMAL, 3},
        {GL_CURRENT_TEXTURE_COORDS, 4},
        {GL_CURRENT_RASTER_POSITION, 4},
        {GL_EDGE_FLAG, 1},
        {GL_CULL_FACE_MODE, 1},
        {GL_FRONT_FACE, 1},
        {GL_LIGHT_MODEL_TWO_SIDE, 1},
        {GL_LIGHT_MODEL_AMBIENT, 4},
        {GL_SHADE_MODEL, 1},
        {GL_DEPTH_FUNC, 1},
        {GL_DEPTH_RANGE, 2},
        {GL_DEPTH_WRITEMASK, 1},
        {GL_COLOR_WRITEMASK, 4},
        {GL_STENCIL_FUNC, 1},
        {GL_STENCIL_REF, 1},
        {GL_STENCIL_FAIL, 1},
        {GL_STENCIL_PASS_DEPTH_FAIL, 1},
        {GL_STENCIL_PASS_DEPTH_PASS, 1},
        {GL_COLOR_MATERIAL_FACE, 1},
        {GL_COLOR_MATERIAL_PARAMETER, 1},
        {GL_BLEND_SRC, 1},
        {GL_BLEND_DST, 1},
        {GL_LIST_INDEX, 1},
    };
    for (const auto &[what, count] : kFloats) {
        add([](GLenum w, GLfloat *v) { glGetFloatv(w, v); }, what, count);
    }
    static const GLenum kCaps[] = {GL_CULL_FACE,       GL_DEPTH_TEST,   GL_LIGHTING,       GL_LIGHT0, GL_LIGHT1,
                                   GL_POLYGON_STIPPLE, GL_STENCIL_TEST, GL_COLOR_MATERIAL, GL_BLEND,  GL_NORMALIZE};
    for (GLenum cap : kCaps) {
        pic.state.push_back(glIsEnabled(cap) ? 1.0f : 0.0f);
    }
    for (GLenum face : {GL_FRONT, GL_BACK}) {
        for (GLenum what : {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR, GL_EMISSION, GL_SHININESS}) {
            add([face](GLenum w, GLfloat *v) { glGetMaterialfv(face, w, v); }, what, what == GL_SHININESS ? 1 : 4);
        }
    }
    for (GLenum light : {GL_LIGHT0, GL_LIGHT1}) {
        for (GLenum what : {GL_POSITION, GL_DIFFUSE}) {
            add([light](GLenum w, GLfloat *v) { glGetLightfv(light, w, v); }, what, 4);
        }
    }
    add([](GLenum w, GLfloat *v) { glGetTexLevelParameterfv(GL_TEXTURE_2D, 0, w, v); }, GL_TEXTURE_WIDTH, 1);
    add([](GLenum w, GLfloat *v) { glGetMapfv(GL_MAP1_VERTEX_3, w, v); }, GL_ORDER, 1);
    GLubyte stipple[128];
    std::memset(stipple, 0x5A, sizeof stipple);
    glGetPolygonStipple(stipple);
    pic.state.insert(pic.state.end(), stipple, stipple + 128);
    for (GLenum e = glGetError(); e != GL_NO_ERROR && pic.errors.size() < 16; e = glGetError()) {
        pic.errors.push_back(e + 0x10000); // (errors of the reading itself)
    }
    return pic;
}

// Where two pictures differ first, or "" where they are the same.
std::string differenceOf(const Picture &calls, const Picture &lists)
{
    const auto first = [](const auto &a, const auto &b) {
        if (a.size() != b.size()) {
            return std::string(" (sizes ") + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ")";
        }
        size_t count = 0, at = 0;
        for (size_t i = a.size(); i-- > 0;) {
            if (std::memcmp(&a[i], &b[i], sizeof a[i]) != 0) {
                count++;
                at = i;
            }
        }
        return count ? std::string(": ") + std::to_string(count) + " differ, the first at " + std::to_string(at)
                     : std::string();
    };
    std::string d;
    for (const auto &[name, what] : {std::pair<const char *, std::string>{"colour", first(calls.colour, lists.colour)},
                                     {"depth", first(calls.depth, lists.depth)},
                                     {"stencil", first(calls.stencil, lists.stencil)},
                                     {"accumulation", first(calls.accum, lists.accum)},
                                     {"state", first(calls.state, lists.state)},
                                     {"errors", first(calls.errors, lists.errors)}}) {
        if (!what.empty()) {
            d += std::string(d.empty() ? "" : "; ") + name + what;
        }
    }
    return d;
}

// Every state the scenes set, as a new context has it; the matrix stacks
// emptied, the buffers cleared, the lists of the scene deleted; a
// primitive a scene left open ended.
void startScene(GLuint lists)
{
    glEnd();
    while (glGetError() != GL_NO_ERROR) {
    }
    glDeleteLists(1, lists);
    for (GLenum mode : {GL_PROJECTION, GL_MODELVIEW}) {
        glMatrixMode(mode);
        GLint depth = 1;
        glGetIntegerv(mode == GL_PROJECTION ? GL_PROJECTION_STACK_DEPTH : GL_MODELVIEW_STACK_DEPTH, &depth);
        while (depth-- > 1) {
            glPopMatrix();
        }
        glLoadIdentity();
    }
    for (GLenum cap : {GL_CULL_FACE, GL_DEPTH_TEST, GL_LIGHTING, GL_LIGHT0, GL_LIGHT1, GL_POLYGON_STIPPLE,
                       GL_STENCIL_TEST, GL_COLOR_MATERIAL, GL_BLEND, GL_NORMALIZE}) {
        glDisable(cap);
    }
    glDepthFunc(GL_LESS);
    glDepthRange(0.0, 1.0);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glShadeModel(GL_SMOOTH);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    const GLfloat ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f}, diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 1.0f}, white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const GLfloat overhead[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0.0f);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, black);
    glLightfv(GL_LIGHT0, GL_POSITION, overhead);
    glLightfv(GL_LIGHT1, GL_POSITION, overhead);
    glStencilFunc(GL_ALWAYS, 0, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glBlendFunc(GL_ONE, GL_ZERO);
    GLubyte solid[128];
    std::memset(solid, 0xFF, sizeof solid);
    glPolygonStipple(solid);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glTexCoord4f(0.0f, 0.0f, 0.0f, 1.0f);
    glRasterPos4f(0.0f, 0.0f, 0.0f, 1.0f);
    const GLubyte texel[3] = {10, 20, 30};
    glTexImage2D(GL_TEXTURE_2D, 0, 3, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, texel);
    const GLfloat line[2 * 3] = {0, 0, 0, 1, 1, 1};
    glMap1f(GL_MAP1_VERTEX_3, 0.0f, 1.0f, 3, 2, line);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(1.0);
    glClearStencil(0);
    glClearAccum(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_ACCUM_BUFFER_BIT);
}

constexpr GLuint kLists = 16; // the names a scene's lists take: 1 .. kLists

// Runs a program through lists (each kDefine compiling its list, each kCall
// a glCallList) or by the calls (a kCall running the commands its list
// holds), and keeps the picture of each check.
class Runner {
public:
    Runner(const Program &p, bool lists) : program(p), throughLists(lists) {}
    std::vector<Picture> run()
    {
        startScene(kLists);
        for (const Cmd &c : program.top) {
            atTop(c);
        }
        return pictures;
    }

private:
    void atTop(const Cmd &c)
    {
        switch (c.kind) {
        case Cmd::kDefine:
            if (throughLists) {
                glNewList(c.n, GL_COMPILE);
                for (const Cmd &inner : program.definitions[c.a]) {
                    inner.kind == Cmd::kCall ? glCallList(inner.n) : perform(inner);
                }
                glEndList();
            } else {
                defined[c.n] = c.a;
            }
            break;
        case Cmd::kDelete:
            if (throughLists) {
                glDeleteLists(c.n, 1);
            } else {
                defined.erase(c.n);
            }
            break;
        case Cmd::kCheck: pictures.push_back(picture()); break;
        default: execute(c); break;
        }
    }
    void execute(const Cmd &c)
    {
        if (c.kind != Cmd::kCall) {
            perform(c);
        } else if (throughLists) {
            glCallList(c.n);
        } else if (const auto it = defined.find(c.n); it != defined.end()) {
            for (const Cmd &inner : program.definitions[it->second]) {
                execute(inner);
            }
        }
    }

    const Program &program;
    bool throughLists;
    std::map<GLuint, size_t> defined; // list name: its definition
    std::vector<Picture> pictures;
};

// Draws the program both ways and compares each check's pictures; true
// where they are all the same.
bool sameBothWays(const Program &p, const std::string &name)
{
    const std::vector<Picture> calls = Runner(p, false).run();
    const std::vector<Picture> lists = Runner(p, true).run();
    EXPECT_EQ(calls.size(), lists.size()) << name;
    for (size_t i = 0; i < calls.size() && i < lists.size(); i++) {
        const std::string d = differenceOf(calls[i], lists[i]);
        if (!d.empty()) {
            ADD_FAILURE() << name << ", check " << i << ": " << d;
            return false;
        }
    }
    return true;
}

// A program's steps, with the names of its lists.
struct Builder {
    Program p;
    GLuint define(GLuint name, std::vector<Cmd> body)
    {
        p.definitions.push_back(std::move(body));
        p.top.push_back(cmd(Cmd::kDefine, GLenum(p.definitions.size() - 1), 0, name));
        return name;
    }
    void add(std::initializer_list<Cmd> cs) { p.top.insert(p.top.end(), cs); }
    void add(const std::vector<Cmd> &cs) { p.top.insert(p.top.end(), cs.begin(), cs.end()); }
};

// A perspective view of the scene's middle, five units away.
std::vector<Cmd> view()
{
    return {cmd(Cmd::kMatrixMode, GL_PROJECTION),
            cmd(Cmd::kLoadIdentity),
            cmd(Cmd::kFrustum, 0, 0, 0, {0.5f, 0.5f, 1.0f, 12.0f}),
            cmd(Cmd::kMatrixMode, GL_MODELVIEW),
            cmd(Cmd::kLoadIdentity),
            cmd(Cmd::kTranslate, 0, 0, 0, {0.0f, 0.0f, -5.0f})};
}

// The state under which a list's runs may be drawn nearest first: back
// faces culled, depths that are not farther passing, lit where asked.
std::vector<Cmd> keepingState(bool lit)
{
    std::vector<Cmd> s = {cmd(Cmd::kEnable, GL_CULL_FACE), cmd(Cmd::kEnable, GL_DEPTH_TEST),
                          cmd(Cmd::kDepthFunc, GL_LEQUAL)};
    if (lit) {
        s.push_back(cmd(Cmd::kEnable, GL_LIGHTING));
        s.push_back(cmd(Cmd::kEnable, GL_LIGHT0));
    }
    return s;
}

const Cmd kClearAll = cmd(Cmd::kClear, 0, 0, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
const Cmd kCheck = cmd(Cmd::kCheck);

// Squares at one depth (glDepthRange(.5, .5)), each a list of its own,
// the later nearer the eye, called from one list: the last one called
// must cover the others, whatever is set with them (a partial colour mask,
// polygon stipple) that keeps the replay's drawing from the fills that
// keep the list's order.
Program squaresAtOneDepth(const std::vector<Cmd> &with)
{
    Builder b;
    b.add(keepingState(false));
    b.add(view());
    b.add({cmd(Cmd::kDepthRange, 0, 0, 0, {0.5f, 0.5f})});
    b.add(with);
    std::vector<Cmd> calls;
    for (GLuint k = 0; k < 5; k++) {
        const float t = float(k);
        b.define(2 + k, {cmd(Cmd::kColor, 0, 0, 0, {0.2f * t, 1.0f - 0.2f * t, 0.5f, 1.0f}), cmd(Cmd::kPush),
                         cmd(Cmd::kTranslate, 0, 0, 0, {0.2f * t - 0.4f, 0.1f * t - 0.2f, 0.4f * t}),
                         cmd(Cmd::kShape, 0, 0, kQuadTile, {0.9f}), cmd(Cmd::kPop)});
        calls.push_back(cmd(Cmd::kCall, 0, 0, 2 + k));
    }
    b.define(1, calls);
    for (int frame = 0; frame < 3; frame++) {
        b.add({kClearAll, cmd(Cmd::kCall, 0, 0, 1), kCheck});
    }
    return b.p;
}

// M = {T; a material or colour; Q}, M called before Q is defined, then
// again: Q's first replay comes while T's run is held to be drawn nearest
// first.  Lit (the material set between them, T setting its own) or unlit
// at one depth (the colour).
Program firstReplayAfterHeldRuns(bool lit)
{
    Builder b;
    b.add(keepingState(lit));
    b.add(view());
    if (!lit) {
        b.add({cmd(Cmd::kDepthRange, 0, 0, 0, {0.5f, 0.5f})});
    }
    b.define(2, {cmd(Cmd::kColor, 0, 0, 0, {1.0f, 0.0f, 0.0f, 1.0f}),
                 cmd(Cmd::kMaterial, GL_FRONT, GL_AMBIENT_AND_DIFFUSE, 0, {0.9f, 0.1f, 0.1f, 1.0f}),
                 cmd(Cmd::kShape, 0, 0, kBallStrips, {1.2f})});
    const GLuint q = 3;
    b.define(1, {cmd(Cmd::kCall, 0, 0, 2),
                 lit ? cmd(Cmd::kMaterial, GL_FRONT, GL_AMBIENT_AND_DIFFUSE, 0, {0.1f, 0.9f, 0.2f, 1.0f})
                     : cmd(Cmd::kColor, 0, 0, 0, {0.0f, 1.0f, 0.0f, 1.0f}),
                 cmd(Cmd::kPush), cmd(Cmd::kTranslate, 0, 0, 0, {0.3f, 0.2f, 0.5f}), cmd(Cmd::kCall, 0, 0, q),
                 cmd(Cmd::kPop)});
    b.add({kClearAll, cmd(Cmd::kCall, 0, 0, 1), kCheck});
    b.define(q, {cmd(Cmd::kShape, 0, 0, kCube, {0.8f})});
    for (int frame = 0; frame < 2; frame++) {
        b.add({kClearAll, cmd(Cmd::kCall, 0, 0, 1), kCheck});
    }
    return b.p;
}

// M = {O; S; S; S; S; C}: O opens a polygon (glBegin(GL_POLYGON) and a
// vertex), C ends it (a vertex and glEnd); the first S's glBegin is an
// error that leaves the polygon open, its vertices and glEnd the
// polygon's.  With the S's matrices pushed and popped (an error inside
// the polygon), and with the S's hidden behind a wall drawn before them.
Program callsInsideAnOpenPolygon(bool matrices, bool wall)
{
    Builder b;
    b.add(keepingState(true));
    b.add(view());
    b.define(2, {cmd(Cmd::kOpen, 0, 0, 0, {-2.0f, -1.9f, 0.5f})});
    b.define(3, {cmd(Cmd::kClose, 0, 0, 0, {2.0f, -1.7f, 0.4f})});
    b.define(4, {cmd(Cmd::kShape, 0, 0, kBallQuadStrips, {0.6f})});
    std::vector<Cmd> m = {cmd(Cmd::kCall, 0, 0, 2)};
    for (int k = 0; k < 4; k++) {
        if (matrices) {
            m.push_back(cmd(Cmd::kPush));
            m.push_back(cmd(Cmd::kTranslate, 0, 0, 0, {0.5f * float(k) - 0.7f, 0.3f * float(k % 2), -0.2f}));
        }
        m.push_back(cmd(Cmd::kCall, 0, 0, 4));
        if (matrices) {
            m.push_back(cmd(Cmd::kPop));
        }
    }
    m.push_back(cmd(Cmd::kCall, 0, 0, 3));
    b.define(1, m);
    for (int frame = 0; frame < 3; frame++) {
        b.add({kClearAll});
        if (wall) {
            b.add({cmd(Cmd::kPush), cmd(Cmd::kTranslate, 0, 0, 0, {0.0f, 0.2f, 2.0f}),
                   cmd(Cmd::kShape, 0, 0, kQuadTile, {1.0f}), cmd(Cmd::kPop)});
        }
        b.add({cmd(Cmd::kCall, 0, 0, 1), kCheck});
    }
    return b.p;
}

// Commands of images and maps (whose list records run their own work)
// between a glBegin and its glEnd, in a list called inside a polygon a
// list opened: errors, as the calls are, that change nothing.
Program imagesInsideAnOpenPolygon()
{
    Builder b;
    b.add(keepingState(true));
    b.add(view());
    b.define(2, {cmd(Cmd::kOpen, 0, 0, 0, {-1.5f, -1.5f, 0.5f})});
    b.define(3, {cmd(Cmd::kClose, 0, 0, 0, {1.5f, -1.2f, 0.4f})});
    b.define(4, {cmd(Cmd::kEnable, GL_POLYGON_STIPPLE), cmd(Cmd::kStipple, 0, 0, 5), cmd(Cmd::kDisable, 0x1234),
                 cmd(Cmd::kBitmap, 0, 0, 9, {3.0f, 1.0f}), cmd(Cmd::kDisable, 0x1234), cmd(Cmd::kDrawPixels, 0, 0, 4),
                 cmd(Cmd::kDisable, 0x1234), cmd(Cmd::kTexImage, 0, 0, 4), cmd(Cmd::kDisable, 0x1234),
                 cmd(Cmd::kMap, 0, 0, 3), cmd(Cmd::kNormal, 0, 0, 0, {0.0f, 0.3f, 1.0f})});
    b.add({kClearAll, cmd(Cmd::kRasterPos, 0, 0, 0, {-0.5f, -0.5f, 0.0f}), cmd(Cmd::kCall, 0, 0, 2),
           cmd(Cmd::kCall, 0, 0, 4), cmd(Cmd::kCall, 0, 0, 3), kCheck});
    // Each in a list of its own (a check sees the first error only).
    const std::vector<Cmd> each = b.p.definitions[2];
    GLuint name = 5;
    for (const Cmd &c : each) {
        if (c.kind != Cmd::kDisable) {
            b.define(name, {c});
            b.add({kClearAll, cmd(Cmd::kCall, 0, 0, 2), cmd(Cmd::kCall, 0, 0, name), cmd(Cmd::kCall, 0, 0, 3), kCheck});
            name++;
        }
    }
    return b.p;
}

// Runs held while the matrix mode is GL_PROJECTION, the projection then
// moved, turned or scaled (or pushed and popped) between them: each run is
// drawn with the projection it is called under.
Program projectionChangesBetweenRuns()
{
    Builder b;
    b.add(keepingState(true));
    b.add(view());
    b.define(2, {cmd(Cmd::kShape, 0, 0, kBallStrips, {0.5f})});
    b.define(1, {cmd(Cmd::kMatrixMode, GL_PROJECTION), cmd(Cmd::kCall, 0, 0, 2),
                 cmd(Cmd::kTranslate, 0, 0, 0, {0.3f, 0.0f, 0.0f}), cmd(Cmd::kCall, 0, 0, 2),
                 cmd(Cmd::kRotate, 0, 0, 0, {20.0f, 0.0f, 0.0f, 1.0f}), cmd(Cmd::kCall, 0, 0, 2),
                 cmd(Cmd::kScale, 0, 0, 0, {0.7f, 1.2f, 1.0f}), cmd(Cmd::kCall, 0, 0, 2), cmd(Cmd::kPush),
                 cmd(Cmd::kTranslate, 0, 0, 0, {-0.5f, -0.3f, 0.0f}), cmd(Cmd::kCall, 0, 0, 2), cmd(Cmd::kPop),
                 cmd(Cmd::kCall, 0, 0, 2), cmd(Cmd::kMatrixMode, GL_MODELVIEW)});
    for (int frame = 0; frame < 3; frame++) {
        b.add({kClearAll});
        b.add(view());
        b.add({cmd(Cmd::kCall, 0, 0, 1), kCheck});
    }
    return b.p;
}

// A run held while the matrix mode is GL_PROJECTION, the projection then
// narrowed to half its width: the run, most of which a wall drawn before
// hides, is seen on the wall's right, under the projection it was called
// under (under the narrowed one it would be found hidden).
Program projectionNarrowedAfterARunIsHeld()
{
    Builder b;
    b.add(keepingState(true));
    b.define(2, {cmd(Cmd::kShape, 0, 0, kBallStrips, {0.5f})});
    b.define(1, {cmd(Cmd::kTranslate, 0, 0, 0, {0.5f, 0.0f, 0.0f}), cmd(Cmd::kMatrixMode, GL_PROJECTION),
                 cmd(Cmd::kCall, 0, 0, 2), cmd(Cmd::kScale, 0, 0, 0, {0.5f, 1.0f, 1.0f}),
                 cmd(Cmd::kMatrixMode, GL_MODELVIEW), cmd(Cmd::kTranslate, 0, 0, 0, {-0.5f, 0.0f, 0.0f})});
    for (int frame = 0; frame < 3; frame++) {
        b.add({kClearAll});
        b.add(view());
        // The wall: x from -1.5 to 0.5156 at 3 units from the eye (to 11
        // pixels right of the middle, the ball reaching to 12.8).
        b.add({cmd(Cmd::kPush), cmd(Cmd::kTranslate, 0, 0, 0, {-0.4922f, 0.0f, 2.0f}),
               cmd(Cmd::kShape, 0, 0, kQuadTile, {1.0078f}), cmd(Cmd::kPop), cmd(Cmd::kCall, 0, 0, 1), kCheck});
    }
    return b.p;
}

// Random scenes: lists 1 .. kGroups call lists after them (so none calls
// itself), those after hold shapes; each frame calls the first lists under
// matrices of its own, after state of its own; between frames lists are
// redefined or deleted, and some are defined only after the first frames
// called them.
constexpr GLuint kGroups = 5;
constexpr GLuint kOpenList = kLists - 1, kCloseList = kLists; // a polygon's start and end

Cmd randomMaterial(Dice &d)
{
    static const GLenum kFaces[] = {GL_FRONT, GL_FRONT, GL_FRONT_AND_BACK, GL_BACK};
    static const GLenum kWhat[] = {
        GL_AMBIENT_AND_DIFFUSE, GL_DIFFUSE, GL_AMBIENT, GL_SPECULAR, GL_EMISSION, GL_SHININESS};
    // (Each value drawn in a statement of its own: the order in which a
    // call's arguments are evaluated is the compiler's.)
    const GLenum face = d.pick(kFaces), what = d.pick(kWhat);
    const float scale = what == GL_SHININESS ? 100.0f : what == GL_EMISSION ? 0.3f : 1.0f;
    return cmd(Cmd::kMaterial, face, what, 0,
               {scale * d.in(0, 1), scale * d.in(0, 1), scale * d.in(0, 1), d.in(0.5f, 1)});
}

Cmd randomColour(Dice &d)
{
    return cmd(Cmd::kColor, 0, 0, 0, {d.in(0, 1), d.in(0, 1), d.in(0, 1), d.in(0.5f, 1)});
}

// A command that sets state the scenes rarely change, or makes an error.
std::vector<Cmd> oddCommand(Dice &d)
{
    switch (d.below(25)) {
    case 0: return {cmd(Cmd::kEnable, GL_POLYGON_STIPPLE), cmd(Cmd::kStipple, 0, 0, d.below(1000))};
    case 1: return {cmd(Cmd::kDisable, GL_POLYGON_STIPPLE)};
    case 2: return {cmd(Cmd::kColorMask, 0, 0, 0, {1, float(d.below(2)), float(d.below(2)), 1})};
    case 3: return {cmd(Cmd::kColorMask, 0, 0, 0, {1, 1, 1, 1})};
    case 4: {
        static const GLenum kFuncs[] = {GL_LEQUAL, GL_LESS, GL_ALWAYS, GL_GEQUAL, GL_EQUAL, GL_NOTEQUAL};
        return {cmd(Cmd::kDepthFunc, d.pick(kFuncs))};
    }
    case 5: return {cmd(Cmd::kDepthRange, 0, 0, 0, {d.in(0, 0.6f), d.in(0.4f, 1)})};
    case 6: return {cmd(Cmd::kDepthMask, d.below(2))};
    case 7: {
        static const GLenum kFaces[] = {GL_FRONT, GL_BACK, GL_FRONT_AND_BACK, GL_BACK + 7};
        return {cmd(Cmd::kCullFace, d.pick(kFaces))};
    }
    case 8: return {cmd(Cmd::kFrontFace, d.chance(50) ? GL_CW : GL_CCW)};
    case 9: return {cmd(d.chance(50) ? Cmd::kEnable : Cmd::kDisable, GL_CULL_FACE)};
    case 10: return {cmd(Cmd::kTwoSide, d.below(2))};
    case 11: return {cmd(Cmd::kMatrixMode, GL_PROJECTION)};
    case 12: return {cmd(Cmd::kMatrixMode, GL_MODELVIEW)};
    case 13: return {cmd(Cmd::kEnable, 0x1234)}; // an error
    case 14: return {cmd(Cmd::kEnd)};            // an error
    case 15: return {cmd(Cmd::kShadeModel, d.chance(50) ? GL_FLAT : GL_SMOOTH)};
    case 16: {
        const GLenum op = d.chance(50) ? GL_ACCUM : GL_LOAD;
        return {cmd(Cmd::kAccum, op, 0, 0, {d.in(0.2f, 1)})};
    }
    case 17: {
        static const GLenum kModes[] = {GL_AMBIENT_AND_DIFFUSE, GL_DIFFUSE, GL_EMISSION, GL_SPECULAR};
        const GLenum face = d.chance(70) ? GL_FRONT : GL_FRONT_AND_BACK;
        return {cmd(Cmd::kColorMaterial, face, d.pick(kModes)), cmd(Cmd::kEnable, GL_COLOR_MATERIAL)};
    }
    case 18: return {cmd(Cmd::kRasterPos, 0, 0, 0, {d.in(-1, 1), d.in(-1, 1), d.in(-1, 1)})};
    case 19: {
        const GLuint n = d.below(100);
        return {cmd(Cmd::kBitmap, 0, 0, n, {d.in(-3, 3), d.in(-3, 3)})};
    }
    case 20: return {cmd(Cmd::kDrawPixels, 0, 0, d.below(100))};
    case 21: return {cmd(Cmd::kTexImage, 0, 0, 1 + d.below(4))}; // 3 wide: an error
    case 22: return {cmd(Cmd::kMap, 0, 0, 1 + d.below(4))};
    case 23: return {cmd(Cmd::kBegin, GL_POLYGON + 7)}; // an error
    default: return {cmd(Cmd::kNormal, 0, 0, 0, {d.in(-1, 1), d.in(-1, 1), 1})};
    }
}

std::vector<Cmd> shapesList(Dice &d, bool calm)
{
    std::vector<Cmd> body;
    if (d.chance(30)) {
        body.push_back(d.chance(60) ? randomMaterial(d) : randomColour(d));
    }
    if (d.chance(calm ? 1 : 6)) {
        const std::vector<Cmd> odd = oddCommand(d);
        body.insert(body.end(), odd.begin(), odd.end());
    }
    const unsigned shapes = 1 + d.below(2);
    for (unsigned k = 0; k < shapes; k++) {
        if (k > 0) {
            body.push_back(cmd(Cmd::kTranslate, 0, 0, 0, {d.in(-0.5f, 0.5f), d.in(-0.5f, 0.5f), d.in(-0.3f, 0.3f)}));
        }
        const GLuint shape = d.chance(calm ? 97 : 85) ? d.below(kHexagon) : d.below(kShapes);
        body.push_back(cmd(Cmd::kShape, 0, 0, shape, {d.in(0.35f, 0.85f)}));
    }
    return body;
}

std::vector<Cmd> groupList(Dice &d, GLuint self, bool calm)
{
    std::vector<Cmd> body;
    const unsigned items = 3 + d.below(12);
    const auto callee = [&] { return self + 1 + d.below(kOpenList - 1 - self); };
    for (unsigned i = 0; i < items; i++) {
        const bool push = !d.chance(4);
        if (push) {
            body.push_back(cmd(Cmd::kPush));
        }
        body.push_back(cmd(Cmd::kTranslate, 0, 0, 0, {d.in(-1.3f, 1.3f), d.in(-1.3f, 1.3f), d.in(-1.2f, 1.2f)}));
        if (d.chance(40)) {
            body.push_back(cmd(Cmd::kRotate, 0, 0, 0, {d.in(-90, 90), d.in(-1, 1), d.in(-1, 1), 1}));
        }
        if (d.chance(25)) {
            const float s = d.in(0.6f, 1.4f);
            body.push_back(d.chance(70) ? cmd(Cmd::kScale, 0, 0, 0, {s, s, s})
                                        : cmd(Cmd::kScale, 0, 0, 0, {s, d.in(0.6f, 1.4f), 1}));
        }
        if (d.chance(45)) {
            body.push_back(randomMaterial(d));
        } else if (d.chance(30)) {
            body.push_back(randomColour(d));
        }
        if (d.chance(calm ? 1 : 8)) {
            const std::vector<Cmd> odd = oddCommand(d);
            body.insert(body.end(), odd.begin(), odd.end());
        }
        if (d.chance(calm ? 1 : 4)) {
            // A polygon open across lists: its start, calls of shapes (the
            // first one's glBegin an error, its vertices and glEnd the
            // polygon's), its end.
            body.push_back(cmd(Cmd::kCall, 0, 0, kOpenList));
            for (unsigned k = 1 + d.below(4); k > 0; k--) {
                body.push_back(cmd(Cmd::kCall, 0, 0, callee()));
            }
            body.push_back(cmd(Cmd::kCall, 0, 0, kCloseList));
        } else {
            body.push_back(cmd(Cmd::kCall, 0, 0, callee()));
        }
        if (push) {
            body.push_back(cmd(Cmd::kPop));
        }
        if (d.chance(3)) {
            body.push_back(cmd(Cmd::kPop)); // one too many
        }
    }
    return body;
}

// The state of a frame, set at the top level.
std::vector<Cmd> frameState(Dice &d, bool calm)
{
    std::vector<Cmd> s;
    const bool keepable = d.chance(calm ? 95 : 60);
    const unsigned rare = calm ? 3 : 15; // each state that keeps runs from being kept
    s.push_back(cmd(keepable || d.chance(50) ? Cmd::kEnable : Cmd::kDisable, GL_CULL_FACE));
    s.push_back(cmd(Cmd::kCullFace, keepable || d.chance(50) ? GL_BACK : GL_FRONT));
    s.push_back(cmd(Cmd::kFrontFace, keepable || d.chance(50) ? GL_CCW : GL_CW));
    s.push_back(cmd(keepable || d.chance(80) ? Cmd::kEnable : Cmd::kDisable, GL_DEPTH_TEST));
    static const GLenum kFuncs[] = {GL_LESS, GL_ALWAYS, GL_GREATER, GL_EQUAL, GL_LEQUAL};
    s.push_back(cmd(Cmd::kDepthFunc, keepable || d.chance(30) ? GL_LEQUAL : d.pick(kFuncs)));
    const unsigned range = d.below(10);
    s.push_back(cmd(Cmd::kDepthRange, 0, 0, 0,
                    range < 5   ? std::initializer_list<GLfloat>{0.0f, 1.0f}
                    : range < 8 ? std::initializer_list<GLfloat>{0.5f, 0.5f}
                                : std::initializer_list<GLfloat>{d.in(0, 0.5f), d.in(0.3f, 1)}));
    s.push_back(cmd(Cmd::kDepthMask, keepable || d.chance(80)));
    s.push_back(cmd(Cmd::kShadeModel, keepable || d.chance(70) ? GL_SMOOTH : GL_FLAT));
    s.push_back(cmd(Cmd::kColorMask, 0, 0, 0,
                    !d.chance(rare) ? std::initializer_list<GLfloat>{1, 1, 1, 1}
                                    : std::initializer_list<GLfloat>{1, float(d.below(2)), float(d.below(2)), 0}));
    if (d.chance(rare)) {
        s.push_back(cmd(Cmd::kEnable, GL_POLYGON_STIPPLE));
        s.push_back(cmd(Cmd::kStipple, 0, 0, d.below(1000)));
    } else {
        s.push_back(cmd(Cmd::kDisable, GL_POLYGON_STIPPLE));
    }
    const bool lit = d.chance(70);
    s.push_back(cmd(lit ? Cmd::kEnable : Cmd::kDisable, GL_LIGHTING));
    s.push_back(cmd(Cmd::kEnable, GL_LIGHT0));
    s.push_back(cmd(d.chance(50) ? Cmd::kEnable : Cmd::kDisable, GL_LIGHT1));
    s.push_back(cmd(Cmd::kLightPosition, GL_LIGHT0, 0, 0, {d.in(-1, 1), d.in(-1, 1), 1, 0}));
    s.push_back(cmd(Cmd::kLightPosition, GL_LIGHT1, 0, 0, {d.in(-2, 2), d.in(-2, 2), d.in(-2, 2), 1}));
    s.push_back(cmd(Cmd::kTwoSide, d.chance(20)));
    s.push_back(cmd(d.chance(10) ? Cmd::kEnable : Cmd::kDisable, GL_COLOR_MATERIAL));
    s.push_back(cmd(d.chance(15) ? Cmd::kEnable : Cmd::kDisable, GL_NORMALIZE));
    if (d.chance(rare)) {
        static const GLenum kOps[] = {GL_INCR, GL_REPLACE, GL_INVERT, GL_DECR};
        s.push_back(cmd(Cmd::kEnable, GL_STENCIL_TEST));
        const GLenum func = d.chance(50) ? GL_ALWAYS : GL_LEQUAL;
        s.push_back(cmd(Cmd::kStencilFunc, func, 0, d.below(3)));
        const GLenum fail = d.pick(kOps);
        s.push_back(cmd(Cmd::kStencilOp, fail, d.pick(kOps)));
    } else {
        s.push_back(cmd(Cmd::kDisable, GL_STENCIL_TEST));
    }
    if (d.chance(rare)) {
        s.push_back(cmd(Cmd::kEnable, GL_BLEND));
        s.push_back(cmd(Cmd::kBlendFunc, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
    } else {
        s.push_back(cmd(Cmd::kDisable, GL_BLEND));
    }
    return s;
}

Program randomScene(Dice &d)
{
    Builder b;
    b.define(kOpenList, {cmd(Cmd::kOpen, 0, 0, 0, {-2.0f, -2.0f, 0.3f})});
    b.define(kCloseList, {cmd(Cmd::kClose, 0, 0, 0, {2.0f, -1.5f, -0.3f})});
    // Most scenes are calm: their lists' runs are mostly kept, to be drawn
    // nearest first; the others change more state.
    const bool calm = d.chance(60);
    const auto body = [&d, calm](GLuint name) {
        return name <= kGroups ? groupList(d, name, calm) : shapesList(d, calm);
    };
    for (GLuint name = 1; name < kOpenList; name++) {
        if (!d.chance(10)) {
            b.define(name, body(name));
        }
    }
    const unsigned frames = 3 + d.below(3);
    for (unsigned frame = 0; frame < frames; frame++) {
        b.add({cmd(Cmd::kClear, 0, 0, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT)});
        b.add(frameState(d, calm));
        b.add(view());
        for (unsigned calls = 1 + d.below(3); calls > 0; calls--) {
            b.add({cmd(Cmd::kPush), cmd(Cmd::kRotate, 0, 0, 0, {d.in(-40, 40), d.in(-1, 1), d.in(-1, 1), 0.2f}),
                   cmd(Cmd::kTranslate, 0, 0, 0, {d.in(-0.5f, 0.5f), d.in(-0.5f, 0.5f), d.in(-0.5f, 0.5f)}),
                   cmd(Cmd::kCall, 0, 0, 1 + d.below(2)), cmd(Cmd::kPop)});
            if (d.chance(20)) {
                const GLuint shape = d.below(kShapes);
                b.add({cmd(Cmd::kShape, 0, 0, shape, {d.in(0.3f, 1.0f)})});
            }
        }
        if (d.chance(15)) {
            b.add({cmd(Cmd::kAccum, GL_ACCUM, 0, 0, {0.5f})});
        }
        b.add({kCheck});
        // Between frames: lists redefined, deleted or defined for the first
        // time.
        for (unsigned k = d.below(3); k > 0; k--) {
            const GLuint name = 1 + d.below(kOpenList - 1);
            if (d.chance(10)) {
                b.add({cmd(Cmd::kDelete, 0, 0, name)});
            } else {
                b.define(name, body(name));
            }
        }
    }
    return b.p;
}

// The runs drawn nearest first, and those drawn other than with the
// stamps that keep the list's order, since the counts were taken.
struct Counts {
    uint64_t deferred = __glListRunsDeferred();
    uint64_t unstamped = __glListRunUnstampedPrimitives();
    uint64_t deferredSince() const { return __glListRunsDeferred() - deferred; }
    uint64_t unstampedSince() const { return __glListRunUnstampedPrimitives() - unstamped; }
};

// Each program drawn both ways in both code forms, with each list's runs
// found at its first replay (check(true)) and where the library finds
// them (check(false): its first replays draw its runs before they are
// found).
template <class Check>
void inBothCodeForms(Check check)
{
    const CodeFormKept processor;
    for (bool wide : {true, false}) {
        __glWideStores = wide && processor.wide;
        SCOPED_TRACE(__glWideStores ? "AVX2 code" : "baseline code");
        for (bool atFirst : {true, false}) {
            SCOPED_TRACE(atFirst ? "runs found at the first replay" : "runs found where the library finds them");
            std::optional<RunsFoundAt> foundAt;
            if (atFirst) {
                foundAt.emplace(1);
            }
            check(atFirst);
        }
    }
}

// Lists of one shape each as a scene graph's render caches hold them (a
// material, the matrix pushed and moved, the winding, culling and
// two-sided lighting set around the shape, the matrix popped), called on a
// grid from a list and at the top level, some behind a wall: those hidden
// are skipped whole, leaving the state their records leave (the last
// material, the culling, the current normal), which the shape drawn after
// them with no material of its own shows.
Program shapesBehindAWall()
{
    Builder b;
    b.add(keepingState(true));
    b.add(view());
    Dice d{11};
    for (GLuint k = 0; k < 6; k++) {
        std::vector<Cmd> atom = {randomMaterial(d), cmd(Cmd::kMaterial, GL_FRONT_AND_BACK, GL_DIFFUSE, 0,
                                                        {d.in(0, 1), d.in(0, 1), d.in(0, 1), 1.0f})};
        if (k % 3 == 1) {
            atom.push_back(cmd(Cmd::kNormal, 0, 0, 0, {0.0f, 0.6f, 0.8f}));
            atom.push_back(cmd(Cmd::kColor, 0, 0, 0, {0.2f, 0.9f, 0.4f, 1.0f}));
        }
        atom.push_back(cmd(Cmd::kPush));
        // (Atom 2 drawn well away from where it is called.)
        const float x = k == 2 ? 0.8f : d.in(-0.1f, 0.1f), y = d.in(-0.1f, 0.1f), z = d.in(-0.2f, 0.2f);
        atom.push_back(cmd(Cmd::kTranslate, 0, 0, 0, {x, y, z}));
        if (k % 2 == 1) {
            atom.push_back(cmd(Cmd::kScale, 0, 0, 0, {1.2f, 0.8f, 1.0f}));
        }
        atom.push_back(cmd(Cmd::kFrontFace, k == 4 ? GL_CW : GL_CCW));
        atom.push_back(cmd(Cmd::kEnable, GL_CULL_FACE));
        atom.push_back(cmd(Cmd::kTwoSide, k % 2));
        atom.push_back(cmd(Cmd::kShape, 0, 0, k % 3 == 2 ? kCube : k % 2 ? kBallQuadStrips : kBallStrips, {0.3f}));
        if (k == 3) {
            atom.push_back(cmd(Cmd::kShape, 0, 0, kDisc, {0.25f}));
        }
        atom.push_back(cmd(k == 5 ? Cmd::kEnable : Cmd::kDisable, GL_CULL_FACE));
        atom.push_back(cmd(Cmd::kTwoSide, 0));
        atom.push_back(cmd(Cmd::kPop));
        b.define(10 + k, atom);
    }
    std::vector<Cmd> grid;
    for (int i = 0; i < 30; i++) {
        grid.push_back(cmd(Cmd::kPush));
        grid.push_back(cmd(Cmd::kTranslate, 0, 0, 0,
                           {0.45f * float(i % 6) - 1.1f, 0.45f * float(i / 6) - 0.9f, -0.4f * float(i % 4)}));
        grid.push_back(cmd(Cmd::kCall, 0, 0, GLuint(10 + (i * 7) % 6)));
        grid.push_back(cmd(Cmd::kPop));
    }
    // The last behind the wall's middle, culling left off.
    grid.push_back(cmd(Cmd::kPush));
    grid.push_back(cmd(Cmd::kTranslate, 0, 0, 0, {-0.6f, -0.4f, 0.0f}));
    grid.push_back(cmd(Cmd::kCall, 0, 0, 10));
    grid.push_back(cmd(Cmd::kPop));
    b.define(1, grid);
    for (int frame = 0; frame < 6; frame++) {
        b.add({kClearAll, cmd(Cmd::kPush), cmd(Cmd::kTranslate, 0, 0, 0, {-0.3f, -0.2f, 2.5f}),
               cmd(Cmd::kShape, 0, 0, kQuadTile, {0.7f}), cmd(Cmd::kPop)});
        if (frame % 2 == 0) {
            b.add({cmd(Cmd::kCall, 0, 0, 1)});
        } else {
            b.add(grid);
        }
        // A ball and a disc turned away (drawn only where culling is off).
        b.add({cmd(Cmd::kPush), cmd(Cmd::kTranslate, 0, 0, 0, {1.2f, 1.0f, 0.5f}),
               cmd(Cmd::kShape, 0, 0, kBallStrips, {0.3f}), cmd(Cmd::kTranslate, 0, 0, 0, {-0.6f, 0.0f, 0.0f}),
               cmd(Cmd::kRotate, 0, 0, 0, {180.0f, 0.0f, 1.0f, 0.0f}), cmd(Cmd::kShape, 0, 0, kDisc, {0.3f}),
               cmd(Cmd::kPop), kCheck});
    }
    return b.p;
}

// Balls a pixel to a few scanlines high, most of whose triangles lie
// between two scanlines' centres, as a far molecule's joints: of both
// strip kinds, culled and not, lit on one side and on both, at random
// places (so that their triangles' ends fall anywhere about the centres),
// drawn under GL_LEQUAL and then GL_LESS.
Program ballsAFewScanlinesHigh()
{
    Builder b;
    b.add(keepingState(true));
    b.add(view());
    Dice d{23};
    for (GLuint k = 0; k < 4; k++) {
        b.define(10 + k, {randomMaterial(d), cmd(Cmd::kTwoSide, k % 2),
                          cmd(k == 2 ? Cmd::kDisable : Cmd::kEnable, GL_CULL_FACE),
                          cmd(Cmd::kShape, 0, 0, k % 2 ? kBallQuadStrips : kBallStrips, {0.04f + 0.03f * float(k)})});
    }
    std::vector<Cmd> balls;
    for (int i = 0; i < 96; i++) {
        balls.push_back(cmd(Cmd::kPush));
        balls.push_back(cmd(Cmd::kTranslate, 0, 0, 0, {d.in(-2.2f, 2.2f), d.in(-2.2f, 2.2f), d.in(-1.0f, 1.0f)}));
        balls.push_back(cmd(Cmd::kCall, 0, 0, GLuint(10 + i % 4)));
        balls.push_back(cmd(Cmd::kPop));
    }
    b.define(1, balls);
    for (GLenum func : {GL_LEQUAL, GL_LESS}) {
        b.add({kClearAll, cmd(Cmd::kDepthFunc, func), cmd(Cmd::kCall, 0, 0, 1), kCheck});
    }
    return b.p;
}

// Sticks a pixel or less across and 5 to 10 scanlines long, as a far
// molecule's thin bonds, most of whose side triangles reach no column's
// centre on any scanline they cross: at random places, some across the
// window's edges, and turned every way (so that their sides' ends and
// edges fall anywhere about the centres), culled and not, lit on one side
// and on both, drawn under GL_LEQUAL and then GL_LESS.
Program sticksAPixelAcross()
{
    Builder b;
    b.add(keepingState(true));
    b.add(view());
    Dice d{31};
    for (GLuint k = 0; k < 4; k++) {
        b.define(10 + k, {randomMaterial(d), cmd(Cmd::kTwoSide, k % 2),
                          cmd(k == 2 ? Cmd::kDisable : Cmd::kEnable, GL_CULL_FACE),
                          cmd(Cmd::kShape, 0, 0, kStick, {0.02f + 0.015f * float(k)})});
    }
    std::vector<Cmd> sticks;
    for (int i = 0; i < 96; i++) {
        sticks.push_back(cmd(Cmd::kPush));
        sticks.push_back(cmd(Cmd::kTranslate, 0, 0, 0, {d.in(-2.8f, 2.8f), d.in(-2.8f, 2.8f), d.in(-1.0f, 1.0f)}));
        sticks.push_back(cmd(Cmd::kRotate, 0, 0, 0, {d.in(0.0f, 360.0f), d.in(-1.0f, 1.0f), d.in(-1.0f, 1.0f), 1.0f}));
        sticks.push_back(cmd(Cmd::kCall, 0, 0, GLuint(10 + i % 4)));
        sticks.push_back(cmd(Cmd::kPop));
    }
    b.define(1, sticks);
    // A long stick across the window, every vertex of it beyond one of its
    // sides (its triangles drawn by the clipper), after a disc seen edge-on
    // (nearer, so drawn first) whose vertices leave their records holding
    // window y's between two scanlines' centres: what its records hold
    // but their clip codes says nothing of its triangles.
    b.define(2, {cmd(Cmd::kPush), cmd(Cmd::kTranslate, 0, 0, 0, {0.0f, 0.0f, 1.5f}),
                 cmd(Cmd::kRotate, 0, 0, 0, {90.0f, 1.0f, 0.0f, 0.0f}), cmd(Cmd::kShape, 0, 0, kDisc, {0.3f}),
                 cmd(Cmd::kPop), cmd(Cmd::kPush), cmd(Cmd::kTranslate, 0, 0, 0, {0.0f, 0.37f, 0.0f}),
                 cmd(Cmd::kRotate, 0, 0, 0, {88.0f, 0.0f, 0.0f, 1.0f}), cmd(Cmd::kShape, 0, 0, kStick, {0.03f, 9.0f}),
                 cmd(Cmd::kPop)});
    for (GLenum func : {GL_LEQUAL, GL_LESS}) {
        b.add({kClearAll, cmd(Cmd::kDepthFunc, func), cmd(Cmd::kCall, 0, 0, 1), kCheck});
        b.add({kClearAll, cmd(Cmd::kCall, 0, 0, 2), kCheck});
    }
    return b.p;
}

unsigned fromEnvironment(const char *name, unsigned otherwise)
{
    const char *v = std::getenv(name);
    return v && *v ? unsigned(std::strtoul(v, nullptr, 10)) : otherwise;
}

} // namespace listdiff

using namespace listdiff;

// The programs of faults the list replay once had, each drawn by the calls
// and through lists; those whose lists' runs may be held to be drawn
// nearest first have some held so.
TEST(GLListsAgainstTheirCalls, ProgramsOfPastFaults)
{
    Window64 w;
    ASSERT_TRUE(w.made);
    struct Case {
        const char *name;
        Program program;
        bool held; // some runs are held
    };
    const Case cases[] = {
        {"squares at one depth under a red and blue colour mask",
         squaresAtOneDepth({cmd(Cmd::kColorMask, 0, 0, 0, {1, 0, 1, 0})}), false},
        {"squares at one depth under a red colour mask",
         squaresAtOneDepth({cmd(Cmd::kColorMask, 0, 0, 0, {1, 0, 0, 0})}), false},
        {"squares at one depth under polygon stipple",
         squaresAtOneDepth({cmd(Cmd::kEnable, GL_POLYGON_STIPPLE), cmd(Cmd::kStipple, 0, 0, 3)}), false},
        {"squares at one depth", squaresAtOneDepth({}), true},
        {"a material before a list's first replay", firstReplayAfterHeldRuns(true), true},
        {"a colour before a list's first replay, at one depth", firstReplayAfterHeldRuns(false), true},
        {"lists called inside an open polygon", callsInsideAnOpenPolygon(false, false), true},
        {"lists called inside an open polygon, with their matrices", callsInsideAnOpenPolygon(true, false), true},
        {"lists called inside an open polygon, behind a wall", callsInsideAnOpenPolygon(false, true), true},
        {"the projection changed between runs", projectionChangesBetweenRuns(), true},
        {"the projection narrowed after a run is held", projectionNarrowedAfterARunIsHeld(), true},
        {"images and maps inside an open polygon", imagesInsideAnOpenPolygon(), false},
    };
    inBothCodeForms([&](bool atFirst) {
        // (Lists skipped whole hold none of their runs: the cases' runs
        // are held where they are not.)
        for (bool whole : {false, true}) {
            __glSetListWholeSkip(whole);
            for (const Case &c : cases) {
                const Counts counts;
                sameBothWays(c.program, c.name);
                if (atFirst && !whole) { // (the cases hold runs found at a list's first replay)
                    EXPECT_EQ(counts.deferredSince() > 0, c.held) << c.name;
                }
                EXPECT_EQ(counts.unstampedSince(), 0u) << c.name;
            }
        }
    });
}

// Programs whose lists' replays take one of their shortcuts, each drawn
// by the calls and through lists: what is drawn and the state left as
// the calls leave them, and that the shortcut was taken (its count grew
// by more than `least`).
TEST(GLListsAgainstTheirCalls, ShortcutsOfTheReplay)
{
    Window64 w;
    ASSERT_TRUE(w.made);
    struct Case {
        const char *name;
        Program program;
        uint64_t (*count)(void);
        uint64_t least;
    };
    const Case cases[] = {
        {"lists of one shape each behind a wall, skipped whole", shapesBehindAWall(), __glListRunsHidden, 20},
        {"balls a few scanlines high, their runs tested for slivers", ballsAFewScanlinesHigh(), __glListRunsOfSlivers,
         100},
        {"sticks a pixel across, their runs tested for slivers", sticksAPixelAcross(), __glListRunsOfSlivers, 100},
    };
    inBothCodeForms([&](bool) {
        for (const Case &c : cases) {
            const uint64_t before = c.count();
            sameBothWays(c.program, c.name);
            EXPECT_GT(c.count() - before, c.least) << c.name;
        }
    });
}

// Random scenes from a fixed seed (GLIMMORA_LIST_DIFF_SEED,
// GLIMMORA_LIST_DIFF_SCENES for others), each drawn by the calls and
// through lists; many of their lists' runs are drawn nearest first, none
// without the stamps.
TEST(GLListsAgainstTheirCalls, RandomScenes)
{
    Window64 w;
    ASSERT_TRUE(w.made);
    const unsigned seed = fromEnvironment("GLIMMORA_LIST_DIFF_SEED", 1);
    const unsigned scenes = fromEnvironment("GLIMMORA_LIST_DIFF_SCENES", 32);
    inBothCodeForms([&](bool) {
        Dice d{seed};
        const Counts counts;
        unsigned failed = 0;
        for (unsigned s = 0; s < scenes && failed < 3; s++) {
            const Program p = randomScene(d);
            failed += !sameBothWays(p, "scene " + std::to_string(s) + " of seed " + std::to_string(seed));
        }
        EXPECT_GT(counts.deferredSince(), 40u * scenes);
        EXPECT_EQ(counts.unstampedSince(), 0u);
    });
}

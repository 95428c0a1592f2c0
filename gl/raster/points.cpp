// Points and the alpha test: glPointSize, the point procs that the vertex
// commands call while GL_POINTS is open (generic, fast and fast-lit), the
// aliased and anti-aliased point rasterisers, and the alpha-test table and
// span stages.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "directspans.h"
#include "glcontext.h"
#include "vertexdone.h"

namespace {

// Truncates toward zero into a 64-bit integer, saturating far beyond any
// window (NaN gives 0).
inline int64_t trunc64(double d)
{
    if (!(d > -1e15)) {
        return d != d ? 0 : int64_t(-1e15);
    }
    return d >= 1e15 ? int64_t(1e15) : int64_t(d);
}

inline GLuint depthOf(GLfloat z)
{
    return !(z > 0.0f) ? 0u : z >= 4294967296.0f ? 0xFFFFFFFFu : GLuint(z);
}

inline bool insideFrustum(const __glCoord &c)
{
    const double w = c.w;
    const double nw = GLfloat(-c.w);
    return c.x >= nw && c.x <= w && c.y >= nw && c.y <= w && c.z >= nw && c.z <= w;
}

// Steps 1 to 3 of every point proc: the object coordinates, the frustum and
// the user clip planes.  False drops the point.
template <int N>
bool acceptPoint(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c)
{
    vertexdone::takeObject<N>(gc, v, c);
    v->validMask = 0;
    if (!insideFrustum(v->clipCoord)) {
        return false;
    }
    if (GLuint planes = gc->state.enables.clipPlanes) {
        if (__glComputeUserClipCodes(gc, v, planes)) {
            return false;
        }
    }
    return true;
}

template <int N>
void genericPoint(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c)
{
    if (acceptPoint<N>(gc, v, c)) {
        const __glCurrentState &cur = gc->state.current;
        v->normal = cur.currentNormal;
        v->frontColor = cur.currentColor;
        v->texture = cur.currentTexture;
        v->color = &v->frontColor;
        v->validate(gc, v, gc->vertex.vertexNeeds | __GL_VX_FRONT_COLOR);
        gc->procs.renderPoint(gc, v);
    }
    gc->procs.afterPrimitive(gc);
}

// The fragment of the fast points, straight from the clip coordinates:
// the window coordinates the vertex's validation makes (each rounded to
// single), so that the point lands where it does in any other state.
void fastFragment(__glRenderContext *gc, const __glCoord &c, const __glColor &color)
{
    const __glViewport &vp = gc->state.viewport;
    const double inv = GLfloat(c.w == 0.0f ? 0.0 : 1.0 / double(c.w));
    __glFragment frag{};
    frag.x = GLint(trunc64(GLfloat(double(c.x) * vp.xScale * inv + vp.xCenter)));
    frag.y = GLint(trunc64(GLfloat(double(c.y) * vp.yScale * inv + vp.yCenter)));
    frag.z = depthOf(GLfloat(double(c.z) * vp.zScale * inv + vp.zCenter));
    frag.color = color;
    if (gc->procs.storeFragment && gc->drawBuffer) {
        gc->procs.storeFragment(gc->drawBuffer, &frag);
    }
}

template <int N>
void fastPoint(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c)
{
    if (acceptPoint<N>(gc, v, c)) {
        fastFragment(gc, v->clipCoord, gc->state.current.currentColor);
    }
    gc->procs.afterPrimitive(gc);
}

template <int N>
void fastLitPoint(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c)
{
    if (acceptPoint<N>(gc, v, c)) {
        __glTransform *mv = gc->transform.modelviewTop;
        const __glMatrix &m = mv->matrix;
        (N == 2 ? m.xf2 : m.xf3)(&v->eyeCoord, c, &m);
        __glCoord &n = gc->state.current.currentNormal;
        double d = double(n.x) * c[0] + double(n.y) * c[1];
        if constexpr (N == 3) {
            d += double(n.z) * c[2];
        }
        n.w = GLfloat(-d);
        const __glMatrix &it = *__glInverseTranspose(gc, mv);
        __glCoord t;
        it.xf4(&t, &n.x, &it);
        __glNormalize(&t.x, &v->normal.x);
        v->normal.w = t.w;
        gc->procs.calcColor(gc, 1, v);
        fastFragment(gc, v->clipCoord, v->frontColor);
    }
    gc->procs.afterPrimitive(gc);
}

// The fragment of a rendered point: colour, depth, texture and fog, set
// once for every pixel the point covers.
__glFragment pointFragment(__glRenderContext *gc, const __glVertexRecord *v, bool texture)
{
    __glFragment frag{};
    frag.color = *v->color;
    frag.z = depthOf(v->windowCoord.z);
    if (texture && gc->texturingActive && gc->procs.textureFragmentProc) {
        const GLfloat q = v->texture.q;
        const GLfloat inv = q != 0.0f ? 1.0f / q : 0.0f;
        gc->procs.textureFragmentProc(gc, &frag, v->texture.s * inv, v->texture.t * inv, 1.0f);
    }
    if (gc->state.enables.fog && gc->procs.fogFragmentSlowProc) {
        gc->procs.fogFragmentSlowProc(gc, &frag, v->eyeCoord.z);
    }
    return frag;
}

inline void store(__glRenderContext *gc, __glFragment &frag)
{
    if (gc->procs.storeFragment && gc->drawBuffer) {
        gc->procs.storeFragment(gc->drawBuffer, &frag);
    }
}

// Stores the fragment at the pixels of [x0, x1) x [y0, y1) inside the clip
// box straight into the rows of the clip box that the primitive keeps,
// with the values the fragment store and the colour buffer's store give
// them (the depth test alone on the 32-bit buffer, or none; each channel
// limited to 0 .. 255 and truncated, alpha into the alpha plane): an RGBA
// point's pixels, all of one fragment.  False where the state or the
// buffer does not allow it, nothing stored.
bool storePointDirect(__glRenderContext *gc, const __glFragment &frag, int64_t x0, int64_t x1, int64_t y0, int64_t y1)
{
    const __glColorBuffer *cfb = gc->drawBuffer;
    if (!cfb || !cfb->directRows || !gc->modes.rgbMode) {
        return false;
    }
    const GLenum func = trifill::directFragmentTest(gc);
    if (func == GL_NEVER) {
        return false;
    }
    const __glDirectRows *rows = trifill::clipBoxKeptRows(gc);
    if (!rows) {
        return false;
    }
    const __glClipBox &box = gc->clipBox;
    x0 = std::max<int64_t>(x0, box.x0);
    y0 = std::max<int64_t>(y0, box.y0);
    x1 = std::min<int64_t>(x1, box.x1);
    y1 = std::min<int64_t>(y1, box.y1);
    const __glDepthBuffer &dfb = gc->depthBuffer;
    const ptrdiff_t depthWidth = dfb.header.outerWidth;
    GLuint *const depth = static_cast<GLuint *>(dfb.header.base) - (ptrdiff_t(gc->yOffset) * depthWidth + gc->xOffset);
    char *const colourRows = rows->data + ptrdiff_t(rows->top) * rows->bytesPerLine - 4 * ptrdiff_t(rows->left);
    GLubyte *const alphaRows =
        rows->alpha ? rows->alpha + ptrdiff_t(rows->top) * rows->alphaStride - ptrdiff_t(rows->left) : nullptr;
    const GLuint pixel =
        (__glChannel255(frag.color.r) << 16) | (__glChannel255(frag.color.g) << 8) | __glChannel255(frag.color.b);
    const GLubyte alpha = GLubyte(__glChannel255(frag.color.a));
    const bool write = gc->state.depth.writeEnable;
    const GLuint z = frag.z;
    bool stored = false;
    for (int64_t y = y0; y < y1; y++) {
        GLuint *const e = depth + y * depthWidth;
        auto *const p = reinterpret_cast<uint32_t *>(colourRows - y * rows->bytesPerLine);
        for (int64_t x = x0; x < x1; x++) {
            if (func != GL_NONE) {
                const bool pass = func == GL_LESS ? z < e[x] : func == GL_LEQUAL ? z <= e[x] : true;
                if (!pass) {
                    continue;
                }
                if (write) {
                    e[x] = z;
                }
            }
            p[x] = pixel;
            if (alphaRows) {
                alphaRows[x - y * rows->alphaStride] = alpha;
            }
            stored = true;
        }
    }
    if (stored) {
        *rows->dirty = 1;
    }
    return true;
}

// Visits the pixels of [x0, x1) x [y0, y1) that lie inside the clip box.
template <typename F>
void forPixels(__glRenderContext *gc, int64_t x0, int64_t x1, int64_t y0, int64_t y1, F f)
{
    const __glClipBox &box = gc->clipBox;
    x0 = std::max<int64_t>(x0, box.x0);
    y0 = std::max<int64_t>(y0, box.y0);
    x1 = std::min<int64_t>(x1, box.x1);
    y1 = std::min<int64_t>(y1, box.y1);
    for (int64_t y = y0; y < y1; y++) {
        for (int64_t x = x0; x < x1; x++) {
            f(GLint(x), GLint(y));
        }
    }
}

// Coverage (0..1) of pixel (x, y) by a disc of squared radius r2 centred
// at (cx, cy): 16 samples.
GLfloat discCoverage(GLint x, GLint y, GLfloat cx, GLfloat cy, GLfloat r2)
{
    static const GLfloat offsets[4] = {-0.375f, -0.125f, 0.125f, 0.375f};
    const GLfloat dx = GLfloat(x) + 0.5f - cx, dy = GLfloat(y) + 0.5f - cy;
    int n = 0;
    for (GLfloat oy : offsets) {
        const GLfloat sy = dy + oy;
        const GLfloat rest = r2 - sy * sy;
        for (GLfloat ox : offsets) {
            const GLfloat sx = dx + ox;
            if (sx * sx <= rest) {
                n++;
            }
        }
    }
    return GLfloat(n) / 16.0f;
}

template <bool CI>
void antiAliasedPoint(__glRenderContext *gc, __glVertexRecord *v)
{
    const GLfloat r = gc->state.point.smoothSize * 0.5f;
    const GLfloat r2 = r * r;
    const GLfloat cx = v->windowCoord.x, cy = v->windowCoord.y;
    __glFragment frag = pointFragment(gc, v, !CI);
    const __glFragment model = frag;
    forPixels(gc, trunc64(double(cx) - r), trunc64(double(cx) + r) + 1, trunc64(double(cy) - r),
              trunc64(double(cy) + r) + 1, [&](GLint x, GLint y) {
                  const GLfloat coverage = discCoverage(x, y, cx, cy, r2);
                  if (coverage > 0.0f) {
                      frag = model;
                      frag.x = x;
                      frag.y = y;
                      if constexpr (CI) {
                          frag.color.r = __glBuildAntiAliasIndex(gc, model.color.r, coverage);
                      } else {
                          frag.color.a = model.color.a * coverage;
                      }
                      store(gc, frag);
                  }
              });
}

// The running alpha of the alpha-test stages: 16.16 fixed point kept
// within 0 .. maximum alpha, fraction included.
struct AlphaWalk {
    int64_t a, da, top;
    const GLubyte *table;
    AlphaWalk(__glRenderContext *gc, const __glFragment *frag, const __glShade *sh)
    {
        const __glColorBuffer &f = gc->front;
        table = f.alphaTestTable;
        top = int64_t(f.maxAlpha) << 16;
        a = clamp(double(frag->color.a) * 65536.0 + 0.5);
        da = sh ? int64_t(std::floor(std::fmax(-1e15, std::fmin(1e15, double(sh->dadx) * 65536.0 + 0.5)))) : 0;
        if (sh && sh->dadx != sh->dadx) {
            da = 0;
        }
    }
    int64_t clamp(double v) const
    {
        if (!(v > 0.0)) {
            return 0;
        }
        return v >= double(top) ? top : int64_t(v);
    }
    bool pass() const { return table[a >> 16] != 0; }
    void step()
    {
        a += da;
        a = a < 0 ? 0 : a > top ? top : a;
    }
};

} // namespace

extern "C" {

// ---------------------------------------------------------------------------
// glPointSize.

void __glim_PointSize(GLfloat size)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    if (!(size > 0.0f)) {
        __glSetError(gc, GL_INVALID_VALUE);
        return;
    }
    __glPointState &ps = gc->state.point;
    ps.requestedSize = size;
    const double rounded = double(size) + 0.5;
    ps.aliasedSize = size < 1.0f ? 1 : rounded >= 2147483647.0 ? 2147483647 : GLint(rounded);
    if (size <= 0.875f) {
        ps.smoothSize = 0.875f;
    } else if (size >= 10.0f) {
        ps.smoothSize = 10.0f;
    } else {
        ps.smoothSize = 0.875f + 0.125f * GLfloat(GLint((size - 0.875f) / 0.125f + 0.5f));
    }
    __glTrace("glPointSize(%f);\n", double(size));
    __GL_MARK_DIRTY(gc, __GL_DIRTY_SMOOTH, __GL_DIRTY_POINT_SIZE);
    if (gc->procs.pickPointProcs) {
        gc->procs.pickPointProcs(gc);
    }
}

// ---------------------------------------------------------------------------
// Point procs (the setClipCodes slots while GL_POINTS is open).

void __glPoint2(__glRenderContext *gc, __glVertexRecord *vx, const GLfloat *c)
{
    genericPoint<2>(gc, vx, c);
}

void __glPoint3(__glRenderContext *gc, __glVertexRecord *vx, const GLfloat *c)
{
    genericPoint<3>(gc, vx, c);
}

void __glPoint4(__glRenderContext *gc, __glVertexRecord *vx, const GLfloat *c)
{
    genericPoint<4>(gc, vx, c);
}

void __glFastPoint2(__glRenderContext *gc, __glVertexRecord *vx, const GLfloat *c)
{
    fastPoint<2>(gc, vx, c);
}

void __glFastPoint3(__glRenderContext *gc, __glVertexRecord *vx, const GLfloat *c)
{
    fastPoint<3>(gc, vx, c);
}

void __glFastPoint4(__glRenderContext *gc, __glVertexRecord *vx, const GLfloat *c)
{
    fastPoint<4>(gc, vx, c);
}

void __glFastLitPoint2(__glRenderContext *gc, __glVertexRecord *vx, const GLfloat *c)
{
    fastLitPoint<2>(gc, vx, c);
}

void __glFastLitPoint3(__glRenderContext *gc, __glVertexRecord *vx, const GLfloat *c)
{
    fastLitPoint<3>(gc, vx, c);
}

// ---------------------------------------------------------------------------
// Render procs.

void __glRenderAliasedPoint1(__glRenderContext *gc, __glVertexRecord *vx)
{
    __glFragment frag = pointFragment(gc, vx, true);
    frag.x = GLint(trunc64(vx->windowCoord.x));
    frag.y = GLint(trunc64(vx->windowCoord.y));
    if (storePointDirect(gc, frag, frag.x, int64_t(frag.x) + 1, frag.y, int64_t(frag.y) + 1)) {
        return;
    }
    store(gc, frag);
}

void __glRenderAliasedPointN(__glRenderContext *gc, __glVertexRecord *vx)
{
    const int64_t n = gc->state.point.aliasedSize;
    const int64_t h = n >> 1;
    const double bias = (n & 1) ? 0.0 : 0.5;
    const int64_t x0 = trunc64(double(vx->windowCoord.x) + bias) - h;
    const int64_t y0 = trunc64(double(vx->windowCoord.y) + bias) - h;
    __glFragment frag = pointFragment(gc, vx, true);
    if (storePointDirect(gc, frag, x0, x0 + n, y0, y0 + n)) {
        return;
    }
    forPixels(gc, x0, x0 + n, y0, y0 + n, [&](GLint x, GLint y) {
        frag.x = x;
        frag.y = y;
        store(gc, frag);
    });
}

void __glRenderAntiAliasedRGBPoint(__glRenderContext *gc, __glVertexRecord *vx)
{
    antiAliasedPoint<false>(gc, vx);
}

void __glRenderAntiAliasedCIPoint(__glRenderContext *gc, __glVertexRecord *vx)
{
    antiAliasedPoint<true>(gc, vx);
}

GLfloat __glBuildAntiAliasIndex(__glRenderContext *, GLfloat index, GLfloat coverage)
{
    const double i = !(index > 0.0f) ? 0.0 : index >= 4294967295.0f ? 4294967295.0 : double(index);
    const GLuint base = GLuint(i) & ~15u;
    const GLfloat c = !(coverage > 0.0f) ? 0.0f : coverage > 1.0f ? 1.0f : coverage;
    return GLfloat(base | GLuint(c * 15.0f + 0.5f));
}

// ---------------------------------------------------------------------------
// The alpha test.

void __glValidateAlphaTest(__glRenderContext *gc)
{
    __glColorBuffer &f = gc->front;
    const GLint m = f.maxAlpha > 0 ? f.maxAlpha : 0;
    // The table follows the buffer's maximum alpha; one that cannot be had
    // leaves the test without a table (the stage passes nothing through).
    if (!f.alphaTestTable || f.alphaTestTableSize != m + 1) {
        std::free(f.alphaTestTable);
        f.alphaTestTable = static_cast<GLubyte *>(std::malloc(size_t(m) + 1));
        f.alphaTestTableSize = f.alphaTestTable ? m + 1 : 0;
        if (!f.alphaTestTable) {
            __glSetError(gc, GL_OUT_OF_MEMORY);
            return;
        }
    }
    const double refValue = double(gc->state.raster.alphaReference) * f.alphaScale;
    const int64_t ref = trunc64(refValue);
    // The values that pass form one run (all but one for GL_NOTEQUAL): the
    // table is filled run by run, as validation runs whenever state
    // changes, for every shape of a large world.
    GLubyte *table = f.alphaTestTable;
    const int64_t n = int64_t(m) + 1;
    auto at = [n](int64_t i) { return i < 0 ? 0 : i > n ? n : i; };
    const int64_t refPlusOne = ref < n ? ref + 1 : n;
    auto fill = [&](int64_t from, int64_t to, GLubyte value) {
        from = at(from);
        to = at(to);
        if (to > from) std::memset(table + from, value, size_t(to - from));
    };
    switch (gc->state.raster.alphaFunction) {
    case GL_NEVER: fill(0, n, 0); break;
    case GL_LESS:
        fill(0, n, 0);
        fill(0, ref, 1);
        break;
    case GL_EQUAL:
        fill(0, n, 0);
        fill(ref, refPlusOne, 1);
        break;
    case GL_LEQUAL:
        fill(0, n, 0);
        fill(0, refPlusOne, 1);
        break;
    case GL_GREATER:
        fill(0, n, 0);
        fill(refPlusOne, n, 1);
        break;
    case GL_NOTEQUAL:
        fill(0, n, 1);
        fill(ref, refPlusOne, 0);
        break;
    case GL_GEQUAL:
        fill(0, n, 0);
        fill(ref, n, 1);
        break;
    default: fill(0, n, 1); break;
    }
}

void __glFreeAlphaTest(__glRenderContext *gc)
{
    std::free(gc->front.alphaTestTable);
    gc->front.alphaTestTable = nullptr;
    gc->front.alphaTestTableSize = 0;
}

void __glAlphaTestSpan(__glColorBuffer *cfb, __glFragment *frag, __glShade *sh, GLint w)
{
    __glRenderContext *gc = cfb->header.context;
    if (!gc->front.alphaTestTable) {
        return;
    }
    AlphaWalk walk(gc, frag, sh);
    GLuint mask[__GL_MAX_SPAN_MASK_WORDS] = {};
    GLint count = 0;
    for (GLint j = 0; j < w; j++) {
        if (walk.pass()) {
            mask[__GL_SPAN_MASK_WORD(j)] |= __GL_SPAN_MASK_BIT(j);
            count++;
        }
        walk.step();
    }
    if (count == 0) {
        return;
    }
    if (count == w) {
        gc->procs.spanAfterAlpha(cfb, frag, sh, w);
    } else {
        gc->procs.stippledSpanAfterAlpha(cfb, frag, sh, w, mask);
    }
}

void __glStippleAlphaTestSpan(__glColorBuffer *cfb, __glFragment *frag, __glShade *sh, GLint w, GLuint *in)
{
    __glRenderContext *gc = cfb->header.context;
    if (!gc->front.alphaTestTable) {
        return;
    }
    AlphaWalk walk(gc, frag, sh);
    GLuint mask[__GL_MAX_SPAN_MASK_WORDS] = {};
    GLuint any = 0;
    for (GLint j = 0; j < w; j++) {
        const GLint k = __GL_SPAN_MASK_WORD(j);
        const GLuint bit = __GL_SPAN_MASK_BIT(j);
        if ((in[k] & bit) && walk.pass()) {
            mask[k] |= bit;
            any = 1;
        }
        walk.step();
    }
    if (any) {
        gc->procs.stippledSpanAfterAlpha(cfb, frag, sh, w, mask);
    }
}

} // extern "C"

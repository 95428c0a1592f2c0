// Lines: glLineWidth and glLineStipple, the aliased line (whole-pixel
// width, diamond-exit end points, stipple) and the anti-aliased line
// (coverage of the line's rectangle by 8 x 8 samples per pixel).  Both
// emit single fragments through the context's fragment store proc.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <type_traits>

#if defined(__SSE2__) || defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "depthcompare.h"
#include "directspans.h"
#include "glcontext.h"
#include "linewalk.h"

namespace {

// The values along a line: colour, depth, fog and texture numerators, their
// start at vs and their change per pixel along the major axis.
struct LineValues {
    enum { kR, kG, kB, kA, kZ, kFog, kS, kT, kQ, kCount };
    double v[kCount];
    double d[kCount];
    bool depth, fog, texture, ci;
    int active[kCount]; // the values that change along the line
    int nActive = 0;

    LineValues(__glRenderContext *gc, const __glVertexRecord *vs, const __glVertexRecord *ve, double majorLength)
    {
        const double e = majorLength != 0.0 ? 1.0 / majorLength : 0.0;
        depth = gc->state.enables.depthTest;
        fog = gc->state.enables.fog && gc->procs.fogFragmentProc;
        texture = gc->texturingActive && gc->procs.textureFragmentProc;
        ci = gc->modes.colorIndexMode;
        const bool smooth = gc->state.light.shadeModel != GL_FLAT;
        const __glColor &c0 = smooth ? *vs->color : *ve->color;
        const __glColor &c1 = *ve->color;
        set(kR, c0.r, c1.r, e);
        set(kG, c0.g, c1.g, e);
        set(kB, c0.b, c1.b, e);
        set(kA, c0.a, c1.a, e);
        set(kZ, vs->windowCoord.z, ve->windowCoord.z, e);
        if (fog) {
            const bool perFragment = gc->state.hints.fog == GL_NICEST || !gc->procs.fogVertexProc;
            set(kFog, perFragment ? vs->eyeCoord.z : gc->procs.fogVertexProc(gc, const_cast<__glVertexRecord *>(vs)),
                perFragment ? ve->eyeCoord.z : gc->procs.fogVertexProc(gc, const_cast<__glVertexRecord *>(ve)), e);
        } else {
            set(kFog, 0, 0, 0);
        }
        const double w0 = vs->windowCoord.w, w1 = ve->windowCoord.w;
        set(kS, double(vs->texture.s) * w0, double(ve->texture.s) * w1, e);
        set(kT, double(vs->texture.t) * w0, double(ve->texture.t) * w1, e);
        set(kQ, double(vs->texture.q) * w0, double(ve->texture.q) * w1, e);
        for (int k = 0; k < kCount; k++) {
            const bool used = k <= kA || (k == kZ && depth) || (k == kFog && fog) || (k >= kS && texture);
            if (used && d[k] != 0.0) {
                active[nActive++] = k;
            }
        }
    }
    // Steps the values at `val` by one pixel.
    void step(double *val) const
    {
        for (int i = 0; i < nActive; i++) {
            val[active[i]] += d[active[i]];
        }
    }
    void set(int k, double a, double b, double e)
    {
        v[k] = a;
        d[k] = (b - a) * e;
    }
    // The values `steps` pixels along the major axis from vs.
    void at(double steps, double *out) const
    {
        for (int k = 0; k < kCount; k++) {
            out[k] = v[k] + d[k] * steps;
        }
    }
};

// Forms and stores the fragment at (x, y) from the values `val`; coverage
// below 1 scales alpha (RGBA) or goes into the index's low bits.
void emit(__glRenderContext *gc, const LineValues &lv, const double *val, GLint x, GLint y, GLfloat coverage,
          bool smooth)
{
    __glFragment frag;
    frag.color = __glColor{GLfloat(val[LineValues::kR]), GLfloat(val[LineValues::kG]), GLfloat(val[LineValues::kB]),
                           GLfloat(val[LineValues::kA])};
    frag.s = frag.t = frag.q = frag.fog = 0.0f;
    if (lv.texture) {
        const double q = val[LineValues::kQ];
        const GLfloat s = GLfloat(q != 0.0 ? val[LineValues::kS] / q : 0.0);
        const GLfloat t = GLfloat(q != 0.0 ? val[LineValues::kT] / q : 0.0);
        GLfloat rho = 1.0f;
        if (gc->procs.lineRhoProc) {
            __glShade sh{};
            sh.dsdx = GLfloat(lv.d[LineValues::kS]);
            sh.dtdx = GLfloat(lv.d[LineValues::kT]);
            sh.dqdx = GLfloat(lv.d[LineValues::kQ]);
            rho = gc->procs.lineRhoProc(gc, &sh, s, t, GLfloat(q));
        }
        gc->procs.textureFragmentProc(gc, &frag, s, t, rho);
    }
    if (lv.fog) {
        gc->procs.fogFragmentProc(gc, &frag, GLfloat(val[LineValues::kFog]));
    }
    if (smooth) {
        if (lv.ci) {
            frag.color.r = __glBuildAntiAliasIndex(gc, frag.color.r, coverage);
        } else {
            frag.color.a *= coverage;
        }
    }
    frag.x = x;
    frag.y = y;
    const double z = val[LineValues::kZ];
    frag.z = !(z > 0.0) ? 0u : z >= 4294967295.0 ? 0xFFFFFFFFu : GLuint(z);
    gc->procs.storeFragment(gc->drawBuffer, &frag);
}

// The depth value of a fragment at depth z.
inline GLuint fragmentDepth(double z)
{
#if defined(__SSE2__) || defined(__x86_64__)
    // Without branches: maxsd gives its second operand unless the first is
    // greater (NaN gives 0), minsd likewise; then the truncation.
    const __m128d x = _mm_min_sd(_mm_max_sd(_mm_set_sd(z), _mm_setzero_pd()), _mm_set_sd(4294967295.0));
    return GLuint(_mm_cvttsd_si64(x));
#else
    return !(z > 0.0) ? 0u : z >= 4294967295.0 ? 0xFFFFFFFFu : GLuint(z);
#endif
}

// The pixels of an aliased line as the walk visits them: parallel lines k
// (kFirst .. kLast), along each the pixels pLo .. pHi - 1 of the major axis.
struct LineRun {
    bool yMajor, increasing;
    int64_t first, minor0, minorStep;
    int64_t kFirst, kLast, pLo, pHi;
};

// The fragment tests a line stored straight into the buffers makes: none,
// or the 32-bit depth test of one function, writing the depth when Write.
enum class DirectTest { kNone, kAlways, kLess, kLequal };

// Stores the pixels of the line into the rows of the whole clip box (and the
// 32-bit depth buffer), with the values `emit` and the store procedures give
// them: the fragment store's clip-box and depth tests, then the colour
// buffer's store of the colour truncated to 0..255 (and of alpha into the
// alpha plane when the rows have one).  No two pixels of a line are the
// same, so none reads what another wrote.
template <DirectTest T, bool Write>
void storeLine(__glRenderContext *gc, const LineValues &lv, const LineRun &run, const __glDirectRows &rows)
{
    constexpr GLenum kFunc = T == DirectTest::kLess ? GL_LESS : T == DirectTest::kLequal ? GL_LEQUAL : GL_ALWAYS;
    const __glClipBox &box = gc->clipBox;
    const __glDepthBuffer &dfb = gc->depthBuffer;
    GLuint *const depth = static_cast<GLuint *>(dfb.header.base);
    const ptrdiff_t depthWidth = dfb.header.outerWidth;
    const ptrdiff_t depthBias = -ptrdiff_t(gc->yOffset) * depthWidth - gc->xOffset;
    char *const colourRows = rows.data + ptrdiff_t(rows.top) * rows.bytesPerLine;
    const ptrdiff_t bytesPerLine = rows.bytesPerLine, xBias = -ptrdiff_t(rows.left);
    GLubyte *const alphaRows = rows.alpha ? rows.alpha + ptrdiff_t(rows.top) * rows.alphaStride - rows.left : nullptr;
    const ptrdiff_t alphaStride = rows.alphaStride;
    // The colour changes along the line only when one of its values does.
    bool colourSteps = false;
    for (int i = 0; i < lv.nActive; i++) {
        colourSteps = colourSteps || lv.active[i] <= LineValues::kA;
    }
    const auto pack = [](const double *val) {
        return (__glChannel255(GLfloat(val[LineValues::kA])) << 24) |
               (__glChannel255(GLfloat(val[LineValues::kR])) << 16) |
               (__glChannel255(GLfloat(val[LineValues::kG])) << 8) | __glChannel255(GLfloat(val[LineValues::kB]));
    };
    // Each pixel's place in the colour rows (bytes), the alpha rows and the
    // depth buffer (words) from its major and minor coordinates.  The walk
    // keeps the major coordinate in the clip box; the minor one is tested.
    const bool yMajor = run.yMajor;
    char *const colourBase = colourRows + 4 * xBias;
    const ptrdiff_t cx = 4, cy = -bytesPerLine, ax = 1, ay = -alphaStride, dx = 1, dy = depthWidth;
    const ptrdiff_t cMajor = yMajor ? cy : cx, cMinor = yMajor ? cx : cy;
    const ptrdiff_t aMajor = yMajor ? ay : ax, aMinor = yMajor ? ax : ay;
    const ptrdiff_t dMajor = yMajor ? dy : dx, dMinor = yMajor ? dx : dy;
    const int64_t minorLo = yMajor ? box.x0 : box.y0, minorSpan = (yMajor ? box.x1 : box.y1) - minorLo;
    const int64_t majorInc = run.increasing ? 1 : -1;
    const bool emitted = run.kFirst <= run.kLast && run.pLo < run.pHi;
    bool stored = false;
    // The pixels of the parallel lines; when the colour does not change
    // along the line, at most the depth does: it is stepped alone, by the
    // same addition the values' step makes.
    const auto walk = [&](auto colourChanges) {
        constexpr bool kColourSteps = decltype(colourChanges)::value;
        const bool zSteps = lv.nActive > 0;
        const double dz = lv.d[LineValues::kZ];
        double val[LineValues::kCount];
        for (int64_t k = run.kFirst; k <= run.kLast; k++) {
            lv.at(double(run.pLo), val);
            GLuint packed = pack(val);
            double z = val[LineValues::kZ];
            int64_t major = run.first + (run.increasing ? run.pLo : -run.pLo);
            int64_t minorFixed = run.minor0 + run.minorStep * run.pLo;
            for (int64_t i = run.pLo; i < run.pHi; i++) {
                const int64_t minor = (minorFixed >> 16) + k;
                if (uint64_t(minor - minorLo) < uint64_t(minorSpan)) {
                    bool pass = true;
                    if constexpr (T != DirectTest::kNone) {
                        GLuint *e = depth + (depthBias + major * dMajor + minor * dMinor);
                        const GLuint fz = fragmentDepth(kColourSteps ? val[LineValues::kZ] : z);
                        pass = __glDepthPasses<kFunc>(fz, *e);
                        if (Write && pass) {
                            *e = fz;
                        }
                    }
                    if (pass) {
                        if constexpr (kColourSteps) {
                            packed = pack(val);
                        }
                        *reinterpret_cast<uint32_t *>(colourBase + (major * cMajor + minor * cMinor)) =
                            packed & 0xFFFFFFu;
                        if (alphaRows) {
                            alphaRows[major * aMajor + minor * aMinor] = GLubyte(packed >> 24);
                        }
                        stored = true;
                    }
                }
                if constexpr (kColourSteps) {
                    lv.step(val);
                } else if (zSteps) {
                    z += dz;
                }
                major += majorInc;
                minorFixed += run.minorStep;
            }
        }
    };
    if (colourSteps) {
        walk(std::true_type{});
    } else {
        walk(std::false_type{});
    }
    // The colour store marks the buffer drawn into for every fragment it is
    // handed: without tests that is every fragment, else those that pass.
    if (T == DirectTest::kNone ? emitted : stored) {
        *rows.dirty = 1;
    }
}

// Stores the line through storeLine where the state lets it: RGBA without
// stipple, texture or fog, the fragment store either the colour buffer's own
// (no test) or the one with the depth test alone on a 32-bit depth buffer
// with a common function, and the colour buffer granting its rows over the
// whole clip box (no blending, every colour bit written).  False where it
// does not, nothing stored.
bool storeLineDirect(__glRenderContext *gc, const LineValues &lv, const LineRun &run)
{
    __glColorBuffer *cfb = gc->drawBuffer;
    if (lv.ci || lv.fog || lv.texture || gc->state.enables.lineStipple || !cfb->directRows) {
        return false;
    }
    DirectTest test = DirectTest::kNone;
    const bool write = gc->state.depth.writeEnable;
    switch (trifill::directFragmentTest(gc)) {
    case GL_NONE: break;
    case GL_ALWAYS: test = DirectTest::kAlways; break;
    case GL_LESS: test = DirectTest::kLess; break;
    case GL_LEQUAL: test = DirectTest::kLequal; break;
    default: return false;
    }
    __glDirectRows rows;
    if (!trifill::clipBoxRows(gc, cfb, &rows)) {
        return false;
    }
    switch (test) {
    case DirectTest::kNone: storeLine<DirectTest::kNone, false>(gc, lv, run, rows); break;
    case DirectTest::kAlways:
        (write ? storeLine<DirectTest::kAlways, true> : storeLine<DirectTest::kAlways, false>)(gc, lv, run, rows);
        break;
    case DirectTest::kLess:
        (write ? storeLine<DirectTest::kLess, true> : storeLine<DirectTest::kLess, false>)(gc, lv, run, rows);
        break;
    case DirectTest::kLequal:
        (write ? storeLine<DirectTest::kLequal, true> : storeLine<DirectTest::kLequal, false>)(gc, lv, run, rows);
        break;
    }
    return true;
}

// Window coordinates beyond this are not drawn (the clipper keeps lines
// within the viewport, whose size is limited far below it).
constexpr double kMaxCoordinate = 1 << 24;

inline bool drawable(const __glVertexRecord *v)
{
    const __glCoord &w = v->windowCoord;
    return std::fabs(w.x) < kMaxCoordinate && std::fabs(w.y) < kMaxCoordinate;
}

// Advances the line-stipple counters by n pixels.
void advanceStipple(__glRenderContext *gc, int64_t n)
{
    const int64_t factor = gc->state.line.stippleFactor > 0 ? gc->state.line.stippleFactor : 1;
    const int64_t total = int64_t(gc->stippleBit) * factor + gc->stippleRepeat + n;
    gc->stippleBit = GLint((total / factor) % 16);
    gc->stippleRepeat = GLint(total % factor);
}

} // namespace

extern "C" {

// ---------------------------------------------------------------------------
// Commands.

void __glim_LineWidth(GLfloat width)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    // NaN is refused like widths of 0 or less.
    if (!(width > 0.0f)) {
        __glSetError(gc, GL_INVALID_VALUE);
        return;
    }
    __glLineState &ls = gc->state.line;
    ls.requestedWidth = width;
    const double rounded = double(width) + 0.5;
    ls.aliasedWidth = width < 1.0f ? 1 : rounded >= 2147483647.0 ? 2147483647 : GLint(rounded);
    if (width <= 0.875f) {
        ls.smoothWidth = 0.875f;
    } else if (width >= 10.0f) {
        ls.smoothWidth = 10.0f;
    } else {
        ls.smoothWidth = GLfloat(GLint((width - 0.875f) / 0.125f + 0.5f)) * 0.125f + 0.875f;
    }
    __glTrace("glLineWidth(%f);\n", double(width));
    __GL_MARK_DIRTY(gc, __GL_DIRTY_SMOOTH, __GL_DIRTY_LINE_WIDTH_SMOOTH_HINT);
    if (gc->procs.pickLineProcs) {
        gc->procs.pickLineProcs(gc);
    }
}

void __glim_LineStipple(GLint factor, GLushort pattern)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    __glLineState &ls = gc->state.line;
    ls.stipple = pattern;
    ls.stippleFactor = factor < 1 ? 1 : factor > 255 ? 255 : factor;
    if (pattern) {
        __glTrace("glLineStipple(%d);\n", int(pattern));
    } else {
        __glTrace("glLineStipple(?);\n");
    }
    __GL_MARK_DIRTY(gc, __GL_DIRTY_POLYGON, __GL_DIRTY_LINE_STIPPLE);
    if (gc->procs.pickLineProcs) {
        gc->procs.pickLineProcs(gc);
    }
}

// ---------------------------------------------------------------------------
// Aliased lines.

void __glRenderAliasLine(__glRenderContext *gc, __glVertexRecord *vs, __glVertexRecord *ve)
{
    if (!drawable(vs) || !drawable(ve) || !gc->procs.storeFragment || !gc->drawBuffer) {
        return;
    }
    const __glLineWalk lw = __glLineSetUp(vs->windowCoord.x, vs->windowCoord.y, ve->windowCoord.x, ve->windowCoord.y,
                                          gc->state.line.aliasedWidth);
    const bool yMajor = lw.yMajor, increasing = lw.increasing;
    const int64_t first = lw.first, count = lw.count, dM = lw.dM;
    if (count == 0) {
        return;
    }
    const bool stipple = gc->state.enables.lineStipple;
    const GLushort pattern = gc->state.line.stipple;
    const GLint factor = gc->state.line.stippleFactor > 0 ? gc->state.line.stippleFactor : 1;
    const GLint startBit = gc->stippleBit, startRepeat = gc->stippleRepeat;

    const int64_t width = gc->state.line.aliasedWidth;
    const int64_t minor0 = lw.minor0, minorStep = lw.minorStep;

    // Only the parallel lines that can reach the clip box are walked: the
    // minor range of the base line, shifted by k, must meet the box.
    const __glClipBox &box = gc->clipBox;
    const int64_t lo = yMajor ? box.x0 : box.y0, hi = yMajor ? box.x1 : box.y1;
    const int64_t mLo = yMajor ? box.y0 : box.x0, mHi = yMajor ? box.y1 : box.x1;
    const int64_t nA = minor0 >> 16, nB = (minor0 + minorStep * (count - 1)) >> 16;
    const int64_t baseLo = std::min(nA, nB), baseHi = std::max(nA, nB);
    const int64_t kFirst = std::max<int64_t>(0, lo - baseHi);
    const int64_t kLast = std::min<int64_t>(width - 1, hi - 1 - baseLo);
    // Pixels along the major axis outside the clip box are skipped, but the
    // values and the stipple still step over them.
    const int64_t pLo = increasing ? std::max<int64_t>(0, mLo - first) : std::max<int64_t>(0, first - (mHi - 1));
    const int64_t pHi = increasing ? std::min<int64_t>(count, mHi - first) : std::min<int64_t>(count, first - mLo + 1);

    LineValues lv(gc, vs, ve, double(std::llabs(dM)) / 65536.0);
    // Without stipple the counters are left as they are (below).
    if (storeLineDirect(gc, lv, LineRun{yMajor, increasing, first, minor0, minorStep, kFirst, kLast, pLo, pHi})) {
        return;
    }
    double val[LineValues::kCount];
    for (int64_t k = kFirst; k <= kLast; k++) {
        gc->stippleBit = startBit;
        gc->stippleRepeat = startRepeat;
        if (stipple && pLo > 0) {
            advanceStipple(gc, pLo);
        }
        lv.at(double(pLo), val);
        int64_t major = first + (increasing ? pLo : -pLo);
        int64_t minorFixed = minor0 + minorStep * pLo;
        const int64_t majorInc = increasing ? 1 : -1;
        for (int64_t i = pLo; i < pHi; i++) {
            bool draw = true;
            if (stipple) {
                draw = (pattern >> gc->stippleBit) & 1;
                if (++gc->stippleRepeat >= factor) {
                    gc->stippleBit = (gc->stippleBit + 1) & 15;
                    gc->stippleRepeat = 0;
                }
            }
            if (draw) {
                const int64_t minor = (minorFixed >> 16) + k;
                emit(gc, lv, val, GLint(yMajor ? minor : major), GLint(yMajor ? major : minor), 1.0f, false);
            }
            lv.step(val);
            major += majorInc;
            minorFixed += minorStep;
        }
    }
    // The counters end where a whole line leaves them, so a strip continues
    // its pattern.
    gc->stippleBit = startBit;
    gc->stippleRepeat = startRepeat;
    if (stipple) {
        advanceStipple(gc, count);
    }
}

// ---------------------------------------------------------------------------
// Anti-aliased lines.

void __glRenderAntiAliasLine(__glRenderContext *gc, __glVertexRecord *vs, __glVertexRecord *ve)
{
    if (!drawable(vs) || !drawable(ve) || !gc->procs.storeFragment || !gc->drawBuffer) {
        return;
    }
    const double x0 = vs->windowCoord.x, y0 = vs->windowCoord.y;
    const double dx = double(ve->windowCoord.x) - x0, dy = double(ve->windowCoord.y) - y0;
    const double L = std::sqrt(dx * dx + dy * dy);
    if (!(L > 0.0)) {
        return;
    }
    const double ux = dx / L, uy = dy / L;
    const double h = gc->state.line.smoothWidth * 0.5;
    const bool yMajor = std::fabs(dx) < std::fabs(dy);
    const double majorLength = yMajor ? std::fabs(dy) : std::fabs(dx);
    const bool stipple = gc->state.enables.lineStipple;
    const GLushort pattern = gc->state.line.stipple;
    const int64_t factor = gc->state.line.stippleFactor > 0 ? gc->state.line.stippleFactor : 1;
    const int64_t stippleStart = int64_t(gc->stippleBit) * factor + gc->stippleRepeat;

    // Every pixel a sample of the rectangle can fall in, inside the clip box.
    const double ex = std::fabs(uy) * h, ey = std::fabs(ux) * h;
    const __glClipBox &box = gc->clipBox;
    const int64_t px0 = std::max<int64_t>(box.x0, int64_t(std::floor(std::min(x0, x0 + dx) - ex)));
    const int64_t px1 = std::min<int64_t>(box.x1 - 1, int64_t(std::floor(std::max(x0, x0 + dx) + ex)));
    const int64_t py0 = std::max<int64_t>(box.y0, int64_t(std::floor(std::min(y0, y0 + dy) - ey)));
    const int64_t py1 = std::min<int64_t>(box.y1 - 1, int64_t(std::floor(std::max(y0, y0 + dy) + ey)));

    LineValues lv(gc, vs, ve, majorLength);
    double val[LineValues::kCount];
    for (int64_t y = py0; y <= py1; y++) {
        for (int64_t x = px0; x <= px1; x++) {
            int n = 0;
            for (int j = 0; j < 8; j++) {
                const double sy = double(y) + (j + 0.5) / 8.0 - y0;
                for (int i = 0; i < 8; i++) {
                    const double sx = double(x) + (i + 0.5) / 8.0 - x0;
                    const double a = sx * ux + sy * uy;
                    const double dist = sx * -uy + sy * ux;
                    if (!(a >= 0.0 && a < L && std::fabs(dist) < h)) {
                        continue;
                    }
                    if (stipple && !((pattern >> (((stippleStart + int64_t(a)) / factor) % 16)) & 1)) {
                        continue;
                    }
                    n++;
                }
            }
            if (n == 0) {
                continue;
            }
            // Values at the pixel centre's position along the major axis.
            const double along = (double(x) + 0.5 - x0) * ux + (double(y) + 0.5 - y0) * uy;
            const double steps = std::fmin(std::fmax(along, 0.0), L) * (majorLength / L);
            lv.at(steps, val);
            emit(gc, lv, val, GLint(x), GLint(y), GLfloat(n) / 64.0f, true);
        }
    }
    if (stipple) {
        advanceStipple(gc, int64_t(L));
    }
}

} // extern "C"

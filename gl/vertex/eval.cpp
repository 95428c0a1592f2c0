// Evaluators: glMap1/glMap2 Bezier maps of the nine targets, the grids,
// glEvalCoord, glEvalPoint and glEvalMesh, with automatic normals.  The
// evaluated values go into the vertex pipeline as the current values and
// vertices would; the current values are restored afterwards.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>

#include "glcontext.h"

namespace {

// Stores polynomial maps and turns parameter values into current attributes and vertices. The map
// calls check their arguments and pack the control points as floats into buffers in gc->eval,
// indexed, like the enable flags, by the target's distance from the first target, which is the
// order of the constants below. An evaluation scales the parameter to the map's domain, weights
// the points with Bernstein coefficients, gathers the results in an Evaluated and applies it, the
// vertex last. Single coordinates and points go through gc->procs, while meshes step over the
// stored grid and call the evaluators directly. The initial maps and grids must be in place before
// the first evaluation.
enum { kColor4, kIndex, kNormal, kTex1, kTex2, kTex3, kTex4, kVertex3, kVertex4 };

// One starting control point: k is the number of floats in use, and the rest of v is padding that
// is not copied.
struct DefaultMap {
    GLint k;
    GLfloat v[4];
};
// In the order of the targets. With a single control point each map is constant, so the initial
// colour map gives white and the initial normal map (0, 0, 1) at every parameter.
const DefaultMap defaultMaps[9] = {
    {4, {1, 1, 1, 1}}, {1, {1, 0, 0, 0}}, {3, {0, 0, 1, 0}}, {1, {0, 0, 0, 0}}, {2, {0, 0, 0, 0}},
    {3, {0, 0, 0, 0}}, {4, {0, 0, 0, 1}}, {3, {0, 0, 0, 0}}, {4, {0, 0, 0, 1}},
};

// Bernstein coefficients of degree n - 1 at t; with `deriv` also their
// derivative coefficients (without the degree factor).
void basis(int n, GLfloat t, GLfloat *B, GLfloat *D)
{
    // A single point has weight 1 and no slope. It is handled apart because the general build
    // writes at least two weights.
    if (n == 1) {
        B[0] = 1.0f;
        if (D) {
            D[0] = 0.0f;
        }
        return;
    }
    const double s = 1.0 - double(t);
    // Raises the degree one step at a time from the weights (1 - t, t), in place. Each new weight
    // is s * old[j] + t * old[j - 1], and temp carries the second product over before old[j - 1]
    // is lost. At t = 0.5, (0.5, 0.5) becomes (0.25, 0.5, 0.25). The order must be at least 2.
    auto build = [&](int order, GLfloat *out) {
        out[0] = GLfloat(s);
        out[1] = t;
        for (int d = 2; d < order; d++) {
            double temp = double(out[0]) * t;
            out[0] = GLfloat(double(out[0]) * s);
            for (int j = 1; j < d; j++) {
                const double old = out[j];
                out[j] = GLfloat(temp + s * old);
                temp = old * t;
            }
            out[d] = GLfloat(temp);
        }
    };
    // The slopes are differences of neighbouring weights one degree lower. For n = 3 at t = 0.5
    // the lower weights are (0.5, 0.5), giving (-0.5, 0, 0.5). The missing factor n - 1 is
    // positive and scales a whole derivative vector, so it does not turn the normal.
    if (D) {
        GLfloat L[__GL_MAX_EVAL_ORDER];
        // One degree below linear is the constant weight 1, which build cannot make; the slopes
        // are then (-1, 1).
        if (n == 2) {
            L[0] = 1.0f;
        } else {
            build(n - 1, L);
        }
        D[0] = -L[0];
        for (int j = 1; j < n - 1; j++) {
            D[j] = L[j - 1] - L[j];
        }
        D[n - 1] = L[n - 2];
    }
    build(n, B);
}

// The last basis computed in each of three places (the u and v bases of
// two-dimensional maps, the basis of one-dimensional ones), per thread: a
// mesh evaluates a strip's points at one u in turn, and several maps of
// one order at the same point.  A memo gives the very values basis() would.
struct BasisMemo {
    // Order 0 marks an empty memo. Evaluation refuses orders below 1, so the first lookup always
    // misses.
    int n = 0;
    GLfloat t = 0.0f;
    bool deriv = false;
    GLfloat B[__GL_MAX_EVAL_ORDER], D[__GL_MAX_EVAL_ORDER];
};
// One entry per thread and slot, so threads neither share nor lock it. The key holds no map or
// context, since the weights depend on order and parameter alone.
thread_local BasisMemo basisMemo[3];

void cachedBasis(int slot, int n, GLfloat t, GLfloat *B, GLfloat *D)
{
    BasisMemo &m = basisMemo[slot];
    const bool deriv = D != nullptr;
    // The parameter is compared by its bits: 0.0 and -0.0 count as different and a NaN matches
    // itself. An entry with slopes also serves a request without them, but not the other way
    // round.
    if (m.n != n || std::memcmp(&m.t, &t, sizeof t) != 0 || (deriv && !m.deriv)) {
        basis(n, t, m.B, deriv ? m.D : nullptr);
        m.n = n;
        m.t = t;
        // Set to what was just computed, since slopes from an earlier parameter may still lie in D
        // and must not be taken for current ones.
        m.deriv = deriv;
    }
    std::memcpy(B, m.B, sizeof(GLfloat) * size_t(n));
    if (deriv) {
        std::memcpy(D, m.D, sizeof(GLfloat) * size_t(n));
    }
}

// One-dimensional map value (k floats) at u; false when the domain is empty
// or the map has no points.
bool eval1(const __glEval1Map &m, const GLfloat *pts, GLfloat u, GLfloat *out)
{
    // An empty domain would divide by zero below. The pointer is null when the initial allocation
    // failed or after the evaluator state was freed.
    if (m.u1 == m.u2 || !pts || m.order < 1) {
        return false;
    }
    // Scales the domain to 0..1: for a domain of 2 to 6, u = 3 gives 0.25. There is no clamping,
    // so a parameter outside the domain extends the curve.
    const GLfloat t = (u - m.u1) / (m.u2 - m.u1);
    GLfloat B[__GL_MAX_EVAL_ORDER];
    // Slot 2 belongs to one-dimensional maps. Sharing a slot with the surface maps would still
    // give right values but evict their entries.
    cachedBasis(2, m.order, t, B, nullptr);
    for (int c = 0; c < m.k; c++) {
        double sum = 0.0;
        for (int i = 0; i < m.order; i++) {
            // Points lie packed, k floats each, so component c of point i is at i * k + c. The sum
            // stays in double and is rounded once.
            sum += double(B[i]) * pts[i * m.k + c];
        }
        out[c] = GLfloat(sum);
    }
    return true;
}

// Two-dimensional value, with the partial derivatives when du and dv are given.
bool eval2(const __glEval2Map &m, const GLfloat *pts, GLfloat u, GLfloat v, GLfloat *out, GLfloat *du, GLfloat *dv)
{
    if (m.u1 == m.u2 || m.v1 == m.v2 || !pts || m.majorOrder < 1 || m.minorOrder < 1) {
        return false;
    }
    const GLfloat s = (u - m.u1) / (m.u2 - m.u1);
    const GLfloat t = (v - m.v1) / (m.v2 - m.v1);
    GLfloat Bu[__GL_MAX_EVAL_ORDER], Bv[__GL_MAX_EVAL_ORDER], Du[__GL_MAX_EVAL_ORDER], Dv[__GL_MAX_EVAL_ORDER];
    // du alone decides, so a caller that passes du must pass dv as well.
    const bool deriv = du != nullptr;
    // The two directions have separate slots. While a strip keeps the same u, or several maps of
    // one order are evaluated at one point, the weights are simply copied.
    cachedBasis(0, m.majorOrder, s, Bu, deriv ? Du : nullptr);
    cachedBasis(1, m.minorOrder, t, Bv, deriv ? Dv : nullptr);
    for (int c = 0; c < m.k; c++) {
        double p = 0.0, pu = 0.0, pv = 0.0;
        for (int i = 0; i < m.majorOrder; i++) {
            // G is row i summed along v and H the same row with the v slopes. Weighting G by Bu
            // gives the point, G by Du the u derivative and H by Bu the v derivative, so one pass
            // over the points yields all three.
            double G = 0.0, H = 0.0;
            for (int j = 0; j < m.minorOrder; j++) {
                // u is the major direction. With 4 points along v and k = 3, point (1, 2) starts
                // at (1 * 4 + 2) * 3 = 18.
                const double x = pts[(i * m.minorOrder + j) * m.k + c];
                G += double(Bv[j]) * x;
                if (deriv) {
                    H += double(Dv[j]) * x;
                }
            }
            p += double(Bu[i]) * G;
            if (deriv) {
                pu += double(Du[i]) * G;
                pv += double(Bu[i]) * H;
            }
        }
        out[c] = GLfloat(p);
        if (deriv) {
            du[c] = GLfloat(pu);
            dv[c] = GLfloat(pv);
        }
    }
    return true;
}

// The current values that apply can overwrite. An attribute added to Evaluated has to be added
// here too, or evaluation would leave it changed.
struct Saved {
    __glColor color;
    __glCoord normal;
    __glTexCoord texture;
};

inline Saved save(const __glRenderContext *gc)
{
    const __glCurrentState &c = gc->state.current;
    return Saved{c.currentColor, c.currentNormal, c.currentTexture};
}

inline void restore(__glRenderContext *gc, const Saved &s)
{
    __glCurrentState &c = gc->state.current;
    c.currentColor = s.color;
    c.currentNormal = s.normal;
    c.currentTexture = s.texture;
}

// What evaluating the maps at one point sets, in the order it is set: the
// current normal, colour (or index: red only) and texture coordinates, then
// the vertex (k coordinates; k 0 for none).
struct Evaluated {
    bool haveNormal = false, haveColor = false, haveIndex = false, haveTexture = false;
    // This and the fields below are read only when their flag is set, or for p when k is not 0, so
    // an evaluation that finds no map leaves them unset.
    __glCoord normal;
    __glColor color;
    GLfloat index;
    __glTexCoord texture;
    GLint k = 0;
    GLfloat p[4];
};

// Puts the vertex in the next slot of the vertex buffer. The clip position is written before the
// clip-code proc is called, which also receives the untransformed coordinates. The caller's p must
// hold k floats; anything other than 4 is taken as 3.
void issueVertex(__glRenderContext *gc, const GLfloat *p, int k)
{
    __GL_MARK_DIRTY(gc, __GL_DIRTY_CURRENT, __GL_DIRTY_VERTEX);
    __glVertexRecord *vx = gc->vertex.vbufNext;
    const __glMatrix &mvp = gc->transform.modelviewTop->mvp;
    if (k == 4) {
        mvp.xf4(&vx->clipCoord, p, &mvp);
        gc->procs.setClipCodes4(gc, vx, p);
    } else {
        mvp.xf3(&vx->clipCoord, p, &mvp);
        gc->procs.setClipCodes3(gc, vx, p);
    }
}

void apply(__glRenderContext *gc, const Evaluated &e)
{
    __glCurrentState &cur = gc->state.current;
    // The attributes are stored before the vertex is issued, since the vertex takes up the current
    // values. Issuing it first would give it those of the point before.
    if (e.haveNormal) {
        cur.currentNormal = e.normal;
    }
    // A colour index lives in the red channel; green, blue and alpha keep their values.
    if (e.haveIndex) {
        cur.currentColor.r = e.index;
    }
    if (e.haveColor) {
        cur.currentColor = e.color;
    }
    if (e.haveTexture) {
        cur.currentTexture = e.texture;
    }
    // With no vertex map enabled the call changes current values only and draws nothing.
    if (e.k) {
        issueVertex(gc, e.p, e.k);
    }
}

// The evaluated colour (RGBA) or index as the current colour takes it.
void setColor(const __glRenderContext *gc, const GLfloat *v, bool index, Evaluated *e)
{
    if (index) {
        e->haveIndex = true;
        e->index = v[0];
        return;
    }
    const __glColorBuffer &cb = gc->front;
    const GLfloat scale[4] = {cb.redScale, cb.greenScale, cb.blueScale, cb.alphaScale};
    GLfloat out[4];
    for (int i = 0; i < 4; i++) {
        // Under lighting the colour is scaled but not clamped. Otherwise it is held between 0 and
        // the full scale: with a scale of 255, a value of 1.5 gives 382.5 when lit and 255 when
        // not.
        if (gc->state.enables.lighting) {
            out[i] = v[i] * scale[i];
        } else {
            out[i] = v[i] <= 0.0f ? 0.0f : v[i] >= 1.0f ? scale[i] : v[i] * scale[i];
        }
    }
    e->haveColor = true;
    e->color = __glColor{out[0], out[1], out[2], out[3]};
}

void setTexture(const GLfloat *v, int k, Evaluated *e)
{
    e->haveTexture = true;
    // Coordinates the map does not give take the usual defaults 0, 0 and 1, so a two-component map
    // yields (s, t, 0, 1).
    e->texture = __glTexCoord{v[0], k > 1 ? v[1] : 0.0f, k > 2 ? v[2] : 0.0f, k > 3 ? v[3] : 1.0f};
}

void setVertex(const GLfloat *p, int k, Evaluated *e)
{
    e->k = k;
    std::memcpy(e->p, p, sizeof(GLfloat) * size_t(k));
}

// Colour and texture coordinates of the enabled maps of one kind.
template <typename Eval>
void colorAndTexture(const __glRenderContext *gc, const GLboolean *enabled, Eval eval, Evaluated *e)
{
    GLfloat v[4];
    // The colour mode decides which map is looked at: in colour-index mode an enabled RGBA map is
    // ignored, and in RGBA mode an enabled index map is.
    if (gc->modes.colorIndexMode) {
        if (enabled[kIndex] && eval(kIndex, v)) {
            setColor(gc, v, true, e);
        }
    } else if (enabled[kColor4] && eval(kColor4, v)) {
        setColor(gc, v, false, e);
    }
    // Only the enabled texture map with the most components counts. The loop stops there even if
    // its evaluation fails, so a smaller map never steps in for it.
    for (int t : {kTex4, kTex3, kTex2, kTex1}) {
        if (enabled[t]) {
            if (eval(t, v)) {
                setTexture(v, t - kTex1 + 1, e);
            }
            break;
        }
    }
}

void evalCoord1(__glRenderContext *gc, GLfloat u)
{
    const __glEvaluatorState &ev = gc->eval;
    const GLboolean *en = gc->state.enables.map1;
    // Ties the map index to this parameter, so colorAndTexture can serve curves and surfaces
    // alike.
    auto eval = [&](int i, GLfloat *out) { return eval1(ev.eval1[i], ev.eval1Data[i], u, out); };
    Evaluated e;
    colorAndTexture(gc, en, eval, &e);
    GLfloat v[4];
    if (en[kNormal] && eval(kNormal, v)) {
        e.haveNormal = true;
        e.normal = __glCoord{v[0], v[1], v[2], 1.0f};
    }
    // The four-component vertex map wins when both are enabled, and a failure there does not fall
    // back to the three-component one.
    if (en[kVertex4]) {
        if (eval(kVertex4, v)) {
            setVertex(v, 4, &e);
        }
    } else if (en[kVertex3] && eval(kVertex3, v)) {
        setVertex(v, 3, &e);
    }
    apply(gc, e);
}

// The two-dimensional maps at (u, v), without changing anything.
Evaluated evaluate2(const __glRenderContext *gc, GLfloat u, GLfloat v)
{
    // The result depends only on the maps, the enables, the colour scales and (u, v), not on the
    // current values. That lets a mesh keep it and apply it again later.
    const __glEvaluatorState &ev = gc->eval;
    const GLboolean *en = gc->state.enables.map2;
    auto eval = [&](int i, GLfloat *out) { return eval2(ev.eval2[i], ev.eval2Data[i], u, v, out, nullptr, nullptr); };
    // Four components take precedence over three; -1 means no vertex map is enabled, and then no
    // vertex is produced.
    const int vmap = en[kVertex4] ? kVertex4 : en[kVertex3] ? kVertex3 : -1;
    Evaluated e;
    GLfloat p[4] = {0, 0, 0, 1};
    bool havePoint = false;
    // Automatic normals replace the normal map altogether: with them on, an enabled normal map is
    // not evaluated, and without a vertex map no normal is set.
    if (!gc->state.enables.autoNormal) {
        GLfloat n[4];
        if (en[kNormal] && eval(kNormal, n)) {
            e.haveNormal = true;
            e.normal = __glCoord{n[0], n[1], n[2], 1.0f};
        }
        havePoint = vmap >= 0 && eval(vmap, p);
    } else if (vmap >= 0) {
        GLfloat du[4] = {0, 0, 0, 0}, dv[4] = {0, 0, 0, 0};
        havePoint = eval2(ev.eval2[vmap], ev.eval2Data[vmap], u, v, p, du, dv);
        if (havePoint) {
            // The derivative of x / w is (x' * w - x * w') / (w * w). The divisor is left out,
            // since a positive factor does not change the direction. With x = 2, w = 2, x' = 1 and
            // w' = 0.5 the result is 1 * 2 - 2 * 0.5 = 1. Only components 0 to 2 are rewritten, so
            // w and w' stay intact through the loop.
            if (vmap == kVertex4) {
                for (int c = 0; c < 3; c++) {
                    du[c] = du[c] * p[3] - p[c] * du[3];
                    dv[c] = dv[c] * p[3] - p[c] * dv[3];
                }
            }
            // The cross product du x dv: tangents (1, 0, 0) and (0, 1, 0) give (0, 0, 1). Swapping
            // the two would turn every automatic normal round.
            const GLfloat n[3] = {GLfloat(double(du[1]) * dv[2] - double(du[2]) * dv[1]),
                                  GLfloat(double(du[2]) * dv[0] - double(du[0]) * dv[2]),
                                  GLfloat(double(du[0]) * dv[1] - double(du[1]) * dv[0])};
            GLfloat unit[3];
            __glNormalize(n, unit);
            e.haveNormal = true;
            e.normal = __glCoord{unit[0], unit[1], unit[2], 1.0f};
        }
    }
    colorAndTexture(gc, en, eval, &e);
    // The vertex is recorded from the point already computed, so the map is not evaluated a second
    // time for the normal.
    if (havePoint) {
        setVertex(p, vmap == kVertex4 ? 4 : 3, &e);
    }
    return e;
}

void evalCoord2(__glRenderContext *gc, GLfloat u, GLfloat v)
{
    apply(gc, evaluate2(gc, u, v));
}

// Grid parameter i of n over [a, b]: the end index gives b exactly.
inline GLfloat gridAt(GLint i, GLint n, GLfloat a, GLfloat b)
{
    // Adding up rounded steps could miss b by a little, and neighbouring patches that meet at the
    // edge would then show a crack.
    if (i == n) {
        return b;
    }
    // The step is rounded to single before it is multiplied. Four steps over 0 to 1 put index 3 at
    // 0.75. Indices below 0 or above n carry on beyond the range in the same steps.
    const GLfloat d = GLfloat((double(b) - double(a)) / double(n));
    return GLfloat(double(a) + double(i) * double(d));
}

template <typename T>
void map1(GLenum target, T u1, T u2, GLint stride, GLint order, const T *points)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    // The range test is needed because __glEvalComputeK accepts two-dimensional targets too, and
    // one of those would index past the one-dimensional arrays.
    const GLint k = target >= GL_MAP1_COLOR_4 && target <= GL_MAP1_VERTEX_4 ? __glEvalComputeK(target) : -1;
    if (k < 0) {
        __glSetError(gc, GL_INVALID_ENUM);
        return;
    }
    // The stride counts values of T, not bytes. Below k, neighbouring control points would
    // overlap.
    if (stride < k) {
        __glSetError(gc, GL_INVALID_VALUE);
        return;
    }
    // Order and domain are checked there, after the limits have been narrowed to float: two
    // doubles that round to the same float count as an empty domain. On null the error, if any,
    // has been dealt with and the old map is intact.
    __glEval1Map *m = __glSetUpMap1(gc, target, order, GLfloat(u1), GLfloat(u2));
    if (!m) {
        return;
    }
    GLfloat *dst = gc->eval.eval1Data[target - GL_MAP1_COLOR_4];
    // Only the float and double forms are instantiated, so the size of T tells them apart at
    // compile time and the other call is never compiled.
    if constexpr (sizeof(T) == sizeof(GLdouble)) {
        __glFillMap1d(k, order, stride, points, dst);
    } else {
        __glFillMap1f(k, order, stride, points, dst);
    }
    __glTrace("FLGSET_MAP_DEF1;\n");
    __GL_MARK_DIRTY(gc, __GL_DIRTY_MAP1, __GL_DIRTY_MAP_DEF);
}

template <typename T>
void map2(GLenum target, T u1, T u2, GLint ustride, GLint uorder, T v1, T v2, GLint vstride, GLint vorder,
          const T *points)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    // As for curves, the test keeps one-dimensional targets away from the two-dimensional arrays.
    const GLint k = target >= GL_MAP2_COLOR_4 && target <= GL_MAP2_VERTEX_4 ? __glEvalComputeK(target) : -1;
    if (k < 0) {
        __glSetError(gc, GL_INVALID_ENUM);
        return;
    }
    // Each stride must cover one whole point. Either may be the larger, so the caller's array can
    // be laid out with u or v running fastest.
    if (ustride < k || vstride < k) {
        __glSetError(gc, GL_INVALID_VALUE);
        return;
    }
    __glEval2Map *m = __glSetUpMap2(gc, target, uorder, vorder, GLfloat(u1), GLfloat(u2), GLfloat(v1), GLfloat(v2));
    if (!m) {
        return;
    }
    GLfloat *dst = gc->eval.eval2Data[target - GL_MAP2_COLOR_4];
    if constexpr (sizeof(T) == sizeof(GLdouble)) {
        __glFillMap2d(k, uorder, vorder, ustride, vstride, points, dst);
    } else {
        __glFillMap2f(k, uorder, vorder, ustride, vstride, points, dst);
    }
    __glTrace("FLGSET_MAP_DEF2;\n");
    __GL_MARK_DIRTY(gc, __GL_DIRTY_MAP2, __GL_DIRTY_MAP_DEF);
}

// Draws grid points i1 to i2 as one primitive and then puts the current values back. If i1 is
// above i2, the primitive is begun and ended without any vertices.
void mesh1(__glRenderContext *gc, GLenum mode, GLint i1, GLint i2)
{
    const __glEvaluatorGrid1 &g = gc->state.evaluator.grid1;
    if (g.n == 0) {
        return;
    }
    const Saved s = save(gc);
    __glim_Begin(mode);
    // The counter is 64 bits wide so that the loop ends even when i2 is the largest GLint; a
    // 32-bit counter could not pass it.
    for (int64_t i = i1; i <= int64_t(i2); i++) {
        evalCoord1(gc, gridAt(GLint(i), g.n, g.start, g.finish));
    }
    __glim_End();
    restore(gc, s);
}

// Runs a two-dimensional mesh over a non-empty grid, keeping the current
// values.
template <typename F>
void mesh2(__glRenderContext *gc, F draw)
{
    // A grid without steps draws nothing and would make gridAt divide by zero. The saved values
    // frame the whole mesh, not each point, so attributes carry over from point to point while it
    // is drawn.
    const __glEvaluatorGrid2 &g = gc->state.evaluator.grid2;
    if (g.n == 0 || g.m == 0) {
        return;
    }
    const Saved s = save(gc);
    draw(g);
    restore(gc, s);
}

} // namespace

extern "C" {

// Checks the request, makes room for k * order floats and records the map's shape. The caller must
// then fill the buffer, since the map describes the new points as soon as this returns.
__glEval1Map *__glSetUpMap1(__glRenderContext *gc, GLenum target, GLint order, GLfloat u1, GLfloat u2)
{
    const GLint k = target >= GL_MAP1_COLOR_4 && target <= GL_MAP1_VERTEX_4 ? __glEvalComputeK(target) : -1;
    if (k < 0) {
        __glSetError(gc, GL_INVALID_ENUM);
        return nullptr;
    }
    // The order limit also protects the fixed-size weight arrays used during evaluation.
    if (order < 1 || order > __GL_MAX_EVAL_ORDER || u1 == u2) {
        __glSetError(gc, GL_INVALID_VALUE);
        return nullptr;
    }
    const GLint i = GLint(target - GL_MAP1_COLOR_4);
    GLfloat *data =
        static_cast<GLfloat *>(__glRealloc(gc, gc->eval.eval1Data[i], sizeof(GLfloat) * size_t(k) * size_t(order)));
    if (!data) {
        return nullptr; // the map keeps its order, domain and points
    }
    // The stored pointer and the shape change only after the allocation has succeeded, so buffer
    // size and order always agree.
    gc->eval.eval1Data[i] = data;
    __glEval1Map &m = gc->eval.eval1[i];
    m.k = k;
    m.order = order;
    m.u1 = u1;
    m.u2 = u2;
    return &m;
}

// Works as __glSetUpMap1 does, with k * uorder * vorder floats: a 4 by 4 patch of three-component
// points takes 48. The u order becomes the major one, which the fill and evaluation loops rely on.
__glEval2Map *__glSetUpMap2(__glRenderContext *gc, GLenum target, GLint uorder, GLint vorder, GLfloat u1, GLfloat u2,
                            GLfloat v1, GLfloat v2)
{
    const GLint k = target >= GL_MAP2_COLOR_4 && target <= GL_MAP2_VERTEX_4 ? __glEvalComputeK(target) : -1;
    if (k < 0) {
        __glSetError(gc, GL_INVALID_ENUM);
        return nullptr;
    }
    if (uorder < 1 || uorder > __GL_MAX_EVAL_ORDER || vorder < 1 || vorder > __GL_MAX_EVAL_ORDER || u1 == u2 ||
        v1 == v2) {
        __glSetError(gc, GL_INVALID_VALUE);
        return nullptr;
    }
    const GLint i = GLint(target - GL_MAP2_COLOR_4);
    GLfloat *data = static_cast<GLfloat *>(
        __glRealloc(gc, gc->eval.eval2Data[i], sizeof(GLfloat) * size_t(k) * size_t(uorder) * size_t(vorder)));
    // The map's old points, orders and domain remain in use.
    if (!data) {
        return nullptr;
    }
    gc->eval.eval2Data[i] = data;
    __glEval2Map &m = gc->eval.eval2[i];
    m.k = k;
    m.majorOrder = uorder;
    m.minorOrder = vorder;
    m.u1 = u1;
    m.u2 = u2;
    m.v1 = v1;
    m.v2 = v2;
    return &m;
}

void __glFillMap1f(GLint k, GLint order, GLint stride, const GLfloat *src, GLfloat *dst)
{
    for (GLint i = 0; i < order; i++) {
        for (GLint c = 0; c < k; c++) {
            // The source is read by stride and written tightly packed. With k = 3 and a stride of
            // 5, point 2 is read from index 10 and stored at 6. The source index is formed in
            // size_t, so a large stride does not overflow a GLint.
            dst[i * k + c] = src[size_t(i) * size_t(stride) + size_t(c)];
        }
    }
}

void __glFillMap1d(GLint k, GLint order, GLint stride, const GLdouble *src, GLfloat *dst)
{
    for (GLint i = 0; i < order; i++) {
        for (GLint c = 0; c < k; c++) {
            GLdouble d;
            // Copied by bytes so that the double need not be aligned in the caller's memory.
            std::memcpy(&d, src + size_t(i) * size_t(stride) + size_t(c), sizeof d);
            dst[i * k + c] = GLfloat(d);
        }
    }
}

void __glFillMap2f(GLint k, GLint uorder, GLint vorder, GLint ustride, GLint vstride, const GLfloat *src, GLfloat *dst)
{
    for (GLint i = 0; i < uorder; i++) {
        for (GLint j = 0; j < vorder; j++) {
            for (GLint c = 0; c < k; c++) {
                // v runs fastest in the packed copy whatever the caller's strides are. With
                // ustride 12, vstride 3 and k = 3, point (1, 2) is read from 12 + 6 = 18.
                dst[(i * vorder + j) * k + c] =
                    src[size_t(i) * size_t(ustride) + size_t(j) * size_t(vstride) + size_t(c)];
            }
        }
    }
}

void __glFillMap2d(GLint k, GLint uorder, GLint vorder, GLint ustride, GLint vstride, const GLdouble *src, GLfloat *dst)
{
    for (GLint i = 0; i < uorder; i++) {
        for (GLint j = 0; j < vorder; j++) {
            for (GLint c = 0; c < k; c++) {
                GLdouble d;
                std::memcpy(&d, src + size_t(i) * size_t(ustride) + size_t(j) * size_t(vstride) + size_t(c), sizeof d);
                dst[(i * vorder + j) * k + c] = GLfloat(d);
            }
        }
    }
}

// Counts the packed values of a map without regard to any stride. For an unknown target the factor
// is -1, so the result is negative for a positive order.
GLint __glMap1f_size(GLenum target, GLint order)
{
    return __glEvalComputeK(target) * order;
}
GLint __glMap1d_size(GLenum target, GLint order)
{
    return __glEvalComputeK(target) * order;
}
GLint __glMap2f_size(GLenum target, GLint uorder, GLint vorder)
{
    return __glEvalComputeK(target) * uorder * vorder;
}
GLint __glMap2d_size(GLenum target, GLint uorder, GLint vorder)
{
    return __glEvalComputeK(target) * uorder * vorder;
}

void __glim_Map1f(GLenum target, GLfloat u1, GLfloat u2, GLint stride, GLint order, const GLfloat *points)
{
    map1(target, u1, u2, stride, order, points);
}
void __glim_Map1d(GLenum target, GLdouble u1, GLdouble u2, GLint stride, GLint order, const GLdouble *points)
{
    map1(target, u1, u2, stride, order, points);
}
void __glim_Map2f(GLenum target, GLfloat u1, GLfloat u2, GLint ustride, GLint uorder, GLfloat v1, GLfloat v2,
                  GLint vstride, GLint vorder, const GLfloat *points)
{
    map2(target, u1, u2, ustride, uorder, v1, v2, vstride, vorder, points);
}
void __glim_Map2d(GLenum target, GLdouble u1, GLdouble u2, GLint ustride, GLint uorder, GLdouble v1, GLdouble v2,
                  GLint vstride, GLint vorder, const GLdouble *points)
{
    map2(target, u1, u2, ustride, uorder, v1, v2, vstride, vorder, points);
}

void __glim_MapGrid1f(GLint n, GLfloat u1, GLfloat u2)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    // Refusing counts below 1 keeps gridAt from dividing by zero; the old grid stays in force
    // after the error.
    if (n <= 0) {
        __glSetError(gc, GL_INVALID_VALUE);
        return;
    }
    gc->state.evaluator.grid1 = __glEvaluatorGrid1{n, u1, u2};
    __glTrace("FLGSET_MAP_GRID1;\n");
    __GL_MARK_DIRTY(gc, __GL_DIRTY_MAP1, __GL_DIRTY_MAP_GRID);
}
void __glim_MapGrid1d(GLint n, GLdouble u1, GLdouble u2)
{
    __glim_MapGrid1f(n, GLfloat(u1), GLfloat(u2));
}
void __glim_MapGrid2f(GLint nu, GLfloat u1, GLfloat u2, GLint nv, GLfloat v1, GLfloat v2)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    // Both counts are checked before either is stored, so a refused call leaves the whole grid as
    // it was.
    if (nu <= 0 || nv <= 0) {
        __glSetError(gc, GL_INVALID_VALUE);
        return;
    }
    gc->state.evaluator.grid2 = __glEvaluatorGrid2{nu, nv, u1, u2, v1, v2};
    __glTrace("FLGSET_MAP_GRID2;\n");
    __GL_MARK_DIRTY(gc, __GL_DIRTY_MAP2, __GL_DIRTY_MAP_GRID);
}
void __glim_MapGrid2d(GLint nu, GLdouble u1, GLdouble u2, GLint nv, GLdouble v1, GLdouble v2)
{
    __glim_MapGrid2f(nu, GLfloat(u1), GLfloat(u2), nv, GLfloat(v1), GLfloat(v2));
}

// The double and vector forms all end up here. There is no check for being inside glBegin, where
// this call is allowed, and the work goes through the context's proc rather than straight to the
// evaluator.
void __glim_EvalCoord1f(GLfloat u)
{
    __glRenderContext *gc = __gl.context;
    __glTrace("FLGSET_EVAL_CRD1;\n");
    __GL_MARK_DIRTY(gc, __GL_DIRTY_MAP1, __GL_DIRTY_EVAL_CRD);
    gc->procs.evalCoord1(gc, u);
}
void __glim_EvalCoord1d(GLdouble u)
{
    __glim_EvalCoord1f(GLfloat(u));
}
void __glim_EvalCoord1fv(const GLfloat *u)
{
    __glim_EvalCoord1f(u[0]);
}
void __glim_EvalCoord1dv(const GLdouble *u)
{
    __glim_EvalCoord1f(GLfloat(u[0]));
}

void __glim_EvalCoord2f(GLfloat u, GLfloat v)
{
    __glRenderContext *gc = __gl.context;
    __glTrace("FLGSET_EVAL_CRD2;\n");
    __GL_MARK_DIRTY(gc, __GL_DIRTY_MAP2, __GL_DIRTY_EVAL_CRD);
    gc->procs.evalCoord2(gc, u, v);
}
void __glim_EvalCoord2d(GLdouble u, GLdouble v)
{
    __glim_EvalCoord2f(GLfloat(u), GLfloat(v));
}
void __glim_EvalCoord2fv(const GLfloat *u)
{
    __glim_EvalCoord2f(u[0], u[1]);
}
void __glim_EvalCoord2dv(const GLdouble *u)
{
    __glim_EvalCoord2f(GLfloat(u[0]), GLfloat(u[1]));
}

void __glim_EvalPoint1(GLint i)
{
    __glRenderContext *gc = __gl.context;
    const __glEvaluatorGrid1 &g = gc->state.evaluator.grid1;
    // The point is turned into a parameter with the same function the meshes use, so both reach
    // exactly the same value for one index.
    const GLfloat u = gridAt(i, g.n, g.start, g.finish);
    __glTrace("FLGSET_EVAL_POINT1;\n");
    __GL_MARK_DIRTY(gc, __GL_DIRTY_MAP1, __GL_DIRTY_EVAL_POINT);
    gc->procs.evalCoord1(gc, u);
}

void __glim_EvalPoint2(GLint i, GLint j)
{
    __glRenderContext *gc = __gl.context;
    const __glEvaluatorGrid2 &g = gc->state.evaluator.grid2;
    // The u index runs over the n steps of the grid and the v index over its m steps.
    const GLfloat u = gridAt(i, g.n, g.start1, g.finish1);
    const GLfloat v = gridAt(j, g.m, g.start2, g.finish2);
    __glTrace("FLGSET_EVAL_POINT2;\n");
    __GL_MARK_DIRTY(gc, __GL_DIRTY_MAP2, __GL_DIRTY_EVAL_POINT);
    gc->procs.evalCoord2(gc, u, v);
}

void __glim_EvalMesh1(GLenum mode, GLint i1, GLint i2)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    GLenum prim;
    // The mesh mode is translated into a primitive before anything is marked or drawn, so a wrong
    // mode leaves only the error behind. Filling has no meaning for a curve and is refused.
    switch (mode) {
    case GL_POINT: prim = GL_POINTS; break;
    case GL_LINE: prim = GL_LINE_STRIP; break;
    default: __glSetError(gc, GL_INVALID_ENUM); return;
    }
    __glTrace("FLGSET_EVAL_MESH1;\n");
    __GL_MARK_DIRTY(gc, __GL_DIRTY_MAP1, __GL_DIRTY_EVAL_MESH);
    mesh1(gc, prim, i1, i2);
}

void __glEvalMesh2Point(__glRenderContext *gc, GLint i1, GLint j1, GLint i2, GLint j2)
{
    mesh2(gc, [&](const __glEvaluatorGrid2 &g) {
        __glim_Begin(GL_POINTS);
        // The columns are walked in turn with u fixed, so the u weights come from the memo for all
        // points of a column.
        for (int64_t i = i1; i <= int64_t(i2); i++) {
            const GLfloat u = gridAt(GLint(i), g.n, g.start1, g.finish1);
            for (int64_t j = j1; j <= int64_t(j2); j++) {
                evalCoord2(gc, u, gridAt(GLint(j), g.m, g.start2, g.finish2));
            }
        }
        __glim_End();
    });
}

void __glEvalMesh2Fill(__glRenderContext *gc, GLint i1, GLint j1, GLint i2, GLint j2)
{
    mesh2(gc, [&](const __glEvaluatorGrid2 &g) {
        // A strip's second column is the next strip's first: its points are
        // kept (for grids of up to kKeptColumn rows) and replayed there.
        constexpr int64_t kKeptColumn = 4096;
        // Counted in 64 bits, since the difference of two GLints can exceed their range.
        const int64_t rows = int64_t(j2) - int64_t(j1) + 1;
        std::unique_ptr<Evaluated[]> first, second;
        // Columns are kept only when there are at least two strips, because a single one has
        // nothing to hand on.
        if (rows > 0 && rows <= kKeptColumn && int64_t(i2) - int64_t(i1) > 1) {
            // If memory is short the pointers stay null and the mesh is drawn by evaluating each
            // point where it is used: slower, but with the same vertices.
            first.reset(new (std::nothrow) Evaluated[size_t(rows)]);
            second.reset(new (std::nothrow) Evaluated[size_t(rows)]);
        }
        const bool keep = first && second; // otherwise every point is evaluated where used
        bool haveFirst = false;
        for (int64_t i = i1; i < int64_t(i2); i++) {
            const GLfloat u0 = gridAt(GLint(i), g.n, g.start1, g.finish1);
            const GLfloat u1 = gridAt(GLint(i + 1), g.n, g.start1, g.finish1);
            __glim_Begin(GL_QUAD_STRIP);
            // Each strip runs from j2 down to j1 and gives the point at u0 before the one at u1.
            // This order fixes the winding of the quads and so which side faces front.
            for (int64_t j = j2; j >= int64_t(j1); j--) {
                const GLfloat v = gridAt(GLint(j), g.m, g.start2, g.finish2);
                if (!keep) {
                    evalCoord2(gc, u0, v);
                    evalCoord2(gc, u1, v);
                    continue;
                }
                const size_t r = size_t(j - j1);
                // The first strip evaluates its left column, and later strips replay the right
                // column of the one before. Three strips of five rows issue 30 vertices from 20
                // evaluations.
                apply(gc, haveFirst ? first[r] : evaluate2(gc, u0, v));
                second[r] = evaluate2(gc, u1, v);
                apply(gc, second[r]);
            }
            __glim_End();
            if (keep) {
                // The right column becomes the next strip's left one by exchanging pointers; the
                // old left column is then overwritten row by row.
                first.swap(second);
                haveFirst = true;
            }
        }
    });
}

void __glEvalMesh2Line(__glRenderContext *gc, GLint i1, GLint j1, GLint i2, GLint j2)
{
    mesh2(gc, [&](const __glEvaluatorGrid2 &g) {
        for (int64_t i = i1; i < int64_t(i2); i++) {
            const GLfloat u0 = gridAt(GLint(i), g.n, g.start1, g.finish1);
            const GLfloat u1 = gridAt(GLint(i + 1), g.n, g.start1, g.finish1);
            for (int64_t j = j1; j <= int64_t(j2); j++) {
                const GLfloat v = gridAt(GLint(j), g.m, g.start2, g.finish2);
                // Each grid point starts a short strip: down from the next row to this point, then
                // across to the next column. On the last row only the step across is left, so no
                // grid line is drawn twice.
                __glim_Begin(GL_LINE_STRIP);
                if (j < int64_t(j2)) {
                    evalCoord2(gc, u0, gridAt(GLint(j + 1), g.m, g.start2, g.finish2));
                }
                evalCoord2(gc, u0, v);
                evalCoord2(gc, u1, v);
                __glim_End();
            }
        }
        // The loop above draws the u0 side of each cell, so the last column is still open and is
        // closed by one strip here. For a single cell that makes four edges: left, bottom and top
        // from the loop, right from this strip.
        const GLfloat ul = gridAt(i2, g.n, g.start1, g.finish1);
        __glim_Begin(GL_LINE_STRIP);
        for (int64_t j = j2; j >= int64_t(j1); j--) {
            evalCoord2(gc, ul, gridAt(GLint(j), g.m, g.start2, g.finish2));
        }
        __glim_End();
    });
}

void __glim_EvalMesh2(GLenum mode, GLint i1, GLint i2, GLint j1, GLint j2)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    void (*proc)(__glRenderContext *, GLint, GLint, GLint, GLint);
    // Checks the mode before anything is drawn or marked, as the curve version does, with one proc
    // for each way of drawing.
    switch (mode) {
    case GL_POINT: proc = __glEvalMesh2Point; break;
    case GL_LINE: proc = __glEvalMesh2Line; break;
    case GL_FILL: proc = __glEvalMesh2Fill; break;
    default: __glSetError(gc, GL_INVALID_ENUM); return;
    }
    __glTrace("FLGSET_EVAL_MESH2;\n");
    __GL_MARK_DIRTY(gc, __GL_DIRTY_MAP2, __GL_DIRTY_EVAL_MESH);
    // The procs take both first indices and then both last ones, while the caller gives the i pair
    // followed by the j pair.
    proc(gc, i1, j1, i2, j2);
}

// Resets grids and maps to their starting values: one step over 0 to 1 and maps of order 1. Old
// buffers are freed first, so the pointers must be ones __glFree accepts, not uninitialised
// memory.
void __glInitEvaluatorState(__glRenderContext *gc)
{
    __glEvaluatorGridState &e = gc->state.evaluator;
    e.grid1 = __glEvaluatorGrid1{1, 0.0f, 1.0f};
    e.grid2 = __glEvaluatorGrid2{1, 1, 0.0f, 1.0f, 0.0f, 1.0f};
    __glEvaluatorState &ev = gc->eval;
    for (int i = 0; i < __GL_N_EVAL_MAPS; i++) {
        const DefaultMap &d = defaultMaps[i];
        ev.eval1[i] = __glEval1Map{d.k, 1, 0.0f, 1.0f};
        ev.eval2[i] = __glEval2Map{d.k, 1, 1, 0.0f, 1.0f, 0.0f, 1.0f};
        __glFree(gc, ev.eval1Data[i]);
        __glFree(gc, ev.eval2Data[i]);
        ev.eval1Data[i] = static_cast<GLfloat *>(__glMalloc(gc, sizeof(GLfloat) * size_t(d.k)));
        ev.eval2Data[i] = static_cast<GLfloat *>(__glMalloc(gc, sizeof(GLfloat) * size_t(d.k)));
        for (GLfloat *p : {ev.eval1Data[i], ev.eval2Data[i]}) {
            // A failed allocation leaves a null pointer, which eval1 and eval2 answer with false:
            // that map then sets nothing.
            if (p) {
                std::memcpy(p, d.v, sizeof(GLfloat) * size_t(d.k));
            }
        }
    }
}

void __glFreeEvaluatorState(__glRenderContext *gc)
{
    __glEvaluatorState &ev = gc->eval;
    for (int i = 0; i < __GL_N_EVAL_MAPS; i++) {
        __glFree(gc, ev.eval1Data[i]);
        __glFree(gc, ev.eval2Data[i]);
        // Cleared so that a later evaluation finds no points and a later initialisation does not
        // free the same buffers again.
        ev.eval1Data[i] = ev.eval2Data[i] = nullptr;
    }
}

// Evaluates one point between a save and a restore, so the evaluated colour, normal and texture
// coordinates serve this vertex without replacing those the application set.
void __glDoEvalCoord1(__glRenderContext *gc, GLfloat u)
{
    const Saved s = save(gc);
    evalCoord1(gc, u);
    restore(gc, s);
}

void __glDoEvalCoord2(__glRenderContext *gc, GLfloat u, GLfloat v)
{
    const Saved s = save(gc);
    evalCoord2(gc, u, v);
    restore(gc, s);
}

// Floats per control point of a map target; -1 for anything else.
GLint __glEvalComputeK(GLenum target)
{
    // Follows the order of the targets: colour, index, normal, four texture sizes and two vertex
    // sizes. One table serves both dimensions, since a curve and a surface of the same kind have
    // equally large points.
    static const GLint k[9] = {4, 1, 3, 1, 2, 3, 4, 3, 4};
    if (target >= GL_MAP1_COLOR_4 && target <= GL_MAP1_VERTEX_4) {
        return k[target - GL_MAP1_COLOR_4];
    }
    if (target >= GL_MAP2_COLOR_4 && target <= GL_MAP2_VERTEX_4) {
        return k[target - GL_MAP2_COLOR_4];
    }
    return -1;
}

} // extern "C"

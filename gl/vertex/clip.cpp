// Line, triangle and polygon clipping against the user clip planes (eye
// coordinates) and the view volume (clip coordinates), and the family of
// clip-parameter procs that give clip-generated vertices exactly the
// attributes the current state uses.
#include <cassert>
#include <climits>
#include <cmath>

#include "glcontext.h"
#include "vertexdone.h"

namespace {

// ---------------------------------------------------------------------------
// Clip-parameter procs: dst = in + t * (out - in), per component in double,
// rounded to single.

inline GLfloat lerp(GLfloat in, GLfloat out, GLfloat t)
{
    // The difference is taken in double and rounded once at the end. At t = 0 the result is
    // exactly the inside value; in 2, out 10 and t 0.75 give 2 + 0.75 * 8 = 8.
    return GLfloat(double(in) + double(t) * (double(out) - double(in)));
}

// The outside end comes before the inside one here, as in the clip-parameter procs, while lerp
// takes the inside value first. Swapping the two would measure t from the wrong end.
inline void lerpCoord(__glCoord &d, const __glCoord &o, const __glCoord &i, GLfloat t)
{
    d.x = lerp(i.x, o.x, t);
    d.y = lerp(i.y, o.y, t);
    d.z = lerp(i.z, o.z, t);
    d.w = lerp(i.w, o.w, t);
}

inline void lerpColor(__glColor &d, const __glColor &o, const __glColor &i, GLfloat t)
{
    d.r = lerp(i.r, o.r, t);
    d.g = lerp(i.g, o.g, t);
    d.b = lerp(i.b, o.b, t);
    d.a = lerp(i.a, o.a, t);
}

// Colour selects what is interpolated: 0 nothing, 1 the front red channel alone (a colour index),
// 2 the front RGBA, 3 the red of front and back, 4 the RGBA of both. An attribute left out is not
// written at all, so dst keeps whatever it held there.
template <int Colour, bool Fog, bool Texture>
void clipParam(__glVertexRecord *dst, const __glVertexRecord *out, const __glVertexRecord *in, GLfloat t)
{
    lerpCoord(dst->clipCoord, out->clipCoord, in->clipCoord, t);
    if constexpr (Colour == 1 || Colour == 3) {
        dst->frontColor.r = lerp(in->frontColor.r, out->frontColor.r, t);
    } else if constexpr (Colour == 2 || Colour == 4) {
        lerpColor(dst->frontColor, out->frontColor, in->frontColor, t);
    }
    if constexpr (Colour == 3) {
        dst->backColor.r = lerp(in->backColor.r, out->backColor.r, t);
    } else if constexpr (Colour == 4) {
        lerpColor(dst->backColor, out->backColor, in->backColor, t);
    }
    // Only the z of the eye coordinates is carried for fog. A user-plane cut needs all four, and
    // the clippers interpolate those themselves.
    if constexpr (Fog) {
        dst->eyeCoord.z = lerp(in->eyeCoord.z, out->eyeCoord.z, t);
    }
    if constexpr (Texture) {
        dst->texture.s = lerp(in->texture.s, out->texture.s, t);
        dst->texture.t = lerp(in->texture.t, out->texture.t, t);
        dst->texture.r = lerp(in->texture.r, out->texture.r, t);
        dst->texture.q = lerp(in->texture.q, out->texture.q, t);
    }
}

// Distance of coordinates c from a plane, summed in double, rounded to single.
inline GLfloat distance(const __glCoord &p, const __glCoord &c)
{
    return GLfloat(double(p.x) * c.x + double(p.y) * c.y + double(p.z) * c.z + double(p.w) * c.w);
}

// A vertex exactly on the plane counts as inside, so touching a plane creates no new vertex unless
// the neighbour is truly outside.
inline bool inside(GLfloat d)
{
    return d >= 0.0f; // a NaN is outside
}

// A viewport edge as the integer it is truncated to, within the GLint
// range (an origin near INT_MAX or INT_MIN puts an edge past it).
inline double viewportBound(double edge)
{
    // Truncation is towards zero: an edge at 50.5 becomes 50 and one at -0.5 becomes zero. The
    // limits are compared as doubles, which hold every GLint exactly.
    edge = std::trunc(edge);
    if (edge > double(INT_MAX)) {
        return double(INT_MAX);
    }
    if (edge < double(INT_MIN)) {
        return double(INT_MIN);
    }
    return edge;
}

using vertexdone::windowCoords;

// Sutherland-Hodgman against one plane; User selects eye coordinates.
template <bool User>
GLint clipToPlane(__glRenderContext *gc, __glVertexRecord **in, GLint n, __glVertexRecord **out, const __glCoord *plane)
{
    // Walks the edges prev -> cur in order and writes the surviving outline to out. The list needs
    // at least one vertex, since in[n - 1] is read first, and out must not be the array in: an
    // entering edge writes two entries for one read and would overrun vertices still to be
    // visited.
    __glTransformState &ts = gc->transform;
    __glVertexRecord *next = ts.nextClipTemp;
    __glVertexRecord *const poolEnd = &ts.clipTemp[__GL_MAX_CLIP_TEMP];
    __glClipParamProc param = gc->procs.polygonClipParam;
    GLint made = 0;
    GLint count = 0;

    __glVertexRecord *prev = in[n - 1];
    GLfloat dPrev = distance(*plane, User ? prev->eyeCoord : prev->clipCoord);
    for (GLint i = 0; i < n; i++) {
        __glVertexRecord *cur = in[i];
        GLfloat dCur = distance(*plane, User ? cur->eyeCoord : cur->clipCoord);
        // Four cases follow: in to in writes cur, in to out writes the crossing, out to in writes
        // the crossing and then cur, out to out writes nothing. A square with one corner cut off
        // therefore comes out with five vertices.
        bool prevIn = inside(dPrev), curIn = inside(dCur);
        if (prevIn != curIn) {
            // A convex polygon crosses a plane at most twice; a third
            // crossing means the input was not convex: drop it.  The pool
            // holds two new vertices for each of the twelve planes.
            if (made == 2 || next == poolEnd) {
                return 0;
            }
            made++;
            __glVertexRecord *nv = next++;
            __glVertexRecord *vin = curIn ? cur : prev;
            __glVertexRecord *vout = curIn ? prev : cur;
            GLfloat din = curIn ? dCur : dPrev, dout = curIn ? dPrev : dCur;
            // One end is inside (distance at least 0) and the other is not, so for ordinary
            // numbers the divisor is above zero and t lies from 0 to 1, counted from the inside
            // end. Distances 3 and -1 give t = 3 / 4. Measuring from the inside end makes the cut
            // the same whichever way the edge is walked.
            GLfloat t = GLfloat(double(din) / (double(din) - double(dout)));
            param(nv, vout, vin, t);
            // Later user planes measure distance in eye coordinates, so a new vertex needs them
            // too. View-volume planes use clip coordinates, which the proc has already written.
            if (User) {
                lerpCoord(nv->eyeCoord, vout->eyeCoord, vin->eyeCoord, t);
            }
            // The proc writes frontColor and nothing here sets the colour pointer, so the pool's
            // records must already point to their own front colour.
            assert(nv->color == &nv->frontColor && "newVertex->color == &newVertex->frontColor");
            // Entering: the new vertex starts the rest of prev's edge.
            // Leaving: the edge from the new vertex runs along the plane.
            nv->edgeFlag = curIn ? prev->edgeFlag : GL_TRUE;
            // The window bit is dropped because the new position has not been projected yet; the
            // pass after clipping looks for the missing bit.
            nv->validMask = prev->validMask & ~GLuint(__GL_VX_WINDOW);
            out[count++] = nv;
        }
        if (curIn) {
            out[count++] = cur;
        }
        prev = cur;
        dPrev = dCur;
    }
    // The pool position is stored only on success, so the next plane's new vertices follow these.
    // They must stay untouched until drawing, since the output list holds pointers to them.
    ts.nextClipTemp = next;
    return count;
}

// Largest list a clip stage can write: the pool plus one vertex per plane
// (and one more for a polygon about to be dropped as non-convex).
constexpr int kMaxClipList = __GL_VERTEX_POOL_SIZE + 2 * __GL_MAX_CLIP_PLANES + 2;

} // namespace

extern "C" {

// The index is the colour kind plus 5 for fog plus 10 for texture. Entry 19 = 4 + 5 + 10 is
// clipParam<4, true, true>. The order must stay in step with the sums in
// __glGenericPickParameterClipProcs.
const __glClipParamProc __glParamClipProcs[20] = {
    clipParam<0, false, false>, clipParam<1, false, false>, clipParam<2, false, false>, clipParam<3, false, false>,
    clipParam<4, false, false>, clipParam<0, true, false>,  clipParam<1, true, false>,  clipParam<2, true, false>,
    clipParam<3, true, false>,  clipParam<4, true, false>,  clipParam<0, false, true>,  clipParam<1, false, true>,
    clipParam<2, false, true>,  clipParam<3, false, true>,  clipParam<4, false, true>,  clipParam<0, true, true>,
    clipParam<1, true, true>,   clipParam<2, true, true>,   clipParam<3, true, true>,   clipParam<4, true, true>,
};

// Builds a table index for lines and one for polygons from the current state. It has to run again
// after a change of shade model, lighting, two-sidedness, fog or texture use, or clipped vertices
// would miss attributes or carry needless ones.
void __glGenericPickParameterClipProcs(__glRenderContext *gc)
{
    GLint line, poly;
    if (gc->state.light.shadeModel == GL_FLAT) {
        // With flat shading new vertices need no colour of their own, so none is interpolated.
        line = poly = 0;
    } else {
        line = poly = gc->modes.rgbMode ? 2 : 1;
        // Two-sided lighting changes only the polygon choice; lines keep interpolating the front
        // colour alone. RGBA goes from 2 to 4, colour index from 1 to 3.
        if (gc->state.enables.lighting && gc->state.light.model.twoSided) {
            poly = gc->modes.rgbMode ? 4 : 3;
        }
    }
    if (gc->state.enables.fog) {
        line += 5;
        poly += 5;
    }
    if (__glCarriesTexture(gc)) {
        line += 10;
        poly += 10;
    }
    gc->procs.lineClipParam = __glParamClipProcs[line];
    gc->procs.polygonClipParam = __glParamClipProcs[poly];
}

GLint __glClipToUserPlane(__glRenderContext *gc, __glVertexRecord **in, GLint n, __glVertexRecord **out,
                          const __glCoord *plane)
{
    return clipToPlane<true>(gc, in, n, out, plane);
}

GLint __glClipToFrustumPlane(__glRenderContext *gc, __glVertexRecord **in, GLint n, __glVertexRecord **out,
                             const __glCoord *plane)
{
    return clipToPlane<false>(gc, in, n, out, plane);
}

// Clips the list against each plane named in orCodes, projects what is left and draws it as a fan.
// Bits from __GL_CLIP_USER0 up stand for user planes and the low six for the view volume. The pool
// restarts at its first record on each call, so vertices made by an earlier polygon are
// overwritten.
void __glDoPolygonClip(__glRenderContext *gc, __glVertexRecord **list, GLint n, GLuint orCodes)
{
    __glTransformState &ts = gc->transform;
    ts.nextClipTemp = &ts.clipTemp[0];
    __glVertexRecord *bufA[kMaxClipList], *bufB[kMaxClipList];
    __glVertexRecord **cur = list;

    // With no code set the list goes straight to projection and drawing, without validation or
    // copying.
    if (orCodes) {
        // Every attribute the clippers interpolate must be present first.
        GLuint need = gc->vertex.vertexNeeds & ~GLuint(__GL_VX_WINDOW);
        GLuint front = need | __GL_VX_FRONT_COLOR;
        // Back colours are validated only when two-sided lighting is on, the same condition that
        // makes the polygon proc interpolate them.
        bool twoSided = gc->state.enables.lighting && gc->state.light.model.twoSided;
        GLuint back = need | __GL_VX_BACK_COLOR;
        for (GLint i = 0; i < n; i++) {
            __glVertexRecord *v = list[i];
            if (front & ~v->validMask) {
                v->validate(gc, v, front);
            }
            if (twoSided && (back & ~v->validMask)) {
                v->validate(gc, v, back);
            }
        }
        // The two buffers take turns as output. The first plane reads the caller's list and writes
        // bufA, the next reads bufA and writes bufB, so no stage writes the list it reads and the
        // caller's array is never changed.
        __glVertexRecord **outBuf = bufA;
        // User planes come first because new vertices get full eye coordinates only in these
        // stages. After a view-volume cut a vertex may have no usable eye position left to test.
        for (GLuint i = 0; i < __GL_MAX_CLIP_PLANES; i++) {
            if (orCodes & (__GL_CLIP_USER0 << i)) {
                n = __glClipToUserPlane(gc, cur, n, outBuf, &gc->state.transform.eyeClipPlanes[i]);
                // Fewer than three vertices enclose no area, and 0 also reports a dropped polygon.
                // Stopping here also keeps the next stage from reading in[-1].
                if (n < 3) {
                    return;
                }
                cur = outBuf;
                outBuf = outBuf == bufA ? bufB : bufA;
            }
        }
        for (GLuint i = 0; i < 6; i++) {
            if (orCodes & (1u << i)) {
                n = __glClipToFrustumPlane(gc, cur, n, outBuf, &ts.frustumClipPlanes[i]);
                if (n < 3) {
                    return;
                }
                cur = outBuf;
                outBuf = outBuf == bufA ? bufB : bufA;
            }
        }
    }

    // Window coordinates; clip-generated vertices are kept inside the
    // viewport's integer bounds.
    const __glViewport &vp = gc->state.viewport;
    // Centre plus or minus scale gives the viewport edges, computed in double. A centre of 100.5
    // with a scale of 50 gives 50.5 and 150.5, truncated to 50 and 150.
    double xmin = viewportBound(double(vp.xCenter) - vp.xScale);
    double xmax = viewportBound(double(vp.xCenter) + vp.xScale);
    double ymin = viewportBound(double(vp.yCenter) - vp.yScale);
    double ymax = viewportBound(double(vp.yCenter) + vp.yScale);
    for (GLint i = 0; i < n; i++) {
        __glVertexRecord *v = cur[i];
        // Vertices whose window coordinates are already valid are neither projected nor clamped
        // again. The others may land slightly past an edge through rounding, and the clamp pulls
        // them back.
        if (!(v->validMask & __GL_VX_WINDOW)) {
            windowCoords(vp, v);
            __glCoord &w = v->windowCoord;
            if (w.x < xmin) {
                w.x = GLfloat(xmin);
            } else if (w.x > xmax) {
                w.x = GLfloat(xmax);
            }
            if (w.y < ymin) {
                w.y = GLfloat(ymin);
            } else if (w.y > ymax) {
                w.y = GLfloat(ymax);
            }
        }
    }

    // A fan around the first vertex; only the polygon's own edges keep
    // their edge flags.
    __glTriangleProc render = gc->procs.renderTriangleProc;
    // A triangle has no inner edges, so its flags can be used as they are.
    if (n == 3) {
        render(gc, cur[0], cur[1], cur[2]);
        return;
    }
    __glVertexRecord *q0 = cur[0];
    // A pentagon gives (q0, q1, q2), (q0, q2, q3) and (q0, q3, q4). The first keeps the flag of q0
    // and the last the flag of q4, for those edges belong to the outline.
    for (GLint k = 1; k <= n - 2; k++) {
        __glVertexRecord *a = cur[k], *b = cur[k + 1];
        GLboolean f0 = q0->edgeFlag, fb = b->edgeFlag;
        if (k != 1) {
            q0->edgeFlag = GL_FALSE; // edge q0 -> q[k] is inner
        }
        if (k != n - 2) {
            b->edgeFlag = GL_FALSE; // edge q[k+1] -> q0 is inner
        }
        render(gc, q0, a, b);
        // Both flags go back before the next triangle, where b becomes a and its flag describes a
        // real outline edge. The records may also be the caller's own vertices.
        q0->edgeFlag = f0;
        b->edgeFlag = fb;
    }
}

// Sorts a triangle by its clip codes: no bits set means it is drawn directly, a bit common to all
// three means it lies wholly beyond one plane and is dropped, and anything else goes to
// __glDoPolygonClip. The codes must be up to date on entry.
void __glClipTriangle(__glRenderContext *gc, __glVertexRecord *a, __glVertexRecord *b, __glVertexRecord *c)
{
    GLuint ca = a->clipCodes, cb = b->clipCodes, cc = c->clipCodes;
    GLuint orCodes = ca | cb | cc;
    if (orCodes == 0) {
        const __glViewport &vp = gc->state.viewport;
        if (!(a->validMask & __GL_VX_WINDOW)) {
            windowCoords(vp, a);
        }
        if (!(b->validMask & __GL_VX_WINDOW)) {
            windowCoords(vp, b);
        }
        if (!(c->validMask & __GL_VX_WINDOW)) {
            windowCoords(vp, c);
        }
        gc->procs.renderTriangleProc(gc, a, b, c);
        return;
    }
    if (ca & cb & cc) {
        return;
    }
    __glVertexRecord *list[3] = {a, b, c};
    __glDoPolygonClip(gc, list, 3, orCodes);
}

void __glClipPolygon(__glRenderContext *gc, __glVertexRecord *v0, GLint n)
{
    // Stored before any clipping, so it names the polygon's original first vertex even when that
    // vertex is cut away.
    gc->vertex.provokingVertex = v0;
    __glVertexRecord *list[__GL_VERTEX_POOL_SIZE];
    if (n > __GL_VERTEX_POOL_SIZE) {
        n = __GL_VERTEX_POOL_SIZE;
    }
    // The AND starts with all bits set and the OR with none. An empty polygon leaves the AND
    // nonzero and so returns below.
    GLuint andCodes = ~0u, orCodes = 0;
    for (GLint i = 0; i < n; i++) {
        list[i] = v0 + i;
        andCodes &= v0[i].clipCodes;
        orCodes |= v0[i].clipCodes;
    }
    if (andCodes) {
        return;
    }
    __glDoPolygonClip(gc, list, n, orCodes);
}

// Cuts the segment plane by plane, replacing an outside end by a local record, and then completes
// the missing attributes and draws. The caller's end points keep their positions; only validation
// results and, for a while, the colour pointer change in them.
void __glClipLine(__glRenderContext *gc, __glVertexRecord *a, __glVertexRecord *b)
{
    GLuint ca = a->clipCodes, cb = b->clipCodes;
    if (ca & cb) {
        return;
    }
    // Remembers the original second end point, since b may soon point to a clip-generated record
    // while flat shading still takes its colour from here.
    __glVertexRecord *provoking = b;
    // Records for clip-generated end points; only a clipped line needs
    // them (and their zeroing).
    __glVertexRecord recA, recB;
    GLuint needs = gc->vertex.vertexNeeds;

    if (ca | cb) {
        recA = __glVertexRecord{};
        recB = __glVertexRecord{};
        GLuint need = (needs & ~GLuint(__GL_VX_WINDOW)) | __GL_VX_FRONT_COLOR;
        if (need & ~a->validMask) {
            a->validate(gc, a, need);
        }
        if (need & ~b->validMask) {
            b->validate(gc, b, need);
        }
        // The union of the original codes is fixed before the loop. A plane is still tested when
        // an earlier cut has already removed the part beyond it, and both ends then simply come
        // out inside.
        GLuint codes = ca | cb;
        __glClipParamProc param = gc->procs.lineClipParam;
        // The first half of the count covers the user planes and the second half the view volume,
        // for the same reason as with polygons: eye coordinates are kept up only through the user
        // planes.
        for (GLuint i = 0; i < 2 * __GL_MAX_CLIP_PLANES; i++) {
            bool user = i < __GL_MAX_CLIP_PLANES;
            GLuint bit = user ? (__GL_CLIP_USER0 << i) : (1u << (i - __GL_MAX_CLIP_PLANES));
            if (!(codes & bit)) {
                continue;
            }
            const __glCoord &plane =
                user ? gc->state.transform.eyeClipPlanes[i] : gc->transform.frustumClipPlanes[i - __GL_MAX_CLIP_PLANES];
            GLfloat da = distance(plane, user ? a->eyeCoord : a->clipCoord);
            GLfloat db = distance(plane, user ? b->eyeCoord : b->clipCoord);
            bool aIn = inside(da), bIn = inside(db);
            // Although the ends share no code, earlier cuts can leave the remaining piece wholly
            // outside this plane, as when a line passes a corner of the view volume.
            if (!aIn && !bIn) {
                return;
            }
            if (aIn && bIn) {
                continue;
            }
            // recA always replaces the first end and recB the second, so the direction of the line
            // is kept and two records are enough for any number of planes.
            __glVertexRecord *nv = aIn ? &recB : &recA;
            __glVertexRecord *vin = aIn ? a : b, *vout = aIn ? b : a;
            GLfloat din = aIn ? da : db, dout = aIn ? db : da;
            GLfloat t = GLfloat(double(din) / (double(din) - double(dout)));
            if (nv == vout) {
                // The end point was clipped before: interpolate from a copy.
                __glVertexRecord old = *vout;
                param(nv, &old, vin, t);
                if (user) {
                    lerpCoord(nv->eyeCoord, old.eyeCoord, vin->eyeCoord, t);
                }
            } else {
                param(nv, vout, vin, t);
                if (user) {
                    lerpCoord(nv->eyeCoord, vout->eyeCoord, vin->eyeCoord, t);
                }
            }
            // The mask comes from the inside end, without the window bit, so the new end is
            // projected before it is drawn.
            nv->validMask = vin->validMask & ~GLuint(__GL_VX_WINDOW);
            nv->color = &nv->frontColor;
            nv->validate = __glValidateWindow;
            nv->edgeFlag = GL_TRUE;
            nv->clipCodes = 0;
            if (aIn) {
                b = nv;
            } else {
                a = nv;
            }
        }
    }

    // Flat shading lights just the provoking vertex and lends its colour to both ends through
    // their colour pointers.
    if (gc->state.light.shadeModel == GL_FLAT) {
        if (!(provoking->validMask & __GL_VX_FRONT_COLOR)) {
            provoking->validate(gc, provoking, (needs & (__GL_VX_NORMAL | __GL_VX_EYE)) | __GL_VX_FRONT_COLOR);
        }
        __glColor *flat = &provoking->frontColor;
        a->color = flat;
        b->color = flat;
        // The ends need no lighting of their own, so the normal and eye coordinates are not
        // requested for them.
        GLuint need = needs & ~GLuint(__GL_VX_NORMAL | __GL_VX_EYE);
        if (need & ~a->validMask) {
            a->validate(gc, a, need);
        }
        if (need & ~b->validMask) {
            b->validate(gc, b, need);
        }
        gc->procs.renderLineProc(gc, a, b);
        // The pointers go back to each vertex's own colour, because a vertex can be shared with
        // the next segment of a strip, which has another provoking vertex.
        a->color = &a->frontColor;
        b->color = &b->frontColor;
    } else {
        GLuint need = needs | __GL_VX_FRONT_COLOR;
        if (need & ~a->validMask) {
            a->validate(gc, a, need);
        }
        if (need & ~b->validMask) {
            b->validate(gc, b, need);
        }
        gc->procs.renderLineProc(gc, a, b);
    }
}

} // extern "C"

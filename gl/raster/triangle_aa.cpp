// Anti-aliased triangles: every pixel near the triangle is sampled on an
// n x n grid, the covered fraction goes into alpha (RGBA) or the index's
// low bits (colour index), and the fragment is stored directly.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "glbuffers.h"
#include "glcontext.h"

namespace {

// One side's line a x + b y + c = 0, oriented from its lower to its upper
// end point, so the two triangles sharing a side see the same line.
struct Edge {
    GLfloat a, b, c;
    bool inside; // the sign of the third vertex
    void setUp(const __glCoord &u, const __glCoord &v, const __glCoord &third)
    {
        // The tie on y is broken by x, so a horizontal side also gets one direction whichever end
        // is passed first. With opposite directions, a sample exactly on the shared line could be
        // taken by both triangles or by neither.
        const bool uHigher = u.y > v.y || (u.y == v.y && u.x > v.x);
        const __glCoord &p = uHigher ? u : v;
        const __glCoord &q = uHigher ? v : u;
        const GLfloat dy = p.y - q.y, dx = p.x - q.x;
        a = -dy;
        b = dx;
        // Chosen so that value() is zero at q, and hence along the whole line. The products are
        // taken in double and rounded once.
        c = GLfloat(double(dy) * double(q.x) - double(dx) * double(q.y));
        inside = value(third.x, third.y) > 0.0f;
    }
    GLfloat value(GLfloat x, GLfloat y) const { return GLfloat(double(a) * x + double(b) * y + double(c)); }
    // A sample exactly on the line gives 0 and counts with the side that is not positive. Two
    // triangles on either side of a shared side hold equal a, b and c but opposite `inside`, so
    // just one of them takes the sample.
    bool in(GLfloat x, GLfloat y) const { return (value(x, y) > 0.0f) == inside; }
};

// v(x, y) of one interpolated value.
struct Plane {
    double nxz, nyz, dz;
    // Takes the normal of the plane through the three points (x, y, v) as a cross product and
    // divides it by its z part. With v = 0, 8, 0 at (0,0), (4,0), (0,4), nx is -32 and nz is 16,
    // so nxz is -2 and at(1, 0) gives 2.
    void setUp(const __glCoord &P, const __glCoord &Q, const __glCoord &R, GLfloat vp, GLfloat vq, GLfloat vr)
    {
        const double ax = GLfloat(Q.x - P.x), ay = GLfloat(Q.y - P.y), av = GLfloat(vq - vp);
        const double bx = GLfloat(R.x - P.x), by = GLfloat(R.y - P.y), bv = GLfloat(vr - vp);
        const double nx = ay * bv - av * by;
        const double ny = av * bx - ax * bv;
        const double nz = ax * by - ay * bx;
        const double d = nx * P.x + ny * P.y + nz * vp;
        // The points have no area in the window, so no gradient exists: at() then returns vp
        // everywhere.
        if (nz == 0.0) {
            nxz = nyz = 0.0;
            dz = -vp;
            return;
        }
        nxz = nx / nz;
        nyz = ny / nz;
        dz = -d / nz;
    }
    double at(double x, double y) const { return -(nxz * x + nyz * y + dz); }
};

// Truncates toward zero to a multiple of 1/8: 2.99 becomes 23/8 = 2.875.
inline GLfloat snap(GLfloat v)
{
    return GLfloat(int64_t(double(v) * 8.0)) / 8.0f;
}

// Limits before converting, since a double outside the range of GLuint has no defined conversion.
// The negated test sends NaN to 0 as well.
inline GLuint depthOf(double z)
{
    return !(z > 0.0) ? 0u : z >= 4294967295.0 ? 0xFFFFFFFFu : GLuint(z);
}

} // namespace

extern "C" {

// The vertices need no sorting here: each Edge orients itself and the bounding box takes minima
// and maxima. No span chain is involved, so clipping and stippling are done in the loops below.
void __glFillAntiAliasedTriangle(__glRenderContext *gc, __glVertexRecord *P, __glVertexRecord *Q, __glVertexRecord *R,
                                 __glShade *sh)
{
    const __glCoord &wp = P->windowCoord, &wq = Q->windowCoord, &wr = R->windowCoord;

    // 1. Degenerate after snapping to 1/8 pixel.
    {
        const double px = snap(wp.x), py = snap(wp.y), qx = snap(wq.x), qy = snap(wq.y), rx = snap(wr.x),
                     ry = snap(wr.y);
        // Twice the signed area of the snapped triangle. Only this test uses the snapped
        // positions; the planes and edges below take the unsnapped ones.
        const double area = (px - rx) * (qy - ry) - (qx - rx) * (py - ry);
        if (area == 0.0 || std::isnan(area)) {
            return;
        }
    }

    const bool rgba = gc->modes.rgbMode;
    const bool smooth = gc->state.light.shadeModel == GL_SMOOTH;
    const bool depth = gc->state.enables.depthTest && gc->modes.haveDepthBuffer;
    const bool texture = gc->texturingActive && gc->procs.textureFragmentProc;
    const bool fog = gc->state.enables.fog;
    const bool stipple = gc->state.enables.polygonStipple;

    // 2, 3. Colour, edges, sampling, planes.
    __glColor flat = *gc->vertex.provokingVertex->color;
    // In colour index mode the index travels in r, and the other components are kept at zero.
    if (!rgba) {
        flat.g = flat.b = flat.a = 0.0f;
    }
    enum { kR, kG, kB, kA, kZ, kS, kT, kQ, kFog, kCount };
    Plane planes[kCount]{}; // only the planes set up below are read
    auto plane = [&](int k, GLfloat a, GLfloat b, GLfloat c) { planes[k].setUp(wp, wq, wr, a, b, c); };
    if (smooth) {
        plane(kR, P->color->r, Q->color->r, R->color->r);
        if (rgba) {
            plane(kG, P->color->g, Q->color->g, R->color->g);
            plane(kB, P->color->b, Q->color->b, R->color->b);
            plane(kA, P->color->a, Q->color->a, R->color->a);
        }
    }
    if (depth) {
        plane(kZ, wp.z, wq.z, wr.z);
    }
    if (texture) {
        // s, t and q are interpolated multiplied by the window w. Dividing by the interpolated q *
        // w at each pixel cancels that factor again.
        plane(kS, P->texture.s * wp.w, Q->texture.s * wq.w, R->texture.s * wr.w);
        plane(kT, P->texture.t * wp.w, Q->texture.t * wq.w, R->texture.t * wr.w);
        plane(kQ, P->texture.q * wp.w, Q->texture.q * wq.w, R->texture.q * wr.w);
        // The level of detail reads the gradients from the shade record.
        sh->dsdx = GLfloat(-planes[kS].nxz);
        sh->dsdy = GLfloat(-planes[kS].nyz);
        sh->dtdx = GLfloat(-planes[kT].nxz);
        sh->dtdy = GLfloat(-planes[kT].nyz);
        sh->dqdx = GLfloat(-planes[kQ].nxz);
        sh->dqdy = GLfloat(-planes[kQ].nyz);
    }
    if (fog) {
        plane(kFog, P->eyeCoord.z, Q->eyeCoord.z, R->eyeCoord.z);
    }
    Edge edges[3];
    // The third argument is the vertex opposite the side, which tells the edge where the interior
    // lies.
    edges[0].setUp(wp, wq, wr);
    edges[1].setUp(wq, wr, wp);
    edges[2].setUp(wr, wp, wq);
    auto inside = [&](GLfloat x, GLfloat y) { return edges[0].in(x, y) && edges[1].in(x, y) && edges[2].in(x, y); };

    const int n = gc->state.hints.polygonSmooth == GL_NICEST ? 8 : 4;
    const GLfloat step = 1.0f / GLfloat(n);
    // Offset of the first sample from the pixel centre. For n = 4 the step is 0.25 and the offsets
    // are -0.375, -0.125, 0.125 and 0.375, symmetric about the centre.
    const GLfloat first = -0.5f + 0.5f * step;
    const GLfloat weight = 1.0f / GLfloat(n * n);

    // 4. Bounding box, kept inside the clip box.
    const double minx = std::min({double(wp.x), double(wq.x), double(wr.x)});
    const double maxx = std::max({double(wp.x), double(wq.x), double(wr.x)});
    const double miny = std::min({double(wp.y), double(wq.y), double(wr.y)});
    const double maxy = std::max({double(wp.y), double(wq.y), double(wr.y)});
    const __glClipBox &box = gc->clipBox;
    // The conversion truncates toward zero, so the extra pixel on each side keeps partly covered
    // pixels in, also at negative coordinates. The clip box's x1 and y1 are exclusive, hence the -
    // 1 on them.
    const int64_t x0 = std::max<int64_t>(int64_t(minx) - 1, box.x0);
    const int64_t x1 = std::min<int64_t>(int64_t(maxx) + 1, int64_t(box.x1) - 1);
    const int64_t y0 = std::max<int64_t>(int64_t(miny) - 1, box.y0);
    const int64_t y1 = std::min<int64_t>(int64_t(maxy) + 1, int64_t(box.y1) - 1);

    __glFragment frag{};
    for (int64_t y = y0; y <= y1; y++) {
        // Whether the last pixel of this row was fully covered. It only decides if the corner test
        // is worth trying, so clearing it costs time but changes no coverage.
        bool prevFull = false;
        for (int64_t x = x0; x <= x1; x++) {
            // The pattern repeats every 32 pixels, with the leftmost pixel in the highest bit: x =
            // 33 reads bit 30 of its row.
            if (stipple && !((gc->stipple[y & 31] >> (31 - (x & 31))) & 1u)) {
                prevFull = false;
                continue;
            }
            const GLfloat cx = GLfloat(x) + 0.5f, cy = GLfloat(y) + 0.5f;
            GLfloat coverage;
            double ex = cx, ey = cy;
            const GLfloat corner = 0.5f - 0.5f * step;
            // The corners are the outermost samples of the grid. A triangle is convex, so when all
            // four are inside the rest are too, and the n * n tests can be skipped.
            if (prevFull && inside(cx - corner, cy - corner) && inside(cx + corner, cy - corner) &&
                inside(cx - corner, cy + corner) && inside(cx + corner, cy + corner)) {
                coverage = 1.0f;
            } else {
                int count = 0;
                GLfloat lox = 0, hix = 0, loy = 0, hiy = 0;
                for (int j = 0; j < n; j++) {
                    const GLfloat sy = cy + first + GLfloat(j) * step;
                    for (int i = 0; i < n; i++) {
                        const GLfloat sx = cx + first + GLfloat(i) * step;
                        if (inside(sx, sy)) {
                            if (count == 0) {
                                lox = hix = sx;
                                loy = hiy = sy;
                            } else {
                                lox = std::min(lox, sx);
                                hix = std::max(hix, sx);
                                loy = std::min(loy, sy);
                                hiy = std::max(hiy, sy);
                            }
                            count++;
                        }
                    }
                }
                prevFull = count == n * n;
                if (count == 0) {
                    continue;
                }
                coverage = GLfloat(count) * weight;
                // Evaluates at the middle of the box around the covered samples, as the pixel
                // centre may lie outside the triangle and give extrapolated values. If only the
                // columns at 10.625 and 10.875 are covered, ex is 10.75 and not 10.5.
                ex = 0.5 * (double(lox) + double(hix));
                ey = 0.5 * (double(loy) + double(hiy));
            }

            // Values at the evaluation point.
            if (smooth) {
                frag.color.r = GLfloat(planes[kR].at(ex, ey));
                frag.color.g = rgba ? GLfloat(planes[kG].at(ex, ey)) : 0.0f;
                frag.color.b = rgba ? GLfloat(planes[kB].at(ex, ey)) : 0.0f;
                frag.color.a = rgba ? GLfloat(planes[kA].at(ex, ey)) : 0.0f;
            } else {
                frag.color = flat;
            }
            if (texture) {
                const GLfloat sw = GLfloat(planes[kS].at(ex, ey)), tw = GLfloat(planes[kT].at(ex, ey)),
                              qw = GLfloat(planes[kQ].at(ex, ey));
                const GLfloat rho = gc->procs.polygonRhoProc ? gc->procs.polygonRhoProc(gc, sh, sw, tw, qw) : 0.0f;
                // A zero q * w yields texture coordinates of 0 instead of a division by zero.
                const GLfloat inv = qw != 0.0f ? 1.0f / qw : 0.0f;
                gc->procs.textureFragmentProc(gc, &frag, sw * inv, tw * inv, rho);
            }
            if (fog) {
                __glFogFragmentSlow(gc, &frag, GLfloat(planes[kFog].at(ex, ey)));
            }
            // Coverage is applied after texture and fog, so that neither can overwrite it or work
            // on an already reduced alpha.
            if (rgba) {
                frag.color.a *= coverage;
            } else {
                frag.color.r = __glBuildAntiAliasIndex(gc, frag.color.r, coverage);
            }
            frag.x = GLint(x);
            frag.y = GLint(y);
            frag.z = depth ? depthOf(planes[kZ].at(ex, ey)) : 0u;
            if (gc->procs.storeFragment && gc->drawBuffer) {
                gc->procs.storeFragment(gc->drawBuffer, &frag);
            }
        }
    }
}

} // extern "C"

// Texture coordinates, sampling and application: coordinate generation per
// vertex, level of detail, the level filters and the texture functions per
// fragment.
#include <cmath>
#include <cstring>

#include "glbuffers.h"
#include "glcontext.h"
#include "texfilter.h"

namespace {

using namespace krvgl_tex;

// Plane equation applied to a point: all four products count, so a plane's w term is scaled by the
// point's w.
inline GLfloat dot4(const __glCoord &p, const __glCoord &v)
{
    return p.x * v.x + p.y * v.y + p.z * v.z + p.w * v.w;
}

// s and t of the sphere map of a vertex.
void sphereMap(const __glVertexRecord *vx, GLfloat *s, GLfloat *t)
{
    // Reflects the unit eye vector u about the normal, r = u - 2n(n.u), which holds for a normal
    // of unit length. With u = (0, 0, -1) and n = (0.6, 0, 0.8), n.u is -0.8, r is (0.96, 0,
    // 0.28), m is 2 * sqrt(2.56) = 3.2, and s comes to 0.96 / 3.2 + 0.5 = 0.8 with t at 0.5.
    GLfloat u[3];
    const GLfloat e[3] = {vx->eyeCoord.x, vx->eyeCoord.y, vx->eyeCoord.z};
    __glNormalize(e, u);
    const GLfloat nx = vx->normal.x, ny = vx->normal.y, nz = vx->normal.z;
    const GLfloat ndu = nx * u[0] + ny * u[1] + nz * u[2];
    const GLfloat rx = u[0] - 2.0f * nx * ndu;
    const GLfloat ry = u[1] - 2.0f * ny * ndu;
    const GLfloat rz = u[2] - 2.0f * nz * ndu;
    const GLfloat m = GLfloat(2.0 * std::sqrt(double(rx * rx + ry * ry + (rz + 1.0f) * (rz + 1.0f))));
    // m is zero when r is (0, 0, -1), where the division has no answer; the middle of the map is
    // used instead.
    if (m == 0.0f) {
        *s = *t = 0.5f;
    } else {
        *s = rx / m + 0.5f;
        *t = ry / m + 0.5f;
    }
}

// The generated coordinates through the texture matrix into the vertex.
inline void finish(__glRenderContext *gc, __glVertexRecord *vx, GLfloat s, GLfloat t, GLfloat r, GLfloat q)
{
    // The result replaces the vertex's own coordinates, which the callers use as input, so a
    // second run on the same vertex would apply the matrix twice.
    const GLfloat in[4] = {s, t, r, q};
    const __glMatrix &m = gc->transform.textureTop->matrix;
    __glCoord out;
    m.xf4(&out, in, &m);
    vx->texture = __glTexCoord{out.x, out.y, out.z, out.w};
}

// out += w * in over the components present.
inline void accumulate(GLint comps, GLfloat w, const __glTexel &in, __glTexel *out)
{
    // Adds to what is there, so out has to be zeroed before the first call. One or two components
    // use luminance, three or four use r, g and b; two and four also carry alpha.
    if (comps <= 2) {
        out->luminance += w * in.luminance;
    } else {
        out->r += w * in.r;
        out->g += w * in.g;
        out->b += w * in.b;
    }
    if (comps == 2 || comps == 4) {
        out->alpha += w * in.alpha;
    }
}

// Runs the texture's one-level filter on level d. levelWithin limits d first, so the index stays
// inside the level array.
inline void sampleLevel(__glRenderContext *gc, __glTextureRecord *tex, GLint d, __glColor *color, GLfloat s, GLfloat t,
                        __glTexel *out, bool linear)
{
    __glMipmapLevel *lv = &tex->level[levelWithin(tex, d)];
    (linear ? tex->linearProc : tex->nearestProc)(gc, tex, lv, color, s, t, out);
}

// Blends the two levels on either side of lambda by its fraction. With maxLevel 3 and lambda 1.25,
// d is 1 and f is 0.25, giving 0.75 of level 1 plus 0.25 of level 2.
void twoLevels(__glRenderContext *gc, __glTextureRecord *tex, GLfloat lambda, __glColor *color, GLfloat s, GLfloat t,
               __glTexel *out, bool linear)
{
    // NaN and values at or past the last level have to leave here, because converting NaN or a
    // huge float to an integer below is undefined.
    if (std::isnan(lambda) || lambda >= GLfloat(tex->maxLevel) || lambda < 0.0f) {
        sampleLevel(gc, tex, tex->maxLevel, color, s, t, out, linear);
        return;
    }
    const GLint d = GLint(lambda);
    if (d + 1 > tex->maxLevel) {
        sampleLevel(gc, tex, tex->maxLevel, color, s, t, out, linear);
        return;
    }
    __glTexel t0, t1;
    zeroTexel(&t0);
    zeroTexel(&t1);
    sampleLevel(gc, tex, d, color, s, t, &t0, linear);
    sampleLevel(gc, tex, d + 1, color, s, t, &t1, linear);
    const GLfloat f = lambda - std::floor(lambda);
    zeroTexel(out);
    // Level 0's component count picks the fields blended for both levels, so the levels need to
    // agree on it.
    const GLint comps = tex->level[0].components;
    accumulate(comps, 1.0f - f, t0, out);
    accumulate(comps, f, t1, out);
}

// envProc changes the fragment's colour in place, so the incoming colour is an operand as well as
// the destination.
inline void applyEnv(__glRenderContext *gc, __glTextureRecord *tex, __glFragment *frag, __glTexel *texel)
{
    tex->envProc(gc, &frag->color, texel);
}

} // namespace

extern "C" {

// ---- coordinate generation

void __glCalcTexture(__glRenderContext *gc, __glVertexRecord *vx)
{
    const __glTexCoord tc = vx->texture;
    finish(gc, vx, tc.s, tc.t, tc.r, tc.q);
}

// Generates s and t without looking at the enables; r and q pass through as they are. Any other
// mix of modes needs __glCalcMixedTexture.
void __glCalcEyeLinear(__glRenderContext *gc, __glVertexRecord *vx)
{
    const __glTextureState &ts = gc->state.texture;
    finish(gc, vx, dot4(ts.s.eyePlaneEquation, vx->eyeCoord), dot4(ts.t.eyePlaneEquation, vx->eyeCoord), vx->texture.r,
           vx->texture.q);
}

void __glCalcObjectLinear(__glRenderContext *gc, __glVertexRecord *vx)
{
    const __glTextureState &ts = gc->state.texture;
    finish(gc, vx, dot4(ts.s.objectPlaneEquation, vx->objectCoord), dot4(ts.t.objectPlaneEquation, vx->objectCoord),
           vx->texture.r, vx->texture.q);
}

void __glCalcSphereMap(__glRenderContext *gc, __glVertexRecord *vx)
{
    GLfloat s, t;
    sphereMap(vx, &s, &t);
    finish(gc, vx, s, t, vx->texture.r, vx->texture.q);
}

// The general case: each coordinate follows its own enable and mode, and one that is not generated
// keeps the vertex's current value.
void __glCalcMixedTexture(__glRenderContext *gc, __glVertexRecord *vx)
{
    const __glTextureState &ts = gc->state.texture;
    const __glEnableState &en = gc->state.enables;
    const __glTextureCoordState *gen[4] = {&ts.s, &ts.t, &ts.r, &ts.q};
    GLfloat v[4] = {vx->texture.s, vx->texture.t, vx->texture.r, vx->texture.q};
    bool haveSphere = false;
    GLfloat sphere[2] = {0.0f, 0.0f};
    for (int i = 0; i < 4; i++) {
        if (!en.texGen[i]) {
            continue;
        }
        switch (gen[i]->mode) {
        case GL_EYE_LINEAR: v[i] = dot4(gen[i]->eyePlaneEquation, vx->eyeCoord); break;
        case GL_OBJECT_LINEAR: v[i] = dot4(gen[i]->objectPlaneEquation, vx->objectCoord); break;
        case GL_SPHERE_MAP:
            if (i < 2) {
                // One sphere map calculation yields both s and t, so the second coordinate reuses
                // the first one's result.
                if (!haveSphere) {
                    sphereMap(vx, &sphere[0], &sphere[1]);
                    haveSphere = true;
                }
                v[i] = sphere[i];
            }
            break;
        default: break;
        }
    }
    finish(gc, vx, v[0], v[1], v[2], v[3]);
}

// ---- level of detail

GLfloat __glComputePolygonRho(__glRenderContext *gc, __glShade *sh, GLfloat sw, GLfloat tw, GLfloat qw)
{
    // polygonRho subtracts points one step either side of the fragment, two steps apart, hence its
    // factor 0.25 on the square. With dsdx 1/64, qw 1, no other gradients and a width of 64, the
    // difference is 2 texels and rho is 0.25 * 4 = 1.
    const __glMipmapLevel &l0 = gc->currentTexture->level[0];
    return polygonRho(sh, sw, tw, qw, l0.width2f, l0.height2f);
}

// A line hands its per-pixel steps of s*w, t*w, q*w in the shade record's
// x gradients: rho is the squared texel change over one pixel.
GLfloat __glComputeLineRho(__glRenderContext *gc, __glShade *sh, GLfloat s, GLfloat t, GLfloat qw)
{
    const __glMipmapLevel &l0 = gc->currentTexture->level[0];
    if (qw == 0.0f) {
        return 0.0f;
    }
    // Quotient rule on s*w / q*w. Here s and t are already divided, unlike the numerators the
    // polygon version takes. With dsdx and dqdx 0.02, s 0.5, qw 0.5 and width 64, ds is 0.01 / 0.5
    // * 64 = 1.28 texels.
    const GLfloat ds = (sh->dsdx - s * sh->dqdx) / qw * l0.width2f;
    const GLfloat dt = (sh->dtdx - t * sh->dqdx) / qw * l0.height2f;
    return ds * ds + dt * dt;
}

// Stands in for the rho calculation at no cost where the fragment procedure ignores rho, as
// __glFastTextureFragment does.
GLfloat __glNopLineRho(__glRenderContext *, __glShade *, GLfloat, GLfloat, GLfloat)
{
    return 0.0f;
}
GLfloat __glNopPolygonRho(__glRenderContext *, __glShade *, GLfloat, GLfloat, GLfloat)
{
    return 0.0f;
}

// ---- fragment procs

void __glFastTextureFragment(__glRenderContext *gc, __glFragment *frag, GLfloat s, GLfloat t, GLfloat)
{
    // withLevelSampler tests for this function's address and then lets LevelSampler do the same
    // work inline, so a change to the steps here has to be made there too.
    __glTextureRecord *tex = gc->currentTexture;
    __glTexel texel;
    // Filters may write just the fields their component count uses; zeroing first keeps the rest
    // defined.
    zeroTexel(&texel);
    tex->magnifyProc(gc, tex, 0.0f, &frag->color, s, t, &texel);
    applyEnv(gc, tex, frag, &texel);
}

void __glTextureFragment(__glRenderContext *gc, __glFragment *frag, GLfloat s, GLfloat t, GLfloat rho)
{
    __glTextureRecord *tex = gc->currentTexture;
    __glTexel texel;
    zeroTexel(&texel);
    // A NaN rho fails this comparison and so takes the minification filter.
    if (rho <= tex->c) {
        tex->magnifyProc(gc, tex, 0.0f, &frag->color, s, t, &texel);
    } else {
        // Lambda is passed as 0, which suits filters that ignore it, such as __glNearestFilter and
        // __glLinearFilter. Filters that choose a level by lambda need __glMipMapFragment.
        tex->minifyProc(gc, tex, 0.0f, &frag->color, s, t, &texel);
    }
    applyEnv(gc, tex, frag, &texel);
}

void __glMipMapFragment(__glRenderContext *gc, __glFragment *frag, GLfloat s, GLfloat t, GLfloat rho)
{
    __glTextureRecord *tex = gc->currentTexture;
    __glTexel texel;
    zeroTexel(&texel);
    if (rho <= tex->c) {
        tex->magnifyProc(gc, tex, 0.0f, &frag->color, s, t, &texel);
    } else {
        // rho is a square, so lambdaOf halves its base-2 logarithm: rho 16 means 4 texels per
        // pixel and lambda 2. The logarithm is taken just for minified fragments.
        tex->minifyProc(gc, tex, lambdaOf(rho), &frag->color, s, t, &texel);
    }
    applyEnv(gc, tex, frag, &texel);
}

// ---- texture functions

void __glTextureModulate1(__glRenderContext *, __glColor *c, __glTexel *tx)
{
    // byEnv recognises the texture functions by address and puts the matching template in their
    // place, so each one has to stay a plain call of its own instance.
    modulate<1>(c, tx);
}
void __glTextureModulate2(__glRenderContext *, __glColor *c, __glTexel *tx)
{
    modulate<2>(c, tx);
}
void __glTextureModulate3(__glRenderContext *, __glColor *c, __glTexel *tx)
{
    modulate<3>(c, tx);
}
void __glTextureModulate4(__glRenderContext *, __glColor *c, __glTexel *tx)
{
    modulate<4>(c, tx);
}

void __glTextureDecal3(__glRenderContext *gc, __glColor *c, __glTexel *tx)
{
    // The texel replaces the colour outright, so it has to be scaled to the buffer's units; the
    // fragment's alpha is left alone.
    const __glColorBuffer &cb = gc->front;
    const GLfloat scale[3] = {cb.redScale, cb.greenScale, cb.blueScale};
    decal<3>(scale, c, tx);
}

void __glTextureDecal4(__glRenderContext *gc, __glColor *c, __glTexel *tx)
{
    // With texel alpha 0.25, red 1, a red scale of 255 and an incoming red of 100, the result is
    // 0.75 * 100 + 0.25 * 255 = 138.75. The fragment's alpha stays as it was.
    const __glColorBuffer &cb = gc->front;
    const GLfloat scale[3] = {cb.redScale, cb.greenScale, cb.blueScale};
    decal<4>(scale, c, tx);
}

void __glTextureBlend1(__glRenderContext *gc, __glColor *c, __glTexel *tx)
{
    // The environment colour is mixed in without scaling, so it has to be stored in the same units
    // as the fragment's colour.
    blend<1>(gc->state.texture.env.color, c, tx);
}

void __glTextureBlend2(__glRenderContext *gc, __glColor *c, __glTexel *tx)
{
    blend<2>(gc->state.texture.env.color, c, tx);
}

// ---- one-level filters

void __glNearestFilter1(__glRenderContext *, __glTextureRecord *tex, __glMipmapLevel *lv, __glColor *, GLfloat s,
                        GLfloat, __glTexel *out)
{
    // An empty level gives a zero texel. Without this test nearestIndex would return size - 1,
    // which is -1 for a size of 0.
    if (lv->components == 0 || lv->width2 <= 0) {
        zeroTexel(out);
        return;
    }
    tex->extractProc(lv, tex, 0, nearestIndex(s, tex->params.sWrapMode, lv->width2), out);
}

void __glNearestFilter2(__glRenderContext *, __glTextureRecord *tex, __glMipmapLevel *lv, __glColor *, GLfloat s,
                        GLfloat t, __glTexel *out)
{
    if (lv->components == 0 || lv->width2 <= 0 || lv->height2 <= 0) {
        zeroTexel(out);
        return;
    }
    // The row comes before the column in extractProc's arguments. For 8 texels, s = 1.25 gives
    // column 2 under GL_REPEAT and the last column, 7, when clamped.
    tex->extractProc(lv, tex, nearestIndex(t, tex->params.tWrapMode, lv->height2),
                     nearestIndex(s, tex->params.sWrapMode, lv->width2), out);
}

void __glLinearFilter1(__glRenderContext *, __glTextureRecord *tex, __glMipmapLevel *lv, __glColor *, GLfloat s,
                       GLfloat, __glTexel *out)
{
    zeroTexel(out);
    if (lv->components == 0 || lv->width2 <= 0) {
        return;
    }
    GLint i0, i1;
    GLfloat a;
    // Clamped indices can run from -1 to the size: s = 0 gives -1 and 0 with weight 0.5, so
    // extractProc has to accept an index one outside the level. Under GL_REPEAT they wrap by a
    // mask, which needs a power-of-two size; for 8 texels the same s gives 7 and 0.
    linearIndices(s, tex->params.sWrapMode, lv->width2, &i0, &i1, &a);
    // These are not zeroed, so extractProc has to set every field that accumulate reads for this
    // component count.
    __glTexel t0, t1;
    tex->extractProc(lv, tex, 0, i0, &t0);
    tex->extractProc(lv, tex, 0, i1, &t1);
    const GLint comps = lv->components;
    accumulate(comps, 1.0f - a, t0, out);
    accumulate(comps, a, t1, out);
}

void __glLinearFilter2(__glRenderContext *, __glTextureRecord *tex, __glMipmapLevel *lv, __glColor *, GLfloat s,
                       GLfloat t, __glTexel *out)
{
    zeroTexel(out);
    if (lv->components == 0 || lv->width2 <= 0 || lv->height2 <= 0) {
        return;
    }
    // Borderless levels with stored texels are read directly, without four extractProc calls. Both
    // paths have to use the same indices and weights, or the result would depend on how the level
    // is stored.
    if (lv->border == 0 && lv->texels) {
        switch (lv->components) {
        case 1: linearDirect<1>(tex, lv, s, t, out); return;
        case 2: linearDirect<2>(tex, lv, s, t, out); return;
        case 3: linearDirect<3>(tex, lv, s, t, out); return;
        case 4: linearDirect<4>(tex, lv, s, t, out); return;
        default: break;
        }
    }
    GLint i0, i1, j0, j1;
    GLfloat a, b;
    linearIndices(s, tex->params.sWrapMode, lv->width2, &i0, &i1, &a);
    linearIndices(t, tex->params.tWrapMode, lv->height2, &j0, &j1, &b);
    __glTexel t00, t01, t10, t11;
    tex->extractProc(lv, tex, j0, i0, &t00);
    tex->extractProc(lv, tex, j0, i1, &t01);
    tex->extractProc(lv, tex, j1, i0, &t10);
    tex->extractProc(lv, tex, j1, i1, &t11);
    const GLint comps = lv->components;
    // The four weights add up to 1: a = 0.25 and b = 0.5 give 0.375, 0.125, 0.375 and 0.125.
    accumulate(comps, (1.0f - a) * (1.0f - b), t00, out);
    accumulate(comps, a * (1.0f - b), t01, out);
    accumulate(comps, (1.0f - a) * b, t10, out);
    accumulate(comps, a * b, t11, out);
}

// ---- texture filters

void __glNearestFilter(__glRenderContext *gc, __glTextureRecord *tex, GLfloat, __glColor *color, GLfloat s, GLfloat t,
                       __glTexel *out)
{
    // Lambda is ignored and level 0 used. byFilter compares magnifyProc with this function and
    // __glLinearFilter to pick the inline sampler.
    tex->nearestProc(gc, tex, &tex->level[0], color, s, t, out);
}

void __glLinearFilter(__glRenderContext *gc, __glTextureRecord *tex, GLfloat, __glColor *color, GLfloat s, GLfloat t,
                      __glTexel *out)
{
    tex->linearProc(gc, tex, &tex->level[0], color, s, t, out);
}

// Takes one nearest texel from one level. Above 1.5, nearestLevel rounds lambda with halves going
// down: if the texture has enough levels, 2.5 gives 2 and 2.6 gives 3.
void __glNMNFilter(__glRenderContext *gc, __glTextureRecord *tex, GLfloat lambda, __glColor *color, GLfloat s,
                   GLfloat t, __glTexel *out)
{
    sampleLevel(gc, tex, nearestLevel(tex, lambda), color, s, t, out, false);
}

// Chooses the level as __glNMNFilter does, but samples it with linearProc.
void __glLMNFilter(__glRenderContext *gc, __glTextureRecord *tex, GLfloat lambda, __glColor *color, GLfloat s,
                   GLfloat t, __glTexel *out)
{
    sampleLevel(gc, tex, nearestLevel(tex, lambda), color, s, t, out, true);
}

// One nearest sample from each of two levels, blended by lambda's fraction; within a level there
// is no smoothing.
void __glNMLFilter(__glRenderContext *gc, __glTextureRecord *tex, GLfloat lambda, __glColor *color, GLfloat s,
                   GLfloat t, __glTexel *out)
{
    twoLevels(gc, tex, lambda, color, s, t, out, false);
}

// Linear within both levels and between them: with __glLinearFilter2 as linearProc, a blended
// fragment reads eight texels.
void __glLMLFilter(__glRenderContext *gc, __glTextureRecord *tex, GLfloat lambda, __glColor *color, GLfloat s,
                   GLfloat t, __glTexel *out)
{
    twoLevels(gc, tex, lambda, color, s, t, out, true);
}

} // extern "C"

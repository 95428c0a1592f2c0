// The fused fill of textured, depth-tested RGBA triangles (trifill.h,
// fillTexturedDirect): where the span chain is the 32-bit depth stage and
// the general colour stage (__glSlowSpan) and the colour buffer grants the
// rows of the whole clip box, each span is depth-tested, textured and
// stored in one loop.  Each value is the one those stages compute, by the
// same operations: the depth test and writes of depthSpan, the colours, s,
// t and q stepped along the span as slowLoop steps them, the texture
// sampled by the inline filters the fragment procedures use (texfilter.h)
// or, for the textures they do not cover, through the procedures
// themselves, and the colour stored as the buffer's store procedure stores
// it (each channel limited to 0 .. 255 and truncated, alpha into the alpha
// plane).  The walk is trifill::fill's.
#include "directspans.h"
#include "texfilter.h"
#include "trifill.h"

namespace {

using namespace krvgl_tex;

// What a span needs besides its fragment: the state, the rows and the
// texture, and the span proc the triangle's texture chose.
struct TexturedSpans;
using TexturedSpanProc = void (*)(const TexturedSpans &st, const __glFragment &f, GLint w);

struct TexturedSpans {
    __glRenderContext *gc;
    const __glShade *sh;
    __glTextureRecord *tex;
    GLuint *depth;
    ptrdiff_t depthWidth, depthBias;
    char *colourRows;
    ptrdiff_t bytesPerLine, xBias;
    GLubyte *alphaRows; // NULL without the alpha plane
    ptrdiff_t alphaStride;
    GLint *dirty;
    bool less, write; // GL_LESS (else GL_LEQUAL); depth writes
    TexturedSpanProc proc;

    void operator()(__glFragment &frag, GLint w) const { proc(*this, frag, w); }
};

// The span of the colour stage (slowLoop) with the depth stage before it,
// texturing each pixel that passes by sample(colour, s, t, q, 1 / q).
template <class Sample>
void texturedSpan(const TexturedSpans &st, const __glFragment &f, GLint w)
{
    const Sample sample(st);
    const __glShade *sh = st.sh;
    const GLint x = f.x, y = f.y;
    GLuint *e = st.depth + (ptrdiff_t(y) * st.depthWidth + x + st.depthBias);
    auto *p = reinterpret_cast<uint32_t *>(st.colourRows - ptrdiff_t(y) * st.bytesPerLine) + (x + st.xBias);
    GLubyte *a = st.alphaRows ? st.alphaRows - ptrdiff_t(y) * st.alphaStride + x : nullptr;
    GLuint z = f.z;
    const GLuint step = GLuint(sh->dzdx);
    // slowLoop's values and steps.
    const bool smooth = sh->smooth;
    const GLfloat drdx = smooth ? sh->drdx : 0.0f, dgdx = smooth ? sh->dgdx : 0.0f;
    const GLfloat dbdx = smooth ? sh->dbdx : 0.0f, dadx = smooth ? sh->dadx : 0.0f;
    const GLfloat dsdx = sh->dsdx, dtdx = sh->dtdx, dqdx = sh->dqdx;
    GLfloat s = f.s, t = f.t, q = f.q;
    const bool fixedQ = dqdx == 0.0f && q != 0.0f;
    const GLfloat fixedR = fixedQ ? GLfloat(1.0 / double(q)) : 0.0f;
    __glColor color = f.color;
    bool any = false;
    for (GLint i = 0; i < w; i++) {
        if (st.less ? z < e[i] : z <= e[i]) {
            if (st.write) {
                e[i] = z;
            }
            __glColor c = color;
            const GLfloat r = fixedQ ? fixedR : GLfloat(1.0 / double(q));
            sample(c, s, t, q, r);
            p[i] = (__glChannel255(c.r) << 16) | (__glChannel255(c.g) << 8) | __glChannel255(c.b);
            if (a) {
                a[i] = GLubyte(__glChannel255(c.a));
            }
            any = true;
        }
        z += step;
        s += dsdx;
        t += dtdx;
        q += dqdx;
        color.r += drdx;
        color.g += dgdx;
        color.b += dbdx;
        color.a += dadx;
    }
    if (any) {
        *st.dirty = 1;
    }
}

// A texture sampled as __glFastTextureFragment samples it (one filter,
// level 0): krvgl_tex::LevelSampler.
template <int N, bool Linear, bool Repeat, Env E>
struct LevelSample {
    LevelSampler<N, Linear, Repeat, E> sampler;
    explicit LevelSample(const TexturedSpans &st)
        : sampler{st.tex,
                  &st.tex->level[0],
                  {st.gc->front.redScale, st.gc->front.greenScale, st.gc->front.blueScale},
                  st.gc->state.texture.env.color}
    {
    }
    [[gnu::always_inline]] void operator()(__glColor &c, GLfloat s, GLfloat t, GLfloat, GLfloat r) const
    {
        sampler(&c, s * r, t * r);
    }
};

// Whether a level is read directly: no border, texels of N components.
template <int N>
inline bool directLevel(const __glMipmapLevel *lv)
{
    return lv->border == 0 && lv->texels && lv->components == N && lv->width2 > 0 && lv->height2 > 0;
}

// How a level is filtered: __glLinearFilter2 and __glNearestFilter2 (with
// the plain texel extraction) for a level read directly (repeat: both wrap
// modes GL_REPEAT, so that every index is inside the level and
// linearDirect's bounds are not asked), the procedures themselves for any
// other.
template <int N>
[[gnu::always_inline]] inline void linearLevel(__glRenderContext *gc, __glTextureRecord *tex, __glMipmapLevel *lv,
                                               bool direct, bool repeat, __glColor *c, GLfloat s, GLfloat t,
                                               __glTexel *out)
{
    if (direct) {
        zeroTexel(out);
        if (repeat) {
            linearDirect<N, true>(tex, lv, s, t, out);
        } else {
            linearDirect<N>(tex, lv, s, t, out);
        }
    } else {
        __glLinearFilter2(gc, tex, lv, c, s, t, out);
    }
}
template <int N>
[[gnu::always_inline]] inline void nearestLevel(__glRenderContext *gc, __glTextureRecord *tex, __glMipmapLevel *lv,
                                                bool direct, __glColor *c, GLfloat s, GLfloat t, __glTexel *out)
{
    if (direct) {
        nearestDirect<N>(tex, lv, s, t, out);
    } else {
        __glNearestFilter2(gc, tex, lv, c, s, t, out);
    }
}

// The minification filters a Sampled texture writes out: level 0 nearest or
// linear (__glTextureFragment's), the nearest level nearest or linear
// (__glMipMapFragment's), or another (its procedure called).
enum Minify { kNearest0, kLinear0, kNMN, kLMN, kOtherMinify };

// A texture sampled as __glTextureFragment (Mip false) or
// __glMipMapFragment (Mip true) sample it, with the polygon's level of
// detail (__glComputePolygonRho), a magnification filter of level 0 and
// the texture function of N components E.
template <int N, bool Mip, Minify Min, Env E>
struct Sampled {
    __glRenderContext *gc;
    const __glShade *sh;
    __glTextureRecord *tex;
    GLfloat width, height, c;
    bool magnifyLinear, direct0, repeat;
    GLfloat scale[3];
    __glColor envColor; // GL_BLEND's

    explicit Sampled(const TexturedSpans &st)
        : gc(st.gc), sh(st.sh), tex(st.tex), width(st.tex->level[0].width2f), height(st.tex->level[0].height2f),
          c(st.tex->c), magnifyLinear(st.tex->magnifyProc == __glLinearFilter),
          direct0(directLevel<N>(&st.tex->level[0])),
          repeat(st.tex->params.sWrapMode == GL_REPEAT && st.tex->params.tWrapMode == GL_REPEAT),
          scale{st.gc->front.redScale, st.gc->front.greenScale, st.gc->front.blueScale},
          envColor(st.gc->state.texture.env.color)
    {
    }
    [[gnu::always_inline]] void operator()(__glColor &colour, GLfloat sw, GLfloat tw, GLfloat qw, GLfloat r) const
    {
        const GLfloat rho = polygonRho(sh, sw, tw, qw, width, height);
        const GLfloat s = sw * r, t = tw * r;
        __glTexel texel;
        zeroTexel(&texel);
        __glMipmapLevel *const level0 = &tex->level[0];
        if (rho <= c) {
            if (magnifyLinear) {
                linearLevel<N>(gc, tex, level0, direct0, repeat, &colour, s, t, &texel);
            } else {
                nearestLevel<N>(gc, tex, level0, direct0, &colour, s, t, &texel);
            }
        } else {
            const GLfloat lambda = Mip ? lambdaOf(rho) : 0.0f;
            if constexpr (Min == kNearest0) {
                nearestLevel<N>(gc, tex, level0, direct0, &colour, s, t, &texel);
            } else if constexpr (Min == kLinear0) {
                linearLevel<N>(gc, tex, level0, direct0, repeat, &colour, s, t, &texel);
            } else if constexpr (Min == kNMN || Min == kLMN) {
                __glMipmapLevel *lv = &tex->level[levelWithin(tex, krvgl_tex::nearestLevel(tex, lambda))];
                if constexpr (Min == kNMN) {
                    nearestLevel<N>(gc, tex, lv, directLevel<N>(lv), &colour, s, t, &texel);
                } else {
                    linearLevel<N>(gc, tex, lv, directLevel<N>(lv), repeat, &colour, s, t, &texel);
                }
            } else {
                tex->minifyProc(gc, tex, lambda, &colour, s, t, &texel);
            }
        }
        if constexpr (E == kModulate) {
            modulate<N>(&colour, &texel);
        } else if constexpr (E == kDecal) {
            decal<N>(scale, &colour, &texel);
        } else {
            blend<N>(envColor, &colour, &texel);
        }
    }
};

// Any other texture: through the context's fragment procedure, as slowSpan
// calls it.
struct Procedures {
    __glRenderContext *gc;
    __glShade *sh;
    explicit Procedures(const TexturedSpans &st) : gc(st.gc), sh(const_cast<__glShade *>(st.sh)) {}
    void operator()(__glColor &colour, GLfloat s, GLfloat t, GLfloat q, GLfloat r) const
    {
        const GLfloat rho = gc->procs.polygonRhoProc ? gc->procs.polygonRhoProc(gc, sh, s, t, q) : 0.0f;
        __glFragment frag{};
        frag.color = colour;
        gc->procs.textureFragmentProc(gc, &frag, s * r, t * r, rho);
        colour = frag.color;
    }
};

template <int N, bool Mip, Env E>
TexturedSpanProc sampledByMinify(const __glTextureRecord *tex)
{
    const __glTextureMinMagProc min = tex->minifyProc;
    if (!Mip && min == __glNearestFilter) {
        return texturedSpan<Sampled<N, false, kNearest0, E>>;
    }
    if (!Mip && min == __glLinearFilter) {
        return texturedSpan<Sampled<N, false, kLinear0, E>>;
    }
    if (Mip && min == __glNMNFilter) {
        return texturedSpan<Sampled<N, true, kNMN, E>>;
    }
    if (Mip && min == __glLMNFilter) {
        return texturedSpan<Sampled<N, true, kLMN, E>>;
    }
    return texturedSpan<Sampled<N, Mip, kOtherMinify, E>>;
}

template <int N, Env E>
TexturedSpanProc sampledOf(const __glRenderContext *gc, const __glTextureRecord *tex)
{
    return gc->procs.textureFragmentProc == __glMipMapFragment ? sampledByMinify<N, true, E>(tex)
                                                               : sampledByMinify<N, false, E>(tex);
}

// The span proc for the current texture.
TexturedSpanProc spanProcFor(__glRenderContext *gc)
{
    TexturedSpanProc proc = nullptr;
    if (withLevelSampler(gc, [&proc](const auto &sampler) {
            using S = std::decay_t<decltype(sampler)>;
            proc = texturedSpan<LevelSample<S::kComponents, S::kLinear, S::kRepeat, S::kEnv>>;
        })) {
        return proc;
    }
    const __glTextureRecord *tex = gc->currentTexture;
    const __glTextureFragmentProc fragment = gc->procs.textureFragmentProc;
    static constexpr __glExtractTexelProc plain[4] = {__glExtractTexel1, __glExtractTexel2, __glExtractTexel3,
                                                      __glExtractTexel4};
    const GLint components = tex->level[0].components;
    if ((fragment == __glMipMapFragment || fragment == __glTextureFragment) && tex->dim == 2 && components >= 1 &&
        components <= 4 && tex->extractProc == plain[components - 1] &&
        gc->procs.polygonRhoProc == __glComputePolygonRho && tex->linearProc == __glLinearFilter2 &&
        tex->nearestProc == __glNearestFilter2 &&
        (tex->magnifyProc == __glLinearFilter || tex->magnifyProc == __glNearestFilter)) {
        const __glTextureEnvProc env = tex->envProc;
        switch (components) {
        case 1:
            if (env == __glTextureModulate1) {
                return sampledOf<1, kModulate>(gc, tex);
            }
            if (env == __glTextureBlend1) {
                return sampledOf<1, kBlend>(gc, tex);
            }
            break;
        case 2:
            if (env == __glTextureModulate2) {
                return sampledOf<2, kModulate>(gc, tex);
            }
            if (env == __glTextureBlend2) {
                return sampledOf<2, kBlend>(gc, tex);
            }
            break;
        case 3:
            if (env == __glTextureModulate3) {
                return sampledOf<3, kModulate>(gc, tex);
            }
            if (env == __glTextureDecal3) {
                return sampledOf<3, kDecal>(gc, tex);
            }
            break;
        case 4:
            if (env == __glTextureModulate4) {
                return sampledOf<4, kModulate>(gc, tex);
            }
            if (env == __glTextureDecal4) {
                return sampledOf<4, kDecal>(gc, tex);
            }
            break;
        default: break;
        }
    }
    return texturedSpan<Procedures>;
}

} // namespace

namespace trifill {

bool fillTexturedDirect(__glRenderContext *gc, __glVertexRecord *P, __glVertexRecord *Q, __glVertexRecord *R,
                        __glShade *sh, const Modes &m)
{
    __glColorBuffer *cfb = gc->drawBuffer;
    const __glProcTable &procs = gc->procs;
    const GLenum func = gc->state.depth.testFunc;
    if (!cfb || !cfb->directRows || !gc->texturingActive || !procs.textureFragmentProc || !gc->currentTexture ||
        cfb->span != __glSlowSpan || (func != GL_LESS && func != GL_LEQUAL)) {
        return false;
    }
    const ChainSpans chain(gc, cfb, sh);
    if (!depthThenRowChain(gc, chain)) {
        return false;
    }
    const __glDirectRows *rows = clipBoxKeptRows(gc);
    if (!rows) {
        return false;
    }
    const __glDepthBuffer &dfb = gc->depthBuffer;
    TexturedSpans spans;
    spans.gc = gc;
    spans.sh = sh;
    spans.tex = gc->currentTexture;
    spans.depth = static_cast<GLuint *>(dfb.header.base);
    spans.depthWidth = dfb.header.outerWidth;
    spans.depthBias = -ptrdiff_t(gc->yOffset) * spans.depthWidth - gc->xOffset;
    spans.colourRows = rows->data + ptrdiff_t(rows->top) * rows->bytesPerLine;
    spans.bytesPerLine = rows->bytesPerLine;
    spans.xBias = -ptrdiff_t(rows->left);
    spans.alphaStride = rows->alphaStride;
    spans.alphaRows =
        rows->alpha ? rows->alpha + ptrdiff_t(rows->top) * rows->alphaStride - ptrdiff_t(rows->left) : nullptr;
    spans.dirty = rows->dirty;
    spans.less = func == GL_LESS;
    spans.write = gc->state.depth.writeEnable;
    spans.proc = spanProcFor(gc);
    fill(gc, P, Q, R, sh, m, spans);
    return true;
}

} // namespace trifill

// The general triangle fill: flat or smooth colour (alpha included in RGBA
// mode, the index alone in colour-index mode), depth, texture numerators and
// fog, as the state asks.
#include <cstddef>
#include <cstring>

#include "directspans.h"
#include "trifill.h"

#if defined(__SSE2__) || defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// e[i] = z + i * step for i < w, wrapping as repeated additions of step do.
inline void storeDepthRun(GLuint *e, GLuint z, GLuint step, GLint w)
{
    GLint i = 0;
#if defined(__SSE2__) || defined(__x86_64__)
    if (w >= 8) {
        __m128i v0 = _mm_setr_epi32(int(z), int(z + step), int(z + 2 * step), int(z + 3 * step));
        const __m128i four = _mm_set1_epi32(int(4 * step)), eight = _mm_set1_epi32(int(8 * step));
        __m128i v1 = _mm_add_epi32(v0, four);
        for (; w - i >= 8; i += 8) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(e + i), v0);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(e + i + 4), v1);
            v0 = _mm_add_epi32(v0, eight);
            v1 = _mm_add_epi32(v1, eight);
        }
    }
#endif
    for (; i < w; i++) {
        e[i] = z + GLuint(i) * step;
    }
}

#if defined(__x86_64__)
// storeOneColour (below) of a row of at least eight pixels, with 32-byte
// stores: thirty-two pixels a step, then eight, then the last eight of the
// row, the ones among them already stored getting the same values again.
// The depth of pixel i is z + i * step, wrapping, as everywhere below.
template <bool Write, bool Alpha>
[[gnu::target("avx2")]] void storeOneColourWide(GLuint *e, GLuint z, GLuint step, uint32_t *p, GLubyte *a, GLuint v,
                                                GLint w)
{
    const __m256i colour = _mm256_set1_epi32(int(v & 0xFFFFFFu));
    const __m256i alpha = _mm256_set1_epi8(char(GLubyte(v >> 24)));
    const __m256i lanes = _mm256_mullo_epi32(_mm256_set1_epi32(int(step)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const __m256i eight = _mm256_set1_epi32(int(8 * step));
    __m256i z8 = _mm256_add_epi32(_mm256_set1_epi32(int(z)), lanes);
    GLint i = 0;
    for (; w - i >= 32; i += 32) {
        for (GLint k = 0; k < 32; k += 8) {
            if constexpr (Write) {
                _mm256_storeu_si256(reinterpret_cast<__m256i *>(e + i + k), z8);
                z8 = _mm256_add_epi32(z8, eight);
            }
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(p + i + k), colour);
        }
        if constexpr (Alpha) {
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(a + i), alpha);
        }
    }
    for (; w - i >= 8; i += 8) {
        if constexpr (Write) {
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(e + i), z8);
            z8 = _mm256_add_epi32(z8, eight);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(p + i), colour);
        if constexpr (Alpha) {
            _mm_storel_epi64(reinterpret_cast<__m128i *>(a + i), _mm256_castsi256_si128(alpha));
        }
    }
    if (i < w) {
        const GLint last = w - 8;
        if constexpr (Write) {
            z8 = _mm256_add_epi32(_mm256_set1_epi32(int(z + GLuint(last) * step)), lanes);
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(e + last), z8);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(p + last), colour);
        if constexpr (Alpha) {
            _mm_storel_epi64(reinterpret_cast<__m128i *>(a + last), _mm256_castsi256_si128(alpha));
        }
    }
}
#endif

// A row of one colour: p[i] = v & 0xFFFFFF, a[i] = v >> 24 (when Alpha)
// and, when Write, e[i] = z + i * step, for i < w: sixteen pixels a step,
// then eight, four and the last ones one by one (rows of eight or more
// pixels as storeOneColourWide stores them, where the processor has its
// operations).
template <bool Write, bool Alpha>
inline void storeOneColour(GLuint *e, GLuint z, GLuint step, uint32_t *p, GLubyte *a, GLuint v, GLint w)
{
#if defined(__x86_64__)
    if (w >= 8 && __glWideStores) {
        storeOneColourWide<Write, Alpha>(e, z, step, p, a, v, w);
        return;
    }
#endif
    const uint32_t colourWord = v & 0xFFFFFFu;
    const GLubyte alphaByte = GLubyte(v >> 24);
    GLint i = 0;
#if defined(__SSE2__) || defined(__x86_64__)
    if (w >= 4) {
        const __m128i colour = _mm_set1_epi32(int(colourWord));
        const __m128i alpha = _mm_set1_epi8(char(alphaByte));
        __m128i z0 = _mm_setr_epi32(int(z), int(z + step), int(z + 2 * step), int(z + 3 * step));
        const __m128i four = _mm_set1_epi32(int(4 * step));
        const auto put4 = [&](GLint at) {
            if constexpr (Write) {
                _mm_storeu_si128(reinterpret_cast<__m128i *>(e + at), z0);
                z0 = _mm_add_epi32(z0, four);
            }
            _mm_storeu_si128(reinterpret_cast<__m128i *>(p + at), colour);
        };
        for (; w - i >= 16; i += 16) {
            put4(i);
            put4(i + 4);
            put4(i + 8);
            put4(i + 12);
            if constexpr (Alpha) {
                _mm_storeu_si128(reinterpret_cast<__m128i *>(a + i), alpha);
            }
        }
        if (w - i >= 8) {
            put4(i);
            put4(i + 4);
            if constexpr (Alpha) {
                _mm_storel_epi64(reinterpret_cast<__m128i *>(a + i), alpha);
            }
            i += 8;
        }
        if (w - i >= 4) {
            put4(i);
            if constexpr (Alpha) {
                const uint32_t bytes = uint32_t(_mm_cvtsi128_si32(alpha));
                std::memcpy(a + i, &bytes, sizeof bytes);
            }
            i += 4;
        }
    }
#endif
    // At most three pixels are left here where SSE2 is.
    for (; i < w; i++) {
        if constexpr (Write) {
            e[i] = z + GLuint(i) * step;
        }
        p[i] = colourWord;
        if constexpr (Alpha) {
            a[i] = alphaByte;
        }
    }
}

struct FlatZModes {
    static constexpr bool smooth = false, rgb = true, alpha = true, fullAlpha = false;
    static constexpr bool depth = true, texture = false, fog = false;
};
struct SmoothModes {
    static constexpr bool smooth = true, rgb = true, alpha = true, fullAlpha = false;
    static constexpr bool depth = false, texture = false, fog = false;
};

// The spans of a smooth fill whose depth test always passes (the viewers'
// scenes drawn in front of the world), stored straight into the rows of the
// whole clip box: the depth words the depth stage writes (when Write), then
// the colours (and, when Alpha, the alpha bytes) the row colour stage
// stores.  A span whose colour gradients are all zero has one colour: the
// stage's stepping adds zero to it at every pixel, so one value fills it.
template <bool Write, bool Alpha>
struct AlwaysPassSpans : trifill::DirectRowAddresses<Alpha> {
    using Rows = trifill::DirectRowAddresses<Alpha>;
    using Rows::alphaRows, Rows::alphaStride, Rows::bytesPerLine, Rows::colourRows, Rows::depth, Rows::depthBias,
        Rows::depthWidth, Rows::xBias;
    const __glShade *sh;
    GLint *dirty;

    AlwaysPassSpans(const __glRenderContext *gc, const __glShade *s, const __glDirectRows &r)
        : Rows(gc, r), sh(s), dirty(r.dirty)
    {
    }

    // Whether the colour gradients are all zero (alpha's too when Alpha):
    // the four compared at once where SSE2 is.
    bool oneColour() const
    {
#if defined(__SSE2__)
        static_assert(offsetof(__glShade, dadx) == offsetof(__glShade, drdx) + 3 * sizeof(GLfloat),
                      "the colour gradients follow each other");
        constexpr int all = Alpha ? 15 : 7;
        return (_mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(&sh->drdx), _mm_setzero_ps())) & all) == all;
#else
        return sh->drdx == 0.0f && sh->dgdx == 0.0f && sh->dbdx == 0.0f && (!Alpha || sh->dadx == 0.0f);
#endif
    }

    // Out of line: the spans are long, and the walk keeps its registers.
    [[gnu::noinline]] void operator()(__glFragment &frag, GLint w) const
    {
        const GLint x = frag.x, y = frag.y;
        GLuint *e = Write ? depth + (ptrdiff_t(y) * depthWidth + x + depthBias) : nullptr;
        const GLuint step = GLuint(sh->dzdx);
        auto *p = reinterpret_cast<uint32_t *>(colourRows - ptrdiff_t(y) * bytesPerLine) + (x + xBias);
        GLubyte *a = Alpha ? alphaRows - ptrdiff_t(y) * alphaStride + x : nullptr;
        const __glColor &c = frag.color;
        __glRGB8Walk walk = Alpha ? __glRGB8Walk{c.r, c.g, c.b, sh->drdx, sh->dgdx, sh->dbdx, c.a, sh->dadx}
                                  : __glRGB8Walk{c.r, c.g, c.b, sh->drdx, sh->dgdx, sh->dbdx};
        // (The fill sets the gradients up after this record is made.)
        if (oneColour()) {
            storeOneColour<Write, Alpha>(e, frag.z, step, p, a, walk.packed(), w);
        } else {
            if constexpr (Write) {
                storeDepthRun(e, frag.z, step, w);
            }
            walk.storeRow(p, a, w);
        }
        *dirty = 1;
    }
};

template <bool Write, bool Alpha>
void fillAlwaysPass(__glRenderContext *gc, __glVertexRecord *p, __glVertexRecord *q, __glVertexRecord *r, __glShade *sh,
                    const __glDirectRows &rows)
{
    AlwaysPassSpans<Write, Alpha> spans(gc, sh, rows);
    trifill::fill(gc, p, q, r, sh, trifill::SmoothZModes{}, spans);
}

// Fills a smooth, depth-tested RGBA triangle whose depth function is
// GL_ALWAYS through AlwaysPassSpans where the span chain is the 32-bit depth
// stage and the row colour stage (the chain fillDirect also asks for) and the
// colour buffer lets the whole clip box be stored into directly; false where
// it is not, nothing drawn.
bool fillAlwaysPassDirect(__glRenderContext *gc, __glVertexRecord *p, __glVertexRecord *q, __glVertexRecord *r,
                          __glShade *sh, const trifill::ChainSpans &chain)
{
    __glDirectRows rows;
    if (!trifill::depthThenRowChain(gc, chain) || !trifill::clipBoxRows(gc, gc->drawBuffer, &rows)) {
        return false;
    }
    const bool write = gc->state.depth.writeEnable;
    if (rows.alpha) {
        (write ? fillAlwaysPass<true, true> : fillAlwaysPass<false, true>)(gc, p, q, r, sh, rows);
    } else {
        (write ? fillAlwaysPass<true, false> : fillAlwaysPass<false, false>)(gc, p, q, r, sh, rows);
    }
    return true;
}

// Every fill but the one a primitive keeps (below); out of line, so that
// the kept fill's calls do not pay for this one's registers and frame.
[[gnu::noinline]] void fillTriangle(__glRenderContext *gc, __glVertexRecord *p, __glVertexRecord *q,
                                    __glVertexRecord *r, __glShade *sh)
{
    trifill::Modes m;
    m.smooth = sh->smooth;
    m.rgb = gc->modes.rgbMode;
    m.alpha = true;
    m.fullAlpha = false;
    m.depth = sh->depthTest;
    m.texture = sh->textureOn;
    m.fog = sh->fogOn;
    // The common cases run with their choices fixed at compile time.
    if (m.rgb && !m.texture && !m.fog) {
        if (m.depth) {
            if (m.smooth) {
                if (trifill::keptFill<trifill::SmoothZModes>(gc, p, q, r, sh)) {
                    return;
                }
                trifill::ChainSpans chain(gc, gc->drawBuffer, sh);
                if (gc->state.depth.testFunc == GL_ALWAYS) {
                    if (!fillAlwaysPassDirect(gc, p, q, r, sh, chain)) {
                        trifill::fill(gc, p, q, r, sh, trifill::SmoothZModes{}, chain);
                    }
                    return;
                }
                if (!trifill::fillDirect<trifill::SmoothZModes>(gc, p, q, r, sh, chain)) {
                    trifill::fill(gc, p, q, r, sh, trifill::SmoothZModes{}, chain);
                }
            } else {
                trifill::fill(gc, p, q, r, sh, FlatZModes{});
            }
            return;
        }
        if (m.smooth) {
            trifill::fill(gc, p, q, r, sh, SmoothModes{});
        } else {
            trifill::fill(gc, p, q, r, sh, trifill::FlatModes{});
        }
        return;
    }
    if (m.rgb && m.texture && !m.fog && m.depth && trifill::fillTexturedDirect(gc, p, q, r, sh, m)) {
        return;
    }
    trifill::fill(gc, p, q, r, sh, m);
}

} // namespace

extern "C" {

void __glFillTriangle(__glRenderContext *gc, __glVertexRecord *p, __glVertexRecord *q, __glVertexRecord *r,
                      __glShade *sh)
{
    if (!(sh->area != 0.0f) || sh->area != sh->area) {
        return;
    }
    // A smooth, depth-tested RGBA triangle without texture or fog, in a
    // primitive whose earlier triangle chose the fused fill, goes to it.
    if (sh->smooth && gc->modes.rgbMode && sh->depthTest && !sh->textureOn && !sh->fogOn &&
        trifill::keptFill<trifill::SmoothZModes>(gc, p, q, r, sh)) {
        return;
    }
    fillTriangle(gc, p, q, r, sh);
}

} // extern "C"

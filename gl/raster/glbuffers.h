// Buffer records, fragments and the shade record: what passes between the
// rasterisers, the span chain and the buffers of a drawable.
#ifndef KRVGL_GLBUFFERS_H
#define KRVGL_GLBUFFERS_H

#include <GL/gl.h>
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE__) || defined(__x86_64__)
#include <emmintrin.h>
#endif

extern "C" {

struct __glRenderContextRec;
typedef struct __glRenderContextRec __glRenderContext;
struct __glDrawableRecord;

// Software memory of one buffer of a drawable, kept in the drawable record
// (front, front alpha, back, back alpha, stencil, depth, accumulation) and
// handed to the buffer's update procedure.
struct __glSoftMemory {
    GLuint size; // bytes currently allocated
    GLint elementSize;
    void *base;
    void *allocation;
    GLint width, height;
    GLint x, y;
};

// The 4x4 ordered-dither matrix (row y mod 4, column x mod 4), as bytes and
// divided by 16.
extern const GLubyte __glDitherTable[16];
extern const GLfloat __glFloatDitherTable[16];

// Colour in buffer units (index in r in colour-index mode).
struct __glColor {
    GLfloat r, g, b, a;
};

// Largest span handed to the span chain; wider rows are split.
#define __GL_MAX_SPAN_WIDTH 2048
#define __GL_MAX_SPAN_MASK_WORDS (__GL_MAX_SPAN_WIDTH / 32)

// Mask words of a stippled span: pixel j of the span is bit 31 - (j mod 32)
// of word j / 32 (the first pixel is the most significant bit); a set bit
// means the pixel is still to be drawn.
#define __GL_SPAN_MASK_WORD(j) ((j) >> 5)
#define __GL_SPAN_MASK_BIT(j) (0x80000000u >> ((j)&31))

// Buffer kinds.
#define __GL_CI_BUFFER 0
#define __GL_RGBA_BUFFER 1
#define __GL_ALPHA_BUFFER 2
#define __GL_STENCIL_BUFFER 3
#define __GL_DEPTH_BUFFER 4
#define __GL_ACCUM_BUFFER 5

// First fields of every buffer record.
struct __glBufferHeader {
    GLint kind;
    __glRenderContext *context;
    GLint width;
    GLint height;
    void *base;
    void *allocation;
    GLuint size;
    GLint elementSize;
    GLint outerWidth;
    GLint clipRectCount;
};

// One pixel on its way into a buffer.
struct __glFragment {
    GLint x, y;
    GLuint z;
    __glColor color;
    GLfloat s, t, q;
    GLfloat fog;
};

// The shade record of one triangle: edge walk at the head (private to the
// triangle filler), then the values and per-pixel increments the span procs
// read.
struct __glShade {
    GLfloat xLeft, xRight;
    GLint ixLeft, ixRight; // 16.16 fixed point
    GLfloat dxdyLeft, dxdyRight, yTop, yBottom, dy;
    GLint iyTop, iyBottom;
    GLfloat area;
    GLfloat dxAC, dxBC, dyAC, dyBC;
    GLfloat r, g, b, a;
    GLfloat drdx, dgdx, dbdx, dadx;
    GLfloat drdy, dgdy, dbdy, dady;
    GLfloat rLeft, gLeft, bLeft, aLeft;
    GLuint z;
    GLint dzdy;
    GLint dzdx;
    GLint zLeft;
    GLfloat s, t, q;
    GLfloat dsdx, dtdx, dqdx;
    GLfloat dsdy, dtdy, dqdy;
    GLfloat sLeft, tLeft, qLeft;
    GLfloat fog;
    GLfloat dfogdy;
    GLfloat dfogdx;
    GLfloat fogLeft;
    GLboolean longEdgeLeft;
    GLboolean smooth;
    GLboolean depthTest;
    GLboolean textureOn;
    GLboolean fogOn;
};

struct __glColorBuffer;

// Span procs: (colour buffer, first fragment, shade record, width[, mask words]).
typedef void (*__glSpanProc)(__glColorBuffer *cfb, __glFragment *frag, __glShade *sh, GLint w);
typedef void (*__glStippledSpanProc)(__glColorBuffer *cfb, __glFragment *frag, __glShade *sh, GLint w, GLuint *mask);

// Rows of 32-bit pixels that a triangle fill may store into directly,
// bypassing the colour span stage, inside the rectangle x0..x1-1, y0..y1-1
// (window coordinates).  Pixel (x, y) is the word at
// data + (top - y) * bytesPerLine + (x - left) * 4; each channel value in
// 0..255 is placed as the colour span stage would (8-bit channels at
// 16/8/0 when `standard`).
struct __glDirectRows {
    char *data;
    ptrdiff_t bytesPerLine;
    GLint top, left;
    GLint x0, y0, x1, y1;
    GLint redShift, greenShift, blueShift;
    GLint redBits, greenBits, blueBits;
    GLboolean standard;
    GLint *dirty; // set to 1 once a pixel is stored
    // The alpha plane the stage writes too (one byte a pixel, row r at
    // alpha + r * alphaStride, where r = top - y), or NULL.
    GLubyte *alpha;
    ptrdiff_t alphaStride;
};

// A colour value stored into an 8-bit channel as the colour stages store it
// (truncated and limited to 0..255; NaN and values up to 0 give 0), without
// branches.
inline GLuint __glChannel255(GLfloat v)
{
#if defined(__SSE__) || defined(__x86_64__)
    // maxss gives its second operand unless the first is greater (so NaN
    // gives 0), minss likewise: the same as the comparisons below.
    const __m128 x = _mm_min_ss(_mm_max_ss(_mm_set_ss(v), _mm_setzero_ps()), _mm_set_ss(255.0f));
    return GLuint(_mm_cvttss_si32(x));
#else
    const GLfloat x = v > 0.0f ? v : 0.0f;
    return GLuint(GLint(x < 255.0f ? x : 255.0f));
#endif
}

#if defined(__SSE__) || defined(__x86_64__)
// The colour of a smooth span in 32-bit pixels with 8-bit channels at
// 16/8/0 (and an 8-bit alpha): red, green, blue and alpha step by their x
// increments in float, one add each per pixel, and each is stored as
// __glChannel255 stores it (lanes b, g, r, a, so that the packed bytes are
// the pixel with the alpha above it).
struct __glRGB8Walk {
    __m128 c, d;

    __glRGB8Walk(GLfloat r, GLfloat g, GLfloat b, GLfloat drdx, GLfloat dgdx, GLfloat dbdx, GLfloat a = 0.0f,
                 GLfloat dadx = 0.0f)
        : c(_mm_setr_ps(b, g, r, a)), d(_mm_setr_ps(dbdx, dgdx, drdx, dadx))
    {
    }
    // Alpha in bits 24..31, the pixel below it.  Each lane is limited to
    // 255 (minps gives its second operand, NaN, when either is NaN) and
    // truncated; NaN, values up to 0 and values at most -2^31 become
    // 0x80000000 or a number up to 0, which the saturating packs make 0, as
    // __glChannel255 gives.
    GLuint packed() const
    {
        __m128i i = _mm_cvttps_epi32(_mm_min_ps(_mm_set1_ps(255.0f), c));
        i = _mm_packs_epi32(i, i);
        i = _mm_packus_epi16(i, i);
        return GLuint(_mm_cvtsi128_si32(i));
    }
    GLuint pixel() const { return packed() & 0xFFFFFFu; }
    void step() { c = _mm_add_ps(c, d); }
    // Stores the next w pixels into p[0 .. w - 1], and their alpha into
    // alpha[0 .. w - 1] unless alpha is NULL, stepping after each: the
    // values packed() gives, four pixels at a time (the colours still step
    // one pixel after another).
    void storeRow(uint32_t *p, GLubyte *alpha, GLint w)
    {
        const __m128 top = _mm_set1_ps(255.0f);
        const auto lanes = [&](__m128 v) { return _mm_cvttps_epi32(_mm_min_ps(top, v)); };
        GLint i = 0;
        for (; w - i >= 4; i += 4) {
            const __m128 c0 = c, c1 = _mm_add_ps(c0, d), c2 = _mm_add_ps(c1, d), c3 = _mm_add_ps(c2, d);
            c = _mm_add_ps(c3, d);
            const __m128i v =
                _mm_packus_epi16(_mm_packs_epi32(lanes(c0), lanes(c1)), _mm_packs_epi32(lanes(c2), lanes(c3)));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(p + i), _mm_and_si128(v, _mm_set1_epi32(0xFFFFFF)));
            if (alpha) {
                const __m128i a = _mm_srli_epi32(v, 24);
                const __m128i a16 = _mm_packs_epi32(a, a);
                const uint32_t bytes = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(a16, a16)));
                std::memcpy(alpha + i, &bytes, sizeof bytes);
            }
        }
        for (; i < w; i++) {
            const GLuint v = packed();
            p[i] = v & 0xFFFFFFu;
            if (alpha) {
                alpha[i] = GLubyte(v >> 24);
            }
            step();
        }
    }
};
#else
struct __glRGB8Walk {
    GLfloat r, g, b, drdx, dgdx, dbdx, a = 0.0f, dadx = 0.0f;

    GLuint packed() const { return (__glChannel255(a) << 24) | pixel(); }
    GLuint pixel() const { return (__glChannel255(r) << 16) | (__glChannel255(g) << 8) | __glChannel255(b); }
    void step()
    {
        r += drdx;
        g += dgdx;
        b += dbdx;
        a += dadx;
    }
    void storeRow(uint32_t *p, GLubyte *alpha, GLint w)
    {
        for (GLint i = 0; i < w; i++) {
            const GLuint v = packed();
            p[i] = v & 0xFFFFFFu;
            if (alpha) {
                alpha[i] = GLubyte(v >> 24);
            }
            step();
        }
    }
};
#endif

// A colour buffer (front or back) of a drawable.  The front record also
// carries the context's colour format.
struct __glColorBuffer {
    __glBufferHeader header;
    __glBufferHeader alphaHeader;
    GLint redMax, greenMax, blueMax;
    GLfloat redScale, greenScale, blueScale, alphaScale;
    GLfloat oneOverRedScale, oneOverGreenScale, oneOverBlueScale, oneOverAlphaScale;
    GLint iRedScale, iGreenScale, iBlueScale, iAlphaScale;
    GLint maxAlpha;
    GLuint indexMask;
    GLubyte *alphaTestTable; // maxAlpha + 1 entries, owned by the context
    GLint alphaTestTableSize;
    __glColor clearColor; // scaled clear colour; clear index in r
    GLfloat clearIndex;
    GLuint sourceMask, destMask;
    void *glxPixmap;
    // A frame-buffer front buffer: the window's bottom-left pixel on the
    // screen (x from the left, y upwards from the screen's bottom row).
    GLint xOrigin, yOrigin;

    void (*pick)(__glRenderContext *gc, __glColorBuffer *cfb);
    void (*store)(__glColorBuffer *cfb, const __glFragment *frag);
    void (*fetch)(__glColorBuffer *cfb, GLint x, GLint y, __glColor *out);
    void (*readColor)(__glColorBuffer *cfb, GLint x, GLint y, __glColor *out);
    void (*readSpan)(__glColorBuffer *cfb, GLint x, GLint y, __glColor *out, GLint w);
    void (*returnSpan)(__glColorBuffer *cfb, GLint x, GLint y, const GLshort *acc, GLfloat scale, GLint w);
    __glSpanProc span;
    __glStippledSpanProc stippledSpan;
    void (*clear)(__glColorBuffer *cfb);
    // Swaps the buffers of `dr` (a drawable `gc` was made current on; not
    // necessarily its current one).
    void (*swap)(__glRenderContext *gc, __glDrawableRecord *dr);
    void (*update)(__glDrawableRecord *dr, __glSoftMemory *mem, __glColorBuffer *cfb);
    void (*updateAlpha)(__glDrawableRecord *dr, __glSoftMemory *mem, __glBufferHeader *alpha);
    void (*destroy)(__glColorBuffer *cfb);
    void (*destroyAlpha)(__glBufferHeader *alpha);
    // Where the unstippled smooth span stage would store the rectangle
    // x0..x1-1, y0..y1-1 straight into 32-bit rows (every colour bit
    // written, no blending): fills `rows` and returns GL_TRUE; otherwise
    // GL_FALSE.  NULL when the buffer never offers it.
    GLboolean (*directRows)(__glColorBuffer *cfb, GLint x0, GLint y0, GLint x1, GLint y1, __glDirectRows *rows);
};

// The 32-bit software depth buffer (the board back end fills the same layout).
struct __glDepthBuffer {
    __glBufferHeader header;
    GLuint writeBits;
    GLuint scale;
    void (*pick)(__glRenderContext *gc, __glDepthBuffer *dfb);
    GLboolean (*test)(__glDepthBuffer *dfb, GLint x, GLint y, GLuint z);
    __glSpanProc span;
    __glStippledSpanProc stippledSpan;
    void (*clear)(__glDepthBuffer *dfb);
    GLint (*store)(__glDepthBuffer *dfb, GLint x, GLint y, GLuint z);
    GLuint (*fetch)(__glDepthBuffer *dfb, GLint x, GLint y);
    void (*update)(__glDrawableRecord *dr, __glSoftMemory *mem, __glDepthBuffer *dfb);
    void (*destroy)(__glBufferHeader *header);
};

// The 8-bit stencil buffer with its per-value tables.
struct __glStencilBuffer {
    __glBufferHeader header;
    GLubyte *testTable;
    GLubyte *failTable, *depthFailTable, *depthPassTable;
    void (*validate)(__glRenderContext *gc, __glStencilBuffer *sfb);
    void (*store)(__glStencilBuffer *sfb, GLint x, GLint y, GLint value);
    GLint (*fetch)(__glStencilBuffer *sfb, GLint x, GLint y);
    GLboolean (*test)(__glStencilBuffer *sfb, GLint x, GLint y);
    void (*failOpProc)(__glStencilBuffer *sfb, GLint x, GLint y);
    void (*depthFailOpProc)(__glStencilBuffer *sfb, GLint x, GLint y);
    void (*depthPassOpProc)(__glStencilBuffer *sfb, GLint x, GLint y);
    __glSpanProc testSpan;
    __glSpanProc failSpan, depthFailSpan, depthPassSpan;
    __glStippledSpanProc testStippledSpan;
    __glStippledSpanProc failStippledSpan, depthFailStippledSpan;
    __glStippledSpanProc depthPassStippledSpan;
    void (*pick)(__glRenderContext *gc, __glStencilBuffer *sfb);
    void (*clear)(__glStencilBuffer *sfb);
    void (*update)(__glDrawableRecord *dr, __glSoftMemory *mem, __glStencilBuffer *sfb);
    void (*destroy)(__glBufferHeader *header);
    // The four tables live here, so they can never be missing; the table
    // pointers above are pointed at them whenever the tables are built.
    GLubyte tableStorage[4][256];
};

// The accumulation buffer.
struct __glAccumBuffer {
    __glBufferHeader header;
    GLfloat redScale, greenScale, blueScale, alphaScale;
    void (*clear)(__glAccumBuffer *afb);
    void (*update)(__glDrawableRecord *dr, __glSoftMemory *mem, __glAccumBuffer *afb);
    void (*destroy)(__glBufferHeader *header);
};

} // extern "C"

#endif

// Buffer records, fragments and the shade record: what passes between the
// rasterisers, the span chain and the buffers of a drawable.
#ifndef KRVGL_GLBUFFERS_H
#define KRVGL_GLBUFFERS_H

#include <GL/gl.h>
#include <cstddef>

extern "C" {

struct __glRenderContextRec;
typedef struct __glRenderContextRec __glRenderContext;
struct __glDrawableRecord;

// Software memory of one buffer of a drawable, kept in the drawable record
// (front, front alpha, back, back alpha, stencil, depth, accumulation) and
// handed to the buffer's update procedure.
struct __glSoftMemory {
    GLuint size;         // bytes currently allocated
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
#define __GL_SPAN_MASK_BIT(j) (0x80000000u >> ((j) & 31))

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
    GLint ixLeft, ixRight;  // 16.16 fixed point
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
typedef void (*__glStippledSpanProc)(__glColorBuffer *cfb, __glFragment *frag, __glShade *sh, GLint w,
                                     GLuint *mask);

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
    GLubyte *alphaTestTable;   // maxAlpha + 1 entries, owned by the context
    GLint alphaTestTableSize;
    __glColor clearColor;  // scaled clear colour; clear index in r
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
    void (*swap)(__glRenderContext *gc);
    void (*update)(__glDrawableRecord *dr, __glSoftMemory *mem, __glColorBuffer *cfb);
    void (*updateAlpha)(__glDrawableRecord *dr, __glSoftMemory *mem, __glBufferHeader *alpha);
    void (*destroy)(__glColorBuffer *cfb);
    void (*destroyAlpha)(__glBufferHeader *alpha);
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

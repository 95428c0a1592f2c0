// Colour buffers and clearing: the common colour-buffer set-up, software
// buffer memory that follows the drawable's size, the dither matrix, and
// the clear of the buffers a clear mask names.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#if defined(__SSE2__) || defined(__x86_64__)
#include <immintrin.h>
#endif

#include "glcontext.h"
#include "glxcontext.h"

extern "C" {

const GLubyte __glDitherTable[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
const GLfloat __glFloatDitherTable[16] = {
    0.0f / 16, 8.0f / 16,  2.0f / 16, 10.0f / 16, 12.0f / 16, 4.0f / 16, 14.0f / 16, 6.0f / 16,
    3.0f / 16, 11.0f / 16, 1.0f / 16, 9.0f / 16,  15.0f / 16, 7.0f / 16, 13.0f / 16, 5.0f / 16,
};

void __glInitGenericCB(__glRenderContext *gc, __glColorBuffer *cfb)
{
    cfb->header.context = gc;
    cfb->readSpan = __glReadSpan;
    cfb->returnSpan = __glReturnSpan;
}

void __glUpdateSoft(__glDrawableRecord *dr, __glSoftMemory *mem, __glBufferHeader *header)
{
    GLint w = dr->width > 0 ? dr->width : 0;
    GLint h = dr->height > 0 ? dr->height : 0;
    const uint64_t needed64 = uint64_t(w) * uint64_t(h) * uint64_t(header->elementSize > 0 ? header->elementSize : 0);
    // A size past 32 bits cannot be held by the buffer's record: refused
    // like an exhausted heap.
    bool failed = needed64 > 0xFFFFFFFFu;
    GLuint needed = failed ? 0 : GLuint(needed64);
    if (failed || needed != mem->size || (needed && !mem->allocation)) {
        std::free(mem->allocation);
        mem->allocation = nullptr;
        mem->base = nullptr;
        mem->size = 0;
        if (needed) {
            // Zero-filled: a buffer read before it is first cleared shows
            // nothing left in memory by earlier allocations.
            mem->allocation = std::calloc(needed, 1);
            failed = !mem->allocation;
        }
        mem->base = mem->allocation;
    }
    if (failed) {
        // The drawable keeps no pixels: the context records
        // GL_OUT_OF_MEMORY and draws, clears and reads nothing until the
        // drawable's size changes and its buffers can be had.
        __glDprintf("DIAG", "software buffer allocation failed.");
        __glRenderContext *gc = header->context;
        __glSetError(gc, GL_OUT_OF_MEMORY);
        if (gc) {
            gc->drawableWidth = gc->drawableHeight = 0;
            __glComputeClipBox(gc);
        }
        w = h = 0;
        needed = 0;
    }
    mem->size = needed;
    mem->elementSize = header->elementSize;
    mem->width = w;
    mem->height = h;
    mem->x = mem->y = 0;
    header->allocation = mem->allocation;
    header->base = mem->base;
    header->size = needed;
    header->width = w;
    header->height = h;
    header->outerWidth = w;
    header->clipRectCount = dr->clipRectCount;
}

} // extern "C"

#if defined(__x86_64__)
namespace {

// 32-byte stores, where the processor has them: 1024 bytes a step from
// the first 32-byte boundary, then 32 bytes a step.  Fills from p on and stops
// fewer than eight words before end; returns where it stopped.
[[gnu::target("avx")]] GLuint *fillWordsAvx(GLuint *p, const GLuint *end, GLuint value)
{
    for (; uintptr_t(p) & 31; p++) {
        *p = value;
    }
    const __m256i v = _mm256_set1_epi32(int(value));
    auto *q = reinterpret_cast<__m256i *>(p);
    for (size_t n = size_t(end - p); n >= 256; n -= 256, q += 32) {
#pragma GCC unroll 32
        for (int k = 0; k < 32; k++) {
            _mm256_store_si256(q + k, v);
        }
    }
    for (p = reinterpret_cast<GLuint *>(q); end - p >= 8; p += 8) {
        _mm256_store_si256(reinterpret_cast<__m256i *>(p), v);
    }
    return p;
}

} // namespace
#endif

extern "C" {

void __glFillWords(GLuint *p, size_t n, GLuint value)
{
#if defined(__SSE2__) || defined(__x86_64__)
    // Wide stores (the lines stay in the caches for the drawing that
    // follows the clear).
    if (n >= 32 && (uintptr_t(p) & 3) == 0) {
#if defined(__x86_64__)
        if (__glWideStores) {
            const GLuint *const end = p + n;
            p = fillWordsAvx(p, end, value);
            n = size_t(end - p);
        } else
#endif
        {
            // 512 bytes a step from the first 16-byte boundary (the
            // loop's own steps a small part of the stores'), then 16.
            for (; uintptr_t(p) & 15; n--) {
                *p++ = value;
            }
            const __m128i v = _mm_set1_epi32(int(value));
            auto *q = reinterpret_cast<__m128i *>(p);
            for (; n >= 128; n -= 128, q += 32) {
#pragma GCC unroll 32
                for (int k = 0; k < 32; k++) {
                    _mm_store_si128(q + k, v);
                }
            }
            for (; n >= 4; n -= 4, q++) {
                _mm_store_si128(q, v);
            }
            p = reinterpret_cast<GLuint *>(q);
        }
    }
#endif
    std::fill_n(p, n, value);
}

void __glDestroySoft(__glBufferHeader *header)
{
    if (!header) {
        return;
    }
    std::free(header->allocation);
    header->allocation = nullptr;
    header->base = nullptr;
}

void __glClearBuffers(__glRenderContext *gc, GLbitfield mask)
{
    if (mask & GL_COLOR_BUFFER_BIT) {
        __glColorBuffer *back = gc->modes.doubleBufferMode ? gc->backBuffer : nullptr;
        switch (gc->state.raster.drawBuffer) {
        case GL_FRONT:
            if (gc->frontBuffer && gc->frontBuffer->clear) {
                gc->frontBuffer->clear(gc->frontBuffer);
            }
            break;
        case GL_BACK:
            if (back && back->clear) {
                back->clear(back);
            }
            break;
        case GL_FRONT_AND_BACK:
            if (gc->frontBuffer && gc->frontBuffer->clear) {
                gc->frontBuffer->clear(gc->frontBuffer);
            }
            if (back && back->clear) {
                back->clear(back);
            }
            break;
        default: break;
        }
    }
    if ((mask & GL_ACCUM_BUFFER_BIT) && gc->modes.haveAccumBuffer && gc->accumBuffer.clear) {
        gc->accumBuffer.clear(&gc->accumBuffer);
    }
    if ((mask & GL_STENCIL_BUFFER_BIT) && gc->modes.haveStencilBuffer && gc->stencilBuffer.clear) {
        gc->stencilBuffer.clear(&gc->stencilBuffer);
    }
    if ((mask & GL_DEPTH_BUFFER_BIT) && gc->modes.haveDepthBuffer && gc->depthBuffer.clear) {
        gc->depthBuffer.clear(&gc->depthBuffer);
    }
}

} // extern "C"

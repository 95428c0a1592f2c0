// GX frame-buffer back end: direct contexts on an 8-bit GX frame buffer.
// The front buffer is the window's part of the mapped screen memory; a back
// buffer (double-buffered visuals) and the alpha buffer (RGBA8) are
// software buffers of the window's size.  Every access runs under the
// window lock, inside the window's clip rectangles and inside the screen,
// one fragment per store and fetch, one lock per clear and swap.
// Formats: RGB8 (bits 0-2 red, 3-5 green, 6-7 blue), RGBA8 (the same with a
// software alpha byte per pixel) and CI8 (the byte is a colour index).
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "dga.h"
#include "fbio.h"
#include "framestore.h"
#include "glxcontext.h"

namespace {

enum Format { kRGB8, kRGBA8, kCI8, kFormats };

GLint clearDither[kFormats] = {0, 0, 0}; // 0 unknown, 1 dither, 2 never

struct Box {
    GLint x0, y0, x1, y1; // window coordinates, y upwards
    bool empty() const { return x0 >= x1 || y0 >= y1; }
};

Box intersect(const Box &a, const Box &b)
{
    return Box{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

__glDrawableRecord *currentDrawable()
{
    return (__glX && __glX != &__glXNullContext) ? __glX->drawableRecord : nullptr;
}

const __glFrameStore *frameStoreOf(const __glRenderContext *gc)
{
    return __glXFromGL(const_cast<__glRenderContext *>(gc))->frameStore;
}

bool isFront(const __glRenderContext *gc, const __glBufferHeader *h)
{
    return h == &gc->front.header && gc->front.header.allocation && frameStoreOf(gc) &&
           gc->front.header.allocation == frameStoreOf(gc)->frontBuffer;
}

// The part of window space a buffer may be written in: the screen for the
// front buffer, the buffer's own memory for a software buffer.
Box writable(const __glRenderContext *gc, const __glBufferHeader *h)
{
    if (isFront(gc, h)) {
        const auto *cfb = reinterpret_cast<const __glColorBuffer *>(h);
        const __glFrameStore *fs = frameStoreOf(gc);
        return Box{-cfb->xOrigin, -cfb->yOrigin, fs->width - cfb->xOrigin, fs->height - cfb->yOrigin};
    }
    if (!h->base) {
        return Box{0, 0, 0, 0};
    }
    return Box{0, 0, h->width, h->height};
}

// The byte of window pixel (wx, wy), which must lie in writable().
inline GLubyte *address(const __glRenderContext *gc, const __glBufferHeader *h, GLint wx, GLint wy)
{
    if (isFront(gc, h)) {
        const auto *cfb = reinterpret_cast<const __glColorBuffer *>(h);
        const __glFrameStore *fs = frameStoreOf(gc);
        const GLint sx = cfb->xOrigin + wx;
        const GLint row = fs->height - 1 - (cfb->yOrigin + wy); // screen rows go downwards
        return static_cast<GLubyte *>(fs->frontBuffer) + size_t(row) * size_t(fs->lineLength) + size_t(sx);
    }
    return static_cast<GLubyte *>(h->base) + size_t(wy) * size_t(h->outerWidth) + size_t(wx);
}

// The pixel's byte when (wx, wy) is visible and writable, else null.
inline GLubyte *pixel(const __glRenderContext *gc, const __glDrawableRecord *dr, const __glBufferHeader *h, GLint wx,
                      GLint wy)
{
    if (!__glXInClipRects(dr, wx, wy)) {
        return nullptr;
    }
    const Box b = writable(gc, h);
    if (wx < b.x0 || wx >= b.x1 || wy < b.y0 || wy >= b.y1) {
        return nullptr;
    }
    return address(gc, h, wx, wy);
}

// The lock of the current window around one access.
struct WindowLock {
    __glDrawableRecord *dr;
    explicit WindowLock(__glDrawableRecord *d) : dr(d) { __glXLockAndCheckDGA(dr); }
    ~WindowLock() { __glXUnlockDGA(dr); }
    WindowLock(const WindowLock &) = delete;
    WindowLock &operator=(const WindowLock &) = delete;
};

inline GLuint truncUpper(double v, GLuint max)
{
    // No lower limit in the hardware's formats; negative values wrap the
    // same way into the field, so they are limited at 0 here.
    if (!(v > 0.0)) {
        return 0;
    }
    return v >= double(max) ? max : GLuint(v);
}

// ---------------------------------------------------------------------------
// Stores and fetches.

template <int F>
void storeProc(__glColorBuffer *cfb, const __glFragment *frag)
{
    __glRenderContext *gc = cfb->header.context;
    __glDrawableRecord *dr = currentDrawable();
    if (!dr) {
        return;
    }
    WindowLock lock(dr);
    const __glClipBox &box = gc->clipBox;
    if (frag->x < box.x0 || frag->x >= box.x1 || frag->y < box.y0 || frag->y >= box.y1) {
        return;
    }
    const GLint wx = frag->x - gc->xOffset;
    const GLint wy = frag->y - gc->yOffset;
    GLubyte *p = pixel(gc, dr, &cfb->header, wx, wy);
    if (!p) {
        return;
    }
    if constexpr (F == kCI8) {
        double index = frag->color.r;
        if (gc->state.enables.dither) {
            index += double(__glFloatDitherTable[(wy & 3) * 4 + (wx & 3)]);
        }
        GLuint v = truncUpper(index, 255);
        const GLuint old = *p;
        if (gc->state.enables.logicOp) {
            GLboolean known;
            v = __glLogicOpValue(gc->state.raster.logicOp, v, old, &known);
            if (!known) {
                __glImplementationError(gc, "ci8 unrecognised logic op.\n");
            }
        }
        const GLuint m = gc->state.raster.writeMask;
        *p = GLubyte((old & ~m) | (v & m));
    } else {
        __glColor c = frag->color;
        if (gc->state.enables.blend && gc->procs.blend) {
            gc->procs.blend(gc, cfb, frag, &c);
        }
        double d = 0.0;
        if (gc->state.enables.dither) {
            d = double(__glFloatDitherTable[(wy & 3) * 4 + (wx & 3)]);
        }
        const GLuint r = truncUpper(double(c.r) + d, 7);
        const GLuint g = truncUpper(double(c.g) + d, 7);
        const GLuint b = truncUpper(double(c.b) + d, 3);
        const GLuint v = r | g << 3 | b << 6;
        if (cfb->sourceMask == 0xFFu) {
            *p = GLubyte(v);
        } else {
            *p = GLubyte((v & cfb->sourceMask) | (*p & cfb->destMask));
        }
        if constexpr (F == kRGBA8) {
            if (gc->state.raster.aMask) {
                if (GLubyte *a = pixel(gc, dr, &cfb->alphaHeader, wx, wy)) {
                    *a = GLubyte(truncUpper(double(c.a) + d, 255));
                }
            }
        }
    }
}

template <int F>
void fetchProc(__glColorBuffer *cfb, GLint x, GLint y, __glColor *out)
{
    __glRenderContext *gc = cfb->header.context;
    __glDrawableRecord *dr = currentDrawable();
    if (!dr) {
        return;
    }
    WindowLock lock(dr);
    const GLint wx = x - gc->xOffset;
    const GLint wy = y - gc->yOffset;
    const GLubyte *p = pixel(gc, dr, &cfb->header, wx, wy);
    if (!p) {
        return;
    }
    const GLuint v = *p;
    if constexpr (F == kCI8) {
        *out = __glColor{GLfloat(v), 0.0f, 0.0f, 0.0f};
    } else {
        GLfloat a = cfb->alphaScale;
        if constexpr (F == kRGBA8) {
            const GLubyte *ap = pixel(gc, dr, &cfb->alphaHeader, wx, wy);
            a = ap ? GLfloat(*ap) : 0.0f;
        }
        *out = __glColor{GLfloat(v & 7u), GLfloat((v >> 3) & 7u), GLfloat(v >> 6), a};
    }
}

// ---------------------------------------------------------------------------
// Clears.

// Calls each(first wx, wy, n) for every row piece of `limit` inside the
// window's clip rectangles, from the last rectangle to the first.
template <class Each>
void forEachVisibleRow(const __glDrawableRecord *dr, const Box &limit, Each each)
{
    if (limit.empty()) {
        return;
    }
    for (GLint i = dr->clipRectCount - 1; i >= 0; i--) {
        const __glClipRect &c = dr->clipRects[i];
        const Box r = intersect(limit, Box{c.x0, c.y0, c.x1, c.y1});
        for (GLint wy = r.y0; wy < r.y1 && r.x0 < r.x1; wy++) {
            each(r.x0, wy, r.x1 - r.x0);
        }
    }
}

// Calls fill(row pointer, first wx, wy, n) for every visible, writable row
// piece of the clip box.
template <class Fill>
void forEachRow(__glRenderContext *gc, __glDrawableRecord *dr, __glBufferHeader *h, Fill fill)
{
    const Box clip{gc->clipBox.x0 - gc->xOffset, gc->clipBox.y0 - gc->yOffset, gc->clipBox.x1 - gc->xOffset,
                   gc->clipBox.y1 - gc->yOffset};
    forEachVisibleRow(dr, intersect(clip, writable(gc, h)),
                      [&](GLint x, GLint wy, GLint n) { fill(address(gc, h, x, wy), x, wy, n); });
}

// A row of bytes: a head of single bytes up to a word boundary, whole
// words, a tail of single bytes.
inline void fillRow(GLubyte *p, GLint n, GLubyte value, GLuint srcMask)
{
    if (srcMask == 0xFFu) {
        std::memset(p, value, size_t(n));
        return;
    }
    const GLubyte keep = GLubyte(~srcMask);
    const GLubyte v = GLubyte(value & srcMask);
    GLint i = 0;
    for (; i < n && (reinterpret_cast<uintptr_t>(p + i) & 3u); i++) {
        p[i] = GLubyte((p[i] & keep) | v);
    }
    const uint32_t keep4 = keep * 0x01010101u, v4 = v * 0x01010101u;
    for (; i + 4 <= n; i += 4) {
        uint32_t w;
        std::memcpy(&w, p + i, 4);
        w = (w & keep4) | v4;
        std::memcpy(p + i, &w, 4);
    }
    for (; i < n; i++) {
        p[i] = GLubyte((p[i] & keep) | v);
    }
}

template <int F>
GLubyte plainValue(const __glColorBuffer *cfb)
{
    const __glColor &cc = cfb->clearColor;
    if constexpr (F == kCI8) {
        return GLubyte(truncUpper(double(cc.r) + 0.5, 255));
    } else {
        return GLubyte(truncUpper(double(cc.r) + 0.5, 7) | truncUpper(double(cc.g) + 0.5, 7) << 3 |
                       truncUpper(double(cc.b) + 0.5, 3) << 6);
    }
}

template <int F>
void clearAlpha(__glRenderContext *gc, __glDrawableRecord *dr, __glColorBuffer *cfb, GLint a16, bool dither)
{
    if constexpr (F == kRGBA8) {
        if (!gc->state.raster.aMask) {
            return;
        }
        const GLubyte plain = GLubyte(truncUpper(double(cfb->clearColor.a) + 0.5, 255));
        forEachRow(gc, dr, &cfb->alphaHeader, [&](GLubyte *p, GLint x, GLint wy, GLint n) {
            if (!dither) {
                std::memset(p, plain, size_t(n));
                return;
            }
            for (GLint i = 0; i < n; i++) {
                const GLint t = __glDitherTable[(wy & 3) * 4 + ((x + i) & 3)];
                p[i] = GLubyte(std::min((a16 + t) >> 4, 255));
            }
        });
    }
}

template <int F>
void clearPlain(__glColorBuffer *cfb)
{
    __glRenderContext *gc = cfb->header.context;
    __glDrawableRecord *dr = currentDrawable();
    if (!dr) {
        return;
    }
    WindowLock lock(dr);
    const GLubyte v = plainValue<F>(cfb);
    const GLuint src = cfb->sourceMask & 0xFFu;
    forEachRow(gc, dr, &cfb->header, [&](GLubyte *p, GLint, GLint, GLint n) { fillRow(p, n, v, src); });
    clearAlpha<F>(gc, dr, cfb, 0, false);
}

template <int F>
void clearDithered(__glColorBuffer *cfb)
{
    __glRenderContext *gc = cfb->header.context;
    const __glColor &cc = cfb->clearColor;
    GLint r16 = 0, g16 = 0, b16 = 0, a16 = 0;
    bool whole;
    if constexpr (F == kCI8) {
        r16 = GLint(truncUpper(double(cc.r) * 16.0 + 0.5, 255 * 16 + 15));
        whole = r16 % 16 == 0;
    } else {
        r16 = GLint(truncUpper(double(cc.r) * 16.0, 7 * 16 + 15));
        g16 = GLint(truncUpper(double(cc.g) * 16.0, 7 * 16 + 15));
        b16 = GLint(truncUpper(double(cc.b) * 16.0, 3 * 16 + 15));
        a16 = GLint(truncUpper(double(cc.a) * 16.0, 255 * 16 + 15));
        whole = r16 % 16 == 0 && g16 % 16 == 0 && b16 % 16 == 0;
    }
    if (whole) {
        clearPlain<F>(cfb);
        return;
    }
    __glDrawableRecord *dr = currentDrawable();
    if (!dr) {
        return;
    }
    WindowLock lock(dr);
    // The 4x4 pattern, once per clear.
    GLubyte pattern[16];
    for (int i = 0; i < 16; i++) {
        const GLint t = __glDitherTable[i];
        if constexpr (F == kCI8) {
            pattern[i] = GLubyte(std::min((r16 + t) >> 4, 255));
        } else {
            pattern[i] = GLubyte(std::min((r16 + t) >> 4, 7) | std::min((g16 + t) >> 4, 7) << 3 |
                                 std::min((b16 + t) >> 4, 3) << 6);
        }
    }
    const GLuint src = cfb->sourceMask & 0xFFu;
    forEachRow(gc, dr, &cfb->header, [&](GLubyte *p, GLint x, GLint wy, GLint n) {
        const GLubyte *row = pattern + (wy & 3) * 4;
        for (GLint i = 0; i < n; i++) {
            const GLubyte v = row[(x + i) & 3];
            p[i] = src == 0xFFu ? v : GLubyte((p[i] & ~src) | (v & src));
        }
    });
    clearAlpha<F>(gc, dr, cfb, a16, true);
}

// ---------------------------------------------------------------------------
// Pick.

template <int F>
void pickProc(__glRenderContext *gc, __glColorBuffer *cfb)
{
    if (clearDither[F] == 0) {
        clearDither[F] = __glTestExternalHint("NO_DITHER_CLEAR") ? 2 : 1;
    }
    cfb->clear = gc->state.enables.dither && clearDither[F] == 1 ? clearDithered<F> : clearPlain<F>;
    const __glRasterState &rs = gc->state.raster;
    GLuint src;
    if constexpr (F == kCI8) {
        src = rs.writeMask & 0xFFu;
    } else {
        src = (rs.rMask ? 0x07u : 0u) | (rs.gMask ? 0x38u : 0u) | (rs.bMask ? 0xC0u : 0u);
    }
    cfb->sourceMask = src;
    cfb->destMask = ~src & 0xFFu;
    __glPickColorSpanProcs(gc, cfb, F != kCI8);
}

// ---------------------------------------------------------------------------
// Buffer updates.

void updateSoftColor(__glDrawableRecord *dr, __glSoftMemory *mem, __glColorBuffer *cfb)
{
    __glUpdateSoft(dr, mem, &cfb->header);
}

void nopAlphaUpdate(__glDrawableRecord *, __glSoftMemory *, __glBufferHeader *) {}
void nopAlphaDestroy(__glBufferHeader *) {}
void nopDestroy(__glColorBuffer *) {}

void destroySoftColor(__glColorBuffer *cfb)
{
    __glDestroySoft(&cfb->header);
}

template <int F>
void initFormat(__glRenderContext *gc, __glColorBuffer *cfb, bool front)
{
    __glInitGenericCB(gc, cfb);
    cfb->header.kind = F == kCI8 ? __GL_CI_BUFFER : __GL_RGBA_BUFFER;
    cfb->header.elementSize = 1;
    if constexpr (F == kCI8) {
        cfb->redMax = 255;
        cfb->greenMax = cfb->blueMax = 0;
        cfb->redScale = cfb->greenScale = cfb->blueScale = cfb->alphaScale = 1.0f;
        cfb->oneOverRedScale = cfb->oneOverGreenScale = cfb->oneOverBlueScale = cfb->oneOverAlphaScale = 1.0f;
        cfb->iRedScale = 255;
        cfb->iGreenScale = cfb->iBlueScale = 0;
        cfb->indexMask = 0xFFu;
        cfb->maxAlpha = 1;
    } else {
        cfb->redMax = cfb->iRedScale = 7;
        cfb->greenMax = cfb->iGreenScale = 7;
        cfb->blueMax = cfb->iBlueScale = 3;
        cfb->iAlphaScale = cfb->maxAlpha = 255;
        cfb->redScale = 7.0f;
        cfb->greenScale = 7.0f;
        cfb->blueScale = 3.0f;
        cfb->alphaScale = 255.0f;
        cfb->oneOverRedScale = 1.0f / 7.0f;
        cfb->oneOverGreenScale = 1.0f / 7.0f;
        cfb->oneOverBlueScale = 1.0f / 3.0f;
        cfb->oneOverAlphaScale = 1.0f / 255.0f;
    }
    cfb->sourceMask = 0xFFu;
    cfb->destMask = 0;
    cfb->pick = pickProc<F>;
    cfb->store = storeProc<F>;
    cfb->fetch = fetchProc<F>;
    cfb->readColor = fetchProc<F>;
    cfb->clear = clearPlain<F>;
    cfb->swap = F == kRGBA8 ? __glCG6SwapBuffersWithAlpha : __glCG6SwapBuffers;
    cfb->update = front ? __glCG6UpdateFront : updateSoftColor;
    cfb->destroy = front ? nopDestroy : destroySoftColor;
    if constexpr (F == kRGBA8) {
        cfb->alphaHeader.kind = __GL_ALPHA_BUFFER;
        cfb->alphaHeader.context = gc;
        cfb->alphaHeader.elementSize = 1;
        cfb->updateAlpha = __glUpdateSoft;
        cfb->destroyAlpha = __glDestroySoft;
    } else {
        cfb->updateAlpha = nopAlphaUpdate;
        cfb->destroyAlpha = nopAlphaDestroy;
    }
}

void nopPick(__glRenderContext *) {}
void nopInitDrawable(__glRenderContext *, __glDrawableRecord *) {}
void nopMakeDrawCurrent(__glRenderContext *, __glDrawableRecord *, __glDrawableRecord *) {}

} // namespace

extern "C" {

GLint __glCG6InitFrameStore(__glFrameStore *fs, GLuint size)
{
    const bool doubleBuffered = fs->type == __GL_FS_GX3;
    const size_t length = doubleBuffered ? 0x400000u : size_t(size);
    const off_t offset = doubleBuffered ? off_t(0x70416000) : off_t(0x70016000);
    void *p = fbio_mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fs->fd, offset);
    if (p == MAP_FAILED) {
        return 0;
    }
    // Every pixel of the screen must be inside the mapping.
    const size_t screen = size_t(fs->lineLength) * size_t(fs->height) * size_t(fs->bytesPerPixel);
    if (fs->lineLength < fs->width || fbio_mapped_length(p) < screen) {
        fbio_munmap(p);
        return 0;
    }
    fs->frontBuffer = p;
    fs->backBuffer = doubleBuffered ? static_cast<char *>(p) + 0x200000 : nullptr;
    fs->backEndPrivate = nullptr;
    return 1;
}

void __glCG6InitRGB8(__glRenderContext *gc, __glColorBuffer *cfb)
{
    initFormat<kRGB8>(gc, cfb, cfb == gc->frontBuffer);
}

void __glCG6InitRGBA8(__glRenderContext *gc, __glColorBuffer *cfb)
{
    initFormat<kRGBA8>(gc, cfb, cfb == gc->frontBuffer);
}

void __glCG6InitCI8(__glRenderContext *gc, __glColorBuffer *cfb)
{
    initFormat<kCI8>(gc, cfb, cfb == gc->frontBuffer);
}

static void initCG6Colour(__glRenderContext *gc, __glColorBuffer *cfb, const __glDDXVisualConfig *config)
{
    if (!config->rgba) {
        __glCG6InitCI8(gc, cfb);
    } else if (config->alphaSize) {
        __glCG6InitRGBA8(gc, cfb);
    } else {
        __glCG6InitRGB8(gc, cfb);
    }
}

void __glCG6InitBuffers(__glRenderContext *gc, __glDDXVisualConfig *config)
{
    __glFrameStoreInitBuffers(gc, config, initCG6Colour);
}

void __glCG6InitMethods(__glRenderContext *gc)
{
    __glSoftResetContext(gc);
    gc->procs.pickMethods = nopPick;
    gc->procs.initDrawable = nopInitDrawable;
    gc->procs.makeDrawCurrent = nopMakeDrawCurrent;
}

// Copies the visible parts of the window from the source buffer into the
// destination buffer.
void __glCG6CopyBuffer(__glBufferHeader *dst, __glBufferHeader *src)
{
    __glDrawableRecord *dr = currentDrawable();
    if (!dr || !dst->context) {
        return;
    }
    __glRenderContext *gc = dst->context;
    WindowLock lock(dr);
    forEachVisibleRow(dr, intersect(writable(gc, dst), writable(gc, src)), [&](GLint x, GLint wy, GLint n) {
        std::memcpy(address(gc, dst, x, wy), address(gc, src, x, wy), size_t(n));
    });
}

} // extern "C"

namespace {

// The swap of a double-buffered window that is not the current one: its
// back buffer (the drawable's own software memory, drawn while a context
// was current on it) is copied to its box on the screen, inside its clip
// rectangles; its back alpha to its front alpha.
void swapOtherWindow(__glDrawableRecord *dr, bool alpha)
{
    const __glFrameStore *fs = dr->frameStore;
    const __glSoftMemory &back = dr->backColor;
    if (!fs || !fs->frontBuffer || !back.base || back.elementSize != 1) {
        return;
    }
    // Locked without the update a make-current makes (which would resize
    // the buffers of the context bound to the window, now drawing
    // elsewhere): a window changed since is clipped as it is now, and is
    // updated when it is next made current.
    __glXLockDGA(dr);
    struct Unlock {
        __glDrawableRecord *dr;
        ~Unlock() { __glXUnlockDGA(dr); }
    } unlock{dr};
    // The window's bottom-left pixel on the screen (y upwards): where it is
    // now, else where its front buffer was last placed.
    GLint x = dr->frontColor.x, y = dr->frontColor.y;
    if (auto *h = static_cast<Dga_window>(dr->dgaHandle)) {
        if (h->changed) {
            const GLint count = __glXCountClipRects(dr);
            if (count != 0) {
                __glXBuildClipRects(dr, count);
            } else {
                dr->clipRectCount = 0;
            }
        }
        int bx, by, bw, bh;
        dga_win_bbox(h, &bx, &by, &bw, &bh);
        x = bx;
        y = fs->height - by - bh;
    }
    const Box screen{-x, -y, fs->width - x, fs->height - y};
    const Box backBox{0, 0, back.width, back.height};
    forEachVisibleRow(dr, intersect(screen, backBox), [&](GLint wx, GLint wy, GLint n) {
        const GLint row = fs->height - 1 - (y + wy); // screen rows go downwards
        GLubyte *to = static_cast<GLubyte *>(fs->frontBuffer) + size_t(row) * size_t(fs->lineLength) + size_t(x + wx);
        std::memcpy(to, static_cast<const GLubyte *>(back.base) + size_t(wy) * size_t(back.width) + size_t(wx),
                    size_t(n));
    });
    const __glSoftMemory &backAlpha = dr->backAlpha, &frontAlpha = dr->frontAlpha;
    if (alpha && backAlpha.base && frontAlpha.base && backAlpha.elementSize == 1 && frontAlpha.elementSize == 1) {
        const Box both =
            intersect(Box{0, 0, backAlpha.width, backAlpha.height}, Box{0, 0, frontAlpha.width, frontAlpha.height});
        forEachVisibleRow(dr, both, [&](GLint wx, GLint wy, GLint n) {
            std::memcpy(static_cast<GLubyte *>(frontAlpha.base) + size_t(wy) * size_t(frontAlpha.width) + size_t(wx),
                        static_cast<const GLubyte *>(backAlpha.base) + size_t(wy) * size_t(backAlpha.width) +
                            size_t(wx),
                        size_t(n));
        });
    }
}

// The swap of `dr`: through the current context's buffers when it is the
// current drawable, from the drawable's own memory otherwise.
void swap(__glDrawableRecord *dr, bool alpha)
{
    __glDrawableRecord *cur = currentDrawable();
    if (!dr) {
        return;
    }
    if (dr != cur) {
        swapOtherWindow(dr, alpha);
        return;
    }
    __glRenderContext *gc = &__glX->gc;
    if (gc->frontBuffer && gc->backBuffer) {
        __glCG6CopyBuffer(&gc->frontBuffer->header, &gc->backBuffer->header);
        if (alpha) {
            __glCG6CopyBuffer(&gc->frontBuffer->alphaHeader, &gc->backBuffer->alphaHeader);
        }
    }
}

} // namespace

extern "C" {

void __glCG6SwapBuffers(__glRenderContext *, __glDrawableRecord *dr)
{
    swap(dr, false);
}

void __glCG6SwapBuffersWithAlpha(__glRenderContext *, __glDrawableRecord *dr)
{
    swap(dr, true);
}

// The front buffer follows the window: its box on the screen.
void __glCG6UpdateFront(__glDrawableRecord *dr, __glSoftMemory *mem, __glColorBuffer *cfb)
{
    __glRenderContext *gc = cfb->header.context;
    const __glFrameStore *fs = frameStoreOf(gc);
    if (!fs) {
        return;
    }
    GLint x = 0, y = 0, w = 0, h = 0;
    __glDrawableRecord *cur = currentDrawable();
    __glXLockDGA(cur);
    if (cur && cur->dgaHandle) {
        int bx, by, bw, bh;
        dga_win_bbox(static_cast<Dga_window>(cur->dgaHandle), &bx, &by, &bw, &bh);
        x = bx;
        y = fs->height - by - bh;
        w = bw;
        h = bh;
    } else {
        __glXGetXWindowBox(&x, &y, &w, &h);
    }
    __glXUnlockDGA(cur);
    cfb->header.width = w;
    cfb->header.height = h;
    cfb->xOrigin = x;
    cfb->yOrigin = y;
    cfb->header.outerWidth = -fs->lineLength;
    cfb->header.allocation = fs->frontBuffer;
    // The window's bottom-left pixel (recorded only; every access goes
    // through the screen-checked address).
    cfb->header.base = reinterpret_cast<void *>(reinterpret_cast<uintptr_t>(fs->frontBuffer) +
                                                uintptr_t(intptr_t(fs->height - 1 - y) * fs->lineLength + x));
    cfb->header.size = GLuint(std::max(w, 0)) * GLuint(std::max(h, 0));
    cfb->header.clipRectCount = dr->clipRectCount;
    mem->width = w;
    mem->height = h;
    mem->x = x;
    mem->y = y;
    mem->elementSize = cfb->header.elementSize;
    mem->size = cfb->header.size;
}

} // extern "C"

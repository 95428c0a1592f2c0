// XImage back end: every colour buffer of a drawable is a client-side XImage
// in the visual's own pixel format; fragments are written into the image
// and the image is sent to the window with XPutImage at a buffer swap,
// glFlush or glFinish.  Formats: RGB24/RGBA24 (32-bit pixels, also serving
// other depths than 8 with the visual's own channel widths), RGB8/RGBA8
// (8-bit pixels, ordered dither) and CI8 (8-bit indices, logic operation);
// the RGBA formats keep alpha in a software plane of one byte per pixel.
#include <X11/Xutil.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "framestore.h"
#include "ximage.h"
#include "ximgshm.h"

int __glXimgHostByteOrder()
{
    const uint16_t probe = 1;
    unsigned char first;
    std::memcpy(&first, &probe, 1);
    return first ? LSBFirst : MSBFirst;
}

namespace {

// Pixel formats, for the per-format process-wide choices.
enum Format { kRGB24, kRGBA24, kRGB8, kRGBA8, kCI8, kFormats };

// The back end's only process-wide state (the shared-memory switch aside,
// ximgshm.cpp): choices made once per pixel format, for every drawable of
// the process.  directStore: whether stores and fetches write the image's
// bytes directly instead of through XPutPixel/XGetPixel, decided from the
// first image of the format that is cleared (its bits per pixel and byte
// order; firstClear says the decision is still open), and asked again of
// each image as it is written (so a first image that cannot be written
// directly sends every later one of its format through Xlib; the reverse
// never happens).  clearDither: whether a dithered clear is allowed, from
// the NO_DITHER_CLEAR hint word, read at the first pick of the format
// (hint words are read once per process).
GLint directStore[kFormats] = {0, 0, 0, 0, 0};
GLint firstClear[kFormats] = {1, 1, 1, 1, 1};
GLint clearDither[kFormats] = {0, 0, 0, 0, 0}; // 0 unknown, 1 may dither, 2 never

constexpr bool isRgba(int f)
{
    return f != kCI8;
}
constexpr bool is24(int f)
{
    return f == kRGB24 || f == kRGBA24;
}
constexpr bool hasAlphaPlane(int f)
{
    return f == kRGBA24 || f == kRGBA8;
}

__glXimgDrawable *drawableOf(__glDrawableRecord *dr)
{
    return dr ? static_cast<__glXimgDrawable *>(dr->backEndPrivate) : nullptr;
}

// The procs act on the drawable of the current GLX context.
__glXimgDrawable *current()
{
    return drawableOf(__glX ? __glX->drawableRecord : nullptr);
}

// Waits for the puts in flight of the images `gc` draws into (below).
void settleWrites(__glRenderContext *gc, __glXimgDrawable *xd);

int imageIndex(const __glRenderContext *gc, const __glColorBuffer *cfb, const __glXimgDrawable *xd)
{
    return cfb == gc->frontBuffer ? xd->frontIndex : xd->backIndex;
}

// Direct writes need the image's pixel size and, for 32-bit pixels, the
// host's byte order.
bool imageAllowsDirect(const XImage *im, int f)
{
    const int bpp = is24(f) ? 32 : 8;
    return im->bits_per_pixel == bpp && (bpp == 8 || im->byte_order == __glXimgHostByteOrder());
}

bool direct(const XImage *im, int f)
{
    return directStore[f] && imageAllowsDirect(im, f);
}

inline GLuint readPixel(XImage *im, bool dir, int f, GLint col, GLint row)
{
    if (dir) {
        const char *p = im->data + size_t(row) * size_t(im->bytes_per_line);
        if (is24(f)) {
            uint32_t v;
            std::memcpy(&v, p + size_t(col) * 4, 4);
            return v;
        }
        return static_cast<unsigned char>(p[col]);
    }
    return GLuint(XGetPixel(im, col, row));
}

inline void writePixel(XImage *im, bool dir, int f, GLint col, GLint row, GLuint v)
{
    if (dir) {
        char *p = im->data + size_t(row) * size_t(im->bytes_per_line);
        if (is24(f)) {
            uint32_t w = v;
            std::memcpy(p + size_t(col) * 4, &w, 4);
        } else {
            p[col] = char(v & 0xFF);
        }
        return;
    }
    XPutPixel(im, col, row, v);
}

// A channel value in 0..255 placed into a channel of `bits` bits.
inline GLuint fit8(GLuint v, GLint bits)
{
    if (bits >= 8) {
        return v << (bits - 8);
    }
    return bits > 0 ? v >> (8 - bits) : 0;
}

// A channel of `bits` bits read back as 0..255.
inline GLuint expand8(GLuint v, GLint bits)
{
    if (bits == 8) {
        return v;
    }
    if (bits > 8) {
        return v >> (bits - 8);
    }
    if (bits <= 0) {
        return 0;
    }
    const GLuint max = (1u << bits) - 1;
    return (v * 255u + max / 2) / max;
}

inline GLuint channelMask(GLint bits)
{
    return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
}

inline GLuint truncLimit(GLfloat v, GLuint max)
{
    if (!(v > 0.0f)) {
        return 0;
    }
    if (v >= GLfloat(max)) {
        return max;
    }
    return GLuint(v);
}

GLuint pack24(const __glXimgDrawable *xd, GLuint r, GLuint g, GLuint b)
{
    return (fit8(r, xd->redBits) << xd->redShift) | (fit8(g, xd->greenBits) << xd->greenShift) |
           (fit8(b, xd->blueBits) << xd->blueShift);
}

GLuint pack8(const __glXimgDrawable *xd, GLuint r, GLuint g, GLuint b)
{
    return ((r << xd->redShift) | (g << xd->greenShift) | (b << xd->blueShift)) & 0xFFu;
}

GLuint logicOp(__glRenderContext *gc, GLenum op, GLuint s, GLuint d)
{
    GLboolean known;
    const GLuint v = __glLogicOpValue(op, s, d, &known);
    if (!known) {
        __glImplementationError(gc, "ximg: unrecognised logic op.\n%d", GLint(op));
    }
    return v;
}

// The image holding the pixel at window-system coordinates (x, y) of the
// context, with the pixel's window coordinates (GL rows, from the bottom);
// NULL when the pixel is outside the drawable's clip rectangles or the image.
XImage *imagePixel(__glRenderContext *gc, __glXimgDrawable *xd, int idx, GLint x, GLint y, GLint *wx, GLint *wy)
{
    *wx = x - gc->xOffset;
    *wy = y - gc->yOffset;
    if (!__glXInClipRects(xd->drawable, *wx, *wy)) {
        return nullptr;
    }
    XImage *im = xd->image[idx];
    if (!im || *wx < 0 || *wy < 0 || *wx >= im->width || *wy >= im->height) {
        return nullptr;
    }
    return im;
}

// ---------------------------------------------------------------------------
// Store procs.

template <int F>
void storeProc(__glColorBuffer *cfb, const __glFragment *frag)
{
    __glRenderContext *gc = cfb->header.context;
    __glXimgDrawable *xd = current();
    if (!xd) {
        return;
    }
    const int idx = imageIndex(gc, cfb, xd);
    xd->dirty[idx] = 1;
    const __glClipBox &box = gc->clipBox;
    if (frag->x < box.x0 || frag->x >= box.x1 || frag->y < box.y0 || frag->y >= box.y1) {
        return;
    }
    GLint wx, wy;
    XImage *im = imagePixel(gc, xd, idx, frag->x, frag->y, &wx, &wy);
    if (!im) {
        return;
    }
    const GLint row = im->height - 1 - wy; // X rows count from the top
    __glColor c = frag->color;
    if constexpr (isRgba(F)) {
        if (gc->state.enables.blend && gc->procs.blend) {
            gc->procs.blend(gc, cfb, frag, &c);
        }
    }
    const bool dir = direct(im, F);
    const GLuint src = cfb->sourceMask;
    GLuint alpha = 0;
    if constexpr (is24(F)) {
        const GLuint pixel = pack24(xd, truncLimit(c.r, 255), truncLimit(c.g, 255), truncLimit(c.b, 255));
        if ((src & xd->colorBits) == xd->colorBits) {
            writePixel(im, dir, F, wx, row, pixel);
        } else {
            const GLuint old = readPixel(im, dir, F, wx, row);
            writePixel(im, dir, F, wx, row, (old & cfb->destMask) | (pixel & src));
        }
        alpha = truncLimit(c.a, 255);
    } else if constexpr (F == kRGB8 || F == kRGBA8) {
        GLfloat d = 0.0f;
        if (gc->state.enables.dither) {
            d = __glFloatDitherTable[(wy & 3) * 4 + (wx & 3)];
        }
        const GLuint pixel =
            pack8(xd, truncLimit(c.r + d, GLuint(cfb->redMax)), truncLimit(c.g + d, GLuint(cfb->greenMax)),
                  truncLimit(c.b + d, GLuint(cfb->blueMax)));
        if ((src & xd->colorBits) == xd->colorBits) {
            writePixel(im, dir, F, wx, row, pixel);
        } else {
            const GLuint old = readPixel(im, dir, F, wx, row);
            writePixel(im, dir, F, wx, row, (old & cfb->destMask) | (pixel & src));
        }
        alpha = truncLimit(c.a + d, 255);
    } else {
        GLfloat index = c.r;
        if (gc->state.enables.dither) {
            index += __glFloatDitherTable[(wy & 3) * 4 + (wx & 3)];
        }
        GLuint result = truncLimit(index, 255);
        const GLuint mask = gc->state.raster.writeMask & 0xFFu;
        const bool logic = gc->state.enables.logicOp;
        if (mask != 0xFFu || logic) {
            const GLuint old = readPixel(im, dir, F, wx, row);
            if (logic) {
                result = logicOp(gc, gc->state.raster.logicOp, result, old);
            }
            if (mask != 0xFFu) {
                result = (result & mask) | (old & ~mask);
            }
        }
        writePixel(im, dir, F, wx, row, result & 0xFFu);
    }
    if constexpr (hasAlphaPlane(F)) {
        const bool alphaOn = F == kRGBA24 ? (src & 0xFF000000u) != 0 : gc->state.raster.aMask != 0;
        __glBufferHeader &ap = cfb->alphaHeader;
        if (alphaOn && ap.base && row < ap.height && wx < ap.width) {
            static_cast<GLubyte *>(ap.base)[size_t(row) * size_t(ap.outerWidth) + size_t(wx)] = GLubyte(alpha);
        }
    }
}

// ---------------------------------------------------------------------------
// Fetch procs.

template <int F>
void fetchProc(__glColorBuffer *cfb, GLint x, GLint y, __glColor *out)
{
    __glRenderContext *gc = cfb->header.context;
    __glXimgDrawable *xd = current();
    if (!xd) {
        return;
    }
    const int idx = imageIndex(gc, cfb, xd);
    GLint wx, wy;
    XImage *im = imagePixel(gc, xd, idx, x, y, &wx, &wy);
    if (!im) {
        return;
    }
    const GLint row = im->height - 1 - wy; // X rows count from the top
    const GLuint p = GLuint(XGetPixel(im, wx, row));
    if constexpr (F == kCI8) {
        *out = __glColor{GLfloat(p & 0xFFu), 0.0f, 0.0f, 0.0f};
        return;
    } else {
        GLuint r, g, b;
        if constexpr (is24(F)) {
            r = expand8((p >> xd->redShift) & channelMask(xd->redBits), xd->redBits);
            g = expand8((p >> xd->greenShift) & channelMask(xd->greenBits), xd->greenBits);
            b = expand8((p >> xd->blueShift) & channelMask(xd->blueBits), xd->blueBits);
        } else {
            r = (p >> xd->redShift) & channelMask(xd->redBits);
            g = (p >> xd->greenShift) & channelMask(xd->greenBits);
            b = (p >> xd->blueShift) & channelMask(xd->blueBits);
        }
        GLfloat a = 255.0f;
        if constexpr (hasAlphaPlane(F)) {
            const __glBufferHeader &ap = cfb->alphaHeader;
            if (ap.base && row < ap.height && wx < ap.width) {
                a = static_cast<const GLubyte *>(ap.base)[size_t(row) * size_t(ap.outerWidth) + size_t(wx)];
            }
        }
        *out = __glColor{GLfloat(r), GLfloat(g), GLfloat(b), a};
    }
}

// ---------------------------------------------------------------------------
// Clear procs.

struct ClearRect {
    GLint x0, y0, x1, y1; // window columns and rows (rows from the bottom)
};

bool clearRect(const __glRenderContext *gc, const __glXimgDrawable *xd, const XImage *im, ClearRect *r)
{
    r->x0 = gc->clipBox.x0 - gc->xOffset;
    r->y0 = gc->clipBox.y0 - gc->yOffset;
    r->x1 = gc->clipBox.x1 - gc->xOffset;
    r->y1 = gc->clipBox.y1 - gc->yOffset;
    const __glDrawableRecord *dr = xd->drawable;
    if (dr->clipRectCount > 0) {
        const __glClipRect &c = dr->clipRects[0];
        r->x0 = std::max<GLint>(r->x0, c.x0);
        r->y0 = std::max<GLint>(r->y0, c.y0);
        r->x1 = std::min<GLint>(r->x1, c.x1);
        r->y1 = std::min<GLint>(r->y1, c.y1);
    }
    r->x0 = std::max(r->x0, 0);
    r->y0 = std::max(r->y0, 0);
    r->x1 = std::min(r->x1, im->width);
    r->y1 = std::min(r->y1, im->height);
    return r->x0 < r->x1 && r->y0 < r->y1;
}

// Fills the rectangle with pattern[wy & 3][wx & 3] (a plain clear has the
// same value everywhere) under the buffer's masks.
template <int F>
void fillImage(XImage *im, const __glColorBuffer *cfb, const __glXimgDrawable *xd, const ClearRect &r,
               const GLuint (&pattern)[4][4], bool uniform)
{
    const bool dir = direct(im, F);
    const bool full = (cfb->sourceMask & xd->colorBits) == xd->colorBits;
    const GLint h = im->height;
    const GLint n = r.x1 - r.x0;
    if (full && dir) {
        if constexpr (is24(F)) {
            if (uniform && r.x0 == 0 && r.x1 == im->width && im->bytes_per_line == im->width * 4) {
                // The rows are contiguous: one fill of every row at once.
                auto *p = reinterpret_cast<GLuint *>(im->data + size_t(h - r.y1) * size_t(im->bytes_per_line));
                __glFillWords(p, size_t(r.y1 - r.y0) * size_t(n), pattern[0][0]);
                return;
            }
            for (GLint wy = r.y0; wy < r.y1; wy++) {
                auto *p =
                    reinterpret_cast<uint32_t *>(im->data + size_t(h - 1 - wy) * size_t(im->bytes_per_line)) + r.x0;
                const GLuint *pat = pattern[wy & 3];
                if (uniform) {
                    __glFillWords(p, size_t(n), pat[0]);
                } else {
                    for (GLint wx = r.x0; wx < r.x1; wx++) {
                        *p++ = pat[wx & 3];
                    }
                }
            }
        } else {
            for (GLint wy = r.y0; wy < r.y1; wy++) {
                auto *p =
                    reinterpret_cast<unsigned char *>(im->data + size_t(h - 1 - wy) * size_t(im->bytes_per_line)) +
                    r.x0;
                const GLuint *pat = pattern[wy & 3];
                if (uniform) {
                    std::memset(p, int(pat[0] & 0xFFu), size_t(n));
                } else {
                    for (GLint wx = r.x0; wx < r.x1; wx++) {
                        *p++ = static_cast<unsigned char>(pat[wx & 3]);
                    }
                }
            }
        }
        return;
    }
    if constexpr (is24(F)) {
        if (dir && uniform) {
            // Masked 32-bit pixels: each row rewritten in one loop.
            const uint32_t v = pattern[0][0] & cfb->sourceMask, keep = cfb->destMask;
            for (GLint wy = r.y0; wy < r.y1; wy++) {
                auto *p =
                    reinterpret_cast<uint32_t *>(im->data + size_t(h - 1 - wy) * size_t(im->bytes_per_line)) + r.x0;
                for (GLint i = 0; i < n; i++) {
                    p[i] = v | (p[i] & keep);
                }
            }
            return;
        }
    }
    for (GLint wy = r.y0; wy < r.y1; wy++) {
        const GLint row = h - 1 - wy;
        const GLuint *pat = pattern[wy & 3];
        for (GLint wx = r.x0; wx < r.x1; wx++) {
            const GLuint v = pat[wx & 3];
            if (full) {
                writePixel(im, dir, F, wx, row, v);
            } else {
                const GLuint old = readPixel(im, dir, F, wx, row);
                writePixel(im, dir, F, wx, row, (v & cfb->sourceMask) | (old & cfb->destMask));
            }
        }
    }
}

void fillAlpha(__glColorBuffer *cfb, const XImage *im, const ClearRect &r, const GLuint (&pattern)[4][4])
{
    __glBufferHeader &ap = cfb->alphaHeader;
    if (!ap.base) {
        return;
    }
    const GLint y1 = std::min(r.y1, im->height);
    const GLuint v = pattern[0][0];
    bool uniform = true;
    for (const auto &line : pattern) {
        for (GLuint value : line) {
            uniform = uniform && GLubyte(value) == GLubyte(v);
        }
    }
    if (uniform && r.x0 == 0 && r.x1 >= ap.width && ap.outerWidth == ap.width && r.y0 < y1 &&
        im->height - 1 - r.y0 < ap.height) {
        // Whole rows, one after the other in memory: one fill of them all,
        // a word (four bytes) at a time.
        GLubyte *p = static_cast<GLubyte *>(ap.base) + size_t(im->height - y1) * size_t(ap.outerWidth);
        size_t n = size_t(y1 - r.y0) * size_t(ap.width);
        for (; n && (uintptr_t(p) & 3); n--) {
            *p++ = GLubyte(v);
        }
        __glFillWords(reinterpret_cast<GLuint *>(p), n / 4, GLubyte(v) * 0x01010101u);
        std::memset(p + (n & ~size_t(3)), int(GLubyte(v)), n & 3);
        return;
    }
    for (GLint wy = r.y0; wy < y1; wy++) {
        const GLint row = im->height - 1 - wy;
        if (row >= ap.height) {
            continue;
        }
        GLubyte *p = static_cast<GLubyte *>(ap.base) + size_t(row) * size_t(ap.outerWidth);
        const GLint x1 = std::min(r.x1, ap.width);
        const GLuint(&line)[4] = pattern[wy & 3];
        if (line[0] == line[1] && line[0] == line[2] && line[0] == line[3]) {
            if (x1 > r.x0) {
                std::memset(p + r.x0, int(GLubyte(line[0])), size_t(x1 - r.x0));
            }
            continue;
        }
        for (GLint wx = r.x0; wx < x1; wx++) {
            p[wx] = GLubyte(line[wx & 3]);
        }
    }
}

template <int F, bool Dither>
void clearProc(__glColorBuffer *cfb)
{
    __glRenderContext *gc = cfb->header.context;
    __glXimgDrawable *xd = current();
    if (!xd) {
        return;
    }
    const int idx = imageIndex(gc, cfb, xd);
    xd->dirty[idx] = 1;
    XImage *im = xd->image[idx];
    if (!im) {
        return;
    }
    if (firstClear[F]) {
        directStore[F] = imageAllowsDirect(im, F) ? 1 : 0;
        firstClear[F] = 0;
    }
    ClearRect r;
    if (!clearRect(gc, xd, im, &r)) {
        return;
    }
    const __glColor &cc = cfb->clearColor;
    GLuint color[4][4];
    GLuint alpha[4][4];
    bool uniform = true;
    auto fillAll = [](GLuint(&t)[4][4], GLuint v) {
        for (auto &row : t) {
            for (GLuint &e : row) {
                e = v;
            }
        }
    };
    if constexpr (is24(F)) {
        fillAll(color,
                pack24(xd, truncLimit(cc.r + 0.5f, 255), truncLimit(cc.g + 0.5f, 255), truncLimit(cc.b + 0.5f, 255)));
        fillAll(alpha, truncLimit(cc.a + 0.5f, 255));
    } else if constexpr (F == kCI8) {
        GLint c16 = 0;
        bool dither = false;
        if constexpr (Dither) {
            c16 = GLint(truncLimit(GLfloat(double(cc.r) * 16.0 + 0.5), 0xFFFFu));
            dither = (c16 % 16) != 0;
        }
        if (dither) {
            uniform = false;
            for (int y = 0; y < 4; y++) {
                for (int x = 0; x < 4; x++) {
                    color[y][x] = GLuint(c16 + __glDitherTable[y * 4 + x]) >> 4;
                }
            }
        } else {
            fillAll(color, truncLimit(cc.r + 0.5f, 0xFFFFu) & cfb->sourceMask);
        }
        fillAll(alpha, 0);
    } else {
        GLint r16 = 0, g16 = 0, b16 = 0, a16 = 0;
        bool dither = false;
        if constexpr (Dither) {
            r16 = GLint(truncLimit(GLfloat(double(cc.r) * 16.0), 0xFFFFu));
            g16 = GLint(truncLimit(GLfloat(double(cc.g) * 16.0), 0xFFFFu));
            b16 = GLint(truncLimit(GLfloat(double(cc.b) * 16.0), 0xFFFFu));
            a16 = GLint(truncLimit(GLfloat(double(cc.a) * 16.0), 0xFFFFu));
            dither = (r16 % 16) != 0 || (g16 % 16) != 0 || (b16 % 16) != 0;
        }
        if (dither) {
            uniform = false;
            for (int y = 0; y < 4; y++) {
                for (int x = 0; x < 4; x++) {
                    const GLint d = __glDitherTable[y * 4 + x];
                    color[y][x] = pack8(xd, std::min(GLuint(r16 + d) >> 4, GLuint(cfb->redMax)),
                                        std::min(GLuint(g16 + d) >> 4, GLuint(cfb->greenMax)),
                                        std::min(GLuint(b16 + d) >> 4, GLuint(cfb->blueMax)));
                    alpha[y][x] = std::min(GLuint(a16 + d) >> 4, 255u);
                }
            }
        } else {
            fillAll(color, pack8(xd, truncLimit(cc.r + 0.5f, GLuint(cfb->redMax)),
                                 truncLimit(cc.g + 0.5f, GLuint(cfb->greenMax)),
                                 truncLimit(cc.b + 0.5f, GLuint(cfb->blueMax))) &
                               cfb->sourceMask);
            fillAll(alpha, truncLimit(cc.a + 0.5f, 255));
        }
    }
    fillImage<F>(im, cfb, xd, r, color, uniform);
    if constexpr (hasAlphaPlane(F)) {
        const bool alphaOn = F == kRGBA24 ? (cfb->sourceMask & 0xFF000000u) != 0 : gc->state.raster.aMask != 0;
        if (alphaOn) {
            fillAlpha(cfb, im, r, alpha);
        }
    }
}

// ---------------------------------------------------------------------------
// Colour span stages for 32-bit images.  A span that lies wholly in one
// clip rectangle of the drawable and in a directly writable image, with
// every colour bit written and blending off, is stored in one loop over the
// row, computing each pixel exactly as the store procedure would; any other
// span goes through the general stage and the store procedure.

template <bool Smooth, bool Stippled>
void generalSpan(__glColorBuffer *cfb, __glFragment *f, __glShade *sh, GLint w, GLuint *mask)
{
    if constexpr (Stippled) {
        (Smooth ? __glStippleShadeRGBSpan : __glStippleFlatRGBSpan)(cfb, f, sh, w, mask);
    } else {
        (Smooth ? __glShadeRGBSpan : __glFlatRGBSpan)(cfb, f, sh, w);
    }
}

// The image into which the rectangle x0..x1-1, y0..y1-1 (window
// coordinates) can be stored directly: wholly in the clip box, in one clip
// rectangle of the drawable and in a directly writable image, with every
// colour bit written and blending off.  NULL otherwise.
template <int F>
[[gnu::always_inline]] inline XImage *directImage(__glColorBuffer *cfb, __glXimgDrawable *xd, GLint x0, GLint y0,
                                                  GLint x1, GLint y1, int *idx)
{
    __glRenderContext *gc = cfb->header.context;
    const __glClipBox &box = gc->clipBox;
    if (!xd || x1 <= x0 || y1 <= y0 || (gc->state.enables.blend && gc->procs.blend) ||
        (cfb->sourceMask & xd->colorBits) != xd->colorBits || y0 < box.y0 || y1 > box.y1 || x0 < box.x0 ||
        x1 > box.x1) {
        return nullptr;
    }
    *idx = imageIndex(gc, cfb, xd);
    XImage *im = xd->image[*idx];
    const GLint wx0 = x0 - gc->xOffset, wy0 = y0 - gc->yOffset;
    const GLint wx1 = x1 - gc->xOffset, wy1 = y1 - gc->yOffset;
    bool inside = false;
    const __glDrawableRecord *dr = xd->drawable;
    for (GLint i = dr->clipRectCount - 1; i >= 0 && !inside; i--) {
        const __glClipRect &r = dr->clipRects[i];
        inside = wx0 >= r.x0 && wx1 <= r.x1 && wy0 >= r.y0 && wy1 <= r.y1;
    }
    if (!inside || !im || !direct(im, F) || wx0 < 0 || wy0 < 0 || wx1 > im->width || wy1 > im->height) {
        return nullptr;
    }
    return im;
}

template <int F, bool Smooth, bool Stippled>
void rowSpan(__glColorBuffer *cfb, __glFragment *f, __glShade *sh, GLint w, GLuint *mask)
{
    __glRenderContext *gc = cfb->header.context;
    __glXimgDrawable *xd = current();
    int idx = 0;
    XImage *im = directImage<F>(cfb, xd, f->x, f->y, f->x + w, f->y + 1, &idx);
    if (!im) {
        generalSpan<Smooth, Stippled>(cfb, f, sh, w, mask);
        return;
    }
    const GLint wx = f->x - gc->xOffset, wy = f->y - gc->yOffset;
    const GLint row = im->height - 1 - wy; // X rows count from the top
    auto *p = reinterpret_cast<uint32_t *>(im->data + size_t(row) * size_t(im->bytes_per_line)) + wx;
    GLubyte *alpha = nullptr;
    if constexpr (hasAlphaPlane(F)) {
        const __glBufferHeader &ap = cfb->alphaHeader;
        if ((cfb->sourceMask & 0xFF000000u) != 0 && ap.base && row < ap.height && wx + w <= ap.width) {
            alpha = static_cast<GLubyte *>(ap.base) + size_t(row) * size_t(ap.outerWidth) + size_t(wx);
        } else if ((cfb->sourceMask & 0xFF000000u) != 0 && ap.base && row < ap.height) {
            generalSpan<Smooth, Stippled>(cfb, f, sh, w, mask); // the plane is narrower
            return;
        }
    }
    const GLint rs = xd->redShift, gs = xd->greenShift, bs = xd->blueShift;
    const GLint rb = xd->redBits, gb = xd->greenBits, bb = xd->blueBits;
    __glColor c = f->color;
    const GLfloat drdx = Smooth ? sh->drdx : 0.0f, dgdx = Smooth ? sh->dgdx : 0.0f;
    const GLfloat dbdx = Smooth ? sh->dbdx : 0.0f, dadx = Smooth ? sh->dadx : 0.0f;
    bool any = !Stippled;
    // The loop for one channel layout: truncLimit(v, 255) without branches
    // (NaN and values up to 0 give 0), shifts constant in the usual layout.
    auto loop = [&](auto standard) {
        auto channel = __glChannel255;
        for (GLint i = 0; i < w; i++) {
            if (!Stippled || (mask[__GL_SPAN_MASK_WORD(i)] & __GL_SPAN_MASK_BIT(i))) {
                const GLuint r = channel(c.r), g = channel(c.g), b = channel(c.b);
                if constexpr (decltype(standard)::value) {
                    p[i] = (r << 16) | (g << 8) | b;
                } else {
                    p[i] = (fit8(r, rb) << rs) | (fit8(g, gb) << gs) | (fit8(b, bb) << bs);
                }
                if constexpr (hasAlphaPlane(F)) {
                    if (alpha) {
                        alpha[i] = GLubyte(channel(c.a));
                    }
                }
                if constexpr (Stippled) {
                    any = true;
                }
            }
            if constexpr (Smooth) {
                c.r += drdx;
                c.g += dgdx;
                c.b += dbdx;
                c.a += dadx;
            }
        }
    };
    if (!Smooth && !Stippled && !alpha) {
        // One colour for the whole row.
        const GLuint r = truncLimit(c.r, 255), g = truncLimit(c.g, 255), b = truncLimit(c.b, 255);
        std::fill_n(p, size_t(w), uint32_t((fit8(r, rb) << rs) | (fit8(g, gb) << gs) | (fit8(b, bb) << bs)));
    } else if (!Smooth && !Stippled) {
        // One colour and one alpha for the whole row: the values the
        // pixel loop below would store at every pixel.
        const auto channel = __glChannel255;
        const GLuint r = channel(c.r), g = channel(c.g), b = channel(c.b);
        const bool standard = rs == 16 && gs == 8 && bs == 0 && rb == 8 && gb == 8 && bb == 8;
        std::fill_n(p, size_t(w),
                    uint32_t(standard ? (r << 16) | (g << 8) | b
                                      : (fit8(r, rb) << rs) | (fit8(g, gb) << gs) | (fit8(b, bb) << bs)));
        std::memset(alpha, int(GLubyte(channel(c.a))), size_t(w));
    } else if (rs == 16 && gs == 8 && bs == 0 && rb == 8 && gb == 8 && bb == 8 && !alpha) {
        __glRGB8Walk cw{c.r, c.g, c.b, drdx, dgdx, dbdx};
        if constexpr (!Stippled) {
            cw.storeRow(p, nullptr, w);
        }
        for (GLint i = 0; Stippled && i < w; i++) {
            if (!Stippled || (mask[__GL_SPAN_MASK_WORD(i)] & __GL_SPAN_MASK_BIT(i))) {
                p[i] = cw.pixel();
                if constexpr (Stippled) {
                    any = true;
                }
            }
            cw.step();
        }
    } else if (rs == 16 && gs == 8 && bs == 0 && rb == 8 && gb == 8 && bb == 8) {
        // The usual layout with the alpha plane: the four channels
        // converted and stepped together.
        __glRGB8Walk cw{c.r, c.g, c.b, drdx, dgdx, dbdx, c.a, dadx};
        if constexpr (!Stippled) {
            cw.storeRow(p, alpha, w);
        }
        for (GLint i = 0; Stippled && i < w; i++) {
            if (!Stippled || (mask[__GL_SPAN_MASK_WORD(i)] & __GL_SPAN_MASK_BIT(i))) {
                const GLuint v = cw.packed();
                p[i] = v & 0xFFFFFFu;
                alpha[i] = GLubyte(v >> 24);
                if constexpr (Stippled) {
                    any = true;
                }
            }
            cw.step();
        }
    } else {
        loop(std::false_type{});
    }
    if (any) {
        xd->dirty[idx] = 1;
    }
}

template <int F, bool Smooth>
void rowSpanUnstippled(__glColorBuffer *cfb, __glFragment *f, __glShade *sh, GLint w)
{
    rowSpan<F, Smooth, false>(cfb, f, sh, w, nullptr);
}

// The rows of the unstippled smooth stage for a triangle fill that stores
// them itself (see __glDirectRows).
template <int F>
GLboolean directRows(__glColorBuffer *cfb, GLint x0, GLint y0, GLint x1, GLint y1, __glDirectRows *rows)
{
    __glRenderContext *gc = cfb->header.context;
    __glXimgDrawable *xd = current();
    int idx = 0;
    XImage *im = directImage<F>(cfb, xd, x0, y0, x1, y1, &idx);
    if (!im) {
        return GL_FALSE;
    }
    rows->alpha = nullptr;
    rows->alphaStride = 0;
    if constexpr (hasAlphaPlane(F)) {
        const __glBufferHeader &ap = cfb->alphaHeader;
        if ((cfb->sourceMask & 0xFF000000u) != 0 && ap.base) {
            // The stage writes the plane too: every row of the rectangle
            // must lie in it (else the stage takes the general path).
            const GLint rowLow = im->height - 1 - (y1 - 1 - gc->yOffset);
            if (rowLow < 0 || im->height - 1 - (y0 - gc->yOffset) >= ap.height || x1 - gc->xOffset > ap.width) {
                return GL_FALSE;
            }
            rows->alpha = static_cast<GLubyte *>(ap.base);
            rows->alphaStride = ap.outerWidth;
        }
    }
    rows->data = im->data;
    rows->bytesPerLine = im->bytes_per_line;
    rows->top = im->height - 1 + gc->yOffset; // X rows count from the top
    rows->left = gc->xOffset;
    rows->x0 = x0;
    rows->y0 = y0;
    rows->x1 = x1;
    rows->y1 = y1;
    rows->redShift = xd->redShift;
    rows->greenShift = xd->greenShift;
    rows->blueShift = xd->blueShift;
    rows->redBits = xd->redBits;
    rows->greenBits = xd->greenBits;
    rows->blueBits = xd->blueBits;
    rows->standard = xd->redShift == 16 && xd->greenShift == 8 && xd->blueShift == 0 && xd->redBits == 8 &&
                     xd->greenBits == 8 && xd->blueBits == 8;
    rows->dirty = &xd->dirty[idx];
    return GL_TRUE;
}

// Puts the row stages in place of the general RGB colour stages.
template <int F>
void pickRowSpans(__glColorBuffer *cfb)
{
    cfb->directRows = nullptr;
    if (cfb->span == __glShadeRGBSpan) {
        cfb->span = rowSpanUnstippled<F, true>;
        cfb->stippledSpan = rowSpan<F, true, true>;
        cfb->directRows = directRows<F>;
    } else if (cfb->span == __glFlatRGBSpan) {
        cfb->span = rowSpanUnstippled<F, false>;
        cfb->stippledSpan = rowSpan<F, false, true>;
    } else if (cfb->span == __glSlowSpan) {
        // The general stage stores each fragment as storeProc does: the
        // fused textured fill (texfill.cpp) stores its spans into the rows.
        cfb->directRows = directRows<F>;
    }
}

// ---------------------------------------------------------------------------
// Pick procs.

template <int F>
void pickProc(__glRenderContext *gc, __glColorBuffer *cfb)
{
    settleWrites(gc, current()); // the buffers drawn into may have changed
    const __glRasterState &rs = gc->state.raster;
    const __glXRenderContext *xgc = __glXFromGL(gc);
    GLuint src = 0;
    if constexpr (is24(F)) {
        if (rs.rMask) {
            src |= channelMask(xgc->redBits) << xgc->redShift;
        }
        if (rs.gMask) {
            src |= channelMask(xgc->greenBits) << xgc->greenShift;
        }
        if (rs.bMask) {
            src |= channelMask(xgc->blueBits) << xgc->blueShift;
        }
        if (F == kRGBA24 && rs.aMask) {
            src |= 0xFF000000u;
        }
    } else if constexpr (F == kCI8) {
        src = rs.writeMask & 0xFFu;
    } else {
        if (rs.rMask) {
            src |= GLuint(cfb->redMax) << xgc->redShift;
        }
        if (rs.gMask) {
            src |= GLuint(cfb->greenMax) << xgc->greenShift;
        }
        if (rs.bMask) {
            src |= GLuint(cfb->blueMax) << xgc->blueShift;
        }
        src &= 0xFFu;
    }
    cfb->sourceMask = src;
    cfb->destMask = ~src;
    gc->keptRows.asked = GL_FALSE; // asked for again under the new state

    if constexpr (is24(F)) {
        cfb->clear = clearProc<F, false>;
    } else {
        if (clearDither[F] == 0) {
            clearDither[F] = __glTestExternalHint("NO_DITHER_CLEAR") ? 2 : 1;
        }
        cfb->clear = gc->state.enables.dither && clearDither[F] == 1 ? clearProc<F, true> : clearProc<F, false>;
    }

    __glPickColorSpanProcs(gc, cfb, F != kCI8);
    if constexpr (is24(F)) {
        pickRowSpans<F>(cfb);
    }
}

// ---------------------------------------------------------------------------

} // namespace

namespace {

// The window may be gone (the application destroyed it mid-frame): the
// error is trapped, nothing is drawn and the program goes on. Errors of the
// application's earlier requests still reach its own handler.  A shared
// image goes without waiting; it is written again only after the server
// reported its put complete (settleWrites).  Returns whether the server has
// done every request sent so far.
bool putImage(__glXimgDrawable *xd, XImage *im)
{
    __glDrawableRecord *dr = xd->drawable;
    if (!im || !xd->gc) {
        return false;
    }
    if (__glXimgPutShared(xd, im)) {
        return false;
    }
    __glXBeginReplyTrap(dr->display);
    XPutImage(dr->display, dr->drawable, xd->gc, im, 0, 0, 0, 0, unsigned(im->width), unsigned(im->height));
    XSync(dr->display, False);
    if (__glXEndReplyTrap(dr->display) != 0) {
        __glDprintf("DIAG", "putimage: drawable %lx is gone", static_cast<unsigned long>(dr->drawable));
    }
    return true;
}

// Whether drawing with `gc` can write image `slot` before the next swap:
// the back image, and the front one while the front buffer is drawn into
// (the state is asked as well as the buffer picked from it, which follows
// at the next pick).
bool drawsInto(const __glRenderContext *gc, const __glXimgDrawable *xd, int slot)
{
    if (slot == xd->backIndex) {
        return true;
    }
    const GLenum buffer = gc->state.raster.drawBuffer;
    return buffer == GL_FRONT || buffer == GL_FRONT_AND_BACK || gc->drawBuffer == gc->frontBuffer;
}

// Waits for the puts in flight of the images that drawing with `gc` can
// write next.  Run after every put and wherever what is drawn into can
// change: a swap, the procedure pick (glDrawBuffer, glPopAttrib, ...) and a
// make-current.
void settleWrites(__glRenderContext *gc, __glXimgDrawable *xd)
{
    if (!xd) {
        return;
    }
    for (int slot = 0; slot < 2; slot++) {
        if (__glXimgSlotInFlight(xd, slot) && drawsInto(gc, xd, slot)) {
            __glXimgAwaitSlot(xd, slot);
        }
    }
}

// Drops an image without freeing the pixel memory it wraps (the buffers
// own that memory).
void dropImage(XImage *&im)
{
    if (im) {
        im->data = nullptr;
        XDestroyImage(im);
        im = nullptr;
    }
}

bool readAttributes(__glDrawableRecord *dr, XWindowAttributes *attrs)
{
    XWindowAttributes a;
    __glXBeginReplyTrap(dr->display);
    Status ok = XGetWindowAttributes(dr->display, dr->drawable, &a);
    if (__glXEndReplyTrap(dr->display) != 0 || !ok) {
        return false;
    }
    *attrs = a;
    return true;
}

// The window's size into the attributes (one round trip; the visual and
// depth of a window never change), its size changes watched again.
bool readSize(__glDrawableRecord *dr, XWindowAttributes *attrs)
{
    XWindowAttributes a;
    if (!readAttributes(dr, &a)) {
        // Not a window: the geometry of whatever drawable it is.
        Window root;
        int x, y;
        unsigned int w, h, border, depth;
        __glXBeginReplyTrap(dr->display);
        Status ok = XGetGeometry(dr->display, dr->drawable, &root, &x, &y, &w, &h, &border, &depth);
        if (__glXEndReplyTrap(dr->display) != 0 || !ok) {
            return false;
        }
        attrs->x = x;
        attrs->y = y;
        attrs->width = int(w);
        attrs->height = int(h);
        attrs->border_width = int(border);
        return true;
    }
    attrs->x = a.x;
    attrs->y = a.y;
    attrs->width = a.width;
    attrs->height = a.height;
    attrs->border_width = a.border_width;
    if (__glXimgDrawable *xd = drawableOf(dr)) {
        __glXimgWatchSize(xd, a.your_event_mask);
    }
    return true;
}

void initColorConstants(__glColorBuffer *cfb, GLint rMax, GLint gMax, GLint bMax)
{
    cfb->redMax = rMax;
    cfb->greenMax = gMax;
    cfb->blueMax = bMax;
    cfb->redScale = GLfloat(rMax);
    cfb->greenScale = GLfloat(gMax);
    cfb->blueScale = GLfloat(bMax);
    cfb->alphaScale = 255.0f;
    cfb->iRedScale = rMax;
    cfb->iGreenScale = gMax;
    cfb->iBlueScale = bMax;
    cfb->iAlphaScale = 255;
    cfb->maxAlpha = 255;
    cfb->oneOverRedScale = 1.0f / cfb->redScale;
    cfb->oneOverGreenScale = 1.0f / cfb->greenScale;
    cfb->oneOverBlueScale = 1.0f / cfb->blueScale;
    cfb->oneOverAlphaScale = 1.0f / 255.0f;
    cfb->indexMask = 0;
    cfb->sourceMask = 0x00FFFFFFu;
    cfb->destMask = 0xFF000000u;
}

void commonProcs(__glColorBuffer *cfb)
{
    cfb->swap = __glXimgSwapBuffers;
    cfb->updateAlpha = __GL_NOP(void (*)(__glDrawableRecord *, __glSoftMemory *, __glBufferHeader *));
    cfb->destroyAlpha = __GL_NOP(void (*)(__glBufferHeader *));
}

void withAlphaPlane(__glRenderContext *gc, __glColorBuffer *cfb, __glDDXVisualConfig *config)
{
    cfb->alphaHeader.kind = __GL_ALPHA_BUFFER;
    cfb->alphaHeader.context = gc;
    cfb->alphaHeader.elementSize = 1;
    cfb->updateAlpha = __glUpdateSoft;
    cfb->destroyAlpha = __glDestroySoft;
    config->alphaSize = 8;
}

template <int F>
void installFormat(__glColorBuffer *cfb)
{
    cfb->pick = pickProc<F>;
    cfb->store = storeProc<F>;
    cfb->fetch = fetchProc<F>;
    cfb->readColor = fetchProc<F>;
}

void updateBuffer(__glDrawableRecord *dr, __glSoftMemory *mem, __glColorBuffer *cfb);

} // namespace

extern "C" {

GLuint __glLogicOpValue(GLenum op, GLuint s, GLuint d, GLboolean *known)
{
    *known = GL_TRUE;
    switch (op) {
    case GL_CLEAR: return 0;
    case GL_AND: return s & d;
    case GL_AND_REVERSE: return s & ~d;
    case GL_COPY: return s;
    case GL_AND_INVERTED: return ~s & d;
    case GL_NOOP: return d;
    case GL_XOR: return s ^ d;
    case GL_OR: return s | d;
    case GL_NOR: return ~(s | d);
    case GL_EQUIV: return ~(s ^ d);
    case GL_INVERT: return ~d;
    case GL_OR_REVERSE: return s | ~d;
    case GL_COPY_INVERTED: return ~s;
    case GL_OR_INVERTED: return ~s | d;
    case GL_NAND: return ~(s & d);
    case GL_SET: return 0xFFFFFFFFu;
    default: *known = GL_FALSE; return d;
    }
}

void __glXimgUpdateBuffer(__glDrawableRecord *dr, __glSoftMemory *mem, __glColorBuffer *cfb);
void __glXimgDestroyBuffer(__glColorBuffer *cfb);

GLint __glXimgInitFrameStore(__glFrameStore *fs, GLuint)
{
    auto *rec = static_cast<__glXimgFrameStore *>(std::calloc(1, sizeof(__glXimgFrameStore)));
    const bool debug = __glTestDebug("FBIO");
    if (!rec) {
        if (debug) {
            std::perror("KRV OpenGL Error: ximg_init: malloc() failed");
            std::fflush(stderr);
        }
        return 0;
    }
    rec->fd = fs->fd;
    fs->backEndPrivate = rec;
    if (debug) {
        std::printf("done.\n");
        std::fflush(stdout);
    }
    return 1;
}

void __glXimgGetVisualShifts(Display *dpy, Visual *visual, __glXimgDrawable *layout)
{
    unsigned long masks[3] = {0, 0, 0};
    bool found = false;
    if (dpy && visual) {
        XVisualInfo tmpl;
        tmpl.visualid = XVisualIDFromVisual(visual);
        int n = 0;
        XVisualInfo *info = XGetVisualInfo(dpy, VisualIDMask, &tmpl, &n);
        if (info && n > 0) {
            masks[0] = info->red_mask;
            masks[1] = info->green_mask;
            masks[2] = info->blue_mask;
            found = true;
        }
        if (info) {
            XFree(info);
        }
    }
    if (!found && visual) {
        masks[0] = visual->red_mask;
        masks[1] = visual->green_mask;
        masks[2] = visual->blue_mask;
    }
    GLint shift[3], bits[3];
    for (int c = 0; c < 3; c++) {
        GLint s = 0;
        while (s < 24 && !((masks[c] >> s) & 1ul)) {
            s++;
        }
        GLint b = 0;
        while (b < 24 && ((masks[c] >> (s + b)) & 1ul)) {
            b++;
        }
        shift[c] = s;
        bits[c] = b;
    }
    layout->redShift = shift[0];
    layout->greenShift = shift[1];
    layout->blueShift = shift[2];
    layout->redBits = bits[0];
    layout->greenBits = bits[1];
    layout->blueBits = bits[2];
    layout->colorBits =
        (channelMask(bits[0]) << shift[0]) | (channelMask(bits[1]) << shift[1]) | (channelMask(bits[2]) << shift[2]);
    __glDprintf("DIAG", "mask red = %lu  green = %lu blue = %lu", masks[0], masks[1], masks[2]);
    __glDprintf("DIAG", "shift red = %d  green = %d blue = %d", shift[0], shift[1], shift[2]);
    __glDprintf("DIAG", "bits red = %d  green = %d blue = %d", bits[0], bits[1], bits[2]);
}

void __glXimgInitRGB24(__glRenderContext *gc, __glColorBuffer *cfb)
{
    __glInitGenericCB(gc, cfb);
    cfb->header.kind = __GL_RGBA_BUFFER;
    cfb->header.elementSize = 4;
    initColorConstants(cfb, 255, 255, 255);
    commonProcs(cfb);
    installFormat<kRGB24>(cfb);
    cfb->update = __glXimgUpdateBuffer;
    cfb->destroy = __glXimgDestroyBuffer;
}

void __glXimgInitRGBA24(__glRenderContext *gc, __glColorBuffer *cfb, __glDDXVisualConfig *config)
{
    __glXimgInitRGB24(gc, cfb);
    installFormat<kRGBA24>(cfb);
    withAlphaPlane(gc, cfb, config);
}

void __glXimgInitRGB8(__glRenderContext *gc, __glColorBuffer *cfb, __glDDXVisualConfig *,
                      const __glXimgDrawable *layout)
{
    __glInitGenericCB(gc, cfb);
    cfb->header.kind = __GL_RGBA_BUFFER;
    cfb->header.elementSize = 4;
    auto maxOf = [](GLint bits) { return bits > 0 ? GLint(channelMask(bits > 8 ? 8 : bits)) : 1; };
    initColorConstants(cfb, maxOf(layout->redBits), maxOf(layout->greenBits), maxOf(layout->blueBits));
    commonProcs(cfb);
    installFormat<kRGB8>(cfb);
    cfb->update = __glXimgUpdateBuffer;
    cfb->destroy = __glXimgDestroyBuffer;
}

void __glXimgInitRGBA8(__glRenderContext *gc, __glColorBuffer *cfb, __glDDXVisualConfig *config,
                       const __glXimgDrawable *layout)
{
    __glXimgInitRGB8(gc, cfb, config, layout);
    installFormat<kRGBA8>(cfb);
    withAlphaPlane(gc, cfb, config);
}

void __glXimgInitCI8(__glRenderContext *gc, __glColorBuffer *cfb, __glDDXVisualConfig *)
{
    __glInitGenericCB(gc, cfb);
    cfb->header.kind = __GL_CI_BUFFER;
    cfb->header.elementSize = 1;
    cfb->redMax = 255;
    cfb->greenMax = cfb->blueMax = 0;
    cfb->redScale = cfb->greenScale = cfb->blueScale = cfb->alphaScale = 1.0f;
    cfb->oneOverRedScale = cfb->oneOverGreenScale = cfb->oneOverBlueScale = cfb->oneOverAlphaScale = 1.0f;
    cfb->iRedScale = cfb->iGreenScale = cfb->iBlueScale = cfb->iAlphaScale = 1;
    cfb->maxAlpha = 1;
    cfb->indexMask = 0xFFu;
    cfb->sourceMask = 0xFFu;
    cfb->destMask = 0xFFFFFF00u;
    commonProcs(cfb);
    installFormat<kCI8>(cfb);
    cfb->update = __glXimgUpdateBuffer;
    cfb->destroy = __glXimgDestroyBuffer;
}

void __glXimgInitBuffers(__glRenderContext *gc, __glDDXVisualConfig *config, __glRenderContext *, Visual *visual)
{
    __glXRenderContext *xgc = __glXFromGL(gc);
    Display *dpy = xgc->display;
    GLint depth = config->bufferSize;
    if (dpy && visual) {
        XVisualInfo tmpl;
        tmpl.visualid = XVisualIDFromVisual(visual);
        int n = 0;
        XVisualInfo *info = XGetVisualInfo(dpy, VisualIDMask, &tmpl, &n);
        if (info && n > 0) {
            depth = info->depth;
            __glDprintf("DIAG", "visual = %lx depth = %d", info->visualid, info->depth);
        }
        if (info) {
            XFree(info);
        }
    }
    gc->frontBuffer = &gc->front;
    gc->backBuffer = config->doubleBuffer ? &gc->back : nullptr;
    __glColorBuffer *buffers[2] = {&gc->front, config->doubleBuffer ? &gc->back : nullptr};

    __glXimgDrawable layout{};
    if (config->rgba) {
        __glXimgGetVisualShifts(dpy, visual, &layout);
    }
    xgc->redShift = layout.redShift;
    xgc->greenShift = layout.greenShift;
    xgc->blueShift = layout.blueShift;
    xgc->redBits = layout.redBits;
    xgc->greenBits = layout.greenBits;
    xgc->blueBits = layout.blueBits;
    for (__glColorBuffer *cfb : buffers) {
        if (!cfb) {
            continue;
        }
        if (!config->rgba) {
            __glXimgInitCI8(gc, cfb, config);
        } else if (depth == 8) {
            if (config->alphaSize) {
                __glXimgInitRGBA8(gc, cfb, config, &layout);
            } else {
                __glXimgInitRGB8(gc, cfb, config, &layout);
            }
        } else if (config->alphaSize) {
            __glXimgInitRGBA24(gc, cfb, config);
        } else {
            __glXimgInitRGB24(gc, cfb);
        }
    }
    if (config->depthSize) {
        __glInitDepth32(gc, &gc->depthBuffer);
    }
    if (config->stencilSize) {
        __glInitStencil8(gc, &gc->stencilBuffer);
    }
    gc->stencilBuffer.header.context = gc;
    if (config->rgba &&
        (config->accumRedSize || config->accumGreenSize || config->accumBlueSize || config->accumAlphaSize)) {
        __glInitAccum64(gc, &gc->accumBuffer);
    }
    gc->accumBuffer.header.context = gc;
}

static void initDrawableMethod(__glRenderContext *, __glDrawableRecord *dr)
{
    __glXimgInitDrawable(dr);
}

static void makeDrawCurrentMethod(__glRenderContext *gc, __glDrawableRecord *prev, __glDrawableRecord *dr)
{
    __glXimgMakeDrawCurrent(prev, dr);
    settleWrites(gc, drawableOf(dr));
}

static void destroyDrawableMethod(__glRenderContext *, __glDrawableRecord *dr)
{
    __glXimgDestroyDrawable(dr);
}

void __glXimgInitMethods(__glRenderContext *gc)
{
    __glSoftResetContext(gc);
    __glProcTable &p = gc->procs;
    p.flush = __glXimgFlush;
    p.finish = __glXimgFinish;
    p.initDrawable = initDrawableMethod;
    p.makeDrawCurrent = makeDrawCurrentMethod;
    p.destroyDrawable = destroyDrawableMethod;
    p.pickMethods = __glXimgPickMethods;
}

void __glXimgApplyScissor(__glRenderContext *) {}
void __glXimgApplyViewport(__glRenderContext *gc)
{
    // An application answers a resize with a new glViewport (the same one
    // again, as a renderer sets it for every frame, says nothing).
    if (__glXimgDrawable *xd = current()) {
        const __glViewport &vp = gc->state.viewport;
        const GLint now[4] = {vp.x, vp.y, vp.width, vp.height};
        if (std::memcmp(now, xd->viewport, sizeof now) != 0) {
            std::memcpy(xd->viewport, now, sizeof now);
            xd->sizeKnown = 0;
        }
    }
}
void __glXimgUpdateScreenTransform(__glRenderContext *) {}

void __glXimgPickMethods(__glRenderContext *gc)
{
    __glProcTable &p = gc->procs;
    p.applyScissor = __glXimgApplyScissor;
    p.applyViewport = __glXimgApplyViewport;
    p.clearBuffers = __glXimgClearBuffers;
    if (__glGetSyncXimgAfterPrimHint()) {
        p.afterPrimitive = __glXimgFlush;
    }
    if (__glGetSyncXimgBeforeMakeCurHint()) {
        p.beforeMakeCurrent = __glXimgFlush;
    }
}

void __glXimgDestroyDrawable(__glDrawableRecord *dr)
{
    __glXimgDrawable *xd = drawableOf(dr);
    if (!xd) {
        return;
    }
    __glXimgUnwatchSize(xd);
    dropImage(xd->image[0]);
    dropImage(xd->image[1]);
    __glXimgReleaseShared(xd);
    if (xd->gc && dr->display) {
        XFreeGC(dr->display, xd->gc);
    }
    std::free(xd);
    dr->backEndPrivate = nullptr;
}

void __glXimgInitDrawable(__glDrawableRecord *dr)
{
    __glXRenderContext *xgc = (__glX && __glX != &__glXNullContext) ? __glX : dr->boundContext;
    if (!xgc) {
        return;
    }
    __glRenderContext *gc = &xgc->gc;
    if (dr->backEndPrivate) {
        // Set up a second time: the old images go, and the colour buffers'
        // blocks with them, so the next resize allocates afresh.
        __glXimgDestroyDrawable(dr);
        for (auto [mem, cfb] : {std::pair{&dr->frontColor, &gc->front}, std::pair{&dr->backColor, &gc->back}}) {
            if (cfb->header.allocation == mem->allocation) {
                cfb->header.allocation = nullptr;
                cfb->header.base = nullptr;
            }
            std::free(mem->allocation);
            *mem = __glSoftMemory{};
        }
    }
    auto *xd = static_cast<__glXimgDrawable *>(std::calloc(1, sizeof(__glXimgDrawable)));
    if (!xd) {
        __glDprintf("DIAG", "ximg_bufs: %s.", "malloc() failed");
        if (__glTestDebug("DIAG")) {
            std::perror("KRV OpenGL Debug DIAG: perror");
        }
        __glError(gc, "window system error.");
    }
    dr->backEndPrivate = xd;
    xd->frameStore = dr->frameStore ? static_cast<__glXimgFrameStore *>(dr->frameStore->backEndPrivate) : nullptr;
    xd->drawable = dr;
    // Nothing has been drawn yet: a glFlush must not show the new image's
    // undefined contents.
    xd->dirty[0] = xd->dirty[1] = 0;
    __glXBeginErrorTrap(dr->display);
    xd->gc = XCreateGC(dr->display, dr->drawable, 0, nullptr);
    if (__glXEndErrorTrap(dr->display) != 0) {
        xd->gc = nullptr;
    }
    __glDprintf("DIAG", "drawable = %lx gc = %p", static_cast<unsigned long>(dr->drawable),
                static_cast<void *>(xd->gc));
    if (readAttributes(dr, &xd->attributes)) {
        __glXimgSetLayout(dr, xd->attributes.visual, xd->attributes.depth);
        __glXimgWatchSize(xd, xd->attributes.your_event_mask);
    } else {
        __glXimgSetLayout(dr, xgc->visual, xgc->config ? xgc->config->bufferSize : 24);
    }
    xd->frontIndex = 0;
    if (dr->frontColor.allocation == nullptr) {
        dr->frontColor = __glSoftMemory{};
    }
    gc->front.header.base = gc->front.header.allocation = nullptr;
    if (gc->modes.doubleBufferMode) {
        if (dr->backColor.allocation == nullptr) {
            dr->backColor = __glSoftMemory{};
        }
        gc->back.header.base = gc->back.header.allocation = nullptr;
    }
    xd->backIndex = gc->modes.doubleBufferMode ? 1 : 0;
    xd->image[0] = xd->image[1] = nullptr;
}

void __glXimgSetLayout(__glDrawableRecord *dr, Visual *visual, GLint depth)
{
    __glXimgDrawable *xd = drawableOf(dr);
    __glXRenderContext *xgc = (__glX && __glX != &__glXNullContext) ? __glX : dr->boundContext;
    if (!xd || !xgc) {
        return;
    }
    xd->attributes.visual = visual;
    xd->attributes.depth = depth;
    if (xgc->gc.modes.colorIndexMode) {
        xd->format = 2;
        xd->colorBits = 0xFFu;
    } else {
        xd->format = depth == 8 ? 1 : 0;
        __glXimgGetVisualShifts(dr->display, visual, xd);
        if (xd->format == 1) {
            xd->colorBits &= 0xFFu;
        }
    }
}

void __glXimgMakeDrawCurrent(__glDrawableRecord *, __glDrawableRecord *dr)
{
    if (__glXimgDrawable *xd = drawableOf(dr)) {
        xd->sizeKnown = 0;
    }
}

void __glXimgUpdateBuffer(__glDrawableRecord *dr, __glSoftMemory *mem, __glColorBuffer *cfb)
{
    updateBuffer(dr, mem, cfb);
}

void __glXimgDestroyBuffer(__glColorBuffer *cfb)
{
    // The pixels are the block's, or a shared segment in its place.
    void *pixels = cfb->header.base;
    __glDestroySoft(&cfb->header);
    // The drawable of the buffer's own context: a record is also released
    // while another context is current, whose drawable may be another back
    // end's.
    __glRenderContext *gc = cfb->header.context;
    __glXimgDrawable *xd = gc ? drawableOf(__glXFromGL(gc)->drawableRecord) : nullptr;
    if (!xd || !pixels) {
        return;
    }
    for (int slot = 0; slot < 2; slot++) {
        XImage *&im = xd->image[slot];
        if (im && im->data == pixels) {
            dropImage(im);
            __glXimgDropSegment(xd, slot, nullptr, nullptr);
            break;
        }
    }
}

// The alpha planes of a double-buffered drawable change places with its
// images: the front buffer then holds the alpha drawn with its colours.
// The context's buffers follow when they are the drawable's (the context
// may have moved on to another drawable since it drew into this one).
static void swapAlphaPlanes(__glRenderContext *gc, __glDrawableRecord *dr)
{
    if (!dr->frontAlpha.base || !dr->backAlpha.base || dr->frontAlpha.size != dr->backAlpha.size) {
        return;
    }
    __glBufferHeader &front = gc->front.alphaHeader, &back = gc->back.alphaHeader;
    const bool buffersAreTheDrawables = dr->frontAlpha.base == front.base && dr->backAlpha.base == back.base;
    if (buffersAreTheDrawables && front.size != back.size) {
        return;
    }
    std::swap(dr->frontAlpha, dr->backAlpha);
    if (buffersAreTheDrawables) {
        std::swap(front.allocation, back.allocation);
        std::swap(front.base, back.base);
    }
}

// Swaps the drawable named, whichever drawable is current: its images
// change places and the new front one goes to the window.
void __glXimgSwapBuffers(__glRenderContext *gc, __glDrawableRecord *named)
{
    __glXimgDrawable *xd = drawableOf(named);
    if (!xd) {
        return;
    }
    XImage *im;
    if (xd->frontIndex != xd->backIndex) {
        swapAlphaPlanes(gc, xd->drawable);
    }
    if (xd->frontIndex == xd->backIndex) {
        im = xd->image[0];
        __glDprintf("DIAG", "swapbuffers: called with no double buffer");
    } else if (xd->frontIndex == 0) {
        im = xd->image[1];
        xd->frontIndex = 1;
        xd->backIndex = 0;
        __glDprintf("DIAG", "swapbuffers: buffer B data = %p", im ? static_cast<void *>(im->data) : nullptr);
    } else {
        im = xd->image[0];
        xd->frontIndex = 0;
        xd->backIndex = 1;
        __glDprintf("DIAG", "swapbuffers: buffer A data = %p", im ? static_cast<void *>(im->data) : nullptr);
    }
    __glDrawableRecord *dr = xd->drawable;
    __glDprintf("DIAG", "swapbuffers: drawable = %lx width = %d height = %d", static_cast<unsigned long>(dr->drawable),
                dr->width, dr->height);
    putImage(xd, im);
    XFlush(dr->display);
    if (!__glXimgSizeWatched(xd)) {
        xd->sizeKnown = 0; // nothing else would tell of a resize
    }
    // The new back image was put at the last swap; the new front one now.
    // (A drawable not current is settled when it is made current again.)
    if (__glX && __glX != &__glXNullContext && __glX->drawableRecord == named) {
        settleWrites(&__glX->gc, xd);
    }
}

// The front image goes to the window when something was stored into it or
// cleared since it was last put (in GL_RENDER mode only; the flag is cleared
// in any mode).
// Returns whether the server has done every request sent so far.
static bool showFront(__glRenderContext *gc, __glXimgDrawable *xd)
{
    int idx = gc->modes.doubleBufferMode && xd->frontIndex == 1 ? 1 : 0;
    // A GLX pixmap has one picture: the buffer drawn into.
    if (gc->modes.doubleBufferMode && gc->drawBuffer == &gc->back && __glXIsGLXPixmap(xd->drawable->drawable)) {
        idx = xd->backIndex;
    }
    if (xd->dirty[idx] == 1) {
        xd->dirty[idx] = 0;
        if (gc->renderMode == GL_RENDER) {
            return putImage(xd, xd->image[idx]);
        }
    }
    return false;
}

void __glXimgFlush(__glRenderContext *gc)
{
    __glXimgDrawable *xd = current();
    if (!xd) {
        return;
    }
    showFront(gc, xd);
    XFlush(xd->drawable->display);
    if (!__glXimgSizeWatched(xd)) {
        xd->sizeKnown = 0; // nothing else would tell of a resize
    }
    settleWrites(gc, xd);
}

// glFinish completes everything drawn so far, front-buffer drawing of a
// double-buffered drawable included: the front image is shown as by glFlush,
// then the server is waited for.
void __glXimgFinish(__glRenderContext *gc)
{
    __glXimgDrawable *xd = current();
    if (!xd) {
        return;
    }
    if (!showFront(gc, xd)) {
        XSync(xd->drawable->display, False); // (an XPutImage ends with one)
    }
    if (!__glXimgSizeWatched(xd)) {
        xd->sizeKnown = 0; // nothing else would tell of a resize
    }
    settleWrites(gc, xd); // complete after the synchronisation
}

// The window's size is read again only when it can have changed since the
// last check (a ConfigureNotify or DestroyNotify of the window, read from
// either connection before the clear decides, a make-current, a new
// glViewport; for a window whose events cannot be watched, every swap or
// flush): a clear in steady state costs no request.
void __glXimgClearBuffers(__glRenderContext *gc, GLbitfield mask)
{
    __glXimgDrawable *xd = current();
    if (xd) {
        __glDrawableRecord *dr = xd->drawable;
        __glXimgReadEvents(dr->display);
        if (!xd->sizeKnown && readSize(dr, &xd->attributes)) {
            xd->sizeKnown = 1;
            const XImage *a = xd->image[0];
            if (!a || a->width != xd->attributes.width || a->height != xd->attributes.height ||
                dr->width != xd->attributes.width || dr->height != xd->attributes.height) {
                __glXUpdateDirectWindow(dr);
            }
        }
    }
    __glClearBuffers(gc, mask);
}

} // extern "C"

namespace {

// The resize of a colour buffer (its `update`): the block follows the
// drawable's size and the image wrapping it is replaced whenever its block
// or its shape changed.
void updateBuffer(__glDrawableRecord *dr, __glSoftMemory *mem, __glColorBuffer *cfb)
{
    if (cfb->header.context) {
        cfb->header.context->keptRows.asked = GL_FALSE; // rows asked for may move with the block
    }
    __glXimgDrawable *xd = drawableOf(dr);
    void *oldBlock = mem->base; // the block, or the shared segment in its place
    const void *oldAllocation = mem->allocation;
    __glDprintf("DIAG", "elementSize = %d", cfb->header.elementSize);
    __glUpdateSoft(dr, mem, &cfb->header);
    if (xd && mem->allocation && mem->allocation == oldAllocation) {
        __glXimgKeepSegment(xd, oldBlock, mem, cfb); // a block kept at its size keeps its segment
    }
    if (!xd) {
        return;
    }
    readSize(dr, &xd->attributes); // the visual and depth stay as read at the start
    int slot;
    if (xd->image[0] && oldBlock && xd->image[0]->data == oldBlock) {
        slot = 0;
    } else if (xd->image[1] && oldBlock && xd->image[1]->data == oldBlock) {
        slot = 1;
    } else if (!xd->image[0]) {
        slot = 0;
    } else if (!xd->image[1]) {
        slot = 1;
    } else {
        __glDprintf("DIAG", "big problem");
        return;
    }
    XImage *&im = xd->image[slot];
    // The same block may now hold another shape (200x100 -> 100x200): the
    // image is made again whenever its block or its size is not the
    // buffer's.
    if (im && im->data == mem->base && im->width == dr->width && im->height == dr->height) {
        return;
    }
    dropImage(im);
    __glXimgDropSegment(xd, slot, mem, cfb);
    if (!mem->base || dr->width <= 0 || dr->height <= 0) {
        return;
    }
    im = __glXimgSharedImage(xd, slot, mem, cfb);
    if (im) {
        __glDprintf("DIAG", "allocating shared XImage %c data = %p", slot ? 'B' : 'A', mem->base);
        xd->dirty[slot] = 0;
        return;
    }
    __glDprintf("DIAG", "allocating XImage %c data = %p", slot ? 'B' : 'A', mem->base);
    im = XCreateImage(dr->display, xd->attributes.visual, unsigned(xd->attributes.depth), ZPixmap, 0,
                      static_cast<char *>(mem->base), unsigned(dr->width), unsigned(dr->height), 8, 0);
    if (!im) {
        __glDprintf("DIAG", "XCreateImage failed");
        return;
    }
    xd->dirty[slot] = 0; // undefined contents are not shown before a draw
    // The block must hold every row of the image.
    if (uint64_t(im->bytes_per_line) * uint64_t(im->height) > uint64_t(mem->size)) {
        __glDprintf("DIAG", "XImage larger than its buffer");
        dropImage(im);
    }
}

} // namespace

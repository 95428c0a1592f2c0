// Image scaling and mipmaps: gluScaleImage, gluBuild1DMipmaps and
// gluBuild2DMipmaps.  Every image goes through a working image of unsigned
// 16-bit components, resampled with a box filter.
#include <GL/glu.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The twelve pixel-store values, unpack then pack.
struct PixelStore {
    // The field order is tied to the positional initialiser in snapshot(), where the sixth and
    // twelfth values are the alignments.
    GLint unpackSwap, unpackLsb, unpackSkipPixels, unpackSkipRows, unpackRowLength, unpackAlignment;
    GLint packSwap, packLsb, packSkipPixels, packSkipRows, packRowLength, packAlignment;
};

// Refreshed before every use.  Each value starts from GL's initial one, so
// a query that answers nothing (no current context) leaves a usable value.
void snapshot(PixelStore *ps)
{
    *ps = PixelStore{0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 4};
    glGetIntegerv(GL_UNPACK_SWAP_BYTES, &ps->unpackSwap);
    glGetIntegerv(GL_UNPACK_LSB_FIRST, &ps->unpackLsb);
    glGetIntegerv(GL_UNPACK_SKIP_PIXELS, &ps->unpackSkipPixels);
    glGetIntegerv(GL_UNPACK_SKIP_ROWS, &ps->unpackSkipRows);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &ps->unpackRowLength);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &ps->unpackAlignment);
    glGetIntegerv(GL_PACK_SWAP_BYTES, &ps->packSwap);
    glGetIntegerv(GL_PACK_LSB_FIRST, &ps->packLsb);
    glGetIntegerv(GL_PACK_SKIP_PIXELS, &ps->packSkipPixels);
    glGetIntegerv(GL_PACK_SKIP_ROWS, &ps->packSkipRows);
    glGetIntegerv(GL_PACK_ROW_LENGTH, &ps->packRowLength);
    glGetIntegerv(GL_PACK_ALIGNMENT, &ps->packAlignment);
    // layoutOf() takes a remainder by the alignment, so a zero here would divide by zero.
    if (ps->unpackAlignment < 1) {
        ps->unpackAlignment = 1;
    }
    if (ps->packAlignment < 1) {
        ps->packAlignment = 1;
    }
}

bool legalFormat(GLenum format)
{
    // Relies on the base format enumerants being consecutive; index, stencil and depth formats
    // fall inside the range as well as the colour ones.
    return format >= GL_COLOR_INDEX && format <= GL_LUMINANCE_ALPHA;
}

bool legalType(GLenum type)
{
    // The plain types are consecutive from GL_BYTE to GL_FLOAT; GL_BITMAP has a value apart from
    // them and needs its own test.
    return (type >= GL_BYTE && type <= GL_FLOAT) || type == GL_BITMAP;
}

int componentsOf(GLenum format)
{
    // The default covers index, stencil, depth and the single-channel colour formats. No format
    // yields more than 4, which scale() relies on for its totals array.
    switch (format) {
    case GL_RGB: return 3;
    case GL_RGBA: return 4;
    case GL_LUMINANCE_ALPHA: return 2;
    default: return 1;
    }
}

bool isIndex(GLenum format)
{
    // Index values pass through the working image as plain numbers, whereas other formats are
    // stretched to the 0 to 65535 range.
    return format == GL_COLOR_INDEX || format == GL_STENCIL_INDEX;
}

int elementSize(GLenum type)
{
    // The default is for the byte types. Bitmaps are addressed by bit and branch off before their
    // callers ask for an element size.
    switch (type) {
    case GL_SHORT:
    case GL_UNSIGNED_SHORT: return 2;
    case GL_INT:
    case GL_UNSIGNED_INT:
    case GL_FLOAT: return 4;
    default: return 1;
    }
}

// A working image of w x h x c shorts, or null when its size cannot be had.
GLushort *allocWorking(GLint w, GLint h, int c)
{
    if (w <= 0 || h <= 0) {
        return nullptr;
    }
    // With both sides below 2^31 and at most 4 components, the product stays below 2^64, so it
    // cannot wrap before the limit is tested.
    const uint64_t n = uint64_t(w) * uint64_t(h) * uint64_t(c);
    // Keeps the byte count within half of SIZE_MAX, so the conversion to size_t and the
    // multiplication in malloc's argument cannot overflow.
    if (n > SIZE_MAX / sizeof(GLushort) / 2) {
        return nullptr;
    }
    return static_cast<GLushort *>(std::malloc(size_t(n) * sizeof(GLushort)));
}

// Row layout of a client image.
struct Layout {
    size_t rowBytes;
    size_t start; // byte offset of the first element
    int startBit; // bitmaps: bit of the first element in its byte
};

Layout layoutOf(GLint width, int c, GLenum type, GLint rowLength, GLint skipRows, GLint skipPixels, GLint alignment)
{
    // A positive row length replaces the image width, which lets a small image be addressed inside
    // a wider one.
    const size_t groups = size_t(rowLength > 0 ? rowLength : width);
    Layout l{};
    const size_t a = size_t(alignment);
    if (type == GL_BITMAP) {
        // Bits are rounded up to whole bytes, then to the alignment: 10 one-component groups take
        // 2 bytes, and 4 with an alignment of 4.
        l.rowBytes = (groups * size_t(c) + 7) / 8;
        if (l.rowBytes % a) {
            l.rowBytes += a - l.rowBytes % a;
        }
        // Negative skips count as zero. Skipping 11 one-bit pixels moves the start on by 1 byte
        // and leaves startBit at 3.
        const size_t bit = size_t(skipPixels < 0 ? 0 : skipPixels) * size_t(c);
        l.start = size_t(skipRows < 0 ? 0 : skipRows) * l.rowBytes + bit / 8;
        l.startBit = int(bit % 8);
        return l;
    }
    const size_t e = size_t(elementSize(type));
    // Five RGB pixels of unsigned bytes take 15 bytes, padded to 16 when the alignment is 4.
    l.rowBytes = groups * size_t(c) * e;
    if (l.rowBytes % a) {
        l.rowBytes += a - l.rowBytes % a;
    }
    l.start =
        size_t(skipRows < 0 ? 0 : skipRows) * l.rowBytes + size_t(skipPixels < 0 ? 0 : skipPixels) * size_t(c) * e;
    return l;
}

// Copies one element bytewise, so the client address needs no alignment. Reversal is its own
// inverse, so unpack() uses it to read and pack() to write; the two buffers must not overlap when
// swapping.
inline void readElement(const GLubyte *p, int e, bool swap, GLubyte *out)
{
    for (int i = 0; i < e; i++) {
        out[i] = swap ? p[e - 1 - i] : p[i];
    }
}

// Converts one element, already in host byte order, to a working short. Non-index values are
// scaled so that the type's largest value lands at or near 65535: 255 * 257 = 65535 for unsigned
// bytes, 127 * 516 = 65532 for signed ones.
GLushort toWorking(const GLubyte *raw, GLenum type, bool index)
{
    switch (type) {
    case GL_UNSIGNED_BYTE: return index ? raw[0] : GLushort(raw[0] * 257u);
    case GL_BYTE: {
        const int v = int8_t(raw[0]);
        return index ? GLushort(v) : GLushort(uint32_t(v * 516));
    }
    case GL_UNSIGNED_SHORT: {
        GLushort v;
        std::memcpy(&v, raw, 2);
        return v;
    }
    case GL_SHORT: {
        int16_t v;
        std::memcpy(&v, raw, 2);
        return index ? GLushort(v) : GLushort(uint32_t(int32_t(v) * 2));
    }
    case GL_UNSIGNED_INT: {
        uint32_t v;
        std::memcpy(&v, raw, 4);
        return index ? GLushort(v) : GLushort(v >> 16);
    }
    case GL_INT: {
        int32_t v;
        std::memcpy(&v, raw, 4);
        return index ? GLushort(uint32_t(v)) : GLushort(uint32_t(v >> 15));
    }
    default: { // GL_FLOAT, clamped before conversion
        float f;
        std::memcpy(&f, raw, 4);
        double d = index ? double(f) : double(f) * 65535.0;
        // The negated test also catches NaN, which would fail both ordinary comparisons and has no
        // defined integer conversion.
        if (!(d >= 0.0)) {
            d = 0.0;
        } else if (d > 65535.0) {
            d = 65535.0;
        }
        return GLushort(d);
    }
    }
}

// The counterpart of toWorking(): the high bits are kept for narrow types, so an unsigned byte
// survives the round trip, as in 200 * 257 = 51400 and 51400 >> 8 = 200.
void fromWorking(GLushort v, GLenum type, bool index, GLubyte *raw)
{
    switch (type) {
    case GL_UNSIGNED_BYTE: raw[0] = index ? GLubyte(v) : GLubyte(v >> 8); break;
    case GL_BYTE: raw[0] = index ? GLubyte(v) : GLubyte(v >> 9); break;
    case GL_UNSIGNED_SHORT: std::memcpy(raw, &v, 2); break;
    case GL_SHORT: {
        const GLushort s = index ? v : GLushort(v >> 1);
        std::memcpy(raw, &s, 2);
        break;
    }
    case GL_UNSIGNED_INT: {
        // Multiplying by 65537 repeats the 16 bits in both halves, so 65535 becomes the full
        // 0xFFFFFFFF rather than 0xFFFF0000.
        const uint32_t u = index ? v : uint32_t(v) * 65537u;
        std::memcpy(raw, &u, 4);
        break;
    }
    case GL_INT: {
        // The extra shift keeps the result within the non-negative GLint range, with 65535 giving
        // 2^31 - 1.
        const uint32_t u = index ? v : (uint32_t(v) * 65537u) >> 1;
        std::memcpy(raw, &u, 4);
        break;
    }
    default: {
        const float f = index ? float(v) : float(double(v) / 65535.0);
        std::memcpy(raw, &f, 4);
        break;
    }
    }
}

// Reads the client image into tightly packed shorts, top of memory first; out must hold w * h * c
// of them. The layout comes from the snapshot, not from GL's current state.
void unpack(const PixelStore &ps, GLint w, GLint h, GLenum format, GLenum type, const void *data, GLushort *out)
{
    const int c = componentsOf(format);
    const bool index = isIndex(format);
    const GLubyte *base = static_cast<const GLubyte *>(data);
    const Layout l =
        layoutOf(w, c, type, ps.unpackRowLength, ps.unpackSkipRows, ps.unpackSkipPixels, ps.unpackAlignment);
    if (type == GL_BITMAP) {
        for (GLint y = 0; y < h; y++) {
            const GLubyte *row = base + l.start + size_t(y) * l.rowBytes;
            size_t bit = size_t(l.startBit);
            for (GLint i = 0; i < w * c; i++, bit++) {
                const GLubyte byte = row[bit / 8];
                const int b = int(bit % 8);
                // With LSB first, bit 0 is the lowest bit of the byte; otherwise it is the
                // highest, 0x80.
                const bool set = ps.unpackLsb ? (byte >> b) & 1 : (byte >> (7 - b)) & 1;
                *out++ = set ? (index ? 1 : 65535) : 0;
            }
        }
        return;
    }
    const int e = elementSize(type);
    const bool swap = e > 1 && ps.unpackSwap;
    for (GLint y = 0; y < h; y++) {
        const GLubyte *p = base + l.start + size_t(y) * l.rowBytes;
        for (GLint i = 0; i < w * c; i++, p += e) {
            GLubyte raw[4];
            readElement(p, e, swap, raw);
            *out++ = toWorking(raw, type, index);
        }
    }
}

// Writes a tightly packed working image to client memory with the pack half of the snapshot,
// leaving row padding and skipped areas untouched.
void pack(const PixelStore &ps, GLint w, GLint h, GLenum format, GLenum type, const GLushort *in, void *data)
{
    const int c = componentsOf(format);
    const bool index = isIndex(format);
    GLubyte *base = static_cast<GLubyte *>(data);
    const Layout l = layoutOf(w, c, type, ps.packRowLength, ps.packSkipRows, ps.packSkipPixels, ps.packAlignment);
    if (type == GL_BITMAP) {
        for (GLint y = 0; y < h; y++) {
            GLubyte *row = base + l.start + size_t(y) * l.rowBytes;
            size_t bit = size_t(l.startBit);
            for (GLint i = 0; i < w * c; i++, bit++) {
                const GLushort v = *in++;
                // Indices keep their lowest bit; other values are cut at the middle of the range,
                // so 32768 sets the bit and 32767 clears it.
                const bool set = index ? (v & 1) != 0 : v > 32767;
                const int b = int(bit % 8);
                const GLubyte m = GLubyte(ps.packLsb ? 1u << b : 0x80u >> b);
                // Only the one bit is changed, because the byte may also hold client bits outside
                // the image.
                row[bit / 8] = set ? GLubyte(row[bit / 8] | m) : GLubyte(row[bit / 8] & ~m);
            }
        }
        return;
    }
    const int e = elementSize(type);
    const bool swap = e > 1 && ps.packSwap;
    for (GLint y = 0; y < h; y++) {
        GLubyte *p = base + l.start + size_t(y) * l.rowBytes;
        for (GLint i = 0; i < w * c; i++, p += e) {
            GLubyte raw[4];
            fromWorking(*in++, type, index, raw);
            readElement(raw, e, swap, p);
        }
    }
}

// Resamples in to out, which must be separate buffers. Exact halving of both sides takes an
// integer shortcut; other ratios average the source area under each output pixel, weighted by
// coverage.
void scale(int c, GLint win, GLint hin, const GLushort *in, GLint wout, GLint hout, GLushort *out)
{
    // Both sides must halve, so 4x1 to 2x1 takes the general path. Here a + c is the pixel to the
    // right and d the one in the next row; the added 2 rounds to nearest, so 1, 2, 2, 2 gives 9 >>
    // 2 = 2.
    if (win == 2 * wout && hin == 2 * hout) {
        for (GLint y = 0; y < hout; y++) {
            for (GLint x = 0; x < wout; x++) {
                const GLushort *a = in + (size_t(2 * y) * size_t(win) + size_t(2 * x)) * size_t(c);
                const GLushort *d = a + size_t(win) * size_t(c);
                for (int k = 0; k < c; k++) {
                    *out++ = GLushort((uint32_t(a[k]) + a[k + c] + d[k] + d[k + c] + 2) >> 2);
                }
            }
        }
        return;
    }
    // Source pixels per output pixel: shrinking 5 to 2 gives 2.5.
    const float convx = float(double(win) / double(wout));
    const float convy = float(double(hin) / double(hout));
    const float halfx = convx / 2.0f, halfy = convy / 2.0f;
    float totals[4];
    for (GLint i = 0; i < hout; i++) {
        const float cy = convy * (float(i) + 0.5f);
        // When shrinking, the box spans all source rows that map to the output row; when
        // enlarging, it stays one source pixel high, which blends neighbours.
        const float ylow = hin > hout ? cy - halfy : cy - 0.5f;
        const float yhigh = hin > hout ? cy + halfy : cy + 0.5f;
        for (GLint j = 0; j < wout; j++) {
            const float cx = convx * (float(j) + 0.5f);
            const float xlow = win > wout ? cx - halfx : cx - 0.5f;
            const float xhigh = win > wout ? cx + halfx : cx + 0.5f;
            totals[0] = totals[1] = totals[2] = totals[3] = 0.0f;
            float area = 0.0f;
            float y = ylow;
            // Visits each source row the box touches. For a box from -0.25 to 0.75, row -1 gets
            // 0.25 and row 0 gets 0.75, since y moves from ylow to whole row edges.
            for (long yint = long(std::floor(ylow)); float(yint) < yhigh; yint++) {
                const float ytop = std::fmin(yhigh, float(yint + 1));
                const float yfrac = ytop - y;
                y = float(yint + 1);
                // Rows outside the image wrap to the opposite edge, as in a repeating texture.
                // Adding hin is needed because % keeps the sign: row -1 of 4 becomes 3.
                const long row = ((yint % hin) + hin) % hin;
                float x = xlow;
                for (long xint = long(std::floor(xlow)); float(xint) < xhigh; xint++) {
                    const float xright = std::fmin(xhigh, float(xint + 1));
                    const float xfrac = xright - x;
                    x = float(xint + 1);
                    const long col = ((xint % win) + win) % win;
                    const float f = xfrac * yfrac;
                    const GLushort *p = in + (size_t(row) * size_t(win) + size_t(col)) * size_t(c);
                    for (int k = 0; k < c; k++) {
                        totals[k] += float(p[k]) * f;
                    }
                    area += f;
                }
            }
            for (int k = 0; k < c; k++) {
                // Dividing by the summed weights normalises the average whatever the box size; the
                // test guards against a box that rounding has reduced to nothing.
                const float v = area > 0.0f ? totals[k] / area : 0.0f;
                *out++ = GLushort(uint32_t(int64_t(v)) & 0xFFFFu);
            }
        }
    }
}

// Finds the highest set bit and rounds up when the bit below it is also set: 5 gives 4, while 6
// gives 8 and 3 gives 4.
GLint nearestPower(GLint n)
{
    if (n <= 0) {
        return -1;
    }
    // A positive GLint has its top bit at 30 or lower, so the search ends.
    int k = 30;
    while (!(n & (1 << k))) {
        k--;
    }
    if (k > 0 && (n & (1 << (k - 1)))) {
        // Rounding up from bit 30 would need 2^31, which a GLint cannot hold, so the result stays
        // at 2^30.
        return k >= 30 ? GLint(1) << 30 : GLint(1) << (k + 1);
    }
    return GLint(1) << k;
}

// Returns -1 unless n is a positive power of two; n & (n - 1) clears the lowest set bit and is
// zero only when no other was set.
int exactLog2(GLint n)
{
    if (n <= 0 || (n & (n - 1)) != 0) {
        return -1;
    }
    int k = 0;
    while ((1 << k) != n) {
        k++;
    }
    return k;
}

// Unpacks the client image once, brings it to power-of-two sides, then derives each level from the
// one before and hands it to GL. Two buffers swap roles as source and target. Returns 0 or a GLU
// error code.
int buildMipmaps(GLenum target, GLint components, GLint width, GLint height, GLenum format, GLenum type,
                 const void *data, bool twoD)
{
    if (width < 1 || height < 1) {
        return GLU_INVALID_VALUE;
    }
    if (!legalFormat(format) || !legalType(type)) {
        return GLU_INVALID_ENUM;
    }
    // Stays 0 if the query answers nothing, in which case no limit is applied.
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    PixelStore ps;
    snapshot(&ps);
    GLint w = nearestPower(width), h = nearestPower(height);
    if (maxSize > 0 && w > maxSize) {
        w = maxSize;
    }
    if (maxSize > 0 && h > maxSize) {
        h = maxSize;
    }
    const int lw = exactLog2(w), lh = exactLog2(h);
    // The longer side decides: 8x2 gives 3, hence the four images 8x2, 4x1, 2x1 and 1x1.
    const int levels = lw > lh ? lw : lh;
    const int c = componentsOf(format);
    // Allocated before the pixel store is changed, so this failure has nothing to restore.
    GLushort *cur = allocWorking(width, height, c);
    if (!cur) {
        return GLU_OUT_OF_MEMORY;
    }
    unpack(ps, width, height, format, type, data, cur);
    // The levels are packed shorts without row padding. An alignment of 4 would make GL expect 8
    // bytes for a row of three shorts instead of 6.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Must run on every exit from here on, so that the caller's unpack settings come back.
    auto restore = [&ps]() {
        glPixelStorei(GL_UNPACK_ALIGNMENT, ps.unpackAlignment);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, ps.unpackSkipRows);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, ps.unpackSkipPixels);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, ps.unpackRowLength);
    };
    // Allocated only when a scaling is needed. Its w x h size fits level 0 and thus the smaller
    // levels too.
    GLushort *other = nullptr;
    bool callerBuffer = true; // cur is the buffer of the caller's image
    GLint curW = width, curH = height;
    GLint levW = w, levH = h;
    for (int level = 0; level <= levels; level++) {
        // False at level 0 when the caller's image already has the chosen size; it is then
        // uploaded unscaled.
        if (curW != levW || curH != levH) {
            if (!other) {
                other = allocWorking(w, h, c);
                if (!other) {
                    restore();
                    std::free(cur);
                    return GLU_OUT_OF_MEMORY;
                }
            }
            scale(c, curW, curH, cur, levW, levH, other);
            GLushort *t = cur;
            cur = other;
            other = t;
            curW = levW;
            curH = levH;
            // The caller's image buffer becomes the scratch one: keep it only
            // when it holds a level-0 image.
            if (callerBuffer && uint64_t(width) * uint64_t(height) < uint64_t(w) * uint64_t(h)) {
                // A 3x3 image scaled to 4x4 leaves a 9-pixel buffer, so it is dropped and the next
                // level allocates a 16-pixel one. A 5x5 image scaled to 4x4 is large enough to
                // reuse.
                std::free(other);
                other = nullptr;
            }
            callerBuffer = false;
        }
        if (twoD) {
            glTexImage2D(target, level, components, levW, levH, 0, format, GL_UNSIGNED_SHORT, cur);
        } else {
            glTexImage1D(target, level, components, levW, 0, format, GL_UNSIGNED_SHORT, cur);
        }
        // A side that has reached 1 stays there while the longer one goes on halving.
        if (levW > 1) {
            levW /= 2;
        }
        if (levH > 1) {
            levH /= 2;
        }
    }
    restore();
    std::free(cur);
    // May be null if nothing was scaled or the buffer was dropped, which free accepts.
    std::free(other);
    return 0;
}

} // namespace

GLAPI int gluScaleImage(GLenum format, GLint widthin, GLint heightin, GLenum typein, const void *datain, GLint widthout,
                        GLint heightout, GLenum typeout, void *dataout)
{
    // Tested before the negative check, so a zero side succeeds without writing dataout even if
    // another side is negative.
    if (widthin == 0 || heightin == 0 || widthout == 0 || heightout == 0) {
        return 0;
    }
    if (widthin < 0 || heightin < 0 || widthout < 0 || heightout < 0) {
        return GLU_INVALID_VALUE;
    }
    if (!legalFormat(format) || !legalType(typein) || !legalType(typeout)) {
        return GLU_INVALID_ENUM;
    }
    const int c = componentsOf(format);
    GLushort *in = allocWorking(widthin, heightin, c);
    GLushort *out = allocWorking(widthout, heightout, c);
    // One allocation may have succeeded, so both are freed; free ignores the null one.
    if (!in || !out) {
        std::free(in);
        std::free(out);
        return GLU_OUT_OF_MEMORY;
    }
    PixelStore ps;
    // One snapshot serves both directions: unpack() uses its first half and pack() its second. GL
    // state is only read here.
    snapshot(&ps);
    unpack(ps, widthin, heightin, format, typein, datain, in);
    scale(c, widthin, heightin, in, widthout, heightout, out);
    pack(ps, widthout, heightout, format, typeout, out, dataout);
    std::free(in);
    std::free(out);
    return 0;
}

GLAPI int gluBuild1DMipmaps(GLenum target, GLint components, GLint width, GLenum format, GLenum type, const void *data)
{
    // With a height of 1 the width alone sets the level count, and the filter covers the single
    // row with full weight.
    return buildMipmaps(target, components, width, 1, format, type, data, false);
}

GLAPI int gluBuild2DMipmaps(GLenum target, GLint components, GLint width, GLint height, GLenum format, GLenum type,
                            const void *data)
{
    // The final flag selects glTexImage2D for each level.
    return buildMipmaps(target, components, width, height, format, type, data, true);
}

// Client images: sizing an unpacked image, unpacking client memory by the
// unpack modes and packing into client memory by the pack modes.  Every
// image kept inside the GL is unpacked: rows bottom first, elements in host
// byte order, no row padding (bitmap rows are whole bytes, most significant
// bit first).
#include <cstring>

#include "glpixel.h"

namespace {

// Swaps the nibbles, then the bit pairs within each nibble, then neighbouring bits, so bit 0 ends
// up as bit 7. For example, 0x01 becomes 0x10, then 0x40, then 0x80. Applying it twice gives the
// byte back, which __glEmptyImage relies on.
inline GLubyte reverseBits(GLubyte b)
{
    b = GLubyte((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = GLubyte((b & 0xCC) >> 2 | (b & 0x33) << 2);
    return GLubyte((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

// Rounds n up to a multiple of a, so 15 with a = 4 gives 18 / 4 * 4 = 16 and 16 stays 16. The
// divisor a must not be zero; layout() replaces an alignment below 1 by 1 for this reason.
inline size_t alignUp(size_t n, size_t a)
{
    return (n + a - 1) / a * a;
}

// Where a client image's rows start and how far apart they are.
struct ClientLayout {
    size_t stride; // bytes from one row to the next
    size_t start;  // byte of the first group
    unsigned bit;  // bitmaps: first bit within that byte, from the MSB
};

// Turns the store modes into byte offsets, for unpacking and packing alike. With 5 GL_RGB groups
// of unsigned bytes and alignment 4, a row of 15 bytes gets a stride of 16; skipping 2 rows and 1
// pixel then puts start at 2 * 16 + 3 = 35.
ClientLayout layout(const __glPixelStoreModes &m, GLsizei width, GLenum format, GLenum type)
{
    const size_t g = size_t(__glElementsPerGroup(format));
    // A positive rowLength sets the distance between rows but not how much of a row is copied; the
    // copy loops still use width.
    const size_t length = size_t(m.rowLength > 0 ? m.rowLength : width);
    const size_t align = size_t(m.alignment > 0 ? m.alignment : 1);
    ClientLayout l;
    if (type == GL_BITMAP) {
        l.stride = alignUp((length * g + 7) / 8, align);
        // Skipped bitmap pixels need not end on a byte boundary: skipping 11 single-bit groups
        // gives byte 1 and bit 3.
        const size_t skipBits = size_t(m.skipPixels) * g;
        l.start = size_t(m.skipRows) * l.stride + skipBits / 8;
        l.bit = unsigned(skipBits % 8);
    } else {
        // The float element size is exact here; the 0.125 of GL_BITMAP would truncate to 0, so
        // bitmaps take the branch above.
        const size_t e = size_t(__glBytesPerElement(type));
        l.stride = alignUp(length * e * g, align);
        l.start = size_t(m.skipRows) * l.stride + size_t(m.skipPixels) * e * g;
        l.bit = 0;
    }
    return l;
}

// Copies `bytes` bytes reversing each `e`-byte element.
void copySwapped(GLubyte *dst, const GLubyte *src, size_t bytes, size_t e)
{
    // Source and destination must not overlap, because an element is written in reverse while its
    // source bytes are still being read. Any tail shorter than e bytes is left alone.
    for (size_t i = 0; i + e <= bytes; i += e) {
        for (size_t k = 0; k < e; k++) {
            dst[i + k] = src[i + e - 1 - k];
        }
    }
}

} // namespace

extern "C" {

size_t __glImageSize(GLsizei width, GLsizei height, GLenum format, GLenum type)
{
    if (width <= 0 || height <= 0) {
        return 0;
    }
    // The sum is done in 64 bits so that the row size cannot wrap where size_t is 32 bits wide.
    const uint64_t g = uint64_t(__glElementsPerGroup(format));
    uint64_t row;
    if (type == GL_BITMAP) {
        row = (uint64_t(width) + 7) / 8 * g;
    } else {
        row = uint64_t(__glBytesPerElement(type)) * uint64_t(width) * g;
    }
    // A row is at most 2^35 bytes (2^31 groups of 16); refuse a product
    // beyond what one allocation of this process can hold.
    const uint64_t limit = uint64_t(PTRDIFF_MAX) / 2;
    // Dividing the limit instead of multiplying the row tests the product without overflowing it.
    // The height is at least 1 here, so the division is valid.
    if (row > limit / uint64_t(height)) {
        return __GL_IMAGE_TOO_LARGE;
    }
    return size_t(row * uint64_t(height));
}

GLubyte *__glAllocImage(__glRenderContext *gc, GLsizei width, GLsizei height, GLenum format, GLenum type, size_t *bytes)
{
    // Both null results leave *bytes at 0, so a caller tells an empty image from a failed one by
    // the recorded error. A nonzero *bytes goes with a non-null image, which the caller then owns.
    const size_t n = __glImageSize(width, height, format, type);
    *bytes = 0;
    if (n == __GL_IMAGE_TOO_LARGE) {
        __glSetError(gc, GL_OUT_OF_MEMORY);
        return nullptr;
    }
    if (n == 0) {
        return nullptr;
    }
    GLubyte *image = static_cast<GLubyte *>(__glMalloc(gc, n));
    if (image) {
        *bytes = n;
    }
    return image;
}

void __glFillImage(__glRenderContext *gc, GLsizei width, GLsizei height, GLenum format, GLenum type,
                   const GLvoid *client, GLubyte *image)
{
    if (width <= 0 || height <= 0 || !client || !image) {
        return;
    }
    const __glPixelStoreModes &m = gc->state.pixel.unpackModes;
    const ClientLayout l = layout(m, width, format, type);
    const GLubyte *src = static_cast<const GLubyte *>(client) + l.start;
    const size_t g = size_t(__glElementsPerGroup(format));
    if (type == GL_BITMAP) {
        // Each output byte is joined from two neighbouring source bytes when the row starts inside
        // a byte. With p = 3, its top 5 bits come from byte o and its low 3 bits from the top of
        // byte o + 1.
        const size_t bits = size_t(width) * g;
        const size_t outBytes = (bits + 7) / 8;
        const unsigned p = l.bit;
        // Keeps the valid bits of the last byte: 10 bits give a shift of 6 and the mask 0xC0,
        // while 16 bits give a shift of 0 and 0xFF. The outer % 8 handles the full-byte case.
        const GLubyte lastMask = GLubyte(0xFF << ((8 - bits % 8) % 8));
        for (GLsizei r = 0; r < height; r++) {
            auto byteAt = [&](size_t i) { return m.lsbFirst ? reverseBits(src[i]) : src[i]; };
            for (size_t o = 0; o < outBytes; o++) {
                GLubyte b = GLubyte(byteAt(o) << p);
                const size_t remaining = bits - o * 8; // bits of the row still to take
                // The next byte is fetched only if the row still needs bits from it, which avoids
                // reading past the end of client memory. With p = 3 and 10 bits, byte 1 is read
                // for o = 0, but at o = 1 only 2 bits remain and byte 2 is not touched.
                if (p && remaining > 8 - p) {
                    b = GLubyte(b | (byteAt(o + 1) >> (8 - p)));
                }
                image[o] = b;
            }
            image[outBytes - 1] &= lastMask;
            image += outBytes;
            src += l.stride;
        }
        return;
    }
    const size_t e = size_t(__glBytesPerElement(type));
    const size_t rowBytes = size_t(width) * g * e;
    // Single-byte elements have no byte order, so they go to the plain copies below.
    if (m.swapBytes && e != 1) {
        for (GLsizei r = 0; r < height; r++) {
            copySwapped(image, src, rowBytes, e);
            image += rowBytes;
            src += l.stride;
        }
    } else if (l.stride == rowBytes) {
        // Rows that follow each other without a gap can be moved as one block; any other stride
        // needs a copy per row.
        std::memcpy(image, src, rowBytes * size_t(height));
    } else {
        for (GLsizei r = 0; r < height; r++) {
            std::memcpy(image, src, rowBytes);
            image += rowBytes;
            src += l.stride;
        }
    }
}

void __glEmptyImage(__glRenderContext *gc, GLsizei width, GLsizei height, GLenum format, GLenum type,
                    const GLubyte *image, GLvoid *client)
{
    if (width <= 0 || height <= 0 || !client || !image) {
        return;
    }
    const __glPixelStoreModes &m = gc->state.pixel.packModes;
    const ClientLayout l = layout(m, width, format, type);
    GLubyte *dst = static_cast<GLubyte *>(client) + l.start;
    const size_t g = size_t(__glElementsPerGroup(format));
    if (type == GL_BITMAP) {
        const size_t bits = size_t(width) * g;
        const size_t inBytes = (bits + 7) / 8;
        for (GLsizei r = 0; r < height; r++) {
            // Bits are written one at a time with a read-modify-write, so client bits outside the
            // rectangle that share its first or last byte keep their values.
            for (size_t k = 0; k < bits; k++) {
                const bool set = (image[k / 8] & (0x80u >> (k % 8))) != 0;
                const size_t pos = l.bit + k;
                GLubyte &d = dst[pos / 8];
                // For least-significant-first memory the byte is reversed, changed in the usual
                // bit order and reversed back, so one mask serves both orders.
                GLubyte v = m.lsbFirst ? reverseBits(d) : d;
                const GLubyte bit = GLubyte(0x80u >> (pos % 8));
                v = set ? GLubyte(v | bit) : GLubyte(v & ~bit);
                d = m.lsbFirst ? reverseBits(v) : v;
            }
            image += inBytes;
            dst += l.stride;
        }
        return;
    }
    const size_t e = size_t(__glBytesPerElement(type));
    const size_t rowBytes = size_t(width) * g * e;
    if (m.swapBytes && e != 1) {
        for (GLsizei r = 0; r < height; r++) {
            copySwapped(dst, image, rowBytes, e);
            image += rowBytes;
            dst += l.stride;
        }
    } else if (l.stride == rowBytes) {
        // This block copy is taken only when the stride has no padding; otherwise the row loop
        // leaves the client's padding bytes unwritten.
        std::memcpy(dst, image, rowBytes * size_t(height));
    } else {
        for (GLsizei r = 0; r < height; r++) {
            std::memcpy(dst, image, rowBytes);
            image += rowBytes;
            dst += l.stride;
        }
    }
}

} // extern "C"

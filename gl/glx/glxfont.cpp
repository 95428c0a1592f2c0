// Display lists from X fonts: each character becomes a list holding one
// glBitmap of its glyph.
#include <cstdlib>
#include <cstring>

#include "dlist.h"
#include "glxcontext.h"

extern "C" {

namespace {

struct Metrics {
    GLint lbearing, advance, width, ascent, height;
};

// Defines the list with no commands, replacing any earlier contents under that number.
void emptyList(GLint list)
{
    __glim_NewList(GLuint(list), GL_COMPILE);
    __glim_EndList();
}

// Codes outside the font's rows or columns get all zeros, and the test must come before the table
// is indexed. The table is stored row by row: with columns 32 to 126 there are 95 per row, so code
// 65 in the first row is element 33.
Metrics glyphMetrics(const XFontStruct *fi, GLint c)
{
    Metrics m{0, 0, 0, 0, 0};
    unsigned byte1 = unsigned(c) >> 8, byte2 = unsigned(c) & 0xFF;
    if (byte2 < fi->min_char_or_byte2 || byte2 > fi->max_char_or_byte2 || byte1 < fi->min_byte1 ||
        byte1 > fi->max_byte1) {
        return m;
    }
    // Xlib leaves per_char null when all glyphs share the same metrics, which max_bounds then
    // holds.
    const XCharStruct *cs = &fi->max_bounds;
    if (fi->per_char) {
        unsigned cols = fi->max_char_or_byte2 - fi->min_char_or_byte2 + 1;
        cs = &fi->per_char[(byte1 - fi->min_byte1) * cols + (byte2 - fi->min_char_or_byte2)];
    }
    m.lbearing = cs->lbearing;
    m.advance = cs->width;
    m.width = std::abs(cs->rbearing - cs->lbearing);
    m.ascent = cs->ascent;
    m.height = std::abs(cs->ascent + cs->descent);
    return m;
}

} // namespace

// Builds the glyph lists of characters first..last; FALSE when the
// conversion had to stop.
static GLboolean makeFontGlyphs(Display *dpy, const XFontStruct *fi, Pixmap pixmap, GC gc, GLubyte *buffer,
                                GLint pixWidth, GLint pixHeight, GLint first, GLint last, GLint list)
{
    for (GLint c = first; c <= last; c++, list++) {
        Metrics m = glyphMetrics(fi, c);
        // In a two-byte font a code between the first and last can still fall outside the columns.
        // With columns 33 to 126, code 0x2180 has low byte 128, and its list is compiled empty.
        bool inRange = (unsigned(c) & 0xFF) >= fi->min_char_or_byte2 && (unsigned(c) & 0xFF) <= fi->max_char_or_byte2;
        // A glyph larger than the scratch pixmap is cut to it.
        GLint w = m.width < pixWidth ? m.width : pixWidth;
        GLint h = m.height < pixHeight ? m.height : pixHeight;
        // The pixmap is reused, so the previous glyph has to be wiped before drawing.
        XSetForeground(dpy, gc, 0);
        XFillRectangle(dpy, pixmap, gc, 0, 0, unsigned(pixWidth), unsigned(pixHeight));
        XSetForeground(dpy, gc, 1);
        if (fi->min_byte1 != 0) {
            XChar2b ch{static_cast<unsigned char>(unsigned(c) >> 8), static_cast<unsigned char>(unsigned(c) & 0xFF)};
            // This origin puts the glyph's leftmost ink in column 0 and its top in row 0, where
            // XGetImage starts reading.
            XDrawString16(dpy, pixmap, gc, -m.lbearing, m.ascent, &ch, 1);
        } else {
            char ch = static_cast<char>(c & 0xFF);
            XDrawString(dpy, pixmap, gc, -m.lbearing, m.ascent, &ch, 1);
        }
        __glim_NewList(GLuint(list), GL_COMPILE);
        if (inRange) {
            // A glyph without ink, such as a space, still needs its advance. X rejects an empty
            // image request, so only the glBitmap call is compiled.
            if (w == 0 || h == 0) {
                glBitmap(w, h, GLfloat(-m.lbearing), GLfloat(h - m.ascent), GLfloat(m.advance), 0.0f, buffer);
            } else {
                XImage *image = XGetImage(dpy, pixmap, 0, 0, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
                if (!image) {
                    __glDprintf("DIAG", "XGetImage failed for font.");
                    __glXErrorHandler("BadFont");
                    // The list is open here and must be closed before leaving, or the next
                    // glNewList would fail.
                    __glim_EndList();
                    return GL_FALSE;
                }
                GLint rowBytes = (w + 7) / 8;
                std::memset(buffer, 0, size_t(rowBytes) * size_t(h));
                for (GLint y = 0; y < h; y++) {
                    // X counts rows from the top and glBitmap from the bottom: with h = 10, image
                    // row 0 goes to buffer row 9.
                    GLubyte *row = buffer + size_t(h - 1 - y) * size_t(rowBytes);
                    for (GLint x = 0; x < w; x++) {
                        if (XGetPixel(image, x, y)) {
                            // Lowest bit first, matching the lsbFirst mode set by the caller: x =
                            // 10 is bit 2 of byte 1.
                            row[x >> 3] |= GLubyte(1u << (x & 7));
                        }
                    }
                }
                // The list keeps its own copy of the bits, so the buffer can be reused. With
                // ascent 9 and descent 2, h is 11 and the y origin 2, which puts two rows below
                // the baseline.
                glBitmap(w, h, GLfloat(-m.lbearing), GLfloat(h - m.ascent), GLfloat(m.advance), 0.0f, buffer);
                XDestroyImage(image);
            }
        }
        __glim_EndList();
    }
    return GL_TRUE;
}

void __glXMakeFont(Font font, GLint first, GLint last, GLint list)
{
    Display *dpy = __glX->display;
    XFontStruct *fi = XQueryFont(dpy, font);
    if (!fi) {
        __glDprintf("DIAG", "XQueryFont failed (id = %d)", GLint(font));
        __glXErrorHandler("BadFont");
        return;
    }
    // The extreme bearings bound every glyph: a largest rbearing of 12 and a smallest lbearing of
    // -2 give 14 columns.
    GLint width = fi->max_bounds.rbearing - fi->min_bounds.lbearing;
    GLint height = fi->max_bounds.ascent + fi->max_bounds.descent;
    Pixmap pixmap = 0;
    if (width > 0 && height > 0) {
        // XCreatePixmap returns an id even when the server refuses the request, so only the trap
        // reveals a failure.
        __glXBeginErrorTrap(dpy);
        pixmap = XCreatePixmap(dpy, __glX->drawable, unsigned(width), unsigned(height), 1);
        if (__glXEndErrorTrap(dpy) != 0) {
            pixmap = 0;
        }
    }
    if (!pixmap) {
        __glDprintf("DIAG", "Failed to get X pixmap in font conversion.");
        __glXErrorHandler("BadFont");
        // Releases the description from XQueryFont but leaves the caller's font loaded.
        XFreeFontInfo(nullptr, fi, 1);
        return;
    }
    // One byte per pixel is more than the packed rows need, since (w + 7) / 8 never exceeds w for
    // w of 1 or more.
    auto *buffer = static_cast<GLubyte *>(std::malloc(size_t(width) * size_t(height)));
    if (!buffer) {
        __glDprintf("DIAG", "Failed to get memory for font conversion.");
        __glXErrorHandler("BadFont");
        XFreePixmap(dpy, pixmap);
        XFreeFontInfo(nullptr, fi, 1);
        return;
    }
    GC gc = XCreateGC(dpy, pixmap, 0, nullptr);
    XSetFont(dpy, gc, font);

    __glRenderContext *ctx = &__glX->gc;
    // glBitmap reads its data through these modes while the list is compiled, so they must
    // describe the tightly packed buffer until the last glyph. The application's values return at
    // the end, also after a failed conversion.
    const __glPixelStoreModes saved = ctx->state.pixel.unpackModes;
    __glPixelStoreModes &u = ctx->state.pixel.unpackModes;
    u.swapBytes = GL_FALSE;
    u.lsbFirst = GL_TRUE;
    u.rowLength = 0;
    u.skipRows = 0;
    u.skipPixels = 0;
    u.alignment = 1;

    const GLint fontFirst = GLint(fi->min_byte1) * 256 + GLint(fi->min_char_or_byte2);
    const GLint fontLast = GLint(fi->max_byte1) * 256 + GLint(fi->max_char_or_byte2);
    GLint c = first;
    // Codes the font lacks still get a list, keeping list numbers in step with codes. For 0 to 255
    // and a font of 32 to 126 that makes 32 empty lists, 95 glyphs and 129 empty lists.
    for (; c <= last && c < fontFirst; c++, list++) {
        emptyList(list);
    }
    GLint glyphLast = last < fontLast ? last : fontLast;
    bool ok = true;
    if (c <= glyphLast) {
        ok = makeFontGlyphs(dpy, fi, pixmap, gc, buffer, width, height, c, glyphLast, list);
        // Must precede the change of c, which still holds the first glyph code here.
        list += glyphLast - c + 1;
        c = glyphLast + 1;
    }
    // After a failed conversion the remaining lists are left as they were.
    for (; ok && c <= last; c++, list++) {
        emptyList(list);
    }

    std::free(buffer);
    XFreeGC(dpy, gc);
    XFreePixmap(dpy, pixmap);
    XFreeFontInfo(nullptr, fi, 1);
    __glX->gc.state.pixel.unpackModes = saved;
}

} // extern "C"

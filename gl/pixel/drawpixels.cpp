// Draw, read and copy pixels: the argument checks, the temporary unpacked
// image between client memory and the per-pixel work, and the per-pixel
// paths (extract, transfer, render; fetch, transfer, insert).
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "glpixel.h"

namespace {

// Moves pixel rectangles between client memory and the buffers one pixel at a time through a
// __glPixel record. The __glim commands check arguments, hold the client image in a packed
// temporary copy and call through gc->procs; the __glDo functions loop over rows and columns.
// Drawing extracts, modifies and renders each pixel as a zoomed block at the raster position,
// reading runs the other way, and copying fetches the whole rectangle before rendering any of it.
// Record colours are normally 0..1 and become buffer units when a fragment is built; the record's
// format tells later steps which fields count.
inline bool isColorFormat(GLenum format)
{
    // Relies on the GL values being consecutive: the index, stencil and depth formats lie just
    // below GL_RED and so fall outside.
    return format >= GL_RED && format <= GL_LUMINANCE_ALPHA;
}

// Elements in one row of an unpacked image (bitmap rows: whole bytes).
inline size_t elementsPerRow(GLenum type, GLenum format, GLsizei width)
{
    const size_t g = size_t(__glElementsPerGroup(format));
    // A bitmap 10 pixels wide takes (10 + 7) / 8 * 8 = 16 elements per row, so each row starts on
    // a byte boundary.
    return type == GL_BITMAP ? (size_t(width) * g + 7) / 8 * 8 : size_t(width) * g;
}

template <typename T>
inline T load(const GLubyte *p)
{
    T v;
    // Copying the bytes avoids a misaligned or wrongly typed access, since the image is only a
    // byte pointer.
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T>
inline void put(GLubyte *p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

// Floor of a float as an int, saturating (NaN gives 0).
inline GLint floorToInt(double d)
{
    if (!(d > -2147483649.0)) {
        return d != d ? 0 : INT32_MIN;
    }
    if (d >= 2147483647.0) {
        return INT32_MAX;
    }
    return GLint(std::floor(d));
}

// One element: a colour or depth component value, or an index.
struct Element {
    // Used for colours and depth; integer types are mapped to 0..1 or -1..1.
    double value;
    GLint index;
    // The part of a float index above its floor, in 65536ths; 0 for the other types.
    GLint fraction;
};

// Here n counts elements, not bytes; each case scales it by its own element size. Both value and
// index are filled, and the caller takes the one its format needs.
Element extractElement(GLenum type, const GLubyte *image, size_t n)
{
    Element e{0.0, 0, 0};
    switch (type) {
    case GL_BYTE: {
        GLbyte c = GLbyte(image[n]);
        // The signed mapping reaches both ends exactly: 127 gives 255 / 255 = 1 and -128 gives
        // -255 / 255 = -1. Zero becomes 1 / 255, not 0.
        e.value = (2.0 * c + 1.0) / 255.0;
        e.index = c;
        break;
    }
    case GL_UNSIGNED_BYTE: {
        GLubyte c = image[n];
        e.value = c / 255.0;
        e.index = c;
        break;
    }
    case GL_SHORT: {
        GLshort c = load<GLshort>(image + 2 * n);
        e.value = (2.0 * c + 1.0) / 65535.0;
        e.index = c;
        break;
    }
    case GL_UNSIGNED_SHORT: {
        GLushort c = load<GLushort>(image + 2 * n);
        e.value = c / 65535.0;
        e.index = c;
        break;
    }
    case GL_INT: {
        GLint c = load<GLint>(image + 4 * n);
        e.value = (2.0 * c + 1.0) / __GL_UINT_COLOR_DIVISOR;
        e.index = c;
        break;
    }
    case GL_UNSIGNED_INT: {
        GLuint c = load<GLuint>(image + 4 * n);
        e.value = c / __GL_UINT_COLOR_DIVISOR;
        // Indices above the int range keep their bits but read as negative.
        e.index = GLint(c);
        break;
    }
    case GL_FLOAT: {
        GLfloat f = load<GLfloat>(image + 4 * n);
        e.value = f;
        GLint i = floorToInt(f);
        e.index = i;
        double frac = double(f) - double(i);
        // An index of -1.25 floors to -2 and leaves 0.75, stored as 49152. NaN and saturated
        // values fail the range test and get no fraction.
        e.fraction = frac > 0.0 && frac < 1.0 ? GLint(frac * 65536.0) : 0;
        break;
    }
    default: { // GL_BITMAP
        // The highest bit comes first: element 10 is byte 1 shifted right by 5.
        e.index = (image[n / 8] >> (7 - n % 8)) & 1;
        e.value = e.index;
        break;
    }
    }
    return e;
}

// With index true the value comes from px.index and v is ignored; otherwise v is converted. The
// position n counts elements, as in extractElement.
void insertElement(GLenum type, GLubyte *image, size_t n, double v, const __glPixel &px, bool index)
{
    auto wrapLow = [](double d) -> int64_t {
        // floor, then the low bits (two's complement) of values of any size.
        if (d != d) {
            return 0;
        }
        d = std::floor(d);
        // Brings the size below 2^32 so that it fits the 64-bit result, while keeping the low bits
        // that the narrowing store uses.
        d = std::fmod(d, 4294967296.0);
        return int64_t(d);
    };
    auto roundUnsigned = [](double d, double top) -> uint64_t {
        // Adding 0.5 before truncation rounds to nearest: 0.5 as an unsigned byte is 127.5 + 0.5 =
        // 128, and 1.0 is 255.5, cut to 255. The next test sends negatives and NaN to 0.
        d = d * top + 0.5;
        if (!(d > 0.0)) {
            return 0;
        }
        return d >= 4294967296.0 ? 0xFFFFFFFFu : uint64_t(d);
    };
    switch (type) {
    // The floor undoes the signed mapping of extractElement: 1.0 gives 127.5 and so 127, -1.0
    // gives -127.5 and so -128.
    case GL_BYTE: image[n] = GLubyte(index ? px.index : wrapLow(v * 255.0 / 2.0)); break;
    case GL_UNSIGNED_BYTE: image[n] = GLubyte(index ? px.index : roundUnsigned(v, 255.0)); break;
    case GL_SHORT: put<GLushort>(image + 2 * n, GLushort(index ? px.index : wrapLow(v * 65535.0 / 2.0))); break;
    case GL_UNSIGNED_SHORT: put<GLushort>(image + 2 * n, GLushort(index ? px.index : roundUnsigned(v, 65535.0))); break;
    case GL_INT:
        put<GLuint>(image + 4 * n, GLuint(index ? px.index : wrapLow(v * __GL_UINT_COLOR_DIVISOR / 2.0)));
        break;
    case GL_UNSIGNED_INT:
        put<GLuint>(image + 4 * n, GLuint(index ? GLuint(px.index) : roundUnsigned(v, __GL_UINT_COLOR_DIVISOR)));
        break;
    case GL_FLOAT:
        put<GLfloat>(image + 4 * n,
                     index ? GLfloat(double(px.index) + double(px.indexFraction) / 65536.0) : GLfloat(v));
        break;
    default: { // GL_BITMAP
        // Eight pixels share a byte, so only this pixel's bit is changed and the neighbours are
        // kept.
        GLubyte bit = GLubyte(0x80u >> (n % 8));
        if (px.index) {
            image[n / 8] |= bit;
        } else {
            image[n / 8] &= GLubyte(~bit);
        }
        break;
    }
    }
}

// Whether window position (x, y) lies on the drawable (window bias
// included).
inline bool onDrawable(const __glRenderContext *gc, GLint x, GLint y)
{
    // The lower bounds are tested first, so the differences compared with the width and height are
    // never negative.
    return x >= gc->xOffset && y >= gc->yOffset && x - gc->xOffset < gc->drawableWidth &&
           y - gc->yOffset < gc->drawableHeight;
}

// Records a failed argument check.
GLboolean accept(__glRenderContext *gc, GLenum error)
{
    // Lets both argument checks compute a single error and report it in one place; true means the
    // command may go on.
    if (error != GL_NO_ERROR) {
        __glSetError(gc, error);
        return GL_FALSE;
    }
    return GL_TRUE;
}

// Returns true when nothing is to be drawn: in feedback mode after reporting the raster position,
// and in selection mode without reporting.
inline bool feedbackOrSelect(__glRenderContext *gc, void (*feedback)(__glRenderContext *, __glVertexRecord *))
{
    if (gc->renderMode == GL_FEEDBACK) {
        feedback(gc, &gc->state.current.rasterPos);
        return true;
    }
    return gc->renderMode == GL_SELECT;
}

} // namespace

extern "C" {

// ---------------------------------------------------------------------------
// Argument checks.

GLboolean __glCheckDrawPixelArgs(__glRenderContext *gc, GLsizei width, GLsizei height, GLenum format, GLenum type)
{
    // The chain stops at the first failure, so its order decides which error is recorded: a
    // negative size wins over a bad format, and a bad format over a bad type.
    GLenum error = GL_NO_ERROR;
    if (width < 0 || height < 0) {
        error = GL_INVALID_VALUE;
    } else if (format < GL_COLOR_INDEX || format > GL_LUMINANCE_ALPHA) {
        error = GL_INVALID_ENUM;
    } else if (format == GL_STENCIL_INDEX && !gc->modes.haveStencilBuffer) {
        error = GL_INVALID_OPERATION;
    } else if (isColorFormat(format) && gc->modes.colorIndexMode) {
        // Colours cannot be drawn into a colour-index buffer, while colour indices are accepted in
        // RGB mode.
        error = GL_INVALID_OPERATION;
    } else if (type == GL_BITMAP) {
        // A bitmap has one bit per pixel, so it can only carry index formats.
        if (!__glIsIndex(format)) {
            error = GL_INVALID_ENUM;
        }
    } else if (type < GL_BYTE || type > GL_FLOAT) {
        error = GL_INVALID_ENUM;
    }
    return accept(gc, error);
}

GLboolean __glCheckReadPixelArgs(__glRenderContext *gc, GLsizei width, GLsizei height, GLenum format, GLenum type)
{
    GLenum error = GL_NO_ERROR;
    if (width < 0 || height < 0) {
        error = GL_INVALID_VALUE;
    } else if (format < GL_COLOR_INDEX || format > GL_LUMINANCE_ALPHA) {
        error = GL_INVALID_ENUM;
    } else if (format == GL_COLOR_INDEX && gc->modes.rgbMode) {
        // Stricter than drawing: an RGB buffer holds no index to return. The opposite case,
        // colours from an index buffer, is allowed and handled in __glDoReadPixels.
        error = GL_INVALID_OPERATION;
    } else if (format == GL_STENCIL_INDEX && !gc->modes.haveStencilBuffer) {
        error = GL_INVALID_OPERATION;
    } else if (format == GL_DEPTH_COMPONENT && !gc->modes.haveDepthBuffer) {
        // Reading needs a depth buffer as its source; the draw check makes no such demand.
        error = GL_INVALID_OPERATION;
    } else if (type == GL_BITMAP) {
        if (gc->modes.rgbMode) {
            // In RGB mode a bitmap read fails with this error whatever its format; the format is
            // tested only in colour-index mode.
            error = GL_INVALID_OPERATION;
        } else if (!__glIsIndex(format)) {
            error = GL_INVALID_ENUM;
        }
    } else if (type < GL_BYTE || type > GL_FLOAT) {
        error = GL_INVALID_ENUM;
    }
    return accept(gc, error);
}

// ---------------------------------------------------------------------------
// Extraction and insertion.

void __glExtractPixel(__glRenderContext *, __glPixel *px, GLint column, GLint row, GLenum type, GLenum format,
                      GLsizei width, GLsizei, const GLubyte *image)
{
    const size_t g = size_t(__glElementsPerGroup(format));
    // For an RGB image 3 pixels wide, column 2 of row 1 starts at element 9 * 1 + 3 * 2 = 15.
    size_t n = elementsPerRow(type, format, width) * size_t(row) + g * size_t(column);
    if (__glIsIndex(format)) {
        // Only the index fields are written on this path, so a reused record keeps old colour
        // values and the format must be consulted.
        Element e = extractElement(type, image, n);
        px->format = format;
        px->index = e.index;
        px->indexFraction = e.fraction;
        return;
    }
    if (format == GL_DEPTH_COMPONENT) {
        px->format = GL_DEPTH_COMPONENT;
        px->depth = GLfloat(extractElement(type, image, n).value);
        return;
    }
    // Each call moves n on by one, so the calls below must follow the component order in memory.
    auto next = [&]() { return GLfloat(extractElement(type, image, n++).value); };
    px->format = GL_RGBA;
    // Components missing from the format take these defaults: a GL_RED image gives green and blue
    // 0 and alpha 1.
    px->red = px->green = px->blue = 0.0f;
    px->alpha = 1.0f;
    switch (format) {
    case GL_RED: px->red = next(); break;
    case GL_GREEN: px->green = next(); break;
    case GL_BLUE: px->blue = next(); break;
    case GL_ALPHA: px->alpha = next(); break;
    case GL_RGB:
        px->red = next();
        px->green = next();
        px->blue = next();
        break;
    case GL_RGBA:
        px->red = next();
        px->green = next();
        px->blue = next();
        px->alpha = next();
        break;
    // One element is read and spread over all three channels.
    case GL_LUMINANCE: px->red = px->green = px->blue = next(); break;
    default: // GL_LUMINANCE_ALPHA
        px->red = px->green = px->blue = next();
        px->alpha = next();
        break;
    }
}

void __glInsertPixel(__glRenderContext *, __glPixel *px, GLint column, GLint row, GLenum type, GLenum format,
                     GLsizei width, GLsizei, GLubyte *image)
{
    const size_t g = size_t(__glElementsPerGroup(format));
    // Must match the layout in __glExtractPixel, as both address the same kind of packed image.
    size_t n = elementsPerRow(type, format, width) * size_t(row) + g * size_t(column);
    if (__glIsIndex(format)) {
        insertElement(type, image, n, 0.0, *px, true);
        return;
    }
    auto put1 = [&](GLfloat v) { insertElement(type, image, n++, v, *px, false); };
    if (format == GL_LUMINANCE || format == GL_LUMINANCE_ALPHA) {
        // Luminance is the sum of the channels, not their average: 0.5, 0.4 and 0.3 add to 1.2,
        // which is held at 1. The result overwrites px->red, so the record no longer holds the
        // original colour.
        GLfloat l = GLfloat(double(px->red) + px->green + px->blue);
        px->red = !(l > 0.0f) ? 0.0f : l > 1.0f ? 1.0f : l;
    }
    switch (format) {
    case GL_DEPTH_COMPONENT: put1(px->depth); break;
    case GL_RED: put1(px->red); break;
    case GL_GREEN: put1(px->green); break;
    case GL_BLUE: put1(px->blue); break;
    case GL_ALPHA: put1(px->alpha); break;
    case GL_RGB:
        put1(px->red);
        put1(px->green);
        put1(px->blue);
        break;
    case GL_RGBA:
        put1(px->red);
        put1(px->green);
        put1(px->blue);
        put1(px->alpha);
        break;
    case GL_LUMINANCE: put1(px->red); break;
    default: // GL_LUMINANCE_ALPHA
        put1(px->red);
        put1(px->alpha);
        break;
    }
}

// ---------------------------------------------------------------------------
// Fetching, rendering and storing single pixels.

GLuint __glFragmentDepth(GLfloat z)
{
    // Takes a depth already in buffer units. 4294967296 is 2^32, the first value too large for the
    // cast, and the negated test sends NaN to 0.
    return !(z > 0.0f) ? 0u : z >= 4294967296.0f ? 0xFFFFFFFFu : GLuint(z);
}

void __glShadeRasterFragment(__glRenderContext *gc, __glFragment *frag)
{
    // Texture coordinates and fog distance come from the raster position, so every fragment of one
    // image is shaded with the same ones.
    const __glVertexRecord &rp = gc->state.current.rasterPos;
    if (gc->texturingActive && gc->procs.textureFragmentProc) {
        GLfloat q = rp.texture.q;
        // A q of 0 gives coordinates 0, 0 instead of a division by zero.
        GLfloat inv = q != 0.0f ? 1.0f / q : 0.0f;
        gc->procs.textureFragmentProc(gc, frag, rp.texture.s * inv, rp.texture.t * inv, 1.0f);
    }
    if (gc->state.enables.fog && gc->procs.fogFragmentSlowProc) {
        // Fog runs after texturing, so it blends the already textured colour.
        gc->procs.fogFragmentSlowProc(gc, frag, rp.eyeCoord.z);
    }
}

void __glGetPixel(__glRenderContext *gc, __glPixel *px, GLint x, GLint y, GLenum kind)
{
    // Window coordinates with the bias; pixels off the drawable read as 0.
    const GLint wx = GLint(int64_t(x) + gc->xOffset > INT32_MAX ? INT32_MAX : int64_t(x) + gc->xOffset);
    // Adding in 64 bits and holding the result at INT32_MAX keeps a huge coordinate from
    // overflowing int.
    const GLint wy = GLint(int64_t(y) + gc->yOffset > INT32_MAX ? INT32_MAX : int64_t(y) + gc->yOffset);
    const bool on = onDrawable(gc, wx, wy);
    // Everything is cleared first, so a pixel off the drawable or a buffer without a fetch
    // function reads as zero, and nothing remains from the previous pixel.
    px->red = px->green = px->blue = px->alpha = 0.0f;
    px->depth = 0.0f;
    px->index = 0;
    px->indexFraction = 0;
    if (kind == GL_DEPTH) {
        px->format = GL_DEPTH_COMPONENT;
        __glDepthBuffer *dfb = &gc->depthBuffer;
        if (on && dfb->fetch && dfb->header.base && dfb->scale) {
            // Dividing by the scale turns the stored depth into 0..1; the scale is tested above,
            // so it is never zero here.
            px->depth = GLfloat(double(dfb->fetch(dfb, wx, wy)) / double(dfb->scale));
        }
        return;
    }
    if (kind == GL_STENCIL) {
        px->format = GL_STENCIL_INDEX;
        __glStencilBuffer *sfb = &gc->stencilBuffer;
        if (on && sfb->fetch && sfb->header.base) {
            px->index = sfb->fetch(sfb, wx, wy);
        }
        return;
    }
    __glColor c{0.0f, 0.0f, 0.0f, 0.0f};
    __glColorBuffer *cfb = gc->readBuffer;
    if (on && cfb && cfb->readColor) {
        cfb->readColor(cfb, wx, wy, &c);
    }
    if (gc->modes.colorIndexMode) {
        px->format = GL_COLOR_INDEX;
        // Index buffers keep the index in the red channel as a float. It is limited before the
        // cast, and negatives and NaN become 0.
        px->index = c.r > 0.0f ? (c.r < 2147483647.0f ? GLint(c.r) : INT32_MAX) : 0;
        return;
    }
    // The colour was read from gc->readBuffer but is divided by the front buffer's scales, so it
    // is 0..1 only if both buffers use the same units.
    const __glColorBuffer &f = gc->front;
    px->format = GL_RGBA;
    px->red = c.r * f.oneOverRedScale;
    px->green = c.g * f.oneOverGreenScale;
    px->blue = c.b * f.oneOverBlueScale;
    px->alpha = c.a * f.oneOverAlphaScale;
}

// Expects window coordinates and a depth in buffer units, both of which __glRenderPixel has
// prepared.
void __glStorePixelFragment(__glRenderContext *gc, __glPixel *px, GLint x, GLint y)
{
    __glFragment frag{};
    frag.x = x;
    frag.y = y;
    if (px->format == GL_COLOR_INDEX) {
        // The index keeps the bits the colour buffer holds, as the current
        // index does.
        frag.color.r = GLfloat(GLuint(px->index) & gc->front.indexMask);
    } else if (px->format == GL_DEPTH_COMPONENT) {
        // No scaling here: for depth images __glRenderPixel has put the raster colour in the
        // record, and that is already in buffer units.
        frag.color = __glColor{px->red, px->green, px->blue, px->alpha};
    } else {
        const __glColorBuffer &f = gc->front;
        frag.color =
            __glColor{px->red * f.redScale, px->green * f.greenScale, px->blue * f.blueScale, px->alpha * f.alphaScale};
    }
    // Must come before shading only in the sense that the fragment is complete when the procs see
    // it; the depth itself was set by __glRenderPixel.
    frag.z = __glFragmentDepth(px->depth);
    __glShadeRasterFragment(gc, &frag);
    if (gc->procs.storeFragment && gc->drawBuffer) {
        gc->procs.storeFragment(gc->drawBuffer, &frag);
    }
}

void __glRenderPixel(__glRenderContext *gc, __glPixel *px, GLint column, GLint row)
{
    const __glVertexRecord &rp = gc->state.current.rasterPos;
    const double rx = rp.windowCoord.x, ry = rp.windowCoord.y;
    const double zx = gc->state.pixel.zoomX, zy = gc->state.pixel.zoomY;
    // Column 3 at zoom 2 from raster x = 10 covers 16 to 18. The right edge uses the same formula
    // as the left edge of the next column, so neighbouring blocks neither overlap nor leave gaps.
    double x0 = GLfloat(rx + zx * column), x1 = GLfloat(rx + zx * (double(column) + 1.0));
    double y0 = GLfloat(ry + zy * row), y1 = GLfloat(ry + zy * (double(row) + 1.0));
    // A negative zoom mirrors the image, which puts the edges in reverse order; the coverage steps
    // below need the smaller one first.
    if (zx < 0.0) {
        std::swap(x0, x1);
    }
    if (zy < 0.0) {
        std::swap(y0, y1);
    }
    // Covered pixels: centre in [x0, x1) x [y0, y1), visited only inside
    // the clip box (NaN bounds cover nothing).
    const __glClipBox &box = gc->clipBox;
    auto first = [](double v, GLint lo) {
        // Finds the first pixel whose centre is at or beyond v: 16.5 gives ceil(17) - 1 = 16, and
        // 16.6 gives ceil(17.1) - 1 = 17.
        double c = std::ceil(v + 0.5) - 1.0;
        return !(c > lo) ? lo : c;
    };
    auto last = [](double v, GLint hi) {
        // The same formula gives an exclusive end: an edge at 18 gives 18, so a block from 16 to
        // 18 fills pixels 16 and 17. Limiting to the clip box before the cast keeps huge values
        // within int.
        double c = std::ceil(v + 0.5) - 1.0;
        return !(c < hi) ? double(hi) : c;
    };
    if (!(x0 == x0) || !(x1 == x1) || !(y0 == y0) || !(y1 == y1)) {
        return;
    }
    const GLint cx0 = GLint(first(x0, box.x0)), cx1 = GLint(last(x1, box.x1));
    const GLint cy0 = GLint(first(y0, box.y0)), cy1 = GLint(last(y1, box.y1));
    // Happens for blocks outside the clip box and when shrinking: at zoom 0.25 most columns cover
    // no pixel centre.
    if (cx0 >= cx1 || cy0 >= cy1) {
        return;
    }
    if (px->format == GL_STENCIL_INDEX) {
        __glStencilBuffer *sfb = &gc->stencilBuffer;
        if (!gc->modes.haveStencilBuffer || !sfb->store || !sfb->header.base) {
            return;
        }
        for (GLint y = cy0; y < cy1; y++) {
            for (GLint x = cx0; x < cx1; x++) {
                // Stencil values go straight to the buffer without becoming fragments, so the
                // drawable bounds are tested here for each pixel.
                if (onDrawable(gc, x, y)) {
                    sfb->store(sfb, x, y, px->index);
                }
            }
        }
        return;
    }
    if (px->format == GL_DEPTH_COMPONENT) {
        // A depth image has no colour of its own, so its fragments take the current raster colour.
        const __glColor &c = *rp.color;
        const GLfloat d = px->depth;
        px->red = c.r;
        px->green = c.g;
        px->blue = c.b;
        px->alpha = c.a;
        // Converts 0..1 to buffer units inside the caller's record. Rendering the same record
        // twice would scale it twice, so each record must be filled anew before the next call.
        px->depth = GLfloat(double(d) * double(gc->depthBuffer.scale));
    } else {
        // Colour and index pixels all lie at the depth of the raster position.
        px->depth = rp.windowCoord.z;
    }
    for (GLint y = cy0; y < cy1; y++) {
        for (GLint x = cx0; x < cx1; x++) {
            __glStorePixelFragment(gc, px, x, y);
        }
    }
}

// ---------------------------------------------------------------------------
// The default procs.

void __glDoDrawPixels(__glRenderContext *gc, GLsizei width, GLsizei height, GLenum format, GLenum type,
                      const GLvoid *pixels)
{
    // An invalid raster position is tested first, so it suppresses the feedback report as well.
    if (!gc->state.current.rasterPosValid || feedbackOrSelect(gc, __glFeedbackDrawPixels)) {
        return;
    }
    const GLubyte *image = static_cast<const GLubyte *>(pixels);
    // Tested after feedback, so a zero-sized draw with no image still reports its raster position.
    if (!image) {
        return;
    }
    __glPixel px{};
    for (GLint row = 0; row < height; row++) {
        for (GLint column = 0; column < width; column++) {
            __glExtractPixel(gc, &px, column, row, type, format, width, height, image);
            __glModifyPixel(gc, &px);
            __glRenderPixel(gc, &px, column, row);
        }
    }
}

void __glDoReadPixels(__glRenderContext *gc, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                      GLenum type, GLvoid *pixels)
{
    GLubyte *image = static_cast<GLubyte *>(pixels);
    if (!image) {
        return;
    }
    // Selects which buffer __glGetPixel reads; colour and colour-index formats share GL_COLOR.
    const GLenum kind = format == GL_STENCIL_INDEX ? GL_STENCIL : format == GL_DEPTH_COMPONENT ? GL_DEPTH : GL_COLOR;
    const bool indexAsColour = kind == GL_COLOR && gc->modes.colorIndexMode && isColorFormat(format);
    const __glPixelMap *maps = gc->state.pixel.maps;
    __glPixel px{};
    for (GLint row = 0; row < height; row++) {
        for (GLint column = 0; column < width; column++) {
            __glGetPixel(gc, &px, GLint(int64_t(x) + column), GLint(int64_t(y) + row), kind);
            __glModifyPixel(gc, &px);
            // Done after __glModifyPixel, so the maps are indexed with the modified index.
            if (indexAsColour) {
                // A colour read in colour-index mode: the index through the
                // I_TO_R .. I_TO_A maps.
                auto entry = [&](GLenum m) {
                    const __glPixelMap &pm = maps[m - GL_PIXEL_MAP_I_TO_I];
                    if (!pm.table || pm.size <= 0) {
                        return 0.0f;
                    }
                    // The mask works as a modulo only for power-of-two sizes: with size 4, index 6
                    // uses entry 2. It also keeps negative indices inside the table.
                    GLfloat v = static_cast<const GLfloat *>(pm.table)[px.index & (pm.size - 1)];
                    return !(v > 0.0f) ? 0.0f : v > 1.0f ? 1.0f : v;
                };
                px.red = entry(GL_PIXEL_MAP_I_TO_R);
                px.green = entry(GL_PIXEL_MAP_I_TO_G);
                px.blue = entry(GL_PIXEL_MAP_I_TO_B);
                px.alpha = entry(GL_PIXEL_MAP_I_TO_A);
                px.format = GL_RGBA;
            }
            __glInsertPixel(gc, &px, column, row, type, format, width, height, image);
        }
    }
}

void __glDoCopyPixels(__glRenderContext *gc, GLint x, GLint y, GLsizei width, GLsizei height, GLenum type)
{
    if (!gc->state.current.rasterPosValid || feedbackOrSelect(gc, __glFeedbackCopyPixels)) {
        return;
    }
    // Comes after the feedback test, so an empty copy still reports, and keeps a zero-sized
    // request from the allocator.
    if (width <= 0 || height <= 0) {
        return;
    }
    // The whole rectangle is held in memory because source and destination may overlap; rendering
    // while fetching could read back pixels just written.
    auto *records = static_cast<__glPixel *>(__glCalloc(gc, size_t(width) * size_t(height), sizeof(__glPixel)));
    if (!records) {
        return;
    }
    __glPixel *p = records;
    for (GLint row = 0; row < height; row++) {
        for (GLint column = 0; column < width; column++, p++) {
            __glGetPixel(gc, p, GLint(int64_t(x) + column), GLint(int64_t(y) + row), type);
            __glModifyPixel(gc, p);
        }
    }
    p = records;
    for (GLint row = 0; row < height; row++) {
        for (GLint column = 0; column < width; column++, p++) {
            // The records lie in row order, so p moves in step with the column and row that place
            // each block.
            __glRenderPixel(gc, p, column, row);
        }
    }
    __glFree(gc, records);
}

// ---------------------------------------------------------------------------
// Commands.

void __glim_DrawPixels(GLsizei width, GLsizei height, GLenum format, GLenum type, const GLvoid *pixels)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    __glDrawnOutOfOrder(gc);
    // Must precede the allocation, which relies on sizes and enums that have been checked.
    if (!__glCheckDrawPixelArgs(gc, width, height, format, type)) {
        return;
    }
    size_t bytes;
    GLubyte *image = __glAllocImage(gc, width, height, format, type, &bytes);
    // Null is also the answer for an empty image, so only a nonzero size means failure. An empty
    // draw goes on, which lets feedback mode report it.
    if (!image && __glImageSize(width, height, format, type) != 0) {
        return; // GL_OUT_OF_MEMORY is recorded
    }
    __glTrace("FLGSET_DRAW_PIXELS\t;\n");
    __GL_MARK_DIRTY(gc, __GL_DIRTY_PIXEL_DRAW, __GL_DIRTY_DRAW_PIXELS);
    // The client's data is brought into the packed layout that __glExtractPixel indexes, so the
    // drawing proc never touches client memory.
    __glFillImage(gc, width, height, format, type, pixels, image);
    if (gc->procs.drawPixels) {
        gc->procs.drawPixels(gc, width, height, format, type, image);
    }
    gc->procs.afterPrimitive(gc);
    __glFree(gc, image);
}

void __glim_ReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, GLvoid *pixels)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    if (!__glCheckReadPixelArgs(gc, width, height, format, type)) {
        return;
    }
    size_t bytes;
    GLubyte *image = __glAllocImage(gc, width, height, format, type, &bytes);
    // As in drawing, an empty image is not a failure; __glDoReadPixels returns at once on a null
    // image.
    if (!image && __glImageSize(width, height, format, type) != 0) {
        return; // GL_OUT_OF_MEMORY is recorded; client memory is untouched
    }
    __glTrace("FLGSET_READ_PIXELS;\n");
    __GL_MARK_DIRTY(gc, __GL_DIRTY_PIXEL_DRAW, __GL_DIRTY_READ_PIXELS);
    if (gc->procs.readPixels) {
        gc->procs.readPixels(gc, x, y, width, height, format, type, image);
    }
    gc->procs.afterPrimitive(gc);
    // The client's memory is filled only now, from the finished image, so the reading proc works
    // on the packed layout alone.
    __glEmptyImage(gc, width, height, format, type, image, pixels);
    __glFree(gc, image);
}

void __glim_CopyPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum type)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    __glDrawnOutOfOrder(gc);
    if (width < 0 || height < 0) {
        __glSetError(gc, GL_INVALID_VALUE);
        return;
    }
    // Here type names a buffer, not a data type, and is passed on unchanged as the kind that
    // __glGetPixel expects. Depth and stencil are refused when the context lacks that buffer.
    switch (type) {
    case GL_COLOR: break;
    case GL_DEPTH:
        if (!gc->modes.haveDepthBuffer) {
            __glSetError(gc, GL_INVALID_OPERATION);
            return;
        }
        break;
    case GL_STENCIL:
        if (!gc->modes.haveStencilBuffer) {
            __glSetError(gc, GL_INVALID_OPERATION);
            return;
        }
        break;
    default: __glSetError(gc, GL_INVALID_ENUM); return;
    }
    __glTrace("FLGSET_COPY_PIXELS;\n");
    __GL_MARK_DIRTY(gc, __GL_DIRTY_PIXEL_DRAW, __GL_DIRTY_COPY_PIXELS);
    if (gc->procs.copyPixels) {
        gc->procs.copyPixels(gc, x, y, width, height, type);
    }
}

} // extern "C"

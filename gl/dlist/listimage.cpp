// Display-list records of texture images: the client image is unpacked at
// compile time under the pixel-store state then in force, so the replay
// loads the same texels whatever the unpack state at glCallList.
#include <cstdint>
#include <cstring>

#include "dlist.h"
#include "glpixel.h"
#include "listops.h"

namespace {

// Record: target, level, components, width, height, border, format, type,
// image bytes, then the unpacked image padded to 4 bytes.
constexpr size_t kHeader = 9 * 4;

// Sizes the image, reserves space for the whole record, writes the ten leading words and unpacks
// the image straight into the list behind them. Arguments that give no image are still recorded,
// with a byte count of 0, so that the replay has the call to judge. The 1D command comes through
// here too, with a height of 1.
void compileTexImage(GLuint op, GLenum target, GLint level, GLint components, GLsizei width, GLsizei height,
                     GLint border, GLenum format, GLenum type, const void *pixels)
{
    __glRenderContext *gc = __gl.context;
    if (!gc->lists.currentList) {
        return;
    }
    // The argument checks are the replay's (the immediate command's order and
    // codes); only an image of a legal shape is unpacked.
    size_t bytes = 0;
    // Each of these tests must hold before the size is asked for. Where one does not, bytes stays
    // 0, no client memory is read, and the replay hands on a null image.
    if (width > 0 && height > 0 && pixels && __glElementsPerGroup(format) > 0 && __glBytesPerElement(type) > 0 &&
        (type != GL_BITMAP || format == GL_COLOR_INDEX)) {
        bytes = __glImageSize(width, height, format, type);
        // The byte count is kept in a 32-bit word of the record, so an image that does not fit is
        // refused here, before any space is asked for.
        if (bytes == __GL_IMAGE_TOO_LARGE || bytes > size_t(UINT32_MAX) - kHeader - 4) {
            __gllc_Error(GL_OUT_OF_MEMORY);
            return;
        }
    }
    // Rounded up to whole words so that the next record starts 4-byte aligned: 27 bytes take 28,
    // 28 stay 28 and 0 stays 0. The record keeps the unrounded count, and the replay must round it
    // in the same way to find the record's end.
    const size_t padded = (bytes + 3) / 4 * 4;
    if (!__glMakeSpaceInList(gc, 4 + kHeader + padded)) {
        return;
    }
    GLubyte *pc = gc->lists.writePointer;
    // The op and then the nine header words, 40 bytes in all, which is why the image starts at 4 +
    // kHeader. Signed arguments keep their bits through the casts and are cast back at replay, so
    // a negative width arrives there still negative.
    const GLuint words[10] = {
        op,     target, GLuint(level), GLuint(components), GLuint(width), GLuint(height), GLuint(border),
        format, type,   GLuint(bytes)};
    std::memcpy(pc, words, sizeof words);
    if (bytes) {
        __glFillImage(gc, width, height, format, type, pixels, pc + 4 + kHeader);
    }
    // The space is taken only when the record is complete; the returns above leave before this
    // step.
    __glTakeSpaceInList(gc, 4 + kHeader + padded);
    __glMakeSpaceInList(gc, __GL_DLIST_RESERVE);
}

// The header words in the order compileTexImage writes them after the op. The struct is copied out
// of the record whole, so its nine words must keep that order and add up to kHeader (36 bytes).
struct TexImageRecord {
    GLuint target, level, components, width, height, border, format, type, bytes;
};

// Here pc points just past the op, at the target word, as it does for the replay functions below.
TexImageRecord readRecord(const GLubyte *pc)
{
    TexImageRecord r;
    std::memcpy(&r, pc, sizeof r);
    return r;
}

// Pixel maps: map, size, then the entries (none for a size the replay
// refuses; a size above the largest table is refused now).
template <typename T>
void compilePixelMap(GLuint op, GLenum map, GLsizei mapsize, const T *values)
{
    __glRenderContext *gc = __gl.context;
    if (!gc->lists.currentList) {
        return;
    }
    // Only the upper limit is tested at compile time. A negative or zero size goes on into the
    // record, without entries, for the replay's command to judge.
    if (mapsize > 65536) {
        __gllc_Error(GL_INVALID_VALUE);
        return;
    }
    const GLuint count = mapsize > 0 && values ? GLuint(mapsize) : 0;
    // Twelve bytes for op, map and size, then the entries rounded up to whole words: three
    // GLushort entries are 6 bytes, padded to 8, so the record takes 20.
    const size_t bytes = 12 + (size_t(count) * sizeof(T) + 3) / 4 * 4;
    if (!__glMakeSpaceInList(gc, bytes)) {
        return;
    }
    GLubyte *pc = gc->lists.writePointer;
    std::memcpy(pc, &op, 4);
    std::memcpy(pc + 4, &map, 4);
    // The size is stored as the caller gave it, not as the clamped count, so that the command sees
    // the original value at replay.
    std::memcpy(pc + 8, &mapsize, 4);
    if (count) {
        std::memcpy(pc + 12, values, size_t(count) * sizeof(T));
    }
    __glTakeSpaceInList(gc, bytes);
    __glMakeSpaceInList(gc, __GL_DLIST_RESERVE);
}

// The entries are handed over in place: a record is 4-byte aligned.
template <typename T, void (*Command)(GLenum, GLsizei, const T *)>
GLint execPixelMap(const GLubyte *pc)
{
    GLenum map;
    GLsizei mapsize;
    std::memcpy(&map, pc, 4);
    std::memcpy(&mapsize, pc + 4, 4);
    // No entry count is stored apart from the size, so it is derived again here. A negative size
    // must give 0, or the cast to unsigned would make it huge.
    const GLuint count = mapsize > 0 ? GLuint(mapsize) : 0;
    // Stands in when there are no entries, so the command gets a valid pointer and never one to
    // the bytes of whatever follows the record.
    static const T none[1] = {};
    Command(map, mapsize, count ? reinterpret_cast<const T *>(pc + 8) : none);
    // The bytes to step over after the op: for three GLushort entries 8 + 8 = 16, four fewer than
    // were reserved, because the op is not counted.
    return GLint(8 + (size_t(count) * sizeof(T) + 3) / 4 * 4);
}

} // namespace

extern "C" {

// In GL_COMPILE_AND_EXECUTE mode the immediate command runs first, on the client's own image, and
// the record is then made from the same arguments.
void __gllc_TexImage1D(GLenum target, GLint level, GLint components, GLsizei width, GLint border, GLenum format,
                       GLenum type, const void *pixels)
{
    if (__gl.context->lists.mode == GL_COMPILE_AND_EXECUTE) {
        __glim_TexImage1D(target, level, components, width, border, format, type, pixels);
    }
    compileTexImage(__GL_OP_TexImage1D, target, level, components, width, 1, border, format, type, pixels);
}

void __gllc_TexImage2D(GLenum target, GLint level, GLint components, GLsizei width, GLsizei height, GLint border,
                       GLenum format, GLenum type, const void *pixels)
{
    if (__gl.context->lists.mode == GL_COMPILE_AND_EXECUTE) {
        __glim_TexImage2D(target, level, components, width, height, border, format, type, pixels);
    }
    compileTexImage(__GL_OP_TexImage2D, target, level, components, width, height, border, format, type, pixels);
}

GLint __glle_TexImage1D(const GLubyte *pc)
{
    const TexImageRecord r = readRecord(pc);
    // The record is read before this check because its length is needed even when the command is
    // refused: the replay must still step over the image. For 27 image bytes that is 36 + 28 = 64.
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN(GLint(kHeader + (size_t(r.bytes) + 3) / 4 * 4));
    __GL_MARK_DIRTY(gc, __GL_DIRTY_TEXTURE, __GL_DIRTY_TEX_IMAGE);
    __gllei_TexImage1D(gc, r.target, GLint(r.level), GLint(r.components), GLsizei(r.width), GLint(r.border), r.format,
                       r.type, r.bytes ? pc + kHeader : nullptr);
    return GLint(kHeader + (size_t(r.bytes) + 3) / 4 * 4);
}

GLint __glle_TexImage2D(const GLubyte *pc)
{
    const TexImageRecord r = readRecord(pc);
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN(GLint(kHeader + (size_t(r.bytes) + 3) / 4 * 4));
    __GL_MARK_DIRTY(gc, __GL_DIRTY_TEXTURE, __GL_DIRTY_TEX_IMAGE);
    // A count of 0 becomes a null image, so the loader is not pointed at the next record's bytes.
    __gllei_TexImage2D(gc, r.target, GLint(r.level), GLint(r.components), GLsizei(r.width), GLsizei(r.height),
                       GLint(r.border), r.format, r.type, r.bytes ? pc + kHeader : nullptr);
    return GLint(kHeader + (size_t(r.bytes) + 3) / 4 * 4);
}

// Polygon stipple: the 32 x 32 pattern unpacked at compile time (128 bytes).
void __gllc_PolygonStipple(const GLubyte *mask)
{
    __glRenderContext *gc = __gl.context;
    if (gc->lists.mode == GL_COMPILE_AND_EXECUTE) {
        __glim_PolygonStipple(mask);
    }
    if (!gc->lists.currentList || !__glMakeSpaceInList(gc, 4 + 128)) {
        return;
    }
    GLubyte *pc = gc->lists.writePointer;
    const GLuint op = __GL_OP_PolygonStipple;
    std::memcpy(pc, &op, 4);
    // A 32 x 32 pattern at one bit each is 128 bytes. With a null mask the pattern in the context
    // at compile time is recorded instead, so the record's fixed length is filled either way.
    if (mask) {
        __glFillImage(gc, 32, 32, GL_COLOR_INDEX, GL_BITMAP, mask, pc + 4);
    } else {
        std::memcpy(pc + 4, gc->state.polygonStipple.stipple, 128);
    }
    __glTakeSpaceInList(gc, 4 + 128);
    __glMakeSpaceInList(gc, __GL_DLIST_RESERVE);
}

GLint __glle_PolygonStipple(const GLubyte *pc)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN(128);
    std::memcpy(gc->state.polygonStipple.stipple, pc, 128);
    // Must follow the copy: it is given only the context, so the new pattern has to be there
    // already.
    __glConvertStipple(gc);
    __GL_MARK_DIRTY(gc, __GL_DIRTY_POLYGON, __GL_DIRTY_POLYGON_STIPPLE);
    return 128;
}

// Bitmaps: the bitmap record (width, height, origin, move), the bit bytes,
// then the bits unpacked at compile time.
void __gllc_Bitmap(GLsizei width, GLsizei height, GLfloat xorig, GLfloat yorig, GLfloat xmove, GLfloat ymove,
                   const GLubyte *bitmap)
{
    __glRenderContext *gc = __gl.context;
    if (gc->lists.mode == GL_COMPILE_AND_EXECUTE) {
        __glim_Bitmap(width, height, xorig, yorig, xmove, ymove, bitmap);
    }
    if (!gc->lists.currentList) {
        return;
    }
    size_t bytes = 0;
    // An empty bitmap is still recorded, with no bits, because glBitmap moves the raster position
    // whether or not it draws.
    if (width > 0 && height > 0 && bitmap) {
        bytes = __glImageSize(width, height, GL_COLOR_INDEX, GL_BITMAP);
        if (bytes == __GL_IMAGE_TOO_LARGE || bytes > size_t(UINT32_MAX) - 64) {
            __gllc_Error(GL_OUT_OF_MEMORY);
            return;
        }
    }
    const size_t padded = (bytes + 3) / 4 * 4;
    // Op, bitmap struct and byte count; the bits start at this offset. The replay starts past the
    // op, so it finds them 4 bytes less far on.
    const size_t head = 4 + sizeof(__glBitmap) + 4;
    if (!__glMakeSpaceInList(gc, head + padded)) {
        return;
    }
    GLubyte *pc = gc->lists.writePointer;
    const GLuint op = __GL_OP_Bitmap;
    const __glBitmap bm{width, height, xorig, yorig, xmove, ymove};
    const GLuint count = GLuint(bytes);
    std::memcpy(pc, &op, 4);
    std::memcpy(pc + 4, &bm, sizeof bm);
    std::memcpy(pc + 4 + sizeof bm, &count, 4);
    if (bytes) {
        __glFillImage(gc, width, height, GL_COLOR_INDEX, GL_BITMAP, bitmap, pc + head);
    }
    __glTakeSpaceInList(gc, head + padded);
    __glMakeSpaceInList(gc, __GL_DLIST_RESERVE);
}

GLint __glle_Bitmap(const GLubyte *pc)
{
    __glBitmap bm;
    GLuint count;
    std::memcpy(&bm, pc, sizeof bm);
    std::memcpy(&count, pc + sizeof bm, 4);
    // Worked out before the checks, since each way out must return it. A count of 6 gives the
    // struct's size plus 4 + 8.
    const GLint size = GLint(sizeof bm + 4 + (size_t(count) + 3) / 4 * 4);
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN(size);
    if (bm.width < 0 || bm.height < 0) {
        __glSetError(gc, GL_INVALID_VALUE);
        return size;
    }
    // Called for an empty bitmap too, with null bits, so that the move still takes place.
    gc->procs.renderBitmap(gc, &bm, count ? pc + sizeof bm + 4 : nullptr);
    gc->procs.afterPrimitive(gc);
    return size;
}

// Pixel rectangles: width, height, format, type, image bytes, then the
// image unpacked at compile time.
void __gllc_DrawPixels(GLsizei width, GLsizei height, GLenum format, GLenum type, const void *pixels)
{
    __glRenderContext *gc = __gl.context;
    if (gc->lists.mode == GL_COMPILE_AND_EXECUTE) {
        __glim_DrawPixels(width, height, format, type, pixels);
    }
    if (!gc->lists.currentList) {
        return;
    }
    size_t bytes = 0;
    if (width > 0 && height > 0 && pixels && __glElementsPerGroup(format) > 0 && __glBytesPerElement(type) > 0) {
        bytes = __glImageSize(width, height, format, type);
        if (bytes == __GL_IMAGE_TOO_LARGE || bytes > size_t(UINT32_MAX) - 64) {
            __gllc_Error(GL_OUT_OF_MEMORY);
            return;
        }
    }
    const size_t padded = (bytes + 3) / 4 * 4;
    if (!__glMakeSpaceInList(gc, 4 + 20 + padded)) {
        return;
    }
    GLubyte *pc = gc->lists.writePointer;
    // Six words, 24 bytes: the op and the 20 bytes of header that the replay reads back as five
    // words. The image follows at offset 24.
    const GLuint words[6] = {__GL_OP_DrawPixels, GLuint(width), GLuint(height), format, type, GLuint(bytes)};
    std::memcpy(pc, words, sizeof words);
    if (bytes) {
        __glFillImage(gc, width, height, format, type, pixels, pc + 24);
    }
    __glTakeSpaceInList(gc, 4 + 20 + padded);
    __glMakeSpaceInList(gc, __GL_DLIST_RESERVE);
}

void __gllc_PixelMapfv(GLenum map, GLsizei mapsize, const GLfloat *values)
{
    if (__gl.context->lists.mode == GL_COMPILE_AND_EXECUTE) {
        __glim_PixelMapfv(map, mapsize, values);
    }
    compilePixelMap(__GL_OP_PixelMapfv, map, mapsize, values);
}

void __gllc_PixelMapuiv(GLenum map, GLsizei mapsize, const GLuint *values)
{
    if (__gl.context->lists.mode == GL_COMPILE_AND_EXECUTE) {
        __glim_PixelMapuiv(map, mapsize, values);
    }
    compilePixelMap(__GL_OP_PixelMapuiv, map, mapsize, values);
}

// Of the three pixel map types this is the one whose entries may need padding, when their number
// is odd.
void __gllc_PixelMapusv(GLenum map, GLsizei mapsize, const GLushort *values)
{
    if (__gl.context->lists.mode == GL_COMPILE_AND_EXECUTE) {
        __glim_PixelMapusv(map, mapsize, values);
    }
    compilePixelMap(__GL_OP_PixelMapusv, map, mapsize, values);
}

// The replay goes through the immediate command, so a recorded map meets the same checks as a
// direct call.
GLint __glle_PixelMapfv(const GLubyte *pc)
{
    return execPixelMap<GLfloat, __glim_PixelMapfv>(pc);
}
GLint __glle_PixelMapuiv(const GLubyte *pc)
{
    return execPixelMap<GLuint, __glim_PixelMapuiv>(pc);
}
GLint __glle_PixelMapusv(const GLubyte *pc)
{
    return execPixelMap<GLushort, __glim_PixelMapusv>(pc);
}

GLint __glle_DrawPixels(const GLubyte *pc)
{
    GLuint words[5];
    std::memcpy(words, pc, sizeof words);
    const GLsizei width = GLsizei(words[0]), height = GLsizei(words[1]);
    const GLenum format = words[2], type = words[3];
    // The header's 20 bytes and the padded image: 10 image bytes give 20 + 12 = 32. The refusals
    // below return it as well, so the list goes on at the next record.
    const GLint size = GLint(20 + (size_t(words[4]) + 3) / 4 * 4);
    // The immediate command's checks, drawable ones included.
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN(size);
    if (!__glCheckDrawPixelArgs(gc, width, height, format, type)) {
        return size;
    }
    __GL_MARK_DIRTY(gc, __GL_DIRTY_PIXEL_DRAW, __GL_DIRTY_DRAW_PIXELS);
    // With no image bytes nothing is drawn, but the step after the primitive still runs.
    if (words[4] != 0 && gc->procs.drawPixels) {
        gc->procs.drawPixels(gc, width, height, format, type, pc + 20);
    }
    gc->procs.afterPrimitive(gc);
    return size;
}

} // extern "C"

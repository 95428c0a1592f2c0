// Bitmaps: glBitmap unpacks the client bitmap, draws its set bits as
// fragments of the raster colour at the raster position and moves the
// raster position.
#include <algorithm>
#include <cmath>

#include "glpixel.h"

namespace {

// Truncates toward zero, saturating at the int range (NaN gives 0).
inline GLint truncToInt(double d)
{
    // The limit is one below INT32_MIN because truncation moves toward zero: -2147483648.5 still
    // becomes INT32_MIN legitimately. The negated comparison also lets NaN in here, where it is
    // told apart.
    if (!(d > -2147483649.0)) {
        return d != d ? 0 : INT32_MIN;
    }
    if (d >= 2147483648.0) {
        return INT32_MAX;
    }
    return GLint(d);
}

// Moves only x and y; the depth, colour and validity of the raster position stay as they are. The
// sum is made in double and rounded to float once.
void advance(__glRenderContext *gc, GLfloat xmove, GLfloat ymove)
{
    __glCoord &w = gc->state.current.rasterPos.windowCoord;
    w.x = GLfloat(double(w.x) + xmove);
    w.y = GLfloat(double(w.y) + ymove);
}

} // namespace

extern "C" {

__glBitmap *__glAllocBitmap(__glRenderContext *gc, GLsizei width, GLsizei height, GLfloat xorig, GLfloat yorig,
                            GLfloat xmove, GLfloat ymove)
{
    // The record holds only size, origin and move; the bits travel separately. The caller must
    // test for null and release the record with __glFree.
    auto *bm = static_cast<__glBitmap *>(__glMalloc(gc, sizeof(__glBitmap)));
    if (bm) {
        *bm = __glBitmap{width, height, xorig, yorig, xmove, ymove};
    }
    return bm;
}

void __glRenderBitmap(__glRenderContext *gc, const void *record, const GLubyte *bits)
{
    const __glBitmap *bm = static_cast<const __glBitmap *>(record);
    __glCurrentState &cur = gc->state.current;
    // With an invalid raster position even the move is skipped, so the position stays unchanged.
    if (!cur.rasterPosValid) {
        return;
    }
    __glVertexRecord &rp = cur.rasterPos;
    // Feedback reports the position before the move. Selection mode matches neither branch and
    // goes straight to the move.
    if (gc->renderMode == GL_FEEDBACK) {
        __glFeedbackBitmap(gc, &rp);
    } else if (gc->renderMode == GL_RENDER && bits) {
        __glTrace("FLGSET_BITMAP;\n");
        __GL_MARK_DIRTY(gc, __GL_DIRTY_PIXEL_DRAW, __GL_DIRTY_BITMAP);
        // One fragment serves the whole bitmap: colour, shading and depth are worked out once, and
        // only x and y change per set bit.
        __glFragment frag{};
        frag.color = *rp.color;
        __glShadeRasterFragment(gc, &frag);
        frag.z = __glFragmentDepth(rp.windowCoord.z);
        const GLint x0 = truncToInt(double(rp.windowCoord.x) - bm->xorig);
        const GLint y0 = truncToInt(double(rp.windowCoord.y) - bm->yorig);
        // Rows are padded to whole bytes: a width of 10 gives (10 + 7) / 8 = 2 bytes.
        const size_t rowBytes = (size_t(bm->width) + 7) / 8;
        // Only the rows and columns inside the clip box are visited.
        const __glClipBox &box = gc->clipBox;
        // With box.y0 = 5 and y0 = 2 the first visited row is 3. The 64-bit arithmetic keeps the
        // differences from overflowing for far-off positions.
        const int64_t r0 = std::max<int64_t>(0, int64_t(box.y0) - y0);
        const int64_t r1 = std::min<int64_t>(bm->height, int64_t(box.y1) - y0);
        const int64_t c0 = std::max<int64_t>(0, int64_t(box.x0) - x0);
        const int64_t c1 = std::min<int64_t>(bm->width, int64_t(box.x1) - x0);
        if (gc->procs.storeFragment && gc->drawBuffer) {
            for (int64_t r = r0; r < r1; r++) {
                const GLubyte *row = bits + size_t(r) * rowBytes;
                frag.y = GLint(y0 + r);
                for (int64_t c = c0; c < c1; c++) {
                    // The highest bit is the leftmost pixel: column 10 is in byte 1 under mask
                    // 0x80 >> 2 = 0x20.
                    if (row[c / 8] & (0x80u >> (c % 8))) {
                        frag.x = GLint(x0 + c);
                        gc->procs.storeFragment(gc->drawBuffer, &frag);
                    }
                }
            }
        }
    }
    // Reached with null bits too, so an empty bitmap can be used purely to move the raster
    // position.
    advance(gc, bm->xmove, bm->ymove);
}

void __glDrawBitmap(__glRenderContext *gc, GLsizei width, GLsizei height, GLfloat xorig, GLfloat yorig, GLfloat xmove,
                    GLfloat ymove, const GLubyte *bitmap)
{
    __glBitmap *bm = __glAllocBitmap(gc, width, height, xorig, yorig, xmove, ymove);
    size_t bytes = 0;
    GLubyte *bits = bm ? __glAllocImage(gc, width, height, GL_COLOR_INDEX, GL_BITMAP, &bytes) : nullptr;
    // A null image is a failure only if its size is not zero; a bitmap with zero width or height
    // carries on with null bits.
    if (!bm || (!bits && __glImageSize(width, height, GL_COLOR_INDEX, GL_BITMAP) != 0)) {
        // Out of memory (recorded): nothing is drawn, but a valid raster
        // position still moves.
        if (gc->state.current.rasterPosValid) {
            advance(gc, xmove, ymove);
        }
        __glFree(gc, bm);
        return;
    }
    // The renderer relies on this step: it indexes rows as tightly packed bytes with the highest
    // bit first.
    __glFillImage(gc, width, height, GL_COLOR_INDEX, GL_BITMAP, bitmap, bits);
    gc->procs.renderBitmap(gc, bm, bits);
    gc->procs.afterPrimitive(gc);
    __glFree(gc, bits);
    __glFree(gc, bm);
}

void __glim_Bitmap(GLsizei width, GLsizei height, GLfloat xorig, GLfloat yorig, GLfloat xmove, GLfloat ymove,
                   const GLubyte *bitmap)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    __glDrawnOutOfOrder(gc);
    // Zero sizes pass on purpose, since they still move the raster position.
    if (width < 0 || height < 0) {
        __glSetError(gc, GL_INVALID_VALUE);
        return;
    }
    gc->procs.drawBitmap(gc, width, height, xorig, yorig, xmove, ymove, bitmap);
    gc->procs.afterPrimitive(gc);
}

} // extern "C"

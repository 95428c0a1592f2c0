// Bitmaps.  Minimal form: bitmaps are not drawn yet.
#include "glcontext.h"

extern "C" {


void __glRenderBitmap(__glRenderContext *, const void *, const GLubyte *) {}

void __glDrawBitmap(__glRenderContext *gc, GLsizei, GLsizei, GLfloat, GLfloat, GLfloat xmove, GLfloat ymove,
                    const GLubyte *)
{
    // The bitmap itself is not drawn yet; a valid raster position advances.
    if (gc->state.current.rasterPosValid) {
        gc->state.current.rasterPos.windowCoord.x += xmove;
        gc->state.current.rasterPos.windowCoord.y += ymove;
    }
}
} // extern "C"

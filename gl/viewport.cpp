// Viewport, depth range, scissor and the window clip box.
#include "glcontext.h"

extern "C" {


void __glComputeClipBox(__glRenderContext *gc)
{
    GLint x0 = 0, y0 = 0, x1 = gc->drawableWidth, y1 = gc->drawableHeight;
    if (gc->state.enables.scissorTest) {
        const __glScissor &s = gc->state.scissor;
        x0 = s.x > 0 ? s.x : 0;
        y0 = s.y > 0 ? s.y : 0;
        GLint sx1 = s.x + s.width, sy1 = s.y + s.height;
        x1 = sx1 < x1 ? sx1 : x1;
        y1 = sy1 < y1 ? sy1 : y1;
        // An empty intersection must not yield a negative extent. On a 40-wide drawable, x = 50
        // and width = 10 give x0 = 50 and x1 = 40, so x1 is raised to 50.
        if (x1 < x0) {
            x1 = x0;
        }
        if (y1 < y0) {
            y1 = y0;
        }
    }
    // The offsets go on last because the clamping works in drawable coordinates.
    gc->clipBox.x0 = x0 + gc->xOffset;
    gc->clipBox.y0 = y0 + gc->yOffset;
    gc->clipBox.x1 = x1 + gc->xOffset;
    gc->clipBox.y1 = y1 + gc->yOffset;
}
} // extern "C"

// Vertex record and vertex state.  Minimal form: the initial values of the
// raster position and the pool's colour pointers.
#include "glcontext.h"

extern "C" {

void __glInitVertexState(__glRenderContext *gc)
{
    __glVertexRecord &rp = gc->state.current.rasterPos;
    rp.texture = __glTexCoord{0.0f, 0.0f, 0.0f, 1.0f};
    rp.clipCoord = __glCoord{0.0f, 0.0f, 0.0f, 1.0f};
    rp.windowCoord.x = GLfloat(gc->xOffset);
    rp.windowCoord.y = GLfloat(gc->yOffset);
    if (gc->modes.colorIndexMode) {
        rp.frontColor = __glColor{1.0f, 0.0f, 0.0f, 0.0f};
    } else {
        rp.frontColor = __glColor{gc->front.redScale, gc->front.greenScale, gc->front.blueScale, gc->front.alphaScale};
    }
    rp.color = &rp.frontColor;
    gc->state.current.rasterPosValid = GL_TRUE;
    gc->vertex.vbufNext = &gc->vertex.vbuf[0];
    for (__glVertexRecord &vx : gc->vertex.vbuf) {
        vx.color = &vx.frontColor;
    }
}

} // extern "C"

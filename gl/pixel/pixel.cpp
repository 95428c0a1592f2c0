// Pixel state and pixel transfer.  Minimal form: the initial transfer, zoom,
// store and read-buffer values; the pixel maps are not kept yet.
#include "glcontext.h"

extern "C" {

static void initStore(__glPixelStoreMode &m)
{
    m.swapEndian = GL_FALSE;
    m.lsbFirst = GL_FALSE;
    m.lineLength = 0;
    m.skipLines = 0;
    m.skipPixels = 0;
    m.alignment = 4;
}

void __glInitPixelState(__glRenderContext *gc)
{
    __glPixelState &ps = gc->state.pixel;
    ps.mapColor = GL_FALSE;
    ps.mapStencil = GL_FALSE;
    ps.indexShift = 0;
    ps.indexOffset = 0;
    ps.redScale = ps.greenScale = ps.blueScale = ps.alphaScale = ps.depthScale = 1.0f;
    ps.redBias = ps.greenBias = ps.blueBias = ps.alphaBias = ps.depthBias = 0.0f;
    ps.zoomX = 1.0f;
    ps.zoomY = 1.0f;
    initStore(ps.pack);
    initStore(ps.unpack);
    ps.readBuffer = gc->modes.doubleBufferMode ? GL_BACK : GL_FRONT;
    ps.readBufferReturn = ps.readBuffer;
}

void __glFreePixelState(__glRenderContext *)
{
}

} // extern "C"

// Initial state of a context: the reset that gives every state group its
// first value, installs the default procedures and the identification strings.
#include "glcontext.h"

extern "C" {

static const GLubyte vendorString[] = "Korvane, Inc.";
static const GLubyte rendererString[] = "DEruDIZ";
static const GLubyte versionString[] = "1.0-2";
static const GLubyte extensionsString[] = "";

void __glInitAttributeState(__glRenderContext *gc)
{
    // The stack is empty when the pointer is at its first entry.
    gc->attributes.stackPointer = &gc->attributes.stack[0];
}

void __glInitHintState(__glRenderContext *gc)
{
    __glHintState &h = gc->state.hints;
    h.perspectiveCorrection = GL_DONT_CARE;
    h.pointSmooth = GL_DONT_CARE;
    h.lineSmooth = GL_DONT_CARE;
    h.polygonSmooth = GL_DONT_CARE;
    // Since this is not GL_NICEST, enabling fog at first selects the per-vertex procedure in the
    // fog picker.
    h.fog = GL_DONT_CARE;
}

void __glInitPointState(__glRenderContext *gc)
{
    __glPointState &p = gc->state.point;
    p.requestedSize = 1.0f;
    p.smoothSize = 1.0f;
    // The requested, smooth and aliased sizes are kept apart. The point picker reads the aliased
    // one, and exactly 1 selects the single pixel procedures.
    p.aliasedSize = 1;
}

void __glInitLineState(__glRenderContext *gc)
{
    __glLineState &l = gc->state.line;
    l.requestedWidth = 1.0f;
    l.smoothWidth = 1.0f;
    l.aliasedWidth = 1;
    // All 16 bits set draws a solid line, so enabling stipple before setting a pattern changes
    // nothing.
    l.stipple = 0xFFFF;
    l.stippleFactor = 1;
}

void __glConvertStipple(__glRenderContext *gc)
{
    const GLubyte *b = gc->state.polygonStipple.stipple;
    for (int i = 0; i < 32; i++) {
        // Packs four bytes into one word per row, the first byte in the highest bits, so the
        // result does not depend on the machine's byte order. Row 2 uses bytes 8 to 11, and bytes
        // 80 00 00 01 in hex become 0x80000001.
        gc->stipple[i] = (GLuint(b[4 * i]) << 24) | (GLuint(b[4 * i + 1]) << 16) | (GLuint(b[4 * i + 2]) << 8) |
                         GLuint(b[4 * i + 3]);
    }
}

void __glInitPolygonState(__glRenderContext *gc)
{
    __glPolygonState &p = gc->state.polygon;
    p.frontMode = GL_FILL;
    p.backMode = GL_FILL;
    p.cull = GL_BACK;
    p.frontFaceDirection = GL_CCW;
    gc->state.current.currentEdgeFlag = GL_TRUE;
    for (GLubyte &b : gc->state.polygonStipple.stipple) {
        b = 0xFF;
    }
    // The packed rows are filled directly to match the bytes above, giving what __glConvertStipple
    // would produce. The two copies must stay in step.
    for (GLuint &w : gc->stipple) {
        w = 0xFFFFFFFFu;
    }
}

void __glInitAccumState(__glRenderContext *gc)
{
    gc->state.accum.clear = __glColor{0.0f, 0.0f, 0.0f, 0.0f};
}

void __glInitStencilState(__glRenderContext *gc)
{
    __glStencilState &s = gc->state.stencil;
    // Always passing and always keeping means that enabling the stencil test before any setup
    // alters neither the picture nor the buffer.
    s.testFunc = GL_ALWAYS;
    s.clearValue = 0;
    s.reference = 0;
    s.valueMask = 0xFF;
    s.failOp = GL_KEEP;
    s.depthFailOp = GL_KEEP;
    s.depthPassOp = GL_KEEP;
    s.writeMask = 0xFF;
}

void __glInitDepthState(__glRenderContext *gc)
{
    __glDepthState &d = gc->state.depth;
    d.testFunc = GL_LESS;
    // 1.0 is the farthest depth. Under GL_LESS a fragment at exactly 1.0 fails against a freshly
    // cleared buffer.
    d.clear = 1.0;
    d.writeEnable = GL_TRUE;
}

void __glInitRasterState(__glRenderContext *gc)
{
    __glRasterState &r = gc->state.raster;
    // The point, line and triangle pickers test this before anything else, so it must hold a valid
    // mode before the first pick.
    gc->renderMode = GL_RENDER;
    r.alphaFunction = GL_ALWAYS;
    r.alphaReference = 0.0f;
    // One times the source plus zero times the destination replaces the stored colour, so enabling
    // blending at first has no visible effect.
    r.blendSrc = GL_ONE;
    r.blendDst = GL_ZERO;
    r.logicOp = GL_COPY;
    r.clear = __glColor{0.0f, 0.0f, 0.0f, 0.0f};
    r.rMask = r.gMask = r.bMask = r.aMask = GL_TRUE;
    // The modes have to be filled in before the reset, as the default is the back buffer only when
    // there is one.
    r.drawBuffer = gc->modes.doubleBufferMode ? GL_BACK : GL_FRONT;
    r.drawBufferReturn = r.drawBuffer;

    __glCurrentState &c = gc->state.current;
    c.userColor = __glColor{1.0f, 1.0f, 1.0f, 1.0f};
    c.userColorIndex = 1.0f;
    if (gc->modes.colorIndexMode) {
        r.writeMask = gc->front.indexMask;
        // In colour index mode the index travels in the red component and the others are unused.
        c.currentColor = __glColor{c.userColorIndex, 0.0f, 0.0f, 0.0f};
    } else {
        r.writeMask = 0;
        // The current colour is held in the front buffer's scale, not in 0 to 1, so those scales
        // must be set beforehand. With a redScale of 255, the initial white gives a red of 255.
        c.currentColor = __glColor{c.userColor.r * gc->front.redScale, c.userColor.g * gc->front.greenScale,
                                   c.userColor.b * gc->front.blueScale, c.userColor.a * gc->front.alphaScale};
    }
    gc->state.enables.dither = __glTestExternalHint("NO_DITHER") ? GL_FALSE : GL_TRUE;
}

// Fills the procedure table first and the state groups after it. The context's modes and the front
// buffer's scales and index mask must already be set, because the raster state is derived from
// them. No picker is called directly here, so the choices that depend on state still need a pick
// afterwards.
void __glSoftResetContext(__glRenderContext *gc)
{
    __glProcTable &p = gc->procs;

    // 1. Drawable offsets and the viewport limit.
    gc->xOffset = 0;
    gc->yOffset = 0;
    gc->maxViewportSize = 2048;

    // 2. Default procedures.
    p.finish = __glDDXFinish;
    p.flush = __glDDXFlush;
    p.setClipCodes2 = __glSetClipCodes2;
    p.setClipCodes3 = __glSetClipCodes3;
    p.setClipCodes4 = __glSetClipCodes4;
    p.evalCoord1 = __glDoEvalCoord1;
    p.evalCoord2 = __glDoEvalCoord2;
    // Optional hooks get empty procedures, so callers can invoke them without testing for null.
    p.applyScissor = __GL_NOP(__glProc);
    p.applyViewport = __GL_NOP(__glProc);
    p.clipPlanesChanged = __GL_NOP(__glProc);
    p.clearBuffers = __glClearBuffers;
    p.drawBitmap = __glDrawBitmap;
    // The index is the primitive mode itself: GL_POINTS is 0 and GL_POLYGON is 9, so the order of
    // these entries must not change.
    p.beginProcs[0] = __glBeginPoints;
    p.beginProcs[1] = __glBeginLines;
    p.beginProcs[2] = __glBeginLLoop;
    p.beginProcs[3] = __glBeginLStrip;
    p.beginProcs[4] = __glBeginTriangles;
    p.beginProcs[5] = __glBeginTStrip;
    p.beginProcs[6] = __glBeginTFan;
    p.beginProcs[7] = __glBeginQuads;
    p.beginProcs[8] = __glBeginQStrip;
    p.beginProcs[9] = __glBeginPolygon;
    p.endProc = __glEndPrim;
    p.vertexProc = __GL_NOP(__glVertexProc);
    p.rect = __glRect;
    // These are only starting values, since __glGenericPickAllProcs chooses the three validators
    // again from the vertex needs.
    p.validateVertex2 = __glValidateVertex2;
    p.validateVertex3 = __glValidateVertex3;
    p.validateVertex4 = __glValidateVertex4;
    p.error = __GL_NOP(void (*)(__glRenderContext *, GLenum));
    p.clipPolygon = __glClipPolygon;
    p.drawPixels = __glDoDrawPixels;
    p.readPixels = __glDoReadPixels;
    p.copyPixels = __glDoCopyPixels;
    p.pickMatrixProcs = __glGenericPickMatrixProcs;
    p.afterPrimitive = __GL_NOP(__glProc);
    p.beforeMakeCurrent = __GL_NOP(__glProc);

    // 3. Pickers.
    __glInitPickProcs(gc);

    // 4, 5. Attribute stack and hints.
    __glInitAttributeState(gc);
    __glInitHintState(gc);

    // 6. Vertex, lighting, fog, texture and transform state.
    __glInitVertexState(gc);
    __glInitLightState(gc);
    __glInitFogState(gc);
    __glInitTextureState(gc);
    __glInitTransformState(gc);

    // 7, 8. Points and lines.
    __glInitPointState(gc);
    __glInitLineState(gc);

    // 9. Board wide lines.
    gc->state.enables.boardWideLines =
        (__glTestExternalHint("LEO_WIDE_LINES") || __glTestExternalHint("LEO")) ? GL_TRUE : GL_FALSE;

    // 10 - 15.
    __glInitPolygonState(gc);
    __glInitPixelState(gc);
    __glInitEvaluatorState(gc);
    __glInitAccumState(gc);
    __glInitStencilState(gc);
    __glInitDepthState(gc);
    __glInitRasterState(gc);

    // 16. Feedback, selection, lists and the dirty words.
    __glInitFeedback(gc);
    __glInitSelect(gc);
    __glInitListState(gc);
    __glInitDirtyState(gc);

    // 17. Identification strings.
    gc->vendor = vendorString;
    gc->renderer = rendererString;
    gc->version = versionString;
    gc->extensions = extensionsString;
}

} // extern "C"

// ZX back-end methods and software fall-back: the procedures a context on
// the board gets, the hook that ends every all-procs pick, and the
// predicates that decide whether the board can draw with the current state.
#include "glcontext.h"
#include "glcore.h"
#include "glxcontext.h"
#include "leo.h"

namespace {

// Cached hint answers: 0 not yet asked, 1 off, 2 on.
GLint depthAnswer = 0, blendAnswer = 0, geometryAnswer = 0, vectorAnswer = 0;

bool hintOn(GLint bit, GLint *answer)
{
    if (*answer == 0) {
        const __glLeoBoard *b = __glLeoCurrentBoard();
        const GLint hints = b ? b->hints : 0;
        *answer = (hints & bit) || (hints & LEO_HINT_LEO) ? 2 : 1;
    }
    return *answer == 2;
}

// Lights the board cannot evaluate exactly (spot exponents it has no
// value for) keep primitives on the software vertex pipeline too.
bool slowGeometryWith(__glRenderContext *gc, bool answer)
{
    const GLenum db = gc->state.raster.drawBuffer;
    return !(answer && (db == GL_FRONT || db == GL_BACK) && gc->state.enables.clipPlanes == 0 &&
             (!gc->state.enables.cullFace || gc->state.polygon.cull != GL_FRONT_AND_BACK) && !__glLeoSlowRender(gc) &&
             !__glLeoLightsOffBoard(gc));
}

} // namespace

extern "C" {

GLubyte __glnAccelOffFlag = 0;

void __glLeoResetHintAnswers(void)
{
    depthAnswer = blendAnswer = geometryAnswer = vectorAnswer = 0;
}

GLboolean __glLeoTestHint(__glLeoBoard *b, GLint bit, GLint *answer)
{
    if (*answer == 0) {
        *answer = b && ((b->hints & bit) || (b->hints & LEO_HINT_LEO)) ? 2 : 1;
    }
    return *answer == 2 ? GL_TRUE : GL_FALSE;
}

GLboolean __glLeoFastDepth(__glRenderContext *gc)
{
    const GLenum f = gc->state.depth.testFunc;
    if (f == GL_LEQUAL) {
        return GL_TRUE;
    }
    return f == GL_LESS && hintOn(LEO_HINT_DEPTH, &depthAnswer) ? GL_TRUE : GL_FALSE;
}

GLboolean __glLeoDepthDisabled(__glRenderContext *gc)
{
    return gc->state.enables.depthTest && gc->state.depth.testFunc != GL_ALWAYS ? GL_FALSE : GL_TRUE;
}

GLboolean __glLeoSlowRender(__glRenderContext *gc)
{
    const __glEnableState &e = gc->state.enables;
    const bool rgb = gc->modes.rgbMode;
    // The board draws colour; without a colour buffer the software path
    // keeps to depth and stencil.
    if (__glnAccelOffFlag || gc->renderMode != GL_RENDER || e.fog || e.stencilTest || gc->texturingActive ||
        gc->state.raster.drawBuffer == GL_NONE) {
        return GL_TRUE;
    }
    if (rgb && (gc->modes.alphaBits > 0 || e.alphaTest)) {
        return GL_TRUE;
    }
    if (!rgb && e.dither) {
        return GL_TRUE;
    }
    if (rgb && e.blend) {
        const bool smoothOff = gc->state.light.shadeModel == GL_SMOOTH && !hintOn(LEO_HINT_BLEND, &blendAnswer);
        if (smoothOff || gc->state.raster.blendSrc != GL_SRC_ALPHA ||
            gc->state.raster.blendDst != GL_ONE_MINUS_SRC_ALPHA) {
            return GL_TRUE;
        }
    }
    const __glLeoWinInfo *w = __glLeoCurrentWin();
    if (w && w->kind == 2 && __glX->config && __glX->config->bufferSize == 8) {
        return GL_TRUE;
    }
    return GL_FALSE;
}

GLboolean __glLeoSlowGeometry(__glRenderContext *gc)
{
    return slowGeometryWith(gc, hintOn(LEO_HINT_GEOMETRY, &geometryAnswer)) ? GL_TRUE : GL_FALSE;
}

GLboolean __glLeoSlowVector(__glRenderContext *gc)
{
    return slowGeometryWith(gc, hintOn(LEO_HINT_VECTOR, &vectorAnswer)) ? GL_TRUE : GL_FALSE;
}

void __glLeoValidateMethods(__glRenderContext *gc)
{
    gc->procs.applyScissor = __glLeoApplyScissor;
    gc->procs.applyViewport = __glLeoApplyViewport;
    gc->procs.clearBuffers = __glLeoClearBuffers;
    __glLeoApplyLogicOp(gc);
    if (__glLeoBoard *b = __glLeoCurrentBoard()) {
        b->geom_state = 2;
    }
}

void __glLeoInitMethods(__glRenderContext *gc)
{
    __glSoftResetContext(gc);
    gc->procs.pickMethods = __glLeoValidateMethods;
    gc->procs.finish = __glLeoFinish;
    gc->procs.flush = __glLeoFlush;
    gc->procs.initDrawable = __glLeoInitDrawable;
    gc->procs.makeDrawCurrent = __glLeoMakeDrawCurrent;
    gc->procs.destroyDrawable = __glLeoDestroyDrawable;
    gc->procs.pickMatrixProcs = __glLeoPickMatrixProcs;
    gc->procs.pickPointProcs = __glLeoPickPointProcs;
    gc->procs.pickTriangleProcs = __glLeoPickTriangleProcs;
    gc->procs.pickLineProcs = __glLeoPickLineProcs;
}

void __glLeoDisableAcceleration(void)
{
    __glnAccelOffFlag = 1;
    if (__gl.context && __gl.context != &__glNullContext) {
        __glPickAll(__gl.context);
    }
}

void __glLeoEnableAcceleration(void)
{
    __glnAccelOffFlag = 0;
    if (__gl.context && __gl.context != &__glNullContext) {
        __glPickAll(__gl.context);
    }
}

} // extern "C"

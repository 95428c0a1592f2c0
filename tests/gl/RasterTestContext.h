// A current RGBA context that draws into memory: a colour buffer of float
// colours with a hit count per pixel (every store is counted, also stores
// outside the window, which are recorded and never written), and the real
// 32-bit depth buffer over a memory block.  The span chain is the library's
// own, ending in the generic colour stages that store pixel by pixel.
#ifndef GLIMMORA_TESTS_GL_RASTERTESTCONTEXT_H
#define GLIMMORA_TESTS_GL_RASTERTESTCONTEXT_H

#include <GL/gl.h>

#include <cstdlib>
#include <vector>

#include "glcontext.h"

namespace raster_test {

struct Memory {
    int w = 0, h = 0;
    std::vector<__glColor> color;
    std::vector<int> hits;
    std::vector<GLuint> depth;
    int outside = 0; // stores outside the window
    int fetches = 0; // destination reads (blending)

    __glColor &at(int x, int y) { return color[size_t(y) * size_t(w) + size_t(x)]; }
    int hitsAt(int x, int y) const { return hits[size_t(y) * size_t(w) + size_t(x)]; }
    void reset()
    {
        std::fill(color.begin(), color.end(), __glColor{0, 0, 0, 0});
        std::fill(hits.begin(), hits.end(), 0);
        outside = 0;
        fetches = 0;
    }
    int covered() const
    {
        int n = 0;
        for (int h : hits) {
            n += h != 0;
        }
        return n;
    }
};

inline Memory memory;

inline void store(__glColorBuffer *cfb, const __glFragment *frag)
{
    __glRenderContext *gc = cfb->header.context;
    int x = frag->x - gc->xOffset, y = frag->y - gc->yOffset;
    if (x < 0 || y < 0 || x >= memory.w || y >= memory.h) {
        memory.outside++;
        return;
    }
    __glColor c = frag->color;
    if (gc->state.enables.blend && gc->procs.blend) {
        gc->procs.blend(gc, cfb, frag, &c);
    }
    memory.at(x, y) = c;
    memory.hits[size_t(y) * size_t(memory.w) + size_t(x)]++;
}

inline void fetch(__glColorBuffer *cfb, GLint fx, GLint fy, __glColor *out)
{
    __glRenderContext *gc = cfb->header.context;
    int x = fx - gc->xOffset, y = fy - gc->yOffset;
    memory.fetches++;
    if (x < 0 || y < 0 || x >= memory.w || y >= memory.h) {
        *out = __glColor{0, 0, 0, 0};
        return;
    }
    *out = memory.at(x, y);
}

inline void pick(__glRenderContext *, __glColorBuffer *cfb)
{
    cfb->span = __glShadeRGBSpan;
    cfb->stippledSpan = __glStippleShadeRGBSpan;
}

inline void clear(__glColorBuffer *cfb)
{
    const __glColor c = cfb->header.context->front.clearColor;
    std::fill(memory.color.begin(), memory.color.end(), c);
}

inline void freeContext(__glRenderContext *gc)
{
    __glFreeListState(gc);
    __glFreePixelState(gc);
    __glFreeAlphaTest(gc);
    __glFreeDirtyState(gc);
    __glFreeEvaluatorState(gc);
    __glFreeTextureState(gc);
    std::free(gc);
}

// Makes a freshly reset RGBA context drawing into a w x h memory window
// current, with glViewport(0, 0, w, h) and glOrtho(0, w, 0, h, -1, 1);
// frees the previous one.  Without a depth buffer the visual has none.
inline __glRenderContext *makeCurrentContext(int w = 64, int h = 64, bool depthBuffer = true)
{
    if (__gl.context != &__glNullContext) {
        freeContext(__gl.context);
        __gl.context = &__glNullContext;
    }
    memory.w = w;
    memory.h = h;
    memory.color.assign(size_t(w) * size_t(h), __glColor{0, 0, 0, 0});
    memory.hits.assign(size_t(w) * size_t(h), 0);
    memory.depth.assign(size_t(w) * size_t(h), 0);
    memory.outside = 0;
    memory.fetches = 0;

    auto *gc = static_cast<__glRenderContext *>(std::calloc(1, sizeof(__glRenderContext)));
    gc->dispatch = &__glImmedTable;
    gc->modes.rgbMode = GL_TRUE;
    gc->modes.haveDepthBuffer = depthBuffer;
    __glColorBuffer &f = gc->front;
    f.header.context = gc;
    f.header.kind = __GL_RGBA_BUFFER;
    f.redScale = f.greenScale = f.blueScale = f.alphaScale = 255.0f;
    f.oneOverRedScale = f.oneOverGreenScale = f.oneOverBlueScale = f.oneOverAlphaScale = 1.0f / 255.0f;
    f.iRedScale = f.iGreenScale = f.iBlueScale = f.iAlphaScale = 255;
    f.indexMask = 0xff;
    f.pick = pick;
    f.store = store;
    f.fetch = fetch;
    f.readColor = fetch;
    f.clear = clear;
    gc->frontBuffer = &gc->front;
    gc->backBuffer = &gc->back;
    __glInitDepth32(gc, &gc->depthBuffer);
    if (depthBuffer) {
        __glDepthBuffer &d = gc->depthBuffer;
        d.header.base = memory.depth.data();
        d.header.width = w;
        d.header.height = h;
        d.header.outerWidth = w;
    }
    __glCreateDirtyState(gc);
    __glSoftResetContext(gc);
    gc->drawableWidth = w;
    gc->drawableHeight = h;
    __gl.context = gc;
    gc->procs.pickAllProcs(gc);
    glViewport(0, 0, w, h);
    glDepthRange(0.0, 1.0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, w, 0, h, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gc->procs.pickAllProcs(gc);
    return gc;
}

inline void releaseCurrentContext()
{
    if (__gl.context != &__glNullContext) {
        __glRenderContext *old = __gl.context;
        __gl.context = &__glNullContext;
        freeContext(old);
    }
}

// State commands written elsewhere: set the state and re-pick.
inline void setShadeModel(GLenum mode)
{
    __gl.context->state.light.shadeModel = mode;
    __gl.context->procs.pickAllProcs(__gl.context);
}

inline void setCull(GLenum face, GLenum frontFace = GL_CCW)
{
    __gl.context->state.polygon.cull = face;
    __gl.context->state.polygon.frontFaceDirection = frontFace;
    __gl.context->procs.pickAllProcs(__gl.context);
}

} // namespace raster_test

#endif

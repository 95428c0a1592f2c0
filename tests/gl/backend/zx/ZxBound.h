// A real X window on screen 0 of the tests' server, grabbed through the
// direct-access stand-in and bound as the current drawable of a context
// record set up as the GLX layer sets one up, on the test process's board.
#ifndef ZX_BOUND_H
#define ZX_BOUND_H

#include <X11/Xlib.h>

#include <cstdlib>

#include "ZxModel.h"
#include "glbuffers.h"
#include "glxcontext.h"

namespace zxtest {

// A window at (x, y) of screen 0 (X coordinates) bound as the current
// drawable of a context of the given kind.
struct Bound {
    Display *dpy = nullptr;
    Window win = 0;
    __glXRenderContext *xgc = nullptr;
    __glDDXVisualConfig config{};
    __glDrawableRecord *dr = nullptr;
    __glSoftMemory mem{};

    Bound(int x, int y, int w, int h, bool colorIndex, bool dbl, int level = 0, bool depth = false)
    {
        dpy = XOpenDisplay(nullptr);
        if (!dpy) {
            return;
        }
        XSetWindowAttributes a;
        a.override_redirect = True;
        win = XCreateWindow(dpy, RootWindow(dpy, 0), x, y, unsigned(w), unsigned(h), 0, CopyFromParent, InputOutput,
                            CopyFromParent, CWOverrideRedirect, &a);
        XMapWindow(dpy, win);
        XSync(dpy, False);
        config.level = level;
        config.bufferSize = colorIndex ? 8 : 24;
        xgc = static_cast<__glXRenderContext *>(std::calloc(1, sizeof(__glXRenderContext)));
        xgc->config = &config;
        __glRenderContext &gc = xgc->gc;
        gc.modes.colorIndexMode = colorIndex;
        gc.modes.rgbMode = !colorIndex;
        gc.modes.doubleBufferMode = dbl;
        gc.modes.haveDepthBuffer = depth;
        gc.front.header.elementSize = 4;
        gc.front.header.context = &gc;
        gc.front.sourceMask = 0xFFFFFF;
        gc.drawBuffer = &gc.front;
        gc.clipBox = __glClipBox{0, 0, w, h};
        __glViewport &vp = gc.state.viewport;
        vp.xScale = GLfloat(w) / 2;
        vp.xCenter = GLfloat(w) / 2;
        vp.yScale = GLfloat(h) / 2;
        vp.yCenter = GLfloat(h) / 2;
        vp.zScale = GLfloat(16777215.0 / 2);
        vp.zNear = 0.0;
        dr = static_cast<__glDrawableRecord *>(std::calloc(1, sizeof(__glDrawableRecord)));
        dr->display = dpy;
        dr->drawable = win;
        dr->frameStore = &model().fs;
        dr->dgaHandle = __glXGrabDGAWindow(dpy, win);
        xgc->drawableRecord = dr;
        xgc->frameStore = &model().fs;
        xgc->direct = GL_TRUE;
        __glX = xgc;
    }
    ~Bound()
    {
        if (dr) {
            __glLeoDestroyDrawable(&xgc->gc, dr);
            __glXDisableDGA(dr);
            std::free(dr->clipRects);
            std::free(dr);
        }
        __glX = &__glXNullContext;
        std::free(xgc);
        if (dpy) {
            XDestroyWindow(dpy, win);
            XCloseDisplay(dpy);
        }
    }
    __glLeoWinInfo *info() const { return static_cast<__glLeoWinInfo *>(dr->backEndPrivate); }
    void bind()
    {
        __glLeoInitDrawable(&xgc->gc, dr);
        __glLeoUpdateBuffer(dr, &mem, &xgc->gc.front);
        __glLeoMakeDrawCurrent(&xgc->gc, nullptr, dr);
    }
};

// A reset RGB context (the core's whole state) bound to a 64 x 32 window
// at (10, 10), drawing into the front buffer, with an empty vertex cache.
struct ResetBound : Bound {
    ResetBound() : Bound(10, 10, 64, 32, false, false)
    {
        __glRenderContext &g = xgc->gc;
        __glCreateDirtyState(&g);
        __glSoftResetContext(&g);
        g.front.oneOverRedScale = g.front.oneOverGreenScale = g.front.oneOverBlueScale = 1.0f / 255.0f;
        g.frontBuffer = g.drawBuffer = &g.front;
        g.state.raster.drawBuffer = GL_FRONT;
        bind();
        if (__glnCachePnts > 0) {
            __glLeoFlushVertexCache(&g);
        }
    }
    ~ResetBound()
    {
        __glRenderContext &g = xgc->gc;
        if (__glnCachePnts > 0) {
            __glLeoFlushVertexCache(&g);
        }
        __glFreeListState(&g);
        __glFreePixelState(&g);
        __glFreeAlphaTest(&g);
        __glFreeDirtyState(&g);
        __glFreeEvaluatorState(&g);
    }
};

} // namespace zxtest

#endif

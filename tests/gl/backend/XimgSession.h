// A GL context on an XImage window of the private X server, for the
// back end's tests.
#pragma once

#include <gtest/gtest.h>

#include <GL/glx.h>
#include <X11/Xutil.h>

#include "XTestWindow.h"
#include "framestore.h"
#include "glxcontext.h"

namespace xtest {

// A context of the 24-bit TrueColor visual on screen 0, current on a new
// window.  The configuration entry may be changed for the context's
// lifetime (single buffering, the alpha plane's bits; alpha < 0 leaves
// it as it is).
struct Session {
    DisplayPtr d;
    XVisualInfo vi{};
    Window win = 0;
    GLXContext ctx = nullptr;
    __glDDXVisualConfig saved{};
    __glDDXVisualConfig *config = nullptr;

    Session(int w, int h, int screen = 0, int depth = 24, int cls = TrueColor, int doubleBuffer = 1, int alpha = -1)
    {
        vi = matchVisual(d.dpy, screen, depth, cls);
        for (__glDDXVisualConfig &c : __glDDXVisualConfigs) {
            if (c.frameStoreType == __GL_FS_NONE && c.visualClass == cls && c.bufferSize == depth) {
                config = &c;
            }
        }
        if (config) {
            saved = *config;
            config->doubleBuffer = doubleBuffer;
            if (alpha >= 0) {
                config->alphaSize = alpha;
            }
        }
        win = makeWindow(d.dpy, vi, w, h, true);
        ctx = glXCreateContext(d.dpy, &vi, nullptr, False);
        EXPECT_NE(ctx, nullptr);
        EXPECT_TRUE(glXMakeCurrent(d.dpy, win, ctx));
    }
    ~Session()
    {
        glXMakeCurrent(d.dpy, 0, nullptr);
        glXDestroyContext(d.dpy, ctx);
        XDestroyWindow(d.dpy, win);
        XSync(d.dpy, False);
        __glDDXValidateDrawables();
        if (config) {
            *config = saved;
        }
    }
    __glRenderContext *gc() const { return &ctx->gc; }
    // The whole w x h window as the viewport, one unit a pixel from its
    // lower left corner, depths -1 to 1.
    static void pixelProjection(int w, int h)
    {
        glViewport(0, 0, w, h);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, w, 0, h, -1, 1);
    }
};

} // namespace xtest

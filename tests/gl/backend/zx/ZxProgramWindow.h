// The window and direct context of the ZX test programs: a window of the
// visual glXChooseVisual gives for the attributes on a screen, mapped and
// made current, and its orderly end.
#ifndef ZX_PROGRAM_WINDOW_H
#define ZX_PROGRAM_WINDOW_H

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xutil.h>

#include <cstdio>

namespace zxprogram {

struct GlWindow {
    Display *dpy = nullptr;
    XVisualInfo *vi = nullptr;
    Window win = 0;
    GLXContext ctx = nullptr;
    XSetWindowAttributes attrs{};

    // False (with a message on standard error) when a step fails; the
    // context is made current on the window unless `makeCurrent` is false.
    bool open(Display *display, int screen, int *attributes, int x, int y, int w, int h, bool makeCurrent = true)
    {
        dpy = display;
        vi = glXChooseVisual(dpy, screen, attributes);
        if (!vi) {
            std::fprintf(stderr, "no visual\n");
            return false;
        }
        attrs.colormap = XCreateColormap(dpy, RootWindow(dpy, screen), vi->visual, AllocNone);
        attrs.override_redirect = True;
        attrs.background_pixel = 0;
        win = XCreateWindow(dpy, RootWindow(dpy, screen), x, y, unsigned(w), unsigned(h), 0, vi->depth, InputOutput,
                            vi->visual, CWColormap | CWOverrideRedirect | CWBackPixel, &attrs);
        XMapWindow(dpy, win);
        XSync(dpy, False);
        ctx = glXCreateContext(dpy, vi, nullptr, True);
        if (!ctx || (makeCurrent && !glXMakeCurrent(dpy, win, ctx))) {
            std::fprintf(stderr, "no context\n");
            return false;
        }
        return true;
    }

    // Releases the context, the window and the display; 0.
    int close()
    {
        glXMakeCurrent(dpy, None, nullptr);
        glXDestroyContext(dpy, ctx);
        XDestroyWindow(dpy, win);
        XFree(vi);
        XCloseDisplay(dpy);
        return 0;
    }
};

} // namespace zxprogram

#endif

// What the GX frame-buffer tests share: the screen file of their private
// server, and a mapped 8-bit TrueColor window with a direct context.
#ifndef GLIMMORA_TESTS_GL_GX_GXSERVER_H
#define GLIMMORA_TESTS_GL_GX_GXSERVER_H

#include <gtest/gtest.h>

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <sys/types.h>

#include <string>
#include <vector>

namespace gxtest {

// The stand-in device: the server's screen file.
const std::string &screenFile();
// The private server's process id.
pid_t serverPid();

// An override-redirect window (no border) of the screen's 8-bit TrueColor
// visual, mapped at (x, y).
inline Window makeWindow(Display *dpy, int x, int y, int w, int h, unsigned long background = 0,
                         int visualClass = TrueColor)
{
    XVisualInfo vi{};
    XMatchVisualInfo(dpy, 0, 8, visualClass, &vi);
    XSetWindowAttributes attrs{};
    attrs.colormap = XCreateColormap(dpy, RootWindow(dpy, 0), vi.visual, AllocNone);
    attrs.border_pixel = 0;
    attrs.background_pixel = background;
    attrs.override_redirect = True;
    Window win = XCreateWindow(dpy, RootWindow(dpy, 0), x, y, unsigned(w), unsigned(h), 0, 8, InputOutput, vi.visual,
                               CWColormap | CWBorderPixel | CWBackPixel | CWOverrideRedirect, &attrs);
    XMapWindow(dpy, win);
    XClearWindow(dpy, win);
    XSync(dpy, False);
    return win;
}

// The screen's pixels in a rectangle (root coordinates), row by row.
inline std::vector<unsigned char> screenPixels(Display *dpy, int x, int y, int w, int h)
{
    std::vector<unsigned char> out;
    XImage *im = XGetImage(dpy, RootWindow(dpy, 0), x, y, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
    if (!im) {
        return out;
    }
    out.reserve(size_t(w) * size_t(h));
    for (int r = 0; r < h; r++) {
        for (int c = 0; c < w; c++) {
            out.push_back(static_cast<unsigned char>(XGetPixel(im, c, r)));
        }
    }
    XDestroyImage(im);
    return out;
}

// A direct context of an 8-bit visual (TrueColor: RGBA; PseudoColor:
// colour index), current on a window and drawing into the front buffer.
struct DirectWindow {
    Display *dpy = nullptr;
    Window win = 0;
    GLXContext ctx = nullptr;
    DirectWindow(Display *d, int x, int y, int w, int h, int visualClass = TrueColor) : dpy(d)
    {
        win = makeWindow(dpy, x, y, w, h, 0, visualClass);
        XVisualInfo vi{};
        XMatchVisualInfo(dpy, 0, 8, visualClass, &vi);
        ctx = glXCreateContext(dpy, &vi, nullptr, True);
        if (ctx) {
            glXMakeCurrent(dpy, win, ctx);
            glDrawBuffer(GL_FRONT);
        }
    }
    // The window goes first, so that destroying the context releases the
    // window's record before the connection closes.
    ~DirectWindow()
    {
        XDestroyWindow(dpy, win);
        XSync(dpy, False);
        glXMakeCurrent(dpy, 0, nullptr);
        if (ctx) {
            glXDestroyContext(dpy, ctx);
        }
    }
    DirectWindow(const DirectWindow &) = delete;
    DirectWindow &operator=(const DirectWindow &) = delete;
};

} // namespace gxtest

#endif

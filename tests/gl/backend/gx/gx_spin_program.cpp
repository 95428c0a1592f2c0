// Draws into a direct context on the GX screen (DISPLAY, KRV_GX_DEVICE
// from the caller) for ever: clears and a rectangle, frame after frame,
// with no request of its own to the server between frames.  Prints
// "drawing" once the first frame is drawn.
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>

int main()
{
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "cannot open display\n");
        return 1;
    }
    XVisualInfo vi{};
    if (!XMatchVisualInfo(dpy, 0, 8, TrueColor, &vi)) {
        std::fprintf(stderr, "no 8-bit TrueColor visual\n");
        return 1;
    }
    XSetWindowAttributes attrs{};
    attrs.colormap = XCreateColormap(dpy, RootWindow(dpy, 0), vi.visual, AllocNone);
    attrs.border_pixel = 0;
    attrs.override_redirect = True;
    const Window win = XCreateWindow(dpy, RootWindow(dpy, 0), 600, 500, 300, 200, 0, 8, InputOutput, vi.visual,
                                     CWColormap | CWBorderPixel | CWOverrideRedirect, &attrs);
    XMapWindow(dpy, win);
    XSync(dpy, False);
    GLXContext ctx = glXCreateContext(dpy, &vi, nullptr, True);
    if (!ctx || !glXMakeCurrent(dpy, win, ctx)) {
        std::fprintf(stderr, "no direct context\n");
        return 1;
    }
    glDrawBuffer(GL_FRONT);
    for (long frame = 0;; frame++) {
        glClearColor(0, 0, float(frame & 1), 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glRecti(-1, -1, 0, 0);
        if (frame == 0) {
            std::printf("drawing\n");
            std::fflush(stdout);
        }
    }
}

// Clears an 8-bit window through the library's own GLX and prints the 4x4
// corner of what the window shows, in GL rows from the bottom: the red
// channel of the TrueColor visual ("rgb", clear colour red 0.5) or the
// colour index of the PseudoColor visual ("ci", clear index 2.5).  The
// environment (KRV_OGL_HINT, KRV_OGL_DEBUG) is the caller's.
#include <GL/glx.h>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    const bool ci = argc > 1 && std::strcmp(argv[1], "ci") == 0;
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "cannot open display\n");
        return 1;
    }
    const int screen = 1;
    XVisualInfo vi;
    if (!XMatchVisualInfo(dpy, screen, 8, ci ? PseudoColor : TrueColor, &vi)) {
        std::fprintf(stderr, "no 8-bit visual\n");
        return 1;
    }
    XSetWindowAttributes attrs{};
    attrs.colormap = XCreateColormap(dpy, RootWindow(dpy, screen), vi.visual, AllocNone);
    attrs.border_pixel = 0;
    attrs.background_pixel = 0;
    attrs.override_redirect = True;
    const int w = 40, h = 20;
    Window win = XCreateWindow(dpy, RootWindow(dpy, screen), 100, 100, w, h, 0, 8, InputOutput, vi.visual,
                               CWColormap | CWBorderPixel | CWBackPixel | CWOverrideRedirect, &attrs);
    XMapWindow(dpy, win);
    XSync(dpy, False);
    GLXContext ctx = glXCreateContext(dpy, &vi, nullptr, False);
    if (!ctx || !glXMakeCurrent(dpy, win, ctx)) {
        std::fprintf(stderr, "no context\n");
        return 1;
    }
    glDrawBuffer(GL_FRONT);
    if (ci) {
        glClearIndex(2.5f);
    } else {
        glClearColor(0.5f, 0.0f, 0.0f, 0.0f);
    }
    glClear(GL_COLOR_BUFFER_BIT);
    glFlush();
    XSync(dpy, False);
    XImage *im = XGetImage(dpy, win, 0, 0, w, h, AllPlanes, ZPixmap);
    if (!im) {
        std::fprintf(stderr, "no image\n");
        return 1;
    }
    unsigned long mask = ci ? 0xFFul : vi.red_mask;
    int shift = 0;
    while (mask && !((mask >> shift) & 1ul)) {
        shift++;
    }
    std::printf("pattern:");
    for (int gy = 0; gy < 4; gy++) {
        for (int x = 0; x < 4; x++) {
            unsigned long p = XGetPixel(im, x, h - 1 - gy);
            std::printf(" %lu", (p & mask) >> shift);
        }
        std::printf(gy < 3 ? " /" : "\n");
    }
    bool uniform = true;
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            unsigned long p = XGetPixel(im, x, h - 1 - y);
            if (p != XGetPixel(im, x & 3, h - 1 - (y & 3))) {
                uniform = false;
            }
        }
    }
    std::printf("repeats: %s\n", uniform ? "yes" : "no");
    XDestroyImage(im);
    glXMakeCurrent(dpy, 0, nullptr);
    glXDestroyContext(dpy, ctx);
    XDestroyWindow(dpy, win);
    XCloseDisplay(dpy);
    return 0;
}

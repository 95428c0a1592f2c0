// Draws on screen 0 through the library's own GLX with a direct context:
// clears a double-buffered 200x100 window (colour and depth, then colour
// only), draws a flat red triangle over its lower-left half, reads pixels
// back, swaps and reads what the window shows.  Prints what it read; the environment (GLIMMORA_ZX_BOARD,
// GLIMMORA_ZX_TRACE, KRV_OGL_HINT) is the caller's.
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>

// "ci": a double-buffered colour-index window on screen 1, cleared to index
// 3 and swapped twice.
static int colourIndex(Display *dpy)
{
    // With no GLX_RGBA in the list, glXChooseVisual looks for colour-index visuals only.
    int attributes[] = {GLX_DOUBLEBUFFER, None};
    XVisualInfo *vi = glXChooseVisual(dpy, 1, attributes);
    if (!vi) {
        std::fprintf(stderr, "no visual\n");
        return 1;
    }
    // A window whose visual differs from its parent's cannot inherit the parent's colormap, so one
    // is created for the chosen visual. Override-redirect keeps a window manager from moving or
    // delaying the window.
    XSetWindowAttributes attrs{};
    attrs.colormap = XCreateColormap(dpy, RootWindow(dpy, 1), vi->visual, AllocNone);
    attrs.override_redirect = True;
    const Window win = XCreateWindow(dpy, RootWindow(dpy, 1), 10, 10, 40, 20, 0, vi->depth, InputOutput,
                                     vi->visual, CWColormap | CWOverrideRedirect, &attrs);
    XMapWindow(dpy, win);
    XSync(dpy, False);
    GLXContext ctx = glXCreateContext(dpy, vi, nullptr, True);
    if (!ctx || !glXMakeCurrent(dpy, win, ctx)) {
        std::fprintf(stderr, "no context\n");
        return 1;
    }
    std::printf("direct %d\n", glXIsDirect(dpy, ctx) ? 1 : 0);
    glClearIndex(3);
    glClear(GL_COLOR_BUFFER_BIT);
    glXSwapBuffers(dpy, win);
    glFinish();
    XImage *image = XGetImage(dpy, win, 5, 5, 1, 1, AllPlanes, ZPixmap);
    // In a colour-index window the pixel value is the index itself, so the clear should read back
    // as 3; 999 means XGetImage returned no image.
    std::printf("shown %lu\n", image ? XGetPixel(image, 0, 0) : 999ul);
    if (image) {
        XDestroyImage(image);
    }
    glXSwapBuffers(dpy, win);
    glXMakeCurrent(dpy, None, nullptr);
    glXDestroyContext(dpy, ctx);
    XDestroyWindow(dpy, win);
    XFree(vi);
    XCloseDisplay(dpy);
    return 0;
}

int main(int argc, char **argv)
{
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "cannot open display\n");
        return 1;
    }
    if (argc > 1 && std::strcmp(argv[1], "ci") == 0) {
        return colourIndex(dpy);
    }
    // A depth size of 1 asks for at least one bit and prefers the deepest buffer on offer.
    int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_DEPTH_SIZE, 1, None};
    XVisualInfo *vi = glXChooseVisual(dpy, 0, attributes);
    if (!vi) {
        std::fprintf(stderr, "no visual\n");
        return 1;
    }
    XSetWindowAttributes attrs{};
    attrs.colormap = XCreateColormap(dpy, RootWindow(dpy, 0), vi->visual, AllocNone);
    attrs.override_redirect = True;
    const Window win = XCreateWindow(dpy, RootWindow(dpy, 0), 100, 50, 200, 100, 0, vi->depth, InputOutput,
                                     vi->visual, CWColormap | CWOverrideRedirect, &attrs);
    XMapWindow(dpy, win);
    XSync(dpy, False);
    GLXContext ctx = glXCreateContext(dpy, vi, nullptr, True);
    if (!ctx || !glXMakeCurrent(dpy, win, ctx)) {
        std::fprintf(stderr, "no context\n");
        return 1;
    }
    // The True passed to glXCreateContext only requests direct rendering and GLX may fall back to
    // indirect, so the outcome is printed.
    std::printf("direct %d\n", glXIsDirect(dpy, ctx) ? 1 : 0);
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    std::printf("MARK colour-only\n");
    // Flushed so that the marker leaves the stdio buffer before the next GL call is issued, even
    // when stdout is a pipe or a file.
    std::fflush(stdout);
    glClear(GL_COLOR_BUFFER_BIT);
    std::printf("MARK triangle\n");
    std::fflush(stdout);
    glColor3f(1, 0, 0);
    // No matrix is set, so these are clip coordinates: 0.9 lands at x = 1.9 / 2 * 200 = 190 and y
    // = 1.9 / 2 * 100 = 95.
    glBegin(GL_TRIANGLES);
    glVertex2f(-1, -1);
    glVertex2f(0.9f, -1);
    glVertex2f(-1, 0.9f);
    glEnd();
    glFinish();
    unsigned char px[4][4] = {};
    // In GL window coordinates, from the bottom left, the triangle covers x/190 + y/95 < 1. The
    // first two points lie inside (60,30 gives about 0.63), the last two outside (150,80 gives
    // about 1.63) and keep the clear colour.
    const int at[4][2] = {{2, 2}, {60, 30}, {195, 95}, {150, 80}};
    for (int i = 0; i < 4; i++) {
        // Reads the back buffer, the default for a double-buffered context, so it has to come
        // before the swap, which leaves that buffer undefined.
        glReadPixels(at[i][0], at[i][1], 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px[i]);
        std::printf("pixel %d %d: %d %d %d\n", at[i][0], at[i][1], px[i][0], px[i][1], px[i][2]);
    }
    std::printf("MARK swap\n");
    std::fflush(stdout);
    glXSwapBuffers(dpy, win);
    glFinish();
    // What the window shows (X rows from the top).
    for (int i = 0; i < 4; i++) {
        // The window is 100 rows high, so GL row 30 is X row 69.
        XImage *image = XGetImage(dpy, win, at[i][0], 99 - at[i][1], 1, 1, AllPlanes, ZPixmap);
        // A failed read prints eight f digits, which no 24-bit pixel can produce.
        std::printf("shown %d %d: %06lx\n", at[i][0], at[i][1], image ? XGetPixel(image, 0, 0) : 0xFFFFFFFFul);
        if (image) {
            XDestroyImage(image);
        }
    }
    // The context is released first because GLX puts off destroying one that is still current.
    glXMakeCurrent(dpy, None, nullptr);
    glXDestroyContext(dpy, ctx);
    XDestroyWindow(dpy, win);
    XFree(vi);
    XCloseDisplay(dpy);
    return 0;
}

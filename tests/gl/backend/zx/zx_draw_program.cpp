// Draws on screen 0 through the library's own GLX with a direct context:
// clears a double-buffered 200x100 window (colour and depth, then colour
// only), draws a flat red triangle over its lower-left half, reads pixels
// back, swaps and reads what the window shows.  Prints what it read; the environment (GLIMMORA_ZX_BOARD,
// GLIMMORA_ZX_TRACE, KRV_OGL_HINT) is the caller's.
#include <cstdio>
#include <cstring>

#include "ZxProgramWindow.h"

// "ci": a double-buffered colour-index window on screen 1, cleared to index
// 3 and swapped twice.
static int colourIndex(Display *dpy)
{
    int attributes[] = {GLX_DOUBLEBUFFER, None};
    zxprogram::GlWindow w;
    if (!w.open(dpy, 1, attributes, 10, 10, 40, 20)) {
        return 1;
    }
    std::printf("direct %d\n", glXIsDirect(dpy, w.ctx) ? 1 : 0);
    glClearIndex(3);
    glClear(GL_COLOR_BUFFER_BIT);
    glXSwapBuffers(dpy, w.win);
    glFinish();
    XImage *image = XGetImage(dpy, w.win, 5, 5, 1, 1, AllPlanes, ZPixmap);
    std::printf("shown %lu\n", image ? XGetPixel(image, 0, 0) : 999ul);
    if (image) {
        XDestroyImage(image);
    }
    glXSwapBuffers(dpy, w.win);
    return w.close();
}

// "overlay": a double-buffered colour-index window on screen 1 cleared to
// index 3 and swapped; an overlay context on a window over it clears the
// overlay (transparent: the window below shows through), draws a point of
// index 9 at (10, 10) and reads it back.  Prints what the overlay window
// shows at the point and beside it.
static int overlay(Display *dpy)
{
    int attributes[] = {GLX_DOUBLEBUFFER, None};
    zxprogram::GlWindow w;
    if (!w.open(dpy, 1, attributes, 20, 30, 40, 24)) {
        return 1;
    }
    const Window win = w.win;
    XVisualInfo *vi = w.vi;
    XSetWindowAttributes &attrs = w.attrs;
    glClearIndex(3);
    glClear(GL_COLOR_BUFFER_BIT);
    glXSwapBuffers(dpy, win);
    glFinish();
    // The overlay window covers the main window and has no background of
    // its own: where the overlay is transparent the main window shows.
    const Window top = XCreateWindow(dpy, win, 0, 0, 40, 24, 0, vi->depth, InputOutput, vi->visual, CWColormap, &attrs);
    XMapWindow(dpy, top);
    XSync(dpy, False);
    GLXContext over = glXCreateOverlayKRV(dpy, vi, nullptr, True);
    if (!over || !glXMakeCurrent(dpy, top, over)) {
        std::fprintf(stderr, "no overlay context\n");
        return 1;
    }
    std::printf("overlay %d\n", glXIsOverlayKRV() ? 1 : 0);
    glClearIndex(7);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    auto shown = [&](int x, int y) {
        XImage *image = XGetImage(dpy, top, x, 23 - y, 1, 1, AllPlanes, ZPixmap);
        const unsigned long v = image ? XGetPixel(image, 0, 0) : 999ul;
        if (image) {
            XDestroyImage(image);
        }
        return v;
    };
    std::printf("cleared %lu %lu\n", shown(10, 10), shown(30, 5));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 40, 0, 24, -1, 1);
    glIndexi(9);
    glBegin(GL_POINTS);
    glVertex2f(10.5f, 10.5f);
    glEnd();
    glFinish();
    GLubyte index = 0;
    glReadPixels(10, 10, 1, 1, GL_COLOR_INDEX, GL_UNSIGNED_BYTE, &index);
    std::printf("point %lu %lu read %d\n", shown(10, 10), shown(30, 5), index);
    glXMakeCurrent(dpy, None, nullptr);
    glXDestroyContext(dpy, over);
    return w.close();
}

// "depth": after a depth clear to 0.5 every depth value of the window
// reads 0.5; a near quad over the left half passes GL_LESS, a far one over
// the whole window fails.
static void depthPlanes()
{
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearDepth(0.5);
    glClear(GL_DEPTH_BUFFER_BIT);
    static float depth[100][200];
    glReadPixels(0, 0, 200, 100, GL_DEPTH_COMPONENT, GL_FLOAT, depth);
    int half = 0;
    for (auto &row : depth) {
        for (float d : row) {
            half += d == 0.5f ? 1 : 0;
        }
    }
    std::printf("cleared depth 0.5: %d of 20000\n", half);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glColor3f(0, 1, 0);
    glRectf(-1, -1, 0, 1); // z 0: depth 0.5, fails against 0.5
    glBegin(GL_QUADS);
    glVertex3f(-1, -1, -0.5f); // depth 0.25
    glVertex3f(0, -1, -0.5f);
    glVertex3f(0, 1, -0.5f);
    glVertex3f(-1, 1, -0.5f);
    glColor3f(1, 0, 0);
    glVertex3f(-1, -1, 0.5f); // depth 0.75: fails everywhere
    glVertex3f(1, -1, 0.5f);
    glVertex3f(1, 1, 0.5f);
    glVertex3f(-1, 1, 0.5f);
    glEnd();
    glFinish();
    const int at[2][2] = {{50, 50}, {150, 50}};
    for (const auto &p : at) {
        unsigned char px[4] = {};
        float d = -1;
        glReadPixels(p[0], p[1], 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        glReadPixels(p[0], p[1], 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &d);
        std::printf("pixel %d %d: %d %d %d depth %.4f\n", p[0], p[1], px[0], px[1], px[2], double(d));
    }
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
    if (argc > 1 && std::strcmp(argv[1], "overlay") == 0) {
        return overlay(dpy);
    }
    int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_DEPTH_SIZE, 1, None};
    zxprogram::GlWindow w;
    if (!w.open(dpy, 0, attributes, 100, 50, 200, 100)) {
        return 1;
    }
    const Window win = w.win;
    std::printf("direct %d\n", glXIsDirect(dpy, w.ctx) ? 1 : 0);
    if (argc > 1 && std::strcmp(argv[1], "depth") == 0) {
        depthPlanes();
        return w.close();
    }
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    std::printf("MARK colour-only\n");
    std::fflush(stdout);
    glClear(GL_COLOR_BUFFER_BIT);
    std::printf("MARK triangle\n");
    std::fflush(stdout);
    glColor3f(1, 0, 0);
    glBegin(GL_TRIANGLES);
    glVertex2f(-1, -1);
    glVertex2f(0.9f, -1);
    glVertex2f(-1, 0.9f);
    glEnd();
    glFinish();
    unsigned char px[4][4] = {};
    const int at[4][2] = {{2, 2}, {60, 30}, {195, 95}, {150, 80}};
    for (int i = 0; i < 4; i++) {
        glReadPixels(at[i][0], at[i][1], 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px[i]);
        std::printf("pixel %d %d: %d %d %d\n", at[i][0], at[i][1], px[i][0], px[i][1], px[i][2]);
    }
    std::printf("MARK swap\n");
    std::fflush(stdout);
    glXSwapBuffers(dpy, win);
    glFinish();
    // What the window shows (X rows from the top).
    for (int i = 0; i < 4; i++) {
        XImage *image = XGetImage(dpy, win, at[i][0], 99 - at[i][1], 1, 1, AllPlanes, ZPixmap);
        std::printf("shown %d %d: %06lx\n", at[i][0], at[i][1], image ? XGetPixel(image, 0, 0) : 0xFFFFFFFFul);
        if (image) {
            XDestroyImage(image);
        }
    }
    return w.close();
}

// Ends its connections with XCloseDisplay while GLX windows, contexts and
// GLX pixmaps made through them still exist, as many GL programs do, and
// between two such connections draws through a fresh one (whose windows can
// get the ids of the closed one's).  Prints "3 rounds" and exits 0 when each
// connection's window showed its clear; the caller also expects nothing on
// standard error.  Direct contexts are asked for; with the argument
// "direct" the window's context must be one (on the stand-in frame buffers,
// whose windows are then grabbed for direct access).
#include <GL/glx.h>

#include <cstdio>
#include <cstring>

namespace {

int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_DEPTH_SIZE, 1, None};

// One connection's life: a mapped window drawn by a direct context, a GLX
// pixmap drawn by another, a third context never made current; the first
// context is current again when the connection closes.  Returns false when
// something could not be made.
bool round(int n, bool direct)
{
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::printf("round %d: no display\n", n);
        return false;
    }
    const int screen = DefaultScreen(dpy);
    XVisualInfo *vi = glXChooseVisual(dpy, screen, attributes);
    if (!vi) {
        std::printf("round %d: no visual\n", n);
        return false;
    }
    XSetWindowAttributes wa{};
    wa.colormap = XCreateColormap(dpy, RootWindow(dpy, screen), vi->visual, AllocNone);
    wa.border_pixel = 0;
    wa.background_pixel = 0;
    wa.override_redirect = True;
    const int w = 40, h = 30;
    Window win = XCreateWindow(dpy, RootWindow(dpy, screen), 20 + 50 * n, 20, w, h, 0, vi->depth, InputOutput,
                               vi->visual, CWColormap | CWBorderPixel | CWBackPixel | CWOverrideRedirect, &wa);
    XMapWindow(dpy, win);
    XSync(dpy, False);
    Pixmap pm = XCreatePixmap(dpy, RootWindow(dpy, screen), 16, 8, unsigned(vi->depth));
    GLXPixmap gp = glXCreateGLXPixmap(dpy, vi, pm);
    GLXContext onWindow = glXCreateContext(dpy, vi, nullptr, True);
    GLXContext onPixmap = glXCreateContext(dpy, vi, nullptr, False);
    GLXContext idle = glXCreateContext(dpy, vi, onWindow, True);
    if (!gp || !onWindow || !onPixmap || !idle) {
        std::printf("round %d: no GLX resources\n", n);
        return false;
    }
    if (direct && !glXIsDirect(dpy, onWindow)) {
        std::printf("round %d: the window's context is not direct\n", n);
        return false;
    }
    if (!glXMakeCurrent(dpy, gp, onPixmap)) {
        std::printf("round %d: pixmap not current\n", n);
        return false;
    }
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFinish();
    if (!glXMakeCurrent(dpy, win, onWindow)) {
        std::printf("round %d: window not current\n", n);
        return false;
    }
    glViewport(0, 0, w, h);
    glDrawBuffer(GL_FRONT);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFinish();
    XImage *im = XGetImage(dpy, win, w / 2, h / 2, 1, 1, AllPlanes, ZPixmap);
    unsigned long pixel = im ? XGetPixel(im, 0, 0) : ~0ul;
    if (im) {
        XDestroyImage(im);
    }
    if (pixel != vi->red_mask) {
        std::printf("round %d: the window shows 0x%lx, not red\n", n, pixel);
        return false;
    }
    XFree(vi);
    XCloseDisplay(dpy);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    const bool direct = argc > 1 && std::strcmp(argv[1], "direct") == 0;
    const int rounds = 3;
    for (int n = 0; n < rounds; n++) {
        if (!round(n, direct)) {
            return 1;
        }
    }
    std::printf("%d rounds\n", rounds);
    return 0;
}

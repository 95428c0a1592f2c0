// A mapped window on the private X server with a current RGBA GL context
// (with depth), for the render tests of the toolkit.
#ifndef GLIMMORA_TESTS_SUPPORT_GLTESTWINDOW_H
#define GLIMMORA_TESTS_SUPPORT_GLTESTWINDOW_H

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

class GLTestWindow {
 public:
  GLTestWindow(int w, int h, const std::vector<int> &extraAttributes = {}) : width(w), height(h) {
    dpy = display();
    if (dpy == nullptr) return;
    std::vector<int> attrs = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_DEPTH_SIZE, 1};
    attrs.insert(attrs.end(), extraAttributes.begin(), extraAttributes.end());
    attrs.push_back(None);
    XVisualInfo *vi = glXChooseVisual(dpy, 0, attrs.data());
    if (vi == nullptr) return;
    XSetWindowAttributes wa{};
    wa.colormap = XCreateColormap(dpy, RootWindow(dpy, vi->screen), vi->visual, AllocNone);
    wa.override_redirect = True;
    win = XCreateWindow(dpy, RootWindow(dpy, vi->screen), 200, 200, unsigned(w), unsigned(h), 0, vi->depth, InputOutput,
                        vi->visual, CWColormap | CWOverrideRedirect, &wa);
    XMapWindow(dpy, win);
    XSync(dpy, False);
    ctx = glXCreateContext(dpy, vi, nullptr, False);
    XFree(vi);
    made = ctx != nullptr && glXMakeCurrent(dpy, win, ctx);
  }
  ~GLTestWindow() {
    if (ctx != nullptr) {
      glXMakeCurrent(dpy, 0, nullptr);
      glXDestroyContext(dpy, ctx);
    }
    if (win != 0) {
      XDestroyWindow(dpy, win);
      XSync(dpy, False);
    }
  }
  GLTestWindow(const GLTestWindow &) = delete;
  GLTestWindow &operator=(const GLTestWindow &) = delete;

  bool ok() const { return made; }
  // One connection for the whole program: the GL library keeps the
  // display of the windows it drew into.
  static Display *display() {
    static Display *shared = XOpenDisplay(nullptr);
    return shared;
  }
  // The window's RGBA pixels as X shows them (after a swap of a double
  // buffer), bottom row first; alpha 255.
  std::vector<unsigned char> readPixels() const {
    glXSwapBuffers(dpy, win);
    glFinish();
    XSync(dpy, False);
    std::vector<unsigned char> px(size_t(width) * size_t(height) * 4);
    XImage *image = XGetImage(dpy, win, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (image == nullptr) return px;
    for (int y = 0; y < height; y++) {
      for (int x = 0; x < width; x++) {
        unsigned long p = XGetPixel(image, x, height - 1 - y);
        unsigned char *out = &px[(size_t(y) * size_t(width) + size_t(x)) * 4];
        out[0] = (p >> 16) & 255;
        out[1] = (p >> 8) & 255;
        out[2] = p & 255;
        out[3] = 255;
      }
    }
    XDestroyImage(image);
    return px;
  }

  int width, height;
  Display *dpy = nullptr;
  Window win = 0;
  GLXContext ctx = nullptr;
  bool made = false;
};

#endif

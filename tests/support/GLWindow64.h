// A 64 x 64 window on the private X server with a current GLX context
// (24-bit TrueColor, depth buffer), glOrtho(0, 64, 0, 64, -1, 1), cleared
// to black; its pixels are read back with XGetImage.
#ifndef GLIMMORA_TESTS_SUPPORT_GLWINDOW64_H
#define GLIMMORA_TESTS_SUPPORT_GLWINDOW64_H

#include <GL/glx.h>
#include <X11/Xutil.h>

#include "glxconfig.h"
#include "glxcontext.h"

#include <utility>
#include <vector>

namespace xtest {

struct Window64 {
  Display *dpy = XOpenDisplay(nullptr);
  Window win = 0;
  GLXContext ctx = nullptr;
  Bool made = False;

  // The configurations of the screen's 24-bit TrueColor visual, changed
  // to single buffering for a single-buffered window and restored after.
  std::vector<std::pair<__glDDXVisualConfig *, __glDDXVisualConfig>> changed;

  enum Buffering { kDouble, kSingle };
  explicit Window64(Buffering buffering = kDouble) {
    if (buffering == kSingle) {
      for (__glDDXVisualConfig &c : __glDDXVisualConfigs) {
        if (c.frameStoreType == __GL_FS_NONE && c.visualClass == TrueColor && c.bufferSize == 24) {
          changed.emplace_back(&c, c);
          c.doubleBuffer = 0;
        }
      }
    }
    int attrs[] = {GLX_RGBA, GLX_DEPTH_SIZE, 1, None};
    int dbl[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_DEPTH_SIZE, 1, None};
    // glXChooseVisual matches the double-buffer flag exactly: only the
    // single-buffered window asks without it.
    XVisualInfo *vi = dpy ? glXChooseVisual(dpy, 0, buffering == kSingle ? attrs : dbl) : nullptr;
    if (!vi) {
      return;
    }
    XSetWindowAttributes wa{};
    wa.colormap = XCreateColormap(dpy, RootWindow(dpy, vi->screen), vi->visual, AllocNone);
    wa.override_redirect = True;
    win = XCreateWindow(dpy, RootWindow(dpy, vi->screen), 300, 300, 64, 64, 0, vi->depth, InputOutput, vi->visual,
                        CWColormap | CWOverrideRedirect, &wa);
    XMapWindow(dpy, win);
    XSync(dpy, False);
    ctx = glXCreateContext(dpy, vi, nullptr, False);
    made = glXMakeCurrent(dpy, win, ctx);
    XFree(vi);
    glViewport(0, 0, 64, 64);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 64, 0, 64, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  ~Window64() {
    if (image) {
      XDestroyImage(image);
    }
    if (ctx) {
      glXMakeCurrent(dpy, 0, nullptr);
      glXDestroyContext(dpy, ctx);
    }
    if (win) {
      XDestroyWindow(dpy, win);
      XSync(dpy, False);
      __glDDXValidateDrawables();  // forget the destroyed window's record
    }
    if (dpy) {
      XCloseDisplay(dpy);
    }
    for (auto &[config, saved] : changed) {
      *config = saved;
    }
  }
  // Shows what was drawn (swapping a double-buffered window) and keeps
  // the window's pixels.
  XImage *image = nullptr;
  void show() {
    glXSwapBuffers(dpy, win);
    glFinish();
    if (image) {
      XDestroyImage(image);
    }
    XSync(dpy, False);
    image = XGetImage(dpy, win, 0, 0, 64, 64, AllPlanes, ZPixmap);
  }
  // Reads the window as it is now, without swapping or flushing.
  void grab() {
    if (image) {
      XDestroyImage(image);
    }
    XSync(dpy, False);
    image = XGetImage(dpy, win, 0, 0, 64, 64, AllPlanes, ZPixmap);
  }
  // Pixel (x, y) in GL window coordinates (y upwards) as 0xRRGGBB.
  unsigned long pixel(int x, int y) const { return image ? XGetPixel(image, x, 63 - y) & 0xFFFFFFul : 0; }
};

// Draws the rectangle x0 .. x1, y0 .. y1 at z as one quad, counterclockwise.
inline void rect(GLfloat x0, GLfloat y0, GLfloat x1, GLfloat y1, GLfloat z = 0.0f) {
  glBegin(GL_QUADS);
  glVertex3f(x0, y0, z);
  glVertex3f(x1, y0, z);
  glVertex3f(x1, y1, z);
  glVertex3f(x0, y1, z);
  glEnd();
}

}  // namespace xtest

#endif

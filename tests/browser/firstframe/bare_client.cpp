// The start-up benchmark's baseline: the least an X program does to show a
// frame. It opens the display, maps a window of the viewer's size, waits
// for it to be exposed and puts one image of that size into it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main() {
  Display *dpy = XOpenDisplay(nullptr);
  if (dpy == nullptr) {
    fputs("cannot open display\n", stderr);
    return 1;
  }
  const int width = 870, height = 548;
  const int screen = DefaultScreen(dpy);
  Window w = XCreateSimpleWindow(dpy, RootWindow(dpy, screen), 0, 0, width, height, 0, BlackPixel(dpy, screen),
                                 BlackPixel(dpy, screen));
  XSelectInput(dpy, w, ExposureMask);
  XMapWindow(dpy, w);
  XEvent event;
  do XNextEvent(dpy, &event);
  while (event.type != Expose);
  XImage *image = XCreateImage(dpy, DefaultVisual(dpy, screen), DefaultDepth(dpy, screen), ZPixmap, 0, nullptr, width,
                               height, 32, 0);
  if (image == nullptr) return 1;
  image->data = static_cast<char *>(malloc(static_cast<size_t>(image->bytes_per_line) * height));
  if (image->data == nullptr) return 1;
  memset(image->data, 0x40, static_cast<size_t>(image->bytes_per_line) * height);
  XPutImage(dpy, w, DefaultGC(dpy, screen), image, 0, 0, 0, 0, width, height);
  XSync(dpy, False);
  XDestroyImage(image);
  XCloseDisplay(dpy);
  return 0;
}

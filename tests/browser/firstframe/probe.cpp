// Loaded into a program by the start-up benchmark (LD_PRELOAD): at the
// first image put into a drawable of at least 200x200 pixels (a viewer's
// frame; toolbar pictures and logo frames are smaller) it writes the
// process's CPU time and minor page faults so far, as
//   "<user microseconds> <system microseconds> <minor faults>\n"
// to the descriptor named in GLIMMORA_FIRST_FRAME_FD, and ends the process.
// The put itself is not made: the frame is ready when it is handed over.
// With GLIMMORA_FIRST_FRAME_STILL_CPU set (to anything), the CPU-time
// clocks stand still for the program: an instruction count taken under a
// simulator (callgrind runs it tens of times slower) then sees the same
// renders as a run at full speed, which a render's CPU-time budget would
// otherwise end early. With GLIMMORA_FIRST_FRAME_NOT_BLANK set, frames of
// one colour only (the empty view shown while a large world is still being
// read) do not count: the process ends at the first picture of the world.
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <dlfcn.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Whether every pixel of the image has the colour of its first.
bool isBlank(const XImage *image) {
  if (image->data == nullptr || image->bits_per_pixel != 32) return false;
  uint32_t first;
  memcpy(&first, image->data, 4);
  for (int y = 0; y < image->height; y++) {
    const char *row = image->data + static_cast<size_t>(y) * static_cast<size_t>(image->bytes_per_line);
    for (int x = 0; x < image->width; x++) {
      uint32_t pixel;
      memcpy(&pixel, row + 4 * x, 4);
      if (pixel != first) return false;
    }
  }
  return true;
}

bool isFrame(const XImage *image) {
  static const bool notBlank = getenv("GLIMMORA_FIRST_FRAME_NOT_BLANK") != nullptr;
  return image != nullptr && image->width >= 200 && image->height >= 200 && !(notBlank && isBlank(image));
}

[[noreturn]] void reportAndEnd() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  char line[96];
  const int n =
      snprintf(line, sizeof line, "%lld %lld %ld\n",
               static_cast<long long>(usage.ru_utime.tv_sec) * 1000000 + usage.ru_utime.tv_usec,
               static_cast<long long>(usage.ru_stime.tv_sec) * 1000000 + usage.ru_stime.tv_usec, usage.ru_minflt);
  const char *fd = getenv("GLIMMORA_FIRST_FRAME_FD");
  if (fd != nullptr && n > 0) {
    ssize_t ignored = write(atoi(fd), line, static_cast<size_t>(n));
    (void)ignored;
  }
  _exit(0);
}

}  // namespace

extern "C" {

int XPutImage(Display *dpy, Drawable d, GC gc, XImage *image, int srcX, int srcY, int dstX, int dstY,
              unsigned int width, unsigned int height) {
  using Put = int (*)(Display *, Drawable, GC, XImage *, int, int, int, int, unsigned int, unsigned int);
  static Put next = reinterpret_cast<Put>(dlsym(RTLD_NEXT, "XPutImage"));
  if (isFrame(image)) reportAndEnd();
  return next(dpy, d, gc, image, srcX, srcY, dstX, dstY, width, height);
}

Bool XShmPutImage(Display *dpy, Drawable d, GC gc, XImage *image, int srcX, int srcY, int dstX, int dstY,
                  unsigned int width, unsigned int height, Bool sendEvent) {
  using Put = Bool (*)(Display *, Drawable, GC, XImage *, int, int, int, int, unsigned int, unsigned int, Bool);
  static Put next = reinterpret_cast<Put>(dlsym(RTLD_NEXT, "XShmPutImage"));
  if (isFrame(image)) reportAndEnd();
  return next(dpy, d, gc, image, srcX, srcY, dstX, dstY, width, height, sendEvent);
}

int clock_gettime(clockid_t id, struct timespec *ts) {
  using Get = int (*)(clockid_t, struct timespec *);
  static Get next = reinterpret_cast<Get>(dlsym(RTLD_NEXT, "clock_gettime"));
  static const bool still = getenv("GLIMMORA_FIRST_FRAME_STILL_CPU") != nullptr;
  if (still && (id == CLOCK_THREAD_CPUTIME_ID || id == CLOCK_PROCESS_CPUTIME_ID)) {
    ts->tv_sec = 1;
    ts->tv_nsec = 0;
    return 0;
  }
  return next(id, ts);
}

}  // extern "C"

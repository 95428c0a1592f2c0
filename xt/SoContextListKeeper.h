#ifndef GLIMMORA_SOCONTEXTLISTKEEPER_H
#define GLIMMORA_SOCONTEXTLISTKEEPER_H

#include <X11/Xlib.h>

#include "SbPList.h"

// The GLX contexts of each display, in the order they were made. The first
// live context of a display shares its display lists with every context
// made after it on that display.
class SoContextListKeeper {
 public:
  SoContextListKeeper() {}
  ~SoContextListKeeper();
  SoContextListKeeper(const SoContextListKeeper &) = delete;
  SoContextListKeeper &operator=(const SoContextListKeeper &) = delete;

  // The display's list of contexts (GLXContext pointers), made empty for a
  // display seen for the first time.
  SbPList *find(Display *display);

  // The process's keeper.
  static SoContextListKeeper &instance();

 private:
  struct Record {
    Display *display;
    SbPList *contexts;
  };
  SbPList records;
};

#endif

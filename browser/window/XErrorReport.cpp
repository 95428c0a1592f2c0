/*
 * Prints each X protocol error as one line on standard error and returns, so the process goes on;
 * XSetErrorHandler installs the handler process-wide.
 */
#include "XErrorReport.h"

#include <cstdio>

int reportXError(Display *dpy, XErrorEvent *error) {
  char text[256] = "";
  XGetErrorText(dpy, error->error_code, text, sizeof text);
  fprintf(stderr, "X protocol error ignored: %s (request %u.%u, resource 0x%lx, serial %lu)\n", text,
          static_cast<unsigned>(error->request_code), static_cast<unsigned>(error->minor_code), error->resourceid,
          error->serial);
  return 0;
}

void reportXErrorsFromNowOn() { XSetErrorHandler(reportXError); }

#ifndef GLIMMORA_XERRORREPORT_H
#define GLIMMORA_XERRORREPORT_H

// The program's handler of X protocol errors that no call trapped itself:
// the error is printed on standard error and the program goes on (Xlib's
// own handler would end the process on the first one, e.g. a request the
// server found too long). A lost connection still ends the program through
// Xlib's I/O error handler.
#include <X11/Xlib.h>

int reportXError(Display *dpy, XErrorEvent *error);

// Makes reportXError the handler of the process.
void reportXErrorsFromNowOn();

#endif

#ifndef GLIMMORA_SINGLEINSTANCE_H
#define GLIMMORA_SINGLEINSTANCE_H

#include <X11/Intrinsic.h>

#include "SbString.h"

// One browser per host and display serves the requests of later
// "glimmora -remote ..." invocations. The first instance owns the selection
// "<host>_VRML_VIEWER" through a hidden window; a requester puts its file
// name and URL into a property of that window (once no other request is
// there), names a private FIFO in a ClientMessage and waits there (at most
// waitMs) for the owner's 4-byte answer: taken (the requester exits 0), or
// refused with the reason (it says why and exits 1). The owner takes the
// property off the window with each request, and clears one that stays
// there without its message. A requester whose X connection is lost, or
// that a signal ends, leaves no FIFO behind.
//
// The main window supplies the load: setLoadCallback with a function that
// loads (file or NULL, URL or NULL), as VrmlViewer::loadURLData does.
class SingleInstance {
 public:
  typedef void LoadCB(void *data, const char *file, const char *url);

  // The single-instance check at start-up, with the application shell, the
  // command line's file and URL and its "-remote" flag, and the shell's
  // visual arguments (for the hidden window). Exits with status 0 when a
  // running instance took the request; otherwise this process becomes the
  // owner and returns.
  static void runOnceProc(Widget shell, const SbString &file, const SbString &url, int remote,
                          ArgList parentArgs = nullptr, Cardinal numParentArgs = 0);
  static void setLoadCallback(LoadCB *cb, void *data);

  // The owner's handler of the hidden window's non-maskable events.
  static void handleRemoteRequest(Widget w, XtPointer clientData, XEvent *event, Boolean *cont);
  // Answers the requester waiting on namedPipe: its request was taken.
  static void sendNotificationOnNamedPipe();
  // Answers it with answer: -373 (taken), -374 (too long), -375 (no file
  // and no URL), -376 (not two strings of text).
  static void answerNamedPipe(int answer);
  // WM_DELETE_WINDOW of the main shell: gives up the selection, exits 0.
  static void windowCloseCB(Widget w, XtPointer clientData, XtPointer callData);

  // The atom "<host>_VRML_VIEWER" of display.
  static Atom viewerAtom(Display *display);

  // The FIFO of the request being answered (NULL before the first).
  static char *namedPipe;
  // How long a requester waits for the owner (10 s): for its answer once
  // the request is handed over, and, while it waits for the property,
  // for the owner to take the request before it. Tests set it for the
  // programs they start with GLIMMORA_TEST_REMOTE_WAIT_MS (milliseconds).
  static int waitMs;
  // How long the owner leaves a request's property without its message
  // before it clears it (1 s).
  static int staleRequestMs;

 private:
  static Widget hiddenWindow;
  static LoadCB *loadCB;
  static void *loadData;
};

#endif

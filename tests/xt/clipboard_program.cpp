// The other client of the clipboard tests, on the same X server.
//
//   xt_clipboard_program paste
//       A viewer of a cube pastes a view from CLIPBOARD and prints its
//       camera: "position x y z", "orientation qx qy qz qw", "near n",
//       "far f", "focal d", "heightAngle a"; exit status 1 when nothing
//       arrived within 5 seconds.
//   xt_clipboard_program targets
//       Asks CLIPBOARD for TARGETS and STRING with plain Xlib and prints
//       "targets NAME..." and "string FIRST-LINE"; status 1 on no answer.
//   xt_clipboard_program serve TEXT [badtargets]
//       Owns CLIPBOARD, offering TEXT as STRING (and TARGETS, answered with
//       a list of INTEGERs instead of atoms with "badtargets"); prints
//       "ready" and serves until it loses the selection or 60 seconds pass.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "SoCube.h"
#include "SoPerspectiveCamera.h"
#include "SoSeparator.h"
#include "SoXt.h"
#include "SoXtFullViewer.h"

namespace {

class PasteViewer : public SoXtFullViewer {
 public:
  explicit PasteViewer(Widget parent) : SoXtFullViewer(parent, "pasteViewer", TRUE, WITH_NOTHING) {}
  bool pasted = false;
  void changeCameraValues(SoCamera *cam) override {
    SoXtFullViewer::changeCameraValues(cam);
    pasted = true;
  }
};

bool waitFor(const std::function<bool()> &cond, int ms) {
  XtAppContext ctx = SoXt::getAppContext();
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return false;
    // X events through the library's dispatch; timers and the rest alone
    // (XtAppNextEvent would wait for an X event after them).
    while (XtInputMask pending = XtAppPending(ctx)) {
      if (pending & XtIMXEvent) {
        XEvent ev;
        XtAppNextEvent(ctx, &ev);
        SoXt::dispatchEvent(&ev);
      } else {
        XtAppProcessEvent(ctx, pending);
      }
    }
    // Nothing to do now: sleep until the server sends something, or at
    // most until a timer may be due (Xt's timers have no descriptor).
    XFlush(SoXt::getDisplay());
    struct pollfd fd = {ConnectionNumber(SoXt::getDisplay()), POLLIN, 0};
    poll(&fd, 1, 5);
  }
  return true;
}

int paste() {
  Widget top = SoXt::init("pasteprobe", "PasteProbe");
  if (top == nullptr) return 2;
  PasteViewer *v = new PasteViewer(top);
  SoSeparator *root = new SoSeparator;
  root->addChild(new SoCube);
  v->setSceneGraph(root);
  // The pasted planes are printed as they came, not as a redraw refits them.
  v->setAutoClipping(FALSE);
  v->show();
  XtRealizeWidget(top);
  if (!waitFor([&] { return v->isVisible() == TRUE; }, 30000)) {
    fprintf(stderr, "never visible\n");
    return 1;
  }
  v->pasteView(CurrentTime);
  if (!waitFor([&] { return v->pasted; }, 30000)) {
    fprintf(stderr, "nothing pasted\n");
    return 1;
  }
  auto *cam = static_cast<SoPerspectiveCamera *>(v->getCamera());
  SbVec3f p = cam->position.getValue();
  const float *q = cam->orientation.getValue().getValue();
  printf("position %.6f %.6f %.6f\n", p[0], p[1], p[2]);
  printf("orientation %.6f %.6f %.6f %.6f\n", q[0], q[1], q[2], q[3]);
  printf("near %.6f\nfar %.6f\nfocal %.6f\nheightAngle %.6f\n", cam->nearDistance.getValue(),
         cam->farDistance.getValue(), cam->focalDistance.getValue(), cam->heightAngle.getValue());
  return 0;
}

// The selection converted to target into the window's property, or empty.
bool convert(Display *dpy, Window w, Atom selection, Atom target, Atom &type, int &format, std::string &bytes,
             unsigned long &items) {
  Atom prop = XInternAtom(dpy, "PROBE_PROP", False);
  XConvertSelection(dpy, selection, target, prop, w, CurrentTime);
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  XEvent ev;
  for (;;) {
    if (XCheckTypedWindowEvent(dpy, w, SelectionNotify, &ev)) break;
    if (std::chrono::steady_clock::now() > end) return false;
    // Sleeps until the server sends something (looking at the deadline
    // now and then).
    XFlush(dpy);
    struct pollfd fd = {ConnectionNumber(dpy), POLLIN, 0};
    poll(&fd, 1, 100);
  }
  if (ev.xselection.property == None) return false;
  unsigned long after = 0;
  unsigned char *data = nullptr;
  if (XGetWindowProperty(dpy, w, prop, 0, 1 << 20, True, AnyPropertyType, &type, &format, &items, &after, &data) !=
      Success)
    return false;
  size_t unit = format == 32 ? sizeof(long) : static_cast<size_t>(format / 8);
  bytes.assign(reinterpret_cast<char *>(data), items * unit);
  XFree(data);
  return true;
}

int targets() {
  Display *dpy = XOpenDisplay(nullptr);
  if (dpy == nullptr) return 2;
  Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
  Atom clipboard = XInternAtom(dpy, "CLIPBOARD", False);
  Atom type;
  int format = 0;
  std::string bytes;
  unsigned long items = 0;
  if (!convert(dpy, w, clipboard, XInternAtom(dpy, "TARGETS", False), type, format, bytes, items) || format != 32)
    return 1;
  printf("targets");
  const long *atoms = reinterpret_cast<const long *>(bytes.data());
  for (unsigned long i = 0; i < items; i++) {
    char *name = XGetAtomName(dpy, static_cast<Atom>(atoms[i]));
    printf(" %s", name != nullptr ? name : "?");
    if (name != nullptr) XFree(name);
  }
  printf("\n");
  if (!convert(dpy, w, clipboard, XA_STRING, type, format, bytes, items) || type != XA_STRING) return 1;
  printf("string %s\n", bytes.substr(0, bytes.find('\n')).c_str());
  XCloseDisplay(dpy);
  return 0;
}

int serve(const char *text, bool badTargets) {
  Display *dpy = XOpenDisplay(nullptr);
  if (dpy == nullptr) return 2;
  Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
  Atom clipboard = XInternAtom(dpy, "CLIPBOARD", False);
  Atom targetsAtom = XInternAtom(dpy, "TARGETS", False);
  XSetSelectionOwner(dpy, clipboard, w, CurrentTime);
  if (XGetSelectionOwner(dpy, clipboard) != w) return 1;
  printf("ready\n");
  fflush(stdout);
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < end) {
    XEvent ev;
    if (!XPending(dpy)) {
      // Sleeps until the server sends something (looking at the deadline
      // now and then).
      struct pollfd fd = {ConnectionNumber(dpy), POLLIN, 0};
      poll(&fd, 1, 100);
      continue;
    }
    XNextEvent(dpy, &ev);
    if (ev.type == SelectionClear) break;
    if (ev.type != SelectionRequest) continue;
    XSelectionRequestEvent &req = ev.xselectionrequest;
    XSelectionEvent reply;
    memset(&reply, 0, sizeof reply);
    reply.type = SelectionNotify;
    reply.requestor = req.requestor;
    reply.selection = req.selection;
    reply.target = req.target;
    reply.time = req.time;
    reply.property = req.property;
    if (req.target == targetsAtom) {
      long list[2] = {static_cast<long>(XA_STRING), static_cast<long>(targetsAtom)};
      XChangeProperty(dpy, req.requestor, req.property, badTargets ? XA_INTEGER : XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char *>(list), 2);
    } else if (req.target == XA_STRING) {
      XChangeProperty(dpy, req.requestor, req.property, XA_STRING, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char *>(text), static_cast<int>(strlen(text)));
    } else {
      reply.property = None;
    }
    XSendEvent(dpy, req.requestor, False, 0, reinterpret_cast<XEvent *>(&reply));
    XFlush(dpy);
  }
  XCloseDisplay(dpy);
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc >= 2 && strcmp(argv[1], "paste") == 0) return paste();
  if (argc >= 2 && strcmp(argv[1], "targets") == 0) return targets();
  if (argc >= 3 && strcmp(argv[1], "serve") == 0)
    return serve(argv[2], argc >= 4 && strcmp(argv[3], "badtargets") == 0);
  fprintf(stderr, "usage: %s paste | targets | serve TEXT [badtargets]\n", argv[0]);
  return 2;
}

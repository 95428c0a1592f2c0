#include "SingleInstance.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <Xm/Protocols.h>
#include <Xm/Xm.h>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "SoXt.h"

char *SingleInstance::namedPipe = nullptr;
int SingleInstance::waitMs = 10000;
Widget SingleInstance::hiddenWindow = nullptr;
SingleInstance::LoadCB *SingleInstance::loadCB = nullptr;
void *SingleInstance::loadData = nullptr;

namespace {

const int kReply = -373;
const size_t kPathBytes = 20;  // the ClientMessage's data, NUL included

int trappedError = 0;
int trapHandler(Display *, XErrorEvent *e) {
  trappedError = e->error_code;
  return 0;
}

long nowMs() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

// The FIFO of one request: a private directory under /tmp holding it.
struct RequestPipe {
  std::string dir, path;
  bool make() {
    char tmpl[] = "/tmp/gmXXXXXX";
    if (mkdtemp(tmpl) == nullptr) return false;  // mode 0700
    dir = tmpl;
    path = dir + "/p";
    if (path.size() >= kPathBytes || mkfifo(path.c_str(), 0600) != 0) {
      path.clear();
      return false;
    }
    return true;
  }
  ~RequestPipe() {
    if (!path.empty()) unlink(path.c_str());
    if (!dir.empty()) rmdir(dir.c_str());
  }
};

// Waits until the owner has written its answer into the FIFO.
bool awaitAnswer(int fd, int waitMs) {
  if (fd < 0) return false;
  const long deadline = nowMs() + waitMs;
  char reply[4];
  size_t got = 0;
  bool ok = false;
  for (;;) {
    long left = deadline - nowMs();
    if (left <= 0) break;
    struct pollfd p = {fd, POLLIN, 0};
    int r = poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    ssize_t n = read(fd, reply + got, sizeof reply - got);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n > 0) {
      got += static_cast<size_t>(n);
      if (got == sizeof reply) {
        ok = true;
        break;
      }
      continue;
    }
    // End of file: a writer came and went without a full answer; wait for
    // another until the time is up.
    struct timespec nap = {0, 10000000};
    nanosleep(&nap, nullptr);
  }
  close(fd);
  return ok;
}

// The property's strings (NULs separate them; one trailing NUL ends the
// list), or false when there is no property of type STRING and format 8.
bool takeRequestStrings(Display *display, Window window, Atom atom, std::vector<std::string> &out) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char *data = nullptr;
  // Read and deleted in one step: a later request never sees this one.
  if (XGetWindowProperty(display, window, atom, 0, 16384, True, AnyPropertyType, &type, &format, &count, &after,
                         &data) != Success)
    return false;
  bool ok = type == XA_STRING && format == 8 && after == 0 && data != nullptr;
  if (ok) {
    if (count > 0 && data[count - 1] == '\0') --count;
    std::string text(reinterpret_cast<char *>(data), count);
    size_t start = 0;
    for (;;) {
      size_t nul = text.find('\0', start);
      out.push_back(text.substr(start, nul == std::string::npos ? std::string::npos : nul - start));
      if (nul == std::string::npos) break;
      start = nul + 1;
    }
  }
  if (data != nullptr) XFree(data);
  return ok;
}

}  // namespace

Atom SingleInstance::viewerAtom(Display *display) {
  char host[100];
  if (gethostname(host, sizeof host) != 0) host[0] = '\0';
  host[sizeof host - 1] = '\0';
  std::string name = std::string(host) + "_VRML_VIEWER";
  return XInternAtom(display, name.c_str(), False);
}

void SingleInstance::setLoadCallback(LoadCB *cb, void *data) {
  loadCB = cb;
  loadData = data;
}

void SingleInstance::runOnceProc(Widget shell, const SbString &file, const SbString &url, int remote,
                                 ArgList parentArgs, Cardinal numParentArgs) {
  Display *display = XtDisplay(shell);
  const Atom atom = viewerAtom(display);
  const Window owner = XGetSelectionOwner(display, atom);

  if (owner != None && remote) {
    RequestPipe pipe;
    if (pipe.make()) {
      // The request: (file, URL); a URL alone goes as ("", URL).
      std::string text = std::string(file.getString()) + '\0' + url.getString();
      // The FIFO is open for reading before the owner hears of it: the
      // owner opens it for writing without waiting, which fails while no
      // reader has it open, so an answer given before the requester came
      // to read it would be lost.
      const int answerFd = open(pipe.path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
      XSync(display, False);
      trappedError = 0;
      XErrorHandler old = XSetErrorHandler(trapHandler);
      XChangeProperty(display, owner, atom, XA_STRING, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char *>(text.c_str()), static_cast<int>(text.size() + 1));
      XClientMessageEvent msg;
      memset(&msg, 0, sizeof msg);
      msg.type = ClientMessage;
      msg.display = display;
      msg.window = owner;
      msg.message_type = atom;
      msg.format = 8;
      memcpy(msg.data.b, pipe.path.c_str(), pipe.path.size() + 1);
      XSendEvent(display, owner, False, 0, reinterpret_cast<XEvent *>(&msg));
      XSync(display, False);
      XSetErrorHandler(old);
      bool answered = false;
      if (trappedError == 0)
        answered = awaitAnswer(answerFd, waitMs);
      else if (answerFd >= 0)
        close(answerFd);
      if (answered) {
        // the pipe's destructor does not run past exit
        unlink(pipe.path.c_str());
        rmdir(pipe.dir.c_str());
        exit(0);
      }
    }
    fprintf(stderr, "glimmora: the running browser did not answer; starting a new one\n");
    return;  // runs on as an ordinary browser
  }

  // This process serves later requests.
  std::vector<Arg> args(parentArgs, parentArgs + numParentArgs);
  Arg more[5];
  XtSetArg(more[0], XtNmappedWhenManaged, False);
  XtSetArg(more[1], XtNx, 0);
  XtSetArg(more[2], XtNy, 0);
  XtSetArg(more[3], XtNwidth, 1);
  XtSetArg(more[4], XtNheight, 1);
  args.insert(args.end(), more, more + 5);
  hiddenWindow = XtCreatePopupShell("", topLevelShellWidgetClass, shell, args.data(),
                                    static_cast<Cardinal>(args.size()));
  XtRealizeWidget(hiddenWindow);
  XSetSelectionOwner(display, atom, XtWindow(hiddenWindow), CurrentTime);
  XtAddEventHandler(hiddenWindow, 0, True, handleRemoteRequest, nullptr);

  XtVaSetValues(shell, XmNdeleteResponse, XmDO_NOTHING, nullptr);
  Atom protocols = XmInternAtom(display, const_cast<char *>("WM_PROTOCOLS"), False);
  Atom deleteWindow = XmInternAtom(display, const_cast<char *>("WM_DELETE_WINDOW"), False);
  XmAddProtocolCallback(shell, protocols, deleteWindow, windowCloseCB, nullptr);
}

void SingleInstance::handleRemoteRequest(Widget w, XtPointer, XEvent *event, Boolean *) {
  if (event->type != ClientMessage) return;
  Display *display = XtDisplay(w);
  const XClientMessageEvent &msg = event->xclient;
  if (msg.message_type != viewerAtom(display) || msg.format != 8) return;
  // The FIFO's path: NUL-terminated inside the data, absolute.
  const char *data = msg.data.b;
  if (memchr(data, '\0', kPathBytes) == nullptr || data[0] != '/') return;
  free(namedPipe);
  namedPipe = strdup(data);

  std::vector<std::string> strings;
  if (takeRequestStrings(display, XtWindow(w), msg.message_type, strings) && strings.size() <= 2) {
    const std::string first = strings[0];
    const std::string second = strings.size() > 1 ? strings[1] : std::string();
    if (!first.empty() || !second.empty()) {
      SoXt::show(SoXt::getTopLevelWidget());
      if (loadCB != nullptr)
        loadCB(loadData, first.empty() ? nullptr : first.c_str(), second.empty() ? nullptr : second.c_str());
    }
  }
  sendNotificationOnNamedPipe();
}

void SingleInstance::sendNotificationOnNamedPipe() {
  if (namedPipe == nullptr) return;
  // Only a FIFO of this user, never through a link.
  struct stat before;
  if (lstat(namedPipe, &before) != 0 || !S_ISFIFO(before.st_mode) || before.st_uid != geteuid()) return;
  int fd = open(namedPipe, O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  struct stat after;
  if (fstat(fd, &after) == 0 && after.st_dev == before.st_dev && after.st_ino == before.st_ino) {
    const int reply = kReply;
    ssize_t n = write(fd, &reply, sizeof reply);
    (void)n;
  }
  close(fd);
}

void SingleInstance::windowCloseCB(Widget w, XtPointer, XtPointer) {
  Display *display = XtDisplay(w);
  const Atom atom = viewerAtom(display);
  // Released only while this process still holds it.
  if (hiddenWindow != nullptr && XGetSelectionOwner(display, atom) == XtWindow(hiddenWindow))
    XSetSelectionOwner(display, atom, None, CurrentTime);
  XFlush(display);
  exit(0);
}

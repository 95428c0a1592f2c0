#include "SingleInstance.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <Xm/Protocols.h>
#include <Xm/Xm.h>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "SoXt.h"
#include "TestSeam.h"

char *SingleInstance::namedPipe = nullptr;
// A test seam: GLIMMORA_TEST_REMOTE_WAIT_MS=n (a whole number of
// milliseconds, 1 to 600000) makes a requester's wait n ms, so that the
// tests of a requester left waiting take a fraction of the 10 s; anything
// else leaves it at 10 s.
int SingleInstance::waitMs = TestSeam::milliseconds("GLIMMORA_TEST_REMOTE_WAIT_MS", 10000);
Widget SingleInstance::hiddenWindow = nullptr;
SingleInstance::LoadCB *SingleInstance::loadCB = nullptr;
void *SingleInstance::loadData = nullptr;

namespace {

// The owner's answers: the request was taken, or why it was not.
const int kReply = -373;
const int kTooLong = -374;     // longer than the owner reads
const int kEmpty = -375;       // no file and no URL (or no property at all)
const int kMalformed = -376;   // not two strings of text
const size_t kPathBytes = 20;  // the ClientMessage's data, NUL included
// The most of a request the owner reads, in 32-bit units (64 KB).
const long kRequestLongs = 16384;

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

// The FIFO of the request being waited for, for the signal handler:
// fixed buffers, set before the handler is installed.
char signalFifo[64], signalDir[64];
volatile sig_atomic_t fifoArmed = 0;

// SIGTERM, SIGINT or SIGHUP while the requester waits: its FIFO and
// directory go (unlink and rmdir may be called from a handler), then the
// signal takes its usual course.
void removeFifoOnSignal(int sig) {
  if (fifoArmed) {
    unlink(signalFifo);
    rmdir(signalDir);
  }
  raise(sig);  // the handler lasts for one signal: this one ends the program
}

const int kFifoSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The X connection is lost while the requester waits: its FIFO goes, then
// Xlib's own handler ends the program as it would have.
XIOErrorHandler xlibIOErrorHandler = nullptr;
int removeFifoOnIOError(Display *display) {
  if (fifoArmed) {
    unlink(signalFifo);
    rmdir(signalDir);
    fifoArmed = 0;
  }
  return xlibIOErrorHandler != nullptr ? xlibIOErrorHandler(display) : 0;
}

// The FIFO of one request: a private directory under /tmp holding it,
// removed when the request is over, and also when a signal ends the
// requester while it waits.
struct RequestPipe {
  std::string dir, path;
  struct sigaction old[3];
  bool handled[3] = {false, false, false};
  bool make() {
    char tmpl[] = "/tmp/gmXXXXXX";
    if (mkdtemp(tmpl) == nullptr) return false;  // mode 0700
    dir = tmpl;
    path = dir + "/p";
    if (path.size() >= kPathBytes || path.size() >= sizeof signalFifo) {
      path.clear();
      return false;
    }
    memcpy(signalDir, dir.c_str(), dir.size() + 1);
    memcpy(signalFifo, path.c_str(), path.size() + 1);
    fifoArmed = 1;
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = removeFifoOnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;
    for (int i = 0; i < 3; i++) {
      // A signal the program was started to ignore stays ignored.
      if (sigaction(kFifoSignals[i], nullptr, &old[i]) != 0 || old[i].sa_handler == SIG_IGN) continue;
      handled[i] = sigaction(kFifoSignals[i], &sa, nullptr) == 0;
    }
    if (mkfifo(path.c_str(), 0600) != 0) {
      path.clear();
      return false;
    }
    return true;
  }
  void remove() {
    if (!path.empty()) unlink(path.c_str());
    if (!dir.empty()) rmdir(dir.c_str());
    path.clear();
    dir.clear();
    fifoArmed = 0;
    for (int i = 0; i < 3; i++)
      if (handled[i]) sigaction(kFifoSignals[i], &old[i], nullptr);
    handled[0] = handled[1] = handled[2] = false;
  }
  ~RequestPipe() { remove(); }
};

// Waits until the owner has written its answer into the FIFO; the answer,
// or 0 when none came in time.
int awaitAnswer(int fd, int waitMs) {
  if (fd < 0) return 0;
  const long deadline = nowMs() + waitMs;
  char reply[4];
  size_t got = 0;
  int answer = 0;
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
        memcpy(&answer, reply, sizeof answer);
        if (answer == 0) answer = kMalformed;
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
  return answer;
}

// Puts the request into the owner's property and tells the owner, once no
// other request stands in that property (one not yet taken by the owner):
// the check and the writing happen while the server serves nobody else,
// so that no two requests ever share the property. While it waits for the
// property, each request the owner takes shows it alive: the wait gives
// up only when the owner has taken none for waitMs. False when the
// request could not be handed over.
bool handOver(Display *display, Window owner, Atom atom, const std::string &text, const std::string &fifo, int waitMs) {
  XClientMessageEvent msg;
  memset(&msg, 0, sizeof msg);
  msg.type = ClientMessage;
  msg.display = display;
  msg.window = owner;
  msg.message_type = atom;
  msg.format = 8;
  memcpy(msg.data.b, fifo.c_str(), fifo.size() + 1);
  XSync(display, False);
  trappedError = 0;
  XErrorHandler old = XSetErrorHandler(trapHandler);
  // The owner's deletion of the property is seen as it happens.
  XSelectInput(display, owner, PropertyChangeMask);
  bool sent = false;
  for (;;) {
    XGrabServer(display);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    const bool free = XGetWindowProperty(display, owner, atom, 0, 0, False, AnyPropertyType, &type, &format, &count,
                                         &after, &data) == Success &&
                      type == None;
    if (data != nullptr) XFree(data);
    if (free && trappedError == 0) {
      XChangeProperty(display, owner, atom, XA_STRING, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char *>(text.c_str()), static_cast<int>(text.size() + 1));
      XSendEvent(display, owner, False, 0, reinterpret_cast<XEvent *>(&msg));
    }
    XUngrabServer(display);
    XSync(display, False);
    if (trappedError != 0) break;
    if (free) {
      sent = true;
      break;
    }
    // Another request is in the property: wait until the owner has taken
    // it (or cleared it: one left without its message).
    const long deadline = nowMs() + waitMs;
    bool deleted = false;
    while (!deleted) {
      XEvent ev;
      while (!deleted && XCheckTypedWindowEvent(display, owner, PropertyNotify, &ev))
        deleted = ev.xproperty.atom == atom && ev.xproperty.state == PropertyDelete;
      if (deleted) break;
      const long left = deadline - nowMs();
      if (left <= 0) break;
      struct pollfd p = {ConnectionNumber(display), POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left)) < 0 && errno != EINTR) break;
      XEventsQueued(display, QueuedAfterReading);
    }
    if (!deleted) break;
  }
  XSelectInput(display, owner, NoEventMask);
  XSync(display, False);
  XSetErrorHandler(old);
  return sent;
}

// Takes the request's property off window (it is gone afterwards, read or
// not): its strings (NULs separate them; one trailing NUL ends the list)
// into out, and kReply; or why it could not be read.
int takeRequestStrings(Display *display, Window window, Atom atom, std::vector<std::string> &out) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char *data = nullptr;
  if (XGetWindowProperty(display, window, atom, 0, kRequestLongs, True, AnyPropertyType, &type, &format, &count, &after,
                         &data) != Success)
    return kMalformed;
  // Deleted with the reading only when read whole: a longer one goes too.
  if (after != 0) XDeleteProperty(display, window, atom);
  int answer = kReply;
  if (type == None)
    answer = kEmpty;
  else if (after != 0)
    answer = kTooLong;
  else if (type != XA_STRING || format != 8 || data == nullptr)
    answer = kMalformed;
  if (answer == kReply) {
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
  return answer;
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
      int answer = 0;
      // The time for the answer counts from the hand-over: waiting behind
      // other requests is waiting for an owner that answers them.
      xlibIOErrorHandler = XSetIOErrorHandler(removeFifoOnIOError);
      const bool handedOver = handOver(display, owner, atom, text, pipe.path, waitMs);
      XSetIOErrorHandler(xlibIOErrorHandler);
      if (handedOver)
        answer = awaitAnswer(answerFd, waitMs);
      else if (answerFd >= 0)
        close(answerFd);
      if (answer != 0) {
        pipe.remove();  // the pipe's destructor does not run past exit
        if (answer == kReply) exit(0);
        const char *why = answer == kTooLong ? "it is too long"
                          : answer == kEmpty ? "it names no file and no URL"
                                             : "it could not be read";
        fprintf(stderr, "glimmora: the running browser refused the request: %s\n", why);
        exit(1);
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
  hiddenWindow =
      XtCreatePopupShell("", topLevelShellWidgetClass, shell, args.data(), static_cast<Cardinal>(args.size()));
  XtRealizeWidget(hiddenWindow);
  XSetSelectionOwner(display, atom, XtWindow(hiddenWindow), CurrentTime);
  XFlush(display);
  // Messages, and the arrival of each request's property.
  XtAddEventHandler(hiddenWindow, PropertyChangeMask, True, handleRemoteRequest, nullptr);

  XtVaSetValues(shell, XmNdeleteResponse, XmDO_NOTHING, nullptr);
  Atom protocols = XmInternAtom(display, const_cast<char *>("WM_PROTOCOLS"), False);
  Atom deleteWindow = XmInternAtom(display, const_cast<char *>("WM_DELETE_WINDOW"), False);
  XmAddProtocolCallback(shell, protocols, deleteWindow, windowCloseCB, nullptr);
}

namespace {
// Set when a request's property has come (and not been taken yet): the
// owner sees the property arrive before the message that goes with it, so
// that a message without a property of its own (one that asks for nothing)
// never takes another request's.
bool requestWaiting = false;
// Clears a property that stays without its message.
XtIntervalId staleTimer = 0;

void clearStaleRequestCB(XtPointer data, XtIntervalId *) {
  staleTimer = 0;
  Widget w = static_cast<Widget>(data);
  Display *display = XtDisplay(w);
  // A message that came with the property is taken first (the owner may
  // have been busy since the property came).
  XSync(display, False);
  XEvent ev;
  while (requestWaiting && XCheckTypedWindowEvent(display, XtWindow(w), ClientMessage, &ev))
    SingleInstance::handleRemoteRequest(w, nullptr, &ev, nullptr);
  if (!requestWaiting) return;
  // Left by a client that sent no message: it would stand in every later
  // request's way.
  requestWaiting = false;
  XDeleteProperty(display, XtWindow(w), SingleInstance::viewerAtom(display));
  XFlush(display);
}
}  // namespace

int SingleInstance::staleRequestMs = 1000;

void SingleInstance::handleRemoteRequest(Widget w, XtPointer, XEvent *event, Boolean *) {
  Display *display = XtDisplay(w);
  const Atom atom = viewerAtom(display);
  if (event->type == PropertyNotify) {
    if (event->xproperty.atom != atom) return;
    requestWaiting = event->xproperty.state == PropertyNewValue;
    if (!requestWaiting) {
      if (staleTimer != 0) XtRemoveTimeOut(staleTimer);
      staleTimer = 0;
    } else if (staleTimer == 0) {
      // Counted from the property's first value, not its latest: a client
      // that keeps rewriting it without a message has it cleared all the
      // same, and the requesters behind it get their turn.
      staleTimer = XtAppAddTimeOut(XtWidgetToApplicationContext(w), static_cast<unsigned long>(staleRequestMs),
                                   clearStaleRequestCB, w);
    }
    return;
  }
  if (event->type != ClientMessage) return;
  const XClientMessageEvent &msg = event->xclient;
  if (msg.message_type != atom || msg.format != 8) return;
  // The FIFO's path: NUL-terminated inside the data, absolute.
  const char *data = msg.data.b;
  if (memchr(data, '\0', kPathBytes) == nullptr || data[0] != '/') return;
  free(namedPipe);
  namedPipe = strdup(data);

  std::vector<std::string> strings;
  int answer = kEmpty;
  if (requestWaiting) {
    requestWaiting = false;
    answer = takeRequestStrings(display, XtWindow(w), atom, strings);
  }
  if (answer == kReply && strings.size() > 2) answer = kMalformed;
  const std::string first = answer == kReply ? strings[0] : std::string();
  const std::string second = answer == kReply && strings.size() > 1 ? strings[1] : std::string();
  if (answer == kReply && first.empty() && second.empty()) answer = kEmpty;
  if (answer == kReply) {
    SoXt::show(SoXt::getTopLevelWidget());
    if (loadCB != nullptr)
      loadCB(loadData, first.empty() ? nullptr : first.c_str(), second.empty() ? nullptr : second.c_str());
  }
  answerNamedPipe(answer);
}

void SingleInstance::sendNotificationOnNamedPipe() { answerNamedPipe(kReply); }

void SingleInstance::answerNamedPipe(int answer) {
  if (namedPipe == nullptr) return;
  // Only a FIFO of this user, never through a link.
  struct stat before;
  if (lstat(namedPipe, &before) != 0 || !S_ISFIFO(before.st_mode) || before.st_uid != geteuid()) return;
  int fd = open(namedPipe, O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  struct stat after;
  if (fstat(fd, &after) == 0 && after.st_dev == before.st_dev && after.st_ino == before.st_ino) {
    ssize_t n;
    do n = write(fd, &answer, sizeof answer);
    while (n < 0 && errno == EINTR);
    // Anything short (EPIPE: the requester went away since the open) is
    // the requester's loss alone: nobody is left to tell.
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

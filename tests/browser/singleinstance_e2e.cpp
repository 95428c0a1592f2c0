// One browser per host and display: "glimmora -remote" hands its request to
// the running browser; the owner checks what a requester sends; a requester
// that gets no answer starts on its own; closing the window releases the
// selection.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../xt/XtTestSupport.h"
#include "FetchTestSupport.h"
#include "GlimmoraProgram.h"
#include "TestFiles.h"
#include "XvfbServer.h"

namespace {

using namespace glimmora_program;
using glimmora_test::readFile;
using glimmora_test::TempDir;
using glimmora_test::writeFile;

const char kWorld[] = "#VRML V1.0 ascii\nSeparator { Cube { } }\n";

// Runs the program to its end (at most ms); its wait status, or -1 when it
// was still running (then it is killed).
int runToEnd(const Launch &l, int ms) {
  pid_t pid = startProgram(l);
  int status = 0;
  if (!within(ms, [&] { return waitpid(pid, &status, WNOHANG) == pid; })) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
  }
  return status;
}

// Whether process pid ignores signal sig.
bool signalIgnored(pid_t pid, int sig) {
  std::istringstream lines(readProcFile("/proc/" + std::to_string(pid) + "/status"));
  std::string line;
  while (std::getline(lines, line))
    if (line.compare(0, 7, "SigIgn:") == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (sig - 1) & 1) != 0;
  return false;
}

class SingleInstance : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(display.open()) << "no display, or another browser owns the selection";
    dpy = display.dpy;
  }
  void TearDown() override { display.close(); }
  // The program with args; the browser's preferences file goes to the
  // test's directory.
  Launch launch(const std::vector<std::string> &args, const std::string &errName) {
    Launch l;
    l.args = args;
    l.errPath = tmp.file(errName);
    l.home = tmp.path();
    return l;
  }
  TempDir tmp;
  ProgramDisplay display;
  Display *dpy = nullptr;
};

TEST_F(SingleInstance, RemoteRequestsGoToTheRunningBrowser) {
  ASSERT_TRUE(writeFile(tmp.file("w1.wrl"), kWorld));
  ASSERT_TRUE(writeFile(tmp.file("w2.wrl"), kWorld));
  const std::string errA = tmp.file("a.err");
  pid_t a = startProgram(launch({tmp.file("w1.wrl")}, "a.err"));
  // A failed assertion must not leave A (the selection's owner) running
  // into the next test.
  struct Stop {
    pid_t &pid;
    ~Stop() {
      if (pid > 0 && stillRunning(pid)) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
      }
    }
  } stopA{a};
  ASSERT_TRUE(within(60000, [&] { return titleOf(dpy) == "Glimmora: w1.wrl (Walk Viewer)"; })) << readFile(errA);
  const Window owner = XGetSelectionOwner(dpy, viewerAtom(dpy));
  ASSERT_NE(owner, static_cast<Window>(None));
  // A has drawn its world and waits for events: its answer to a request
  // is what is timed, not its start-up on a loaded machine.
  ASSERT_TRUE(glimmora_program::waitUntilIdle(a, 60 * glimmora_program::kSlower));
  // A requester that goes away between A's opening of its FIFO and A's
  // answer never ends A: A ignores SIGPIPE (the write fails instead).
  EXPECT_TRUE(signalIgnored(a, SIGPIPE));

  // A file: the requester is done within 2 s of making its request (its
  // property on A's window; starting the program itself is not counted, a
  // loaded machine can take longer for that) and A shows the file.
  XSelectInput(dpy, owner, PropertyChangeMask);
  XSync(dpy, False);
  pid_t r1 = startProgram(launch({"-remote", tmp.file("w2.wrl")}, "r1.err"));
  std::chrono::steady_clock::time_point asked{}, done{};
  int status = -1;
  const bool ended = within(20000, [&] {
    XEvent ev;
    while (XCheckTypedWindowEvent(dpy, owner, PropertyNotify, &ev))
      if (ev.xproperty.atom == viewerAtom(dpy) && ev.xproperty.state == PropertyNewValue &&
          asked == std::chrono::steady_clock::time_point{})
        asked = std::chrono::steady_clock::now();
    if (waitpid(r1, &status, WNOHANG) != r1) return false;
    done = std::chrono::steady_clock::now();
    return true;
  });
  if (!ended) {
    kill(r1, SIGKILL);
    waitpid(r1, nullptr, 0);
  }
  XSelectInput(dpy, owner, NoEventMask);
  ASSERT_TRUE(ended && WIFEXITED(status)) << status << readFile(tmp.file("r1.err"));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ASSERT_NE(asked, std::chrono::steady_clock::time_point{}) << "the requester asked through A's window";
  EXPECT_LT(done - asked, std::chrono::seconds(2));
  EXPECT_TRUE(within(10000, [&] { return titleOf(dpy) == "Glimmora: w2.wrl (Walk Viewer)"; })) << titleOf(dpy);

  // A URL alone: A fetches it.
  fetch_test::TestServer server({std::string("HTTP/1.0 200 OK\r\nContent-Type: x-world/x-vrml\r\n\r\n") + kWorld},
                                tmp.file("http.log"));
  const std::string url = "http://127.0.0.1:" + std::to_string(server.port) + "/w3.wrl";
  status = runToEnd(launch({"-remote", url}, "r2.err"), 20000);
  EXPECT_TRUE(status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << readFile(tmp.file("r2.err"));
  EXPECT_TRUE(within(10000, [&] { return server.requests() == "GET /w3.wrl HTTP/1.0\r\n\r\n"; })) << server.requests();
  EXPECT_TRUE(within(10000, [&] { return titleOf(dpy) == "Glimmora: w3.wrl (Walk Viewer)"; })) << titleOf(dpy);

  // A ClientMessage naming a regular file: the file is left alone, A runs on.
  char victim[] = "/tmp/gmvXXXXXX";
  int fd = mkstemp(victim);
  ASSERT_GE(fd, 0);
  close(fd);
  XClientMessageEvent msg = {};
  msg.type = ClientMessage;
  msg.window = owner;
  msg.message_type = viewerAtom(dpy);
  msg.format = 8;
  memcpy(msg.data.b, victim, sizeof victim);
  XSendEvent(dpy, owner, False, 0, reinterpret_cast<XEvent *>(&msg));
  XSync(dpy, False);
  // (Checked below, once A has answered a later request and so has
  // handled this one.)

  // A property of three strings loads nothing, and the request is still
  // answered on the requester's FIFO, with the reason it was refused (not
  // two strings of text); the property is gone once read.
  char fifoDir[] = "/tmp/gmtXXXXXX";
  ASSERT_NE(mkdtemp(fifoDir), nullptr);
  const std::string fifo = std::string(fifoDir) + "/p";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const std::string three = tmp.file("w1.wrl") + std::string(1, '\0') + "file:/x" + std::string(1, '\0') + "z";
  XChangeProperty(dpy, owner, viewerAtom(dpy), XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char *>(three.c_str()), static_cast<int>(three.size() + 1));
  memset(msg.data.b, 0, sizeof msg.data.b);
  memcpy(msg.data.b, fifo.c_str(), fifo.size() + 1);
  XSendEvent(dpy, owner, False, 0, reinterpret_cast<XEvent *>(&msg));
  XSync(dpy, False);
  int answer = 0;
  EXPECT_TRUE(within(5000, [&] { return read(reader, &answer, sizeof answer) == sizeof answer; }));
  EXPECT_EQ(answer, -376);
  EXPECT_EQ(readFile(victim), "");
  unlink(victim);
  EXPECT_TRUE(stillRunning(a));
  close(reader);
  unlink(fifo.c_str());
  rmdir(fifoDir);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char *data = nullptr;
  XGetWindowProperty(dpy, owner, viewerAtom(dpy), 0, 4096, False, AnyPropertyType, &type, &format, &count, &after,
                     &data);
  if (data != nullptr) XFree(data);
  EXPECT_EQ(type, static_cast<Atom>(None));
  // A load, had one been started, is over once A rests.
  EXPECT_TRUE(glimmora_program::waitUntilIdle(a, 60 * glimmora_program::kSlower));
  EXPECT_EQ(titleOf(dpy), "Glimmora: w3.wrl (Walk Viewer)");

  // Closing A through the window manager's protocol: selection released, status 0.
  std::string title;
  Window shell = findWindow(dpy, DefaultRootWindow(dpy), "Glimmora", &title);
  ASSERT_NE(shell, static_cast<Window>(None));
  xttest::sendDeleteWindow(dpy, shell);
  status = -1;
  if (!within(10000, [&] { return waitpid(a, &status, WNOHANG) == a; })) {
    kill(a, SIGKILL);
    waitpid(a, nullptr, 0);
    FAIL() << "A did not end";
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(XGetSelectionOwner(dpy, viewerAtom(dpy)), static_cast<Window>(None));
}

// This test owns the selection and never answers: the requester's property
// and FIFO are checked, and it starts on its own after waiting.
// The requester holds its FIFO open for reading before its request can
// reach the owner: the owner opens the FIFO for writing without waiting,
// which fails while nobody reads it, so an answer given before the requester
// came to read would be lost and the requester would start a browser of its
// own. The order of the requester's own calls shows it, whatever the
// machine's speed: nothing is written to the X server between making the
// FIFO and opening it.
TEST_F(SingleInstance, RequesterListensBeforeItAsks) {
  const char strace[] = "/usr/bin/strace";
  if (access(strace, X_OK) != 0) GTEST_SKIP() << "no strace";
  ASSERT_TRUE(writeFile(tmp.file("w1.wrl"), kWorld));
  ASSERT_TRUE(writeFile(tmp.file("w2.wrl"), kWorld));
  pid_t a = startProgram(launch({tmp.file("w1.wrl")}, "a.err"));
  struct Stop {
    pid_t &pid;
    ~Stop() {
      if (pid > 0 && stillRunning(pid)) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
      }
    }
  } stopA{a};
  ASSERT_TRUE(within(60000, [&] { return titleOf(dpy) == "Glimmora: w1.wrl (Walk Viewer)"; }))
      << readFile(tmp.file("a.err"));

  const std::string trace = tmp.file("trace.txt");
  pid_t r = fork();
  if (r == 0) {
    glimmora_test::childAfterFork();
    int err = open(tmp.file("r.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err >= 0) dup2(err, 2);
    setenv("HOME", tmp.path().c_str(), 1);
    const std::string program = programPath(), file = tmp.file("w2.wrl");
    const char *argv[] = {
        strace, "-f",          "-qq",           "-e",      "trace=mknod,mknodat,openat,write,writev,sendmsg",
        "-o",   trace.c_str(), program.c_str(), "-remote", file.c_str(),
        nullptr};
    execv(strace, const_cast<char **>(argv));
    _exit(127);
  }
  glimmora_test::watchChild(r);
  int status = -1;
  const bool ended = within(60000, [&] { return waitpid(r, &status, WNOHANG) == r; });
  if (!ended) {
    kill(r, SIGKILL);
    waitpid(r, nullptr, 0);
  }
  ASSERT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << readFile(tmp.file("r.err"));
  EXPECT_TRUE(within(30000, [&] { return titleOf(dpy) == "Glimmora: w2.wrl (Walk Viewer)"; })) << titleOf(dpy);

  // From the FIFO's making to its opening for reading, nothing is written.
  const std::string text = readFile(trace);
  const size_t made = text.find("mknod");
  ASSERT_NE(made, std::string::npos) << text.substr(0, 4000);
  const size_t pathStart = text.find('"', made), pathEnd = text.find('"', pathStart + 1);
  ASSERT_NE(pathEnd, std::string::npos);
  const std::string fifo = text.substr(pathStart, pathEnd - pathStart + 1);
  const size_t opened = text.find("openat(AT_FDCWD, " + fifo + ", O_RDONLY", made);
  ASSERT_NE(opened, std::string::npos) << "the FIFO " << fifo << " was never opened for reading";
  const std::string between = text.substr(made, opened - made);
  for (const char *call : {" write(", " writev(", " sendmsg("})
    EXPECT_EQ(between.find(call), std::string::npos) << "written before the FIFO was open:\n" << between;
}

TEST_F(SingleInstance, RequesterThatGetsNoAnswerStartsItself) {
  ASSERT_TRUE(writeFile(tmp.file("w4.wrl"), kWorld));
  Window fake = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(dpy, viewerAtom(dpy), fake, CurrentTime);
  XSync(dpy, False);

  const std::string err = tmp.file("r.err");
  // The requester's wait for its answer, made shorter than its 10 s.
  const int kWaitMs = 3000;
  Launch l = launch({"-remote", tmp.file("w4.wrl")}, "r.err");
  l.env.push_back({"GLIMMORA_TEST_REMOTE_WAIT_MS", std::to_string(kWaitMs)});
  pid_t r = startProgram(l);
  // The request arrives: a ClientMessage naming a private FIFO, and the
  // property holding the file and its URL.
  XEvent ev;
  bool got = within(20000, [&] { return XCheckTypedWindowEvent(dpy, fake, ClientMessage, &ev); });
  ASSERT_TRUE(got);
  // Seen within a poll (50 ms) of the hand-over, from which the wait counts.
  const auto handedOver = std::chrono::steady_clock::now();
  const std::string fifo(ev.xclient.data.b, strnlen(ev.xclient.data.b, 20));
  ASSERT_LT(fifo.size(), 20u);
  struct stat st;
  ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const std::string dir = fifo.substr(0, fifo.rfind('/'));
  ASSERT_EQ(lstat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  Atom type;
  int format;
  unsigned long count, after;
  unsigned char *data = nullptr;
  ASSERT_EQ(XGetWindowProperty(dpy, fake, viewerAtom(dpy), 0, 4096, True, AnyPropertyType, &type, &format, &count,
                               &after, &data),
            Success);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(type, XA_STRING);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(data), count),
            tmp.file("w4.wrl") + std::string(1, '\0') + "file://localhost" + tmp.file("w4.wrl") + std::string(1, '\0'));
  XFree(data);

  // No answer: after its wait the requester shows the world itself and has
  // removed its FIFO.
  EXPECT_TRUE(within(30000, [&] { return titleOf(dpy) == "Glimmora: w4.wrl (Walk Viewer)"; })) << readFile(err);
  EXPECT_GE(std::chrono::steady_clock::now() - handedOver, std::chrono::milliseconds(kWaitMs - 500));
  EXPECT_NE(lstat(fifo.c_str(), &st), 0);
  EXPECT_NE(lstat(dir.c_str(), &st), 0);
  EXPECT_TRUE(stillRunning(r));
  kill(r, SIGKILL);
  waitpid(r, nullptr, 0);
  XDestroyWindow(dpy, fake);
  XSync(dpy, False);
}

// A requester ended by SIGTERM, SIGINT or SIGHUP while it waits for the
// owner's answer removes its FIFO and the directory holding it, and ends
// by that signal. (The owner here is a window of the test's that never
// answers.)
TEST_F(SingleInstance, ARequesterEndedWhileItWaitsLeavesNoFifo) {
  ASSERT_TRUE(writeFile(tmp.file("w.wrl"), kWorld));
  Window fake = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(dpy, viewerAtom(dpy), fake, CurrentTime);
  XSync(dpy, False);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    pid_t r = startProgram(launch({"-remote", tmp.file("w.wrl")}, "r.err"));
    XEvent ev;
    ASSERT_TRUE(within(20000, [&] { return XCheckTypedWindowEvent(dpy, fake, ClientMessage, &ev); }))
        << readFile(tmp.file("r.err"));
    const std::string fifo(ev.xclient.data.b, strnlen(ev.xclient.data.b, 20));
    const std::string dir = fifo.substr(0, fifo.rfind('/'));
    struct stat st;
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    // The request is taken off the window, as an owner does.
    XDeleteProperty(dpy, fake, viewerAtom(dpy));
    XSync(dpy, False);
    kill(r, sig);
    int status = 0;
    ASSERT_TRUE(waitForEnd(r, 30, &status));
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    EXPECT_NE(lstat(fifo.c_str(), &st), 0) << fifo << " left";
    EXPECT_NE(lstat(dir.c_str(), &st), 0) << dir << " left";
  }
  XDestroyWindow(dpy, fake);
  XSync(dpy, False);
}

}  // namespace

namespace {
// The FIFO (/tmp/gm.../p) process pid holds open, or "".
std::string fifoOf(pid_t pid) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  std::string found;
  if (DIR *d = opendir(fds.c_str())) {
    while (struct dirent *e = readdir(d)) {
      char target[256];
      const ssize_t n = readlink((fds + "/" + e->d_name).c_str(), target, sizeof target - 1);
      if (n <= 0) continue;
      const std::string path(target, static_cast<size_t>(n));
      if (path.compare(0, 7, "/tmp/gm") == 0 && path.size() > 2 && path.compare(path.size() - 2, 2, "/p") == 0)
        found = path;
    }
    closedir(d);
  }
  return found;
}
}  // namespace

// A requester waiting behind another request (a property on the owner's
// window that is never taken) whose X server goes away removes its FIFO
// and the directory holding it before it ends. (The owner is a window of
// the test's on an X server of its own, stopped by its PID.)
TEST_F(SingleInstance, ARequesterWhoseXServerGoesAwayLeavesNoFifo) {
  ASSERT_TRUE(writeFile(tmp.file("w.wrl"), kWorld));
  glimmora_test::XvfbServer server;
  ASSERT_TRUE(server.start()) << server.error();
  Display *own = XOpenDisplay(server.display().c_str());
  ASSERT_NE(own, nullptr);
  Window fake = XCreateSimpleWindow(own, DefaultRootWindow(own), 0, 0, 1, 1, 0, 0, 0);
  const Atom atom = viewerAtom(own);
  XSetSelectionOwner(own, atom, fake, CurrentTime);
  XChangeProperty(own, fake, atom, XA_STRING, 8, PropModeReplace, reinterpret_cast<const unsigned char *>("x"), 2);
  XSync(own, False);
  Launch l = launch({"-remote", tmp.file("w.wrl")}, "r.err");
  l.env.push_back({"DISPLAY", server.display()});
  const pid_t r = startProgram(l);
  std::string fifo;
  ASSERT_TRUE(within(60000, [&] { return !(fifo = fifoOf(r)).empty(); })) << readFile(l.errPath);
  const std::string dir = fifo.substr(0, fifo.rfind('/'));
  // It waits for the property (never taken) when the server goes.
  EXPECT_TRUE(waitUntilIdle(r, 60 * kSlower));
  XCloseDisplay(own);
  server.stop();
  int status = 0;
  ASSERT_TRUE(waitForEnd(r, 30, &status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << status;
  struct stat st;
  EXPECT_NE(lstat(fifo.c_str(), &st), 0) << fifo << " left";
  EXPECT_NE(lstat(dir.c_str(), &st), 0) << dir << " left";
}

#include "XvfbServer.h"

#include "ChildWatch.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <X11/Xlib.h>

namespace glimmora_test {

namespace {
XvfbServer *g_shared = nullptr;
}

XvfbServer *sharedXvfb() { return g_shared; }
void setSharedXvfb(XvfbServer *s) { g_shared = s; }

XvfbServer::~XvfbServer() { stop(); }

bool XvfbServer::start() {
  int fds[2];
  if (pipe(fds) != 0) {
    error_ = std::string("pipe: ") + strerror(errno);
    return false;
  }
  // The argument vector is made before the fork: the child only execs.
  char fdarg[16];
  snprintf(fdarg, sizeof fdarg, "%d", fds[1]);
  std::vector<const char *> argv = {"Xvfb", "-displayfd", fdarg, "-nolisten", "tcp", "-extension", "GLX"};
  // GLIMMORA_XVFB_NO_SHM runs the server without MIT-SHM, so that the
  // suite can show the XPutImage path still does everything.
  if (getenv("GLIMMORA_XVFB_NO_SHM")) {
    for (const char *a : {"-extension", "MIT-SHM"}) argv.push_back(a);
  }
  for (const std::string &a : screens_) argv.push_back(a.c_str());
  for (const char *a : {"-nolock", "-noreset"}) argv.push_back(a);
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid < 0) {
    error_ = std::string("fork: ") + strerror(errno);
    close(fds[0]);
    close(fds[1]);
    return false;
  }
  if (pid == 0) {
    childAfterFork();
    close(fds[0]);
    int devnull = open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      dup2(devnull, 0);
      if (!getenv("GLIMMORA_XVFB_VERBOSE")) {
        dup2(devnull, 1);
        dup2(devnull, 2);
      }
    }
    execvp("Xvfb", const_cast<char *const *>(argv.data()));
    _exit(127);
  }
  close(fds[1]);
  pid_ = pid;
  watchChild(pid);  // stopped even if this program is killed

  // The server writes its display number followed by a newline once it
  // accepts connections.
  std::string number;
  for (;;) {
    struct pollfd p = {fds[0], POLLIN, 0};
    int r = poll(&p, 1, 20000);
    if (r <= 0) {
      error_ = "Xvfb did not report a display within 20 s";
      break;
    }
    char c;
    ssize_t n = read(fds[0], &c, 1);
    if (n <= 0) {
      error_ = "Xvfb exited before reporting a display (is it installed?)";
      break;
    }
    if (c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (!error_.empty() || number.empty()) {
    if (error_.empty()) error_ = "Xvfb reported no display";
    stop();
    return false;
  }
  display_ = ":" + number;

  // Make sure the server answers before handing it out: tried every 50 ms
  // for at most 5 s (a poll with a deadline).
  for (int i = 0; i < 100; i++) {
    Display *d = XOpenDisplay(display_.c_str());
    if (d) {
      XCloseDisplay(d);
      return true;
    }
    usleep(50000);  // poll: the server's answer, under a deadline
  }
  error_ = "cannot open display " + display_;
  stop();
  return false;
}

void XvfbServer::stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status;
  // Polls for the server's end every 20 ms for at most 2 s, then kills it.
  for (int i = 0; i < 100; i++) {
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    usleep(20000);  // poll: the server's end, under a deadline
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

}  // namespace glimmora_test

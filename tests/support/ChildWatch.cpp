#include "ChildWatch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace glimmora_test {

namespace {

std::mutex g_lock;
int g_fd = -1;  // the test program's end of the watchdog's socket
pid_t g_watchdog = -1;
bool g_failed = false;

// The start time (field 22 of /proc/PID/stat, in clock ticks since boot) of
// process pid, or 0 when there is no such process. Only system calls: the
// watchdog runs it in a child forked from a program that may have threads.
unsigned long long startTime(pid_t pid) {
  char path[64] = "/proc/";
  char digits[24];
  int n = 0;
  for (unsigned long v = static_cast<unsigned long>(pid); n == 0 || v != 0; v /= 10) digits[n++] = char('0' + v % 10);
  size_t at = strlen(path);
  while (n > 0) path[at++] = digits[--n];
  memcpy(path + at, "/stat", 6);
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char buf[1024];
  ssize_t got = read(fd, buf, sizeof buf - 1);
  close(fd);
  if (got <= 0) return 0;
  buf[got] = '\0';
  // "pid (name) state ..." - the name may hold anything, so fields are
  // counted from the last ')'; the state is field 3, the start time 22.
  const char *p = strrchr(buf, ')');
  if (p == nullptr) return 0;
  int field = 2;
  for (; *p != '\0' && field < 22; ++p)
    if (*p == ' ') ++field;
  unsigned long long t = 0;
  for (; *p >= '0' && *p <= '9'; ++p) t = t * 10 + static_cast<unsigned long long>(*p - '0');
  return t;
}

struct Watched {
  pid_t pid;
  unsigned long long start;
};
Watched g_watched[4096];

// The watchdog: reads "PID START\n" lines until the test program's end of
// the socket closes, then kills what it was told of. Only system calls.
[[noreturn]] void watchdogMain(int fd) {
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2}) signal(s, SIG_IGN);
  setsid();
  // Nothing of the test program's is held open: a pipe the test or CTest
  // reads to its end must not wait for the watchdog.
  struct rlimit lim;
  int maxFd = getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY && lim.rlim_cur < 65536
                  ? static_cast<int>(lim.rlim_cur)
                  : 65536;
  for (int i = 0; i < maxFd; i++)
    if (i != fd) close(i);
  const int null = open("/dev/null", O_RDWR);
  if (null >= 0) {
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    if (null > 2) close(null);
  }
  const pid_t me = getpid();
  (void)!write(fd, &me, sizeof me);
  size_t count = 0;
  char line[64];
  size_t len = 0;
  for (;;) {
    char buf[256];
    const ssize_t got = read(fd, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    for (ssize_t i = 0; i < got; i++) {
      if (buf[i] != '\n') {
        if (len < sizeof line - 1) line[len++] = buf[i];
        continue;
      }
      line[len] = '\0';
      len = 0;
      unsigned long long pid = 0, start = 0;
      const char *p = line;
      for (; *p >= '0' && *p <= '9'; ++p) pid = pid * 10 + static_cast<unsigned long long>(*p - '0');
      if (*p == ' ') ++p;
      for (; *p >= '0' && *p <= '9'; ++p) start = start * 10 + static_cast<unsigned long long>(*p - '0');
      if (pid > 1 && count < sizeof g_watched / sizeof g_watched[0])
        g_watched[count++] = {static_cast<pid_t>(pid), start};
    }
  }
  for (size_t i = 0; i < count; i++) {
    const Watched &w = g_watched[i];
    const unsigned long long now = startTime(w.pid);
    if (now == 0) {
      // The leader is gone; while any member of its group lives, no other
      // process can be given its id, so the group is still the child's.
      kill(-w.pid, SIGKILL);
    } else if (now == w.start) {
      kill(-w.pid, SIGKILL);
      kill(w.pid, SIGKILL);
    }
  }
  _exit(0);
}

bool startWatchdog() {
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return false;
  const pid_t middle = fork();
  if (middle < 0) {
    close(sv[0]);
    close(sv[1]);
    return false;
  }
  if (middle == 0) {
    // The watchdog is the child of a child that ends at once: it belongs
    // to no tree of the test program that a killer of that tree would walk.
    if (fork() == 0) watchdogMain(sv[0]);
    _exit(0);
  }
  close(sv[0]);
  waitpid(middle, nullptr, 0);
  pid_t announced = -1;
  struct pollfd p = {sv[1], POLLIN, 0};
  if (poll(&p, 1, 30000) != 1 || read(sv[1], &announced, sizeof announced) != sizeof announced) {
    close(sv[1]);
    return false;
  }
  g_fd = sv[1];
  g_watchdog = announced;
  return true;
}

}  // namespace

void childAfterFork() {
  setpgid(0, 0);
  if (g_fd >= 0) close(g_fd);
}

bool watchChild(pid_t pid) {
  if (pid <= 0) return false;
  setpgid(pid, pid);  // as the child does itself: whichever runs first
  const unsigned long long start = startTime(pid);
  std::lock_guard<std::mutex> hold(g_lock);
  if (g_fd < 0 && !g_failed && !startWatchdog()) g_failed = true;
  if (g_fd < 0) return false;
  char line[64];
  const int n = snprintf(line, sizeof line, "%d %llu\n", static_cast<int>(pid), start);
  return send(g_fd, line, static_cast<size_t>(n), MSG_NOSIGNAL) == n;
}

pid_t watchdogPid() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_watchdog;
}

}  // namespace glimmora_test

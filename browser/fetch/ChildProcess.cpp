/*
 * Runs outside programs by fork and exec, reaps them, and looks names up on PATH. run chains start
 * and wait. A caller of start alone has to reap the pid through wait or forgetEnded, or it stays a
 * zombie.
 */
#include "ChildProcess.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

bool ChildProcess::quietDescriptors() {
  // The program ignores SIGPIPE and SIGXFSZ; what it starts gets the
  // defaults a program expects (an ignored signal stays ignored across
  // exec).
  signal(SIGPIPE, SIG_DFL);
  signal(SIGXFSZ, SIG_DFL);
  int devnull = open("/dev/null", O_RDWR);
  if (devnull < 0) return false;
  for (int fd = 0; fd <= 2; ++fd)
    if (devnull != fd && dup2(devnull, fd) < 0) return false;
  long maxFd = sysconf(_SC_OPEN_MAX);
  if (maxFd < 0 || maxFd > 65536) maxFd = 65536;
  // This closes devnull too, unless open gave it one of 0 to 2.
  for (long fd = 3; fd < maxFd; ++fd) close(static_cast<int>(fd));
  return true;
}

pid_t ChildProcess::start(const char *path, const char *const argv[]) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  if (!quietDescriptors()) _exit(127);
  execv(path, const_cast<char *const *>(argv));
  // Reached only when execv fails: the child must not return into the caller's code, and run
  // reports 127.
  _exit(127);
}

int ChildProcess::wait(pid_t pid) {
  int status = 0;
  for (;;) {
    pid_t r = waitpid(pid, &status, 0);
    if (r == pid) return status;
    if (r < 0 && errno != EINTR) return -1;
  }
}

void ChildProcess::forgetEnded(std::vector<pid_t> &pids) {
  for (size_t i = 0; i < pids.size();) {
    const pid_t r = waitpid(pids[i], nullptr, WNOHANG);
    // ECHILD means there is no such child left to reap, so the pid is dropped too. Erasing moves
    // the next pid into slot i, so i stays.
    if (r == pids[i] || (r < 0 && errno == ECHILD))
      pids.erase(pids.begin() + static_cast<long>(i));
    else
      ++i;
  }
}

int ChildProcess::run(const char *path, const char *const argv[]) {
  pid_t pid = start(path, argv);
  if (pid < 0) return -1;
  int status = wait(pid);
  if (status < 0 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

bool ChildProcess::findOnPath(const char *name, char *found, size_t size) {
  if (size > 0) found[0] = '\0';
  if (name == nullptr || name[0] == '\0' || strchr(name, '/') != nullptr) return false;
  const char *path = getenv("PATH");
  if (path == nullptr) return false;
  const char *p = path;
  for (;;) {
    const char *colon = strchr(p, ':');
    // A PATH of "/bin::/opt" gives "/bin", then "" (searched as "."), then "/opt".
    std::string dir(p, colon != nullptr ? static_cast<size_t>(colon - p) : strlen(p));
    std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
    // A path that does not fit in found with its terminator is passed over, and the search goes
    // on.
    if (access(candidate.c_str(), R_OK | X_OK) == 0 && candidate.size() < size) {
      memcpy(found, candidate.c_str(), candidate.size() + 1);
      return true;
    }
    if (colon == nullptr) return false;
    p = colon + 1;
  }
}

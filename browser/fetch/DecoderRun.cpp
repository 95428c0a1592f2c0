#include "DecoderRun.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "ChildProcess.h"
#include "Mailcap.h"

namespace {

// Decoders killed before they were seen to end: let go once they have.
std::vector<pid_t> &killedDecoders() {
  static std::vector<pid_t> *pids = new std::vector<pid_t>;
  return *pids;
}

void reapKilled() { ChildProcess::forgetEnded(killedDecoders()); }

// A descriptor that becomes readable when process pid ends; -1 where the
// system has none.
int exitDescriptor(pid_t pid) {
#ifdef SYS_pidfd_open
  const long fd = syscall(SYS_pidfd_open, pid, 0);
  if (fd >= 0) {
    fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
    return static_cast<int>(fd);
  }
#else
  (void)pid;
#endif
  return -1;
}

// Writes all of count bytes; false (errno saying why) when the file takes
// no more.
bool writeAll(int fd, const char *bytes, size_t count) {
  while (count > 0) {
    const ssize_t w = write(fd, bytes, count);
    if (w < 0 && errno == EINTR) continue;
    if (w == 0) errno = ENOSPC;
    if (w <= 0) return false;
    bytes += w;
    count -= static_cast<size_t>(w);
  }
  return true;
}

}  // namespace

DecoderRun::~DecoderRun() {
  if (result == RUNNING && pid > 0) kill(pid, SIGKILL);
  release();
  closePipe();
  if (exitFd >= 0) close(exitFd);
}

bool DecoderRun::start(const MailcapEntry &entry, int in, int output) {
  reapKilled();
  if (in < 0 || output < 0 || lseek(in, 0, SEEK_SET) != 0) return false;
  // The decoders read standard input and write standard output when given
  // no file.
  const char *gzipArgs[] = {"gzip", "-c", "-d", nullptr};
  const char *compressArgs[] = {"uncompress", "-c", nullptr};
  const char *const *argv = strcmp(entry.encoding.getString(), "x-compress") == 0 ? compressArgs : gzipArgs;
  int p[2];
  if (pipe2(p, O_CLOEXEC) != 0) return false;
  pid = fork();
  if (pid == 0) {
    // Standard input from in, output into the pipe, error on /dev/null,
    // nothing else open.
    const int devnull = open("/dev/null", O_RDWR);
    if (devnull < 0 || dup2(in, 0) < 0 || dup2(p[1], 1) < 0 || dup2(devnull, 2) < 0) _exit(127);
    long maxFd = sysconf(_SC_OPEN_MAX);
    if (maxFd < 0 || maxFd > 65536) maxFd = 65536;
    for (long fd = 3; fd < maxFd; ++fd) close(static_cast<int>(fd));
    signal(SIGPIPE, SIG_DFL);
    signal(SIGXFSZ, SIG_DFL);
    execvp(argv[0], const_cast<char *const *>(argv));
    _exit(127);
  }
  close(p[1]);
  if (pid < 0) {
    close(p[0]);
    return false;
  }
  pipeFd = p[0];
  fcntl(pipeFd, F_SETFL, O_NONBLOCK);
  out = output;
  written = 0;
  result = RUNNING;
  outError = 0;
  return true;
}

int DecoderRun::fd() const { return pipeFd >= 0 ? pipeFd : exitFd; }

DecoderRun::Outcome DecoderRun::step() {
  if (result != RUNNING) return result;
  // At most a few pieces a call: the loop serves the window between them.
  static char buffer[65536];
  for (int pieces = 0; pipeFd >= 0 && pieces < 16; ++pieces) {
    const ssize_t n = read(pipeFd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return RUNNING;
    if (n < 0) return stop();
    if (n == 0) {
      // The decoder has closed its output: its end follows.
      closePipe();
      exitFd = exitDescriptor(pid);
      break;
    }
    if (written + n > Mailcap::maxOutputBytes) return stop();
    if (!writeAll(out, buffer, static_cast<size_t>(n))) {
      outError = errno;
      stop();
      return result = NO_SPACE;
    }
    written += n;
  }
  if (pipeFd >= 0) return RUNNING;
  int status = 0;
  // Without a descriptor to watch, the decoder that has closed its output
  // is at its very end: waited for here.
  pid_t r;
  do r = waitpid(pid, &status, exitFd >= 0 ? WNOHANG : 0);
  while (r < 0 && errno == EINTR);
  if (r == 0) return RUNNING;
  pid = -1;
  return finish(r > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? DONE : FAILED);
}

DecoderRun::Outcome DecoderRun::stop() {
  if (result != RUNNING) return result;
  if (pid > 0) kill(pid, SIGKILL);
  release();
  closePipe();
  return finish(FAILED);
}

DecoderRun::Outcome DecoderRun::finish(Outcome o) {
  if (exitFd >= 0) close(exitFd);
  exitFd = -1;
  result = o;
  return o;
}

void DecoderRun::closePipe() {
  if (pipeFd >= 0) close(pipeFd);
  pipeFd = -1;
}

void DecoderRun::release() {
  if (pid > 0) {
    if (waitpid(pid, nullptr, WNOHANG) == 0) killedDecoders().push_back(pid);
    pid = -1;
  }
  reapKilled();
}

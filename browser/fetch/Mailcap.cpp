#include "Mailcap.h"

#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <string>

long Mailcap::maxOutputBytes = 256L * 1024 * 1024;
int Mailcap::maxSeconds = 60;

SbString MailcapEntry::addStringToCommand(const SbString &command, const char *text) {
  std::string cmd(command.getString());
  size_t at = 0;
  while ((at = cmd.find('%', at)) != std::string::npos) {
    if (at + 1 < cmd.size() && cmd[at + 1] == 's') break;
    ++at;
  }
  if (at == std::string::npos) return command;
  std::string out = cmd.substr(0, at) + text + cmd.substr(at + 2);
  return SbString(out.c_str());
}

SbString MailcapEntry::getCommand(const char *text) const { return addStringToCommand(command, text); }

SbString MailcapEntry::getCommand(const char *text1, const char *text2) const {
  return addStringToCommand(addStringToCommand(command, text1), text2);
}

Mailcap::Mailcap() {
  append(new MailcapEntry("x-gzip", "gzip -c -d %s > %s", ".gz"));
  append(new MailcapEntry("x-compress", "uncompress -c %s > %s", ".Z"));
}

Mailcap::~Mailcap() {
  for (int i = 0; i < getLength(); ++i) delete static_cast<MailcapEntry *>((*const_cast<Mailcap *>(this))[i]);
}

MailcapEntry *Mailcap::find(const char *encoding) const {
  // An HTTP/1.0 reply may name an encoding without its "x-" (gzip is
  // x-gzip, compress is x-compress), in any case.
  const bool http = strncmp(encoding, "x-", 2) != 0;
  for (int i = 0; i < getLength(); ++i) {
    MailcapEntry *e = static_cast<MailcapEntry *>((*const_cast<Mailcap *>(this))[i]);
    const char *name = e->encoding.getString();
    if (strcmp(name, encoding) == 0 || (http && strcasecmp(name + 2, encoding) == 0)) return e;
  }
  return nullptr;
}

// Runs argv with standard input from inFd, standard output into outFd,
// standard error on /dev/null and every other descriptor closed; waits at
// most maxSeconds.
static bool runDecoder(const char *const argv[], int inFd, int outFd, long maxBytes, int maxSeconds) {
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    int devnull = open("/dev/null", O_RDWR);
    if (devnull < 0 || dup2(inFd, 0) < 0 || dup2(outFd, 1) < 0 || dup2(devnull, 2) < 0) _exit(127);
    long maxFd = sysconf(_SC_OPEN_MAX);
    for (long fd = 3; fd < maxFd && fd < 65536; ++fd) close(static_cast<int>(fd));
    struct rlimit rl;
    rl.rlim_cur = rl.rlim_max = static_cast<rlim_t>(maxBytes);
    setrlimit(RLIMIT_FSIZE, &rl);
    signal(SIGXFSZ, SIG_DFL);
    execvp(argv[0], const_cast<char *const *>(argv));
    _exit(127);
  }
  struct timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  int status = 0;
  for (;;) {
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (r < 0) return false;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (now.tv_sec - start.tv_sec >= maxSeconds) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return false;
    }
    struct timespec nap = {0, 2000000};
    nanosleep(&nap, nullptr);
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

SbBool Mailcap::runMailcap(const char *encoding, int in, int out) const {
  MailcapEntry *e = find(encoding);
  if (e == nullptr || e->suffix.getLength() == 0 || in < 0 || out < 0) return FALSE;
  if (lseek(in, 0, SEEK_SET) != 0) return FALSE;
  // The decoders read standard input when given no file.
  const char *gzipArgs[] = {"gzip", "-c", "-d", nullptr};
  const char *compressArgs[] = {"uncompress", "-c", nullptr};
  const bool compress = strcmp(e->encoding.getString(), "x-compress") == 0;
  return runDecoder(compress ? compressArgs : gzipArgs, in, out, maxOutputBytes, maxSeconds) ? TRUE : FALSE;
}

#ifndef GLIMMORA_CHILDPROCESS_H
#define GLIMMORA_CHILDPROCESS_H

#include <sys/types.h>

#include <vector>

// Outside programs run by the browser: always an argument vector, never a
// shell line made from outside text.
class ChildProcess {
 public:
  // In a freshly forked child: standard input, output and error on
  // /dev/null, every descriptor above 2 closed, SIGPIPE and SIGXFSZ back
  // to their defaults. False when /dev/null could not be opened.
  static bool quietDescriptors();

  // Forks and executes path with argv (argv[0] first, NULL-terminated),
  // quietly (see quietDescriptors). The child's pid, or -1.
  static pid_t start(const char *path, const char *const argv[]);

  // Waits for pid (retrying after interrupts); its waitpid status, or -1.
  static int wait(pid_t pid);

  // Takes the processes that have ended out of pids (and lets them go),
  // without waiting for the others.
  static void forgetEnded(std::vector<pid_t> &pids);

  // start, then wait: the exit status 0..255, or -1 when the program could
  // not be started or ended by a signal.
  static int run(const char *path, const char *const argv[]);

  // The first file named name on PATH (an empty entry is the current
  // directory) that is readable and executable, or "" when none. A name
  // holding '/' is not searched for.
  static bool findOnPath(const char *name, char *found, size_t size);
};

#endif

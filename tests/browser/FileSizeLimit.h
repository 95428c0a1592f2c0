#ifndef GLIMMORA_TESTS_FILESIZELIMIT_H
#define GLIMMORA_TESTS_FILESIZELIMIT_H

// Work done in this process under a file size limit (RLIMIT_FSIZE, as
// "ulimit -f" sets it), SIGXFSZ ignored as the program has it; both put
// back after.
#include <signal.h>
#include <sys/resource.h>

namespace glimmora_test {

// Runs work with files limited to bytes; false (work not run) where the
// limit cannot be set.
template <typename Work>
bool underFileSizeLimit(rlim_t bytes, Work work) {
  struct rlimit saved;
  if (getrlimit(RLIMIT_FSIZE, &saved) != 0) return false;
  struct rlimit small = saved;
  small.rlim_cur = bytes;
  void (*savedHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  const bool set = setrlimit(RLIMIT_FSIZE, &small) == 0;
  if (set) work();
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, savedHandler);
  return set;
}

}  // namespace glimmora_test

#endif

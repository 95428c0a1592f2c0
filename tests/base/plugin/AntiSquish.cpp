// A shared object planted where a program might look for classes: it bears
// the name of one of the toolkit's own classes, and merely opening it runs
// its constructor, which leaves a mark: the environment variable
// GLIMMORA_PLANTED_CODE_RAN, and a file named after the object with ".ran"
// appended. Nothing that only asks whether a class is registered may ever
// open it.
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace {
__attribute__((constructor)) void leaveMark() {
  setenv("GLIMMORA_PLANTED_CODE_RAN", "1", 1);
  Dl_info info;
  if (dladdr(reinterpret_cast<void *>(&leaveMark), &info) == 0 || info.dli_fname == nullptr) return;
  const std::string mark = std::string(info.dli_fname) + ".ran";
  int fd = open(mark.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd >= 0) close(fd);
}
}  // namespace

#include "WorldBudgets.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// What the process holds now, in bytes, from /proc/self/status ("VmSize":
// its address space, "VmData": its data); 0 when it cannot be read.
size_t holds(const char *what) {
  FILE *f = fopen("/proc/self/status", "re");
  if (f == nullptr) return 0;
  char line[256];
  size_t kb = 0;
  const size_t n = strlen(what);
  while (fgets(line, sizeof line, f) != nullptr) {
    if (strncmp(line, what, n) != 0 || line[n] != ':') continue;
    unsigned long long v = 0;
    if (sscanf(line + n + 1, "%llu", &v) == 1) kb = static_cast<size_t>(v);
    break;
  }
  fclose(f);
  return kb * 1024;
}

// What a limit leaves beside what is held of it (SIZE_MAX: no limit).
size_t leftOf(int resource, const char *held) {
  struct rlimit limit;
  if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
  const size_t most = limit.rlim_cur >= SIZE_MAX ? SIZE_MAX - 1 : static_cast<size_t>(limit.rlim_cur);
  const size_t used = holds(held);
  return most > used ? most - used : 0;
}

// The room at the first call.
size_t roomAtStart() {
  static const size_t room = WorldBudgets::roomLeft();
  return room;
}

}  // namespace

size_t WorldBudgets::roomLeft() { return std::min(leftOf(RLIMIT_AS, "VmSize"), leftOf(RLIMIT_DATA, "VmData")); }

size_t WorldBudgets::readBytesWithin(size_t room) { return std::min(readBytes, room / 10 * 3); }

size_t WorldBudgets::textureBytesWithin(size_t room) { return std::min(textureBytes, room / 10); }

size_t WorldBudgets::readBytesHere() { return readBytesWithin(roomAtStart()); }

size_t WorldBudgets::textureBytesHere() { return textureBytesWithin(roomAtStart()); }

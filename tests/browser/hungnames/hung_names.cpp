// A name service that never answers, for the tests: preloaded (LD_PRELOAD)
// into a program, it makes getaddrinfo wait for ever for any name ending
// in ".hung.test", and hands every other name to the C library.
#include <dlfcn.h>
#include <unistd.h>

#include <cstring>

struct addrinfo;

extern "C" int getaddrinfo(const char *node, const char *service, const struct addrinfo *hints,
                           struct addrinfo **result) {
  static const char kHung[] = ".hung.test";
  const size_t n = node != nullptr ? strlen(node) : 0;
  if (n >= sizeof kHung - 1 && strcmp(node + n - (sizeof kHung - 1), kHung) == 0)
    for (;;) pause();
  using Real = int (*)(const char *, const char *, const struct addrinfo *, struct addrinfo **);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "getaddrinfo"));
  const int kFail = -4;  // EAI_FAIL
  return real != nullptr ? real(node, service, hints, result) : kFail;
}

// The largest single allocation made while a watch is alive, for tests that
// check that a file's claims cost no memory ahead of its contents. Counted
// through the AddressSanitizer runtime's hooks (GLIMMORA_ASAN builds only).
#ifndef GLIMMORA_TESTS_SUPPORT_ALLOCATIONWATCH_H
#define GLIMMORA_TESTS_SUPPORT_ALLOCATIONWATCH_H

#include <cstddef>

#include "Sanitizers.h"

#if defined(GLIMMORA_ASAN)
// From the sanitizer runtime: called on every allocation and release. Hooks
// cannot be removed: they are installed once and watch only while asked to.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void *, size_t),
                                                         void (*free_hook)(const volatile void *));

namespace glimmora_test {

class AllocationWatch {
 public:
  AllocationWatch() {
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
    ok = installed;
    largest() = 0;
    watching() = true;
  }
  ~AllocationWatch() { watching() = false; }
  AllocationWatch(const AllocationWatch &) = delete;
  AllocationWatch &operator=(const AllocationWatch &) = delete;

  bool installed() const { return ok; }
  size_t largestAllocation() const { return largest(); }

 private:
  static size_t &largest() {
    static size_t bytes = 0;
    return bytes;
  }
  static bool &watching() {
    static bool on = false;
    return on;
  }
  static void onMalloc(const volatile void *, size_t size) {
    if (watching() && size > largest()) largest() = size;
  }
  static void onFree(const volatile void *) {}
  bool ok;
};

}  // namespace glimmora_test
#endif

#endif

// Counts the heap allocations made while counting is switched on, and
// refuses them (operator new throws std::bad_alloc) while refusing is
// switched on. Include in exactly one source file of a program: it replaces
// the global allocation functions.
#ifndef GLIMMORA_TESTS_BASE_COUNTINGALLOCATOR_H
#define GLIMMORA_TESTS_BASE_COUNTINGALLOCATOR_H

#include <atomic>
#include <cstdlib>
#include <new>

namespace counting_allocator {
inline bool counting = false;
inline long allocations = 0;
// Read by every allocating thread.
inline std::atomic<bool> refusing{false};
}  // namespace counting_allocator

// Kept out of line so that the compiler does not pair them with the
// library's allocation functions. Note that an optimising compiler may drop
// a new-expression whose result is only deleted again, together with its
// call of operator new: a check that the counter works must let the
// pointer escape (through a volatile variable, say).
__attribute__((noinline)) void *operator new(std::size_t size) {
  if (counting_allocator::refusing.load(std::memory_order_relaxed)) throw std::bad_alloc();
  if (counting_allocator::counting) counting_allocator::allocations++;
  void *p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
__attribute__((noinline)) void *operator new[](std::size_t size) { return operator new(size); }
__attribute__((noinline)) void *operator new(std::size_t size, const std::nothrow_t &) noexcept {
  if (counting_allocator::refusing.load(std::memory_order_relaxed)) return nullptr;
  if (counting_allocator::counting) counting_allocator::allocations++;
  return std::malloc(size == 0 ? 1 : size);
}
__attribute__((noinline)) void *operator new[](std::size_t size, const std::nothrow_t &t) noexcept {
  return operator new(size, t);
}
__attribute__((noinline)) void *operator new(std::size_t size, std::align_val_t al) {
  if (counting_allocator::refusing.load(std::memory_order_relaxed)) throw std::bad_alloc();
  if (counting_allocator::counting) counting_allocator::allocations++;
  const std::size_t a = static_cast<std::size_t>(al);
  const std::size_t rounded = (size == 0 ? a : (size + a - 1) / a * a);
  void *p = std::aligned_alloc(a, rounded);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
__attribute__((noinline)) void *operator new[](std::size_t size, std::align_val_t al) { return operator new(size, al); }
__attribute__((noinline)) void operator delete(void *p, std::align_val_t) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void *p, std::align_val_t) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void *p, std::size_t, std::align_val_t) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void *p, std::size_t, std::align_val_t) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void *p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void *p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void *p, std::size_t) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void *p, std::size_t) noexcept { std::free(p); }

#endif

#include "SideStack.h"

#include <sys/mman.h>
#include <ucontext.h>

#include <cstdio>
#include <cstdlib>

// The sanitizers' notes of a switch from one stack to another (present
// when the program runs under AddressSanitizer, or ThreadSanitizer).
extern "C" void __sanitizer_start_switch_fiber(void **fakeStackSave, const void *bottom, size_t size)
    __attribute__((weak));
extern "C" void __sanitizer_finish_switch_fiber(void *fakeStackSave, const void **bottomOld, size_t *sizeOld)
    __attribute__((weak));
extern "C" void __asan_unpoison_memory_region(const volatile void *addr, size_t size) __attribute__((weak));
extern "C" void *__tsan_get_current_fiber() __attribute__((weak));
extern "C" void *__tsan_create_fiber(unsigned flags) __attribute__((weak));
extern "C" void __tsan_destroy_fiber(void *fiber) __attribute__((weak));
extern "C" void __tsan_switch_to_fiber(void *fiber, unsigned flags) __attribute__((weak));

SideStack *SideStack::running = nullptr;

struct SideStack::Switches {
  ucontext_t side, caller;
  // For the sanitizers: the stacks switched from and to; ThreadSanitizer's
  // own record of each side.
  void *callerFake = nullptr, *sideFake = nullptr;
  const void *callerBottom = nullptr;
  size_t callerSize = 0;
  void *tsanCaller = nullptr, *tsanSide = nullptr;

  Switches() {
    if (__tsan_create_fiber != nullptr) tsanSide = __tsan_create_fiber(0);
  }
  ~Switches() {
    if (tsanSide != nullptr) __tsan_destroy_fiber(tsanSide);
  }
  // Tells ThreadSanitizer which side runs from now on (the two follow
  // each other on one thread: each switch orders them).
  static void tsanSwitch(void *to) {
    if (to != nullptr) __tsan_switch_to_fiber(to, 0);
  }
  // From the caller to the side stack, until it pauses or ends.
  void enter(void *stack) {
    if (__sanitizer_start_switch_fiber != nullptr)
      __sanitizer_start_switch_fiber(&callerFake, stack, SideStack::STACK_BYTES);
    if (__tsan_get_current_fiber != nullptr) tsanCaller = __tsan_get_current_fiber();
    tsanSwitch(tsanSide);
    swapcontext(&caller, &side);
    if (__sanitizer_finish_switch_fiber != nullptr) __sanitizer_finish_switch_fiber(callerFake, nullptr, nullptr);
  }
  // On the side stack: back to the caller (ending: the side stack is done
  // with, and its fake frames go).
  void leave(bool ending) {
    if (__sanitizer_start_switch_fiber != nullptr)
      __sanitizer_start_switch_fiber(ending ? nullptr : &sideFake, callerBottom, callerSize);
    tsanSwitch(tsanCaller);
    swapcontext(&side, &caller);
    arrived();
  }
  // On the side stack, on each arrival from the caller.
  void arrived() {
    if (__sanitizer_finish_switch_fiber != nullptr)
      __sanitizer_finish_switch_fiber(sideFake, &callerBottom, &callerSize);
  }
};

namespace {
// The side stack a new context starts (makecontext passes no pointer).
SideStack *starting = nullptr;
}  // namespace

SideStack::SideStack(Body *b, void *d) : body(b), data(d) {
  void *mapped = mmap(nullptr, STACK_BYTES, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
  if (mapped == MAP_FAILED) return;
  stack = mapped;
  // A guard below the stack: running past it is a fault, not damage.
  mprotect(stack, 4096, PROT_NONE);
  switches = new Switches;
}

SideStack::~SideStack() {
  if (started && !ended) {
    // Its frames would go without being unwound (their destructors never
    // run, what they hold never let go), or the stack from under the body
    // running on it: a fault of the caller's, stopped where it is made.
    fputs("SideStack: destroyed while under way (paused, or from its own body): run it to its end first\n", stderr);
    abort();
  }
  delete switches;
  if (stack == nullptr) return;
  // Frames that were switched away from keep their redzones marked in the
  // sanitizer's shadow; memory mapped later at these addresses must not
  // inherit them.
  if (__asan_unpoison_memory_region != nullptr) __asan_unpoison_memory_region(stack, STACK_BYTES);
  munmap(stack, STACK_BYTES);
}

void SideStack::setExchange(Exchange *e, void *d) {
  exchange = e;
  exchangeData = d;
}

void SideStack::resume() {
  if (ended) return;
  if (stack == nullptr) {
    started = TRUE;
    (*body)(data);
    ended = TRUE;
    return;
  }
  if (!started) {
    getcontext(&switches->side);
    switches->side.uc_stack.ss_sp = stack;
    switches->side.uc_stack.ss_size = STACK_BYTES;
    switches->side.uc_link = nullptr;
    starting = this;
    makecontext(&switches->side, &SideStack::start, 0);
    started = TRUE;
  }
  if (exchange != nullptr) (*exchange)(exchangeData);
  outer = running;
  running = this;
  switches->enter(stack);
  running = outer;
  if (exchange != nullptr) (*exchange)(exchangeData);
}

void SideStack::pause() {
  if (stack == nullptr || running != this) return;
  switches->leave(false);
}

void SideStack::start() {
  SideStack *self = starting;
  starting = nullptr;
  self->switches->arrived();
  (*self->body)(self->data);
  // Every frame of the body has returned; this one has nothing the
  // sanitizer marks. It is never resumed.
  self->ended = TRUE;
  self->switches->leave(true);
}

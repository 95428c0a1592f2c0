#include "WorldReader.h"

#include <sys/mman.h>
#include <ucontext.h>

#include <chrono>
#include <new>
#include <utility>
#include <stdexcept>

#include "GraphDisposal.h"
#include "SceneSize.h"
#include "SoDB.h"
#include "SoInput.h"
#include "SoReadBudget.h"
#include "SoReadPause.h"
#include "SoType.h"
#include "VrmlSeparator.h"
#include "WWWInline.h"

VrmlSeparator *WorldReader::readAll(SoInput *in) { return readAll(in, FALSE); }

namespace {
// Lets go of what a read made: at once, or (a read in slices, which may
// have made a large world) from the event loop, a slice at a time.
void letGo(SoBase *object, SbBool sliced) {
  if (sliced)
    GraphDisposal::release(object);
  else
    object->unref();
}
}  // namespace

VrmlSeparator *WorldReader::readAll(SoInput *in, SbBool sliced) {
  VrmlSeparator *sep = nullptr;
  try {
    sep = new VrmlSeparator;
    sep->ref();
    for (;;) {
      SoNode *node = nullptr;
      if (!SoDB::read(in, node)) {
        // A node made by a failed read goes with the input.
        in->dropReadObject(node);
        letGo(sep, sliced);
        return nullptr;
      }
      if (node == nullptr) break;
      try {
        sep->addChild(node);
      } catch (...) {
        in->dropReadObject(node);
        throw;
      }
    }
  } catch (const std::bad_alloc &) {
    // Errors are reported, never thrown: no memory is a failed read.
    SoReadBudget::noteOutOfMemory();
    if (sep != nullptr) letGo(sep, sliced);
    return nullptr;
  }
  VrmlSeparator *result = sep;
  if (sep->getNumChildren() == 1 && sep->getChild(0)->isOfType(VrmlSeparator::getClassTypeId())) {
    result = static_cast<VrmlSeparator *>(sep->getChild(0));
    result->ref();
    sep->unref();
  }
  result->unrefNoDelete();
  return result;
}

namespace {

// The read itself; memory that runs out outside the reader's own objects
// (the input, the separator around them, the lists they join) fails it
// the same way.
VrmlSeparator *readWithin(const void *bytes, size_t size, SbBool trusted, SbBool sliced) {
  static char empty[1];
  VrmlSeparator *root = nullptr;
  try {
    SoInput in;
    in.setBuffer(size > 0 ? bytes : empty, size);
    in.setTrusted(trusted);
    // What a failed read in slices made (a world half read) goes a slice
    // at a time as well.
    if (sliced) in.setHeldObjectRelease(GraphDisposal::release);
    root = WorldReader::readAll(&in, sliced);
    if (root != nullptr) root->ref();
    // What a failed read made goes with the input, here.
  } catch (const std::bad_alloc &) {
    SoReadBudget::noteOutOfMemory();
  } catch (const std::length_error &) {
    SoReadBudget::noteOutOfMemory();
  }
  return root;
}

}  // namespace

UrlFetchErrorCode WorldReader::refusal(SceneSize::Verdict v) {
  switch (v) {
    case SceneSize::TOO_MANY_PRIMITIVES:
      return URL_TOO_MANY_TRIANGLES;
    case SceneSize::TOO_DEEP:
      return URL_TOO_DEEP;
    case SceneSize::TOO_MANY_INSTANCES:
    case SceneSize::TOO_COSTLY:
      return URL_TOO_MANY_INSTANCES;
    default:
      return URL_OK;
  }
}

namespace {

// Reads and weighs; budget is set up by the caller (and may pause).
WorldReader::Result readAndWeigh(const void *bytes, size_t size, SbBool trusted, SoReadBudget &budget, SbBool weigh,
                                 SbBool sliced, WorldReader::Preparation *preparation) {
  WorldReader::Result result;
  // Worlds from outside never load code.
  const SbBool loading = SoType::getSharedObjectLoading();
  SoType::setSharedObjectLoading(FALSE);
  VrmlSeparator *root = readWithin(bytes, size, trusted, sliced);
  SoType::setSharedObjectLoading(loading);
  const bool spent = budget.isOverAllowance() || budget.isOutOfMemory();
  result.memoryUsed = budget.getCharged();
  if (spent) {
    // What it made so far goes; the world is refused as too large.
    if (root != nullptr) letGo(root, sliced);
    result.error = URL_TOO_LARGE;
    return result;
  }
  if (root == nullptr) {
    result.error = URL_UNREADABLE_DATA;
    return result;
  }
  if (!weigh) {
    if (preparation != nullptr) preparation->prepare(root);
    result.scene = root;
    return result;
  }
  // Read in time linear in its size, a world may still stand for more
  // instances than any redraw could ever visit, or draw more than a redraw
  // may: it is drawn at lower detail, or refused before anything walks it.
  SceneSize::Fit fit;
  try {
    fit = SceneSize::fit(root, size);
  } catch (const std::bad_alloc &) {
    letGo(root, sliced);
    result.error = URL_TOO_LARGE;
    return result;
  }
  if (!SceneSize::accepted(fit.verdict)) {
    letGo(root, sliced);
    result.error = WorldReader::refusal(fit.verdict);
    return result;
  }
  result.complexityCap = fit.cap;
  if (preparation != nullptr) {
    // Its inlines ask for their worlds once it is shown, not while it is
    // prepared.
    const int held = WWWInline::holdRequests;
    WWWInline::holdRequests = 1;
    try {
      preparation->prepare(root);
    } catch (const std::bad_alloc &) {
      WWWInline::holdRequests = held;
      letGo(root, sliced);
      result.error = URL_TOO_LARGE;
      return result;
    }
    WWWInline::holdRequests = held;
    // Counted again as prepared, a slice at a time like the rest: the
    // first of its inlines to arrive is then admitted against this count,
    // not against a count of the whole world in one turn of the window.
    if (preparation->countsInlines()) {
      try {
        auto counted = std::make_shared<SceneSize::Counted>();
        if (SceneSize::countWorld(root, size, *counted) && counted->cap == fit.cap) result.counted = counted;
      } catch (const std::bad_alloc &) {
        // Counted when its first inline arrives instead.
      }
    }
  }
  result.scene = root;
  return result;
}

}  // namespace

WorldReader::Result WorldReader::read(const void *bytes, size_t size, SbBool trusted, size_t memoryAllowance,
                                      SbBool weigh, Preparation *preparation) {
  SoReadBudget budget(memoryAllowance);
  return readAndWeigh(bytes, size, trusted, budget, weigh, FALSE, preparation);
}

// ---------------------------------------------------------------------------
// Reading a slice at a time

// The sanitizers' notes of a switch from one stack to another (present
// when the program runs under AddressSanitizer, or ThreadSanitizer).
extern "C" void __sanitizer_start_switch_fiber(void **fakeStackSave, const void *bottom, size_t size)
    __attribute__((weak));
extern "C" void __sanitizer_finish_switch_fiber(void *fakeStackSave, const void **bottomOld, size_t *sizeOld)
    __attribute__((weak));
extern "C" void *__tsan_get_current_fiber() __attribute__((weak));
extern "C" void *__tsan_create_fiber(unsigned flags) __attribute__((weak));
extern "C" void __tsan_destroy_fiber(void *fiber) __attribute__((weak));
extern "C" void __tsan_switch_to_fiber(void *fiber, unsigned flags) __attribute__((weak));

struct WorldReader::Reading::Fiber {
  // The reader runs on a stack of its own, reserved (not taken) at this
  // size: deep enough for the deepest nesting a read accepts.
  static const size_t STACK_BYTES = size_t(64) << 20;
  ucontext_t reader, caller;
  void *stack = nullptr;
  bool started = false;
  // While the reader does not run: what it keeps process-wide (the
  // toolkit's read state, whether inline requests are held); while it
  // runs: the caller's.
  SoReadPause toolkit;
  int holding = 0;
  std::chrono::steady_clock::time_point deadline;
  // For the sanitizers: the stacks switched from and to; ThreadSanitizer's
  // own record of each side.
  void *callerFake = nullptr, *readerFake = nullptr;
  const void *callerBottom = nullptr;
  size_t callerSize = 0;
  void *tsanCaller = nullptr, *tsanReader = nullptr;

  Fiber() {
    if (__tsan_create_fiber != nullptr) tsanReader = __tsan_create_fiber(0);
  }
  ~Fiber() {
    if (tsanReader != nullptr) __tsan_destroy_fiber(tsanReader);
  }
  // Tells ThreadSanitizer which side runs from now on (the two follow
  // each other on one thread: each switch orders them).
  void tsanSwitch(void *to) {
    if (to != nullptr) __tsan_switch_to_fiber(to, 0);
  }
  // Exchanges what the process keeps for a read with what the other side
  // keeps.
  void exchange() {
    toolkit.exchange();
    std::swap(holding, WWWInline::holdRequests);
  }
  // From the caller into the reader, until it pauses or ends.
  void enter() {
    exchange();
    if (__sanitizer_start_switch_fiber != nullptr) __sanitizer_start_switch_fiber(&callerFake, stack, STACK_BYTES);
    if (__tsan_get_current_fiber != nullptr) tsanCaller = __tsan_get_current_fiber();
    tsanSwitch(tsanReader);
    swapcontext(&caller, &reader);
    if (__sanitizer_finish_switch_fiber != nullptr) __sanitizer_finish_switch_fiber(callerFake, nullptr, nullptr);
    exchange();
  }
  // In the reader: back to the caller (ending: the reader's stack is done).
  void leave(bool ending) {
    if (__sanitizer_start_switch_fiber != nullptr)
      __sanitizer_start_switch_fiber(ending ? nullptr : &readerFake, callerBottom, callerSize);
    tsanSwitch(tsanCaller);
    // Ending, the reader is never resumed: no frame of its stack returns
    // (ThreadSanitizer would count each return on the caller's side).
    swapcontext(&reader, &caller);
    arrived();
  }
  // In the reader, on each arrival from the caller.
  void arrived() {
    if (__sanitizer_finish_switch_fiber != nullptr)
      __sanitizer_finish_switch_fiber(readerFake, &callerBottom, &callerSize);
  }
};

namespace {
// The reading a new reader stack starts (makecontext passes no pointer).
WorldReader::Reading *starting = nullptr;
}  // namespace

WorldReader::Reading::Reading(const void *b, size_t n, SbBool trust, size_t most, Preparation *prep)
    : bytes(b), size(n), trusted(trust), allowance(most), preparation(prep) {}

WorldReader::Reading::~Reading() {
  if (fiber != nullptr && fiber->started && !done) {
    // Stopped: the read fails at its next object and unwinds.
    stopping = TRUE;
    while (!done) step(1 << 30);
  }
  if (fiber != nullptr && fiber->stack != nullptr) munmap(fiber->stack, Fiber::STACK_BYTES);
  delete fiber;
}

void WorldReader::Reading::run(Reading *self) {
  Fiber *f = self->fiber;
  f->arrived();
  {
    SoReadBudget budget(self->allowance);
    budget.setPause(pause, self);
    self->outcome = readAndWeigh(self->bytes, self->size, self->trusted, budget, TRUE, TRUE, self->preparation);
  }
  self->done = TRUE;
  f->leave(true);
}

void WorldReader::Reading::pause(void *data) {
  Reading *self = static_cast<Reading *>(data);
  if (!self->stopping && std::chrono::steady_clock::now() >= self->fiber->deadline) self->fiber->leave(false);
  // Stopped: the read fails at its next object and unwinds.
  if (self->stopping) {
    SoReadBudget *mine = SoReadBudget::swapCurrent(nullptr);
    if (mine != nullptr) mine->stop();
    SoReadBudget::swapCurrent(mine);
  }
}

SbBool WorldReader::Reading::step(int sliceMs) {
  if (done) return TRUE;
  if (fiber == nullptr && size <= DIRECT_BYTES) {
    // A small world reads within a slice on any machine: at once, on the
    // caller's stack.
    outcome = read(bytes, size, trusted, allowance, TRUE, preparation);
    done = TRUE;
    return TRUE;
  }
  if (fiber == nullptr) {
    fiber = new Fiber;
    fiber->stack = mmap(nullptr, Fiber::STACK_BYTES, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (fiber->stack == MAP_FAILED) {
      // No stack of its own: read all at once.
      fiber->stack = nullptr;
      outcome = read(bytes, size, trusted, allowance, TRUE, preparation);
      done = TRUE;
      return TRUE;
    }
    // A guard below the stack: running past it is a fault, not damage.
    mprotect(fiber->stack, 4096, PROT_NONE);
    getcontext(&fiber->reader);
    fiber->reader.uc_stack.ss_sp = fiber->stack;
    fiber->reader.uc_stack.ss_size = Fiber::STACK_BYTES;
    fiber->reader.uc_link = &fiber->caller;
    starting = this;
    makecontext(&fiber->reader, reinterpret_cast<void (*)()>(&startReader), 0);
    fiber->started = true;
  }
  fiber->deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(sliceMs);
  fiber->enter();
  return done;
}

void WorldReader::Reading::startReader() {
  Reading *self = starting;
  starting = nullptr;
  run(self);
}

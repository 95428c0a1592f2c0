#include "WorldReader.h"

#include <chrono>
#include <new>
#include <utility>
#include <stdexcept>

#include "GraphDisposal.h"
#include "SceneSize.h"
#include "SideStack.h"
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
    case SceneSize::TOO_MANY_IDLE_ENTRIES:
      return URL_TOO_MANY_IDLE_ENTRIES;
    case SceneSize::OUT_OF_MEMORY:
      return URL_OUT_OF_MEMORY;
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
    // What it made so far goes; the world is refused as too large: past
    // its memory budget, or as memory ran out.
    if (root != nullptr) letGo(root, sliced);
    result.error = budget.isOutOfMemory() ? URL_OUT_OF_MEMORY : URL_TOO_MUCH_MEMORY;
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
    result.error = URL_OUT_OF_MEMORY;
    return result;
  }
  if (!SceneSize::accepted(fit.verdict)) {
    letGo(root, sliced);
    result.error = WorldReader::refusal(fit.verdict);
    if (fit.verdict == SceneSize::TOO_MANY_PRIMITIVES) result.refusedPrimitives = fit.lowestPrimitives();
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
      result.error = URL_OUT_OF_MEMORY;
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

// While the reader does not run: what it keeps process-wide (the
// toolkit's read state, whether inline requests are held); while it runs:
// the caller's.
struct WorldReader::Reading::Fiber {
  SideStack stack;
  SoReadPause toolkit;
  int holding = 0;
  std::chrono::steady_clock::time_point deadline;
  explicit Fiber(Reading *reading) : stack(run, reading) { stack.setExchange(exchange, this); }
  static void exchange(void *fiber) {
    Fiber *f = static_cast<Fiber *>(fiber);
    f->toolkit.exchange();
    std::swap(f->holding, WWWInline::holdRequests);
  }
};

WorldReader::Reading::Reading(const void *b, size_t n, SbBool trust, size_t most, Preparation *prep)
    : bytes(b), size(n), trusted(trust), allowance(most), preparation(prep) {}

WorldReader::Reading::~Reading() {
  if (fiber != nullptr && fiber->stack.isStarted() && !done) {
    // Stopped: the read fails at its next object and unwinds.
    stopping = TRUE;
    while (!done) step(1 << 30);
  }
  delete fiber;
}

void WorldReader::Reading::run(void *reading) {
  Reading *self = static_cast<Reading *>(reading);
  // (Nothing may leave a stack of its own by an exception.)
  try {
    SoReadBudget budget(self->allowance);
    budget.setPause(pause, self);
    self->outcome = readAndWeigh(self->bytes, self->size, self->trusted, budget, TRUE, TRUE, self->preparation);
  } catch (const std::bad_alloc &) {
    self->outcome = Result();
    self->outcome.error = URL_OUT_OF_MEMORY;
  }
  self->done = TRUE;
}

void WorldReader::Reading::pause(void *data) {
  Reading *self = static_cast<Reading *>(data);
  if (!self->stopping && std::chrono::steady_clock::now() >= self->fiber->deadline) self->fiber->stack.pause();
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
    try {
      fiber = new Fiber(this);
    } catch (const std::bad_alloc &) {
      // No memory to read it with: it is refused as memory that ran out.
      outcome = Result();
      outcome.error = URL_OUT_OF_MEMORY;
      done = TRUE;
      return TRUE;
    }
    if (!fiber->stack.hasStack()) {
      // No stack of its own: read all at once.
      delete fiber;
      fiber = nullptr;
      outcome = read(bytes, size, trusted, allowance, TRUE, preparation);
      done = TRUE;
      return TRUE;
    }
  }
  fiber->deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(sliceMs);
  fiber->stack.resume();
  return done;
}

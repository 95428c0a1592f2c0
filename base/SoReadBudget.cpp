#include "SoReadBudget.h"

#include <malloc.h>

#include "SoBase.h"
#include "SoDB.h"

// The AddressSanitizer runtime's count of the bytes its heap holds, when
// the program runs under it.
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

SoReadBudget *SoReadBudget::current = nullptr;

size_t SoReadBudget::heapInUse() {
  if (__sanitizer_get_current_allocated_bytes != nullptr) return __sanitizer_get_current_allocated_bytes();
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

SoReadBudget::SoReadBudget(size_t most) : allowance(most), outer(current) { current = this; }

SoReadBudget::~SoReadBudget() {
  // Budgets go in the order opposite to the one they came in.
  if (current == this) current = outer;
}

void SoReadBudget::measure() {
  const size_t now = heapInUse();
  // Since the heap was last measured while the budget stayed in place,
  // what it grew by replaces the estimates; before (or after the budget
  // was out of place), the estimates stand.
  if (marked)
    settled += static_cast<int64_t>(now) - static_cast<int64_t>(heapAtMark);
  else
    settled += sinceMark;
  sinceMark = 0;
  marked = TRUE;
  heapAtMark = now;
  chargedSinceMeasure = 0;
  chargesSinceMeasure = 0;
  settle();
  if (charged > allowance) overAllowance = TRUE;
}

size_t SoReadBudget::getCharged() {
  if (!overAllowance && !outOfMemory) measure();
  return charged;
}

void SoReadBudget::suspend() {
  // What was charged since the last measure stands as estimated, and
  // nothing the heap does until the budget is back is charged.
  settled += sinceMark;
  sinceMark = 0;
  marked = FALSE;
}

SoReadBudget *SoReadBudget::swapCurrent(SoReadBudget *budget) {
  SoReadBudget *was = current;
  if (was == budget) return was;
  // The budgets that go out of place stop counting the heap (those that
  // come back count it from their next measure): what runs between the
  // slices of a read is not charged to it.
  for (SoReadBudget *b = was; b != nullptr; b = b->outer) b->suspend();
  current = budget;
  return was;
}

void SoReadBudget::mayPause() {
  if (current == nullptr || current->pauseCB == nullptr) return;
  if (++current->chargesSincePause >= PAUSE_EVERY && SoDB::notifyCount == 0) {
    current->chargesSincePause = 0;
    current->pauseCB(current->pauseData);
  }
}

SbBool SoReadBudget::charge(size_t bytes) {
  if (current == nullptr) return TRUE;
  mayPause();
  if (current->spent()) return FALSE;
  SbBool ok = TRUE;
  for (SoReadBudget *b = current; b != nullptr; b = b->outer) {
    // The estimate of each charge is put right by what the heap really
    // holds every so often (and before a large block is taken).
    if (++b->chargesSinceMeasure >= MEASURE_EVERY || b->chargedSinceMeasure + bytes >= MEASURE_AFTER_BYTES)
      b->measure();
    if (b->overAllowance || bytes > b->allowance - b->charged) {
      b->charged = b->allowance;
      b->overAllowance = TRUE;
      ok = FALSE;
    } else {
      b->sinceMark += static_cast<int64_t>(bytes);
      b->chargedSinceMeasure += bytes;
      b->settle();
    }
  }
  return ok;
}

SbBool SoReadBudget::chargeText(size_t length) {
  // Short texts live in the string itself (its first 32 bytes).
  if (length + 1 < 32) return charge(0);
  return charge(length + 1 + MALLOC_OVERHEAD);
}

void SoReadBudget::refund(size_t bytes) {
  for (SoReadBudget *b = current; b != nullptr; b = b->outer) {
    b->sinceMark -= static_cast<int64_t>(bytes < b->charged ? bytes : b->charged);
    b->settle();
  }
}

SbBool SoReadBudget::chargeObject(const SoBase *object) {
  if (current == nullptr) return TRUE;
  // The object's own block (its fields are inside it); what its class
  // allocates beside it shows when the heap is measured.
  const size_t own = object != nullptr ? malloc_usable_size(const_cast<SoBase *>(object)) + MALLOC_OVERHEAD : 0;
  return charge(own + OBJECT_OVERHEAD);
}

void SoReadBudget::noteOutOfMemory() {
  if (current != nullptr) current->outOfMemory = TRUE;
}

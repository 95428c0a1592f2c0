#ifndef GLIMMORA_SOREADBUDGET_H
#define GLIMMORA_SOREADBUDGET_H

#include <cstddef>
#include <cstdint>

#include "SbBasic.h"

class SoBase;

// A limit on the memory that reading makes: while one is in place, every
// read (from any input, included files and copies too) charges it as it
// makes things: each object when it is created, the storage of multiple-
// value fields as it grows, long strings and image pixels. The charges
// are estimates; every so many of them (and before a large block), the
// heap is measured, and what it grew by since it was last measured takes
// the place of the estimates charged in between, so that what the classes
// allocate beside their objects counts too. Only the heap's growth while
// the budget stays in place counts: a read that pauses takes its budget
// out of place, and what runs between its slices is not charged to it
// (the estimates stand for the stretches the heap was not measured
// around). A charge past
// the allowance, or memory running out while reading (a failed allocation
// posts a memory error), stops the read: every object read after that
// fails at once, without looking at the rest of the input, and the read
// ends with FALSE. Budgets nest: the one made last is in place until it
// goes, and what it is charged is charged to those around it as well.
// Without one, reading is limited by nothing but memory.
class SoReadBudget {
 public:
  explicit SoReadBudget(size_t allowance);
  ~SoReadBudget();
  SoReadBudget(const SoReadBudget &) = delete;
  SoReadBudget &operator=(const SoReadBudget &) = delete;

  // What reading has made so far (the heap measured); whether the
  // allowance was passed; whether memory ran out.
  size_t getCharged();
  SbBool isOverAllowance() const { return overAllowance; }
  SbBool isOutOfMemory() const { return outOfMemory; }

  // Charges the budget in place, if any; FALSE (and the read stops) when
  // that passes its allowance or the read has already stopped.
  static SbBool charge(size_t bytes);
  // The bytes the heap holds, as the allocator in use counts them (blocks
  // of its arenas and those it maps on their own).
  static size_t heapInUse();
  // Gives back what was charged for memory a read has let go again.
  static void refund(size_t bytes);
  // Charges the budget in place for an object just made by a read.
  static SbBool chargeObject(const SoBase *object);
  // Charges for the text of a string just read into a value of a field
  // (nothing when it fits the string's own storage) or for a name read
  // into one (names are kept in the name table for good).
  static SbBool chargeText(size_t length);
  static SbBool chargeName(size_t length) { return charge(length + 1 + NAME_OVERHEAD); }
  // A point at which the read under the budget in place may pause (see
  // setPause); counted as a charge of nothing.
  static void mayPause();
  // Whether the read under the budgets in place has stopped.
  static SbBool stopped() { return current != nullptr && current->spent(); }
  // Memory ran out: the read under the budget in place stops.
  static void noteOutOfMemory();

  // A read may pause between the things it makes (outside notifications):
  // every so many charges to this budget, pause is called with data, and
  // may return only after other work has run in between.
  void setPause(void (*pause)(void *data), void *data) {
    pauseCB = pause;
    pauseData = data;
  }
  // Exchanges the budget in place with budget (a read that pauses takes
  // its own along while others run). What the heap does while a budget is
  // out of place is not charged to it.
  static SoReadBudget *swapCurrent(SoReadBudget *budget);
  // Stops the read under this budget from here on (every object read
  // after fails at once).
  void stop() { overAllowance = TRUE; }

  // What an object costs beside its own block (until the heap is
  // measured), and what a name given in the data costs beside its
  // characters (its entries in the name table and in the input's and the
  // objects' dictionaries), in bytes.
  enum { OBJECT_OVERHEAD = 128, NAME_OVERHEAD = 96 };
  // The heap is measured after this many charges, or before a charge that
  // would take those since the last measure past this many bytes (a
  // measure walks the allocator's free lists: in a heap of many freed
  // blocks it takes milliseconds); a read may pause after this many.
  enum { MEASURE_EVERY = 32768, PAUSE_EVERY = 64 };
  static const size_t MEASURE_AFTER_BYTES = size_t(1) << 22;
  // What the allocator takes beside each block it hands out.
  enum { MALLOC_OVERHEAD = 16 };

 private:
  // Whether this budget or one around it has stopped its read.
  SbBool spent() const;
  // Measures the heap: its growth since the last measure (in place all
  // the while) replaces the estimates charged since.
  void measure();
  // Out of place: the heap's growth from here on is not the read's.
  void suspend();
  // charged from settled and sinceMark.
  void settle();

  size_t allowance;
  // The charge up to the last measure (or the last time the budget went
  // out of place), the estimates charged since, and the heap at that
  // measure (marked: taken while the budget has stayed in place since).
  int64_t settled = 0;
  int64_t sinceMark = 0;
  size_t heapAtMark = 0;
  SbBool marked = FALSE;
  size_t charged = 0;
  size_t chargedSinceMeasure = 0;
  unsigned chargesSinceMeasure = 0;
  SbBool overAllowance = FALSE;
  SbBool outOfMemory = FALSE;
  void (*pauseCB)(void *) = nullptr;
  void *pauseData = nullptr;
  unsigned chargesSincePause = 0;
  SoReadBudget *outer;
  static SoReadBudget *current;
};

// Asked before every object a read makes: here, to be inlined.
inline SbBool SoReadBudget::spent() const {
  for (const SoReadBudget *b = this; b != nullptr; b = b->outer)
    if (b->overAllowance || b->outOfMemory) return TRUE;
  return FALSE;
}

inline void SoReadBudget::settle() { charged = settled + sinceMark > 0 ? static_cast<size_t>(settled + sinceMark) : 0; }

#endif

/*
 * Implements a chained hash table on top of findEntry, which returns the link itself, so an entry
 * can be appended or cut out without tracking its predecessor. Insertion triggers growth, which
 * relinks the existing entries instead of copying them. The table owns its entries but never frees
 * the values they point to.
 */
#include "SbDict.h"

#include <new>

#include "SbPList.h"

namespace {
// Bucket counts the table grows through: primes, each about twice the one
// before, so that keys that are addresses (multiples of 8 or 16) or that
// step by a fixed amount spread over every bucket.
const int GROWTH_SIZES[] = {509,      1021,     2039,      4093,      8191,      16381,     32749,   65521,
                            131071,   262139,   524287,    1048573,   2097143,   4194301,   8388593, 16777213,
                            33554393, 67108859, 134217689, 268435399, 536870909, 1073741789};

// The next bucket count after n, or n itself at the end of the list.
int nextSize(int n) {
  // Takes the first size of at least 2n: 251 needs more than 501 and gets 509. The 64-bit product
  // keeps a large n from overflowing.
  for (int size : GROWTH_SIZES)
    if (size > 2 * static_cast<int64_t>(n) - 1) return size;
  return n;
}
}  // namespace

SbDict::SbDict(int entries) : tableSize(entries > 0 ? entries : 251), numEntries(0) {
  buckets = new Entry *[tableSize];
  for (int i = 0; i < tableSize; i++) buckets[i] = nullptr;
}

SbDict::~SbDict() {
  clear();
  delete[] buckets;
}

void SbDict::clear() {
  for (int i = 0; i < tableSize; i++) {
    Entry *e = buckets[i];
    while (e != nullptr) {
      // next must be read before the entry is freed.
      Entry *next = e->next;
      delete e;
      e = next;
    }
    buckets[i] = nullptr;
  }
  numEntries = 0;
}

SbDict::Entry *&SbDict::findEntry(SbDictKey key) const {
  Entry **link = &buckets[key % static_cast<SbDictKey>(tableSize)];
  while (*link != nullptr && (*link)->key != key) link = &(*link)->next;
  return *link;
}

void SbDict::grow() {
  const int newSize = nextSize(tableSize);
  if (newSize == tableSize) return;
  Entry **newBuckets = new (std::nothrow) Entry *[newSize];
  Entry ***tails = new (std::nothrow) Entry **[newSize];
  if (newBuckets == nullptr || tails == nullptr) {
    delete[] newBuckets;
    delete[] tails;
    return;
  }
  for (int i = 0; i < newSize; i++) {
    newBuckets[i] = nullptr;
    // tails[b] is the address of the null link that ends new chain b, so appending needs no walk.
    // Keys 49 and 300 share bucket 49 of 251 but part into 49 and 300 of 509.
    tails[i] = &newBuckets[i];
  }
  // Each chain keeps the order in which the buckets are visited.
  for (int i = 0; i < tableSize; i++) {
    Entry *e = buckets[i];
    while (e != nullptr) {
      Entry *next = e->next;
      const size_t b = e->key % static_cast<SbDictKey>(newSize);
      e->next = nullptr;
      *tails[b] = e;
      tails[b] = &e->next;
      e = next;
    }
  }
  delete[] tails;
  delete[] buckets;
  buckets = newBuckets;
  tableSize = newSize;
}

SbBool SbDict::enter(SbDictKey key, void *value) {
  Entry *&link = findEntry(key);
  if (link != nullptr) {
    link->value = value;
    return FALSE;
  }
  link = new Entry{key, value, nullptr};
  numEntries++;
  // Must come after the last use of link, since grow replaces the bucket array that link may refer
  // into. With 251 buckets the 503rd entry triggers it.
  if (numEntries > 2 * static_cast<int64_t>(tableSize)) grow();
  return TRUE;
}

SbBool SbDict::find(SbDictKey key, void *&value) const {
  Entry *e = findEntry(key);
  // A stored null looks the same as a miss here; the return value tells them apart.
  value = (e != nullptr) ? e->value : nullptr;
  return e != nullptr;
}

SbBool SbDict::remove(SbDictKey key) {
  Entry *&link = findEntry(key);
  if (link == nullptr) return FALSE;
  Entry *e = link;
  link = e->next;
  delete e;
  numEntries--;
  return TRUE;
}

void SbDict::applyToAll(void (*rtn)(SbDictKey key, void *value)) const {
  for (int i = 0; i < tableSize; i++) {
    // e->next is read after the call, so rtn must not remove the entry it is given.
    for (Entry *e = buckets[i]; e != nullptr; e = e->next) rtn(e->key, e->value);
  }
}

void SbDict::applyToAll(void (*rtn)(SbDictKey key, void *value, void *data), void *data) const {
  for (int i = 0; i < tableSize; i++) {
    for (Entry *e = buckets[i]; e != nullptr; e = e->next) rtn(e->key, e->value, data);
  }
}

// Both lists are filled in one pass, so a key and its value share the same index.
void SbDict::makePList(SbPList &keys, SbPList &values) const {
  keys.truncate(0);
  values.truncate(0);
  for (int i = 0; i < tableSize; i++) {
    for (Entry *e = buckets[i]; e != nullptr; e = e->next) {
      keys.append(reinterpret_cast<void *>(e->key));
      values.append(e->value);
    }
  }
}

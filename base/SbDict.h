#ifndef GLIMMORA_SBDICT_H
#define GLIMMORA_SBDICT_H

#include "SbBasic.h"

class SbPList;

// Keys are pointer-wide so that an address can serve as a key.
typedef uintptr_t SbDictKey;

// A hash table from keys to untyped pointers. A key's bucket is the key
// modulo the number of buckets; keys are not hashed otherwise. The table
// starts with the number of buckets asked for and grows (to about twice
// as many, a prime number) whenever it holds more than twice as many
// entries as buckets, so that a chain stays short however many keys come.
class SbDict {
 public:
  explicit SbDict(int entries = 251);
  ~SbDict();
  SbDict(const SbDict &) = delete;
  SbDict &operator=(const SbDict &) = delete;

  // Frees every entry.
  void clear();
  // TRUE when the key was new; an existing key gets the new value.
  SbBool enter(SbDictKey key, void *value);
  // TRUE and the value when present; FALSE and NULL otherwise.
  SbBool find(SbDictKey key, void *&value) const;
  SbBool remove(SbDictKey key);

  // Calls rtn on every entry, buckets in order, each chain from its head.
  void applyToAll(void (*rtn)(SbDictKey key, void *value)) const;
  void applyToAll(void (*rtn)(SbDictKey key, void *value, void *data), void *data) const;

  // Empties both lists, then appends every key and its value.
  void makePList(SbPList &keys, SbPList &values) const;

  // The number of buckets now and of entries.
  int getNumBuckets() const { return tableSize; }
  int getNumEntries() const { return numEntries; }

 private:
  struct Entry {
    SbDictKey key;
    void *value;
    Entry *next;
  };
  int tableSize;
  Entry **buckets;
  int numEntries;

  // The link that holds the key, or the NULL link at its chain's end.
  Entry *&findEntry(SbDictKey key) const;
  // Spreads the entries over about twice as many buckets (kept as it is
  // when there is no memory for the larger table).
  void grow();
};

#endif

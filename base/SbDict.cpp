#include "SbDict.h"

#include "SbPList.h"

SbDict::SbDict(int entries) : tableSize(entries > 0 ? entries : 251) {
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
      Entry *next = e->next;
      delete e;
      e = next;
    }
    buckets[i] = nullptr;
  }
}

SbDict::Entry *&SbDict::findEntry(SbDictKey key) const {
  Entry **link = &buckets[key % static_cast<SbDictKey>(tableSize)];
  while (*link != nullptr && (*link)->key != key) link = &(*link)->next;
  return *link;
}

SbBool SbDict::enter(SbDictKey key, void *value) {
  Entry *&link = findEntry(key);
  if (link != nullptr) {
    link->value = value;
    return FALSE;
  }
  link = new Entry{key, value, nullptr};
  return TRUE;
}

SbBool SbDict::find(SbDictKey key, void *&value) const {
  Entry *e = findEntry(key);
  value = (e != nullptr) ? e->value : nullptr;
  return e != nullptr;
}

SbBool SbDict::remove(SbDictKey key) {
  Entry *&link = findEntry(key);
  if (link == nullptr) return FALSE;
  Entry *e = link;
  link = e->next;
  delete e;
  return TRUE;
}

void SbDict::applyToAll(void (*rtn)(SbDictKey key, void *value)) const {
  for (int i = 0; i < tableSize; i++) {
    for (Entry *e = buckets[i]; e != nullptr; e = e->next) rtn(e->key, e->value);
  }
}

void SbDict::applyToAll(void (*rtn)(SbDictKey key, void *value, void *data), void *data) const {
  for (int i = 0; i < tableSize; i++) {
    for (Entry *e = buckets[i]; e != nullptr; e = e->next) rtn(e->key, e->value, data);
  }
}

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

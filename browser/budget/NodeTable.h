#ifndef GLIMMORA_NODETABLE_H
#define GLIMMORA_NODETABLE_H

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// A table from objects (by address) to values, for the passes over a whole
// world that note the nodes they meet: the keys by open addressing in one
// array, the values in another in the order they came, so that a node
// noted takes no allocation of its own (a world of a million nodes is met
// in a few growths). The address of a value holds until the next
// insertion. Running out of memory throws std::bad_alloc, as the standard
// containers do.
template <class V>
class NodeTable {
 public:
  // The value of key, or nullptr.
  V *find(const void *key) {
    if (values.empty()) return nullptr;
    for (size_t i = slotOf(key);; i = (i + 1) & mask) {
      if (slots[i].key == key) return &values[slots[i].index];
      if (slots[i].key == nullptr) return nullptr;
    }
  }
  // Whether key is in the table.
  bool contains(const void *key) const {
    if (values.empty()) return false;
    for (size_t i = slotOf(key);; i = (i + 1) & mask) {
      if (slots[i].key == key) return true;
      if (slots[i].key == nullptr) return false;
    }
  }
  // Key with value, unless key is in the table already: its value, and
  // whether it was put in.
  std::pair<V *, bool> emplace(const void *key, const V &value) {
    if ((used + 1) * 2 > slots.size()) grow();
    size_t i = slotOf(key);
    for (; slots[i].key != nullptr; i = (i + 1) & mask)
      if (slots[i].key == key) return {&values[slots[i].index], false};
    values.push_back(value);
    slots[i].key = key;
    slots[i].index = values.size() - 1;
    used++;
    return {&values.back(), true};
  }
  // The value of key, put in as V() when it was not there.
  V &operator[](const void *key) { return *emplace(key, V()).first; }
  // Takes key out (its value's room stays until the table goes); whether
  // it was there.
  bool erase(const void *key) {
    if (used == 0) return false;
    size_t i = slotOf(key);
    while (slots[i].key != key) {
      if (slots[i].key == nullptr) return false;
      i = (i + 1) & mask;
    }
    // The keys after it that would no longer be found move up.
    size_t hole = i;
    for (size_t j = (i + 1) & mask; slots[j].key != nullptr; j = (j + 1) & mask) {
      const size_t home = slotOf(slots[j].key);
      // j's home lies cyclically in (hole, j]: it stays.
      if (hole <= j ? (home > hole && home <= j) : (home > hole || home <= j)) continue;
      slots[hole] = slots[j];
      hole = j;
    }
    slots[hole].key = nullptr;
    used--;
    return true;
  }
  size_t size() const { return used; }

 private:
  struct Slot {
    const void *key = nullptr;
    size_t index = 0;
  };
  size_t slotOf(const void *key) const {
    // Fibonacci hashing of the address (its low bits are alignment).
    return size_t((uint64_t(reinterpret_cast<uintptr_t>(key)) * 0x9E3779B97F4A7C15ull) >> shift) & mask;
  }
  void grow() {
    std::vector<Slot> old;
    old.swap(slots);
    const size_t n = old.empty() ? 64 : old.size() * 2;
    slots.resize(n);
    mask = n - 1;
    shift = 64;
    for (size_t s = n; s > 1; s >>= 1) shift--;
    for (const Slot &s : old)
      if (s.key != nullptr) {
        size_t i = slotOf(s.key);
        while (slots[i].key != nullptr) i = (i + 1) & mask;
        slots[i] = s;
      }
  }

  std::vector<Slot> slots;
  // The values in the order their keys came.
  std::vector<V> values;
  size_t used = 0, mask = 0;
  int shift = 64;
};

#endif

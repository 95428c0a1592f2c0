/*
 * Holds a text either in the object's inline buffer or in one malloc block, and moves it between
 * the two as assignments and appends change its length. Constructors start from the empty inline
 * state, and operator= then picks the storage for whole texts. The string pointer tells which
 * storage is in use; storageSize is read only while it points to a heap block.
 */
#include "SbString.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {
// Storage for a text; no memory is a failed allocation like that of new
// (a reader ends its read there), never a null pointer written through.
char *allocText(size_t size) {
  void *p = malloc(size);
  if (p == nullptr) throw std::bad_alloc();
  return static_cast<char *>(p);
}
}  // namespace

SbString::SbString() : string(staticStorage), storageSize(STATIC_STORAGE_SIZE) { staticStorage[0] = '\0'; }

SbString::SbString(const char *str) : SbString() { *this = str; }

// Copies the characters, not the pointer: two objects sharing one heap block would both free it.
SbString::SbString(const SbString &str) : SbString() { *this = str.string; }

SbString::SbString(const char *str, int start, int end) : SbString() {
  int n = end - start + 1;
  if (n < 0) n = 0;
  if (n >= STATIC_STORAGE_SIZE) string = allocText(static_cast<size_t>(n) + 1);
  // Characters past the end of the text read as NULs; a start index past
  // the end copies nothing of the text at all.
  int len = static_cast<int>(strlen(str));
  if (start < 0) start = 0;
  if (start > len) start = len;
  strncpy(string, str + start, n);
  string[n] = '\0';
  storageSize = n;
}

SbString::SbString(int digitString) : SbString() {
  char buf[32];
  snprintf(buf, sizeof buf, "%d", digitString);
  *this = buf;
}

SbString::~SbString() {
  if (!usesInline()) free(string);
}

int SbString::getLength() const { return static_cast<int>(strlen(string)); }

// Compares addresses as integers, because the order of pointers into unrelated objects is
// unspecified.
SbBool SbString::ownsPointer(const char *p) const {
  uintptr_t q = reinterpret_cast<uintptr_t>(p);
  uintptr_t lo = reinterpret_cast<uintptr_t>(string);
  uintptr_t size = static_cast<uintptr_t>(usesInline() ? static_cast<int>(STATIC_STORAGE_SIZE) : storageSize);
  return q >= lo && q < lo + size;
}

void SbString::makeEmpty(SbBool freeOld) {
  if (!usesInline()) {
    // With freeOld FALSE the block outlives its use here, so whoever kept the pointer must free()
    // it.
    if (freeOld) free(string);
    string = staticStorage;
  }
  string[0] = '\0';
}

SbString &SbString::operator=(const char *str) {
  if (str == string) return *this;
  // A source inside this string's own storage, such as getString() + 3, is copied first, since
  // freeing or overwriting the storage would destroy it.
  if (ownsPointer(str)) {
    SbString copy(str);
    return (*this = copy.string);
  }
  int size = static_cast<int>(strlen(str)) + 1;
  // The size counts the terminator: 30 characters stay inline, 31 go to the heap.
  if (size < STATIC_STORAGE_SIZE) {
    if (!usesInline()) free(string);
    string = staticStorage;
  } else if (usesInline()) {
    string = allocText(static_cast<size_t>(size));
  } else if (size > storageSize) {
    free(string);
    string = allocText(static_cast<size_t>(size));
  }
  memcpy(string, str, size);
  storageSize = size;
  return *this;
}

void SbString::expand(int bySize) {
  // Grows to exactly the size needed, with no slack: 20 characters plus 12 take 33 bytes, so an
  // inline text moves to the heap.
  int newSize = getLength() + bySize + 1;
  if ((newSize >= STATIC_STORAGE_SIZE && usesInline()) || (!usesInline() && newSize > storageSize)) {
    char *newString = allocText(static_cast<size_t>(newSize));
    strcpy(newString, string);
    if (!usesInline()) free(string);
    string = newString;
    storageSize = newSize;
  }
}

SbString &SbString::operator+=(const char *str) {
  // Appending part of itself needs a copy too, as expand may free the block str points into.
  if (ownsPointer(str)) {
    SbString copy(str);
    return (*this += copy.string);
  }
  expand(static_cast<int>(strlen(str)));
  strcat(string, str);
  return *this;
}

SbString &SbString::operator+=(const SbString &str) { return (*this += str.string); }

int operator==(const SbString &str, const char *s) { return str.string[0] == s[0] && strcmp(str.string, s) == 0; }

SbString SbString::getSubString(int startChar, int endChar) const {
  int len = getLength();
  if (endChar < 0 || endChar >= len - 1) endChar = len - 1;
  return SbString(string, startChar, endChar);
}

void SbString::deleteSubString(int startChar, int endChar) {
  int len = getLength();
  if (startChar < 0) startChar = 0;
  if (startChar > len) startChar = len;
  if (endChar >= 0 && endChar < len - 1) {
    // The count includes the terminator: removing 1 to 2 from "abcdef" moves 4 bytes and leaves
    // "adef".
    if (endChar >= startChar) memmove(string + startChar, string + endChar + 1, len - endChar);
  } else {
    string[startChar] = '\0';
  }
  // Reassigning through a copy moves a short result back inline.
  SbString copy(string);
  *this = copy;
}

// The shift runs 0, 5, 10, 15, 20, then 1, 6 and so on; "ab" gives 97 ^ (98 << 5) = 3105.
uint32_t SbString::hash(const char *s) {
  uint32_t h = 0;
  int shift = 0;
  while (*s != '\0') {
    int32_t c = static_cast<signed char>(*s++);
    h ^= static_cast<uint32_t>(c) << shift;
    shift += 5;
    if (shift > 24) shift -= 24;
  }
  return h;
}

// Stops by count, not at a NUL, so s needs no terminator.
uint32_t SbString::hash(const char *s, size_t len) {
  uint32_t h = 0;
  int shift = 0;
  for (const char *end = s + len; s < end; s++) {
    int32_t c = static_cast<signed char>(*s);
    h ^= static_cast<uint32_t>(c) << shift;
    shift += 5;
    if (shift > 24) shift -= 24;
  }
  return h;
}

#ifndef GLIMMORA_SBNAME_H
#define GLIMMORA_SBNAME_H

#include <cstring>

#include "SbBasic.h"
#include "SbString.h"

// One distinct text in the global name table. Entries and their characters
// live for the whole process, so the address of an entry's characters is a
// unique key for its text.
class SbNameEntry {
 public:
  // Makes the empty table (on first use).
  static void initClass();
  // The entry of a text, made when the text is new.
  static const SbNameEntry *insert(const char *s);
  // The same for the len characters at s (not NUL-terminated there;
  // they hold no NUL): the reader looks names up where they lie.
  static const SbNameEntry *insert(const char *s, size_t len) { return insertByHead(s, len, headWord(s, len)); }
  // The same where at least eight bytes from s on may be read (the text
  // lies in a buffer that goes on past it).
  static const SbNameEntry *insertFromLongerText(const char *s, size_t len) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // The first eight bytes as headWord orders them, those past the text
    // masked off.
    uint64_t word;
    memcpy(&word, s, 8);
    if (len < 8) word &= (uint64_t(1) << (8 * len)) - 1;
    return insertByHead(s, len, word);
#else
    return insert(s, len);
#endif
  }
  // The entry of the empty text.
  static const SbNameEntry *emptyEntry() { return empty != nullptr ? empty : (empty = insert("")); }
  // The number of buckets of the table now (it grows with the names).
  static int getNumBuckets() { return nameTableSize; }

  SbBool isEmpty() const { return string[0] == '\0'; }
  const char *getString() const { return string; }
  uint32_t getHashValue() const { return hashValue; }

 private:
  SbNameEntry(const char *s, uint32_t h, SbNameEntry *n) : string(s), hashValue(h), next(n) {}

  const char *string;
  uint32_t hashValue;
  SbNameEntry *next;

  // Whether the entry holds exactly the len characters at s.
  bool holds(const char *s, size_t len, uint32_t h) const {
    return hashValue == h && (len == 0 || string[0] == s[0]) && strncmp(string, s, len) == 0 && string[len] == '\0';
  }
  // The entries of the texts looked up last, by their first eight bytes
  // (head, zero past the end of the text) and their length: a reader meets
  // the same few words (class and field names) over and over, and finds
  // them here without hashing them. Entries live for the whole process, so
  // a slot never goes stale.
  static const SbNameEntry *insertByHead(const char *s, size_t len, uint64_t head) {
    const RecentName &r = recentNames[recentSlot(head, len)];
    if (r.entry != nullptr && r.head == head && r.length == len && (len <= 8 || sameTail(r.entry->string, s, len)))
      return r.entry;
    return insertAndRemember(s, len, head);
  }
  static const SbNameEntry *insertNew(const char *s, size_t len, uint32_t h, SbNameEntry **head);
  static const SbNameEntry *insertAndRemember(const char *s, size_t len, uint64_t head);

  struct RecentName {
    uint64_t head;  // the first eight bytes, zero past the end of the text
    size_t length;
    const SbNameEntry *entry;
  };
  static RecentName recentNames[512];
  static size_t recentSlot(uint64_t head, size_t len) { return ((head ^ len) * 0x9e3779b97f4a7c15ull) >> 55; }
  static uint64_t headWord(const char *s, size_t len) {
    uint64_t word = 0;
    if (len >= 8) {
      memcpy(&word, s, 8);
    } else {
      for (size_t i = 0; i < len; i++) word |= static_cast<uint64_t>(static_cast<unsigned char>(s[i])) << (8 * i);
    }
    return word;
  }
  // Whether the len (more than 8) bytes at a and b from byte 8 on are the
  // same: compared eight at a time, the last eight ending at len.
  static bool sameTail(const char *a, const char *b, size_t len) {
    uint64_t x, y;
    for (size_t i = 8; i + 8 < len; i += 8) {
      memcpy(&x, a + i, 8);
      memcpy(&y, b + i, 8);
      if (x != y) return false;
    }
    memcpy(&x, a + len - 8, 8);
    memcpy(&y, b + len - 8, 8);
    return x == y;
  }
  // Spreads the entries over about twice as many buckets.
  static void grow();

  struct Chunk;
  static int nameTableSize;
  static SbNameEntry **nameTable;
  static Chunk *chunk;
  static int numEntries;
  static const SbNameEntry *empty;
};

// A handle to a unique text: two names are equal when they are the same entry.
class SbName {
 public:
  SbName() : entry(SbNameEntry::emptyEntry()) {}
  SbName(const char *s) : entry(SbNameEntry::insert(s)) {}
  SbName(const SbString &s) : entry(SbNameEntry::insert(s.getString())) {}
  // The name of the len characters at s.
  SbName(const char *s, size_t len) : entry(SbNameEntry::insert(s, len)) {}
  // The same where at least eight bytes from s on may be read (a reader's
  // buffer): looked up without gathering the characters one at a time.
  static SbName fromLongerText(const char *s, size_t len) {
    SbName n(SbNameEntry::insertFromLongerText(s, len));
    return n;
  }
  SbName(const SbName &n) = default;
  SbName &operator=(const SbName &n) = default;

  const char *getString() const { return entry->getString(); }
  int getLength() const;

  // Character classes of identifiers and of object names.
  static SbBool isIdentStartChar(char c);
  static SbBool isIdentChar(char c);
  static SbBool isBaseNameStartChar(char c);
  static SbBool isBaseNameChar(char c);

  int operator!() const { return entry->isEmpty(); }
  friend int operator==(const SbName &a, const SbName &b) { return a.entry == b.entry; }
  friend int operator!=(const SbName &a, const SbName &b) { return a.entry != b.entry; }
  friend int operator==(const SbName &a, const char *s) { return a.entry == SbNameEntry::insert(s); }
  friend int operator!=(const SbName &a, const char *s) { return !(a == s); }
  friend int operator==(const char *s, const SbName &a) { return a == s; }
  friend int operator!=(const char *s, const SbName &a) { return !(a == s); }

 private:
  explicit SbName(const SbNameEntry *e) : entry(e) {}
  const SbNameEntry *entry;
};

#endif

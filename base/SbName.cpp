/*
 * Keeps one shared copy of each distinct text in a chained hash table, so that names can be
 * compared by the address of their entry. A look-up hashes the text, walks one bucket and turns to
 * insertNew() on a miss; the look-up by length also files its result in recentNames, which the
 * inline code in the header tries first. The first look-up builds the table. The character tests
 * at the end decide which characters identifiers and object names may contain.
 */
#include "SbName.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {
const int NAME_TABLE_SIZE = 1999;
const int CHUNK_SIZE = 4000;
}  // namespace

// Name characters are packed into chunks that are never freed.
struct SbNameEntry::Chunk {
  char mem[CHUNK_SIZE];
  char *curByte;
  int bytesLeft;
  Chunk *next;
};

int SbNameEntry::nameTableSize = 0;
SbNameEntry **SbNameEntry::nameTable = nullptr;
SbNameEntry::Chunk *SbNameEntry::chunk = nullptr;
int SbNameEntry::numEntries = 0;
const SbNameEntry *SbNameEntry::empty = nullptr;
SbNameEntry::RecentName SbNameEntry::recentNames[512];

// Both look-ups call this while nameTableSize is still 0. Run again later, it would forget the
// entries already handed out, and an old and a new name of the same text would no longer be equal.
void SbNameEntry::initClass() {
  nameTableSize = NAME_TABLE_SIZE;
  nameTable = new SbNameEntry *[nameTableSize];
  for (int i = 0; i < nameTableSize; i++) nameTable[i] = nullptr;
  chunk = nullptr;
  numEntries = 0;
  empty = nullptr;
  for (RecentName &r : recentNames) r = RecentName{0, 0, nullptr};
}

const SbNameEntry *SbNameEntry::insert(const char *s) {
  uint32_t h = SbString::hash(s);
  if (nameTableSize == 0) initClass();

  SbNameEntry **head = &nameTable[h % static_cast<uint32_t>(nameTableSize)];
  for (SbNameEntry *e = *head; e != nullptr; e = e->next) {
    if (e->hashValue == h && e->string[0] == s[0] && strcmp(e->string, s) == 0) return e;
  }
  return insertNew(s, strlen(s), h, head);
}

const SbNameEntry *SbNameEntry::insertAndRemember(const char *s, size_t len, uint64_t head) {
  // Both hash() overloads must agree on the same text, or insert() and this method would make two
  // entries for it.
  uint32_t h = SbString::hash(s, len);
  if (nameTableSize == 0) initClass();

  const SbNameEntry *found = nullptr;
  SbNameEntry **bucket = &nameTable[h % static_cast<uint32_t>(nameTableSize)];
  for (SbNameEntry *e = *bucket; e != nullptr && found == nullptr; e = e->next) {
    if (e->holds(s, len, h)) found = e;
  }
  if (found == nullptr) found = insertNew(s, len, h, bucket);
  // Replaces whatever shared the slot; the entry pushed out is still found through its bucket.
  recentNames[recentSlot(head, len)] = RecentName{head, len, found};
  return found;
}

const SbNameEntry *SbNameEntry::insertNew(const char *s, size_t length, uint32_t h, SbNameEntry **head) {
  size_t len = length + 1;
  char *copy;
  // len counts the final NUL: a text of 3998 characters needs 3999 bytes and goes into a chunk,
  // one of 3999 needs 4000 and gets a block of its own.
  if (len >= static_cast<size_t>(CHUNK_SIZE)) {
    copy = static_cast<char *>(malloc(len));
    if (copy == nullptr) throw std::bad_alloc();
  } else {
    // A text never spans two chunks: if the current one has too little left, that rest stays
    // unused.
    if (chunk == nullptr || chunk->bytesLeft < static_cast<int>(len)) {
      Chunk *c = new Chunk;
      c->curByte = c->mem;
      c->bytesLeft = CHUNK_SIZE;
      c->next = chunk;
      chunk = c;
    }
    copy = chunk->curByte;
    chunk->curByte += len;
    chunk->bytesLeft -= static_cast<int>(len);
  }
  memcpy(copy, s, length);
  copy[length] = '\0';

  SbNameEntry *entry = new SbNameEntry(copy, h, *head);
  *head = entry;
  // Names live for the whole process: a table that kept its size would
  // make every look-up walk longer chains as a world brings more of them.
  if (++numEntries > 2 * static_cast<int64_t>(nameTableSize)) grow();
  return entry;
}

// Relinks the existing entries by their stored hash instead of making new ones, so the addresses
// held by names and recentNames stay valid. The first growth, from 1999 to 3999 buckets, comes
// with entry 3999.
void SbNameEntry::grow() {
  if (nameTableSize > (1 << 29)) return;
  const int newSize = 2 * nameTableSize + 1;
  SbNameEntry **newTable = new (std::nothrow) SbNameEntry *[newSize];
  if (newTable == nullptr) return;  // longer chains, but every name is kept
  for (int i = 0; i < newSize; i++) newTable[i] = nullptr;
  for (int i = 0; i < nameTableSize; i++) {
    SbNameEntry *e = nameTable[i];
    while (e != nullptr) {
      // Saved first, because linking e into its new bucket overwrites e->next.
      SbNameEntry *next = e->next;
      SbNameEntry **head = &newTable[e->hashValue % static_cast<uint32_t>(newSize)];
      e->next = *head;
      *head = e;
      e = next;
    }
  }
  delete[] nameTable;
  nameTable = newTable;
  nameTableSize = newSize;
}

int SbName::getLength() const { return static_cast<int>(strlen(entry->getString())); }

namespace {
SbBool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
SbBool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

SbBool SbName::isIdentChar(char c) { return isAsciiLetter(c) || isAsciiDigit(c) || c == '_'; }

SbBool SbName::isIdentStartChar(char c) { return !isAsciiDigit(c) && isIdentChar(c); }

SbBool SbName::isBaseNameStartChar(char c) { return !isAsciiDigit(c) && isIdentChar(c); }

SbBool SbName::isBaseNameChar(char c) {
  if (isAsciiLetter(c) || isAsciiDigit(c)) return TRUE;
  switch (c) {
    case '\0':
    case '+':
    case '\'':
    case '"':
    case '\\':
    case '{':
    case '}':
      return FALSE;
    default:
      break;
  }
  // Where plain char is signed, a byte such as 0xC3 is negative and would count as a control
  // character without this cast.
  unsigned char u = static_cast<unsigned char>(c);
  // White space and control characters (POSIX classes; bytes above 127
  // belong to neither).
  if (u < 0x20 || u == 0x7f || u == ' ') return FALSE;
  return TRUE;
}

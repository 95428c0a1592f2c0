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

void SbNameEntry::initClass() {
  nameTableSize = NAME_TABLE_SIZE;
  nameTable = new SbNameEntry *[nameTableSize];
  for (int i = 0; i < nameTableSize; i++) nameTable[i] = nullptr;
  chunk = nullptr;
}

const SbNameEntry *SbNameEntry::insert(const char *s) {
  uint32_t h = SbString::hash(s);
  if (nameTableSize == 0) initClass();

  SbNameEntry **head = &nameTable[h % static_cast<uint32_t>(nameTableSize)];
  for (SbNameEntry *e = *head; e != nullptr; e = e->next) {
    if (e->hashValue == h && e->string[0] == s[0] && strcmp(e->string, s) == 0) return e;
  }

  size_t len = strlen(s) + 1;
  char *copy;
  if (len >= static_cast<size_t>(CHUNK_SIZE)) {
    copy = static_cast<char *>(malloc(len));
    if (copy == nullptr) throw std::bad_alloc();
  } else {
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
  memcpy(copy, s, len);

  SbNameEntry *entry = new SbNameEntry(copy, h, *head);
  *head = entry;
  return entry;
}

SbName::SbName() : entry(SbNameEntry::insert("")) {}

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
    case '\0': case '+': case '\'': case '"': case '\\': case '{': case '}':
      return FALSE;
    default:
      break;
  }
  unsigned char u = static_cast<unsigned char>(c);
  // White space and control characters (POSIX classes; bytes above 127
  // belong to neither).
  if (u < 0x20 || u == 0x7f || u == ' ') return FALSE;
  return TRUE;
}

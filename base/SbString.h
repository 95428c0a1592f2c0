#ifndef GLIMMORA_SBSTRING_H
#define GLIMMORA_SBSTRING_H

#include "SbBasic.h"

// A NUL-terminated character string. Texts that fit (with their terminator)
// in 32 bytes live in an inline buffer; longer ones in a heap block.
class SbString {
 public:
  SbString();
  SbString(const char *str);
  // The characters of str from index start to index end, both inclusive.
  SbString(const char *str, int start, int end);
  SbString(const SbString &str);
  // The number written with "%d".
  SbString(int digitString);
  ~SbString();

  const char *getString() const { return string; }
  int getLength() const;

  // Empties the string; with freeOld FALSE a heap block is not freed.
  void makeEmpty(SbBool freeOld = TRUE);

  // The characters from start to end (-1: to the end of the text).
  SbString getSubString(int startChar, int endChar = -1) const;
  // Removes the characters from start to end (-1: to the end of the text).
  void deleteSubString(int startChar, int endChar = -1);

  SbString &operator=(const char *str);
  SbString &operator=(const SbString &str) { return (*this = str.string); }
  SbString &operator+=(const char *str);
  SbString &operator+=(const SbString &str);

  int operator!() const { return string[0] == '\0'; }

  friend int operator==(const SbString &str, const char *s);
  friend int operator==(const char *s, const SbString &str) { return str == s; }
  friend int operator==(const SbString &str1, const SbString &str2) { return str1 == str2.string; }
  friend int operator!=(const SbString &str, const char *s) { return !(str == s); }
  friend int operator!=(const char *s, const SbString &str) { return !(str == s); }
  friend int operator!=(const SbString &str1, const SbString &str2) { return !(str1 == str2.string); }

  // Hash of a text: each character (sign-extended) XORed in at a shift
  // that steps by 5 and wraps past 24.
  static uint32_t hash(const char *s);
  // The same of the len characters at s.
  static uint32_t hash(const char *s, size_t len);
  uint32_t hash() const { return hash(string); }

 private:
  enum { STATIC_STORAGE_SIZE = 32 };

  char *string;     // the inline buffer or a heap block
  int storageSize;  // size of the heap block in bytes
  char staticStorage[STATIC_STORAGE_SIZE];

  // Makes room for bySize more characters.
  void expand(int bySize);
  SbBool usesInline() const { return string == staticStorage; }
  SbBool ownsPointer(const char *p) const;
};

#endif

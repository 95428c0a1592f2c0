#include "ShownText.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// True for the second and later bytes of a UTF-8 character.
bool continuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The UTF-8 character at p (at most left bytes): its length and code point;
// false when the bytes there are no character in its shortest form.
bool utf8Char(const char *p, size_t left, size_t &length, uint32_t &code) {
  const unsigned char c = static_cast<unsigned char>(p[0]);
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
    code = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    code = c & 0x0F;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    code = c & 0x07;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    return false;
  }
  if (left < length) return false;
  for (size_t k = 1; k < length; k++) {
    const unsigned char b = static_cast<unsigned char>(p[k]);
    if (k == 1 ? (b < low || b > high) : !continuationByte(static_cast<char>(b))) return false;
    code = (code << 6) | (b & 0x3F);
  }
  return true;
}

// The explicit embeddings, overrides and isolates of bidirectional text.
bool directionMark(uint32_t code) { return (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069); }

// The start of the character that holds byte p of the text: a UTF-8
// character is whole, any other byte a character of its own.  A byte that
// starts a UTF-8 character is no part of another, so p lies inside a
// character only where one of the three bytes before it starts one that
// reaches p.
size_t characterStart(const char *text, size_t length, size_t p) {
  for (size_t k = 1; k <= 3 && k <= p; k++) {
    size_t n = 1;
    uint32_t code = 0;
    if (utf8Char(text + p - k, length - (p - k), n, code)) return n > k ? p - k : p;
  }
  return p;
}

// text with removeShownControls applied.
std::string withoutControls(const char *text, size_t length, ShownLines lines) {
  std::string s(text, length);
  s.resize(removeShownControls(&s[0], s.size(), lines));
  return s;
}

}  // namespace

size_t removeShownControls(char *text, size_t length, ShownLines lines) {
  const bool several = lines == SEVERAL_LINES;
  size_t out = 0;
  size_t i = 0;
  while (i < length) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) {
      char shown = '?';
      if (c == '\t' || c == '\n') {
        shown = several ? static_cast<char>(c) : ' ';
      } else if (c == '\r') {
        if (several && i + 1 < length && text[i + 1] == '\n') {
          i++;  // the line feed after it ends the line
          continue;
        }
        shown = several ? '\n' : ' ';
      } else if (c == '\v' || c == '\f') {
        shown = ' ';
      }
      text[out++] = shown;
      i++;
    } else if (c < 0x80) {
      text[out++] = static_cast<char>(c);
      i++;
    } else {
      size_t n = 1;
      uint32_t code = 0;
      if (utf8Char(text + i, length - i, n, code)) {
        if (code <= 0x9F)
          text[out++] = '?';
        else if (!directionMark(code)) {
          memmove(text + out, text + i, n);
          out += n;
        }
        i += n;
      } else {
        // A byte of some other encoding: kept unless it is a C1 character there.
        text[out++] = c <= 0x9F ? '?' : static_cast<char>(c);
        i++;
      }
    }
  }
  text[out] = '\0';
  return out;
}

SbString shownText(const char *text, size_t maxBytes, ShownLines lines) {
  if (text == nullptr) return SbString("");
  const size_t length = strlen(text);
  // Cut first (the replacements only ever shorten a text), so that a text
  // of megabytes costs no more than the part that is shown.
  if (length <= maxBytes) return SbString(withoutControls(text, length, lines).c_str());
  static const char ellipsis[] = "...";
  const size_t keep = maxBytes > sizeof ellipsis ? maxBytes - (sizeof ellipsis - 1) : 0;
  size_t head = keep / 2;
  size_t tail = length - (keep - head);
  // Both cuts between characters: the beginning loses the character cut,
  // the end keeps none of it.
  head = characterStart(text, length, head);
  const size_t tailStart = characterStart(text, length, tail);
  if (tailStart != tail) {
    size_t n = 1;
    uint32_t code = 0;
    utf8Char(text + tailStart, length - tailStart, n, code);
    tail = tailStart + n;
  }
  std::string shown = withoutControls(text, head, lines);
  shown += ellipsis;
  shown += withoutControls(text + tail, length - tail, lines);
  return SbString(shown.c_str());
}

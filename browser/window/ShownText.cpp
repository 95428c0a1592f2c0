#include "ShownText.h"

#include <cstring>
#include <string>

namespace {

// True for the second and later bytes of a UTF-8 character.
bool continuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

SbString shownText(const char *text, size_t maxBytes) {
  if (text == nullptr) return SbString("");
  const size_t length = strlen(text);
  if (length <= maxBytes) return SbString(text);
  static const char ellipsis[] = "...";
  const size_t keep = maxBytes > sizeof ellipsis ? maxBytes - (sizeof ellipsis - 1) : 0;
  size_t head = keep / 2;
  size_t tail = length - (keep - head);
  while (head > 0 && continuationByte(text[head])) head--;
  while (tail < length && continuationByte(text[tail])) tail++;
  std::string shown(text, head);
  shown += ellipsis;
  shown.append(text + tail, length - tail);
  return SbString(shown.c_str());
}

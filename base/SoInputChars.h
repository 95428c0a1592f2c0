#ifndef GLIMMORA_SOINPUTCHARS_H
#define GLIMMORA_SOINPUTCHARS_H

// The character classes of the scene reader, as the C locale has them
// whatever the process's locale. Internal to the reader's sources.

namespace soinputchars {

// The white space of the C locale (' ', and '\t' to '\r') as one bit per
// character code, bit n for code n.
constexpr unsigned long long WHITE_SPACE_BITS =
    (1ull << ' ') | (1ull << '\t') | (1ull << '\n') | (1ull << '\v') | (1ull << '\f') | (1ull << '\r');
static_assert(WHITE_SPACE_BITS == 0x100003E00ull, "white space is ' ' and '\\t' to '\\r'");

inline bool isSpaceChar(char c) {
  const unsigned u = static_cast<unsigned char>(c);
  return u <= 32 && ((WHITE_SPACE_BITS >> u) & 1) != 0;
}
inline bool isDigitChar(char c) { return static_cast<unsigned>(c - '0') <= 9; }
inline bool isHexDigitChar(char c) { return isDigitChar(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace soinputchars

#endif

#include "SoInput.h"

#include <locale.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

#include "SoInputChars.h"

// Numbers of the scene reader: ASCII integers and reals (scanned where
// they lie when the bytes are in place, else gathered a character at a
// time) and their big-endian binary words.

using soinputchars::isDigitChar;
using soinputchars::isHexDigitChar;

namespace {

// Number conversion must not follow a decimal-comma locale set by the
// application: every conversion uses this C locale.
locale_t cLocale() {
  static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return loc;
}

const char *skipDigits(const char *p, const char *end) {
  while (p < end && isDigitChar(*p)) p++;
  return p;
}

// The end of an unsigned integer at `p` by the reader's grammar (digits,
// or "0x" and hexadecimal digits; a leading 0 makes the digits octal and
// the value ends at the first 8 or 9, as strtol reads them) with its value,
// or NULL when there is none, it may go on past `end`, or it is too long to
// take here (the character reader then decides).
const char *scanZeroFirst(const char *p, const char *end, unsigned long &value);

inline __attribute__((always_inline)) const char *scanUnsigned(const char *p, const char *end, unsigned long &value) {
  const char *q = p;
  unsigned long v = 0;
  if (q < end && *q >= '1' && *q <= '9') {
    do v = v * 10 + static_cast<unsigned long>(*q++ - '0');
    while (q < end && isDigitChar(*q));
    if (q - p > 18 || q == end) return nullptr;
    value = v;
    return q;
  }
  return scanZeroFirst(p, end, value);
}

// The rest of scanUnsigned: a leading 0 (octal, or "0x" and hexadecimal),
// or no digit at all.
__attribute__((noinline)) const char *scanZeroFirst(const char *p, const char *end, unsigned long &value) {
  unsigned long v = 0;
  const char *q = skipDigits(p, end);
  const size_t n = static_cast<size_t>(q - p);
  if (n == 0 || q == end) return nullptr;
  if (n == 1 && *q == 'x') {
    const char *h = q + 1, *x = h;
    while (x < end && isHexDigitChar(*x)) x++;
    if (x == h || x == end || x - h > 15) return nullptr;
    for (; h < x; h++) {
      const char c = *h;
      v = v * 16 + static_cast<unsigned long>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    q = x;
  } else {
    if (n > 21) return nullptr;
    for (p++; p < q && *p <= '7'; p++) v = v * 8 + static_cast<unsigned long>(*p - '0');
  }
  value = v;
  return q;
}

// Every integer up to 2^53 (a double's significand bits) is a double
// exactly.
const uint64_t EXACT_INTEGER_LIMIT = uint64_t(1) << std::numeric_limits<double>::digits;
static_assert(std::numeric_limits<double>::digits == 53, "IEEE double");

// Powers of ten that a double holds exactly.
const double exactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Converts one number already delimited: locale-free and correctly rounded.
void convertReal(const char *first, const char *last, double &d) {
  // from_chars takes no '+' and leaves out-of-range values to strtod.
  const char *from = *first == '+' ? first + 1 : first;
  std::from_chars_result r = std::from_chars(from, last, d);
  if (r.ec != std::errc() || r.ptr != last) {
    const size_t n = static_cast<size_t>(last - first);
    if (n > SoInput::MAX_NUMBER_LENGTH) {
      // Longer than a number may be (the in-place scanner converts before
      // it checks the length): converted from a copy of its own size.
      const std::string text(first, n);
      d = strtod_l(text.c_str(), nullptr, cLocale());
      return;
    }
    char str[SoInput::MAX_NUMBER_LENGTH + 1];
    memcpy(str, first, n);
    str[n] = '\0';
    d = strtod_l(str, nullptr, cLocale());
  }
}

// The real number at `first` by the reader's grammar ([+-] digits [.
// digits] [(e|E) [+-] digits], at least one mantissa digit), scanned and
// converted in one pass: its end, or NULL when there is none or it may go
// on past `end`.  When the significant digits make an integer m <= 2^53 and
// the decimal exponent e lies within the exact powers of ten, m and 10^|e|
// are exact and the one multiplication or division rounds the true value
// correctly, which is what the general conversion gives; anything else goes
// to the general conversion.
__attribute__((noinline)) const char *scanRealAnyForm(const char *first, const char *end, double &d) {
  const char *p = first;
  const bool negative = p < end && *p == '-';
  if (p < end && (*p == '-' || *p == '+')) p++;
  // The first 19 digits, leading zeros among them, fit in m.
  uint64_t m = 0;
  int exponent = 0;
  size_t digits = 0;
  for (; p < end && isDigitChar(*p); p++, digits++)
    if (digits < 19) m = m * 10 + static_cast<uint64_t>(*p - '0');
  if (p < end && *p == '.') {
    const size_t whole = digits;
    for (p++; p < end && isDigitChar(*p); p++, digits++)
      if (digits < 19) m = m * 10 + static_cast<uint64_t>(*p - '0');
    exponent = -static_cast<int>(digits - whole);
  }
  if (digits == 0) return nullptr;
  if (p < end && (*p == 'e' || *p == 'E')) {
    const char *e = p + 1;
    const bool negativeExponent = e < end && *e == '-';
    if (e < end && (*e == '-' || *e == '+')) e++;
    const char *x = e;
    int value = 0;
    for (; x < end && isDigitChar(*x); x++)
      if (value < 100000) value = value * 10 + (*x - '0');
    if (x == e) return nullptr;
    exponent += negativeExponent ? -value : value;
    p = x;
  }
  if (p == end) return nullptr;
  if (m == 0 && digits <= 19) {
    d = negative ? -0.0 : 0.0;
  } else if (digits <= 19 && m <= EXACT_INTEGER_LIMIT && exponent >= -22 && exponent <= 22) {
    const double v = static_cast<double>(m);
    const double x = exponent < 0 ? v / exactPowersOfTen[-exponent] : v * exactPowersOfTen[exponent];
    d = negative ? -x : x;
  } else {
    convertReal(first, p, d);
  }
  return p;
}

// scanReal for the form most reals take: a mantissa of at most 19 digits
// and no exponent, scanned without counting digits as it goes; the value
// is formed as scanRealAnyForm forms it. Any other form (an exponent, more
// digits) is scanned again by scanRealAnyForm.
inline __attribute__((always_inline)) const char *scanReal(const char *first, const char *end, double &d) {
  const char *p = first;
  if (p == end) return nullptr;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') p++;
  uint64_t m = 0;  // wraps past 19 digits, which go to the general scan
  const char *whole = p;
  while (p < end && isDigitChar(*p)) m = m * 10 + (static_cast<unsigned char>(*p++) - 48u);
  size_t digits = static_cast<size_t>(p - whole);
  int exponent = 0;
  if (p < end && *p == '.') {
    const char *fraction = ++p;
    while (p < end && isDigitChar(*p)) m = m * 10 + (static_cast<unsigned char>(*p++) - 48u);
    exponent = -static_cast<int>(p - fraction);
    digits += static_cast<size_t>(p - fraction);
  }
  if (digits == 0 || p == end) return nullptr;
  if ((*p | 0x20) == 'e' || digits > 19) return scanRealAnyForm(first, end, d);
  if (m == 0) {
    d = negative ? -0.0 : 0.0;
  } else if (m <= EXACT_INTEGER_LIMIT && exponent >= -22) {
    const double v = static_cast<double>(m);
    const double x = exponent < 0 ? v / exactPowersOfTen[-exponent] : v;
    d = negative ? -x : x;
  } else {
    convertReal(first, p, d);
  }
  return p;
}

// A signed integer at *next ([+-] and an unsigned integer, the sign applied
// as strtol applies it); TRUE with *next past it, FALSE (nothing taken) when
// the character reader must decide.
inline __attribute__((always_inline)) bool scanAt(const char **next, const char *end, long &l) {
  const char *p = *next;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') p++;
  unsigned long v;
  const char *stop = scanUnsigned(p, end, v);
  if (stop == nullptr) return false;
  l = negative ? -static_cast<long>(v) : static_cast<long>(v);  // v < 2^63
  *next = stop;
  return true;
}

inline __attribute__((always_inline)) bool scanAt(const char **next, const char *end, unsigned long &l) {
  const char *stop = scanUnsigned(*next, end, l);
  if (stop == nullptr) return false;
  *next = stop;
  return true;
}

inline __attribute__((always_inline)) bool scanAt(const char **next, const char *end, double &d) {
  double v;
  const char *stop = scanReal(*next, end, v);
  if (stop == nullptr || stop - *next > SoInput::MAX_NUMBER_LENGTH) return false;
  d = v;
  *next = stop;
  return true;
}

}  // namespace

SbBool SoInput::readChar(char *string, char charToRead) {
  char c;
  if (!get(c)) return FALSE;
  if (c == charToRead) {
    *string = c;
    return TRUE;
  }
  putBack(c);
  return FALSE;
}

int SoInput::readDigits(char *string, int room, bool (*accept)(char)) {
  int count = 0;
  char c;
  while (get(c)) {
    if (!accept(c)) {
      putBack(c);
      break;
    }
    if (count < room) string[count] = c;
    count++;
  }
  return count;
}

SbBool SoInput::readUnsignedIntegerString(char *str, int size) {
  int room = size - 1;
  int n = readDigits(str, room, isDigitChar);
  if (n == 0 || n > room) return FALSE;
  if (n == 1 && str[0] == '0') {
    // "0x" and hexadecimal digits; a capital X is not part of the number.
    if (n + 1 <= room && readChar(str + 1, 'x')) {
      n = 2;
      int h = readDigits(str + n, room - n, isHexDigitChar);
      if (h == 0 || n + h > room) return FALSE;
      n += h;
    }
  }
  str[n] = '\0';
  return TRUE;
}

SbBool SoInput::readInteger(long &l) {
  // A number wholly in memory is converted where it lies.
  const char **next;
  const char *end;
  if (inPlace(next, end) && *next < end && scanAt(next, end, l)) {
    lastGetFailed = FALSE;
    return TRUE;
  }
  char str[MAX_NUMBER_LENGTH + 1];
  int pos = 0;
  if (readChar(str, '-') || readChar(str, '+')) pos = 1;
  if (!readUnsignedIntegerString(str + pos, static_cast<int>(sizeof str) - pos)) return FALSE;
  // Base 0: "0x" hexadecimal, a leading 0 octal, else decimal; conversion
  // stops at the first digit the base does not have.
  l = strtol_l(str, nullptr, 0, cLocale());
  return TRUE;
}

SbBool SoInput::readUnsignedInteger(unsigned long &l) {
  const char **next;
  const char *end;
  if (inPlace(next, end) && scanAt(next, end, l)) {
    lastGetFailed = FALSE;
    return TRUE;
  }
  char str[MAX_NUMBER_LENGTH + 1];
  if (!readUnsignedIntegerString(str, static_cast<int>(sizeof str))) return FALSE;
  l = strtoul_l(str, nullptr, 0, cLocale());
  return TRUE;
}

SbBool SoInput::readReal(double &d) {
  // A number wholly in memory is scanned where it lies.
  const char **next;
  const char *end;
  if (inPlace(next, end) && scanAt(next, end, d)) {
    lastGetFailed = FALSE;
    return TRUE;
  }
  char str[MAX_NUMBER_LENGTH + 1];
  const int room = MAX_NUMBER_LENGTH;
  int pos = 0;
  if (readChar(str, '-') || readChar(str, '+')) pos = 1;

  int n = readDigits(str + pos, room - pos, isDigitChar);
  if (pos + n > room) return FALSE;
  pos += n;
  int digits = n;
  if (pos < room && readChar(str + pos, '.')) {
    pos++;
    n = readDigits(str + pos, room - pos, isDigitChar);
    if (pos + n > room) return FALSE;
    pos += n;
    digits += n;
  }
  if (digits == 0) return FALSE;

  if (pos < room && (readChar(str + pos, 'e') || readChar(str + pos, 'E'))) {
    pos++;
    if (pos < room && (readChar(str + pos, '-') || readChar(str + pos, '+'))) pos++;
    n = readDigits(str + pos, room - pos, isDigitChar);
    if (n == 0 || pos + n > room) return FALSE;
    pos += n;
  }
  str[pos] = '\0';
  convertReal(str, str + pos, d);
  return TRUE;
}

// ---------------------------------------------------------------------------
// The public overloads: one number of each type
// ---------------------------------------------------------------------------

// A number of type T: where the bytes lie in place, the white space and
// the number in one go; else a binary word (4 bytes, 8 for a double) or
// the ASCII number a character at a time. The scanners and the character
// readers give a wide value (long, unsigned long or double), narrowed as a
// cast narrows it; a binary integer word is signed for the signed types,
// unsigned for the others, and a short keeps its low 16 bits.
template <typename T>
inline __attribute__((always_inline)) SbBool SoInput::readNumber(T &value) {
  using Wide = std::conditional_t<std::is_floating_point_v<T>, double,
                                  std::conditional_t<std::is_signed_v<T>, long, unsigned long>>;
  const char **next;
  const char *end;
  Wide wide;
  if (inPlace(next, end) && skipInPlace(next, end) && scanAt(next, end, wide)) {
    value = static_cast<T>(wide);
    return TRUE;
  }
  if (!skipWhiteSpace()) return FALSE;
  if (curFile->binary) {
    char w[8];
    // A saved word (from a failed string read) is a double's first half.
    if (!readBinaryWord(w)) return FALSE;
    if constexpr (std::is_same_v<T, double>) {
      if (!readBinaryBytes(w + 4, 4)) return FALSE;
      convertDouble(w, &value);
    } else if constexpr (std::is_same_v<T, float>) {
      convertFloat(w, &value);
    } else {
      int32_t v;
      convertLong(w, &v);
      value = std::is_signed_v<T> ? static_cast<T>(v) : static_cast<T>(static_cast<uint32_t>(v));
    }
    return TRUE;
  }
  SbBool ok;
  if constexpr (std::is_floating_point_v<T>)
    ok = readReal(wide);
  else if constexpr (std::is_signed_v<T>)
    ok = readInteger(wide);
  else
    ok = readUnsignedInteger(wide);
  if (!ok) return FALSE;
  value = static_cast<T>(wide);
  return TRUE;
}

SbBool SoInput::read(int &i) { return readNumber(i); }
SbBool SoInput::read(unsigned int &i) { return readNumber(i); }
SbBool SoInput::read(short &s) { return readNumber(s); }
SbBool SoInput::read(unsigned short &s) { return readNumber(s); }
SbBool SoInput::read(long &l) { return readNumber(l); }
SbBool SoInput::read(unsigned long &l) { return readNumber(l); }
SbBool SoInput::read(float &f) { return readNumber(f); }
SbBool SoInput::read(double &d) { return readNumber(d); }
SbBool SoInput::read(float *values, int count) {
  for (int i = 0; i < count; i++)
    if (!readNumber(values[i])) return FALSE;
  return TRUE;
}

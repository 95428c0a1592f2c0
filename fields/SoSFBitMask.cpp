/*
 * Converts an int mask to and from names in a table, in text and in binary. Writing tries one name
 * for the entire value, then splits the value into names and puts leftover bits in one hexadecimal
 * number; reading ORs the pieces back together. The two static functions hold the format and must
 * change together, since the reader has to accept each form the writer produces.
 */
#include "SoSFBitMask.h"

#include <cstdio>
#include <cstdlib>

#include "SoInput.h"
#include "SoOutput.h"
#include "SoReadError.h"

SO_FIELD_TYPE_SOURCE(SoSFBitMask, SoSFEnum)

SbBool SoSFBitMask::isSame(const SoField &f) const {
  // The type is compared first, so the cast runs only on a field of exactly this class.
  return f.getTypeId() == getTypeId() && getValue() == static_cast<const SoSFBitMask &>(f).getValue();
}

const SoField &SoSFBitMask::operator=(const SoField &f) {
  *this = static_cast<const SoSFBitMask &>(f);
  return *this;
}

namespace {

SbBool isDigit(char c) { return c >= '0' && c <= '9'; }

// A binary name holding unnamed bits ("0x4"); FALSE for anything else.
SbBool parseBits(const char *text, int &bits) {
  // strtoul would also take leading blanks or a sign; asking for a digit first refuses "-1". Base
  // 0 then reads "0x4" as 4 and "010" as 8.
  if (!isDigit(text[0])) return FALSE;
  char *end = nullptr;
  unsigned long v = strtoul(text, &end, 0);
  if (end == text || *end != '\0' || v > 0xffffffffUL) return FALSE;
  bits = static_cast<int>(static_cast<unsigned int>(v));
  return TRUE;
}

// ORs the value of one name into val; an unknown name posts the read error.
SbBool orName(SoInput *in, int count, const int *values, const SbName *names, const char *className, const SbName &n,
              int &val) {
  int v;
  if (SoSFEnum::lookUpValue(count, values, names, n, v) || parseBits(n.getString(), v)) {
    val |= v;
    return TRUE;
  }
  SoReadError::post(in, "Unknown %s bit mask value \"%s\"", className, n.getString());
  return FALSE;
}

}  // namespace

SbBool SoSFBitMask::readMaskValue(SoInput *in, int count, const int *values, const SbName *names, const char *className,
                                  int &val) {
  val = 0;
  SbName n;

  if (in->isBinary()) {
    // Names up to an empty one.
    for (;;) {
      if (!in->read(n, TRUE) || n.getLength() == 0) return TRUE;
      if (!orName(in, count, values, names, className, n, val)) return FALSE;
    }
  }

  char c;
  if (!in->read(c)) return FALSE;

  if (c == '(') {
    for (;;) {
      if (in->read(n, TRUE)) {
        if (n.getLength() != 0) {
          if (!orName(in, count, values, names, className, n, val)) return FALSE;
        } else if (in->get(c)) {
          // Bits without a name, written as a number.
          in->putBack(c);
          // The character was only peeked at and put back, so the number is read whole; a ')' is
          // left for the read below, which lets "()" give 0.
          if (isDigit(c)) {
            unsigned long bits;
            if (!in->read(bits)) return FALSE;
            val |= static_cast<int>(static_cast<unsigned int>(bits));
          }
        }
      }
      if (!in->read(c)) {
        SoReadError::post(in, "EOF reached before '%c' in %s value", ')', className);
        return FALSE;
      }
      if (c == ')') return TRUE;
      if (c != '|') {
        SoReadError::post(in, "Expected '%c' or '%c', got '%c' in %s value", '|', ')', c, className);
        return FALSE;
      }
    }
  }

  in->putBack(c);
  if (!in->read(n, TRUE)) return FALSE;
  int v;
  // A bare word must be a table name; in text a number is accepted only inside parentheses, which
  // is where the writer puts it.
  if (lookUpValue(count, values, names, n, v)) {
    val = v;
    return TRUE;
  }
  SoReadError::post(in, "Unknown %s bit mask value \"%s\"", className, n.getString());
  return FALSE;
}

void SoSFBitMask::writeMaskValue(SoOutput *out, int count, const int *values, const SbName *names, int val) {
  const SbName *n;
  if (lookUpName(count, values, names, val, n)) {
    out->write(n->getString());
    if (out->isBinary()) out->write("");
    return;
  }

  const SbBool text = !out->isBinary();
  if (text) out->write('(');
  int remainder = val;
  SbBool first = TRUE;
  for (int i = 0; i < count && remainder != 0; i++) {
    // An entry is used only if all its bits are still left. With entries 1, 2 and 3 and the value
    // 7, 1 leaves 6, 2 leaves 4, 3 is skipped, and 4 goes out as 0x4.
    if ((values[i] & remainder) != values[i]) continue;
    if (!first && text) out->write(" | ");
    out->write(names[i].getString());
    remainder &= ~values[i];
    first = FALSE;
  }
  if (remainder != 0) {
    // Bits no name covers: one number, so that nothing is lost on reading.
    char buf[16];
    snprintf(buf, sizeof buf, "%#x", static_cast<unsigned int>(remainder));
    if (!first && text) out->write(" | ");
    out->write(buf);
  }
  // In binary an empty string ends the list, and readMaskValue stops there.
  if (text)
    out->write(')');
  else
    out->write("");
}

SbBool SoSFBitMask::readValue(SoInput *in) {
  return readMaskValue(in, numEnums, enumValues, enumNames, "SoSFBitMask", value);
}

void SoSFBitMask::writeValue(SoOutput *out) const { writeMaskValue(out, numEnums, enumValues, enumNames, value); }

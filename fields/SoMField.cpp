#include "SoMField.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "SoInput.h"
#include "SoOutput.h"
#include "SoReadBudget.h"
#include "SoReadError.h"

SoType SoMField::classTypeId;
char *SoMField::fieldBuf = nullptr;
size_t SoMField::fieldBufSize = 0;

namespace {

// Room added each time an ASCII list outgrows the field while it is read:
// half the values again (at least 32), so that a long list costs linear
// time; the field is cut to the values read at the end.
int readGrowth(int num) { return num / 2 > 32 ? num / 2 : 32; }

}  // namespace

void SoMField::initClass() {
  if (!classTypeId.isBad()) return;
  classTypeId = SoType::createType(SoField::getClassTypeId(), "MField", createInstance);
}

SoMField::~SoMField() {}

void SoMField::setNum(int n) {
  evaluate();
  if (n > num)
    insertSpace(num, n - num);
  else if (n < num)
    deleteValues(n, -1);
}

void SoMField::deleteValues(int start, int count) {
  evaluate();
  // A range reaching outside the values is cut to them.
  if (start < 0) start = 0;
  if (start > num) start = num;
  if (count < 0 || count > num - start) count = num - start;
  if (count == num) {
    deleteAllValues();
  } else {
    for (int i = start; i < num - count; i++) copyValue(i, i + count);
    makeRoom(num - count);
  }
  valueChanged(TRUE);
}

void SoMField::insertSpace(int start, int count) {
  evaluate();
  if (start < 0) start = 0;
  if (start > num) start = num;
  if (count < 0) count = 0;
  makeRoom(num + count);
  for (int i = num - 1; i >= start + count; i--) copyValue(i, i - count);
  valueChanged(TRUE);
}

void SoMField::makeRoom(int newNum) {
  if (newNum != num) allocValues(newNum);
}

// ---------------------------------------------------------------------------
// File forms
// ---------------------------------------------------------------------------

SbBool SoMField::readValue(SoInput *in) {
  if (in->isBinary()) {
    int count;
    // Every value takes at least one 32-bit word in binary: a count larger
    // than what is left cannot be right and allocates nothing.
    if (!in->read(count) || count < 0 || !in->canReadBinaryItems(count, 4)) {
      SoReadError::post(in, "Couldn't read number of binary values in multiple-value field");
      return FALSE;
    }
    if (!makeRoomToRead(in, count)) return FALSE;
    return readBinaryValues(in, count);
  }

  // A bracket is taken where it stands; anything else is left for the value.
  char c = 0;
  SbBool got = in->readIfOneOf(c, '[', '[');
  if (!got || c != '[') {
    if (!makeRoomToRead(in, 1)) return FALSE;
    return read1Value(in, 0);
  }

  int i = 0;
  got = in->readIfOneOf(c, ']', ']');
  if (got && c == ']') {
    // The empty list.
  } else {
    for (;;) {
      if (i >= num && !makeRoomToRead(in, num + readGrowth(num))) return FALSE;
      if (!read1Value(in, i) || !in->read(c)) {
        SoReadError::post(in, "Couldn't read value %d of field", i + 1);
        return FALSE;
      }
      i++;
      if (c == ',') {
        if (in->readIfOneOf(c, ']', ']') && c == ']') break;
        continue;
      }
      if (c == ']') break;
      SoReadError::post(in, "Expected '%c' or '%c' but got '%c' while reading value %d", ',', ']', c, i);
      return FALSE;
    }
  }
  if (i < num) {
    SoReadBudget::refund(static_cast<size_t>(num - i) * getValueBytes());
    makeRoom(i);
  }
  return TRUE;
}

void SoMField::writeValue(SoOutput *out) const {
  evaluate();
  if (out->isBinary()) {
    out->write(num);
    writeBinaryValues(out);
    return;
  }
  if (num == 1) {
    write1Value(out, 0);
    return;
  }
  const int perLine = getNumValuesPerLine();
  const SbBool compact = out->isCompact();
  out->write('[');
  out->write(' ');
  out->incrementIndent(4);
  for (int i = 0; i < num; i++) {
    write1Value(out, i);
    if (i == num - 1) break;
    out->write(',');
    if (!compact && perLine > 0 && (i + 1) % perLine == 0) {
      out->write('\n');
      out->indent();
      out->write("  ");
    } else {
      out->write(' ');
    }
  }
  out->write(' ');
  out->write(']');
  out->decrementIndent(4);
}

SbBool SoMField::makeRoomToRead(SoInput *in, int newNum) {
  if (newNum > maxNum && !SoReadBudget::charge(static_cast<size_t>(newNum - maxNum) * getValueBytes())) {
    SoReadError::post(in, "Field values take more memory than the scene may");
    return FALSE;
  }
  makeRoom(newNum);
  // Without memory the values stay as they were (a memory error has ended
  // the read).
  return num == newNum;
}

SbBool SoMField::readBinaryValues(SoInput *in, int count) {
  for (int i = 0; i < count; i++) {
    if (!read1Value(in, i)) return FALSE;
  }
  return TRUE;
}

void SoMField::writeBinaryValues(SoOutput *out) const {
  for (int i = 0; i < num; i++) write1Value(out, i);
}

// ---------------------------------------------------------------------------
// Text forms of one value
// ---------------------------------------------------------------------------

void *SoMField::reallocFieldBuf(void *ptr, size_t newSize) {
  void *p = realloc(ptr, newSize);
  if (p != nullptr) {
    fieldBuf = static_cast<char *>(p);
    fieldBufSize = newSize;
  }
  return p;
}

SbBool SoMField::set1(int index, const char *valueString) {
  if (index < 0 || valueString == nullptr) return FALSE;
  SoInput in;
  in.setBuffer(valueString, strlen(valueString));
  if (index >= num) makeRoom(index + 1);
  if (index >= num || !read1Value(&in, index)) return FALSE;
  valueChanged(TRUE);
  return TRUE;
}

void SoMField::get1(int index, SbString &valueString) {
  evaluate();
  if (index < 0 || index >= num) {  // no such value
    valueString.makeEmpty();
    return;
  }
  if (fieldBuf == nullptr) {
    fieldBuf = static_cast<char *>(malloc(1028));
    fieldBufSize = fieldBuf != nullptr ? 1028 : 0;
  }
  SoOutput out;
  out.setBuffer(fieldBuf, fieldBufSize, reallocFieldBuf);
  out.setCompact(TRUE);
  write1Value(&out, index);
  out.reset();
  void *buf;
  size_t nBytes;
  out.getBuffer(buf, nBytes);
  valueString = SbString(std::string(static_cast<const char *>(buf), nBytes).c_str());
}

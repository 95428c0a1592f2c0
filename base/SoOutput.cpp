/*
 * Turns values into the ASCII or binary form of a scene file and sends them to a stream or a
 * growing memory buffer. The public write functions first let checkHeader() put out a header that
 * is due, then format the value and pass it to writeBytes(); binary texts and arrays bound for
 * memory are converted straight into the buffer. Binary items take multiples of four bytes. The
 * paths share writeFailed, which stops output until the target changes or resetBuffer() is called.
 * reset() ends a write and forgets its reference numbers.
 */
#include "SoOutput.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "SbDict.h"
#include "SoDebugError.h"
#include "SoMemoryError.h"

namespace {

struct HeaderEntry {
  const char *text;
  size_t compared;  // ASCII: leading characters compared; binary: whole line
  float version;
};

const HeaderEntry asciiHeaders[] = {
    {"#Tessarin V2.0 ascii", 20, 2.0f},
    {"#Tessarin V1.0 ascii", 20, 1.0f},
    {"#VRML V1.0 ascii", 16, 2.0f},
};

const HeaderEntry binaryHeaders[] = {
    {"#Tessarin V2.0 binary  ", 0, 2.0f},
    {"#Tessarin V1.0 binary  ", 0, 1.0f},
};

const size_t TMP_BUFFER_INITIAL = 64;

// "%g" / "%.16g" in the C locale whatever the process's locale. An infinity
// (a too large number read from a file gives one) is written as a number
// that reads back as the same infinity: "inf" is not a number to the reader
// and would make the whole file unreadable. A NaN has no such form: it is
// refused (FALSE).
SbBool formatReal(double value, int precision, char *out, size_t outSize) {
  out[0] = '\0';
  // Tested first, because a NaN must leave with out empty and FALSE, which the callers turn into a
  // failed write.
  if (std::isnan(value)) return FALSE;
  if (std::isinf(value)) {
    snprintf(out, outSize, "%s", value < 0 ? "-1e999" : "1e999");
    return TRUE;
  }
  // One byte is held back because to_chars writes no terminator; it is added below. Example: 0.1f
  // widened to double and cut to 6 digits gives "0.1".
  std::to_chars_result r = std::to_chars(out, out + outSize - 1, value, std::chars_format::general, precision);
  if (r.ec != std::errc()) {
    out[0] = '\0';
    return FALSE;
  }
  *r.ptr = '\0';
  return TRUE;
}

}  // namespace

float SoOutput::isASCIIHeader(const char *string) {
  if (string == nullptr) return 0.0f;
  for (const HeaderEntry &h : asciiHeaders) {
    // Only the leading characters count, so text after "#VRML V1.0 ascii" is accepted and the
    // result is still 2.0.
    if (strncmp(string, h.text, h.compared) == 0) return h.version;
  }
  return 0.0f;
}

float SoOutput::isBinaryHeader(const char *string) {
  if (string == nullptr) return 0.0f;
  for (const HeaderEntry &h : binaryHeaders) {
    // The whole line must match, both trailing blanks included and without a newline.
    if (strcmp(string, h.text) == 0) return h.version;
  }
  return 0.0f;
}

SoOutput::SoOutput() { init(nullptr); }

SoOutput::SoOutput(SoOutput *dictOut) { init(dictOut); }

// For constructors only: it overwrites the pointers without freeing what they held.
void SoOutput::init(SoOutput *dictOut) {
  fp = stdout;
  toBuffer = FALSE;
  tmpBuffer = nullptr;
  buffer = nullptr;
  curBuf = nullptr;
  bufSize = 0;
  tmpBufSize = 0;
  reallocFunc = nullptr;
  openedHere = FALSE;
  binary = FALSE;
  compact = FALSE;
  wroteHeader = FALSE;
  indentLevel = 0;
  if (dictOut != nullptr) {
    // The dictionary is shared but the count of numbers is not. The lending output deletes it, so
    // it must outlive this one.
    refDict = dictOut->refDict;
    borrowedDict = TRUE;
  } else {
    refDict = new SbDict(251);
    borrowedDict = FALSE;
  }
  refIdCount = 0;
  // Must be cleared before reset() below, which would otherwise empty a borrowed dictionary.
  anyRef = FALSE;
  curStage = COUNT_REFS;
  writeFailed = FALSE;
  reset();
}

SoOutput::~SoOutput() {
  closeFile();
  // A memory buffer from setBuffer() is not freed here; it stays with the caller.
  if (!borrowedDict) delete refDict;
  free(tmpBuffer);
}

void SoOutput::dropOwnTmpBuffer() {
  free(tmpBuffer);
  tmpBuffer = nullptr;
  // The size goes to 0 with the pointer, so the next request starts again from the initial size.
  tmpBufSize = 0;
}

void SoOutput::setFilePointer(FILE *newFP) {
  closeFile();
  fp = newFP;
  openedHere = FALSE;
  toBuffer = FALSE;
  wroteHeader = FALSE;
  writeFailed = FALSE;
  if (binary && tmpBuffer == nullptr) makeRoomInTmpBuf(0);
  // toBuffer is already FALSE here, so a previous memory text gets no terminator from this call;
  // call reset() before switching away from it.
  reset();
}

FILE *SoOutput::getFilePointer() const { return toBuffer ? nullptr : fp; }

SbBool SoOutput::openFile(const char *fileName) {
  // The new file is opened before the old target is touched, which is what keeps that target on
  // failure.
  FILE *newFP = (fileName != nullptr) ? fopen(fileName, "w") : nullptr;
  if (newFP == nullptr) {
    SoDebugError::post("SoOutput::openFile", "Can't open file \"%s\" for writing", fileName != nullptr ? fileName : "");
    return FALSE;
  }
  closeFile();
  fp = newFP;
  openedHere = TRUE;
  toBuffer = FALSE;
  wroteHeader = FALSE;
  writeFailed = FALSE;
  reset();
  if (binary && tmpBuffer == nullptr) makeRoomInTmpBuf(0);
  return TRUE;
}

void SoOutput::closeFile() {
  if (openedHere && fp != nullptr) fclose(fp);
  // Falls back to standard output so that fp never points to a closed stream; a second call then
  // does nothing.
  if (openedHere) fp = stdout;
  openedHere = FALSE;
}

void SoOutput::setBuffer(void *bufPointer, size_t initSize, SoOutputReallocCallback *f, int32_t offset) {
  closeFile();
  toBuffer = TRUE;
  buffer = static_cast<char *>(bufPointer);
  curBuf = buffer;
  bufSize = initSize;
  reallocFunc = f;
  wroteHeader = FALSE;
  writeFailed = FALSE;
  // Memory output converts in place and needs no scratch space.
  dropOwnTmpBuffer();
  if (offset > 0) {
    // The kept bytes count as written: with offset 4 and 8 bytes written, getBuffer() reports 12.
    // If room cannot be made, writeFailed is set and nothing is written over them.
    if (makeRoomInBuf(static_cast<size_t>(offset))) curBuf = buffer + offset;
  }
}

SbBool SoOutput::getBuffer(void *&bufPointer, size_t &nBytes) const {
  if (!toBuffer) return FALSE;
  bufPointer = buffer;
  // The terminator that reset() may add is not counted.
  nBytes = static_cast<size_t>(curBuf - buffer);
  return TRUE;
}

void SoOutput::resetBuffer() {
  curBuf = buffer;
  wroteHeader = FALSE;
  writeFailed = FALSE;
}

void SoOutput::setBinary(SbBool flag) {
  binary = flag;
  // Only binary stream output uses the scratch buffer, so it is allocated just for that case.
  if (binary && !toBuffer && tmpBuffer == nullptr) makeRoomInTmpBuf(0);
}

void SoOutput::noteFailure(const char *what) {
  // Reported once per target; everything after it is dropped.
  if (!writeFailed) SoMemoryError::post(what);
  writeFailed = TRUE;
}

void SoOutput::noteUnwritableNumber() {
  // No number text reads back as a NaN: rather than a file that does not
  // read (or, with the value left out, reads as another scene), the write
  // fails here and nothing more is written.
  if (!writeFailed) SoDebugError::post("SoOutput::write", "Can't write a NaN (not a number) in ASCII form");
  writeFailed = TRUE;
}

SbBool SoOutput::makeRoomInBuf(size_t nBytes) {
  if (writeFailed) return FALSE;
  size_t used = static_cast<size_t>(curBuf - buffer);
  // Keeps the total within a quarter of SIZE_MAX, so the doubling below cannot wrap round.
  if (nBytes > SIZE_MAX / 4 - used) {
    noteFailure("room in the output buffer (size overflow)");
    return FALSE;
  }
  // Strictly less, to keep one byte for the terminator: with 4 used, 4 more and a size of 8, the
  // buffer grows to 16.
  if (used + nBytes < bufSize) return TRUE;
  size_t newSize = bufSize > 0 ? bufSize : 1;
  while (newSize <= used + nBytes) newSize *= 2;
  void *newBuf = (reallocFunc != nullptr) ? reallocFunc(buffer, newSize) : nullptr;
  if (newBuf == nullptr) {
    // The caller keeps its old buffer (and the bytes written so far).
    noteFailure("a larger output buffer");
    return FALSE;
  }
  buffer = static_cast<char *>(newBuf);
  // The buffer may have moved, so the write position is rebuilt from the offset saved before the
  // call.
  curBuf = buffer + used;
  bufSize = newSize;
  return TRUE;
}

SbBool SoOutput::makeRoomInTmpBuf(size_t nBytes) {
  if (tmpBuffer != nullptr && nBytes < tmpBufSize) return TRUE;
  size_t newSize = tmpBufSize > 0 ? tmpBufSize : TMP_BUFFER_INITIAL;
  // Doubles until strictly larger than nBytes: from 64, a request for 100 gives 128 and so does
  // one for 64.
  while (newSize <= nBytes) {
    if (newSize > SIZE_MAX / 4) {
      noteFailure("the output's scratch buffer (size overflow)");
      return FALSE;
    }
    newSize *= 2;
  }
  void *p = realloc(tmpBuffer, newSize);
  // After a failed realloc the old block is still valid, so tmpBuffer and its size are left as
  // they are.
  if (p == nullptr) {
    noteFailure("the output's scratch buffer");
    return FALSE;
  }
  tmpBuffer = static_cast<char *>(p);
  tmpBufSize = newSize;
  return TRUE;
}

void SoOutput::writeBytes(const char *data, size_t n) {
  // After a failure nothing more is written (what follows would be read
  // as part of an incomplete file).
  if (n == 0 || writeFailed) return;
  if (toBuffer) {
    if (!makeRoomInBuf(n)) return;
    memcpy(curBuf, data, n);
    curBuf += n;
  } else {
    if (fwrite(data, 1, n, fp) != n && !writeFailed) {
      SoDebugError::post("SoOutput::write", "Could not write %zu bytes to the output stream", n);
      writeFailed = TRUE;
    }
    // Binary data is flushed at each write, so even a single word costs a flush.
    if (binary) fflush(fp);
  }
}

void SoOutput::writeHeader() {
  // Set even for a compact output, so turning compact off later brings no header until the target
  // changes or resetBuffer() is called.
  wroteHeader = TRUE;
  if (compact) return;
  if (binary) {
    // A line of 24 bytes, so the words that follow stay 4-byte aligned.
    SbString line(getDefaultBinaryHeader());
    line += "\n";
    writeBytes(line.getString(), static_cast<size_t>(line.getLength()));
  } else {
    SbString line(getDefaultASCIIHeader());
    line += "\n\n";
    writeBytes(line.getString(), static_cast<size_t>(line.getLength()));
  }
}

void SoOutput::writeBinaryWord(uint32_t word) {
  char b[4];
  convertLong(static_cast<int32_t>(word), b);
  writeBytes(b, 4);
}

void SoOutput::writeBinaryText(const char *s, size_t len) {
  if (len > 0x7fffffffu) {
    noteFailure("a binary string longer than 2 GB");
    return;
  }
  // Rounds up to a multiple of 4. A text of 5 bytes gives 8, so with the length word 12 bytes are
  // written, the last 3 zero. The stored length stays 5.
  size_t padded = (len + 3) & ~static_cast<size_t>(3);
  size_t total = 4 + padded;
  if (toBuffer) {
    // Room for everything first, so a text is never written in part.
    if (!makeRoomInBuf(total)) return;
    convertLong(static_cast<int32_t>(len), curBuf);
    memcpy(curBuf + 4, s, len);
    memset(curBuf + 4 + len, 0, padded - len);
    curBuf += total;
  } else {
    if (!makeRoomInTmpBuf(total)) return;
    convertLong(static_cast<int32_t>(len), tmpBuffer);
    memcpy(tmpBuffer + 4, s, len);
    memset(tmpBuffer + 4 + len, 0, padded - len);
    writeBytes(tmpBuffer, total);
  }
}

void SoOutput::write(char c) {
  checkHeader();
  if (binary) {
    // The character comes first and three zeros fill the word, which keeps what follows aligned.
    char b[4] = {c, 0, 0, 0};
    writeBytes(b, 4);
  } else {
    writeBytes(&c, 1);
  }
}

void SoOutput::write(const char *s) {
  checkHeader();
  // A null text counts as empty: nothing in ASCII, but in binary still a length word of 0.
  if (s == nullptr) s = "";
  size_t len = strlen(s);
  if (binary)
    writeBinaryText(s, len);
  else
    writeBytes(s, len);
}

// Both the quote and the backslash are escaped, so that every string (one
// ending in a backslash included) reads back unchanged.
SbString SoOutput::quote(const SbString &s) {
  SbString quoted("\"");
  const char *p = s.getString();
  const char *run = p;
  for (; *p != '\0'; p++) {
    if (*p == '"' || *p == '\\') {
      // The end index is inclusive, hence the - 1; the test before it skips empty runs, as between
      // two quotes in a row.
      if (p > run) quoted += SbString(run, 0, static_cast<int>(p - run) - 1);
      quoted += (*p == '"') ? "\\\"" : "\\\\";
      // The next run starts after the escaped character, which has just been added with its
      // backslash.
      run = p + 1;
    }
  }
  if (p > run) quoted += run;
  quoted += "\"";
  return quoted;
}

void SoOutput::write(const SbString &s) {
  checkHeader();
  if (binary) {
    writeBinaryText(s.getString(), static_cast<size_t>(s.getLength()));
    return;
  }
  const SbString quoted = quote(s);
  writeBytes(quoted.getString(), static_cast<size_t>(quoted.getLength()));
}

// Going through SbString selects the quoting overload; the plain text one would write the name
// without quotes.
void SoOutput::write(const SbName &n) { write(SbString(n.getString())); }

void SoOutput::writeAsciiNumber(const char *text) { writeBytes(text, strlen(text)); }

void SoOutput::write(int i) {
  checkHeader();
  if (binary) {
    writeBinaryWord(static_cast<uint32_t>(i));
  } else {
    char buf[32];
    snprintf(buf, sizeof buf, "%d", i);
    writeAsciiNumber(buf);
  }
}

void SoOutput::write(unsigned int i) {
  checkHeader();
  if (binary) {
    writeBinaryWord(i);
  } else {
    char buf[32];
    // Unsigned values are written in hexadecimal: 255 gives 0xff, while 0 gives a plain 0.
    snprintf(buf, sizeof buf, "%#x", i);
    writeAsciiNumber(buf);
  }
}

void SoOutput::write(short s) {
  checkHeader();
  if (binary) {
    // Widened with its sign, so -2 becomes the word FFFFFFFE.
    writeBinaryWord(static_cast<uint32_t>(static_cast<int32_t>(s)));
  } else {
    char buf[32];
    snprintf(buf, sizeof buf, "%ld", static_cast<long>(s));
    writeAsciiNumber(buf);
  }
}

void SoOutput::write(unsigned short s) {
  checkHeader();
  if (binary) {
    writeBinaryWord(static_cast<uint32_t>(s));
  } else {
    char buf[32];
    snprintf(buf, sizeof buf, "%#lx", static_cast<unsigned long>(s));
    writeAsciiNumber(buf);
  }
}

void SoOutput::write(long l) {
  checkHeader();
  if (binary) {
    // Binary keeps the low 32 bits, whatever the size of long.
    writeBinaryWord(static_cast<uint32_t>(l));
  } else {
    char buf[32];
    snprintf(buf, sizeof buf, "%ld", l);
    writeAsciiNumber(buf);
  }
}

void SoOutput::write(unsigned long l) {
  checkHeader();
  if (binary) {
    writeBinaryWord(static_cast<uint32_t>(l));
  } else {
    char buf[32];
    snprintf(buf, sizeof buf, "%#lx", l);
    writeAsciiNumber(buf);
  }
}

void SoOutput::write(float f) {
  checkHeader();
  if (binary) {
    char b[4];
    convertFloat(f, b);
    writeBytes(b, 4);
  } else {
    char buf[64];
    // Six digits for a float, against sixteen for a double.
    if (formatReal(static_cast<double>(f), 6, buf, sizeof buf))
      writeAsciiNumber(buf);
    else
      noteUnwritableNumber();
  }
}

void SoOutput::write(double d) {
  checkHeader();
  if (binary) {
    char b[8];
    convertDouble(d, b);
    // A double takes two words, the high one first.
    writeBytes(b, 8);
  } else {
    char buf[64];
    if (formatReal(d, 16, buf, sizeof buf))
      writeAsciiNumber(buf);
    else
      noteUnwritableNumber();
  }
}

void SoOutput::writeBinaryArray(const int32_t *l, int length) {
  // Comes before the length test, so an empty array still brings out a header that is due.
  checkHeader();
  if (length <= 0) return;
  size_t n = static_cast<size_t>(length) * 4;
  if (toBuffer) {
    if (!makeRoomInBuf(n)) return;
    convertLongArray(l, curBuf, length);
    // Advanced only after the conversion has filled the space reserved above.
    curBuf += n;
  } else {
    if (!makeRoomInTmpBuf(n)) return;
    // The caller's array is left unchanged; the big-endian copy is made in the scratch buffer.
    convertLongArray(l, tmpBuffer, length);
    writeBytes(tmpBuffer, n);
  }
}

void SoOutput::writeBinaryArray(const float *f, int length) {
  checkHeader();
  if (length <= 0) return;
  size_t n = static_cast<size_t>(length) * 4;
  if (toBuffer) {
    if (!makeRoomInBuf(n)) return;
    convertFloatArray(f, curBuf, length);
    curBuf += n;
  } else {
    if (!makeRoomInTmpBuf(n)) return;
    convertFloatArray(f, tmpBuffer, length);
    writeBytes(tmpBuffer, n);
  }
}

void SoOutput::writeBinaryArray(const double *d, int length) {
  checkHeader();
  if (length <= 0) return;
  size_t n = static_cast<size_t>(length) * 8;
  if (toBuffer) {
    if (!makeRoomInBuf(n)) return;
    convertDoubleArray(d, curBuf, length);
    curBuf += n;
  } else {
    if (!makeRoomInTmpBuf(n)) return;
    convertDoubleArray(d, tmpBuffer, length);
    writeBytes(tmpBuffer, n);
  }
}

void SoOutput::indent() {
  checkHeader();
  SbString s;
  // Level 3 gives one tab and then four blanks.
  for (int i = indentLevel / 2; i > 0; i--) s += "\t";
  if (indentLevel % 2 != 0) s += "    ";
  writeBytes(s.getString(), static_cast<size_t>(s.getLength()));
}

void SoOutput::reset() {
  // Binary data gets no terminator, and after a failure the buffer is left alone.
  if (toBuffer && !binary && buffer != nullptr && !writeFailed) {
    // Room for it is always left by makeRoomInBuf.
    size_t used = static_cast<size_t>(curBuf - buffer);
    if (used < bufSize) *curBuf = '\0';
  }
  indentLevel = 0;
  refIdCount = 0;
  // Clears the dictionary only if this output entered something, so one that merely looked up
  // shared references leaves them in place.
  if (anyRef) {
    refDict->clear();
    anyRef = FALSE;
  }
}

int SoOutput::addReference(const SoBase *base) {
  // No check for an earlier entry is made: each call uses up a number, so call findReference()
  // first.
  int id = refIdCount++;
  refDict->enter(reinterpret_cast<SbDictKey>(base), reinterpret_cast<void *>(static_cast<intptr_t>(id)));
  anyRef = TRUE;
  return id;
}

int SoOutput::findReference(const SoBase *base) const {
  void *value;
  // The result of find() decides, not the value: number 0 is stored as a null pointer.
  if (refDict->find(reinterpret_cast<SbDictKey>(base), value))
    return static_cast<int>(reinterpret_cast<intptr_t>(value));
  return -1;
}

// Despite the short argument, four bytes are written to the destination.
void SoOutput::convertShort(short s, char *to) { convertLong(static_cast<int32_t>(s), to); }

void SoOutput::convertLong(int32_t l, char *to) {
  uint32_t u = static_cast<uint32_t>(l);
  // Shifts make the byte order independent of the machine: 1 is stored as 00 00 00 01.
  to[0] = static_cast<char>(u >> 24);
  to[1] = static_cast<char>(u >> 16);
  to[2] = static_cast<char>(u >> 8);
  to[3] = static_cast<char>(u);
}

void SoOutput::convertFloat(float f, char *to) {
  uint32_t u;
  // Copies the bits rather than converting the value: 1.0 is stored as 3F 80 00 00.
  memcpy(&u, &f, 4);
  convertLong(static_cast<int32_t>(u), to);
}

void SoOutput::convertDouble(double d, char *to) {
  uint64_t u;
  memcpy(&u, &d, 8);
  // High half first, so the eight bytes are big-endian as a whole: 1.0 starts with 3F F0.
  convertLong(static_cast<int32_t>(static_cast<uint32_t>(u >> 32)), to);
  convertLong(static_cast<int32_t>(static_cast<uint32_t>(u)), to + 4);
}

void SoOutput::convertLongArray(const int32_t *from, char *to, int len) {
  for (int i = 0; i < len; i++) convertLong(from[i], to + 4 * i);
}

void SoOutput::convertFloatArray(const float *from, char *to, int len) {
  for (int i = 0; i < len; i++) convertFloat(from[i], to + 4 * i);
}

void SoOutput::convertDoubleArray(const double *from, char *to, int len) {
  // The destination needs 8 bytes for each element; the two array functions above need 4.
  for (int i = 0; i < len; i++) convertDouble(from[i], to + 8 * i);
}

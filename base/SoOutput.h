#ifndef GLIMMORA_SOOUTPUT_H
#define GLIMMORA_SOOUTPUT_H

#include <cstdio>

#include "SbBasic.h"
#include "SbName.h"
#include "SbString.h"

class SbDict;
class SoBase;

// Grows a memory output: the old buffer and the new size in bytes; returns
// the new buffer, or NULL when it cannot grow (the old one then stays valid).
typedef void *SoOutputReallocCallback(void *ptr, size_t newSize);

// The writer of the scene file format: ASCII or binary (big-endian 32-bit
// words), to a stream or into a growing memory buffer, with the header
// line, indentation and the reference numbers of DEF and USE.
class SoOutput {
 public:
  // The write action's pass: counting references, then writing.
  enum Stage { COUNT_REFS = 0, WRITE = 1 };

  // Writes ASCII to standard output with its own reference table.
  SoOutput();
  // The same, but shares the reference table of another output (when given).
  explicit SoOutput(SoOutput *dictOut);
  virtual ~SoOutput();
  SoOutput(const SoOutput &) = delete;
  SoOutput &operator=(const SoOutput &) = delete;

  // Writes to a stream the output never closes.
  void setFilePointer(FILE *newFP);
  // The stream, or NULL while writing to memory.
  FILE *getFilePointer() const;
  // Opens a file for writing; FALSE (and the previous target kept) on failure.
  SbBool openFile(const char *fileName);
  // Closes the stream if the output opened it.
  void closeFile();

  // Writes into memory grown through reallocFunc; with an offset, the first
  // offset bytes of the buffer are kept and writing starts after them.
  void setBuffer(void *bufPointer, size_t initSize, SoOutputReallocCallback *reallocFunc, int32_t offset = 0);
  // The buffer and the number of bytes written; FALSE unless writing to memory.
  SbBool getBuffer(void *&bufPointer, size_t &nBytes) const;
  // Current size of the memory buffer.
  size_t getBufferSize() const { return bufSize; }
  // Writing starts again at the start of the buffer, header included.
  void resetBuffer();

  void setBinary(SbBool flag);
  SbBool isBinary() const { return binary; }

  // No header line on a compact output (field values turned into text).
  void setCompact(SbBool flag) { compact = flag; }
  SbBool isCompact() const { return compact; }

  // TRUE once a write could not be completed (a memory buffer that could not
  // grow, a stream that refused bytes, or a NaN asked for in ASCII form);
  // nothing more is written after it. Cleared by every change of target.
  SbBool hasWriteError() const { return writeFailed; }

  void write(char c);
  // A plain text: unquoted in ASCII (keywords, names of classes and fields).
  void write(const char *s);
  // Quoted in ASCII, with '"' and '\' escaped by a backslash.
  void write(const SbString &s);
  // The ASCII form write(SbString) gives: the text in double quotes, with
  // '"' and '\' escaped by a backslash.
  static SbString quote(const SbString &s);
  void write(const SbName &n);
  void write(int i);
  void write(unsigned int i);
  void write(short s);
  void write(unsigned short s);
  void write(long l);
  void write(unsigned long l);
  void write(float f);
  void write(double d);
  // Binary only: consecutive 32-bit words, floats or doubles.
  void writeBinaryArray(const int32_t *l, int length);
  void writeBinaryArray(const float *f, int length);
  void writeBinaryArray(const double *d, int length);

  // One tab per two levels, then four blanks when the level is odd.
  void indent();
  void incrementIndent(int amount = 1) { indentLevel += amount; }
  void decrementIndent(int amount = 1) { indentLevel -= amount; }
  int getIndentLevel() const { return indentLevel; }

  // Ends a complete write: terminates ASCII memory text, clears the
  // indentation and the reference table.
  void reset();

  Stage getStage() const { return static_cast<Stage>(curStage); }
  void setStage(Stage stage) { curStage = stage; }

  // The object's new reference number (0, 1, 2, ...) in this write.
  int addReference(const SoBase *base);
  // Its number, or -1.
  int findReference(const SoBase *base) const;

  // Version of a header line, 0 for none.
  static float isASCIIHeader(const char *string);
  static float isBinaryHeader(const char *string);
  // The header line a new output writes.
  static const char *getDefaultASCIIHeader() { return "#VRML V1.0 ascii"; }
  static const char *getDefaultBinaryHeader() { return "#Tessarin V2.0 binary  "; }

  // Writes the header line (called by the first write to each target).
  void writeHeader();

 protected:
  // Room for nBytes more bytes in the memory buffer (the size stays larger
  // than what is written, leaving room for a terminator).
  SbBool makeRoomInBuf(size_t nBytes);
  SbBool makeRoomInTmpBuf(size_t nBytes);

  // Big-endian stores.
  static void convertShort(short s, char *to);
  static void convertLong(int32_t l, char *to);
  static void convertFloat(float f, char *to);
  static void convertDouble(double d, char *to);
  static void convertLongArray(const int32_t *from, char *to, int len);
  static void convertFloatArray(const float *from, char *to, int len);
  static void convertDoubleArray(const double *from, char *to, int len);

 private:
  void init(SoOutput *dictOut);
  // Raw bytes to the target, no header check.
  void writeBytes(const char *data, size_t n);
  // The header, if due.
  void checkHeader() {
    if (!wroteHeader) writeHeader();
  }
  void writeBinaryWord(uint32_t word);
  void writeBinaryText(const char *s, size_t len);
  void writeAsciiNumber(const char *text);
  void noteFailure(const char *what);
  void noteUnwritableNumber();
  void dropOwnTmpBuffer();

  FILE *fp;
  SbBool toBuffer;
  char *tmpBuffer;
  char *buffer;
  char *curBuf;
  size_t bufSize;
  size_t tmpBufSize;
  SoOutputReallocCallback *reallocFunc;
  SbBool openedHere;
  SbBool binary;
  SbBool compact;
  SbBool wroteHeader;
  int indentLevel;
  SbDict *refDict;
  SbBool borrowedDict;
  int refIdCount;
  SbBool anyRef;
  int curStage;
  SbBool writeFailed;
};

#endif

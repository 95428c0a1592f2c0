#ifndef GLIMMORA_SOINPUT_H
#define GLIMMORA_SOINPUT_H

#include <cstdio>

#include "SbBasic.h"
#include "SbName.h"
#include "SbPList.h"
#include "SbString.h"

class SbDict;
class SoBase;
class SoInput;

// One source on an input's stack: a file, a stream or a memory buffer.
struct SoInputFile {
  SbString name;      // as given, or "<stdin>" and the other fixed texts
  SbString fullName;  // the path it was opened under
  FILE *fp;           // NULL while a memory buffer is read
  // Read-ahead of a regular file, read from it in blocks: block[0] keeps
  // the byte before the block (so that the last byte read can be put back
  // after a refill); the bytes not yet taken are blockCur..blockEnd.  NULL
  // for other streams (pipes, terminals), whose tokens are taken from the
  // stream's own buffer, refilled a read at a time, so that reading never
  // waits for more than is there.
  char *block;
  char *blockCur;
  char *blockEnd;
  // Where the bytes of this source that can be scanned in place lie: the
  // pointer to the next one (curBuf, blockCur, or a stream's read pointer
  // in the C library's buffer) and to the end of them (NULL when the
  // source is read a character at a time).
  const char **inNext;
  const char *const *inEnd;
  const char *buffer;
  const char *curBuf;
  size_t bufSize;
  const char *bufEnd;
  int lineNum;
  SbBool openedHere;
  SbBool binary;
  float version;
  SbBool readHeader;
  SbBool headerOk;
  SbDict *refDict;
  SbBool borrowedDict;
  // Whether names read from this source may open local files (see
  // SoInput::setTrusted).
  SbBool trusted;
  // The header has been read and is valid, and the source is ASCII: its
  // tokens may be scanned where they lie.
  SbBool plainText;

  SoInputFile();
};

// Decides whether an untrusted source may open a file: the input asking,
// the name as written in the data, and the full path about to be opened.
typedef SbBool SoInputFileAccessCallback(const SoInput *in, const char *name, const char *fullName, void *data);

// The reader of the scene file format: a stack of sources (files,
// standard input, a stream or one memory buffer), the search directories
// for named files, the header check, the ASCII tokenizer, the big-endian
// binary form, putting back, and the DEF names of each source.
class SoInput {
 public:
  // Reads standard input.
  SoInput();
  // The same, but sees the DEF names of another input's current source.
  explicit SoInput(SoInput *dictIn);
  virtual ~SoInput();
  SoInput(const SoInput &) = delete;
  SoInput &operator=(const SoInput &) = delete;

  // The search list (created by init, holding ".").
  static void init();
  static void addDirectoryFirst(const char *dirName);
  static void addDirectoryLast(const char *dirName);
  static void addEnvDirectoriesFirst(const char *envVarName);
  static void addEnvDirectoriesLast(const char *envVarName);
  static void removeDirectory(const char *dirName);
  static void clearDirectories();
  static const SbPList &getDirectories();

  // Replaces every source by the named file, looked up in the directories.
  SbBool openFile(const char *fileName, SbBool okIfNotFound = FALSE);
  // Reads the named file first, then returns to the current source.
  SbBool pushFile(const char *fileName);
  // Back to standard input, closing what the input opened.
  void closeFile();
  void setFilePointer(FILE *newFP);
  // Reads size bytes at bufPointer (the buffer stays the caller's).
  void setBuffer(const void *bufPointer, size_t bufSize);

  // Sources are trusted unless told otherwise. Names read from an
  // untrusted source (a downloaded world) never open local files on their
  // own: the file-access callback decides, and without one nothing is
  // opened. Files pushed from an untrusted source are untrusted too.
  void setTrusted(SbBool flag);
  SbBool isTrusted() const;
  static void setFileAccessCallback(SoInputFileAccessCallback *cb, void *data) {
    accessCB = cb;
    accessData = data;
  }

  // Version of the header truncated to an integer; 0 without a valid one.
  int isValidFile();
  FILE *getCurFile() const;
  const char *getCurFileName() const;
  size_t getNumBytesRead() const;
  SbBool isBinary() {
    if (!curFile->readHeader) checkHeader();
    return curFile->binary;
  }
  float getVersion() {
    if (!curFile->readHeader) checkHeader();
    return curFile->version;
  }
  SbBool eof() const;
  // FALSE once the current source's header check has failed.
  SbBool isHeaderValid() const { return curFile->headerOk; }
  void getLocationString(SbString &string) const;

  // TRUE when count items of bytesEach bytes can still be in this binary
  // source: memory buffers and regular files are checked against the bytes
  // left, other streams against a fixed cap. Readers of binary counts call
  // it before they allocate.
  SbBool canReadBinaryItems(int64_t count, int bytesEach) const;

  SbBool get(char &c);
  SbBool read(char &c) {
    const char **next;
    const char *end;
    if (inPlace(next, end) && skipInPlace(next, end)) {
      c = *(*next)++;
      return TRUE;
    }
    return readCharAfterSpace(c);
  }
  // The next character after white space (FALSE at the end), taken only
  // when it is a or b: what read(c) gives, followed by putBack(c) for any
  // other character, without stepping back where the bytes lie in place.
  [[gnu::always_inline]] SbBool readIfOneOf(char &c, char a, char b) {
    const char **next;
    const char *end;
    // Most often the character lies in place after one blank or none.
    if (inPlace(next, end)) {
      const char *p = *next;
      if (p < end && *p == ' ') p++;
      if (p<end &&static_cast<unsigned char>(*p)> ' ' && *p != '#' && !streamEndSeen()) {
        *next = p;
        lastGetFailed = FALSE;
        c = *p;
        if (c == a || c == b) ++*next;
        return TRUE;
      }
    }
    return readIfOneOfAnywhere(c, a, b);
  }
  SbBool read(SbString &s);
  SbBool read(SbName &n, SbBool validIdent = FALSE) {
    const char **next;
    const char *end;
    if (validIdent && inPlace(next, end) && skipInPlace(next, end)) {
      // Nothing that can start an identifier (a letter or '_'; most often
      // the brace after a body's last field or child): the empty name,
      // nothing taken.
      const int c = **next, lower = c | 0x20;
      if (!((lower >= 'a' && lower <= 'z') || c == '_')) {
        n = SbName();
        return TRUE;
      }
      return readIdentifierInPlace(next, end, n);
    }
    return readNameAnywhere(n, validIdent);
  }
  SbBool read(int &i);
  SbBool read(unsigned int &i);
  SbBool read(short &s);
  SbBool read(unsigned short &s);
  SbBool read(long &l);
  SbBool read(unsigned long &l);
  SbBool read(float &f);
  // count floats one after another, as read(float) reads each: FALSE at
  // the first that does not read (those before it are stored).
  SbBool read(float *values, int count);
  SbBool read(double &d);
  SbBool readBinaryArray(int32_t *l, int length);
  SbBool readBinaryArray(float *f, int length);
  SbBool readBinaryArray(double *d, int length);

  // Only the character just taken may be put back.
  void putBack(char c) {
    // The character just taken from a memory buffer read in place.
    if (backBufIndex < 0 && curFile->plainText && curFile->buffer != nullptr && curFile->curBuf > curFile->buffer &&
        !(c == static_cast<char>(EOF) && lastGetFailed)) {
      curFile->curBuf--;
      return;
    }
    putBackAny(c);
  }
  // The text is read again before anything else.
  void putBack(const char *string);

  // DEF names of the current source.
  void addReference(const SbName &name, SoBase *base);
  void removeReference(const SbName &name);
  SoBase *findReference(const SbName &name) const;
  // Gives up an object read from the source that the reader does not keep
  // (a failed object, one of the wrong type): it is released when the input
  // is destroyed (and deleted then unless something took it meanwhile, as a
  // later USE of a name inside it may).
  void dropReadObject(SoBase *base);
  // Who is given those objects when the input is destroyed, each with the
  // reference the input held (NULL, the default: they are unreferenced
  // there and then).
  void setHeldObjectRelease(void (*release)(SoBase *base)) { heldRelease = release; }

  // Group reading goes on after the browser has asked fetches to stop.
  SbBool ignoreChildStop;

  // The browser's stop request: the toolkit does not link the browser, so
  // the browser hands over the address of its flag (URL::childShouldStop)
  // at start-up; NULL (the default) means no request is ever made.
  static void setChildStopFlag(const int *flag) { childStopFlag = flag; }
  // Whether group reading from this input must stop before the next child.
  SbBool shouldChildrenStop() const { return childStopFlag != nullptr && *childStopFlag != 0 && !ignoreChildStop; }

  static inline const int *childStopFlag = nullptr;

  // Limits of tokens.
  enum { MAX_HEADER_LENGTH = 258, MAX_IDENT_LENGTH = 255, MAX_NUMBER_LENGTH = 127 };

 protected:
  // Looks a name up ('/'-rooted as it stands, else in each directory).
  FILE *findFile(const char *fileName, SbString &fullName) const;
  void initFile(FILE *newFP, const char *fileName, SbString *fullName, SbBool openedHere, SbDict *refDict = nullptr);
  SbBool checkHeader();
  SbBool skipWhiteSpace();
  SbBool popFile();
  SbBool readInteger(long &l);
  SbBool readUnsignedInteger(unsigned long &l);
  // Gathers the digits of an unsigned number (at most size - 1 characters).
  SbBool readUnsignedIntegerString(char *str, int size);
  SbBool readReal(double &d);
  // Consumes the run of characters `accept` takes (digits, hex digits);
  // returns how many were consumed, of which only the first room are stored.
  int readDigits(char *string, int room, bool (*accept)(char));
  SbBool readChar(char *string, char charToRead);
  SbBool makeRoomInBuf(size_t nBytes);

  static void convertShort(const char *from, short *s);
  static void convertLong(const char *from, int32_t *l);
  static void convertFloat(const char *from, float *f);
  static void convertDouble(const char *from, double *d);
  static void convertLongArray(const char *from, int32_t *to, int len);
  static void convertFloatArray(const char *from, float *to, int len);
  static void convertDoubleArray(const char *from, double *to, int len);

 private:
  SbBool fromBuffer() const { return curFile->buffer != nullptr; }
  // The bytes of an ASCII source past its header that can be scanned in
  // place (a memory buffer or a file's read-ahead, nothing put back):
  // *next is where reading goes on and is moved past what is taken.
  bool inPlace(const char **&next, const char *&end) {
#if defined(GLIMMORA_CHECK_IN_PLACE)
    checkInPlace();
#endif
    if (inPlaceNext == nullptr) return false;
    next = inPlaceNext;
    end = *inPlaceEnd;
    return true;
  }
  // Notes whether the bytes lie in place (nothing put back, an ASCII
  // source past its header that can be scanned where it lies), and where:
  // called whenever the source, its header's state, its in-place pointers
  // or the put-back text change.
  void noteInPlace() {
    const bool yes = backBufIndex < 0 && curFile->plainText && curFile->inNext != nullptr;
    inPlaceNext = yes ? curFile->inNext : nullptr;
    inPlaceEnd = yes ? curFile->inEnd : nullptr;
  }
#if defined(GLIMMORA_CHECK_IN_PLACE)
  // Aborts when what noteInPlace noted last is not what it would note now.
  void checkInPlace() const;
#endif
  // Skips the white space and whole comments at *next (counting their
  // lines) where they lie, up to end; TRUE when a token character follows
  // there (a comment that goes on past end is left to the character path).
  bool skipInPlace(const char **next, const char *end) {
    const char *p = *next;
    // Most often nothing or one blank comes before a token.
    if (p < end && *p == ' ') p++;
    if (p<end &&static_cast<unsigned char>(*p)> ' ' && *p != '#') {
      *next = p;
      lastGetFailed = FALSE;
      return true;
    }
    return skipSpaceInPlace(next, p, end);
  }
  // The rest of skipInPlace from p on, where white space or a comment
  // stands.
  bool skipSpaceInPlace(const char **next, const char *p, const char *end);
  const char *skipCommentsInPlace(const char *p, const char *end, int &lines);
  // A stream read in place whose end the C library has met: a character
  // put back there goes through ungetc, which forgets that end, so peek
  // takes and puts back as read and putBack do.
  bool streamEndSeen() const {
#if defined(__GLIBC__)
    const int EOF_SEEN = 0x10;
    return curFile->buffer == nullptr && curFile->block == nullptr && (curFile->fp->_flags & EOF_SEEN) != 0;
#else
    return false;
#endif
  }
  // readIfOneOf wherever the character lies.
  SbBool readIfOneOfAnywhere(char &c, char a, char b);
  // read(char) and putBack(char) where the bytes do not lie in place.
  SbBool readCharAfterSpace(char &c);
  void putBackAny(char c);
  size_t bytesLeftInBuffer() const { return curFile->bufSize - static_cast<size_t>(curFile->curBuf - curFile->buffer); }
  // A character straight from the source (no put-back text, no header).
  SbBool getRaw(char &c);
  void putBackRaw(char c);
  // n raw bytes of a binary source; FALSE when they are not all there.
  SbBool readBinaryBytes(char *to, size_t n);
  // length binary items of itemSize (4 or 8) bytes each, for
  // readBinaryArray: read straight into to (from the memory buffer, which is
  // passed over, or from the file) and put in host order in the same pass.
  // FALSE for a negative length or when they are not all there.
  SbBool readBinaryItems(void *to, int length, size_t itemSize);
  // n bytes of big-endian items of itemSize bytes from from to to (which may
  // be from) in host order.
  static void swapBinaryItems(const char *from, void *to, size_t n, size_t itemSize);
  // One 32-bit word, or the saved word of a failed string read.
  SbBool readBinaryWord(char *to4);
  SbBool readBinaryString(SbString &s);
  SbBool readAsciiString(SbString &s);
  SbBool readIdentifier(SbName &n);
  // read(SbName) from where an identifier starts in place, and from
  // anywhere else.
  SbBool readIdentifierInPlace(const char **next, const char *end, SbName &n);
  SbBool readNameAnywhere(SbName &n, SbBool validIdent);
  // The identifier at *next when it ends before end (or the empty name
  // when none starts there); FALSE, nothing taken, when it may go on.
  bool scanIdentifierInPlace(const char **next, const char *end, SbName &n);
  // The same where *next lies before end and an identifier starts there.
  bool scanIdentifierAt(const char **next, const char *end, SbName &n);
  // The same for a string (quoted without escapes, or up to white space).
  bool scanStringInPlace(const char **next, const char *end, SbString &s);
  // The first byte of what inPlace gives that reading may step back to.
  const char *inPlaceStart() const;
  // One number of any type read takes (the public overloads of read).
  template <typename T>
  SbBool readNumber(T &value);
  SbBool headerIfNeeded() { return curFile->readHeader ? curFile->headerOk : checkHeader(); }
  void resetBottom(const char *name, SbBool freshDict);

  static SbPList *directories;
  static SoInputFileAccessCallback *accessCB;
  static void *accessData;

  SbPList files;
  SoInputFile *curFile;
  SbString backBuf;
  int backBufIndex;
  // What inPlace gives (see noteInPlace): NULL when the bytes do not lie
  // in place.
  const char **inPlaceNext = nullptr;
  const char *const *inPlaceEnd = nullptr;
  // The last get() found the end of the input (its char is no byte read).
  SbBool lastGetFailed;
  // Objects held by dropReadObject until the input is destroyed.
  SbPList heldObjects;
  void (*heldRelease)(SoBase *) = nullptr;
  char *tmpBuffer;
  size_t tmpBufSize;
  char backupBuf[8];
  SbBool backupBufUsed;
  // The identifier last read where it lies, and where it began: read again
  // from there (after it was put back) it needs no look-up. Checked against
  // the bytes each time, so a buffer that has changed since is no matter.
  const char *lastIdentAt;
  SbName lastIdent;
  size_t lastIdentLength;
  // It lies in a memory buffer and is known to be there while the source
  // stays the same (forgotten whenever the source changes).
  bool lastIdentFixed;
  void forgetLastIdent() {
    lastIdentAt = nullptr;
    lastIdentFixed = false;
  }
};

#endif

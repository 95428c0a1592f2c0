#include "SoInput.h"

#include <sys/stat.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstdlib>
#include <cstring>
#include <string>

#include "SbDict.h"
#include "SoBase.h"
#include "SoDebugError.h"
#include "SoInputChars.h"
#include "SoOutput.h"
#include "SoReadError.h"

SbPList *SoInput::directories = nullptr;
SoInputFileAccessCallback *SoInput::accessCB = nullptr;
void *SoInput::accessData = nullptr;

using soinputchars::isDigitChar;
using soinputchars::isSpaceChar;

namespace {
// Whether the n bytes at a and b are the same: from 8 to 16 of them as
// their first and last eight (overlapping), fewer or more by memcmp.
inline bool sameBytes(const char *a, const char *b, size_t n) {
  if (n >= 8 && n <= 16) {
    uint64_t x, y, u, v;
    memcpy(&x, a, 8);
    memcpy(&y, b, 8);
    memcpy(&u, a + n - 8, 8);
    memcpy(&v, b + n - 8, 8);
    return ((x ^ y) | (u ^ v)) == 0;
  }
  return memcmp(a, b, n) == 0;
}

const char EOF_CHAR = static_cast<char>(EOF);
const size_t TMP_BUFFER_INITIAL = 64;
// Binary strings and arrays read from streams whose size is unknown (pipes,
// standard input) may not claim more than this many bytes.
const int64_t STREAM_ITEM_CAP = int64_t(256) << 20;
// Stream strings are read in pieces of this size, so a length word that
// lies allocates no more than the bytes that really arrive.
const size_t STRING_CHUNK = 64 * 1024;

SbDictKey nameKey(const SbName &name) { return reinterpret_cast<SbDictKey>(name.getString()); }

SbPList &dirList() {
  // Made on first use as well, so that the search list also works before
  // the database is initialised.
  SoInput::init();
  return const_cast<SbPList &>(SoInput::getDirectories());
}

const size_t FILE_BLOCK = 64 * 1024;

// Notes where the bytes of the source lie to be scanned in place: a
// memory buffer, a regular file's read-ahead block, or another stream's
// own buffer (the C library's, read as its getc reads it).
void startInPlace(SoInputFile *f) {
  f->inNext = nullptr;
  f->inEnd = nullptr;
  if (f->buffer != nullptr) {
    f->bufEnd = f->buffer + f->bufSize;
    f->inNext = &f->curBuf;
    f->inEnd = &f->bufEnd;
  } else if (f->block != nullptr) {
    f->inNext = const_cast<const char **>(&f->blockCur);
    f->inEnd = const_cast<const char *const *>(&f->blockEnd);
  } else if (f->fp != nullptr) {
#if defined(__GLIBC__)
    f->inNext = const_cast<const char **>(&f->fp->_IO_read_ptr);
    f->inEnd = const_cast<const char *const *>(&f->fp->_IO_read_end);
#endif
  }
}

// Gives a regular file its read-ahead block, another stream its buffer
// read in place.
void startBlock(SoInputFile *f) {
  struct stat st;
  if (f->fp != nullptr && fstat(fileno(f->fp), &st) == 0 && S_ISREG(st.st_mode)) {
    f->block = static_cast<char *>(malloc(FILE_BLOCK + 1));
    // Without it the file is read as a stream.
    if (f->block != nullptr) {
      f->block[0] = '\0';
      f->blockCur = f->blockEnd = f->block + 1;
    }
  }
  startInPlace(f);
}

// Drops the read-ahead; a file the caller handed in is left positioned
// just after what was read from it, as if it had been read byte by byte.
void endBlock(SoInputFile *f) {
  f->inNext = nullptr;
  f->inEnd = nullptr;
  if (f->block == nullptr) return;
  if (!f->openedHere && f->fp != nullptr && f->blockEnd > f->blockCur) {
    clearerr(f->fp);
    fseek(f->fp, -static_cast<long>(f->blockEnd - f->blockCur), SEEK_CUR);
  }
  free(f->block);
  f->block = f->blockCur = f->blockEnd = nullptr;
}

// Reads the next block; FALSE at the end of the file.
bool refillBlock(SoInputFile *f) {
  if (f->blockEnd > f->block + 1) f->block[0] = f->blockEnd[-1];
  size_t n = fread(f->block + 1, 1, FILE_BLOCK, f->fp);
  f->blockCur = f->block + 1;
  f->blockEnd = f->blockCur + n;
  return n > 0;
}

}  // namespace

SoInputFile::SoInputFile()
    : fp(nullptr),
      block(nullptr),
      blockCur(nullptr),
      blockEnd(nullptr),
      inNext(nullptr),
      inEnd(nullptr),
      buffer(nullptr),
      curBuf(nullptr),
      bufSize(0),
      bufEnd(nullptr),
      lineNum(1),
      openedHere(FALSE),
      binary(FALSE),
      version(0.0f),
      readHeader(FALSE),
      headerOk(TRUE),
      refDict(nullptr),
      borrowedDict(FALSE),
      trusted(TRUE),
      plainText(FALSE) {}

// ---------------------------------------------------------------------------
// Search list
// ---------------------------------------------------------------------------

void SoInput::init() {
  if (directories != nullptr) return;
  directories = new SbPList;
  directories->append(new SbString("."));
}

const SbPList &SoInput::getDirectories() {
  init();
  return *directories;
}

void SoInput::addDirectoryFirst(const char *dirName) { dirList().insert(new SbString(dirName), 0); }

void SoInput::addDirectoryLast(const char *dirName) { dirList().append(new SbString(dirName)); }

namespace {
void addEnvDirectories(const char *envVarName, bool first) {
  const char *value = envVarName != nullptr ? getenv(envVarName) : nullptr;
  if (value == nullptr) return;
  SbPList &dirs = dirList();
  int at = 0;
  std::string piece;
  for (const char *p = value;; p++) {
    if (*p == '\0' || *p == ':' || *p == ' ' || *p == '\t') {
      if (!piece.empty()) {
        if (first)
          dirs.insert(new SbString(piece.c_str()), at++);
        else
          dirs.append(new SbString(piece.c_str()));
        piece.clear();
      }
      if (*p == '\0') break;
    } else {
      piece += *p;
    }
  }
}
}  // namespace

void SoInput::addEnvDirectoriesFirst(const char *envVarName) { addEnvDirectories(envVarName, true); }

void SoInput::addEnvDirectoriesLast(const char *envVarName) { addEnvDirectories(envVarName, false); }

void SoInput::removeDirectory(const char *dirName) {
  SbPList &dirs = dirList();
  for (int i = 0; i < dirs.getLength(); i++) {
    SbString *s = static_cast<SbString *>(dirs[i]);
    if (*s == dirName) {
      delete s;
      dirs.remove(i);
      return;
    }
  }
}

void SoInput::clearDirectories() {
  SbPList &dirs = dirList();
  for (int i = 0; i < dirs.getLength(); i++) delete static_cast<SbString *>(dirs[i]);
  dirs.truncate(0);
}

// ---------------------------------------------------------------------------
// Sources
// ---------------------------------------------------------------------------

SoInput::SoInput() : SoInput(nullptr) {}

SoInput::SoInput(SoInput *dictIn)
    : ignoreChildStop(FALSE),
      curFile(nullptr),
      backBufIndex(-1),
      lastGetFailed(FALSE),
      tmpBuffer(nullptr),
      tmpBufSize(0),
      backupBufUsed(FALSE),
      lastIdentAt(nullptr),
      lastIdentLength(0),
      lastIdentFixed(false) {
  memset(backupBuf, 0, sizeof backupBuf);
  SoInputFile *f = new SoInputFile;
  files.append(f);
  curFile = f;
  if (dictIn != nullptr) {
    f->refDict = dictIn->curFile->refDict;
    f->borrowedDict = TRUE;
    f->trusted = dictIn->curFile->trusted;
  } else {
    f->refDict = new SbDict;
  }
  resetBottom("<stdin>", FALSE);
  f->fp = stdin;
  startInPlace(f);
  noteInPlace();
}

SoInput::~SoInput() {
  for (int i = 0; i < heldObjects.getLength(); i++) {
    SoBase *held = static_cast<SoBase *>(heldObjects[i]);
    if (heldRelease != nullptr)
      heldRelease(held);
    else
      held->unref();
  }
  closeFile();
  SoInputFile *bottom = static_cast<SoInputFile *>(files[0]);
  if (!bottom->borrowedDict) delete bottom->refDict;
  delete bottom;
  free(tmpBuffer);
}

void SoInput::resetBottom(const char *name, SbBool) {
  forgetLastIdent();
  SoInputFile *f = curFile;
  endBlock(f);
  f->name = name;
  f->fullName = name;
  f->fp = nullptr;
  f->buffer = nullptr;
  f->curBuf = nullptr;
  f->bufSize = 0;
  f->lineNum = 1;
  f->openedHere = FALSE;
  f->binary = FALSE;
  f->version = 0.0f;
  f->readHeader = FALSE;
  f->headerOk = TRUE;
  f->plainText = FALSE;
  // A borrowed dictionary belongs to the input it came from and is kept:
  // that is what makes the other input's names visible here.
  if (!f->borrowedDict) f->refDict->clear();
  backBuf.makeEmpty();
  backBufIndex = -1;
  backupBufUsed = FALSE;
  noteInPlace();
}

void SoInput::closeFile() {
  for (int i = files.getLength() - 1; i > 0; i--) {
    SoInputFile *f = static_cast<SoInputFile *>(files[i]);
    endBlock(f);
    if (f->openedHere && f->fp != nullptr) fclose(f->fp);
    if (!f->borrowedDict) delete f->refDict;
    delete f;
  }
  files.truncate(1);
  curFile = static_cast<SoInputFile *>(files[0]);
  endBlock(curFile);
  if (curFile->openedHere && curFile->fp != nullptr) fclose(curFile->fp);
  resetBottom("<stdin>", TRUE);
  curFile->fp = stdin;
  startInPlace(curFile);
  noteInPlace();
}

void SoInput::initFile(FILE *newFP, const char *fileName, SbString *fullName, SbBool openedHere, SbDict *refDict) {
  forgetLastIdent();
  SoInputFile *f = curFile;
  endBlock(f);
  f->name = fileName;
  f->fullName = (fullName != nullptr) ? *fullName : SbString(fileName);
  f->fp = newFP;
  f->buffer = nullptr;
  f->curBuf = nullptr;
  f->bufSize = 0;
  f->lineNum = 1;
  f->openedHere = openedHere;
  startBlock(f);
  f->binary = FALSE;
  f->version = 0.0f;
  f->readHeader = FALSE;
  f->headerOk = TRUE;
  f->plainText = FALSE;
  if (refDict != nullptr) {
    if (f->refDict != nullptr && !f->borrowedDict) delete f->refDict;
    f->refDict = refDict;
    f->borrowedDict = TRUE;
  } else if (f->refDict == nullptr) {
    f->refDict = new SbDict;
    f->borrowedDict = FALSE;
  } else if (!f->borrowedDict) {
    f->refDict->clear();
  }
  noteInPlace();
}

#if defined(GLIMMORA_CHECK_IN_PLACE)
void SoInput::checkInPlace() const {
  const bool yes = backBufIndex < 0 && curFile->plainText && curFile->inNext != nullptr;
  if (inPlaceNext != (yes ? curFile->inNext : nullptr) || (yes && inPlaceEnd != curFile->inEnd)) {
    fprintf(stderr, "SoInput: where the bytes lie in place was not noted\n");
    abort();
  }
}
#endif

FILE *SoInput::findFile(const char *fileName, SbString &fullName) const {
  if (fileName == nullptr || fileName[0] == '\0') return nullptr;

  auto tryOpen = [&](const SbString &candidate) -> FILE * {
    // An untrusted source (a downloaded world) opens nothing unless the
    // application's check lets it.
    if (!curFile->trusted && (accessCB == nullptr || !accessCB(this, fileName, candidate.getString(), accessData)))
      return nullptr;
    FILE *fp = fopen(candidate.getString(), "r");
    if (fp == nullptr) return nullptr;
    struct stat st;
    if (fstat(fileno(fp), &st) == 0 && S_ISDIR(st.st_mode)) {
      fclose(fp);
      return nullptr;
    }
    return fp;
  };

  if (fileName[0] == '/') {
    SbString candidate(fileName);
    FILE *fp = tryOpen(candidate);
    if (fp != nullptr) fullName = candidate;
    return fp;
  }
  const SbPList &dirs = getDirectories();
  for (int i = 0; i < dirs.getLength(); i++) {
    SbString candidate(*static_cast<const SbString *>(dirs.get(i)));
    candidate += "/";
    candidate += fileName;
    FILE *fp = tryOpen(candidate);
    if (fp != nullptr) {
      fullName = candidate;
      return fp;
    }
  }
  return nullptr;
}

SbBool SoInput::openFile(const char *fileName, SbBool okIfNotFound) {
  SbString fullName;
  FILE *fp = findFile(fileName, fullName);
  if (fp == nullptr) {
    if (!okIfNotFound)
      SoReadError::post(this, "Can't open file \"%s\" for reading", fileName != nullptr ? fileName : "");
    return FALSE;
  }
  closeFile();
  initFile(fp, fileName, &fullName, TRUE);
  if (tmpBuffer == nullptr) makeRoomInBuf(0);
  return TRUE;
}

SbBool SoInput::pushFile(const char *fileName) {
  SbString fullName;
  FILE *fp = findFile(fileName, fullName);
  if (fp == nullptr) {
    SoDebugError::post("SoInput::pushFile", "Can't open file \"%s\" for reading", fileName != nullptr ? fileName : "");
    return FALSE;
  }
  SoInputFile *f = new SoInputFile;
  f->trusted = curFile->trusted;
  files.append(f);
  curFile = f;
  initFile(fp, fileName, &fullName, TRUE);
  if (tmpBuffer == nullptr) makeRoomInBuf(0);
  return TRUE;
}

void SoInput::setFilePointer(FILE *newFP) {
  closeFile();
  initFile(newFP, "<user-defined file pointer>", nullptr, FALSE);
  if (tmpBuffer == nullptr) makeRoomInBuf(0);
}

void SoInput::setBuffer(const void *bufPointer, size_t bufSize) {
  closeFile();
  resetBottom("<user-defined buffer in memory>", TRUE);
  curFile->fp = nullptr;
  curFile->buffer = static_cast<const char *>(bufPointer);
  if (curFile->buffer == nullptr) {
    static const char empty[1] = {0};
    curFile->buffer = empty;
    bufSize = 0;
  }
  curFile->curBuf = curFile->buffer;
  curFile->bufSize = bufSize;
  startInPlace(curFile);
  noteInPlace();
  free(tmpBuffer);
  tmpBuffer = nullptr;
  tmpBufSize = 0;
}

void SoInput::setTrusted(SbBool flag) {
  for (int i = 0; i < files.getLength(); i++) static_cast<SoInputFile *>(files[i])->trusted = flag;
}

SbBool SoInput::isTrusted() const { return curFile->trusted; }

SbBool SoInput::popFile() {
  forgetLastIdent();
  if (files.getLength() <= 1) return FALSE;
  SoInputFile *f = curFile;
  endBlock(f);
  if (f->openedHere && f->fp != nullptr) fclose(f->fp);
  if (!f->borrowedDict) delete f->refDict;
  delete f;
  files.remove(files.getLength() - 1);
  curFile = static_cast<SoInputFile *>(files[files.getLength() - 1]);
  noteInPlace();
  return TRUE;
}

// ---------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------

int SoInput::isValidFile() {
  if (!curFile->readHeader) checkHeader();
  return curFile->headerOk ? static_cast<int>(curFile->version) : 0;
}

FILE *SoInput::getCurFile() const { return fromBuffer() ? nullptr : curFile->fp; }

const char *SoInput::getCurFileName() const { return fromBuffer() ? nullptr : curFile->fullName.getString(); }

size_t SoInput::getNumBytesRead() const {
  return fromBuffer() ? static_cast<size_t>(curFile->curBuf - curFile->buffer) : 0;
}

SbBool SoInput::eof() const {
  if (fromBuffer()) return curFile->curBuf >= curFile->buffer + curFile->bufSize;
  if (curFile->fp == nullptr) return TRUE;
  if (curFile->block != nullptr && curFile->blockCur < curFile->blockEnd) return FALSE;
  return feof_unlocked(curFile->fp);
}

void SoInput::getLocationString(SbString &string) const {
  char num[32];
  int top = files.getLength() - 1;
  const SoInputFile *f = static_cast<const SoInputFile *>(files.get(top));
  snprintf(num, sizeof num, "%3d", f->lineNum);
  string = "\tOccurred at line ";
  string += num;
  string += " in ";
  string += f->fullName;
  for (int i = top - 1; i >= 0; i--) {
    f = static_cast<const SoInputFile *>(files.get(i));
    snprintf(num, sizeof num, "%3d", f->lineNum);
    string += "\n\tIncluded at line ";
    string += num;
    string += " in ";
    string += f->fullName;
  }
}

SbBool SoInput::canReadBinaryItems(int64_t count, int bytesEach) const {
  if (count < 0 || bytesEach < 0) return FALSE;
  if (!curFile->binary) return TRUE;
  int64_t total = count * bytesEach;  // count < 2^31 in practice; bytesEach <= 8
  if (count > (int64_t(1) << 40) || total < 0) return FALSE;
  if (fromBuffer()) return static_cast<uint64_t>(total) <= bytesLeftInBuffer();
  if (curFile->fp == nullptr) return FALSE;
  struct stat st;
  if (fstat(fileno(curFile->fp), &st) == 0 && S_ISREG(st.st_mode)) {
    long pos = ftell(curFile->fp);
    if (pos >= 0 && curFile->block != nullptr) pos -= static_cast<long>(curFile->blockEnd - curFile->blockCur);
    if (pos >= 0) return total <= static_cast<int64_t>(st.st_size) - pos;
  }
  return total <= STREAM_ITEM_CAP;
}

// ---------------------------------------------------------------------------
// Header, characters, white space
// ---------------------------------------------------------------------------

SbBool SoInput::getRaw(char &c) {
  auto result = [&](bool got, char value) {
    c = got ? value : EOF_CHAR;
    lastGetFailed = got ? FALSE : TRUE;
    return got ? TRUE : FALSE;
  };
  if (fromBuffer()) {
    const bool got = curFile->curBuf < curFile->buffer + curFile->bufSize;
    return result(got, got ? *curFile->curBuf++ : EOF_CHAR);
  }
  if (curFile->block != nullptr) {
    const bool got = curFile->blockCur < curFile->blockEnd || refillBlock(curFile);
    return result(got, got ? *curFile->blockCur++ : EOF_CHAR);
  }
  // The process reads its streams from one thread: no stream locking.
  int i = (curFile->fp != nullptr) ? getc_unlocked(curFile->fp) : EOF;
  return result(i != EOF, static_cast<char>(i));
}

void SoInput::putBackRaw(char c) {
  if (fromBuffer()) {
    if (curFile->curBuf > curFile->buffer) curFile->curBuf--;
  } else if (curFile->block != nullptr) {
    if (curFile->blockCur > curFile->block) *--curFile->blockCur = c;
  } else if (curFile->fp != nullptr) {
    ungetc(static_cast<unsigned char>(c), curFile->fp);
  }
}

SbBool SoInput::checkHeader() {
  curFile->readHeader = TRUE;

  char c;
  SbBool gotChar = getRaw(c);
  if (gotChar && c == '#') {
    char header[MAX_HEADER_LENGTH + 1];
    int len = 0;
    header[len++] = c;
    while (getRaw(c)) {
      if (c == '\n') {
        curFile->lineNum++;
        break;
      }
      if (len < MAX_HEADER_LENGTH) header[len++] = c;
    }
    header[len] = '\0';

    float version = SoOutput::isASCIIHeader(header);
    if (version != 0.0f) {
      curFile->binary = FALSE;
      curFile->version = version;
      curFile->plainText = TRUE;
      noteInPlace();
      return TRUE;
    }
    version = SoOutput::isBinaryHeader(header);
    if (version != 0.0f) {
      curFile->binary = TRUE;
      curFile->version = version;
      if (tmpBuffer == nullptr) makeRoomInBuf(0);
      return TRUE;
    }
  } else if (gotChar) {
    putBackRaw(c);
  }

  if (fromBuffer()) {
    // Memory without a header is ASCII of the current version.
    curFile->binary = FALSE;
    curFile->version = 2.0f;
    curFile->plainText = TRUE;
    noteInPlace();
    return TRUE;
  }
  SoReadError::post(this, "File does not have a valid header string");
  curFile->headerOk = FALSE;
  return FALSE;
}

SbBool SoInput::get(char &c) {
  // The common case first: an ASCII source past its header, nothing put
  // back. (At the end of the source getRaw gives FALSE just as the full
  // path does.)
  if (backBufIndex < 0 && curFile->readHeader && curFile->headerOk && !curFile->binary) return getRaw(c);
  if (backBufIndex >= 0) {
    c = backBuf.getString()[backBufIndex++];
    if (c != '\0') {
      lastGetFailed = FALSE;
      return TRUE;
    }
    backBuf.makeEmpty();
    backBufIndex = -1;
    noteInPlace();
  }
  if (!headerIfNeeded()) {
    c = EOF_CHAR;
    lastGetFailed = TRUE;
    return FALSE;
  }
  if (eof()) {
    c = EOF_CHAR;
    lastGetFailed = TRUE;
    return FALSE;
  }
  if (curFile->binary) {
    char unit[4];
    if (!readBinaryBytes(unit, 4)) {
      c = EOF_CHAR;
      lastGetFailed = TRUE;
      return FALSE;
    }
    c = unit[0];
    lastGetFailed = FALSE;
    return TRUE;
  }
  return getRaw(c);
}

const char *SoInput::inPlaceStart() const {
  if (curFile->buffer != nullptr) return curFile->buffer;
  if (curFile->block != nullptr) return curFile->block + 1;
#if defined(__GLIBC__)
  if (curFile->fp != nullptr) return curFile->fp->_IO_read_base;
#endif
  return nullptr;
}

// Whole comments and the white space between them from the '#' at p, up
// to end; where a comment goes on past end, that '#'.
const char *SoInput::skipCommentsInPlace(const char *p, const char *end, int &lines) {
  while (p < end && *p == '#') {
    const void *newline = memchr(p, '\n', static_cast<size_t>(end - p));
    if (newline == nullptr) break;
    p = static_cast<const char *>(newline) + 1;
    lines++;
    while (p < end && isSpaceChar(*p)) lines += *p++ == '\n';
  }
  return p;
}

SbBool SoInput::skipWhiteSpace() {
  // Where the bytes lie in place (the header has been read) runs of white
  // space and whole comments are passed over there.
  const char **next;
  const char *end;
  if (inPlace(next, end) && skipInPlace(next, end)) return TRUE;
  if (!headerIfNeeded()) return FALSE;
  if (!curFile->binary) {
    char c;
    while (get(c)) {
      if (isSpaceChar(c)) {
        if (c == '\n') curFile->lineNum++;
        continue;
      }
      if (c == '#') {
        SbBool ended = FALSE;
        while (get(c)) {
          if (c == '\n') {
            ended = TRUE;
            break;
          }
        }
        if (!ended) {
          SoReadError::post(this, "EOF reached before end of comment");
          break;
        }
        curFile->lineNum++;
        continue;
      }
      putBack(c);
      break;
    }
  }

  // An exhausted pushed file returns to the one that included it.
  if (backBufIndex < 0 && eof() && files.getLength() > 1) {
    popFile();
    return skipWhiteSpace();
  }
  return TRUE;
}

void SoInput::putBackAny(char c) {
  // The end of the input is not put back; a byte 0xff that was read is.
  if (c == EOF_CHAR && lastGetFailed) return;
  if (backBufIndex > 0) {
    backBufIndex--;
    return;
  }
  if (fromBuffer()) {
    if (!curFile->binary && curFile->curBuf > curFile->buffer) curFile->curBuf--;
  } else if (curFile->block != nullptr) {
    if (curFile->blockCur > curFile->block) *--curFile->blockCur = c;
  } else if (curFile->fp != nullptr) {
#if defined(__GLIBC__)
    // The byte just taken from the stream's buffer is stepped back over
    // there, as ungetc does it.
    FILE *fp = curFile->fp;
    const int EOF_SEEN = 0x10;
    if ((fp->_flags & EOF_SEEN) == 0 && fp->_IO_read_ptr > fp->_IO_read_base && fp->_IO_read_ptr[-1] == c) {
      fp->_IO_read_ptr--;
      return;
    }
#endif
    ungetc(static_cast<unsigned char>(c), curFile->fp);
  }
}

void SoInput::putBack(const char *string) {
  // Text that was just taken from where the bytes lie is read again from
  // there: the same characters follow in the same order.
  const char **next;
  const char *end;
  if (string != nullptr && inPlace(next, end)) {
    // Most often the identifier just read.
    if (lastIdentFixed && string == lastIdent.getString() && *next == lastIdentAt + lastIdentLength) {
      *next = lastIdentAt;
      return;
    }
    const size_t n = string == lastIdent.getString() ? lastIdentLength : strlen(string);
    if (n == 0) return;
    const char *start = inPlaceStart();
    if (static_cast<size_t>(*next - start) >= n) {
      const char *back = *next - n;
      if (sameBytes(back, string, n)) {
        *next = back;
        return;
      }
    }
  }
  backBuf = string != nullptr ? string : "";
  backBufIndex = 0;
  noteInPlace();
}

// ---------------------------------------------------------------------------
// Binary helpers
// ---------------------------------------------------------------------------

SbBool SoInput::makeRoomInBuf(size_t nBytes) {
  if (tmpBuffer != nullptr && nBytes < tmpBufSize) return TRUE;
  size_t newSize = tmpBufSize > 0 ? tmpBufSize : TMP_BUFFER_INITIAL;
  while (newSize <= nBytes) {
    if (newSize > SIZE_MAX / 4) return FALSE;
    newSize *= 2;
  }
  void *p = realloc(tmpBuffer, newSize);
  if (p == nullptr) return FALSE;
  tmpBuffer = static_cast<char *>(p);
  tmpBufSize = newSize;
  return TRUE;
}

SbBool SoInput::readBinaryBytes(char *to, size_t n) {
  if (fromBuffer()) {
    if (bytesLeftInBuffer() < n) return FALSE;
    memcpy(to, curFile->curBuf, n);
    curFile->curBuf += n;
    return TRUE;
  }
  if (curFile->fp == nullptr) return FALSE;
  if (curFile->block != nullptr) {
    while (n > 0) {
      if (curFile->blockCur == curFile->blockEnd) {
        if (n >= FILE_BLOCK) {
          // A large read goes straight to its destination. The block is left
          // empty, its first byte the last one read (for a put-back).
          if (fread(to, 1, n, curFile->fp) != n) return FALSE;
          curFile->block[0] = to[n - 1];
          curFile->blockCur = curFile->blockEnd = curFile->block + 1;
          return TRUE;
        }
        if (!refillBlock(curFile)) return FALSE;
      }
      size_t take = static_cast<size_t>(curFile->blockEnd - curFile->blockCur);
      if (take > n) take = n;
      memcpy(to, curFile->blockCur, take);
      curFile->blockCur += take;
      to += take;
      n -= take;
    }
    return TRUE;
  }
  return fread(to, 1, n, curFile->fp) == n;
}

SbBool SoInput::readBinaryWord(char *to4) {
  if (backupBufUsed && !fromBuffer()) {
    memcpy(to4, backupBuf, 4);
    backupBufUsed = FALSE;
    return TRUE;
  }
  return readBinaryBytes(to4, 4);
}

SbBool SoInput::readBinaryString(SbString &s) {
  if (backBufIndex >= 0) {
    s = backBuf.getString() + backBufIndex;
    backBuf.makeEmpty();
    backBufIndex = -1;
    noteInPlace();
    return TRUE;
  }
  if (fromBuffer()) {
    if (bytesLeftInBuffer() < 4) return FALSE;
    int32_t n;
    convertLong(curFile->curBuf, &n);
    if (n < 0) return FALSE;  // the word stays unread
    size_t padded = (static_cast<size_t>(n) + 3) & ~static_cast<size_t>(3);
    // The length must fit in what is left: nothing is taken on trust.
    if (padded > bytesLeftInBuffer() - 4) return FALSE;
    curFile->curBuf += 4;
    s = std::string(curFile->curBuf, static_cast<size_t>(n)).c_str();
    curFile->curBuf += padded;
    return TRUE;
  }

  char word[4];
  if (!readBinaryBytes(word, 4)) {
    s.makeEmpty();
    return TRUE;
  }
  int32_t n;
  convertLong(word, &n);
  if (n < 0) {
    // Kept for the next number read, which then returns it.
    memcpy(backupBuf, word, 4);
    backupBufUsed = TRUE;
    return FALSE;
  }
  size_t padded = (static_cast<size_t>(n) + 3) & ~static_cast<size_t>(3);
  if (!canReadBinaryItems(static_cast<int64_t>(padded), 1)) return FALSE;
  std::string text;
  size_t left = static_cast<size_t>(n);
  while (left > 0) {
    size_t piece = left < STRING_CHUNK ? left : STRING_CHUNK;
    if (!makeRoomInBuf(piece)) return FALSE;
    if (!readBinaryBytes(tmpBuffer, piece)) return FALSE;
    text.append(tmpBuffer, piece);
    left -= piece;
  }
  char pad[4];
  if (padded > static_cast<size_t>(n) && !readBinaryBytes(pad, padded - static_cast<size_t>(n))) return FALSE;
  s = text.c_str();
  return TRUE;
}

// ---------------------------------------------------------------------------
// Strings and names
// ---------------------------------------------------------------------------

SbBool SoInput::readAsciiString(SbString &s) {
  char c;
  if (!get(c)) return FALSE;

  std::string text;
  if (c == '"') {
    SbBool pending = FALSE;  // c already holds the next character
    while (pending || get(c)) {
      pending = FALSE;
      if (c == '"') break;
      if (c == '\\') {
        if (!get(c)) {
          text += '\\';
          break;
        }
        if (c == '"' || c == '\\') {
          text += c;
          continue;
        }
        // Any other escape keeps its backslash; the character after it is
        // read as usual.
        text += '\\';
        pending = TRUE;
        continue;
      }
      if (c == '\n') curFile->lineNum++;
      text += c;
    }
  } else {
    text += c;
    while (get(c)) {
      if (isSpaceChar(c)) {
        putBack(c);
        break;
      }
      text += c;
    }
  }
  // A NUL byte cannot be held by a string: the value is refused rather
  // than cut short there.
  if (text.find('\0') != std::string::npos) return FALSE;
  s = text.c_str();
  return TRUE;
}

namespace {
// s becomes the characters first..last (which hold no NUL).
void assignRange(SbString &s, const char *first, const char *last) {
  const size_t n = static_cast<size_t>(last - first);
  char small[256];
  if (n < sizeof small) {
    memcpy(small, first, n);
    small[n] = '\0';
    s = small;
  } else {
    s = std::string(first, n).c_str();
  }
}
}  // namespace

bool SoInput::scanStringInPlace(const char **next, const char *end, SbString &s) {
  const char *p = *next;
  const char *first, *last;
  int lines = 0;
  if (*p == '"') {
    // A quoted string without escapes.
    first = p + 1;
    last = first;
    while (last < end && *last != '"' && *last != '\\' && *last != '\0') lines += *last++ == '\n';
    if (last == end || *last != '"') return false;
    p = last + 1;
  } else {
    first = p;
    last = p;
    while (last < end && !isSpaceChar(*last) && *last != '\0') last++;
    if (last == end || *last == '\0') return false;
    p = last;
  }
  assignRange(s, first, last);
  *next = p;
  curFile->lineNum += lines;
  lastGetFailed = FALSE;
  return true;
}

SbBool SoInput::read(SbString &s) {
  // A string that lies wholly in place is taken from there.
  const char **next;
  const char *end;
  if (inPlace(next, end) && skipInPlace(next, end) && scanStringInPlace(next, end, s)) return TRUE;
  s.makeEmpty();
  if (!skipWhiteSpace()) return FALSE;
  if (curFile->binary) return readBinaryString(s);
  return readAsciiString(s);
}

namespace {
// Letters, digits and '_' (SbName::isIdentChar), a flag per byte.
struct IdentBytes {
  bool flag[256];
  constexpr IdentBytes() : flag() {
    for (int c = 0; c < 256; c++)
      flag[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  }
};
constexpr IdentBytes IDENT_BYTES;
inline bool isIdentByte(char c) { return IDENT_BYTES.flag[static_cast<unsigned char>(c)]; }

// The end of the run of identifier bytes from p on (p itself when none is
// there), or end when the run reaches it.
inline const char *skipIdentBytes(const char *p, const char *end) {
#if defined(__SSE2__)
  // Sixteen bytes at a time while sixteen lie before end: a byte belongs
  // when it is a digit, '_', or a letter (a letter with bit 5 set is a
  // lower-case one; bytes from 128 on compare as negative and belong to
  // none of the ranges).
  const __m128i belowDigits = _mm_set1_epi8('0' - 1), aboveDigits = _mm_set1_epi8('9' + 1);
  const __m128i belowLetters = _mm_set1_epi8('a' - 1), aboveLetters = _mm_set1_epi8('z' + 1);
  const __m128i lowerBit = _mm_set1_epi8(0x20), underscore = _mm_set1_epi8('_');
  while (end - p >= 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    const __m128i lower = _mm_or_si128(x, lowerBit);
    const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(x, belowDigits), _mm_cmplt_epi8(x, aboveDigits));
    const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(lower, belowLetters), _mm_cmplt_epi8(lower, aboveLetters));
    const __m128i ident = _mm_or_si128(_mm_or_si128(digit, letter), _mm_cmpeq_epi8(x, underscore));
    const unsigned others = ~static_cast<unsigned>(_mm_movemask_epi8(ident)) & 0xffffu;
    if (others != 0) return p + __builtin_ctz(others);
    p += 16;
  }
#endif
  while (p < end && isIdentByte(*p)) p++;
  return p;
}
}  // namespace

inline __attribute__((always_inline)) bool SoInput::scanIdentifierAt(const char **next, const char *end, SbName &n) {
  const char *start = *next;
  // The readers put back a word they do not take (the first field name
  // that turns out to be a child, ...), and the next reader reads it again
  // from the same place: it is known there.
  if (start == lastIdentAt && (lastIdentFixed || (static_cast<size_t>(end - start) > lastIdentLength &&
                                                  sameBytes(start, lastIdent.getString(), lastIdentLength) &&
                                                  !isIdentByte(start[lastIdentLength])))) {
    n = lastIdent;
    *next = start + lastIdentLength;
    lastGetFailed = FALSE;
    return true;
  }
  const char *p = skipIdentBytes(start + 1, end);
  if (p == end) return false;  // it may go on past what lies here
  const size_t len = static_cast<size_t>(p - start);
  if (len <= MAX_IDENT_LENGTH) {
    n = end - start >= 8 ? SbName::fromLongerText(start, len) : SbName(start, len);
    lastIdentAt = start;
    lastIdent = n;
    lastIdentLength = len;
    // A memory buffer does not change while it is read (a file's block
    // and a stream's buffer are refilled).
    lastIdentFixed = fromBuffer();
  } else {
    n = SbName(start, static_cast<size_t>(MAX_IDENT_LENGTH));
  }
  *next = p;
  lastGetFailed = FALSE;
  return true;
}

bool SoInput::scanIdentifierInPlace(const char **next, const char *end, SbName &n) {
  const char *start = *next;
  if (start >= end) return false;
  if (isDigitChar(*start) || !isIdentByte(*start)) {
    // Nothing that can start an identifier: the empty name, nothing taken.
    n = SbName();
    lastGetFailed = FALSE;
    return true;
  }
  return scanIdentifierAt(next, end, n);
}

SbBool SoInput::readIdentifier(SbName &n) {
  // An identifier that lies wholly in place is looked up where it lies.
  const char **next;
  const char *end;
  if (inPlace(next, end) && scanIdentifierInPlace(next, end, n)) return TRUE;
  char buf[MAX_IDENT_LENGTH + 1];
  int len = 0;
  char c;
  if (get(c)) {
    if (!SbName::isIdentStartChar(c)) {
      putBack(c);
    } else {
      buf[len++] = c;
      while (get(c)) {
        if (!SbName::isIdentChar(c)) {
          putBack(c);
          break;
        }
        // Past the limit the characters are read and dropped.
        if (len < MAX_IDENT_LENGTH) buf[len++] = c;
      }
    }
  }
  buf[len] = '\0';
  n = SbName(buf);
  return TRUE;
}

SbBool SoInput::readIdentifierInPlace(const char **next, const char *end, SbName &n) {
  if (scanIdentifierAt(next, end, n)) return TRUE;
  return readNameAnywhere(n, TRUE);
}

SbBool SoInput::readNameAnywhere(SbName &n, SbBool validIdent) {
  if (!skipWhiteSpace()) return FALSE;
  if (curFile->binary || !validIdent) {
    SbString s;
    SbBool ok = read(s);
    // At the end of a pushed binary file the name is in the file below.
    if (curFile->binary && files.getLength() > 1 && eof() && (!ok || s.getLength() == 0)) {
      popFile();
      ok = read(s);
    }
    if (!ok) return FALSE;
    n = SbName(s);
    return TRUE;
  }
  return readIdentifier(n);
}

bool SoInput::skipSpaceInPlace(const char **next, const char *p, const char *end) {
  int lines = 0;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // A line's end and the next line's indentation (fewer than eight
  // blanks) before a token: the blanks counted in one eight-byte word
  // (its first byte the first in memory), a byte that is no blank being
  // one whose xor with blanks is not zero.
  if (end - p > 8 && *p == '\n') {
    uint64_t word;
    memcpy(&word, p + 1, 8);
    const uint64_t others = word ^ 0x2020202020202020ull;
    if (others != 0) {
      const char *q = p + 1 + (__builtin_ctzll(others) >> 3);
      if (static_cast<unsigned char>(*q) > ' ' && *q != '#') {
        *next = q;
        curFile->lineNum++;
        lastGetFailed = FALSE;
        return true;
      }
    }
  }
#endif
  // ' ' and '\t' to '\r': the white space of the C locale; runs of
  // blanks (indentation) in a tight loop.
  for (;;) {
    while (p < end && *p == ' ') p++;
    if (p == end || static_cast<unsigned char>(*p - '\t') > '\r' - '\t') break;
    lines += *p++ == '\n';
  }
  if (p < end && *p == '#') p = skipCommentsInPlace(p, end, lines);
  *next = p;
  if (lines != 0) curFile->lineNum += lines;
  if (p < end && *p != '#') {
    lastGetFailed = FALSE;
    return true;
  }
  return false;
}

SbBool SoInput::readIfOneOfAnywhere(char &c, char a, char b) {
  const char **next;
  const char *end;
  if (inPlace(next, end) && skipInPlace(next, end) && !streamEndSeen()) {
    c = **next;
    if (c == a || c == b) ++*next;
    return TRUE;
  }
  if (!read(c)) return FALSE;
  if (c != a && c != b) putBack(c);
  return TRUE;
}

SbBool SoInput::readCharAfterSpace(char &c) {
  if (!skipWhiteSpace()) return FALSE;
  return get(c);
}

SbBool SoInput::readBinaryItems(void *to, int length, size_t itemSize) {
  if (length < 0) return FALSE;
  if (length == 0) return TRUE;
  if (!skipWhiteSpace()) return FALSE;
  const size_t n = static_cast<size_t>(length) * itemSize;
  if (fromBuffer()) {
    if (bytesLeftInBuffer() < n) return FALSE;
    swapBinaryItems(curFile->curBuf, to, n, itemSize);
    curFile->curBuf += n;
    return TRUE;
  }
  if (!canReadBinaryItems(length, static_cast<int>(itemSize))) return FALSE;
  // In pieces that stay in the cache while they are put in host order.
  const size_t PIECE = 256 * 1024;
  char *dest = static_cast<char *>(to);
  for (size_t done = 0; done < n;) {
    size_t piece = n - done < PIECE ? n - done : PIECE;
    if (!readBinaryBytes(dest + done, piece)) return FALSE;
    swapBinaryItems(dest + done, dest + done, piece, itemSize);
    done += piece;
  }
  return TRUE;
}

void SoInput::swapBinaryItems(const char *from, void *to, size_t n, size_t itemSize) {
  // Big-endian words to host order, as raw bits (NaN payloads, infinities
  // and subnormals come through unchanged). from may be to.
  char *dest = static_cast<char *>(to);
  if (itemSize == 8) {
    for (size_t i = 0; i + 8 <= n; i += 8) {
      uint64_t u;
      memcpy(&u, from + i, 8);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
      u = __builtin_bswap64(u);
#endif
      memcpy(dest + i, &u, 8);
    }
    return;
  }
  for (size_t i = 0; i + 4 <= n; i += 4) {
    uint32_t u;
    memcpy(&u, from + i, 4);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    u = __builtin_bswap32(u);
#endif
    memcpy(dest + i, &u, 4);
  }
}

SbBool SoInput::readBinaryArray(int32_t *l, int length) { return readBinaryItems(l, length, 4); }

SbBool SoInput::readBinaryArray(float *f, int length) { return readBinaryItems(f, length, 4); }

SbBool SoInput::readBinaryArray(double *d, int length) { return readBinaryItems(d, length, 8); }

void SoInput::convertShort(const char *from, short *s) {
  int32_t l;
  convertLong(from, &l);
  *s = static_cast<short>(static_cast<uint16_t>(static_cast<uint32_t>(l) & 0xffff));
}

void SoInput::convertLong(const char *from, int32_t *l) {
  const unsigned char *b = reinterpret_cast<const unsigned char *>(from);
  uint32_t u = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
  *l = static_cast<int32_t>(u);
}

void SoInput::convertFloat(const char *from, float *f) {
  int32_t l;
  convertLong(from, &l);
  memcpy(f, &l, 4);
}

void SoInput::convertDouble(const char *from, double *d) {
  int32_t hi, lo;
  convertLong(from, &hi);
  convertLong(from + 4, &lo);
  uint64_t u = (uint64_t(static_cast<uint32_t>(hi)) << 32) | static_cast<uint32_t>(lo);
  memcpy(d, &u, 8);
}

void SoInput::convertLongArray(const char *from, int32_t *to, int len) {
  for (int i = 0; i < len; i++) convertLong(from + 4 * i, to + i);
}

void SoInput::convertFloatArray(const char *from, float *to, int len) {
  for (int i = 0; i < len; i++) convertFloat(from + 4 * i, to + i);
}

void SoInput::convertDoubleArray(const char *from, double *to, int len) {
  for (int i = 0; i < len; i++) convertDouble(from + 8 * i, to + i);
}

// ---------------------------------------------------------------------------
// DEF names
// ---------------------------------------------------------------------------

void SoInput::addReference(const SbName &name, SoBase *base) {
  curFile->refDict->enter(nameKey(name), base);
  const char *s = name.getString();
  if (s[0] == '\0' || base == nullptr) return;

  // Version 1.0 wrote "_" and a number for objects without a name.
  if (curFile->version == 1.0f && s[0] == '_') {
    const char *p = s + 1;
    while (isDigitChar(*p)) p++;
    if (*p == '\0') return;
  }
  // "name+n" was written for several objects of one name.
  const char *plus = strchr(s, '+');
  if (plus != nullptr) {
    if (plus == s) return;
    base->setName(SbName(SbString(s, 0, static_cast<int>(plus - s) - 1)));
    return;
  }
  base->setName(name);
}

void SoInput::dropReadObject(SoBase *base) {
  if (base == nullptr) return;
  // Not deleted now: a DEF name of the source may name it or something it
  // holds, and a later USE would find a deleted object. With a borrowed name
  // dictionary the lending input may still USE it after this input is done:
  // it is left alone.
  if (curFile->borrowedDict || heldObjects.find(base) >= 0) return;
  base->ref();
  heldObjects.append(base);
}

void SoInput::removeReference(const SbName &name) { curFile->refDict->remove(nameKey(name)); }

SoBase *SoInput::findReference(const SbName &name) const {
  void *value;
  if (curFile->refDict->find(nameKey(name), value)) return static_cast<SoBase *>(value);
  return nullptr;
}

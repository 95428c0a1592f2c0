/*
 * Backs the debugging helpers with two dictionaries and one line buffer, created on first use and
 * kept for the life of the process. GetEnv also serves RTPrintf, which asks it once for the buffer
 * length.
 */
#include "SoDebug.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "SbDict.h"
#include "SbName.h"
#include "SoNode.h"
#include "SoWriteAction.h"

namespace {
SbDict *envDict = nullptr;
SbDict *nameDict = nullptr;

const int LINE_LENGTH = 200;
char *printBuffer = nullptr;
int linesInBuffer = 0;
int bufferLines = 0;
}  // namespace

const char *SoDebug::GetEnv(const char *name) {
  if (envDict == nullptr) envDict = new SbDict(251);
  // Names are kept as SbName, so equal names share one key.
  SbDictKey key = reinterpret_cast<SbDictKey>(SbName(name).getString());
  void *value;
  if (envDict->find(key, value)) return static_cast<const char *>(value);
  const char *v = getenv(name);
  envDict->enter(key, const_cast<char *>(v));
  return v;
}

void SoDebug::RTPrintf(const char *format, ...) {
  if (printBuffer == nullptr) {
    const char *len = GetEnv("TS_DEBUG_BUFLEN");
    bufferLines = (len != nullptr) ? atoi(len) : 0;
    // Unset, non-numeric, zero and negative lengths all become 100.
    if (bufferLines < 1) bufferLines = 100;
    printBuffer = static_cast<char *>(calloc(static_cast<size_t>(bufferLines), LINE_LENGTH));
    if (printBuffer == nullptr) return;
    linesInBuffer = 0;
  }
  va_list ap;
  va_start(ap, format);
  // Slots are 200 bytes, so the third message starts at 400; longer text is cut to 199 characters
  // plus the terminator.
  vsnprintf(printBuffer + linesInBuffer * LINE_LENGTH, LINE_LENGTH, format, ap);
  va_end(ap);
  // With 100 lines, the first 99 calls return here and print nothing.
  if (++linesInBuffer < bufferLines) return;
  for (int i = 0; i < linesInBuffer; i++) fputs(printBuffer + i * LINE_LENGTH, stderr);
  if (bufferLines > 1) fputc('\n', stderr);
  fflush(stderr);
  linesInBuffer = 0;
}

void SoDebug::NamePtr(const char *name, void *ptr) {
  if (nameDict == nullptr) nameDict = new SbDict(251);
  // SbName's stored string outlives the caller's buffer, so keeping its pointer is enough.
  nameDict->enter(reinterpret_cast<SbDictKey>(ptr), const_cast<char *>(SbName(name).getString()));
}

const char *SoDebug::PtrName(void *ptr) {
  void *value;
  if (nameDict != nullptr && nameDict->find(reinterpret_cast<SbDictKey>(ptr), value))
    return static_cast<const char *>(value);
  return "<noName>";
}

void SoDebug::write(SoNode *node) {
  if (node == nullptr) return;
  node->ref();
  SoWriteAction wa;
  wa.apply(node);
  // Drops the reference without deleting, so a node that arrived with a count of zero survives the
  // write.
  node->unrefNoDelete();
}

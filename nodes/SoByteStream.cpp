/*
 * Turns scene paths into a block of bytes and back. The node and path forms of convert wrap their
 * argument and pass it down to the list form, which does the writing and stores the result. In the
 * other direction, unconvert reads paths from a block until no more come.
 */
#include "SoByteStream.h"

#include <cstdlib>

#include "SoDB.h"
#include "SoDebugError.h"
#include "SoInput.h"
#include "SoNode.h"
#include "SoOutput.h"
#include "SoPath.h"
#include "SoPathList.h"
#include "SoWriteAction.h"

namespace {
// Growth uses realloc, so the starting buffer must come from malloc.
void *growBuffer(void *ptr, size_t newSize) { return realloc(ptr, newSize); }
}  // namespace

SoByteStream::SoByteStream() : data(nullptr), numBytes(0) {}

SoByteStream::~SoByteStream() { free(data); }

void SoByteStream::convert(SoPathList *pathList, SbBool binaryFormat) {
  free(data);
  // Cleared before the early returns, so an empty list or failed allocation leaves no dangling
  // pointer.
  data = nullptr;
  numBytes = 0;
  if (pathList == nullptr || pathList->getLength() == 0) return;

  void *buffer = malloc(128);
  if (buffer == nullptr) return;
  SoOutput out;
  out.setBinary(binaryFormat);
  out.setBuffer(buffer, 128, growBuffer);
  SoWriteAction wa(&out);
  wa.apply(*pathList);

  size_t n = 0;
  void *written = nullptr;
  // Growth may have moved the block, so its address is taken from the output.
  if (out.getBuffer(written, n)) {
    data = written;
    numBytes = static_cast<unsigned long>(n);
  } else {
    free(buffer);
  }
}

void SoByteStream::convert(SoPath *path, SbBool binaryFormat) {
  SoPathList list;
  if (path != nullptr) list.append(path);
  convert(&list, binaryFormat);
  list.truncate(0);  // the list's destructor does not unreference
}

void SoByteStream::convert(SoNode *node, SbBool binaryFormat) {
  SoPath *path = new SoPath(node);
  // This reference keeps the new path alive while the temporary list takes and drops its own.
  path->ref();
  convert(path, binaryFormat);
  path->unref();
}

SoPathList *SoByteStream::unconvert(SoByteStream *byteStream) {
  return unconvert(byteStream->data, byteStream->numBytes);
}

SoPathList *SoByteStream::unconvert(void *data, unsigned long numBytes) {
  if (data == nullptr) {
    SoDebugError::post("SoByteStream::unconvert", "data is NULL");
    return nullptr;
  }
  if (numBytes == 0) {
    SoDebugError::post("SoByteStream::unconvert", "numBytes is 0");
    return nullptr;
  }
  SoInput in;
  in.setBuffer(data, numBytes);
  SoPathList *list = new SoPathList;
  for (;;) {
    SoPath *path = nullptr;
    // Paths read before a failure are kept, so the list may be empty but is not null.
    if (!SoDB::read(&in, path) || path == nullptr) break;
    list->append(path);
  }
  return list;
}

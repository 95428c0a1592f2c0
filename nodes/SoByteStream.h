#ifndef GLIMMORA_SOBYTESTREAM_H
#define GLIMMORA_SOBYTESTREAM_H

#include "SbBasic.h"

class SoNode;
class SoPath;
class SoPathList;

// A node, a path or a list of paths as one block of scene-file bytes, and
// such a block turned back into paths (the clipboard's transfer format).
class SoByteStream {
 public:
  SoByteStream();
  ~SoByteStream();
  SoByteStream(const SoByteStream &) = delete;
  SoByteStream &operator=(const SoByteStream &) = delete;

  // Replaces the bytes by the scene: every path of the list in order (a
  // NULL or empty list leaves the stream empty), one path, or a node (as a
  // path of its own).
  void convert(SoPathList *pathList, SbBool binaryFormat = TRUE);
  void convert(SoPath *path, SbBool binaryFormat = TRUE);
  void convert(SoNode *node, SbBool binaryFormat = TRUE);

  // The bytes (malloc'ed, owned by the stream; NULL when empty).
  void *getData() const { return data; }
  unsigned long getNumBytes() const { return numBytes; }

  // A new path list (the caller owns it) with the paths the bytes hold;
  // NULL for NULL data or no bytes.
  static SoPathList *unconvert(SoByteStream *byteStream);
  static SoPathList *unconvert(void *data, unsigned long numBytes);

 private:
  void *data;
  unsigned long numBytes;
};

#endif

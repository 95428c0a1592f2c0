#include "VrmlURL.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Mailcap.h"
#include "SceneSize.h"
#include "SoDB.h"
#include "SoInput.h"
#include "SoOutput.h"
#include "SoSeparator.h"
#include "SoType.h"
#include "VrmlSeparator.h"
#include "VrmlViewer.h"

int VrmlURL::sourceFd = -1;

VrmlURL::VrmlURL(const SbString &url)
    : URL(url), scene(nullptr), tempFd(-1), firstChunk(TRUE), firstLineLength(0) {
  urlKind = WORLD_URL;
  firstLine[0] = '\0';
}

URL *VrmlURL::copy() const {
  VrmlURL *u = new VrmlURL(urlString);
  copyInto(u);
  return u;
}

VrmlURL::~VrmlURL() {
  if (scene != nullptr) {
    scene->unref();
    scene = nullptr;
    // The world read becomes the one whose source can be viewed and saved.
    if (urlKind == WORLD_URL && tempFd >= 0) {
      setSourceDescriptor(tempFd);
      tempFd = -1;
    }
  }
  endData();
}

void VrmlURL::setSourceDescriptor(int fd) {
  if (sourceFd >= 0) close(sourceFd);
  sourceFd = fd;
}

void VrmlURL::endData() {
  if (tempFd >= 0) close(tempFd);
  tempFd = -1;
}

SbBool VrmlURL::startData() {
  firstChunk = TRUE;
  firstLineLength = 0;
  endData();  // what an earlier fetch of this object kept
  tempFd = makeTempFile("GMWRL");
  if (tempFd < 0) {
    errorCode = URL_NO_TEMP_FILE;
    return FALSE;
  }
  return TRUE;
}

SbBool VrmlURL::processData(const char *bytes, unsigned int count) {
  if (strcmp(mimeType.getString(), "x-world/x-vrml") != 0) {
    errorCode = URL_NOT_VRML;
    return FALSE;
  }
  // The first line may come in pieces (a long reply header leaves only a
  // few bytes of the body in the first read).
  if (firstChunk && !checkFirstLine(bytes, count, FALSE)) return FALSE;
  return writeChunk(tempFd, bytes, count);
}

SbBool VrmlURL::checkFirstLine(const char *bytes, unsigned int count, SbBool atEnd) {
  bool whole = atEnd || encoding.getLength() > 0;  // encoded data is not checked
  for (unsigned int n = 0; n < count && !whole; ++n) {
    if (bytes[n] == '\n') {
      whole = true;
    } else {
      firstLine[firstLineLength++] = bytes[n];
      whole = firstLineLength >= 79;
    }
  }
  if (!whole) return TRUE;
  firstChunk = FALSE;
  firstLine[firstLineLength] = '\0';
  if (encoding.getLength() == 0 && SoOutput::isASCIIHeader(firstLine) == 0 &&
      SoOutput::isBinaryHeader(firstLine) == 0) {
    errorCode = URL_NOT_VRML;
    return FALSE;
  }
  return TRUE;
}

SbBool VrmlURL::finishData() {
  if (errorCode != URL_OK) {
    endData();
    return FALSE;
  }
  if (scene != nullptr) scene->unref();
  scene = nullptr;
  // Data of another type has said so as it came (processData); without a
  // byte of it, it says so here. (A request through an anchor hands such
  // a document to the outside WWW browser.)
  if (strcmp(mimeType.getString(), "x-world/x-vrml") != 0) {
    errorCode = URL_NOT_VRML;
    return FALSE;
  }
  if (tempFd < 0) {
    errorCode = URL_NO_TEMP_FILE;
    return FALSE;
  }
  // The data ended within its first line (or before any byte): that line
  // is all there is to judge.
  if (firstChunk && !checkFirstLine(nullptr, 0, TRUE)) return FALSE;
  SbBool noTempFile = FALSE;
  if (encoding.getLength() > 0 && !decodeData(tempFd, "GMWRL", noTempFile)) {
    errorCode = noTempFile ? URL_NO_TEMP_FILE : URL_UNREADABLE_DATA;
    return FALSE;
  }
  // The reader maps a descriptor of its own; tempFd stays open for the
  // world's source.
  int fd = fcntl(tempFd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) {
    errorCode = URL_NO_TEMP_FILE;
    return FALSE;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    close(fd);
    errorCode = URL_NO_TEMP_FILE;
    return FALSE;
  }
  size_t size = static_cast<size_t>(st.st_size);
  void *map = nullptr;
  static char empty[1];
  if (size > 0) {
    map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (map == MAP_FAILED) {
      close(fd);
      errorCode = URL_NO_TEMP_FILE;
      return FALSE;
    }
  }
  // Worlds from outside never load code.
  SbBool loading = SoType::getSharedObjectLoading();
  SoType::setSharedObjectLoading(FALSE);
  SoInput in;
  in.setBuffer(size > 0 ? map : empty, size);
  // A world from a server names no local files for File nodes to read,
  // and neither does one that a world from a server named.
  in.setTrusted(strncasecmp(urlString.getString(), "http://", 7) != 0 && !namedByServer ? TRUE : FALSE);
  SoSeparator *root = VrmlViewer::readAll(&in);
  SoType::setSharedObjectLoading(loading);
  if (root != nullptr) {
    root->ref();
    // Read in time linear in its size, a world may still stand for more
    // instances than any redraw could ever visit: it is refused before
    // anything walks it.
    if (SceneSize::withinLimit(root)) {
      scene = root;
    } else {
      root->unref();
      errorCode = URL_TOO_MANY_INSTANCES;
    }
  } else {
    errorCode = URL_UNREADABLE_DATA;
  }
  if (map != nullptr) munmap(map, size);
  close(fd);
  return scene != nullptr;
}

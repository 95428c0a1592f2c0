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

VrmlURL::VrmlURL(const SbString &url) : URL(url), scene(nullptr), tempFd(-1), tempName(nullptr), firstChunk(TRUE) {
  urlKind = WORLD_URL;
}

URL *VrmlURL::copy() const {
  VrmlURL *u = new VrmlURL(urlString);
  copyInto(u);
  return u;
}

VrmlURL::~VrmlURL() {
  if (tempFd >= 0) close(tempFd);
  if (scene != nullptr) {
    scene->unref();
    scene = nullptr;
    if (urlKind == WORLD_URL && tempName != nullptr) setSourceFilename(tempName);
  }
  if (tempName != nullptr) {
    unlink(tempName);
    free(tempName);
  }
}

void VrmlURL::setSourceFilename(const char *name) {
  if (sourceFd >= 0) close(sourceFd);
  sourceFd = open(name, O_RDONLY | O_CLOEXEC);
}

SbBool VrmlURL::startData() {
  firstChunk = TRUE;
  tempFd = makeTempFile("GMWRL", &tempName);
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
  if (firstChunk) {
    firstChunk = FALSE;
    size_t n = 0;
    while (n < count && n < 79 && bytes[n] != '\n') ++n;
    std::string line(bytes, n);
    if (encoding.getLength() == 0 && SoOutput::isASCIIHeader(line.c_str()) == 0 &&
        SoOutput::isBinaryHeader(line.c_str()) == 0) {
      errorCode = URL_NOT_VRML;
      return FALSE;
    }
  }
  return writeChunk(tempFd, bytes, count);
}

SbBool VrmlURL::finishData() {
  if (tempFd >= 0) close(tempFd);
  tempFd = -1;
  if (errorCode != URL_OK) return FALSE;
  if (scene != nullptr) scene->unref();
  scene = nullptr;
  if (strcmp(mimeType.getString(), "x-world/x-vrml") != 0) return FALSE;
  if (tempName == nullptr) return FALSE;
  // No bytes at all: not even the header line that every world starts with.
  if (firstChunk && encoding.getLength() == 0) {
    errorCode = URL_NOT_VRML;
    return FALSE;
  }
  if (encoding.getLength() > 0 && !mailcap->runMailcap(encoding.getString(), tempName)) {
    errorCode = URL_UNREADABLE_DATA;
    return FALSE;
  }
  int fd = open(tempName, O_RDONLY | O_CLOEXEC);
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

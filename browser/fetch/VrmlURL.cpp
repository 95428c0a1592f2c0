#include "VrmlURL.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include <X11/Intrinsic.h>

#include "GraphDisposal.h"
#include "Mailcap.h"
#include "SoXt.h"
#include "SoOutput.h"
#include "VrmlSeparator.h"
#include "WorldReader.h"

int VrmlURL::sourceFd = -1;

namespace {
// The longest the read of a world waits for the X events before its next
// slice (milliseconds).
constexpr long kMostEventTurnsMs = 4 * WorldBudgets::turnMs;
}  // namespace

VrmlURL::VrmlURL(const SbString &url) : URL(url), scene(nullptr), tempFd(-1), firstChunk(TRUE), firstLineLength(0) {
  urlKind = WORLD_URL;
  firstLine[0] = '\0';
}

URL *VrmlURL::copy() const {
  VrmlURL *u = new VrmlURL(urlString);
  copyInto(u);
  return u;
}

void VrmlURL::destroy() {
  // A read still under way is stopped, and what it made goes.
  endReading();
  URL::destroy();
}

VrmlURL::~VrmlURL() {
  endReading();
  if (scene != nullptr) {
    // A world read and not used (another came first) may be large: it
    // goes a slice at a time.
    GraphDisposal::release(scene);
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
    errorCode = noDescriptor(errno) ? URL_NO_DESCRIPTORS : URL_NO_TEMP_FILE;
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

SbBool VrmlURL::readWorld(void *map, size_t size, int fd, SbBool trusted) {
  endReading();
  reading = new WorldReader::Reading(map, size, trusted, memoryAllowance, preparation.get());
  readMap = map;
  readMapSize = size;
  readFd = fd;
  worldBytes = size;
  // A world read within one slice is done here; a larger one goes on from
  // the event loop, a slice each turn, once the transfer has ended
  // (completesLater), and the fetch completes once it has been read.
  if (reading->step(WorldBudgets::turnMs)) {
    takeReading();
    return scene != nullptr;
  }
  return TRUE;
}

void VrmlURL::takeReading() {
  const WorldReader::Result &read = reading->result();
  scene = read.scene;
  memoryUsed = read.memoryUsed;
  complexityCap = read.complexityCap;
  refusedPrimitives = read.refusedPrimitives;
  counted = read.counted;
  if (scene == nullptr && errorCode == URL_OK) errorCode = read.error;
  endReading();
}

void VrmlURL::endReading() {
  if (readTimer != 0) XtRemoveTimeOut(readTimer);
  readTimer = 0;
  delete reading;
  reading = nullptr;
  if (readMap != nullptr) munmap(readMap, readMapSize);
  readMap = nullptr;
  if (readFd >= 0) close(readFd);
  readFd = -1;
}

SbBool VrmlURL::completesLater() {
  if (reading == nullptr) return FALSE;
  // The transfer has ended; the read goes on from the event loop.
  lastSliceEnd = std::chrono::steady_clock::now();
  readTimer = XtAppAddTimeOut(loopContext(), 0, readSliceCB, this);
  return TRUE;
}

void VrmlURL::readSliceCB(XtPointer data, XtIntervalId *) {
  VrmlURL *v = static_cast<VrmlURL *>(data);
  v->readTimer = 0;
  XtAppContext context = v->loopContext();
  // The loop hands out one X event a turn, and a slice due runs in every
  // turn: the events that wait (the hundreds a new window's widgets make
  // as they are mapped, a request of another program) go first, the read
  // going on once none waits, or a few turns later whatever waits.
  const auto now = std::chrono::steady_clock::now();
  if ((XtAppPending(context) & XtIMXEvent) != 0 &&
      now - v->lastSliceEnd < std::chrono::milliseconds(kMostEventTurnsMs)) {
    v->readTimer = XtAppAddTimeOut(context, 0, readSliceCB, v);
    return;
  }
  const SbBool ended = v->reading->step(WorldBudgets::turnMs);
  v->lastSliceEnd = std::chrono::steady_clock::now();
  if (!ended) {
    v->readTimer = XtAppAddTimeOut(context, 0, readSliceCB, v);
    return;
  }
  // Read: the world is handed over in a turn of its own.
  v->takeReading();
  v->readTimer = XtAppAddTimeOut(v->loopContext(), 0, handOverCB, v);
}

void VrmlURL::handOverCB(XtPointer data, XtIntervalId *) {
  VrmlURL *v = static_cast<VrmlURL *>(data);
  v->readTimer = 0;
  // The fetch completes (which may destroy the request).
  v->complete();
}

XtAppContext VrmlURL::loopContext() { return appContext != nullptr ? appContext : SoXt::getAppContext(); }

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
  UrlFetchErrorCode fileError = URL_OK;
  if (encoding.getLength() > 0 && !decodeData(tempFd, "GMWRL", fileError)) {
    errorCode = fileError != URL_OK ? fileError : URL_UNREADABLE_DATA;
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
  if (size > 0) {
    map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (map == MAP_FAILED) {
      close(fd);
      errorCode = URL_NO_TEMP_FILE;
      return FALSE;
    }
  }
  // A world from a server names no local files for File nodes to read,
  // and neither does one that a world from a server named.
  return readWorld(map, size, fd, strncasecmp(urlString.getString(), "http://", 7) != 0 && !namedByServer);
}

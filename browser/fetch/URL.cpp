#include "URL.h"

#include <X11/Intrinsic.h>

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cassert>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Mailcap.h"
#include "MimeHeader.h"
#include "MimeTypes.h"
#include "Preferences.h"
#include "SoTimerSensor.h"
#include "Socks.h"
#include "SoXt.h"

Preferences *URL::preferences = nullptr;
URL *URL::currentURL = nullptr;
SoTimerSensor *URL::statusTimer = nullptr;
MimeTypes *URL::mimeTypes = new MimeTypes;
Mailcap *URL::mailcap = new Mailcap;
XtAppContext URL::appContext = nullptr;
int URL::readTimeoutMs = 60000;
long URL::maxBodyBytes = 256L * 1024 * 1024;
int URL::maxHeaderBytes = 64 * 1024;
int URL::transferTimeMs = 120000;
int URL::minRateAfterMs = 5000;
int URL::minBytesPerSecond = 512;

URL::URL(const SbString &url)
    : urlFetchDoneCB(nullptr), urlFetchDoneData(nullptr), urlStatusCB(nullptr),
      urlStatusData(nullptr), inputId(0), errorCode(URL_OK), contentLength(-1), httpStatus(0),
      fetchState(FETCH_IDLE), urlKind(WORLD_URL), bytesRead(-1), namedByServer(FALSE) {
  completionPipe[0] = completionPipe[1] = -1;
  std::string clean;
  for (const char *p = url.getString(); *p != '\0' && *p != '\n'; ++p)
    if (!isspace(static_cast<unsigned char>(*p))) clean += *p;
  size_t hash = clean.find('#');
  if (hash != std::string::npos) {
    cameraName = clean.substr(hash + 1).c_str();
    clean.erase(hash);
  }
  urlString = clean.c_str();
  assert(preferences != nullptr && "preferences != NULL");
}

URL::~URL() {
  for (int &fd : completionPipe)
    if (fd >= 0) {
      close(fd);
      fd = -1;
    }
}

void URL::setFetchDoneCallback(URLFetchDoneCB *cb, void *data) {
  urlFetchDoneCB = cb;
  urlFetchDoneData = data;
}

void URL::setStatusUpdateCallback(URLStatusCB *cb, void *data) {
  urlStatusCB = cb;
  urlStatusData = data;
}

void URL::copyInto(URL *other) const {
  other->setFetchDoneCallback(urlFetchDoneCB, urlFetchDoneData);
  other->setStatusUpdateCallback(urlStatusCB, urlStatusData);
  other->namedByServer = namedByServer;
}

void URL::doStatusCB() {
  if (urlStatusCB != nullptr) urlStatusCB(this, urlStatusData);
}

void URL::statusTimerCB(void *data, SoSensor *) {
  if (data != nullptr) static_cast<URL *>(data)->doStatusCB();
}

SbBool URL::fetch() {
  assert(urlFetchDoneCB != nullptr && "urlFetchDoneCB != NULL");
  errorCode = URL_TOO_MANY_PROCESSES;
  // The completion pipe exists only while a fetch is under way, so queued
  // requests hold no descriptors.
  if (completionPipe[0] < 0 && pipe2(completionPipe, O_CLOEXEC) != 0) completionPipe[0] = completionPipe[1] = -1;
  XtAppContext ctx = appContext != nullptr ? appContext : SoXt::getAppContext();
  if (completionPipe[0] >= 0 && ctx != nullptr)
    inputId = XtAppAddInput(ctx, completionPipe[0], reinterpret_cast<XtPointer>(XtInputReadMask),
                            dataReadyCB, this);
  currentURL = this;
  if (statusTimer == nullptr) statusTimer = new SoTimerSensor(statusTimerCB, nullptr);
  statusTimer->setInterval(SbTime(0.1));
  statusTimer->setData(this);
  doStatusCB();
  fetchState = FETCH_STARTED;
  statusTimer->schedule();
  errorCode = URL_OK;
  fetchDataCB(this);
  if (inputId == 0) {
    // No pipe or no event loop: the result still reaches the callback.
    if (currentURL == this) statusTimer->unschedule();
    urlFetchDoneCB(this, urlFetchDoneData, errorCode);
  }
  return TRUE;
}

void URL::fetchDataCB(URL *url) { url->fetchData(); }

void URL::fetchData() {
  errorCode = URL_TOO_MANY_PROCESSES;
  SbBool result;
  const char *u = urlString.getString();
  if (fileName.getLength() > 0) {
    result = fetchFileData(fileName.getString());
  } else if (urlString.getLength() == 0) {
    errorCode = URL_NOT_VRML;
    result = FALSE;
  } else if (strncasecmp(u, "http://", 7) == 0) {
    result = fetchHttpData();
  } else if (strncasecmp(u, "file:", 5) == 0 && namedByServer) {
    // A world from a server never reaches the user's files: the path is
    // not even looked at.
    errorCode = URL_CANNOT_OPEN;
    result = FALSE;
  } else if (strncasecmp(u, "file:", 5) == 0) {
    const char *p = u + 5;
    while (p[0] != '\0' && p[1] == '/') ++p;
    if (strncmp(p, "/localhost", 10) == 0) p += 10;
    result = fetchFileData(p);
  } else {
    result = fetchOtherData();
  }
  if (result) errorCode = URL_OK;
  if (completionPipe[1] >= 0) {
    const char done[2] = {'a', '\0'};
    ssize_t n;
    do n = write(completionPipe[1], done, 2);
    while (n < 0 && errno == EINTR);
  }
}

void URL::dataReadyCB(XtPointer data, int *, XtInputId *) {
  URL *url = static_cast<URL *>(data);
  char done[2];
  ssize_t n;
  do n = read(url->completionPipe[0], done, 2);
  while (n < 0 && errno == EINTR);
  if (n <= 0) return;
  if (url == currentURL && statusTimer != nullptr) statusTimer->unschedule();
  url->urlFetchDoneCB(url, url->urlFetchDoneData, url->errorCode);
}

void URL::destroy() {
  if (statusTimer != nullptr) {
    statusTimer->unschedule();
    if (statusTimer->getData() == this) statusTimer->setData(nullptr);
  }
  if (currentURL == this) currentURL = nullptr;
  if (inputId != 0) {
    XtRemoveInput(inputId);
    inputId = 0;
  }
  delete this;
}

SbBool URL::fetchOtherData() {
  errorCode = URL_UNKNOWN_PROTOCOL;
  return FALSE;
}

int URL::makeTempFile(const char *prefix, char **name) {
  *name = nullptr;
  std::string dir = preferences->tmpDir.getLength() > 0 ? preferences->tmpDir.getString() : "/tmp";
  std::string tmpl = dir + "/" + prefix + "XXXXXX";
  char *buf = strdup(tmpl.c_str());
  if (buf == nullptr) return -1;
  int fd = mkostemp(buf, O_CLOEXEC);  // mode 0600
  if (fd < 0) {
    free(buf);
    return -1;
  }
  *name = buf;
  return fd;
}

SbBool URL::writeChunk(int fd, const char *bytes, unsigned int count) {
  if (bytesRead + static_cast<long>(count) > maxBodyBytes) {
    errorCode = URL_TOO_LARGE;
    return FALSE;
  }
  size_t done = 0;
  while (done < count) {
    ssize_t w = write(fd, bytes + done, count - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      errorCode = URL_NO_TEMP_FILE;
      return FALSE;
    }
    done += static_cast<size_t>(w);
  }
  return TRUE;
}

SbBool URL::fetchFileData(const char *name) {
  errorCode = URL_OK;
  // Only regular files are read, and what the name is gets checked before
  // anything is opened: opening a device, a FIFO or a socket can block, or
  // do something on its own. The open itself is non-blocking, and what was
  // opened is checked again, should the name have changed in between.
  struct stat st;
  if (stat(name, &st) != 0 || !S_ISREG(st.st_mode)) {
    errorCode = URL_CANNOT_OPEN;
    return FALSE;
  }
  int fd = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) close(fd);
    errorCode = URL_CANNOT_OPEN;
    return FALSE;
  }
  fetchState = FETCH_OPENED;
  mimeTypes->find(name, mimeType, encoding);
  contentLength = static_cast<int>(st.st_size > 0x7fffffff ? 0x7fffffff : st.st_size);
  httpStatus = 0;
  bytesRead = 0;
  if (!startData()) {
    close(fd);
    return FALSE;
  }
  // Not zeroed: only the pages a read fills are ever touched, so a small
  // file costs no more than its own size.
  std::unique_ptr<char[]> chunk(new char[CHUNK_SIZE]);
  char *const buffer = chunk.get();
  for (;;) {
    ssize_t n = read(fd, buffer, CHUNK_SIZE);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) {
      fetchState = FETCH_FINISHED;
      SbBool ok = finishData();
      close(fd);
      return ok;
    }
    if (n < 0) {
      errorCode = URL_UNKNOWN_ERROR;
      close(fd);
      finishData();
      return FALSE;
    }
    fetchState = FETCH_TRANSFERRING;
    if (!processData(buffer, static_cast<unsigned int>(n))) {
      close(fd);
      finishData();
      return FALSE;
    }
    bytesRead += n;
  }
}

void URL::parseHttpInfo(const char *text, SbString &host, int &port, SbString &path) {
  size_t len = strlen(text);
  size_t i = len > 0 ? 1 : 0;
  while (i < len && text[i] != ':' && text[i] != '/') ++i;
  host = std::string(text, i).c_str();
  port = 80;
  if (i < len && text[i] == ':') {
    port = atoi(text + i + 1);
    while (i < len && text[i] != '/') ++i;
  }
  path = i < len ? text + i : "/";
}

// Waits until fd is ready for events; false on timeout or error.
static bool waitFor(int fd, short events, int timeoutMs) {
  struct pollfd p = {fd, events, 0};
  for (;;) {
    int r = poll(&p, 1, timeoutMs);
    if (r < 0 && errno == EINTR) continue;
    return r > 0;
  }
}

// Milliseconds on a clock that never goes back.
static long long monotonicMs() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

namespace {
// The pace a reply must keep: received bytes, counted from the request,
// against the transfer time and the minimum rate.
struct TransferPace {
  long long start;
  long received = 0;
  explicit TransferPace(long long now) : start(now) {}
  // The moment (ms from start) the reply falls behind if nothing more comes.
  long long behindAt() const {
    if (URL::minBytesPerSecond <= 0) return URL::transferTimeMs;
    const long long rateLimit =
        URL::minRateAfterMs + (static_cast<long long>(received) + 1) * 1000 / URL::minBytesPerSecond;
    return rateLimit < URL::transferTimeMs ? rateLimit : URL::transferTimeMs;
  }
  bool behind(long long now) const { return now - start >= behindAt(); }
  // How long the next wait for data may last.
  int waitMs(long long now) const {
    long long left = behindAt() - (now - start);
    if (left < 0) left = 0;
    return static_cast<int>(left < URL::readTimeoutMs ? left : URL::readTimeoutMs);
  }
};
}  // namespace

int URL::requestHttpData(const SbString &host, int port, const SbString &path) {
  const bool proxy = preferences->httpProxy.getLength() > 0;
  const SbString &target = proxy ? preferences->httpProxy : host;
  const int targetPort = proxy ? preferences->httpProxyPort : port;
  const SbString &what = proxy ? urlString : path;
  std::string request = std::string("GET ") + what.getString() + " HTTP/1.0\r\n\r\n";
  if (targetPort < 1 || targetPort > 65535 || request.size() > MAX_REQUEST) {
    errorCode = URL_CANNOT_CONNECT;
    return -1;
  }
  // The SOCKS client is set up before the first connection and again
  // whenever the SOCKS host or port preference changes.
  static bool socksFirst = true;
  static SbString socksHost;
  static int socksPort = 0;
  if (socksFirst || !(socksHost == preferences->socksServer) || socksPort != preferences->socksServerPort) {
    socksFirst = false;
    socksHost = preferences->socksServer;
    socksPort = preferences->socksServerPort;
    SOCKSinit("glimmora", socksHost.getString(), preferences->socksServerPort);
  }
  struct addrinfo hints;
  memset(&hints, 0, sizeof hints);
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  struct addrinfo *list = nullptr;
  if (getaddrinfo(target.getString(), nullptr, &hints, &list) != 0 || list == nullptr) {
    errorCode = URL_CANNOT_CONNECT;
    return -1;
  }
  int fd = -1;
  int tried = 0;
  for (struct addrinfo *a = list; a != nullptr && tried < 20; a = a->ai_next, ++tried) {
    struct sockaddr_in addr;
    memcpy(&addr, a->ai_addr, sizeof addr);
    addr.sin_port = htons(static_cast<uint16_t>(targetPort));
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);  // a fresh socket per address
    if (fd < 0) break;
    if (Rconnect(fd, reinterpret_cast<const struct sockaddr *>(&addr), sizeof addr) == 0) break;
    close(fd);
    fd = -1;
  }
  freeaddrinfo(list);
  if (fd < 0) {
    errorCode = URL_CANNOT_CONNECT;
    return -1;
  }
  size_t sent = 0;
  while (sent < request.size()) {
    ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(fd);
      errorCode = URL_CANNOT_CONNECT;
      return -1;
    }
    sent += static_cast<size_t>(n);
  }
  return fd;
}

SbBool URL::fetchHttpData() {
  errorCode = URL_OK;
  SbString host, path;
  int port = 80;
  parseHttpInfo(urlString.getString() + 7, host, port, path);
  int fd = requestHttpData(host, port, path);
  if (fd < 0) return FALSE;
  fetchState = FETCH_OPENED;
  bytesRead = 0;
  if (!startData()) {
    close(fd);
    return FALSE;
  }
  MimeHeader header;
  bool inHeader = true;
  long headerBytes = 0;
  std::unique_ptr<char[]> chunk(new char[CHUNK_SIZE]);  // not zeroed: see fetchFileData
  char *const buffer = chunk.get();
  TransferPace pace(monotonicMs());
  for (;;) {
    // Every read waits inside the one fetch the browser is waiting for: a
    // reply that falls behind its pace, or outlasts the transfer time, is
    // given up, and a server silent for the read time-out too.
    long long now = monotonicMs();
    const bool ready = !pace.behind(now) && waitFor(fd, POLLIN, pace.waitMs(now));
    if (!ready) {
      errorCode = pace.behind(monotonicMs()) ? URL_TOO_SLOW : URL_CANNOT_CONNECT;
      close(fd);
      finishData();
      return FALSE;
    }
    ssize_t n = read(fd, buffer, CHUNK_SIZE);
    if (n < 0 && errno == EINTR) continue;
    if (n > 0) pace.received += n;
    if (n < 0) {
      // A broken transfer is never taken for a finished one.
      errorCode = URL_UNKNOWN_ERROR;
      close(fd);
      finishData();
      return FALSE;
    }
    if (n == 0 && pace.received == 0) {
      // Closed without a byte: not even an empty reply.
      errorCode = URL_NOTHING_RECEIVED;
      close(fd);
      finishData();
      return FALSE;
    }
    if (n == 0) {
      // A reply cut off before the length its header announced has lost
      // its end on the way: what came may still parse, but it is not what
      // was sent, so it is never taken for a finished transfer.
      if (!inHeader && contentLength > 0 && bytesRead < contentLength) {
        errorCode = URL_UNKNOWN_ERROR;
        close(fd);
        finishData();
        return FALSE;
      }
      fetchState = FETCH_FINISHED;
      SbBool ok = finishData();
      close(fd);
      return ok;
    }
    const char *body = buffer;
    unsigned int count = static_cast<unsigned int>(n);
    if (inHeader) {
      int remaining = -1;
      header.process(buffer, count, remaining);
      // A header ending exactly with this read has ended: the status of a
      // reply without body must not wait for a byte that never comes.
      if (remaining < 0 && header.parseState == 0) remaining = 0;
      headerBytes += remaining < 0 ? n : n - remaining;
      if (remaining < 0) {
        if (headerBytes > maxHeaderBytes) {
          errorCode = URL_UNREADABLE_DATA;
          close(fd);
          finishData();
          return FALSE;
        }
        continue;
      }
      inHeader = false;
      mimeType = MimeTypes::fromContentType(header.contentType);
      encoding = header.contentEncoding;
      contentLength = header.contentLength;
      httpStatus = header.status;
      if (httpStatus > 299) {
        if (httpStatus == 400 || httpStatus == 500) errorCode = URL_UNKNOWN_ERROR;
        else if (httpStatus == 404) errorCode = URL_CANNOT_OPEN;
        else errorCode = URL_UNREADABLE_DATA;
        close(fd);
        finishData();
        return FALSE;
      }
      body = buffer + (n - remaining);
      count = static_cast<unsigned int>(remaining);
      if (count == 0) continue;
    }
    fetchState = FETCH_TRANSFERRING;
    if (!processData(body, count)) {
      close(fd);
      finishData();
      return FALSE;
    }
    bytesRead += count;
  }
}

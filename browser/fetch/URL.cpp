#include "URL.h"

#include <X11/Intrinsic.h>

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "LookupTask.h"
#include "Mailcap.h"
#include "MimeTypes.h"
#include "Preferences.h"
#include "SoTimerSensor.h"
#include "Socks.h"
#include "SoXt.h"
#include "URLTransfer.h"

Preferences *URL::preferences = nullptr;
URL *URL::currentURL = nullptr;
SoTimerSensor *URL::statusTimer = nullptr;
MimeTypes *URL::mimeTypes = new MimeTypes;
Mailcap *URL::mailcap = new Mailcap;
XtAppContext URL::appContext = nullptr;

URL::HostLookup URL::hostLookup = systemHostLookup;
int URL::readTimeoutMs = 60000;
long URL::maxBodyBytes = 256L * 1024 * 1024;
int URL::maxHeaderBytes = 64 * 1024;
int URL::transferTimeMs = 120000;
int URL::socksSetupTimeMs = 30000;
int URL::connectTimeMs = 60000;
int URL::minRateAfterMs = 5000;
int URL::minBytesPerSecond = 512;

URL::URL(const SbString &url)
    : urlStatusCB(nullptr),
      urlStatusData(nullptr),
      inputId(0),
      errorCode(URL_OK),
      contentLength(-1),
      httpStatus(0),
      fetchState(FETCH_IDLE),
      urlKind(WORLD_URL),
      bytesRead(-1),
      namedByServer(FALSE),
      transfer(nullptr) {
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

URL::~URL() { endTransfer(); }

void URL::setFetchDoneCallback(URLFetchDoneCB *cb, void *data) {
  urlFetchDoneCB = cb;
  urlFetchDoneData = data;
}

void URL::reportFetchDone(UrlFetchErrorCode code) { urlFetchDoneCB(this, urlFetchDoneData, code); }

void URL::setCompletionHook(URLFetchDoneCB *hook, void *data) {
  completionHook = hook;
  completionData = data;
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
  XtAppContext ctx = appContext != nullptr ? appContext : SoXt::getAppContext();
  assert(ctx != nullptr && "an event loop runs the transfer");
  endTransfer();
  // Nothing of an earlier fetch counts for this one.
  forgetDecoding();
  bytesRead = -1;
  contentLength = -1;
  errorCode = URL_TOO_MANY_PROCESSES;
  // The completion pipe is made here rather than with the object, so that
  // queued requests hold no descriptors; it lives until destroy().
  int pipeError = 0;
  if (pipe2(completionPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
    inputId = XtAppAddInput(ctx, completionPipe[0], reinterpret_cast<XtPointer>(XtInputReadMask), dataReadyCB, this);
  } else {
    pipeError = errno;
    completionPipe[0] = completionPipe[1] = -1;
  }
  currentURL = this;
  if (statusTimer == nullptr) statusTimer = new SoTimerSensor(statusTimerCB, nullptr);
  statusTimer->setInterval(SbTime(0.1));
  statusTimer->setData(this);
  doStatusCB();
  fetchState = FETCH_STARTED;
  statusTimer->schedule();
  // Without its pipe the fetch could never tell its end: it does not
  // start, and fails from the loop, for want of a descriptor or else with
  // URL_TOO_MANY_PROCESSES.
  if (inputId != 0)
    errorCode = URL_OK;
  else if (noDescriptor(pipeError))
    errorCode = URL_NO_DESCRIPTORS;
  transfer = new Transfer(this, ctx);
  transfer->start();
  return TRUE;
}

void URL::endTransfer() {
  // A transfer cut off before its end leaves its data sink open: the
  // subclass closes it (an object fetched again begins afresh).
  const bool cutOff = transfer != nullptr && !transfer->ended();
  delete transfer;
  transfer = nullptr;
  if (cutOff) endData();
  if (inputId != 0) XtRemoveInput(inputId);
  inputId = 0;
  for (int &fd : completionPipe)
    if (fd >= 0) {
      close(fd);
      fd = -1;
    }
  if (decodedFd >= 0) close(decodedFd);
  decodedFd = -1;
}

void URL::forgetDecoding() {
  if (decodedFd >= 0) close(decodedFd);
  decodedFd = -1;
  dataFd = -1;
  decoding = NOT_DECODED;
}

void URL::fetchDataCB(URL *url) { url->fetchData(); }

void URL::fetchData() {
  errorCode = URL_TOO_MANY_PROCESSES;
  SbBool going;
  const char *u = urlString.getString();
  if (fileName.getLength() > 0) {
    going = fetchFileData(fileName.getString());
  } else if (urlString.getLength() == 0) {
    errorCode = URL_NOT_VRML;
    going = FALSE;
  } else if (strncasecmp(u, "http://", 7) == 0) {
    going = fetchHttpData();
  } else if (strncasecmp(u, "file:", 5) == 0 && namedByServer) {
    // A world from a server never reaches the user's files: the path is
    // not even looked at.
    errorCode = URL_CANNOT_OPEN;
    going = FALSE;
  } else if (strncasecmp(u, "file:", 5) == 0) {
    const char *p = u + 5;
    while (p[0] != '\0' && p[1] == '/') ++p;
    if (strncmp(p, "/localhost", 10) == 0) p += 10;
    going = fetchFileData(p);
  } else {
    going = fetchOtherData();
  }
  if (!going) transfer->end(FALSE);
}

void URL::dataReadyCB(XtPointer data, int *, XtInputId *) {
  URL *url = static_cast<URL *>(data);
  char done[2];
  ssize_t n;
  do n = read(url->completionPipe[0], done, 2);
  while (n < 0 && errno == EINTR);
  if (n <= 0) return;
  url->fetchDone();
}

void URL::fetchDone() {
  if (this == currentURL && statusTimer != nullptr) statusTimer->unschedule();
  if (!completesLater()) complete();
}

void URL::complete() {
  if (completionHook != nullptr)
    completionHook(this, completionData, errorCode);
  else
    reportFetchDone(errorCode);
}

void URL::destroy() {
  // A transfer still under way ends here: its connection or file is
  // closed, and the event loop no longer watches it.
  endTransfer();
  // The timer reports the fetch started last; a request ended beside it
  // leaves it going.
  if (statusTimer != nullptr && statusTimer->getData() == this) {
    statusTimer->unschedule();
    statusTimer->setData(nullptr);
  }
  if (currentURL == this) currentURL = nullptr;
  delete this;
}

SbBool URL::fetchOtherData() {
  errorCode = URL_UNKNOWN_PROTOCOL;
  return FALSE;
}

int URL::makeTempFile(const char *prefix) {
  const std::string dir = preferences->tmpDir.getLength() > 0 ? preferences->tmpDir.getString() : "/tmp";
  // A file without a name from the start, where the file system allows
  // one; otherwise a private name, removed at once. Either way nothing is
  // left behind however the program ends (a signal, an abort, a lost X
  // connection): the file lives as long as its descriptor.
  int fd = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  std::string tmpl = dir + "/" + prefix + "XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  fd = mkostemp(name.data(), O_CLOEXEC);  // mode 0600
  if (fd >= 0) unlink(name.data());
  return fd;
}

SbBool URL::decodeData(int &fd, const char *, UrlFetchErrorCode &fileError) {
  fileError = decoding == DECODE_NO_TEMP_FILE           ? URL_NO_TEMP_FILE
              : decoding == DECODE_PAST_FILE_SIZE_LIMIT ? URL_PAST_FILE_SIZE_LIMIT
              : decoding == DECODE_NO_DESCRIPTORS       ? URL_NO_DESCRIPTORS
                                                        : URL_OK;
  if (fd >= 0) close(fd);
  fd = -1;
  if (decoding != DECODED) return FALSE;
  fd = decodedFd;
  decodedFd = -1;
  return TRUE;
}

SbBool URL::writeChunk(int fd, const char *bytes, unsigned int count) {
  dataFd = fd;
  if (bytesRead + static_cast<long>(count) > maxBodyBytes) {
    errorCode = URL_TOO_LARGE;
    return FALSE;
  }
  size_t done = 0;
  while (done < count) {
    ssize_t w = write(fd, bytes + done, count - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      // A file past the size limit (its write fails with EFBIG, the signal
      // being ignored) says so; anything else is the disk's.
      errorCode = w < 0 && errno == EFBIG ? URL_PAST_FILE_SIZE_LIMIT : URL_NO_TEMP_FILE;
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
  if (fd < 0 && noDescriptor(errno)) {
    errorCode = URL_NO_DESCRIPTORS;
    return FALSE;
  }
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
  // Read a chunk at a time from the event loop.
  transfer->readFrom(fd);
  return TRUE;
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

SbBool URL::requestHttpData(const SbString &host, int port, const SbString &path) {
  const bool proxy = preferences->httpProxy.getLength() > 0;
  const SbString &target = proxy ? preferences->httpProxy : host;
  const int targetPort = proxy ? preferences->httpProxyPort : port;
  const SbString &what = proxy ? urlString : path;
  std::string request = std::string("GET ") + what.getString() + " HTTP/1.0\r\n\r\n";
  if (targetPort < 1 || targetPort > 65535 || request.size() > MAX_REQUEST) {
    errorCode = URL_CANNOT_CONNECT;
    return FALSE;
  }
  // The SOCKS client is set up for the SOCKS host and port and its rules
  // file first (once for each; only when the file exists do its lookups
  // run, off the event loop), then the name is looked up off the loop. A
  // host given by its address needs no lookup.
  transfer->throughProxy = proxy;
  transfer->connectWhenReady(target.getString(), htons(static_cast<uint16_t>(targetPort)), request,
                             preferences->socksServer.getString(), preferences->socksServerPort);
  return TRUE;
}

SbBool URL::fetchHttpData() {
  errorCode = URL_OK;
  SbString host, path;
  int port = 80;
  parseHttpInfo(urlString.getString() + 7, host, port, path);
  return requestHttpData(host, port, path);
}

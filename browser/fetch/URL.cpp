#include "URL.h"

#include <X11/Intrinsic.h>

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <signal.h>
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
int URL::readTimeoutMs = 60000;
long URL::maxBodyBytes = 256L * 1024 * 1024;
int URL::maxHeaderBytes = 64 * 1024;
int URL::transferTimeMs = 120000;
int URL::minRateAfterMs = 5000;
int URL::minBytesPerSecond = 512;

URL::URL(const SbString &url)
    : urlFetchDoneCB(nullptr), urlFetchDoneData(nullptr), urlStatusCB(nullptr),
      urlStatusData(nullptr), inputId(0), errorCode(URL_OK), contentLength(-1), httpStatus(0),
      fetchState(FETCH_IDLE), urlKind(WORLD_URL), bytesRead(-1), namedByServer(FALSE), transfer(nullptr) {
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
  errorCode = URL_TOO_MANY_PROCESSES;
  // The completion pipe is made here rather than with the object, so that
  // queued requests hold no descriptors; it lives until destroy().
  if (pipe2(completionPipe, O_CLOEXEC | O_NONBLOCK) == 0)
    inputId = XtAppAddInput(ctx, completionPipe[0], reinterpret_cast<XtPointer>(XtInputReadMask),
                            dataReadyCB, this);
  else
    completionPipe[0] = completionPipe[1] = -1;
  currentURL = this;
  if (statusTimer == nullptr) statusTimer = new SoTimerSensor(statusTimerCB, nullptr);
  statusTimer->setInterval(SbTime(0.1));
  statusTimer->setData(this);
  doStatusCB();
  fetchState = FETCH_STARTED;
  statusTimer->schedule();
  // Without its pipe the fetch could never tell its end: it does not
  // start, and fails from the loop with URL_TOO_MANY_PROCESSES.
  if (inputId != 0) errorCode = URL_OK;
  transfer = new Transfer(this, ctx);
  transfer->start();
  return TRUE;
}

void URL::endTransfer() {
  delete transfer;
  transfer = nullptr;
  if (inputId != 0) XtRemoveInput(inputId);
  inputId = 0;
  for (int &fd : completionPipe)
    if (fd >= 0) {
      close(fd);
      fd = -1;
    }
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
  urlFetchDoneCB(this, urlFetchDoneData, errorCode);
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

namespace {
// The temporary files made and not yet removed (never freed: the list is
// looked at when the process ends).
std::vector<std::string> &liveTempFiles() {
  static std::vector<std::string> *files = new std::vector<std::string>;
  return *files;
}

// Where a signal handler notes the signal for the event loop: a handler
// may do no more than write a byte, and the loop does the rest.
int signalPipe[2] = {-1, -1};

void noteSignal(int sig) {
  const int saved = errno;
  const unsigned char c = static_cast<unsigned char>(sig);
  ssize_t n = write(signalPipe[1], &c, 1);
  (void)n;
  errno = saved;
}
}  // namespace

void URL::removeTempFiles() {
  for (const std::string &name : liveTempFiles()) unlink(name.c_str());
  liveTempFiles().clear();
}

void URL::removeTempFilesOnSignals(XtAppContext ctx) {
  if (signalPipe[0] >= 0 || pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  XtAppAddInput(ctx, signalPipe[0], reinterpret_cast<XtPointer>(XtInputReadMask), signalCB, nullptr);
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = noteSignal;
  sigemptyset(&sa.sa_mask);
  // The handler lasts for one signal: a second one takes its usual course
  // at once.
  sa.sa_flags = SA_RESTART | SA_RESETHAND;
  // A signal the program was started to ignore (nohup, a background job
  // of a shell without job control) stays ignored.
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction old;
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(sig, &sa, nullptr);
  }
}

void URL::signalCB(XtPointer, int *source, XtInputId *) {
  unsigned char sig = 0;
  if (read(*source, &sig, 1) != 1) return;
  removeTempFiles();
  // The program ends by the signal it was sent, as it would have without
  // the handler.
  signal(sig, SIG_DFL);
  raise(sig);
  _exit(128 + sig);
}

int URL::makeTempFile(const char *prefix, char **name) {
  *name = nullptr;
  std::string dir = preferences->tmpDir.getLength() > 0 ? preferences->tmpDir.getString() : "/tmp";
  std::string tmpl = dir + "/" + prefix + "XXXXXX";
  char *buf = strdup(tmpl.c_str());
  if (buf == nullptr) return -1;
  static bool removedAtExit = false;
  if (!removedAtExit) removedAtExit = atexit(removeTempFiles) == 0;
  int fd = mkostemp(buf, O_CLOEXEC);  // mode 0600
  if (fd < 0) {
    free(buf);
    return -1;
  }
  liveTempFiles().push_back(buf);
  *name = buf;
  return fd;
}

void URL::removeTempFile(char **name) {
  if (*name == nullptr) return;
  unlink(*name);
  std::vector<std::string> &files = liveTempFiles();
  for (size_t i = files.size(); i-- > 0;)
    if (files[i] == *name) {
      files.erase(files.begin() + static_cast<long>(i));
      break;
    }
  free(*name);
  *name = nullptr;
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
  // The name is looked up here and now (for a host given by its address
  // that takes no time); connecting, sending and reading the reply wait
  // for nothing.
  struct addrinfo hints;
  memset(&hints, 0, sizeof hints);
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  struct addrinfo *list = nullptr;
  if (getaddrinfo(target.getString(), nullptr, &hints, &list) != 0 || list == nullptr) {
    errorCode = URL_CANNOT_CONNECT;
    return FALSE;
  }
  std::vector<struct sockaddr_in> addresses;
  for (struct addrinfo *a = list; a != nullptr && addresses.size() < 20; a = a->ai_next) {
    struct sockaddr_in addr;
    memcpy(&addr, a->ai_addr, sizeof addr);
    addr.sin_port = htons(static_cast<uint16_t>(targetPort));
    addresses.push_back(addr);
  }
  freeaddrinfo(list);
  transfer->connectTo(addresses, request);
  return TRUE;
}

SbBool URL::fetchHttpData() {
  errorCode = URL_OK;
  SbString host, path;
  int port = 80;
  parseHttpInfo(urlString.getString() + 7, host, port, path);
  return requestHttpData(host, port, path);
}

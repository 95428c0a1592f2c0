// The steps of a transfer after its start, run from the event loop: a
// file read a chunk at a time, an HTTP connection made (directly or
// through SOCKS), its request sent and its reply read as the socket
// allows, each within its time limits.
#include <X11/Intrinsic.h>

#include <arpa/inet.h>
#include <errno.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <utility>

#include "Mailcap.h"
#include "MimeTypes.h"
#include "URLTransfer.h"

namespace {

long long nowMs() { return SocksConnect::monotonicMs(); }

// One read buffer for every transfer: reads happen one at a time, each in
// its own callback of the one thread. Not zeroed: only the pages a read
// fills are ever touched, so a small file costs no more than its own size.
char *readBuffer() {
  static char *buffer = new char[URL::CHUNK_SIZE];
  return buffer;
}

// The moment a reply whose request went out at sentAt, and which has
// brought received bytes, the first at firstByteAt, falls behind its pace
// if nothing more comes: the transfer time counted from the request, or
// earlier, the minimum rate counted from minRateAfterMs after the first
// byte (a proxy, or a server, may take its time before it answers at all:
// that is the silence's limit, readTimeoutMs).
long long behindAt(long long sentAt, long long firstByteAt, long received) {
  const long long whole = sentAt + URL::transferTimeMs;
  if (URL::minBytesPerSecond <= 0 || received <= 0) return whole;
  const long long rateLimit =
      firstByteAt + URL::minRateAfterMs + (static_cast<long long>(received) + 1) * 1000 / URL::minBytesPerSecond;
  return rateLimit < whole ? rateLimit : whole;
}

}  // namespace

// The SOCKS client's set-up for one configuration (SOCKS host, port, rules
// file), made off the event loop once and shared by the transfers that
// wait for it; the one of the configuration last asked for is kept.
struct URL::Transfer::SocksPreparation {
  std::string host, conf;
  int port = 0;
  // Written by the task's thread, read once the task is done.
  std::shared_ptr<std::shared_ptr<SocksSetup>> made;
  std::unique_ptr<LookupTask> task;
  long long deadline = 0;
  bool installed = false;

  // The preparation for the configuration (started when it is not the
  // one kept: the one before is given up).
  static std::shared_ptr<SocksPreparation> forConfiguration(const std::string &host, int port) {
    static std::shared_ptr<SocksPreparation> *kept = new std::shared_ptr<SocksPreparation>;
    std::shared_ptr<SocksPreparation> &p = *kept;
    if (p == nullptr || p->host != host || p->port != port || p->conf != socks_conf) {
      p = std::make_shared<SocksPreparation>();
      p->host = host;
      p->port = port;
      p->conf = socks_conf;
      auto made = std::make_shared<std::shared_ptr<SocksSetup>>();
      p->made = made;
      const std::string conf = socks_conf;
      p->task = std::make_unique<LookupTask>([made, host, port, conf] { *made = socks_prepare(host, port, conf); });
      p->deadline = nowMs() + URL::socksSetupTimeMs;
    }
    return p;
  }
  // Puts the set-up in place once it is made (once); TRUE when it is.
  bool install() {
    if (!installed && task->done() && !task->failed() && *made != nullptr) {
      socks_install(**made);
      installed = true;
    }
    return installed;
  }
};

URL::Transfer::Transfer(URL *u, XtAppContext context) : url(u), ctx(context) {}

URL::Transfer::~Transfer() {
  if (startTimer != 0) XtRemoveTimeOut(startTimer);
  startTimer = 0;
  closeDescriptor();
  unwatch();
}

void URL::Transfer::start() { startTimer = XtAppAddTimeOut(ctx, 0, startCB, this); }

void URL::Transfer::startCB(XtPointer data, XtIntervalId *) {
  Transfer *t = static_cast<Transfer *>(data);
  t->startTimer = 0;
  if (t->url->inputId == 0) {
    t->step = ENDED;
    t->url->fetchDone();  // may destroy the URL, and this with it
    return;
  }
  URL::fetchDataCB(t->url);
  t->watch();
}

void URL::Transfer::readyCB(XtPointer data, int *, XtInputId *) { static_cast<Transfer *>(data)->ready(); }

void URL::Transfer::deadlineCB(XtPointer data, XtIntervalId *) {
  Transfer *t = static_cast<Transfer *>(data);
  t->timer = 0;
  const long long due = t->deadline();
  if (due >= 0 && nowMs() >= due)
    t->expired();
  else
    t->watch();  // the deadline moved on since the timeout was set
}

void URL::Transfer::closeDescriptor() {
  if (fd >= 0) close(fd);
  fd = -1;
}

bool URL::Transfer::wantsWrite() const { return step == SENDING || (step == CONNECTING && socks.wantsWrite()); }

long long URL::Transfer::deadline() const {
  switch (step) {
    case PREPARING_SOCKS:
      return socksPreparation->deadline;
    case RESOLVING:
      return lookupDeadline;
    case DECODING:
      return decodeDeadline;
    case CONNECTING: {
      // Each address in its time, all of them within the whole connect's.
      const long long each = socks.deadline();
      return each < connectDeadline ? each : connectDeadline;
    }
    case SENDING:
      return sendDeadline;
    case READING_REPLY: {
      // Behind its pace, or silent for the read time-out.
      const long long paced = behindAt(paceStart, firstByteAt, received);
      const long long silent = lastRead + URL::readTimeoutMs;
      return paced < silent ? paced : silent;
    }
    default:
      return -1;
  }
}

void URL::Transfer::watch() {
  // While the SOCKS client is set up or a name is looked up, the task's
  // pipe; while data is decoded, the decoder; else the file or socket.
  int watched = fd;
  if (step == PREPARING_SOCKS)
    watched = socksPreparation->task->fd();
  else if (step == RESOLVING)
    watched = lookupTask != nullptr ? lookupTask->fd() : -1;
  else if (step == DECODING)
    watched = decoder != nullptr ? decoder->fd() : -1;
  const unsigned long mask = watched < 0 || step == ENDED ? 0 : XtInputReadMask | (wantsWrite() ? XtInputWriteMask : 0);
  if (mask != inputMask || watched != inputFd) {
    if (input != 0) XtRemoveInput(input);
    input = 0;
    inputMask = mask;
    inputFd = watched;
    // The read condition also reports errors and hang-ups, so a refused
    // connection is seen while it waits to become writable.
    if (mask != 0) input = XtAppAddInput(ctx, watched, reinterpret_cast<XtPointer>(mask), readyCB, this);
  }
  const long long due = step == ENDED ? -1 : deadline();
  if (due < 0) {
    if (timer != 0) XtRemoveTimeOut(timer);
    timer = 0;
  } else if (timer == 0 || timerAt > due) {
    // A deadline that moves later is met by the timeout set for the
    // earlier one, which then looks again.
    if (timer != 0) XtRemoveTimeOut(timer);
    timerAt = due;
    const long long left = due - nowMs();
    timer = XtAppAddTimeOut(ctx, static_cast<unsigned long>(left > 0 ? left : 0), deadlineCB, this);
  }
}

void URL::Transfer::unwatch() {
  if (input != 0) XtRemoveInput(input);
  input = 0;
  inputMask = 0;
  inputFd = -1;
  if (timer != 0) XtRemoveTimeOut(timer);
  timer = 0;
}

void URL::Transfer::end(SbBool result) {
  closeDescriptor();
  step = ENDED;
  unwatch();
  // A lookup still under way is given up (its thread finishes alone), a
  // decoder still running ended.
  lookupTask.reset();
  lookup.reset();
  socksPreparation.reset();
  decoder.reset();
  if (result) url->errorCode = URL_OK;
  // Every failure says what it was: a fetch that ends without its product
  // is never reported as a success.
  if (!result && url->errorCode == URL_OK) url->errorCode = URL_UNKNOWN_ERROR;
  if (url->completionPipe[1] < 0) return;
  const char done[2] = {'a', '\0'};
  ssize_t n;
  do n = write(url->completionPipe[1], done, 2);
  while (n < 0 && errno == EINTR);
}

void URL::Transfer::ready() {
  switch (step) {
    case PREPARING_SOCKS:
      socksPrepared();
      break;
    case RESOLVING:
      lookedUp();
      break;
    case DECODING:
      decoderReady();
      break;
    case CONNECTING:
      afterConnectStep(socks.step());
      break;
    case SENDING:
      sendRequest();
      break;
    case READING_REPLY:
      readReply();
      break;
    case READING_FILE:
      readFile();
      break;
    default:
      break;
  }
  watch();
}

void URL::Transfer::expired() {
  switch (step) {
    case PREPARING_SOCKS:
    case RESOLVING:
      // The SOCKS set-up, or the name, took as long as it may, looked up
      // or waiting for a thread to look it up: the name service does not
      // answer in time, whatever else is looked up meanwhile.
      url->errorCode = step == RESOLVING ? URL_HOST_NOT_FOUND : URL_CANNOT_CONNECT;
      end(FALSE);
      break;
    case DECODING:
      // The decoder took too long.
      decoder->stop();
      decoderReady();
      break;
    case CONNECTING:
      if (nowMs() >= connectDeadline) {
        // The addresses have had all the time a connect may take.
        closeDescriptor();
        url->errorCode = URL_CANNOT_CONNECT;
        end(FALSE);
      } else {
        afterConnectStep(socks.expire());
      }
      break;
    case SENDING:
      // The request could not be written completely.
      closeDescriptor();
      url->errorCode = URL_CANNOT_CONNECT;
      end(FALSE);
      break;
    case READING_REPLY: {
      // Behind its pace (or past the transfer time), or silent for the
      // read time-out.
      const long long behind = behindAt(paceStart, firstByteAt, received);
      abandon(nowMs() >= behind ? URL_TOO_SLOW : URL_CANNOT_CONNECT);
      break;
    }
    default:
      break;
  }
  watch();
}

// ---- a local file ---------------------------------------------------------

void URL::Transfer::readFrom(int file) {
  fd = file;
  step = READING_FILE;
  watch();
}

void URL::Transfer::readFile() {
  char *const buffer = readBuffer();
  const ssize_t n = read(fd, buffer, CHUNK_SIZE);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n == 0) {
    finish();
    return;
  }
  if (n < 0) {
    abandon(URL_UNKNOWN_ERROR);
    return;
  }
  url->fetchState = FETCH_TRANSFERRING;
  if (!url->processData(buffer, static_cast<unsigned int>(n))) {
    abandon(url->errorCode);
    return;
  }
  url->bytesRead += n;
}

// ---- an HTTP reply --------------------------------------------------------

void URL::Transfer::Lookup::run() {
  errno = 0;
  found = URL::hostLookup(host.c_str(), addresses) && !addresses.empty();
  noDescriptor = !found && URL::noDescriptor(errno);
}

namespace {
// What a task that could not be started fails its transfer with.
UrlFetchErrorCode taskFailure(const LookupTask &task) {
  return URL::noDescriptor(task.failedWith()) ? URL_NO_DESCRIPTORS : URL_TOO_MANY_PROCESSES;
}
}  // namespace

void URL::Transfer::connectWhenReady(const std::string &name, uint16_t port, const std::string &text,
                                     const std::string &proxyHost, int proxyPort) {
  host = name;
  lookupPort = port;
  request = text;
  socksHost = proxyHost;
  socksPort = proxyPort;
  // This host, by its address, is always reached directly: the rules are
  // not asked about it.
  struct in_addr numeric;
  const bool here = inet_aton(host.c_str(), &numeric) != 0 &&
                    (numeric.s_addr == htonl(INADDR_LOOPBACK) || numeric.s_addr == htonl(INADDR_ANY));
  if (!here && socks_needs_setup(socksHost.c_str(), socksPort)) {
    socksPreparation = SocksPreparation::forConfiguration(socksHost, socksPort);
    if (!socksPreparation->install()) {
      step = PREPARING_SOCKS;
      if (socksPreparation->task->failed()) {
        url->errorCode = taskFailure(*socksPreparation->task);
        end(FALSE);
      } else if (nowMs() >= socksPreparation->deadline) {
        // It did not finish in its time: until it does, no connection
        // waits for it again.
        url->errorCode = URL_CANNOT_CONNECT;
        end(FALSE);
      }
      return;
    }
  }
  socksPreparation.reset();
  resolveThenConnect();
}

void URL::Transfer::socksPrepared() {
  std::shared_ptr<SocksPreparation> prepared = socksPreparation;
  if (prepared->task->failed()) {
    url->errorCode = taskFailure(*prepared->task);
    end(FALSE);
    return;
  }
  if (!prepared->task->done()) return;
  // Another configuration asked for meanwhile is the one that counts.
  if (prepared == SocksPreparation::forConfiguration(socksHost, socksPort) && prepared->install()) {
    socksPreparation.reset();
    resolveThenConnect();
    return;
  }
  connectWhenReady(host, lookupPort, request, socksHost, socksPort);
}

void URL::Transfer::resolveThenConnect() {
  struct in_addr numeric;
  if (inet_aton(host.c_str(), &numeric) != 0) {
    connectTo(std::vector<struct in_addr>(1, numeric), lookupPort, request);
    return;
  }
  lookup = std::make_shared<Lookup>();
  lookup->host = host;
  step = RESOLVING;
  lookupDeadline = nowMs() + socks_timeout_ms;
  // The thread gets what it may write to; the transfer may go first.
  std::shared_ptr<Lookup> shared = lookup;
  lookupTask = std::make_unique<LookupTask>([shared] { shared->run(); });
  if (lookupTask->done()) lookedUp();
}

void URL::Transfer::lookedUp() {
  if (lookupTask == nullptr || !lookupTask->done()) return;
  const bool failed = lookupTask->failed();
  const UrlFetchErrorCode failure = failed ? taskFailure(*lookupTask) : URL_OK;
  std::shared_ptr<Lookup> result = std::move(lookup);
  lookupTask.reset();
  if (failed || !result->found) {
    // No thread or pipe could be had for the lookup (nor a descriptor to
    // look it up with), or the name has no address: the name service says
    // there is no such name, or cannot answer (it fails). Either way the
    // host is not found, at once; only a host that refuses is one that
    // could not be connected to.
    url->errorCode = failed ? failure : result->noDescriptor ? URL_NO_DESCRIPTORS : URL_HOST_NOT_FOUND;
    end(FALSE);
    return;
  }
  connectTo(result->addresses, lookupPort, request);
}

void URL::Transfer::connectTo(const std::vector<struct in_addr> &list, uint16_t port, const std::string &text) {
  addresses.clear();
  for (const struct in_addr &a : list) {
    if (addresses.size() >= 20) break;
    struct sockaddr_in addr;
    memset(&addr, 0, sizeof addr);
    addr.sin_family = AF_INET;
    addr.sin_addr = a;
    addr.sin_port = port;
    addresses.push_back(addr);
  }
  nextAddress = 0;
  request = text;
  connectDeadline = nowMs() + URL::connectTimeMs;
  connectNext();
}

// Every address (at most 20) is tried on a fresh socket of its own until
// one connects, or the time for all of them is over.
void URL::Transfer::connectNext() {
  while (nextAddress < addresses.size() && nowMs() < connectDeadline) {
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 && URL::noDescriptor(errno)) {
      url->errorCode = URL_NO_DESCRIPTORS;
      end(FALSE);
      return;
    }
    if (fd < 0) break;
    socks = SocksConnect();
    const SocksConnect::Outcome outcome =
        socks.start(fd, reinterpret_cast<const struct sockaddr *>(&addresses[nextAddress]), sizeof(sockaddr_in));
    step = CONNECTING;
    if (outcome != SocksConnect::FAILED) {
      afterConnectStep(outcome);
      return;
    }
    closeDescriptor();
    nextAddress++;
  }
  url->errorCode = URL_CANNOT_CONNECT;
  end(FALSE);
}

void URL::Transfer::afterConnectStep(SocksConnect::Outcome outcome) {
  if (outcome == SocksConnect::WORKING) {
    watch();
  } else if (outcome == SocksConnect::FAILED) {
    closeDescriptor();
    nextAddress++;
    connectNext();
  } else {
    step = SENDING;
    sent = 0;
    sendDeadline = nowMs() + URL::readTimeoutMs;
    sendRequest();
  }
}

void URL::Transfer::sendRequest() {
  while (sent < request.size()) {
    const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) {
      closeDescriptor();
      url->errorCode = URL_CANNOT_CONNECT;
      end(FALSE);
      return;
    }
    sent += static_cast<size_t>(n);
  }
  url->fetchState = FETCH_OPENED;
  url->bytesRead = 0;
  if (!url->startData()) {
    closeDescriptor();
    end(FALSE);
    return;
  }
  step = READING_REPLY;
  header = MimeHeader();
  inHeader = true;
  headerBytes = 0;
  received = 0;
  paceStart = lastRead = nowMs();
}

void URL::Transfer::abandon(UrlFetchErrorCode code) {
  url->errorCode = code;
  closeDescriptor();
  url->finishData();
  end(FALSE);
}

void URL::Transfer::finish() {
  url->fetchState = FETCH_FINISHED;
  decodeThenFinish();
}

void URL::Transfer::decodeThenFinish() {
  // Encoded data that will be read (a world's, or a texture's) is decoded
  // first, into a file of its own, by a decoder read from the loop.
  const bool world = strcmp(url->mimeType.getString(), "x-world/x-vrml") == 0;
  if (url->encoding.getLength() > 0 && url->errorCode == URL_OK && url->decoding == NOT_DECODED &&
      (world || url->urlKind == TEXTURE_URL)) {
    const MailcapEntry *entry = URL::mailcap->find(url->encoding.getString());
    const int out = URL::makeTempFile(url->urlKind == TEXTURE_URL ? "GMTEX" : "GMWRL");
    const bool outOfDescriptors = out < 0 && URL::noDescriptor(errno);
    decoder = std::make_unique<DecoderRun>();
    errno = 0;
    const bool decoding =
        out >= 0 && entry != nullptr && entry->suffix.getLength() > 0 && decoder->start(*entry, url->dataFd, out);
    if (out < 0) {
      url->decoding = outOfDescriptors ? DECODE_NO_DESCRIPTORS : DECODE_NO_TEMP_FILE;
    } else if (!decoding) {
      // (No descriptor for the decoder's pipe, or no decoder.)
      url->decoding = URL::noDescriptor(errno) ? DECODE_NO_DESCRIPTORS : DECODE_FAILED;
      close(out);
    } else {
      url->decodedFd = out;
      step = DECODING;
      decodeDeadline = nowMs() + static_cast<long long>(Mailcap::maxSeconds) * 1000;
      return;
    }
    decoder.reset();
  }
  const SbBool ok = url->finishData();
  end(ok);
}

void URL::Transfer::decoderReady() {
  const DecoderRun::Outcome outcome = decoder->step();
  if (outcome == DecoderRun::RUNNING) return;
  url->decoding = outcome == DecoderRun::DONE ? DECODED
                  : outcome == DecoderRun::NO_SPACE
                      ? (decoder->writeError() == EFBIG ? DECODE_PAST_FILE_SIZE_LIMIT : DECODE_NO_TEMP_FILE)
                      : DECODE_FAILED;
  if (url->decoding != DECODED && url->decodedFd >= 0) {
    close(url->decodedFd);
    url->decodedFd = -1;
  }
  decoder.reset();
  const SbBool ok = url->finishData();
  end(ok);
}

void URL::Transfer::readReply() {
  char *const buffer = readBuffer();
  const ssize_t n = read(fd, buffer, CHUNK_SIZE);
  if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return;
  if (n < 0) {
    // A broken transfer (a reset) is never taken for a finished one: the
    // reply was cut short.
    abandon(URL_REPLY_CUT);
    return;
  }
  if (n == 0 && received == 0) {
    // Closed without a byte: not even an empty reply.
    abandon(URL_NOTHING_RECEIVED);
    return;
  }
  if (n == 0 && inHeader) {
    // Closed inside the header (after the status line, or within a
    // field): there is no reply to judge, not even an empty one.
    abandon(URL_REPLY_CUT);
    return;
  }
  if (n == 0) {
    // A reply cut off before the length its header announced has lost its
    // end on the way: what came may still parse, but it is not what was
    // sent, so it is never taken for a finished transfer.
    if (!inHeader && url->contentLength >= 0 && url->bytesRead < url->contentLength)
      abandon(URL_REPLY_CUT);
    else
      finish();
    return;
  }
  lastRead = nowMs();
  if (received == 0) firstByteAt = lastRead;
  received += n;
  const char *body = buffer;
  unsigned int count = static_cast<unsigned int>(n);
  if (inHeader) {
    int remaining = -1;
    header.process(buffer, count, remaining);
    // A header ending exactly with this read has ended: the status of a
    // reply without body must not wait for a byte that never comes.
    if (remaining < 0 && header.ended()) remaining = 0;
    headerBytes += remaining < 0 ? n : n - remaining;
    if (remaining < 0) {
      if (headerBytes > maxHeaderBytes) abandon(URL_UNREADABLE_DATA);
      return;
    }
    inHeader = false;
    url->mimeType = MimeTypes::fromContentType(header.contentType);
    url->encoding = header.contentEncoding;
    url->contentLength = header.contentLength;
    url->httpStatus = header.status;
    if (url->httpStatus > 299) {
      const int status = url->httpStatus;
      // A proxy's server error, a bad gateway, a server unavailable or a
      // gateway time-out: the proxy could not reach the server.
      const bool unreached = throughProxy && (status == 500 || status == 502 || status == 503 || status == 504);
      abandon(unreached                        ? URL_CANNOT_CONNECT
              : status == 400 || status == 500 ? URL_UNKNOWN_ERROR
              : status == 404                  ? URL_CANNOT_OPEN
                                               : URL_UNREADABLE_DATA);
      return;
    }
    body = buffer + (n - remaining);
    count = static_cast<unsigned int>(remaining);
  }
  // The body ends at the length the header announced (none: -1), whatever
  // follows; a length of 0 ends it with the header.
  const long length = url->contentLength;
  if (length >= 0 && url->bytesRead + static_cast<long>(count) > length)
    count = static_cast<unsigned int>(length - url->bytesRead);
  if (count > 0) {
    url->fetchState = FETCH_TRANSFERRING;
    if (!url->processData(body, count)) {
      abandon(url->errorCode);
      return;
    }
    url->bytesRead += count;
  }
  if (length >= 0 && url->bytesRead >= length) {
    closeDescriptor();
    finish();
  }
}

#ifndef GLIMMORA_URLTRANSFER_H
#define GLIMMORA_URLTRANSFER_H

// The transfer of one URL while it is under way (for URL.cpp and
// URLTransfer.cpp only). Every step runs from the Xt event loop: a file is
// read a chunk at a time while it is readable; a connection is begun
// without waiting, the request sent and the reply read a piece at a time
// whenever the socket is ready; encoded data is decoded by its decoder,
// whose output is read whenever it is ready. One Xt input watches the
// descriptor for what the step waits for, one Xt timeout the step's
// deadline.
#include <netinet/in.h>

#include <memory>
#include <string>
#include <vector>

#include "DecoderRun.h"
#include "LookupTask.h"
#include "MimeHeader.h"
#include "Socks.h"
#include "URL.h"

struct URL::Transfer {
  enum Step { OPENING, PREPARING_SOCKS, RESOLVING, CONNECTING, SENDING, READING_REPLY, READING_FILE, DECODING, ENDED };

  Transfer(URL *url, XtAppContext ctx);
  // Ends the transfer where it stands: the descriptor is closed and the
  // event loop stops watching it (nothing is reported).
  ~Transfer();
  Transfer(const Transfer &) = delete;
  Transfer &operator=(const Transfer &) = delete;

  // Starts: the first step runs from the event loop (a timeout of 0 ms).
  // A URL without its completion pipe fails there instead, with the code
  // fetch() left.
  void start();

  // The steps after the first (fetchFileData and requestHttpData begin
  // them).
  void readFrom(int file);
  // Connects to each address (at most 20) at port (network order) in
  // turn, until one takes the connection, each within the connect time
  // limit and all within URL::connectTimeMs.
  void connectTo(const std::vector<struct in_addr> &addresses, uint16_t port, const std::string &request);
  // Connects to host at port (network order), once the SOCKS client is
  // set up for socksHost and socksPort (its set-up, when it needs one, is
  // shared with the other transfers and has a time limit of its own) and
  // the host's name has been looked up off the event loop (within a
  // connect's time; an address needs no lookup).
  void connectWhenReady(const std::string &host, uint16_t port, const std::string &request,
                        const std::string &socksHost, int socksPort);
  struct Lookup;
  // The transfer is over: result TRUE makes errorCode URL_OK; the end is
  // announced through the completion pipe.
  void end(SbBool result);
  bool ended() const { return step == ENDED; }

 private:
  static void startCB(XtPointer data, XtIntervalId *id);
  static void readyCB(XtPointer data, int *source, XtInputId *id);
  static void deadlineCB(XtPointer data, XtIntervalId *id);

  void ready();
  void expired();
  bool wantsWrite() const;
  // When the step gives up (a time on the monotonic clock, ms); -1: never.
  long long deadline() const;
  // Makes the input and the timeout match the step.
  void watch();
  void unwatch();
  void closeDescriptor();

  void socksPrepared();
  void resolveThenConnect();
  void lookedUp();
  // The body has come: it is decoded first when it is encoded (and may
  // be read), then finished.
  void decodeThenFinish();
  void decoderReady();
  void connectNext();
  void afterConnectStep(SocksConnect::Outcome status);
  void sendRequest();
  void readReply();
  void readFile();
  // A failure after startData: the code, then finishData and the end.
  void abandon(UrlFetchErrorCode code);
  // The reply is whole: finishData decides.
  void finish();

  URL *url;
  XtAppContext ctx;
  Step step = OPENING;
  int fd = -1;
  XtIntervalId startTimer = 0;
  XtInputId input = 0;
  unsigned long inputMask = 0;
  int inputFd = -1;
  XtIntervalId timer = 0;
  long long timerAt = 0;

  std::string host;
  std::string socksHost;
  int socksPort = 0;
  struct SocksPreparation;
  std::shared_ptr<SocksPreparation> socksPreparation;
  std::unique_ptr<LookupTask> lookupTask;
  std::shared_ptr<Lookup> lookup;
  long long lookupDeadline = 0;
  uint16_t lookupPort = 0;

  std::unique_ptr<DecoderRun> decoder;
  long long decodeDeadline = 0;

  std::vector<struct sockaddr_in> addresses;
  size_t nextAddress = 0;
  long long connectDeadline = 0;  // when trying the addresses ends
  SocksConnect socks;
  std::string request;
  size_t sent = 0;
  long long sendDeadline = 0;

  MimeHeader header;
  bool inHeader = true;
  long headerBytes = 0;
  long long paceStart = 0;    // when the request had gone out
  long long firstByteAt = 0;  // when the reply's first byte came
  long received = 0;          // bytes of the reply, header included
  long long lastRead = 0;

 public:
  // The request goes to an HTTP proxy (set before connectWhenReady): its
  // 5xx replies say it could not reach the server.
  bool throughProxy = false;
};

// What a lookup off the loop is given and finds (shared by the loop and
// the lookup's thread; the thread writes only the results).
struct URL::Transfer::Lookup {
  std::string host;
  // Results.
  bool found = false;
  bool noDescriptor = false;  // not looked up: no descriptor could be had
  std::vector<struct in_addr> addresses;
  // Runs on the lookup's thread.
  void run();
};

#endif

#ifndef GLIMMORA_URL_H
#define GLIMMORA_URL_H

#include <cerrno>
#include <vector>

#include "SbBasic.h"
#include "SbString.h"

// The Xt types the fetch uses, without the X headers' macros.
typedef struct _XtAppStruct *XtAppContext;
typedef unsigned long XtInputId;
typedef void *XtPointer;

class Mailcap;
class MimeTypes;
class Preferences;
class SoSensor;
class SoTimerSensor;
struct in_addr;

enum UrlFetchErrorCode {
  URL_OK = 0,
  URL_TOO_MANY_PROCESSES = 1,
  URL_CANNOT_CONNECT = 2,
  URL_CANNOT_OPEN = 3,
  URL_UNREADABLE_DATA = 4,
  URL_NO_TEMP_FILE = 5,
  URL_FTP_NOT_SUPPORTED = 6,
  URL_UNKNOWN_PROTOCOL = 7,
  URL_NOT_VRML = 8,
  URL_UNKNOWN_ERROR = 9,
  // A world that reads, but stands for more node instances than any
  // redraw could visit, or more than its count may take steps for
  // (SceneSize).
  URL_TOO_MANY_INSTANCES = 10,
  // The data passed the size limit (maxBodyBytes).
  URL_TOO_LARGE = 11,
  URL_TOO_SLOW = 12,          // the reply came too slowly or outlasted the transfer time
  URL_NOTHING_RECEIVED = 13,  // the server closed the connection without sending a byte
  // The connection ended (closed or reset) inside the reply's header, or
  // before the body's announced length (Content-Length), or was reset.
  URL_REPLY_CUT = 14,
  // A world that reads, but draws more triangles than a redraw may even at
  // its lowest detail (SceneSize).
  URL_TOO_MANY_TRIANGLES = 15,
  // A world that reads, but nests its parts (through USE and its inlines
  // too) deeper than a traversal may go (SceneSize).
  URL_TOO_DEEP = 16,
  // The server's name has no address: the name service says there is no
  // such name, or fails, or did not answer within the connect time limit
  // (or no lookup thread was free in that time).
  URL_HOST_NOT_FOUND = 17,
  // Reading the world would make more than its memory budget allows (the
  // world and its inlined worlds together, WorldBudgets::readBytes).
  URL_TOO_MUCH_MEMORY = 18,
  // The data (or what it decodes to) is larger than the files this process
  // may write (its file size limit, RLIMIT_FSIZE): it cannot be kept in
  // the temporary file it is read from.
  URL_PAST_FILE_SIZE_LIMIT = 19,
  // A world that reads, but goes through more entries that draw nothing
  // (faces of no vertices, ...) than a redraw may (SceneSize).
  URL_TOO_MANY_IDLE_ENTRIES = 20,
  // No file descriptor could be had for the transfer (the process's limit
  // of open files, ulimit -n, or the system's): its request waits for
  // others to give theirs back, and fails so only once none has for a
  // while (RequestQueue).
  URL_NO_DESCRIPTORS = 21,
  // Memory ran out (an allocation failed) while the world was read,
  // weighed, prepared or drawn: the process may not have what it needs
  // (its memory limit, ulimit -v, or a machine short of memory).
  URL_OUT_OF_MEMORY = 22
};

class URL;
typedef void URLFetchDoneCB(URL *url, void *data, UrlFetchErrorCode code);
typedef void URLStatusCB(URL *url, void *data);

// One transfer of a world, an inline's children or a texture: a local
// file or an HTTP/1.0 reply, read in chunks and handed to the subclass.
// fetch() only starts it: the transfer runs from the Xt event loop, which
// opens, connects, sends and reads whenever the file or socket is ready
// and never waits for it, and its end reaches the fetch-done callback
// through a pipe the loop watches. destroy() ends a transfer under way at
// once.
class URL {
 public:
  enum FetchState { FETCH_IDLE = 0, FETCH_STARTED, FETCH_OPENED, FETCH_TRANSFERRING, FETCH_FINISHED };
  enum Kind { WORLD_URL = 0, TEXTURE_URL = 1, INLINE_URL = 2 };

  explicit URL(const SbString &url);

  // The request's own fetch-done callback: where its result goes.
  void setFetchDoneCallback(URLFetchDoneCB *cb, void *data);
  URLFetchDoneCB *getFetchDoneCallback() const { return urlFetchDoneCB; }
  // Runs the fetch-done callback with code (it may destroy the object).
  void reportFetchDone(UrlFetchErrorCode code);
  // What runs the request (its queue) stands between the end of its fetch
  // and its callback: while a hook is set, the end goes to the hook, which
  // hands the result on (reportFetchDone) when its turn comes. NULL: none.
  void setCompletionHook(URLFetchDoneCB *hook, void *data);
  void setStatusUpdateCallback(URLStatusCB *cb, void *data);
  void copyInto(URL *other) const;

  // Needs an event loop (appContext, or SoXt's). A fetch that cannot
  // make its completion pipe ends, from the loop, with
  // URL_NO_DESCRIPTORS (or URL_TOO_MANY_PROCESSES where it failed
  // otherwise). Fetched again, the object begins afresh: what
  // the fetch before had started ends without a callback.
  SbBool fetch();
  virtual void destroy();
  virtual URL *copy() const = 0;
  void doStatusCB();

  // Whether a call failed (with errno error) for want of a file descriptor.
  static bool noDescriptor(int error) { return error == EMFILE || error == ENFILE; }

  // Splits the text after "http://" into host, port (80 when none) and path ("/" when none).
  static void parseHttpInfo(const char *text, SbString &host, int &port, SbString &path);

  static Preferences *preferences;
  static URL *currentURL;
  static SoTimerSensor *statusTimer;
  static MimeTypes *mimeTypes;
  static Mailcap *mailcap;
  // The event loop's application context; SoXt's when not set.
  static XtAppContext appContext;
  // Looks a host name up (IPv4 addresses, in the resolver's order; FALSE
  // when it has none, the fetch failing at once as URL_HOST_NOT_FOUND):
  // the system's resolver unless replaced (tests put a slow one in its
  // place).
  // Runs off the event loop, on a thread of its own (LookupTask), under the
  // connect time limit (socks_timeout_ms); a transfer stopped meanwhile
  // gives the lookup up. An address given by its numbers is not looked up.
  using HostLookup = bool (*)(const char *name, std::vector<struct in_addr> &addresses);
  static HostLookup hostLookup;
  // The SOCKS client's set-up for a configuration (SOCKS host, port and
  // rules file; only when that file exists) is looked up off the event
  // loop once, shared by the transfers that wait for it, within this limit
  // of its own (30 s). Transfers that come after it failed to finish in
  // time fail at once, until it does.
  static int socksSetupTimeMs;
  // A connection to a host of many addresses is given up once its
  // addresses have been tried for this long in all (60 s), each of them
  // still within the connect time limit (socks_timeout_ms): a host whose
  // addresses never answer says it could not be connected to within a
  // minute, not twenty times the limit.
  static int connectTimeMs;

  // Limits; tests may lower them (connecting: socks_timeout_ms). Each
  // ends the transfer with its error when reached; the event loop goes on
  // meanwhile.
  static int readTimeoutMs;
  static long maxBodyBytes;
  static int maxHeaderBytes;
  // A reply must be complete within transferTimeMs of the request, and
  // from minRateAfterMs after its first byte on it must have brought
  // minBytesPerSecond for every second past that point: a server that
  // trickles its reply cannot hold the transfer for long, and one (or a
  // proxy) that takes its time before it answers is held to the read
  // time-out alone until its first byte.
  static int transferTimeMs;
  static int minRateAfterMs;
  static int minBytesPerSecond;
  enum { CHUNK_SIZE = 524288, MAX_REQUEST = 2048 };

  URLStatusCB *urlStatusCB;
  void *urlStatusData;
  XtInputId inputId;
  SbString urlString;
  SbString cameraName;
  UrlFetchErrorCode errorCode;
  SbString mimeType;
  SbString encoding;
  int contentLength;
  int httpStatus;
  int fetchState;
  int urlKind;
  long bytesRead;
  int completionPipe[2];
  SbString fileName;
  // Set when a world that came from a server named this URL (an inline's
  // or a texture's): such a fetch never reads a local file, and a world it
  // brings is read as one from a server.
  SbBool namedByServer;

 protected:
  virtual ~URL();
  virtual SbBool startData() = 0;
  virtual SbBool processData(const char *bytes, unsigned int count) = 0;
  virtual SbBool finishData() = 0;
  // The transfer was cut off before finishData (the object is fetched
  // again, or destroyed): whatever startData opened is closed.
  virtual void endData() {}
  // The transfer has ended; a subclass still busy with the data (a world
  // read a slice at a time) answers TRUE, and calls complete() once it is
  // done with it.
  virtual SbBool completesLater() { return FALSE; }
  // The fetch is over: its end goes to the completion hook, or else to
  // the fetch-done callback (either may destroy the object).
  void complete();

  // A fresh private temporary file in the temporary directory (a file
  // without a name, or one whose name is gone at once): it goes with its
  // descriptor, so that nothing is left behind however the program ends.
  // -1 on failure.
  static int makeTempFile(const char *prefix);
  // The data in the temporary file fd, decoded (by encoding) into a fresh
  // temporary file, which takes its place (the first is closed). FALSE
  // when it could not: fd is then closed (-1), and fileError says whether
  // for want of a temporary file or of room in it (URL_NO_TEMP_FILE), or
  // because the decoded data passed the file size limit
  // (URL_PAST_FILE_SIZE_LIMIT), or for want of a descriptor
  // (URL_NO_DESCRIPTORS); URL_OK: the decoder failed. The decoding
  // itself has run from the event loop once the data had come
  // (DecoderRun), into a file made with the prefix of the URL's kind
  // (prefix: "GMWRL" or "GMTEX"); this takes its outcome.
  SbBool decodeData(int &fd, const char *prefix, UrlFetchErrorCode &fileError);
  // Appends a chunk to the temporary file fd, within maxBodyBytes in all;
  // FALSE when it cannot, with URL_NO_TEMP_FILE (the disk is full, or the
  // file cannot be written) or URL_PAST_FILE_SIZE_LIMIT (the file may not
  // grow so large). The data to decode, if any, is the file written last.
  SbBool writeChunk(int fd, const char *bytes, unsigned int count);

 private:
  URLFetchDoneCB *urlFetchDoneCB = nullptr;
  void *urlFetchDoneData = nullptr;
  URLFetchDoneCB *completionHook = nullptr;
  void *completionData = nullptr;
  // The transfer under way (URLTransfer.h); NULL before fetch().
  struct Transfer;
  Transfer *transfer;
  // The data's temporary file (as writeChunk last wrote it), and what the
  // transfer's decoding of it made.
  enum Decoding {
    NOT_DECODED,
    DECODED,
    DECODE_FAILED,
    DECODE_NO_TEMP_FILE,
    DECODE_PAST_FILE_SIZE_LIMIT,
    DECODE_NO_DESCRIPTORS
  };
  int dataFd = -1;
  int decodedFd = -1;
  Decoding decoding = NOT_DECODED;
  void forgetDecoding();

  static void dataReadyCB(XtPointer data, int *source, XtInputId *id);
  static void fetchDataCB(URL *url);
  static void statusTimerCB(void *data, SoSensor *sensor);
  // The transfer is over: the status timer stops, and the fetch completes
  // (now, or once the subclass is done with the data).
  void fetchDone();
  // Ends the transfer and the completion pipe with its input, as they
  // stand; nothing is reported.
  void endTransfer();
  // The first step of the transfer, from the event loop: the file is
  // opened, or the connection to the server begun. Each fetch*Data below
  // answers whether the transfer goes on (FALSE: it failed at once, and
  // errorCode says why).
  void fetchData();
  SbBool fetchFileData(const char *name);
  SbBool fetchHttpData();
  SbBool fetchOtherData();
  SbBool requestHttpData(const SbString &host, int port, const SbString &path);
};

#endif

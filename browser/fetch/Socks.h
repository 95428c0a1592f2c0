#ifndef GLIMMORA_SOCKS_H
#define GLIMMORA_SOCKS_H

#include <netinet/in.h>
#include <stdint.h>
#include <sys/socket.h>

#include <memory>
#include <string>

// The browser's SOCKS version 4 client. Every HTTP connection is opened by
// Rconnect, which decides from the rules in socks_conf whether the
// destination is reached directly, through one of a list of SOCKS servers,
// or not at all. Without that file every connection is direct.

// One valid rule of the configuration file, in file order.
struct SocksConfigEntry {
  enum Action { THROUGH_SERVER = 0, DIRECT = 1, DENY = -1 };
  enum PortTest { LT = 0, GT, EQ, NEQ, LE, GE, NONE };
  int action = DENY;
  int portTest = NONE;
  bool hasUserList = false;
  std::string userList;
  std::string serverList;  // empty: the default server list
  uint32_t destAddr = 0;   // network order
  uint32_t destMask = 0;   // network order
  bool hasShellCommand = false;
  std::string shellCommand;
  uint16_t port = 0;
};

// Looks a host name up (IPv4) for the configuration's destinations and the
// server lists: the system's resolver unless replaced. The fuzz target
// answers from a table of its own, so that no name server is asked.
using SocksHostLookup = bool (*)(const char *name, struct in_addr *out);
extern SocksHostLookup socks_host_lookup;

// The configuration file ("/etc/socks.conf"). May be pointed elsewhere; a
// different path is read afresh at the next connection that needs rules.
extern const char *socks_conf;

// How long connecting (to a destination or a server) and the SOCKS request
// and reply each may take, in milliseconds (30 s).
extern int socks_timeout_ms;

// Sets the client up: program name (for messages), SOCKS host (NULL or ""
// for none: the built-in default server name) and the SOCKS port (1080
// when outside 1..65535). 0 when the default server has an address.
int SOCKSinit(const char *progName, const char *host, int port);

// The set-up of the client for a SOCKS host and port and a configuration
// file: SOCKSinit's lookups, the file's rules and the addresses of the
// servers they name. socks_prepare finds it all out without touching the
// client's state (so it may run off the event loop, and wait there on the
// name service); socks_install puts it in place, on the loop; socks_ready
// tells whether the client is set up so for host and port and the file
// socks_conf, so that a connection waits for no lookup.
struct SocksSetup;
std::shared_ptr<SocksSetup> socks_prepare(const std::string &host, int port, const std::string &confPath);
void socks_install(const SocksSetup &setup);
bool socks_ready(const char *host, int port);
// Whether connections under the SOCKS host and port need the set-up with
// its lookups (socks_prepare) first: only while the client is not set up
// so and the configuration file socks_conf exists. Without that file every
// connection is direct, and the client is set up here at once, without
// looking anything up.
bool socks_needs_setup(const char *host, int port);

// Rule commands run at once at most (4): a rule whose command finds them all
// still running holds all the same, without its command.
extern int socks_max_commands;
// How many rule commands are running now.
int socks_commands_running();

// One connection through the rules, made without ever waiting: start()
// begins it (the socket is non-blocking from then on), and whenever the
// socket is ready for what the connection waits for (readable, or
// writable too when wantsWrite(), or in error) its owner calls step();
// once the deadline has passed, expire(). Each answers whether the
// connection is still being made, made, or failed (error() then holds the
// errno). A connect, to the destination or to a server of the list, may
// take socks_timeout_ms, the request and reply through a server
// socks_timeout_ms together. Deciding the rule (and starting its command,
// which is not waited for) happens inside start().
class SocksConnect {
 public:
  enum Outcome { WORKING, CONNECTED, FAILED };

  // Through the rules (as Rconnect).
  Outcome start(int sock, const struct sockaddr *addr, socklen_t len);
  // Straight to addr (as Glimmora_connect).
  Outcome startDirect(int sock, const struct sockaddr *addr, socklen_t len);
  Outcome step();
  Outcome expire();

  bool wantsWrite() const { return phase == CONNECTING_DIRECT || phase == CONNECTING_SERVER || phase == SENDING; }
  // On the clock of monotonicMs.
  long deadline() const { return due; }
  int error() const { return err; }

  // Milliseconds on a clock that never goes back.
  static long monotonicMs();

 private:
  enum Phase { IDLE, CONNECTING_DIRECT, CONNECTING_SERVER, SENDING, RECEIVING, DONE };
  Outcome beginConnect(const struct sockaddr *addr, socklen_t len, Phase connecting);
  Outcome connectionMade();
  Outcome serverFailed(int error);
  Outcome nextServer();
  Outcome fail(int error);
  Outcome send();
  Outcome receive();

  Phase phase = IDLE;
  int sock = -1;
  int err = 0;
  long due = 0;
  struct sockaddr_in dst = {};
  std::string dstService;  // the destination port's service name (for messages)
  std::string servers;     // the server list being tried
  std::string server;      // the server being tried
  size_t serverAt = 0;     // where the next server's name starts
  bool serverTried = false;
  std::string request;  // to a server: the request and the user name
  size_t sent = 0;
  unsigned char reply[8] = {};
  size_t received = 0;
};

// connect() through the rules: 0 when connected, -1 with errno otherwise
// (ECONNREFUSED for a refused destination, a refusing server or an unusable
// configuration; ETIMEDOUT after socks_timeout_ms). Waits for the
// connection; the socket is blocking again afterwards.
int Rconnect(int sock, const struct sockaddr *addr, socklen_t len);

// connect() that waits at most socks_timeout_ms; the socket is blocking
// again afterwards.
int Glimmora_connect(int sock, const struct sockaddr *addr, socklen_t len);

// The action for a connection from me to dst: 0 through a server, 1 direct,
// -1 refused (no rule matched, the configuration has an error, or the
// matching rule's command could not be expanded). Starts the matching
// rule's command (and does not wait for it).
int socks_check_cconf(const struct in_addr &me, const struct sockaddr_in &dst);

// The server list of the rule that matched last (comma-separated).
const std::string &socks_server_list();

#endif

#include "Socks.h"

#include <arpa/inet.h>
#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "LookupTask.h"
#include "RegularFile.h"

const char *socks_conf = "/etc/socks.conf";
int socks_timeout_ms = 30000;
int socks_max_commands = 4;

namespace {

// The server used when no SOCKS host is configured.
const char kDefaultServer[] = "socks";
const char kVersion[] = "4.2";
// The destination's name in messages and rule commands: connections are
// made to addresses, whose names the client never looks up.
const char kDstName[] = "hostname";
const size_t kCommandSize = 1024;

// Messages that the client keeps to itself (where a daemon would log them).
// Checked as printf formats all the same, so that each gets its arguments.
void socksLog(const char *, ...) __attribute__((format(printf, 1, 2)));
void socksLog(const char *, ...) {}

// What SOCKSinit finds out.
struct SocksIdentity {
  std::string host;  // the SOCKS host it was given ("" for none)
  int portGiven = 0;
  std::string defServer = kDefaultServer;
  uint16_t port = htons(1080);
  std::string srcName;
  std::string srcUser;
  std::string realUser;
  struct in_addr myAddr = {0};
};

// The configuration file's rules, read once per path.
struct SocksConfig {
  std::string path;
  bool noConfig = false;
  bool configError = false;
  bool commandsAllowed = false;
  std::vector<SocksConfigEntry> entries;
};

}  // namespace

// Everything the client's set-up looks up, made off the event loop
// (socks_prepare) and put in place on it (socks_install).
struct SocksSetup {
  SocksIdentity identity;
  SocksConfig config;
  // The servers the rules or the default name, with their addresses (0:
  // none found).
  std::map<std::string, struct in_addr> servers;
};

namespace {

struct SocksState {
  bool initialised = false;
  SocksIdentity id;
  std::string serverList;  // of the rule that matched last

  bool configRead = false;
  bool commandsReported = false;
  bool commandsLimitReported = false;
  SocksConfig config;
  // Server addresses looked up in advance (socks_install) or as needed.
  std::map<std::string, struct in_addr> servers;
};

SocksState &state() {
  static SocksState s;
  return s;
}

long nowMs() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

bool firstHostAddress(const char *name, struct in_addr *out) {
  std::vector<struct in_addr> addresses;
  if (!systemHostLookup(name, addresses) || addresses.empty()) return false;
  *out = addresses[0];
  return true;
}

}  // namespace

SocksHostLookup socks_host_lookup = firstHostAddress;

namespace {

// A dotted address or a host name (IPv4).
bool hostAddress(const char *name, struct in_addr *out) {
  return inet_aton(name, out) != 0 || socks_host_lookup(name, out);
}

std::string userName(uid_t uid) {
  struct passwd pw, *res = nullptr;
  char buf[4096];
  if (getpwuid_r(uid, &pw, buf, sizeof buf, &res) != 0 || res == nullptr) return std::string();
  return std::string(pw.pw_name).substr(0, 127);
}

// ---- configuration ------------------------------------------------------

bool configFail(const char *format, int line, const char *file) {
  fprintf(stderr, format, line, file);
  fputc('\n', stderr);
  return false;
}

bool allDigits(const std::string &s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// One rule (the text before ':' or '#', tabs already spaces) into entry.
// False after reporting an error.
bool parseRule(const std::string &rule, const std::string &command, bool hasCommand, int line, const char *file,
               SocksConfigEntry &entry, bool &skip) {
  skip = false;
  std::vector<std::string> words;
  size_t i = 0;
  while (words.size() < 7) {
    while (i < rule.size() && rule[i] == ' ') ++i;
    if (i >= rule.size()) break;
    if (words.size() == 6) {
      size_t end = rule.find_last_not_of(' ');
      words.push_back(rule.substr(i, end + 1 - i));
      break;
    }
    size_t start = i;
    while (i < rule.size() && rule[i] != ' ') ++i;
    words.push_back(rule.substr(start, i - start));
  }
  if (words.empty()) {
    skip = true;
    return true;
  }
  const std::string &first = words[0];
  if (first == "domain" || first == "nameserver" || first == "bind" || first == "findserver") {
    skip = true;
    return true;
  }
  if (words.size() < 3) return configFail("Invalid entry at line %d in file %s", line, file);

  size_t w = 1;
  if (first == "sockd") {
    entry.action = SocksConfigEntry::THROUGH_SERVER;
    if (words[1].compare(0, 2, "@=") == 0) {
      entry.serverList = words[1].substr(2);
      w = 2;
    }
  } else if (first.compare(0, 6, "sockd@") == 0) {
    entry.action = SocksConfigEntry::THROUGH_SERVER;
    entry.serverList = first.substr(6);
  } else if (first == "direct") {
    entry.action = SocksConfigEntry::DIRECT;
  } else if (first == "deny") {
    entry.action = SocksConfigEntry::DENY;
  } else {
    return configFail("Invalid sockd/direct/deny field at line %d in file %s", line, file);
  }
  if (w < words.size() && words[w].compare(0, 2, "*=") == 0) {
    entry.hasUserList = true;
    entry.userList = words[w].substr(2);
    ++w;
  }
  if (w + 2 > words.size()) return configFail("Invalid entry at line %d in file %s", line, file);

  struct in_addr a;
  const std::string &dest = words[w];
  if (inet_aton(dest.c_str(), &a) != 0 || hostAddress(dest.c_str(), &a)) {
    entry.destAddr = a.s_addr;
  } else {
    // (Reentrant forms of the netdb calls: the rules may be read off the
    // event loop while it uses the others.)
    struct netent netBuf, *net = nullptr;
    char buf[4096];
    int herr = 0;
    if (getnetbyname_r(dest.c_str(), &netBuf, buf, sizeof buf, &net, &herr) != 0 || net == nullptr ||
        net->n_addrtype != AF_INET)
      return configFail("illegal destination field at line %d in file %s", line, file);
    entry.destAddr = htonl(static_cast<uint32_t>(net->n_net));
  }
  if (inet_aton(words[w + 1].c_str(), &a) == 0)
    return configFail("illegal destination mask at line %d in file %s", line, file);
  entry.destMask = a.s_addr;
  w += 2;

  entry.portTest = SocksConfigEntry::NONE;
  if (w + 2 <= words.size()) {
    static const char *const tests[] = {"lt", "gt", "eq", "neq", "le", "ge"};
    int test = -1;
    for (int t = 0; t < 6; ++t)
      if (words[w] == tests[t]) test = t;
    if (test < 0) return configFail("Invalid comparison at line %d in file %s", line, file);
    const std::string &p = words[w + 1];
    long port = -1;
    if (allDigits(p)) {
      port = p.size() <= 5 ? atol(p.c_str()) : 65536;
    } else {
      struct servent seBuf, *se = nullptr;
      char buf[4096];
      if (getservbyname_r(p.c_str(), "tcp", &seBuf, buf, sizeof buf, &se) == 0 && se != nullptr)
        port = ntohs(static_cast<uint16_t>(se->s_port));
    }
    if (port < 0 || port > 65535) return configFail("Invalid port number at line %d in file %s", line, file);
    entry.portTest = test;
    entry.port = static_cast<uint16_t>(port);
  }
  entry.hasShellCommand = hasCommand;
  entry.shellCommand = command;
  return true;
}

// The rules of the configuration file at path (no state of the client is
// touched: this may run off the event loop).
SocksConfig computeConfig(const std::string &path) {
  SocksConfig c;
  c.path = path;
  FILE *fp = fopen(path.c_str(), "re");
  if (fp == nullptr) {
    c.noConfig = true;
    return c;
  }
  // Rule commands run only from a file that nobody but root or this user
  // could have written.
  struct stat st;
  if (fstat(fileno(fp), &st) == 0 && (st.st_uid == 0 || st.st_uid == geteuid()) &&
      (st.st_mode & (S_IWGRP | S_IWOTH)) == 0)
    c.commandsAllowed = true;

  char buf[1024];
  int line = 0;
  bool ok = true;
  while (ok && fgets(buf, 1023, fp) != nullptr) {
    ++line;
    char *nl = strchr(buf, '\n');
    if (nl != nullptr) {
      *nl = '\0';
    } else if (!feof(fp)) {
      // Longer than a rule may be: its rest would read as another rule.
      ok = configFail("Invalid entry at line %d in file %s", line, path.c_str());
      break;
    }
    std::string rule, command;
    bool hasCommand = false;
    for (char *p = buf; *p != '\0'; ++p) {
      if (*p == ':') {
        hasCommand = true;
        command = p + 1;
        break;
      }
      if (*p == '#') break;
      rule += *p == '\t' ? ' ' : *p;
    }
    SocksConfigEntry entry;
    bool skip = false;
    ok = parseRule(rule, command, hasCommand, line, path.c_str(), entry, skip);
    if (ok && !skip) c.entries.push_back(entry);
  }
  fclose(fp);
  if (ok && c.entries.empty()) {
    fprintf(stderr, "No valid entires in file %s\n", path.c_str());
    ok = false;
  }
  if (!ok) {
    fprintf(stderr, "glimmora: SOCKS connections refused until %s is mended\n", path.c_str());
    c.configError = true;
    c.entries.clear();
  }
  return c;
}

void installConfig(SocksState &s, SocksConfig config) {
  s.configRead = true;
  s.commandsReported = false;
  s.commandsLimitReported = false;
  s.config = std::move(config);
}

// Reads socks_conf here and now (a connection made without socks_prepare).
void readConfig(SocksState &s) { installConfig(s, computeConfig(socks_conf)); }

// ---- matching -------------------------------------------------------------

// The most of a user list file that is read.
const size_t kUserFileMaxBytes = 1 << 20;

bool nameInUserFile(const std::string &path, const std::string &user, bool &opened) {
  // Only a regular file counts: a device or a pipe named there (/dev/zero,
  // a FIFO) would never end or never open, and every connection would
  // hang on it.
  FILE *fp = openRegularFile(path.c_str(), kUserFileMaxBytes);
  opened = fp != nullptr;
  if (fp == nullptr) {
    socksLog("Unable to open userfile (%s)\n", path.c_str());
    return false;
  }
  char buf[1025];
  bool found = false;
  while (!found && fgets(buf, sizeof buf, fp) != nullptr) {
    buf[strcspn(buf, "\n#")] = '\0';
    for (char *tok = strtok(buf, " ,\t"); tok != nullptr; tok = strtok(nullptr, " ,\t"))
      if (user == tok) found = true;
  }
  fclose(fp);
  return found;
}

bool userMatches(const SocksConfigEntry &e, const std::string &user) {
  if (!e.hasUserList) return true;
  size_t start = 0;
  for (;;) {
    size_t comma = e.userList.find(',', start);
    std::string item = e.userList.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!item.empty() && item[0] == '/') {
      bool opened = true;
      if (nameInUserFile(item, user, opened)) return true;
      if (!opened) return false;
    } else if (item == user) {
      return true;
    }
    if (comma == std::string::npos) return false;
    start = comma + 1;
  }
}

bool portMatches(const SocksConfigEntry &e, uint16_t port) {
  switch (e.portTest) {
    case SocksConfigEntry::LT:
      return port < e.port;
    case SocksConfigEntry::GT:
      return port > e.port;
    case SocksConfigEntry::EQ:
      return port == e.port;
    case SocksConfigEntry::NEQ:
      return port != e.port;
    case SocksConfigEntry::LE:
      return port <= e.port;
    case SocksConfigEntry::GE:
      return port >= e.port;
    default:
      return true;
  }
}

std::string destService(uint16_t port) {
  struct servent seBuf, *se = nullptr;
  char buf[4096];
  if (getservbyport_r(htons(port), "tcp", &seBuf, buf, sizeof buf, &se) != 0) se = nullptr;
  return se != nullptr ? std::string(se->s_name) : std::to_string(port);
}

// The rule's command with its % fields filled in; false when it would not
// fit the command buffer.
bool expandCommand(const SocksState &s, const std::string &pattern, const struct sockaddr_in &dst, std::string &out) {
  static const char kSafe[] = "1234567890!@%-_=+\\:,./abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  char addr[INET_ADDRSTRLEN];
  out.clear();
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') {
      out += pattern[i];
    } else if (i + 1 < pattern.size()) {
      std::string field;
      switch (pattern[++i]) {
        case 'A':
          field = s.id.srcName;
          break;
        case 'a':
          field = inet_ntop(AF_INET, &s.id.myAddr, addr, sizeof addr);
          break;
        case 'c':
          field = "connect";
          break;
        case 'p':
          field = std::to_string(getpid());
          break;
        case 'S':
          field = destService(ntohs(dst.sin_port));
          break;
        case 's':
          field = std::to_string(ntohs(dst.sin_port));
          break;
        case 'U':
          field = s.id.realUser;
          break;
        case 'u':
          field = s.id.srcUser;
          break;
        case 'Z':
          field = kDstName;
          break;
        case 'z':
          field = inet_ntop(AF_INET, &dst.sin_addr, addr, sizeof addr);
          break;
        case '%':
          field = "%";
          break;
        default:
          break;
      }
      for (char &c : field)
        if (strchr(kSafe, c) == nullptr || c == '\0') c = '_';
      out += field;
    }
    if (out.size() >= kCommandSize) return false;
  }
  return true;
}

// The rule commands started and not yet seen to end.
std::vector<pid_t> &runningCommands() {
  static std::vector<pid_t> *pids = new std::vector<pid_t>;
  return *pids;
}

// Forgets the commands that have ended (and lets their processes go).
void reapCommands() { ChildProcess::forgetEnded(runningCommands()); }

void runCommand(SocksState &s, const std::string &command) {
  bool alnum = false;
  for (char c : command)
    if (isalnum(static_cast<unsigned char>(c))) alnum = true;
  if (!alnum) {
    socksLog("error -- shell command \"%s\" contains no alphanumeric characters.", command.c_str());
    return;
  }
  if (!s.config.commandsAllowed) {
    if (!s.commandsReported)
      fprintf(stderr,
              "glimmora: %s is not owned by root or you, or others may write it: its rule commands are "
              "not run\n",
              s.config.path.c_str());
    s.commandsReported = true;
    return;
  }
  // Started and left to run: its end decides nothing about the
  // connection, and the event loop never waits for it. A few run at once:
  // a world of many connections does not start a shell for each while the
  // earlier ones still run.
  std::vector<pid_t> &running = runningCommands();
  reapCommands();
  if (static_cast<int>(running.size()) >= socks_max_commands) {
    if (!s.commandsLimitReported)
      fprintf(stderr, "glimmora: %d SOCKS rule commands still run: no more are started meanwhile\n",
              static_cast<int>(running.size()));
    s.commandsLimitReported = true;
    return;
  }
  const char *argv[] = {"sh", "-c", command.c_str(), nullptr};
  const pid_t pid = ChildProcess::start("/bin/sh", argv);
  if (pid < 0)
    socksLog("error -- socks_shell_cmd fork() %m");
  else
    running.push_back(pid);
}

// ---- talking to a server ------------------------------------------------

// A server's address: a dotted one as it is, a name as socks_prepare found
// it, else looked up here and now (a connection made without
// socks_prepare, as Rconnect makes them) and kept.
bool serverAddress(const std::string &name, struct in_addr *out) {
  if (inet_aton(name.c_str(), out) != 0) return true;
  std::map<std::string, struct in_addr> &known = state().servers;
  auto found = known.find(name);
  if (found == known.end()) {
    struct in_addr a = {0};
    if (!hostAddress(name.c_str(), &a)) a.s_addr = 0;
    found = known.emplace(name, a).first;
  }
  *out = found->second;
  return out->s_addr != 0;
}

// perror that leaves errno as it was (the caller's result carries it).
void reportStep(const std::string &step) {
  const int saved = errno;
  perror(step.c_str());
  errno = saved;
}

// Puts sock into non-blocking mode (on) or back into blocking mode.
bool setNonBlocking(int sock, bool on) {
  int value = on ? 1 : 0;
  return ioctl(sock, FIONBIO, &value) == 0;
}

// Runs c, started with status, to its end, waiting for the socket in
// poll; the socket is blocking again afterwards. 0 when connected, -1 with
// errno otherwise.
int waitForConnection(SocksConnect &c, int sock, SocksConnect::Outcome status) {
  while (status == SocksConnect::WORKING) {
    const long left = c.deadline() - SocksConnect::monotonicMs();
    if (left <= 0) {
      status = c.expire();
      continue;
    }
    struct pollfd p = {sock, static_cast<short>(POLLIN | (c.wantsWrite() ? POLLOUT : 0)), 0};
    const int r = poll(&p, 1, static_cast<int>(left));
    if (r > 0) status = c.step();
    if (r < 0 && errno != EINTR) {
      const int error = errno;
      setNonBlocking(sock, false);
      errno = error;
      return -1;
    }
  }
  const bool blocking = setNonBlocking(sock, false);
  if (status == SocksConnect::CONNECTED) return blocking ? 0 : -1;
  errno = c.error();
  return -1;
}

}  // namespace

long SocksConnect::monotonicMs() { return nowMs(); }

SocksConnect::Outcome SocksConnect::fail(int error) {
  phase = DONE;
  err = error;
  return FAILED;
}

SocksConnect::Outcome SocksConnect::beginConnect(const struct sockaddr *addr, socklen_t len, Phase connecting) {
  phase = connecting;
  if (!setNonBlocking(sock, true)) return connecting == CONNECTING_SERVER ? serverFailed(errno) : fail(errno);
  due = nowMs() + socks_timeout_ms;
  if (connect(sock, addr, len) == 0) return connectionMade();
  if (errno == EINPROGRESS || errno == EINTR) return WORKING;
  return connecting == CONNECTING_SERVER ? serverFailed(errno) : fail(errno);
}

SocksConnect::Outcome SocksConnect::startDirect(int s, const struct sockaddr *addr, socklen_t len) {
  sock = s;
  err = 0;
  return beginConnect(addr, len, CONNECTING_DIRECT);
}

SocksConnect::Outcome SocksConnect::start(int s, const struct sockaddr *addr, socklen_t len) {
  SocksState &st = state();
  if (addr == nullptr || addr->sa_family != AF_INET || len < static_cast<socklen_t>(sizeof(sockaddr_in)))
    return startDirect(s, addr, len);
  sock = s;
  err = 0;
  memcpy(&dst, addr, sizeof dst);
  // This host and the rules are needed only for a destination that is not
  // this host (which is always reached directly).
  const uint32_t d = dst.sin_addr.s_addr;
  if (!st.initialised && d != htonl(INADDR_LOOPBACK) && d != htonl(INADDR_ANY)) SOCKSinit("glimmora", nullptr, 0);
  // The log names the port by number: a service-name lookup could wait
  // on the name service inside the event loop.
  dstService = std::to_string(ntohs(dst.sin_port));

  const int action = socks_check_cconf(st.id.myAddr, dst);
  if (action == SocksConfigEntry::DENY) {
    socksLog("refused -- connect() from %s(%s) to %s (%s)", st.id.srcUser.c_str(), st.id.realUser.c_str(), kDstName,
             dstService.c_str());
    return fail(ECONNREFUSED);
  }
  if (action == SocksConfigEntry::DIRECT) {
    socksLog("connect() directly from %s(%s) to %s (%s)", st.id.srcUser.c_str(), st.id.realUser.c_str(), kDstName,
             dstService.c_str());
    return startDirect(s, addr, len);
  }
  servers = st.serverList.empty() ? st.id.defServer : st.serverList;
  serverAt = 0;
  serverTried = false;
  err = ECONNREFUSED;  // an empty list
  return nextServer();
}

// Connects to the next server of the list that has an address; a socket
// that an earlier server failed on is replaced by a fresh one on the same
// descriptor first.
SocksConnect::Outcome SocksConnect::nextServer() {
  while (serverAt <= servers.size()) {
    const size_t comma = servers.find(',', serverAt);
    server = servers.substr(serverAt, comma == std::string::npos ? std::string::npos : comma - serverAt);
    serverAt = comma == std::string::npos ? servers.size() + 1 : comma + 1;
    if (server.empty()) continue;
    struct sockaddr_in sa;
    memset(&sa, 0, sizeof sa);
    sa.sin_family = AF_INET;
    sa.sin_port = state().id.port;
    if (!serverAddress(server, &sa.sin_addr)) {
      err = EHOSTUNREACH;
      continue;
    }
    if (serverTried) {
      int fresh = socket(AF_INET, SOCK_STREAM, 0);
      if (fresh < 0) return fail(errno);
      const int flags = fcntl(sock, F_GETFD);
      const int r = dup2(fresh, sock);
      const int error = errno;
      close(fresh);
      if (r < 0) return fail(error);
      if (flags >= 0) fcntl(sock, F_SETFD, flags);
    }
    serverTried = true;
    return beginConnect(reinterpret_cast<struct sockaddr *>(&sa), sizeof sa, CONNECTING_SERVER);
  }
  return fail(err);
}

SocksConnect::Outcome SocksConnect::serverFailed(int error) {
  if (error == EISCONN || error == EINPROGRESS || error == EAGAIN) return fail(error);
  errno = error;
  socksLog("Failed to connect to sockd at %s: %m", server.c_str());
  err = error;
  return nextServer();
}

SocksConnect::Outcome SocksConnect::connectionMade() {
  if (phase == CONNECTING_DIRECT) {
    phase = DONE;
    return CONNECTED;
  }
  socksLog("connect() from %s(%s) to %s (%s) using sockd at %s", state().id.srcUser.c_str(),
           state().id.realUser.c_str(), kDstName, dstService.c_str(), server.c_str());
  // Request: VN 4, CD 1, port, address, user name and its zero byte.
  request.assign(8, '\0');
  request[0] = 4;
  request[1] = 1;
  memcpy(&request[2], &dst.sin_port, 2);
  memcpy(&request[4], &dst.sin_addr.s_addr, 4);
  request += state().id.srcUser;
  request += '\0';
  sent = 0;
  received = 0;
  phase = SENDING;
  due = nowMs() + socks_timeout_ms;
  return send();
}

SocksConnect::Outcome SocksConnect::send() {
  while (sent < request.size()) {
    const ssize_t n = ::send(sock, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return WORKING;
    if (n <= 0) {
      reportStep("write in socks_SendDst");
      return fail(errno);
    }
    sent += static_cast<size_t>(n);
  }
  phase = RECEIVING;
  return WORKING;
}

SocksConnect::Outcome SocksConnect::receive() {
  while (received < sizeof reply) {
    const ssize_t n = read(sock, reply + received, sizeof reply - received);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return WORKING;
    if (n == 0) errno = ECONNRESET;
    if (n <= 0) {
      reportStep("read in socks_GetDst");
      return fail(errno);
    }
    received += static_cast<size_t>(n);
  }
  phase = DONE;
  switch (reply[1]) {
    case 90:
      return CONNECTED;
    case 92:
      fprintf(stderr, "Error: SOCKS proxy server cannot connect to identd on your machine.\n");
      break;
    case 93:
      fprintf(stderr, "Error: user-id does not agree with the one reported by identd on your machine.\n");
      break;
    default:
      break;
  }
  return fail(ECONNREFUSED);
}

SocksConnect::Outcome SocksConnect::step() {
  switch (phase) {
    case CONNECTING_DIRECT:
    case CONNECTING_SERVER: {
      int error = 0;
      socklen_t errorLen = sizeof error;
      if (getsockopt(sock, SOL_SOCKET, SO_ERROR, &error, &errorLen) != 0) error = errno;
      if (error == 0) {
        struct sockaddr_storage peer;
        socklen_t peerLen = sizeof peer;
        if (getpeername(sock, reinterpret_cast<struct sockaddr *>(&peer), &peerLen) == 0) return connectionMade();
        if (errno == ENOTCONN) return WORKING;  // not yet
        error = errno;
      }
      return phase == CONNECTING_SERVER ? serverFailed(error) : fail(error);
    }
    case SENDING:
      return send();
    case RECEIVING:
      return receive();
    default:
      return err == 0 ? CONNECTED : FAILED;
  }
}

SocksConnect::Outcome SocksConnect::expire() {
  switch (phase) {
    case CONNECTING_DIRECT:
      return fail(ETIMEDOUT);
    case CONNECTING_SERVER:
      return serverFailed(ETIMEDOUT);
    case SENDING:
      errno = ETIMEDOUT;
      reportStep("select in socks_SendDst");
      return fail(ETIMEDOUT);
    case RECEIVING:
      errno = ETIMEDOUT;
      reportStep("select in socks_GetDst");
      return fail(ETIMEDOUT);
    default:
      return err == 0 ? CONNECTED : FAILED;
  }
}

const std::string &socks_server_list() { return state().serverList; }

int socks_commands_running() {
  reapCommands();
  return static_cast<int>(runningCommands().size());
}

namespace {

// What SOCKSinit finds out for host and port (no state of the client is
// touched: this may run off the event loop). result is SOCKSinit's.
SocksIdentity computeIdentity(const char *host, int port, int &result) {
  SocksIdentity id;
  const bool haveHost = host != nullptr && host[0] != '\0';
  id.host = haveHost ? host : "";
  id.portGiven = port;
  id.port = htons(static_cast<uint16_t>(port >= 1 && port <= 65535 ? port : 1080));
  result = 1;

  char name[128];
  if (gethostname(name, sizeof name) != 0) name[0] = '\0';
  name[sizeof name - 1] = '\0';
  id.srcName = name;
  if (!hostAddress(name, &id.myAddr)) {
    fprintf(stderr, "gethostbyname(%s): error #%d\n", name, h_errno);
    return id;
  }
  // The resolver is left as the system set it up: the SOCKS host names a
  // server, not a name server.
  id.defServer = haveHost ? std::string(host) : std::string(kDefaultServer);
  if (getenv("SOCKS_BANNER") != nullptr)
    fprintf(stderr, "SOCKS %s client, default server %s\n", kVersion, id.defServer.c_str());

  struct in_addr serverAddr;
  if (!hostAddress(id.defServer.c_str(), &serverAddr)) serverAddr.s_addr = 0;

  char login[128];
  if (getlogin_r(login, sizeof login) == 0) {
    login[sizeof login - 1] = '\0';
    id.realUser = std::string(login).substr(0, 127);
  } else {
    id.realUser = userName(getuid());
  }
  id.srcUser = userName(geteuid());
  if (id.srcUser.empty() || id.realUser.empty()) {
    fprintf(stderr, "Unknown user-id %d\n", static_cast<int>(id.srcUser.empty() ? geteuid() : getuid()));
    return id;
  }
  result = serverAddr.s_addr != 0 ? 0 : 1;
  return id;
}

// The names of the servers in a comma-separated list.
void addServerNames(const std::string &list, std::vector<std::string> &names) {
  size_t at = 0;
  while (at <= list.size()) {
    const size_t comma = list.find(',', at);
    const std::string name = list.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    if (!name.empty()) names.push_back(name);
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
}

}  // namespace

int SOCKSinit(const char *progName, const char *host, int port) {
  (void)progName;
  SocksState &s = state();
  int result = 1;
  s.id = computeIdentity(host, port, result);
  s.initialised = true;
  return result;
}

bool socks_ready(const char *host, int port) {
  const SocksState &s = state();
  const std::string given = host != nullptr ? host : "";
  return s.initialised && s.id.host == given && s.id.portGiven == port && s.configRead && s.config.path == socks_conf;
}

bool socks_needs_setup(const char *host, int port) {
  if (socks_ready(host, port)) return false;
  struct stat st;
  if (stat(socks_conf, &st) == 0 || errno != ENOENT) return true;
  // No rules: every connection is direct, and nothing about this host, its
  // users or any server is needed.
  SocksState &s = state();
  SocksIdentity id;
  id.host = host != nullptr ? host : "";
  id.portGiven = port;
  id.port = htons(static_cast<uint16_t>(port >= 1 && port <= 65535 ? port : 1080));
  if (!id.host.empty()) id.defServer = id.host;
  s.id = id;
  s.initialised = true;
  SocksConfig none;
  none.path = socks_conf;
  none.noConfig = true;
  installConfig(s, none);
  s.servers.clear();
  return false;
}

std::shared_ptr<SocksSetup> socks_prepare(const std::string &host, int port, const std::string &confPath) {
  auto setup = std::make_shared<SocksSetup>();
  int result = 1;
  setup->identity = computeIdentity(host.c_str(), port, result);
  setup->config = computeConfig(confPath);
  std::vector<std::string> names;
  addServerNames(setup->identity.defServer, names);
  for (const SocksConfigEntry &e : setup->config.entries)
    if (e.action == SocksConfigEntry::THROUGH_SERVER) addServerNames(e.serverList, names);
  for (const std::string &name : names) {
    struct in_addr a = {0};
    if (setup->servers.count(name) == 0) {
      if (!hostAddress(name.c_str(), &a)) a.s_addr = 0;
      setup->servers[name] = a;
    }
  }
  return setup;
}

void socks_install(const SocksSetup &setup) {
  SocksState &s = state();
  s.id = setup.identity;
  s.initialised = true;
  installConfig(s, setup.config);
  s.servers = setup.servers;
}

int socks_check_cconf(const struct in_addr &me, const struct sockaddr_in &dst) {
  (void)me;
  SocksState &s = state();
  const uint32_t d = dst.sin_addr.s_addr;
  if (d == htonl(INADDR_LOOPBACK) || d == htonl(INADDR_ANY)) return SocksConfigEntry::DIRECT;
  if (!s.configRead || s.config.path != socks_conf) readConfig(s);
  if (s.config.noConfig) return SocksConfigEntry::DIRECT;
  if (s.config.configError) return SocksConfigEntry::DENY;
  const uint16_t port = ntohs(dst.sin_port);
  for (const SocksConfigEntry &e : s.config.entries) {
    s.serverList = e.serverList;
    if ((d & e.destMask) != (e.destAddr & e.destMask)) continue;
    if (!userMatches(e, s.id.srcUser)) continue;
    if (!portMatches(e, port)) continue;
    if (e.hasShellCommand) {
      std::string command;
      if (!expandCommand(s, e.shellCommand, dst, command)) {
        fprintf(stderr, "shell command too long: %.30s...\n", command.c_str());
        return SocksConfigEntry::DENY;
      }
      runCommand(s, command);
    }
    return e.action;
  }
  return SocksConfigEntry::DENY;
}

int Glimmora_connect(int sock, const struct sockaddr *addr, socklen_t len) {
  SocksConnect c;
  return waitForConnection(c, sock, c.startDirect(sock, addr, len));
}

int Rconnect(int sock, const struct sockaddr *addr, socklen_t len) {
  SocksConnect c;
  return waitForConnection(c, sock, c.start(sock, addr, len));
}

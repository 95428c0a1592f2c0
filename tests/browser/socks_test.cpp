// The SOCKS v4 client: configuration rules, rule commands, a scripted
// server and danted.
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FetchTestSupport.h"
#include "Socks.h"

namespace {

using namespace fetch_test;

const char kSocksWorld[] = "#VRML V1.0 ascii\nSeparator { Cube { } }\n";

sockaddr_in destination(const char *address, int port) {
  sockaddr_in a;
  memset(&a, 0, sizeof a);
  a.sin_family = AF_INET;
  inet_aton(address, &a.sin_addr);
  a.sin_port = htons(static_cast<uint16_t>(port));
  return a;
}

std::string effectiveUser() {
  struct passwd *pw = getpwuid(geteuid());
  return pw != nullptr ? pw->pw_name : "";
}

class Socks : public Fetch {
 protected:
  void SetUp() override {
    Fetch::SetUp();
    SOCKSinit("glimmora", "", 1080);
  }
  void TearDown() override {
    socks_conf = "/etc/socks.conf";
    env().prefs->socksServer = "";
    env().prefs->socksServerPort = 0;
    Fetch::TearDown();
  }
  // Writes text as a new configuration file (mode 0600) and makes it the one in use.
  void useConfig(const std::string &text) {
    confPath = dir + "/socks" + std::to_string(++confCount) + ".conf";
    writeFile(confPath, text);
    chmod(confPath.c_str(), 0600);
    socks_conf = confPath.c_str();
  }
  int check(const char *address, int port) {
    struct in_addr me = {htonl(INADDR_LOOPBACK)};
    return socks_check_cconf(me, destination(address, port));
  }
  std::string confPath;
  int confCount = 0;
};

TEST_F(Socks, RulesDecidePerDestinationPortAndUser) {
  const std::string me = effectiveUser();
  struct Case {
    std::string config;
    const char *address;
    int port;
    int action;
    const char *servers;  // the matching rule's server list (action 0)
  } cases[] = {
      {"deny 10.0.0.0 255.0.0.0\ndirect 0.0.0.0 0.0.0.0\n", "10.1.2.3", 80, -1, ""},
      {"deny 10.0.0.0 255.0.0.0\ndirect 0.0.0.0 0.0.0.0\n", "192.168.4.5", 80, 1, ""},
      {"direct 0.0.0.0 0.0.0.0 eq 80\n", "192.168.4.5", 80, 1, ""},
      {"direct 0.0.0.0 0.0.0.0 eq 80\n", "192.168.4.5", 81, -1, ""},
      {"direct 0.0.0.0 0.0.0.0 eq\n", "192.168.4.5", 81, 1, ""},
      {"direct 0.0.0.0 0.0.0.0 lt 1024\n", "192.168.4.5", 1024, -1, ""},
      {"direct 0.0.0.0 0.0.0.0 ge http\n", "192.168.4.5", 8080, 1, ""},
      {"sockd @=a,b 0.0.0.0 0.0.0.0\n", "192.168.4.5", 80, 0, "a,b"},
      {"sockd @= 0.0.0.0 0.0.0.0\n", "192.168.4.5", 80, 0, ""},
      {"sockd@s1 *=nobody 0.0.0.0 0.0.0.0\ndirect 0.0.0.0 0.0.0.0\n", "192.168.4.5", 80, 1, ""},
      {"sockd@s1 *=nobody," + me + " 0.0.0.0 0.0.0.0\n", "192.168.4.5", 80, 0, "s1"},
      // comments, tabs, skipped resolver lines
      {"# all direct\nnameserver 1.2.3.4\n\n\tdirect\t0.0.0.0 0.0.0.0 # every port\n", "192.168.4.5", 99, 1, ""},
      // 127.0.0.1 and 0.0.0.0 never consult the rules
      {"deny 0.0.0.0 0.0.0.0\n", "127.0.0.1", 80, 1, ""},
      {"deny 0.0.0.0 0.0.0.0\n", "127.0.0.2", 80, -1, ""},
      // no rule matches
      {"direct 10.0.0.0 255.0.0.0\n", "192.168.4.5", 80, -1, ""},
  };
  for (const Case &c : cases) {
    useConfig(c.config);
    EXPECT_EQ(check(c.address, c.port), c.action) << c.config << c.address << ":" << c.port;
    if (c.action == 0) {
      EXPECT_EQ(socks_server_list(), c.servers) << c.config;
    }
  }
  socks_conf = "/nonexistent/socks.conf";  // no file: everything direct
  EXPECT_EQ(check("10.1.2.3", 80), 1);
}

// A user list may name files of users; only regular files are read. A
// device or a pipe there (which would never end, or never open) counts as
// a file that cannot be opened: the rule does not match, the next one
// decides, and nothing hangs.
TEST_F(Socks, UserListFilesAreReadOnlyWhenTheyAreRegularFiles) {
  const std::string users = dir + "/users";
  writeFile(users, "# who may use the server\nnobody, " + effectiveUser() + "\n");
  const std::string fifo = dir + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string file;
    int action;
  } cases[] = {{users, 0}, {"/dev/zero", 1}, {fifo, 1}, {dir + "/missing", 1}, {dir, 1}};
  for (const Case &c : cases) {
    useConfig("sockd@s1 *=" + c.file + " 0.0.0.0 0.0.0.0\ndirect 0.0.0.0 0.0.0.0\n");
    EXPECT_EQ(check("192.168.4.5", 80), c.action) << c.file;
  }
}

TEST_F(Socks, ConfigurationErrorsRefuseAndTheProgramRunsOn) {
  const char *bad[] = {
      "bogus 1.2.3.4 255.255.255.255\n",   "direct 1.2.3.4\n",
      "direct 1.2.3.4 notamask\n",         "direct 0.0.0.0 0.0.0.0 near 80\n",
      "direct 0.0.0.0 0.0.0.0 eq 70000\n", "# nothing but comments\n",
  };
  for (const char *text : bad) {
    useConfig(text);
    EXPECT_EQ(check("192.168.4.5", 80), -1) << text;
  }
  // A rule line longer than a rule may be is an error, not two rules.
  useConfig("direct 0.0.0.0 0.0.0.0 #" + std::string(1100, 'x') + "\n");
  EXPECT_EQ(check("192.168.4.5", 80), -1);
  // Rconnect on such a configuration refuses without connecting.
  useConfig("bogus\n");
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in d = destination("127.0.0.2", 9);
  errno = 0;
  EXPECT_EQ(Rconnect(fd, reinterpret_cast<sockaddr *>(&d), sizeof d), -1);
  EXPECT_EQ(errno, ECONNREFUSED);
  close(fd);
}

TEST_F(Socks, RuleCommandsRunSafelyFromATrustedFileOnly) {
  // A descriptor left open without close-on-exec must not reach the command.
  int leak = open("/dev/null", O_RDONLY);
  ASSERT_GT(leak, 2);
  const std::string ran = dir + "/ran";
  useConfig("direct 0.0.0.0 0.0.0.0 : test -e /proc/self/fd/" + std::to_string(leak) + " || touch " + ran +
            "_%u_%s_%z_%c%%\n");
  EXPECT_EQ(check("192.168.4.5", 8080), 1);
  // The command is started, not waited for.
  const std::string expected = ran + "_" + effectiveUser() + "_8080_192.168.4.5_connect%";
  EXPECT_TRUE(runLoopUntil([&] { return access(expected.c_str(), F_OK) == 0; })) << expected;
  close(leak);

  // The same rule in a file others may write: the rule holds, its command does not run.
  const std::string ran2 = dir + "/ran2";
  useConfig("direct 0.0.0.0 0.0.0.0 : touch " + ran2 + "\n");
  chmod(confPath.c_str(), 0666);
  EXPECT_EQ(check("192.168.4.5", 80), 1);
  EXPECT_NE(access(ran2.c_str(), F_OK), 0);

  // A command that expands past its buffer refuses the connection; the program runs on.
  useConfig("direct 0.0.0.0 0.0.0.0 : echo " + std::string(200, 'y') + std::string(300, '%') + "A%z\n");
  EXPECT_EQ(check("192.168.4.5", 80), 1);  // 150 "%%" pairs: still fits
  std::string longer = "direct 0.0.0.0 0.0.0.0 : echo ";
  for (int i = 0; i < 100; ++i) longer += "%z";
  useConfig(longer + "\n");
  EXPECT_EQ(check("192.168.4.5", 80), -1);
}

// Rule commands that do not end (each waits on a FIFO): of ten
// connections' commands only socks_max_commands run at once; the rules
// still decide every connection. Once they have ended, a command runs
// again.
TEST_F(Socks, AtMostAFewRuleCommandsRunAtOnce) {
  const std::string fifo = dir + "/hold", started = dir + "/started";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  useConfig("direct 0.0.0.0 0.0.0.0 : echo run >> " + started + "; read line < " + fifo + "\n");
  // The commands of earlier tests have ended.
  ASSERT_TRUE(runLoopUntil([] { return socks_commands_running() == 0; }));
  for (int i = 0; i < 10; i++) EXPECT_EQ(check("192.168.4.5", 80), 1) << i;
  EXPECT_EQ(socks_commands_running(), socks_max_commands);
  auto runs = [&] {
    const std::string text = readFile(started);
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  };
  EXPECT_TRUE(runLoopUntil([&] { return runs() == socks_max_commands; }));
  // A command goes on once a writer of the FIFO has come and gone while it
  // waited there.
  auto released = [&] {
    const int hold = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (hold >= 0) close(hold);
    return socks_commands_running() == 0;
  };
  EXPECT_TRUE(runLoopUntil(released));
  EXPECT_EQ(runs(), socks_max_commands);
  EXPECT_EQ(check("192.168.4.5", 80), 1);
  EXPECT_TRUE(runLoopUntil([&] { return runs() == socks_max_commands + 1; }));
  EXPECT_TRUE(runLoopUntil(released));
}

// A scripted SOCKS v4 server in a child process: logs the request bytes it
// reads, answers with code and, when the code grants, serves body as the
// destination would.
class SocksStub {
 public:
  SocksStub(int code, const std::string &body, const std::string &logPath) : log(logPath) {
    int s = bindLoopback(port, 4);
    pid = fork();
    if (pid == 0) {
      glimmora_test::childAfterFork();
      for (;;) {
        int c = accept(s, nullptr, nullptr);
        if (c < 0) _exit(0);
        std::string req;
        char ch;
        // VN CD port(2) address(4) user NUL
        while (read(c, &ch, 1) == 1) {
          req += ch;
          if (req.size() > 8 && ch == '\0') break;
        }
        FILE *f = fopen(log.c_str(), "ab");
        if (f != nullptr) {
          fwrite(req.data(), 1, req.size(), f);
          fclose(f);
        }
        unsigned char reply[8] = {0, static_cast<unsigned char>(code), 0, 0, 0, 0, 0, 0};
        writeAllTo(c, reinterpret_cast<char *>(reply), sizeof reply);
        if (code == 90) {
          std::string request;
          char buf[1024];
          while (request.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = read(c, buf, sizeof buf);
            if (n <= 0) break;
            request.append(buf, static_cast<size_t>(n));
          }
          writeAllTo(c, body.data(), body.size());
        }
        close(c);
      }
    }
    glimmora_test::watchChild(pid);
    close(s);
  }
  ~SocksStub() {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  int port = 0;
  pid_t pid = -1;
  std::string log;
};

TEST_F(Socks, ScriptedServerSeesTheRequestAndOnlyCode90Grants) {
  const std::string body = reply("200 OK\r\nContent-Type: x-world/x-vrml", kSocksWorld);
  std::string expected = std::string("\x04\x01\x1f\x90\x7f\x00\x00\x02", 8) + effectiveUser() + std::string(1, '\0');
  struct Case {
    int code;
    UrlFetchErrorCode result;
  } cases[] = {{90, URL_OK}, {91, URL_CANNOT_CONNECT}, {42, URL_CANNOT_CONNECT}, {92, URL_CANNOT_CONNECT}};
  for (const Case &c : cases) {
    const std::string logPath = dir + "/stub" + std::to_string(c.code);
    SocksStub stub(c.code, body, logPath);
    env().prefs->socksServer = "127.0.0.1";
    env().prefs->socksServerPort = stub.port;
    useConfig("sockd @=127.0.0.1 127.0.0.2 255.255.255.255\n");
    Result r = fetchWorld("http://127.0.0.2:8080/w.wrl");
    EXPECT_EQ(r.code, c.result) << c.code;
    EXPECT_EQ(r.hasScene, c.result == URL_OK) << c.code;
    EXPECT_EQ(readFile(logPath), expected) << c.code;
  }
}

TEST_F(Socks, DeniedDestinationAndBadConfigurationNeverConnect) {
  const std::string logPath = dir + "/stub";
  SocksStub stub(90, reply("200 OK\r\nContent-Type: x-world/x-vrml", kSocksWorld), logPath);
  TestServer origin({reply("200 OK\r\nContent-Type: x-world/x-vrml", kSocksWorld)}, dir + "/origin", {},
                    INADDR_LOOPBACK + 1);
  env().prefs->socksServer = "127.0.0.1";
  env().prefs->socksServerPort = stub.port;
  const std::string url = "http://127.0.0.2:" + std::to_string(origin.port) + "/w.wrl";
  for (const char *config : {"deny 127.0.0.0 255.0.0.0\nsockd 0.0.0.0 0.0.0.0\n", "sockd 127.0.0.2\n"}) {
    useConfig(config);
    Result r = fetchWorld(url);
    EXPECT_EQ(r.code, URL_CANNOT_CONNECT) << config;
  }
  EXPECT_EQ(readFile(logPath), "");
  EXPECT_EQ(origin.requests(), "");
  // The same process fetches directly once a rule allows it.
  useConfig("direct 127.0.0.0 255.0.0.0\n");
  EXPECT_EQ(fetchWorld(url).code, URL_OK);
}

TEST_F(Socks, NextServerOnTheSameDescriptorAndASilentServerTimesOut) {
  const std::string logPath = dir + "/stub";
  SocksStub stub(90, "hello", logPath);
  SOCKSinit("glimmora", "127.0.0.1", stub.port);
  // Nothing listens on 127.0.0.3 at the SOCKS port: the next server is
  // tried on a fresh socket under the same descriptor number.
  useConfig("sockd @=127.0.0.3,127.0.0.1 10.0.0.0 255.0.0.0\n");
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in d = destination("10.1.2.3", 80);
  ASSERT_EQ(Rconnect(fd, reinterpret_cast<sockaddr *>(&d), sizeof d), 0) << strerror(errno);
  writeAllTo(fd, "GET / HTTP/1.0\r\n\r\n", 18);
  char buf[16] = {};
  ssize_t n = read(fd, buf, sizeof buf);
  EXPECT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0), "hello");
  close(fd);
  EXPECT_EQ(readFile(logPath).substr(0, 8), std::string("\x04\x01\x00\x50\x0a\x01\x02\x03", 8));

  // A server that accepts and never answers: the exchange gives up.
  int silentPort = 0;
  int silent = bindLoopback(silentPort, 4);
  SOCKSinit("glimmora", "127.0.0.1", silentPort);
  useConfig("sockd 10.0.0.0 255.0.0.0\n");
  const int saved = socks_timeout_ms;
  socks_timeout_ms = 300;
  fd = socket(AF_INET, SOCK_STREAM, 0);
  errno = 0;
  EXPECT_EQ(Rconnect(fd, reinterpret_cast<sockaddr *>(&d), sizeof d), -1);
  EXPECT_EQ(errno, ETIMEDOUT);
  socks_timeout_ms = saved;
  close(fd);
  close(silent);
}

// A SOCKS server that takes the connection and never replies (nothing
// accepts it; the kernel completes it): the event loop runs on while the
// reply is awaited, and the fetch gives up at the deadline.
TEST_F(Socks, ASilentServerLeavesTheEventLoopFree) {
  int silentPort = 0;
  const int silent = bindLoopback(silentPort, 4);
  env().prefs->socksServer = "127.0.0.1";
  env().prefs->socksServerPort = silentPort;
  useConfig("sockd @=127.0.0.1 127.0.0.2 255.255.255.255\n");
  const int saved = socks_timeout_ms;
  socks_timeout_ms = 1500;
  struct Watch {
    int listener;
    Result result;
    bool tickedWhileWaiting;
    XtIntervalId tick;
  } watch{silent, {}, false, 0};
  // Ticks every 10 ms; notes a tick that came while the connection to the
  // server stood and the reply was awaited.
  struct Tick {
    static void cb(XtPointer data, XtIntervalId *) {
      Watch *w = static_cast<Watch *>(data);
      struct pollfd p = {w->listener, POLLIN, 0};
      if (!w->result.called && poll(&p, 1, 0) > 0) w->tickedWhileWaiting = true;
      w->tick = XtAppAddTimeOut(env().ctx, 10, cb, w);
    }
  };
  watch.tick = XtAppAddTimeOut(env().ctx, 10, Tick::cb, &watch);
  VrmlURL *u = new VrmlURL(SbString("http://127.0.0.2:8080/w.wrl"));
  u->setFetchDoneCallback(doneCB, &watch.result);
  fetchAndWait(u, watch.result.called);
  u->destroy();
  XtRemoveTimeOut(watch.tick);
  socks_timeout_ms = saved;
  close(silent);
  EXPECT_TRUE(watch.result.called);
  EXPECT_EQ(watch.result.code, URL_CANNOT_CONNECT);
  EXPECT_TRUE(watch.tickedWhileWaiting);
}

// danted on a free 127.0.0.1 port from a private configuration.
struct Danted : LoopbackDaemon {
  explicit Danted(const std::string &dir) {
    std::string conf = dir + "/danted.conf";
    std::string users = getuid() == 0 ? "user.privileged: root\nuser.unprivileged: nobody\n" : "";
    writeFile(conf, "logoutput: stderr\ninternal: 127.0.0.1 port = " + std::to_string(port) +
                        "\nexternal: 127.0.0.1\nclientmethod: none\nsocksmethod: none\n" + users +
                        "client pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n"
                        "socks pass { from: 127.0.0.0/8 to: 127.0.0.0/8 command: connect }\n");
    start({"danted", "-f", conf, "-p", dir + "/danted.pid", "-N", "1"}, dir + "/danted.log");
  }
  ~Danted() { stop(SIGTERM); }
};

TEST_F(Socks, WorldArrivesThroughDanted) {
  chmod(dir.c_str(), 0755);
  TestServer origin({reply("200 OK\r\nContent-Type: x-world/x-vrml", kSocksWorld)}, dir + "/origin", {},
                    INADDR_LOOPBACK + 1);
  const std::string url = "http://127.0.0.2:" + std::to_string(origin.port) + "/w.wrl";
  Danted danted(dir);
  ASSERT_TRUE(danted.ready) << "danted did not start (scripts/setup.sh installs dante-server)\n"
                            << readFile(dir + "/danted.log");
  env().prefs->socksServer = "127.0.0.1";
  env().prefs->socksServerPort = danted.port;
  useConfig("sockd @=127.0.0.1 127.0.0.2 255.255.255.255\n");
  Result r = fetchWorld(url);
  EXPECT_EQ(r.code, URL_OK) << readFile(dir + "/danted.log");
  EXPECT_TRUE(r.hasScene);
  EXPECT_EQ(origin.requests(), "GET /w.wrl HTTP/1.0\r\n\r\n");
  danted.stop(SIGTERM);
  EXPECT_EQ(fetchWorld(url).code, URL_CANNOT_CONNECT);
}

}  // namespace

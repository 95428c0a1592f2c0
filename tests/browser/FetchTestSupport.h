// Helpers of the fetch tests: the process's preferences and event loop, a
// scripted loopback HTTP server, loopback daemons stopped by pid, and a
// fixture with a private temporary directory.
#ifndef GLIMMORA_TESTS_FETCHTESTSUPPORT_H
#define GLIMMORA_TESTS_FETCHTESTSUPPORT_H

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "BrowserTestSupport.h"
#include "ChildWatch.h"
#include "LoopbackSocket.h"
#include "Preferences.h"
#include "ScriptedHttpServer.h"
#include "TestFiles.h"
#include "SbViewportRegion.h"
#include "SoGetBoundingBoxAction.h"
#include "SoSeparator.h"
#include "URL.h"
#include "VrmlURL.h"

#include <X11/Intrinsic.h>  // after the other headers: its macros clash with them

namespace fetch_test {

inline std::string makeTempDir() {
  char tmpl[] = "/tmp/gmfetchXXXXXX";
  char *d = mkdtemp(tmpl);
  return d != nullptr ? std::string(d) : std::string();
}

inline void writeFile(const std::string &path, const std::string &data) {
  std::ofstream(path, std::ios::binary) << data;
}

inline std::string readFile(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// The process's preferences, built once with HOME in a fresh directory and
// TMPDIR set, so that the first construction sees both.
struct FetchEnv {
  std::string home;
  std::string envTmp;
  Preferences *prefs = nullptr;
  XtAppContext ctx = nullptr;
};

inline FetchEnv &env() {
  static FetchEnv e;
  if (e.prefs == nullptr) {
    initBrowserTests();
    e.home = makeTempDir();
    e.envTmp = makeTempDir();
    setenv("HOME", e.home.c_str(), 1);
    setenv("TMPDIR", e.envTmp.c_str(), 1);
    unsetenv("http_proxy");
    unsetenv("SOCKS_NS");
    unsetenv("SOCKS_SERVER");
    e.prefs = new Preferences;
    URL::preferences = e.prefs;
    XtToolkitInitialize();
    e.ctx = XtCreateApplicationContext();
    URL::appContext = e.ctx;
  }
  return e;
}

using glimmora_test::countTempFiles;

struct Result {
  bool called = false;
  bool calledInsideFetch = false;
  UrlFetchErrorCode code = URL_OK;
  int fetchState = -1;
  bool hasScene = false;
  bool hasShape = false;  // the scene has a non-empty bounding box
};

inline bool insideFetch = false;

inline void doneCB(URL *url, void *data, UrlFetchErrorCode code) {
  Result *r = static_cast<Result *>(data);
  r->called = true;
  r->calledInsideFetch = insideFetch;
  r->code = code;
  r->fetchState = url->fetchState;
  SoSeparator *scene = static_cast<VrmlURL *>(url)->scene;
  r->hasScene = scene != nullptr;
  if (scene != nullptr) {
    SoGetBoundingBoxAction bounds(SbViewportRegion(100, 100));
    bounds.apply(scene);
    r->hasShape = !bounds.getBoundingBox().isEmpty();
  }
}

// Runs the fetch tests' event loop (timeouts and inputs: the transfers
// and their completions) until done() holds or 60 s have passed.
inline bool runLoopUntil(const std::function<bool()> &done) {
  FetchEnv &e = env();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    const XtInputMask pending = XtAppPending(e.ctx) & (XtIMTimer | XtIMAlternateInput);
    if (pending != 0)
      XtAppProcessEvent(e.ctx, pending);
    else
      usleep(1000);  // poll: the condition is looked at again, under a deadline
  }
  return done();
}

// Fetches u and runs the event loop until its callback (which sets called)
// has run.
inline void fetchAndWait(URL *u, const bool &called) {
  insideFetch = true;
  u->fetch();
  insideFetch = false;
  runLoopUntil([&] { return called; });
}

// Fetches a world and runs the event loop until its callback has run.
inline Result fetchWorld(const std::string &url, const std::string &file = std::string()) {
  Result r;
  VrmlURL *u = new VrmlURL(SbString(url.c_str()));
  if (!file.empty()) u->fileName = file.c_str();
  u->setFetchDoneCallback(doneCB, &r);
  fetchAndWait(u, r.called);
  u->destroy();
  return r;
}

using TestServer = ScriptedHttpServer;

inline std::string reply(const std::string &head, const std::string &body) {
  return ScriptedHttpServer::reply(head, body);
}

// A daemon started with an argument vector on a free loopback port (port,
// chosen before start), ready once the port accepts; stopped by its pid.
struct LoopbackDaemon {
  LoopbackDaemon() { close(bindLoopback(port, 0)); }
  void start(const std::vector<std::string> &args, const std::string &outPath = "/dev/null") {
    pid = fork();
    if (pid == 0) {
      glimmora_test::childAfterFork();
      int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      dup2(out, 1);
      dup2(out, 2);
      std::vector<char *> argv;
      for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      _exit(127);
    }
    glimmora_test::watchChild(pid);
    struct sockaddr_in a;
    memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!ready && std::chrono::steady_clock::now() < deadline) {  // until it accepts
      int c = socket(AF_INET, SOCK_STREAM, 0);
      ready = connect(c, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
      close(c);
      if (!ready) usleep(10000);  // poll: the condition is looked at again, under a deadline
    }
  }
  // SIGKILL by default: a graceful stop may wait on open connections.
  void stop(int signal = SIGKILL) {
    if (pid > 0) {
      kill(pid, signal);
      waitpid(pid, nullptr, 0);
    }
    pid = -1;
  }
  ~LoopbackDaemon() { stop(); }
  int port = 0;
  pid_t pid = -1;
  bool ready = false;
};

class Fetch : public ::testing::Test {
 protected:
  void SetUp() override {
    env();
    dir = makeTempDir();
    env().prefs->tmpDir = dir.c_str();
    env().prefs->httpProxy = "";
  }
  void TearDown() override {
    std::string cmd;
    if (DIR *d = opendir(dir.c_str())) {
      std::vector<std::string> names;
      while (struct dirent *e = readdir(d))
        if (e->d_name[0] != '.') names.push_back(dir + "/" + e->d_name);
      closedir(d);
      for (auto &n : names) {
        if (unlink(n.c_str()) != 0) {
          // a sub-directory one level deep
          if (DIR *s = opendir(n.c_str())) {
            while (struct dirent *e = readdir(s))
              if (e->d_name[0] != '.') unlink((n + "/" + e->d_name).c_str());
            closedir(s);
          }
          rmdir(n.c_str());
        }
      }
    }
    rmdir(dir.c_str());
    URL::readTimeoutMs = 60000;
  }
  std::string dir;
};

}  // namespace fetch_test

#endif

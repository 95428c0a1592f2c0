// The glimmora program clicked on hostile anchors, with the recorder of
// platform/webbrowser as "netscape": names that would be options of the
// outside browser ("-remote:x", "--display=:0:"), one that would end the
// remote command and add another ("gopher://h/a),openFile(/etc/passwd"), and,
// in a world from a server, local files in every case of the scheme
// ("file:", "FILE:", "File://"). Each world is handed over through
// "-remote" and its anchor clicked: what may go to the outside browser goes
// there as one argument of one command, the rest brings an "Error" box.
// Afterwards the program answers a "-remote" request and shows a good
// world. Traced (strace, when there is one): no argument that begins with
// '-' came from a URL, no remote command holds a ')' or ',' of a URL, and
// the local file that the served world names is never opened or even
// looked at. And a start-up with a FIFO for the preferences file does not
// wait on it: the window comes and the FIFO is left.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "GlimmoraProgram.h"
#include "OutsideBrowserTestSupport.h"
#include "ScriptedHttpServer.h"
#include "TestFiles.h"
#include "../xt/XtTestSupport.h"

namespace {

using namespace glimmora_program;
using glimmora_test::readFile;
using glimmora_test::writeFile;

const char kStrace[] = "/usr/bin/strace";
const char kXdotool[] = "/usr/bin/xdotool";
const std::string kHeader = "#VRML V1.0 ascii\n";

// A world titled title whose one anchor, named name, covers the whole view.
std::string anchorWorld(const std::string &title, const std::string &name) {
  return kHeader + "Separator {\n  DEF Title Info { string \"" + title +
         "\" }\n  PerspectiveCamera { position 0 0 2 }\n  WWWAnchor { name \"" + name +
         "\" Cube { width 100 height 100 depth 0.1 } }\n}\n";
}

// The argument vectors of the programs a trace shows started (execve).
std::vector<std::vector<std::string>> programsRun(const std::string &trace) {
  std::vector<std::vector<std::string>> runs;
  std::istringstream lines(trace);
  std::string line;
  while (std::getline(lines, line)) {
    size_t at = line.find("execve(\"");
    if (at == std::string::npos || line.find("<unfinished") != std::string::npos) continue;
    at = line.find("[", at);
    if (at == std::string::npos) continue;
    std::vector<std::string> args;
    // ["a", "b\"c"]: strace writes each argument quoted, with C escapes.
    for (size_t i = at + 1; i < line.size() && line[i] != ']';) {
      if (line[i] != '"') {
        i++;
        continue;
      }
      std::string arg;
      for (i++; i < line.size() && line[i] != '"'; i++) {
        if (line[i] == '\\' && i + 1 < line.size()) i++;
        arg += line[i];
      }
      i++;
      args.push_back(arg);
    }
    runs.push_back(args);
  }
  return runs;
}

class HostileAnchors : public outside_test::Outside {
 protected:
  void SetUp() override {
    Outside::SetUp();
    install("netscape");
    ASSERT_TRUE(display.open()) << "no display, or another browser owns the selection";
    dpy = display.dpy;
    home = dir.file("home");
    mkdir(home.c_str(), 0700);
    ASSERT_TRUE(writeFile(dir.file("good1.wrl"), kHeader + "Separator { Cube { } }\n"));
    ASSERT_TRUE(writeFile(dir.file("good2.wrl"), kHeader + "Separator { Sphere { } }\n"));
  }
  void TearDown() override {
    for (pid_t p : {program, started})
      if (p > 0) kill(p, SIGKILL);
    if (started > 0) waitpid(started, nullptr, 0);
    display.close();
    Outside::TearDown();
  }

  // Starts the program (traced when strace is there) on good1.wrl and
  // waits until it shows it and rests.
  void startOnGoodWorld() {
    Launch l;
    l.args = {dir.file("good1.wrl")};
    l.errPath = dir.file("program.err");
    l.home = home;
    traced = access(kStrace, X_OK) == 0;
    if (traced) l.wrapper = {kStrace, "-f", "-qq", "-s", "4096", "-e", "trace=%file", "-o", dir.file("trace")};
    started = startProgram(l);
    ASSERT_GT(started, 0);
    program = traced ? 0 : started;
    ASSERT_TRUE(within(60000,
                       [&] {
                         if (program == 0) program = tracedProgram(readFile(dir.file("trace")));
                         return program != 0 && titleOf(dpy) == "Glimmora: good1.wrl (Walk Viewer)";
                       }))
        << titleOf(dpy) << readFile(l.errPath).substr(0, 2000);
    ASSERT_TRUE(waitUntilIdle(program, 60 * kSlower));
  }

  // "glimmora -remote target", run to its end by the deadline: true when
  // the running program took the request.
  bool remote(const std::string &target, std::chrono::steady_clock::time_point deadline) {
    Launch l;
    l.args = {"-remote", target};
    l.errPath = dir.file("remote.err");
    l.home = home;
    const pid_t r = startProgram(l);
    int status = 0;
    if (!pollUntil(deadline, [&] { return waitpid(r, &status, WNOHANG) == r; })) {
      kill(r, SIGKILL);
      waitpid(r, nullptr, 0);
      return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  // A button-1 click near the top left corner of the view (boxes come up
  // over its middle).
  void clickView() {
    const Window top = findWindow(dpy, DefaultRootWindow(dpy), "Glimmora", nullptr);
    const Window view = top != None ? viewerWindow(dpy, top) : None;
    ASSERT_NE(view, None);
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(dpy, view, &a));
    EXPECT_EQ(xttest::runProgram({kXdotool, "mousemove", "--window", std::to_string(view), std::to_string(a.width / 8),
                                  std::to_string(a.height / 8), "click", "1"}),
              0);
  }

  std::string home;
  ProgramDisplay display;
  Display *dpy = nullptr;
  pid_t started = -1, program = -1;
  bool traced = false;
};

}  // namespace

TEST_F(HostileAnchors, NoOptionNoSecondCommandAndNoLocalFileOfAServedWorld) {
  if (access(kXdotool, X_OK) != 0) GTEST_SKIP() << "xdotool is missing (scripts/setup.sh installs it)";
  const std::string secret = dir.file("secret.txt");
  ASSERT_TRUE(writeFile(secret, "not for a world from a server\n"));
  const std::string page = dir.file("page.html");
  ASSERT_TRUE(writeFile(page, "<html>a page</html>\n"));
  struct Case {
    bool served;
    std::string name;
    std::string sent;  // the remote command netscape gets; empty: an Error box instead
  };
  const std::vector<Case> cases = {
      {false, "-remote:x", ""},
      {false, "--display=:0:", ""},
      {false, "gopher://h/a),openFile(/etc/passwd", "openURL(gopher://h/a%29%2CopenFile%28/etc/passwd)"},
      {false, "file:" + page, "openURL(file:" + page + ")"},
      {true, "file:" + secret, ""},
      {true, "FILE:" + secret, ""},
      {true, "File://" + secret, ""},
      {true, "-remote:x", ""},
  };
  std::map<std::string, std::string> routes;
  for (size_t i = 0; i < cases.size(); i++) {
    const std::string title = "Anchor " + std::to_string(i);
    const std::string world = anchorWorld(title, cases[i].name);
    if (cases[i].served)
      routes["/a" + std::to_string(i) + ".wrl"] = ScriptedHttpServer::world(world);
    else
      ASSERT_TRUE(writeFile(dir.file("a" + std::to_string(i) + ".wrl"), world));
  }
  ScriptedHttpServer server({}, dir.file("server.log"), routes);
  startOnGoodWorld();
  if (HasFatalFailure()) return;

  // An Error box on show comes up again with the next message.
  ShownWindows errorBoxes("Error");
  for (size_t i = 0; i < cases.size(); i++) {
    const Case &c = cases[i];
    SCOPED_TRACE(c.name + (c.served ? " (served)" : " (local)"));
    const std::string file = "a" + std::to_string(i) + ".wrl";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    ASSERT_TRUE(remote(c.served ? server.url("/" + file) : dir.file(file), deadline));
    const std::string title = "Glimmora: Anchor " + std::to_string(i) + " (Walk Viewer)";
    ASSERT_TRUE(pollUntil(deadline, [&] { return titleOf(dpy) == title; })) << titleOf(dpy);
    const int errorsBefore = errorBoxes.count();
    const std::string logBefore = readFile(log);
    clickView();
    if (c.sent.empty()) {
      EXPECT_TRUE(pollUntil(deadline, [&] { return errorBoxes.count() > errorsBefore; })) << "no Error box";
      EXPECT_EQ(readFile(log), logBefore);
    } else {
      EXPECT_TRUE(outside_test::waitForText(log, "netscape [-remote] [" + c.sent + "] pid ")) << readFile(log);
    }
  }

  // The program still answers, and shows the good world it is asked for.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  EXPECT_TRUE(remote(dir.file("good2.wrl"), deadline)) << "no answer to -remote in time";
  EXPECT_TRUE(pollUntil(deadline, [&] { return titleOf(dpy) == "Glimmora: good2.wrl (Walk Viewer)"; })) << titleOf(dpy);
  ASSERT_TRUE(stillRunning(started)) << readFile(dir.file("program.err")).substr(0, 4000);
  kill(program, SIGTERM);
  waitpid(started, nullptr, 0);
  started = program = -1;
  // Only what the recorder logged reached netscape.
  EXPECT_EQ(readFile(log).find("-remote:x"), std::string::npos) << readFile(log);
  EXPECT_EQ(readFile(log).find("display"), std::string::npos) << readFile(log);
  EXPECT_EQ(readFile(log).find(secret), std::string::npos) << readFile(log);

  if (!traced) return;
  const std::string trace = readFile(dir.file("trace"));
  int outside = 0;
  for (const std::vector<std::string> &args : programsRun(trace)) {
    if (args.empty() || (args[0] != "netscape" && args[0] != "xmosaic")) continue;
    outside++;
    for (size_t k = 1; k < args.size(); k++) {
      SCOPED_TRACE(args[k]);
      EXPECT_TRUE(args[k][0] != '-' || (k == 1 && args[k] == "-remote"));
      EXPECT_EQ(args[k].find("file:" + secret), std::string::npos);
      const size_t open = args[k].find('('), close = args[k].rfind(')');
      if (k == 2 && args[1] == "-remote" && open != std::string::npos && close != std::string::npos) {
        EXPECT_EQ(args[k].substr(open + 1, close - open - 1).find_first_of("(),"), std::string::npos);
      }
    }
  }
  EXPECT_EQ(outside, 2) << "one remote command per URL handed over";
  // The served world's local file was never opened nor looked at; the
  // local world's page was (the trace sees such calls).
  EXPECT_EQ(trace.find(secret), std::string::npos);
  EXPECT_NE(trace.find(page), std::string::npos);
}

// A FIFO as the preferences file: start-up neither waits on it nor
// replaces it, and says once that it cannot be read.
TEST_F(HostileAnchors, AFifoForPreferencesDoesNotHoldStartUp) {
  const std::string prefs = home + "/.glimmora-preferences";
  ASSERT_EQ(mkfifo(prefs.c_str(), 0600), 0);
  Launch l;
  l.args = {dir.file("good1.wrl")};
  l.errPath = dir.file("program.err");
  l.home = home;
  started = program = startProgram(l);
  EXPECT_NE(waitForWindow(dpy, "Glimmora: good1.wrl", nullptr, started, 60), None)
      << readFile(l.errPath).substr(0, 2000);
  struct stat st;
  ASSERT_EQ(lstat(prefs.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  const std::string err = readFile(l.errPath);
  EXPECT_NE(err.find("Cannot read preferences file '" + prefs + "'"), std::string::npos) << err.substr(0, 2000);
}

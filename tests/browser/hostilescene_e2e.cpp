// The glimmora program against worlds that attack it through their scene
// graph rather than their bytes, and against code planted where it runs:
// - started in a directory that holds AntiSquish.so and Cube.so (named
//   after classes of the toolkit, each leaving a mark when opened), it
//   shows a world with a cube and runs neither; traced (strace, when there
//   is one), it never even looks for a class's shared object;
// - a few kilobytes of world that use each level twice in the next, an
//   array of 32767^3 copies, or an inline used many times over a large
//   inlined world stand for more instances than any redraw could visit:
//   each is refused with an Error box, the world before it stays, and
//   within 10 s of the hostile request the program answers a "-remote"
//   request and shows the good world it names. Outside AddressSanitizer
//   the program runs with 4 GB of address space; its peak resident memory
//   stays under 1 GB.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "DeepWorlds.h"
#include "GlimmoraProgram.h"
#include "Sanitizers.h"
#include "TestFiles.h"

namespace {

using deep_worlds::doubling;
using glimmora_program::ignoreErrors;
using glimmora_program::programPath;
using glimmora_program::statusKB;
using glimmora_program::titleOf;
using glimmora_program::tracedProgram;
using glimmora_test::readFile;
using glimmora_test::TempDir;
using glimmora_test::writeFile;

const char kStrace[] = "/usr/bin/strace";
const std::string kHeader = "#VRML V1.0 ascii\n";

struct Spawn {
  std::vector<std::string> args;
  std::string outPath = "/dev/null";
  std::string workDir;
  std::string home;
  long addressSpaceKB = 0;  // 0: unlimited
};

// Runs args (no shell); the leak check is off, as for every program that
// is stopped by a signal.
pid_t spawn(const Spawn &s) {
  pid_t pid = fork();
  if (pid == 0) {
    glimmora_test::childAfterFork();
    const char *asan = getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS", (std::string(asan != nullptr ? asan : "") + ":detect_leaks=0").c_str(), 1);
    if (!s.home.empty()) setenv("HOME", s.home.c_str(), 1);
    int fd = open(s.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
      close(fd);
    }
    if (!s.workDir.empty() && chdir(s.workDir.c_str()) != 0) _exit(126);
    if (s.addressSpaceKB > 0) {
      rlimit l{rlim_t(s.addressSpaceKB) * 1024, rlim_t(s.addressSpaceKB) * 1024};
      setrlimit(RLIMIT_AS, &l);
    }
    std::vector<char *> argv;
    for (const std::string &a : s.args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  glimmora_test::watchChild(pid);  // stopped even if the test program is killed
  return pid;
}

template <class Pred>
bool within(std::chrono::steady_clock::time_point deadline, Pred pred) {
  return glimmora_program::pollUntil(deadline, pred);
}

std::chrono::steady_clock::time_point after(int seconds) {
  return std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
}

// The files a trace shows opened (or looked for) whose name is a class
// name followed by ".so": what loading a class from disk tries.
std::vector<std::string> classObjectsLookedFor(const std::string &trace) {
  std::vector<std::string> found;
  std::istringstream lines(trace);
  std::string line;
  while (std::getline(lines, line)) {
    size_t at = line.find("openat(");
    if (at == std::string::npos) continue;
    size_t open = line.find('"', at), close = open == std::string::npos ? open : line.find('"', open + 1);
    if (close == std::string::npos) continue;
    const std::string path = line.substr(open + 1, close - open - 1);
    const std::string base = path.substr(path.rfind('/') + 1);
    if (base.size() > 3 && base.compare(base.size() - 3, 3, ".so") == 0 && base[0] >= 'A' && base[0] <= 'Z')
      found.push_back(line);
  }
  return found;
}

}  // namespace

TEST(HostileScenes, PlantedClassObjectsInTheWorkingDirectoryNeverRun) {
  ASSERT_EQ(access(programPath().c_str(), X_OK), 0) << programPath();
  const std::string planted = std::string(GLIMMORA_BINARY_DIR) + "/tests/plugins/AntiSquish.so";
  ASSERT_EQ(access(planted.c_str(), R_OK), 0) << planted;
  Display *dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  XSetErrorHandler(ignoreErrors);
  TempDir tmp;
  // The same object under two names: it marks "<its path>.ran" when opened.
  const std::string bytes = readFile(planted);
  ASSERT_FALSE(bytes.empty());
  ASSERT_TRUE(writeFile(tmp.file("AntiSquish.so"), bytes));
  ASSERT_TRUE(writeFile(tmp.file("Cube.so"), bytes));
  ASSERT_TRUE(writeFile(tmp.file("cube.wrl"), kHeader + "Separator { Cube { } }\n"));

  const bool traced = access(kStrace, X_OK) == 0;
  Spawn s;
  if (traced) s.args = {kStrace, "-f", "-qq", "-e", "trace=openat,execve", "-o", tmp.file("trace.txt")};
  s.args.push_back(programPath());
  s.args.push_back("cube.wrl");
  s.outPath = tmp.file("output.txt");
  s.workDir = tmp.path();
  s.home = tmp.path();
  const pid_t pid = spawn(s);
  ASSERT_GT(pid, 0);
  pid_t program = traced ? 0 : pid;
  const bool shown = within(after(120), [&] {
    if (program == 0) program = tracedProgram(readFile(tmp.file("trace.txt")));
    return titleOf(dpy) == "Glimmora: cube.wrl (Walk Viewer)" || !glimmora_program::stillRunning(pid);
  });
  const bool idle = shown && program != 0 && glimmora_program::waitUntilIdle(program, 60 * glimmora_program::kSlower);
  const bool running = glimmora_program::stillRunning(pid);
  if (program > 0) kill(program, SIGTERM);
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  EXPECT_TRUE(shown && running) << readFile(tmp.file("output.txt")).substr(0, 4000);
  EXPECT_TRUE(idle);
  EXPECT_NE(access(tmp.file("AntiSquish.so.ran").c_str(), F_OK), 0) << "the planted AntiSquish.so ran";
  EXPECT_NE(access(tmp.file("Cube.so.ran").c_str(), F_OK), 0) << "the planted Cube.so ran";
  if (traced) {
    const std::vector<std::string> looked = classObjectsLookedFor(readFile(tmp.file("trace.txt")));
    EXPECT_TRUE(looked.empty()) << looked.size() << " look-ups, the first: " << looked.front();
  }
  XCloseDisplay(dpy);
}

TEST(HostileScenes, WorldsOfTooManyInstancesAreRefusedAndTheProgramAnswers) {
  ASSERT_EQ(access(programPath().c_str(), X_OK), 0) << programPath();
  Display *dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  XSetErrorHandler(ignoreErrors);
  TempDir tmp;
  struct Case {
    std::string name, contents;
    bool wholeWorldRefused;  // else the world shows and only its inline is refused
  };
  std::string fanout = kHeader + "Separator { DEF I WWWInline { name \"inner.wrl\" }\n";
  for (int i = 0; i < 15; i++) fanout += "USE I\n";
  fanout += "}\n";
  const std::vector<Case> cases = {
      {"doubling.wrl", doubling(40), true},
      {"array.wrl",
       kHeader + "Separator { Array { numElements1 32767 numElements2 32767 numElements3 32767"
                 " Cube { } } }\n",
       true},
      {"fanout.wrl", fanout, false},
  };
  // One million instances: a world of its own, but not sixteen times over.
  ASSERT_TRUE(writeFile(tmp.file("inner.wrl"), doubling(18)));
  for (const Case &c : cases) ASSERT_TRUE(writeFile(tmp.file(c.name), c.contents));
  for (int i = 0; i <= int(cases.size()); i++)
    ASSERT_TRUE(writeFile(tmp.file("good" + std::to_string(i) + ".wrl"), kHeader + "Separator { Cube { } }\n"));

  // The first world given on the command line is the first hostile one.
  Spawn s;
  s.args = {programPath(), tmp.file(cases[0].name)};
  s.outPath = tmp.file("output.txt");
  s.home = tmp.path();
#if !defined(GLIMMORA_ASAN)
  s.addressSpaceKB = 4000000;
#endif
  // The Error boxes that come up (a box on show comes up again with a new
  // message).
  glimmora_program::ShownWindows shownErrors("Error");
  auto errorBoxes = [&](Display *) { return shownErrors.count(); };
  const pid_t pid = spawn(s);
  ASSERT_GT(pid, 0);
  struct Reaper {
    pid_t pid;
    ~Reaper() {
      if (glimmora_program::stillRunning(pid)) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
      }
    }
  } reaper{pid};
  ASSERT_TRUE(within(after(120), [&] { return errorBoxes(dpy) > 0 || !glimmora_program::stillRunning(pid); }))
      << "no Error box for " << cases[0].name;
  ASSERT_TRUE(glimmora_program::stillRunning(pid)) << readFile(s.outPath).substr(0, 4000);

  // A remote request, run to its end (the running program answers it once
  // it has taken the world).
  auto remote = [&](const std::string &file, std::chrono::steady_clock::time_point deadline) {
    Spawn r;
    r.args = {programPath(), "-remote", tmp.file(file)};
    r.home = tmp.path();
    r.outPath = tmp.file("remote.txt");
    const pid_t rp = spawn(r);
    int status = -1;
    if (!within(deadline, [&] { return waitpid(rp, &status, WNOHANG) == rp; })) {
      kill(rp, SIGKILL);
      waitpid(rp, nullptr, 0);
      return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  auto showsGood = [&](int i, std::chrono::steady_clock::time_point deadline) {
    const std::string title = "Glimmora: good" + std::to_string(i) + ".wrl (Walk Viewer)";
    EXPECT_TRUE(remote("good" + std::to_string(i) + ".wrl", deadline)) << "no answer to -remote";
    EXPECT_TRUE(within(deadline, [&] { return titleOf(dpy) == title; })) << titleOf(dpy);
  };
  showsGood(0, after(10));

  for (size_t k = 1; k < cases.size() + 1; k++) {
    const Case &c = cases[k % cases.size()];
    SCOPED_TRACE(c.name);
    const int boxes = errorBoxes(dpy);
    const auto deadline = after(10);
    ASSERT_TRUE(remote(c.name, deadline)) << "no answer to the hostile request";
    EXPECT_TRUE(within(deadline, [&] { return errorBoxes(dpy) > boxes; })) << "no Error box";
    if (c.wholeWorldRefused) {
      EXPECT_EQ(titleOf(dpy), "Glimmora: good" + std::to_string(k - 1) + ".wrl (Walk Viewer)")
          << "the world before stays";
    }
    showsGood(int(k), deadline);
    ASSERT_TRUE(glimmora_program::stillRunning(pid)) << readFile(s.outPath).substr(0, 4000);
  }

  const long peak = statusKB(pid, "VmHWM");
  printf("  peak resident memory %ld kB\n", peak);
  EXPECT_GT(peak, 0);
  EXPECT_LT(peak, 1024L * 1024L);
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  const std::string output = readFile(s.outPath);
  EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << output.substr(0, 4000);
  EXPECT_EQ(output.find("runtime error:"), std::string::npos) << output.substr(0, 4000);
  XCloseDisplay(dpy);
}

// The running glimmora program handed hostile worlds through "-remote":
// a texture that is a progressive JPEG of 20 000 repeated scans, a title
// hint and an anchor URL of 17 MB each (the pointer is moved onto the
// anchor), and a world of 20 000 viewpoints; and, to one program one after
// another, worlds that cost little to send and much to draw or keep (close
// spheres under screen-space complexity, a sphere doubled 20 times, 1000
// textures of a GIF that declares 4096 x 4096 pixels, a line of a million
// characters, NURBS nets of 140 x 140 points) and a window of 16000 x
// 16000. Within 10 s of each the program takes it; once at rest, it
// answers the next "-remote" request within 10 s and shows the good world
// it names; it never ends, and its peak memory stays under 1 GB (a build
// without AddressSanitizer runs it with its address space limited to
// 4 000 000 kB, as "ulimit -v" would).
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "GlimmoraProgram.h"
#include "HostileJpeg.h"
#include "ImageFixtures.h"
#include "Sanitizers.h"
#include "TestFiles.h"

namespace {

using namespace glimmora_program;
using glimmora_test::readFile;
using glimmora_test::TempDir;
using glimmora_test::writeFile;

const std::string kHeader = "#VRML V1.0 ascii\n";

template <class Pred>
bool until(std::chrono::steady_clock::time_point deadline, Pred pred) {
  return pollUntil(deadline, pred);
}

// The program with args (no shell), its standard error into errPath, its
// preferences under home; without AddressSanitizer (which reserves far
// more address space than it uses) its address space is limited to
// 4 000 000 kB.
pid_t start(const std::vector<std::string> &args, const std::string &errPath, const std::string &home) {
  pid_t pid = fork();
  if (pid == 0) {
    glimmora_test::childAfterFork();
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int out = open("/dev/null", O_WRONLY);
    if (out >= 0) dup2(out, 1);
    if (err >= 0) dup2(err, 2);
    setenv("HOME", home.c_str(), 1);
#ifndef GLIMMORA_ASAN
    struct rlimit limit;
    limit.rlim_cur = limit.rlim_max = rlim_t(4000000) * 1024;
    setrlimit(RLIMIT_AS, &limit);
#endif
    std::string path = programPath();
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(path.c_str()));
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  glimmora_test::watchChild(pid);  // stopped even if the test program is killed
  return pid;
}

bool sanitizerReport(const std::string &out) {
  return out.find("Sanitizer") != std::string::npos || out.find("runtime error:") != std::string::npos;
}

class HostileWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program is ended by a signal, with its window still in place;
    // freed memory is not held back, so that the peak is the program's own.
    const char *asan = getenv("ASAN_OPTIONS");
    oldAsan = asan != nullptr ? asan : "";
    setenv("ASAN_OPTIONS", (oldAsan + ":detect_leaks=0:quarantine_size_mb=8").c_str(), 1);
    dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    XSetErrorHandler(ignoreErrors);
    ASSERT_TRUE(within(20000, [&] { return XGetSelectionOwner(dpy, viewerAtom(dpy)) == None; }))
        << "another browser owns the selection";
    ASSERT_TRUE(writeFile(tmp.file("good1.wrl"), kHeader + "Separator { Cube { } }\n"));
    ASSERT_TRUE(writeFile(tmp.file("good2.wrl"), kHeader + "Separator { Sphere { } }\n"));
  }
  void TearDown() override {
    if (program > 0 && stillRunning(program)) {
      kill(program, SIGKILL);
      waitpid(program, nullptr, 0);
    }
    if (dpy != nullptr) XCloseDisplay(dpy);
    setenv("ASAN_OPTIONS", oldAsan.c_str(), 1);
  }

  // Starts the program on good1.wrl and waits until it has drawn it and
  // rests; its top window is kept.
  void startOnGoodWorld() {
    program = start({tmp.file("good1.wrl")}, tmp.file("program.err"), tmp.path());
    ASSERT_GT(program, 0);
    std::string title;
    ASSERT_TRUE(within(60000,
                       [&] {
                         top = findWindow(dpy, DefaultRootWindow(dpy), "Glimmora", &title);
                         return top != None && title == "Glimmora: good1.wrl (Walk Viewer)";
                       }))
        << title << readFile(tmp.file("program.err"));
    ASSERT_TRUE(waitUntilIdle(program, 60 * kSlower));
  }

  // "glimmora -remote target" run to its end by the deadline; its exit
  // status, or -1 when it had not ended (it is then stopped).
  int remote(const std::string &target, const std::string &errName, std::chrono::steady_clock::time_point deadline) {
    pid_t r = start({"-remote", target}, tmp.file(errName), tmp.path());
    int status = 0;
    if (!until(deadline, [&] { return waitpid(r, &status, WNOHANG) == r; })) {
      kill(r, SIGKILL);
      waitpid(r, nullptr, 0);
      return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string topTitle() { return windowName(dpy, top); }

  // The program is handed world (a file in the test's directory); during
  // (when set) acts on the window after that. Then, within 10 s of the
  // hand-over, another "-remote" request must be answered and its world
  // shown in the same window, and the program must still run with a
  // peak memory under 1 GB and no sanitizer report.
  void handOverAndRecover(const std::string &world, const std::function<void()> &during = nullptr) {
    startOnGoodWorld();
    if (HasFatalFailure()) return;
    const auto handedOver = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    ASSERT_EQ(remote(tmp.file(world), "r1.err", handedOver), 0) << readFile(tmp.file("r1.err"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10 * kSlower);
    if (during) during();
    const int status = remote(tmp.file("good2.wrl"), "r2.err", deadline);
    EXPECT_EQ(status, 0) << "no answer to -remote in time; " << readFile(tmp.file("r2.err")).substr(0, 2000);
    EXPECT_TRUE(until(deadline, [&] { return topTitle() == "Glimmora: good2.wrl (Walk Viewer)"; }))
        << topTitle().substr(0, 200);
    ASSERT_TRUE(stillRunning(program)) << readFile(tmp.file("program.err")).substr(0, 4000);
    endResting();
  }

  // Waits until the program rests, checks that its peak memory stayed
  // under 1 GB, ends it and checks that the signal ended it without a
  // sanitizer report; its standard error goes to lastErr.
  void endResting() {
    ASSERT_TRUE(waitUntilIdle(program, 120 * kSlower));
    const long peak = statusKB(program, "VmHWM");
    printf("  peak resident memory %ld kB\n", peak);
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, 1000000L);
    kill(program, SIGTERM);
    int end = 0;
    waitpid(program, &end, 0);
    program = -1;
    EXPECT_TRUE(WIFSIGNALED(end) && WTERMSIG(end) == SIGTERM) << end;
    const std::string err = readFile(tmp.file("program.err"));
    EXPECT_FALSE(sanitizerReport(err)) << err.substr(0, 4000);
    lastErr = err;
  }

  TempDir tmp;
  std::string oldAsan;
  Display *dpy = nullptr;
  pid_t program = -1;
  Window top = None;
  std::string lastErr;  // the program's standard error
};

}  // namespace

// A texture of 4096 x 4096 grey pixels whose one AC scan comes 20 000
// times (about 1 MB).
TEST_F(HostileWindow, AJpegOfManyScansIsRefusedInTime) {
  writeBytes(tmp.file("scans.jpg"), hostile_jpeg::repeatedQuietScans(4096, 4096, 20000));
  ASSERT_TRUE(
      writeFile(tmp.file("scans.wrl"), kHeader + "Separator { Texture2 { filename \"scans.jpg\" } Cube { } }\n"));
  handOverAndRecover("scans.wrl");
  EXPECT_NE(lastErr.find("more than 100 scans"), std::string::npos) << lastErr.substr(0, 2000);
}

// A title hint of 17 MB: the window's title would be a request longer
// than the server takes.
TEST_F(HostileWindow, ATitleOfSeventeenMegabytesIsShortened) {
  std::string world = kHeader + "Separator { DEF Title Info { string \"";
  world.append(17u << 20, 'T');
  world += "\" } Cube { } }\n";
  ASSERT_TRUE(writeFile(tmp.file("title.wrl"), world));
  world.clear();
  std::string shown;
  handOverAndRecover("title.wrl", [&] {
    until(std::chrono::steady_clock::now() + std::chrono::seconds(8 * kSlower), [&] {
      shown = topTitle();
      return shown.compare(0, 13, "Glimmora: TTT") == 0;
    });
  });
  EXPECT_EQ(shown.compare(0, 13, "Glimmora: TTT"), 0) << shown.substr(0, 100);
  EXPECT_LT(shown.size(), 4096u);
}

// An anchor whose URL is 17 MB long, with the pointer moved onto it: the
// message line would show the whole URL.
TEST_F(HostileWindow, AnAnchorURLOfSeventeenMegabytesIsShortened) {
  std::string world = kHeader + "Separator { WWWAnchor { name \"http://127.0.0.1:1/";
  world.append(17u << 20, 'u');
  world += ".wrl\" Cube { width 6 height 6 } } }\n";
  ASSERT_TRUE(writeFile(tmp.file("anchor.wrl"), world));
  world.clear();
  bool hovered = false;
  handOverAndRecover("anchor.wrl", [&] {
    if (!until(std::chrono::steady_clock::now() + std::chrono::seconds(8 * kSlower),
               [&] { return topTitle() == "Glimmora: anchor.wrl (Walk Viewer)"; }))
      return;
    hovered = true;
    Window area = viewerWindow(dpy, top);
    XWindowAttributes attr;
    if (area == None || !XGetWindowAttributes(dpy, area, &attr)) return;
    for (int step = 0; step < 3; step++) {
      XWarpPointer(dpy, None, area, 0, 0, 0, 0, attr.width / 2 + 4 * step, attr.height / 2);
      XSync(dpy, False);
    }
  });
  EXPECT_TRUE(hovered) << "the anchor's world was shown and the pointer moved onto it";
}

// A world of 20 000 viewpoints: its Viewpoints menu would be managed one
// item at a time; the world after it would unmanage them one by one.
TEST_F(HostileWindow, TwentyThousandViewpointsLeaveTheWindowFree) {
  std::string world = kHeader + "Separator { DEF Cameras Switch { whichChild 0\n";
  for (int i = 0; i < 20000; i++) world += "PerspectiveCamera { position 0 0 " + std::to_string(5 + i % 50) + " }\n";
  world += "} Cube { } }\n";
  ASSERT_TRUE(writeFile(tmp.file("viewpoints.wrl"), world));
  bool shown = false;
  handOverAndRecover("viewpoints.wrl", [&] {
    shown = until(std::chrono::steady_clock::now() + std::chrono::seconds(8 * kSlower),
                  [&] { return topTitle() == "Glimmora: viewpoints.wrl (Walk Viewer)"; });
  });
  EXPECT_TRUE(shown) << "the world of many viewpoints was shown";
}

// Worlds that cost little to send and much to draw or keep, handed to one
// running program one after another, and a window far larger than the GL
// can keep buffers for. Each is taken (shown, or refused with its box)
// within 10 s; then the program rests (its frames of the hostile world
// drawn, waited for under a deadline of its own), and within 10 s answers
// the next "-remote" request and shows the good world it names. At the end
// its peak memory is under 1 GB.
TEST_F(HostileWindow, DrawingCostAndMemoryStayWithinBudgets) {
  // A sphere 1e-6 from the eye under screen-space complexity, 4 times.
  std::string close = kHeader +
                      "Separator { PerspectiveCamera { position 0 0 1.000001 nearDistance 1e-7 }\n"
                      "Complexity { type SCREEN_SPACE value 1 } DEF S Sphere { radius 1 }\n";
  for (int i = 0; i < 3; i++) close += "USE S\n";
  ASSERT_TRUE(writeFile(tmp.file("close.wrl"), close + "}\n"));
  // A sphere at full complexity used twice in each of 20 levels.
  std::string doubled = kHeader + "Separator { Complexity { value 1 }\nDEF L0 Sphere { }\n";
  for (int i = 1; i <= 20; i++)
    doubled += "DEF L" + std::to_string(i) + " Separator { USE L" + std::to_string(i - 1) + " USE L" +
               std::to_string(i - 1) + " }\n";
  ASSERT_TRUE(writeFile(tmp.file("doubled.wrl"), doubled + "}\n"));
  // 1000 textures of a GIF that declares 4096 x 4096 pixels in 30 bytes.
  GifSpec big;
  big.width = big.height = 4096;
  big.globalTable = {255, 0, 0, 0, 0, 255};
  writeBytes(tmp.file("big.gif"), makeGif(big));
  std::string textures = kHeader + "Separator {\n";
  for (int i = 0; i < 1000; i++) textures += "Separator { Texture2 { filename \"big.gif\" } }\n";
  ASSERT_TRUE(writeFile(tmp.file("textures.wrl"), textures + "Cube { } }\n"));
  // One line of a million characters.
  ASSERT_TRUE(writeFile(tmp.file("text.wrl"),
                        kHeader + "Separator { AsciiText { string \"" + std::string(1000000, 'W') + "\" } }\n"));
  // NURBS surfaces of 140 x 140 control points (137^2 patches) in object
  // and screen space.
  std::string net = "Coordinate3 { point [";
  for (int j = 0; j < 140; j++)
    for (int i = 0; i < 140; i++) net += std::to_string(i) + " " + std::to_string(j) + " 0,";
  std::string knots;
  for (int k = 0; k < 144; k++) knots += std::to_string(k) + ", ";
  net += "] }\nNurbsSurface { numUControlPoints 140 numVControlPoints 140 uKnotVector [" + knots + "] vKnotVector [" +
         knots + "] }\n";
  ASSERT_TRUE(writeFile(tmp.file("nurbs.wrl"), kHeader + "Separator { Separator { Complexity { value 1 } " + net +
                                                   "} Separator { Complexity { type SCREEN_SPACE value 1 } " + net +
                                                   "} }\n"));
  struct Case {
    std::string name;
    bool refused;  // an Error box instead of the world
    bool warned;   // a Warning box beside the world
    bool huge;     // the window is made 16000 x 16000 instead
  };
  const std::vector<Case> cases = {
      {"close.wrl", false, false, false}, {"doubled.wrl", true, false, false}, {"textures.wrl", false, true, false},
      {"text.wrl", false, false, false},  {"nurbs.wrl", false, false, false},  {"", false, false, true},
  };
  for (size_t k = 0; k < cases.size(); k++)
    ASSERT_TRUE(writeFile(tmp.file("good" + std::to_string(k) + ".wrl"), kHeader + "Separator { Cube { } }\n"));

  startOnGoodWorld();
  if (HasFatalFailure()) return;
  // A box already on show comes up again with the new message.
  ShownWindows errorBoxes("Error"), warningBoxes("Warning");
  auto boxes = [&](const char *name) {
    return std::string(name) == "Error" ? errorBoxes.count() : warningBoxes.count();
  };
  std::string shownBefore = "good1.wrl";
  for (size_t k = 0; k < cases.size(); k++) {
    const Case &c = cases[k];
    SCOPED_TRACE(c.huge ? std::string("16000 x 16000") : c.name);
    const int errors = boxes("Error"), warnings = boxes("Warning");
    // The program takes the hostile world (or size), shows or refuses it
    // within 10 s.
    const auto handedOver = std::chrono::steady_clock::now();
    auto deadline = handedOver + std::chrono::seconds(10 * kSlower);
    if (c.huge) {
      XResizeWindow(dpy, top, 16000, 16000);
      XSync(dpy, False);
    } else {
      ASSERT_EQ(remote(tmp.file(c.name), "r1.err", deadline), 0) << readFile(tmp.file("r1.err"));
      if (c.refused) {
        EXPECT_TRUE(until(deadline, [&] { return boxes("Error") > errors; })) << "no Error box";
        EXPECT_EQ(topTitle(), "Glimmora: " + shownBefore + " (Walk Viewer)") << "the world before stays";
      } else {
        EXPECT_TRUE(until(deadline, [&] { return topTitle() == "Glimmora: " + c.name + " (Walk Viewer)"; }))
            << topTitle().substr(0, 200);
      }
      if (c.warned) {
        EXPECT_TRUE(until(deadline, [&] { return boxes("Warning") > warnings; })) << "no Warning box";
      }
    }
    // Its frames drawn, the program rests: a deadline of its own, as the
    // time a frame takes varies most with the machine's load.
    EXPECT_TRUE(waitUntilIdle(program, 60 * kSlower)) << "still busy after a minute";
    printf("  at rest %.1f s after the hand-over\n",
           std::chrono::duration<double>(std::chrono::steady_clock::now() - handedOver).count());
    // Then it answers the next request and shows its world within 10 s.
    deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10 * kSlower);
    const std::string good = "good" + std::to_string(k) + ".wrl";
    EXPECT_EQ(remote(tmp.file(good), "r2.err", deadline), 0) << readFile(tmp.file("r2.err")).substr(0, 2000);
    EXPECT_TRUE(until(deadline, [&] { return topTitle() == "Glimmora: " + good + " (Walk Viewer)"; }))
        << topTitle().substr(0, 200);
    ASSERT_TRUE(stillRunning(program)) << readFile(tmp.file("program.err")).substr(0, 4000);
    shownBefore = good;
  }
  endResting();
}

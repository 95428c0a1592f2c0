// The glimmora program on large worlds the test makes, each of a shape
// real exports take: one face set of many triangles without normals (a
// terrain), many spheres and cylinders each in a separator of its own (a
// ball-and-stick molecule), many one-triangle separators (a convex hull).
// Each is shown whole at rest, its picture the one the program draws when
// the budget's clock stands still (every render then fits, and the first
// is whole), within 60 s, on this machine's clock and with the clock made
// to run four times as fast (a machine a quarter as fast); through its
// arrival and drawing an empty "glimmora -remote" is answered within 2 s
// (beside what the requesting program takes to start and end). The worlds
// are smaller under AddressSanitizer, which runs several times slower;
// with the faster clock they still need many budgets to draw.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "GlimmoraProgram.h"
#include "Sanitizers.h"
#include "TestFiles.h"

namespace {

using glimmora_program::ignoreErrors;
using glimmora_program::Launch;
using glimmora_program::msUntil;
using glimmora_program::Pixels;
using glimmora_program::startProgram;
using glimmora_program::stillRunning;
using glimmora_test::readFile;
using glimmora_test::TempDir;

// The face set at the size of a real terrain export; the others at a
// fifth and a third of real exports' sizes, which with the clock four times
// as fast need as many budgets as the real ones do.
#if defined(GLIMMORA_ASAN)
const int kGrid = 120;  // 28 800 triangles
const int kSpheres = 4000, kCylinders = 1600;
const int kTriangles = 4000;
const long kAnswerMs = 6000;
#else
const int kGrid = 317;  // 200 978 triangles
const int kSpheres = 20000, kCylinders = 8000;
const int kTriangles = 20000;
const long kAnswerMs = 2000;
#endif

// A number as a world writes it (never in the locale's form).
std::string num(double v) {
  char buf[32];
  snprintf(buf, sizeof buf, "%d.%03d", static_cast<int>(v),
           static_cast<int>(std::fabs(v - static_cast<int>(v)) * 1000));
  if (v < 0 && static_cast<int>(v) == 0) return "-" + std::string(buf);
  return buf;
}

// A small deterministic sequence in -10..10.
struct Spread {
  unsigned state = 12345;
  double next() {
    state = state * 1103515245u + 12345u;
    return ((state >> 8) % 20000) / 1000.0 - 10.0;
  }
};

std::string terrain() {
  std::string w =
      "#VRML V1.0 ascii\nSeparator {\n PerspectiveCamera { position 0 0 4 }\n Material { diffuseColor 1 0 0 }\n"
      " Rotation { rotation 1 0 0 -1.0472 }\n Coordinate3 { point [\n";
  for (int y = 0; y <= kGrid; y++) {
    for (int x = 0; x <= kGrid; x++)
      w += num(-1 + 2.0 * x / kGrid) + " " + num(-1 + 2.0 * y / kGrid) + " " +
           num(0.02 * std::sin(x * 0.7) * std::cos(y * 0.5)) + ",";
    w += "\n";
  }
  w += "] }\n IndexedFaceSet { coordIndex [\n";
  for (int y = 0; y < kGrid; y++) {
    for (int x = 0; x < kGrid; x++) {
      const int a = y * (kGrid + 1) + x;
      w += std::to_string(a) + "," + std::to_string(a + 1) + "," + std::to_string(a + kGrid + 2) + ",-1," +
           std::to_string(a) + "," + std::to_string(a + kGrid + 2) + "," + std::to_string(a + kGrid + 1) + ",-1,";
    }
    w += "\n";
  }
  return w + "] }\n}\n";
}

std::string molecule() {
  Spread s;
  std::string w =
      "#VRML V1.0 ascii\nSeparator {\n PerspectiveCamera { position 0 0 30 }\n"
      " Material { diffuseColor 0.2 0.6 1 }\n";
  auto at = [&] { return num(s.next()) + " " + num(s.next()) + " " + num(s.next()); };
  for (int i = 0; i < kSpheres; i++)
    w += "Separator { Translation { translation " + at() + " } Sphere { radius 0.1 } }\n";
  for (int i = 0; i < kCylinders; i++)
    w += "Separator { Translation { translation " + at() + " } Cylinder { radius 0.03 height 0.5 } }\n";
  return w + "}\n";
}

std::string hull() {
  Spread s;
  std::string w =
      "#VRML V1.0 ascii\nSeparator {\n PerspectiveCamera { position 0 0 30 }\n"
      " Material { diffuseColor 1 0.8 0.2 }\n";
  for (int i = 0; i < kTriangles; i++) {
    const double x = s.next(), y = s.next(), z = s.next();
    w += "Separator { Coordinate3 { point [" + num(x) + " " + num(y) + " " + num(z) + "," + num(x + 0.3) + " " +
         num(y) + " " + num(z + 0.1) + "," + num(x) + " " + num(y + 0.3) + " " + num(z - 0.1) +
         "] } IndexedFaceSet { coordIndex [0,1,2,-1] } }\n";
  }
  return w + "}\n";
}

// The program on a world file; killed by its PID when the object goes.
struct Program {
  TempDir &tmp;
  pid_t pid = -1;
  std::string errPath;
  Program(TempDir &t, const std::string &world, const std::string &clockRate) : tmp(t) {
    const std::string tmpdir = tmp.file("tmp");
    mkdir(tmpdir.c_str(), 0700);
    errPath = tmp.file("err");
    Launch l = glimmora_program::boundedLaunch({world}, tmp.path(), tmpdir, errPath);
    if (!clockRate.empty()) l.env.push_back({"GLIMMORA_TEST_CPU_CLOCK_RATE", clockRate});
    pid = startProgram(l);
  }
  ~Program() {
    if (pid > 0 && stillRunning(pid)) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  // Runs an empty "glimmora -remote": the milliseconds until the browser
  // refused it (nothing to open), or -1 when not within limitMs.
  long remote(long limitMs) {
    Launch r;
    r.args = {"-remote"};
    r.home = tmp.path();
    r.errPath = tmp.file("remote.err");
    const pid_t rp = startProgram(r);
    int status = -1;
    const long ms = msUntil(static_cast<int>(limitMs), [&] { return waitpid(rp, &status, WNOHANG) == rp; });
    if (ms < 0) {
      kill(rp, SIGKILL);
      waitpid(rp, nullptr, 0);
      return -1;
    }
    const bool refused = WIFEXITED(status) && WEXITSTATUS(status) == 1 &&
                         readFile(r.errPath).find("refused the request") != std::string::npos;
    return refused ? ms : -1;
  }
};

class RestingWorlds : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(access(glimmora_program::programPath().c_str(), X_OK), 0);
    dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    XSetErrorHandler(ignoreErrors);
  }
  void TearDown() override {
    if (dpy != nullptr) XCloseDisplay(dpy);
  }
  // The program's main window, once it is up and takes requests.
  Window mainWindow(pid_t pid) {
    Window top = glimmora_program::waitForWindow(dpy, "Glimmora", nullptr, pid, 60);
    // Requests go to the browser once it owns its selection.
    const Atom atom = glimmora_program::viewerAtom(dpy);
    if (top == None || !glimmora_program::within(60000, [&] { return XGetSelectionOwner(dpy, atom) != None; }))
      return None;
    return top;
  }
  // The pixels of the viewer's drawing area (the widget laid out last).
  Pixels picture(Window top) { return glimmora_program::readPixels(dpy, glimmora_program::viewerWindow(dpy, top)); }
  // The picture the world rests at with the budget's clock standing still.
  Pixels still(const std::string &world) {
    TempDir home;
    Program p(home, world, "0");
    const Window top = mainWindow(p.pid);
    EXPECT_NE(top, None) << readFile(p.errPath);
    if (top == None) return Pixels();
    EXPECT_TRUE(glimmora_program::waitUntilIdle(p.pid, 120 * glimmora_program::kSlower));
    return picture(top);
  }
  // Runs the program on the world with the clock at rate; true once its
  // picture is the whole one within 60 s of its start, every empty remote
  // request answered meanwhile.
  void restsWhole(const std::string &name, const std::string &world, const Pixels &whole, const std::string &rate) {
    SCOPED_TRACE(name + ", clock rate " + rate);
    TempDir home;
    const auto started = std::chrono::steady_clock::now();
    Program p(home, world, rate);
    const Window top = mainWindow(p.pid);
    ASSERT_NE(top, None) << readFile(p.errPath);
    // What a request takes while the browser has nothing to do is taken
    // as the requester's own start and end, measured after the run.
    long slowest = 0, firstShown = -1, requests = 0;
    const auto deadline = started + std::chrono::seconds(60);
    bool shown = false;
    while (std::chrono::steady_clock::now() < deadline && stillRunning(p.pid)) {
      const Pixels now = picture(top);
      const long at = static_cast<long>(
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count());
      if (now.rgb == whole.rgb) {
        shown = true;
        firstShown = at;
        break;
      }
      const long ms = p.remote(30000);
      ASSERT_GE(ms, 0) << "a request not answered";
      slowest = std::max(slowest, ms);
      requests++;
    }
    ASSERT_TRUE(stillRunning(p.pid)) << readFile(p.errPath).substr(0, 4000);
    EXPECT_TRUE(shown) << "not whole at rest within 60 s";
    ASSERT_TRUE(glimmora_program::waitUntilIdle(p.pid, 60 * glimmora_program::kSlower));
    long idle = 1 << 30;
    for (int i = 0; i < 3; i++) {
      const long ms = p.remote(30000);
      if (ms >= 0) idle = std::min(idle, ms);
    }
    printf("  %s, clock x%s: whole at %ld ms; %ld requests, slowest %ld ms (%ld at rest)\n", name.c_str(), rate.c_str(),
           firstShown, requests, slowest, idle);
    EXPECT_LE(slowest, kAnswerMs + idle) << "a request answered late";
  }
  Display *dpy = nullptr;
  TempDir tmp;
};

TEST_F(RestingWorlds, LargeWorldsRestWholeAndTheWindowAnswers) {
  struct World {
    const char *name;
    std::string (*make)();
  } worlds[] = {{"terrain", terrain}, {"molecule", molecule}, {"hull", hull}};
  for (const World &w : worlds) {
    const std::string path = tmp.file(std::string(w.name) + ".wrl");
    ASSERT_TRUE(glimmora_test::writeFile(path, w.make()));
    const Pixels whole = still(path);
    ASSERT_FALSE(whole.rgb.empty()) << w.name;
    restsWhole(w.name, path, whole, "");
    restsWhole(w.name, path, whole, "4");
  }
}

}  // namespace

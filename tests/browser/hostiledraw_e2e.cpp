// The glimmora program on worlds whose every picture costs far more than a
// redraw may take: 2^17 and 2^12 cubes that each fill the view (every level
// a separator that holds the level inside it and uses it again), a few
// hundred bytes served from a loopback server together with an inline
// that trickles in. From the request until the next world shows, an empty
// single-instance request is answered within 3 s at every moment (a thread
// asks again and again); Escape over the view (Stop Loading) ends the
// inline's transfer and an expose is painted again, each within 3 s; the
// program rests within 40 s of the request (the picture at rest is
// finished or given up at its cap, 10 s of processor time, and the machine
// may be shared); Ctrl+L opens the Open Location
// dialog within 3 s, and the good world typed into it shows with the very
// pixels it had before. Worlds whose generated normals average tens of
// thousands of faces at one point leave it answering too.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "GlimmoraProgram.h"
#include "HostileHttpServer.h"
#include "TestFiles.h"

namespace {

using namespace glimmora_program;
using glimmora_test::readFile;
using glimmora_test::TempDir;
using glimmora_test::writeFile;

const unsigned long kGreen = 0x00FF00;
// How soon an empty request is answered at any moment.
const int kAnswerMs = static_cast<int>(3000 * kSlower);

// levels separators, each holding the one inside it and using it again,
// around a cube that fills the view of the camera before it: 2^levels
// cubes to draw. The inline comes first, so that every render reaches it.
std::string cubes(int levels, const std::string &inlineUrl) {
  std::string nested = "DEF L0 Cube { width 100 height 100 depth 100 }";
  for (int i = 1; i <= levels; i++)
    nested = "DEF L" + std::to_string(i) + " Separator { " + nested + " USE L" + std::to_string(i - 1) + " }";
  return "#VRML V1.0 ascii\nSeparator {\n  DEF Title Info { string \"Cubes\" }\n  WWWInline { name \"" + inlineUrl +
         "\" }\n  PerspectiveCamera { position 0 0 60 }\n  " + nested + "\n}\n";
}

class HostileDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(display.open()) << "no display, or another browser owns the selection";
    dpy = display.dpy;
  }
  void TearDown() override { display.close(); }

  // "glimmora -remote arg" run to its end (status 0) within limitMs.
  bool remote(const std::string &arg, int limitMs) {
    const pid_t r = programs.start({"-remote", arg}, "remote.err");
    int status = -1;
    if (msUntil(limitMs, [&] { return waitpid(r, &status, WNOHANG) == r; }) < 0) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  bool titled(const std::string &title, int limitMs) {
    return msUntil(limitMs, [&] { return titleOf(dpy) == "Glimmora: " + title + " (Walk Viewer)"; }) >= 0;
  }
  Window view() { return viewerWindow(dpy, top); }
  Pixels viewPixels() { return readPixels(dpy, view()); }
  // Whether the middle quarter of the view holds any pixel of colour.
  bool middleHolds(unsigned long colour) {
    const Pixels p = viewPixels();
    for (int y = p.height * 3 / 8; y < p.height * 5 / 8; y++)
      for (int x = p.width * 3 / 8; x < p.width * 5 / 8; x++)
        if (p.at(x, y) == colour) return true;
    return false;
  }

  TempDir tmp;
  StartedPrograms programs{tmp.path()};
  ProgramDisplay display;
  Display *dpy = nullptr;
  Window top = None;
};

}  // namespace

TEST_F(HostileDrawing, ViewFillingCubesLeaveTheProgramAnsweringAndAtRest) {
  const std::string closedLog = tmp.file("closed");
  HostileHttpServer server(
      tmp.file("log"),
      [&](int fd, const std::string &path) {
        const std::string inlineUrl = "slow" + path.substr(1);
        if (path == "/c17.wrl" || path == "/c12.wrl") {
          HostileHttpServer::send(fd, HostileHttpServer::world(cubes(path == "/c17.wrl" ? 17 : 12, inlineUrl)));
          return;
        }
        // An inline at 600 bytes a second: a transfer for Stop to end.
        HostileHttpServer::at600BytesASecond(
            fd, HostileHttpServer::world(cubeWorld("Inline") + std::string(60000, '#')), path, closedLog);
      },
      300);

  ASSERT_TRUE(writeFile(tmp.file("start.wrl"), cubeWorld("Start")));
  const pid_t pid = programs.start({tmp.file("start.wrl")}, "a.err");
  top = waitForWindow(dpy, "Glimmora: Start", nullptr, pid, 60);
  ASSERT_NE(top, static_cast<Window>(None)) << readFile(tmp.file("a.err"));
  ASSERT_TRUE(waitUntilIdle(pid, 60 * kSlower));
  const Pixels before = viewPixels();
  ASSERT_GT(before.width, 0);

  for (int levels : {17, 12}) {
    SCOPED_TRACE(std::to_string(1 << levels) + " cubes");
    const std::string name = "c" + std::to_string(levels) + ".wrl";
    AnswerWatch watch;
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(remote(server.url("/" + name), 30000)) << readFile(tmp.file("remote.err"));
    ASSERT_TRUE(titled("Cubes", 60000)) << titleOf(dpy);
    ASSERT_GE(msUntil(30000, [&] { return server.requests().find("GET /slow" + name) != std::string::npos; }), 0)
        << "the inline is asked for";

    // A key while the world is being drawn: Escape over the view (Stop
    // Loading) ends the inline's transfer.
    EXPECT_TRUE(pointerIntoView(dpy, view()));
    EXPECT_TRUE(runXdotool({"key", "Escape"}));
    const long stopped =
        msUntil(30000, [&] { return readFile(closedLog).find("closed /slow" + name) != std::string::npos; });
    EXPECT_TRUE(stopped >= 0 && stopped <= kAnswerMs) << "the transfer ended after " << stopped << " ms";

    // An expose: what the cover hid is painted again.
    coverAndUncover(dpy, view(), kGreen);
    const long painted = msUntil(30000, [&] { return !middleHolds(kGreen); });
    EXPECT_TRUE(painted >= 0 && painted <= kAnswerMs) << "painted after " << painted << " ms";

    // At rest (no processor time for 1.5 s) within 40 s of the request.
    const long spentMs = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked).count());
    EXPECT_TRUE(waitUntilIdle(pid, static_cast<int>(std::max(1L, (40000 * kSlower - spentMs) / 1000))))
        << "the program rests within 40 s (stretched under the sanitizers)";
    const long restedMs = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked).count());
    ASSERT_TRUE(stillRunning(pid));

    // Keys: Ctrl+L opens the Open Location dialog, which takes the next
    // world's path; that world shows, drawn as before.
    EXPECT_TRUE(pointerIntoView(dpy, view()));
    EXPECT_TRUE(runXdotool({"key", "ctrl+l"}));
    Window dialog = None;
    const long opened = msUntil(30000, [&] {
      return (dialog = findWindow(dpy, DefaultRootWindow(dpy), "Glimmora: Open Location", nullptr)) != None;
    });
    EXPECT_TRUE(opened >= 0 && opened <= kAnswerMs) << "the dialog after " << opened << " ms";
    ASSERT_NE(dialog, static_cast<Window>(None));
    // Into its text field (the widest window of a line's height).
    const Window field = bestWindowBelow(dpy, dialog, [](const XWindowAttributes &a) {
      return a.height >= 18 && a.height <= 48 ? static_cast<long>(a.width) : 0L;
    });
    ASSERT_NE(field, static_cast<Window>(None));
    EXPECT_TRUE(runXdotool({"mousemove", "--window", std::to_string(field), "10", "10", "click", "1"}));
    EXPECT_TRUE(runXdotool({"key", "Home", "shift+End"}));
    EXPECT_TRUE(runXdotool({"type", tmp.file("start.wrl")}));
    EXPECT_TRUE(runXdotool({"key", "Return"}));
    ASSERT_TRUE(titled("Start", 30000)) << titleOf(dpy);
    EXPECT_GE(msUntil(30000, [&] { return viewPixels().rgb == before.rgb; }), 0)
        << "the good world draws the same pixels";
    printf("  %d cubes: at rest after %ld ms, longest wait for an answer %ld ms\n", 1 << levels, restedMs,
           watch.longestMs());
    EXPECT_LE(watch.longestMs(), kAnswerMs) << "the longest wait for an answer";
    EXPECT_GT(watch.answered(), 10);
  }
}

// Worlds whose normals (none given) average many faces at one point: one
// triangle given 60 000 times in an indexed face set, and a fan of 60 000
// triangles around a raised centre (each face turned its own way). A few
// hundred kilobytes each, read quickly and within every budget; the
// normals are worked out before the first picture. From the request until
// each world shows, an empty single-instance request is answered within 3 s
// at every moment, and the program comes to rest.
TEST_F(HostileDrawing, ManyFacesAtOnePointLeaveTheProgramAnswering) {
  const int kCount = 60000;
  std::string repeated =
      "#VRML V1.0 ascii\nSeparator {\n  DEF Title Info { string \"Repeated\" }\n"
      "  PerspectiveCamera { position 0.3 0.3 8 }\n  Coordinate3 { point [ 0 0 0, 1 0 0, 0 1 0.5 ] }\n"
      "  IndexedFaceSet { coordIndex [\n";
  for (int i = 0; i < kCount; i++) repeated += "0,1,2,-1,";
  repeated += "\n  ] }\n}\n";
  std::string fan =
      "#VRML V1.0 ascii\nSeparator {\n  DEF Title Info { string \"Fan\" }\n"
      "  PerspectiveCamera { position 0 -2 3 orientation 1 0 0 0.6 }\n  Coordinate3 { point [ 0 0 0.5,\n";
  char point[64];
  for (int i = 0; i < kCount; i++) {
    const double a = 2 * M_PI * i / kCount;
    snprintf(point, sizeof point, "%.6f %.6f 0,", std::cos(a), std::sin(a));
    fan += point;
  }
  fan += "\n  ] }\n  IndexedFaceSet { coordIndex [\n";
  for (int i = 0; i < kCount; i++)
    fan += "0," + std::to_string(1 + i) + "," + std::to_string(1 + (i + 1) % kCount) + ",-1,";
  fan += "\n  ] }\n}\n";
  ASSERT_TRUE(writeFile(tmp.file("repeated.wrl"), repeated));
  ASSERT_TRUE(writeFile(tmp.file("fan.wrl"), fan));
  ASSERT_TRUE(writeFile(tmp.file("start.wrl"), cubeWorld("Start")));

  const pid_t pid = programs.start({tmp.file("start.wrl")}, "a.err");
  top = waitForWindow(dpy, "Glimmora: Start", nullptr, pid, 60);
  ASSERT_NE(top, static_cast<Window>(None)) << readFile(tmp.file("a.err"));
  ASSERT_TRUE(waitUntilIdle(pid, 60 * kSlower));
  for (const char *world : {"Repeated", "Fan"}) {
    SCOPED_TRACE(world);
    const std::string file = tmp.file(std::string(world) == "Repeated" ? "repeated.wrl" : "fan.wrl");
    AnswerWatch watch;
    ASSERT_TRUE(remote(file, 30000)) << readFile(tmp.file("remote.err"));
    EXPECT_TRUE(titled(world, 60000)) << titleOf(dpy);
    EXPECT_TRUE(waitUntilIdle(pid, 60 * kSlower)) << "the program rests";
    ASSERT_TRUE(stillRunning(pid)) << readFile(tmp.file("a.err")).substr(0, 4000);
    printf("  %s: longest wait for an answer %ld ms\n", world, watch.longestMs());
    EXPECT_LE(watch.longestMs(), kAnswerMs) << "the longest wait for an answer";
    EXPECT_GT(watch.answered(), 0);
  }
}

// The glimmora program against worlds whose cost lies in what reading and
// weighing them makes, served by a loopback server:
// - a small gzip reply that decodes to millions of nodes is read within
//   the world's memory budget: refused with the "too large" Error box
//   while it is read, the temporary file gone, the program alive;
// - many inlines naming one large inlined world share the one graph
//   fetched once, instead of a deep copy each;
// - faces of no vertices, used thousands of times or written thousands of
//   times, are weighed quickly and shown; past the cap of entries that draw
//   nothing they are refused;
// and through it all an empty "glimmora -remote" is answered within 3 s
// (bounded more loosely under the sanitizer),
// and the next good world shows. Outside AddressSanitizer the program runs
// with 4 GB of address space.
// - 1 400 spheres at the finest complexity (more triangles than a redraw
//   may draw) are drawn at lower detail instead of refused.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <memory>
#include <string>

#include "GlimmoraProgram.h"
#include "HostileHttpServer.h"
#include "ProgramFixtures.h"
#include "Sanitizers.h"
#include "TestFiles.h"

namespace {

using glimmora_program::cubeWorld;
using glimmora_program::ignoreErrors;
using glimmora_program::Launch;
using glimmora_program::msUntil;
using glimmora_program::startProgram;
using glimmora_program::stillRunning;
using glimmora_program::titleOf;
using glimmora_program::within;
using glimmora_test::readFile;
using glimmora_test::TempDir;

const std::string kHeader = "#VRML V1.0 ascii\n";

// How soon the program answers a request at any moment. Under the
// sanitizer, releasing the hundreds of megabytes a refused read made takes
// several times as long, in one turn of the loop: there it is only bounded.
#if defined(GLIMMORA_ASAN)
const long kAnswerMs = 20000;
#else
const long kAnswerMs = 3000;
#endif

std::string gzipped(const TempDir &tmp, const std::string &data) {
  const std::string path = tmp.file("made.gz");
  gzFile g = gzopen(path.c_str(), "wb9");
  if (g == nullptr) return "";
  for (size_t at = 0; at < data.size(); at += 1 << 20) {
    const size_t n = std::min(data.size() - at, size_t(1) << 20);
    gzwrite(g, data.data() + at, static_cast<unsigned>(n));
  }
  gzclose(g);
  const std::string bytes = readFile(path);
  unlink(path.c_str());
  return bytes;
}

std::string repeated(const std::string &each, long count) {
  std::string text;
  text.reserve(each.size() * size_t(count));
  for (long i = 0; i < count; i++) text += each;
  return text;
}

int errorBoxes(Display *dpy) { return glimmora_program::countWindows(dpy, DefaultRootWindow(dpy), "Error"); }

// The program on a world, with a home and a temporary directory of its
// own; stopped by its PID when the object goes.
struct Program {
  TempDir &tmp;
  pid_t pid = -1;
  std::string errPath, tmpdir;
  long startUp = 0;  // ms a remote request takes while the program is idle
  Program(TempDir &t, const std::string &world) : tmp(t) {
    tmpdir = tmp.file("tmp");
    mkdir(tmpdir.c_str(), 0700);
    errPath = tmp.file("err");
    pid = startProgram(glimmora_program::boundedLaunch({world}, tmp.path(), tmpdir, errPath));
  }
  ~Program() {
    if (pid > 0 && stillRunning(pid)) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  // Runs "glimmora -remote" with args; the milliseconds until it ended
  // with status 0, or -1 (not within limitMs, or failed). An empty
  // request is answered by its refusal (nothing to open), which ends the
  // requester with status 1 and the browser's reason.
  long remote(const std::vector<std::string> &args, int limitMs = 3000) {
    Launch r;
    r.args = {"-remote"};
    r.args.insert(r.args.end(), args.begin(), args.end());
    r.home = tmp.path();
    r.errPath = tmp.file("remote.err");
    const pid_t rp = startProgram(r);
    int status = -1;
    const long ms = msUntil(limitMs, [&] { return waitpid(rp, &status, WNOHANG) == rp; });
    if (ms < 0) {
      kill(rp, SIGKILL);
      waitpid(rp, nullptr, 0);
      return -1;
    }
    if (!WIFEXITED(status)) return -1;
    if (WEXITSTATUS(status) == 0) return ms;
    const bool refusedAsEmpty = args.empty() && WEXITSTATUS(status) == 1 &&
                                readFile(r.errPath).find("refused the request") != std::string::npos;
    return refusedAsEmpty ? ms : -1;
  }
  // Until done() holds (false when not within seconds): an empty remote
  // request after another, each answered within 3 s (beside what the
  // requesting program takes to start and end: startUp).
  template <class Pred>
  bool answeringUntil(int seconds, Pred done, long *slowest) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    *slowest = 0;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline || !stillRunning(pid)) return false;
      const long ms = remote({}, kAnswerMs + startUp);
      if (ms < 0) {
        *slowest = -1;
        return false;
      }
      *slowest = std::max(*slowest, ms);
    }
    return true;
  }
};

class HostileBudgets : public glimmora_program::DisplayTest {};

TEST_F(HostileBudgets, BombsAndSharedInlinesLeaveTheProgramAnswering) {
  // 4 million nodes (24 MB) in a reply of some 25 KB: far past the memory a
  // world's read may make.
  const std::string bomb = gzipped(tmp, kHeader + "Separator {\n" + repeated("Info{}", 4000000) + "}\n");
  ASSERT_FALSE(bomb.empty());
  ASSERT_LT(bomb.size(), 100000u);
  // 500 points, inlined by 200 inlines (quick to draw):
  // one fetch, one graph.
  const std::string points =
      gzipped(tmp, kHeader + "Separator { Coordinate3 { point [" + repeated("0 0 0,", 500) + "] } PointSet { } }\n");
  std::string inlines = kHeader + "Separator { DEF Title Info { string \"Inlines\" }\n";
  for (int i = 0; i < 200; i++) inlines += "WWWInline { name \"points.wrl.gz\" }\n";
  inlines += "}\n";
  // Faces of no vertices, used 4 000 times: each entry costs work.
  const std::string zeros = kHeader +
                            "Separator { DEF Title Info { string \"Zeros\" }\n DEF F FaceSet { numVertices [" +
                            repeated("0,", 5000) + "] }\n" + repeated("USE F\n", 4000) + "}\n";
  // 2 000 faces sets of 5 000 faces of no vertices each, in a reply of
  // some 25 KB.
  const std::string empty =
      gzipped(tmp, kHeader + "Separator { DEF Title Info { string \"Empty\" }\n" +
                       repeated("FaceSet { numVertices [" + repeated("0,", 5000) + "] }\n", 2000) + "}\n");
  // The same faces used 8 000 times: 40 million entries that draw nothing
  // in each redraw, past their cap.
  const std::string tooMany = kHeader +
                              "Separator { DEF Title Info { string \"Too many\" }\n DEF F FaceSet { numVertices [" +
                              repeated("0,", 5000) + "] }\n" + repeated("USE F\n", 8000) + "}\n";

  HostileHttpServer server(tmp.file("log"), [&](int fd, const std::string &path) {
    const std::string gz = "HTTP/1.0 200 OK\r\nContent-Type: x-world/x-vrml\r\nContent-Encoding: x-gzip\r\n\r\n";
    if (path == "/bomb.wrl.gz") HostileHttpServer::send(fd, gz + bomb);
    if (path == "/points.wrl.gz") HostileHttpServer::send(fd, gz + points);
    if (path == "/inlines.wrl") HostileHttpServer::send(fd, HostileHttpServer::world(inlines));
    if (path == "/zeros.wrl") HostileHttpServer::send(fd, HostileHttpServer::world(zeros));
    if (path == "/toomany.wrl") HostileHttpServer::send(fd, HostileHttpServer::world(tooMany));
    if (path == "/empty.wrl.gz") HostileHttpServer::send(fd, gz + empty);
    if (path.compare(0, 5, "/good") == 0)
      HostileHttpServer::send(fd, HostileHttpServer::world(cubeWorld(path.substr(1, path.find('.') - 1))));
  });
  Program p(tmp, server.url("/good0.wrl"));
  ASSERT_TRUE(within(120000, [&] { return titleOf(dpy).find("good0") != std::string::npos; })) << readFile(p.errPath);
  ASSERT_TRUE(glimmora_program::waitUntilIdle(p.pid, 60 * glimmora_program::kSlower));
  p.startUp = p.remote({}, 30000);
  ASSERT_GE(p.startUp, 0);
  printf("  an empty remote request at rest: %ld ms\n", p.startUp);

  // The bomb: answered while it is read, refused as too large.
  ASSERT_GE(p.remote({server.url("/bomb.wrl.gz")}, 20000), 0);
  long slowest = 0;
  EXPECT_TRUE(p.answeringUntil(
      120, [&] { return errorBoxes(dpy) > 0; }, &slowest))
      << "no Error box; slowest answer " << slowest << " ms";
  printf("  bomb: slowest answer to -remote %ld ms\n", slowest);
  ASSERT_TRUE(stillRunning(p.pid)) << readFile(p.errPath).substr(0, 4000);
  EXPECT_TRUE(within(10000, [&] { return glimmora_test::countTempFiles(p.tmpdir) == 0; }))
      << "a temporary file is left";
  EXPECT_NE(titleOf(dpy).find("good0"), std::string::npos) << "the world before stays";
  ASSERT_GE(p.remote({server.url("/good1.wrl")}, 20000), 0);
  EXPECT_TRUE(within(30000, [&] { return titleOf(dpy).find("good1") != std::string::npos; })) << titleOf(dpy);

  // The inlines: one fetch of the inlined world, shared, and the world
  // shows. The faces: 10 and 20 million entries to go through in each
  // redraw, none of them a triangle, so nothing against the triangle cap
  // and within the cap of entries that draw nothing: the world shows, and
  // the window answers while it is read and drawn. 40 million are past
  // that cap: refused (the world before stays), answering all the while.
  struct Case {
    std::string path, title;
    bool refused;
  } cases[] = {{"/inlines.wrl", "Inlines", false},
               {"/empty.wrl.gz", "Empty", false},
               {"/zeros.wrl", "Zeros", false},
               {"/toomany.wrl", "Zeros", true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path);
    const int boxes = errorBoxes(dpy);
    ASSERT_GE(p.remote({server.url(c.path)}, 20000), 0);
    EXPECT_TRUE(within(30000, [&] { return server.requests().find(c.path) != std::string::npos; })) << "not fetched";
    if (!c.refused) {
      EXPECT_TRUE(within(60000, [&] { return titleOf(dpy).find(c.title) != std::string::npos; })) << titleOf(dpy);
    }
    // Answering while it loads and draws, until it is idle.
    EXPECT_TRUE(p.answeringUntil(
        120, [&] { return glimmora_program::waitUntilIdle(p.pid, 3); }, &slowest))
        << "slowest answer " << slowest << " ms";
    printf("  %s: slowest answer to -remote %ld ms\n", c.path.c_str(), slowest);
    // A world shown adds no Error box; one refused stands in the one
    // Error box (the bomb's, here), and the world before stays.
    EXPECT_NE(titleOf(dpy).find(c.title), std::string::npos) << titleOf(dpy);
    if (c.refused) {
      EXPECT_GE(errorBoxes(dpy), 1);
    } else {
      EXPECT_EQ(errorBoxes(dpy), boxes);
    }
    ASSERT_TRUE(stillRunning(p.pid)) << readFile(p.errPath).substr(0, 4000);
  }
  const std::string log = server.requests();
  size_t fetches = 0;
  for (size_t at = log.find("/points.wrl.gz"); at != std::string::npos; at = log.find("/points.wrl.gz", at + 1))
    fetches++;
  EXPECT_EQ(fetches, 1u);

  ASSERT_GE(p.remote({server.url("/good2.wrl")}, 20000), 0);
  EXPECT_TRUE(within(30000, [&] { return titleOf(dpy).find("good2") != std::string::npos; })) << titleOf(dpy);
  EXPECT_EQ(glimmora_test::countTempFiles(p.tmpdir), 0);
  const long peak = glimmora_program::statusKB(p.pid, "VmHWM");
  printf("  peak resident memory %ld kB\n", peak);
  EXPECT_LT(peak, 1536L * 1024L);
  const std::string output = readFile(p.errPath);
  EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << output.substr(0, 4000);
  EXPECT_EQ(output.find("runtime error:"), std::string::npos) << output.substr(0, 4000);
}

// 1 400 spheres at Complexity 1 draw more triangles than a redraw may: the
// world is drawn at lower detail, not refused, and its spheres show.
TEST_F(HostileBudgets, ThousandsOfFineSpheresAreDrawnAtLowerDetail) {
  std::string world = kHeader +
                      "Separator {\n DEF BackgroundColor Info { string \"0 0 1\" }\n"
                      " DEF Title Info { string \"Spheres\" }\n LightModel { model BASE_COLOR }\n"
                      " Material { diffuseColor 1 0 0 }\n Complexity { value 1 }\n";
  // A 40 x 35 grid of spheres facing the camera.
  for (int i = 0; i < 1400; i++)
    world += "Separator { Translation { translation " + std::to_string((i % 40) * 2.5 - 48.75) + " " +
             std::to_string((i / 40) * 2.5 - 42.5) + " 0 } Sphere { } }\n";
  world += "}\n";
  ASSERT_TRUE(glimmora_test::writeFile(tmp.file("spheres.wrl"), world));
  Program p(tmp, tmp.file("spheres.wrl"));
  ASSERT_TRUE(within(120000, [&] { return titleOf(dpy).find("Spheres") != std::string::npos || !stillRunning(p.pid); }))
      << readFile(p.errPath);
  ASSERT_TRUE(stillRunning(p.pid));
  Window top = glimmora_program::findWindow(dpy, DefaultRootWindow(dpy), "Glimmora", nullptr);
  ASSERT_NE(top, None);
  // Red spheres on blue, across the view (coarser where a render past its
  // time budget is drawn again at the lowest detail).
  int red = 0, total = 0;
  EXPECT_TRUE(within(60000,
                     [&] {
                       const Window view = glimmora_program::viewerWindow(dpy, top);
                       const glimmora_program::Pixels px = glimmora_program::readPixels(dpy, view);
                       red = total = 0;
                       for (unsigned long c : px.rgb) {
                         total++;
                         if (c == 0xFF0000) red++;
                       }
                       return total > 0 && red > total / 20;
                     }))
      << red << " red pixels of " << total;
  EXPECT_EQ(errorBoxes(dpy), 0) << "refused";
}

}  // namespace

#if !defined(GLIMMORA_ASAN)
// The program under an address-space limit a user or a batch system sets
// (ulimit -v 300000: some 290 MB, against the 320 MB a world's read may
// otherwise take), and a world of one cube used by 150 000 separators
// scattered through space (a reply of some 900 KB): the world's budget is held to the room the limit
// leaves, so the world is refused with an Error box (or shown) and the
// program never ends; the next world shows. (AddressSanitizer reserves far
// more than such a limit allows.)
TEST_F(HostileBudgets, UnderAnAddressSpaceLimitAWorldNeverEndsTheProgram) {
  std::string cubes = kHeader + "Separator { DEF C Cube { }\n";
  for (long i = 0; i < 150000; i++)
    cubes += "Separator { Translation { translation " + std::to_string(i * 7919 % 1001 - 500) + " " +
             std::to_string(i * 104729 % 1001 - 500) + " " + std::to_string(i * 1299709 % 1001 - 500) + " } USE C }\n";
  cubes += "}\n";
  const std::string reply = gzipped(tmp, cubes);
  ASSERT_FALSE(reply.empty());
  HostileHttpServer server(tmp.file("log"), [&](int fd, const std::string &path) {
    const std::string gz = "HTTP/1.0 200 OK\r\nContent-Type: x-world/x-vrml\r\nContent-Encoding: x-gzip\r\n\r\n";
    if (path == "/cubes.wrl.gz") HostileHttpServer::send(fd, gz + reply);
    if (path.compare(0, 5, "/good") == 0)
      HostileHttpServer::send(fd, HostileHttpServer::world(cubeWorld(path.substr(1, path.find('.') - 1))));
  });
  const std::string tmpdir = tmp.file("tmp");
  mkdir(tmpdir.c_str(), 0700);
  glimmora_program::Launch l =
      glimmora_program::boundedLaunch({server.url("/cubes.wrl.gz")}, tmp.path(), tmpdir, tmp.file("err"));
  l.wrapper = {"/bin/sh", "-c", "ulimit -v 300000 && exec \"$0\" \"$@\""};
  const pid_t pid = startProgram(l);
  // Read, weighed and refused or drawn: the program rests.
  ASSERT_TRUE(within(120000, [&] { return server.requests().find("/cubes.wrl.gz") != std::string::npos; }))
      << readFile(tmp.file("err"));
  EXPECT_TRUE(glimmora_program::waitUntilIdle(pid, 120 * glimmora_program::kSlower));
  ASSERT_TRUE(stillRunning(pid)) << readFile(tmp.file("err")).substr(0, 4000);
  const bool refused = errorBoxes(dpy) > 0;
  const bool shown = titleOf(dpy).find("cubes") != std::string::npos;
  EXPECT_TRUE(refused || shown) << titleOf(dpy);
  // The next world.
  Launch r;
  r.args = {"-remote", server.url("/good1.wrl")};
  r.home = tmp.path();
  r.errPath = tmp.file("remote.err");
  EXPECT_EQ(glimmora_program::waitForExit(startProgram(r), 60), 0) << readFile(r.errPath);
  EXPECT_TRUE(within(60000, [&] { return titleOf(dpy).find("good1") != std::string::npos; })) << titleOf(dpy);
  EXPECT_TRUE(stillRunning(pid)) << readFile(tmp.file("err")).substr(0, 4000);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  EXPECT_EQ(readFile(tmp.file("err")).find("terminate called"), std::string::npos);
}
#endif

// The glimmora program while big worlds arrive, an empty single-instance
// request asked again and again all the while (AnswerWatch), at every step
// of the arrival (read, names and connections, count, hints, inlines, the
// first pictures) and of the departure that follows:
// - 150 000 separators of one triangle each (not drawn), the world the
//   program is started on (its read runs while the new window is mapped);
// - 200 000 DEF names, each Translation's field connected to the one
//   before's;
// - a world of 20 000 separators with 720 inlines, each naming a world of
//   its own (one green tile of a wall that fills the view), and 200 more
//   naming one shared world;
// each is shown (the wall whole within 30 s), every request is answered within 2 s
// (3 s under AddressSanitizer), and the program stays alive.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "GlimmoraProgram.h"
#include "ProgramFixtures.h"
#include "Sanitizers.h"
#include "TestFiles.h"

namespace {

using namespace glimmora_program;
using glimmora_test::readFile;
using glimmora_test::writeFile;

#if defined(GLIMMORA_ASAN)
const long kAnswerMs = 3000;
#else
const long kAnswerMs = 2000;
#endif

// How soon the inlined wall is whole once asked for.
const long kWallWholeMs = 30000 * kSlower;

const unsigned long kRed = 0xFF0000;
const unsigned long kGreen = 0x00FF00;
const unsigned long kBlue = 0x0000FF;

// The tiles of the wall: columns and rows, each tile this wide.
const int kColumns = 30, kRows = 24;
const double kTile = 0.55;

// 200 000 Translations after the red cube, each one's translation
// connected from the one before's.
std::string chainWorld() {
  std::string chain = "  DEF N1 Translation { translation 0 0 0 }\n";
  chain.reserve(size_t(200000) * 60);
  for (int i = 2; i <= 200000; i++)
    chain += "  DEF N" + std::to_string(i) + " Translation { translation = USE N" + std::to_string(i - 1) +
             " . translation }\n";
  return cubeWorld("Chain", chain);
}

// 150 000 separators of one triangle each (19 MB; half of them under
// AddressSanitizer, whose read of them still takes seconds) in a switch that draws
// none of them, after the red cube: the world the program is started on.
// Its read (in slices) runs while the new window's widgets are mapped,
// which makes a few hundred X events: the window answers all the while,
// however many of them wait before a request. (The triangles are read,
// counted and prepared, not drawn: the world's pictures cost what the
// cube's do.)
std::string trianglesWorld() {
#if defined(GLIMMORA_ASAN)
  const int side = 280;  // 78 400 triangles: its read still takes seconds
#else
  const int side = 388;  // 150 544 triangles
#endif
  const double step = 4.0 / side;
  std::string triangles;
  triangles.reserve(size_t(side) * side * 130);
  char line[200];
  for (int i = 0; i < side; i++)
    for (int j = 0; j < side; j++) {
      const double x = -2 + i * step, y = -2 + j * step;
      snprintf(line, sizeof line,
               "  Separator { Coordinate3 { point [ %.4f %.4f 2.1, %.4f %.4f 2.1, %.4f %.4f 2.1 ] } "
               "IndexedFaceSet { coordIndex [ 0, 1, 2, -1 ] } }\n",
               x, y, x + step, y, x, y + step);
      triangles += line;
    }
  return cubeWorld("Triangles", "  Switch {\n" + triangles + "  }\n");
}

class BigArrival : public ProgramTest {
 protected:
  void startOn(const std::string &world) {
    pid = startProgram(boundedLaunch({world}, tmp.path(), tmpdir, tmp.file("program.err")));
    programs.add(pid);
  }
  std::string errors() { return readFile(tmp.file("program.err")).substr(0, 4000); }
  // The program started on a small world, at rest.
  void startQuietly() {
    ASSERT_TRUE(writeFile(tmp.file("start.wrl"), cubeWorld("Start")));
    ASSERT_TRUE(writeFile(tmp.file("after.wrl"), cubeWorld("After")));
    startOn(tmp.file("start.wrl"));
    ASSERT_TRUE(titled("Start", 60000)) << errors();
    ASSERT_TRUE(waitUntilIdle(pid, 60 * kSlower));
  }
  // Another world asked for and shown, then at rest.
  void leave() {
    ASSERT_TRUE(remote(tmp.file("after.wrl"), 60000 * kSlower)) << readFile(tmp.file("remote.err"));
    EXPECT_TRUE(titled("After", 60000 * kSlower)) << titleOf(dpy);
    EXPECT_TRUE(within(static_cast<int>(60000 * kSlower), [&] { return permille(kRed) > 20; }));
    EXPECT_TRUE(waitUntilIdle(pid, 120 * kSlower));
  }
  // Alive, and no sanitizer report.
  void expectSound() {
    ASSERT_TRUE(stillRunning(pid)) << errors();
    const std::string output = readFile(tmp.file("program.err"));
    EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << output.substr(0, 4000);
    EXPECT_EQ(output.find("runtime error:"), std::string::npos) << output.substr(0, 4000);
  }
  long msSince(std::chrono::steady_clock::time_point t) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t).count());
  }
};

}  // namespace

// A big world given on the command line arrives while the new window
// answers: from the moment the program owns its selection (before its
// window is up) to the world shown, at rest, and left again.
TEST_F(BigArrival, AWorldGivenAtTheStartArrivesWhileTheNewWindowAnswers) {
  ASSERT_TRUE(writeFile(tmp.file("triangles.wrl"), trianglesWorld()));
  ASSERT_TRUE(writeFile(tmp.file("after.wrl"), cubeWorld("After")));
  long longest = 0, shownMs = -1;
  {
    const auto started = std::chrono::steady_clock::now();
    startOn(tmp.file("triangles.wrl"));
    ASSERT_TRUE(within(static_cast<int>(60000 * kSlower), [&] {
      return XGetSelectionOwner(dpy, viewerAtom(dpy)) != None;
    })) << errors();
    AnswerWatch watch;
    EXPECT_TRUE(titled("Triangles", 120000 * kSlower)) << titleOf(dpy) << errors();
    EXPECT_TRUE(within(static_cast<int>(120000 * kSlower), [&] { return permille(kRed) > 20; })) << "not drawn";
    shownMs = msSince(started);
    EXPECT_TRUE(waitUntilIdle(pid, 120 * kSlower));
    leave();
    longest = watch.longestMs();
    EXPECT_GT(watch.answered(), 5);
  }
  printf("  shown after %ld ms; longest wait for an answer %ld ms\n", shownMs, longest);
  EXPECT_LE(longest, kAnswerMs) << "the longest wait for an answer";
  expectSound();
}

// 200 000 DEFs, each field connected to the one before: read, shown and
// left again while the window answers.
TEST_F(BigArrival, ChainOfConnectedDefsArrivesAndLeavesWhileTheWindowAnswers) {
  ASSERT_TRUE(writeFile(tmp.file("chain.wrl"), chainWorld()));
  startQuietly();
  long longest = 0, shownMs = -1;
  {
    AnswerWatch watch;
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(remote(tmp.file("chain.wrl"), 60000 * kSlower)) << readFile(tmp.file("remote.err"));
    EXPECT_TRUE(titled("Chain", 120000 * kSlower)) << titleOf(dpy) << errors();
    EXPECT_TRUE(within(static_cast<int>(60000 * kSlower), [&] { return permille(kRed) > 20; })) << "not drawn";
    shownMs = msSince(asked);
    EXPECT_TRUE(waitUntilIdle(pid, 120 * kSlower));
    leave();
    longest = watch.longestMs();
    EXPECT_GT(watch.answered(), 5);
  }
  printf("  shown after %ld ms; longest wait for an answer %ld ms\n", shownMs, longest);
  EXPECT_LE(longest, kAnswerMs) << "the longest wait for an answer";
  expectSound();
}

// A wall of 720 inlined tiles, each a world of its own, in front of
// 20 000 separators (60 000 nodes that draw nothing), and 200 inlines of
// one shared world behind them (920 inlines, within what one world may
// fill): every tile arrives (the view is green) while the window answers,
// then the world is left.
TEST_F(BigArrival, InlinesOfABigWorldFillWhileTheWindowAnswers) {
  const std::string tiles = tmp.file("tiles");
  ASSERT_EQ(mkdir(tiles.c_str(), 0700), 0);
  std::string world =
      "#VRML V1.0 ascii\nSeparator {\n  DEF BackgroundColor Info { string \"0 0 1\" }\n"
      "  DEF Title Info { string \"Inlines\" }\n  PerspectiveCamera { position 0 0 10 }\n"
      "  LightModel { model BASE_COLOR }\n";
  world.reserve(size_t(4) << 20);
  char line[300];
  for (int i = 0; i < 20000; i++) {
    snprintf(line, sizeof line, "  Separator { Translation { translation %d %d -30 } Info { string \"atom\" } }\n",
             i % 200, i / 200);
    world += line;
  }
  for (int r = 0; r < kRows; r++) {
    for (int c = 0; c < kColumns; c++) {
      const int n = r * kColumns + c;
      snprintf(line, sizeof line,
               "#VRML V1.0 ascii\nSeparator { LightModel { model BASE_COLOR } Material { diffuseColor 0 1 0 }\n"
               "  Translation { translation %.3f %.3f 0 }\n  Cube { width %.3f height %.3f depth 0.01 }\n}\n",
               (c - kColumns / 2 + 0.5) * kTile, (r - kRows / 2 + 0.5) * kTile, kTile * 1.1, kTile * 1.1);
      ASSERT_TRUE(writeFile(tiles + "/t" + std::to_string(n) + ".wrl", line));
      snprintf(line, sizeof line, "  WWWInline { name \"tiles/t%d.wrl\" }\n", n);
      world += line;
    }
  }
  ASSERT_TRUE(writeFile(tmp.file("dot.wrl"), "#VRML V1.0 ascii\nSeparator { Sphere { radius 0.01 } }\n"));
  for (int i = 0; i < 200; i++) {
    snprintf(line, sizeof line, "  Separator { Translation { translation %d %d -5 } WWWInline { name \"dot.wrl\" } }\n",
             i % 9 - 4, i / 9 % 9 - 4);
    world += line;
  }
  world += "}\n";
  ASSERT_TRUE(writeFile(tmp.file("inlines.wrl"), world));
  startQuietly();
  long longest = 0, wholeMs = -1;
  {
    AnswerWatch watch;
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(remote(tmp.file("inlines.wrl"), 60000 * kSlower)) << readFile(tmp.file("remote.err"));
    EXPECT_TRUE(titled("Inlines", 60000 * kSlower)) << titleOf(dpy) << errors();
    // Every tile in place: the wall fills the view, no background between
    // its tiles (one tile is a thousandth of the view or two).
    wholeMs =
        msUntil(static_cast<int>(120000 * kSlower), [&] { return permille(kGreen) > 850 && permille(kBlue) == 0; });
    if (wholeMs >= 0) wholeMs = msSince(asked);
    printf("  the wall whole after %ld ms (%ld per mille of the view green, %ld blue)\n", wholeMs, permille(kGreen),
           permille(kBlue));
    EXPECT_GE(wholeMs, 0) << "the wall is not whole";
    // Each inline costs what it brings, not another walk of the world.
    EXPECT_LE(wholeMs, kWallWholeMs);
    EXPECT_TRUE(waitUntilIdle(pid, 120 * kSlower));
    leave();
    longest = watch.longestMs();
    EXPECT_GT(watch.answered(), 5);
  }
  printf("  longest wait for an answer %ld ms\n", longest);
  EXPECT_LE(longest, kAnswerMs) << "the longest wait for an answer";
  expectSound();
}

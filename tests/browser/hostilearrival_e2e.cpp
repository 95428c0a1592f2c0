// The glimmora program while large or hostile worlds arrive and leave, an
// empty single-instance request asked again and again all the while (a
// thread of the test asks, AnswerWatch):
// - a world of the shape of a ball-and-stick protein (100 000 spheres and
//   40 000 cylinders, each in a separator of its own, nothing shared) is
//   shown within 40 s of its request, and left again (read twice at once,
//   Reload then another world), the window answering within 2 s;
// - worlds nested deeper than a traversal may go (DEFs each hundreds of
//   separators deep around a USE of the one before; inlined worlds each
//   inlining the next hundreds of levels down) are refused with their own
//   message instead of overflowing the stack;
// - dozens of inlines naming one world that holds an inline and more than
//   a million points: the copies the world cannot take are refused before
//   they are made;
// - View Source of a source of 200 megabytes shows its first megabyte;
// and each time the program stays alive, answers within 3 s, peaks under
// 1.5 GB and leaves nothing in its temporary directory. Outside
// AddressSanitizer the program runs with 4 GB of address space; under it
// (several times slower) the times are only bounded.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "DeepWorlds.h"
#include "GlimmoraProgram.h"
#include "ProgramFixtures.h"
#include "Sanitizers.h"
#include "TestFiles.h"

namespace {

using namespace glimmora_program;
using glimmora_test::readFile;
using glimmora_test::TempDir;
using glimmora_test::writeFile;

// How soon an empty request is answered at any moment.
const long kAnswerMs = 3000 * kSlower;
// How soon the protein is shown, and answers while it comes and goes.
const long kProteinShownMs = 40000 * kSlower;
const long kProteinAnswerMs = 2000 * kSlower;

const std::string kHeader = "#VRML V1.0 ascii\n";
const unsigned long kRed = 0xFF0000;

// Writes the text that more() gives, piece after piece until it gives an
// empty one, gzip-compressed into path.
template <class More>
bool writeGzip(const std::string &path, More more) {
  gzFile g = gzopen(path.c_str(), "wb6");
  if (g == nullptr) return false;
  bool ok = true;
  for (std::string piece = more(); ok && !piece.empty(); piece = more())
    ok = gzwrite(g, piece.data(), static_cast<unsigned>(piece.size())) == static_cast<int>(piece.size());
  return gzclose(g) == Z_OK && ok;
}

// A world of the shape of a ball-and-stick protein: 100 000 red spheres
// on a grid, and 40 000 cylinders between neighbours, each in a separator
// of its own with its own transformation; nothing is shared. Some 15 MB.
std::string protein() {
  std::string text = kHeader +
                     "Separator {\n  DEF Title Info { string \"Protein\" }\n"
                     "  DEF BackgroundColor Info { string \"0 0 1\" }\n"
                     "  LightModel { model BASE_COLOR }\n  Material { diffuseColor 1 0 0 }\n";
  text.reserve(size_t(16) << 20);
  char line[200];
  const int side = 47;
  for (int n = 0; n < 100000; n++) {
    snprintf(line, sizeof line,
             "  Separator {\n    Translation { translation %.3f %.3f %.3f }\n    Sphere { radius 0.45 }\n  }\n",
             (n / (side * side)) * 1.5, (n / side % side) * 1.5, (n % side) * 1.5);
    text += line;
  }
  for (int n = 0; n < 80000; n += 2) {
    snprintf(line, sizeof line,
             "  Separator {\n    Transform { translation %.3f %.3f %.3f rotation 0 0 1 1.5708 }\n"
             "    Cylinder { radius 0.15 height 1.5 }\n  }\n",
             (n / (side * side)) * 1.5 + 0.75, (n / side % side) * 1.5, (n % side) * 1.5);
    text += line;
  }
  return text + "}\n";
}

class HostileArrival : public ProgramTest {
 protected:
  // The program on world, with a home and a temporary directory of its
  // own.
  pid_t start(const std::string &world) {
    pid = startProgram(boundedLaunch({world}, tmp.path(), tmpdir, tmp.file("program.err")));
    programs.add(pid);
    return pid;
  }
  int errorBoxes() { return countWindows(dpy, DefaultRootWindow(dpy), "Error"); }
  // Waits until the program takes under a twentieth of a processor over
  // a second and a half, as it does at rest while an AnswerWatch asks it
  // again and again; false when that does not happen within seconds.
  bool restsWhileAnswering(int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    long last = cpuTicks(pid);
    auto since = std::chrono::steady_clock::now();
    return pollUntil(deadline, [&] {
      if (std::chrono::steady_clock::now() - since < std::chrono::milliseconds(1500)) return false;
      const long now = cpuTicks(pid);
      const bool quiet = now >= 0 && now - last < 8;  // ticks of 1/100 s
      last = now;
      since = std::chrono::steady_clock::now();
      return quiet;
    });
  }
  // Alive, within 1.5 GB at its peak, nothing left in its temporary
  // directory, and no sanitizer report.
  void expectSound() {
    ASSERT_TRUE(stillRunning(pid)) << readFile(tmp.file("program.err")).substr(0, 4000);
    const long peak = statusKB(pid, "VmHWM");
    printf("  peak resident memory %ld kB\n", peak);
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, 1536L * 1024L);
    EXPECT_TRUE(within(10000, [&] { return glimmora_test::countTempFiles(tmpdir) == 0; }))
        << "a temporary file is left";
    const std::string output = readFile(tmp.file("program.err"));
    EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << output.substr(0, 4000);
    EXPECT_EQ(output.find("runtime error:"), std::string::npos) << output.substr(0, 4000);
  }
};

}  // namespace

// The protein: shown within 40 s of its request; then read again (Reload)
// and, while that read is under way, left for another world. The window
// answers within 2 s throughout.
TEST_F(HostileArrival, AProteinSizedWorldArrivesAndLeavesWhileTheWindowAnswers) {
  const std::string world = tmp.file("protein.wrl");
  ASSERT_TRUE(writeFile(world, protein()));
  ASSERT_TRUE(writeFile(tmp.file("start.wrl"), cubeWorld("Start")));
  ASSERT_TRUE(writeFile(tmp.file("after.wrl"), cubeWorld("After")));
  start(tmp.file("start.wrl"));
  ASSERT_TRUE(titled("Start", 60000)) << readFile(tmp.file("program.err"));
  ASSERT_TRUE(waitUntilIdle(pid, 60 * kSlower));

  long shownMs = -1, leftMs = -1, longest = 0;
  {
    AnswerWatch watch;
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(remote(world, kProteinAnswerMs + 10000)) << readFile(tmp.file("remote.err"));
    // Shown: its title, and red across the view.
    shownMs = msUntil(static_cast<int>(kProteinShownMs + 20000),
                      [&] { return titleOf(dpy).find("Protein") != std::string::npos && permille(kRed) > 20; });
    if (shownMs >= 0)
      shownMs = static_cast<long>(
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked).count());
    printf("  protein shown after %ld ms (%ld per mille of the view red)\n", shownMs, permille(kRed));

    // Read twice at once: Reload (Ctrl+R over the view), then another
    // world while the second read is under way.
    const Window top = findWindow(dpy, DefaultRootWindow(dpy), "Glimmora", nullptr);
    ASSERT_NE(top, static_cast<Window>(None));
    EXPECT_TRUE(pointerIntoView(dpy, viewerWindow(dpy, top)));
    EXPECT_TRUE(runXdotool({"key", "ctrl+r"}));
    const auto reloaded = std::chrono::steady_clock::now();
    ASSERT_TRUE(remote(tmp.file("after.wrl"), kProteinAnswerMs + 10000)) << readFile(tmp.file("remote.err"));
    EXPECT_TRUE(titled("After", 60000 * kSlower)) << titleOf(dpy);
    // At rest but for its answers to the watch: what the world left goes
    // meanwhile.
    EXPECT_TRUE(restsWhileAnswering(static_cast<int>(60 * kSlower)));
    leftMs = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - reloaded).count());
    longest = watch.longestMs();
    EXPECT_GT(watch.answered(), 10);
  }
  printf("  left again, at rest after %ld ms; longest wait for an answer %ld ms\n", leftMs, longest);
  EXPECT_GE(shownMs, 0) << "the protein is not shown";
  EXPECT_LE(shownMs, kProteinShownMs);
  EXPECT_LE(longest, kProteinAnswerMs) << "the longest wait for an answer";
  expectSound();
}

// Nests deeper than a traversal may go: 60 DEFs, each 990 separators deep
// around a USE of the one before (59 400 levels in a 2 KB gzip file), is
// refused as it arrives, the world before staying; a chain of 17 inlined
// worlds, each 990 levels deep around an inline of the next, shows its
// world with the inlines that fit, and the next is refused.
TEST_F(HostileArrival, WorldsNestedTooDeeplyAreRefusedAndTheWindowAnswers) {
  bool written = false;
  ASSERT_TRUE(writeGzip(tmp.file("deep.wrl.gz"), [&]() -> std::string {
    if (written) return "";
    written = true;
    return deep_worlds::stacked(60, 990);
  }));
  for (int i = 1; i <= 17; i++)
    ASSERT_TRUE(
        writeFile(tmp.file("chain" + std::to_string(i) + ".wrl"),
                  kHeader +
                      deep_worlds::nested(
                          990, i < 17 ? "WWWInline { name \"chain" + std::to_string(i + 1) + ".wrl\" }" : "Cube { }") +
                      "\n"));
  ASSERT_TRUE(writeFile(tmp.file("chain.wrl"), cubeWorld("Chain",
                                                         "  Translation { translation 0 0 -10 }\n"
                                                         "  WWWInline { name \"chain1.wrl\" }\n")));
  ASSERT_TRUE(writeFile(tmp.file("start.wrl"), cubeWorld("Start")));
  start(tmp.file("start.wrl"));
  ASSERT_TRUE(titled("Start", 60000)) << readFile(tmp.file("program.err"));
  ASSERT_TRUE(waitUntilIdle(pid, 60 * kSlower));

  AnswerWatch watch;
  ASSERT_TRUE(remote(tmp.file("deep.wrl.gz"), kAnswerMs + 10000));
  EXPECT_TRUE(within(static_cast<int>(60000 * kSlower), [&] { return errorBoxes() > 0 || !stillRunning(pid); }))
      << "no Error box";
  ASSERT_TRUE(stillRunning(pid)) << readFile(tmp.file("program.err")).substr(0, 4000);
  EXPECT_TRUE(titled("Start", 1000)) << "the world before stays: " << titleOf(dpy);

  ASSERT_TRUE(remote(tmp.file("chain.wrl"), kAnswerMs + 10000));
  EXPECT_TRUE(titled("Chain", 60000 * kSlower)) << titleOf(dpy);
  // The chain's inlines arrive one inside the other until the next would
  // go too deep: then the program rests.
  EXPECT_TRUE(waitUntilIdle(pid, 120 * kSlower));
  ASSERT_TRUE(stillRunning(pid)) << readFile(tmp.file("program.err")).substr(0, 4000);
  EXPECT_GT(permille(kRed), 20) << "the chain's world is drawn";
  printf("  longest wait for an answer %ld ms (%d answers)\n", watch.longestMs(), watch.answered());
  EXPECT_LE(watch.longestMs(), kAnswerMs);
  expectSound();
}

// Sixty inlines naming one world that holds an inline and 1.57 million
// points (a few kilobytes of gzip): the first inline shows it; a copy for
// each of the others would draw more points than a redraw may, and each is
// refused before it is made, quickly.
TEST_F(HostileArrival, CopiesOfALargeInlinedWorldAreRefusedBeforeTheyAreMade) {
  long points = 0;
  ASSERT_TRUE(writeGzip(tmp.file("points.wrl.gz"), [&]() -> std::string {
    if (points > 1570000) return "";
    std::string piece;
    if (points == 0) piece = kHeader + "Separator {\n WWWInline { name \"small.wrl\" }\n Coordinate3 { point [\n";
    for (int i = 0; i < 10000; i++) piece += "0 0 0,\n";
    points += 10000;
    if (points > 1570000) piece += "] }\n PointSet { }\n}\n";
    return piece;
  }));
  ASSERT_TRUE(writeFile(tmp.file("small.wrl"), kHeader + "Separator { Cube { } }\n"));
  std::string many;
  for (int i = 0; i < 60; i++) many += "  WWWInline { name \"points.wrl.gz\" }\n";
  ASSERT_TRUE(writeFile(tmp.file("many.wrl"), cubeWorld("Many", many)));
  ASSERT_TRUE(writeFile(tmp.file("start.wrl"), cubeWorld("Start")));
  start(tmp.file("start.wrl"));
  ASSERT_TRUE(titled("Start", 60000)) << readFile(tmp.file("program.err"));
  ASSERT_TRUE(waitUntilIdle(pid, 60 * kSlower));

  AnswerWatch watch;
  const auto asked = std::chrono::steady_clock::now();
  ASSERT_TRUE(remote(tmp.file("many.wrl"), kAnswerMs + 10000));
  EXPECT_TRUE(titled("Many", 60000 * kSlower)) << titleOf(dpy);
  EXPECT_TRUE(within(static_cast<int>(60000 * kSlower), [&] { return errorBoxes() > 0; })) << "no Error box";
  EXPECT_TRUE(waitUntilIdle(pid, 120 * kSlower));
  const long restMs = static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked).count());
  printf("  at rest after %ld ms; longest wait for an answer %ld ms (%d answers)\n", restMs, watch.longestMs(),
         watch.answered());
  EXPECT_LE(watch.longestMs(), kAnswerMs);
  expectSound();
}

// View Source of a world of 200 MB of comment lines (some 200 KB of
// gzip): the dialog shows the first megabyte of it, and comes up while the
// window answers; the program holds a few megabytes for it, not hundreds.
TEST_F(HostileArrival, ViewSourceOfAHugeSourceShowsItsBeginning) {
  size_t written = 0;
  ASSERT_TRUE(writeGzip(tmp.file("comments.wrl.gz"), [&]() -> std::string {
    if (written >= (size_t(200) << 20)) return "";
    std::string piece = written == 0 ? cubeWorld("Comments") : "";
    while (piece.size() < (size_t(1) << 20)) piece += "# a line of comment that a long source is made of\n";
    written += piece.size();
    return piece;
  }));
  ASSERT_TRUE(writeFile(tmp.file("start.wrl"), cubeWorld("Start")));
  start(tmp.file("start.wrl"));
  ASSERT_TRUE(titled("Start", 60000)) << readFile(tmp.file("program.err"));
  ASSERT_TRUE(remote(tmp.file("comments.wrl.gz"), kAnswerMs + 10000));
  ASSERT_TRUE(titled("Comments", 120000 * kSlower)) << titleOf(dpy);
  ASSERT_TRUE(waitUntilIdle(pid, 60 * kSlower));

  AnswerWatch watch;
  const Window top = findWindow(dpy, DefaultRootWindow(dpy), "Glimmora", nullptr);
  ASSERT_NE(top, static_cast<Window>(None));
  const std::vector<Window> titles = menuTitles(dpy, top);
  ASSERT_EQ(titles.size(), 7u);
  EXPECT_TRUE(runXdotool({"mousemove", "--window", std::to_string(titles[1]), "10", "10"}));  // "View"
  EXPECT_TRUE(runXdotool({"click", "1"}));
  ASSERT_TRUE(within(30000, [&] { return postedMenu(dpy) != None; }));
  EXPECT_TRUE(runXdotool({"key", "Down", "Return"}));  // its second item, "VRML Source..."
  EXPECT_NE(waitForWindow(dpy, "Glimmora: View Source", nullptr, pid, static_cast<int>(30 * kSlower)), None);
  EXPECT_TRUE(waitUntilIdle(pid, 60 * kSlower));
  printf("  longest wait for an answer %ld ms (%d answers)\n", watch.longestMs(), watch.answered());
  EXPECT_LE(watch.longestMs(), kAnswerMs);
  const long rss = statusKB(pid, "VmRSS");
  printf("  resident memory with the dialog open %ld kB\n", rss);
  EXPECT_LT(rss, 128L * 1024L);
  expectSound();
}

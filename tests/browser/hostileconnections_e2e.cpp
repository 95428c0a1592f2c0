// The glimmora program while worlds of long field connections and engine
// networks are shown, an empty single-instance request asked again and
// again all the while (AnswerWatch):
// - a Rotor and 60 000 Rotations after it, the rotation of each connected
//   from the one before (a 10 KB gzip file): every tick of the Rotor goes
//   down the whole chain;
// - 24 Calculators, inputs a and b of each connected from the one before,
//   the first from an ElapsedTime, the last sizing a cube: every tick of
//   the clock goes down the ladder;
// and each time the program stays alive, shows the world, answers within
// 3 s and has no sanitizer report.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <sys/stat.h>
#include <zlib.h>

#include <chrono>
#include <string>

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

// text gzip-compressed into path.
bool writeGzip(const std::string &path, const std::string &text) {
  gzFile g = gzopen(path.c_str(), "wb9");
  if (g == nullptr) return false;
  const bool ok = gzwrite(g, text.data(), static_cast<unsigned>(text.size())) == static_cast<int>(text.size());
  return gzclose(g) == Z_OK && ok;
}

// A Rotor, then `count` Rotations, each one's rotation connected from the
// one before's.
std::string rotorChain(int count) {
  std::string chain = "  DEF R0 Rotor { rotation 0 1 0 0 speed 0.2 }\n";
  chain.reserve(static_cast<size_t>(count) * 50);
  for (int i = 1; i <= count; i++)
    chain += "  DEF R" + std::to_string(i) + " Rotation { rotation = USE R" + std::to_string(i - 1) + " . rotation }\n";
  return chain;
}

// A ladder of `rungs` Calculators, each one's a and b taken from the one
// before (the first's from an ElapsedTime), each the mean of its inputs:
// the last one's output, as a field connection's source.
std::string calculatorLadder(int rungs) {
  std::string engines = "DEF E ElapsedTime { } . timeOut";
  std::string from = "USE E . timeOut";
  for (int i = 1; i <= rungs; i++) {
    const std::string name = "C" + std::to_string(i);
    // The last rung makes a width that stays put whatever the time.
    const std::string expression = i < rungs ? "oa = (a + b) / 2" : "oa = 1 + 0 * (a + b)";
    engines =
        "DEF " + name + " Calculator { a = " + engines + " b = " + from + " expression \"" + expression + "\" } . oa";
    from = "USE " + name + " . oa";
  }
  return engines;
}

class HostileConnections : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(writeFile(tmp.file("start.wrl"), cubeWorld("Start")));
    pid = startProgram(boundedLaunch({tmp.file("start.wrl")}, tmp.path(), tmpdir, tmp.file("program.err")));
    programs.add(pid);
    ASSERT_TRUE(titled("Start", 60000)) << readFile(tmp.file("program.err"));
    ASSERT_TRUE(waitUntilIdle(pid, 60 * kSlower));
  }
  // Asks for the world, sees it shown (its title, its red cube), then keeps
  // asking while it runs until `answers` more answers came: every wait for
  // an answer within kAnswerMs, the program alive, no sanitizer report.
  void showAndWatch(const std::string &world, const std::string &title, int answers) {
    AnswerWatch watch;
    ASSERT_TRUE(remote(world, kAnswerMs + 10000)) << readFile(tmp.file("remote.err"));
    EXPECT_TRUE(within(static_cast<int>(60000 * kSlower), [&] {
      return titleOf(dpy) == "Glimmora: " + title + " (Walk Viewer)" || !stillRunning(pid);
    })) << titleOf(dpy);
    ASSERT_TRUE(stillRunning(pid)) << readFile(tmp.file("program.err")).substr(0, 4000);
    EXPECT_TRUE(within(static_cast<int>(60000 * kSlower), [&] { return permille(0xFF0000) > 20; }))
        << "the world's cube is drawn";
    const int before = watch.answered();
    EXPECT_TRUE(within(static_cast<int>(120000 * kSlower),
                       [&] { return watch.answered() >= before + answers || !stillRunning(pid); }));
    ASSERT_TRUE(stillRunning(pid)) << readFile(tmp.file("program.err")).substr(0, 4000);
    printf("  %d answers, the longest wait %ld ms\n", watch.answered(), watch.longestMs());
    EXPECT_LE(watch.longestMs(), kAnswerMs) << "the longest wait for an answer";
    const std::string output = readFile(tmp.file("program.err"));
    EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << output.substr(0, 4000);
    EXPECT_EQ(output.find("runtime error:"), std::string::npos) << output.substr(0, 4000);
  }
};

}  // namespace

TEST_F(HostileConnections, ARotorDrivingALongChainOfRotationsRunsWhileTheWindowAnswers) {
  ASSERT_TRUE(writeGzip(tmp.file("chain.wrl.gz"), cubeWorld("Chain", rotorChain(60000))));
  showAndWatch(tmp.file("chain.wrl.gz"), "Chain", 20);
}

TEST_F(HostileConnections, ALadderOfCalculatorsRunsWhileTheWindowAnswers) {
  ASSERT_TRUE(
      writeFile(tmp.file("ladder.wrl"), cubeWorld("Ladder", "  Cube { width = " + calculatorLadder(24) + " }\n")));
  showAndWatch(tmp.file("ladder.wrl"), "Ladder", 20);
}

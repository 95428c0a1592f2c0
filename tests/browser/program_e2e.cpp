// The glimmora program seen from outside: command line, window title and
// what the viewer shows for the world's hints, and the error boxes of
// failed fetches (local files and a loopback HTTP server).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <thread>
#include <vector>

#include "GlimmoraProgram.h"
#include "ImageFixtures.h"
#include "ScriptedHttpServer.h"
#include "TestFiles.h"

using namespace glimmora_program;

namespace {

// BASE_COLOR switches lighting off, so the cube shows its diffuse colour unshaded and the tests
// can compare pixels exactly: 1 0 0 is read back as 0xFF0000, the background's "0 0 1" as
// 0x0000FF. The %TITLE% mark has to stay, since hintWorld() looks it up and replaces it.
const char kHintWorld[] =
    "#VRML V1.0 ascii\n"
    "Separator {\n"
    "  DEF BackgroundColor Info { string \"0 0 1\" }\n"
    "%TITLE%"
    "  LightModel { model BASE_COLOR }\n"
    "  Material { diffuseColor 1 0 0 }\n"
    "  Cube {}\n"
    "}\n";

// Puts a whole Title line, newline included, in place of the 7 characters of %TITLE%; an empty
// title removes the mark and leaves a world without that hint. The title goes in unescaped, so a
// double quote in it would end the VRML string early.
std::string hintWorld(const std::string &title) {
  std::string w = kHintWorld;
  std::string line = title.empty() ? "" : "  DEF Title Info { string \"" + title + "\" }\n";
  w.replace(w.find("%TITLE%"), 7, line);
  return w;
}

// Runs the programs as separate processes and looks at their windows over an X connection of its
// own. Programs have to be started through start(), which notes the pid: TearDown stops what is
// noted there, even when a failed assertion left the test early.
class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    // The windows looked at belong to other processes and can vanish between being found and being
    // read; Xlib's default handler would end the whole test run on such an error.
    XSetErrorHandler(ignoreErrors);
  }
  void TearDown() override {
    for (pid_t pid : pids) stopProgram(pid);
    if (dpy != nullptr) XCloseDisplay(dpy);
  }
  // Takes the launch by value because it fills in the home directory. A test that names none gets
  // a fresh one, numbered by the programs started so far (home0, then home1), so no settings pass
  // from one run to the next.
  pid_t start(Launch l) {
    if (l.home.empty()) {
      l.home = tmp.file("home" + std::to_string(pids.size()));
      mkdir(l.home.c_str(), 0700);
    }
    pid_t pid = startProgram(l);
    pids.push_back(pid);
    return pid;
  }
  Display *dpy = nullptr;
  glimmora_test::TempDir tmp;
  std::vector<pid_t> pids;
};

}  // namespace

TEST_F(Program, UnknownOptionsAreWarnedAboutAndTheWorldLoads) {
  const std::string dir = tmp.file("d");
  mkdir(dir.c_str(), 0700);
  ASSERT_TRUE(glimmora_test::writeFile(dir + "/w.wrl", hintWorld("")));
  Launch l;
  l.args = {"-foo", "-bar", "w.wrl"};
  // The world is named without a directory, so it is found only from this working directory.
  l.workDir = dir;
  l.errPath = tmp.file("err");
  pid_t pid = start(l);
  std::string title;
  Window win = waitForWindow(dpy, "Glimmora: w.wrl", &title, pid, 60);
  ASSERT_NE(win, None) << glimmora_test::readFile(l.errPath);
  EXPECT_EQ(title, "Glimmora: w.wrl (Walk Viewer)");
  const std::string err = glimmora_test::readFile(l.errPath);
  const std::string foo = "Warning: Unrecognized command line option '-foo' ignored.\n";
  const std::string bar = "Warning: Unrecognized command line option '-bar' ignored.\n";
  ASSERT_NE(err.find(foo), std::string::npos) << err;
  // The search for the second warning begins where the first was found, so the warnings have to
  // come in the order of the options.
  EXPECT_NE(err.find(bar, err.find(foo)), std::string::npos) << err;
}

TEST_F(Program, HintsGiveTitleBackgroundAndBaseColour) {
  struct Case {
    std::string titleHint, expectedTitle;
  };
  const Case cases[] = {{"", "Glimmora: w.wrl (Walk Viewer)"}, {"Hall", "Glimmora: Hall (Walk Viewer)"}};
  int i = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.expectedTitle);
    // Both worlds are called w.wrl, as the title without a hint shows the file's name; a directory
    // for each case (w0, w1) keeps them apart.
    const std::string file = tmp.file("w" + std::to_string(i++));
    mkdir(file.c_str(), 0700);
    ASSERT_TRUE(glimmora_test::writeFile(file + "/w.wrl", hintWorld(c.titleHint)));
    Launch l;
    l.args = {file + "/w.wrl"};
    pid_t pid = start(l);
    std::string title;
    Window win = waitForWindow(dpy, c.expectedTitle, &title, pid, 60);
    ASSERT_NE(win, None);
    EXPECT_EQ(title, c.expectedTitle);
    unsigned long centre = 0, corner = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      // Looked up afresh in each pass, since the title can be up before the viewer's window exists
      // or has its size. A view of 20 pixels or less is not sampled, which also keeps the point
      // (4, 4) inside the image.
      Window view = viewerWindow(dpy, win);
      Pixels p = view != None ? readPixels(dpy, view) : Pixels();
      if (p.width > 20 && p.height > 20) {
        centre = p.at(p.width / 2, p.height / 2);
        corner = p.at(4, 4);
        if (centre == 0xFF0000 && corner == 0x0000FF) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));  // poll: the pixels, under a deadline
    }
    // After a timeout these hold the last colours sampled, or 0 when no view was ever large
    // enough, so a failure tells what was on the screen.
    EXPECT_EQ(centre, 0xFF0000UL);
    EXPECT_EQ(corner, 0x0000FFUL);
    stopProgram(pid);
  }
}

TEST_F(Program, WithoutADisplayItSaysSoAndFails) {
  Launch l;
  l.args = {"w.wrl"};
  l.noDisplay = true;
  l.outPath = tmp.file("out");
  pid_t pid = start(l);
  EXPECT_EQ(waitForExit(pid, 30), 1);
  EXPECT_EQ(glimmora_test::readFile(l.outPath), "cannot open display\n");
}

TEST_F(Program, FailedFetchesShowOneErrorBoxEach) {
  ASSERT_TRUE(glimmora_test::writeFile(tmp.file("notes.wrl"), "this is not a world\n"));
  ASSERT_TRUE(glimmora_test::writeFile(tmp.file("inlines.wrl"),
                                       "#VRML V1.0 ascii\nSeparator {\n"
                                       "  WWWInline { name \"gone1.wrl\" }\n"
                                       "  WWWInline { name \"gone2.wrl\" }\n"
                                       "  Cube {}\n}\n"));
  ASSERT_TRUE(glimmora_test::writeFile(tmp.file("textures.wrl"),
                                       "#VRML V1.0 ascii\nSeparator {\n"
                                       "  Separator { Texture2 { filename \"gone1.rgb\" } Cube {} }\n"
                                       "  Separator { Texture2 { filename \"gone2.rgb\" } Sphere {} }\n}\n"));
  // Each entry is a full argument list. The first asks for a URL on a loopback port where no
  // server is expected to listen; the others are a file that does not exist, a text that is not
  // VRML, and two worlds that load but lack what they refer to.
  const std::vector<std::vector<std::string>> cases = {
      {"-URL", "http://127.0.0.1:1/x.wrl"},
      {tmp.file("missing.wrl")},
      {tmp.file("notes.wrl")},
      {tmp.file("inlines.wrl")},   // two failing inlines: one box
      {tmp.file("textures.wrl")},  // two failing textures: one box
  };
  for (const auto &args : cases) {
    SCOPED_TRACE(args.back());
    Launch l;
    l.args = args;
    pid_t pid = start(l);
    Window box = waitForWindow(dpy, "Error", nullptr, pid, 60);
    ASSERT_NE(box, None);
    // Every failure of the world has been met once the program rests.
    EXPECT_TRUE(waitUntilIdle(pid, 60 * kSlower));
    // Counted only after the program has come to rest: a second box for the second missing inline
    // or texture could otherwise still be on its way when the first is seen.
    EXPECT_EQ(countWindows(dpy, DefaultRootWindow(dpy), "Error"), 1);
    EXPECT_TRUE(stillRunning(pid));
    stopProgram(pid);
    // The next case waits for a window of the same title, so a box left from this one would be
    // taken for its own.
    EXPECT_TRUE(waitForNoWindow(dpy, "Error", 30));
  }
}

// Worlds opened as a person opens them leave the console quiet: no "Not a
// JPEG file" or image-library complaint while GIF and RGB textures are read,
// and no GLX error from the viewers' set-up (no screen here has overlay
// planes, so none are asked for). Each texture's colour reaching the middle
// of the view shows it was read.
TEST_F(Program, OpeningWorldsAndTheirTexturesPrintsNothing) {
  // The colour table holds red and then black, and all 16 pixels use index 0, so the image is
  // plain red. The RGB file gets 255 in channel 1 alone, which makes it plain green.
  GifSpec red;
  red.width = 4, red.height = 4, red.globalTable = {255, 0, 0, 0, 0, 0}, red.indices.assign(16, 0);
  writeBytes(tmp.file("red.gif"), makeGif(red));
  ASSERT_TRUE(writeRgb(tmp.file("green.rgb"), 4, 4, 3, [](int, int, int c) { return c == 1 ? 255 : 0; }));
  // The white, unlit material leaves the texture's colours as they are when the two are
  // multiplied, so the middle of the cube shows exactly the image's colour.
  auto textured = [](const std::string &image) {
    return "#VRML V1.0 ascii\nSeparator {\n  LightModel { model BASE_COLOR }\n"
           "  Material { diffuseColor 1 1 1 }\n  Texture2 { filename \"" +
           image + "\" }\n  Cube { width 8 height 8 }\n}\n";
  };
  ASSERT_TRUE(glimmora_test::writeFile(tmp.file("gif.wrl"), textured("red.gif")));
  ASSERT_TRUE(glimmora_test::writeFile(tmp.file("rgb.wrl"), textured("green.rgb")));
  struct Case {
    std::string world;
    unsigned long centre;  // 0: any
  };
  const Case cases[] = {
      {std::string(GLIMMORA_CORPUS_DIR) + "/vrml1/perlvrml__cube1.wrl", 0},
      {tmp.file("gif.wrl"), 0xFF0000},
      {tmp.file("rgb.wrl"), 0x00FF00},
  };
  int i = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.world);
    Launch l;
    l.args = {c.world};
    l.outPath = tmp.file("out" + std::to_string(i));
    // The number goes up only here, after the output file's name was built, so both files of a run
    // carry the same one.
    l.errPath = tmp.file("err" + std::to_string(i++));
    pid_t pid = start(l);
    const std::string name = c.world.substr(c.world.rfind('/') + 1);
    Window win = waitForWindow(dpy, "Glimmora: " + name, nullptr, pid, 60);
    ASSERT_NE(win, None);
    unsigned long centre = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // A case with centre 0 skips the polling and leaves the local centre at 0, so the comparison
    // below holds without a pixel being read.
    while (c.centre != 0 && std::chrono::steady_clock::now() < deadline) {
      Window view = viewerWindow(dpy, win);
      Pixels p = view != None ? readPixels(dpy, view) : Pixels();
      if (p.width > 20 && p.height > 20 && (centre = p.at(p.width / 2, p.height / 2)) == c.centre) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));  // poll: the pixels, under a deadline
    }
    EXPECT_EQ(centre, c.centre);
    // All of the world read and drawn once the program rests.
    EXPECT_TRUE(waitUntilIdle(pid, 60 * kSlower));
    EXPECT_TRUE(stillRunning(pid));
    stopProgram(pid);
    // Read once the program has been stopped, so that anything it printed while running or on its
    // way out counts as well.
    EXPECT_EQ(glimmora_test::readFile(l.outPath), "");
    EXPECT_EQ(glimmora_test::readFile(l.errPath), "");
  }
}

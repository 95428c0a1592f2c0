// The glimmora program on every world of the VRML 1.0 corpus: its window
// appears with the world's title, its viewer shows something besides the
// background, and the program is still running (no crash) when it is
// ended by PID.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "GlimmoraProgram.h"
#include "TestFiles.h"

using namespace glimmora_program;

namespace {

std::string corpusWorlds() { return std::string(GLIMMORA_CORPUS_DIR) + "/vrml1"; }

std::vector<std::string> corpusFiles() {
  std::vector<std::string> files;
  if (DIR *d = opendir(corpusWorlds().c_str())) {
    while (dirent *e = readdir(d)) {
      std::string name = e->d_name;
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".wrl") == 0) files.push_back(name);
    }
    closedir(d);
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Pixels of the viewer, away from its edges, that differ from black.
long litPixels(Display *dpy, Window top) {
  Window w = viewerWindow(dpy, top);
  if (w == None) return -1;
  Pixels p = readPixels(dpy, w);
  const int margin = 8;
  long lit = 0;
  for (int y = margin; y < p.height - margin; y++)
    for (int x = margin; x < p.width - margin; x++)
      if (p.at(x, y) != 0) lit++;
  return lit;
}

// The least a person would call "something on screen": a 20x20 patch.
constexpr long kSeen = 400;

}  // namespace

TEST(GlimmoraProgram, ShowsEveryCorpusWorld) {
  std::vector<std::string> files = corpusFiles();
  ASSERT_FALSE(files.empty()) << "no worlds in " << corpusWorlds();
  ASSERT_EQ(access(programPath().c_str(), X_OK), 0) << programPath();
  Display *dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  XSetErrorHandler(ignoreErrors);  // windows may vanish while the tree is walked
  glimmora_test::TempDir tmp;

  for (const std::string &file : files) {
    SCOPED_TRACE(file);
    // The title hint of the one corpus world that has one, else the file name.
    std::string expected = "Glimmora: " + (file == "perlvrml__std1pyramid.wrl" ? std::string("Pyramid") : file);
    Launch launch;
    launch.args = {corpusWorlds() + "/" + file};
    launch.errPath = tmp.file("stderr.txt");
    launch.home = tmp.path();
    pid_t pid = startProgram(launch);
    ASSERT_GT(pid, 0);

    Window win = None;
    std::string title;
    long lit = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline && stillRunning(pid)) {
      // The window comes up empty; the world's title follows when it is loaded.
      if (win == None) win = findWindow(dpy, DefaultRootWindow(dpy), "Glimmora", &title);
      if (win != None) title = windowName(dpy, win);
      if (win != None && title.compare(0, expected.size() + 1, expected + " ") == 0 &&
          (lit = litPixels(dpy, win)) >= kSeen)
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));  // poll: window, title, pixels, under a deadline
    }
    bool running = stillRunning(pid);
    EXPECT_TRUE(running) << glimmora_test::readFile(launch.errPath);
    EXPECT_NE(win, None) << "no window";
    // The viewer named by the world's top node (walk unless named otherwise).
    EXPECT_TRUE(title == expected + " (Walk Viewer)" || title == expected + " (Examiner Viewer)") << title;
    EXPECT_GE(lit, kSeen) << "nothing drawn (" << lit << " pixels)";
    if (running) {
      kill(pid, SIGTERM);
      int status = 0;
      waitpid(pid, &status, 0);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
    }
    EXPECT_TRUE(waitForNoWindow(dpy, "Glimmora", 30));
  }
  XCloseDisplay(dpy);
}

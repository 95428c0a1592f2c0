// The glimmora program on every world of the VRML 1.0 corpus: its window
// appears with the world's title, shows something besides the background,
// and the program is still running (no crash) when it is ended by PID.
// Also: an unreadable file is reported and ends the program with a failure.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "GlimmoraProgram.h"
#include "TestFiles.h"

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

// Number of pixels of the window, away from its edges (frames and borders),
// that differ from black.
long litPixels(Display *dpy, Window w) {
  XWindowAttributes attr;
  if (!XGetWindowAttributes(dpy, w, &attr)) return -1;
  XImage *img = XGetImage(dpy, w, 0, 0, attr.width, attr.height, AllPlanes, ZPixmap);
  if (img == nullptr) return -1;
  const int margin = 8;
  long lit = 0;
  for (int y = margin; y < attr.height - margin; y++)
    for (int x = margin; x < attr.width - margin; x++)
      if ((XGetPixel(img, x, y) & 0xFFFFFF) != 0) lit++;
  XDestroyImage(img);
  return lit;
}

// The least a person would call "something on screen": a 20x20 patch.
constexpr long kSeen = 400;

struct WorldCase {
  std::string file;
  std::string title;
};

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
    std::string errPath = tmp.file("stderr.txt");
    pid_t pid = startProgram({corpusWorlds() + "/" + file}, errPath);
    ASSERT_GT(pid, 0);

    Window win = None;
    std::string title;
    long lit = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline && stillRunning(pid)) {
      if (win == None) win = findWindow(dpy, DefaultRootWindow(dpy), "Glimmora", &title);
      if (win != None && (lit = litPixels(dpy, win)) >= kSeen) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    bool running = stillRunning(pid);
    EXPECT_TRUE(running) << glimmora_test::readFile(errPath);
    EXPECT_NE(win, None) << "no window";
    EXPECT_EQ(title, expected);
    EXPECT_GE(lit, kSeen) << "nothing drawn (" << lit << " pixels)";
    if (running) {
      kill(pid, SIGTERM);
      int status = 0;
      waitpid(pid, &status, 0);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    XSync(dpy, False);
  }
  XCloseDisplay(dpy);
}

TEST(GlimmoraProgram, UnreadableWorldFailsWithAMessage) {
  glimmora_test::TempDir tmp;
  std::string text = tmp.file("notes.wrl");
  ASSERT_TRUE(glimmora_test::writeFile(text, "this is not a world\n"));
  const std::vector<std::pair<std::string, std::string>> cases = {
      {tmp.file("missing.wrl"), "Could not find or open file"},
      {text, "File does not contain valid VRML data."},
  };
  for (const auto &[path, message] : cases) {
    SCOPED_TRACE(path);
    std::string errPath = tmp.file("stderr.txt");
    pid_t pid = startProgram({path}, errPath);
    ASSERT_GT(pid, 0);
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "still running";
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    std::string err = glimmora_test::readFile(errPath);
    EXPECT_NE(err.find(message), std::string::npos) << err;
    EXPECT_NE(err.find(path), std::string::npos) << err;
  }
}

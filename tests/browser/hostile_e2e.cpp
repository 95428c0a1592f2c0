// The glimmora program on hostile worlds: truncated, binary garbage, one
// unterminated 50 MB string, a million nested separators, faces whose
// indices run past the coordinates, textures whose headers claim 65535 x
// 65535 pixels, a world that includes and inlines itself, an anchor whose
// URL is full of shell metacharacters (clicked). Each world is given once
// on the command line of a program of its own, and once more, one after
// another, to one running program through its Open Location dialog. After
// each the program either still has its window, which answers a redraw,
// or (on its command line) it has ended by itself with a message and a
// failure status: never a crash, a sanitizer report or a hang. The running
// program's resident memory after the 50 MB world is back below twice what
// it was before. Every run is traced (strace, when there is one): no
// process of the program ever runs a shell.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "GlimmoraProgram.h"
#include "TestFiles.h"

using glimmora_program::ignoreErrors;
using glimmora_program::programPath;
using glimmora_program::tracedProgram;

namespace {

const char kStrace[] = "/usr/bin/strace";
const char kXdotool[] = "/usr/bin/xdotool";

const std::string kHeader = "#VRML V1.0 ascii\n";

// Runs argv (no shell) with standard output and error into outPath. The
// leak check is off: it cannot run under a trace, and a program ended by
// SIGTERM never makes it.
pid_t spawn(const std::vector<std::string> &args, const std::string &outPath, const std::string &asanExtra = "") {
  pid_t pid = fork();
  if (pid == 0) {
    glimmora_test::childAfterFork();
    const char *asan = getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS", (std::string(asan != nullptr ? asan : "") + ":detect_leaks=0" + asanExtra).c_str(), 1);
    int fd = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
      close(fd);
    }
    std::vector<char *> argv;
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  glimmora_test::watchChild(pid);  // the program and its tracer too
  return pid;
}

// The first viewable window whose name starts with "Glimmora".
Window findProgramWindow(Display *dpy) {
  return glimmora_program::findWindow(dpy, DefaultRootWindow(dpy), "Glimmora", nullptr);
}

// The programs a trace shows started that are shells.
std::vector<std::string> shellsRun(const std::string &trace) {
  std::vector<std::string> shells;
  std::istringstream lines(trace);
  std::string line;
  while (std::getline(lines, line)) {
    size_t at = line.find("execve(\"");
    if (at == std::string::npos) continue;
    size_t end = line.find('"', at + 8);
    std::string path = line.substr(at + 8, end - at - 8);
    std::string base = path.substr(path.rfind('/') + 1);
    if (base == "sh" || base == "bash" || base == "dash" || base == "zsh" || base == "ksh") shells.push_back(line);
  }
  return shells;
}

bool sanitizerReport(const std::string &out) {
  return out.find("Sanitizer") != std::string::npos || out.find("runtime error:") != std::string::npos;
}

struct Outcome {
  bool crashed = false;     // a signal ended it, or a sanitizer reported
  bool hung = false;        // neither a window nor an end in time
  bool windowKept = false;  // the window was there and answered a redraw
  bool endedWithError = false;
  std::string output;
  std::vector<std::string> shells;
};

// Runs the program on world; click (when set) acts on the shown window of
// the program (its process id given).
Outcome runOn(Display *dpy, const glimmora_test::TempDir &tmp, const std::string &world,
              const std::function<void(Window, pid_t)> &click = nullptr) {
  Outcome o;
  const std::string outPath = tmp.file("output.txt");
  const std::string tracePath = tmp.file("trace.txt");
  unlink(tracePath.c_str());
  const bool traced = access(kStrace, X_OK) == 0;
  std::vector<std::string> args;
  if (traced) args = {kStrace, "-f", "-qq", "-e", "trace=execve", "-o", tracePath};
  args.push_back(programPath());
  args.push_back(world);
  pid_t pid = spawn(args, outPath);
  if (pid <= 0) {
    o.crashed = true;
    return o;
  }
  pid_t program = traced ? 0 : pid;
  int status = 0;
  bool ended = false;
  Window win = None;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (std::chrono::steady_clock::now() < deadline) {
    if (program == 0) program = tracedProgram(glimmora_test::readFile(tracePath));
    if (waitpid(pid, &status, WNOHANG) == pid) {
      ended = true;
      break;
    }
    if (program != 0 && (win = findProgramWindow(dpy)) != None) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // poll: the window or the end, under a deadline
  }
  if (!ended && win != None) {
    if (click) click(win, program);
    // A redraw: the whole window exposed again; the program must survive it
    // (it has handled the redraw once it rests, or it has ended).
    XClearArea(dpy, win, 0, 0, 0, 0, True);
    XSync(dpy, False);
    glimmora_program::waitUntilIdle(program, 60 * glimmora_program::kSlower);
    XWindowAttributes attr;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      ended = true;
    } else {
      o.windowKept = XGetWindowAttributes(dpy, win, &attr) != 0;
      kill(program, SIGTERM);
      waitpid(pid, &status, 0);
      o.crashed = !(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    }
  } else if (!ended) {
    o.hung = true;
    if (program != 0) kill(program, SIGKILL);
    waitpid(pid, &status, 0);
  }
  o.output = glimmora_test::readFile(outPath);
  if (ended) {
    o.crashed = WIFSIGNALED(status);
    o.endedWithError = WIFEXITED(status) && WEXITSTATUS(status) != 0 && !o.output.empty();
  }
  if (sanitizerReport(o.output)) o.crashed = true;
  if (traced) o.shells = shellsRun(glimmora_test::readFile(tracePath));
  XSync(dpy, False);
  return o;
}

std::string garbage(size_t n, uint32_t seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char &c : s) c = static_cast<char>(gen() & 0xff);
  return s;
}

// An RGB image file header (big-endian) claiming width x height x depth,
// stored run-length or verbatim, followed by a few bytes only.
std::string rgbHeader(unsigned width, unsigned height, unsigned depth, bool rle) {
  std::string h(512, '\0');
  auto put16 = [&](size_t at, unsigned v) {
    h[at] = static_cast<char>(v >> 8);
    h[at + 1] = static_cast<char>(v & 0xff);
  };
  put16(0, 474);
  h[2] = rle ? 1 : 0;
  h[3] = 1;
  put16(4, 3);
  put16(6, width);
  put16(8, height);
  put16(10, depth);
  h[15] = 0;
  h[19] = static_cast<char>(255);
  return h + std::string(64, '\x11');
}

std::string gifHeader(unsigned width, unsigned height) {
  std::string g = "GIF89a";
  auto le16 = [&](unsigned v) {
    g += static_cast<char>(v & 0xff);
    g += static_cast<char>(v >> 8);
  };
  le16(width);
  le16(height);
  g += std::string("\xf0\x00\x00", 3) + std::string(6, '\x7f') + ",";
  le16(0);
  le16(0);
  le16(width);
  le16(height);
  g += std::string("\x00\x08\x04\x00\x01\x02\x03\x00;", 9);
  return g;
}

struct HostileCase {
  std::string name;
  std::string contents;
};

std::vector<HostileCase> hostileWorlds() {
  std::vector<HostileCase> cases;
  const std::string whole = kHeader + "Separator { Material { diffuseColor 1 0 0 } Cube { width 2 } }\n";
  cases.push_back({"truncated.wrl", whole.substr(0, whole.size() - 12)});
  cases.push_back({"truncated-header.wrl", "#VRML V1."});
  cases.push_back({"garbage.wrl", garbage(64 * 1024, 7)});
  cases.push_back({"garbage-after-header.wrl", kHeader + garbage(64 * 1024, 11)});
  cases.push_back({"binary-garbage.wrl", "#Tessarin V2.0 binary  \n" + garbage(16 * 1024, 13)});
  cases.push_back({"long-string.wrl", kHeader + "Info { string \"" + std::string(50u << 20, 'a')});
  const int depth = 1000000;
  std::string nested = kHeader;
  nested.reserve(nested.size() + size_t(depth) * 13);
  for (int i = 0; i < depth; i++) nested += "Separator {\n";
  nested += "Cube { }\n";
  for (int i = 0; i < depth; i++) nested += "}\n";
  cases.push_back({"nested.wrl", nested});
  cases.push_back(
      {"indices.wrl", kHeader + "Separator { Coordinate3 { point [ 0 0 0, 1 0 0, 0 1 0 ] }\n"
                                "  Normal { vector [ 0 0 1 ] } NormalBinding { value PER_VERTEX_INDEXED }\n"
                                "  TextureCoordinate2 { point [ 0 0 ] }\n"
                                "  IndexedFaceSet { coordIndex [ 0, 1, 2, -1, 0, 2, 99999, -1, 2, -7, 1, -1,"
                                " 2147483647, 0, 1 ] normalIndex [ 5, 0, 9999999 ] textureCoordIndex [ 3, 3, 3 ] }\n"
                                "  IndexedLineSet { coordIndex [ 0, 400000, 1, -1 ] } }\n"});
  cases.push_back({"texture-rgb.wrl", kHeader + "Separator { Texture2 { filename \"huge.rgb\" } Cube { } }\n"});
  cases.push_back({"texture-rle.wrl", kHeader + "Separator { Texture2 { filename \"huge-rle.rgb\" } Cube { } }\n"});
  cases.push_back({"texture-gif.wrl", kHeader + "Separator { Texture2 { filename \"huge.gif\" } Cube { } }\n"});
  cases.push_back({"self-file.wrl", kHeader + "Separator { File { name \"self-file.wrl\" } Cube { } }\n"});
  cases.push_back({"self-inline.wrl", kHeader + "Separator { WWWInline { name \"self-inline.wrl\" } Cube { } }\n"});
  return cases;
}

// The image files the texture worlds name.
bool writeTextureFiles(const glimmora_test::TempDir &tmp) {
  return glimmora_test::writeFile(tmp.file("huge.rgb"), rgbHeader(65535, 65535, 3, false)) &&
         glimmora_test::writeFile(tmp.file("huge-rle.rgb"), rgbHeader(65535, 65535, 4, true)) &&
         glimmora_test::writeFile(tmp.file("huge.gif"), gifHeader(65535, 65535));
}

// ---- one running program, driven from outside --------------------------

// A number from /proc/PID/FILE: the value after key in status, or the sum
// of the user and system times in stat.
long residentKB(pid_t pid) {
  std::istringstream lines(glimmora_test::readFile("/proc/" + std::to_string(pid) + "/status"));
  std::string line;
  while (std::getline(lines, line))
    if (line.compare(0, 6, "VmRSS:") == 0) return atol(line.c_str() + 6);
  return -1;
}

void runXdotool(const std::vector<std::string> &args, const glimmora_test::TempDir &tmp) {
  std::vector<std::string> argv = {kXdotool};
  argv.insert(argv.end(), args.begin(), args.end());
  pid_t pid = spawn(argv, tmp.file("xdotool.txt"));
  int status = 0;
  if (pid > 0) waitpid(pid, &status, 0);
}

// The window's place on the screen and its size.
bool screenBox(Display *dpy, Window w, int &x, int &y, int &width, int &height) {
  XWindowAttributes attr;
  Window child;
  if (!XGetWindowAttributes(dpy, w, &attr) ||
      !XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &x, &y, &child))
    return false;
  width = attr.width;
  height = attr.height;
  return true;
}

// The widest viewable window below w that is a line high: the text field
// of the Open Location dialog.
// How many viewable override-redirect windows (menus) the root holds.
int viewableOverrideWindows(Display *dpy) {
  Window root, parent, *children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &n)) return 0;
  int count = 0;
  for (unsigned int i = 0; i < n; i++) {
    XWindowAttributes a;
    if (XGetWindowAttributes(dpy, children[i], &a) && a.override_redirect && a.map_state == IsViewable) count++;
  }
  if (children != nullptr) XFree(children);
  return count;
}

Window textFieldOf(Display *dpy, Window w) {
  return glimmora_program::bestWindowBelow(dpy, w, [](const XWindowAttributes &a) {
    return a.height >= 18 && a.height <= 48 ? static_cast<long>(a.width) : 0L;
  });
}

// Opens url in the running program as a user does: File, "Open
// Location...", the text replaced, Return. False when the dialog does not
// come or does not go; child is the process started (the program or its
// tracer).
bool openLocation(Display *dpy, Window main, pid_t child, pid_t program, const std::string &url,
                  const glimmora_test::TempDir &tmp) {
  int x, y, w, h;
  if (!screenBox(dpy, main, x, y, w, h)) return false;
  // "File" is the first entry of the menu bar, "Open Location..." the
  // first of its menu (it has the keyboard focus when the menu opens).
  // Return goes once the menu is on the screen and the program rests.
  const int menusBefore = viewableOverrideWindows(dpy);
  runXdotool({"mousemove", std::to_string(x + 25), std::to_string(y + 15), "click", "1"}, tmp);
  const auto menuDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (viewableOverrideWindows(dpy) <= menusBefore) {
    if (std::chrono::steady_clock::now() > menuDeadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // poll: the menu's window, under a deadline
  }
  if (!glimmora_program::waitUntilIdle(program, 60 * glimmora_program::kSlower)) return false;
  runXdotool({"key", "Return"}, tmp);
  Window dialog = glimmora_program::waitForWindow(dpy, "Glimmora: Open Location", nullptr, child, 60);
  if (dialog == None) return false;
  if (!glimmora_program::waitUntilIdle(program, 60 * glimmora_program::kSlower)) return false;
  Window field = textFieldOf(dpy, dialog);
  if (field == None || !screenBox(dpy, field, x, y, w, h)) return false;
  runXdotool({"mousemove", std::to_string(x + w / 2), std::to_string(y + h / 2), "click", "1"}, tmp);
  runXdotool({"key", "Home", "shift+End"}, tmp);
  runXdotool({"type", "--delay", "5", url}, tmp);
  runXdotool({"key", "Return"}, tmp);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (glimmora_program::findWindow(dpy, DefaultRootWindow(dpy), "Glimmora: Open Location", nullptr) != None) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // poll: the dialog, under a deadline
  }
  return true;
}

}  // namespace

TEST(HostileWorlds, LeaveTheProgramStandingOrEndItWithAnError) {
  ASSERT_EQ(access(programPath().c_str(), X_OK), 0) << programPath();
  Display *dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  XSetErrorHandler(ignoreErrors);  // windows may vanish while the tree is walked
  glimmora_test::TempDir tmp;
  ASSERT_TRUE(writeTextureFiles(tmp));

  for (const HostileCase &c : hostileWorlds()) {
    SCOPED_TRACE(c.name);
    const std::string world = tmp.file(c.name);
    ASSERT_TRUE(glimmora_test::writeFile(world, c.contents));
    Outcome o = runOn(dpy, tmp, world);
    EXPECT_FALSE(o.crashed) << o.output.substr(0, 4000);
    EXPECT_FALSE(o.hung) << o.output.substr(0, 4000);
    EXPECT_TRUE(o.windowKept || o.endedWithError) << o.output.substr(0, 4000);
    EXPECT_TRUE(o.shells.empty()) << o.shells.front();
    unlink(world.c_str());
  }
  XCloseDisplay(dpy);
}

// An anchor whose URL would run commands if it ever reached a shell: the
// program is clicked on it (in the middle of the window, where the cube
// is) and must neither run a shell nor let any of the commands happen.
TEST(HostileWorlds, AnchorWithShellMetacharactersRunsNothing) {
  ASSERT_EQ(access(programPath().c_str(), X_OK), 0) << programPath();
  Display *dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  XSetErrorHandler(ignoreErrors);
  glimmora_test::TempDir tmp;
  const std::string mark = tmp.file("ran");
  const std::string url =
      "http://127.0.0.1:1/a.wrl`touch " + mark + "`;touch " + mark + "|touch " + mark + "&&$(touch " + mark + ")'\\\"";
  std::string escaped;
  for (char c : url) {
    if (c == '"' || c == '\\') escaped += '\\';
    escaped += c;
  }
  const std::string world = tmp.file("anchor.wrl");
  ASSERT_TRUE(glimmora_test::writeFile(
      world, kHeader + "Separator { WWWAnchor { name \"" + escaped + "\" Cube { width 6 height 6 } } }\n"));
  Outcome o = runOn(dpy, tmp, world, [&](Window win, pid_t program) {
    if (access(kXdotool, X_OK) != 0) return;
    XWindowAttributes attr;
    if (!XGetWindowAttributes(dpy, win, &attr)) return;
    const std::string winId = std::to_string(win);
    for (const char *button : {"1", "1"}) {
      pid_t pid = spawn({kXdotool, "mousemove", "--window", winId, std::to_string(attr.width / 2),
                         std::to_string(attr.height / 2), "click", button},
                        tmp.file("xdotool.txt"));
      int status = 0;
      waitpid(pid, &status, 0);
      glimmora_program::waitUntilIdle(program, 60 * glimmora_program::kSlower);  // the click handled
    }
  });
  EXPECT_FALSE(o.crashed) << o.output.substr(0, 4000);
  EXPECT_FALSE(o.hung);
  EXPECT_TRUE(o.windowKept) << o.output.substr(0, 4000);
  EXPECT_TRUE(o.shells.empty()) << o.shells.front();
  EXPECT_NE(access(mark.c_str(), F_OK), 0) << "a command of the URL ran";
  XCloseDisplay(dpy);
}

// The same worlds, one after another, opened in one running program
// through its Open Location dialog. The program must keep its window
// through every one and answer a redraw after each; what it shows is the
// new world, an "Error" box, or (for data that is no world, which the
// program hands to the outside WWW browser) the world before. Its
// resident memory after the 50 MB world is back below twice what it was
// before it. AddressSanitizer's quarantine, which holds freed memory back
// on purpose (256 MB by default), is kept small for this program.
TEST(HostileWorlds, OneAfterAnotherThroughOpenLocation) {
  ASSERT_EQ(access(programPath().c_str(), X_OK), 0) << programPath();
  if (access(kXdotool, X_OK) != 0) GTEST_SKIP() << "xdotool is missing (scripts/setup.sh installs it)";
  Display *dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  XSetErrorHandler(ignoreErrors);
  glimmora_test::TempDir tmp;
  ASSERT_TRUE(writeTextureFiles(tmp));
  const std::string start = tmp.file("start.wrl");
  ASSERT_TRUE(glimmora_test::writeFile(start, kHeader + "Separator { Cube { } }\n"));
  const std::string outPath = tmp.file("output.txt");
  const std::string tracePath = tmp.file("trace.txt");
  const bool traced = access(kStrace, X_OK) == 0;
  std::vector<std::string> args;
  if (traced) args = {kStrace, "-f", "-qq", "-e", "trace=execve", "-o", tracePath};
  args.push_back(programPath());
  args.push_back(start);
  const pid_t pid = spawn(args, outPath, ":quarantine_size_mb=8");
  ASSERT_GT(pid, 0);
  pid_t program = traced ? 0 : pid;
  // A failed assertion must not leave the program (owner of the browser's
  // single-instance selection) running into the tests after this one.
  struct Reaper {
    pid_t started;
    const pid_t &program;
    Display *dpy;
    bool done = false;
    ~Reaper() {
      if (done) return;
      if (program > 0) kill(program, SIGKILL);
      kill(started, SIGKILL);
      waitpid(started, nullptr, 0);
      XCloseDisplay(dpy);
    }
  } reaper{pid, program, dpy};
  Window main = None;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (main == None && std::chrono::steady_clock::now() < deadline && glimmora_program::stillRunning(pid)) {
    if (program == 0) program = tracedProgram(glimmora_test::readFile(tracePath));
    if (program != 0) main = findProgramWindow(dpy);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // poll: the window, under a deadline
  }
  ASSERT_NE(main, None) << glimmora_test::readFile(outPath).substr(0, 4000);
  ASSERT_TRUE(glimmora_program::waitUntilIdle(program, 60 * glimmora_program::kSlower));
  const long before = residentKB(program);
  ASSERT_GT(before, 0);

  for (const HostileCase &c : hostileWorlds()) {
    SCOPED_TRACE(c.name);
    const std::string world = tmp.file(c.name);
    ASSERT_TRUE(glimmora_test::writeFile(world, c.contents));
    const int errorsBefore = glimmora_program::countWindows(dpy, DefaultRootWindow(dpy), "Error");
    ASSERT_TRUE(openLocation(dpy, main, pid, program, "file://localhost" + world, tmp));
    EXPECT_TRUE(glimmora_program::waitUntilIdle(program, 120 * glimmora_program::kSlower)) << "no rest after the world";
    if (c.name == "long-string.wrl") {
      const long after = residentKB(program);
      printf("  resident memory: %ld kB before the 50 MB world, %ld kB after it\n", before, after);
      EXPECT_LT(after, 2 * before);
    }
    XClearArea(dpy, main, 0, 0, 0, 0, True);
    XSync(dpy, False);
    ASSERT_TRUE(glimmora_program::waitUntilIdle(program, 60 * glimmora_program::kSlower)) << "no rest after the redraw";
    ASSERT_TRUE(glimmora_program::stillRunning(pid)) << glimmora_test::readFile(outPath).substr(0, 4000);
    XWindowAttributes attr;
    ASSERT_TRUE(XGetWindowAttributes(dpy, main, &attr));
    const std::string title = glimmora_program::windowName(dpy, main);
    const int errors = glimmora_program::countWindows(dpy, DefaultRootWindow(dpy), "Error");
    printf("  %-26s title \"%s\", %d new Error box(es)\n", c.name.c_str(), title.c_str(), errors - errorsBefore);
    unlink(world.c_str());
  }

  reaper.done = true;
  kill(program, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  const std::string output = glimmora_test::readFile(outPath);
  EXPECT_FALSE(sanitizerReport(output)) << output.substr(0, 4000);
  if (traced) {
    const std::vector<std::string> shells = shellsRun(glimmora_test::readFile(tracePath));
    EXPECT_TRUE(shells.empty()) << shells.front();
  }
  XCloseDisplay(dpy);
}

// The glimmora program on hostile worlds: truncated, binary garbage, one
// unterminated 50 MB string, a million nested separators, faces whose
// indices run past the coordinates, textures whose headers claim 65535 x
// 65535 pixels, a world that includes and inlines itself, an anchor whose
// URL is full of shell metacharacters (clicked). After each the program
// either still has its window, which answers a redraw, or it has ended by
// itself with a message and a failure status: never a crash, a sanitizer
// report or a hang. Every run is traced (strace, when there is one): no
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
#include <cstdint>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TestFiles.h"

namespace {

const char kStrace[] = "/usr/bin/strace";
const char kXdotool[] = "/usr/bin/xdotool";

std::string programPath() { return std::string(GLIMMORA_BINARY_DIR) + "/bin/glimmora"; }

const std::string kHeader = "#VRML V1.0 ascii\n";

// Runs argv (no shell) with standard output and error into outPath. The
// leak check is off: it cannot run under a trace, and a program ended by
// SIGTERM never makes it.
pid_t spawn(const std::vector<std::string> &args, const std::string &outPath) {
  pid_t pid = fork();
  if (pid == 0) {
    const char *asan = getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS", (std::string(asan != nullptr ? asan : "") + ":detect_leaks=0").c_str(), 1);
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
  return pid;
}

int ignoreErrors(Display *, XErrorEvent *) { return 0; }

std::string windowName(Display *dpy, Window w) {
  XTextProperty prop;
  std::string name;
  if (XGetWMName(dpy, w, &prop) && prop.value != nullptr) {
    name.assign(reinterpret_cast<char *>(prop.value), prop.nitems);
    XFree(prop.value);
  }
  return name;
}

// The first viewable window below w whose name starts with "Glimmora".
Window findProgramWindow(Display *dpy, Window w) {
  XWindowAttributes attr;
  if (windowName(dpy, w).compare(0, 8, "Glimmora") == 0 && XGetWindowAttributes(dpy, w, &attr) &&
      attr.map_state == IsViewable)
    return w;
  Window rootRet, parent, *children = nullptr;
  unsigned int count = 0;
  Window found = None;
  if (XQueryTree(dpy, w, &rootRet, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count && found == None; i++) found = findProgramWindow(dpy, children[i]);
    if (children) XFree(children);
  }
  return found;
}

// The process id of the traced program: the first process the trace shows
// running a program (strace's own child), or 0 before it has.
pid_t tracedProgram(const std::string &trace) {
  std::istringstream lines(trace);
  std::string line;
  while (std::getline(lines, line))
    if (line.find("execve(") != std::string::npos) return static_cast<pid_t>(atol(line.c_str()));
  return 0;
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

// Runs the program on world; click (when set) acts on the shown window.
Outcome runOn(Display *dpy, const glimmora_test::TempDir &tmp, const std::string &world,
              const std::function<void(Window)> &click = nullptr) {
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
    if (program != 0 && (win = findProgramWindow(dpy, DefaultRootWindow(dpy))) != None) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!ended && win != None) {
    if (click) click(win);
    // A redraw: the whole window exposed again; the program must survive it.
    XClearArea(dpy, win, 0, 0, 0, 0, True);
    XSync(dpy, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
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
  cases.push_back({"indices.wrl", kHeader +
                                      "Separator { Coordinate3 { point [ 0 0 0, 1 0 0, 0 1 0 ] }\n"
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

}  // namespace

TEST(HostileWorlds, LeaveTheProgramStandingOrEndItWithAnError) {
  ASSERT_EQ(access(programPath().c_str(), X_OK), 0) << programPath();
  Display *dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  XSetErrorHandler(ignoreErrors);  // windows may vanish while the tree is walked
  glimmora_test::TempDir tmp;
  ASSERT_TRUE(glimmora_test::writeFile(tmp.file("huge.rgb"), rgbHeader(65535, 65535, 3, false)));
  ASSERT_TRUE(glimmora_test::writeFile(tmp.file("huge-rle.rgb"), rgbHeader(65535, 65535, 4, true)));
  ASSERT_TRUE(glimmora_test::writeFile(tmp.file("huge.gif"), gifHeader(65535, 65535)));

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
  const std::string url = "http://127.0.0.1:1/a.wrl`touch " + mark + "`;touch " + mark + "|touch " + mark +
                          "&&$(touch " + mark + ")'\\\"";
  std::string escaped;
  for (char c : url) {
    if (c == '"' || c == '\\') escaped += '\\';
    escaped += c;
  }
  const std::string world = tmp.file("anchor.wrl");
  ASSERT_TRUE(glimmora_test::writeFile(
      world, kHeader + "Separator { WWWAnchor { name \"" + escaped + "\" Cube { width 6 height 6 } } }\n"));
  Outcome o = runOn(dpy, tmp, world, [&](Window win) {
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
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
  });
  EXPECT_FALSE(o.crashed) << o.output.substr(0, 4000);
  EXPECT_FALSE(o.hung);
  EXPECT_TRUE(o.windowKept) << o.output.substr(0, 4000);
  EXPECT_TRUE(o.shells.empty()) << o.shells.front();
  EXPECT_NE(access(mark.c_str(), F_OK), 0) << "a command of the URL ran";
  XCloseDisplay(dpy);
}

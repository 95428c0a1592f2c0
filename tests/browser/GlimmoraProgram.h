// Running the glimmora program in e2e tests: start it with an argument
// vector, find its windows by name, see whether it still runs.
#ifndef GLIMMORA_TESTS_GLIMMORAPROGRAM_H
#define GLIMMORA_TESTS_GLIMMORAPROGRAM_H

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

inline std::string programPath() { return std::string(GLIMMORA_BINARY_DIR) + "/bin/glimmora"; }

// How to start the program: its arguments (an argument vector, no shell),
// where its output and errors go, and optionally HOME and the directory.
struct Launch {
  std::vector<std::string> args;
  std::string outPath = "/dev/null";
  std::string errPath = "/dev/null";
  std::string home;          // empty: unchanged
  std::string workDir;       // empty: unchanged
  bool noDisplay = false;    // start without DISPLAY
};

inline pid_t startProgram(const Launch &l) {
  pid_t pid = fork();
  if (pid == 0) {
    int out = open(l.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(l.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out >= 0) dup2(out, 1);
    if (err >= 0) dup2(err, 2);
    if (!l.home.empty()) setenv("HOME", l.home.c_str(), 1);
    if (l.noDisplay) unsetenv("DISPLAY");
    if (!l.workDir.empty() && chdir(l.workDir.c_str()) != 0) _exit(126);
    std::string path = programPath();
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(path.c_str()));
    for (const std::string &a : l.args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

// Starts the program with args; its standard error goes to errPath.
inline pid_t startProgram(const std::vector<std::string> &args, const std::string &errPath) {
  Launch l;
  l.args = args;
  l.errPath = errPath;
  return startProgram(l);
}

inline int ignoreErrors(Display *, XErrorEvent *) { return 0; }

inline std::string windowName(Display *dpy, Window w) {
  XTextProperty prop;
  std::string name;
  if (XGetWMName(dpy, w, &prop) && prop.value != nullptr) {
    name.assign(reinterpret_cast<char *>(prop.value), prop.nitems);
    XFree(prop.value);
  }
  return name;
}

// The first viewable window below w whose name starts with prefix.
inline Window findWindow(Display *dpy, Window w, const std::string &prefix, std::string *name) {
  std::string n = windowName(dpy, w);
  XWindowAttributes attr;
  if (n.compare(0, prefix.size(), prefix) == 0 && XGetWindowAttributes(dpy, w, &attr) &&
      attr.map_state == IsViewable) {
    *name = n;
    return w;
  }
  Window rootRet, parent, *children = nullptr;
  unsigned int count = 0;
  Window found = None;
  if (XQueryTree(dpy, w, &rootRet, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count && found == None; i++) found = findWindow(dpy, children[i], prefix, name);
    if (children) XFree(children);
  }
  return found;
}

inline bool stillRunning(pid_t pid) {
  int status;
  return waitpid(pid, &status, WNOHANG) == 0;
}

#endif

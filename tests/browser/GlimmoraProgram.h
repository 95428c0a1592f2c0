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

// Starts the program with args (argument vector, no shell); its standard
// error goes to errPath.
inline pid_t startProgram(const std::vector<std::string> &args, const std::string &errPath) {
  pid_t pid = fork();
  if (pid == 0) {
    int fd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
      dup2(fd, 2);
      close(fd);
    }
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(programPath().c_str()));
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execv(programPath().c_str(), argv.data());
    _exit(127);
  }
  return pid;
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

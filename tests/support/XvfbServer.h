// A private X server for tests that need one.
//
// XvfbServer starts Xvfb on a display number the server picks itself
// (-displayfd), local connections only, without the server's own GLX (our GLX
// is client side), with a 24-bit screen 0 and an 8-bit screen 1.  The server
// is stopped by its process id when the object is destroyed.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace glimmora_test {

class XvfbServer {
 public:
  XvfbServer() = default;
  ~XvfbServer();
  XvfbServer(const XvfbServer &) = delete;
  XvfbServer &operator=(const XvfbServer &) = delete;

  // Replaces the screen arguments ("-screen", "0", "1280x1024x24", ...)
  // before start(), e.g. to add "-fbdir", DIR.
  void setScreenArguments(std::vector<std::string> args) { screens_ = std::move(args); }

  // Starts the server; returns false (with a reason in error()) on failure.
  bool start();
  void stop();

  bool running() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // ":N", ready for XOpenDisplay or the DISPLAY variable.
  const std::string &display() const { return display_; }
  const std::string &error() const { return error_; }

 private:
  pid_t pid_ = -1;
  std::vector<std::string> screens_ = {"-screen", "0", "1280x1024x24", "-screen", "1", "640x480x8"};
  std::string display_;
  std::string error_;
};

// The server started by the x11/e2e test main, or nullptr in unit tests.
XvfbServer *sharedXvfb();

}  // namespace glimmora_test

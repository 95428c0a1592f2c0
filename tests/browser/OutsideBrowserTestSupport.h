// The recorder of platform/webbrowser as the outside WWW browsers of a
// test: a private PATH holding it under the names "netscape" and "xmosaic",
// its log, and the recorders started as browsers killed afterwards.
#ifndef GLIMMORA_TESTS_OUTSIDEBROWSERTESTSUPPORT_H
#define GLIMMORA_TESTS_OUTSIDEBROWSERTESTSUPPORT_H

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "TestFiles.h"

namespace outside_test {

using glimmora_test::readFile;
using glimmora_test::TempDir;

// Waits up to 30 s until the file holds text.
inline bool waitForText(const std::string &path, const std::string &text) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    if (readFile(path).find(text) != std::string::npos) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    usleep(10000);  // poll: the condition is looked at again, under a deadline
  }
}

// Waits up to 30 s until process pid is gone (or only a zombie).
inline bool waitUntilGone(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    if (stat.empty() ||
        (close != std::string::npos && close + 2 < stat.size() && (stat[close + 2] == 'Z' || stat[close + 2] == 'X')))
      return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    usleep(10000);  // poll: the condition is looked at again, under a deadline
  }
}

// The pids that the recorder logged ("... pid N").
inline std::vector<pid_t> loggedPids(const std::string &log) {
  std::vector<pid_t> pids;
  std::string text = readFile(log);
  for (size_t at = text.find(" pid "); at != std::string::npos; at = text.find(" pid ", at + 1))
    pids.push_back(static_cast<pid_t>(atol(text.c_str() + at + 5)));
  return pids;
}

class Outside : public ::testing::Test {
 protected:
  void SetUp() override {
    oldPath = getenv("PATH") != nullptr ? getenv("PATH") : "";
    bin = dir.file("bin");
    mkdir(bin.c_str(), 0755);
    log = dir.file("log");
    setenv("RECORDER_LOG", log.c_str(), 1);
    setenv("RECORDER_REMOTE_STATUS", "0", 1);
    unsetenv("WEBBROWSER");
    setenv("PATH", (bin + ":/usr/bin:/bin").c_str(), 1);
  }
  void TearDown() override {
    for (pid_t pid : loggedPids(log))
      if (pid > 0) kill(pid, SIGKILL);  // recorders started as browsers
    setenv("PATH", oldPath.c_str(), 1);
    unsetenv("WEBBROWSER");
    unsetenv("RECORDER_LOG");
    unsetenv("RECORDER_REMOTE_STATUS");
  }
  // Puts the recorder on the private PATH under name.
  void install(const char *name) {
    std::string recorder = glimmora_test::sourceDir() + "/platform/webbrowser/recorder.sh";
    ASSERT_EQ(symlink(recorder.c_str(), (bin + "/" + name).c_str()), 0);
  }
  TempDir dir;
  std::string oldPath, bin, log;
};

}  // namespace outside_test

#endif

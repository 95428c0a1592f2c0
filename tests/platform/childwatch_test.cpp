// A test program killed with SIGKILL in the middle of its run leaves none of
// the servers it started behind: its private Xvfb, HTTP server, tinyproxy
// and danted (with every process of their groups) end, and so does the
// watchdog that ended them.
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TestFiles.h"

namespace {

// "pid (name) state ppid pgrp ...": state and process group of pid, or
// false when there is no such process (a zombie counts as gone).
bool liveProcess(pid_t pid, pid_t *group = nullptr) {
  const std::string stat = glimmora_test::readFile("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream rest(stat.substr(close + 1));
  std::string state;
  long ppid = 0, pgrp = 0;
  rest >> state >> ppid >> pgrp;
  if (group != nullptr) *group = static_cast<pid_t>(pgrp);
  return state != "Z" && state != "X";
}

// The live processes whose process group is one of groups.
std::vector<pid_t> membersOf(const std::vector<pid_t> &groups) {
  std::vector<pid_t> found;
  DIR *d = opendir("/proc");
  if (d == nullptr) return found;
  while (struct dirent *e = readdir(d)) {
    char *end = nullptr;
    const long pid = strtol(e->d_name, &end, 10);
    pid_t group = 0;
    if (end == e->d_name || *end != '\0' || !liveProcess(static_cast<pid_t>(pid), &group)) continue;
    for (pid_t g : groups)
      if (group == g) found.push_back(static_cast<pid_t>(pid));
  }
  closedir(d);
  return found;
}

}  // namespace

TEST(ChildWatch, ServersOfATestProgramKilledMidRunAreStopped) {
  glimmora_test::TempDir tmp;
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const std::string program = std::string(GLIMMORA_BINARY_DIR) + "/tests/bin/childwatch_program";
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    execl(program.c_str(), program.c_str(), tmp.path().c_str(), static_cast<char *>(nullptr));
    _exit(127);
  }
  close(out[1]);
  // "NAME PID" lines up to "ready", within a minute.
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (text.find("ready\n") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    struct pollfd p = {out[0], POLLIN, 0};
    if (poll(&p, 1, 1000) != 1) continue;
    char buf[256];
    const ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  close(out[0]);
  std::map<std::string, pid_t> started;
  std::istringstream lines(text);
  for (std::string name; lines >> name && name != "ready";) {
    long id = 0;
    lines >> id;
    started[name] = static_cast<pid_t>(id);
  }
  const bool ready = text.find("ready\n") != std::string::npos;
  kill(pid, SIGKILL);  // mid-run: nothing of its own is cleaned up
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(ready) << text;
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  for (const char *name : {"xvfb", "http", "watchdog"}) EXPECT_GT(started[name], 0) << name;
  // tinyproxy and danted come with scripts/setup.sh; their lines are missing
  // only where they could not start.
  EXPECT_TRUE(started.count("tinyproxy")) << text;
  EXPECT_TRUE(started.count("danted")) << text;

  std::vector<pid_t> servers;
  for (const auto &s : started)
    if (s.second > 0 && s.first != "watchdog") servers.push_back(s.second);
  std::vector<pid_t> left;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    left = membersOf(servers);
    for (pid_t p : servers)
      if (liveProcess(p) && std::find(left.begin(), left.end(), p) == left.end()) left.push_back(p);
    if (liveProcess(started["watchdog"])) left.push_back(started["watchdog"]);
    if (left.empty() || std::chrono::steady_clock::now() > end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // poll: the processes, under a deadline
  }
  for (pid_t p : left) {
    ADD_FAILURE() << "process " << p
                  << " is left: " << glimmora_test::readFile("/proc/" + std::to_string(p) + "/cmdline");
    kill(p, SIGKILL);
  }
}

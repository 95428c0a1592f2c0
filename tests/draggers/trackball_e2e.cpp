// End to end: a trackball in an Xt render area on the private X server,
// dragged with xdotool as a user would.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../xt/XtTestSupport.h"

namespace {

// The next line the program writes, or "" after timeoutMs without one.
std::string readLine(int fd, int timeoutMs) {
  std::string line;
  char c;
  for (;;) {
    pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return "";
    if (read(fd, &c, 1) != 1) return "";
    if (c == '\n') return line;
    line += c;
  }
}

// The next line that begins with prefix (the libraries may write lines of
// their own), or "".
std::string readLineStarting(int fd, const std::string &prefix) {
  for (;;) {
    std::string line = readLine(fd, 20000);
    if (line.empty() || line.compare(0, prefix.size(), prefix) == 0) return line;
  }
}

int xdotool(const std::vector<std::string> &args) {
  std::vector<std::string> all = {"xdotool"};
  all.insert(all.end(), args.begin(), args.end());
  return xttest::runProgram(all);
}

TEST(TrackballEndToEnd, ADragToTheRightTurnsTheBallAboutTheYAxis) {
  pid_t pid;
  int fd = -1;
  ASSERT_TRUE(
      xttest::spawnWithOutput({std::string(GLIMMORA_BINARY_DIR) + "/tests/bin/draggers_trackball_program"}, pid, fd));
  int x = 0, y = 0;
  const std::string where = readLineStarting(fd, "window ");
  const bool placed = sscanf(where.c_str(), "window %d %d", &x, &y) == 2;
  std::string rotation;
  if (placed) {
    // The 400 x 400 area shows 4 units; pixel (199, 199) is the middle
    // one (the ball's centre lies on the corner between four pixels).
    auto to = [&](int dx) {
      return std::vector<std::string>{"mousemove", std::to_string(x + 199 + dx), std::to_string(y + 199)};
    };
    EXPECT_EQ(xdotool(to(0)), 0);
    EXPECT_EQ(xdotool({"mousedown", "1"}), 0);
    for (int dx = 10; dx <= 60; dx += 10) EXPECT_EQ(xdotool(to(dx)), 0);
    EXPECT_EQ(xdotool({"mouseup", "1"}), 0);
    rotation = readLineStarting(fd, "rotation ");
  }
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  close(fd);
  ASSERT_TRUE(placed) << where;

  float ax = 0, ay = 0, az = 0, angle = 0;
  ASSERT_EQ(sscanf(rotation.c_str(), "rotation %f %f %f %f", &ax, &ay, &az, &angle), 4) << rotation;
  if (angle < 0) {
    ax = -ax;
    ay = -ay;
    az = -az;
    angle = -angle;
  }
  EXPECT_GT(angle, 0.1f) << rotation;
  EXPECT_NEAR(ax, 0.0f, 0.01f) << rotation;
  EXPECT_NEAR(ay, 1.0f, 0.01f) << rotation;
  EXPECT_NEAR(az, 0.0f, 0.01f) << rotation;
}

}  // namespace

// main() of the x11 and e2e test programs: starts one private Xvfb, points
// DISPLAY at it, runs the tests and stops the server.
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "XvfbServer.h"

namespace glimmora_test {
void setSharedXvfb(XvfbServer *s);
}

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  glimmora_test::XvfbServer server;
  if (!server.start()) {
    fprintf(stderr, "cannot start Xvfb: %s\n", server.error().c_str());
    return 1;
  }
  setenv("DISPLAY", server.display().c_str(), 1);
  glimmora_test::setSharedXvfb(&server);
  int rc = RUN_ALL_TESTS();
  glimmora_test::setSharedXvfb(nullptr);
  server.stop();
  return rc;
}

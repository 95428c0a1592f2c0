// main() of the ZX board tests: starts a private Xvfb with a 24-bit screen 0
// and an 8-bit screen 1, points DISPLAY at it, runs the tests and stops the
// server by its process id.  The board model is named per test program run
// (GLIMMORA_ZX_BOARD in the environment of the programs the tests start).
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "XvfbServer.h"

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    glimmora_test::XvfbServer server;
    server.setScreenArguments({"-screen", "0", "1024x768x24", "-screen", "1", "640x480x8"});
    if (!server.start()) {
        std::fprintf(stderr, "cannot start Xvfb: %s\n", server.error().c_str());
        return 1;
    }
    setenv("DISPLAY", server.display().c_str(), 1);
    const int rc = RUN_ALL_TESTS();
    server.stop();
    return rc;
}

// main() of the GX frame-buffer tests: starts a private Xvfb whose only
// screen (1152x900, 8 bits) keeps its pixels in a file of a fresh private
// directory (-fbdir), names that file as the stand-in GX device
// (KRV_GX_DEVICE), points DISPLAY at the server, runs the tests, stops the
// server by its process id and removes the directory.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "GxServer.h"
#include "XvfbServer.h"

namespace {
std::string screenFileName;
pid_t serverProcess = -1;
} // namespace

const std::string &gxtest::screenFile()
{
    return screenFileName;
}

pid_t gxtest::serverPid()
{
    return serverProcess;
}

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    char dir[] = "/tmp/glimmora-gx-XXXXXX";
    if (!mkdtemp(dir)) {
        std::perror("mkdtemp");
        return 1;
    }
    glimmora_test::XvfbServer server;
    server.setScreenArguments({"-screen", "0", "1152x900x8", "-fbdir", dir});
    if (!server.start()) {
        std::fprintf(stderr, "cannot start Xvfb: %s\n", server.error().c_str());
        rmdir(dir);
        return 1;
    }
    const std::string file = std::string(dir) + "/Xvfb_screen0";
    screenFileName = file;
    serverProcess = server.pid();
    setenv("DISPLAY", server.display().c_str(), 1);
    setenv("KRV_GX_DEVICE", file.c_str(), 1);
    const int rc = RUN_ALL_TESTS();
    server.stop();
    unlink(file.c_str());
    rmdir(dir);
    return rc;
}

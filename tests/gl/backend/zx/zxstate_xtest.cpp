// Fragment and lighting state on the board against the XImage back end:
// the logic operation in every store path of the board, and a window drawn
// by both a main-plane and an overlay context.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ZxRun.h"

namespace {

struct Runs {
    zxtest::Result ximage, board;
};

// The program's report on the XImage back end and on the board of
// `screen`.
Runs runBoth(const std::vector<std::string> &args, int screen)
{
    std::vector<std::string> argv = {ZX_STATE_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    Runs r;
    r.ximage = zxtest::run(argv, {"KRV_OGL_HINT=LEO"});
    r.board = zxtest::run(argv, {"GLIMMORA_ZX_BOARD=" + std::to_string(screen), "KRV_OGL_HINT=LEO"});
    return r;
}

} // namespace

TEST(ZXState, LogicOperationsOfPointsLinesTrianglesAndRectanglesMatchTheXImageBackEnd)
{
    // Colour index and RGB (where GL 1.0 has no logic operation: copy),
    // without and with the depth test (the board's depth point, line and
    // triangle paths and the software fragment tests).
    const struct {
        const char *mode;
        int screen;
        const char *depth;
    } cases[] = {{"ci", 1, ""}, {"ci", 1, "depth"}, {"rgb", 0, ""}, {"rgb", 0, "depth"}};
    for (const auto &c : cases) {
        const Runs r = runBoth({"logic", c.mode, c.depth}, c.screen);
        ASSERT_TRUE(r.ximage.exited(0)) << c.mode << c.depth << r.ximage.err;
        ASSERT_TRUE(r.board.exited(0)) << c.mode << c.depth << r.board.err;
        // Every pixel alike (the background index 9 or its colour counts as
        // drawn too: nothing is left out of the comparison).
        EXPECT_EQ(zxtest::compareImages(r.board.out, r.ximage.out, "", 0), "") << c.mode << c.depth;
        const bool ci = std::string(c.mode) == "ci";
        if (ci) {
            // XOR of index 5 over 9 gives 12; INVERT of 9 gives 0xF6.
            EXPECT_NE(r.ximage.out.find("00000c"), std::string::npos);
            EXPECT_NE(r.ximage.out.find("0000f6"), std::string::npos);
        }
        // The scissored clear under XOR: the last ten columns hold the
        // clear colour.
        const std::string cleared = ci ? "000021\n" : "8040ff\n";
        EXPECT_EQ(zxtest::count(r.board.out, cleared), 200) << c.mode << c.depth;
    }
}

TEST(ZXState, OverlayAndMainPlaneContextsOnOneWindowKeepTheirOwnPlanesWhicheverComesFirst)
{
    // Lines: what the context reads at the main rectangle (6, 6), beside
    // it (30, 5) and at the overlay point (20, 15), then what the window
    // shows there.  Overlay clears are transparent, the point of 9 opaque,
    // the point of 0 transparent; the main planes keep 7 and 3 and take
    // the rectangle of 11 drawn after the overlay context.
    const struct {
        const char *first;
        std::vector<std::string> lines;
    } cases[] = {
        {"main",
         {"main read 7 3 3 shown 7 3 3", "overlay 1", "overlay clear 0 read 0 0 0 shown 7 3 3",
          "overlay clear 5 read 5 5 5 shown 7 3 3", "overlay points read 5 0 9 shown 7 3 9",
          "main again read 7 3 3 shown 7 3 9", "main drawn read 7 11 3 shown 7 11 9",
          "overlay again read 5 0 9 shown 7 11 9"}},
        {"overlay",
         {"overlay 1", "overlay clear 0 read 0 0 0 shown 0 0 0", "overlay clear 5 read 5 5 5 shown 0 0 0",
          "overlay points read 5 0 9 shown 0 0 9", "main again read 7 3 3 shown 7 3 9",
          "main drawn read 7 11 3 shown 7 11 9", "overlay again read 5 0 9 shown 7 11 9"}},
    };
    for (const auto &c : cases) {
        const std::string file = zxtest::tempFile();
        const zxtest::Result r =
            zxtest::run({ZX_STATE_PROGRAM, "overlay", c.first}, {"GLIMMORA_ZX_BOARD=1", "GLIMMORA_ZX_TRACE=" + file});
        const std::vector<std::string> trace = zxtest::lines(file);
        unlink(file.c_str());
        ASSERT_TRUE(r.exited(0)) << c.first << r.out << r.err;
        std::string expected;
        for (const std::string &l : c.lines) {
            expected += l + "\n";
        }
        EXPECT_EQ(r.out, expected) << c.first;
        // The overlay planes are selected (plane group 8), and nothing is
        // drawn through the vertex cache while they are.
        std::string group = "0";
        int overlayTimes = 0;
        for (const std::string &l : trace) {
            if (l.rfind("LC 414 ", 0) == 0) {
                group = l.substr(7);
                overlayTimes += group == "8";
            }
            EXPECT_FALSE(group == "8" && l.rfind("DMA ", 0) == 0) << c.first << ": " << l;
        }
        EXPECT_GE(overlayTimes, 2) << c.first;
        // One window ID for the window; the overlay's entry goes under its
        // own ID once the window has main planes.
        const std::vector<std::string> puts = zxtest::starting(trace, "IOCTL FBIO_WID_PUT 3 ");
        EXPECT_EQ(std::count(puts.begin(), puts.end(), "IOCTL FBIO_WID_PUT 3 1 1 200"), 1) << c.first;
    }
}

TEST(ZXState, SpotLitPointsAndTrianglesMatchTheXImageBackEnd)
{
    const std::string file = zxtest::tempFile();
    const zxtest::Result ximage = zxtest::run({ZX_STATE_PROGRAM, "spot"}, {"KRV_OGL_HINT=LEO"});
    const zxtest::Result board = zxtest::run({ZX_STATE_PROGRAM, "spot"},
                                             {"GLIMMORA_ZX_BOARD=0", "KRV_OGL_HINT=LEO", "GLIMMORA_ZX_TRACE=" + file});
    const std::vector<std::string> trace = zxtest::lines(file);
    unlink(file.c_str());
    ASSERT_TRUE(ximage.exited(0)) << ximage.err;
    ASSERT_TRUE(board.exited(0)) << board.err;
    // Lit: on the axis white, at 25 degrees with exponent 1 cos 25 (e7);
    // the triangles shade from the axis outwards.
    EXPECT_GE(zxtest::count(ximage.out, "ffffff"), 9);
    EXPECT_GE(zxtest::count(ximage.out, "e7e7e7"), 2);
    EXPECT_GT(180 * 180 - zxtest::count(ximage.out, "000000"), 500);
    EXPECT_EQ(zxtest::compareImages(board.out, ximage.out, "", 2), "");
    // Exponent 0 is the board's own: those cells' points and triangles are
    // lit by its geometry stage (a transfer each); exponents 1 and 10 it
    // has no value for, so those are lit on the host and sent as packets.
    EXPECT_EQ(zxtest::starting(trace, "DMA ").size(), 6u);
    EXPECT_FALSE(zxtest::starting(trace, "PKT 40 12007").empty());
}

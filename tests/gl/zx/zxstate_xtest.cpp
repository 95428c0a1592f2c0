// Fragment and lighting state on the board against the XImage back end:
// the logic operation in every store path of the board.
#include <gtest/gtest.h>

#include <string>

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
    const struct {
        const char *mode;
        int screen;
    } cases[] = {{"ci", 1}, {"rgb", 0}};
    for (const auto &c : cases) {
        const Runs r = runBoth({"logic", c.mode}, c.screen);
        ASSERT_TRUE(r.ximage.exited(0)) << c.mode << r.ximage.err;
        ASSERT_TRUE(r.board.exited(0)) << c.mode << r.board.err;
        // Every pixel alike (the background index 9 or its colour counts as
        // drawn too: nothing is left out of the comparison).
        EXPECT_EQ(zxtest::compareImages(r.board.out, r.ximage.out, "", 0), "") << c.mode;
        const bool ci = std::string(c.mode) == "ci";
        if (ci) {
            // XOR of index 5 over 9 gives 12; INVERT of 9 gives 0xF6.
            EXPECT_NE(r.ximage.out.find("00000c"), std::string::npos);
            EXPECT_NE(r.ximage.out.find("0000f6"), std::string::npos);
        }
        // The scissored clear under XOR: the last ten columns hold the
        // clear colour.
        const std::string cleared = ci ? "000021\n" : "8040ff\n";
        EXPECT_EQ(zxtest::count(r.board.out, cleared), 200) << c.mode;
    }
}

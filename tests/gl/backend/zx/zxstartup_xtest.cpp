// ZX board start-up as a program sees it: the start-up report, the board's
// mappings and reset packets in the trace, hint words, the release, failed
// requests and a board that never gets idle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ZxRun.h"

using zxtest::count;
using zxtest::run;

namespace {

const std::string glxinfo = KRV_GLXINFO_PATH;

struct Traced {
    zxtest::Result result;
    std::vector<std::string> trace;
};

Traced runTraced(std::vector<std::string> env)
{
    const std::string file = zxtest::tempFile();
    env.push_back("GLIMMORA_ZX_TRACE=" + file);
    Traced t;
    t.result = run({glxinfo}, env);
    t.trace = zxtest::lines(file);
    unlink(file.c_str());
    return t;
}

} // namespace

TEST(ZXStartup, MapsTheBoardAndResetsItWithRegisterPacketsInOrder)
{
    Traced t = runTraced({"GLIMMORA_ZX_BOARD=0", "KRV_OGL_DEBUG=FBIO", "KRV_OGL_HINT=LEO"});
    ASSERT_TRUE(t.result.exited(0)) << t.result.err;
    EXPECT_NE(t.result.out.find("KRV OpenGL Debug FBIO: initializing LEO board...done.\n"), std::string::npos)
        << t.result.out;
    EXPECT_NE(t.result.out.find("found 1024(2048)x768x4 byte LEO framestore."), std::string::npos) << t.result.out;
    EXPECT_NE(t.result.out.find("initLeo:  successfully mmaped Leo blt mutex"), std::string::npos);
    // Screen 1 has no board: drawn through X.
    EXPECT_EQ(count(t.result.out, "initializing LEO board"), 1);
    const std::vector<std::string> maps = zxtest::starting(t.trace, "MAP ");
    ASSERT_EQ(maps.size(), 2u);
    EXPECT_EQ(maps[0], "MAP 803000 803000");
    EXPECT_EQ(maps[1], "MAP 101F000 1000");
    // The reset's register packets: kind 320, length 0x3000, words 3, 0xCFF,
    // value, register; each followed by the register it set.
    const std::vector<std::string> expected = {
        "PKT 140 3000 3 CFF 0 82", "PKT 140 3000 3 CFF 3F0 83",      "PKT 140 3000 3 CFF 0 93",
        "PKT 140 3000 3 CFF 0 84", "PKT 140 3000 3 CFF FFFFFFFF 85", "PKT 140 3000 3 CFF FFFFFFFF A1",
        "PKT 140 3000 3 CFF 0 94", "PKT 140 3000 3 CFF 0 A2",
    };
    EXPECT_EQ(zxtest::starting(t.trace, "PKT 140 "), expected);
    const auto regs = zxtest::starting(t.trace, "REG ");
    ASSERT_EQ(regs.size(), 8u);
    EXPECT_EQ(regs[1], "REG 83 3F0");
    // The packets come after both mappings, and the LC words cleared at reset
    // before them; every packet is preceded by its length and kind having
    // been set once.
    const auto firstPkt =
        std::find_if(t.trace.begin(), t.trace.end(), [](const std::string &l) { return l.rfind("PKT ", 0) == 0; });
    const auto secondMap = std::find(t.trace.begin(), t.trace.end(), "MAP 101F000 1000");
    EXPECT_LT(secondMap - t.trace.begin(), firstPkt - t.trace.begin());
    const auto firstReg =
        std::find_if(t.trace.begin(), t.trace.end(), [](const std::string &l) { return l.rfind("PKT 140 ", 0) == 0; });
    EXPECT_EQ(std::count(t.trace.begin(), firstReg, "LC 424 140"), 1);
    EXPECT_EQ(
        std::count_if(firstReg, t.trace.end(),
                      [](const std::string &l) { return l.rfind("LC 420 ", 0) == 0 || l.rfind("LC 424 ", 0) == 0; }),
        0);
    EXPECT_EQ(std::count(t.trace.begin(), t.trace.end(), "LC 810 0"), 1);
}

TEST(ZXStartup, ResetLoadsTheTriangleMapThenTheFloatStateInOrder)
{
    Traced t = runTraced({"GLIMMORA_ZX_BOARD=0", "KRV_OGL_HINT=LEO"});
    ASSERT_TRUE(t.result.exited(0)) << t.result.err;
    // The map words and the vertex size come after the reset's cleared
    // words, before any packet.
    const std::vector<std::string> map = {"LC 440 A3A2A160", "LC 444 A7A6A5A4", "LC 448 ABAAA9A8", "LC 44C AC",
                                          "LC 450 D"};
    auto at = std::search(t.trace.begin(), t.trace.end(), map.begin(), map.end());
    ASSERT_NE(at, t.trace.end());
    const auto firstPkt =
        std::find_if(t.trace.begin(), t.trace.end(), [](const std::string &l) { return l.rfind("PKT ", 0) == 0; });
    EXPECT_LT(at - t.trace.begin(), firstPkt - t.trace.begin());
    // Then the float start-up: kind 12 packets by their codes (word 0),
    // then the pipe flushed, then the register writes.
    std::vector<unsigned> codes;
    size_t flushAt = 0, lastFloat = 0, firstReg = t.trace.size();
    for (size_t i = 0; i < t.trace.size(); i++) {
        const std::string &l = t.trace[i];
        unsigned kind, len, code;
        if (std::sscanf(l.c_str(), "PKT %x %x %x", &kind, &len, &code) == 3 && kind == 12) {
            codes.push_back(code);
            lastFloat = i;
        } else if (l == "IOCTL FB_FLUSHPIPE" && !flushAt) {
            flushAt = i;
        } else if (l.rfind("PKT 140 ", 0) == 0 && firstReg == t.trace.size()) {
            firstReg = i;
        }
    }
    const std::vector<unsigned> expected = {0,  40, 36, 77, 76, 44, 68, 59, 41, 42, 45, 46, 56, 49, 52, 43, 65,
                                            64, 63, 65, 64, 63, 47, 57, 50, 53, 66, 65, 64, 63, 65, 64, 63};
    EXPECT_EQ(codes, expected);
    EXPECT_GT(flushAt, lastFloat);
    EXPECT_LT(flushAt, firstReg);
    // The identity matrices and a block packet's offset word written last.
    EXPECT_EQ(zxtest::starting(t.trace, "PKT C 10000 24 ")[0],
              "PKT C 10000 24 3F800000 0 0 0 0 3F800000 0 0 0 0 3F800000 0 0 0 0 3F800000");
    EXPECT_EQ(zxtest::starting(t.trace, "PKT C 4000 31 ")[0], "PKT C 4000 31 0 0 0 0 0");
    EXPECT_EQ(zxtest::starting(t.trace, "PKT C 2000 41 2 0").size(), 1u);
    // Both cache buffers are registered for the board's DMA.
    EXPECT_EQ(zxtest::starting(t.trace, "IOCTL DMA_MAP 2000 ").size(), 2u);
}

TEST(ZXStartup, HintWordsAndReleaseDecideLockingAndFastClear)
{
    const std::string fastOff = "initLeo:  -- fast clear is disabled";
    const std::string lockOff = "initLeo:  ***** WARNING -- BLT mutex locking is disabled";
    const std::string mapped = "initLeo:  successfully mmaped Leo blt mutex";
    struct Case {
        std::vector<std::string> env;
        bool fastClearOff, lockingOff;
    } cases[] = {
        {{"KRV_OGL_HINT=LEO_DISABLE_BLT_LOCK:LEO_DISABLE_FAST_CLEAR"}, true, true},
        {{"GLIMMORA_ZX_RELEASE=5.3"}, false, true},
        {{"KRV_OGL_HINT=LEO", "GLIMMORA_ZX_RELEASE=5.4"}, false, false},
        {{"KRV_OGL_HINT=LEO", "GLIMMORA_ZX_RELEASE=5.10"}, false, true}, // 5.1: older than 5.4
        {{"KRV_OGL_HINT=LEO", "GLIMMORA_ZX_RELEASE=6.1.0-13-amd64"}, false, false},
        {{"KRV_OGL_HINT=LEO"}, false, false}, // this machine's release
        {{"KRV_OGL_HINT=LEO_DISABLE_FAST_CLEAR"}, true, false},
    };
    for (const Case &c : cases) {
        std::vector<std::string> env = c.env;
        env.push_back("GLIMMORA_ZX_BOARD=0");
        env.push_back("KRV_OGL_DEBUG=FBIO");
        Traced t = runTraced(env);
        const std::string what = c.env[0] + (c.env.size() > 1 ? " " + c.env[1] : "");
        ASSERT_TRUE(t.result.exited(0)) << what << t.result.err;
        const std::string &out = t.result.out;
        EXPECT_EQ(out.find(fastOff) != std::string::npos, c.fastClearOff) << what;
        EXPECT_EQ(out.find(lockOff) != std::string::npos, c.lockingOff) << what;
        EXPECT_EQ(out.find(mapped) != std::string::npos, !c.lockingOff) << what;
        // No mutex page is asked for when locking is off.
        EXPECT_EQ(std::count(t.trace.begin(), t.trace.end(), "MAP 101F000 1000"), c.lockingOff ? 0 : 1) << what;
        EXPECT_NE(out.find("initializing LEO board...done."), std::string::npos) << what;
    }
}

TEST(ZXStartup, FailedRequestsAreReportedAndStartUpGoesOnWhereItCan)
{
    // fb_sys_info: one line, the board still resets.
    {
        Traced t = runTraced({"GLIMMORA_ZX_BOARD=0", "KRV_OGL_DEBUG=FBIO", "GLIMMORA_ZX_FAIL=SYSINFO"});
        ASSERT_TRUE(t.result.exited(0)) << t.result.err;
        EXPECT_EQ(count(t.result.err, "Error getting leo fb_sys_info\n"), 1) << t.result.err;
        EXPECT_EQ(t.result.out.find("fb_sys_info"), std::string::npos);
        EXPECT_NE(t.result.out.find("initializing LEO board...done."), std::string::npos);
        EXPECT_EQ(zxtest::starting(t.trace, "REG ").size(), 8u);
    }
    // Without it the report lists the board's versions.
    {
        Traced t = runTraced({"GLIMMORA_ZX_BOARD=0", "KRV_OGL_DEBUG=FBIO"});
        EXPECT_NE(t.result.out.find("KRV OpenGL Debug FBIO: fb_sys_info\n"), std::string::npos);
        EXPECT_NE(t.result.out.find("KRV OpenGL Debug FBIO:     burst_size = 0x40\n"), std::string::npos);
        EXPECT_EQ(t.result.err.find("Error getting"), std::string::npos);
    }
    // The board's mapping: the frame store cannot be set up.
    {
        Traced t = runTraced({"GLIMMORA_ZX_BOARD=0", "KRV_OGL_DEBUG=FBIO", "GLIMMORA_ZX_FAIL=MMAP"});
        EXPECT_TRUE(t.result.exited(1));
        EXPECT_NE(t.result.err.find("KRV OpenGL Error: cannot initialise LEO framestore.\n"), std::string::npos)
            << t.result.err;
        EXPECT_NE(t.result.err.find("KRV OpenGL Error: leo_init: mmap() failed"), std::string::npos);
        EXPECT_TRUE(zxtest::starting(t.trace, "PKT ").empty());
    }
    // No vertex cache buffers: the frame store cannot be set up either.
    {
        Traced t = runTraced({"GLIMMORA_ZX_BOARD=0", "GLIMMORA_ZX_FAIL=DMAMAP"});
        EXPECT_TRUE(t.result.exited(1));
        EXPECT_NE(t.result.err.find("KRV OpenGL Error: cannot initialise LEO framestore.\n"), std::string::npos)
            << t.result.err;
        EXPECT_TRUE(zxtest::starting(t.trace, "PKT ").empty());
    }
    // The mutex page: drawn without locking.
    {
        Traced t = runTraced({"GLIMMORA_ZX_BOARD=0", "KRV_OGL_DEBUG=FBIO", "GLIMMORA_ZX_FAIL=BLTMAP:SYSINFO"});
        ASSERT_TRUE(t.result.exited(0)) << t.result.err;
        EXPECT_NE(t.result.out.find("initLeo:  error mmapping Leo blt mutex"), std::string::npos);
        EXPECT_EQ(t.result.out.find("successfully mmaped"), std::string::npos);
        EXPECT_EQ(count(t.result.err, "Error getting leo fb_sys_info"), 1);
        EXPECT_EQ(zxtest::starting(t.trace, "REG ").size(), 8u);
    }
}

TEST(ZXStartup, BoardThatNeverGetsReadyEndsTheProcessAfterTheTimeOut)
{
    Traced t = runTraced({"GLIMMORA_ZX_BOARD=0", "KRV_OGL_DEBUG=DIAG", "GLIMMORA_ZX_FAIL=BUSY"});
    EXPECT_FALSE(WIFEXITED(t.result.status) && WEXITSTATUS(t.result.status) == 0);
    EXPECT_NE(t.result.err.find("KRV OpenGL Error: window system error.\n"), std::string::npos) << t.result.err;
    EXPECT_NE(t.result.out.find("KRV OpenGL Debug DIAG: leo_util: wait for packet space timed out."), std::string::npos)
        << t.result.out;
    EXPECT_TRUE(zxtest::starting(t.trace, "PKT ").empty());
}

TEST(ZXStartup, WithoutTheBoardVariableNoScreenIsALeoBoard)
{
    Traced t = runTraced({"KRV_OGL_DEBUG=FBIO"});
    ASSERT_TRUE(t.result.exited(0)) << t.result.err;
    EXPECT_EQ(t.result.out.find("LEO"), std::string::npos) << t.result.out;
    EXPECT_TRUE(t.trace.empty());
    // A board named for screen 1 serves that screen only.
    Traced one = runTraced({"GLIMMORA_ZX_BOARD=1", "KRV_OGL_DEBUG=FBIO"});
    ASSERT_TRUE(one.result.exited(0)) << one.result.err;
    EXPECT_NE(one.result.out.find("found 640(2048)x480x4 byte LEO framestore."), std::string::npos) << one.result.out;
    EXPECT_EQ(count(one.result.out, "initializing LEO board...done."), 1);
}

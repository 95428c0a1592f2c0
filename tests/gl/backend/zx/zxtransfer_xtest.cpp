// Command transfer and the BLT mutex on a board model of this process: the
// board is opened once through the frame-buffer device layer, as the GL
// opens it, with a trace file that the tests read from a mark on.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "ZxModel.h"
#include "ZxRun.h"
#include "fbio.h"
#include "framestore.h"
#include "leo.h"
#include "zxboard.h"

namespace {

using zxtest::mark;
using zxtest::model;
using zxtest::since;

volatile int32_t *mutexWords(__glLeoBoard *b)
{
    return reinterpret_cast<volatile int32_t *>(b->blt_mutex);
}

// Whether `line` shows up in the board's trace from mark `from` on within
// `seconds`: the trace file is read again every millisecond (a poll with a
// deadline; the line itself is the event waited for).
bool waitForTraceLine(size_t from, const std::string &line, int seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        const std::vector<std::string> lines = since(from);
        if (std::find(lines.begin(), lines.end(), line) != lines.end()) {
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        usleep(1000); // poll: the trace line, under a deadline
    }
}

} // namespace

TEST(ZXTransfer, RegisterWritesEnterPassThroughEachTimeButSetLengthAndKindOnce)
{
    __glLeoBoard *b = model().board;
    ASSERT_NE(b, nullptr);
    __glLeoRegWrite(b, 160, 0); // the packet length and kind of register writes
    // A vertex transfer is running: the first write waits for it.
    b->xfer_mode = 2;
    const size_t m = mark();
    __glLeoRegWrite(b, 160, 7);
    __glLeoRegWrite(b, 160, 9);
    const std::vector<std::string> expected = {
        "LC 410 0", "LC 428 20", "LC 408 0", "PKT 140 3000 3 CFF 7 A0", "REG A0 7",
        "LC 410 0", "LC 428 20", "LC 408 0", "PKT 140 3000 3 CFF 9 A0", "REG A0 9",
    };
    EXPECT_EQ(since(m), expected);
    EXPECT_EQ(b->xfer_mode, 1);
    EXPECT_EQ(b->pipe_flushed, 0);
    EXPECT_EQ(zxboard_register(160), 9u);
}

TEST(ZXTransfer, OtherPacketKindsRewriteLengthAndKindOnlyOnChange)
{
    __glLeoBoard *b = model().board;
    ASSERT_NE(b, nullptr);
    __glLeoRegWrite(b, 160, 0);
    const size_t m = mark();
    const uint32_t words[3] = {0x45, 1, 2};
    __glLeoBltLock(b);
    __glLeoPassThrough(b, 0x2000, 12, GL_FALSE);
    __glLeoWritePacket(b, words, 3);
    __glLeoBltUnlock(b);
    __glLeoRegWrite(b, 160, 1);
    const std::vector<std::string> expected = {
        "LC 410 0",  "LC 420 2000", "LC 424 C",   "LC 408 0", "PKT C 2000 45 1 2",       "LC 410 0",
        "LC 428 20", "LC 420 3000", "LC 424 140", "LC 408 0", "PKT 140 3000 3 CFF 1 A0", "REG A0 1",
    };
    EXPECT_EQ(since(m), expected);
}

TEST(ZXTransfer, FinishFlushesThePipeOnceUntilTheNextPacket)
{
    __glLeoBoard *b = model().board;
    ASSERT_NE(b, nullptr);
    __glLeoRegWrite(b, 160, 2);
    const size_t m = mark();
    __glLeoFinishBoard(b);
    __glLeoFinishBoard(b);
    __glLeoSyncPixels(b);
    std::vector<std::string> lines = since(m);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "IOCTL FB_FLUSHPIPE"), 1);
    EXPECT_EQ(b->pipe_flushed, 1);
    EXPECT_EQ(b->xfer_mode, 0);
    __glLeoRegWrite(b, 160, 3);
    EXPECT_EQ(b->pipe_flushed, 0);
    const size_t m2 = mark();
    __glLeoSyncPixels(b);
    __glLeoSyncPixels(b);
    lines = since(m2);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "IOCTL FB_FLUSHPIPE"), 1);
}

TEST(ZXBltLock, NestedLocksTakeAndReleaseTheSharedByteOnce)
{
    __glLeoBoard *b = model().board;
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->blt_off, 0);
    ASSERT_NE(b->blt_mutex, nullptr);
    __glLeoBltLock(b);
    EXPECT_EQ(b->blt_mutex[0], 0xFF);
    EXPECT_EQ(mutexWords(b)[2], int32_t(getpid()));
    __glLeoBltLock(b);
    __glLeoBltUnlock(b);
    EXPECT_EQ(b->blt_mutex[0], 0xFF);
    __glLeoBltUnlock(b);
    EXPECT_EQ(b->blt_mutex[0], 0);
    EXPECT_EQ(mutexWords(b)[2], 0);
    EXPECT_EQ(b->blt_depth, 0);
    // Switched off: only counted, the page untouched.
    b->blt_off = 1;
    __glLeoBltLock(b);
    EXPECT_EQ(b->blt_depth, 1);
    EXPECT_EQ(b->blt_mutex[0], 0);
    __glLeoBltUnlock(b);
    EXPECT_EQ(b->blt_depth, 0);
    b->blt_off = 0;
}

TEST(ZXBltLock, AnotherProcessHoldingTheMutexIsWaitedForAndWokenAtRelease)
{
    __glLeoBoard *b = model().board;
    ASSERT_NE(b, nullptr);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const size_t m = mark();
    const pid_t child = fork();
    if (child == 0) {
        volatile int32_t *w = mutexWords(b);
        bltlock(b->blt_mutex, &w[2], int(getpid()));
        w[3] = 1; // a waiter to wake
        (void)!write(ready[1], "x", 1);
        // The mutex is let go only once the parent has shown that it waits
        // for it (its wait request is in the board's trace), however late
        // the parent runs.
        if (!waitForTraceLine(m, "IOCTL BLT_WAIT", 60)) {
            _exit(1);
        }
        w[2] = 0;
        __atomic_store_n(const_cast<int32_t *>(&w[0]), 0, __ATOMIC_RELEASE);
        _exit(0);
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    __glLeoBltLock(b);
    EXPECT_EQ(mutexWords(b)[2], int32_t(getpid()));
    __glLeoBltUnlock(b);
    const std::vector<std::string> lines = since(m);
    EXPECT_GE(std::count(lines.begin(), lines.end(), "IOCTL BLT_WAIT"), 1);
    EXPECT_EQ(lines.back(), "IOCTL BLT_WAKE");
    mutexWords(b)[3] = 0;
    int status;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the holder never saw the wait";
    close(ready[0]);
    close(ready[1]);
}

TEST(ZXBltLock, MutexOfAProcessThatIsGoneIsTakenOver)
{
    __glLeoBoard *b = model().board;
    ASSERT_NE(b, nullptr);
    const pid_t child = fork();
    if (child == 0) {
        bltlock(b->blt_mutex, &mutexWords(b)[2], int(getpid()));
        _exit(0);
    }
    int status;
    waitpid(child, &status, 0);
    ASSERT_EQ(b->blt_mutex[0], 0xFF);
    ASSERT_EQ(mutexWords(b)[2], int32_t(child));
    __glLeoBltLock(b);
    EXPECT_EQ(mutexWords(b)[2], int32_t(getpid()));
    __glLeoBltUnlock(b);
    EXPECT_EQ(b->blt_mutex[0], 0);
}

TEST(ZXBltLockDeathTest, MutexHeldByALiveProcessEndsTheWaitAfterTheTimeOut)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    __glLeoBoard *b = model().board;
    ASSERT_NE(b, nullptr);
    const pid_t holder = fork();
    if (holder == 0) {
        bltlock(b->blt_mutex, &mutexWords(b)[2], int(getpid()));
        pause();
        _exit(0);
    }
    // The holder has taken the mutex: polled, a millisecond apart, within a
    // minute (the wait itself is what the test is about, not its length).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (b->blt_mutex[0] == 0 && std::chrono::steady_clock::now() < deadline) {
        usleep(1000); // poll: the holder's lock, under a deadline
    }
    if (b->blt_mutex[0] == 0) {
        kill(holder, SIGKILL);
        waitpid(holder, nullptr, 0);
        FAIL() << "the holder never took the mutex";
    }
    EXPECT_DEATH(__glLeoBltLock(b), "KRV OpenGL Error: window system error.");
    kill(holder, SIGKILL);
    int status;
    waitpid(holder, &status, 0);
    // The holder is gone: the next lock takes the mutex over.
    __glLeoBltLock(b);
    __glLeoBltUnlock(b);
    EXPECT_EQ(b->blt_mutex[0], 0);
}

TEST(ZXTransfer, SpinCounterWraps)
{
    __glLeoSpinCounter = UINT_MAX - 1;
    EXPECT_EQ(__glLeoSpinUsec(3), 3);
    // 6 x (2 + 1 + 0) = 18 added.
    EXPECT_EQ(__glLeoSpinCounter, 16u);
}

// Points on the board through GL: cached points and their DMA batches,
// point packets of the software path, matrices and lights sent to the
// board's geometry stage; what the window shows against the XImage back
// end (the same program without the board).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ZxRun.h"

using zxtest::starting;

namespace {

struct Drawn {
    zxtest::Result result;
    std::vector<std::string> trace;
};

Drawn draw(const std::string &mode, std::vector<std::string> env, bool board = true, const char *count = nullptr)
{
    Drawn d;
    const std::string file = zxtest::tempFile();
    if (board) {
        env.push_back("GLIMMORA_ZX_BOARD=0");
        env.push_back("KRV_OGL_HINT=LEO");
        env.push_back("GLIMMORA_ZX_TRACE=" + file);
    }
    std::vector<std::string> args = {ZX_POINTS_PROGRAM, mode};
    if (count) {
        args.push_back(count);
    }
    d.result = zxtest::run(args, env);
    d.trace = zxtest::lines(file);
    unlink(file.c_str());
    return d;
}

// "DMA <count>" of each transfer.
std::vector<std::string> transfers(const std::vector<std::string> &trace)
{
    std::vector<std::string> v;
    for (const std::string &l : starting(trace, "DMA ")) {
        v.push_back(l.substr(0, l.find(' ', 4)));
    }
    return v;
}

// The pixels a report lists: "x y" -> 0xRRGGBB.
std::map<std::string, unsigned> pixels(const std::string &out)
{
    std::map<std::string, unsigned> m;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        int x, y;
        unsigned p;
        if (std::sscanf(line.c_str(), "%d %d %x", &x, &y, &p) == 3) {
            m[std::to_string(x) + " " + std::to_string(y)] = p;
        }
    }
    return m;
}

int words(const std::string &line)
{
    std::istringstream in(line);
    std::string w;
    int n = 0;
    while (in >> w) {
        n++;
    }
    return n;
}

// Float packet codes (word 0 of kind 12) from a trace line on.
std::vector<unsigned> codesFrom(const std::vector<std::string> &trace, size_t from)
{
    std::vector<unsigned> v;
    for (size_t i = from; i < trace.size(); i++) {
        unsigned kind, len, code;
        if (std::sscanf(trace[i].c_str(), "PKT %x %x %x", &kind, &len, &code) == 3 && kind == 12) {
            v.push_back(code);
        }
    }
    return v;
}

} // namespace

TEST(ZXPoints, ColouredPointsGoInCacheBatchesAndMatchTheXImageBackEnd)
{
    const Drawn board = draw("colours", {});
    const Drawn plain = draw("colours", {}, false);
    ASSERT_TRUE(board.result.exited(0)) << board.result.err;
    ASSERT_TRUE(plain.result.exited(0)) << plain.result.err;
    EXPECT_EQ(pixels(board.result.out).size(), 200u);
    EXPECT_EQ(board.result.out, plain.result.out);
    // 132 vertices of 6 words (x y z r g b), then the 68 left at glFinish.
    EXPECT_EQ(transfers(board.trace), (std::vector<std::string>{"DMA 318", "DMA 198"}));
    for (const std::string &l : starting(board.trace, "DMA ")) {
        EXPECT_EQ(words(l), 2 + (l.rfind("DMA 318", 0) == 0 ? 792 : 408));
    }
    // The RGB point set-up: 6 words a vertex, format word 0x5805.
    EXPECT_EQ(std::count(board.trace.begin(), board.trace.end(), "LC 450 6"), 1);
    EXPECT_EQ(std::count(board.trace.begin(), board.trace.end(), "LC 420 5805"), 1);
}

TEST(ZXPoints, CacheSizeComesFromTheEnvironmentWithinItsLimits)
{
    const struct {
        const char *value;
        const char *mapped; // bytes of each buffer
        std::vector<std::string> batches;
    } cases[] = {
        {"312", "IOCTL DMA_MAP 5000 ", {"DMA 4B0"}}, // 316 vertices a batch
        {"-7", "IOCTL DMA_MAP 2000 ", {"DMA 318", "DMA 198"}},
        {"abc", "IOCTL DMA_MAP 2000 ", {"DMA 318", "DMA 198"}},
        {"70000", "IOCTL DMA_MAP 2000 ", {"DMA 318", "DMA 198"}},
        {"1", "IOCTL DMA_MAP 1000 ", std::vector<std::string>(50, "DMA 18")}, // 4 vertices a batch
    };
    // 400 points: batches of 316 and 84 with 312.
    const Drawn many = draw("colours", {"KRV_OGL_CACHE_SIZE=312"}, true, "400");
    ASSERT_TRUE(many.result.exited(0)) << many.result.err;
    EXPECT_EQ(transfers(many.trace), (std::vector<std::string>{"DMA 768", "DMA 1F8"}));
    for (const auto &c : cases) {
        const Drawn d = draw("colours", {std::string("KRV_OGL_CACHE_SIZE=") + c.value});
        ASSERT_TRUE(d.result.exited(0)) << c.value << d.result.err;
        EXPECT_EQ(starting(d.trace, c.mapped).size(), 2u) << c.value;
        EXPECT_EQ(transfers(d.trace), c.batches) << c.value;
        EXPECT_EQ(pixels(d.result.out).size(), 200u) << c.value;
    }
}

TEST(ZXPoints, UserClipPlanesSendPointPacketsAfterTheSoftwarePipeline)
{
    const Drawn board = draw("clip", {});
    const Drawn plain = draw("clip", {}, false);
    ASSERT_TRUE(board.result.exited(0)) << board.result.err;
    EXPECT_EQ(board.result.out, plain.result.out);
    EXPECT_EQ(starting(board.trace, "PKT 40 6005 "),
              (std::vector<std::string>{"PKT 40 6005 2 3F000000 BE800000 0 3F800000 0 3F800000"}));
    EXPECT_TRUE(starting(board.trace, "DMA ").empty());
}

TEST(ZXPoints, LitPointsAreLitOnTheBoardAlsoUnderAScale)
{
    const Drawn board = draw("lit", {});
    const Drawn plain = draw("lit", {}, false);
    ASSERT_TRUE(board.result.exited(0)) << board.result.err;
    const auto a = pixels(board.result.out), b = pixels(plain.result.out);
    ASSERT_EQ(a.size(), 100u);
    ASSERT_EQ(b.size(), 100u);
    for (const auto &[at, p] : b) {
        ASSERT_EQ(a.count(at), 1u) << at;
        const unsigned q = a.at(at);
        for (int shift : {0, 8, 16}) {
            EXPECT_LE(std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)), 2) << at;
        }
    }
    // One directional light: block 54 with 9 data words (scene colour,
    // diffuse, direction), block 51 with 3 (the direction), counts 1 0 0.
    const auto first = starting(board.trace, "PKT C A000 36 0 ");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(words(first[0]), 4 + 1 + 9);
    const auto second = starting(board.trace, "PKT C 4000 33 0 ");
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(words(second[0]), 4 + 1 + 3);
    EXPECT_FALSE(starting(board.trace, "PKT C 3000 37 1 0 0").empty());
    // Normal points (vertex mode 3); under the scale the cached normals are
    // twice as long, so that the board's transformed normals are unit.
    EXPECT_GE(std::count(board.trace.begin(), board.trace.end(), "LC E4 3"), 1);
    const auto batches = starting(board.trace, "DMA ");
    ASSERT_EQ(batches.size(), 2u);
    for (size_t i = 0; i < 2; i++) {
        std::istringstream in(batches[i]);
        std::string head, count;
        unsigned w[6];
        in >> head >> count >> std::hex >> w[0] >> w[1] >> w[2] >> w[3] >> w[4] >> w[5];
        double length = 0.0;
        for (int k = 3; k < 6; k++) {
            float f;
            std::memcpy(&f, &w[k], sizeof f);
            length += double(f) * double(f);
        }
        EXPECT_NEAR(std::sqrt(length), i == 0 ? 1.0 : 2.0, 1e-5) << batches[i].substr(0, 60);
    }
}

TEST(ZXPoints, MatricesReachTheBoardWhenTheyChange)
{
    const Drawn board = draw("matrices", {});
    const Drawn plain = draw("matrices", {}, false);
    ASSERT_TRUE(board.result.exited(0)) << board.result.err;
    EXPECT_EQ(board.result.out, plain.result.out);
    EXPECT_NE(board.result.out.find("error 0\n"), std::string::npos);
    // The viewer of a translation by (5, 0, 0).
    const auto viewer = starting(board.trace, "PKT C 6000 4B ");
    ASSERT_EQ(viewer.size(), 2u);
    EXPECT_EQ(viewer[0], "PKT C 6000 4B 0 0 0 C0A00000 0 0");
    // After the projection change the next Begin sends the cached point,
    // then the geometry stage again.
    const auto dma = std::find_if(board.trace.begin(), board.trace.end(),
                                  [](const std::string &l) { return l.rfind("DMA ", 0) == 0; });
    ASSERT_NE(dma, board.trace.end());
    const std::vector<unsigned> codes = codesFrom(board.trace, size_t(dma - board.trace.begin()));
    ASSERT_GE(codes.size(), 5u);
    EXPECT_EQ(std::vector<unsigned>(codes.begin(), codes.begin() + 5), (std::vector<unsigned>{36, 68, 44, 75, 41}));
    // The point with w = 2 and the one after it went the software way: two
    // cached points in all, the rest as point packets.
    EXPECT_EQ(transfers(board.trace), (std::vector<std::string>{"DMA 6", "DMA 6"}));
    EXPECT_EQ(starting(board.trace, "PKT 40 6005 ").size(), 2u);
}

TEST(ZXPoints, LargeAndSmoothPointsKeepTheGenericProcedures)
{
    const Drawn board = draw("large", {});
    const Drawn plain = draw("large", {}, false);
    ASSERT_TRUE(board.result.exited(0)) << board.result.err;
    EXPECT_EQ(board.result.out, plain.result.out);
    EXPECT_EQ(pixels(board.result.out).count("9 9"), 1u); // 3 x 3 around (10, 10)
    EXPECT_TRUE(starting(board.trace, "DMA ").empty());
    EXPECT_TRUE(starting(board.trace, "PKT 40 6005 ").empty());
}

TEST(ZXPoints, CachedPointsAreSentBeforeAnotherContextBecomesCurrent)
{
    const Drawn board = draw("two", {});
    const Drawn plain = draw("two", {}, false);
    ASSERT_TRUE(board.result.exited(0)) << board.result.err;
    EXPECT_EQ(board.result.out, plain.result.out);
    // The point shows in the first window only.
    EXPECT_NE(board.result.out.find("MARK other\nMARK finish\n3 4 ff0000\n"), std::string::npos) << board.result.out;
    EXPECT_EQ(transfers(board.trace), (std::vector<std::string>{"DMA 6"}));
}

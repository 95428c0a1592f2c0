// A direct context on the board, through GL: clears and a swap reach the
// board as fast clear, fill and background-colour requests; a triangle
// drawn by the generic rasteriser lands in the board's pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "ZxRun.h"

namespace {

// One scene of the scene program on the XImage back end and on the board
// (with the board's trace).
struct SceneRuns {
    zxtest::Result ximage, board;
    std::vector<std::string> trace;
};

SceneRuns runScene(const std::string &scene)
{
    const std::string file = zxtest::tempFile();
    SceneRuns r;
    r.ximage = zxtest::run({ZX_SCENE_PROGRAM, scene}, {"KRV_OGL_HINT=LEO"});
    r.board = zxtest::run({ZX_SCENE_PROGRAM, scene},
                          {"GLIMMORA_ZX_BOARD=0", "KRV_OGL_HINT=LEO", "GLIMMORA_ZX_TRACE=" + file});
    r.trace = zxtest::lines(file);
    unlink(file.c_str());
    return r;
}

} // namespace

TEST(ZXDraw, ClearsSwapsAndTrianglesOfADirectContextReachTheBoard)
{
    const std::string file = zxtest::tempFile();
    zxtest::Result r =
        zxtest::run({ZX_DRAW_PROGRAM}, {"GLIMMORA_ZX_BOARD=0", "KRV_OGL_HINT=LEO", "GLIMMORA_ZX_TRACE=" + file});
    const std::vector<std::string> trace = zxtest::lines(file);
    unlink(file.c_str());
    ASSERT_TRUE(r.exited(0)) << r.out << r.err;
    EXPECT_NE(r.out.find("direct 1\n"), std::string::npos);
    // Inside the triangle red, elsewhere the clear colour: read back from
    // the back buffer, and shown by the window after the swap.
    for (const char *line :
         {"pixel 2 2: 255 0 0\n", "pixel 60 30: 255 0 0\n", "pixel 195 95: 64 128 191\n", "pixel 150 80: 64 128 191\n",
          "shown 2 2: ff0000\n", "shown 60 30: ff0000\n", "shown 195 95: 4080bf\n", "shown 150 80: 4080bf\n"}) {
        EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
    }
    std::vector<std::string> packets, bg;
    for (const std::string &l : trace) {
        if (l.rfind("PKT 40 ", 0) == 0) {
            packets.push_back(l);
        }
        if (l.rfind("IOCTL FB_FCBGC_PUT", 0) == 0) {
            bg.push_back(l);
        }
    }
    // The colour-and-depth clear: one trigger; the colour-only clear: one
    // fill without depth.
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0], "PKT 40 5000 20 4 EFF 0 14000000 20000000");
    EXPECT_EQ(packets[1].rfind("PKT 40 17000 20 16 9FF ", 0), 0u);
    EXPECT_NE(packets[1].find(" 3FFFFFC0 10000000 20000000 2FC00000 "), std::string::npos);
    // By the end of the swap the displayed bank's background colour.
    ASSERT_EQ(bg.size(), 1u);
    EXPECT_EQ(bg[0].substr(bg[0].size() - 7), " BF8040");
}

TEST(ZXDraw, FixedSceneAfterASwapMatchesTheXImageBackEnd)
{
    // Before the swap both show the untouched front buffer.
    const zxtest::Result ximageFront = zxtest::run({ZX_SCENE_PROGRAM, "finish"}, {"KRV_OGL_HINT=LEO"});
    const zxtest::Result boardFront =
        zxtest::run({ZX_SCENE_PROGRAM, "finish"}, {"GLIMMORA_ZX_BOARD=0", "KRV_OGL_HINT=LEO"});
    ASSERT_TRUE(boardFront.exited(0)) << boardFront.err;
    EXPECT_EQ(boardFront.out, ximageFront.out);
    const zxtest::Result ximage = zxtest::run({ZX_SCENE_PROGRAM, "double"}, {"KRV_OGL_HINT=LEO"});
    const zxtest::Result board = zxtest::run({ZX_SCENE_PROGRAM, "double"}, {"GLIMMORA_ZX_BOARD=0", "KRV_OGL_HINT=LEO"});
    ASSERT_TRUE(ximage.exited(0)) << ximage.err;
    ASSERT_TRUE(board.exited(0)) << board.err;
    // The scene shows: clear colour, the flat grey, the colour-masked white
    // (red and blue only), the scissored green and the GL_GREATER white.
    for (const char *colour : {"4080bf", "7f7f7f", "ff80ff", "00ff00", "ffffff"}) {
        EXPECT_NE(ximage.out.find(colour), std::string::npos) << colour;
    }
    // The board colours smooth triangles itself: the same pixels covered,
    // colours within 2.
    EXPECT_EQ(zxtest::compareImages(board.out, ximage.out, "4080bf", 2), "");
}

TEST(ZXDraw, ColourIndexWindowOnTheEightBitScreenSwapsByWindowIdEntry)
{
    const std::string file = zxtest::tempFile();
    zxtest::Result r = zxtest::run({ZX_DRAW_PROGRAM, "ci"}, {"GLIMMORA_ZX_BOARD=1", "GLIMMORA_ZX_TRACE=" + file});
    const std::vector<std::string> trace = zxtest::lines(file);
    unlink(file.c_str());
    ASSERT_TRUE(r.exited(0)) << r.out << r.err;
    EXPECT_NE(r.out.find("direct 1\n"), std::string::npos);
    EXPECT_NE(r.out.find("shown 3\n"), std::string::npos) << r.out; // the cleared index after the swap
    std::vector<std::string> entries;
    for (const std::string &l : trace) {
        if (l.rfind("IOCTL FBIO_WID_PUT", 0) == 0) {
            entries.push_back(l.substr(l.rfind(' ') + 1));
        }
    }
    // Before the first swap, after it, after the second.
    EXPECT_EQ(entries, (std::vector<std::string>{"200", "300", "200"}));
}

TEST(ZXDraw, OverlayContextClearsToTransparentAndDrawsAPointOverAColourIndexWindow)
{
    const std::string file = zxtest::tempFile();
    zxtest::Result r = zxtest::run({ZX_DRAW_PROGRAM, "overlay"}, {"GLIMMORA_ZX_BOARD=1", "GLIMMORA_ZX_TRACE=" + file});
    const std::vector<std::string> trace = zxtest::lines(file);
    unlink(file.c_str());
    ASSERT_TRUE(r.exited(0)) << r.out << r.err;
    EXPECT_NE(r.out.find("overlay 1\n"), std::string::npos) << r.out;
    // The cleared overlay is transparent: the main window's index 3 shows.
    EXPECT_NE(r.out.find("cleared 3 3\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("point 9 3 read 9\n"), std::string::npos) << r.out;
    // The overlay planes: plane group 8, registers 130 <- 15 and 162 with
    // the overlay's buffer select.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "LC 414 8"), 1);
    EXPECT_GE(std::count(trace.begin(), trace.end(), "REG 82 F"), 1);
}

TEST(ZXDraw, DepthClearReadsBackAndDepthTestsAgainstTheBoardsDepthPlanes)
{
    zxtest::Result r = zxtest::run({ZX_DRAW_PROGRAM, "depth"}, {"GLIMMORA_ZX_BOARD=0", "KRV_OGL_HINT=LEO"});
    ASSERT_TRUE(r.exited(0)) << r.out << r.err;
    EXPECT_NE(r.out.find("direct 1\n"), std::string::npos);
    EXPECT_NE(r.out.find("cleared depth 0.5: 20000 of 20000\n"), std::string::npos) << r.out;
    // Left half: the near quad passed and wrote its depth; right half: the
    // clear colour and depth (the far quad and the equal rectangle failed).
    EXPECT_NE(r.out.find("pixel 50 50: 0 255 0 depth 0.2500\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("pixel 150 50: 64 128 191 depth 0.5000\n"), std::string::npos) << r.out;
}

TEST(ZXDraw, TriangleLikePrimitivesThroughTheCacheMatchTheXImageBackEnd)
{
    const SceneRuns runs = runScene("prims");
    const zxtest::Result &ximage = runs.ximage, &board = runs.board;
    const std::vector<std::string> &trace = runs.trace;
    ASSERT_TRUE(ximage.exited(0)) << ximage.err;
    ASSERT_TRUE(board.exited(0)) << board.err;
    // The board drew them: vertex transfers, no triangle packets.
    EXPECT_GE(zxtest::starting(trace, "DMA ").size(), 8u);
    EXPECT_EQ(zxtest::starting(trace, "PKT 40 12007").size(), 0u);
    // Every primitive shows (smooth corners, the flat fan's last colour,
    // the white GL_LEQUAL triangle); the black GL_LESS one is hidden.
    for (const char *colour : {"4080bf", "ffffff", "ff00ff"}) {
        EXPECT_NE(ximage.out.find(colour), std::string::npos) << colour;
    }
    EXPECT_EQ(ximage.out.find("000000"), std::string::npos);
    EXPECT_LT(zxtest::count(ximage.out, "4080bf"), 160 * 120 * 3 / 4);
    EXPECT_EQ(zxtest::compareImages(board.out, ximage.out, "4080bf", 2), "");
}

TEST(ZXDraw, AFiveVertexStripReachesTheBoardWithItsHeaderWords)
{
    const std::string file = zxtest::tempFile();
    const zxtest::Result board = zxtest::run({ZX_SCENE_PROGRAM, "prims", "strip"},
                                             {"GLIMMORA_ZX_BOARD=0", "KRV_OGL_HINT=LEO", "GLIMMORA_ZX_TRACE=" + file});
    const std::vector<std::string> trace = zxtest::lines(file);
    unlink(file.c_str());
    ASSERT_TRUE(board.exited(0)) << board.err;
    // The last transfer is the strip: five RGB triangle vertices of 7
    // words, header first.
    const std::vector<std::string> dma = zxtest::starting(trace, "DMA ");
    ASSERT_FALSE(dma.empty());
    std::vector<std::string> words;
    std::istringstream in(dma.back());
    for (std::string w; in >> w;) {
        words.push_back(w);
    }
    ASSERT_EQ(words.size(), 2u + 35u) << dma.back();
    EXPECT_EQ(words[1], "23");
    std::vector<std::string> headers;
    for (size_t i = 2; i < words.size(); i += 7) {
        headers.push_back(words[i]);
    }
    EXPECT_EQ(headers, (std::vector<std::string>{"10", "13", "17", "7", "17"}));
}

TEST(ZXDraw, LinesThroughTheCacheAndAsLinePacketsMatchTheXImageBackEnd)
{
    const SceneRuns runs = runScene("lines");
    const zxtest::Result &ximage = runs.ximage, &board = runs.board;
    const std::vector<std::string> &trace = runs.trace;
    ASSERT_TRUE(ximage.exited(0)) << ximage.err;
    ASSERT_TRUE(board.exited(0)) << board.err;
    // Per width and shading three separate lines (the third glBegin(GL_LINES)
    // vertex draws nothing), three strip and three loop segments: thin
    // lines through the cache (lines, strip, loop: a transfer each, twice),
    // wide ones as line packets (9 lines of three packets, twice); the
    // smoothed line goes to both buffers through the generic path.
    EXPECT_EQ(zxtest::starting(trace, "DMA ").size(), 6u);
    EXPECT_EQ(zxtest::starting(trace, "PKT 40 E000 20 D ").size(), 54u);
    // The smoothed line shows after the swap (rows 2-4 of the window).
    std::istringstream rows(board.out);
    std::string row;
    for (int i = 0; i < 3; i++) {
        std::getline(rows, row);
    }
    EXPECT_LT(zxtest::count(row, "4080bf"), 150) << row;
    EXPECT_EQ(zxtest::compareImages(board.out, ximage.out, "4080bf", 2), "");
}

// The words of a vertex transfer ("DMA <count> <words>").
static std::vector<std::string> dmaWords(const std::string &line)
{
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;) {
        words.push_back(w);
    }
    return words;
}

TEST(ZXDraw, OutlinedPolygonsQuadsStripsAndFansOnTheBoardShowTheirBoundaryEdgesAsTheSoftwarePath)
{
    const SceneRuns runs = runScene("outline");
    const zxtest::Result &ximage = runs.ximage, &board = runs.board;
    const std::vector<std::string> &trace = runs.trace;
    ASSERT_TRUE(ximage.exited(0)) << ximage.err;
    ASSERT_TRUE(board.exited(0)) << board.err;
    // The first transfer is the quad: four RGB triangle vertices of 7
    // words with the outline headers; the whole scene through the cache.
    const std::vector<std::string> dma = zxtest::starting(trace, "DMA ");
    ASSERT_GE(dma.size(), 4u);
    const std::vector<std::string> words = dmaWords(dma[0]);
    ASSERT_EQ(words.size(), 2u + 28u) << dma[0];
    EXPECT_EQ((std::vector<std::string>{words[2], words[9], words[16], words[23]}),
              (std::vector<std::string>{"10", "73", "33", "7B"}));
    EXPECT_TRUE(zxtest::starting(trace, "PKT 40 E000").empty());
    // The strips', fans' and quad strips' outline headers, in the order
    // the transfers hold them (every vertex 7 words).
    std::string headers;
    for (const std::string &line : dma) {
        const std::vector<std::string> w = dmaWords(line);
        for (size_t i = 2; i + 7 <= w.size(); i += 7) {
            headers += " " + w[i];
        }
    }
    // Smooth: a strip, a fan, a quad strip, a three-vertex polygon; then
    // the flat ones, and the ring strip begins.
    const std::string strips = " 10 13 77 67 77 67 77 10 73 7B 7B 7B 7B 10 13 57 67 57 67";
    EXPECT_NE(headers.find(strips + " 10 73 7B" + strips + " 10 13 77 67 "), std::string::npos) << headers;
    // Edges only: the insides keep the clear colour.
    EXPECT_GT(zxtest::count(board.out, "4080bf"), 160 * 240 * 8 / 10);
    EXPECT_EQ(zxtest::compareImages(board.out, ximage.out, "4080bf", 2), "");
}

TEST(ZXDraw, ADepthMaskChangeBetweenCachedPrimitivesOfOneKindAppliesToTheLaterOnesOnly)
{
    const SceneRuns runs = runScene("depthmask");
    const zxtest::Result &ximage = runs.ximage, &board = runs.board;
    const std::vector<std::string> &trace = runs.trace;
    ASSERT_TRUE(ximage.exited(0)) << ximage.err;
    ASSERT_TRUE(board.exited(0)) << board.err;
    EXPECT_GE(zxtest::starting(trace, "DMA ").size(), 2u);
    // The far quad covers all but the left triangle and lines (they wrote
    // depth); the right ones, drawn with writes off, are hidden.
    std::istringstream rows(board.out);
    std::vector<std::string> image;
    for (std::string row; std::getline(rows, row);) {
        image.push_back(row);
    }
    ASSERT_EQ(image.size(), 120u);
    const auto pixel = [&](int x, int y) { return image[size_t(119 - y)].substr(size_t(x) * 7, 6); };
    EXPECT_EQ(pixel(38, 20), "ff0000");
    EXPECT_EQ(pixel(118, 20), "0000ff");
    EXPECT_EQ(pixel(10, 70), "00ff00");
    EXPECT_EQ(pixel(90, 70), "0000ff");
    EXPECT_EQ(zxtest::compareImages(board.out, ximage.out, "0000ff", 2), "");
}

TEST(ZXDraw, LinePacketsWithEndPointsOffPixelCentresDrawTheSoftwarePathsPixels)
{
    const SceneRuns runs = runScene("offlines");
    const zxtest::Result &ximage = runs.ximage, &board = runs.board;
    ASSERT_TRUE(ximage.exited(0)) << ximage.err;
    ASSERT_TRUE(board.exited(0)) << board.err;
    // Nine lines of three packets, smooth and flat.
    EXPECT_EQ(zxtest::starting(runs.trace, "PKT 40 E000 20 D ").size(), 54u);
    EXPECT_LT(zxtest::count(board.out, "4080bf"), 160 * 120 - 1000);
    EXPECT_EQ(zxtest::compareImages(board.out, ximage.out, "4080bf", 2), "");
}

TEST(ZXDraw, BlendedSmoothLinesOnTheBoardAreAntiAliasedAsTheSoftwarePath)
{
    const SceneRuns runs = runScene("smoothlines");
    const zxtest::Result &ximage = runs.ximage, &board = runs.board;
    ASSERT_TRUE(ximage.exited(0)) << ximage.err;
    ASSERT_TRUE(board.exited(0)) << board.err;
    // The blended smooth lines went through the cache to the vector path
    // with its anti-aliasing bits; the stippled, fogged and unblended ones
    // stayed generic (no line packets: the line procedure of smooth lines
    // is the generic one).
    std::vector<std::string> antiAliased;
    for (const std::string &l : zxtest::starting(runs.trace, "REG A2 ")) {
        if (std::stoul(l.substr(7), nullptr, 16) & 0x2000000) {
            antiAliased.push_back(l);
        }
    }
    EXPECT_FALSE(antiAliased.empty());
    // Transfers: the grey quad, the smooth and the flat lines, the strip,
    // the loop.
    EXPECT_EQ(zxtest::starting(runs.trace, "DMA ").size(), 5u);
    EXPECT_TRUE(zxtest::starting(runs.trace, "PKT 40 E000").empty());
    // Coverage-weighted: partly covered pixels blend between the line and
    // what lies under it; every pixel within 2 of the software path's (the
    // board blends in bytes), so a sample of 64 more or less (4 levels)
    // in any pixel shows.
    EXPECT_GT(zxtest::count(board.out, "4080bf"), 160 * 120 / 2);
    EXPECT_EQ(zxtest::compareImages(board.out, ximage.out, "", 2), "");
}

// ZX depth chunk tests: one group of up to 32 depth words, pass masks with
// pixel i at bit 31 - i, the running depth and the pass counter.
#include <gtest/gtest.h>

#include <vector>

#include "glcontext.h"
#include "leo.h"

namespace {

constexpr int kWrite = 8;

int procIndex(GLenum f, bool write)
{
    return int(f - GL_NEVER) + (write ? kWrite : 0);
}

} // namespace

TEST(ZXDepthChunk, ComparisonsAgainstAnEqualWordAndWriting)
{
    struct Case {
        GLenum func;
        bool passes;
    } cases[] = {{GL_NEVER, false},   {GL_LESS, false},     {GL_EQUAL, true},  {GL_LEQUAL, true},
                 {GL_GREATER, false}, {GL_NOTEQUAL, false}, {GL_GEQUAL, true}, {GL_ALWAYS, true}};
    for (const Case &c : cases) {
        for (bool write : {false, true}) {
            // Word 0 equal to the fragment, word 1 above its next depth.
            GLuint words[2] = {100, 500};
            GLuint z = 100;
            GLint count = 7;
            const GLuint mask = __glLeoDepthChunkProcs[procIndex(c.func, write)](words, &z, 10, &count, 1);
            EXPECT_EQ(mask, c.passes ? 0x80000000u : 0u) << c.func;
            EXPECT_EQ(count, c.passes ? 8 : 7) << c.func;
            EXPECT_EQ(z, 110u);
            EXPECT_EQ(words[1], 500u) << "beyond n untouched";
        }
    }
    // Writing stores the fragment depth on pass only.
    GLuint words[3] = {50, 200, 120};
    GLuint z = 100;
    GLint count = 0;
    EXPECT_EQ(__glLeoDepthChunkProcs[procIndex(GL_LESS, true)](words, &z, 10, &count, 3), 0x40000000u);
    EXPECT_EQ(std::vector<GLuint>(words, words + 3), (std::vector<GLuint>{50, 110, 120}));
}

TEST(ZXDepthChunk, EmptyGroupsWrapsNeverWritesAndCountsAcrossCalls)
{
    GLuint words[40];
    for (GLuint &w : words) {
        w = 0x1000;
    }
    GLuint z = 5;
    GLint count = 3;
    EXPECT_EQ(__glLeoDepthChunkProcs[procIndex(GL_ALWAYS, true)](words, &z, 1, &count, 0), 0u);
    EXPECT_EQ(z, 5u);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(words[0], 0x1000u);

    // A falling depth wraps past zero: 1, 0, 0xFFFFFFFF (no longer less).
    z = 1;
    count = 0;
    EXPECT_EQ(__glLeoDepthChunkProcs[procIndex(GL_LESS, false)](words, &z, -1, &count, 3), 0xC0000000u);
    EXPECT_EQ(z, 0xFFFFFFFEu);

    // NEVER from the write half: nothing written, depth still advanced.
    z = 0;
    EXPECT_EQ(__glLeoDepthChunkProcs[procIndex(GL_NEVER, true)](words, &z, 2, &count, 32), 0u);
    EXPECT_EQ(z, 64u);
    EXPECT_EQ(words[31], 0x1000u);

    // A 40-pixel span in two calls: 25 passes (depths 0x1000 - 15 ... up).
    z = 0x1000 - 25;
    count = 10;
    GLuint m0 = __glLeoDepthChunkProcs[procIndex(GL_LESS, false)](words, &z, 1, &count, 32);
    GLuint m1 = __glLeoDepthChunkProcs[procIndex(GL_LESS, false)](words + 32, &z, 1, &count, 8);
    EXPECT_EQ(count, 35);
    EXPECT_EQ(m0, 0xFFFFFF80u);
    EXPECT_EQ(m1, 0u);
    // All 32: every bit can be set.
    z = 0;
    EXPECT_EQ(__glLeoDepthChunkProcs[procIndex(GL_LESS, false)](words, &z, 0, &count, 32), 0xFFFFFFFFu);
}

TEST(ZXDepthChunk, StippledGroupsTestOnlyStippledPixels)
{
    GLuint words[4] = {10, 10, 10, 10};
    GLuint z = 5;
    // Stipple bits beyond n are ignored; unstippled pixels are not written.
    const GLuint mask =
        __glLeoStippleDepthChunkProcs[procIndex(GL_ALWAYS, true)](words, &z, 1, 3, 0xA0000000u | 0x0000FFFFu);
    EXPECT_EQ(mask, 0xA0000000u);
    EXPECT_EQ(std::vector<GLuint>(words, words + 4), (std::vector<GLuint>{5, 10, 7, 10}));
    EXPECT_EQ(z, 8u);
    z = 20;
    EXPECT_EQ(__glLeoStippleDepthChunkProcs[procIndex(GL_GREATER, false)](words, &z, 0, 4, 0x60000000u), 0x60000000u);
    EXPECT_EQ(__glLeoStippleDepthChunkProcs[procIndex(GL_LESS, false)](words, &z, 0, 4, 0xF0000000u), 0u);
}

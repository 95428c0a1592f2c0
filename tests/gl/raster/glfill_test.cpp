// The word fill of clears: every word of the run gets the value, nothing
// around it changes, at any start alignment and on both sides of the sizes
// where the wide stores start and where the stores start bypassing the
// caches.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "glcontext.h"

TEST(GLFillWords, FillsExactlyTheRun)
{
    const size_t stream = size_t(1) << 18;
    for (size_t n : {size_t(0), size_t(1), size_t(7), size_t(31), size_t(32), size_t(33), size_t(47), size_t(100),
                     stream - 1, stream, stream + 5}) {
        for (size_t offset : {size_t(0), size_t(1), size_t(2), size_t(3)}) {
            SCOPED_TRACE(testing::Message() << "n " << n << " offset " << offset);
            std::vector<GLuint> block(n + 16, 0x5A5A5A5Au);
            __glFillWords(block.data() + 4 + offset, n, 0xFFFFF708u);
            size_t wrong = 0;
            for (size_t i = 0; i < block.size(); i++) {
                const bool inside = i >= 4 + offset && i < 4 + offset + n;
                wrong += block[i] != (inside ? 0xFFFFF708u : 0x5A5A5A5Au);
            }
            EXPECT_EQ(wrong, 0u);
        }
    }
}

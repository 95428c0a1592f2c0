// The word fill of clears: every word of the run gets the value, nothing
// around it changes, at any start alignment and on both sides of the sizes
// where the wide stores start and where the stores start bypassing the
// caches.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "glcontext.h"

TEST(GLFillWords, FillsExactlyTheRun)
{
    const size_t stream = size_t(1) << 18;
    // The 32-byte stores where the processor has them, and the 16-byte ones.
    const bool processorHasWideStores = __glWideStores;
    for (bool wide : {true, false}) {
        __glWideStores = wide && processorHasWideStores;
        SCOPED_TRACE(testing::Message() << "wide stores " << __glWideStores);
        // Around where each width of store starts and ends: 16- and 32-byte
        // stores, 64- and 1024-byte steps.
        for (size_t n : {size_t(0),   size_t(1),    size_t(7),   size_t(8),   size_t(9),   size_t(31),  size_t(32),
                         size_t(33),  size_t(47),   size_t(100), size_t(127), size_t(128), size_t(129), size_t(135),
                         size_t(136), size_t(143),  size_t(255), size_t(256), size_t(263), size_t(511), size_t(512),
                         size_t(520), size_t(1000), stream - 1,  stream,      stream + 5}) {
            // Every start within a 32-byte line.
            for (size_t offset = 0; offset < 8; offset++) {
                SCOPED_TRACE(testing::Message() << "n " << n << " offset " << offset);
                std::vector<GLuint> block(n + 24, 0x5A5A5A5Au);
                size_t start = 4;
                while (reinterpret_cast<uintptr_t>(block.data() + start) & 31) {
                    start++;
                }
                start += offset;
                __glFillWords(block.data() + start, n, 0xFFFFF708u);
                size_t wrong = 0;
                for (size_t i = 0; i < block.size(); i++) {
                    const bool inside = i >= start && i < start + n;
                    wrong += block[i] != (inside ? 0xFFFFF708u : 0x5A5A5A5Au);
                }
                EXPECT_EQ(wrong, 0u);
            }
        }
    }
    __glWideStores = processorHasWideStores;
}

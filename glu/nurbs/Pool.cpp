/*
 * Supplies the blocks from which records are carved: grow adds one when allocate finds neither a
 * returned record nor room, and clear drops them but lets the next block size fall by at most one
 * halving.
 */
#include "Pool.h"

#include <cstdlib>

#include "nurbsconsts.h"

namespace krvnurbs {

// A returned record stores the free-list link in its own bytes, so it must hold a pointer; with
// 8-byte pointers a size of 20 becomes 24.
Pool::Pool(int size, int firstCount, const char *n)
    : recordSize(size < static_cast<int>(sizeof(void *)) ? static_cast<long>(sizeof(void *)) : size), name(n)
{
    // Records stay pointer-aligned when carved from the block's end.
    constexpr long align = sizeof(void *);
    recordSize = (recordSize + align - 1) / align * align;
    nextBlockSize = initialBlockSize = recordSize * (firstCount > 0 ? firstCount : 1);
}

Pool::~Pool()
{
    for (int i = blockCount - 1; i >= 0; i--) {
        std::free(blocks[i]);
    }
}

// Both failures throw before any member changes, so the pool keeps its earlier blocks.
void Pool::grow()
{
    if (blockCount == MAXBLOCKS) {
        throw NurbsAbandon{0};
    }
    char *b = static_cast<char *>(std::malloc(static_cast<size_t>(nextBlockSize)));
    if (!b) {
        throw NurbsAbandon{0};
    }
    blocks[blockCount] = b;
    sizes[blockCount] = nextBlockSize;
    blockCount++;
    currentBlock = b;
    bytesLeft = nextBlockSize;
    nextBlockSize *= 2;
}

// Invalidates outstanding records without running their destructors.
void Pool::clear()
{
    for (int i = blockCount - 1; i >= 0; i--) {
        std::free(blocks[i]);
        blocks[i] = nullptr;
    }
    blockCount = 0;
    currentBlock = nullptr;
    freeList = nullptr;
    bytesLeft = 0;
    if (nextBlockSize > initialBlockSize) {
        nextBlockSize /= 2;
    }
}

} // namespace krvnurbs

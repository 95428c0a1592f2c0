// Pools of fixed-size buffers for the tessellator's vertex and ray records.
// Each pool takes memory in blocks that double in size, hands buffers out
// from the end of the current block, recycles given-back buffers through a
// free list and gives a whole polygon's records back in one step.
#include <cstdlib>

#include "tess.h"

namespace {

// A pool that is null or not alive is an internal fault: the polygon is
// abandoned as misoriented rather than touching the memory.
void checkPool(const __gl_pool *p)
{
    if (p == nullptr || p->magic != __GL_POOL_ALIVE) {
        __gl_in_error(nullptr, __GL_TESS_MISORIENTED);
    }
}

} // namespace

__gl_pool *__gl_new_pool(size_t buffersize, int count, const char *name)
{
    auto *p = static_cast<__gl_pool *>(std::calloc(1, sizeof(__gl_pool)));
    if (p == nullptr) {
        __gl_out_of_memory();
    }
    // A free buffer holds the free-list link in its first word.
    if (buffersize < sizeof(void *)) {
        buffersize = sizeof(void *);
    }
    p->buffersize = buffersize;
    p->nextsize = size_t(count) * buffersize;
    p->name = name;
    p->magic = __GL_POOL_ALIVE;
    return p;
}

void *__gl_new_buffer(__gl_pool *p)
{
    checkPool(p);
    if (p->freelist != nullptr) {
        void *b = p->freelist;
        p->freelist = *static_cast<void **>(b);
        return b;
    }
    if (p->left == 0) {
        if (p->nblocks == __GL_POOL_BLOCKS) {
            __gl_out_of_memory();
        }
        auto *block = static_cast<char *>(std::malloc(p->nextsize));
        if (block == nullptr) {
            __gl_out_of_memory();
        }
        p->blocks[p->nblocks++] = block;
        p->curblock = block;
        p->left = p->nextsize;
        p->nextsize *= 2;
    }
    p->left -= p->buffersize;
    return p->curblock + p->left;
}

void __gl_free_buffer(__gl_pool *p, void *b)
{
    checkPool(p);
    *static_cast<void **>(b) = p->freelist;
    p->freelist = b;
}

static void releaseBlocks(__gl_pool *p)
{
    while (p->nblocks > 0) {
        std::free(p->blocks[--p->nblocks]);
        p->blocks[p->nblocks] = nullptr;
    }
    p->curblock = nullptr;
    p->freelist = nullptr;
    p->left = 0;
}

void __gl_clear_pool(__gl_pool *p)
{
    checkPool(p);
    releaseBlocks(p);
    if (p->nextsize >= 2 * p->buffersize) {
        p->nextsize /= 2;
    }
}

void __gl_free_pool(__gl_pool *p)
{
    checkPool(p);
    releaseBlocks(p);
    p->magic = __GL_POOL_FREED;
    std::free(p);
}

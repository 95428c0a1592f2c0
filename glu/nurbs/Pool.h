// Block allocator for the engine's small records: records are carved from
// blocks that double in size, returned records go to a free list, and the
// whole pool is released at once by clear().
#ifndef KRVGL_NURBS_POOL_H
#define KRVGL_NURBS_POOL_H

#include <cstddef>

namespace krvnurbs {

class Pool {
public:
    Pool(int recordSize, int firstCount, const char *name);
    ~Pool();
    Pool(const Pool &) = delete;
    Pool &operator=(const Pool &) = delete;

    void *allocate()
    {
        if (freeList) {
            void *r = freeList;
            freeList = freeList->next;
            return r;
        }
        if (bytesLeft < recordSize) {
            grow();
        }
        bytesLeft -= recordSize;
        return currentBlock + bytesLeft;
    }
    void free(void *r)
    {
        Link *l = static_cast<Link *>(r);
        l->next = freeList;
        freeList = l;
    }
    void clear();

    // For tests and diagnostics.
    long nextSize() const { return nextBlockSize; }
    int blocksHeld() const { return blockCount; }
    long blockSize(int i) const { return sizes[i]; }
    const char *poolName() const { return name; }

private:
    struct Link {
        Link *next;
    };
    static constexpr int MAXBLOCKS = 32;

    void grow();

    Link *freeList = nullptr;
    char *blocks[MAXBLOCKS] = {};
    long sizes[MAXBLOCKS] = {};
    int blockCount = 0;
    char *currentBlock = nullptr;
    long bytesLeft = 0;
    long recordSize;
    long nextBlockSize;
    long initialBlockSize;
    const char *name;
};

// Typed use of a pool: construct and destroy records in place.
template <class T, class... A>
T *poolNew(Pool &pool, A &&...args)
{
    return new (pool.allocate()) T(static_cast<A &&>(args)...);
}

template <class T>
void poolDelete(Pool &pool, T *r)
{
    r->~T();
    pool.free(r);
}

} // namespace krvnurbs

#include <new>

#endif

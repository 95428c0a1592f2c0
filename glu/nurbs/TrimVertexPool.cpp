/*
 * Records every heap array in a pointer table that doubles when full, so clear and the destructor
 * can free them all; a single array cannot be handed back.
 */
#include "TrimVertexPool.h"

#include <cstdlib>
#include <cstring>

namespace krvnurbs {

TrimVertexPool::TrimVertexPool() : threePool(sizeof(TrimVertex) * 3, 32, "Threevertspool")
{
    arrays = static_cast<TrimVertex **>(std::malloc(sizeof(TrimVertex *) * arrayCapacity));
    if (!arrays) throw NurbsAbandon{0};
}

TrimVertexPool::~TrimVertexPool()
{
    while (arrayCount) {
        std::free(arrays[--arrayCount]);
    }
    std::free(arrays);
}

// Returns uninitialised vertices. A count of zero or less still yields room for one.
TrimVertex *TrimVertexPool::get(int n)
{
    if (n == 3) {
        return static_cast<TrimVertex *>(threePool.allocate());
    }
    if (arrayCount == arrayCapacity) {
        TrimVertex **bigger =
            static_cast<TrimVertex **>(std::malloc(sizeof(TrimVertex *) * static_cast<size_t>(arrayCapacity) * 2));
        // The old table is replaced only after the new one exists, so a failure here loses no
        // recorded array.
        if (!bigger) throw NurbsAbandon{0};
        std::memcpy(bigger, arrays, sizeof(TrimVertex *) * static_cast<size_t>(arrayCapacity));
        std::free(arrays);
        arrays = bigger;
        arrayCapacity *= 2;
    }
    size_t count = n > 0 ? static_cast<size_t>(n) : 1;
    TrimVertex *v = static_cast<TrimVertex *>(std::malloc(sizeof(TrimVertex) * count));
    if (!v) throw NurbsAbandon{0};
    arrays[arrayCount++] = v;
    return v;
}

// Invalidates every pointer handed out. The table is allocated anew at its grown size, for example
// 400 after one doubling.
void TrimVertexPool::clear()
{
    threePool.clear();
    while (arrayCount) {
        std::free(arrays[--arrayCount]);
    }
    std::free(arrays);
    arrays = static_cast<TrimVertex **>(std::malloc(sizeof(TrimVertex *) * arrayCapacity));
    if (!arrays) std::abort();
}

} // namespace krvnurbs

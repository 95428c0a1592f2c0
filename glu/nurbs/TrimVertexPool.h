// Allocator of trim vertex arrays: three-vertex arrays from a pool, larger
// ones from the heap, all released together by clear().
#ifndef KRVGL_NURBS_TRIMVERTEXPOOL_H
#define KRVGL_NURBS_TRIMVERTEXPOOL_H

#include "Pool.h"
#include "TrimVertex.h"

namespace krvnurbs {

class TrimVertexPool {
public:
    TrimVertexPool();
    ~TrimVertexPool();
    TrimVertexPool(const TrimVertexPool &) = delete;
    TrimVertexPool &operator=(const TrimVertexPool &) = delete;
    TrimVertex *get(int n);
    void clear();
    int capacity() const { return arrayCapacity; }
    int heapArrays() const { return arrayCount; }

private:
    Pool threePool;
    TrimVertex **arrays;
    int arrayCount = 0;
    int arrayCapacity = 200;
};

} // namespace krvnurbs

#endif

// ZX vertex cache.  The cache itself comes with the board's geometry path;
// until then it never holds vertices and its counters stay 0.
#include "leo.h"

extern "C" {

GLint __glnInFlush = 0;
GLint __glnCachePnts = 0;

void __glLeoFlushVertexCache(__glRenderContext *)
{
    __glnCachePnts = 0;
}

} // extern "C"

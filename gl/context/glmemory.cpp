// GL memory: exhaustion becomes GL_OUT_OF_MEMORY; fatal errors end the process.
#include "glcontext.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {

// A null result has two meanings: a zero size returns null with no error recorded, while
// exhaustion returns null and sets GL_OUT_OF_MEMORY. Blocks come back zeroed.
void *__glMalloc(__glRenderContext *gc, size_t size)
{
    if (size == 0) {
        return nullptr;
    }
    void *p = std::malloc(size);
    if (!p) {
        __glSetError(gc, GL_OUT_OF_MEMORY);
        return nullptr;
    }
    std::memset(p, 0, size);
    return p;
}

void *__glCalloc(__glRenderContext *gc, size_t count, size_t size)
{
    if (count == 0 || size == 0) {
        return nullptr;
    }
    // A product that does not fit in 32 bits is refused as exhaustion.
    if (count > 0xffffffffu / size) {
        __glSetError(gc, GL_OUT_OF_MEMORY);
        return nullptr;
    }
    // The check above keeps the product within 32 bits, and __glMalloc does the clearing and
    // reports exhaustion.
    return __glMalloc(gc, count * size);
}

void *__glRealloc(__glRenderContext *gc, void *block, size_t size)
{
    if (size == 0) {
        std::free(block);
        return nullptr;
    }
    // When growing fails, the old block is still allocated and still the caller's, so the caller
    // must not overwrite its only pointer with the null result. Bytes gained by growing are not
    // cleared, unlike those from __glMalloc.
    void *p = std::realloc(block, size);
    if (!p) {
        __glSetError(gc, GL_OUT_OF_MEMORY);
        return nullptr;
    }
    return p;
}

void __glFree(__glRenderContext *, void *block)
{
    std::free(block);
}

void __glError(__glRenderContext *, const char *fmt, ...)
{
    char buf[2000];
    va_list ap;
    va_start(ap, fmt);
    // Longer messages are cut to 1999 characters plus the terminator.
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    std::fprintf(stderr, "KRV OpenGL Error: %s\n", buf);
    std::fflush(stderr);
    std::abort();
}

void __glImplementationError(__glRenderContext *, const char *fmt, ...)
{
    char buf[2000];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    std::fprintf(stderr, "KRV OpenGL Implementation Error: %s\n", buf);
    std::abort();
}

} // extern "C"

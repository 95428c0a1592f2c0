// GX frame store: maps the GX frame buffer for the direct back end.  The
// drawing procedures of the GX back end live with that back end.
#include <sys/mman.h>

#include <cstdint>

#include "framestore.h"
#include "glcontext.h"

extern "C" {

GLint __glCG6InitFrameStore(__glFrameStore *fs, GLuint size)
{
    const bool doubleBuffered = fs->type == __GL_FS_GX3;
    const size_t length = doubleBuffered ? 0x400000u : size_t(size);
    const off_t offset = doubleBuffered ? off_t(0x70416000) : off_t(0x70016000);
    void *p = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fs->fd, offset);
    if (p == MAP_FAILED) {
        return 0;
    }
    fs->frontBuffer = p;
    fs->backBuffer = doubleBuffered ? static_cast<char *>(p) + 0x200000 : nullptr;
    fs->backEndPrivate = nullptr;
    return 1;
}

} // extern "C"

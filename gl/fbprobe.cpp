// Frame-store probe.  Minimal form: no frame-buffer device is opened; every
// screen answers "no usable frame buffer" (type -1) and draws through X.
#include <cstdio>
#include <cstdlib>

#include "glxcontext.h"

extern "C" {

__glFrameStore *__glFrameStoreInit(const char *, GLboolean)
{
    auto *fs = static_cast<__glFrameStore *>(std::calloc(1, sizeof(__glFrameStore)));
    if (!fs) {
        std::fprintf(stderr, "KRV OpenGL Error: cannot allocate memory for frame buffer info.\n");
        std::fflush(stderr);
        std::exit(1);
    }
    fs->type = __GL_FS_NONE;
    fs->direct = GL_FALSE;
    return fs;
}

} // extern "C"

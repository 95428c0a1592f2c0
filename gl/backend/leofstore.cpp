// ZX board frame store.  Minimal form: the board is not driven by this
// library yet, so its frame store cannot be set up and the probe ends the
// process with "cannot initialise LEO framestore".
#include "framestore.h"

extern "C" {

GLint __glLeoInitFrameStore(__glFrameStore *fs, GLuint)
{
    fs->backEndPrivate = nullptr;
    return 0;
}

} // extern "C"

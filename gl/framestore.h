// The frame-store record: one frame-buffer device of a screen.
#ifndef KRVGL_FRAMESTORE_H
#define KRVGL_FRAMESTORE_H

#include <GL/gl.h>

extern "C" {

// Frame-store types.
#define __GL_FS_NONE (-1)  // no usable frame buffer: draw through X
#define __GL_FS_GX1 1
#define __GL_FS_GX2 2
#define __GL_FS_GX3 3
#define __GL_FS_BOARD 5

struct __glFrameStore {
    GLint type;
    GLboolean direct;  // the device was opened for direct access
};

} // extern "C"

#endif

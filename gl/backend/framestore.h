// The frame-store record: one frame-buffer device of a screen as the GL sees
// it, and the probe that fills it and chooses the back end serving it.
#ifndef KRVGL_FRAMESTORE_H
#define KRVGL_FRAMESTORE_H

#include <GL/gl.h>

extern "C" {

// Frame-store types.
#define __GL_FS_NONE (-1) // no usable frame buffer: draw through X
#define __GL_FS_GX1 1     // "CG3" (never produced by the probe)
#define __GL_FS_GX2 2     // "CG6": GX without hardware double buffering
#define __GL_FS_GX3 3     // "CG6_DB": GX with hardware double buffering
#define __GL_FS_CG8 4     // "CG8" (never produced by the probe)
#define __GL_FS_BOARD 5   // "LEO": the ZX board

#define __GL_FS_NAME_SIZE 80

struct __glFrameStore {
    void *frontBuffer; // mapped frame-buffer memory; null when nothing is mapped
    void *backBuffer;  // second hardware buffer; null when there is none
    GLint fd;          // device descriptor; -1 when the device is not open
    char deviceName[__GL_FS_NAME_SIZE];
    GLint width;      // visible pixels per scan line
    GLint lineLength; // pixels from one scan line to the next
    GLint height;     // scan lines
    GLint bytesPerPixel;
    GLboolean direct; // the device itself is drawn into
    GLint type;
    void *backEndPrivate; // owned by the back end's frame-store initialiser
};

// Frame-buffer ioctl requests and device types.
#define __GL_FBIOGATTR 0x4606
#define __GL_FBIOGXINFO 0x4627
#define __GL_FBTYPE_GX 12
#define __GL_FBTYPE_ZX 19

// fbprobe.cpp
__glFrameStore *__glFrameStoreInit(const char *deviceName, GLboolean xRendering);
GLint __glProbeFrameStore(__glFrameStore *fs, GLboolean *xRendering);
GLint __glSelectFrameStore(__glFrameStore *fs, GLboolean xRendering);
const char *__glFrameStoreTypeName(GLint type);
[[noreturn]] void __glFatalError(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// The buffers of a direct context on a frame store: front (and back when
// double-buffered) colour buffers set up by `initColour`, then the
// accumulation, depth and stencil buffers the visual asks for.
struct __glDDXVisualConfig;
struct __glColorBuffer;
struct __glRenderContextRec;
typedef struct __glRenderContextRec __glRenderContext;
void __glFrameStoreInitBuffers(__glRenderContext *gc, __glDDXVisualConfig *config,
                               void (*initColour)(__glRenderContext *gc, __glColorBuffer *cfb,
                                                  const __glDDXVisualConfig *config));

// Back-end frame-store initialisers: 1 on success, 0 on failure.
GLint __glCG6InitFrameStore(__glFrameStore *fs, GLuint size);
GLint __glLeoInitFrameStore(__glFrameStore *fs, GLuint size);
GLint __glXimgInitFrameStore(__glFrameStore *fs, GLuint size);

} // extern "C"

#endif

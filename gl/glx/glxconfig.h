// Visual configurations, the GLX resource table and the per-screen table.
#ifndef KRVGL_GLXCONFIG_H
#define KRVGL_GLXCONFIG_H

#include <GL/glx.h>
#include <cstdint>

#include "framestore.h"

extern "C" {

// One fixed visual configuration: eighteen 32-bit words.
struct __glDDXVisualConfig {
    GLint frameStoreType;
    GLint visualClass;
    GLint rgba;
    GLint redSize, greenSize, blueSize, alphaSize;
    GLint accumRedSize, accumGreenSize, accumBlueSize, accumAlphaSize;
    GLint doubleBuffer;
    GLint stereo;
    GLint bufferSize;
    GLint depthSize;
    GLint stencilSize;
    GLint auxBuffers;
    GLint level;
};

#define __glXVisualConfigSize 10
extern __glDDXVisualConfig __glDDXVisualConfigs[__glXVisualConfigSize];

// Per screen: the frame store for indirect (0) and direct (1) access.
struct __glXScreenRec {
    __glFrameStore *frameStore[2];
};
extern __glXScreenRec *__glXScreens;
extern GLint __glXScreenCount;

GLint __glXFindEntry(Display *dpy, GLint screen, VisualID vid, GLint direct);
GLint __glXFindOverlayEntry(Display *dpy, GLint screen, VisualID vid, GLint direct);
GLint __glXFindData(GLint entry, GLint attribute, GLint *value);
void __glXModifyDatabase(void);

// Resource types.
#define __GLX_RES_DRAWABLE 0
#define __GLX_RES_CONTEXT 2

GLboolean __glXAddResource(GLint type, uintptr_t key, void *value);
GLboolean __glXFindResource(GLint type, uintptr_t key, void **value);
GLboolean __glXDeleteResource(GLint type, uintptr_t key);
GLint __glXFindNextResource(GLint type, void **value, GLint start);
void __glGlxPxRelease(void);

} // extern "C"

#endif

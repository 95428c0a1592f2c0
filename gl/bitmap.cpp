// Bitmaps.  Minimal form: bitmaps are not drawn yet.
#include "glcontext.h"

extern "C" {


void __glRenderBitmap(__glRenderContext *, const void *, const GLubyte *) {}
} // extern "C"

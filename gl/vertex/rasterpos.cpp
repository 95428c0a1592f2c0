// Raster position and rectangles.  Minimal form: rectangles are not drawn
// yet.
#include "glcontext.h"

extern "C" {

void __glRect(__glRenderContext *, GLfloat, GLfloat, GLfloat, GLfloat) {}

} // extern "C"

// Draw, read and copy pixels.  Minimal form: nothing is drawn, read or
// copied yet.
#include "glcontext.h"

extern "C" {

void __glDoDrawPixels(__glRenderContext *, GLsizei, GLsizei, GLenum, GLenum, const GLvoid *) {}
void __glDoReadPixels(__glRenderContext *, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, GLvoid *) {}
void __glDoCopyPixels(__glRenderContext *, GLint, GLint, GLsizei, GLsizei, GLenum) {}

} // extern "C"

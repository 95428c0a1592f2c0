// Selection.  Minimal form: hits are not recorded yet.
#include "glcontext.h"

extern "C" {


void __glSelectPoint(__glRenderContext *, __glVertexRecord *) {}
void __glSelectLine(__glRenderContext *, __glVertexRecord *, __glVertexRecord *) {}
void __glSelectTriangle(__glRenderContext *, __glVertexRecord *, __glVertexRecord *, __glVertexRecord *) {}

void __glInitSelect(__glRenderContext *gc)
{
    __glSelectState &s = gc->select;
    s.hit = GL_FALSE;
    s.overflowed = GL_FALSE;
    s.buffer = nullptr;
    s.bufferWrittenTo = nullptr;
    s.bufferMaxCount = 0;
    s.hits = 0;
    s.sp = &s.stack[0];
}
} // extern "C"

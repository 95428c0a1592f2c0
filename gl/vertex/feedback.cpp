// Feedback.  Minimal form: primitives are not written to the buffer yet.
#include "glcontext.h"

extern "C" {


void __glFeedbackPoint(__glRenderContext *, __glVertexRecord *) {}
void __glFeedbackLine(__glRenderContext *, __glVertexRecord *, __glVertexRecord *) {}
void __glFeedbackTriangle(__glRenderContext *, __glVertexRecord *, __glVertexRecord *, __glVertexRecord *) {}

void __glInitFeedback(__glRenderContext *gc)
{
    gc->feedback.overflow = GL_FALSE;
}
} // extern "C"

// Primitive assembly: the begin procedures.  Minimal form: a primitive opens
// (the pool restarts and the vertex slot marks the context as inside
// glBegin/glEnd) but its vertices are not assembled yet.
#include "glcontext.h"

extern "C" {

static void ignoreVertex(__glRenderContext *, __glVertexRecord *) {}

static void beginPrimitive(__glRenderContext *gc)
{
    gc->vertex.vbufNext = &gc->vertex.vbuf[0];
    gc->procs.vertexProc = ignoreVertex;
    gc->procs.endProc = __glEndPrim;
}

void __glBeginPoints(__glRenderContext *gc) { beginPrimitive(gc); }
void __glBeginLines(__glRenderContext *gc) { beginPrimitive(gc); }
void __glBeginLLoop(__glRenderContext *gc) { beginPrimitive(gc); }
void __glBeginLStrip(__glRenderContext *gc) { beginPrimitive(gc); }
void __glBeginTriangles(__glRenderContext *gc) { beginPrimitive(gc); }
void __glBeginTStrip(__glRenderContext *gc) { beginPrimitive(gc); }
void __glBeginTFan(__glRenderContext *gc) { beginPrimitive(gc); }
void __glBeginQuads(__glRenderContext *gc) { beginPrimitive(gc); }
void __glBeginQStrip(__glRenderContext *gc) { beginPrimitive(gc); }
void __glBeginPolygon(__glRenderContext *gc) { beginPrimitive(gc); }

} // extern "C"

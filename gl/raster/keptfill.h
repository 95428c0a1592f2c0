// The kept fill: the fill of smooth-shaded, depth-tested triangles
// (RGBZModes, SmoothZModes; GL_LESS, GL_LEQUAL) into the colour buffer's
// rows that a primitive keeps (gc->keptRows) where those rows cover the
// whole clip box.  fillDirect (trirgbz.cpp) chooses it at a primitive's
// first triangle; the primitive's later triangles go to it straight
// (trifill::keptFill, or the render proc through keptSmoothFill and
// lazyKeptFill).
//
// It exists for speed.  Scenes draw most of their triangles a few pixels
// large, and for those trifill::fill's set-up (every gradient, both halves'
// edges, the shade record) costs more than their spans; the kept fill sets
// up only what the triangle's rows use, walks both halves in one loop with
// every stepped value in registers, and for a triangle whose vertices are
// left to it (a back face left unlit by the render proc, or a list
// replay's front face of less than a pixel) lights them and sets up the
// colours only at the first pixel that passes the depth test, so that
// such a triangle that covers no pixel centre or only hidden ones (most of
// a far molecule's) costs no lighting and no colour set-up.
//
// It is trifill::fill with DirectSpans<F, Write, Alpha, true>
// (directspans.h) written again: each value it stores is computed by the
// same operations in the same order, so the pixels are the same to the bit
// (the GL back-end tests draw scenes both ways and compare the buffers).
// It shares trifill's depthValue for the spans; its own forms of rowSpan
// (on the edges held in a vector register) and, branch-free and two values
// at a time, of saturateInt, depthValue (the left edges' set-up), fixedX
// and fixedStep give their values for every input it can meet.  A change
// to the arithmetic of trifill::fill must be made here too (and, where it
// moves the pixels a triangle can reach, to footprint.h).  Without SSE2
// there is no separate kept fill: the kept rows are filled by
// trifill::fill with DirectSpans.  Each fill is compiled twice, for the
// build's baseline and for processors with AVX2 (__glWideStores chooses
// when a primitive's fill is chosen); the tests draw with both.
#ifndef KRVGL_KEPTFILL_H
#define KRVGL_KEPTFILL_H

#include "trifill.h"

namespace trifill {

// Works out where the kept fills find the context's kept rows, when
// fillDirect is granted them.
void makeKeptCursor(const __glRenderContext *gc);

// The kept fill of modes M (RGBZModes or SmoothZModes) for the depth
// function func (GL_LESS or GL_LEQUAL), writing depth when write and the
// alpha plane when alpha (and M has alpha).
template <class M>
__glFillTriangleProc keptRowsFill(GLenum func, bool write, bool alpha);

} // namespace trifill

#endif

// Polygon state: glCullFace, glFrontFace, glPolygonMode and
// glPolygonStipple.
#include <cstdio>

#include "glpixel.h"

namespace {

inline bool validFace(GLenum face)
{
    return face == GL_FRONT || face == GL_BACK || face == GL_FRONT_AND_BACK;
}

// Any value other than GL_POINT or GL_LINE comes out as GL_FILL, so the mode has to be checked
// before this is called.
const char *modeName(GLenum mode)
{
    return mode == GL_POINT ? "GL_POINT" : mode == GL_LINE ? "GL_LINE" : "GL_FILL";
}

} // namespace

extern "C" {

void __glim_CullFace(GLenum mode)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    // The cull test in rendertri.h treats whatever is neither GL_FRONT nor GL_FRONT_AND_BACK as
    // GL_BACK, so a bad value must be rejected before it is stored.
    if (!validFace(mode)) {
        __glSetError(gc, GL_INVALID_ENUM);
        return;
    }
    gc->state.polygon.cull = mode;
    if (mode == GL_FRONT) {
        __glTrace("glCullFace(FRONT);\n");
    } else if (mode == GL_BACK) {
        __glTrace("glCullFace(BACK);\n");
    }
    __GL_MARK_DIRTY(gc, __GL_DIRTY_POLYGON, __GL_DIRTY_CULL_FACE);
    __glPickAll(gc);
}

void __glim_FrontFace(GLenum mode)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    if (mode != GL_CW && mode != GL_CCW) {
        __glSetError(gc, GL_INVALID_ENUM);
        return;
    }
    // The winding it holds already changes nothing the pickers choose
    // from: they are not run again.
    const bool unchanged = gc->state.polygon.frontFaceDirection == mode;
    gc->state.polygon.frontFaceDirection = mode;
    __glTrace(mode == GL_CW ? "glFrontFace(GL_CW);\n" : "glFrontFace(GL_CCW);\n");
    __GL_MARK_DIRTY(gc, __GL_DIRTY_POLYGON, __GL_DIRTY_FRONT_FACE);
    if (!unchanged) {
        __glPickAll(gc);
    }
}

void __glim_PolygonMode(GLenum face, GLenum mode)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    if ((mode != GL_POINT && mode != GL_LINE && mode != GL_FILL) || !validFace(face)) {
        __glSetError(gc, GL_INVALID_ENUM);
        return;
    }
    __glPolygonState &ps = gc->state.polygon;
    // GL_FRONT_AND_BACK passes both this test and the one below: it sets both modes, marks both
    // dirty bits and traces two calls.
    if (face != GL_BACK) {
        ps.frontMode = mode;
        __glTrace("glPolygonMode(GL_FRONT, %s);\n", modeName(mode));
        __GL_MARK_DIRTY(gc, __GL_DIRTY_POLYGON, __GL_DIRTY_POLYGON_MODE_FRONT);
    }
    if (face != GL_FRONT) {
        ps.backMode = mode;
        __glTrace("glPolygonMode(GL_BACK, %s);\n", modeName(mode));
        __GL_MARK_DIRTY(gc, __GL_DIRTY_POLYGON, __GL_DIRTY_POLYGON_MODE_BACK);
    }
    // Only the triangle procs are picked again here, not everything as __glPickAll does for
    // culling and winding.
    if (gc->procs.pickTriangleProcs) {
        gc->procs.pickTriangleProcs(gc);
    }
}

void __glim_PolygonStipple(const GLubyte *mask)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    // A null mask keeps the stored pattern, yet the conversion, the trace and the dirty mark still
    // follow.
    if (mask) {
        // The pattern is 32 by 32 bits; stippleMask in span.cpp takes row y & 31 and rotates it by
        // x & 31, so window pixel (33, 40) uses row 8 rotated by 1.
        __glFillImage(gc, 32, 32, GL_COLOR_INDEX, GL_BITMAP, mask, gc->state.polygonStipple.stipple);
    }
    __glConvertStipple(gc);
    __glTrace("glPolyStipple(?);\n");
    __GL_MARK_DIRTY(gc, __GL_DIRTY_POLYGON, __GL_DIRTY_POLYGON_STIPPLE);
}

} // extern "C"

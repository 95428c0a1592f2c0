// Feedback: in GL_FEEDBACK render mode every point, line and triangle that
// survives clipping, and the raster position of the pixel commands, are
// written into the application's buffer as tokens and vertex values
// instead of being drawn.
#include <cstdio>

#include "glcontext.h"

namespace {

// Turns primitives and raster positions into a flat run of floats: a token, then the vertex values
// that the buffer's type asks for. The primitive functions first make sure that the vertices have
// the colours they need, write their token, and hand each vertex to one shared routine. That
// routine puts its values through a single bounds-checked writer, so the write position and the
// overflow flag in gc->feedback are shared by everything here. The application's buffer has to be
// set before feedback mode is entered, since setting it during that mode is refused.
constexpr GLfloat kPassThroughToken = 1792.0f;
constexpr GLfloat kPointToken = 1793.0f;
constexpr GLfloat kLineToken = 1794.0f;
constexpr GLfloat kPolygonToken = 1795.0f;
constexpr GLfloat kBitmapToken = 1796.0f;
constexpr GLfloat kDrawPixelToken = 1797.0f;
constexpr GLfloat kCopyPixelToken = 1798.0f;
constexpr GLfloat kLineResetToken = 1799.0f;

// Asks only whether a needed bit is missing; extra valid bits do not cause another validation.
inline void validate(__glRenderContext *gc, __glVertexRecord *v, GLuint needs)
{
    if (needs & ~v->validMask) {
        v->validate(gc, v, needs);
    }
}

// Points and line ends: front colour and everything the state needs.
inline void validateFront(__glRenderContext *gc, __glVertexRecord *v)
{
    GLuint needs = gc->vertex.vertexNeeds | __GL_VX_FRONT_COLOR;
    if (v->validMask != needs) {
        v->validate(gc, v, needs);
    }
}

} // namespace

extern "C" {

void __glInitFeedback(__glRenderContext *gc)
{
    gc->feedback.overflow = GL_FALSE;
}

// The one place that stores into the buffer. Overflow means that a value did not fit, not that the
// buffer is full: with size 2, two values leave the flag clear and the third sets it. After that
// everything is dropped, so a record can end partway through.
void __glFeedbackTag(__glRenderContext *gc, GLfloat value)
{
    __glFeedbackState &fb = gc->feedback;
    if (fb.overflow) {
        return;
    }
    if (fb.current < fb.buffer + fb.bufferSize) {
        *fb.current++ = value;
    } else {
        fb.overflow = GL_TRUE;
    }
}

// Values per vertex grow with the type: 2 for GL_2D, 3 for GL_3D, then in RGBA mode 7 for
// GL_3D_COLOR, 11 with texture and 12 with clip w as well. The colour is read through vx->color
// without being validated here, so callers must have it ready.
void __glFeedbackVertex(__glRenderContext *gc, __glVertexRecord *vx)
{
    const GLenum type = gc->feedback.type;
    const __glCoord &w = vx->windowCoord;
    // Window coordinates carry the context's offset, which is taken off in double before rounding
    // to float.
    __glFeedbackTag(gc, GLfloat(double(w.x) - gc->xOffset));
    __glFeedbackTag(gc, GLfloat(double(w.y) - gc->yOffset));
    if (type == GL_2D) {
        return;
    }
    double depthScale = double(GLuint(gc->depthBuffer.scale));
    // A scale that truncates to zero gives depth 0 rather than a division by zero.
    __glFeedbackTag(gc, depthScale != 0.0 ? GLfloat(double(w.z) / depthScale) : 0.0f);
    if (type == GL_4D_COLOR_TEXTURE) {
        __glFeedbackTag(gc, vx->clipCoord.w);
    }
    if (type == GL_3D) {
        return;
    }
    const __glColor &c = *vx->color;
    // In colour index mode the index sits in the red component and is the only colour value
    // written, so such vertices are three values shorter.
    if (gc->modes.colorIndexMode) {
        __glFeedbackTag(gc, c.r);
    } else {
        const __glColorBuffer &f = gc->front;
        // Colours are held in buffer units; the reciprocal scales bring them back to the
        // application's range.
        __glFeedbackTag(gc, c.r * f.oneOverRedScale);
        __glFeedbackTag(gc, c.g * f.oneOverGreenScale);
        __glFeedbackTag(gc, c.b * f.oneOverBlueScale);
        __glFeedbackTag(gc, c.a * f.oneOverAlphaScale);
    }
    if (type == GL_3D_COLOR) {
        return;
    }
    // Done this late so that types without texture never pay for texture validation.
    validate(gc, vx, gc->vertex.vertexNeeds | __GL_VX_TEXTURE);
    __glFeedbackTag(gc, vx->texture.s);
    __glFeedbackTag(gc, vx->texture.t);
    __glFeedbackTag(gc, vx->texture.r);
    __glFeedbackTag(gc, vx->texture.q);
}

void __glFeedbackPoint(__glRenderContext *gc, __glVertexRecord *vx)
{
    validateFront(gc, vx);
    __glFeedbackTag(gc, kPointToken);
    __glFeedbackVertex(gc, vx);
}

void __glFeedbackLine(__glRenderContext *gc, __glVertexRecord *a, __glVertexRecord *b)
{
    validateFront(gc, a);
    validateFront(gc, b);
    // A zero stippleBit marks the start of a new line pattern. Setting it to 1 makes the following
    // segments carry the plain line token until it is zeroed again.
    if (gc->stippleBit == 0) {
        gc->stippleBit = 1;
        __glFeedbackTag(gc, kLineResetToken);
    } else {
        __glFeedbackTag(gc, kLineToken);
    }
    __glFeedbackVertex(gc, a);
    __glFeedbackVertex(gc, b);
}

// Facing of a triangle from its window coordinates, with c as origin.
GLboolean __glTriangleFrontFacing(__glRenderContext *gc, const __glVertexRecord *a, const __glVertexRecord *b,
                                  const __glVertexRecord *c)
{
    GLfloat dxa = a->windowCoord.x - c->windowCoord.x;
    GLfloat dya = a->windowCoord.y - c->windowCoord.y;
    GLfloat dxb = b->windowCoord.x - c->windowCoord.x;
    GLfloat dyb = b->windowCoord.y - c->windowCoord.y;
    // Twice the signed area. With c at (0,0), a at (1,0) and b at (0,1) it is 1*1 - 0*0 = 1, so
    // counter-clockwise; a zero area counts as counter-clockwise too.
    GLfloat area = GLfloat(double(dxa) * dyb - double(dxb) * dya);
    bool ccw = area >= 0.0f;
    bool front = gc->state.polygon.frontFaceDirection == GL_CCW ? ccw : !ccw;
    return front ? GL_TRUE : GL_FALSE;
}

GLboolean __glTriangleCulled(__glRenderContext *gc, GLboolean front)
{
    if (!gc->state.enables.cullFace) {
        return GL_FALSE;
    }
    switch (gc->state.polygon.cull) {
    case GL_FRONT_AND_BACK: return GL_TRUE;
    case GL_FRONT: return front;
    case GL_BACK: return !front;
    default: return GL_FALSE;
    }
}

void __glFeedbackTriangle(__glRenderContext *gc, __glVertexRecord *a, __glVertexRecord *b, __glVertexRecord *c)
{
    // Triangles reach feedback with valid window coordinates (the clippers
    // see to it).
    GLboolean front = __glTriangleFrontFacing(gc, a, b, c);
    // Leaving here is harmless to the vertices, as no colour pointer has been changed yet.
    if (__glTriangleCulled(gc, front)) {
        return;
    }
    const GLuint needs = gc->vertex.vertexNeeds;
    const bool twoSided = gc->state.enables.lighting && gc->state.light.model.twoSided;
    const bool useBack = !front && twoSided;
    __glVertexRecord *v[3] = {a, b, c};
    if (gc->state.light.shadeModel == GL_FLAT) {
        // The provoking vertex need not be one of the three corners; without one set, the last
        // corner supplies the flat colour.
        __glVertexRecord *pv = gc->vertex.provokingVertex ? gc->vertex.provokingVertex : c;
        GLuint bit = useBack ? __GL_VX_BACK_COLOR : __GL_VX_FRONT_COLOR;
        validate(gc, pv, (needs & (__GL_VX_NORMAL | __GL_VX_EYE)) | bit);
        __glColor *color = useBack ? &pv->backColor : &pv->frontColor;
        for (__glVertexRecord *r : v) {
            // All corners borrow the provoking vertex's colour, so their own colours are not
            // requested by this step.
            r->color = color;
            validate(gc, r, needs);
        }
    } else {
        for (__glVertexRecord *r : v) {
            if (useBack) {
                r->color = &r->backColor;
                validate(gc, r, needs | __GL_VX_BACK_COLOR);
            } else {
                // Front colours need no pointer change: r->color is expected to point at
                // frontColor already, which the loop at the end restores.
                validate(gc, r, needs | __GL_VX_FRONT_COLOR);
            }
        }
    }

    const __glPolygonState &ps = gc->state.polygon;
    switch (front ? ps.frontMode : ps.backMode) {
    case GL_POINT:
        for (__glVertexRecord *r : v) {
            if (r->edgeFlag) {
                __glFeedbackTag(gc, kPointToken);
                __glFeedbackVertex(gc, r);
            }
        }
        break;
    case GL_LINE: {
        bool first = true;
        for (int i = 0; i < 3; i++) {
            __glVertexRecord *p = v[i], *q = v[(i + 1) % 3];
            // An edge belongs to its starting vertex, giving a-b, b-c and c-a. If a's flag is
            // clear, b-c is the first edge written and takes the reset token.
            if (p->edgeFlag) {
                __glFeedbackTag(gc, first ? kLineResetToken : kLineToken);
                __glFeedbackVertex(gc, p);
                __glFeedbackVertex(gc, q);
                first = false;
            }
        }
        break;
    }
    case GL_FILL:
        __glFeedbackTag(gc, kPolygonToken);
        // The vertex count follows the polygon token; a filled GL_3D triangle thus takes 2 + 3 * 3
        // = 11 values.
        __glFeedbackTag(gc, 3.0f);
        __glFeedbackVertex(gc, a);
        __glFeedbackVertex(gc, b);
        __glFeedbackVertex(gc, c);
        break;
    default: break;
    }
    // Vertices may be shared with later primitives, so back or borrowed colours must not stay
    // selected.
    for (__glVertexRecord *r : v) {
        r->color = &r->frontColor;
    }
}

void __glFeedbackBitmap(__glRenderContext *gc, __glVertexRecord *rasterPos)
{
    __glFeedbackTag(gc, kBitmapToken);
    __glFeedbackVertex(gc, rasterPos);
}

void __glFeedbackDrawPixels(__glRenderContext *gc, __glVertexRecord *rasterPos)
{
    __glFeedbackTag(gc, kDrawPixelToken);
    __glFeedbackVertex(gc, rasterPos);
}

void __glFeedbackCopyPixels(__glRenderContext *gc, __glVertexRecord *rasterPos)
{
    __glFeedbackTag(gc, kCopyPixelToken);
    __glFeedbackVertex(gc, rasterPos);
}

// ---------------------------------------------------------------------------
// Commands.

void __glim_FeedbackBuffer(GLsizei size, GLenum type, GLfloat *buffer)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    // Relies on the five type enums being consecutive. All checks come before any store, so a
    // rejected call keeps the earlier buffer.
    if (type < GL_2D || type > GL_4D_COLOR_TEXTURE) {
        __glSetError(gc, GL_INVALID_ENUM);
        return;
    }
    if (size < 0) {
        __glSetError(gc, GL_INVALID_VALUE);
        return;
    }
    if (gc->renderMode == GL_FEEDBACK) {
        __glSetError(gc, GL_INVALID_OPERATION);
        return;
    }
    __glFeedbackState &fb = gc->feedback;
    fb.buffer = fb.current = buffer;
    fb.bufferSize = size;
    fb.overflow = GL_FALSE;
    fb.type = type;
    __glTrace("FLGSET_FEEDBACK_BUFF;\n");
    __GL_MARK_DIRTY(gc, __GL_DIRTY_FEEDBACK_SELECT, __GL_DIRTY_FEEDBACK_BUFF);
}

void __glim_PassThrough(GLfloat token)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    __glTrace("FLGSET_PASS_THRU;\n");
    __GL_MARK_DIRTY(gc, __GL_DIRTY_FEEDBACK_SELECT, __GL_DIRTY_PASS_THRU);
    // Outside feedback mode the command still leaves its dirty mark but writes nothing.
    if (gc->renderMode == GL_FEEDBACK) {
        __glFeedbackTag(gc, kPassThroughToken);
        __glFeedbackTag(gc, token);
    }
}

} // extern "C"

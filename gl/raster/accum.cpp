// The accumulation buffer: four signed 16-bit components per pixel in
// software memory, rows bottom-up.  A component of 32767 stands for a colour
// component at full intensity; arithmetic is done in 32 bits and the low 16
// bits are kept (no saturation).  Every operation works on the clip box.
#include <cstdint>

#include "glcontext.h"

namespace {

// Implements glAccum and glClearAccum on a software buffer. A command checks the context, then
// hands the operation to a procedure that walks the clip box row by row: load and accumulate pull
// colour spans from the read buffer, return pushes rows through a colour buffer's return span, and
// clear, multiply and add rewrite the stored shorts in place. Conversion between colour units and
// accumulation units rests on the front buffer's scales, so those must be set before this buffer
// is initialised. Pixel memory comes separately, through the update procedure, and without it the
// operations change nothing.
struct Scales {
    GLfloat c[4];
};

// 32767 over each colour scale of the front buffer, as floats.
Scales accumScales(const __glRenderContext *gc)
{
    // The front buffer's scales serve whichever buffer is read or drawn. With a redScale of 255
    // the factor is 32767 / 255, about 128.498 accumulation units per colour unit.
    const __glColorBuffer &cfb = gc->front;
    return Scales{{GLfloat(32767.0 / cfb.redScale), GLfloat(32767.0 / cfb.greenScale), GLfloat(32767.0 / cfb.blueScale),
                   GLfloat(32767.0 / cfb.alphaScale)}};
}

// Overflow wraps round instead of stopping at the limit: 40000 becomes 40000 - 65536 = -25536.
GLshort low16(int64_t v)
{
    return GLshort(uint16_t(uint64_t(v) & 0xFFFFu));
}

// x and y still carry the context's offsets, which come off here before indexing. The result
// points at the red short of the pixel, and the other three components follow it.
GLshort *rowOf(__glAccumBuffer *afb, GLint x, GLint y)
{
    const __glRenderContext *gc = afb->header.context;
    auto *base = static_cast<GLshort *>(afb->header.base);
    return base + 4 * (size_t(y - gc->yOffset) * size_t(afb->header.outerWidth) + size_t(x - gc->xOffset));
}

// The base is null when no memory could be had for the drawable, and an empty clip box leaves no
// pixel to visit; either way the callers return early.
bool usable(const __glAccumBuffer *afb)
{
    const __glRenderContext *gc = afb->header.context;
    return gc && afb->header.base && gc->clipBox.x1 > gc->clipBox.x0 && gc->clipBox.y1 > gc->clipBox.y0;
}

// GL_LOAD (add false) and GL_ACCUM (add true): rows are read in pieces of at
// most the span width.
void loadOrAccumulate(__glAccumBuffer *afb, GLfloat value, bool add)
{
    if (!usable(afb)) {
        return;
    }
    __glRenderContext *gc = afb->header.context;
    __glColorBuffer *rb = gc->readBuffer ? gc->readBuffer : &gc->front;
    const Scales s = accumScales(gc);
    // The operation's value is folded into the unit conversion once, ahead of the pixel loops.
    // With value 0.5 and scale 255 the factor is about 64.249, so a red of 255 gives 16383.5,
    // truncated to 16383.
    const GLfloat f[4] = {GLfloat(double(value) * s.c[0]), GLfloat(double(value) * s.c[1]),
                          GLfloat(double(value) * s.c[2]), GLfloat(double(value) * s.c[3])};
    // One buffer per thread, reused by later calls, which keeps a full-width span off the stack.
    static thread_local __glColor span[__GL_MAX_SPAN_WIDTH];
    const __glClipBox &box = gc->clipBox;
    for (GLint y = box.y0; y < box.y1; y++) {
        for (GLint x0 = box.x0; x0 < box.x1; x0 += __GL_MAX_SPAN_WIDTH) {
            const GLint w = box.x1 - x0 < __GL_MAX_SPAN_WIDTH ? box.x1 - x0 : __GL_MAX_SPAN_WIDTH;
            rb->readSpan(rb, x0, y, span, w);
            GLshort *acc = rowOf(afb, x0, y);
            for (GLint i = 0; i < w; i++) {
                const GLfloat c[4] = {span[i].r, span[i].g, span[i].b, span[i].a};
                for (int k = 0; k < 4; k++) {
                    const int64_t v = int64_t(double(c[k]) * double(f[k]));
                    // The sum is formed in 64 bits and only then cut to 16, so accumulating past
                    // 32767 wraps as low16 describes.
                    acc[4 * i + k] = low16(add ? int64_t(acc[4 * i + k]) + v : v);
                }
            }
        }
    }
}

// Replaces each component in the clip box with op(k, old value), where k runs 0 to 3 for red,
// green, blue, alpha. It makes the usable check itself, so callers need not repeat it.
template <typename F>
void eachComponent(__glAccumBuffer *afb, F op)
{
    if (!usable(afb)) {
        return;
    }
    const __glClipBox &box = afb->header.context->clipBox;
    for (GLint y = box.y0; y < box.y1; y++) {
        GLshort *acc = rowOf(afb, box.x0, y);
        for (GLint i = 0; i < box.x1 - box.x0; i++) {
            for (int k = 0; k < 4; k++) {
                acc[4 * i + k] = op(k, acc[4 * i + k]);
            }
        }
    }
}

GLfloat colorScale(const __glRenderContext *gc, int k)
{
    const __glColorBuffer &cfb = gc->front;
    const GLfloat s[4] = {cfb.redScale, cfb.greenScale, cfb.blueScale, cfb.alphaScale};
    return s[k];
}

// Hands the colour buffer a pointer straight into accumulation memory, a full clip-box row per
// call. Scaling by value is left to the return span.
void returnRows(__glColorBuffer *cfb, __glAccumBuffer *afb, GLfloat value)
{
    const __glClipBox &box = afb->header.context->clipBox;
    for (GLint y = box.y0; y < box.y1; y++) {
        cfb->returnSpan(cfb, box.x0, y, rowOf(afb, box.x0, y), value, box.x1 - box.x0);
    }
}

} // namespace

extern "C" {

void __glAccum64Pick(__glRenderContext *, __glAccumBuffer *) {}

void __glAccum64Clear(__glAccumBuffer *afb)
{
    __glRenderContext *gc = afb->header.context;
    // Only the context is tested here, because the scales below are read through it; eachComponent
    // tests the rest.
    if (!gc) {
        return;
    }
    const Scales s = accumScales(gc);
    const GLfloat c[4] = {gc->state.accum.clear.r, gc->state.accum.clear.g, gc->state.accum.clear.b,
                          gc->state.accum.clear.a};
    GLshort v[4];
    for (int k = 0; k < 4; k++) {
        // The colour scale and its inverse factor cancel, leaving the clear value times 32767: a
        // clear red of 0.5 stores 16383 after truncation.
        v[k] = low16(int64_t(double(c[k]) * double(colorScale(gc, k)) * double(s.c[k])));
    }
    eachComponent(afb, [&](int k, GLshort) { return v[k]; });
}

void __glAccum64Accumulate(__glAccumBuffer *afb, GLfloat value)
{
    loadOrAccumulate(afb, value, true);
}

void __glAccum64Load(__glAccumBuffer *afb, GLfloat value)
{
    loadOrAccumulate(afb, value, false);
}

void __glAccum64Return(__glAccumBuffer *afb, GLfloat value)
{
    if (!usable(afb)) {
        return;
    }
    __glRenderContext *gc = afb->header.context;
    const GLenum mode = gc->state.raster.drawBuffer;
    if (mode == GL_NONE) {
        return; // no colour buffer to return into
    }
    // Both buffers are written only in double-buffer mode. A single-buffered context with
    // GL_FRONT_AND_BACK takes the other branch and writes its one draw buffer.
    if (gc->modes.doubleBufferMode && mode == GL_FRONT_AND_BACK) {
        returnRows(&gc->front, afb, value);
        returnRows(&gc->back, afb, value);
    } else if (gc->drawBuffer) {
        returnRows(gc->drawBuffer, afb, value);
    }
}

void __glAccum64Mult(__glAccumBuffer *afb, GLfloat value)
{
    if (value == 0.0f) {
        eachComponent(afb, [](int, GLshort) { return GLshort(0); });
        return;
    }
    // The product is truncated toward zero, so 3 times 0.5 gives 1 and -3 times 0.5 gives -1.
    eachComponent(afb, [value](int, GLshort a) { return low16(int64_t(double(a) * double(value))); });
}

void __glAccum64Add(__glAccumBuffer *afb, GLfloat value)
{
    __glRenderContext *gc = afb->header.context;
    if (!gc) {
        return;
    }
    const Scales s = accumScales(gc);
    int64_t inc[4];
    for (int k = 0; k < 4; k++) {
        // The same increment serves every pixel, so it is worked out once per component. The added
        // 0.5 rounds a positive value to nearest: 0.25 is 8191.75 units and becomes 8192.
        inc[k] = int64_t(double(value) * double(colorScale(gc, k)) * double(s.c[k]) + 0.5);
    }
    eachComponent(afb, [&](int k, GLshort a) { return low16(int64_t(a) + inc[k]); });
}

static void updateAccum(__glDrawableRecord *dr, __glSoftMemory *mem, __glAccumBuffer *afb)
{
    __glUpdateSoft(dr, mem, &afb->header);
}

// The buffer's colour factors (`redScale`..`alphaScale`) are the colour
// units of one accumulation unit, as the colour buffers' return span reads
// them.
void __glInitAccum64(__glRenderContext *gc, __glAccumBuffer *afb)
{
    afb->header.kind = __GL_ACCUM_BUFFER;
    afb->header.context = gc;
    // Four 16-bit components make 8 bytes a pixel, the size __glUpdateSoft uses to work out the
    // allocation.
    afb->header.elementSize = 8;
    // A colour-index context gets no factors here, and __glim_Accum refuses such contexts.
    if (!gc->modes.colorIndexMode) {
        const Scales s = accumScales(gc);
        afb->redScale = 1.0f / s.c[0];
        afb->greenScale = 1.0f / s.c[1];
        afb->blueScale = 1.0f / s.c[2];
        afb->alphaScale = 1.0f / s.c[3];
    }
    afb->clear = __glAccum64Clear;
    afb->update = updateAccum;
    afb->destroy = __glDestroySoft;
}

void __glim_ClearAccum(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    // The range includes negative values because the stored components are signed. Conversion to
    // accumulation units waits until the buffer is cleared.
    auto clamp = [](GLfloat v) { return v < -1.0f ? -1.0f : v > 1.0f ? 1.0f : v; };
    gc->state.accum.clear = __glColor{clamp(red), clamp(green), clamp(blue), clamp(alpha)};
    __glTrace("FLGSET_ACCUM_CLEAR_VALUE;\n");
    __GL_MARK_DIRTY(gc, __GL_DIRTY_COLOR_BUFFER, __GL_DIRTY_ACCUM_CLEAR_VALUE);
}

void __glim_Accum(GLenum op, GLfloat value)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    __glDrawnOutOfOrder(gc);
    // This check precedes the one on op, so an unknown op on a context without an accumulation
    // buffer reports GL_INVALID_OPERATION, not GL_INVALID_ENUM.
    if (!gc->modes.haveAccumBuffer || gc->modes.colorIndexMode) {
        __glSetError(gc, GL_INVALID_OPERATION);
        return;
    }
    __glTrace("FLGSET_ACCUM;\n");
    __GL_MARK_DIRTY(gc, __GL_DIRTY_COLOR_BUFFER, __GL_DIRTY_ACCUM);
    __glAccumBuffer *afb = &gc->accumBuffer;
    switch (op) {
    case GL_ACCUM: __glAccum64Accumulate(afb, value); break;
    case GL_LOAD: __glAccum64Load(afb, value); break;
    case GL_RETURN: __glAccum64Return(afb, value); break;
    case GL_MULT: __glAccum64Mult(afb, value); break;
    case GL_ADD: __glAccum64Add(afb, value); break;
    default: __glSetError(gc, GL_INVALID_ENUM); break;
    }
}

} // extern "C"

// The stencil buffer: the stencil commands, the 8-bit software buffer, and
// the per-pixel and per-span procedures through which the store procs and
// the span chain test fragments against it and update it.  Everything that
// depends on the stencil state lives in four 256-entry tables (test, and
// the new value after a failed stencil test, a failed depth test and a
// passed depth test), so testing or updating a pixel is one lookup.
#include <cstdio>

#include "glcontext.h"

namespace {

// Converts window coordinates to a byte address. The context offsets are removed first and rows
// are `outerWidth` bytes apart, so with zero offsets and an outerWidth of 1024, pixel (3, 2) is at
// base + 2051. Nothing is range-checked: the caller must pass a pixel inside the buffer. The
// ptrdiff_t cast keeps the row product from being computed in 32 bits.
inline GLubyte *element(__glStencilBuffer *sfb, GLint x, GLint y)
{
    const __glRenderContext *gc = sfb->header.context;
    return static_cast<GLubyte *>(sfb->header.base) + ptrdiff_t(y - gc->yOffset) * sfb->header.outerWidth +
           (x - gc->xOffset);
}

inline __glStencilBuffer *stencilOf(__glColorBuffer *cfb)
{
    return &cfb->header.context->stencilBuffer;
}

// Tells the span tests who applies the depth-pass update. With a depth stage to follow, the depth
// result is still unknown, so they leave that update alone; otherwise they apply it themselves.
inline bool depthStageActive(const __glRenderContext *gc)
{
    return gc->state.enables.depthTest && gc->modes.haveDepthBuffer;
}

// Computes the unmasked result of an operation; the write mask is applied by the table builder.
// GL_INCR and GL_DECR saturate at 255 and 0 instead of wrapping, and the cast cuts GL_INVERT to
// eight bits, so 0x0F gives 0xF0.
inline GLubyte applyOp(GLenum op, GLint v, GLint reference)
{
    switch (op) {
    case GL_ZERO: return 0;
    case GL_REPLACE: return GLubyte(reference);
    case GL_INCR: return GLubyte(v < 255 ? v + 1 : 255);
    case GL_DECR: return GLubyte(v > 0 ? v - 1 : 0);
    case GL_INVERT: return GLubyte(~v);
    default: return GLubyte(v); // GL_KEEP
    }
}

// Needed because applyOp treats an unknown operation as GL_KEEP and would hide the error.
inline bool validOp(GLenum op)
{
    return op == GL_ZERO || op == GL_INVERT || op == GL_KEEP || op == GL_REPLACE || op == GL_INCR || op == GL_DECR;
}

// Applies `table` to the span's pixels: all of them, or those whose mask
// bit equals `bitSet`.
void applySpan(__glStencilBuffer *sfb, const __glFragment *frag, GLint w, const GLubyte *table, const GLuint *mask,
               bool bitSet)
{
    GLubyte *e = element(sfb, frag->x, frag->y);
    for (GLint j = 0; j < w; j++) {
        if (mask) {
            const bool set = (mask[__GL_SPAN_MASK_WORD(j)] & __GL_SPAN_MASK_BIT(j)) != 0;
            // A null mask skips this test, so `bitSet` matters only for stippled spans.
            if (set != bitSet) {
                continue;
            }
        }
        // The whole byte can be replaced because the table entry already carries the bits
        // protected by the write mask.
        e[j] = table[e[j]];
    }
}

void failSpan(__glColorBuffer *cfb, __glFragment *frag, __glShade *, GLint w)
{
    __glStencilBuffer *sfb = stencilOf(cfb);
    applySpan(sfb, frag, w, sfb->failTable, nullptr, true);
}

void depthFailSpan(__glColorBuffer *cfb, __glFragment *frag, __glShade *, GLint w)
{
    __glStencilBuffer *sfb = stencilOf(cfb);
    applySpan(sfb, frag, w, sfb->depthFailTable, nullptr, true);
}

void depthPassSpan(__glColorBuffer *cfb, __glFragment *frag, __glShade *, GLint w)
{
    __glStencilBuffer *sfb = stencilOf(cfb);
    applySpan(sfb, frag, w, sfb->depthPassTable, nullptr, true);
}

// Fail and depth-fail: the pixels whose mask bit is clear.
void failStippledSpan(__glColorBuffer *cfb, __glFragment *frag, __glShade *, GLint w, GLuint *mask)
{
    __glStencilBuffer *sfb = stencilOf(cfb);
    applySpan(sfb, frag, w, sfb->failTable, mask, false);
}

void depthFailStippledSpan(__glColorBuffer *cfb, __glFragment *frag, __glShade *, GLint w, GLuint *mask)
{
    __glStencilBuffer *sfb = stencilOf(cfb);
    applySpan(sfb, frag, w, sfb->depthFailTable, mask, false);
}

// Depth-pass: the pixels whose mask bit is set.
void depthPassStippledSpan(__glColorBuffer *cfb, __glFragment *frag, __glShade *, GLint w, GLuint *mask)
{
    __glStencilBuffer *sfb = stencilOf(cfb);
    applySpan(sfb, frag, w, sfb->depthPassTable, mask, true);
}

// Tests a whole span and sends it on by one of three routes: all failed, all passed, or mixed.
// Only the mixed route hands a mask to the next stage, so uniform spans stay on the cheaper
// unmasked procedures.
void testSpan(__glColorBuffer *cfb, __glFragment *frag, __glShade *sh, GLint w)
{
    __glRenderContext *gc = cfb->header.context;
    __glStencilBuffer *sfb = &gc->stencilBuffer;
    const GLubyte *e = element(sfb, frag->x, frag->y);
    const GLint valueMask = gc->state.stencil.valueMask;
    // Must start at zero, since the loop only ever sets bits.
    GLuint pass[__GL_MAX_SPAN_MASK_WORDS] = {};
    GLint count = 0;
    for (GLint j = 0; j < w; j++) {
        if (sfb->testTable[e[j] & valueMask]) {
            pass[__GL_SPAN_MASK_WORD(j)] |= __GL_SPAN_MASK_BIT(j);
            count++;
        }
    }
    // With no survivors the chain ends here; later stages never see the span.
    if (count == 0) {
        sfb->failSpan(cfb, frag, sh, w);
        return;
    }
    if (count == w) {
        if (!depthStageActive(gc)) {
            sfb->depthPassSpan(cfb, frag, sh, w);
        }
        gc->procs.spanAfterStencil(cfb, frag, sh, w);
        return;
    }
    // The same mask serves both updates: the fail procedure takes the clear bits and the
    // depth-pass procedure the set ones, so no pixel is updated twice.
    sfb->failStippledSpan(cfb, frag, sh, w, pass);
    if (!depthStageActive(gc)) {
        sfb->depthPassStippledSpan(cfb, frag, sh, w, pass);
    }
    gc->procs.stippledSpanAfterStencil(cfb, frag, sh, w, pass);
}

// As testSpan, but pixels already clear in `in` were rejected earlier and must neither be tested
// nor have their stencil value changed.
void testStippledSpan(__glColorBuffer *cfb, __glFragment *frag, __glShade *sh, GLint w, GLuint *in)
{
    __glRenderContext *gc = cfb->header.context;
    __glStencilBuffer *sfb = &gc->stencilBuffer;
    const GLubyte *e = element(sfb, frag->x, frag->y);
    const GLint valueMask = gc->state.stencil.valueMask;
    GLuint pass[__GL_MAX_SPAN_MASK_WORDS] = {};
    GLuint failed[__GL_MAX_SPAN_MASK_WORDS];
    const GLint words = (w + 31) / 32;
    GLuint any = 0;
    for (GLint j = 0; j < w; j++) {
        const GLuint bit = __GL_SPAN_MASK_BIT(j);
        const GLint k = __GL_SPAN_MASK_WORD(j);
        if ((in[k] & bit) && sfb->testTable[e[j] & valueMask]) {
            pass[k] |= bit;
        }
    }
    for (GLint k = 0; k < words; k++) {
        // The fail procedure acts on clear bits, so pixels that were never live are set here to
        // shield them. With in = 0110 and pass = 0010, the low four bits become 1011: only bit 2,
        // live but failed, is updated.
        failed[k] = pass[k] | ~in[k];
        any |= pass[k];
    }
    sfb->failStippledSpan(cfb, frag, sh, w, failed);
    // Checked after the fail update, which is due even when no pixel survives.
    if (!any) {
        return;
    }
    if (!depthStageActive(gc)) {
        sfb->depthPassStippledSpan(cfb, frag, sh, w, pass);
    }
    gc->procs.stippledSpanAfterStencil(cfb, frag, sh, w, pass);
}

// ---------------------------------------------------------------------------
// Per pixel.

void store(__glStencilBuffer *sfb, GLint x, GLint y, GLint value)
{
    const GLint writeMask = sfb->header.context->state.stencil.writeMask;
    GLubyte *e = element(sfb, x, y);
    *e = GLubyte((*e & ~writeMask) | (value & writeMask));
}

GLint fetch(__glStencilBuffer *sfb, GLint x, GLint y)
{
    return *element(sfb, x, y);
}

// The value mask is applied to the stored value here, while the reference was masked when the
// table was built; both sides of the comparison need it.
GLboolean test(__glStencilBuffer *sfb, GLint x, GLint y)
{
    const GLint valueMask = sfb->header.context->state.stencil.valueMask;
    return sfb->testTable[*element(sfb, x, y) & valueMask];
}

// The index is the full stored byte, not the value under the value mask, because the operations
// work on the whole value. The same holds for the two procedures below.
void failOp(__glStencilBuffer *sfb, GLint x, GLint y)
{
    GLubyte *e = element(sfb, x, y);
    *e = sfb->failTable[*e];
}

void depthFailOp(__glStencilBuffer *sfb, GLint x, GLint y)
{
    GLubyte *e = element(sfb, x, y);
    *e = sfb->depthFailTable[*e];
}

void depthPassOp(__glStencilBuffer *sfb, GLint x, GLint y)
{
    GLubyte *e = element(sfb, x, y);
    *e = sfb->depthPassTable[*e];
}

// Clears only the pixels inside the clip box and only the bits in the write mask. Without memory
// it does nothing.
void clear(__glStencilBuffer *sfb)
{
    __glRenderContext *gc = sfb->header.context;
    if (!sfb->header.base) {
        return;
    }
    const __glStencilState &st = gc->state.stencil;
    // With writeMask 0x0F and clearValue 0x35, keep is 0xF0 and value is 0x05, so a pixel holding
    // 0xAB becomes 0xA5.
    const GLubyte keep = GLubyte(~st.writeMask), value = GLubyte(st.clearValue & st.writeMask);
    // The clip box, kept within the buffer's memory.
    GLint x0 = gc->clipBox.x0 - gc->xOffset, y0 = gc->clipBox.y0 - gc->yOffset;
    GLint x1 = gc->clipBox.x1 - gc->xOffset, y1 = gc->clipBox.y1 - gc->yOffset;
    x0 = x0 > 0 ? x0 : 0;
    y0 = y0 > 0 ? y0 : 0;
    // The upper bounds are exclusive. If the box misses the buffer, a start reaches or passes its
    // end and the loops do not run.
    x1 = x1 < sfb->header.width ? x1 : sfb->header.width;
    y1 = y1 < sfb->header.height ? y1 : sfb->header.height;
    GLubyte *base = static_cast<GLubyte *>(sfb->header.base);
    for (GLint y = y0; y < y1; y++) {
        GLubyte *e = base + ptrdiff_t(y) * sfb->header.outerWidth;
        for (GLint x = x0; x < x1; x++) {
            e[x] = GLubyte((e[x] & keep) | value);
        }
    }
}

void update(__glDrawableRecord *dr, __glSoftMemory *mem, __glStencilBuffer *sfb)
{
    __glUpdateSoft(dr, mem, &sfb->header);
}

void noValidate(__glRenderContext *, __glStencilBuffer *) {}

void pointTables(__glStencilBuffer *sfb)
{
    sfb->testTable = sfb->tableStorage[0];
    sfb->failTable = sfb->tableStorage[1];
    sfb->depthFailTable = sfb->tableStorage[2];
    sfb->depthPassTable = sfb->tableStorage[3];
}

inline void flag(__glRenderContext *gc, GLushort bit, const char *text)
{
    __glTrace("%s", text);
    __GL_MARK_DIRTY(gc, __GL_DIRTY_FOG_STENCIL, bit);
}

} // namespace

extern "C" {

// Connects the procedures and table pointers but does not fill the tables; __glValidateStencil
// must run with the stencil test enabled before any test or update relies on them.
void __glInitStencil8(__glRenderContext *gc, __glStencilBuffer *sfb)
{
    sfb->header.kind = __GL_STENCIL_BUFFER;
    sfb->header.elementSize = 1;
    sfb->header.context = gc;
    pointTables(sfb);
    sfb->validate = noValidate;
    sfb->store = store;
    sfb->fetch = fetch;
    sfb->test = test;
    sfb->failOpProc = failOp;
    sfb->depthFailOpProc = depthFailOp;
    sfb->depthPassOpProc = depthPassOp;
    sfb->testSpan = testSpan;
    sfb->failSpan = failSpan;
    sfb->depthFailSpan = depthFailSpan;
    sfb->depthPassSpan = depthPassSpan;
    sfb->testStippledSpan = testStippledSpan;
    sfb->failStippledSpan = failStippledSpan;
    sfb->depthFailStippledSpan = depthFailStippledSpan;
    sfb->depthPassStippledSpan = depthPassStippledSpan;
    sfb->clear = clear;
    sfb->update = update;
    sfb->destroy = __glDestroySoft;
}

// Rebuilds all four tables from the current state. Whatever changes the function, reference, masks
// or operations must call this afterwards, or pixels go on using the old entries.
void __glValidateStencil(__glRenderContext *gc)
{
    __glStencilBuffer *sfb = &gc->stencilBuffer;
    if (sfb->validate) {
        sfb->validate(gc, sfb);
    }
    // The tables are left as they were while the test is off, so turning it on requires another
    // call.
    if (!gc->state.enables.stencilTest) {
        return;
    }
    pointTables(sfb);
    const __glStencilState &st = gc->state.stencil;
    // The comparison is reference against stored value, in that order: with reference 0x13 and
    // valueMask 0x0F, r is 3 and GL_LESS passes stored values whose masked part is 4 or more.
    const GLint r = st.reference & st.valueMask;
    const GLint keep = ~st.writeMask & 0xFF;
    for (GLint v = 0; v < 256; v++) {
        bool pass;
        switch (st.testFunc) {
        case GL_NEVER: pass = false; break;
        case GL_LESS: pass = r < v; break;
        case GL_EQUAL: pass = r == v; break;
        case GL_LEQUAL: pass = r <= v; break;
        case GL_GREATER: pass = r > v; break;
        case GL_NOTEQUAL: pass = r != v; break;
        case GL_GEQUAL: pass = r >= v; break;
        default: pass = true; break;
        }
        sfb->testTable[v] = pass ? 1 : 0;
        // The operation sees the full value and the unmasked reference; masking comes last. With
        // writeMask 0x0F and reference 5, GL_REPLACE turns 0xF3 into 0xF5, and GL_INCR turns 0x0F
        // into 0x00, because the carry into bit 4 is masked away.
        auto entry = [&](GLenum op) { return GLubyte((applyOp(op, v, st.reference) & st.writeMask) | (v & keep)); };
        sfb->failTable[v] = entry(st.failOp);
        sfb->depthFailTable[v] = entry(st.depthFailOp);
        sfb->depthPassTable[v] = entry(st.depthPassOp);
    }
}

// No table depends on the clear value, so nothing is rebuilt; clear() reads it directly from the
// state.
void __glim_ClearStencil(GLint s)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    gc->state.stencil.clearValue = s & 0xFF;
    flag(gc, __GL_DIRTY_STENCIL_CLEAR_VALUE, "FLGSET_STENCIL_CLEAR_VALUE;\n");
}

// The write mask is built into the three update tables, hence the validation after the change.
void __glim_StencilMask(GLuint mask)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    gc->state.stencil.writeMask = GLint(mask & 0xFF);
    flag(gc, __GL_DIRTY_STENCIL_MASK, "FLGSET_STENCIL_MASK;\n");
    __glValidateStencil(gc);
}

void __glim_StencilFunc(GLenum func, GLint ref, GLuint mask)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    // The range check works because the eight comparison enums are consecutive, from GL_NEVER to
    // GL_ALWAYS.
    if (func < GL_NEVER || func > GL_ALWAYS) {
        __glSetError(gc, GL_INVALID_ENUM);
        return;
    }
    __glStencilState &st = gc->state.stencil;
    st.testFunc = func;
    // The reference is clamped, not masked: 300 becomes 255 and -4 becomes 0. The value mask is
    // kept apart because GL_REPLACE needs the whole reference.
    st.reference = ref < 0 ? 0 : ref > 255 ? 255 : ref;
    st.valueMask = GLint(mask & 0xFF);
    flag(gc, __GL_DIRTY_STENCIL_FUNC, "FLGSET_STENCIL_FUNC;\n");
    __glValidateStencil(gc);
}

void __glim_StencilOp(GLenum fail, GLenum zfail, GLenum zpass)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    // All three operations are checked before any is stored, so an error leaves the previous state
    // whole.
    if (!validOp(fail) || !validOp(zfail) || !validOp(zpass)) {
        __glSetError(gc, GL_INVALID_ENUM);
        return;
    }
    __glStencilState &st = gc->state.stencil;
    st.failOp = fail;
    st.depthFailOp = zfail;
    st.depthPassOp = zpass;
    flag(gc, __GL_DIRTY_STENCIL_OP, "FLGSET_STENCIL_OP;\n");
    __glValidateStencil(gc);
}

} // extern "C"

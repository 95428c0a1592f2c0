// Selection: in GL_SELECT render mode every point, line and triangle that
// survives clipping, and every valid raster position, is a hit on the names
// on the name stack.  Hits between two changes of the name stack share one
// hit record (name count, minimum and maximum depth, the names).
#include <cstdio>
#include <cstdlib>

#include "glcontext.h"

namespace {

// Window depth to the record's unsigned depth, by truncation; NaN and
// values below 0 give 0, values beyond the range its largest value.
inline GLuint depthValue(GLfloat z)
{
    // The negated test also catches NaN, for which every comparison is false; written as z <= 0 it
    // would let NaN through to the integer conversion.
    if (!(z > 0.0f)) {
        return 0;
    }
    // The bound is 2^32, which a float holds exactly. Converting a float this large or larger to a
    // 32-bit unsigned integer is undefined in C++, so it has to be caught before the cast.
    if (z >= 4294967296.0f) {
        return 0xFFFFFFFFu;
    }
    return GLuint(z);
}

inline bool selecting(__glRenderContext *gc)
{
    return gc->renderMode == GL_SELECT;
}

} // namespace

extern "C" {

// Puts selection into its empty state: no names, no open record and a buffer without room. A hit
// arriving before a buffer is set finds current equal to the end and only sets overflow.
void __glInitSelect(__glRenderContext *gc)
{
    __glSelectState &s = gc->select;
    s.hitPending = GL_FALSE;
    s.overflow = GL_FALSE;
    s.buffer = nullptr;
    s.current = nullptr;
    s.bufferSize = 0;
    s.hitCount = 0;
    s.nameStackTop = &s.nameStack[0];
}

// Opens a record on the first hit after a name change and widens its depth range on later ones.
// With names 5 and 9 on the stack, depths 100 and then 40 leave 2, 40, 100, 5, 9 in the buffer, so
// a record takes three words plus one per name.
void __glSelectHit(__glRenderContext *gc, GLfloat z)
{
    __glSelectState &s = gc->select;
    GLuint zi = depthValue(z);
    // Once the buffer has run out nothing more is written or counted until a new buffer clears the
    // flag.
    if (s.overflow) {
        return;
    }
    GLuint *end = s.buffer + s.bufferSize;
    if (!s.hitPending) {
        s.hitPending = GL_TRUE;
        // Stores one word if there is room, otherwise marks overflow; each caller must stop on
        // false. A record that does not fit stays in the buffer as far as it got.
        auto put = [&](GLuint value) {
            if (s.current < end) {
                *s.current++ = value;
                return true;
            }
            s.overflow = GL_TRUE;
            s.current = end;
            return false;
        };
        if (!put(GLuint(s.nameStackTop - s.nameStack))) {
            return;
        }
        // The record counts as soon as its name count is stored, even if the words after it no
        // longer fit.
        s.hitCount++;
        // Remembers where the minimum goes, with the maximum in the word after it, so that later
        // hits can update both in place.
        s.hitMinZ = s.current;
        if (!put(zi) || !put(zi)) {
            return;
        }
        // Names are written from the bottom of the stack to the top; an empty stack writes none.
        for (const GLuint *n = s.nameStack; n < s.nameStackTop; n++) {
            if (!put(*n)) {
                return;
            }
        }
        return;
    }
    // An open record always knows where its depths are; nothing outside
    // this file can break that.
    if (!s.hitMinZ) {
        std::fprintf(stderr, "select: assertion \"gc->select.z != 0\" failed\n");
        std::abort();
    }
    if (zi < s.hitMinZ[0]) {
        s.hitMinZ[0] = zi;
    }
    if (zi > s.hitMinZ[1]) {
        s.hitMinZ[1] = zi;
    }
}

void __glSelectPoint(__glRenderContext *gc, __glVertexRecord *vx)
{
    __glSelectHit(gc, vx->windowCoord.z);
}

void __glSelectLine(__glRenderContext *gc, __glVertexRecord *a, __glVertexRecord *b)
{
    // Depth runs linearly along the line, so its two ends already give the smallest and largest
    // value.
    __glSelectHit(gc, a->windowCoord.z);
    __glSelectHit(gc, b->windowCoord.z);
}

void __glSelectTriangle(__glRenderContext *gc, __glVertexRecord *a, __glVertexRecord *b, __glVertexRecord *c)
{
    // A culled triangle is no hit. The facing is worked out only when culling is enabled.
    if (gc->state.enables.cullFace && __glTriangleCulled(gc, __glTriangleFrontFacing(gc, a, b, c))) {
        return;
    }
    __glSelectHit(gc, a->windowCoord.z);
    __glSelectHit(gc, b->windowCoord.z);
    __glSelectHit(gc, c->windowCoord.z);
}

// ---------------------------------------------------------------------------
// Commands.

void __glim_SelectBuffer(GLsizei size, GLuint *buffer)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    if (size < 0) {
        __glSetError(gc, GL_INVALID_VALUE);
        return;
    }
    // The buffer cannot be exchanged while hits may still be written to it.
    if (selecting(gc)) {
        __glSetError(gc, GL_INVALID_OPERATION);
        return;
    }
    __glSelectState &s = gc->select;
    s.overflow = GL_FALSE;
    s.buffer = s.current = buffer;
    s.bufferSize = size;
    __glTrace("FLGSET_SELECT_BUFF;\n");
    __GL_MARK_DIRTY(gc, __GL_DIRTY_FEEDBACK_SELECT, __GL_DIRTY_SELECT_BUFF);
}

void __glim_InitNames(void)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    // Outside selection mode the name commands do nothing and raise no error.
    if (!selecting(gc)) {
        return;
    }
    __glSelectState &s = gc->select;
    s.nameStackTop = s.nameStack;
    // Closes the open record, so that the next hit starts a new one with the names as they then
    // are.
    s.hitPending = GL_FALSE;
    __glTrace("FLGSET_INIT_NAMES;\n");
    __GL_MARK_DIRTY(gc, __GL_DIRTY_FEEDBACK_SELECT, __GL_DIRTY_INIT_NAMES);
}

void __glim_LoadName(GLuint name)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    if (!selecting(gc)) {
        return;
    }
    __glSelectState &s = gc->select;
    // Loading replaces the top name and so needs one; this test also keeps the [-1] below inside
    // the array.
    if (s.nameStackTop == s.nameStack) {
        __glSetError(gc, GL_INVALID_OPERATION);
        return;
    }
    s.nameStackTop[-1] = name;
    s.hitPending = GL_FALSE;
    __glTrace("FLGSET_LOAD_NAME ;\n");
    __GL_MARK_DIRTY(gc, __GL_DIRTY_FEEDBACK_SELECT, __GL_DIRTY_LOAD_NAME);
}

void __glim_PushName(GLuint name)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    if (!selecting(gc)) {
        return;
    }
    __glSelectState &s = gc->select;
    // A full stack is left as it is, and the open record stays open, since the names have not
    // changed.
    if (s.nameStackTop >= s.nameStack + __GL_MAX_NAME_STACK_DEPTH) {
        __glSetError(gc, GL_STACK_OVERFLOW);
        return;
    }
    *s.nameStackTop++ = name;
    s.hitPending = GL_FALSE;
    __glTrace("FLGSET_PUSH_NAME;\n");
    __GL_MARK_DIRTY(gc, __GL_DIRTY_FEEDBACK_SELECT, __GL_DIRTY_PUSH_POP_NAME);
}

void __glim_PopName(void)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    if (!selecting(gc)) {
        return;
    }
    __glSelectState &s = gc->select;
    if (s.nameStackTop == s.nameStack) {
        __glSetError(gc, GL_STACK_UNDERFLOW);
        return;
    }
    s.nameStackTop--;
    s.hitPending = GL_FALSE;
    __glTrace("glPopName()\t;\n");
    __glTrace("FLGSET_PUSH_NAME;\n");
    __GL_MARK_DIRTY(gc, __GL_DIRTY_FEEDBACK_SELECT, __GL_DIRTY_PUSH_POP_NAME);
}

} // extern "C"

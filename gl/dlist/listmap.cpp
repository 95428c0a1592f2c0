// Display-list records of evaluator maps: the control points are copied at
// compile time without their strides, as floats.
#include <cstring>

#include "dlist.h"
#include "listops.h"

namespace {

// Map1 record: target, u1, u2, order, point count, points.
// Map2 record: target, u1, u2, uorder, v1, v2, vorder, point count, points.
template <typename T>
void compileMap1(GLuint op, GLenum target, T u1, T u2, GLint stride, GLint order, const T *points)
{
    __glRenderContext *gc = __gl.context;
    // A list that could not grow is dropped and currentList is then null, while these compile
    // functions can still be called until the list is ended; from then on they record nothing.
    if (!gc->lists.currentList) {
        return;
    }
    // The range test keeps __glEvalComputeK to the one-dimensional targets. Any other target gets
    // -1, which skips the stride test and copies no points, but the record is still made so that
    // its replay reports the bad target.
    const GLint k = target >= GL_MAP1_COLOR_4 && target <= GL_MAP1_VERTEX_4 ? __glEvalComputeK(target) : -1;
    // Errors the replay cannot see (the stride) are recorded now; the others
    // are found again when the record is replayed.
    if (k > 0 && stride < k) {
        __gllc_Error(GL_INVALID_VALUE);
        return;
    }
    // Points are read only where target, order and pointer all allow it; otherwise the record
    // carries a count of 0. Bounding the order first also keeps k * order small and positive.
    const bool fill = k > 0 && order >= 1 && order <= __GL_MAX_EVAL_ORDER && points;
    const GLuint count = fill ? GLuint(k * order) : 0;
    // The opcode, five 4-byte fields, then the points: with k 3 and order 4 that is 12 floats, so
    // 4 + 20 + 48 = 72 bytes.
    const size_t bytes = 4 + 5 * 4 + size_t(count) * 4;
    if (!__glMakeSpaceInList(gc, bytes)) {
        return;
    }
    GLubyte *pc = gc->lists.writePointer;
    const GLfloat f1 = GLfloat(u1), f2 = GLfloat(u2);
    std::memcpy(pc, &op, 4);
    std::memcpy(pc + 4, &target, 4);
    std::memcpy(pc + 8, &f1, 4);
    std::memcpy(pc + 12, &f2, 4);
    std::memcpy(pc + 16, &order, 4);
    std::memcpy(pc + 20, &count, 4);
    if (count) {
        GLfloat *dst = reinterpret_cast<GLfloat *>(pc + 24);
        // Doubles are narrowed to floats here, so both opcodes leave the same layout and one
        // execute function serves them.
        if constexpr (sizeof(T) == sizeof(GLdouble)) {
            __glFillMap1d(k, order, stride, points, dst);
        } else {
            __glFillMap1f(k, order, stride, points, dst);
        }
    }
    // The write pointer moves on only once the record is filled in. The reserve is then made again
    // for the records that follow; a failure there needs no handling here, as this record is
    // finished.
    __glTakeSpaceInList(gc, bytes);
    __glMakeSpaceInList(gc, __GL_DLIST_RESERVE);
}

template <typename T>
void compileMap2(GLuint op, GLenum target, T u1, T u2, GLint ustride, GLint uorder, T v1, T v2, GLint vstride,
                 GLint vorder, const T *points)
{
    __glRenderContext *gc = __gl.context;
    if (!gc->lists.currentList) {
        return;
    }
    const GLint k = target >= GL_MAP2_COLOR_4 && target <= GL_MAP2_VERTEX_4 ? __glEvalComputeK(target) : -1;
    // Neither stride is stored, so both are tested here; a bad one leaves no map record.
    if (k > 0 && (ustride < k || vstride < k)) {
        __gllc_Error(GL_INVALID_VALUE);
        return;
    }
    const bool fill =
        k > 0 && uorder >= 1 && uorder <= __GL_MAX_EVAL_ORDER && vorder >= 1 && vorder <= __GL_MAX_EVAL_ORDER && points;
    // With k 4 and both orders 4 this is 64 floats, and the record takes 4 + 32 + 256 = 292 bytes.
    const GLuint count = fill ? GLuint(k * uorder * vorder) : 0;
    const size_t bytes = 4 + 8 * 4 + size_t(count) * 4;
    if (!__glMakeSpaceInList(gc, bytes)) {
        return;
    }
    GLubyte *pc = gc->lists.writePointer;
    // Grouped as the record holds them, so that each domain is copied as one 8-byte pair, with
    // uorder between the two.
    const GLfloat d[4] = {GLfloat(u1), GLfloat(u2), GLfloat(v1), GLfloat(v2)};
    std::memcpy(pc, &op, 4);
    std::memcpy(pc + 4, &target, 4);
    std::memcpy(pc + 8, &d[0], 8);
    std::memcpy(pc + 16, &uorder, 4);
    std::memcpy(pc + 20, &d[2], 8);
    std::memcpy(pc + 28, &vorder, 4);
    std::memcpy(pc + 32, &count, 4);
    if (count) {
        GLfloat *dst = reinterpret_cast<GLfloat *>(pc + 36);
        if constexpr (sizeof(T) == sizeof(GLdouble)) {
            __glFillMap2d(k, uorder, vorder, ustride, vstride, points, dst);
        } else {
            __glFillMap2f(k, uorder, vorder, ustride, vstride, points, dst);
        }
    }
    __glTakeSpaceInList(gc, bytes);
    __glMakeSpaceInList(gc, __GL_DLIST_RESERVE);
}

// Here pc is already past the opcode, so each offset is 4 less than in compileMap1, and the length
// returned leaves the opcode out.
GLint execMap1(const GLubyte *pc)
{
    GLenum target;
    GLfloat u1, u2;
    GLint order;
    GLuint count;
    std::memcpy(&target, pc, 4);
    std::memcpy(&u1, pc + 4, 4);
    std::memcpy(&u2, pc + 8, 4);
    std::memcpy(&order, pc + 12, 4);
    std::memcpy(&count, pc + 16, 4);
    // The count is read before this test because even a refused record must return its full
    // length, or the replay would take its points for opcodes.
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN(GLint(20 + size_t(count) * 4));
    // The target indexes eval1Data only after the set-up has accepted it; a refused map copies
    // nothing and marks nothing dirty.
    if (__glSetUpMap1(gc, target, order, u1, u2)) {
        GLfloat *dst = gc->eval.eval1Data[target - GL_MAP1_COLOR_4];
        if (count) {
            std::memcpy(dst, pc + 20, size_t(count) * 4);
        }
        __GL_MARK_DIRTY(gc, __GL_DIRTY_MAP1, __GL_DIRTY_MAP_DEF);
    }
    return GLint(20 + size_t(count) * 4);
}

// As execMap1, with 32 bytes of fields before the points; these must match what compileMap2 writes
// after its opcode.
GLint execMap2(const GLubyte *pc)
{
    GLenum target;
    GLfloat d[4];
    GLint uorder, vorder;
    GLuint count;
    std::memcpy(&target, pc, 4);
    std::memcpy(&d[0], pc + 4, 8);
    std::memcpy(&uorder, pc + 12, 4);
    std::memcpy(&d[2], pc + 16, 8);
    std::memcpy(&vorder, pc + 24, 4);
    std::memcpy(&count, pc + 28, 4);
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN(GLint(32 + size_t(count) * 4));
    if (__glSetUpMap2(gc, target, uorder, vorder, d[0], d[1], d[2], d[3])) {
        GLfloat *dst = gc->eval.eval2Data[target - GL_MAP2_COLOR_4];
        if (count) {
            std::memcpy(dst, pc + 32, size_t(count) * 4);
        }
        __GL_MARK_DIRTY(gc, __GL_DIRTY_MAP2, __GL_DIRTY_MAP_DEF);
    }
    return GLint(32 + size_t(count) * 4);
}

} // namespace

extern "C" {

void __gllc_Map1f(GLenum target, GLfloat u1, GLfloat u2, GLint stride, GLint order, const GLfloat *points)
{
    // Executing uses the caller's own points and strides, not the record, so the map takes effect
    // now even if the list has no room for it.
    if (__gl.context->lists.mode == GL_COMPILE_AND_EXECUTE) {
        __glim_Map1f(target, u1, u2, stride, order, points);
    }
    compileMap1(__GL_OP_Map1f, target, u1, u2, stride, order, points);
}

void __gllc_Map1d(GLenum target, GLdouble u1, GLdouble u2, GLint stride, GLint order, const GLdouble *points)
{
    // The immediate call gets the doubles as given; only the list's copy is narrowed.
    if (__gl.context->lists.mode == GL_COMPILE_AND_EXECUTE) {
        __glim_Map1d(target, u1, u2, stride, order, points);
    }
    compileMap1(__GL_OP_Map1d, target, u1, u2, stride, order, points);
}

void __gllc_Map2f(GLenum target, GLfloat u1, GLfloat u2, GLint ustride, GLint uorder, GLfloat v1, GLfloat v2,
                  GLint vstride, GLint vorder, const GLfloat *points)
{
    if (__gl.context->lists.mode == GL_COMPILE_AND_EXECUTE) {
        __glim_Map2f(target, u1, u2, ustride, uorder, v1, v2, vstride, vorder, points);
    }
    compileMap2(__GL_OP_Map2f, target, u1, u2, ustride, uorder, v1, v2, vstride, vorder, points);
}

void __gllc_Map2d(GLenum target, GLdouble u1, GLdouble u2, GLint ustride, GLint uorder, GLdouble v1, GLdouble v2,
                  GLint vstride, GLint vorder, const GLdouble *points)
{
    if (__gl.context->lists.mode == GL_COMPILE_AND_EXECUTE) {
        __glim_Map2d(target, u1, u2, ustride, uorder, v1, v2, vstride, vorder, points);
    }
    compileMap2(__GL_OP_Map2d, target, u1, u2, ustride, uorder, v1, v2, vstride, vorder, points);
}

// The four execute functions differ only in name, one for each opcode: the record no longer shows
// whether its points came as floats or doubles.
GLint __glle_Map1f(const GLubyte *pc)
{
    return execMap1(pc);
}
GLint __glle_Map1d(const GLubyte *pc)
{
    return execMap1(pc);
}
GLint __glle_Map2f(const GLubyte *pc)
{
    return execMap2(pc);
}
GLint __glle_Map2d(const GLubyte *pc)
{
    return execMap2(pc);
}

} // extern "C"

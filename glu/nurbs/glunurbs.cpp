// The public GLU NURBS functions and the renderer object behind them.
#include <GL/gl.h>
#include <GL/glu.h>

#include <new>

#include "GLUnurbsObj.h"
#include "nurbsconsts.h"

using namespace krvnurbs;

namespace {

// The vertex maps that carry the sampling, tolerance and culling settings.
constexpr long kVertexMaps[4] = {GL_MAP1_VERTEX_3, GL_MAP1_VERTEX_4, GL_MAP2_VERTEX_3, GL_MAP2_VERTEX_4};
// The same four types as kVertexMaps, surfaces before curves. gluNurbsProperty() walks this list
// for culling and tolerance, so one call keeps all four settings equal.
constexpr long kCullingOrder[4] = {GL_MAP2_VERTEX_3, GL_MAP2_VERTEX_4, GL_MAP1_VERTEX_3, GL_MAP1_VERTEX_4};

// Translates the two GLU trim types to the engine's own codes. Other types pass through unchanged,
// so ordinary curve types such as GL_MAP1_VERTEX_3 can take the same route.
long trimType(GLenum type)
{
    if (type == GLU_MAP1_TRIM_2) {
        return TRIM_MAP_2D;
    }
    if (type == GLU_MAP1_TRIM_3) {
        return TRIM_MAP_2D_RATIONAL;
    }
    return static_cast<long>(type);
}

} // namespace

GLUnurbsObj::GLUnurbsObj() : NurbsTessellator(curveEvaluator, surfaceEvaluator)
{
    // The map types are defined before the loop further down sets properties on four of them.
    redefineMaps();
    // Each row is a map type, a flag and a coordinate count. The flag is 1 for the vertex and
    // texture types whose fourth coordinate is a weight; GL_MAP2_COLOR_4 also has four values, but
    // its last is alpha, so its flag is 0.
    static const long maps[][3] = {
        {GL_MAP2_NORMAL, 0, 3},          {GL_MAP1_NORMAL, 0, 3},          {GL_MAP2_TEXTURE_COORD_1, 0, 1},
        {GL_MAP1_TEXTURE_COORD_1, 0, 1}, {GL_MAP2_TEXTURE_COORD_2, 0, 2}, {GL_MAP1_TEXTURE_COORD_2, 0, 2},
        {GL_MAP2_TEXTURE_COORD_3, 0, 3}, {GL_MAP1_TEXTURE_COORD_3, 0, 3}, {GL_MAP2_TEXTURE_COORD_4, 1, 4},
        {GL_MAP1_TEXTURE_COORD_4, 1, 4}, {GL_MAP2_VERTEX_4, 1, 4},        {GL_MAP1_VERTEX_4, 1, 4},
        {GL_MAP2_VERTEX_3, 0, 3},        {GL_MAP1_VERTEX_3, 0, 3},        {GL_MAP2_COLOR_4, 0, 4},
        {GL_MAP1_COLOR_4, 0, 4},         {GL_MAP2_INDEX, 0, 1},           {GL_MAP1_INDEX, 0, 1},
    };
    for (const auto &m : maps) {
        defineMap(m[0], m[1], m[2]);
    }
    // Property codes sit in a float table beside their values and are cast back to long; small
    // whole numbers survive that exactly. Four properties on four vertex maps make sixteen calls.
    static const float props[][2] = {
        {PROP_SAMPLING, SAMPLING_PATH}, {PROP_TOLERANCE, 50.0f}, {PROP_S_STEPS, 100.0f}, {PROP_T_STEPS, 100.0f}};
    for (const auto &p : props) {
        for (long type : kVertexMaps) {
            setnurbsproperty(type, static_cast<long>(p[0]), p[1]);
        }
    }
}

GLUnurbsObj::~GLUnurbsObj()
{
    // Reported here, while this object's handler still exists; the base
    // destructor then finds the loop closed.
    if (trimOpen()) {
        errorHandler(12);
        // endtrim() may throw NurbsAbandon. An exception leaving a destructor would end the
        // program, so it stops here.
        try {
            endtrim();
        } catch (const NurbsAbandon &) {
        }
    }
}

void GLUnurbsObj::bgnrender()
{
    // Reads the matrices GL holds at the moment of this call. With auto-loading off, the ones last
    // given to useGLMatrices() stay in force.
    if (autoLoadMatrices) {
        loadGLMatrices();
    }
}

// Turns an engine error number into a GLU error code, so 12 becomes 100262. Without a callback the
// error is dropped silently.
void GLUnurbsObj::errorHandler(int n)
{
    if (errorCallback) {
        errorCallback(100250 + n);
    }
}

// Computes m = model * proj with element (i, j) at 4 * i + j; m[1], for example, sums model[0..3]
// times proj[1], proj[5], proj[9] and proj[13]. As GL stores matrices by column, this is
// projection times modelview in GL's terms. m must not overlap either input, because both are
// still being read while it is written.
void GLUnurbsObj::multiply(const float model[16], const float proj[16], float m[16])
{
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) {
            double sum = 0.0;
            for (int k = 0; k < 4; k++) {
                sum += static_cast<double>(model[4 * i + k]) * proj[4 * k + j];
            }
            m[4 * i + j] = static_cast<float>(sum);
        }
    }
}

void GLUnurbsObj::loadGLMatrices()
{
    // GL leaves the output of a failed query untouched, so the arrays start at zero rather than
    // with whatever the stack held.
    float model[16] = {}, proj[16] = {}, m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, model);
    glGetFloatv(GL_PROJECTION_MATRIX, proj);
    multiply(model, proj, m);
    loadCullingMatrix(m);
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    loadSamplingMatrix(m, viewport);
}

// Takes the same path as loadGLMatrices(), but with the caller's arrays. If autoLoadMatrices is
// still on, the next bgnrender() replaces what is stored here.
void GLUnurbsObj::useGLMatrices(const float model[16], const float proj[16], const int viewport[4])
{
    float m[16];
    multiply(model, proj, m);
    loadCullingMatrix(m);
    loadSamplingMatrix(m, viewport);
}

void GLUnurbsObj::loadCullingMatrix(const float m[16])
{
    float copy[16];
    for (int i = 0; i < 16; i++) {
        copy[i] = m[i];
    }
    // The culling matrix goes to the two surface types, while loadSamplingMatrix() serves all
    // four. The 4 and 1 are the row and column steps of multiply()'s layout.
    setnurbsproperty(GL_MAP2_VERTEX_3, MATRIX_CULLING, copy, 4, 1);
    setnurbsproperty(GL_MAP2_VERTEX_4, MATRIX_CULLING, copy, 4, 1);
}

void GLUnurbsObj::loadSamplingMatrix(const float m[16], const int viewport[4])
{
    // Clip space is two units wide, so half the viewport size turns x and y into pixels: a width
    // of 640 gives sx = 320, and 2 * 320 = 640. The viewport's origin is left out because a shift
    // does not change lengths.
    const float sx = static_cast<float>(viewport[2] * 0.5);
    const float sy = static_cast<float>(viewport[3] * 0.5);
    float s[16];
    for (int i = 0; i < 4; i++) {
        s[4 * i + 0] = static_cast<float>(static_cast<double>(m[4 * i + 0]) * sx);
        s[4 * i + 1] = static_cast<float>(static_cast<double>(m[4 * i + 1]) * sy);
        // Depth is zeroed so that it adds nothing to a length measured on screen; w is kept for
        // the perspective division.
        s[4 * i + 2] = 0.0f;
        s[4 * i + 3] = m[4 * i + 3];
    }
    for (long type : kVertexMaps) {
        setnurbsproperty(type, MATRIX_SAMPLING, s, 4, 1);
    }
}

// Every function below ignores a null renderer.

GLAPI GLUnurbsObj *gluNewNurbsRenderer(void)
{
    return new (std::nothrow) GLUnurbsObj;
}

GLAPI void gluDeleteNurbsRenderer(GLUnurbsObj *r)
{
    // Deleting a null pointer does nothing, so no test is needed.
    delete r;
}

GLAPI void gluBeginSurface(GLUnurbsObj *r)
{
    if (r) {
        r->bgnsurface(0);
    }
}

GLAPI void gluEndSurface(GLUnurbsObj *r)
{
    if (r) {
        r->endsurface();
    }
}

GLAPI void gluBeginCurve(GLUnurbsObj *r)
{
    if (r) {
        r->bgncurve(0);
    }
}

GLAPI void gluEndCurve(GLUnurbsObj *r)
{
    if (r) {
        r->endcurve();
    }
}

GLAPI void gluBeginTrim(GLUnurbsObj *r)
{
    if (r) {
        r->bgntrim();
    }
}

GLAPI void gluEndTrim(GLUnurbsObj *r)
{
    if (r) {
        r->endtrim();
    }
}

GLAPI void gluPwlCurve(GLUnurbsObj *r, GLint count, GLfloat *array, GLint stride, GLenum type)
{
    if (r) {
        // GLU strides count floats and the engine's count bytes, so a stride of 3 becomes 12. The
        // cast comes first so that the product is formed in long.
        r->pwlcurve(count, array, static_cast<long>(stride) * 4, trimType(type));
    }
}

GLAPI void gluNurbsCurve(GLUnurbsObj *r, GLint nknots, GLfloat *knot, GLint stride, GLfloat *ctlarray, GLint order,
                         GLenum type)
{
    if (r) {
        r->nurbscurve(nknots, knot, static_cast<long>(stride) * 4, ctlarray, order, trimType(type));
    }
}

GLAPI void gluNurbsSurface(GLUnurbsObj *r, GLint sknot_count, GLfloat *sknot, GLint tknot_count, GLfloat *tknot,
                           GLint s_stride, GLint t_stride, GLfloat *ctlarray, GLint sorder, GLint torder, GLenum type)
{
    if (r) {
        r->nurbssurface(sknot_count, sknot, tknot_count, tknot, static_cast<long>(s_stride) * 4,
                        static_cast<long>(t_stride) * 4, ctlarray, sorder, torder, static_cast<long>(type));
    }
}

GLAPI void gluLoadSamplingMatrices(GLUnurbsObj *r, const GLfloat modelMatrix[16], const GLfloat projMatrix[16],
                                   const GLint viewport[4])
{
    if (r) {
        r->useGLMatrices(modelMatrix, projMatrix, viewport);
    }
}

GLAPI void gluNurbsProperty(GLUnurbsObj *r, GLenum property, GLfloat value)
{
    if (!r) {
        return;
    }
    switch (property) {
    case GLU_AUTO_LOAD_MATRIX: r->autoLoadMatrices = value != 0.0f ? 1 : 0; break;
    case GLU_CULLING: {
        // Any nonzero value switches culling on. It is stored as exactly 1, which is what
        // gluGetNurbsProperty() compares against.
        const float v = value == 0.0f ? 0.0f : 1.0f;
        for (long type : kCullingOrder) {
            r->setnurbsproperty(type, PROP_CULLING, v);
        }
        break;
    }
    case GLU_SAMPLING_TOLERANCE:
        for (long type : kCullingOrder) {
            r->setnurbsproperty(type, PROP_TOLERANCE, value);
        }
        break;
    case GLU_DISPLAY_MODE:
        // The mode arrives as a float, but GLU's enum values are small enough to convert exactly,
        // so comparing with == is reliable. An unknown mode is reported and the current one stays.
        if (value == static_cast<float>(GLU_FILL)) {
            r->setnurbsproperty(HINT_DISPLAY, DISPLAY_FILL);
        } else if (value == static_cast<float>(GLU_OUTLINE_POLYGON)) {
            r->setnurbsproperty(HINT_DISPLAY, DISPLAY_OUTLINE_POLY);
        } else if (value == static_cast<float>(GLU_OUTLINE_PATCH)) {
            r->setnurbsproperty(HINT_DISPLAY, DISPLAY_OUTLINE_PATCH);
        } else if (r->errorCallback) {
            r->errorCallback(GLU_INVALID_VALUE);
        }
        break;
    default:
        if (r->errorCallback) {
            r->errorCallback(GLU_INVALID_ENUM);
        }
        break;
    }
}

GLAPI void gluGetNurbsProperty(GLUnurbsObj *r, GLenum property, GLfloat *value)
{
    if (!r || !value) {
        return;
    }
    float v = 0.0f;
    switch (property) {
    case GLU_AUTO_LOAD_MATRIX: *value = r->autoLoadMatrices ? 1.0f : 0.0f; break;
    case GLU_CULLING:
        // One map type can answer for all four, since gluNurbsProperty() writes them together. The
        // same holds for the tolerance.
        r->getnurbsproperty(GL_MAP2_VERTEX_3, PROP_CULLING, &v);
        *value = v == 1.0f ? 1.0f : 0.0f;
        break;
    case GLU_SAMPLING_TOLERANCE: r->getnurbsproperty(GL_MAP2_VERTEX_3, PROP_TOLERANCE, value); break;
    case GLU_DISPLAY_MODE:
        r->getnurbsproperty(HINT_DISPLAY, &v);
        if (v == DISPLAY_FILL) {
            *value = static_cast<float>(GLU_FILL);
        } else if (v == DISPLAY_OUTLINE_POLY) {
            *value = static_cast<float>(GLU_OUTLINE_POLYGON);
        } else {
            *value = static_cast<float>(GLU_OUTLINE_PATCH);
        }
        break;
    default:
        // An unknown property leaves *value as the caller had it.
        if (r->errorCallback) {
            r->errorCallback(GLU_INVALID_ENUM);
        }
        break;
    }
}

GLAPI void gluNurbsCallback(GLUnurbsObj *r, GLenum which, void (*fn)(void))
{
    if (!r) {
        return;
    }
    if (which == GLU_ERROR) {
        // The callback arrives as a plain function pointer and is cast back to the type it is
        // called with, so the caller's function must really take an error code. A null fn turns
        // reporting off, as the places that call it test it first.
        r->errorCallback = reinterpret_cast<void (*)(int)>(fn);
    } else if (r->errorCallback) {
        r->errorCallback(GLU_INVALID_ENUM);
    }
}

// gluErrorString: the one text lookup for GL, GLU, tessellator and NURBS
// error codes.
#include <GL/glu.h>

#include "nurbs/nurbserrors.h"
#include "tess.h"

namespace {

// Indexed by the code minus GL_INVALID_ENUM, so the order must follow the consecutive GL values
// 0x0500 to 0x0505.
const char *const glErrors[] = {
    "invalid enumerant", "invalid value", "invalid operation", "stack overflow", "stack underflow", "out of memory",
};

// Same scheme from GLU_INVALID_ENUM; GLU has no operation or stack codes in this range, hence the
// shorter table.
const char *const gluErrors[] = {
    "invalid enumerant",
    "invalid value",
    "out of memory",
};

const GLubyte *text(const char *s)
{
    return reinterpret_cast<const GLubyte *>(s);
}

} // namespace

GLAPI const GLubyte *gluErrorString(GLenum errorCode)
{
    if (errorCode == GL_NO_ERROR) {
        return text("no error");
    }
    if (errorCode >= GL_INVALID_ENUM && errorCode <= GL_OUT_OF_MEMORY) {
        return text(glErrors[errorCode - GL_INVALID_ENUM]);
    }
    if (errorCode >= GLU_INVALID_ENUM && errorCode <= GLU_OUT_OF_MEMORY) {
        return text(gluErrors[errorCode - GLU_INVALID_ENUM]);
    }
    if (errorCode >= GLU_TESS_ERROR1 && errorCode <= GLU_TESS_ERROR8) {
        // The tessellator lookup counts from 1: GLU_TESS_ERROR1 is passed as 1 and GLU_TESS_ERROR8
        // as 8.
        return __glTessErrorString(int(errorCode - (GLU_TESS_ERROR1 - 1)));
    }
    if (errorCode >= GLU_NURBS_ERROR1 && errorCode <= GLU_NURBS_ERROR37) {
        return __glNURBSErrorString(int(errorCode - (GLU_NURBS_ERROR1 - 1)));
    }
    // A code outside the ranges above yields null, which callers must check before printing.
    return nullptr;
}

// The depth comparison of each depth function, made at compile time: the
// fragment depth z against the stored word, as 32-bit unsigned values.
#ifndef GL_DEPTHCOMPARE_H
#define GL_DEPTHCOMPARE_H

#include <GL/gl.h>

template <GLenum F>
inline bool __glDepthPasses(GLuint z, GLuint stored)
{
    switch (F) {
    case GL_NEVER: return false;
    case GL_LESS: return z < stored;
    case GL_EQUAL: return z == stored;
    case GL_LEQUAL: return z <= stored;
    case GL_GREATER: return z > stored;
    case GL_NOTEQUAL: return z != stored;
    case GL_GEQUAL: return z >= stored;
    default: return true;
    }
}

#endif

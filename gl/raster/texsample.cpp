// Texture coordinates, sampling and application.  Minimal form: generated
// coordinates are the current ones, and fragments are not textured yet.
#include "glcontext.h"

extern "C" {

void __glCalcTexture(__glRenderContext *, __glVertexRecord *) {}
void __glCalcEyeLinear(__glRenderContext *, __glVertexRecord *) {}
void __glCalcObjectLinear(__glRenderContext *, __glVertexRecord *) {}
void __glCalcSphereMap(__glRenderContext *, __glVertexRecord *) {}
void __glCalcMixedTexture(__glRenderContext *, __glVertexRecord *) {}

GLfloat __glComputeLineRho(__glRenderContext *, __glShade *, GLfloat, GLfloat, GLfloat) { return 0.0f; }
GLfloat __glComputePolygonRho(__glRenderContext *, __glShade *, GLfloat, GLfloat, GLfloat) { return 0.0f; }
GLfloat __glNopLineRho(__glRenderContext *, __glShade *, GLfloat, GLfloat, GLfloat) { return 0.0f; }
GLfloat __glNopPolygonRho(__glRenderContext *, __glShade *, GLfloat, GLfloat, GLfloat) { return 0.0f; }

void __glFastTextureFragment(__glRenderContext *, __glFragment *, GLfloat, GLfloat, GLfloat) {}
void __glTextureFragment(__glRenderContext *, __glFragment *, GLfloat, GLfloat, GLfloat) {}
void __glMipMapFragment(__glRenderContext *, __glFragment *, GLfloat, GLfloat, GLfloat) {}

void __glTextureModulate1(__glRenderContext *, __glColor *, __glTexel *) {}
void __glTextureModulate2(__glRenderContext *, __glColor *, __glTexel *) {}
void __glTextureModulate3(__glRenderContext *, __glColor *, __glTexel *) {}
void __glTextureModulate4(__glRenderContext *, __glColor *, __glTexel *) {}
void __glTextureDecal3(__glRenderContext *, __glColor *, __glTexel *) {}
void __glTextureDecal4(__glRenderContext *, __glColor *, __glTexel *) {}
void __glTextureBlend1(__glRenderContext *, __glColor *, __glTexel *) {}
void __glTextureBlend2(__glRenderContext *, __glColor *, __glTexel *) {}

#define __GL_LEVEL_FILTER(name)                                                                          \
    void name(__glRenderContext *, __glTextureRecord *, __glMipMapLevel *, __glColor *, GLfloat, GLfloat, \
              __glTexel *)                                                                               \
    {                                                                                                    \
    }
__GL_LEVEL_FILTER(__glNearestFilter1)
__GL_LEVEL_FILTER(__glLinearFilter1)
__GL_LEVEL_FILTER(__glNearestFilter2)
__GL_LEVEL_FILTER(__glLinearFilter2)

#define __GL_TEX_FILTER(name) \
    void name(__glRenderContext *, __glTextureRecord *, __glColor *, GLfloat, GLfloat, __glTexel *) {}
__GL_TEX_FILTER(__glNearestFilter)
__GL_TEX_FILTER(__glLinearFilter)
__GL_TEX_FILTER(__glNMNFilter)
__GL_TEX_FILTER(__glLMNFilter)
__GL_TEX_FILTER(__glNMLFilter)
__GL_TEX_FILTER(__glLMLFilter)

#define __GL_EXTRACT(name) \
    void name(__glMipMapLevel *, __glTextureRecord *, GLint, GLint, __glTexel *) {}
__GL_EXTRACT(__glExtractTexel1)
__GL_EXTRACT(__glExtractTexel2)
__GL_EXTRACT(__glExtractTexel3)
__GL_EXTRACT(__glExtractTexel4)
__GL_EXTRACT(__glExtractTexel1B)
__GL_EXTRACT(__glExtractTexel2B)
__GL_EXTRACT(__glExtractTexel3B)
__GL_EXTRACT(__glExtractTexel4B)

} // extern "C"

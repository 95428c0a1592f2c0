// Lighting computation and colour material.  Minimal form: nothing is
// precomputed and the colour procedures are not chosen yet.
#include "glcontext.h"

extern "C" {


void __glValidateLighting(__glRenderContext *) {}
void __glGenericPickLightVertexProcs(__glRenderContext *) {}
void __glGenericPickColorMaterialProcs(__glRenderContext *) {}

static __glColor scaled(__glRenderContext *gc, GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    return __glColor{r * gc->front.redScale, g * gc->front.greenScale, b * gc->front.blueScale,
                     a * gc->front.alphaScale};
}

void __glInitLightState(__glRenderContext *gc)
{
    __glLightState &ls = gc->state.light;
    for (int i = 0; i < __GL_MAX_LIGHTS; i++) {
        __glLightSourceState &src = ls.source[i];
        GLfloat on = i == 0 ? 1.0f : 0.0f;
        src.ambient = scaled(gc, 0.0f, 0.0f, 0.0f, 1.0f);
        src.diffuse = scaled(gc, on, on, on, 1.0f);
        src.specular = scaled(gc, on, on, on, 1.0f);
        src.position = __glCoord{0.0f, 0.0f, 1.0f, 0.0f};
        src.direction = __glCoord{0.0f, 0.0f, -1.0f, 1.0f};
        src.spotLightExponent = 0.0f;
        src.spotLightCutOffAngle = 180.0f;
        src.constantAttenuation = 1.0f;
        src.linearAttenuation = 0.0f;
        src.quadraticAttenuation = 0.0f;
    }
    ls.model.ambient = scaled(gc, 0.2f, 0.2f, 0.2f, 1.0f);
    ls.model.localViewer = GL_FALSE;
    ls.model.twoSided = GL_FALSE;
    ls.front.ambient = scaled(gc, 0.2f, 0.2f, 0.2f, 1.0f);
    ls.front.diffuse = scaled(gc, 0.8f, 0.8f, 0.8f, 1.0f);
    ls.front.specular = scaled(gc, 0.0f, 0.0f, 0.0f, 1.0f);
    ls.front.emissive = scaled(gc, 0.0f, 0.0f, 0.0f, 1.0f);
    ls.front.specularExponent = 0.0f;
    ls.front.cmapa = 0.0f;
    ls.front.cmapd = 1.0f;
    ls.front.cmaps = 1.0f;
    ls.back = ls.front;
    ls.colorMaterialFace = GL_FRONT_AND_BACK;
    ls.colorMaterialParam = GL_AMBIENT_AND_DIFFUSE;
    ls.shadingModel = GL_SMOOTH;
    ls.dirty = GL_TRUE;
    __glEnableState &en = gc->state.enables;
    en.boardLighting = (__glTestExternalHint("LEO_LIGHT") || __glTestExternalHint("LEO")) ? GL_TRUE : GL_FALSE;
    en.boardKeepNormals = __glTestExternalHint("LEO_DONT_FLIP_NORMALS") ? GL_TRUE : GL_FALSE;
}
} // extern "C"

// Texture state.  Minimal form: the consistency test checks the level-0
// image only.
#include <initializer_list>

#include "glcontext.h"

extern "C" {


GLboolean __glIsTextureConsistent(__glRenderContext *gc, GLenum target)
{
    const __glTextureRecord &tex = target == GL_TEXTURE_2D ? gc->texture2D : gc->texture1D;
    const __glMipMapLevel &lv = tex.level[0];
    return lv.buffer != nullptr && lv.width > 0 && lv.height > 0;
}

static void initParams(__glTextureParamState &p)
{
    p.sWrapMode = GL_REPEAT;
    p.tWrapMode = GL_REPEAT;
    p.minFilter = GL_NEAREST_MIPMAP_LINEAR;
    p.magFilter = GL_LINEAR;
    p.borderColor = __glColor{0.0f, 0.0f, 0.0f, 0.0f};
}

void __glInitTextureState(__glRenderContext *gc)
{
    __glTextureState &t = gc->state.texture;
    t.env.mode = GL_MODULATE;
    t.env.color = __glColor{0.0f, 0.0f, 0.0f, 0.0f};
    __glTextureCoordState *gen[4] = {&t.s, &t.t, &t.r, &t.q};
    for (int i = 0; i < 4; i++) {
        gen[i]->mode = GL_EYE_LINEAR;
        __glCoord plane{i == 0 ? 1.0f : 0.0f, i == 1 ? 1.0f : 0.0f, 0.0f, 0.0f};
        gen[i]->eyePlaneEquation = plane;
        gen[i]->objectPlaneEquation = plane;
    }
    initParams(t.texture1D);
    initParams(t.texture2D);
    initParams(gc->texture1D.params);
    initParams(gc->texture2D.params);
    gc->texture1D.dim = 1;
    gc->texture2D.dim = 2;
    gc->state.current.currentTexture = __glTexCoord{0.0f, 0.0f, 0.0f, 1.0f};
}

void __glFreeTextureState(__glRenderContext *gc)
{
    for (__glTextureRecord *tex : {&gc->texture1D, &gc->texture2D}) {
        for (__glMipMapLevel &lv : tex->level) {
            __glFree(gc, lv.buffer);
            lv.buffer = nullptr;
        }
    }
}
} // extern "C"

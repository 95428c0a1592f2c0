// Texture state.  Minimal form: the consistency test checks the level-0
// image only.
#include "glcontext.h"

extern "C" {


GLboolean __glIsTextureConsistent(__glRenderContext *gc, GLenum target)
{
    const __glTextureRecord &tex = target == GL_TEXTURE_2D ? gc->texture2D : gc->texture1D;
    const __glMipMapLevel &lv = tex.level[0];
    return lv.buffer != nullptr && lv.width > 0 && lv.height > 0;
}
} // extern "C"

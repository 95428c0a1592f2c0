/*
 * Keeps the texturing switch as an integer on the state stack and hands it to GL through send.
 */
#ifndef GLIMMORA_SOGLTEXTUREENABLEDELEMENT_H
#define GLIMMORA_SOGLTEXTUREENABLEDELEMENT_H

#include "SoGLLazyElement.h"
#include "SoLongElement.h"

// Whether GL textures (GL_TEXTURE_2D), sent when it changes.
class SoGLTextureEnabledElement : public SoGLLazyElement<SoLongElement, int32_t> {
  SO_ELEMENT_HEADER(SoGLTextureEnabledElement)

  static void set(SoState *state, SoNode *node, SbBool enabled) {
    // Folds any nonzero argument into 1, so equal switches are equal stored values.
    SoLongElement::set(classStackIndex, state, node, enabled ? 1 : 0);
  }
  static SbBool get(SoState *state) { return SoLongElement::get(classStackIndex, state, 0) != 0; }

 protected:
  void send() override;
};

#endif

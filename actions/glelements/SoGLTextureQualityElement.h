#ifndef GLIMMORA_SOGLTEXTUREQUALITYELEMENT_H
#define GLIMMORA_SOGLTEXTUREQUALITYELEMENT_H

#include "SoFloatElement.h"
#include "SoGLLazyElement.h"

// The texture quality 0..1, which chooses GL's texture filters; 0 turns
// texturing off.
class SoGLTextureQualityElement : public SoGLLazyElement<SoFloatElement, float> {
  SO_ELEMENT_HEADER(SoGLTextureQualityElement)

  void init(SoState *state) override;
  static void set(SoState *state, SoNode *node, float quality);
  static float get(SoState *state) { return SoFloatElement::get(classStackIndex, state, 0.5f); }

 protected:
  void send() override;
  // The filters stay GL's own until a quality is set.
  SbBool sendsAtInit() const override { return FALSE; }
};

#endif

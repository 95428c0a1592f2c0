#ifndef GLIMMORA_SOCURRENTGLMATERIALELEMENT_H
#define GLIMMORA_SOCURRENTGLMATERIALELEMENT_H

#include <cstdint>

#include "SoSubElement.h"

// Which material GL holds (the indices of the five material values last
// sent, or the base colour index) and whether GL blending is on. It only
// knows what was sent; a pop makes the material undetermined.
class SoCurrentGLMaterialElement : public SoElement {
  SO_ELEMENT_HEADER(SoCurrentGLMaterialElement)

  void init(SoState *state) override;
  void push(SoState *state) override;
  void pop(SoState *state, const SoElement *prevTopElement) override;
  SbBool matches(const SoElement *elt) const override;
  SoElement *copyMatchInfo() const override;

  static void setMaterial(SoState *state, int32_t ambient, int32_t diffuse, int32_t specular, int32_t emissive,
                          int32_t shininess);
  static void setBaseColor(SoState *state, int32_t index);
  // Switches GL blending, only when it changes.
  static void setBlending(SoState *state, SbBool on);
  static SbBool isValidMaterial(SoState *state, int32_t ambient, int32_t diffuse, int32_t specular, int32_t emissive,
                                int32_t shininess);
  static SbBool isValidBaseColor(SoState *state, int32_t index);
  static SbBool isBlending(SoState *state);
  // What the pop of a level above that set a material leaves: the
  // material GL holds undetermined (blending as it was).
  static void forget(SoState *state);

  void invalidate();
  void sendBlending() const;

 private:
  static SoCurrentGLMaterialElement *forWriting(SoState *state);
  static const SoCurrentGLMaterialElement *current(SoState *state);

  SbBool materialFlag;
  int32_t indices[5];
  int blending;
  SbBool inherited;
};

#endif

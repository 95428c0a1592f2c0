#ifndef GLIMMORA_SODIFFUSECOLORELEMENT_H
#define GLIMMORA_SODIFFUSECOLORELEMENT_H

#include <cstdint>

#include "SbColor.h"
#include "SoReplacedListElement.h"

// The diffuse colours of the material, as colours or as packed 32-bit
// values (red in the low byte, then green, blue and alpha).
class SoDiffuseColorElement : public SoReplacedListElement<SbColor> {
  SO_ELEMENT_HEADER(SoDiffuseColorElement)

  void init(SoState *state) override;
  void push(SoState *state) override;
  static void set(SoState *state, SoNode *node, int32_t count, const SbColor *colors) {
    setList(classStackIndex, state, node, count, colors);
  }
  static void setPacked(SoState *state, SoNode *node, int32_t count, const uint32_t *packed);
  static const SoDiffuseColorElement *getInstance(SoState *state) {
    return static_cast<const SoDiffuseColorElement *>(getConstElement(state, classStackIndex));
  }
  static const SbColor &getDefault();

  // Colour i (a packed value converted, its alpha left out).
  const SbColor &get(int index) const;
  SbBool isPacked() const { return packed; }
  const uint32_t *getPackedPointer() const { return packedValues; }

 protected:
  void setElt(int32_t count, const SbColor *colors) override;
  virtual void setPackedElt(int32_t count, const uint32_t *values);

  const uint32_t *packedValues;
  SbBool packed;
  mutable SbColor scratch;
};

#endif

#ifndef GLIMMORA_SOGLDIFFUSECOLORELEMENT_H
#define GLIMMORA_SOGLDIFFUSECOLORELEMENT_H

#include "SoDiffuseColorElement.h"
#include "SoGLListSendElement.h"

// The diffuse colours of GL rendering, sent by index on request as the
// diffuse material or as the current colour (colour material).
class SoGLDiffuseColorElement : public SoGLListSendElement<SoDiffuseColorElement> {
  SO_ELEMENT_HEADER(SoGLDiffuseColorElement)

  // Alpha is 1 - transparency for colours, the packed alpha byte for
  // packed values.
  void send(int index, float transparency, SbBool asColor, SbBool force = FALSE);
  // What send sends for colour c of a material (not packed, not as the
  // current colour) with the transparency.
  static void sendColor(const SbColor &c, float transparency);

 protected:
  void setElt(int32_t count, const SbColor *colors) override;
  void setPackedElt(int32_t count, const uint32_t *values) override;
  void sendDefault() override { send(0, 0.0f, FALSE, FALSE); }
};

#endif

#ifndef GLIMMORA_SOGLEMISSIVECOLORELEMENT_H
#define GLIMMORA_SOGLEMISSIVECOLORELEMENT_H

#include "SoGLListSendElement.h"
#include "SoEmissiveColorElement.h"

// The emissive colours of the material of GL rendering, sent by index on request.
class SoGLEmissiveColorElement : public SoGLListSendElement<SoEmissiveColorElement> {
  SO_ELEMENT_HEADER(SoGLEmissiveColorElement)

  void send(int index);
  // What send sends for colour c.
  static void sendColor(const SbColor &c);

 protected:
  void setElt(int32_t count, const SbColor *colors) override;
  void sendDefault() override { send(0); }
};

#endif

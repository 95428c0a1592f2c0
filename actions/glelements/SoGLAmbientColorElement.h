#ifndef GLIMMORA_SOGLAMBIENTCOLORELEMENT_H
#define GLIMMORA_SOGLAMBIENTCOLORELEMENT_H

#include "SoGLListSendElement.h"
#include "SoAmbientColorElement.h"

// The ambient colours of the material of GL rendering, sent by index on request.
class SoGLAmbientColorElement : public SoGLListSendElement<SoAmbientColorElement> {
  SO_ELEMENT_HEADER(SoGLAmbientColorElement)

  void send(int index);
  // What send sends for colour c.
  static void sendColor(const SbColor &c);

 protected:
  void setElt(int32_t count, const SbColor *colors) override;
  void sendDefault() override { send(0); }
};

#endif

#ifndef GLIMMORA_SOGLSPECULARCOLORELEMENT_H
#define GLIMMORA_SOGLSPECULARCOLORELEMENT_H

#include "SoGLListSendElement.h"
#include "SoSpecularColorElement.h"

// The specular colours of the material of GL rendering, sent by index on request.
class SoGLSpecularColorElement : public SoGLListSendElement<SoSpecularColorElement> {
  SO_ELEMENT_HEADER(SoGLSpecularColorElement)

  void send(int index);
  // What send sends for colour c.
  static void sendColor(const SbColor &c);

 protected:
  void setElt(int32_t count, const SbColor *colors) override;
  void sendDefault() override { send(0); }
};

#endif

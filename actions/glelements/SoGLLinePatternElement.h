#ifndef GLIMMORA_SOGLLINEPATTERNELEMENT_H
#define GLIMMORA_SOGLLINEPATTERNELEMENT_H

#include "SoGLLazyElement.h"
#include "SoLinePatternElement.h"

// Sends the line stipple of the pattern (off for a solid one).
class SoGLLinePatternElement : public SoGLLazyElement<SoLinePatternElement, int32_t> {
  SO_ELEMENT_HEADER(SoGLLinePatternElement)

 protected:
  void send() override;
};

#endif

#ifndef GLIMMORA_SOFLOATELEMENT_H
#define GLIMMORA_SOFLOATELEMENT_H

#include <cstdint>

#include "SoScalarElement.h"

// Base of the elements that hold one float (sizes, complexity, angles).
class SoFloatElement : public SoScalarElement<float> {
  SO_ELEMENT_ABSTRACT_HEADER(SoFloatElement)

 protected:
  SoFloatElement() {}
  ~SoFloatElement() override;
};

#endif

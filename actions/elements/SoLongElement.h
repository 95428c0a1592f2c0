#ifndef GLIMMORA_SOLONGELEMENT_H
#define GLIMMORA_SOLONGELEMENT_H

#include <cstdint>

#include "SoScalarElement.h"

// Base of the elements that hold one 32-bit integer (bindings, styles, patterns).
class SoLongElement : public SoScalarElement<int32_t> {
  SO_ELEMENT_ABSTRACT_HEADER(SoLongElement)

 protected:
  SoLongElement() {}
  ~SoLongElement() override;
};

#endif

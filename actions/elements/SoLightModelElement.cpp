/*
 * Stores the lighting model, with an environment variable able to force or freeze it.
 */
#include "SoLightModelElement.h"

#include <cstdlib>
#include <cstring>

SO_ELEMENT_SOURCE(SoLightModelElement);

void SoLightModelElement::initClass() { SO_ELEMENT_INIT_CLASS(SoLightModelElement, SoLongElement); }

SoLightModelElement::SoLightModelElement() {}

SoLightModelElement::~SoLightModelElement() {}

void SoLightModelElement::init(SoState *) { data = getDefault(); }

// The variable's mere presence, even when empty, selects BASE_COLOR.
int32_t SoLightModelElement::getDefault() { return getenv("TSR_LIGHT_HACK") == nullptr ? PHONG : BASE_COLOR; }

void SoLightModelElement::set(SoState *state, SoNode *node, int32_t value) {
  // Read on each call, so a change to the environment affects later sets.
  const char *hack = getenv("TSR_LIGHT_HACK");
  if (hack != nullptr) {
    if (strcmp(hack, "ALWAYS") != 0) return;
    value = BASE_COLOR;
  }
  SoLongElement::set(classStackIndex, state, node, value);
}

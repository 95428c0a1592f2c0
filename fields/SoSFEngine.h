#ifndef GLIMMORA_SOSFENGINE_H
#define GLIMMORA_SOSFENGINE_H

#include "SoSubField.h"

class SoEngine;

// A field holding one engine (or NULL). The field keeps the engine alive with
// a reference and audits it, so a change inside the engine reaches the
// field's container as a change of the field.
class SoSFEngine : public SoSField {
  SO_SFIELD_OBJECT_HEADER(SoSFEngine, SoEngine);
};

#endif

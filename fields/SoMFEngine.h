#ifndef GLIMMORA_SOMFENGINE_H
#define GLIMMORA_SOMFENGINE_H

#include "SoSubField.h"

class SoEngine;

// A field holding any number of engines (NULL entries allowed); each entry
// holds its own reference to its engine and its own auditor entry on it.
class SoMFEngine : public SoMField {
  SO_MFIELD_OBJECT_HEADER(SoMFEngine, SoEngine);
};

#endif

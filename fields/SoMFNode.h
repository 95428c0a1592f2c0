#ifndef GLIMMORA_SOMFNODE_H
#define GLIMMORA_SOMFNODE_H

#include "SoSubField.h"

class SoNode;

// A field holding any number of nodes (NULL entries allowed); each entry
// holds its own reference to its node and its own auditor entry on it.
class SoMFNode : public SoMField {
  SO_MFIELD_OBJECT_HEADER(SoMFNode, SoNode);
};

#endif

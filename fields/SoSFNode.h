#ifndef GLIMMORA_SOSFNODE_H
#define GLIMMORA_SOSFNODE_H

#include "SoSubField.h"

class SoNode;

// A field holding one node (or NULL). The field keeps the node alive with
// a reference and audits it, so a change inside the node reaches the
// field's container as a change of the field.
class SoSFNode : public SoSField {
  SO_SFIELD_OBJECT_HEADER(SoSFNode, SoNode);
};

#endif

#ifndef GLIMMORA_SOLABEL_H
#define GLIMMORA_SOLABEL_H

#include "SoSFName.h"
#include "SoSubNode.h"

// A label name carried in a scene; no traversal is affected.
class SoLabel : public SoNode {
  SO_NODE_HEADER(SoLabel);

 public:
  SoLabel();

  SoSFName label;

 protected:
  ~SoLabel() override;
};

#endif

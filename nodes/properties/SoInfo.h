#ifndef GLIMMORA_SOINFO_H
#define GLIMMORA_SOINFO_H

#include "SoSFString.h"
#include "SoSubNode.h"

// An information string carried in a scene; no traversal is affected.
class SoInfo : public SoNode {
  SO_NODE_HEADER(SoInfo);

 public:
  SoInfo();

  SoSFString string;

 protected:
  ~SoInfo() override;
};

#endif

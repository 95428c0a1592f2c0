#ifndef GLIMMORA_SOTEXTURECOORDINATEFUNCTION_H
#define GLIMMORA_SOTEXTURECOORDINATEFUNCTION_H

#include "SoSubNode.h"

// Base of the nodes that compute texture coordinates from each vertex's
// position and normal.
class SoTextureCoordinateFunction : public SoNode {
  SO_NODE_ABSTRACT_HEADER(SoTextureCoordinateFunction);

 protected:
  SoTextureCoordinateFunction();
  ~SoTextureCoordinateFunction() override;
};

#endif

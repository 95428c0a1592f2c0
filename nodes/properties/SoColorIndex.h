#ifndef GLIMMORA_SOCOLORINDEX_H
#define GLIMMORA_SOCOLORINDEX_H

#include "SoMFLong.h"
#include "SoSubNode.h"

// Colour-map indices of the diffuse colour, for colour-index rendering.
class SoColorIndex : public SoNode {
  SO_NODE_HEADER(SoColorIndex);

 public:
  SoColorIndex();

  SoMFLong index;

  void GLRender(SoGLRenderAction *action) override;

 protected:
  ~SoColorIndex() override;
};

#endif

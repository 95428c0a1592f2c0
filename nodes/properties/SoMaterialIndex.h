/*
 * Gives later shapes colour-map indices for ambient, diffuse and specular colour, with shininess
 * and transparency beside them; GLRender is the one traversal method it overrides.
 */
#ifndef GLIMMORA_SOMATERIALINDEX_H
#define GLIMMORA_SOMATERIALINDEX_H

#include "SoMFFloat.h"
#include "SoMFLong.h"
#include "SoSubNode.h"

// Material by colour-map indices, for colour-index rendering.
class SoMaterialIndex : public SoNode {
  SO_NODE_HEADER(SoMaterialIndex);

 public:
  SoMaterialIndex();

  SoMFLong ambientIndex;
  SoMFLong diffuseIndex;
  SoMFLong specularIndex;
  SoMFFloat shininess;
  SoMFFloat transparency;

  void GLRender(SoGLRenderAction *action) override;

 protected:
  ~SoMaterialIndex() override;
};

#endif

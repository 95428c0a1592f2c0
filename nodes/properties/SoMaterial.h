#ifndef GLIMMORA_SOMATERIAL_H
#define GLIMMORA_SOMATERIAL_H

#include "SoMFColor.h"
#include "SoMFFloat.h"
#include "SoSubNode.h"

// The surface material of the shapes that follow: each part a list, so
// that shapes can bind one value per part, face or vertex.
class SoMaterial : public SoNode {
  SO_NODE_HEADER(SoMaterial);

 public:
  SoMaterial();

  SoMFColor ambientColor;
  SoMFColor diffuseColor;
  SoMFColor specularColor;
  SoMFColor emissiveColor;
  SoMFFloat shininess;
  SoMFFloat transparency;

  void doAction(SoAction *action) override;
  void callback(SoCallbackAction *action) override;
  void GLRender(SoGLRenderAction *action) override;

 protected:
  ~SoMaterial() override;
};

#endif

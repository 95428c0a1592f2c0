#ifndef GLIMMORA_EMISSIVEBASECOLOR_H
#define GLIMMORA_EMISSIVEBASECOLOR_H

#include "SoSFColor.h"
#include "SoSubNode.h"

// A base colour that a highlight can brighten: the diffuse colour becomes
// diffuseColor scaled by one plus the emissive colour, when a highlight
// forces the emissive colour; otherwise diffuseColor unchanged. Makes the
// highlight visible on geometry drawn without lighting.
class EmissiveBaseColor : public SoNode {
  SO_NODE_HEADER(EmissiveBaseColor);

 public:
  EmissiveBaseColor();

  SoSFColor diffuseColor;
  // Recomputed at every traversal.
  SoSFColor combinedColor;

  void doAction(SoAction *action) override;
  void callback(SoCallbackAction *action) override;
  void GLRender(SoGLRenderAction *action) override;

 protected:
  ~EmissiveBaseColor() override;
};

#endif

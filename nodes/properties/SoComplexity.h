#ifndef GLIMMORA_SOCOMPLEXITY_H
#define GLIMMORA_SOCOMPLEXITY_H

#include "SoSFEnum.h"
#include "SoSFFloat.h"
#include "SoSubNode.h"

// How finely the shapes that follow are tessellated, and the quality of
// their textures.
class SoComplexity : public SoNode {
  SO_NODE_HEADER(SoComplexity);

 public:
  enum Type { OBJECT_SPACE = 0, SCREEN_SPACE = 1, BOUNDING_BOX = 2 };

  SoComplexity();

  SoSFEnum type;
  SoSFFloat value;
  SoSFFloat textureQuality;

  void doAction(SoAction *action) override;
  void callback(SoCallbackAction *action) override;
  void GLRender(SoGLRenderAction *action) override;
  void getBoundingBox(SoGetBoundingBoxAction *action) override;
  void pick(SoPickAction *action) override;

 protected:
  ~SoComplexity() override;
};

#endif

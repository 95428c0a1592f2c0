#ifndef GLIMMORA_SOFONT_H
#define GLIMMORA_SOFONT_H

#include "SoSFFloat.h"
#include "SoSFName.h"
#include "SoSubNode.h"

// The font name and size of the text shapes that follow.
class SoFont : public SoNode {
  SO_NODE_HEADER(SoFont);

 public:
  SoFont();

  SoSFName name;
  SoSFFloat size;

  void doAction(SoAction *action) override;
  void callback(SoCallbackAction *action) override;
  void GLRender(SoGLRenderAction *action) override;
  void getBoundingBox(SoGetBoundingBoxAction *action) override;
  void pick(SoPickAction *action) override;

 protected:
  ~SoFont() override;
};

#endif

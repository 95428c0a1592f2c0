#ifndef GLIMMORA_SOPICKSTYLE_H
#define GLIMMORA_SOPICKSTYLE_H

#include "SoSFEnum.h"
#include "SoSubNode.h"

// How the shapes that follow are picked: by their geometry, by their
// bounding box, or not at all.
class SoPickStyle : public SoNode {
  SO_NODE_HEADER(SoPickStyle);

 public:
  enum Style { SHAPE = 0, BOUNDING_BOX = 1, UNPICKABLE = 2 };

  SoPickStyle();

  SoSFEnum style;

  void doAction(SoAction *action) override;
  void callback(SoCallbackAction *action) override;
  void pick(SoPickAction *action) override;

 protected:
  ~SoPickStyle() override;
};

#endif

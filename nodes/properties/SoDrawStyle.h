#ifndef GLIMMORA_SODRAWSTYLE_H
#define GLIMMORA_SODRAWSTYLE_H

#include "SoSFEnum.h"
#include "SoSFFloat.h"
#include "SoSFUShort.h"
#include "SoSubNode.h"

// Whether the shapes that follow are filled, outlined, drawn as points or
// not drawn; point size, line width and line pattern.
class SoDrawStyle : public SoNode {
  SO_NODE_HEADER(SoDrawStyle);

 public:
  enum Style { FILLED = 0, LINES = 1, POINTS = 2, INVISIBLE = 3 };

  SoDrawStyle();

  SoSFEnum style;
  SoSFFloat pointSize;
  SoSFFloat lineWidth;
  SoSFUShort linePattern;

  void doAction(SoAction *action) override;
  void callback(SoCallbackAction *action) override;
  void GLRender(SoGLRenderAction *action) override;

 protected:
  ~SoDrawStyle() override;
};

#endif

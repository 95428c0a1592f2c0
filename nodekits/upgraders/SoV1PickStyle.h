/*
 * Reads an old pick style, whose single enum field createNewNode needs when it builds the
 * replacement node.
 */
#ifndef GLIMMORA_SOV1PICKSTYLE_H
#define GLIMMORA_SOV1PICKSTYLE_H

#include "SoSFEnum.h"
#include "SoUpgrader.h"

// Old PickStyle.
class SoV1PickStyle : public SoUpgrader {
  SO_NODE_HEADER(SoV1PickStyle);

 public:
  SoV1PickStyle();
  enum Style { PICKABLE = 0, UNPICKABLE = 1 };

  SoSFEnum style;

  SoNode *createNewNode() override;

 protected:
  ~SoV1PickStyle() override;
};

#endif

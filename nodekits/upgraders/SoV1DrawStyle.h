/*
 * Declares the fields an old DrawStyle is read into, with a signed short width and an unsigned
 * short pattern, and the createNewNode override for its replacement.
 */
#ifndef GLIMMORA_SOV1DRAWSTYLE_H
#define GLIMMORA_SOV1DRAWSTYLE_H

#include "SoSFEnum.h"
#include "SoSFShort.h"
#include "SoSFUShort.h"
#include "SoUpgrader.h"

// Old DrawStyle: a short line width.
class SoV1DrawStyle : public SoUpgrader {
  SO_NODE_HEADER(SoV1DrawStyle);

 public:
  SoV1DrawStyle();
  enum Style { FILLED = 0, LINES = 1, POINTS = 2, INVISIBLE = 3 };

  SoSFEnum style;
  SoSFShort lineWidth;
  SoSFUShort linePattern;

  SoNode *createNewNode() override;

 protected:
  ~SoV1DrawStyle() override;
};

#endif

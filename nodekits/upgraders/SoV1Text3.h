/*
 * Holds an old 3D text node's fields for createNewNode.
 */
#ifndef GLIMMORA_SOV1TEXT3_H
#define GLIMMORA_SOV1TEXT3_H

#include "SoMFString.h"
#include "SoSFBitMask.h"
#include "SoSFEnum.h"
#include "SoSFFloat.h"
#include "SoUpgrader.h"

// Old Text3: front face only unless told otherwise.
class SoV1Text3 : public SoUpgrader {
  SO_NODE_HEADER(SoV1Text3);

 public:
  SoV1Text3();
  // Plain choices, not bits, although CENTER equals LEFT | RIGHT.
  enum Justification { LEFT = 1, RIGHT = 2, CENTER = 3 };
  // Bits to combine: FRONT | BACK is 5 and ALL is 1 + 2 + 4.
  enum Part { FRONT = 1, SIDES = 2, BACK = 4, ALL = 7 };

  SoMFString string;
  SoSFFloat spacing;
  SoSFEnum justification;
  SoSFBitMask parts;

  SoNode *createNewNode() override;

 protected:
  ~SoV1Text3() override;
};

#endif

/*
 * Reads an old light model's fields and builds a haze environment when the model is DEPTH, or a
 * current light model for the other values.
 */
#ifndef GLIMMORA_SOV1LIGHTMODEL_H
#define GLIMMORA_SOV1LIGHTMODEL_H

#include "SoSFColor.h"
#include "SoSFEnum.h"
#include "SoUpgrader.h"

// Old LightModel: its DEPTH model becomes haze.
class SoV1LightModel : public SoUpgrader {
  SO_NODE_HEADER(SoV1LightModel);

 public:
  SoV1LightModel();
  enum Model { BASE_COLOR = 0, PHONG = 1, DEPTH = 2 };

  SoSFEnum model;
  SoSFColor nearColor;
  SoSFColor farColor;

  SoNode *createNewNode() override;

 protected:
  ~SoV1LightModel() override;
};

#endif

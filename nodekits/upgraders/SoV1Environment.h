/*
 * Declares the fields an old Environment is read into: ambient light, attenuation, and fog by
 * type, density and near and far distance. The enums number the choices from zero, and
 * createNewNode is the override that supplies the replacement.
 */
#ifndef GLIMMORA_SOV1ENVIRONMENT_H
#define GLIMMORA_SOV1ENVIRONMENT_H

#include "SoSFColor.h"
#include "SoSFEnum.h"
#include "SoSFFloat.h"
#include "SoSFVec3f.h"
#include "SoUpgrader.h"

// Old Environment: fog given by density and the old fog types.
class SoV1Environment : public SoUpgrader {
  SO_NODE_HEADER(SoV1Environment);

 public:
  SoV1Environment();
  enum Type { NONE = 0, LINEAR = 1, EXPONENTIAL = 2, EXPONENTIAL_SQUARED = 3 };
  enum Computed { PER_VERTEX = 0, PER_PIXEL = 1 };

  SoSFFloat ambientIntensity;
  SoSFColor ambientColor;
  SoSFVec3f attenuation;
  SoSFEnum fogType;
  SoSFEnum fogComputed;
  SoSFColor fogColor;
  SoSFFloat fogDensity;
  SoSFFloat fogNearDistance;
  SoSFFloat fogFarDistance;

  SoNode *createNewNode() override;

 protected:
  ~SoV1Environment() override;
};

#endif

/*
 * Holds an old material's fields so that createNewNode can build a current material, treating an
 * unset or single zero shininess apart from other values.
 */
#ifndef GLIMMORA_SOV1MATERIAL_H
#define GLIMMORA_SOV1MATERIAL_H

#include "SoMFColor.h"
#include "SoMFFloat.h"
#include "SoUpgrader.h"

// Old Material: a zero shininess meant no specular highlight.
class SoV1Material : public SoUpgrader {
  SO_NODE_HEADER(SoV1Material);

 public:
  SoV1Material();

  SoMFColor ambientColor;
  SoMFColor diffuseColor;
  SoMFColor specularColor;
  SoMFColor emissiveColor;
  SoMFFloat shininess;
  SoMFFloat transparency;

  SoNode *createNewNode() override;

 protected:
  ~SoV1Material() override;
};

#endif

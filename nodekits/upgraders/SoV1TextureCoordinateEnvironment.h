/*
 * Reads an old environment mapping, whose only setting is the coordinate choice, for createNewNode
 * to replace.
 */
#ifndef GLIMMORA_SOV1TEXTURECOORDINATEENVIRONMENT_H
#define GLIMMORA_SOV1TEXTURECOORDINATEENVIRONMENT_H

#include "SoSFEnum.h"
#include "SoUpgrader.h"

// Old TextureCoordinateEnvironment.
class SoV1TextureCoordinateEnvironment : public SoUpgrader {
  SO_NODE_HEADER(SoV1TextureCoordinateEnvironment);

 public:
  SoV1TextureCoordinateEnvironment();
  // S is 0, so a bit test could not detect it.
  enum Coordinate { S = 0, T = 1, ALL = 2 };

  SoSFEnum coord;

  SoNode *createNewNode() override;

 protected:
  ~SoV1TextureCoordinateEnvironment() override;
};

#endif

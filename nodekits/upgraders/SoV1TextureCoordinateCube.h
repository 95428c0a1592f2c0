/*
 * Keeps the old cube mapping's fields readable although createNewNode has no equivalent node to
 * build.
 */
#ifndef GLIMMORA_SOV1TEXTURECOORDINATECUBE_H
#define GLIMMORA_SOV1TEXTURECOORDINATECUBE_H

#include "SoSFEnum.h"
#include "SoSFRotation.h"
#include "SoSFVec3f.h"
#include "SoUpgrader.h"

// Old TextureCoordinateCube: no current counterpart; leaves a note.
class SoV1TextureCoordinateCube : public SoUpgrader {
  SO_NODE_HEADER(SoV1TextureCoordinateCube);

 public:
  SoV1TextureCoordinateCube();
  // ALL is a third choice, not a mask: S | T gives 1, which is T.
  enum Coordinate { S = 0, T = 1, ALL = 2 };

  SoSFEnum coord;
  SoSFVec3f center;
  SoSFRotation rotation;

  SoNode *createNewNode() override;

 protected:
  ~SoV1TextureCoordinateCube() override;
};

#endif

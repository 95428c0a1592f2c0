/*
 * Accepts old sphere mappings with their center and rotation, so that files holding them can still
 * be read without a current equivalent.
 */
#ifndef GLIMMORA_SOV1TEXTURECOORDINATESPHERE_H
#define GLIMMORA_SOV1TEXTURECOORDINATESPHERE_H

#include "SoSFEnum.h"
#include "SoSFRotation.h"
#include "SoSFVec3f.h"
#include "SoUpgrader.h"

// Old TextureCoordinateSphere: no current counterpart; leaves a note.
class SoV1TextureCoordinateSphere : public SoUpgrader {
  SO_NODE_HEADER(SoV1TextureCoordinateSphere);

 public:
  SoV1TextureCoordinateSphere();
  // These values are exclusive; ALL stands for both coordinates by itself.
  enum Coordinate { S = 0, T = 1, ALL = 2 };

  SoSFEnum coord;
  SoSFVec3f center;
  SoSFRotation rotation;

  SoNode *createNewNode() override;

 protected:
  ~SoV1TextureCoordinateSphere() override;
};

#endif

/*
 * Lets old cylinder mappings be read with their placement and height, even though no current node
 * takes over these values.
 */
#ifndef GLIMMORA_SOV1TEXTURECOORDINATECYLINDER_H
#define GLIMMORA_SOV1TEXTURECOORDINATECYLINDER_H

#include "SoSFEnum.h"
#include "SoSFFloat.h"
#include "SoSFRotation.h"
#include "SoSFVec3f.h"
#include "SoUpgrader.h"

// Old TextureCoordinateCylinder: no current counterpart; leaves a note.
class SoV1TextureCoordinateCylinder : public SoUpgrader {
  SO_NODE_HEADER(SoV1TextureCoordinateCylinder);

 public:
  SoV1TextureCoordinateCylinder();
  // Compare for equality rather than testing bits: ALL is 2 and shares no bit with T.
  enum Coordinate { S = 0, T = 1, ALL = 2 };

  SoSFEnum coord;
  SoSFVec3f center;
  SoSFRotation rotation;
  SoSFFloat height;

  SoNode *createNewNode() override;

 protected:
  ~SoV1TextureCoordinateCylinder() override;
};

#endif

#ifndef GLIMMORA_SOV1TEXTURECOORDINATEPLANE_H
#define GLIMMORA_SOV1TEXTURECOORDINATEPLANE_H

#include "SoSFEnum.h"
#include "SoSFFloat.h"
#include "SoSFVec3f.h"
#include "SoUpgrader.h"

// Old TextureCoordinatePlane: a plane and repeat interval per coordinate;
// becomes plane directions (remembered between nodes) and an offset.
class SoV1TextureCoordinatePlane : public SoUpgrader {
  SO_NODE_HEADER(SoV1TextureCoordinatePlane);

 public:
  SoV1TextureCoordinatePlane();
  enum Coordinate { S = 0, T = 1, ALL = 2 };

  SoSFEnum coord;
  SoSFVec3f normal;
  SoSFFloat distanceFromOrigin;
  SoSFFloat repeatInterval;

  SoNode *createNewNode() override;

 protected:
  ~SoV1TextureCoordinatePlane() override;
};

#endif

#ifndef GLIMMORA_SOROTATIONXYZ_H
#define GLIMMORA_SOROTATIONXYZ_H

#include "SbRotation.h"
#include "SoSFEnum.h"
#include "SoSFFloat.h"
#include "SoTransformation.h"

// Turns what follows by an angle about one coordinate axis.
class SoRotationXYZ : public SoTransformation {
  SO_NODE_HEADER(SoRotationXYZ);

 public:
  enum Axis { X = 0, Y = 1, Z = 2 };

  SoRotationXYZ();

  SoSFEnum axis;
  SoSFFloat angle;

  // The rotation the node stands for; the identity for an axis value
  // outside X, Y, Z.
  SbRotation getRotation() const;

  void doAction(SoAction *action) override;
  void getMatrix(SoGetMatrixAction *action) override;

 protected:
  ~SoRotationXYZ() override;
};

#endif

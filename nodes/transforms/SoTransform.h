#ifndef GLIMMORA_SOTRANSFORM_H
#define GLIMMORA_SOTRANSFORM_H

#include "SoSFRotation.h"
#include "SoSFVec3f.h"
#include "SoTransformation.h"

// The general transformation: a point v goes to
// v * T(-center) * inv(O) * S * O * R * T(center) * T(translation), with O
// the scale orientation, S the scale and R the rotation; parts that are
// not set are left out.
class SoTransform : public SoTransformation {
  SO_NODE_HEADER(SoTransform);

 public:
  SoTransform();

  SoSFVec3f translation;
  SoSFRotation rotation;
  SoSFVec3f scaleFactor;
  SoSFRotation scaleOrientation;
  SoSFVec3f center;

  // Defaults, then translation = fromPoint and a rotation turning the
  // view direction (0,0,-1) towards toPoint.
  void pointAt(const SbVec3f &fromPoint, const SbVec3f &toPoint);

  // The matrices (and inverses) of the spaces each part acts in.
  void getScaleSpaceMatrix(SbMatrix &mat, SbMatrix &inv) const;
  void getRotationSpaceMatrix(SbMatrix &mat, SbMatrix &inv) const;
  void getTranslationSpaceMatrix(SbMatrix &mat, SbMatrix &inv) const;

  // Combine the node with a matrix or another transformation node.
  void multLeft(const SbMatrix &mat);
  void multRight(const SbMatrix &mat);
  void combineLeft(SoTransformation *nodeOnRight);
  void combineRight(SoTransformation *nodeOnLeft);

  // Sets the fields from a matrix, keeping the centre.
  void setMatrix(const SbMatrix &mat);
  // Moves the centre without changing what the node does.
  void recenter(const SbVec3f &newCenter);

  void doAction(SoAction *action) override;
  void getMatrix(SoGetMatrixAction *action) override;

 protected:
  ~SoTransform() override;

 private:
  // The matrix a node stands for, through a get-matrix action.
  static SbMatrix matrixOf(SoNode *node);
  // Factors m into the fields (centre left alone); FALSE when it cannot.
  SbBool setFromMatrix(const SbMatrix &m);
};

#endif

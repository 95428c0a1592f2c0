/*
 * Declares an action that carries four matrices through a traversal. Nodes reach them through the
 * accessors and change them in place, and the caller reads the results through the same accessors
 * until the next traversal resets them.
 */
#ifndef GLIMMORA_SOGETMATRIXACTION_H
#define GLIMMORA_SOGETMATRIXACTION_H

#include "SbMatrix.h"
#include "SbViewportRegion.h"
#include "SoSubAction.h"

// Accumulates the transformation and the texture transformation along a
// path, with their inverses; the transform nodes update them.
class SoGetMatrixAction : public SoAction {
  SO_ACTION_HEADER(SoGetMatrixAction)

 public:
  explicit SoGetMatrixAction(const SbViewportRegion &viewportRegion);
  ~SoGetMatrixAction() override;

  static void initClass();

  void setViewportRegion(const SbViewportRegion &newRegion) { vpRegion = newRegion; }
  const SbViewportRegion &getViewportRegion() const { return vpRegion; }

  // This and the next three return the member itself, not a copy, so writing through the reference
  // changes the result.
  SbMatrix &getMatrix() { return matrix; }
  SbMatrix &getInverse() { return inverse; }
  SbMatrix &getTextureMatrix() { return textureMatrix; }
  SbMatrix &getTextureInverse() { return textureInverse; }

 protected:
  void beginTraversal(SoNode *node) override;

 private:
  SbMatrix matrix, inverse, textureMatrix, textureInverse;
  SbViewportRegion vpRegion;
};

#endif

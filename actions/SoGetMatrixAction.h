#ifndef GLIMMORA_SOGETMATRIXACTION_H
#define GLIMMORA_SOGETMATRIXACTION_H

#include "SbViewportRegion.h"
#include "SoSubAction.h"

// Computes the transformation matrices along a path.
class SoGetMatrixAction : public SoAction {
  SO_ACTION_HEADER(SoGetMatrixAction)

 public:
  explicit SoGetMatrixAction(const SbViewportRegion &viewportRegion);
  ~SoGetMatrixAction() override;

  static void initClass();

  void setViewportRegion(const SbViewportRegion &newRegion) { vpRegion = newRegion; }
  const SbViewportRegion &getViewportRegion() const { return vpRegion; }

 protected:
  SbViewportRegion vpRegion;
};

#endif

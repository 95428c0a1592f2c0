#ifndef GLIMMORA_SOCOMPUTEBOUNDINGBOX_H
#define GLIMMORA_SOCOMPUTEBOUNDINGBOX_H

#include "SbViewportRegion.h"
#include "SoSFNode.h"
#include "SoSFPath.h"
#include "SoSubEngine.h"

class SoGetBoundingBoxAction;

// The bounding box of a node or of a path (the path wins when both are
// set): its corners min and max, its centre boxCenter, and objectCenter,
// the centre of the objects found (all SFVec3f). Until node or path is
// set the engine writes nothing.
class SoComputeBoundingBox : public SoEngine {
  SO_ENGINE_HEADER(SoComputeBoundingBox);

 public:
  SoComputeBoundingBox();

  SoSFNode node;
  SoSFPath path;

  SoEngineOutput min;
  SoEngineOutput max;
  SoEngineOutput boxCenter;
  SoEngineOutput objectCenter;

  // The viewport region the bounding-box action measures with.
  void setViewportRegion(const SbViewportRegion &region);
  const SbViewportRegion &getViewportRegion() const;

 private:
  ~SoComputeBoundingBox() override;
  void evaluate() override;
  void inputChanged(SoField *whichInput) override;

  // Made on first need, kept for the engine's life.
  mutable SoGetBoundingBoxAction *boundingBoxAction;
  SbBool nodeIsSet;
  SbBool pathIsSet;
};

#endif

#ifndef GLIMMORA_SOTRANSFORMSEPARATOR_H
#define GLIMMORA_SOTRANSFORMSEPARATOR_H

#include "SoGroup.h"
#include "SoSubNode.h"

// A group that gives back, after its children, only the model matrix it
// found: their other state changes (materials, coordinates, ...) stay in
// force for the nodes after it.
class SoTransformSeparator : public SoGroup {
  SO_NODE_HEADER(SoTransformSeparator);

 public:
  SoTransformSeparator();
  explicit SoTransformSeparator(int nChildren);

  void doAction(SoAction *action) override;
  void callback(SoCallbackAction *action) override;
  void GLRender(SoGLRenderAction *action) override;
  void pick(SoPickAction *action) override;
  void getBoundingBox(SoGetBoundingBoxAction *action) override;
  void getMatrix(SoGetMatrixAction *action) override;

 protected:
  ~SoTransformSeparator() override;
};

#endif

#ifndef GLIMMORA_SOTRANSFORMATION_H
#define GLIMMORA_SOTRANSFORMATION_H

#include "SoSubNode.h"

class SbMatrix;
class SoField;

// Base of the nodes that change the modelling transformation of what
// follows them.  Its members apply themselves the same way for callback,
// render, bounding-box and pick traversals: through doAction.
class SoTransformation : public SoNode {
  SO_NODE_ABSTRACT_HEADER(SoTransformation);

 public:
  void callback(SoCallbackAction *action) override;
  void GLRender(SoGLRenderAction *action) override;
  void getBoundingBox(SoGetBoundingBoxAction *action) override;
  void pick(SoPickAction *action) override;

 protected:
  SoTransformation();
  ~SoTransformation() override;

  // A field takes part when it is neither ignored nor at its default.
  static SbBool isSet(const SoField &field);
  // Carries a get-matrix action through one piece: the matrix is
  // multiplied on the left, the inverse on the right.
  static void multMatrix(SoGetMatrixAction *action, const SbMatrix &m, const SbMatrix &inverse);
};

#endif

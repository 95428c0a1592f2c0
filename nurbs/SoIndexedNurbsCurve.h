#ifndef GLIMMORA_SOINDEXEDNURBSCURVE_H
#define GLIMMORA_SOINDEXEDNURBSCURVE_H

#include "SoMFFloat.h"
#include "SoMFLong.h"
#include "SoSFLong.h"
#include "SoShape.h"

class SoGLRenderAction;
class SoPrimitiveVertex;
class SoRayPickAction;
class SoState;
class _SoNurbsTessellator;

// A NURBS curve in space whose control points are current coordinates picked by index.
// The order is the number of knots minus the number of control points.
class SoIndexedNurbsCurve : public SoShape {
  SO_NODE_HEADER(SoIndexedNurbsCurve);

 public:
  SoIndexedNurbsCurve();

  SoSFLong numControlPoints;
  SoMFLong coordIndex;
  SoMFFloat knotVector;

  void GLRender(SoGLRenderAction *action) override;
  void rayPick(SoRayPickAction *action) override;

  // Hands the curve to any NURBS renderer.
  void drawNURBS(_SoNurbsTessellator *render, SoState *state);

 protected:
  ~SoIndexedNurbsCurve() override;

  void generatePrimitives(SoAction *action) override;
  void computeBBox(SoAction *action, SbBox3f &box, SbVec3f &center) override;

 private:
  static void primCB(SoAction *action, SoPrimitiveVertex *v, void *node);
};

#endif

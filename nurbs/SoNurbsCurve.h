#ifndef GLIMMORA_SONURBSCURVE_H
#define GLIMMORA_SONURBSCURVE_H

#include "SoMFFloat.h"
#include "SoMFLong.h"
#include "SoSFLong.h"
#include "SoShape.h"

class SoGLRenderAction;
class SoPrimitiveVertex;
class SoRayPickAction;
class SoState;
class _SoNurbsTessellator;

// A NURBS curve in space over the current coordinates as control points, in order.
// The order is the number of knots minus the number of control points.
class SoNurbsCurve : public SoShape {
  SO_NODE_HEADER(SoNurbsCurve);

 public:
  SoNurbsCurve();

  SoSFLong numControlPoints;
  SoMFFloat knotVector;

  void GLRender(SoGLRenderAction *action) override;
  void rayPick(SoRayPickAction *action) override;

  // Hands the curve to any NURBS renderer.
  void drawNURBS(_SoNurbsTessellator *render, SoState *state);

 protected:
  ~SoNurbsCurve() override;

  void generatePrimitives(SoAction *action) override;
  void computeBBox(SoAction *action, SbBox3f &box, SbVec3f &center) override;

 private:
  static void primCB(SoAction *action, SoPrimitiveVertex *v, void *node);
};

#endif

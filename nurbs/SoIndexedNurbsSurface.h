#ifndef GLIMMORA_SOINDEXEDNURBSSURFACE_H
#define GLIMMORA_SOINDEXEDNURBSSURFACE_H

#include "SoMFFloat.h"
#include "SoMFLong.h"
#include "SoSFLong.h"
#include "SoShape.h"

class SoGLRenderAction;
class SoPrimitiveVertex;
class SoRayPickAction;
class SoState;
class _SoNurbsTessellator;

// A NURBS surface whose control net (u fastest) is picked from the current
// coordinates by index, optionally textured and trimmed by the current profiles.
// Orders are the knot counts minus the control-point counts.
class SoIndexedNurbsSurface : public SoShape {
  SO_NODE_HEADER(SoIndexedNurbsSurface);

 public:
  SoIndexedNurbsSurface();

  SoSFLong numUControlPoints;
  SoSFLong numVControlPoints;
  SoSFLong numSControlPoints;
  SoSFLong numTControlPoints;
  SoMFLong coordIndex;
  SoMFFloat uKnotVector;
  SoMFFloat vKnotVector;
  SoMFFloat sKnotVector;
  SoMFFloat tKnotVector;
  SoMFLong textureCoordIndex;

  void GLRender(SoGLRenderAction *action) override;
  void rayPick(SoRayPickAction *action) override;

  // Hands the surface, its texture map (when doTextures) and its trims to a
  // tessellator renderer.
  void drawNURBS(_SoNurbsTessellator *render, SoState *state, SbBool doTextures);

 protected:
  ~SoIndexedNurbsSurface() override;

  void generatePrimitives(SoAction *action) override;
  void computeBBox(SoAction *action, SbBox3f &box, SbVec3f &center) override;

 private:
  static void primCB(SoAction *action, SoPrimitiveVertex *v, void *node);
};

#endif

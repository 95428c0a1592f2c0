#ifndef GLIMMORA_SOCUBE_H
#define GLIMMORA_SOCUBE_H

#include "SoSFFloat.h"
#include "SoShape.h"

class SoGLRenderAction;
class SoRayPickAction;

// An axis-aligned box centred on the origin. Besides itself it draws and
// picks the bounding boxes of other shapes.
class SoCube : public SoShape {
  SO_NODE_HEADER(SoCube);

 public:
  SoCube();

  SoSFFloat width;
  SoSFFloat height;
  SoSFFloat depth;

  void GLRender(SoGLRenderAction *action) override;
  void rayPick(SoRayPickAction *action) override;

  // Draws or picks an arbitrary box as a cube (for the bounding-box
  // complexity and pick style of any shape).
  void GLRenderBoundingBox(SoGLRenderAction *action, const SbBox3f &box);
  void rayPickBoundingBox(SoRayPickAction *action, const SbBox3f &box);

  // The divisions of each face edge under object-space complexity c (0 to
  // 1): the cube draws 12 n^2 triangles.
  static int objectSpaceDivisions(float c) { return c <= 0.5f ? 1 : static_cast<int>(c * 30.0f) - 14; }

 protected:
  ~SoCube() override;

  void generatePrimitives(SoAction *action) override;
  void computeBBox(SoAction *action, SbBox3f &box, SbVec3f &center) override;
  SoDetail *createTriangleDetail(SoRayPickAction *action, const SoPrimitiveVertex *v1, const SoPrimitiveVertex *v2,
                                 const SoPrimitiveVertex *v3, SoPickedPoint *pp) override;

 private:
  void getSize(float &w, float &h, float &d) const;
  static SbBool isMaterialPerFace(SoAction *action);
  int computeNumDivisions(SoAction *action) const;
  void GLRenderGeneric(SoGLRenderAction *action, SbBool sendNormals, SbBool doTextures);

  SbBool pickingBoundingBox;
};

#endif

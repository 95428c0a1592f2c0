#ifndef GLIMMORA_SOSPHERE_H
#define GLIMMORA_SOSPHERE_H

#include "SoSFFloat.h"
#include "SoShape.h"

// A sphere centred on the origin, built from the eight faces of an
// octahedron subdivided into grids of triangles of similar size.
class SoSphere : public SoShape {
  SO_NODE_HEADER(SoSphere);

 public:
  SoSphere();

  SoSFFloat radius;

  void GLRender(SoGLRenderAction *action) override;
  // Draws the faces alone (lit: with normals), as GLRender does once the
  // material, the solid shape's hints and the matrix are in place in GL:
  // for a caller that has put them there itself.
  void GLRenderFaces(SoGLRenderAction *action, SbBool lit);
  // What GLRenderFaces finds in the state of a render whose complexity is
  // of object space: the subdivision depth, and whether texture
  // coordinates are sent (the same for every sphere drawn in that state);
  // and GLRenderFaces in a state facesStateOf found so.
  struct FacesState {
    int depth;
    SbBool textures;
  };
  static FacesState facesStateOf(SoGLRenderAction *action);
  void GLRenderFaces(SoGLRenderAction *action, SbBool lit, const FacesState &in);
  void rayPick(SoRayPickAction *action) override;

  // The subdivision depth of object-space complexity c (0 to 1): the
  // sphere draws 8 d^2 triangles.
  static int objectSpaceDepth(float c);

 protected:
  ~SoSphere() override;

  void generatePrimitives(SoAction *action) override;
  void computeBBox(SoAction *action, SbBox3f &box, SbVec3f &center) override;

 private:
  float getRadius() const { return radius.isIgnored() ? 1.0f : radius.getValue(); }
  int computeDepth(SoAction *action) const;
  void emit(SoAction *action, StripEmitter &out);

 public:
  struct UnitSphere;

 private:
  void emit(const UnitSphere &sphere, StripEmitter &out);
};

#endif

#ifndef GLIMMORA_SOTEXTURECOORDINATEBUNDLE_H
#define GLIMMORA_SOTEXTURECOORDINATEBUNDLE_H

#include "SbBasic.h"
#include "SbVec3f.h"
#include "SbVec4f.h"

class SoAction;
class SoGLTextureCoordinateElement;
class SoState;
class SoTextureCoordinateElement;

// What a shape uses for one render or primitive-generation call to get
// texture coordinates: explicit ones, a function of the vertex, or
// default ones from the shape's own box (s along its longest side, t
// along the second, one scale for both).
class SoTextureCoordinateBundle {
 public:
  SoTextureCoordinateBundle(SoAction *action, SbBool forRendering, SbBool setUpDefault = TRUE);
  ~SoTextureCoordinateBundle();
  SoTextureCoordinateBundle(const SoTextureCoordinateBundle &) = delete;
  SoTextureCoordinateBundle &operator=(const SoTextureCoordinateBundle &) = delete;

  SbBool needCoordinates() const { return needCoords; }
  SbBool isFunction() const { return isFunc; }
  SbBool isPushed() const { return pushed; }
  // Explicit coordinate i, or the function's for a point and normal.
  const SbVec4f &get(int index) const;
  const SbVec4f &get(const SbVec3f &point, const SbVec3f &normal) const;
  void send(int index) const;

  static const SbVec4f &generateCoord(void *bundle, const SbVec3f &point, const SbVec3f &normal);
  static void setUpTexGen(void *bundle);

 private:
  void setUpForPrimGen(SoAction *action, SbBool setUpDefault);
  void setUpForGLRender(SoAction *action);
  void setUpDefaultCoordSpace(SoAction *action);

  SoState *state;
  const SoTextureCoordinateElement *texCoordElt;
  const SoGLTextureCoordinateElement *glTexCoordElt;
  SbBool needCoords;
  SbBool isFunc;
  SbBool forRendering;
  SbBool pushed;
  int coordS, coordT;
  SbVec4f planeS, planeT;
};

#endif

#ifndef GLIMMORA_SOTEXT3_H
#define GLIMMORA_SOTEXT3_H

#include <GL/glu.h>

#include "SbBox2f.h"
#include "SbVec2f.h"
#include "SoMFString.h"
#include "SoSFBitMask.h"
#include "SoSFEnum.h"
#include "SoSFFloat.h"
#include "SoShape.h"

class SoOutlineFontCache;
class SoPrimitiveVertex;
class SoTextDetail;
class SoTextureCoordinateElement;

// Lines of text as solid geometry in object space: a flat front face at
// the profile's start depth, a back face at its end depth and side walls
// swept along the first current profile (straight from z 0 to z -1
// without one).
class SoText3 : public SoShape {
  SO_NODE_HEADER(SoText3);

 public:
  enum Justification { LEFT = 0x01, RIGHT = 0x02, CENTER = 0x03 };
  enum Part { FRONT = 0x01, SIDES = 0x02, BACK = 0x04, ALL = 0x07 };

  SoText3();

  SoMFString string;
  SoSFFloat spacing;
  SoSFEnum justification;
  SoSFBitMask parts;

  // Where a character starts, relative to the node's origin, with the font
  // of the last traversal; (0, 0) before any traversal set one up.
  SbVec2f getCharacterOffset(int line, int character);
  // The box a character's cell takes up in the parts drawn; empty
  // without a font.
  SbBox3f getCharacterBounds(SoState *state, int line, int character);

  void GLRender(SoGLRenderAction *action) override;
  void rayPick(SoRayPickAction *action) override;

 protected:
  ~SoText3() override;

  void generatePrimitives(SoAction *action) override;
  void computeBBox(SoAction *action, SbBox3f &box, SbVec3f &center) override;
  SoDetail *createTriangleDetail(SoRayPickAction *action, const SoPrimitiveVertex *v1, const SoPrimitiveVertex *v2,
                                 const SoPrimitiveVertex *v3, SoPickedPoint *pp) override;

 private:
  SbBool setupFontCache(SoState *state, SbBool forRender);
  SbVec2f getStringOffset(int line);
  void getFrontBBox(SbBox2f &box);
  void renderFront(SoGLRenderAction *action, const SbString &string, GLUtriangulatorObj *tobj);
  void renderSide(SoGLRenderAction *action, const SbString &string);
  static void renderSideTris(int n, const SbVec3f *ring1, const SbVec3f *normals1, const SbVec3f *ring2,
                             const SbVec3f *normals2, const float *texCoords, float t1, float t2);
  static void generateSideTris(int n, const SbVec3f *ring1, const SbVec3f *normals1, const SbVec3f *ring2,
                               const SbVec3f *normals2, const float *texCoords, float t1, float t2);
  // Hands a generated triangle to the node's triangle callbacks.
  static void emitTriangle(SoShape *shape, SoAction *action, const SoPrimitiveVertex *v1, const SoPrimitiveVertex *v2,
                           const SoPrimitiveVertex *v3);

  SoOutlineFontCache *myFont;
};

#endif

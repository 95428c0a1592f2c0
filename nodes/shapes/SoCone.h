#ifndef GLIMMORA_SOCONE_H
#define GLIMMORA_SOCONE_H

#include "SoSFBitMask.h"
#include "SoSFFloat.h"
#include "SoShape.h"

class SbLine;

// A cone around the y axis: apex at (0, height/2, 0), base of the given
// radius in the plane y = -height/2.
class SoCone : public SoShape {
  SO_NODE_HEADER(SoCone);

 public:
  enum Part { SIDES = 0x01, BOTTOM = 0x02, ALL = 0x03 };

  SoCone();

  SoSFBitMask parts;
  SoSFFloat bottomRadius;
  SoSFFloat height;

  void addPart(Part part);
  void removePart(Part part);
  SbBool hasPart(Part part) const;

  void GLRender(SoGLRenderAction *action) override;
  // Its faces, as GLRender draws a cone of every part whose material is
  // not bound per part, in a state ringsStateOf found so (the material
  // sent, the solid hints in force).
  void GLRenderFaces(SoGLRenderAction *action, const RingsState &in);
  void rayPick(SoRayPickAction *action) override;

 protected:
  ~SoCone() override;

  void generatePrimitives(SoAction *action) override;
  void computeBBox(SoAction *action, SbBox3f &box, SbVec3f &center) override;

 private:
  void getSize(float &r, float &h) const;
  int getParts() const;
  // The rings and strips of the cone, to GL or as primitives.
  void emit(SoAction *action, StripEmitter &out, SoMaterialBundle *bundle);
  // emit of one material, for drawRingsKept.
  static void emitPlain(SoShape *shape, SoAction *action, StripEmitter &out);
  // Both nappes of the unit double cone x^2 + z^2 = y^2; FALSE for no
  // intersection or a line parallel to the surface.
  static SbBool intersectInfiniteCone(const SbLine &line, SbVec3f &enter, SbVec3f &exit);
};

#endif

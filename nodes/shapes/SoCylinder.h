#ifndef GLIMMORA_SOCYLINDER_H
#define GLIMMORA_SOCYLINDER_H

#include "SoSFBitMask.h"
#include "SoSFFloat.h"
#include "SoShape.h"

// A cylinder around the y axis, centred on the origin, with its sides,
// top and bottom as separately visible parts.
class SoCylinder : public SoShape {
  SO_NODE_HEADER(SoCylinder);

 public:
  enum Part { SIDES = 0x01, TOP = 0x02, BOTTOM = 0x04, ALL = 0x07 };

  SoCylinder();

  SoSFBitMask parts;
  SoSFFloat radius;
  SoSFFloat height;

  void addPart(Part part);
  void removePart(Part part);
  SbBool hasPart(Part part) const;

  void GLRender(SoGLRenderAction *action) override;
  // Its faces, as GLRender draws a cylinder of every part whose material is
  // not bound per part, in a state ringsStateOf found so (the material
  // sent, the solid hints in force).
  void GLRenderFaces(SoGLRenderAction *action, const RingsState &in);
  void rayPick(SoRayPickAction *action) override;

 protected:
  ~SoCylinder() override;

  void generatePrimitives(SoAction *action) override;
  void computeBBox(SoAction *action, SbBox3f &box, SbVec3f &center) override;

 private:
  void getSize(float &r, float &h) const;
  int getParts() const;
  void emit(SoAction *action, StripEmitter &out, SoMaterialBundle *bundle);
  // emit of one material, for drawRingsKept.
  static void emitPlain(SoShape *shape, SoAction *action, StripEmitter &out);
};

#endif

#ifndef GLIMMORA_SOINDEXEDSHAPE_H
#define GLIMMORA_SOINDEXEDSHAPE_H

#include "SoMFLong.h"
#include "SoVertexShape.h"

// Base of the shapes that address their vertices through index lists.
class SoIndexedShape : public SoVertexShape {
  SO_NODE_ABSTRACT_HEADER(SoIndexedShape);

 public:
  SoMFLong coordIndex;
  SoMFLong materialIndex;
  SoMFLong normalIndex;
  SoMFLong textureCoordIndex;

  // Whether texture coordinates go through the texture-coordinate index:
  // TRUE for a binding that is per vertex indexed or default.
  static SbBool areTexCoordsIndexed(SoAction *action);

 protected:
  SoIndexedShape();
  ~SoIndexedShape() override;

  // Box and centre of the coordinates coordIndex names inside the element.
  void computeBBox(SoAction *action, SbBox3f &box, SbVec3f &center) override;
  // Entries from position start up to the next negative one or the end.
  int getNumVerts(int start);
  // An indexed binding reads its values through the list.
  static void useIndexed(ValueSource &s, int32_t binding, const SoMFLong &list) {
    useIndexList(s, binding, list.getValues(0), list.getNum());
  }
  // An index list of the single value -1 stands for coordIndex.
  const SoMFLong &substituted(const SoMFLong &list) const;
};

#endif

#ifndef GLIMMORA_SOCOORDINATEELEMENT_H
#define GLIMMORA_SOCOORDINATEELEMENT_H

#include <cstdint>

#include "SbVec3f.h"
#include "SbVec4f.h"
#include "SoReplacedElement.h"
#include "SoSubElement.h"

// The vertex coordinates shapes use, 3D or homogeneous 4D, held by
// pointer into the setting node's storage. A list set with no values
// holds the default coordinate.
class SoCoordinateElement : public SoReplacedElement {
  SO_ELEMENT_HEADER(SoCoordinateElement)

  void init(SoState *state) override;
  void push(SoState *state) override;
  static void set3(SoState *state, SoNode *node, int32_t numCoords, const SbVec3f *coords);
  static void set4(SoState *state, SoNode *node, int32_t numCoords, const SbVec4f *coords);
  static const SoCoordinateElement *getInstance(SoState *state) {
    return static_cast<const SoCoordinateElement *>(getConstElement(state, classStackIndex));
  }
  static const SbVec3f &getDefault3();
  static const SbVec4f &getDefault4();

  int32_t getNum() const { return numCoords; }
  SbBool is3D() const { return coordsAre3D; }
  // A 4D coordinate divided by w (unless w is 0 or 1).
  const SbVec3f &get3(int index) const { return coordsAre3D ? coords3[index] : converted3(index); }
  // A 3D coordinate with w 1.
  const SbVec4f &get4(int index) const;

 private:
  const SbVec3f &converted3(int index) const;

 protected:
  int32_t numCoords;
  const SbVec3f *coords3;
  const SbVec4f *coords4;
  SbBool coordsAre3D;
  mutable SbVec3f convert3;
  mutable SbVec4f convert4;
};

#endif

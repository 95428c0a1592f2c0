/*
 * Gives readers one view of the profile coordinates whichever form was set. A reader takes the
 * instance from the state, asks for the count, then reads points in the form it wants.
 */
#ifndef GLIMMORA_SOPROFILECOORDINATEELEMENT_H
#define GLIMMORA_SOPROFILECOORDINATEELEMENT_H

#include <cstdint>

#include "SbVec2f.h"
#include "SbVec3f.h"
#include "SoReplacedElement.h"
#include "SoSubElement.h"

// The coordinates profiles use, 2D or homogeneous 3D (x, y, w).
class SoProfileCoordinateElement : public SoReplacedElement {
  SO_ELEMENT_HEADER(SoProfileCoordinateElement)

  void init(SoState *state) override;
  void push(SoState *state) override;
  static void set2(SoState *state, SoNode *node, int32_t numCoords, const SbVec2f *coords);
  static void set3(SoState *state, SoNode *node, int32_t numCoords, const SbVec3f *coords);
  static const SoProfileCoordinateElement *getInstance(SoState *state) {
    return static_cast<const SoProfileCoordinateElement *>(getConstElement(state, classStackIndex));
  }
  static const SbVec2f &getDefault2();

  int32_t getNum() const { return numCoords; }
  SbBool is2D() const { return coordsAre2D; }
  // The index must lie in 0 to getNum() - 1; it is not checked.
  const SbVec2f &get2(int index) const;
  const SbVec3f &get3(int index) const;

 private:
  int32_t numCoords;
  const SbVec2f *coords2;
  const SbVec3f *coords3;
  SbBool coordsAre2D;
  // Scratch results for get2 and get3: a converted point is overwritten by the next conversion, so
  // copy it before fetching another.
  mutable SbVec2f convert2;
  mutable SbVec3f convert3;
};

#endif

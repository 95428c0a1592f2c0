#ifndef GLIMMORA_SOTEXTURECOORDINATEELEMENT_H
#define GLIMMORA_SOTEXTURECOORDINATEELEMENT_H

#include <cstdint>

#include "SbVec2f.h"
#include "SbVec3f.h"
#include "SbVec4f.h"
#include "SoReplacedElement.h"
#include "SoSubElement.h"

// How shapes get texture coordinates: by default (from their own
// extent), explicitly (2D or homogeneous 4D, held by pointer), or from a
// function of the point and normal.
class SoTextureCoordinateElement : public SoReplacedElement {
  SO_ELEMENT_HEADER(SoTextureCoordinateElement)

  enum CoordType { COORDS_DEFAULT = 0, COORDS_EXPLICIT = 1, COORDS_FUNCTION = 2, COORDS_TEXGEN = 3 };
  typedef const SbVec4f &FunctionCB(void *userData, const SbVec3f &point, const SbVec3f &normal);

  void init(SoState *state) override;
  void push(SoState *state) override;
  static void setDefault(SoState *state, SoNode *node);
  static void setFunction(SoState *state, SoNode *node, FunctionCB *function, void *userData);
  static void set2(SoState *state, SoNode *node, int32_t numCoords, const SbVec2f *coords);
  static void set4(SoState *state, SoNode *node, int32_t numCoords, const SbVec4f *coords);
  static CoordType getType(SoState *state);
  static const SoTextureCoordinateElement *getInstance(SoState *state) {
    return static_cast<const SoTextureCoordinateElement *>(getConstElement(state, classStackIndex));
  }

  virtual CoordType getType() const { return coordType; }
  int32_t getNum() const { return numCoords; }
  SbBool is2D() const { return coordsAre2D; }
  // The function's coordinates for a point and normal.
  const SbVec4f &get(const SbVec3f &point, const SbVec3f &normal) const;
  const SbVec2f &get2(int index) const;
  const SbVec4f &get4(int index) const;

 protected:
  CoordType coordType;
  FunctionCB *function;
  void *functionData;
  int32_t numCoords;
  const SbVec2f *coords2;
  const SbVec4f *coords4;
  SbBool coordsAre2D;
  mutable SbVec2f convert2;
  mutable SbVec4f convert4;
};

#endif

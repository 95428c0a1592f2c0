#ifndef GLIMMORA_SOTEXTUREIMAGEELEMENT_H
#define GLIMMORA_SOTEXTUREIMAGEELEMENT_H

#include "SbVec2s.h"
#include "SoReplacedElement.h"

// The current 2D texture image: size, components (1..4) and the bytes,
// which stay the setting node's.
class SoTextureImageElement : public SoReplacedElement {
  SO_ELEMENT_HEADER(SoTextureImageElement)

  void init(SoState *state) override;
  void push(SoState *state) override;
  static void set(SoState *state, SoNode *node, const SbVec2s &size, int numComponents, const unsigned char *bytes);
  // The bytes (NULL without an image).
  static const unsigned char *get(SoState *state, SbVec2s &size, int &numComponents);
  // Whether the image has alpha (2 or 4 components).
  static SbBool containsTransparency(SoState *state);
  static const unsigned char *getDefault(SbVec2s &size, int &numComponents);

 protected:
  virtual void setElt(const SbVec2s &size, int numComponents, const unsigned char *bytes);
  void store(const SbVec2s &size, int numComponents, const unsigned char *bytes);
  SbBool hasImage() const { return size[0] != 0 && size[1] != 0 && numComponents != 0; }

  SbVec2s size;
  int numComponents;
  const unsigned char *bytes;
};

#endif

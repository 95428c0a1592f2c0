#ifndef GLIMMORA_SOGLTEXTUREIMAGEELEMENT_H
#define GLIMMORA_SOGLTEXTUREIMAGEELEMENT_H

#include "SoTextureImageElement.h"

// The texture image of GL rendering: uploaded with its mipmaps once into a
// display list that the texture node keeps and replays.
class SoGLTextureImageElement : public SoTextureImageElement {
  SO_ELEMENT_HEADER(SoGLTextureImageElement)

  void init(SoState *state) override;
  void push(SoState *state) override;
  void pop(SoState *state, const SoElement *prevTopElement) override;

  // Sends the image; returns the display list that now holds it (the one
  // given, a new one outside render caches) or -1. An empty image, or a
  // component count outside 1..4, turns texturing off.
  static int set(SoState *state, SoNode *node, const SbVec2s &size, int numComponents, const unsigned char *bytes,
                 int displayList);

 protected:
  // Only the static set stores an image in GL traversals.
  void setElt(const SbVec2s &, int, const unsigned char *) override {}

 private:
  // Uploads or replays the image; with makeList, into a list of its own
  // when no render cache is open.
  void send(SoState *state, SbBool makeList);
  int list;
};

#endif

#ifndef GLIMMORA_TEXTUREURL_H
#define GLIMMORA_TEXTUREURL_H

#include <cstddef>

#include "SbVec2s.h"
#include "URL.h"

class VrmlTexture2;

// Fetches a texture's image file into a temporary file and turns it into
// pixels (JPEG, GIF or RGB image file).
class TextureURL : public URL {
 public:
  // Keeps a reference to texture while the object lives.
  TextureURL(const SbString &url, VrmlTexture2 *texture);
  URL *copy() const override;
  // Shrinks the picture to the GL's largest texture (see fitImageToSide).
  void fitImageToGL();

  VrmlTexture2 *texture;
  // Rows bottom to top, as the image readers make them (owned).
  unsigned char *imageBytes;
  SbVec2s imageSize;
  int numComponents;
  // The bytes of the picture as the file gave it, before it was fitted to
  // the GL's largest texture.
  size_t decodedBytes;
  // The most bytes the picture may decode to (the rest of its world's
  // budget); a larger one is not decoded, and overBudget is set.
  size_t allowedBytes;
  SbBool overBudget;
  // Asked as the picture is about to be decoded, when set: the bytes it may
  // take then (textures fetched beside it may have decoded meanwhile).
  typedef size_t AllowanceCB(const TextureURL *request, void *data);
  AllowanceCB *allowanceCB;
  void *allowanceData;
  // The downloaded picture file: a temporary file without a name; -1 when
  // none.
  int tempFd;

 protected:
  ~TextureURL() override;
  SbBool startData() override;
  SbBool processData(const char *bytes, unsigned int count) override;
  SbBool finishData() override;
  void endData() override;
};

#endif

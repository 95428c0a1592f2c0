// Texture files in any of the three formats, and the RGB image file reader.
#include <cstdio>

#include "ImageReaders.h"
#include "SoTexture2.h"

SbBool imageSizeAllowed(long width, long height, long components) {
  if (width < 1 || height < 1 || components < 1) return FALSE;
  if (width > IMAGE_MAX_SIDE || height > IMAGE_MAX_SIDE) return FALSE;
  return size_t(width) * size_t(height) * size_t(components) <= IMAGE_MAX_BYTES;
}

SbBool readRGBImageFromFile(const char *fileName, int &width, int &height, int &numComponents,
                            unsigned char *&bytes) {
  width = height = numComponents = 0;
  bytes = nullptr;
  if (fileName == nullptr || fileName[0] == '\0') return TRUE;
  // The image library reads only files that start with its magic number,
  // and says so on the console for every other file (a PNG texture, a page
  // of text). A file that plainly is something else is not handed to it:
  // the texture's own error box tells the user. A name that does not open
  // here is left to the library's directory search.
  bool rgbMagic = true;
  if (FILE *f = fopen(fileName, "rb")) {
    unsigned char head[2] = {0, 0};
    rgbMagic = fread(head, 1, 2, f) == 2 &&
               ((head[0] == 0x01 && head[1] == 0xDA) || (head[0] == 0xDA && head[1] == 0x01));
    fclose(f);
  }
  return ReadJPEGImage(fileName, width, height, numComponents, bytes) ||
         ReadGIFImage(fileName, width, height, numComponents, bytes) ||
         (rgbMagic && ReadQVXImage(fileName, width, height, numComponents, bytes));
}

SbBool ReadQVXImage(const char *fileName, int &width, int &height, int &numComponents, unsigned char *&bytes) {
  width = height = numComponents = 0;
  bytes = nullptr;
  // A row that cannot be read ends the reading; what was read is kept.
  SbBool complete = FALSE;
  int w = 0, h = 0, nc = 0;
  unsigned char *pixels = SoTexture2::readRGBFile(fileName, w, h, nc, complete);
  if (pixels == nullptr) return FALSE;
  if (!imageSizeAllowed(w, h, nc)) {
    delete[] pixels;
    return FALSE;
  }
  width = w;
  height = h;
  numComponents = nc;
  bytes = pixels;
  return TRUE;
}

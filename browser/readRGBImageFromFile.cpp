// Texture files in any of the three formats, and the RGB image file reader.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <new>
#include <vector>

#include "ImageReaders.h"
#include "RgbImage.h"
#include "SoInput.h"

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
  return ReadJPEGImage(fileName, width, height, numComponents, bytes) ||
         ReadGIFImage(fileName, width, height, numComponents, bytes) ||
         ReadQVXImage(fileName, width, height, numComponents, bytes);
}

SbBool ReadQVXImage(const char *fileName, int &width, int &height, int &numComponents, unsigned char *&bytes) {
  width = height = numComponents = 0;
  bytes = nullptr;
  SoInput in;
  if (!in.openFile(fileName)) return FALSE;
  FILE *fp = in.getCurFile();
  if (fp == nullptr) return FALSE;
  // The image library reads through a descriptor of its own, from the
  // start of the file whatever the input has read ahead.
  int fd = dup(fileno(fp));
  if (fd < 0) return FALSE;
  if (lseek(fd, 0, SEEK_SET) != 0) {
    close(fd);
    return FALSE;
  }
  RgbImage *img = fiopen(fd, "r", 0, 0, 0, 0, 0);
  if (img == nullptr) {
    close(fd);
    return FALSE;
  }
  const unsigned xs = img->xsize, ys = img->ysize, zs = img->zsize;
  unsigned char *pixels = nullptr;
  if (zs <= 4 && imageSizeAllowed(xs, ys, zs)) pixels = new (std::nothrow) unsigned char[size_t(xs) * ys * zs]();
  if (pixels == nullptr) {
    iclose(img);
    return FALSE;
  }
  // A row that cannot be read ends the reading; what was read is kept.
  std::vector<uint16_t> row(xs);
  bool ok = true;
  for (unsigned y = 0; ok && y < ys; y++) {
    for (unsigned c = 0; c < zs; c++) {
      if (getrow(img, row.data(), y, c) < 0) {
        ok = false;
        break;
      }
      for (unsigned x = 0; x < xs; x++) pixels[(size_t(y) * xs + x) * zs + c] = static_cast<unsigned char>(row[x]);
    }
  }
  iclose(img);
  width = static_cast<int>(xs);
  height = static_cast<int>(ys);
  numComponents = static_cast<int>(zs);
  bytes = pixels;
  return TRUE;
}

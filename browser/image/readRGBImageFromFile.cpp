// Texture files in any of the three formats, and the RGB image file reader.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "ImageReaders.h"
#include "SoTexture2.h"

SbBool imageSizeAllowed(long width, long height, long components) {
  if (width < 1 || height < 1 || components < 1) return FALSE;
  if (width > IMAGE_MAX_SIDE || height > IMAGE_MAX_SIDE) return FALSE;
  return size_t(width) * size_t(height) * size_t(components) <= IMAGE_MAX_BYTES;
}

void fitImageToSide(int &width, int &height, int numComponents, unsigned char *&bytes, int maxSide) {
  if (bytes == nullptr || maxSide < 1 || numComponents < 1 || width < 1 || height < 1) return;
  if (width <= maxSide && height <= maxSide) return;
  const int w = width < maxSide ? width : maxSide, h = height < maxSide ? height : maxSide;
  const size_t nc = size_t(numComponents);
  unsigned char *out = new unsigned char[size_t(w) * size_t(h) * nc];
  std::vector<uint64_t> sum(size_t(w) * nc);
  std::vector<uint32_t> covered(static_cast<size_t>(w));
  // Output pixel (x, y) covers input columns [x * width / w, (x + 1) *
  // width / w) and the rows likewise (at least one of each).
  auto first = [](int i, int in, int outSize) { return int(int64_t(i) * in / outSize); };
  for (int y = 0; y < h; y++) {
    std::fill(sum.begin(), sum.end(), uint64_t(0));
    std::fill(covered.begin(), covered.end(), 0u);
    const int y0 = first(y, height, h), y1 = std::max(first(y + 1, height, h), y0 + 1);
    for (int sy = y0; sy < y1; sy++) {
      const unsigned char *row = bytes + size_t(sy) * size_t(width) * nc;
      for (int x = 0; x < w; x++) {
        const int x0 = first(x, width, w), x1 = std::max(first(x + 1, width, w), x0 + 1);
        for (int sx = x0; sx < x1; sx++)
          for (size_t c = 0; c < nc; c++) sum[size_t(x) * nc + c] += row[size_t(sx) * nc + c];
        covered[size_t(x)] += uint32_t(x1 - x0);
      }
    }
    unsigned char *dst = out + size_t(y) * size_t(w) * nc;
    for (int x = 0; x < w; x++)
      for (size_t c = 0; c < nc; c++) {
        const uint64_t n = covered[size_t(x)];
        dst[size_t(x) * nc + c] = static_cast<unsigned char>((sum[size_t(x) * nc + c] + n / 2) / n);
      }
  }
  delete[] bytes;
  bytes = out;
  width = w;
  height = h;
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

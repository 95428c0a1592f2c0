// Texture files in any of the three formats, and the RGB image file reader.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "ImageReaders.h"
#include "SoTexture2.h"

SbBool imageSizeAllowed(long width, long height, long components, ImageAllowance *allowance) {
  if (width < 1 || height < 1 || components < 1) return FALSE;
  if (width > IMAGE_MAX_SIDE || height > IMAGE_MAX_SIDE) return FALSE;
  const size_t bytes = size_t(width) * size_t(height) * size_t(components);
  if (bytes > IMAGE_MAX_BYTES) return FALSE;
  if (allowance != nullptr && bytes > allowance->maxBytes) {
    allowance->refused = true;
    return FALSE;
  }
  return TRUE;
}

void fitImageToSide(int &width, int &height, int numComponents, unsigned char *&bytes, int maxSide) {
  if (bytes == nullptr || maxSide < 1 || numComponents < 1 || numComponents > 4 || width < 1 || height < 1) return;
  if (width <= maxSide && height <= maxSide) return;
  const int w = width < maxSide ? width : maxSide, h = height < maxSide ? height : maxSide;
  const size_t nc = size_t(numComponents);
  // Output pixel (x, y) covers input columns [first(x), first(x + 1)) and
  // the rows likewise (at least one of each).
  auto starts = [](int in, int out) {
    std::vector<int> first(size_t(out) + 1);
    for (int i = 0; i <= out; i++) first[size_t(i)] = int(int64_t(i) * in / out);
    for (int i = 1; i <= out; i++) first[size_t(i)] = std::max(first[size_t(i)], first[size_t(i - 1)] + 1);
    return first;
  };
  const std::vector<int> cols = starts(width, w), rows = starts(height, h);
  unsigned char *out = new unsigned char[size_t(w) * size_t(h) * nc];
  std::vector<uint64_t> sum(size_t(w) * nc);
  for (int y = 0; y < h; y++) {
    std::fill(sum.begin(), sum.end(), uint64_t(0));
    for (int sy = rows[size_t(y)]; sy < rows[size_t(y) + 1]; sy++) {
      const unsigned char *p = bytes + size_t(sy) * size_t(width) * nc;
      for (int x = 0; x < w; x++) {
        uint64_t acc[4] = {0, 0, 0, 0};
        for (int sx = cols[size_t(x)]; sx < cols[size_t(x) + 1]; sx++, p += nc)
          for (size_t c = 0; c < nc; c++) acc[c] += p[c];
        for (size_t c = 0; c < nc; c++) sum[size_t(x) * nc + c] += acc[c];
      }
    }
    const uint64_t rowCount = uint64_t(rows[size_t(y) + 1] - rows[size_t(y)]);
    unsigned char *dst = out + size_t(y) * size_t(w) * nc;
    for (int x = 0; x < w; x++) {
      const uint64_t n = rowCount * uint64_t(cols[size_t(x) + 1] - cols[size_t(x)]);
      for (size_t c = 0; c < nc; c++)
        dst[size_t(x) * nc + c] = static_cast<unsigned char>((sum[size_t(x) * nc + c] + n / 2) / n);
    }
  }
  delete[] bytes;
  bytes = out;
  width = w;
  height = h;
}

SbBool readRGBImageFromFile(const char *fileName, int &width, int &height, int &numComponents, unsigned char *&bytes,
                            ImageAllowance *allowance) {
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
    rgbMagic =
        fread(head, 1, 2, f) == 2 && ((head[0] == 0x01 && head[1] == 0xDA) || (head[0] == 0xDA && head[1] == 0x01));
    fclose(f);
  }
  return ReadJPEGImage(fileName, width, height, numComponents, bytes, allowance) ||
         ReadGIFImage(fileName, width, height, numComponents, bytes, allowance) ||
         (rgbMagic && ReadQVXImage(fileName, width, height, numComponents, bytes, allowance));
}

SbBool ReadQVXImage(const char *fileName, int &width, int &height, int &numComponents, unsigned char *&bytes,
                    ImageAllowance *allowance) {
  width = height = numComponents = 0;
  bytes = nullptr;
  // A row that cannot be read ends the reading; what was read is kept.
  SbBool complete = FALSE;
  int w = 0, h = 0, nc = 0;
  unsigned char *pixels = SoTexture2::readRGBFile(fileName, w, h, nc, complete);
  if (pixels == nullptr) return FALSE;
  if (!imageSizeAllowed(w, h, nc, allowance)) {
    delete[] pixels;
    return FALSE;
  }
  width = w;
  height = h;
  numComponents = nc;
  bytes = pixels;
  return TRUE;
}

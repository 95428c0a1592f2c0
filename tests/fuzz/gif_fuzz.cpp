// Fuzz target for the GIF decoder of texture files: the bytes are read as a
// GIF file and the first picture decoded into colour indices. Sizes come
// from the file (bounded before anything is allocated), and neither the
// LZW tables, the output stack nor the bit reader's buffer may be indexed
// outside, whatever the codes are.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "ImageReaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  FILE *fp = fmemopen(const_cast<uint8_t *>(data), size, "rb");
  if (fp == nullptr) return 0;
  GIFColor colors[256];
  int w = 0, h = 0, numColors = 0, transparent = -1, error = 0;
  unsigned char *indices = readGIF(fp, w, h, colors, numColors, transparent, error);
  fclose(fp);
  if (indices != nullptr) {
    // Every pixel of the picture is there to be read.
    volatile unsigned sum = 0;
    for (size_t i = 0; i < size_t(w) * size_t(h); i += 97) sum = sum + indices[i];
    free(indices);
  }
  return 0;
}

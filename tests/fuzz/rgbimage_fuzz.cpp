// Fuzz target for RGB image files (textures named by worlds): the bytes are
// opened as a file, and every row of every channel is read that the header
// claims, as far as the file holds it. Sizes are bounded by the header's
// 16-bit fields; the image is refused or read, never overrun. (The library
// reports each failure on standard error: scripts/fuzz.sh closes it for
// this target, libFuzzer's and the sanitizers' reports still show.)
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "RgbImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  int fd = memfd_create("rgbimage_fuzz", 0);
  if (fd < 0) return 0;
  if (write(fd, data, size) != static_cast<ssize_t>(size) || lseek(fd, 0, SEEK_SET) != 0) {
    close(fd);
    return 0;
  }
  RgbImage *im = fiopen(fd, "r", 0, 0, 0, 0, 0);
  if (im == nullptr) {
    close(fd);
    return 0;
  }
  std::vector<uint16_t> row(im->xsize + 1u);
  // At most 4096 rows in all (a header may claim 65535 x 65535 x 65535),
  // and none after the first that fails.
  int budget = 4096;
  for (unsigned z = 0; z < im->zsize && budget > 0; z++)
    for (unsigned y = 0; y < im->ysize && budget > 0; y++) budget = getrow(im, row.data(), y, z) < 0 ? 0 : budget - 1;
  iclose(im);
  return 0;
}

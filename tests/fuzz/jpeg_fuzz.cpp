// Fuzz target for the JPEG reader of texture files: the bytes are written to
// an anonymous file and read through libjpeg with the reader's error exit.
// A fatal error must come back as FALSE with nothing left allocated or
// open; sizes and component counts outside the limits are refused before
// the library allocates for the picture. (libjpeg prints every error on
// standard error: scripts/fuzz.sh closes it for this target.)
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "ImageReaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  int fd = memfd_create("jpeg_fuzz", 0);
  if (fd < 0) return 0;
  if (write(fd, data, size) != static_cast<ssize_t>(size)) {
    close(fd);
    return 0;
  }
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  int w = 0, h = 0, nc = 0;
  unsigned char *bytes = nullptr;
  if (ReadJPEGImage(path.c_str(), w, h, nc, bytes)) {
    volatile unsigned sum = 0;
    for (size_t i = 0; i < size_t(w) * size_t(h) * size_t(nc); i += 97) sum = sum + bytes[i];
    delete[] bytes;
  }
  close(fd);
  return 0;
}

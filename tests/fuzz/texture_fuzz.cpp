// Fuzz target for texture files as the browser reads them: the bytes are a
// file that the JPEG, GIF and RGB image readers are tried on in turn. What
// is accepted is within the size limits and every pixel of it can be read;
// what is refused leaves every output empty.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "ImageReaders.h"

namespace {
void check(bool ok) {
  if (!ok) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;  // an empty name is no file, but "no texture"
  int fd = memfd_create("texture_fuzz", 0);
  if (fd < 0) return 0;
  if (write(fd, data, size) != static_cast<ssize_t>(size)) {
    close(fd);
    return 0;
  }
  const std::string name = "/proc/self/fd/" + std::to_string(fd);
  int w = -1, h = -1, nc = -1;
  unsigned char *bytes = nullptr;
  if (readRGBImageFromFile(name.c_str(), w, h, nc, bytes)) {
    check(bytes != nullptr);
    check(imageSizeAllowed(w, h, nc));
    volatile unsigned sum = 0;
    const size_t total = size_t(w) * size_t(h) * size_t(nc);
    for (size_t i = 0; i < total; i += 61) sum = sum + bytes[i];
    sum = sum + bytes[total - 1];
    delete[] bytes;
  } else {
    check(bytes == nullptr && w == 0 && h == 0 && nc == 0);
  }
  close(fd);
  return 0;
}

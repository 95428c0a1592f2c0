// Fuzz target for the bitmap font readers: the bytes are read as a PCF file
// and as a BDF file (fonts named by worlds are found on the font path and
// may be anything). A font that reads has a sane table: every encoding
// entry names a glyph that exists.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fontfile.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

void checkFont(const fl::BitmapFont *font) {
  if (font == nullptr) return;
  for (int g : font->encoding) check(g >= -1 && g < static_cast<int>(font->glyphs.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::unique_ptr<fl::BitmapFont> pcf(fl::readPcf(data, size));
  checkFont(pcf.get());
  std::unique_ptr<fl::BitmapFont> bdf(fl::readBdf(data, size));
  checkFont(bdf.get());
  return 0;
}

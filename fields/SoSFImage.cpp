#include "SoSFImage.h"

#include <cstring>
#include <vector>

#include "SoInput.h"
#include "SoOutput.h"
#include "SoReadBudget.h"
#include "SoReadError.h"

SO_FIELD_TYPE_SOURCE(SoSFImage, SoSField)

SoSFImage::SoSFImage() : size(0, 0), numComponents(0), bytes(nullptr) {}

SoSFImage::~SoSFImage() {
  detachForwardConnections();
  delete[] bytes;
}

size_t SoSFImage::byteCount(const SbVec2s &s, int nc) {
  if (s[0] <= 0 || s[1] <= 0 || nc <= 0) return 0;
  // At most 32767 x 32767 x INT_MAX: fits in 64 bits.
  return static_cast<size_t>(s[0]) * static_cast<size_t>(s[1]) * static_cast<size_t>(nc);
}

const unsigned char *SoSFImage::getValue(SbVec2s &s, int &nc) const {
  evaluate();
  s = size;
  nc = numComponents;
  return bytes;
}

unsigned char *SoSFImage::startEditing(SbVec2s &s, int &nc) {
  s = size;
  nc = numComponents;
  return bytes;
}

void SoSFImage::setValue(const SbVec2s &s, int nc, const unsigned char *pixels) {
  const size_t length = byteCount(s, nc);
  unsigned char *newBytes = nullptr;
  if (length > 0) {
    newBytes = new unsigned char[length];
    // The old block goes only after the copy: pixels may be that block.
    if (pixels != nullptr)
      memcpy(newBytes, pixels, length);
    else
      memset(newBytes, 0, length);
  }
  delete[] bytes;
  bytes = newBytes;
  size = s;
  numComponents = nc;
  valueChanged(TRUE);
}

int SoSFImage::operator==(const SoSFImage &f) const {
  if (!(size == f.size) || numComponents != f.numComponents) return FALSE;
  const size_t length = byteCount(size, numComponents);
  if (length == 0) return TRUE;
  if (bytes == nullptr || f.bytes == nullptr) return bytes == f.bytes;
  return memcmp(bytes, f.bytes, length) == 0;
}

const SoSFImage &SoSFImage::operator=(const SoSFImage &f) {
  SbVec2s s;
  int nc;
  const unsigned char *pixels = f.getValue(s, nc);
  setValue(s, nc, pixels);
  return *this;
}

SO_FIELD_ASSIGN_SOURCE(SoSFImage)

SbBool SoSFImage::readValue(SoInput *in) {
  // Everything is read into locals: the field keeps its old image unless
  // the whole new one was read.
  short w, h;
  int nc;
  if (!in->read(w) || !in->read(h) || !in->read(nc)) return FALSE;

  if (w < 0 || h < 0) {
    SoReadError::post(in, "Illegal image size %d x %d", w, h);
    return FALSE;
  }
  const size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
  // An empty image may have any count from 0 (as a new field writes it).
  if (nc > 4 || nc < (pixels == 0 ? 0 : 1)) {
    SoReadError::post(in, "Illegal number of image components %d", nc);
    return FALSE;
  }
  const size_t length = pixels * static_cast<size_t>(nc);
  if (length > MAX_READ_BYTES) {
    SoReadError::post(in, "Image of %d x %d pixels with %d components is too large", w, h, nc);
    return FALSE;
  }
  if (in->isBinary() && !in->canReadBinaryItems(static_cast<int64_t>(pixels), 4)) return FALSE;
  // The pixels are kept: counted before they are read.
  if (!SoReadBudget::charge(length)) {
    SoReadError::post(in, "Image of %d x %d pixels takes more memory than the scene may", w, h);
    return FALSE;
  }

  // The block grows as pixels arrive, so a short source claiming a large
  // image never costs more than what it holds.
  std::vector<unsigned char> data;
  data.reserve(length < (static_cast<size_t>(1) << 20) ? length : (static_cast<size_t>(1) << 20));
  for (size_t p = 0; p < pixels; p++) {
    unsigned long number;
    if (!in->read(number)) return FALSE;
    for (int k = 0; k < nc; k++) data.push_back(static_cast<unsigned char>((number >> (8 * (nc - 1 - k))) & 0xff));
  }

  delete[] bytes;
  bytes = nullptr;
  if (length > 0) {
    bytes = new unsigned char[length];
    memcpy(bytes, data.data(), length);
  }
  size.setValue(w, h);
  numComponents = nc;
  return TRUE;
}

void SoSFImage::writeValue(SoOutput *out) const {
  const SbBool text = !out->isBinary();
  out->write(size[0]);
  if (text) out->write(' ');
  out->write(size[1]);
  if (text) out->write(' ');
  out->write(numComponents);

  const size_t length = byteCount(size, numComponents);
  if (length == 0 || bytes == nullptr) {
    // No pixel bytes: every pixel of a non-empty size is 0.
    const size_t pixels =
        (size[0] > 0 && size[1] > 0) ? static_cast<size_t>(size[0]) * static_cast<size_t>(size[1]) : 0;
    for (size_t p = 0; p < pixels; p++) {
      if (text) out->write((p % 8) == 0 ? '\n' : ' ');
      out->write(0ul);
    }
    return;
  }
  const unsigned char *b = bytes;
  const size_t pixels = length / static_cast<size_t>(numComponents);
  for (size_t p = 0; p < pixels; p++) {
    unsigned long number = 0;
    for (int k = 0; k < numComponents; k++) number = number * 256 + *b++;
    if (text) out->write((p % 8) == 0 ? '\n' : ' ');
    out->write(number);
  }
}

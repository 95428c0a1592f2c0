// Texture files made by the tests: GIF streams from a small encoder that
// writes every index as a literal code (a valid stream any decoder reads
// back unchanged), JPEG through libjpeg, RGB through the image library.
#ifndef GLIMMORA_TESTS_BROWSER_IMAGEFIXTURES_H
#define GLIMMORA_TESTS_BROWSER_IMAGEFIXTURES_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "RgbImage.h"

struct GifSpec {
  int width = 1;
  int height = 1;
  std::vector<uint8_t> indices;      // in stream order (rows as the file gives them)
  std::vector<uint8_t> globalTable;  // r, g, b triples; empty for none
  std::vector<uint8_t> localTable;   // r, g, b triples; empty for none
  bool interlaced = false;
  int codeSize = 0;  // 0: from the table size (at least 2)
};

// log2 of a table's entry count minus one, as the flags' low bits.
inline int gifTableBits(size_t entries) {
  int bits = 0;
  while ((size_t(2) << bits) < entries) bits++;
  return bits;
}

// The LZW stream of the indices, every index a literal code.
inline std::vector<uint8_t> gifLiteralCodes(const std::vector<uint8_t> &indices, int minCodeSize) {
  const int clear = 1 << minCodeSize, end = clear + 1;
  std::vector<uint8_t> out;
  uint32_t acc = 0;
  int bits = 0;
  int codeSize = minCodeSize + 1, nextFree = clear + 2, limit = 2 * clear;
  auto emit = [&](int code) {
    acc |= uint32_t(code) << bits;
    bits += codeSize;
    while (bits >= 8) {
      out.push_back(uint8_t(acc & 0xFF));
      acc >>= 8;
      bits -= 8;
    }
  };
  emit(clear);
  bool first = true;
  for (uint8_t v : indices) {
    if (nextFree >= 4094) {
      emit(clear);
      codeSize = minCodeSize + 1;
      nextFree = clear + 2;
      limit = 2 * clear;
      first = true;
    }
    emit(v);
    if (first) {
      first = false;
      continue;
    }
    nextFree++;
    if (nextFree >= limit && limit < 4096) {
      limit *= 2;
      codeSize++;
    }
  }
  emit(end);
  if (bits > 0) out.push_back(uint8_t(acc & 0xFF));
  return out;
}

inline void gifShort(std::vector<uint8_t> &out, int v) {
  out.push_back(uint8_t(v & 0xFF));
  out.push_back(uint8_t((v >> 8) & 0xFF));
}

// The image data of one picture: code size and sub-blocks.
inline void gifImageData(std::vector<uint8_t> &out, const GifSpec &s, int codeSize) {
  out.push_back(uint8_t(codeSize));
  std::vector<uint8_t> data = gifLiteralCodes(s.indices, codeSize);
  for (size_t i = 0; i < data.size(); i += 255) {
    size_t n = std::min<size_t>(255, data.size() - i);
    out.push_back(uint8_t(n));
    out.insert(out.end(), data.begin() + long(i), data.begin() + long(i + n));
  }
  out.push_back(0);
}

inline void gifDescriptor(std::vector<uint8_t> &out, const GifSpec &s) {
  out.push_back(',');
  gifShort(out, 0);
  gifShort(out, 0);
  gifShort(out, s.width);
  gifShort(out, s.height);
  uint8_t flags = s.interlaced ? 0x40 : 0;
  if (!s.localTable.empty()) flags |= uint8_t(0x80 | gifTableBits(s.localTable.size() / 3));
  out.push_back(flags);
  if (!s.localTable.empty()) {
    out.insert(out.end(), s.localTable.begin(), s.localTable.end());
    out.resize(out.size() + (size_t(2) << gifTableBits(s.localTable.size() / 3)) * 3 - s.localTable.size(), 0);
  }
}

inline std::vector<uint8_t> gifHeader(const GifSpec &s) {
  std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
  gifShort(out, s.width);
  gifShort(out, s.height);
  uint8_t flags = 0;
  if (!s.globalTable.empty()) flags = uint8_t(0x80 | gifTableBits(s.globalTable.size() / 3));
  out.push_back(flags);
  out.push_back(0);
  out.push_back(0);
  if (!s.globalTable.empty()) {
    out.insert(out.end(), s.globalTable.begin(), s.globalTable.end());
    out.resize(out.size() + (size_t(2) << gifTableBits(s.globalTable.size() / 3)) * 3 - s.globalTable.size(), 0);
  }
  return out;
}

// A whole GIF file of one picture.
inline std::vector<uint8_t> makeGif(const GifSpec &s) {
  std::vector<uint8_t> out = gifHeader(s);
  gifDescriptor(out, s);
  int codeSize = s.codeSize;
  if (codeSize == 0) {
    size_t entries = std::max(s.globalTable.size(), s.localTable.size()) / 3;
    codeSize = std::max(2, gifTableBits(entries) + 1);
  }
  gifImageData(out, s, codeSize);
  out.push_back(';');
  return out;
}

inline void writeBytes(const std::string &path, const std::vector<uint8_t> &bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), long(bytes.size()));
}

// A baseline JPEG of width x height with 1 (grey) or 3 components; pixels
// rows top to bottom.
inline bool writeJpeg(const std::string &path, int width, int height, int components,
                      const std::vector<uint8_t> &pixels, int quality = 95) {
  FILE *fp = fopen(path.c_str(), "wb");
  if (fp == nullptr) return false;
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, fp);
  cinfo.image_width = JDIMENSION(width);
  cinfo.image_height = JDIMENSION(height);
  cinfo.input_components = components;
  cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<uint8_t *>(&pixels[size_t(cinfo.next_scanline) * size_t(width) * size_t(components)]);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  fclose(fp);
  return true;
}

// An RGB image file of width x height x channels; channel c of row y
// (0 = bottom) holds value(x, y, c).
template <class Value>
inline bool writeRgb(const std::string &path, int width, int height, int channels, Value value) {
  RgbImage *im = iopen(path.c_str(), "w", RGB_VERBATIM(1), 3, unsigned(width), unsigned(height), unsigned(channels));
  if (im == nullptr) return false;
  std::vector<uint16_t> row(static_cast<size_t>(width));
  for (int c = 0; c < channels; c++)
    for (int y = 0; y < height; y++) {
      for (int x = 0; x < width; x++) row[size_t(x)] = uint16_t(value(x, y, c));
      putrow(im, row.data(), unsigned(y), unsigned(c));
    }
  return iclose(im) == 0;
}

#endif

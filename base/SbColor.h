#pragma once
// RGB colour, each channel nominally 0..1. Every vector operation applies.

#include <cstdint>

#include "SbVec3f.h"

class SbColor : public SbVec3f {
 public:
  SbColor() = default;  // channels left unset
  SbColor(const SbVec3f &v) : SbVec3f(v) {}
  explicit SbColor(const float rgb[3]) : SbVec3f(rgb) {}
  SbColor(float r, float g, float b) : SbVec3f(r, g, b) {}

  // Sets red, green, blue from hue, saturation and value (each nominally
  // 0..1; hue 1 is hue 0). A hue outside 0..1 leaves the colour unchanged.
  SbColor &setHSVValue(float h, float s, float v);
  SbColor &setHSVValue(const float hsv[3]) { return setHSVValue(hsv[0], hsv[1], hsv[2]); }
  // The inverse conversion; the hue lies in [0, 1).
  void getHSVValue(float &h, float &s, float &v) const;
  void getHSVValue(float hsv[3]) const { getHSVValue(hsv[0], hsv[1], hsv[2]); }

  // One 32-bit word: red in the lowest byte, then green, then blue; the top
  // byte is ignored on input and 0xFF on output.
  SbColor &setPackedValue(uint32_t packed);
  // Each channel is clamped to [0, 1] (a value that is not a number counts
  // as 0) before it is scaled to a byte.
  uint32_t getPackedValue() const;
};

/*
 * Converts RGB colours to and from hue, saturation and value, and to and from a packed 32-bit
 * word. The hue circle is cut into six sectors, and both HSV directions rely on the same
 * numbering. The packed word is read by masking bytes and written through a clamping helper.
 */
#include "SbColor.h"

#include <cmath>

SbColor &SbColor::setHSVValue(float h, float s, float v) {
  float H = (h == 1.0f) ? 0.0f : static_cast<float>(h * 6.0);
  // Only sectors 0..5 set the colour; anything else (including values
  // that are not numbers) leaves it as it was.
  if (!(H >= 0.0f && H < 6.0f)) return *this;
  int i = static_cast<int>(std::floor(H));
  // t rises and q falls as f crosses the sector. Hue 0.5 with s = v = 1 gives i = 3, f = 0, p = 0
  // and q = 1, so the colour is (0, 1, 1).
  float f = H - static_cast<float>(i);
  float sf = s * f;
  float p = static_cast<float>(v * (1.0 - s));
  float q = static_cast<float>(v * (1.0 - sf));
  float t = static_cast<float>(v * (1.0 - s * (1.0 - f)));
  switch (i) {
    case 0:
      setValue(v, t, p);
      break;
    case 1:
      setValue(q, v, p);
      break;
    case 2:
      setValue(p, v, t);
      break;
    case 3:
      setValue(p, q, v);
      break;
    case 4:
      setValue(t, p, v);
      break;
    case 5:
      setValue(v, p, q);
      break;
    default:
      break;
  }
  return *this;
}

void SbColor::getHSVValue(float &h, float &s, float &v) const {
  const float r = vec[0], g = vec[1], b = vec[2];
  float max = r > g ? r : g;
  if (b > max) max = b;
  float min = r < g ? r : g;
  if (b < min) min = b;
  v = max;
  s = (max != 0.0f) ? (max - min) / max : 0.0f;
  // Greys have no hue; leaving here also avoids dividing by d = 0.
  if (s == 0.0f) {
    h = 0.0f;
    return;
  }
  float d = max - min;
  double hp;
  if (r == max)
    hp = static_cast<double>((g - b) / d);
  else if (g == max)
    hp = 2.0 + static_cast<double>((b - r) / d);
  else
    hp = 4.0 + static_cast<double>((r - g) / d);
  // Red largest with blue above green lands below 0: (1, 0, 0.5) gives -0.5, then 5.5.
  if (hp < 0.0) hp += 6.0;
  h = static_cast<float>(hp / 6.0);
}

SbColor &SbColor::setPackedValue(uint32_t p) {
  const float c = 0.003921569f;  // the float nearest 1/255
  vec[0] = static_cast<float>(p & 0xFF) * c;
  vec[1] = static_cast<float>((p >> 8) & 0xFF) * c;
  vec[2] = static_cast<float>((p >> 16) & 0xFF) * c;
  return *this;
}

namespace {

inline uint32_t channelByte(float c) {
  if (!(c > 0.0f)) return 0;  // negative, zero or not a number
  if (c > 1.0f) c = 1.0f;
  // The cast truncates: 0.5 becomes 127.
  return static_cast<uint32_t>(c * 255.0f);
}

}  // namespace

uint32_t SbColor::getPackedValue() const {
  return channelByte(vec[0]) + channelByte(vec[1]) * 256u + channelByte(vec[2]) * 65536u + 0xFF000000u;
}

#include "SbVec2s.h"

#include <cmath>
#include <cstdint>

namespace {

// Keeps the low 16 bits of an integer value, as a 16-bit store would.
inline short wrap16(int64_t v) { return static_cast<short>(static_cast<uint16_t>(static_cast<uint64_t>(v))); }

// Truncates toward zero and keeps the low 16 bits; values that are not
// numbers become 0.
short truncWrap16(double v) {
  if (!std::isfinite(v)) return 0;
  double t = std::trunc(v);
  t = std::fmod(t, 65536.0);  // exact, keeps the sign
  return wrap16(static_cast<int64_t>(t));
}

}  // namespace

void SbVec2s::negate() {
  vec[0] = wrap16(-int64_t(vec[0]));
  vec[1] = wrap16(-int64_t(vec[1]));
}

SbVec2s &SbVec2s::operator*=(int d) {
  vec[0] = wrap16(int64_t(vec[0]) * d);
  vec[1] = wrap16(int64_t(vec[1]) * d);
  return *this;
}

SbVec2s &SbVec2s::operator*=(double d) {
  vec[0] = truncWrap16(double(vec[0]) * d);
  vec[1] = truncWrap16(double(vec[1]) * d);
  return *this;
}

SbVec2s &SbVec2s::operator/=(int d) {
  if (d == 0) return *this;
  vec[0] = wrap16(int64_t(vec[0]) / d);
  vec[1] = wrap16(int64_t(vec[1]) / d);
  return *this;
}

SbVec2s &SbVec2s::operator+=(const SbVec2s &v) {
  vec[0] = wrap16(int64_t(vec[0]) + v.vec[0]);
  vec[1] = wrap16(int64_t(vec[1]) + v.vec[1]);
  return *this;
}

SbVec2s &SbVec2s::operator-=(const SbVec2s &v) {
  vec[0] = wrap16(int64_t(vec[0]) - v.vec[0]);
  vec[1] = wrap16(int64_t(vec[1]) - v.vec[1]);
  return *this;
}

SbVec2s SbVec2s::operator-() const {
  SbVec2s r(*this);
  r.negate();
  return r;
}

/*
 * Pins down the numeric edge cases of the vector, plane and colour classes, such as underflow,
 * NaN, ties between axes, 16-bit wrap and clamped channels. Each test builds its own values, so
 * none depends on another having run. Many results are compared exactly, with a tolerance where
 * rounding may creep in.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "SbColor.h"
#include "SbPlane.h"
#include "SbVec2f.h"
#include "SbVec2s.h"
#include "SbVec3f.h"
#include "SbVec4f.h"

namespace {

// With the default tolerance of 0, EXPECT_NEAR passes only for equal values, so callers that omit
// tol demand exact results. A NaN component fails whatever the tolerance.
void expectVec(const SbVec3f &v, float x, float y, float z, float tol = 0.0f) {
  EXPECT_NEAR(v[0], x, tol);
  EXPECT_NEAR(v[1], y, tol);
  EXPECT_NEAR(v[2], z, tol);
}

}  // namespace

TEST(SbVec3fTest, NormalizeUnderflowAndZeroGiveExactZero) {
  // These components are too small to square in a float: 1e-23 squared is 1e-46, below the
  // smallest denormal of about 1.4e-45. The squared length comes to 0, and the vector must then
  // become zero instead of keeping its tiny components.
  for (const SbVec3f &start : {SbVec3f(1e-23f, 0, 0), SbVec3f(0, 0, 0), SbVec3f(0, -1e-30f, 1e-25f)}) {
    SbVec3f v = start;
    EXPECT_EQ(v.normalize(), 0.0f);
    EXPECT_EQ(v[0], 0.0f);
    EXPECT_EQ(v[1], 0.0f);
    EXPECT_EQ(v[2], 0.0f);
    // -0.0f compares equal to 0.0f, so the checks above would let a negative zero through; the
    // start with a negative y could leave one.
    EXPECT_FALSE(std::signbit(v[0]) || std::signbit(v[1]) || std::signbit(v[2]));
  }
}

TEST(SbVec3fTest, NormalizeReturnsFormerLength) {
  SbVec3f v(3, 4, 0);
  EXPECT_EQ(v.normalize(), 5.0f);
  expectVec(v, 0.6f, 0.8f, 0.0f, 1e-7f);
  EXPECT_NEAR(v.length(), 1.0f, 1e-7f);
}

TEST(SbVec2f4fTest, NormalizeAndLength) {
  SbVec2f a(3, 4);
  EXPECT_EQ(a.normalize(), 5.0f);
  EXPECT_NEAR(a[0], 0.6f, 1e-7f);
  SbVec2f z(1e-23f, 0);
  EXPECT_EQ(z.normalize(), 0.0f);
  EXPECT_EQ(z[0], 0.0f);
  SbVec4f b(1, 1, 1, 1);
  EXPECT_EQ(b.normalize(), 2.0f);
  EXPECT_EQ(b[3], 0.5f);
  SbVec4f h(2, 4, 6, 2);
  SbVec3f r;
  h.getReal(r);
  expectVec(r, 1, 2, 3);
}

TEST(SbVec3fTest, EqualsBoundsTheSquaredDistance) {
  // The points are 0.5 apart, which is 0.25 squared, so a tolerance of 0.25 just passes. Read as a
  // plain distance, it would fail.
  SbVec3f o(0, 0, 0), p(0.5f, 0, 0);
  EXPECT_TRUE(o.equals(p, 0.25f));
  EXPECT_FALSE(o.equals(p, 0.2f));
  SbVec3f n(std::numeric_limits<float>::quiet_NaN(), 0, 0);
  EXPECT_FALSE(o.equals(n, 1e30f));
  EXPECT_TRUE(SbVec2f(0, 0).equals(SbVec2f(0.5f, 0), 0.25f));
  EXPECT_FALSE(SbVec4f(0, 0, 0, 0).equals(SbVec4f(0, 0, 0, 0.5f), 0.2f));
}

TEST(SbVec3fTest, ClosestAxis) {
  // Ties go to the earlier axis in x, y, z order and the sign is kept, so (-1, 0, -1) gives -x.
  // The zero vector gives +x.
  struct Case {
    SbVec3f in;
    SbVec3f axis;
  } cases[] = {
      {SbVec3f(0, 0, 0), SbVec3f(1, 0, 0)},         {SbVec3f(1, 1, 0), SbVec3f(1, 0, 0)},
      {SbVec3f(-1, 0, -1), SbVec3f(-1, 0, 0)},      {SbVec3f(0.2f, -0.9f, 0.3f), SbVec3f(0, -1, 0)},
      {SbVec3f(0.1f, 0.2f, -3), SbVec3f(0, 0, -1)}, {SbVec3f(0, 1, 1), SbVec3f(0, 1, 0)},
  };
  for (const auto &c : cases) EXPECT_TRUE(c.in.getClosestAxis() == c.axis) << c.in[0] << "," << c.in[1];
}

TEST(SbVec3fTest, CrossDotAndBarycentric) {
  expectVec(SbVec3f(1, 0, 0).cross(SbVec3f(0, 1, 0)), 0, 0, 1);
  expectVec(SbVec3f(0, 1, 0).cross(SbVec3f(1, 0, 0)), 0, 0, -1);
  EXPECT_EQ(SbVec3f(1, 2, 3).dot(SbVec3f(4, 5, 6)), 32.0f);
  SbVec3f p;
  p.setValue(SbVec3f(0.6f, 0.2f, 0.2f), SbVec3f(0, 0, 0), SbVec3f(1, 0, 0), SbVec3f(0, 1, 0));
  expectVec(p, 0.2f, 0.2f, 0.0f);
  // Components are contiguous in x, y, z order.
  SbVec3f arr[2] = {SbVec3f(1, 2, 3), SbVec3f(4, 5, 6)};
  float flat[6];
  std::memcpy(flat, arr, sizeof(flat));
  EXPECT_EQ(flat[3], 4.0f);
  EXPECT_EQ(sizeof(SbVec3f), 3 * sizeof(float));
}

TEST(SbVec3fTest, PointOfThreePlanes) {
  SbVec3f p(SbPlane(SbVec3f(1, 0, 0), 1), SbPlane(SbVec3f(0, 1, 0), 2), SbPlane(SbVec3f(0, 0, 1), 3));
  expectVec(p, 1, 2, 3, 1e-6f);
  // The planes x = 1 and x = 2 are parallel and share no point; the expected result is then the
  // zero vector.
  SbVec3f q(SbPlane(SbVec3f(1, 0, 0), 1), SbPlane(SbVec3f(1, 0, 0), 2), SbPlane(SbVec3f(0, 0, 1), 3));
  expectVec(q, 0, 0, 0);
  // Oblique planes: x + y = 2 (normalised), y = 1, z = -1.
  SbVec3f r(SbPlane(SbVec3f(1, 1, 0), SbVec3f(1, 1, 0)), SbPlane(SbVec3f(0, 1, 0), 1), SbPlane(SbVec3f(0, 0, 1), -1));
  expectVec(r, 1, 1, -1, 1e-5f);
}

TEST(SbVec2sTest, IntegerArithmetic) {
  // Fractions are cut towards zero: -7 * 0.5 is -3.5 and gives -3. In the last case 1e11 exceeds
  // even 32 bits, and its low 16 bits, 0xE800, are expected, which is -6144 as a short.
  struct Case {
    SbVec2s got, want;
  } cases[] = {
      {SbVec2s(3, -7) * 0.5, SbVec2s(1, -3)},
      {SbVec2s(7, -7) / 2, SbVec2s(3, -3)},
      {SbVec2s(3, -4) * 3, SbVec2s(9, -12)},
      {SbVec2s(32767, -32768) + SbVec2s(1, -1), SbVec2s(-32768, 32767)},  // 16-bit wrap
      {SbVec2s(1, 2) - SbVec2s(3, 5), SbVec2s(-2, -3)},
      {-SbVec2s(4, -5), SbVec2s(-4, 5)},
      {SbVec2s(5, 6) / 0, SbVec2s(5, 6)},  // no division by zero
      {SbVec2s(100, 100) * 1e9, SbVec2s(static_cast<short>(static_cast<long long>(1e11) & 0xFFFF),
                                        static_cast<short>(static_cast<long long>(1e11) & 0xFFFF))},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(c.got[0], c.want[0]);
    EXPECT_EQ(c.got[1], c.want[1]);
  }
  EXPECT_EQ(SbVec2s(300, 400).dot(SbVec2s(300, 400)), 250000);
}

TEST(SbColorTest, PackedValue) {
  // Red sits in the lowest byte, then green, blue and a top byte of 0xFF. Scaling truncates: 0.5 *
  // 255 = 127.5 becomes 0x7F.
  EXPECT_EQ(SbColor(1, 0.5f, 0).getPackedValue(), 0xFF007FFFu);
  EXPECT_EQ(SbColor(0, 0, 0).getPackedValue(), 0xFF000000u);
  EXPECT_EQ(SbColor(1, 1, 1).getPackedValue(), 0xFFFFFFFFu);
  // Out-of-range channels are clamped instead of spilling into the next
  // byte (or converting a negative float to unsigned).
  EXPECT_EQ(SbColor(2, 0, 0).getPackedValue(), 0xFF0000FFu);
  EXPECT_EQ(SbColor(-1, 0.5f, 7).getPackedValue(), 0xFFFF7F00u);
  EXPECT_EQ(SbColor(std::numeric_limits<float>::quiet_NaN(), 0, 0).getPackedValue(), 0xFF000000u);

  SbColor c;
  c.setPackedValue(0x00000080);
  EXPECT_FLOAT_EQ(c[0], 0.5019608f);
  EXPECT_EQ(c[1], 0.0f);
  EXPECT_EQ(c[2], 0.0f);
  c.setPackedValue(0xFFFFFFFF);
  EXPECT_EQ(c[0], 1.0f);
  EXPECT_EQ(c[1], 1.0f);
  EXPECT_EQ(c[2], 1.0f);
  // Every byte survives a round trip.
  for (uint32_t b = 0; b < 256; b++) {
    // Because packing truncates, a byte whose fraction scaled back to just under its value would
    // come out one lower, so all 256 are tried. The top byte goes in as 0 and returns as 0xFF.
    c.setPackedValue(b | (b << 8) | (b << 16));
    EXPECT_EQ(c.getPackedValue(), 0xFF000000u | b | (b << 8) | (b << 16)) << b;
  }
}

TEST(SbColorTest, HsvToRgb) {
  struct Case {
    float h, s, v;
    float r, g, b;
  } cases[] = {
      {0, 1, 1, 1, 0, 0},
      {1, 1, 1, 1, 0, 0},
      {1.0f / 3, 1, 1, 0, 1, 0},
      {2.0f / 3, 1, 1, 0, 0, 1},
      {0.5f, 1, 0.5f, 0, 0.5f, 0.5f},
      {0.25f, 0, 0.75f, 0.75f, 0.75f, 0.75f},
      {1.0f / 6, 1, 1, 1, 1, 0},
      {5.0f / 6, 1, 1, 1, 0, 1},
  };
  for (const auto &c : cases) {
    SbColor col(9, 9, 9);
    col.setHSVValue(c.h, c.s, c.v);
    EXPECT_NEAR(col[0], c.r, 1e-6f) << c.h;
    EXPECT_NEAR(col[1], c.g, 1e-6f) << c.h;
    EXPECT_NEAR(col[2], c.b, 1e-6f) << c.h;
  }
  // A hue outside 0 to 1, or NaN, must leave the former colour untouched.
  for (float bad : {1.01f, -0.1f, std::numeric_limits<float>::quiet_NaN()}) {
    SbColor col(0.1f, 0.2f, 0.3f);
    col.setHSVValue(bad, 1, 1);
    EXPECT_TRUE(col == SbColor(0.1f, 0.2f, 0.3f)) << bad;
  }
}

TEST(SbColorTest, RgbToHsv) {
  struct Case {
    SbColor c;
    float h, s, v;
  } cases[] = {
      {SbColor(0.5f, 0.5f, 0.5f), 0, 0, 0.5f}, {SbColor(0, 0, 0), 0, 0, 0},
      {SbColor(1, 1, 0), 1.0f / 6, 1, 1},      {SbColor(0, 0, 1), 2.0f / 3, 1, 1},
      {SbColor(1, 0, 1), 5.0f / 6, 1, 1},      {SbColor(1, 0, 0.5f), 11.0f / 12, 1, 1},
  };
  for (const auto &c : cases) {
    float h, s, v;
    c.c.getHSVValue(h, s, v);
    EXPECT_FLOAT_EQ(h, c.h);
    EXPECT_FLOAT_EQ(s, c.s);
    EXPECT_FLOAT_EQ(v, c.v);
  }
  float h, s, v;
  SbColor(1, 1, 0).getHSVValue(h, s, v);
  EXPECT_EQ(h, 1.0f / 6);
  // HSV round trip over a grid of colours.
  for (int i = 0; i <= 10; i++)
    for (int j = 0; j <= 10; j++) {
      // The tolerance bounds the squared distance, so 1e-10 allows an error of 1e-5. At i = j = 3
      // the colour is grey, which has no hue of its own.
      SbColor c(i / 10.0f, j / 10.0f, 0.3f), back;
      c.getHSVValue(h, s, v);
      back.setHSVValue(h, s, v);
      EXPECT_TRUE(back.equals(c, 1e-10f)) << i << "," << j;
    }
}

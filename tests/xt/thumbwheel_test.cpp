// The thumb wheel's value law without a display.
#include <gtest/gtest.h>

#include <climits>

#include "QxThumbWheel.h"

TEST(QxThumbWheelValueLaw, PixelsAndValuesRoundHalfAwayFromZeroAndSaturate) {
  // Two thirds of a unit per degree. With 61 pixels to 75 degrees, one pixel is about 1.23 degrees
  // or 0.82 units and rounds to 1.
  const double defaults = 100.0 / 150.0;  // 0..100 over 150 degrees
  struct Case {
    double unitsPerDegree;
    long long pixels;
    int value;
  } toValue[] = {
      {defaults, 0, 0},
      {defaults, 1, 1},
      {defaults, 61, 50},
      {defaults, 122, 100},
      {defaults, -61, -50},
      {defaults, -1, -1},
      {240.0 / 360.0, 293, 240},
      {defaults, LLONG_MAX / 2, INT_MAX},
      {defaults, LLONG_MIN / 2, INT_MIN},
      {0.0, 500, 0},  // a wheel without units does not turn
  };
  for (const Case &c : toValue) EXPECT_EQ(QxThumbWheelPixelsToValue(c.unitsPerDegree, c.pixels), c.value) << c.pixels;

  // The way back: 50 units are 75 degrees, so 61 pixels. At 1e-12 units per degree a million units
  // would need 1e18 degrees, and the result stops at the int limit of its sign.
  struct Back {
    double unitsPerDegree;
    long long value;
    int pixels;
  } toPixels[] = {
      {defaults, 50, 61},        {defaults, 100, 122},       {defaults, -50, -61}, {defaults, 0, 0},
      {1e-12, 1000000, INT_MAX}, {-1e-12, 1000000, INT_MIN}, {0.0, 50, 0},  // no division by zero
  };
  for (const Back &b : toPixels) EXPECT_EQ(QxThumbWheelValueToPixels(b.unitsPerDegree, b.value), b.pixels) << b.value;
}

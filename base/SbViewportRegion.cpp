/*
 * Keeps a viewport in two forms, fractions of the window and whole pixels, and derives one from
 * the other. Setting fractions or scaling recomputes the pixels through adjustViewport, while
 * setting pixels recomputes the fractions. vpSet records that a viewport was set explicitly: a
 * window resize then keeps the fractions and updates the pixels, otherwise the viewport fills the
 * new window.
 */
#include "SbViewportRegion.h"

namespace {

// Truncates toward zero into a short; values out of range saturate and
// values that are not numbers give 0.
short toPixels(float v) {
  // This test and the range tests must precede the cast, since converting NaN or an out-of-range
  // float to int is undefined.
  if (!(v == v)) return 0;
  if (v >= 32767.0f) return 32767;
  if (v <= -32768.0f) return -32768;
  return static_cast<short>(static_cast<int>(v));
}

}  // namespace

SbViewportRegion::SbViewportRegion() : SbViewportRegion(100, 100) {}

SbViewportRegion::SbViewportRegion(short width, short height)
    : windowSize(width, height), vpSet(FALSE), pixelsPerInch(72.0f) {
  setFullViewport();
}

SbViewportRegion::SbViewportRegion(const SbVec2s &winSize) : SbViewportRegion(winSize[0], winSize[1]) {}

void SbViewportRegion::setWindowSize(const SbVec2s &winSize) {
  windowSize = winSize;
  if (vpSet)
    adjustViewport();
  else
    setFullViewport();
}

void SbViewportRegion::setViewport(const SbVec2f &origin, const SbVec2f &size) {
  vpOrigin = origin;
  vpSize = size;
  adjustViewport();
  vpSet = TRUE;
}

void SbViewportRegion::setViewportPixels(const SbVec2s &origin, const SbVec2s &size) {
  vpOriginPixels = origin;
  vpSizePixels = size;
  for (int i = 0; i < 2; i++) {
    if (windowSize[i] == 0) {
      vpOrigin[i] = 0.0f;
      vpSize[i] = 1.0f;
    } else {
      // Origin 50 in a window 200 wide is stored as 0.25, which a resize to 400 turns into pixel
      // 100.
      vpOrigin[i] = static_cast<float>(origin[i]) / static_cast<float>(windowSize[i]);
      vpSize[i] = static_cast<float>(size[i]) / static_cast<float>(windowSize[i]);
    }
  }
  vpSet = TRUE;
}

void SbViewportRegion::setFullViewport() {
  vpOrigin.setValue(0.0f, 0.0f);
  vpSize.setValue(1.0f, 1.0f);
  vpOriginPixels.setValue(0, 0);
  vpSizePixels = windowSize;
}

void SbViewportRegion::adjustViewport() {
  for (int i = 0; i < 2; i++) {
    vpOriginPixels[i] = toPixels(vpOrigin[i] * static_cast<float>(windowSize[i]));
    vpSizePixels[i] = toPixels(vpSize[i] * static_cast<float>(windowSize[i]));
  }
}

void SbViewportRegion::scaleWidth(float ratio) {
  const float half = static_cast<float>(vpSize[0] / 2.0);
  // Keeps the centre in place until a clamp below acts: origin 0.25, size 0.5 and ratio 0.5 give
  // 0.25 + 0.25 - 0.125 = 0.375 with size 0.25, still centred on 0.5.
  vpOrigin[0] = vpOrigin[0] + half - ratio * half;
  vpSize[0] = vpSize[0] * ratio;
  if (vpOrigin[0] < 0.0f) vpOrigin[0] = 0.0f;
  if (vpSize[0] > 1.0f) vpSize[0] = 1.0f;
  adjustViewport();
}

void SbViewportRegion::scaleHeight(float ratio) {
  const float half = static_cast<float>(vpSize[1] / 2.0);
  vpOrigin[1] = vpOrigin[1] + half - ratio * half;
  vpSize[1] = vpSize[1] * ratio;
  if (vpOrigin[1] < 0.0f) vpOrigin[1] = 0.0f;
  if (vpSize[1] > 1.0f) vpSize[1] = 1.0f;
  adjustViewport();
}

float SbViewportRegion::getViewportAspectRatio() const {
  if (vpSizePixels[1] == 0) return 1.0f;
  return static_cast<float>(vpSizePixels[0]) / static_cast<float>(vpSizePixels[1]);
}

int operator==(const SbViewportRegion &a, const SbViewportRegion &b) {
  // Pixel density and the pixel rectangle take no part in the comparison.
  return a.windowSize == b.windowSize && a.vpOrigin == b.vpOrigin && a.vpSize == b.vpSize;
}

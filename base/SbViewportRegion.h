#pragma once
// The window a scene is drawn into and the part of it used as viewport, in
// normalised (0..1 of the window) and in pixel units.

#include "SbBool.h"
#include "SbVec2f.h"
#include "SbVec2s.h"

class SbViewportRegion {
 public:
  // 100 x 100 window, full viewport, 72 pixels per inch.
  SbViewportRegion();
  SbViewportRegion(short width, short height);
  explicit SbViewportRegion(const SbVec2s &winSize);

  void setWindowSize(short width, short height) { setWindowSize(SbVec2s(width, height)); }
  void setWindowSize(const SbVec2s &winSize);
  void setViewport(float left, float bottom, float width, float height) {
    setViewport(SbVec2f(left, bottom), SbVec2f(width, height));
  }
  void setViewport(const SbVec2f &origin, const SbVec2f &size);
  void setViewportPixels(short left, short bottom, short width, short height) {
    setViewportPixels(SbVec2s(left, bottom), SbVec2s(width, height));
  }
  // A window dimension of 0 gives the normalised values 0 (origin) and 1
  // (size) on that axis instead of a division by zero.
  void setViewportPixels(const SbVec2s &origin, const SbVec2s &size);
  void setFullViewport();
  void scaleWidth(float ratio);
  void scaleHeight(float ratio);
  void setPixelsPerInch(float ppi) { pixelsPerInch = ppi; }

  const SbVec2s &getWindowSize() const { return windowSize; }
  const SbVec2f &getViewportOrigin() const { return vpOrigin; }
  const SbVec2s &getViewportOriginPixels() const { return vpOriginPixels; }
  const SbVec2f &getViewportSize() const { return vpSize; }
  const SbVec2s &getViewportSizePixels() const { return vpSizePixels; }
  // Pixel width / pixel height; 1 for a viewport 0 pixels high.
  float getViewportAspectRatio() const;
  float getPixelsPerInch() const { return pixelsPerInch; }
  float getPixelsPerPoint() const { return pixelsPerInch / 72.0f; }

  friend int operator==(const SbViewportRegion &a, const SbViewportRegion &b);
  friend int operator!=(const SbViewportRegion &a, const SbViewportRegion &b) { return !(a == b); }

 private:
  SbVec2s windowSize;
  SbVec2f vpOrigin;
  SbVec2s vpOriginPixels;
  SbVec2f vpSize;
  SbVec2s vpSizePixels;
  int vpSet;
  float pixelsPerInch;

  void adjustViewport();
};

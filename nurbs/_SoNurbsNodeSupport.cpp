/*
 * Reads the coordinate, matrix and viewport elements of a state and turns a complexity number into
 * tessellator settings. The point functions test each index against the coordinate count before
 * using it and report failure by returning false. The sampling functions are plain formulas and
 * tables; their results are meant for _SoNurbsSetSampling, which passes the steps or the tolerance
 * on as renderer properties, depending on the mode.
 */
#include "_SoNurbsNodeSupport.h"

#include <cmath>

#include "SbViewportRegion.h"
#include "SoCoordinateElement.h"
#include "SoModelMatrixElement.h"
#include "SoProjectionMatrixElement.h"
#include "SoViewingMatrixElement.h"
#include "SoViewportRegionElement.h"
#include "_SoNurbsTessellator.h"

bool _SoNurbsGatherPoints(SoState *state, const int32_t *indices, int64_t numIndices, int64_t count,
                          _SoNurbsControlPoints &out) {
  out.values.clear();
  const SoCoordinateElement *ce = SoCoordinateElement::getInstance(state);
  const int64_t n = ce ? ce->getNum() : 0;
  if (count <= 0 || count > (indices ? numIndices : n)) {
    return false;
  }
  out.rational = !ce->is3D();
  // The point size depends on out.rational, so the flag has to be set before this reserve.
  out.values.reserve(static_cast<size_t>(count) * static_cast<size_t>(out.floatsPerPoint()));
  for (int64_t k = 0; k < count; k++) {
    const int64_t i = indices ? indices[k] : k;
    if (i < 0 || i >= n) {
      out.values.clear();
      return false;
    }
    if (out.rational) {
      const SbVec4f &p = ce->get4(static_cast<int>(i));
      out.values.insert(out.values.end(), {p[0], p[1], p[2], p[3]});
    } else {
      const SbVec3f &p = ce->get3(static_cast<int>(i));
      out.values.insert(out.values.end(), {p[0], p[1], p[2]});
    }
  }
  return true;
}

namespace {

SbVec3f projected(const SoCoordinateElement *ce, int i) {
  if (ce->is3D()) {
    return ce->get3(i);
  }
  const SbVec4f &p = ce->get4(i);
  // A point with w = 0 cannot be divided, so its x, y and z are used as they stand.
  return p[3] != 0.0f ? SbVec3f(p[0] / p[3], p[1] / p[3], p[2] / p[3]) : SbVec3f(p[0], p[1], p[2]);
}

}  // namespace

bool _SoNurbsControlBBox(SoState *state, const int32_t *indices, int64_t count, SbBox3f &box, SbVec3f &center) {
  const SoCoordinateElement *ce = SoCoordinateElement::getInstance(state);
  const int64_t n = ce ? ce->getNum() : 0;
  if (count <= 0 || n <= 0) {
    return false;
  }
  // Points collect in a local box, so a bad index found halfway leaves the caller's box and center
  // unchanged.
  SbBox3f b;
  double sum[3] = {0, 0, 0};
  if (indices) {
    for (int64_t k = 0; k < count; k++) {
      if (indices[k] < 0 || indices[k] >= n) {
        return false;
      }
      const SbVec3f p = projected(ce, indices[k]);
      b.extendBy(p);
      for (int c = 0; c < 3; c++) sum[c] += p[c];
    }
  } else {
    // The walk restarts at coordinate 0 after the last one: whole
    // rounds over every coordinate, then the first (count mod n).
    const int64_t rounds = count / n, rest = count % n;
    for (int64_t i = 0; i < n && i < count; i++) {
      const SbVec3f p = projected(ce, static_cast<int>(i));
      b.extendBy(p);
      // With count 7 and n 3 there are 2 rounds and a rest of 1: coordinate 0 weighs 3 and the
      // others 2, which adds up to 7.
      const double times = static_cast<double>(rounds) + (i < rest ? 1.0 : 0.0);
      for (int c = 0; c < 3; c++) sum[c] += times * p[c];
    }
  }
  // The caller's box is extended, not replaced, so whatever it already holds stays inside.
  box.extendBy(b);
  const float inv = static_cast<float>(1.0 / static_cast<double>(count));
  center.setValue(static_cast<float>(sum[0]) * inv, static_cast<float>(sum[1]) * inv, static_cast<float>(sum[2]) * inv);
  return true;
}

SbMatrix _SoNurbsTotalMatrix(SoState *state) {
  SbMatrix total = SoModelMatrixElement::get(state);
  // Points are row vectors here, so each later transform is multiplied on the right: model first,
  // projection last.
  total.multRight(SoViewingMatrixElement::get(state));
  total.multRight(SoProjectionMatrixElement::get(state));
  return total;
}

SbVec2s _SoNurbsViewportPixels(SoState *state) { return SoViewportRegionElement::get(state).getViewportSizePixels(); }

float _SoNurbsCurveSteps(double c) {
  // Two straight lines, the second much steeper: 0.25 gives trunc(4.5) + 1 = 5, 0.5 gives 190 -
  // 180 = 10 and 1 gives 200.
  const double steps = c < 0.5 ? std::trunc(18.0 * c) + 1.0 : std::trunc(380.0 * c) - 180.0;
  // Written as a negated test so that NaN also ends up at 1 step, like negative complexities.
  if (!(steps >= 1.0)) return 1.0f;
  return steps > 65536.0 ? 65536.0f : static_cast<float>(steps);
}

float _SoNurbsCurveTolerance(double c) {
  static const double below[] = {0.1, 0.2, 0.3, 0.4, 0.5, 0.7, 0.8, 0.9};
  static const float tolerance[] = {10, 8, 6, 4, 2, 1, 0.5f, 0.25f};
  for (int i = 0; i < 8; i++) {
    // The first bound above c decides: 0.45 passes 0.4, stops at 0.5 and gives 2. From 0.9
    // upwards, and for NaN, the loop finds nothing.
    if (c < below[i]) return tolerance[i];
  }
  return 0.125f;
}

float _SoNurbsSurfaceSteps(double c) {
  if (c < 0.1) return 2;
  if (c < 0.25) return 3;
  if (c < 0.4) return 4;
  if (c < 0.55) return 5;
  // The curve takes over from 0.55 and reaches 28 + 2 = 30 steps at complexity 1.
  return static_cast<float>(std::trunc(std::pow(c, 3.32) * 28.0) + 2.0);
}

// Falls from 150 at complexity 0 through 26 - 126 + 150 = 50 at 0.5 to 2 at 1.
float _SoNurbsSurfaceTolerance(double c) { return static_cast<float>((c * 104.0) * c - c * 252.0 + 150.0); }

void _SoNurbsSetProperty(_SoNurbsTessellator &render, std::initializer_list<long> types, long property, float value) {
  for (long type : types) {
    render.setnurbsproperty(type, property, value);
  }
}

void _SoNurbsSetSampling(_SoNurbsTessellator &render, std::initializer_list<long> types, bool fixedRate, float steps,
                         float tolerance) {
  using T = _SoNurbsTessellator;
  if (fixedRate) {
    _SoNurbsSetProperty(render, types, T::PROP_SAMPLING_METHOD, T::SAMPLING_FIXED_RATE);
    for (long type : types) {
      render.setnurbsproperty(type, T::PROP_S_STEPS, steps);
      render.setnurbsproperty(type, T::PROP_T_STEPS, steps);
    }
  } else {
    _SoNurbsSetProperty(render, types, T::PROP_SAMPLING_METHOD, T::SAMPLING_PARAMETRIC_ERROR);
    _SoNurbsSetProperty(render, types, T::PROP_PIXEL_TOLERANCE, tolerance);
  }
}

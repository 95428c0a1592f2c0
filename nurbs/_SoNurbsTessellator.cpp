/*
 * Adapts the engine's front end to callers that give strides in bytes and the viewport in pixels.
 * The curve and surface calls round their strides and hand everything else to the base class
 * unchanged, while do_check_knots applies the knot rule picked in the constructor. The total
 * matrix is loaded as it stands for culling and, scaled to pixels, for sampling, each into both
 * vertex maps. loadMatrices reads the sampling method when it is called, so the method has to be
 * set first.
 */
#include "_SoNurbsTessellator.h"

namespace {

// Strides are counted in whole floats.
long floatStride(long byteStride) { return byteStride >= 0 ? byteStride & ~3L : byteStride; }

// The engine's diagnostic print: its text goes nowhere.
void nurbsDebugPrint(const char *, ...) {}

}  // namespace

_SoNurbsTessellator::_SoNurbsTessellator(_SoNurbsBasicCurveEvaluator &c, _SoNurbsBasicSurfaceEvaluator &s)
    : krvnurbs::NurbsTessellator(c, s) {
  knotEndRuns = krvnurbs::Knotvector::skipEndPairs;
}

void _SoNurbsTessellator::pwlcurve(long count, const float *array, long byteStride, long type) {
  // A stride of 14 bytes goes on as 12, while a negative one passes unchanged.
  NurbsTessellator::pwlcurve(count, array, floatStride(byteStride), type);
}

void _SoNurbsTessellator::nurbscurve(long knotCount, const float *knots, long byteStride, const float *controlPoints,
                                     long order, long type) {
  NurbsTessellator::nurbscurve(knotCount, knots, floatStride(byteStride), controlPoints, order, type);
}

void _SoNurbsTessellator::nurbssurface(long sKnotCount, const float *sKnots, long tKnotCount, const float *tKnots,
                                       long sByteStride, long tByteStride, const float *controlPoints, long sOrder,
                                       long tOrder, long type) {
  NurbsTessellator::nurbssurface(sKnotCount, sKnots, tKnotCount, tKnots, floatStride(sByteStride),
                                 floatStride(tByteStride), controlPoints, sOrder, tOrder, type);
}

int _SoNurbsTessellator::do_check_knots(krvnurbs::Knotvector &kv, const char *name) {
  int status = kv.validate(knotEndRuns);
  // Zero means the knots passed; otherwise the status is reported and still returned to the
  // caller.
  if (status) {
    do_nurbserror(status);
    if (renderhints.errorChecking != 0.0f) {
      nurbsDebugPrint("%s\n", name);
      nurbsDebugPrint("order = %ld, count = %ld\n", kv.order, kv.knotcount);
      for (long i = 0; i < kv.knotcount; i++) {
        nurbsDebugPrint("knot[%d] = %g\n", static_cast<int>(i), static_cast<double>(kv.knotlist[i]));
      }
    }
  }
  return status;
}

void _SoNurbsTessellator::setVertexMatrix(long purpose, const float *matrix) {
  setnurbsproperty(N_V3D, purpose, matrix, 4, 1);
  setnurbsproperty(N_V3DR, purpose, matrix, 4, 1);
}

bool _SoNurbsTessellator::fixedRateSampling() {
  // Zero matches none of the sampling methods, so the answer is false if the call leaves it
  // untouched.
  float method = 0.0f;
  getnurbsproperty(N_V3D, PROP_SAMPLING_METHOD, &method);
  return method == SAMPLING_FIXED_RATE;
}

void _SoNurbsTessellator::loadMatrices(const SbMatrix &total, const SbVec2s &viewportPixels) {
  loadCullingMatrix(total);
  if (!fixedRateSampling()) {
    loadSamplingMatrix(total, viewportPixels);
  }
}

void _SoNurbsTessellator::loadCullingMatrix(const SbMatrix &total) { setVertexMatrix(MATRIX_CULLING, &total[0][0]); }

void _SoNurbsTessellator::loadSamplingMatrix(const SbMatrix &total, const SbVec2s &viewportPixels) {
  float s[4][4];
  samplingMatrix(total, viewportPixels[0], viewportPixels[1], false, s);
  setVertexMatrix(MATRIX_SAMPLING, &s[0][0]);
}

void _SoNurbsTessellator::samplingMatrix(const SbMatrix &total, int width, int height, bool keepZ, float out[4][4]) {
  // At width 640 the factor is 320, so a point with x/w = 1 lands 320 pixels from the centre. The
  // w column stays unscaled, or the division by w would undo this.
  const float sx = static_cast<float>(width * 0.5);
  const float sy = static_cast<float>(height * 0.5);
  for (int i = 0; i < 4; i++) {
    out[i][0] = total[i][0] * sx;
    out[i][1] = total[i][1] * sy;
    out[i][2] = keepZ ? total[i][2] : 0.0f;
    out[i][3] = total[i][3];
  }
}

void _SoNurbsTessellator::defineColourTextureVertexMaps() {
  redefineMaps();
  // Rational types count the weight as a coordinate, so colour has 4 and 5.
  defineMap(N_C4D, 0, 4);
  defineMap(N_C4DR, 1, 5);
  defineMap(N_T2D, 0, 2);
  defineMap(N_T2DR, 1, 3);
  defineMap(N_V3D, 0, 3);
  defineMap(N_V3DR, 1, 4);
}

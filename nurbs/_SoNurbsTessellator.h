// The toolkit's NURBS tessellator: the engine's front end with the toolkit's
// map types and property names, byte strides rounded down to whole floats,
// and the toolkit's knot rule.
#ifndef TESSARIN_SONURBSTESSELLATOR_H
#define TESSARIN_SONURBSTESSELLATOR_H

#include "SbMatrix.h"
#include "SbVec2s.h"
#include "NurbsTessellator.h"
#include "Patch.h"
#include "Quilt.h"

// The engine's parts under the toolkit's names.
using _SoNurbsBackend = krvnurbs::Backend;
using _SoNurbsCachingEvaluator = krvnurbs::CachingEvaluator;
using _SoNurbsBasicCurveEvaluator = krvnurbs::BasicCurveEvaluator;
using _SoNurbsBasicSurfaceEvaluator = krvnurbs::BasicSurfaceEvaluator;
using _SoNurbsPool = krvnurbs::Pool;
using _SoNurbsRenderhints = krvnurbs::Renderhints;
using _SoNurbsMapdesc = krvnurbs::Mapdesc;
using _SoNurbsMaplist = krvnurbs::Maplist;
using _SoNurbsSoNurbDisplayList = krvnurbs::DisplayList;
using _SoNurbsKnotvector = krvnurbs::Knotvector;
using _SoNurbsQuilt = krvnurbs::Quilt;
using _SoNurbsPatch = krvnurbs::Patch;
using _SoNurbsPatchlist = krvnurbs::Patchlist;
using _SoNurbsCurve = krvnurbs::Curve;
using _SoNurbsCurvelist = krvnurbs::Curvelist;
using _SoNurbsTrimVertex = krvnurbs::TrimVertex;
using _SoNurbsTrimVertexPool = krvnurbs::TrimVertexPool;
using _SoNurbsArc = krvnurbs::Arc;
using _SoNurbsBin = krvnurbs::Bin;
using _SoNurbsFlist = krvnurbs::Flist;
using _SoNurbsSorter = krvnurbs::Sorter;
using _SoNurbsSubdivider = krvnurbs::Subdivider;
using _SoNurbsSlicer = krvnurbs::Slicer;
using _SoNurbsGridVertex = krvnurbs::GridVertex;
using _SoNurbsGridTrimVertex = krvnurbs::GridTrimVertex;

class _SoNurbsTessellator : public krvnurbs::NurbsTessellator {
 public:
  // Map types.
  static constexpr long N_V3D = 76;
  static constexpr long N_V3DR = 81;
  static constexpr long N_T2D = 136;
  static constexpr long N_T2DR = 141;
  static constexpr long N_C4D = 208;
  static constexpr long N_C4DR = 213;
  static constexpr long N_TRIM2D = 8;
  static constexpr long N_TRIM2DR = 13;

  // Map properties.
  static constexpr long PROP_PIXEL_TOLERANCE = 1;
  static constexpr long PROP_CULLING = 2;
  static constexpr long PROP_S_STEPS = 6;
  static constexpr long PROP_T_STEPS = 7;
  static constexpr long PROP_SAMPLING_METHOD = 10;
  static constexpr long PROP_STEP_CLAMP = 13;
  static constexpr long PROP_SUBDIVISION_SAVINGS = 14;
  static constexpr long PROP_BBOX_SUBDIVIDE = 17;
  // Matrix and size purposes.
  static constexpr long MATRIX_CULLING = 1;
  static constexpr long MATRIX_SAMPLING = 2;
  static constexpr long MATRIX_BOUNDING = 3;
  static constexpr long PROP_BBOX_SIZE = 4;
  // Renderer-wide properties.
  static constexpr long PROP_DISPLAY_MODE = 3;
  static constexpr long PROP_ERROR_CHECKING = 4;
  static constexpr long PROP_SUBDIVISIONS = 5;
  static constexpr long PROP_HINT_SPARE = 9;

  // Sampling methods.
  static constexpr float SAMPLING_DOMAIN_DISTANCE = 2.0f;
  static constexpr float SAMPLING_FIXED_RATE = 3.0f;
  static constexpr float SAMPLING_PARAMETRIC_ERROR = 5.0f;
  static constexpr float SAMPLING_PATH_LENGTH = 6.0f;
  static constexpr float SAMPLING_SURFACE_AREA = 7.0f;

  // Display modes.
  static constexpr float DISPLAY_FILL = 1.0f;
  static constexpr float DISPLAY_OUTLINE_TRIANGLES = 3.0f;
  static constexpr float DISPLAY_OUTLINE_QUADS = 4.0f;
  static constexpr float DISPLAY_PATCH_OUTLINE = 5.0f;
  static constexpr float DISPLAY_LOOP_OUTLINE = 6.0f;
  static constexpr float DISPLAY_SPAN_S_OUTLINE = 7.0f;
  static constexpr float DISPLAY_SPAN_ST_OUTLINE = 8.0f;
  static constexpr float DISPLAY_SUBPATCH_OUTLINE = 9.0f;
  static constexpr float DISPLAY_MONO_S_OUTLINE = 10.0f;
  static constexpr float DISPLAY_MONO_ST_OUTLINE = 11.0f;
  static constexpr float DISPLAY_ISOLINES = 12.0f;

  _SoNurbsTessellator(_SoNurbsBasicCurveEvaluator &c, _SoNurbsBasicSurfaceEvaluator &s);

  void pwlcurve(long count, const float *array, long byteStride, long type);
  void nurbscurve(long knotCount, const float *knots, long byteStride, const float *controlPoints, long order,
                  long type);
  void nurbssurface(long sKnotCount, const float *sKnots, long tKnotCount, const float *tKnots, long sByteStride,
                    long tByteStride, const float *controlPoints, long sOrder, long tOrder, long type);

  // Defines the colour, texture and vertex maps (N_C4D, N_C4DR, N_T2D,
  // N_T2DR, N_V3D, N_V3DR) after the trimming maps.
  void defineColourTextureVertexMaps();
  // Sets a matrix (row stride 4, column stride 1) of both vertex maps.
  void setVertexMatrix(long purpose, const float *matrix);
  // The total (model x viewing x projection) matrix as culling matrix and,
  // unless sampling at a fixed rate, as sampling matrix scaled to pixels.
  void loadMatrices(const SbMatrix &total, const SbVec2s &viewportPixels);
  void loadCullingMatrix(const SbMatrix &total);
  void loadSamplingMatrix(const SbMatrix &total, const SbVec2s &viewportPixels);
  // The sampling matrix: x and y of the total matrix scaled by half the
  // viewport width and height (pixels from the centre); z kept when keepZ,
  // else zeroed.
  static void samplingMatrix(const SbMatrix &total, int width, int height, bool keepZ, float out[4][4]);
  // Whether the N_V3D map samples at a fixed rate (no sampling matrix needed).
  bool fixedRateSampling();

 protected:
  int do_check_knots(krvnurbs::Knotvector &kv, const char *name) override;
};

#endif

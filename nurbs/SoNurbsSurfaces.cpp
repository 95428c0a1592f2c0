// The NURBS surface nodes. Object-space complexity draws through the
// toolkit's tessellator, other complexities through GLU (or as control
// points with the points draw style); picking and primitive generation use
// the toolkit's pick and primitive renderers. One description of the
// surface (net, texture map, trims) feeds the tessellator and GLU alike.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "SoComplexityElement.h"
#include "SoComplexityTypeElement.h"
#include "SoCoordinateElement.h"
#include "SoDrawStyleElement.h"
#include "SoGLRenderAction.h"
#include "SoGLTextureEnabledElement.h"
#include "SoIndexedNurbsSurface.h"
#include "SoMaterialBundle.h"
#include "SoNurbsSurface.h"
#include "SoPrimitiveVertex.h"
#include "SoProfile.h"
#include "SoProfileElement.h"
#include "SoRayPickAction.h"
#include "SoState.h"
#include "SoTextureCoordinateBindingElement.h"
#include "SoTextureCoordinateElement.h"
#include "_SoNurbsGLRender.h"
#include "_SoNurbsNodeSupport.h"
#include "_SoNurbsPickRender.h"
#include "_SoNurbsPrimRender.h"

namespace {

using T = _SoNurbsTessellator;

// The fields of either surface node.
struct SurfaceFields {
  // Counts are kept in 64 bits so that products of two of them do not overflow.
  int64_t numU, numV, numS, numT;
  // These refer to the node's own fields without copying them, so a SurfaceFields must not outlive
  // the node; it is built afresh for each call.
  const SoMFFloat &u, &v, &s, &t;
  const SoMFLong *coordIndex;         // null for the plain node
  const SoMFLong *textureCoordIndex;  // null for the plain node
  uint32_t nodeId;                    // the node's, which changes with its fields
};

// Where a surface description goes: the toolkit's tessellator or GLU.
struct SurfaceSink {
  // Calls arrive in a fixed order: begin, at most one texture, net, then any trimming loops, and
  // end. Strides are left to the implementations, since the two targets measure them in different
  // units.
  virtual ~SurfaceSink() = default;
  virtual void begin() = 0;
  virtual void texture(long sKnots, const float *s, long tKnots, const float *t, long sCount, const float *points,
                       long sOrder, long tOrder) = 0;
  virtual void net(long uKnots, const float *u, long vKnots, const float *v, long numU, bool rational,
                   const float *points, long uOrder, long vOrder) = 0;
  virtual void beginTrim() = 0;
  virtual void endTrim() = 0;
  // A numKnots of 0 marks a piecewise linear curve; otherwise the order is numKnots minus
  // numPoints.
  virtual void trim(long numPoints, const float *points, int floatsPerVec, long numKnots, const float *knots) = 0;
  virtual void end() = 0;
};

struct TessellatorSink : SurfaceSink {
  T *r;
  explicit TessellatorSink(T *r) : r(r) {}
  void begin() override { r->bgnsurface(0); }
  void texture(long sk, const float *s, long tk, const float *t, long sCount, const float *points, long so,
               long to) override {
    // Strides are in bytes here: a texture point is two floats, 8 bytes, and with sCount = 2 the
    // next row starts 16 bytes on.
    r->nurbssurface(sk, s, tk, t, 8, 8 * sCount, points, so, to, T::N_T2D);
  }
  void net(long uk, const float *u, long vk, const float *v, long numU, bool rational, const float *points, long uo,
           long vo) override {
    // Neighbours in u are one point apart, and neighbours in v a whole row of numU points apart.
    const long stride = rational ? 16 : 12;
    r->nurbssurface(uk, u, vk, v, stride, stride * numU, points, uo, vo, rational ? T::N_V3DR : T::N_V3D);
  }
  void beginTrim() override { r->bgntrim(); }
  void endTrim() override { r->endtrim(); }
  void trim(long n, const float *points, int fpv, long nk, const float *knots) override {
    // Two floats per point mean plain trim coordinates; any other size is handed on as rational.
    const long type = fpv == 2 ? T::N_TRIM2D : T::N_TRIM2DR;
    if (nk == 0) {
      r->pwlcurve(n, points, 4L * fpv, type);
    } else {
      r->nurbscurve(nk, knots, 4L * fpv, points, nk - n, type);
    }
  }
  void end() override { r->endsurface(); }
};

struct GluSink : SurfaceSink {
  GLUnurbsObj *r;
  explicit GluSink(GLUnurbsObj *r) : r(r) {}
  // GLU's prototypes take non-const pointers even for input arrays, hence the cast.
  static float *f(const float *p) { return const_cast<float *>(p); }
  void begin() override { gluBeginSurface(r); }
  void texture(long sk, const float *s, long tk, const float *t, long sCount, const float *points, long so,
               long to) override {
    // GLU counts strides in floats, not bytes, so the same texture net has strides 2 and 2 *
    // sCount.
    gluNurbsSurface(r, GLint(sk), f(s), GLint(tk), f(t), 2, GLint(2 * sCount), f(points), GLint(so), GLint(to),
                    GL_MAP2_TEXTURE_COORD_2);
  }
  void net(long uk, const float *u, long vk, const float *v, long numU, bool rational, const float *points, long uo,
           long vo) override {
    const GLint stride = rational ? 4 : 3;
    gluNurbsSurface(r, GLint(uk), f(u), GLint(vk), f(v), stride, GLint(stride * numU), f(points), GLint(uo), GLint(vo),
                    rational ? GL_MAP2_VERTEX_4 : GL_MAP2_VERTEX_3);
  }
  void beginTrim() override { gluBeginTrim(r); }
  void endTrim() override { gluEndTrim(r); }
  void trim(long n, const float *points, int fpv, long nk, const float *knots) override {
    // The choice must agree with the fpv passed on as stride: pairs for TRIM_2, homogeneous
    // triples for TRIM_3.
    const GLenum type = fpv == 2 ? GLU_MAP1_TRIM_2 : GLU_MAP1_TRIM_3;
    if (nk == 0) {
      gluPwlCurve(r, GLint(n), f(points), fpv, type);
    } else {
      gluNurbsCurve(r, GLint(nk), f(knots), fpv, f(points), GLint(nk - n), type);
    }
  }
  void end() override { gluEndSurface(r); }
};

// The number of control points of a net, formed in 64 bits; 0 when a count
// is not positive.
int64_t netSize(int64_t a, int64_t b) { return a > 0 && b > 0 ? a * b : 0; }

// Parameter range of a knot vector for a count of control points: from
// the knot before the first span to the one after the last, else [0, 1].
void domainOf(const SoMFFloat &knots, int64_t count, float &lo, float &hi) {
  const int64_t k = knots.getNum();
  const int64_t order = k - count;
  if (order > 0 && order < k) {
    // The knots 0,0,0,0,1,2,2,2,2 with 5 control points have order 4, so the range runs from
    // knots[3] = 0 to knots[5] = 2. The enclosing test keeps both subscripts inside the vector.
    lo = knots[static_cast<int>(order - 1)];
    hi = knots[static_cast<int>(k - order)];
  } else {
    lo = 0;
    hi = 1;
  }
}

// The texture map of the surface, or none; false when the texture map asked
// for cannot be built (the surface is then not drawn).
struct TextureNet {
  // Stays false when no map is needed, which is a success and differs from buildTexture returning
  // false.
  bool present = false;
  std::vector<float> s, t, points;
  long sCount = 0, tCount = 0;
};

bool buildTexture(SoState *state, const SurfaceFields &f, const _SoNurbsControlPoints &net, TextureNet &tex) {
  switch (SoTextureCoordinateElement::getType(state)) {
    case SoTextureCoordinateElement::COORDS_TEXGEN:
      // Generated coordinates need no map, so the surface is still drawn, with present left false.
      return true;
    case SoTextureCoordinateElement::COORDS_DEFAULT: {
      float u0, u1, v0, v1;
      domainOf(f.u, f.numU, u0, u1);
      domainOf(f.v, f.numV, v0, v1);
      // Doubled end knots with two points each way give order 4 - 2 = 2, a bilinear map. The
      // points list s fastest, so the texture covers the parameter range exactly once, from (0,0)
      // to (1,1).
      tex.s = {u0, u0, u1, u1};
      tex.t = {v0, v0, v1, v1};
      tex.points = {0, 0, 1, 0, 0, 1, 1, 1};
      tex.sCount = tex.tCount = 2;
      tex.present = true;
      return true;
    }
    case SoTextureCoordinateElement::COORDS_FUNCTION: {
      const SoTextureCoordinateElement *te = SoTextureCoordinateElement::getInstance(state);
      const int fpp = net.floatsPerPoint();
      const size_t n = net.values.size() / static_cast<size_t>(fpp);
      for (size_t k = 0; k < n; k++) {
        const float *p = &net.values[k * static_cast<size_t>(fpp)];
        // The function expects a position in space, so a rational point is divided by its weight:
        // (2,4,6,2) becomes (1,2,3). A zero weight is replaced by 1 to avoid the division by zero.
        const float w = net.rational && p[3] != 0.0f ? p[3] : 1.0f;
        const SbVec4f &c = te->get(SbVec3f(p[0] / w, p[1] / w, p[2] / w), SbVec3f(0, 1, 0));
        tex.points.push_back(c[0]);
        tex.points.push_back(c[1]);
      }
      // There is one texture point per control point, so the map takes over the surface's knots
      // and counts and follows the same parametrization.
      tex.s.assign(f.u.getValues(0), f.u.getValues(0) + f.u.getNum());
      tex.t.assign(f.v.getValues(0), f.v.getValues(0) + f.v.getNum());
      tex.sCount = static_cast<long>(f.numU);
      tex.tCount = static_cast<long>(f.numV);
      tex.present = true;
      return true;
    }
    case SoTextureCoordinateElement::COORDS_EXPLICIT:
    default: {
      const SoTextureCoordinateElement *te = SoTextureCoordinateElement::getInstance(state);
      const int64_t count = netSize(f.numS, f.numT);
      const int64_t available = te ? te->getNum() : 0;
      // An empty net or one asking for more points than there are coordinates is refused before
      // anything is read.
      if (count == 0 || count > available) {
        return false;
      }
      const int32_t *index = nullptr;
      int64_t numIndex = 0;
      // Only the indexed node has index lists, and a PER_VERTEX binding bypasses them; in both
      // remaining cases index stays null and coordinates are taken in order.
      if (f.coordIndex &&
          SoTextureCoordinateBindingElement::get(state) != SoTextureCoordinateBindingElement::PER_VERTEX) {
        // A single entry, such as the default -1, means no texture indices were given, and the
        // indices of the control points are used in their place.
        const SoMFLong &list = f.textureCoordIndex->getNum() == 1 ? *f.coordIndex : *f.textureCoordIndex;
        index = list.getValues(0);
        numIndex = list.getNum();
        if (numIndex < count) {
          return false;
        }
      }
      for (int64_t k = 0; k < count; k++) {
        const int64_t i = index ? index[k] : k;
        // Every index is checked before use, so one negative or too large entry rejects the whole
        // map.
        if (i < 0 || i >= available) {
          return false;
        }
        const SbVec2f &c = te->get2(static_cast<int>(i));
        tex.points.push_back(c[0]);
        tex.points.push_back(c[1]);
      }
      tex.s.assign(f.s.getValues(0), f.s.getValues(0) + f.s.getNum());
      tex.t.assign(f.t.getValues(0), f.t.getValues(0) + f.t.getNum());
      tex.sCount = static_cast<long>(f.numS);
      tex.tCount = static_cast<long>(f.numT);
      tex.present = true;
      return true;
    }
  }
}

// Hands the trimming loops of the current profiles to the sink.
void describeTrims(SoState *state, SurfaceSink &sink) {
  // Linkages of start, add, start give begin, trim, trim, end, begin, trim, end: an added profile
  // continues the loop already open, any other closes it and begins a new one.
  const SoNodeList &profiles = SoProfileElement::get(state);
  bool open = false;
  for (int i = 0; i < profiles.getLength(); i++) {
    SoProfile *profile = static_cast<SoProfile *>(profiles[i]);
    int32_t numPoints = 0, numKnots = 0;
    float *points = nullptr, *knots = nullptr;
    int floatsPerVec = 2;
    profile->getTrimCurve(state, numPoints, points, floatsPerVec, numKnots, knots);
    // A profile without points is passed over and neither opens nor closes a loop.
    if (numPoints > 0) {
      if (profile->linkage.getValue() != SoProfileElement::ADD_TO_CURRENT) {
        if (open) sink.endTrim();
        sink.beginTrim();
        open = true;
      }
      sink.trim(numPoints, points, floatsPerVec, numKnots, knots);
    }
    // getTrimCurve hands over arrays that belong to this loop, so they are freed on every pass,
    // also for a profile that gave no points. Deleting null does nothing.
    delete[] points;
    delete[] knots;
  }
  if (open) sink.endTrim();
}

// The whole surface: false when it cannot be described without reading
// past its arrays.
bool describeSurface(SoState *state, const SurfaceFields &f, bool doTextures, SurfaceSink &sink) {
  const int64_t count = netSize(f.numU, f.numV);
  _SoNurbsControlPoints net;
  const int32_t *indices = f.coordIndex ? f.coordIndex->getValues(0) : nullptr;
  if (!_SoNurbsGatherPoints(state, indices, f.coordIndex ? f.coordIndex->getNum() : 0, count, net)) {
    return false;
  }
  TextureNet tex;
  if (doTextures && !buildTexture(state, f, net, tex)) {
    return false;
  }
  sink.begin();
  if (tex.present) {
    const long sk = static_cast<long>(tex.s.size()), tk = static_cast<long>(tex.t.size());
    // The orders come from the sizes of the built vectors; the default map, for example, has 4
    // knots and 2 points, hence order 2 in both directions.
    sink.texture(sk, tex.s.data(), tk, tex.t.data(), tex.sCount, tex.points.data(), sk - tex.sCount, tk - tex.tCount);
  }
  const long uk = f.u.getNum(), vk = f.v.getNum();
  // The net is stored with u fastest, so numU is also the row length the sink needs for its v
  // stride.
  sink.net(uk, f.u.getValues(0), vk, f.v.getValues(0), static_cast<long>(f.numU), net.rational, net.values.data(),
           uk - static_cast<long>(f.numU), vk - static_cast<long>(f.numV));
  // Trims belong to the surface being described, so they have to come before end.
  describeTrims(state, sink);
  sink.end();
  return true;
}

// Bounds on the tessellation of one surface, however many control points
// it has and however close it comes. A surface of more Bezier patches
// than maxSurfacePatches is not tessellated at all; below that the
// fixed-rate steps shrink, and the pixel tolerances grow, until its
// patches together take about maxSurfaceSteps steps (each a quad) at most.
constexpr int64_t maxSurfacePatches = 16384;
// This is 131072, which leaves 8 quads for each patch when a surface has the full 16384 patches.
constexpr int64_t maxSurfaceSteps = int64_t(1) << 17;
// Steps along one span that any surface may take: past this many in all
// its patches, the tolerance is raised.
constexpr int64_t maxToleranceSteps = 100;

// The spans of a knot vector for count control points: the knot intervals
// of non-zero length in its valid range (0 when there is none).
int64_t spansOf(const SoMFFloat &knots, int64_t count) {
  const int64_t k = knots.getNum(), order = k - count;
  // With fewer control points than the order there is no complete span. The test also keeps
  // knots[i + 1] within the vector, because i + 1 is at most count, which is less than k.
  if (order < 1 || count < order) return 0;
  int64_t n = 0;
  for (int64_t i = order - 1; i < count; i++) {
    // Repeated knots add no span: 0,0,0,0,1,1,2,2,2,2 with 6 control points is looked at from
    // knots[3] to knots[6] and gives 2.
    if (knots[static_cast<int>(i)] < knots[static_cast<int>(i + 1)]) n++;
  }
  return n;
}

// Each pair of a u span and a v span makes one patch, so the result is 0 as soon as either
// direction has no span.
int64_t patchesOf(const SurfaceFields &f) { return spansOf(f.u, f.numU) * spansOf(f.v, f.numV); }

// A surface without any valid span has 0 patches and therefore passes.
bool withinPatchBudget(const SurfaceFields &f) { return patchesOf(f) <= maxSurfacePatches; }

// Fixed-rate steps per span, fewer when the patches would take more than
// maxSurfaceSteps together.
float boundedSteps(float steps, const SurfaceFields &f) {
  // A patch sampled at n steps takes up to (n + 2)^2 quads (its edges are
  // sampled apart).
  const int64_t patches = patchesOf(f);
  // Compares the worst case with the budget. For 30 steps and 1000 patches, 32 * 32 * 1000 =
  // 1024000 exceeds 131072, so the steps drop to floor(sqrt(131.07)) - 2 = 9, and 11 * 11 * 1000 =
  // 121000 fits.
  const int64_t n = int64_t(steps) + 2;
  if (patches <= 0 || n * n * patches <= maxSurfaceSteps) return steps;
  const float most = static_cast<float>(std::floor(std::sqrt(double(maxSurfaceSteps) / double(patches)))) - 2.0f;
  // With very many patches the formula reaches 0 or less, and one step is the least that still
  // samples a span.
  return most < 1.0f ? 1.0f : most;
}

// The pixel tolerance at which the patches, by the projected extents of
// their control points, take maxSurfaceSteps steps together.
float projectedFloor(SoState *state, const SurfaceFields &f, const SbMatrix &total, const SbVec2s &vp) {
  const int64_t count = netSize(f.numU, f.numV);
  _SoNurbsControlPoints net;
  const int32_t *indices = f.coordIndex ? f.coordIndex->getValues(0) : nullptr;
  // Without control points there is nothing to measure, and 0 places no lower limit on the
  // tolerance.
  if (!_SoNurbsGatherPoints(state, indices, f.coordIndex ? f.coordIndex->getNum() : 0, count, net)) return 0.0f;
  // Each control point in pixels (a point behind the eye counts as far
  // off, so that its patches count as large).
  const int fpp = net.floatsPerPoint();
  std::vector<float> px(static_cast<size_t>(count) * 2);
  for (int64_t k = 0; k < count; k++) {
    const float *p = &net.values[static_cast<size_t>(k) * static_cast<size_t>(fpp)];
    const float in[4] = {p[0], p[1], p[2], fpp == 4 ? p[3] : 1.0f};
    float clip[4];
    for (int a = 0; a < 4; a++) {
      // Points are row vectors multiplied from the left, so the translation sits in row 3 of the
      // matrix.
      clip[a] = in[0] * total[0][a] + in[1] * total[1][a] + in[2] * total[2][a] + in[3] * total[3][a];
    }
    // Only a positive w lies in front of the eye; dividing by any other would mirror the point or
    // blow up.
    const bool seen = clip[3] > 0.0f;
    for (int a = 0; a < 2; a++) {
      // Clip coordinates run from -1 to 1 over the viewport, so half its size converts to pixels:
      // 0.5 in a width of 800 gives 200. The origin is the viewport's middle, which is fine
      // because only differences are used.
      const float v = seen ? clip[a] / clip[3] * vp[a] * 0.5f : 0.0f;
      // The replacement also catches projected values of 32767 or more and NaN, since the
      // comparison is false for them, and so bounds the extents summed below.
      px[static_cast<size_t>(k) * 2 + static_cast<size_t>(a)] =
          seen && std::fabs(v) < 32767.0f ? v : (a == 0 ? 32767.0f : -32767.0f);
    }
  }
  const int64_t uOrder = f.u.getNum() - f.numU, vOrder = f.v.getNum() - f.numV;
  double sum = 0.0;
  // Visits the same knot intervals as spansOf, and skips those of zero length, so the sum runs
  // over exactly the patches that were counted.
  for (int64_t j = vOrder - 1; j < f.numV; j++) {
    if (!(f.v[static_cast<int>(j)] < f.v[static_cast<int>(j + 1)])) continue;
    for (int64_t i = uOrder - 1; i < f.numU; i++) {
      if (!(f.u[static_cast<int>(i)] < f.u[static_cast<int>(i + 1)])) continue;
      // The control points of this patch: rows j - vOrder + 1 .. j,
      // columns i - uOrder + 1 .. i.
      float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
      for (int64_t r = j - vOrder + 1; r <= j; r++) {
        for (int64_t c = i - uOrder + 1; c <= i; c++) {
          // Row r of the net starts at r * numU, and each point has two entries in px.
          const float *q = &px[static_cast<size_t>(r * f.numU + c) * 2];
          for (int a = 0; a < 2; a++) {
            lo[a] = std::min(lo[a], q[a]);
            hi[a] = std::max(hi[a], q[a]);
          }
        }
      }
      // The longer side of the patch's pixel box stands for its size in both directions, so e * e
      // is proportional to the steps it takes.
      const double e = std::max(hi[0] - lo[0], hi[1] - lo[1]);
      sum += e * e;
    }
  }
  // At tolerance t a patch of extent e takes about (e / t) squared steps; setting the total to the
  // budget and solving for t gives this root. With 2000 patches of 100 pixels, sum is 2e7 and the
  // tolerance about 12.4.
  return static_cast<float>(std::sqrt(sum / double(maxSurfaceSteps)));
}

// The floors last found, with all they depend on: a surface drawn or
// picked again in the same view does not project its net again.
struct FloorMemo {
  // Both ids start at 0, and toleranceFloor does not search the table with a 0 id, so an unused
  // entry can never match.
  uint32_t surface = 0, coordinates = 0;
  SbMatrix total;
  SbVec2s viewport;
  float floor = 0.0f;
};
// All surfaces share these eight entries, which are replaced in turn, the oldest first.
FloorMemo floorMemos[8];
int nextFloorMemo = 0;

// A pixel tolerance at least as large as the one at which the patches, by
// the projected extents of their control points, take maxSurfaceSteps
// steps together (0 when even maxToleranceSteps per span stays within).
float toleranceFloor(SoState *state, const SurfaceFields &f) {
  const int64_t patches = patchesOf(f);
  // With 100 steps each way a patch takes 10000, so up to 13 patches fit into 131072 and return
  // here without projecting anything.
  if (patches <= 0 || patches * maxToleranceSteps * maxToleranceSteps <= maxSurfaceSteps) return 0.0f;
  const SbMatrix total = _SoNurbsTotalMatrix(state);
  const SbVec2s vp = _SoNurbsViewportPixels(state);
  const SoCoordinateElement *ce = SoCoordinateElement::getInstance(state);
  const uint32_t coordinates = ce != nullptr ? ce->getNodeId() : 0;
  // Points no node holds have no id to tell them apart.
  if (f.nodeId == 0 || coordinates == 0) return projectedFloor(state, f, total, vp);
  for (const FloorMemo &m : floorMemos) {
    // A match needs equal ids, viewport and total matrix, so any change of the view or of the
    // fields leads to a new projection.
    if (m.surface == f.nodeId && m.coordinates == coordinates && m.viewport == vp && m.total == total) {
      return m.floor;
    }
  }
  // The entry is written only after a failed search, and the index wraps from 7 back to 0.
  FloorMemo &m = floorMemos[nextFloorMemo];
  nextFloorMemo = (nextFloorMemo + 1) % 8;
  m = FloorMemo{f.nodeId, coordinates, total, vp, projectedFloor(state, f, total, vp)};
  return m.floor;
}

}  // namespace

// Gives callers an upper estimate of the quads for a surface without tessellating it. The result
// is 0 when the surface has no patches and also when it has too many to be tessellated.
int64_t _SoNurbsSurfaceStepBound(const SoMFFloat &u, int64_t numU, const SoMFFloat &v, int64_t numV, double c,
                                 bool fixedRate) {
  const int64_t patches = spansOf(u, numU) * spansOf(v, numV);
  if (patches > maxSurfacePatches) return 0;
  // The fixed rate uses the same steps + 2 as boundedSteps; by tolerance, a span is counted at
  // maxToleranceSteps. Ten patches then give 100000, while twenty would give 200000 and are cut to
  // 131072.
  const int64_t n = fixedRate ? int64_t(_SoNurbsSurfaceSteps(c)) + 2 : maxToleranceSteps;
  return std::min(patches * n * n, std::max(maxSurfaceSteps, patches));
}

namespace {

double clampedComplexity(SoState *state) {
  const double c = SoComplexityElement::get(state);
  return !(c > 0.0) ? 0.0 : (c > 1.0 ? 1.0 : c);  // NaN as 0
}

// Used where no GL texture state is consulted, for picking and primitives: texture points are
// wanted unless the coordinates are generated.
bool texturesWanted(SoState *state) {
  return SoTextureCoordinateElement::getType(state) != SoTextureCoordinateElement::COORDS_TEXGEN;
}

// Tries the cases in order: object space first, where the points draw style has no effect, then
// bare points, then GLU.
void renderSurface(SoGLRenderAction *action, const SurfaceFields &f) {
  SoState *state = action->getState();
  const SoCoordinateElement *ce = SoCoordinateElement::getInstance(state);
  // Leaves before the material is sent, so a surface without coordinates touches no GL state here.
  if (!ce || ce->getNum() == 0) return;
  SoMaterialBundle bundle(action);
  bundle.send(0, FALSE);
  const double c = clampedComplexity(state);
  const bool textures = SoGLTextureEnabledElement::get(state);
  const bool drawPoints = SoDrawStyleElement::get(state) == SoDrawStyleElement::POINTS;
  if (SoComplexityTypeElement::get(state) == SoComplexityTypeElement::OBJECT_SPACE) {
    if (!withinPatchBudget(f)) return;
    _SoNurbsGLRender render;
    // A fixed rate does not depend on the projection, so this renderer is given no matrices.
    _SoNurbsSetSampling(render, {T::N_T2D, T::N_V3D, T::N_V3DR}, true, boundedSteps(_SoNurbsSurfaceSteps(c), f), 0);
    TessellatorSink sink(&render);
    describeSurface(state, f, textures, sink);
    return;
  }
  if (drawPoints) {
    const int32_t *idx = f.coordIndex ? f.coordIndex->getValues(0) : nullptr;
    // Goes through the whole index list, or all current coordinates for the plain node, and not
    // just numU * numV of them.
    const int64_t n = f.coordIndex ? f.coordIndex->getNum() : ce->getNum();
    glBegin(GL_POINTS);
    for (int64_t k = 0; k < n; k++) {
      const int64_t i = idx ? idx[k] : k;
      // Indices outside the coordinates are skipped one by one, and the remaining points are still
      // drawn.
      if (i < 0 || i >= ce->getNum()) continue;
      if (ce->is3D()) {
        glVertex3fv(ce->get3(static_cast<int>(i)).getValue());
      } else {
        glVertex4fv(ce->get4(static_cast<int>(i)).getValue());
      }
    }
    glEnd();
    return;
  }
  // Checked after the points branch, because drawing bare points involves no tessellation.
  if (!withinPatchBudget(f)) return;
  GLUnurbsObj *r = gluNewNurbsRenderer();
  if (!r) return;
  gluNurbsProperty(
      r, GLU_DISPLAY_MODE,
      SoDrawStyleElement::get(state) == SoDrawStyleElement::LINES ? float(GLU_OUTLINE_POLYGON) : float(GLU_FILL));
  // The tolerance from the complexity applies unless the step budget demands a coarser one; the
  // larger value wins.
  gluNurbsProperty(r, GLU_SAMPLING_TOLERANCE, std::max(_SoNurbsSurfaceTolerance(c), toleranceFloor(state, f)));
  // No normals are supplied with the net, so GL is told to derive them from the evaluated surface.
  // It is turned off again below, whether or not the surface could be described.
  glEnable(GL_AUTO_NORMAL);
  GluSink sink(r);
  describeSurface(state, f, textures, sink);
  gluDeleteNurbsRenderer(r);
  glDisable(GL_AUTO_NORMAL);
}

void pickSurface(SoRayPickAction *action, const SurfaceFields &f) {
  SoState *state = action->getState();
  if (!withinPatchBudget(f)) return;
  _SoNurbsPickRender render(action);
  render.setnurbsproperty(T::PROP_DISPLAY_MODE, T::DISPLAY_FILL);
  const auto types = {T::N_T2D, T::N_V3D, T::N_V3DR};
  // Picking uses 2 pixels whatever the complexity, or more when the step budget requires it.
  _SoNurbsSetProperty(render, types, T::PROP_PIXEL_TOLERANCE, std::max(2.0f, toleranceFloor(state, f)));
  _SoNurbsSetProperty(render, types, T::PROP_SAMPLING_METHOD, T::SAMPLING_PARAMETRIC_ERROR);
  _SoNurbsSetProperty(render, types, T::PROP_CULLING, 1.0f);
  // The pixel tolerance is measured with these, so they must be loaded before the surface is
  // described.
  render.loadMatrices(_SoNurbsTotalMatrix(state), _SoNurbsViewportPixels(state));
  TessellatorSink sink(&render);
  describeSurface(state, f, texturesWanted(state), sink);
}

// Turns the surface into triangles for cb, with the shape as its user data; nothing is generated
// beyond the patch limit.
void generateSurface(SoShape *shape, SoAction *action, _SoNurbsPrimRender::PrimitiveCB *cb, const SurfaceFields &f) {
  SoState *state = action->getState();
  if (!withinPatchBudget(f)) return;
  _SoNurbsPrimRender render(action, cb, shape);
  const double c = clampedComplexity(state);
  const bool fixed = SoComplexityTypeElement::get(state) == SoComplexityTypeElement::OBJECT_SPACE;
  _SoNurbsSetSampling(render, {T::N_T2D, T::N_V3D, T::N_V3DR}, fixed, boundedSteps(_SoNurbsSurfaceSteps(c), f),
                      fixed ? 0.0f : std::max(_SoNurbsSurfaceTolerance(c), toleranceFloor(state, f)));
  render.loadMatrices(_SoNurbsTotalMatrix(state), _SoNurbsViewportPixels(state));
  TessellatorSink sink(&render);
  describeSurface(state, f, texturesWanted(state), sink);
}

}  // namespace

// ---------------------------------------------------------------------------

SO_NODE_SOURCE(SoNurbsSurface);

void SoNurbsSurface::initClass() { SO_NODE_INIT_CLASS(SoNurbsSurface, SoShape, "NurbsSurface"); }

SoNurbsSurface::SoNurbsSurface() {
  SO_NODE_CONSTRUCTOR(SoNurbsSurface);
  SO_NODE_ADD_FIELD(numUControlPoints, (0));
  SO_NODE_ADD_FIELD(numVControlPoints, (0));
  SO_NODE_ADD_FIELD(numSControlPoints, (0));
  SO_NODE_ADD_FIELD(numTControlPoints, (0));
  SO_NODE_ADD_FIELD(uKnotVector, (0.0f));
  SO_NODE_ADD_FIELD(vKnotVector, (0.0f));
  SO_NODE_ADD_FIELD(sKnotVector, (0.0f));
  SO_NODE_ADD_FIELD(tKnotVector, (0.0f));
  isBuiltIn = TRUE;
}

SoNurbsSurface::~SoNurbsSurface() {}

namespace {
// The null index pointers are what marks the plain node: control points and texture points are
// then read in order.
SurfaceFields fieldsOf(SoNurbsSurface *n) {
  return SurfaceFields{n->numUControlPoints.getValue(),
                       n->numVControlPoints.getValue(),
                       n->numSControlPoints.getValue(),
                       n->numTControlPoints.getValue(),
                       n->uKnotVector,
                       n->vKnotVector,
                       n->sKnotVector,
                       n->tKnotVector,
                       nullptr,
                       nullptr,
                       n->getNodeId()};
}
// Both index lists are given together, which buildTexture relies on when it tests only coordIndex
// before using textureCoordIndex.
SurfaceFields fieldsOf(SoIndexedNurbsSurface *n) {
  return SurfaceFields{n->numUControlPoints.getValue(),
                       n->numVControlPoints.getValue(),
                       n->numSControlPoints.getValue(),
                       n->numTControlPoints.getValue(),
                       n->uKnotVector,
                       n->vKnotVector,
                       n->sKnotVector,
                       n->tKnotVector,
                       &n->coordIndex,
                       &n->textureCoordIndex,
                       n->getNodeId()};
}
}  // namespace

// Sets no sampling properties, loads no matrices and applies no patch limit; those are up to the
// caller that owns the renderer.
void SoNurbsSurface::drawNURBS(_SoNurbsTessellator *render, SoState *state, SbBool doTextures) {
  TessellatorSink sink(render);
  describeSurface(state, fieldsOf(this), doTextures, sink);
}

void SoNurbsSurface::GLRender(SoGLRenderAction *action) {
  if (shouldGLRender(action)) renderSurface(action, fieldsOf(this));
}

void SoNurbsSurface::rayPick(SoRayPickAction *action) {
  if (shouldRayPick(action)) pickSurface(action, fieldsOf(this));
}

void SoNurbsSurface::generatePrimitives(SoAction *action) { generateSurface(this, action, primCB, fieldsOf(this)); }

// Receives one triangle as three consecutive vertices. The node pointer was stored as a SoShape,
// so it passes through that type on its way back.
void SoNurbsSurface::primCB(SoAction *action, SoPrimitiveVertex *v, void *node) {
  static_cast<SoNurbsSurface *>(static_cast<SoShape *>(node))->invokeTriangleCallbacks(action, &v[0], &v[1], &v[2]);
}

void SoNurbsSurface::computeBBox(SoAction *action, SbBox3f &box, SbVec3f &center) {
  // netSize turns non-positive counts into 0, so two negative counts cannot multiply into a
  // positive number of points.
  _SoNurbsControlBBox(action->getState(), nullptr, netSize(numUControlPoints.getValue(), numVControlPoints.getValue()),
                      box, center);
}

// ---------------------------------------------------------------------------

SO_NODE_SOURCE(SoIndexedNurbsSurface);

void SoIndexedNurbsSurface::initClass() { SO_NODE_INIT_CLASS(SoIndexedNurbsSurface, SoShape, "IndexedNurbsSurface"); }

SoIndexedNurbsSurface::SoIndexedNurbsSurface() {
  SO_NODE_CONSTRUCTOR(SoIndexedNurbsSurface);
  SO_NODE_ADD_FIELD(numUControlPoints, (0));
  SO_NODE_ADD_FIELD(numVControlPoints, (0));
  SO_NODE_ADD_FIELD(numSControlPoints, (0));
  SO_NODE_ADD_FIELD(numTControlPoints, (0));
  SO_NODE_ADD_FIELD(coordIndex, (0));
  SO_NODE_ADD_FIELD(uKnotVector, (0.0f));
  SO_NODE_ADD_FIELD(vKnotVector, (0.0f));
  SO_NODE_ADD_FIELD(sKnotVector, (0.0f));
  SO_NODE_ADD_FIELD(tKnotVector, (0.0f));
  // One entry of -1 stands for no texture indices; buildTexture recognizes it by the list's length
  // of 1, not by the value.
  SO_NODE_ADD_FIELD(textureCoordIndex, (-1));
  isBuiltIn = TRUE;
}

SoIndexedNurbsSurface::~SoIndexedNurbsSurface() {}

void SoIndexedNurbsSurface::drawNURBS(_SoNurbsTessellator *render, SoState *state, SbBool doTextures) {
  TessellatorSink sink(render);
  describeSurface(state, fieldsOf(this), doTextures, sink);
}

void SoIndexedNurbsSurface::GLRender(SoGLRenderAction *action) {
  if (shouldGLRender(action)) renderSurface(action, fieldsOf(this));
}

void SoIndexedNurbsSurface::rayPick(SoRayPickAction *action) {
  if (shouldRayPick(action)) pickSurface(action, fieldsOf(this));
}

void SoIndexedNurbsSurface::generatePrimitives(SoAction *action) {
  generateSurface(this, action, primCB, fieldsOf(this));
}

void SoIndexedNurbsSurface::primCB(SoAction *action, SoPrimitiveVertex *v, void *node) {
  static_cast<SoIndexedNurbsSurface *>(static_cast<SoShape *>(node))
      ->invokeTriangleCallbacks(action, &v[0], &v[1], &v[2]);
}

void SoIndexedNurbsSurface::computeBBox(SoAction *action, SbBox3f &box, SbVec3f &center) {
  // The box covers every entry of coordIndex, independent of numUControlPoints and
  // numVControlPoints.
  _SoNurbsControlBBox(action->getState(), coordIndex.getValues(0), coordIndex.getNum(), box, center);
}

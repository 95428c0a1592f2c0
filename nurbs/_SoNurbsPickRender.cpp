/*
 * Tests tessellated curve segments and surface triangles against the ray of a pick action and
 * records a picked point for each accepted hit. The constructor switches the action to object
 * space, finds where the ray crosses the near plane and registers the maps. loadMatrices then uses
 * that point to build a culling matrix which keeps only geometry around the ray. The texture maps
 * write coordinates into shared storage (strip or texCoord), which the vertex maps read when they
 * form a primitive.
 */
#include "_SoNurbsPickRender.h"

#include "SbViewVolume.h"
#include "SoPickedPoint.h"
#include "SoRayPickAction.h"

namespace {

// Segments of a curve tested against the ray.
class PickCurveMap : public _SoNurbsSegmentCurveMap {
 public:
  PickCurveMap(bool rational, const float *texCoord, SoRayPickAction *action)
      : _SoNurbsSegmentCurveMap(rational, texCoord), action(action) {}

 protected:
  void segment(const SbVec3f &p0, const SbVec3f &p1, const SbVec4f &t0, const SbVec4f &t1) override {
    SbVec3f hit;
    if (!action->intersect(p0, p1, hit)) {
      return;
    }
    // A null result means the action did not take this hit, so there is no point to fill in.
    SoPickedPoint *pp = action->addIntersection(hit);
    if (!pp) {
      return;
    }
    // A curve has no surface normal, so the hit gets one pointing back along the ray.
    SbVec3f normal = -action->getLine().getDirection();
    normal.normalize();
    pp->setObjectNormal(normal);
    pp->setMaterialIndex(0);
    const float length = (p1 - p0).length();
    // Fraction of the way from p0 to p1, used to blend the texture coordinates; a segment of zero
    // length takes those of p0.
    const float x = length > 0.0f ? (hit - p0).length() / length : 0.0f;
    pp->setObjectTextureCoords(SbVec4f((1 - x) * t0[0] + x * t1[0], (1 - x) * t0[1] + x * t1[1], 0, 1));
  }

 private:
  SoRayPickAction *action;
};

// Triangles of a surface tested against the ray.
class PickSurfaceMap : public _SoNurbsTriangleSurfaceMap {
 public:
  PickSurfaceMap(bool rational, _SoNurbsStripState &strip, SoRayPickAction *action)
      : _SoNurbsTriangleSurfaceMap(rational, strip), action(action) {}

 protected:
  void objectTriangle(const SbVec3f point[3], const SbVec3f normal[3], const SbVec4f tex[3]) override {
    SbVec3f hit, bary;
    SbBool front;
    if (!action->intersect(point[0], point[1], point[2], hit, bary, front)) {
      return;
    }
    SoPickedPoint *pp = action->addIntersection(hit);
    if (!pp) {
      return;
    }
    // The barycentric weights blend the corner normals; the blend is generally shorter than unit
    // length, hence the normalize.
    SbVec3f n = normal[0] * bary[0] + normal[1] * bary[1] + normal[2] * bary[2];
    n.normalize();
    pp->setObjectNormal(n);
    pp->setMaterialIndex(0);
    pp->setObjectTextureCoords(SbVec4f(tex[0][0] * bary[0] + tex[1][0] * bary[1] + tex[2][0] * bary[2],
                                       tex[0][1] * bary[0] + tex[1][1] * bary[1] + tex[2][1] * bary[2], 0, 1));
  }

 private:
  SoRayPickAction *action;
};

}  // namespace

// The evaluators handed to the base are members constructed after it, so the base constructor must
// not call into them.
_SoNurbsPickRender::_SoNurbsPickRender(SoRayPickAction *action)
    : _SoNurbsTessellator(curveEvaluator, surfaceEvaluator),
      surfaceEvaluator(_SoNurbsSurfaceEvaluator::invalidMarker(), false),
      curveEvaluator(false) {
  // Has to come before getLine, so that the ray is in the same space as the control points.
  action->setObjectSpace();
  const SbLine &line = action->getLine();
  const SbViewVolume &vv = action->getViewVolume();
  float t = vv.getNearDist();
  if (vv.getProjectionType() == SbViewVolume::PERSPECTIVE) {
    const float d = line.getDirection().dot(vv.getProjectionDirection());
    // The near distance is measured along the projection direction, so a slanted ray travels
    // further: near 1 and a cosine of 0.5 give t = 2.
    t = d != 0.0f ? vv.getNearDist() / d : 0.0f;
  }
  nearPoint = line.getPosition() + line.getDirection() * t;

  redefineMaps();
  defineMap(N_V3D, 0, 3);
  defineMap(N_V3DR, 1, 4);
  defineMap(N_T2D, 0, 2);
  defineMap(N_T2DR, 1, 3);
  surfaceEvaluator.addMap(new PickSurfaceMap(false, strip, action));
  surfaceEvaluator.addMap(new PickSurfaceMap(true, strip, action));
  surfaceEvaluator.addMap(new _SoNurbsTexture2SurfaceMap(strip));
  curveEvaluator.addMap(new PickCurveMap(false, texCoord, action));
  curveEvaluator.addMap(new PickCurveMap(true, texCoord, action));
  curveEvaluator.addMap(new _SoNurbsTexCoordCurveMap(texCoord));
}

_SoNurbsPickRender::~_SoNurbsPickRender() = default;

void _SoNurbsPickRender::loadMatrices(const SbMatrix &total, const SbVec2s &viewportPixels) {
  // The sampling matrix is skipped for fixed-rate sampling, so the sampling method must be set
  // before this call.
  if (!fixedRateSampling()) {
    loadSamplingMatrix(total, viewportPixels);
  }
  loadCullingMatrix(total, viewportPixels);
}

void _SoNurbsPickRender::loadCullingMatrix(const SbMatrix &total, const SbVec2s &viewportPixels) {
  // The window scales normalised device coordinates around the ray so
  // that windowPixels of the viewport span [-1, 1]; a piece the ray meets
  // always contains the ray's point and is never culled.
  const float ex = viewportPixels[0] > windowPixels ? float(viewportPixels[0]) / windowPixels : 1.0f;
  const float ey = viewportPixels[1] > windowPixels ? float(viewportPixels[1]) / windowPixels : 1.0f;
  SbVec3f p;
  total.multVecMatrix(nearPoint, p);
  SbMatrix w;
  w.makeIdentity();
  w[0][0] = ex;
  w[1][1] = ey;
  // The offset sits in the w row, so after the perspective divide x becomes (x - p[0]) * ex. With
  // p[0] = 0.5 and ex = 100, x = 0.51 lands on the window edge at 1, which is 4 of 800 pixels
  // away.
  w[3][0] = -p[0] * ex;
  w[3][1] = -p[1] * ey;
  SbMatrix m = total;
  m.multRight(w);
  setVertexMatrix(MATRIX_CULLING, &m[0][0]);
  // Sets the step counts of both vertex map types, so a caller wanting other counts has to set
  // them after this call.
  setnurbsproperty(N_V3D, PROP_S_STEPS, 2.0f);
  setnurbsproperty(N_V3D, PROP_T_STEPS, 2.0f);
  setnurbsproperty(N_V3DR, PROP_S_STEPS, 2.0f);
  setnurbsproperty(N_V3DR, PROP_T_STEPS, 2.0f);
  setnurbsproperty(PROP_SUBDIVISIONS, 10.0f);
}

#include "SoSphere.h"

#include <cmath>
#include <memory>
#include <vector>

#include "SbLine.h"
#include "SbSphere.h"
#include "SoComplexityTypeElement.h"
#include "SoGLRenderAction.h"
#include "SoMaterialBundle.h"
#include "SoPickedPoint.h"
#include "SoPrimitiveVertex.h"
#include "SoRayPickAction.h"
#include "SoState.h"

SO_NODE_SOURCE(SoSphere);

namespace {
// Default texture coordinates of a unit position.
float sphereS(const SbVec3f &u) { return static_cast<float>(std::atan2(double(u[0]), double(u[2])) * 0.159 + 0.5); }
float sphereT(const SbVec3f &u) {
  return static_cast<float>(std::atan2(double(u[1]), std::sqrt(double(u[0]) * u[0] + double(u[2]) * u[2])) * 0.318 +
                            0.5);
}
}  // namespace

void SoSphere::initClass() { SO_NODE_INIT_CLASS(SoSphere, SoShape, "Sphere"); }

SoSphere::SoSphere() {
  SO_NODE_CONSTRUCTOR(SoSphere);
  SO_NODE_ADD_FIELD(radius, (1.0f));
  isBuiltIn = TRUE;
}

SoSphere::~SoSphere() {}

void SoSphere::computeBBox(SoAction *, SbBox3f &box, SbVec3f &center) {
  float r = getRadius();
  box.setBounds(-r, -r, -r, r, r, r);
  center.setValue(0.0f, 0.0f, 0.0f);
}

int SoSphere::computeDepth(SoAction *action) const {
  float c = getComplexityValue(action);
  SoState *state = action->getState();
  if (SoComplexityTypeElement::get(state) == SoComplexityTypeElement::SCREEN_SPACE) {
    float r = getRadius();
    // 8 d^2 triangles.
    constexpr int maxDepth = 32;
    static_assert(8 * maxDepth * maxDepth <= maxScreenSpaceTriangles, "sphere within the budget");
    const int depth = static_cast<int>(c * 0.1f * getScreenExtent(state, SbBox3f(-r, -r, -r, r, r, r))) + 1;
    return depth < maxDepth ? depth : maxDepth;
  }
  return objectSpaceDepth(c);
}

int SoSphere::objectSpaceDepth(float c) {
  int depth = c < 0.5f ? static_cast<int>(c * 9.0f) + 1 : static_cast<int>(c * 50.0f) - 20;
  return depth < 1 ? 1 : depth;
}

// The unit sphere of one depth as the strips emit it: each vertex's unit
// position (also its normal) and default texture coordinates, and where
// each strip ends. Made once per depth: every sphere of a world takes the
// same one, scaled by its radius.
struct SoSphere::UnitSphere {
  struct Vertex {
    SbVec3f u;
    float s, t;
  };
  std::vector<Vertex> vertices;
  std::vector<int> stripEnds;
};

namespace {

SoSphere::UnitSphere makeUnitSphere(int d) {
  SoSphere::UnitSphere sphere;
  const float fd = static_cast<float>(d);
  // (A point on an octant's edge is made by the octants on both sides: its
  // zero coordinates are kept as +0 whatever their sign, so that each such
  // point is one value however many strips send it, and GL's list replay
  // transforms and lights it once.)
  auto vertex = [&](const SbVec3f &u, float s, float t) {
    SbVec3f p = u;
    for (int k = 0; k < 3; k++)
      if (p[k] == 0.0f) p[k] = 0.0f;
    sphere.vertices.push_back({p, s, t});
  };
  // tex: the default coordinates with the seam rule of octants 5 and 7.
  auto gridVertex = [&](int octant, const SbVec3f &u) {
    float s = sphereS(u);
    if ((octant == 5 || octant == 7) && s > 0.999f) s = 0.0f;
    vertex(u, s, sphereT(u));
    return s;
  };
  auto endStrip = [&] { sphere.stripEnds.push_back(static_cast<int>(sphere.vertices.size())); };
  for (int oct = 0; oct < 8; oct++) {
    float sx = (oct & 1) ? -1.0f : 1.0f, sy = (oct & 2) ? -1.0f : 1.0f, sz = (oct & 4) ? -1.0f : 1.0f;
    bool reversed = sx * sy * sz < 0.0f;
    // Point j of row a (k = d - a segments), pushed onto the sphere.
    auto grid = [&](int a, int j) {
      float y = static_cast<float>(a) / fd, w = 1.0f - y;
      int k = d - a;
      float x = w * static_cast<float>(j) / static_cast<float>(k);
      SbVec3f u(sx * x, sy * y, sz * (w - x));
      u.normalize();
      return u;
    };
    for (int a = 0; a <= d - 2; a++) {
      int k = d - a;
      for (int L = 0; L < k; L++) {
        gridVertex(oct, grid(a, reversed ? L : k - L));
        gridVertex(oct, grid(a + 1, reversed ? L : k - 1 - L));
      }
      gridVertex(oct, grid(a, reversed ? k : 0));
      endStrip();
    }
    // The top triangle of the octant, ending at the pole.
    float y = (fd - 1.0f) / fd, w = 1.0f - y;
    SbVec3f side(sx * w, sy * y, 0.0f), front(0.0f, sy * y, sz * w);
    side.normalize();
    front.normalize();
    float s1 = gridVertex(oct, reversed ? side : front);
    float s2 = gridVertex(oct, reversed ? front : side);
    vertex(SbVec3f(0.0f, sy, 0.0f), (s1 + s2) * 0.5f, 0.5f * sy + 0.5f);
    endStrip();
  }
  return sphere;
}

const SoSphere::UnitSphere &unitSphere(int d) {
  static std::vector<std::unique_ptr<SoSphere::UnitSphere>> made;
  if (static_cast<size_t>(d) >= made.size()) made.resize(static_cast<size_t>(d) + 1);
  std::unique_ptr<SoSphere::UnitSphere> &sphere = made[static_cast<size_t>(d)];
  if (sphere == nullptr) sphere = std::make_unique<SoSphere::UnitSphere>(makeUnitSphere(d));
  return *sphere;
}

}  // namespace

void SoSphere::emit(SoAction *action, StripEmitter &out) { emit(unitSphere(computeDepth(action)), out); }

void SoSphere::emit(const UnitSphere &sphere, StripEmitter &out) {
  const float r = getRadius();
  int first = 0;
  for (int stripEnd : sphere.stripEnds) {
    out.begin(TRIANGLE_STRIP);
    for (int i = first; i < stripEnd; i++) {
      const UnitSphere::Vertex &v = sphere.vertices[static_cast<size_t>(i)];
      out.vertex(v.u * r, v.u, v.s, v.t);
    }
    out.end();
    first = stripEnd;
  }
}

void SoSphere::GLRender(SoGLRenderAction *action) {
  if (!shouldGLRender(action)) return;
  beginSolidShape(action);
  SoMaterialBundle bundle(action);
  bundle.send(0, FALSE);
  GLRenderFaces(action, !bundle.isColorOnly());
  endSolidShape(action);
}

void SoSphere::GLRenderFaces(SoGLRenderAction *action, SbBool lit) {
  GLRenderFaces(action, lit, FacesState{computeDepth(action), shouldSendTexCoords(action->getState())});
}

SoSphere::FacesState SoSphere::facesStateOf(SoGLRenderAction *action) {
  return FacesState{objectSpaceDepth(getComplexityValue(action)), shouldSendTexCoords(action->getState())};
}

void SoSphere::GLRenderFaces(SoGLRenderAction *action, SbBool lit, const FacesState &in) {
  SoState *state = action->getState();
  const SbBool textures = in.textures;
  StripEmitter out(this, action, lit, textures);
  // Every sphere of one depth and radius sending the same sends the same
  // commands: drawn from the list kept for them.
  const int depth = in.depth;
  const UnitSphere &sphere = unitSphere(depth);
  const KeptKey key{{0x53504845u, static_cast<unsigned int>(depth), keyBits(getRadius()),
                     static_cast<unsigned int>((lit ? 1 : 0) | (textures ? 2 : 0)), 0, 0, 0, 0}};
  struct Make {
    SoSphere *node;
    const UnitSphere &sphere;
    StripEmitter &out;
  } make{this, sphere, out};
  if (!drawKept(
          state, key, sphere.vertices.size(),
          [](void *m) {
            Make &made = *static_cast<Make *>(m);
            made.node->emit(made.sphere, made.out);
          },
          &make))
    emit(sphere, out);
}

void SoSphere::generatePrimitives(SoAction *action) {
  StripEmitter out(this, action);
  out.primitiveVertex().setDetail(nullptr);
  out.primitiveVertex().setMaterialIndex(0);
  emit(action, out);
}

void SoSphere::rayPick(SoRayPickAction *action) {
  if (!shouldRayPick(action)) return;
  computeObjectSpaceRay(action);
  float r = getRadius();
  if (!(r != 0.0f)) return;
  SbVec3f ends[2];
  if (!SbSphere(SbVec3f(0, 0, 0), r).intersect(action->getLine(), ends[0], ends[1])) return;
  for (const SbVec3f &pt : ends) {
    if (!action->isBetweenPlanes(pt)) continue;
    SoPickedPoint *pp = action->addIntersection(pt);
    if (pp == nullptr) continue;
    SbVec3f normal = pt;
    normal.normalize();
    pp->setObjectNormal(normal);
    pp->setObjectTextureCoords(SbVec4f(sphereS(normal), sphereT(normal), 0.0f, 1.0f));
  }
}

/*
 * Draws, bounds and picks a cone around the y axis. Rendering and primitive generation both end in
 * emit, which computes one ring of directions and reuses it for every section of the side and the
 * base; with a single material, rendering goes through drawRingsKept, which is handed emitPlain.
 * Picking uses no triangles: it solves for the exact surface on a unit cone and maps the hits
 * back. They all take their sizes from getSize and getParts, so that ignored fields count the same
 * everywhere.
 */
#include "SoCone.h"

#include <cmath>
#include <vector>

#include "SbLine.h"
#include "SbMatrix.h"
#include "SbPlane.h"
#include "SoConeDetail.h"
#include "SoGLRenderAction.h"
#include "SoLightModelElement.h"
#include "SoMaterialBundle.h"
#include "SoPickedPoint.h"
#include "SoPrimitiveVertex.h"
#include "SoRayPickAction.h"
#include "SoState.h"

SO_NODE_SOURCE(SoCone);

void SoCone::initClass() { SO_NODE_INIT_CLASS(SoCone, SoShape, "Cone"); }

SoCone::SoCone() {
  SO_NODE_CONSTRUCTOR(SoCone);
  SO_NODE_ADD_FIELD(parts, (ALL));
  SO_NODE_ADD_FIELD(bottomRadius, (1.0f));
  SO_NODE_ADD_FIELD(height, (2.0f));
  SO_NODE_DEFINE_ENUM_VALUE("Part", "SIDES", SIDES);
  SO_NODE_DEFINE_ENUM_VALUE("Part", "BOTTOM", BOTTOM);
  SO_NODE_DEFINE_ENUM_VALUE("Part", "ALL", ALL);
  SO_NODE_SET_ENUM_TYPE(parts, "Part");
  isBuiltIn = TRUE;
}

SoCone::~SoCone() {}

// The parts are bits, SIDES 1 and BOTTOM 2: removing BOTTOM from ALL leaves 3 & ~2 = 1, and adding
// a part twice changes nothing.
void SoCone::addPart(Part part) { parts.setValue(parts.getValue() | part); }
void SoCone::removePart(Part part) { parts.setValue(parts.getValue() & ~part); }
// Any shared bit is enough, so asking for ALL is TRUE when just one part is present.
SbBool SoCone::hasPart(Part part) const { return (parts.getValue() & part) != 0; }

// h is half the height: the default 2 gives h = 1, with the apex at y = 1 and the base at y = -1.
// Ignored fields fall back to the same two values.
void SoCone::getSize(float &r, float &h) const {
  r = bottomRadius.isIgnored() ? 1.0f : bottomRadius.getValue();
  h = height.isIgnored() ? 1.0f : height.getValue() / 2.0f;
}

int SoCone::getParts() const { return parts.isIgnored() ? ALL : parts.getValue(); }

void SoCone::computeBBox(SoAction *, SbBox3f &box, SbVec3f &center) {
  int p = getParts();
  float r, h;
  getSize(r, h);
  center.setValue(0.0f, 0.0f, 0.0f);
  // With no part the box shrinks to the origin. With the base alone its top drops from h to -h,
  // which leaves a flat box.
  if ((p & ALL) == 0)
    box.setBounds(0, 0, 0, 0, 0, 0);
  else
    box.setBounds(-r, -h, -r, r, (p & SIDES) ? h : -h, r);
}

void SoCone::emit(SoAction *action, StripEmitter &out, SoMaterialBundle *bundle) {
  float r, h;
  getSize(r, h);
  int p = getParts();
  SbBool perPart = isMaterialPerPart(action);
  int sides, sections;
  computeRingDivisions(action, r, h, sides, sections);
  // These minimums also keep the divisions by sides and sections below away from zero.
  if (sides < 3) sides = 3;
  if (sections < 1) sections = 1;

  // The ring and its side normals live in this call only, so a cone drawn
  // from inside another's primitive callbacks cannot overwrite them.
  std::vector<SbVec2f> ring(size_t(sides) + 1);
  std::vector<SbVec3f> sideNormals(size_t(sides) + 1);
  // Side normals stand square to the slant, H/L outwards and r/L upwards. For r = 1 and h = 1, H
  // is 2 and L about 2.236, giving 0.894 and 0.447. A cone of no size has L = 0 and gets zero
  // normals in place of a division by zero.
  float H = 2.0f * h;
  float L = std::sqrt(r * r + H * H);
  float hl = L > 0.0f ? H / L : 0.0f, rl = L > 0.0f ? r / L : 0.0f;
  float delta = static_cast<float>(2.0 * M_PI / sides), angle = 0.0f;
  for (int i = 0; i < sides; i++) {
    float sa = std::sin(angle), ca = std::cos(angle);
    ring[size_t(i)].setValue(sa, -ca);
    sideNormals[size_t(i)].setValue(hl * sa, rl, -hl * ca);
    angle += delta;
  }
  // The last entry copies the first, because the summed angle may miss a full turn by rounding and
  // leave a crack at the seam.
  ring[size_t(sides)] = ring[0];
  sideNormals[size_t(sides)] = sideNormals[0];
  auto point = [&](const SbVec2f &b, float f, float y) { return SbVec3f(f * b[0] * r, y * h, f * b[1] * r); };

  SoPrimitiveVertex *pv = out.isGL() ? nullptr : &out.primitiveVertex();
  SoConeDetail detail;
  if (pv != nullptr) {
    pv->setDetail(&detail);
    pv->setMaterialIndex(0);
  }
  if (bundle != nullptr) bundle->send(0, FALSE);

  if (p & SIDES) {
    detail.setPart(SIDES);
    float f = 0.0f, y = 1.0f, t = 1.0f;
    // From apex to base: with 2 sections f runs 0, 0.5, 1 while y runs 1, 0, -1 and t runs 1, 0.5,
    // 0.
    float df = 1.0f / sections, dy = 2.0f / sections, ds = 1.0f / sides;
    for (int sec = 0; sec < sections; sec++) {
      float fl = f + df, yl = y - dy, tl = t - df;
      out.begin(TRIANGLE_STRIP);
      float s = 0.0f;
      for (int i = 0; i <= sides; i++) {
        if (i == sides) s = 1.0f;
        const SbVec2f &b = ring[size_t(i)];
        // The lower vertex goes before the upper one; this makes the triangles counterclockwise
        // seen from outside.
        out.vertex(point(b, fl, yl), sideNormals[size_t(i)], s, tl);
        out.vertex(point(b, f, y), sideNormals[size_t(i)], s, t);
        s += ds;
      }
      out.end();
      f = fl;
      y = yl;
      t = tl;
    }
  }

  if (p & BOTTOM) {
    detail.setPart(BOTTOM);
    if (pv != nullptr) pv->setMaterialIndex(perPart ? 1 : 0);
    if (bundle != nullptr && perPart) bundle->send(1, FALSE);
    const SbVec3f normal(0.0f, -1.0f, 0.0f);
    auto baseVertex = [&](const SbVec2f &b, float f) {
      SbVec3f pt = point(b, f, -1.0f);
      out.vertex(pt, normal, f * b[0] * 0.5f + 0.5f, f * b[1] * 0.5f + 0.5f, pt[0] * 0.5f + 0.5f, pt[2] * 0.5f + 0.5f);
    };
    float outer = 1.0f, df = 1.0f / sections;
    for (int sec = 0; sec < sections - 1; sec++) {
      float inner = outer - df;
      out.begin(TRIANGLE_STRIP);
      // The ring is walked backwards here and forwards in the fan below; with the outer vertex
      // first, both ways turn the triangles to face down.
      for (int i = sides - 1; i >= 0; i--) {
        baseVertex(ring[size_t(i)], outer);
        baseVertex(ring[size_t(i)], inner);
      }
      baseVertex(ring[size_t(sides - 1)], outer);
      baseVertex(ring[size_t(sides - 1)], inner);
      out.end();
      outer = inner;
    }
    // Fills the disc left inside the rings: with 3 sections its radius is a third of the base,
    // with 1 section it is the whole base.
    out.begin(TRIANGLE_FAN);
    out.vertex(SbVec3f(0.0f, -h, 0.0f), normal, 0.5f, 0.5f);
    for (int i = 0; i <= sides; i++) baseVertex(ring[size_t(i)], outer);
    out.end();
  }
  // The detail is a local of this call, so the vertex must not go on pointing at it.
  if (pv != nullptr) pv->setDetail(nullptr);
}

namespace {
// The kind of its kept lists' keys, and about the vertices it sends for
// each side and section.
constexpr unsigned int kKeptKind = 0x434f4e45u;
constexpr size_t kCorners = 4;
}  // namespace

void SoCone::emitPlain(SoShape *shape, SoAction *action, StripEmitter &out) {
  static_cast<SoCone *>(shape)->emit(action, out, nullptr);
}

void SoCone::GLRender(SoGLRenderAction *action) {
  if (!shouldGLRender(action)) return;
  SoState *state = action->getState();
  // Only with both side and base is the cone closed; otherwise its inside can be seen and it must
  // not be drawn as a solid.
  SbBool solid = parts.isIgnored() || parts.getValue() == ALL;
  if (solid) beginSolidShape(action);
  SbBool lit = SoLightModelElement::get(state) != SoLightModelElement::BASE_COLOR;
  SoMaterialBundle bundle(action);
  const SbBool textures = shouldSendTexCoords(state);
  StripEmitter out(this, action, lit, textures);
  // A cone with a material per part changes material between side and base, so it is emitted
  // directly with the bundle.
  if (isMaterialPerPart(action)) {
    emit(action, out, &bundle);
  } else {
    // One material: every cone of the same size and rings sending the same
    // sends the same commands after it, drawn from the list kept for them.
    bundle.send(0, FALSE);
    float r, h;
    getSize(r, h);
    drawRingsKept(action, out, kKeptKind, r, h, static_cast<unsigned int>(getParts()), lit, textures, kCorners,
                  emitPlain);
  }
  if (solid) endSolidShape(action);
}

void SoCone::GLRenderFaces(SoGLRenderAction *action, const RingsState &in) {
  StripEmitter out(this, action, in.lit, in.textures);
  float r, h;
  getSize(r, h);
  drawRingsKept(action, out, kKeptKind, r, h, static_cast<unsigned int>(getParts()), in, kCorners, emitPlain);
}

void SoCone::generatePrimitives(SoAction *action) {
  StripEmitter out(this, action);
  emit(action, out, nullptr);
}

SbBool SoCone::intersectInfiniteCone(const SbLine &line, SbVec3f &enter, SbVec3f &exit) {
  const SbVec3f &p = line.getPosition();
  const SbVec3f &d = line.getDirection();
  float qa = d[0] * d[0] - d[1] * d[1] + d[2] * d[2];
  float qb = 2.0f * (p[0] * d[0] - p[1] * d[1] + p[2] * d[2]);
  float qc = p[0] * p[0] - p[1] * p[1] + p[2] * p[2];
  float disc = qb * qb - 4.0f * qa * qc;
  if (disc < 0.0f || qa == 0.0f) return FALSE;
  float q = std::sqrt(disc);
  float t0, t1;
  // Picks the form in which q and qb add up without cancelling. From (2, -0.5, 0) along (-1, 0,
  // 0): qa = 1, qb = -4, qc = 3.75, so q = 1, t0 = 1.5 and t1 = 2.5, which are the points x = 0.5
  // and x = -0.5.
  if (qb > 0.0f) {
    t0 = -2.0f * qc / (q + qb);
    t1 = -(q + qb) / (2.0f * qa);
  } else {
    t0 = 2.0f * qc / (q - qb);
    t1 = (q - qb) / (2.0f * qa);
  }
  // A line whose position is the apex itself gives 0 / 0 for t0 and is turned away here.
  if (!std::isfinite(t0) || !std::isfinite(t1)) return FALSE;
  enter = p + d * t0;
  exit = p + d * t1;
  return TRUE;
}

void SoCone::rayPick(SoRayPickAction *action) {
  if (!shouldRayPick(action)) return;
  int p = getParts();
  float r, h;
  getSize(r, h);
  // A flat or pointless cone has no surface to hit.
  if (!(r != 0.0f) || !(h != 0.0f)) return;
  SbMatrix scale, move;
  // The unit cone has its apex at the origin and its base at y = -1. Scaling comes before moving,
  // so y = -1 becomes -2h + h = -h and y = 0 becomes h.
  scale.setScale(SbVec3f(r, 2.0f * h, r));
  move.setTranslate(SbVec3f(0.0f, h, 0.0f));
  SbMatrix m = scale * move;
  computeObjectSpaceRay(action, m);
  SbBool perPart = isMaterialPerPart(action);
  const SbLine &line = action->getLine();
  int sideHits = 0;
  SbVec3f ends[2];
  if ((p & SIDES) && intersectInfiniteCone(line, ends[0], ends[1])) {
    for (const SbVec3f &u : ends) {
      // Drops hits on the upper nappe and below the base.
      if (u[1] < -1.0f || u[1] > 0.0f) continue;
      // Counted before the clipping test, since the base test below asks where the line crosses
      // the cone and not whether the hit is visible.
      sideHits++;
      SbVec3f obj;
      m.multVecMatrix(u, obj);
      if (!action->isBetweenPlanes(obj)) continue;
      SoPickedPoint *pp = action->addIntersection(obj);
      if (pp == nullptr) continue;
      // The gradient of the surface multiplied through by h - y, which avoids a division. For r =
      // h = 1 the hit (0.5, 0, 0) gives (0.5, 0.25, 0), the same 2 to 1 slope as in emit.
      SbVec3f normal(obj[0] * (h - obj[1]), obj[0] * obj[0] + obj[2] * obj[2], obj[2] * (h - obj[1]));
      normal.normalize();
      pp->setObjectNormal(normal);
      pp->setObjectTextureCoords(
          SbVec4f(static_cast<float>(std::atan2(u[0], u[2]) * 0.15915494309189535 + 0.5), u[1] + 1.0f, 0, 1));
      SoConeDetail *detail = new SoConeDetail;
      detail->setPart(SIDES);
      pp->setDetail(detail, this);
    }
  }
  // A line that crosses the side twice has gone in and out already and cannot cross the base as
  // well.
  if ((p & BOTTOM) && sideHits < 2) {
    SbVec3f u;
    if (SbPlane(SbVec3f(0.0f, -1.0f, 0.0f), 1.0f).intersect(line, u) && u[0] * u[0] + u[2] * u[2] <= 1.0f) {
      SbVec3f obj;
      m.multVecMatrix(u, obj);
      if (action->isBetweenPlanes(obj)) {
        SoPickedPoint *pp = action->addIntersection(obj);
        if (pp != nullptr) {
          pp->setObjectNormal(SbVec3f(0.0f, -1.0f, 0.0f));
          pp->setObjectTextureCoords(SbVec4f(u[0] / 2.0f + 0.5f, u[2] / 2.0f + 0.5f, 0, 1));
          if (perPart) pp->setMaterialIndex(1);
          SoConeDetail *detail = new SoConeDetail;
          detail->setPart(BOTTOM);
          pp->setDetail(detail, this);
        }
      }
    }
  }
}

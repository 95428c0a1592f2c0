/*
 * Draws, picks and bounds a cylinder whose sides and caps can be switched off one by one. A single
 * routine, emit, produces the strips and fans for both GL and primitive callbacks, with the
 * StripEmitter it is given deciding where vertices go. GLRender calls it directly when materials
 * differ per part, and otherwise sends the material first and lets drawRingsKept replay or build a
 * list through emitPlain. Picking uses no triangles: it intersects the ray with the exact cylinder
 * and cap planes.
 */
#include "SoCylinder.h"

#include <cmath>
#include <memory>
#include <vector>

#include "SbCylinder.h"
#include "SbLine.h"
#include "SbPlane.h"
#include "SoCylinderDetail.h"
#include "SoGLRenderAction.h"
#include "SoLightModelElement.h"
#include "SoMaterialBundle.h"
#include "SoPickedPoint.h"
#include "SoPrimitiveVertex.h"
#include "SoRayPickAction.h"
#include "SoState.h"

SO_NODE_SOURCE(SoCylinder);

void SoCylinder::initClass() { SO_NODE_INIT_CLASS(SoCylinder, SoShape, "Cylinder"); }

SoCylinder::SoCylinder() {
  SO_NODE_CONSTRUCTOR(SoCylinder);
  SO_NODE_ADD_FIELD(parts, (ALL));
  SO_NODE_ADD_FIELD(radius, (1.0f));
  SO_NODE_ADD_FIELD(height, (2.0f));
  SO_NODE_DEFINE_ENUM_VALUE("Part", "SIDES", SIDES);
  SO_NODE_DEFINE_ENUM_VALUE("Part", "TOP", TOP);
  SO_NODE_DEFINE_ENUM_VALUE("Part", "BOTTOM", BOTTOM);
  SO_NODE_DEFINE_ENUM_VALUE("Part", "ALL", ALL);
  SO_NODE_SET_ENUM_TYPE(parts, "Part");
  isBuiltIn = TRUE;
}

SoCylinder::~SoCylinder() {}

void SoCylinder::addPart(Part part) { parts.setValue(parts.getValue() | part); }
void SoCylinder::removePart(Part part) { parts.setValue(parts.getValue() & ~part); }
// True when any bit matches, read from the field itself even if that is ignored; getParts is what
// drawing and picking use.
SbBool SoCylinder::hasPart(Part part) const { return (parts.getValue() & part) != 0; }

// The radius is whole but the height is halved, so the caps lie at -h and h.
void SoCylinder::getSize(float &r, float &h) const {
  r = radius.isIgnored() ? 1.0f : radius.getValue();
  h = height.isIgnored() ? 1.0f : height.getValue() / 2.0f;
}

int SoCylinder::getParts() const { return parts.isIgnored() ? ALL : parts.getValue(); }

void SoCylinder::computeBBox(SoAction *, SbBox3f &box, SbVec3f &center) {
  int p = getParts();
  float r, h;
  getSize(r, h);
  center.setValue(0.0f, 0.0f, 0.0f);
  if ((p & ALL) == 0) {
    box.setBounds(0, 0, 0, 0, 0, 0);
    return;
  }
  // Only visible parts count: with TOP alone both limits are h, a flat box at the upper cap.
  float ymax = (p & (SIDES | TOP)) ? h : -h;
  float ymin = (p & (SIDES | BOTTOM)) ? -h : h;
  box.setBounds(-r, ymin, -r, r, ymax, r);
}

namespace {
// The ring of a number of sides (its first point again at the end), made
// once for each number: every cylinder takes the same one. Each ring keeps
// its place when others are made, so that a cylinder drawn from inside
// another's primitive callbacks leaves the outer one's ring as it was.
const std::vector<SbVec2f> &unitRing(int sides) {
  static std::vector<std::unique_ptr<std::vector<SbVec2f>>> made;
  if (static_cast<size_t>(sides) >= made.size()) made.resize(static_cast<size_t>(sides) + 1);
  std::unique_ptr<std::vector<SbVec2f>> &ring = made[static_cast<size_t>(sides)];
  if (ring == nullptr) {
    ring = std::make_unique<std::vector<SbVec2f>>(size_t(sides) + 1);
    std::vector<SbVec2f> &points = *ring;
    float delta = static_cast<float>(2.0 * M_PI / sides), angle = 0.0f;
    for (int i = 0; i < sides; i++) {
      // Starts at -z and turns towards +x: four sides give (0, -1), (1, 0), (0, 1), (-1, 0), up to
      // rounding.
      points[size_t(i)].setValue(std::sin(angle), -std::cos(angle));
      angle += delta;
    }
    // Copying the first point, rather than computing the sine and cosine of a full turn, closes
    // the seam without a rounding gap.
    points[size_t(sides)] = points[0];
  }
  return *ring;
}
}  // namespace

void SoCylinder::emit(SoAction *action, StripEmitter &out, SoMaterialBundle *bundle) {
  float r, h;
  getSize(r, h);
  int p = getParts();
  SbBool perPart = isMaterialPerPart(action);
  int sides, sections;
  computeRingDivisions(action, r, h, sides, sections);
  // Fewer than three sides enclose nothing, and the steps below divide by both counts.
  if (sides < 3) sides = 3;
  if (sections < 1) sections = 1;

  const std::vector<SbVec2f> &ring = unitRing(sides);
  // Ring points are scaled by f, 1 at the rim and 0 at the axis, and then by the radius; y runs
  // from -1 to 1.
  auto point = [&](const SbVec2f &b, float f, float y) { return SbVec3f(f * b[0] * r, y * h, f * b[1] * r); };

  // Null when drawing to GL, where materials go through the bundle instead of the vertex.
  SoPrimitiveVertex *pv = out.isGL() ? nullptr : &out.primitiveVertex();
  SoCylinderDetail detail;
  if (pv != nullptr) {
    pv->setDetail(&detail);
    pv->setMaterialIndex(0);
  }
  if (bundle != nullptr) bundle->send(0, FALSE);

  if (p & SIDES) {
    detail.setPart(SIDES);
    float y = 1.0f, t = 1.0f;
    // Strips go from the top down. Two sections give dy = 1 and dt = 0.5, so the first covers y
    // from 1 to 0 and t from 1 to 0.5.
    float dy = 2.0f / sections, dt = 1.0f / sections, ds = 1.0f / sides;
    for (int sec = 0; sec < sections; sec++) {
      float yl = y - dy, tl = t - dt;
      out.begin(TRIANGLE_STRIP);
      float s = 0.0f;
      for (int i = 0; i <= sides; i++) {
        // Set outright, as adding ds repeatedly may not end on exactly 1.
        if (i == sides) s = 1.0f;
        const SbVec2f &b = ring[size_t(i)];
        SbVec3f normal(b[0], 0.0f, b[1]);
        out.vertex(point(b, 1.0f, yl), normal, s, tl);
        out.vertex(point(b, 1.0f, y), normal, s, t);
        s += ds;
      }
      out.end();
      y = yl;
      t = tl;
    }
  }

  // A cap: top walks the ring upwards and flips t, bottom walks it down.
  auto cap = [&](int part, float y, int material) {
    detail.setPart(part);
    if (pv != nullptr) pv->setMaterialIndex(perPart ? material : 0);
    // Sent between strips, after the sides have ended theirs. Sides use material 0, the top 1 and
    // the bottom 2.
    if (bundle != nullptr && perPart) bundle->send(material, FALSE);
    bool top = part == TOP;
    const SbVec3f normal(0.0f, top ? 1.0f : -1.0f, 0.0f);
    auto capVertex = [&](int i, float f) {
      const SbVec2f &b = ring[size_t(i)];
      SbVec3f pt = point(b, f, y);
      float fx = f * b[0], fz = f * b[1];
      float t = fz * 0.5f + 0.5f, pt2 = pt[2] * 0.5f + 0.5f;
      // Two pairs of texture coordinates are passed: the first ignores the radius, the second
      // follows the real point. At radius 2 the rim at +x has s = 1 in the first and 1.5 in the
      // second.
      out.vertex(pt, normal, fx * 0.5f + 0.5f, top ? 1.0f - t : t, pt[0] * 0.5f + 0.5f, top ? 1.0f - pt2 : pt2);
    };
    // All sections but the innermost are ring strips, and the fan fills the rest. Three sections
    // give strips from 1 to 2/3 and 2/3 to 1/3, then a fan; one section gives the fan alone.
    float outer = 1.0f, df = 1.0f / sections;
    for (int sec = 0; sec < sections - 1; sec++) {
      float inner = outer - df;
      out.begin(TRIANGLE_STRIP);
      for (int k = 0; k <= sides; k++) {
        int i = top ? (k == sides ? 0 : k) : (k == sides ? sides - 1 : sides - 1 - k);
        capVertex(i, outer);
        capVertex(i, inner);
      }
      out.end();
      outer = inner;
    }
    out.begin(TRIANGLE_FAN);
    out.vertex(SbVec3f(0.0f, y * h, 0.0f), normal, 0.5f, 0.5f);
    for (int k = 0; k <= sides; k++) {
      // Runs opposite to the strips above, because a fan around the centre needs that order for
      // the same winding. With four sides the top's strips visit 0, 1, 2, 3, 0 and its fan 3, 2,
      // 1, 0, 3.
      int i = top ? (k == sides ? sides - 1 : sides - 1 - k) : (k == sides ? 0 : k);
      capVertex(i, outer);
    }
    out.end();
  };
  if (p & TOP) cap(TOP, 1.0f, 1);
  if (p & BOTTOM) cap(BOTTOM, -1.0f, 2);
  // The detail is local to this call while the vertex belongs to the emitter, so the pointer must
  // not stay behind.
  if (pv != nullptr) pv->setDetail(nullptr);
}

namespace {
// The kind of its kept lists' keys, and about the vertices it sends for
// each side and section.
constexpr unsigned int kKeptKind = 0x43594c49u;
constexpr size_t kCorners = 6;
}  // namespace

// Passes no bundle, so no material commands get into a kept list. The shape must be a SoCylinder,
// as the cast is unchecked.
void SoCylinder::emitPlain(SoShape *shape, SoAction *action, StripEmitter &out) {
  static_cast<SoCylinder *>(shape)->emit(action, out, nullptr);
}

void SoCylinder::GLRender(SoGLRenderAction *action) {
  if (!shouldGLRender(action)) return;
  SoState *state = action->getState();
  // Only a cylinder with all its parts is closed; with one missing, its inside can be seen and the
  // solid hints would be wrong.
  SbBool solid = parts.isIgnored() || parts.getValue() == ALL;
  if (solid) beginSolidShape(action);
  SbBool lit = SoLightModelElement::get(state) != SoLightModelElement::BASE_COLOR;
  SoMaterialBundle bundle(action);
  const SbBool textures = shouldSendTexCoords(state);
  StripEmitter out(this, action, lit, textures);
  if (isMaterialPerPart(action)) {
    emit(action, out, &bundle);
  } else {
    // One material: every cylinder of the same size and rings sending the
    // same sends the same commands after it, drawn from the list kept for
    // them.
    bundle.send(0, FALSE);
    float r, h;
    getSize(r, h);
    drawRingsKept(action, out, kKeptKind, r, h, static_cast<unsigned int>(getParts()), lit, textures, kCorners,
                  emitPlain);
  }
  if (solid) endSolidShape(action);
}

void SoCylinder::GLRenderFaces(SoGLRenderAction *action, const RingsState &in) {
  StripEmitter out(this, action, in.lit, in.textures);
  float r, h;
  getSize(r, h);
  // Uses the same kind and size keys as GLRender, with the lighting and texture choices taken from
  // the state passed in.
  drawRingsKept(action, out, kKeptKind, r, h, static_cast<unsigned int>(getParts()), in, kCorners, emitPlain);
}

void SoCylinder::generatePrimitives(SoAction *action) {
  StripEmitter out(this, action);
  emit(action, out, nullptr);
}

void SoCylinder::rayPick(SoRayPickAction *action) {
  if (!shouldRayPick(action)) return;
  // Has to come before getLine, which is then in the cylinder's own space.
  computeObjectSpaceRay(action);
  int p = getParts();
  float r, h;
  getSize(r, h);
  // A flat or thin cylinder has no surface to hit.
  if (!(r != 0.0f) || !(h != 0.0f)) return;
  SbBool perPart = isMaterialPerPart(action);
  const SbLine &line = action->getLine();
  // Counts crossings of the surface, including those that add rejects. A line crosses a closed
  // cylinder at most twice, so after two the caps need no test.
  int hits = 0;
  auto add = [&](const SbVec3f &pt, const SbVec3f &normal, const SbVec4f &tex, int material, int part) {
    if (!action->isBetweenPlanes(pt)) return;
    SoPickedPoint *pp = action->addIntersection(pt);
    if (pp == nullptr) return;
    pp->setObjectNormal(normal);
    pp->setObjectTextureCoords(tex);
    if (material > 0) pp->setMaterialIndex(material);
    SoCylinderDetail *detail = new SoCylinderDetail;
    detail->setPart(part);
    pp->setDetail(detail, this);
  };
  SbVec3f ends[2];
  if ((p & SIDES) && SbCylinder(SbLine(SbVec3f(0, 0, 0), SbVec3f(0, 1, 0)), r).intersect(line, ends[0], ends[1])) {
    for (const SbVec3f &pt : ends) {
      // The intersection is with an endless cylinder, so points beyond the caps are dropped here.
      if (pt[1] < -h || pt[1] > h) continue;
      hits++;
      SbVec3f normal(pt[0], 0.0f, pt[2]);
      normal.normalize();
      add(pt, normal,
          SbVec4f(static_cast<float>(std::atan2(pt[0], pt[2]) * 0.15915494309189535 + 0.5), (pt[1] + h) / (2.0f * h), 0,
                  1),
          0, SIDES);
    }
  }
  SbVec3f pt;
  if ((p & TOP) && hits < 2 && SbPlane(SbVec3f(0, 1, 0), h).intersect(line, pt) &&
      pt[0] * pt[0] + pt[2] * pt[2] <= r * r) {
    hits++;
    add(pt, SbVec3f(0, 1, 0), SbVec4f(pt[0] / (2 * r) + 0.5f, 0.5f - pt[2] / (2 * r), 0, 1), perPart ? 1 : 0, TOP);
  }
  // The plane faces down, so distance h along its normal is y = -h. No count is kept, as nothing
  // is tested after it.
  if ((p & BOTTOM) && hits < 2 && SbPlane(SbVec3f(0, -1, 0), h).intersect(line, pt) &&
      pt[0] * pt[0] + pt[2] * pt[2] <= r * r) {
    add(pt, SbVec3f(0, -1, 0), SbVec4f(pt[0] / (2 * r) + 0.5f, pt[2] / (2 * r) + 0.5f, 0, 1), perPart ? 2 : 0, BOTTOM);
  }
}

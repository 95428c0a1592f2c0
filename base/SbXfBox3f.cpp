#include "SbXfBox3f.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

SbMatrix singularMarker() {
  SbMatrix m;
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) m[i][j] = 0.0f;
  m[0][0] = FLT_MAX;
  return m;
}

}  // namespace

SbXfBox3f::SbXfBox3f() : xform(SbMatrix::identity()), xformInv(SbMatrix::identity()) {}

SbXfBox3f::SbXfBox3f(const SbVec3f &min, const SbVec3f &max)
    : SbBox3f(min, max), xform(SbMatrix::identity()), xformInv(SbMatrix::identity()) {}

SbXfBox3f::SbXfBox3f(const SbBox3f &box) : SbBox3f(box), xform(SbMatrix::identity()), xformInv(SbMatrix::identity()) {}

SbXfBox3f::SbXfBox3f(const SbBox3f &box, const SbMatrix &m) : SbBox3f(box) { setTransform(m); }

SbBool SbXfBox3f::isSingular() const { return xformInv[0][0] == FLT_MAX; }

namespace {

// Whether det4 of m is as small as the singular test takes it: for an
// affine m whose entries are all below 1e12 in size (so that no minor of
// three rows overflows), det4 is the upper 3x3 determinant plus three
// zero terms, which leave every value but a zero's sign alone.
// det3 of the upper 3x3, which for the identity's rows (bit for bit: a
// translation alone) is one: each of the products but the diagonal's is
// a positive zero.
float linearDeterminant(const SbMatrix &m) {
#if defined(__SSE2__)
  // The first three lanes of each row, compared as bits.
  const __m128i r0 = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(m[0])),
                                     _mm_castps_si128(_mm_setr_ps(1.0f, 0.0f, 0.0f, 0.0f)));
  const __m128i r1 = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(m[1])),
                                     _mm_castps_si128(_mm_setr_ps(0.0f, 1.0f, 0.0f, 0.0f)));
  const __m128i r2 = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(m[2])),
                                     _mm_castps_si128(_mm_setr_ps(0.0f, 0.0f, 1.0f, 0.0f)));
  if ((_mm_movemask_ps(_mm_castsi128_ps(_mm_and_si128(_mm_and_si128(r0, r1), r2))) & 7) == 7) return 1.0f;
  return m.det3();
#else
  static const float identityRows[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
  for (int i = 0; i < 3; i++)
    if (std::memcmp(m[i], identityRows[i], sizeof(identityRows[i])) != 0) return m.det3();
  return 1.0f;
#endif
}

bool smallDeterminant(const SbMatrix &m) {
  bool bounded = m[0][3] == 0.0f && m[1][3] == 0.0f && m[2][3] == 0.0f && m[3][3] == 1.0f;
  if (bounded) {
#if defined(__SSE2__)
    // |entry| < 1e12 in all sixteen lanes (a NaN fails it).
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 limit = _mm_set1_ps(1e12f);
    __m128 in = _mm_cmplt_ps(_mm_and_ps(_mm_loadu_ps(m[0]), magnitude), limit);
    in = _mm_and_ps(in, _mm_cmplt_ps(_mm_and_ps(_mm_loadu_ps(m[1]), magnitude), limit));
    in = _mm_and_ps(in, _mm_cmplt_ps(_mm_and_ps(_mm_loadu_ps(m[2]), magnitude), limit));
    in = _mm_and_ps(in, _mm_cmplt_ps(_mm_and_ps(_mm_loadu_ps(m[3]), magnitude), limit));
    bounded = _mm_movemask_ps(in) == 0xF;
#else
    for (int i = 0; i < 4 && bounded; i++)
      for (int j = 0; j < 3; j++) bounded = bounded && std::fabs(m[i][j]) < 1e12f;
#endif
  }
  const float det = bounded ? linearDeterminant(m) : m.det4();
  return det > -1e-13f && det < 1e-13f;
}

// Whether m moves by a finite translation alone: its upper three rows are
// the identity's as values (a zero of either sign), its last a finite
// translation and one.
bool finiteTranslation(const SbMatrix &m) {
#if defined(__SSE2__)
  const __m128 rows = _mm_and_ps(_mm_and_ps(_mm_cmpeq_ps(_mm_loadu_ps(m[0]), _mm_setr_ps(1.0f, 0.0f, 0.0f, 0.0f)),
                                            _mm_cmpeq_ps(_mm_loadu_ps(m[1]), _mm_setr_ps(0.0f, 1.0f, 0.0f, 0.0f))),
                                 _mm_cmpeq_ps(_mm_loadu_ps(m[2]), _mm_setr_ps(0.0f, 0.0f, 1.0f, 0.0f)));
  // |t| < infinity in the first three lanes (a NaN fails it); in the
  // fourth |w - 1| below the smallest normal, which only w = 1 gives (a w
  // other than one is at least 2^-24 away from it).
  const __m128 last = _mm_sub_ps(_mm_loadu_ps(m[3]), _mm_setr_ps(0.0f, 0.0f, 0.0f, 1.0f));
  const __m128 inRange = _mm_cmplt_ps(_mm_and_ps(last, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF))),
                                      _mm_setr_ps(INFINITY, INFINITY, INFINITY, FLT_MIN));
  return _mm_movemask_ps(_mm_and_ps(rows, inRange)) == 0xF;
#else
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 4; j++)
      if (m[i][j] != (i == j ? 1.0f : 0.0f)) return false;
  return std::isfinite(m[3][0]) && std::isfinite(m[3][1]) && std::isfinite(m[3][2]) && m[3][3] == 1.0f;
#endif
}

// The box [lo, hi] carried from the space of `to` into the space whose
// inverse is `fromInverse`, both finite translations alone (with finite
// bounds), as SbBox3f::transform(to * fromInverse) makes it: sums only.
// Each value d of the product's last row is t + u (t the coordinate of
// `to`'s translation, u of the inverse's): the other products are zeros of
// either sign, which leave a sum that is not zero as it is. Each bound then
// is d plus the smaller (larger) of the two bounds, the other two terms
// again zeros. Where one of the two values summed is not zero, a sum is
// the same rounded value in whatever order the zeros come (a zero from
// opposite values is +0, which zeros added later keep), so the sums below
// are those of the general steps, a d that is a zero of either sign
// included; where a bound adds a zero to a zero, the sign of the answer
// comes from the order of the steps, and the answer is false (the general
// steps then make the box). Bounds that are not finite give false too.
#if defined(__SSE2__)
inline __m128 loadVec(const SbVec3f &v) { return _mm_setr_ps(v[0], v[1], v[2], 0.0f); }

// The lanes (of the first three) that hold a finite value.
inline int finiteLanes(__m128 v) {
  return _mm_movemask_ps(
             _mm_cmplt_ps(_mm_and_ps(v, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF))), _mm_set1_ps(INFINITY))) &
         7;
}

bool translatedBounds(const SbVec3f &lo, const SbVec3f &hi, const SbMatrix &to, const SbMatrix &fromInverse,
                      SbBox3f &out) {
  const __m128 l = loadVec(lo), h = loadVec(hi);
  if ((finiteLanes(l) & finiteLanes(h)) != 7) return false;
  const __m128 d = _mm_add_ps(_mm_loadu_ps(to[3]), _mm_loadu_ps(fromInverse[3]));
  // minps(l, h) is l < h ? l : h; maxps(h, l) is l < h ? h : l.
  const __m128 smaller = _mm_min_ps(l, h), larger = _mm_max_ps(h, l);
  const __m128 zero = _mm_setzero_ps();
  const __m128 zeroToZero =
      _mm_and_ps(_mm_cmpeq_ps(d, zero), _mm_or_ps(_mm_cmpeq_ps(smaller, zero), _mm_cmpeq_ps(larger, zero)));
  if ((_mm_movemask_ps(zeroToZero) & 7) != 0) return false;
  float newMin[4], newMax[4];
  _mm_storeu_ps(newMin, _mm_add_ps(d, smaller));
  _mm_storeu_ps(newMax, _mm_add_ps(d, larger));
  out.setBounds(newMin[0], newMin[1], newMin[2], newMax[0], newMax[1], newMax[2]);
  return true;
}
#else
bool translatedBounds(const SbVec3f &lo, const SbVec3f &hi, const SbMatrix &to, const SbMatrix &fromInverse,
                      SbBox3f &out) {
  float newMin[3], newMax[3];
  for (int i = 0; i < 3; i++) {
    if (!std::isfinite(lo[i]) || !std::isfinite(hi[i])) return false;
    const float d = to[3][i] + fromInverse[3][i];
    const bool less = lo[i] < hi[i];
    const float smaller = less ? lo[i] : hi[i], larger = less ? hi[i] : lo[i];
    if (d == 0.0f && (smaller == 0.0f || larger == 0.0f)) return false;
    newMin[i] = d + smaller;
    newMax[i] = d + larger;
  }
  out.setBounds(newMin[0], newMin[1], newMin[2], newMax[0], newMax[1], newMax[2]);
  return true;
}
#endif

}  // namespace

void SbXfBox3f::setTransform(const SbMatrix &m) {
  xform = m;
  if (smallDeterminant(m))
    xformInv = singularMarker();
  else
    xformInv = m.inverse();
}

void SbXfBox3f::transform(const SbMatrix &m) {
  // The inverse always is what setTransform makes of the transform (the
  // identity's is the identity), and a product with the identity is the
  // other factor: by the identity, nothing changes.
  if (m.isIdentity()) return;
  setTransform(xform * m);
}

SbVec3f SbXfBox3f::getCenter() const {
  SbVec3f c = (min + max) * 0.5f;
  SbVec3f r;
  xform.multVecMatrix(c, r);
  return r;
}

float SbXfBox3f::getVolume() const {
  if (isEmpty()) return 0.0f;
  return SbBox3f::getVolume() * xform.det3();
}

void SbXfBox3f::extendBy(const SbVec3f &pt) {
  if (isSingular()) {
    SbBox3f world = project();
    setBounds(world.getMin(), world.getMax());
    xform.makeIdentity();
    xformInv.makeIdentity();
  }
  SbVec3f local;
  xformInv.multVecMatrix(pt, local);
  SbBox3f::extendBy(local);
}

void SbXfBox3f::extendBy(const SbXfBox3f &bb) {
  if (bb.isEmpty()) return;
  if (isEmpty()) {
    *this = bb;
    return;
  }
  const bool thisSingular = isSingular();
  const bool otherSingular = bb.isSingular();

  if (!thisSingular && !otherSingular) {
    // Candidate A: in this box's space; candidate B: in the other's. Boxes
    // in spaces that translations alone place (each atom of a molecule
    // under its own translation) are carried into each other's space by
    // sums.
    SbBox3f otherInThis, thisInOther;
    const bool bySums = finiteTranslation(xform) && finiteTranslation(bb.xform) && finiteTranslation(xformInv) &&
                        finiteTranslation(bb.xformInv) &&
                        translatedBounds(bb.getMin(), bb.getMax(), bb.xform, xformInv, otherInThis) &&
                        translatedBounds(getMin(), getMax(), xform, bb.xformInv, thisInOther);
    if (!bySums) {
      otherInThis.setBounds(bb.getMin(), bb.getMax());
      otherInThis.transform(bb.xform * xformInv);
      thisInOther.setBounds(getMin(), getMax());
      thisInOther.transform(xform * bb.xformInv);
    }
    SbBox3f a(getMin(), getMax());
    a.extendBy(otherInThis);
    SbBox3f b(bb.getMin(), bb.getMax());
    b.extendBy(thisInOther);

    // Compared by size (as getVolume, in each candidate's space): a
    // mirroring transform makes the volume negative.
    const float volumeA = a.isEmpty() ? 0.0f : a.getVolume() * linearDeterminant(xform);
    const float volumeB = b.isEmpty() ? 0.0f : b.getVolume() * linearDeterminant(bb.xform);
    if (std::fabs(volumeA) <= std::fabs(volumeB)) {
      setBounds(a.getMin(), a.getMax());
    } else {
      xform = bb.xform;
      xformInv = bb.xformInv;
      setBounds(b.getMin(), b.getMax());
    }
  } else if (otherSingular && !thisSingular) {
    SbBox3f other(bb.getMin(), bb.getMax());
    other.transform(bb.xform * xformInv);
    SbBox3f::extendBy(other);
  } else if (thisSingular && !otherSingular) {
    SbBox3f mine(getMin(), getMax());
    mine.transform(xform * bb.xformInv);
    *this = bb;
    SbBox3f::extendBy(mine);
  } else {
    SbBox3f world = project();
    world.extendBy(bb.project());
    setBounds(world.getMin(), world.getMax());
    xform.makeIdentity();
    xformInv.makeIdentity();
  }
}

SbBool SbXfBox3f::intersect(const SbVec3f &pt) const {
  if (isSingular()) return project().intersect(pt);
  SbVec3f local;
  xformInv.multVecMatrix(pt, local);
  return SbBox3f::intersect(local);
}

SbBox3f SbXfBox3f::project() const {
  SbBox3f box(min, max);
  box.transform(xform);
  return box;
}

/*
 * Holds a 4x4 float matrix applied to row vectors, so translations sit in the last row and the
 * leftmost factor of a product acts first. Setters build simple matrices, and setTransform chains
 * them with multLeft. getTransform goes the other way through factor, which relies on jacobi3 for
 * eigenvectors. inverse tries the identity, then affine_inverse, then LUDecomposition followed by
 * one LUBackSubstitution per column. With SSE2 some steps handle a whole row at once, with plain
 * code as the alternative.
 */
#include "SbMatrix.h"

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstring>
#include <locale.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "SbLine.h"
#include "SbRotation.h"

SbMatrix::SbMatrix(float a11, float a12, float a13, float a14, float a21, float a22, float a23, float a24, float a31,
                   float a32, float a33, float a34, float a41, float a42, float a43, float a44) {
  matrix[0][0] = a11;
  matrix[0][1] = a12;
  matrix[0][2] = a13;
  matrix[0][3] = a14;
  matrix[1][0] = a21;
  matrix[1][1] = a22;
  matrix[1][2] = a23;
  matrix[1][3] = a24;
  matrix[2][0] = a31;
  matrix[2][1] = a32;
  matrix[2][2] = a33;
  matrix[2][3] = a34;
  matrix[3][0] = a41;
  matrix[3][1] = a42;
  matrix[3][2] = a43;
  matrix[3][3] = a44;
}

void SbMatrix::setValue(const SbMat &m) { std::memcpy(matrix, m, sizeof(matrix)); }

void SbMatrix::getValue(SbMat &m) const { std::memcpy(m, matrix, sizeof(matrix)); }

namespace {
const SbMat identityValues = {
    {1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
}  // namespace

SbMatrix SbMatrix::identity() {
  SbMatrix m;
  std::memcpy(m.matrix, identityValues, sizeof(m.matrix));
  return m;
}

void SbMatrix::makeIdentity() { std::memcpy(matrix, identityValues, sizeof(matrix)); }

SbBool SbMatrix::isIdentity() const {
#if defined(__SSE2__)
  // Four rows at once, compared as floats (so -0 equals 0, a NaN nothing).
  const __m128 r0 = _mm_cmpeq_ps(_mm_loadu_ps(matrix[0]), _mm_loadu_ps(identityValues[0]));
  const __m128 r1 = _mm_cmpeq_ps(_mm_loadu_ps(matrix[1]), _mm_loadu_ps(identityValues[1]));
  const __m128 r2 = _mm_cmpeq_ps(_mm_loadu_ps(matrix[2]), _mm_loadu_ps(identityValues[2]));
  const __m128 r3 = _mm_cmpeq_ps(_mm_loadu_ps(matrix[3]), _mm_loadu_ps(identityValues[3]));
  // Each mask bit stands for one column and is set when all four rows matched there, so 0xF means
  // that all sixteen values agree.
  return _mm_movemask_ps(_mm_and_ps(_mm_and_ps(r0, r1), _mm_and_ps(r2, r3))) == 0xF;
#else
  const SbMat &m = matrix;
  return m[0][0] == 1.0f && m[0][1] == 0.0f && m[0][2] == 0.0f && m[0][3] == 0.0f && m[1][0] == 0.0f &&
         m[1][1] == 1.0f && m[1][2] == 0.0f && m[1][3] == 0.0f && m[2][0] == 0.0f && m[2][1] == 0.0f &&
         m[2][2] == 1.0f && m[2][3] == 0.0f && m[3][0] == 0.0f && m[3][1] == 0.0f && m[3][2] == 0.0f && m[3][3] == 1.0f;
#endif
}

void SbMatrix::setRotate(const SbRotation &q) { q.getValue(*this); }

void SbMatrix::setScale(float s) { setScale(SbVec3f(s, s, s)); }

void SbMatrix::setScale(const SbVec3f &s) {
  makeIdentity();
  matrix[0][0] = s[0];
  matrix[1][1] = s[1];
  matrix[2][2] = s[2];
}

void SbMatrix::setTranslate(const SbVec3f &t) {
  makeIdentity();
  // A row vector (x, y, z, 1) picks the translation up from row 3.
  matrix[3][0] = t[0];
  matrix[3][1] = t[1];
  matrix[3][2] = t[2];
}

namespace {

inline bool isZero(const SbVec3f &v) { return v[0] == 0.0f && v[1] == 0.0f && v[2] == 0.0f; }

inline bool isIdentityRotation(const SbRotation &r) {
  const float *q = r.getValue();
  return q[0] == 0.0f && q[1] == 0.0f && q[2] == 0.0f && q[3] == 1.0f;
}

}  // namespace

// Each multLeft puts its factor in front, so the steps are coded in the reverse of the order in
// which a point meets them: -c, the inverse of so, s, so, r, c, t. With c = (1, 0, 0), a scale of
// 2 and nothing else, the point (3, 0, 0) moves to x = 2, then 4, then 5.
void SbMatrix::setTransform(const SbVec3f &t, const SbRotation &r, const SbVec3f &s, const SbRotation &so,
                            const SbVec3f &c) {
  SbMatrix tmp;
  makeIdentity();
  if (!isZero(t)) {
    tmp.setTranslate(t);
    multLeft(tmp);
  }
  if (!isZero(c)) {
    tmp.setTranslate(c);
    multLeft(tmp);
  }
  if (!isIdentityRotation(r)) {
    r.getValue(tmp);
    multLeft(tmp);
  }
  // With a unit scale the rotation so and its inverse would cancel, so both are left out.
  if (!(s[0] == 1.0f && s[1] == 1.0f && s[2] == 1.0f)) {
    const bool hasSO = !isIdentityRotation(so);
    if (hasSO) {
      so.getValue(tmp);
      multLeft(tmp);
    }
    tmp.setScale(s);
    multLeft(tmp);
    if (hasSO) {
      SbRotation inv = so;
      inv.invert();
      inv.getValue(tmp);
      multLeft(tmp);
    }
  }
  if (!isZero(c)) {
    tmp.setTranslate(-c);
    multLeft(tmp);
  }
}

void SbMatrix::setTransform(const SbVec3f &t, const SbRotation &r, const SbVec3f &s, const SbRotation &so) {
  setTransform(t, r, s, so, SbVec3f(0, 0, 0));
}

void SbMatrix::setTransform(const SbVec3f &t, const SbRotation &r, const SbVec3f &s) {
  setTransform(t, r, s, SbRotation(0, 0, 0, 1), SbVec3f(0, 0, 0));
}

// Removes the centre first: m becomes translate(c) * this * translate(-c), which cancels the two
// centre moves made by setTransform and leaves scale, rotation and t for factor. When factor
// fails, both rotations become the identity, t is already set and s keeps the caller's values.
void SbMatrix::getTransform(SbVec3f &t, SbRotation &r, SbVec3f &s, SbRotation &so, const SbVec3f &c) const {
  SbMatrix m;
  if (!isZero(c)) {
    SbMatrix tmp;
    m.setTranslate(-c);
    m.multLeft(*this);
    tmp.setTranslate(c);
    m.multLeft(tmp);
  } else {
    m = *this;
  }
  SbMatrix rm, um, proj;
  if (m.factor(rm, s, um, t, proj)) {
    // factor returns rm * s * transpose(rm) * um, while setTransform puts the inverse of so in
    // front of s; so is therefore the transpose of rm.
    so.setValue(rm.transpose());
    r.setValue(um);
  } else {
    so = SbRotation::identity();
    r = SbRotation::identity();
  }
}

void SbMatrix::getTransform(SbVec3f &t, SbRotation &r, SbVec3f &s, SbRotation &so) const {
  getTransform(t, r, s, so, SbVec3f(0, 0, 0));
}

float SbMatrix::det3(int r1, int r2, int r3, int c1, int c2, int c3) const {
  const SbMat &m = matrix;
  return m[r1][c1] * m[r2][c2] * m[r3][c3] + m[r1][c2] * m[r2][c3] * m[r3][c1] + m[r1][c3] * m[r2][c1] * m[r3][c2] -
         m[r1][c1] * m[r2][c3] * m[r3][c2] - m[r1][c2] * m[r2][c1] * m[r3][c3] - m[r1][c3] * m[r2][c2] * m[r3][c1];
}

float SbMatrix::det4() const {
  const SbMat &m = matrix;
  return -m[0][3] * det3(1, 2, 3, 0, 1, 2) + m[1][3] * det3(0, 2, 3, 0, 1, 2) - m[2][3] * det3(0, 1, 3, 0, 1, 2) +
         m[3][3] * det3(0, 1, 2, 0, 1, 2);
}

// Splits the upper left 3x3 part into r * s * transpose(r) * u and copies t from the last row. The
// last column is not read, and proj is always the identity. On FALSE, t and proj have been written
// but r, s and u have not.
SbBool SbMatrix::factor(SbMatrix &r, SbVec3f &s, SbMatrix &u, SbVec3f &t, SbMatrix &proj) const {
  SbMatrix a;
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) a.matrix[i][j] = matrix[i][j];
    a.matrix[i][3] = 0.0f;
    a.matrix[3][i] = 0.0f;
  }
  a.matrix[3][3] = 1.0f;
  t.setValue(matrix[3][0], matrix[3][1], matrix[3][2]);
  proj.makeIdentity();

  const float det = a.det3();
  // A negative determinant means a mirror image, which no rotation can express, so the sign goes
  // into all three scales. diag(-2, 3, 4) gives s = (-2, -3, -4) and u = diag(1, -1, -1), a half
  // turn about x.
  const double sign = (det < 0.0f) ? -1.0 : 1.0;
  if (sign * det < 1e-12) return FALSE;

  // Multiplying by the transpose cancels the rotation u, so the eigenvalues of b are the squared
  // scales and its eigenvectors are the columns of r.
  SbMatrix b = a * a.transpose();
  float evalues[3];
  SbVec3f evectors[3];
  int rots;
  b.jacobi3(evalues, evectors, rots);

  r.makeIdentity();
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) r.matrix[i][j] = evectors[i][j];

  SbMatrix si;
  si.makeIdentity();
  for (int i = 0; i < 3; i++) {
    s[i] = static_cast<float>(sign * std::sqrt(static_cast<double>(evalues[i])));
    si.matrix[i][i] = static_cast<float>(1.0 / s[i]);
  }
  u = r * si * r.transpose() * a;
  return TRUE;
}

// Diagonalises the upper left 3x3 part, which must be symmetric because the off-diagonal work uses
// only entries above the diagonal. Each step rotates one pair of axes p, q so that a[p][q] becomes
// 0, and sweeps repeat until all three such entries are 0 or 50 sweeps have run. Eigenvector k
// ends up in column k: evectors[0][k], evectors[1][k], evectors[2][k].
void SbMatrix::jacobi3(float evalues[3], SbVec3f evectors[3], int &rots) const {
  double a[3][3], b[3], z[3];
  float *d = evalues;
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) a[i][j] = matrix[i][j];
    evectors[i].setValue(i == 0 ? 1.0f : 0.0f, i == 1 ? 1.0f : 0.0f, i == 2 ? 1.0f : 0.0f);
    d[i] = matrix[i][i];
    b[i] = d[i];
    z[i] = 0.0;
  }
  rots = 0;

  for (int sweep = 0; sweep < 50; sweep++) {
    const double sum = std::fabs(a[0][1]) + std::fabs(a[0][2]) + std::fabs(a[1][2]);
    if (sum == 0.0) return;
    // Early sweeps spend rotations only on the larger entries; later ones take any that is not 0.
    const double thresh = (sweep < 3) ? 0.2 * sum / 9.0 : 0.0;
    for (int p = 0; p < 2; p++) {
      for (int q = p + 1; q < 3; q++) {
        const double g = 100.0 * std::fabs(a[p][q]);
        const double adp = std::fabs(static_cast<double>(d[p]));
        const double adq = std::fabs(static_cast<double>(d[q]));
        // An entry too small to change either diagonal value, even times 100, is set to 0 so that
        // sum can reach exactly 0 and end the loop.
        if (sweep > 3 && adp + g == adp && adq + g == adq) {
          a[p][q] = 0.0;
        } else if (std::fabs(a[p][q]) > thresh) {
          double h = static_cast<double>(d[q]) - d[p];
          double t;
          // For an entry tiny against h this is the limit of the formula below, without squaring a
          // huge theta.
          if (std::fabs(h) + g == std::fabs(h)) {
            t = a[p][q] / h;
          } else {
            const double theta = 0.5 * h / a[p][q];
            // The smaller root of t * t + 2 * theta * t - 1 = 0, which keeps the rotation within
            // 45 degrees. Diagonal values 2 and 2 with a[p][q] = 1 give theta 0 and t 1, and the
            // diagonal becomes 1 and 3.
            t = 1.0 / (std::fabs(theta) + std::sqrt(1.0 + theta * theta));
            if (theta < 0.0) t = -t;
          }
          const double c = 1.0 / std::sqrt(1.0 + t * t);
          const double s = t * c;
          const double tau = s / (1.0 + c);
          h = t * a[p][q];
          z[p] -= h;
          z[q] += h;
          d[p] = static_cast<float>(d[p] - h);
          d[q] = static_cast<float>(d[q] + h);
          a[p][q] = 0.0;
          auto rotate = [s, tau](double &x, double &y) {
            const double gg = x, hh = y;
            x = gg - s * (hh + gg * tau);
            y = hh + s * (gg - hh * tau);
          };
          // The three loops reach the other entries of p and q without leaving the upper triangle.
          // In a 3x3 matrix just one of them runs, once, per rotation.
          for (int j = 0; j < p; j++) rotate(a[j][p], a[j][q]);
          for (int j = p + 1; j < q; j++) rotate(a[p][j], a[j][q]);
          for (int j = q + 1; j < 3; j++) rotate(a[p][j], a[q][j]);
          for (int j = 0; j < 3; j++) {
            double x = evectors[j][p], y = evectors[j][q];
            rotate(x, y);
            evectors[j][p] = static_cast<float>(x);
            evectors[j][q] = static_cast<float>(y);
          }
        }
        rots++;
      }
    }
    for (int i = 0; i < 3; i++) {
      // Adding the sweep's total change to b and reloading d keeps rounding errors from piling up
      // in d.
      b[i] += z[i];
      d[i] = static_cast<float>(b[i]);
      z[i] = 0.0;
    }
  }
}

// outm must not be the same object as inm, because entries of in are still read after out has
// begun to fill. Both FALSE returns come before the first write, so outm is then unchanged.
SbBool SbMatrix::affine_inverse(const SbMatrix &inm, SbMatrix &outm) {
  const SbMat &in = inm.matrix;
  SbMat &out = outm.matrix;
  if (in[0][3] != 0.0f || in[1][3] != 0.0f || in[2][3] != 0.0f || in[3][3] != 1.0f) return FALSE;

    // A translation alone (the upper rows the identity's, bit for bit): the
    // general steps below give the identity there, with the signs of zero
    // of the cofactors' negations.
#if defined(__SSE2__)
  const __m128i i0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(identityValues[0]));
  const __m128i i1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(identityValues[1]));
  const __m128i i2 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(identityValues[2]));
  const __m128i same =
      _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(in[0])), i0),
                                  _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(in[1])), i1)),
                    _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(in[2])), i2));
  const bool translationOnly = _mm_movemask_epi8(same) == 0xFFFF;
#else
  const bool translationOnly = std::memcmp(in, identityValues, 3 * sizeof(identityValues[0])) == 0;
#endif
  if (translationOnly) {
    out[0][0] = 1.0f;
    out[1][0] = -0.0f;
    out[2][0] = 0.0f;
    out[0][1] = -0.0f;
    out[1][1] = 1.0f;
    out[2][1] = -0.0f;
    out[0][2] = 0.0f;
    out[1][2] = -0.0f;
    out[2][2] = 1.0f;
    for (int j = 0; j < 3; j++) out[3][j] = -(in[3][0] * out[0][j] + in[3][1] * out[1][j] + in[3][2] * out[2][j]);
    out[0][3] = out[1][3] = out[2][3] = 0.0f;
    out[3][3] = 1.0f;
    return TRUE;
  }

  // Positive and negative terms are summed apart so that pos - neg gives their total size. A
  // determinant tiny beside that is mostly cancellation, whereas a small scale passes: diag(0.001,
  // 0.001, 0.001) has a determinant near 1e-9 but a ratio of 1.
  double pos = 0.0, neg = 0.0;
  auto accumulate = [&pos, &neg](float term) {
    if (term >= 0.0f)
      pos += term;
    else
      neg += term;
  };
  accumulate(in[0][0] * in[1][1] * in[2][2]);
  accumulate(in[0][1] * in[1][2] * in[2][0]);
  accumulate(in[0][2] * in[1][0] * in[2][1]);
  accumulate(-in[0][2] * in[1][1] * in[2][0]);
  accumulate(-in[0][1] * in[1][0] * in[2][2]);
  accumulate(-in[0][0] * in[1][2] * in[2][1]);
  const double det = pos + neg;
  if (det == 0.0 || std::fabs(det / (pos - neg)) < 1e-15) return FALSE;

  const double k = 1.0 / det;
  out[0][0] = static_cast<float>((in[1][1] * in[2][2] - in[1][2] * in[2][1]) * k);
  out[1][0] = static_cast<float>(-(in[1][0] * in[2][2] - in[1][2] * in[2][0]) * k);
  out[2][0] = static_cast<float>((in[1][0] * in[2][1] - in[1][1] * in[2][0]) * k);
  out[0][1] = static_cast<float>(-(in[0][1] * in[2][2] - in[0][2] * in[2][1]) * k);
  out[1][1] = static_cast<float>((in[0][0] * in[2][2] - in[0][2] * in[2][0]) * k);
  out[2][1] = static_cast<float>(-(in[0][0] * in[2][1] - in[0][1] * in[2][0]) * k);
  out[0][2] = static_cast<float>((in[0][1] * in[1][2] - in[0][2] * in[1][1]) * k);
  out[1][2] = static_cast<float>(-(in[0][0] * in[1][2] - in[0][2] * in[1][0]) * k);
  out[2][2] = static_cast<float>((in[0][0] * in[1][1] - in[0][1] * in[1][0]) * k);
  // Needs the 3x3 part of out complete, since the new translation is the old one negated and sent
  // through it. Scale 2 with translation (4, 0, 0) inverts to scale 0.5 and translation (-2, 0,
  // 0).
  for (int j = 0; j < 3; j++) out[3][j] = -(in[3][0] * out[0][j] + in[3][1] * out[1][j] + in[3][2] * out[2][j]);
  out[0][3] = out[1][3] = out[2][3] = 0.0f;
  out[3][3] = 1.0f;
  return TRUE;
}

// Factors the matrix in place, column by column with row exchanges, into a lower triangle whose
// diagonal of ones is implied and an upper triangle that holds the pivots. index[j] records the
// row swapped with row j, and d changes sign with each swap. The result is always TRUE, because a
// zero pivot is replaced.
SbBool SbMatrix::LUDecomposition(int index[4], float &d) {
  SbMat &a = matrix;
  float scale[4];
  d = 1.0f;
  for (int i = 0; i < 4; i++) {
    float big = 0.0f;
    for (int j = 0; j < 4; j++) {
      const float v = std::fabs(a[i][j]);
      if (v > big) big = v;
    }
    if (big == 0.0f) {
      a[i][i] = 1e-6f;
      big = 1e-6f;
    }
    scale[i] = static_cast<float>(1.0 / big);
  }
  for (int j = 0; j < 4; j++) {
    for (int i = 0; i < j; i++) {
      float sum = a[i][j];
      for (int k = 0; k < i; k++) sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
    }
    float big = 0.0f;
    int imax = j;
    for (int i = j; i < 4; i++) {
      float sum = a[i][j];
      for (int k = 0; k < j; k++) sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
      // Weighs each candidate against its row's largest original entry, so a row of merely large
      // numbers does not win the pivot.
      const float cand = scale[i] * std::fabs(sum);
      if (cand >= big) {
        big = cand;
        imax = i;
      }
    }
    if (imax != j) {
      for (int k = 0; k < 4; k++) {
        const float tmp = a[imax][k];
        a[imax][k] = a[j][k];
        a[j][k] = tmp;
      }
      d = -d;
      scale[imax] = scale[j];
    }
    index[j] = imax;
    // Keeps the division below, and the one in LUBackSubstitution, away from a zero divisor.
    if (a[j][j] == 0.0f) a[j][j] = 1e-20f;
    if (j != 3) {
      const float k = static_cast<float>(1.0 / a[j][j]);
      for (int i = j + 1; i < 4; i++) a[i][j] *= k;
    }
  }
  return TRUE;
}

// Solves for one right-hand side with the matrix and index left by LUDecomposition, replacing b by
// the solution. The first loop replays the row swaps while substituting forwards; the second runs
// backwards and divides by the pivots.
void SbMatrix::LUBackSubstitution(int index[4], float b[4]) const {
  const SbMat &a = matrix;
  int first = -1;
  for (int i = 0; i < 4; i++) {
    const int ip = index[i];
    float sum = b[ip];
    b[ip] = b[i];
    // Leading zeros of b contribute nothing, so sums start at the first nonzero value; this suits
    // the unit columns passed by inverse.
    if (first >= 0) {
      for (int k = first; k < i; k++) sum -= a[i][k] * b[k];
    } else if (sum != 0.0f) {
      first = i;
    }
    b[i] = sum;
  }
  for (int i = 3; i >= 0; i--) {
    float sum = b[i];
    for (int k = i + 1; k < 4; k++) sum -= a[i][k] * b[k];
    b[i] = sum / a[i][i];
  }
}

SbMatrix SbMatrix::inverse() const {
  if (isIdentity()) return identity();

  SbMatrix result;
  // This also fails for a singular affine matrix, which then takes the general path below.
  if (affine_inverse(*this, result)) return result;

  SbMatrix lu = *this;
  int index[4];
  float parity;
  lu.LUDecomposition(index, parity);
  for (int c = 0; c < 4; c++) {
    float col[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    col[c] = 1.0f;
    lu.LUBackSubstitution(index, col);
    // col is column c of the inverse but is stored as row c, hence the transpose after the loop.
    for (int k = 0; k < 4; k++) result.matrix[c][k] = col[k];
  }
  result = result.transpose();

  // A singular matrix drives the substitutions through the tiny pivot
  // replacement into overflow; keep the result finite so that it can still
  // be used (a matrix that already holds non-numbers is left to IEEE rules).
  bool inputFinite = true;
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      if (!std::isfinite(matrix[i][j])) inputFinite = false;
  if (inputFinite) {
    for (int i = 0; i < 4; i++) {
      for (int j = 0; j < 4; j++) {
        float &v = result.matrix[i][j];
        if (std::isnan(v))
          v = 0.0f;
        else if (std::isinf(v))
          v = (v > 0.0f) ? FLT_MAX : -FLT_MAX;
      }
    }
  }
  return result;
}

SbMatrix SbMatrix::transpose() const {
  SbMatrix r;
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) r.matrix[i][j] = matrix[j][i];
  return r;
}

namespace {

// result = a * b, each value the four products summed from first to fourth.
inline void product(const SbMat &a, const SbMat &b, SbMat &r) {
#if defined(__SSE2__)
  // A row of the product at once: the same products added in the same
  // order in each column.
  const __m128 b0 = _mm_loadu_ps(b[0]), b1 = _mm_loadu_ps(b[1]), b2 = _mm_loadu_ps(b[2]), b3 = _mm_loadu_ps(b[3]);
  for (int i = 0; i < 4; i++) {
    const __m128 sum01 = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(a[i][0]), b0), _mm_mul_ps(_mm_set1_ps(a[i][1]), b1));
    const __m128 sum012 = _mm_add_ps(sum01, _mm_mul_ps(_mm_set1_ps(a[i][2]), b2));
    _mm_storeu_ps(r[i], _mm_add_ps(sum012, _mm_mul_ps(_mm_set1_ps(a[i][3]), b3)));
  }
#else
  for (int i = 0; i < 4; i++) {
    const float a0 = a[i][0], a1 = a[i][1], a2 = a[i][2], a3 = a[i][3];
    r[i][0] = a0 * b[0][0] + a1 * b[1][0] + a2 * b[2][0] + a3 * b[3][0];
    r[i][1] = a0 * b[0][1] + a1 * b[1][1] + a2 * b[2][1] + a3 * b[3][1];
    r[i][2] = a0 * b[0][2] + a1 * b[1][2] + a2 * b[2][2] + a3 * b[3][2];
    r[i][3] = a0 * b[0][3] + a1 * b[1][3] + a2 * b[2][3] + a3 * b[3][3];
  }
#endif
}

}  // namespace

// Forms this * m, so m acts after the present transform. product writes its result while still
// reading both inputs, so it goes through tmp; that also allows m to be this matrix.
SbMatrix &SbMatrix::multRight(const SbMatrix &m) {
  if (m.isIdentity()) return *this;
  if (isIdentity()) {
    *this = m;
    return *this;
  }
  SbMat tmp;
  product(matrix, m.matrix, tmp);
  std::memcpy(matrix, tmp, sizeof(matrix));
  return *this;
}

// Forms m * this, so m acts before the present transform.
SbMatrix &SbMatrix::multLeft(const SbMatrix &m) {
  if (m.isIdentity()) return *this;
  if (isIdentity()) {
    *this = m;
    return *this;
  }
  SbMat tmp;
  product(m.matrix, matrix, tmp);
  std::memcpy(matrix, tmp, sizeof(matrix));
  return *this;
}

// Treats src as a column on the matrix's right, so a translation set by setTranslate enters rw and
// not the sums for x, y and z. The result is divided by rw.
void SbMatrix::multMatrixVec(const SbVec3f &src, SbVec3f &dst) const {
  const float x = src[0], y = src[1], z = src[2];
  const SbMat &m = matrix;
  float rx = m[0][0] * x + m[0][1] * y + m[0][2] * z + m[0][3];
  float ry = m[1][0] * x + m[1][1] * y + m[1][2] * z + m[1][3];
  float rz = m[2][0] * x + m[2][1] * y + m[2][2] * z + m[2][3];
  float rw = m[3][0] * x + m[3][1] * y + m[3][2] * z + m[3][3];
  dst.setValue(rx / rw, ry / rw, rz / rw);
}

void SbMatrix::multLineMatrix(const SbLine &src, SbLine &dst) const {
  SbVec3f pos, dir;
  multVecMatrix(src.getPosition(), pos);
  multDirMatrix(src.getDirection(), dir);
  // setValue normalises the direction, so distances along src do not carry over when the matrix
  // scales.
  dst.setValue(pos, pos + dir);
}

void SbMatrix::print(FILE *fp) const {
  // Numbers are written in the C locale whatever the program's locale is.
  static locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
  // uselocale switches the calling thread only, and the previous locale is put back after the
  // loop.
  locale_t old = cLocale ? uselocale(cLocale) : static_cast<locale_t>(0);
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) std::fprintf(fp, "%10.5g%c", matrix[i][j], j < 3 ? '\t' : '\n');
  if (cLocale) uselocale(old);
}

// Exact comparison: -0 equals 0, and a matrix holding a NaN differs even from itself.
int operator==(const SbMatrix &a, const SbMatrix &b) {
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      if (!(a.matrix[i][j] == b.matrix[i][j])) return FALSE;
  return TRUE;
}

// The tolerance is absolute and applies to each entry by itself; a difference equal to it still
// passes.
SbBool SbMatrix::equals(const SbMatrix &m, float tolerance) const {
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      if (std::fabs(matrix[i][j] - m.matrix[i][j]) > tolerance) return FALSE;
  return TRUE;
}

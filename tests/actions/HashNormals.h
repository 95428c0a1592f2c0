// The vertex normals of a list of polygons as the normal generator made
// them before it found coincident points by position: every point looked
// up in a spatial hash of grid cells twice the tolerance wide, then the
// face normals a point takes at its position (its own value, and those
// within the crease angle) summed in the order their points came.
// Kept as the reference that the generator's results must equal bit for
// bit (where no position has more than 64 distinct face normals), and as
// the baseline of its benchmark.
#ifndef GLIMMORA_TESTS_ACTIONS_HASHNORMALS_H
#define GLIMMORA_TESTS_ACTIONS_HASHNORMALS_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "SbBox3f.h"
#include "SbVec3f.h"

namespace hash_normals {

inline bool equal(const SbVec3f &a, const SbVec3f &b, float tolerance) {
  return std::fabs(a[0] - b[0]) <= tolerance && std::fabs(a[1] - b[1]) <= tolerance &&
         std::fabs(a[2] - b[2]) <= tolerance;
}

inline long long cellOf(float coord, float min, double w) {
  double c = std::floor((static_cast<double>(coord) - min) / w);
  if (!(c >= -1e9)) return -1000000000LL;
  if (c > 1e9) return 1000000000LL;
  return static_cast<long long>(c);
}

inline int bucketOf(long long x, long long y, long long z, int n) {
  unsigned long long h = static_cast<unsigned long long>(x) * 73856093ULL ^
                         static_cast<unsigned long long>(y) * 19349663ULL ^
                         static_cast<unsigned long long>(z) * 83492791ULL;
  return static_cast<int>(h % static_cast<unsigned long long>(n));
}

// polygons: the points of each polygon in order.
inline std::vector<SbVec3f> normals(const std::vector<std::vector<SbVec3f>> &polygons, float creaseAngle) {
  std::vector<SbVec3f> points, faceNormals;
  for (const std::vector<SbVec3f> &poly : polygons) {
    const int n = static_cast<int>(poly.size());
    SbVec3f sum(0, 0, 0);
    for (int i = 0; i < n; i++) sum += poly[size_t(i)].cross(poly[size_t((i + 1) % n)]);
    sum.normalize();
    for (const SbVec3f &p : poly) {
      points.push_back(p);
      faceNormals.push_back(sum);
    }
  }
  const int n = static_cast<int>(points.size());
  const float cosCrease = static_cast<float>(std::cos(static_cast<double>(creaseAngle)));
  SbBox3f box;
  for (int i = 0; i < n; i++)
    if (std::isfinite(points[i][0]) && std::isfinite(points[i][1]) && std::isfinite(points[i][2]))
      box.extendBy(points[i]);
  SbVec3f size = box.isEmpty() ? SbVec3f(0, 0, 0) : box.getMax() - box.getMin();
  const SbVec3f min = box.isEmpty() ? SbVec3f(0, 0, 0) : box.getMin();
  const float tol = (size[0] + size[1] + size[2]) / 10000.0f;
  const double w = tol > 0 ? 2.0 * tol : 1.0;
  std::vector<int> heads(size_t(n), -1), chain(size_t(n), -1), ring(size_t(n), -1);
  for (int i = 0; i < n; i++) {
    const SbVec3f &p = points[size_t(i)];
    int home = bucketOf(cellOf(p[0], min[0], w), cellOf(p[1], min[1], w), cellOf(p[2], min[2], w), n);
    chain[size_t(i)] = heads[size_t(home)];
    heads[size_t(home)] = i;
    long long lo[3], hi[3];
    for (int a = 0; a < 3; a++) {
      lo[a] = cellOf(p[a] - tol, min[a], w);
      hi[a] = cellOf(p[a] + tol, min[a], w);
      if (hi[a] - lo[a] > 2) hi[a] = lo[a] + 2;
    }
    bool found = false;
    for (long long x = lo[0]; x <= hi[0] && !found; x++)
      for (long long y = lo[1]; y <= hi[1] && !found; y++)
        for (long long z = lo[2]; z <= hi[2] && !found; z++)
          for (int j = heads[size_t(bucketOf(x, y, z, n))]; j >= 0; j = chain[size_t(j)]) {
            if (j == i || !equal(points[size_t(j)], p, tol)) continue;
            ring[size_t(i)] = ring[size_t(j)];
            ring[size_t(j)] = i;
            found = true;
            break;
          }
    if (!found) ring[size_t(i)] = i;
  }
  // The points of each ring in the order they came. A point takes the
  // face normals of those of the same value as its own and of those within
  // the crease angle of it (all of them for a degenerate face), summed in
  // that order.
  std::vector<SbVec3f> result(static_cast<size_t>(n));
  const SbVec3f zero(0, 0, 0);
  std::vector<bool> done(size_t(n), false);
  for (int first = 0; first < n; first++) {
    if (done[size_t(first)]) continue;
    std::vector<int> members;
    for (int j = first;;) {
      members.push_back(j);
      done[size_t(j)] = true;
      j = ring[size_t(j)];
      if (j == first || j < 0) break;
    }
    std::sort(members.begin(), members.end());
    for (int i : members) {
      const SbVec3f &own = faceNormals[size_t(i)];
      const bool degenerate = equal(zero, own, tol);
      SbVec3f sum;
      bool any = false;
      for (int m : members) {
        const SbVec3f &f = faceNormals[size_t(m)];
        if (std::memcmp(&f, &own, sizeof own) != 0 && !degenerate && !(f.dot(own) > cosCrease)) continue;
        if (any)
          sum += f;
        else
          sum = f;
        any = true;
      }
      sum.normalize();
      result[size_t(i)] = sum;
    }
  }
  return result;
}

}  // namespace hash_normals

#endif

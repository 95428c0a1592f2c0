#include "SoNormalGenerator.h"

#include <cmath>
#include <cstring>

#include "SbBox3f.h"

SoNormalGenerator::SoNormalGenerator() : SoNormalGenerator(16) {}

SoNormalGenerator::SoNormalGenerator(int approxNumVertices)
    : points(nullptr),
      faceNormals(nullptr),
      vertexNormals(nullptr),
      numPoints(0),
      numVertexNormals(0),
      maxPoints(approxNumVertices > 0 ? approxNumVertices : 16),
      beginPolygonIndex(0) {
  points = new SbVec3f[maxPoints];
  faceNormals = new SbVec3f[maxPoints];
}

SoNormalGenerator::~SoNormalGenerator() {
  delete[] points;
  delete[] faceNormals;
  delete[] vertexNormals;
}

void SoNormalGenerator::grow() {
  int newMax = maxPoints * 2;
  SbVec3f *newPoints = new SbVec3f[newMax];
  SbVec3f *newNormals = new SbVec3f[newMax];
  for (int i = 0; i < numPoints; i++) {
    newPoints[i] = points[i];
    newNormals[i] = faceNormals[i];
  }
  delete[] points;
  delete[] faceNormals;
  points = newPoints;
  faceNormals = newNormals;
  maxPoints = newMax;
}

void SoNormalGenerator::beginPolygon() { beginPolygonIndex = numPoints; }

void SoNormalGenerator::polygonVertex(const SbVec3f &point) {
  if (points == nullptr) return;
  if (numPoints == maxPoints) grow();
  points[numPoints++] = point;
}

void SoNormalGenerator::endPolygon() {
  if (points == nullptr) return;
  int n = numPoints - beginPolygonIndex;
  SbVec3f sum(0, 0, 0);
  for (int i = 0; i < n; i++) {
    const SbVec3f &a = points[beginPolygonIndex + i];
    const SbVec3f &b = points[beginPolygonIndex + (i + 1) % n];
    sum += a.cross(b);
  }
  sum.normalize();
  for (int i = beginPolygonIndex; i < numPoints; i++) faceNormals[i] = sum;
}

void SoNormalGenerator::triangle(const SbVec3f &p1, const SbVec3f &p2, const SbVec3f &p3) {
  beginPolygon();
  polygonVertex(p1);
  polygonVertex(p2);
  polygonVertex(p3);
  endPolygon();
}

SbBool SoNormalGenerator::equal(const SbVec3f &a, const SbVec3f &b, float tolerance) {
  return std::fabs(a[0] - b[0]) <= tolerance && std::fabs(a[1] - b[1]) <= tolerance &&
         std::fabs(a[2] - b[2]) <= tolerance;
}

namespace {
// The cell of a coordinate along one axis, for cells of width w from the
// box's minimum. The clamp is taken in floating point, so infinite or
// undefined coordinates from a file never reach an out-of-range
// conversion.
long long cellOf(float coord, float min, double w) {
  double c = std::floor((static_cast<double>(coord) - min) / w);
  if (!(c >= -1e9)) return -1000000000LL;
  if (c > 1e9) return 1000000000LL;
  return static_cast<long long>(c);
}

int bucketOf(long long x, long long y, long long z, int n) {
  unsigned long long h = static_cast<unsigned long long>(x) * 73856093ULL ^
                         static_cast<unsigned long long>(y) * 19349663ULL ^
                         static_cast<unsigned long long>(z) * 83492791ULL;
  return static_cast<int>(h % static_cast<unsigned long long>(n));
}
}  // namespace

void SoNormalGenerator::generate(float creaseAngle) {
  if (points == nullptr) return;
  const int n = numPoints;
  const float cosCrease = static_cast<float>(std::cos(static_cast<double>(creaseAngle)));
  // The box of the finite points: a coordinate that is not a number, or an
  // infinite one, from a file must not make every point coincide.
  SbBox3f box;
  for (int i = 0; i < n; i++)
    if (std::isfinite(points[i][0]) && std::isfinite(points[i][1]) && std::isfinite(points[i][2]))
      box.extendBy(points[i]);
  SbVec3f size = box.isEmpty() ? SbVec3f(0, 0, 0) : box.getMax() - box.getMin();
  const SbVec3f min = box.isEmpty() ? SbVec3f(0, 0, 0) : box.getMin();
  const float tol = (size[0] + size[1] + size[2]) / 10000.0f;

  // Points are hashed by the cell of a grid whose cells are twice the
  // tolerance wide: a point's matches lie in the at most 2 x 2 x 2 cells
  // its tolerance box touches, whatever the shape's layout.
  const double w = tol > 0 ? 2.0 * tol : 1.0;
  int *heads = new int[n > 0 ? n : 1];
  int *chain = new int[n > 0 ? n : 1];
  int *ring = new int[n > 0 ? n : 1];
  for (int i = 0; i < n; i++) heads[i] = chain[i] = ring[i] = -1;
  for (int i = 0; i < n; i++) {
    const SbVec3f &p = points[i];
    int home = bucketOf(cellOf(p[0], min[0], w), cellOf(p[1], min[1], w), cellOf(p[2], min[2], w), n);
    chain[i] = heads[home];
    heads[home] = i;
    long long lo[3], hi[3];
    for (int a = 0; a < 3; a++) {
      lo[a] = cellOf(p[a] - tol, min[a], w);
      hi[a] = cellOf(p[a] + tol, min[a], w);
      if (hi[a] - lo[a] > 2) hi[a] = lo[a] + 2;
    }
    SbBool found = FALSE;
    for (long long x = lo[0]; x <= hi[0] && !found; x++)
      for (long long y = lo[1]; y <= hi[1] && !found; y++)
        for (long long z = lo[2]; z <= hi[2] && !found; z++)
          for (int j = heads[bucketOf(x, y, z, n)]; j >= 0; j = chain[j]) {
            if (j == i || !equal(points[j], p, tol)) continue;
            ring[i] = ring[j];
            ring[j] = i;
            found = TRUE;
            break;
          }
    if (!found) ring[i] = i;
  }

  // The point storage becomes the result.
  vertexNormals = points;
  points = nullptr;
  numVertexNormals = n;
  const SbVec3f zero(0, 0, 0);
  for (int i = 0; i < n; i++) {
    SbVec3f sum = faceNormals[i];
    SbBool degenerate = equal(zero, faceNormals[i], tol);
    for (int j = ring[i]; j != i && j >= 0; j = ring[j])
      if (degenerate || faceNormals[j].dot(faceNormals[i]) > cosCrease) sum += faceNormals[j];
    sum.normalize();
    vertexNormals[i] = sum;
  }
  delete[] heads;
  delete[] chain;
  delete[] ring;
}

void SoNormalGenerator::setNormal(int index, const SbVec3f &normal) {
  if (index < 0) return;
  if (index >= numVertexNormals) {
    int newNum = numVertexNormals > 0 ? numVertexNormals : 1;
    while (newNum <= index) newNum *= 2;
    SbVec3f *grown = new SbVec3f[newNum];
    for (int i = 0; i < numVertexNormals; i++) grown[i] = vertexNormals[i];
    delete[] vertexNormals;
    vertexNormals = grown;
    numVertexNormals = newNum;
  }
  vertexNormals[index] = normal;
}

#include "SoNormalGenerator.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "SbBox3f.h"

SoNormalGenerator::SoNormalGenerator() : SoNormalGenerator(16) {}

SoNormalGenerator::SoNormalGenerator(int approxNumVertices)
    : points(nullptr),
      pointIndex(nullptr),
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
  delete[] pointIndex;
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
  if (pointIndex != nullptr) {
    int32_t *newIndex = new int32_t[newMax];
    std::memcpy(newIndex, pointIndex, sizeof(int32_t) * static_cast<size_t>(numPoints));
    delete[] pointIndex;
    pointIndex = newIndex;
  }
  maxPoints = newMax;
}

void SoNormalGenerator::beginPolygon() { beginPolygonIndex = numPoints; }

void SoNormalGenerator::polygonVertex(const SbVec3f &point) {
  if (points == nullptr) return;
  if (numPoints == maxPoints) grow();
  if (pointIndex != nullptr) pointIndex[numPoints] = -1;
  points[numPoints++] = point;
}

void SoNormalGenerator::polygonVertex(const SbVec3f &point, int32_t coordIndex) {
  if (points == nullptr) return;
  if (numPoints == maxPoints) grow();
  if (pointIndex == nullptr) {
    pointIndex = new int32_t[maxPoints];
    for (int i = 0; i < numPoints; i++) pointIndex[i] = -1;
  }
  pointIndex[numPoints] = coordIndex >= 0 ? coordIndex : -1;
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

// Points whose positions are the same share a ring when no two distinct
// positions lie within the tolerance of each other: the hash then finds,
// for each point, exactly the earlier points of its position, the newest
// first (they share a grid cell, hence a bucket, and are chained newest
// first), so every point joins the ring after the last earlier point of its
// position and each ring holds its points in the order they came. Those
// rings are built here from the positions: each distinct position is
// looked up once in a grid of cells eight tolerances wide (a point within
// the tolerance of another lies at most an eighth of a cell from it along
// each axis), and a point given with a coordinate index already seen takes
// that coordinate's position without a look-up.
bool SoNormalGenerator::ringsByPosition(float tol, const SbVec3f &min, int *ring) const {
  const int n = numPoints;
  // A tolerance this small or large leaves the rounding of the comparison
  // outside the cell bounds below.
  if (!(tol >= 1e-30f && tol <= 1e30f)) return false;
  const double cell = 8.0 * static_cast<double>(tol);
  const double reach = 0.15;   // > 1/8 of a cell, with room for rounding
  const double far = 1 << 20;  // cells per axis the keys hold

  // One entry per distinct position: the position, the next position in
  // its grid cell, the first and last point there.
  struct Position {
    SbVec3f at;
    int nextInCell, first, last;
  };
  std::vector<Position> positions;
  positions.reserve(static_cast<size_t>(n / 4 + 16));
  // Cells, by open addressing: keys and the newest position in each; the
  // table doubles whenever it is half full, the cells' chains made again in
  // the order of the positions (so still newest first).
  size_t slots = 1024;
  int slotBits = 10;
  const uint64_t EMPTY = ~uint64_t(0);
  std::vector<uint64_t> keys(slots, EMPTY), cellOfPosition;
  std::vector<int> heads(slots, -1);
  auto slotOf = [&](uint64_t key) -> size_t {
    size_t s = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - slotBits));
    while (keys[s] != key && keys[s] != EMPTY) s = (s + 1) & (slots - 1);
    return s;
  };
  auto keyOf = [](int64_t x, int64_t y, int64_t z) {
    return static_cast<uint64_t>(x) | static_cast<uint64_t>(y) << 21 | static_cast<uint64_t>(z) << 42;
  };
  auto grow = [&] {
    slots *= 2;
    slotBits++;
    keys.assign(slots, EMPTY);
    heads.assign(slots, -1);
    for (size_t q = 0; q < positions.size(); q++) {
      const size_t s = slotOf(cellOfPosition[q]);
      keys[s] = cellOfPosition[q];
      positions[q].nextInCell = heads[s];
      heads[s] = static_cast<int>(q);
    }
  };
  // The position of p: an existing one, a new one, or -1 when p lies within
  // the tolerance of another position or is not finite.
  auto locate = [&](const SbVec3f &p) -> int {
    int64_t lo[3], hi[3], home[3];
    for (int a = 0; a < 3; a++) {
      const double t = (static_cast<double>(p[a]) - static_cast<double>(min[a])) / cell;
      if (!(t >= 0.0 && t < far)) return -1;
      // One more, so that the cell below the first is 0.
      home[a] = static_cast<int64_t>(t) + 1;
      const double below = t - reach;  // > -1
      lo[a] = below < 0.0 ? 0 : static_cast<int64_t>(below) + 1;
      hi[a] = static_cast<int64_t>(t + reach) + 1;
    }
    int same = -1;
    for (int64_t x = lo[0]; x <= hi[0]; x++)
      for (int64_t y = lo[1]; y <= hi[1]; y++)
        for (int64_t z = lo[2]; z <= hi[2]; z++) {
          const size_t s = slotOf(keyOf(x, y, z));
          for (int q = heads[s]; q >= 0; q = positions[static_cast<size_t>(q)].nextInCell) {
            const SbVec3f &at = positions[static_cast<size_t>(q)].at;
            if (at == p)
              same = q;
            else if (equal(at, p, tol))
              return -1;
          }
        }
    if (same >= 0) return same;
    if ((positions.size() + 1) * 2 > slots) grow();
    const uint64_t key = keyOf(home[0], home[1], home[2]);
    const size_t s = slotOf(key);
    keys[s] = key;
    positions.push_back(Position{p, heads[s], -1, -1});
    cellOfPosition.push_back(key);
    heads[s] = static_cast<int>(positions.size() - 1);
    return heads[s];
  };

  // The position of each coordinate index met, where the indices are few
  // enough to be kept in a table.
  std::vector<int> ofIndex;
  if (pointIndex != nullptr) {
    int32_t top = -1;
    for (int i = 0; i < n; i++) top = pointIndex[i] > top ? pointIndex[i] : top;
    if (top >= 0 && top < 4 * n + 1024) ofIndex.assign(static_cast<size_t>(top) + 1, -1);
  }
  for (int i = 0; i < n; i++) {
    const SbVec3f &p = points[i];
    const int32_t index = ofIndex.empty() ? -1 : pointIndex[i];
    int at = index >= 0 ? ofIndex[static_cast<size_t>(index)] : -1;
    // A coordinate whose point differs from the one seen first is looked up
    // by its point.
    if (at < 0 || !(positions[static_cast<size_t>(at)].at == p)) {
      at = locate(p);
      if (at < 0) return false;
      if (index >= 0) ofIndex[static_cast<size_t>(index)] = at;
    }
    Position &pos = positions[static_cast<size_t>(at)];
    if (pos.last < 0) {
      ring[i] = i;
      pos.first = i;
    } else {
      ring[i] = pos.first;
      ring[pos.last] = i;
    }
    pos.last = i;
  }
  return true;
}

void SoNormalGenerator::ringsByHash(float tol, const SbVec3f &min, int *ring) const {
  const int n = numPoints;
  // Points are hashed by the cell of a grid whose cells are twice the
  // tolerance wide: a point's matches lie in the at most 2 x 2 x 2 cells
  // its tolerance box touches, whatever the shape's layout.
  const double w = tol > 0 ? 2.0 * tol : 1.0;
  std::vector<int> heads(static_cast<size_t>(n), -1), chain(static_cast<size_t>(n), -1);
  for (int i = 0; i < n; i++) ring[i] = -1;
  for (int i = 0; i < n; i++) {
    const SbVec3f &p = points[i];
    int home = bucketOf(cellOf(p[0], min[0], w), cellOf(p[1], min[1], w), cellOf(p[2], min[2], w), n);
    chain[static_cast<size_t>(i)] = heads[static_cast<size_t>(home)];
    heads[static_cast<size_t>(home)] = i;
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
          for (int j = heads[static_cast<size_t>(bucketOf(x, y, z, n))]; j >= 0; j = chain[static_cast<size_t>(j)]) {
            if (j == i || !equal(points[j], p, tol)) continue;
            ring[i] = ring[j];
            ring[j] = i;
            found = TRUE;
            break;
          }
    if (!found) ring[i] = i;
  }
}

namespace {
// The bytes all shapes keep (see Kept). One thread generates at a time
// in the program; the count is atomic all the same.
std::atomic<size_t> keptBytes{0};

// Two 64-bit mixes over a block, the even and the odd words each through
// its own multiplier, shift and rotation, then crossed: a fingerprint of
// what normals were made from.
void fingerprint(const void *data, size_t bytes, uint64_t key[2]) {
  const unsigned char *p = static_cast<const unsigned char *>(data);
  uint64_t a = key[0], b = key[1];
  size_t i = 0;
  for (; i + 16 <= bytes; i += 16) {
    uint64_t w0, w1;
    std::memcpy(&w0, p + i, sizeof w0);
    std::memcpy(&w1, p + i + 8, sizeof w1);
    a = (a ^ w0) * 0x9E3779B97F4A7C15ULL;
    b = (b ^ w1) * 0xC2B2AE3D27D4EB4FULL;
    a ^= a >> 32;
    b = (b << 23) | (b >> 41);
  }
  uint64_t tail[2] = {0, 0};
  std::memcpy(tail, p + i, bytes - i);
  a = (a ^ tail[0] ^ bytes) * 0x9E3779B97F4A7C15ULL;
  b = (b ^ tail[1] ^ a) * 0xC2B2AE3D27D4EB4FULL;
  a ^= b >> 29;
  key[0] = a ^ (a >> 31);
  key[1] = b ^ (b >> 33);
}
}  // namespace

void SoNormalGenerator::Kept::clear() {
  if (normals != nullptr) keptBytes -= sizeof(SbVec3f) * static_cast<size_t>(num);
  delete[] normals;
  normals = nullptr;
  num = -1;
}

size_t SoNormalGenerator::Kept::totalBytes() { return keptBytes; }

void SoNormalGenerator::generate(float creaseAngle, Kept *kept) {
  if (points == nullptr) return;
  const int n = numPoints;
  // The normals depend on the points, their face normals (which carry
  // the polygons) and the crease angle alone.
  uint64_t key[2] = {0x6E6F726D616C73ULL, 0x6B657074ULL};
  if (kept != nullptr) {
    const size_t bytes = sizeof(SbVec3f) * static_cast<size_t>(n);
    fingerprint(points, bytes, key);
    fingerprint(faceNormals, bytes, key);
    fingerprint(&creaseAngle, sizeof creaseAngle, key);
    if (kept->normals != nullptr && kept->num == n && kept->key[0] == key[0] && kept->key[1] == key[1]) {
      std::memcpy(static_cast<void *>(points), kept->normals, bytes);
      vertexNormals = points;
      points = nullptr;
      delete[] pointIndex;
      pointIndex = nullptr;
      numVertexNormals = n;
      return;
    }
    kept->clear();
  }
  const float cosCrease = static_cast<float>(std::cos(static_cast<double>(creaseAngle)));
  // The box of the finite points: a coordinate that is not a number, or an
  // infinite one, from a file must not make every point coincide.
  SbBox3f box;
  SbVec3f &lowest = box.getMin(), &highest = box.getMax();
  for (int i = 0; i < n; i++) {
    const SbVec3f &p = points[i];
    if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) continue;
    for (int a = 0; a < 3; a++) {  // as SbBox3f::extendBy
      if (p[a] < lowest[a]) lowest[a] = p[a];
      if (p[a] > highest[a]) highest[a] = p[a];
    }
  }
  SbVec3f size = box.isEmpty() ? SbVec3f(0, 0, 0) : box.getMax() - box.getMin();
  const SbVec3f min = box.isEmpty() ? SbVec3f(0, 0, 0) : box.getMin();
  const float tol = (size[0] + size[1] + size[2]) / 10000.0f;

  std::vector<int> ring(static_cast<size_t>(n > 0 ? n : 1));
  if (!ringsByPosition(tol, min, ring.data())) ringsByHash(tol, min, ring.data());

  // The point storage becomes the result.
  vertexNormals = points;
  points = nullptr;
  delete[] pointIndex;
  pointIndex = nullptr;
  numVertexNormals = n;
  const SbVec3f zero(0, 0, 0);
  for (int i = 0; i < n; i++) {
    SbVec3f sum = faceNormals[i];
    SbBool degenerate = equal(zero, faceNormals[i], tol);
    for (int j = ring[static_cast<size_t>(i)]; j != i && j >= 0; j = ring[static_cast<size_t>(j)])
      if (degenerate || faceNormals[j].dot(faceNormals[i]) > cosCrease) sum += faceNormals[j];
    sum.normalize();
    vertexNormals[i] = sum;
  }
  const size_t bytes = sizeof(SbVec3f) * static_cast<size_t>(n);
  if (kept != nullptr && n > 0 && keptBytes + bytes <= keptBytesMax) {
    kept->normals = new SbVec3f[static_cast<size_t>(n)];
    std::memcpy(static_cast<void *>(kept->normals), vertexNormals, bytes);
    kept->num = n;
    kept->key[0] = key[0];
    kept->key[1] = key[1];
    keptBytes += bytes;
  }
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

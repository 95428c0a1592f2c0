#include "SoNormalGenerator.h"
#include "SoLongWork.h"

#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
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
// The seed of the hashes below, drawn once a run: where points fall in the
// tables cannot be foreseen from a file, so no file can crowd a bucket on
// purpose. (What the tables find never depends on it: only how long their
// probes and lists are.)
struct HashSeed {
  uint64_t k[3];
};

HashSeed &hashSeed() {
  static HashSeed seed = [] {
    HashSeed s;
    if (getrandom(s.k, sizeof s.k, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof s.k)) {
      // No entropy to be had yet: the clock, the process and where this
      // run's code and stack lie.
      struct timespec now;
      clock_gettime(CLOCK_REALTIME, &now);
      const uint64_t parts[3] = {static_cast<uint64_t>(now.tv_nsec) ^ static_cast<uint64_t>(now.tv_sec) << 30,
                                 static_cast<uint64_t>(getpid()) ^ reinterpret_cast<uintptr_t>(&now),
                                 reinterpret_cast<uintptr_t>(&hashSeed)};
      for (int i = 0; i < 3; i++) s.k[i] = parts[i] * 0x9E3779B97F4A7C15ULL ^ parts[(i + 1) % 3];
    }
    return s;
  }();
  return seed;
}

// A 64-bit mix in which every bit of the result depends on every bit of v.
inline uint64_t mix64(uint64_t v) {
  v ^= v >> 33;
  v *= 0xFF51AFD7ED558CCDULL;
  v ^= v >> 33;
  v *= 0xC4CEB9FE1A85EC53ULL;
  v ^= v >> 33;
  return v;
}

// A seeded hash of three 32-bit words.
inline uint64_t hash3(uint32_t a, uint32_t b, uint32_t c) {
  const HashSeed &seed = hashSeed();
  return mix64(mix64((static_cast<uint64_t>(a) << 32 | b) ^ seed.k[0]) ^ c ^ seed.k[1]);
}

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

// The bucket of a cell (coordinates within +-1e9, as cellOf makes them)
// among n.
int bucketOf(long long x, long long y, long long z, int n) {
  const uint64_t h = hash3(static_cast<uint32_t>(x), static_cast<uint32_t>(y), static_cast<uint32_t>(z));
  return static_cast<int>((h >> 32) * static_cast<uint64_t>(n) >> 32);
}
}  // namespace

void SoNormalGenerator::setHashSeed(uint64_t k0, uint64_t k1, uint64_t k2) { hashSeed() = HashSeed{{k0, k1, k2}}; }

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
bool SoNormalGenerator::ringsByPosition(float tol, const SbVec3f &min, int *ring) {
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
  const uint64_t keySeed = hashSeed().k[2];
  auto slotOf = [&](uint64_t key) -> size_t {
    size_t s = static_cast<size_t>(mix64(key ^ keySeed) >> (64 - slotBits));
    for (; keys[s] != key && keys[s] != EMPTY; steps++) s = (s + 1) & (slots - 1);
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
            steps++;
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
  uint32_t work = 0;
  for (int i = 0; i < n; i++) {
    SoLongWork::step(work);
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

// Each point joins the ring of the newest earlier point within the
// tolerance that the search through the cells its tolerance box touches
// meets first (a cell's bucket walked newest first). The buckets hold the
// distinct positions of their points rather than the points, each
// position moved to the front when a point comes to it: the first position
// within the tolerance in a bucket holds the newest point within it there,
// so the rings are those of a walk through every point, and a position of
// thousands of points costs one step, not thousands, to every point that
// looks past it. A point that has looked at kMostPositions positions
// without a match stops there and joins the ring of the newest of the
// last point at its own position and the last few points within the
// tolerance, if any: bounded work however the positions crowd. A bucket
// holds the positions of the cells the run's seeded hash sends there;
// those of other cells than the one searched are passed over (so what is
// found never depends on the hash), and at most kMostPositions of them
// too.
void SoNormalGenerator::ringsByHash(float tol, const SbVec3f &min, int *ring) {
  constexpr int kMostPositions = 256, kRecent = 16;
  const int n = numPoints;
  // Points are hashed by the cell of a grid whose cells are twice the
  // tolerance wide: a point's matches lie in the at most 2 x 2 x 2 cells
  // its tolerance box touches, whatever the shape's layout.
  const double w = tol > 0 ? 2.0 * tol : 1.0;
  struct Position {
    uint32_t bits[3];
    int newest;         // the last point there so far, -1 before the first
    int bucket;         // where it is listed, -1 before its first point
    int before, after;  // its neighbours in the bucket's list, newest first
    int32_t cell[3];    // its cell (once listed)
  };
  std::vector<Position> positions;
  positions.reserve(static_cast<size_t>(n / 2 + 16));
  std::vector<int> heads(static_cast<size_t>(n > 0 ? n : 1), -1);
  // The positions by their bits, by open addressing.
  size_t slots = 16;
  while (slots < 2 * static_cast<size_t>(n)) slots *= 2;
  std::vector<int> slotPosition(slots, -1);
  const auto positionOf = [&](const SbVec3f &p) {
    uint32_t b[3];
    std::memcpy(b, p.getValue(), sizeof b);
    size_t s = static_cast<size_t>(hash3(b[0], b[1], b[2])) & (slots - 1);
    for (;; s = (s + 1) & (slots - 1), steps++) {
      const int q = slotPosition[s];
      if (q < 0) break;
      const uint32_t *at = positions[static_cast<size_t>(q)].bits;
      if (at[0] == b[0] && at[1] == b[1] && at[2] == b[2]) return q;
    }
    slotPosition[s] = static_cast<int>(positions.size());
    positions.push_back(Position{{b[0], b[1], b[2]}, -1, -1, -1, -1, {0, 0, 0}});
    return static_cast<int>(positions.size() - 1);
  };

  uint32_t work = 0;
  for (int i = 0; i < n; i++) {
    SoLongWork::step(work);
    const SbVec3f &p = points[i];
    const int own = positionOf(p);
    long long lo[3], hi[3];
    for (int a = 0; a < 3; a++) {
      lo[a] = cellOf(p[a] - tol, min[a], w);
      hi[a] = cellOf(p[a] + tol, min[a], w);
      if (hi[a] - lo[a] > 2) hi[a] = lo[a] + 2;
    }
    int found = -1;
    int left = kMostPositions, othersLeft = kMostPositions;
    bool stopped = false;
    for (long long x = lo[0]; x <= hi[0] && found < 0 && !stopped; x++)
      for (long long y = lo[1]; y <= hi[1] && found < 0 && !stopped; y++)
        for (long long z = lo[2]; z <= hi[2] && found < 0 && !stopped; z++)
          for (int q = heads[static_cast<size_t>(bucketOf(x, y, z, n))]; q >= 0;
               q = positions[static_cast<size_t>(q)].after) {
            const Position &there = positions[static_cast<size_t>(q)];
            const bool other = there.cell[0] != x || there.cell[1] != y || there.cell[2] != z;
            int &budget = other ? othersLeft : left;
            if (budget == 0) {
              stopped = true;
              break;
            }
            budget--;
            steps++;
            if (other) continue;
            const int j = there.newest;
            if (!equal(points[j], p, tol)) continue;
            found = j;
            break;
          }
    Position &at = positions[static_cast<size_t>(own)];
    if (found < 0 && stopped) {
      // The newest of the last point at its own position and the last
      // kRecent points within the tolerance: points that came together
      // mostly lie together.
      found = at.newest;
      for (int j = i - 1; j >= 0 && j >= i - kRecent && j > found; j--) {
        steps++;
        if (equal(points[j], p, tol)) {
          found = j;
          break;
        }
      }
    }
    if (found >= 0) {
      ring[i] = ring[found];
      ring[found] = i;
    } else {
      ring[i] = i;
    }
    // The position goes to the front of its bucket's list.
    if (at.bucket >= 0) {
      if (at.before >= 0)
        positions[static_cast<size_t>(at.before)].after = at.after;
      else
        heads[static_cast<size_t>(at.bucket)] = at.after;
      if (at.after >= 0) positions[static_cast<size_t>(at.after)].before = at.before;
    } else {
      for (int a = 0; a < 3; a++) at.cell[a] = static_cast<int32_t>(cellOf(p[a], min[a], w));
      at.bucket = bucketOf(at.cell[0], at.cell[1], at.cell[2], n);
    }
    at.before = -1;
    at.after = heads[static_cast<size_t>(at.bucket)];
    if (at.after >= 0) positions[static_cast<size_t>(at.after)].before = own;
    heads[static_cast<size_t>(at.bucket)] = own;
    at.newest = i;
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

namespace {
// The bits of a face normal: points whose faces have the same normal are
// told apart by nothing in the smoothing.
struct NormalBits {
  uint32_t b[3];
  bool operator==(const NormalBits &o) const { return b[0] == o.b[0] && b[1] == o.b[1] && b[2] == o.b[2]; }
};

NormalBits bitsOf(const SbVec3f &v) {
  NormalBits n;
  std::memcpy(n.b, v.getValue(), sizeof n.b);
  return n;
}

bool finite(const SbVec3f &v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

// The cell of a unit direction on a cube of kSide x kSide cells a face (the
// axis it leans along most, its sign, and where it meets that face).
constexpr int kSide = 8;
int directionCell(const SbVec3f &v) {
  int axis = 0;
  for (int a = 1; a < 3; a++)
    if (std::fabs(v[a]) > std::fabs(v[axis])) axis = a;
  const float major = std::fabs(v[axis]);
  int cell = axis * 2 + (v[axis] < 0.0f ? 1 : 0);
  for (int k = 1; k <= 2; k++) {
    const float t = major > 0.0f ? v[(axis + k) % 3] / major : 0.0f;  // -1 .. 1
    int c = static_cast<int>((t + 1.0f) * 0.5f * kSide);
    c = c < 0 ? 0 : (c >= kSide ? kSide - 1 : c);
    cell = cell * kSide + c;
  }
  return cell;  // < 6 * kSide * kSide
}

// Whether every pair of the normals (none degenerate or not finite) lies
// within the crease angle of each other, shown by all of them lying well
// within half of it from their mean: then each takes all.
template <class Units>
bool withinHalfCrease(const Units &units, float cosCrease) {
  double axis[3] = {0, 0, 0};
  for (const auto &u : units) {
    if (u.degenerate || !finite(u.value)) return false;
    for (int a = 0; a < 3; a++) axis[a] += u.value[a];
  }
  const double length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
  if (!(length > 0.0)) return false;
  double leastCos = 1.0;
  for (const auto &u : units) {
    const SbVec3f &v = u.value;
    const double l = std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2]);
    const double c = (axis[0] * v[0] + axis[1] * v[1] + axis[2] * v[2]) / (length * l);
    leastCos = c < leastCos ? c : leastCos;
  }
  // The crease the dot products are held to (dot > cosCrease), less room
  // for their rounding.
  const double crease = std::acos(std::max(-1.0, std::min(1.0, double(cosCrease))));
  return 2.0 * std::acos(std::max(-1.0, std::min(1.0, leastCos))) + 0.01 < crease;
}

// The smoothing of one position at a time. A point's normal is the sum of
// the face normals of the points at its position that it takes, in the
// order those points came: its own, those of the same value, and every
// other within the crease angle of its own (all of them for a degenerate
// face). So points whose faces take the same faces get the same normal to
// the last bit. The usual position, where every face takes every other,
// costs its pairs of faces and one sum; a position of many points is first
// gathered into its distinct normals ("units", by value), so that it costs
// its points plus the pairs of distinct normals. Past kMostUnits distinct
// normals at one position (a fan of many faces, each turned its own way):
// when they all lie within half the crease angle of their mean, each takes
// all; otherwise the normals are gathered by direction into at most
// 6 x kSide x kSide cells (plus one for degenerate faces and one for faces
// without a finite normal), the crease angle is tested between the cells'
// mean directions, and a point takes the sums of the cells its cell takes,
// in the order the cells came: bounded work.
class RingSmoothing {
 public:
  RingSmoothing(const SbVec3f *faces, SbVec3f *results, float tolerance, float crease, uint64_t &stepCount)
      : faceNormals(faces), vertexNormals(results), tol(tolerance), cosCrease(crease), steps(stepCount) {}

  // The points of point i's ring (none smoothed yet): each its normal.
  void position(int *ring, int i) {
    gatherMembers(ring, i);
    const size_t k = members.size();
    steps += k;
    if (k == 1) {
      SbVec3f sum = faceNormals[i];
      sum.normalize();
      vertexNormals[i] = sum;
    } else if (k <= kFew) {
      fewByPairs();
    } else {
      manyByUnits();
    }
  }

 private:
  static constexpr int kMostUnits = 64;
  static constexpr size_t kFew = 16;  // points at a position compared pair by pair
  struct Unit {
    SbVec3f value, sum, result;
    NormalBits bits;
    int group;
    bool degenerate;
  };

  bool degenerate(const SbVec3f &f) const { return SoNormalGenerator::equal(SbVec3f(0, 0, 0), f, tol) != FALSE; }

  // The members: the points of the ring through i in the order they came,
  // each marked smoothed (-1) in the ring.
  void gatherMembers(int *ring, int i) {
    members.clear();
    bool sorted = true;
    int j = i;
    do {
      if (!members.empty() && j < members.back()) sorted = false;
      members.push_back(j);
      j = ring[j];
    } while (j != i && j >= 0);
    if (!sorted) std::sort(members.begin(), members.end());
    for (int m : members) ring[m] = -1;
  }

  // The normalised sum of the face normals of the members `take` says, in
  // their order (the first taken as it is).
  template <class Take>
  SbVec3f sumOf(Take take) {
    SbVec3f sum;
    bool any = false;
    for (size_t m = 0; m < members.size(); m++) {
      if (!take(m)) continue;
      const SbVec3f &f = faceNormals[members[m]];
      if (any)
        sum += f;
      else
        sum = f;
      any = true;
    }
    steps += members.size();
    sum.normalize();
    return sum;
  }

  // Every member takes every other: one sum for all.
  void allTakeAll() {
    const SbVec3f all = sumOf([](size_t) { return true; });
    for (int m : members) vertexNormals[m] = all;
  }

  // A few points: their faces compared pair by pair.
  void fewByPairs() {
    const size_t k = members.size();
    // Whether point b takes point a's face (and, the dot product being
    // the same both ways, a takes b's unless one of them is degenerate).
    bool all = true;
    for (size_t a = 0; a < k && all; a++) {
      const SbVec3f &fa = faceNormals[members[a]];
      for (size_t b = a + 1; b < k && all; b++) {
        const SbVec3f &fb = faceNormals[members[b]];
        steps++;
        all = fb.dot(fa) > cosCrease || bitsOf(fa) == bitsOf(fb) || (degenerate(fa) && degenerate(fb));
      }
    }
    if (all) {
      allTakeAll();
      return;
    }
    results.resize(k);
    for (size_t a = 0; a < k; a++) {
      const SbVec3f &fa = faceNormals[members[a]];
      const NormalBits ba = bitsOf(fa);
      // A point whose face has the value of an earlier one's takes its sum.
      size_t same = 0;
      while (same < a && !(bitsOf(faceNormals[members[same]]) == ba)) same++;
      if (same < a) {
        results[a] = results[same];
        continue;
      }
      const bool da = degenerate(fa);
      results[a] = sumOf([&](size_t m) {
        const SbVec3f &f = faceNormals[members[m]];
        return da || bitsOf(f) == ba || f.dot(fa) > cosCrease;
      });
    }
    for (size_t a = 0; a < k; a++) vertexNormals[members[a]] = results[a];
  }

  // Many points: gathered into units first, whose results the members take.
  void manyByUnits() {
    gatherUnits();
    if (units.size() <= static_cast<size_t>(kMostUnits)) {
      if (unitsAllTakeAll()) {
        allTakeAll();
        return;
      }
      unitSums();
    } else if (withinHalfCrease(units, cosCrease)) {
      allTakeAll();
      return;
    } else {
      cellSums();
    }
    for (size_t m = 0; m < members.size(); m++)
      vertexNormals[members[m]] = units[static_cast<size_t>(unitOf[m])].result;
  }

  // The units, in the order their normals came, by open addressing; each
  // member's unit.
  void gatherUnits() {
    const size_t k = members.size();
    units.clear();
    unitOf.resize(k);
    size_t slots = 32;
    while (slots < 2 * k) slots *= 2;
    if (slotUnit.size() < slots) {
      slotUnit.assign(slots, -1);
      slotStamp.assign(slots, 0);
    }
    if (++stamp == 0) {  // the stamps wrapped: every slot is free again
      std::fill(slotStamp.begin(), slotStamp.end(), 0u);
      stamp = 1;
    }
    const size_t mask = slotUnit.size() - 1;
    for (size_t m = 0; m < k; m++) {
      const SbVec3f &f = faceNormals[members[m]];
      const NormalBits bits = bitsOf(f);
      int u = -1;
      size_t s =
          static_cast<size_t>(((bits.b[0] * 0x9E3779B1u) ^ (bits.b[1] * 0x85EBCA77u) ^ (bits.b[2] * 0xC2B2AE3Du)) *
                              0x27D4EB2Fu) &
          mask;
      for (; slotStamp[s] == stamp; s = (s + 1) & mask, steps++)
        if (units[static_cast<size_t>(slotUnit[s])].bits == bits) {
          u = slotUnit[s];
          break;
        }
      if (u < 0) {
        slotStamp[s] = stamp;
        slotUnit[s] = static_cast<int>(units.size());
        u = static_cast<int>(units.size());
        units.push_back(Unit{f, f, f, bits, -1, degenerate(f)});
      } else {
        units[static_cast<size_t>(u)].sum += f;
      }
      unitOf[m] = u;
    }
  }

  // Whether every unit takes every other (units compared pair by pair).
  bool unitsAllTakeAll() {
    const size_t d = units.size();
    bool all = true;
    for (size_t a = 0; a < d && all; a++)
      for (size_t b = a + 1; b < d && all; b++) {
        steps++;
        all = units[b].value.dot(units[a].value) > cosCrease || (units[a].degenerate && units[b].degenerate);
      }
    return all;
  }

  // Each unit's result: the sum of the members whose units it takes.
  void unitSums() {
    for (size_t a = 0; a < units.size(); a++) {
      const Unit &ua = units[a];
      units[a].result = sumOf([&](size_t m) {
        const Unit &ub = units[static_cast<size_t>(unitOf[m])];
        return &ub == &ua || ua.degenerate || ub.value.dot(ua.value) > cosCrease;
      });
    }
  }

  // Each unit's result by the cells of direction (gatherCells): the sum of
  // the cells its cell takes.
  void cellSums() {
    gatherCells();
    const size_t count = groups.size();
    steps += static_cast<uint64_t>(count) * count;
    for (size_t a = 0; a < count; a++) {
      Unit &ga = groups[a];
      SbVec3f sum;
      bool any = false;
      for (size_t b = 0; b < count; b++) {
        const Unit &gb = groups[b];
        if (b != a && !ga.degenerate && !(gb.value.dot(ga.value) > cosCrease)) continue;
        if (any)
          sum += gb.sum;
        else
          sum = gb.sum;
        any = true;
      }
      sum.normalize();
      ga.result = sum;
    }
    for (Unit &u : units) u.result = groups[static_cast<size_t>(u.group)].result;
  }

  // The units gathered by direction: each cell's normals summed in the
  // order they came, its mean direction standing for them.
  void gatherCells() {
    const SbVec3f zero(0, 0, 0);
    groups.clear();
    for (Unit &u : units) {
      const size_t cell = u.degenerate       ? cellGroup.size() - 2
                          : !finite(u.value) ? cellGroup.size() - 1
                                             : static_cast<size_t>(directionCell(u.value));
      if (cellGroup[cell] < 0) {
        cellGroup[cell] = static_cast<int>(groups.size());
        groupsUsed.push_back(static_cast<int>(cell));
        groups.push_back(Unit{zero, u.sum, zero, u.bits, -1, u.degenerate});
      } else {
        groups[static_cast<size_t>(cellGroup[cell])].sum += u.sum;
      }
      u.group = cellGroup[cell];
    }
    for (int cell : groupsUsed) cellGroup[static_cast<size_t>(cell)] = -1;
    groupsUsed.clear();
    for (Unit &g : groups) {
      g.value = g.degenerate ? zero : g.sum;
      if (!g.degenerate) g.value.normalize();
    }
  }

  const SbVec3f *faceNormals;
  SbVec3f *vertexNormals;
  const float tol, cosCrease;
  uint64_t &steps;
  // Work space kept from one position to the next.
  std::vector<int> members, unitOf;
  std::vector<Unit> units, groups;
  std::vector<SbVec3f> results;
  // Distinct normals of a large position, by open addressing.
  std::vector<int> slotUnit;
  std::vector<uint32_t> slotStamp;
  uint32_t stamp = 0;
  std::vector<int> cellGroup = std::vector<int>(6 * kSide * kSide + 2, -1);
  std::vector<int> groupsUsed;
};
}  // namespace

void SoNormalGenerator::smoothRings(int *ring, float tol, float cosCrease) {
  RingSmoothing smoothing(faceNormals, vertexNormals, tol, cosCrease, steps);
  uint32_t work = 0;
  for (int i = 0; i < numVertexNormals; i++) {
    SoLongWork::step(work);
    if (ring[i] < 0) continue;  // smoothed with an earlier point
    smoothing.position(ring, i);
  }
}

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
  steps = static_cast<uint64_t>(n);
  // The normals depend on the points, their face normals (which carry
  // the polygons) and the crease angle alone.
  // (Seeded for the run, so that no file can be made to take another's.)
  uint64_t key[2] = {0x6E6F726D616C73ULL ^ hashSeed().k[1], 0x6B657074ULL ^ hashSeed().k[2]};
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
  smoothRings(ring.data(), tol, cosCrease);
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

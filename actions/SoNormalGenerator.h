#ifndef GLIMMORA_SONORMALGENERATOR_H
#define GLIMMORA_SONORMALGENERATOR_H

#include <cstddef>
#include <cstdint>

#include "SbVec3f.h"

// Computes vertex normals for polygons: a face normal per polygon, then
// for every vertex the average of the face normals at its position whose
// angle to its own face lies within the crease angle, summed in one order
// for the whole position (the order the normals came), so that the
// vertices of a position that average the same faces get the same normal
// to the last bit, and many faces at one position cost no more than a
// pass over them. Coincident
// positions are found through a hash of grid cells twice the tolerance
// wide, the tolerance scaling with the object. Where no two distinct
// positions lie within the tolerance of each other (the usual shape), the
// points that share a position are found by the position itself instead,
// once per coordinate when the shape names the coordinate of each point:
// the same coincidences in the same order, so the same normals.
class SoNormalGenerator {
 public:
  SoNormalGenerator();
  explicit SoNormalGenerator(int approxNumVertices);
  ~SoNormalGenerator();
  SoNormalGenerator(const SoNormalGenerator &) = delete;
  SoNormalGenerator &operator=(const SoNormalGenerator &) = delete;

  void beginPolygon();
  void polygonVertex(const SbVec3f &point);
  // The same, for the point of coordinate coordIndex (>= 0): every point
  // given with one coordinate index has one position.
  void polygonVertex(const SbVec3f &point, int32_t coordIndex);
  void endPolygon();
  void triangle(const SbVec3f &p1, const SbVec3f &p2, const SbVec3f &p3);

  // What a shape keeps of its last generation between traversals: the
  // normals, with a fingerprint of what they were made from (the points,
  // their face normals and the crease angle). A generation from the same
  // takes them as they are instead of working them out again; the same
  // values, so the same normals. What all shapes keep together is bounded
  // (keptBytesMax); past it nothing more is kept.
  class Kept {
   public:
    Kept() = default;
    ~Kept() { clear(); }
    Kept(const Kept &) = delete;
    Kept &operator=(const Kept &) = delete;
    void clear();
    static size_t totalBytes();

   private:
    friend class SoNormalGenerator;
    uint64_t key[2] = {0, 0};
    int num = -1;
    SbVec3f *normals = nullptr;
  };
  static constexpr size_t keptBytesMax = size_t(64) << 20;

  // Computes the vertex normals (no more polygons afterwards); with kept,
  // takes them from it when they were made from the same, and else keeps
  // them there.
  void generate(float creaseAngle, Kept *kept = nullptr);

  int getNumNormals() const { return numVertexNormals; }
  const SbVec3f *getNormals() const { return vertexNormals; }
  const SbVec3f &getNormal(int i) const { return vertexNormals[i]; }
  // Overwrites or adds vertex normal index.
  void setNormal(int index, const SbVec3f &normal);

  static SbBool equal(const SbVec3f &a, const SbVec3f &b, float tolerance);

  // The steps the last generate took: points visited, points, normals
  // and the keys of its tables' slots compared. At most a small multiple
  // of the points.
  uint64_t getSteps() const { return steps; }
  // Tests only: the seed of the run's hashes (the spatial hash's buckets,
  // the slots of the tables of positions, the fingerprint of kept
  // normals), drawn once a run. With another, the same points take other
  // slots and buckets and other steps, and make the same normals.
  static void setHashSeed(uint64_t k0, uint64_t k1, uint64_t k2);

 private:
  void grow();
  // The coincidence rings (each point's link to the next point at its
  // position) by position; FALSE when the spatial hash must decide.
  bool ringsByPosition(float tolerance, const SbVec3f &min, int *ring);
  // The coincidence rings through the spatial hash.
  void ringsByHash(float tolerance, const SbVec3f &min, int *ring);
  // The vertex normals from the face normals, a ring at a time (the
  // rings are used up).
  void smoothRings(int *ring, float tolerance, float cosCrease);

  SbVec3f *points;
  // The coordinate index of each point, -1 where none was given; NULL
  // until a point comes with one.
  int32_t *pointIndex;
  SbVec3f *faceNormals;
  SbVec3f *vertexNormals;
  int numPoints;
  int numVertexNormals;
  int maxPoints;
  int beginPolygonIndex;
  uint64_t steps = 0;
};

#endif

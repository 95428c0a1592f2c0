#ifndef GLIMMORA_SONORMALGENERATOR_H
#define GLIMMORA_SONORMALGENERATOR_H

#include "SbVec3f.h"

// Computes vertex normals for polygons: a face normal per polygon, then
// for every vertex the average of the face normals at its position whose
// angle to its own face lies within the crease angle. Coincident
// positions are found through a hash of grid cells twice the tolerance
// wide, the tolerance scaling with the object.
class SoNormalGenerator {
 public:
  SoNormalGenerator();
  explicit SoNormalGenerator(int approxNumVertices);
  ~SoNormalGenerator();
  SoNormalGenerator(const SoNormalGenerator &) = delete;
  SoNormalGenerator &operator=(const SoNormalGenerator &) = delete;

  void beginPolygon();
  void polygonVertex(const SbVec3f &point);
  void endPolygon();
  void triangle(const SbVec3f &p1, const SbVec3f &p2, const SbVec3f &p3);

  // Computes the vertex normals (no more polygons afterwards).
  void generate(float creaseAngle);

  int getNumNormals() const { return numVertexNormals; }
  const SbVec3f *getNormals() const { return vertexNormals; }
  const SbVec3f &getNormal(int i) const { return vertexNormals[i]; }
  // Overwrites or adds vertex normal index.
  void setNormal(int index, const SbVec3f &normal);

  static SbBool equal(const SbVec3f &a, const SbVec3f &b, float tolerance);

 private:
  void grow();

  SbVec3f *points;
  SbVec3f *faceNormals;
  SbVec3f *vertexNormals;
  int numPoints;
  int numVertexNormals;
  int maxPoints;
  int beginPolygonIndex;
};

#endif

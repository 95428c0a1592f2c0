#ifndef GLIMMORA_SOVERTEXSHAPE_H
#define GLIMMORA_SOVERTEXSHAPE_H

#include <cstdint>
#include <vector>

#include "SoNormalGenerator.h"
#include "SoShape.h"

class SoNormalBundle;
class SoNormalElement;
class SoCoordinateElement;

// Base of the shapes that take their vertices from the current
// coordinates. It also holds what the face and line sets share: where a
// material, normal or texture coordinate of a vertex comes from, and the
// drawing, generation and pick details of a set of faces.
class SoVertexShape : public SoShape {
  SO_NODE_ABSTRACT_HEADER(SoVertexShape);

 protected:
  SoVertexShape();
  ~SoVertexShape() override;

  // Fills the bundle with normals made from the shape's own polygons;
  // the base makes none and answers FALSE.
  virtual SbBool generateDefaultNormals(SoState *state, SoNormalBundle *bundle);

 public:
  // Where one kind of value of a vertex comes from: one value, one per
  // part (segment), one per face (polyline) or one per vertex; directly
  // by that number or through an index list.
  struct ValueSource {
    enum Kind { OVERALL, PER_PART, PER_FACE, PER_VERTEX };
    Kind kind = OVERALL;
    // Per vertex through the list: by list position, not vertex counter.
    bool byPosition = false;
    const int32_t *list = nullptr;
    int listSize = 0;
    // The value at i (list entries clamped to the list, negative ones 0).
    int32_t at(int64_t i) const {
      if (list == nullptr) return i < 0 ? 0 : (i > INT32_MAX ? INT32_MAX : static_cast<int32_t>(i));
      if (listSize <= 0) return 0;
      const int32_t v = list[i < 0 ? 0 : (i >= listSize ? listSize - 1 : i)];
      return v < 0 ? 0 : v;
    }
    int32_t value(int64_t part, int64_t face, int64_t counter, int64_t position) const {
      switch (kind) {
        case PER_PART:
          return at(part);
        case PER_FACE:
          return at(face);
        case PER_VERTEX:
          return at(byPosition ? position : counter);
        default:
          return 0;
      }
    }
  };

  // The faces (or polylines) of one traversal, flattened: per listed
  // vertex its coordinate and value indices; per face its first vertex,
  // its vertex count and whether every coordinate lies in the element.
  struct Poly {
    int first;
    int count;
    bool valid;
  };
  struct PolyList {
    std::vector<int32_t> coord, material, normal, texCoord;
    std::vector<Poly> polys;
    ValueSource::Kind materialKind = ValueSource::OVERALL, normalKind = ValueSource::OVERALL;
    void add(int32_t c, int32_t m, int32_t n, int32_t t) {
      coord.push_back(c);
      material.push_back(m);
      normal.push_back(n);
      texCoord.push_back(t);
    }
  };

 protected:
  // The source for a binding element value (its indexed kinds read
  // directly until useIndexList); partIsFace: per part counts as per face.
  static ValueSource bindingSource(int32_t binding, bool partIsFace);
  static ValueSource faceMaterialSource(int32_t binding) { return bindingSource(binding, true); }
  static ValueSource lineSource(int32_t binding) { return bindingSource(binding, false); }
  // An indexed binding reads its values through the list.
  static void useIndexList(ValueSource &s, int32_t binding, const int32_t *list, int listSize);
  // Whether the shape hints declare the faces convex.
  static bool isConvex(SoState *state);
  // Whether the state already holds the normals numbered below needed
  // (so that none are to be generated): what the bundle's shouldGenerate
  // asks, without making a generator.
  static bool holdsNormals(SoState *state, const SoNormalBundle *bundle, int64_t needed);
  // The normal at index i, the last one past the end, the default normal
  // when there are none.
  static const SbVec3f &normalAt(const SoNormalElement *normals, int32_t i);

  // How the face sets thin faces out below complexity 0.5 (step 0 when
  // picking); testFirst: the face set's order, else the indexed one's.
  struct Decimation {
    float step = 0.0f, acc = 0.0f;
    bool testFirst = false;
    Decimation(SoAction *action, bool testFirst);
    bool skip();
  };

  // Draws faces straight to GL (convex faces only).
  void renderFaces(SoGLRenderAction *action, const PolyList &faces, bool indexedDecimation);
  // Hands the faces to the base as polygons; skipRepeats leaves out a
  // vertex repeating the coordinate of the one before it.
  void generateFaces(SoAction *action, const PolyList &faces, bool indexedDecimation, bool skipRepeats);
  // The face detail of face faceIndex.
  static SoDetail *faceDetail(SoRayPickAction *action, const PolyList &faces, const SoPrimitiveVertex *v,
                              SoPickedPoint *pp);
  // Feeds the faces to the bundle's generator and installs the normals,
  // one per listed vertex, from index start (taking the normals the shape
  // kept when they were made from the same).
  void generateFaceNormals(SoState *state, SoNormalBundle *bundle, const PolyList &faces, int start);

  // Draws polylines (unlit when normals are missing) and generates their
  // segments.
  void renderLines(SoGLRenderAction *action, const PolyList &lines, const ValueSource &material,
                   const ValueSource &normal, bool wouldGenerateNormals);
  void generateLines(SoAction *action, const PolyList &lines, const ValueSource &material, const ValueSource &normal);
  SoDetail *lineDetail(SoRayPickAction *action, const SoPrimitiveVertex *v, SoPickedPoint *pp);

 public:
  // Triangle strips (the strip sets, and the rows of a quad mesh): per
  // part means per strip, per face per triangle (or per quad).
  struct StripSet {
    PolyList strips;
    ValueSource material, normal;
    // The face index a generated triangle reports: its index over the
    // set, the number of the strip vertex completing it, or its quad.
    enum FaceNumber { TRIANGLE_INDEX, VERTEX_IN_STRIP, QUAD_INDEX } faceNumber = TRIANGLE_INDEX;
    // Thinning: the indexed strip set adds first and skips short strips,
    // the others test first.
    bool indexedDecimation = false;
    // Generated normals installed in the state (kept alive here).
    std::vector<SbVec3f> generated;
    bool perTriangle() const { return material.kind == ValueSource::PER_FACE || normal.kind == ValueSource::PER_FACE; }
  };

 protected:
  // The strips of a strip shape; with a bundle, default normals are
  // figured (and generated when the state lacks them).
  virtual void buildStrips(SoState *state, StripSet &set, SoNormalBundle *bundle);
  // GLRender and generatePrimitives of the strip shapes.
  void renderStripShape(SoGLRenderAction *action);
  void generateStripShape(SoAction *action);
  void renderStrips(SoGLRenderAction *action, const StripSet &set);
  void generateStrips(SoAction *action, const StripSet &set);
  static SoDetail *stripDetail(SoRayPickAction *action, const SoPrimitiveVertex *v, SoPickedPoint *pp);
  // Normals from the strips' triangles, one per listed vertex (a strip of
  // fewer than three vertices gets unused ones), installed from start.
  void generateStripNormals(SoState *state, SoNormalBundle *bundle, StripSet &set, int start);
  // Which strips a thinning keeps (step 0 when picking).
  static std::vector<bool> keptStrips(SoAction *action, const StripSet &set);

 private:
  // The normals of the shape's last generation (renders and picks made
  // from the same points take them).
  SoNormalGenerator::Kept keptNormals;
};

#endif

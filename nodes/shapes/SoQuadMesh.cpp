/*
 * Treats consecutive coordinates as a grid stored row by row and turns each pair of neighbouring
 * rows into one triangle strip. getGrid() gives the usable size to every other step, so drawing,
 * bounding box, normals and picking agree on it. Missing default normals are computed from
 * neighbouring grid points by installNormals(). Picked triangles are reported as the quad they
 * belong to, with four corners.
 */
#include "SoQuadMesh.h"

#include "SoCoordinateElement.h"
#include "SoFaceDetail.h"
#include "SoGLRenderAction.h"
#include "SoMaterialBindingElement.h"
#include "SoNormalBindingElement.h"
#include "SoNormalBundle.h"
#include "SoNormalElement.h"
#include "SoPrimitiveVertex.h"
#include "SoRayPickAction.h"
#include "SoState.h"

SO_NODE_SOURCE(SoQuadMesh);

void SoQuadMesh::initClass() { SO_NODE_INIT_CLASS(SoQuadMesh, SoNonIndexedShape, "QuadMesh"); }

SoQuadMesh::SoQuadMesh() {
  SO_NODE_CONSTRUCTOR(SoQuadMesh);
  SO_NODE_ADD_FIELD(verticesPerColumn, (1));
  SO_NODE_ADD_FIELD(verticesPerRow, (1));
  isBuiltIn = TRUE;
}

SoQuadMesh::~SoQuadMesh() {}

void SoQuadMesh::getGrid(SoState *state, int &rows, int &cols) const {
  int64_t r = verticesPerColumn.getValue() < 0 ? 0 : verticesPerColumn.getValue();
  int64_t c = verticesPerRow.getValue() < 0 ? 0 : verticesPerRow.getValue();
  int64_t start = startIndex.getValue() < 0 ? 0 : startIndex.getValue();
  const SoCoordinateElement *ce = SoCoordinateElement::getInstance(state);
  int64_t num = ce != nullptr ? ce->getNum() : 0;
  // The grid is used whole or not at all: 3 by 4 vertices from start 2 need 14 coordinates, and
  // with 13 both sizes become 0. The product is formed in 64 bits, so it cannot wrap and pass the
  // test.
  if (start + r * c > num) r = c = 0;
  rows = static_cast<int>(r);
  cols = static_cast<int>(c);
}

void SoQuadMesh::buildStrips(SoState *state, StripSet &set, SoNormalBundle *bundle) {
  set.indexedDecimation = false;
  set.faceNumber = StripSet::QUAD_INDEX;
  // Per part is per row, per face per quad: two triangles of a row strip.
  set.material = lineSource(SoMaterialBindingElement::get(state));
  int32_t nb = SoNormalBindingElement::get(state);
  set.normal = lineSource(nb);
  int rows, cols;
  getGrid(state, rows, cols);
  int start = startIndex.getValue() < 0 ? 0 : startIndex.getValue();
  if (nb == SoNormalBindingElement::DEFAULT) {
    set.normal.kind = ValueSource::PER_VERTEX;
    const SoNormalElement *ne = SoNormalElement::getInstance(state);
    // Normals are indexed by coordinate, so those before start count as well. A null bundle skips
    // the generation.
    if (bundle != nullptr && (ne == nullptr || ne->getNum() < int64_t(start) + int64_t(rows) * cols))
      installNormals(state, bundle, set.generated);
  }
  PolyList &l = set.strips;
  // Fewer than two rows give no strip.
  for (int r = 0; r + 1 < rows; r++) {
    Poly p{static_cast<int>(l.coord.size()), 2 * cols, true};
    for (int c = 0; c < cols; c++)
      for (int k = 0; k < 2; k++) {
        // Alternates between row r and the row after it. With start 0 and 3 columns the first
        // strip runs 0, 3, 1, 4, 2, 5, which makes four triangles, two for each quad.
        int32_t ci = start + (r + k) * cols + c;
        l.add(ci, set.material.kind == ValueSource::PER_VERTEX ? ci : 0,
              set.normal.kind == ValueSource::PER_VERTEX ? ci : 0, ci);
      }
    l.polys.push_back(p);
  }
}

void SoQuadMesh::computeBBox(SoAction *action, SbBox3f &box, SbVec3f &center) {
  int rows, cols;
  getGrid(action->getState(), rows, cols);
  box.makeEmpty();
  center.setValue(0, 0, 0);
  if (rows * int64_t(cols) > 0) computeCoordBBox(action, int64_t(rows) * cols, box, center);
}

// Central differences over the grid; a closed column or row (its ends
// equal) wraps around, an open one takes one-sided differences.
SbBool SoQuadMesh::generateDefaultNormals(SoState *state, SoNormalBundle *bundle) {
  // Uses the member vector as storage, where buildStrips() uses the one inside its StripSet.
  installNormals(state, bundle, generatedNormals);
  return TRUE;
}

void SoQuadMesh::installNormals(SoState *state, SoNormalBundle *bundle, std::vector<SbVec3f> &normals) {
  int rows, cols;
  getGrid(state, rows, cols);
  int start = startIndex.getValue() < 0 ? 0 : startIndex.getValue();
  const SoCoordinateElement *ce = SoCoordinateElement::getInstance(state);
  // Needs a coordinate element. Without one getGrid() leaves at least one size at 0, so the loops
  // below never call this.
  auto at = [&](int r, int c) { return SbVec3f(ce->get3(start + r * cols + c)); };
  normals.assign(size_t(rows) * size_t(cols), SbVec3f(0, 0, 0));
  for (int r = 0; r < rows; r++)
    for (int c = 0; c < cols; c++) {
      // Closedness is tested separately for each column and row, by comparing its first and last
      // points.
      bool colClosed = at(0, c) == at(rows - 1, c);
      bool rowClosed = at(r, 0) == at(r, cols - 1);
      // In a closed column the last row repeats the first, so wrapping must step over the
      // duplicate. With 5 rows, row 0 looks back to row 3 and row 4 looks ahead to row 1.
      int pr = r > 0 ? r - 1 : (colClosed && rows > 1 ? rows - 2 : 0);
      int nr = r < rows - 1 ? r + 1 : (colClosed && rows > 1 ? 1 : rows - 1);
      int pc = c > 0 ? c - 1 : (rowClosed && cols > 1 ? cols - 2 : 0);
      int nc = c < cols - 1 ? c + 1 : (rowClosed && cols > 1 ? 1 : cols - 1);
      // The difference along the column is crossed with the one along the row; swapping them would
      // flip the normal.
      SbVec3f n = (at(nr, c) - at(pr, c)).cross(at(r, nc) - at(r, pc));
      // Coinciding neighbours or a single row or column give a zero vector, which is kept as it is
      // because it has no direction.
      if (n.length() > 0.0f) n.normalize();
      normals[size_t(r) * size_t(cols) + size_t(c)] = n;
    }
  // Entry 0 belongs to coordinate start, while the strips look normals up by coordinate, so start
  // is passed along.
  bundle->set(static_cast<int32_t>(normals.size()), normals.data(), start);
}

void SoQuadMesh::GLRender(SoGLRenderAction *action) { renderStripShape(action); }

void SoQuadMesh::generatePrimitives(SoAction *action) { generateStripShape(action); }

// Widens the detail of the picked triangle to its whole quad, reusing the face and part numbers
// from stripDetail() and looking up the indices of all four corners again.
SoDetail *SoQuadMesh::createTriangleDetail(SoRayPickAction *action, const SoPrimitiveVertex *v1,
                                           const SoPrimitiveVertex *, const SoPrimitiveVertex *, SoPickedPoint *pp) {
  SoDetail *d = stripDetail(action, v1, pp);
  if (d == nullptr) return nullptr;
  SoFaceDetail *fd = static_cast<SoFaceDetail *>(d);
  int rows, cols;
  getGrid(action->getState(), rows, cols);
  long quad = fd->getFaceIndex(), row = fd->getPartIndex();
  int start = startIndex.getValue() < 0 ? 0 : startIndex.getValue();
  // Corners (r, c), (r + 1, c), (r + 1, c + 1), (r, c + 1).
  long first = start + quad + row;
  long corners[4] = {first, first + cols, first + cols + 1, first + 1};
  int32_t mb = SoMaterialBindingElement::get(action->getState());
  int32_t nb = SoNormalBindingElement::get(action->getState());
  ValueSource material = lineSource(mb), normal = lineSource(nb);
  // Matches buildStrips(), where default normals are per vertex; without it the detail could name
  // other normals than the strips use.
  if (nb == SoNormalBindingElement::DEFAULT) normal.kind = ValueSource::PER_VERTEX;
  fd->setNumPoints(4);
  SoPointDetail pd;
  for (int k = 0; k < 4; k++) {
    pd.setCoordinateIndex(corners[k]);
    pd.setMaterialIndex(material.value(row, quad, corners[k], 0));
    pd.setNormalIndex(normal.value(row, quad, corners[k], 0));
    pd.setTextureCoordIndex(corners[k]);
    fd->setPoint(k, &pd);
  }
  fd->setFaceIndex(quad);
  fd->setPartIndex(row);
  return fd;
}

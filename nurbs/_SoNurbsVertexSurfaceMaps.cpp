/*
 * Joins evaluated points into triangles and sends them to GL. For each grid point the partial
 * derivatives and texture coordinates must arrive before the vertex map's point, which builds a
 * normal from the former and copies the latter out of the shared strip state. The last two
 * vertices are kept, so that from the third on each new point completes a triangle.
 */
#include "_SoNurbsVertexSurfaceMaps.h"

#include <GL/gl.h>

#include <cmath>

#include "_SoNurbsTessellator.h"

void _SoNurbsVertexSurfaceMap::startNewTriStrip() {
  cur = 0;
  strip.count = 0;
  strip.haveTex = 0;
}

void _SoNurbsVertexSurfaceMap::swapTriStripVertices() {
  if (drawn) {
    // The next point now replaces the newer saved vertex instead of the older one.
    cur = 1 - cur;
  }
}

void _SoNurbsVertexSurfaceMap::uderiv(float *d) {
  for (int c = 0; c < ncoords && c < 4; c++) {
    du[c] = d[c];
  }
}

void _SoNurbsVertexSurfaceMap::vderiv(float *d) {
  for (int c = 0; c < ncoords && c < 4; c++) {
    dv[c] = d[c];
  }
}

void _SoNurbsVertexSurfaceMap::computeNormal() {
  normal[0] = du[1] * dv[2] - du[2] * dv[1];
  normal[1] = du[2] * dv[0] - du[0] * dv[2];
  normal[2] = du[0] * dv[1] - du[1] * dv[0];
  // Squares are summed in double, since 1e-25 squared would vanish as a float.
  const double x = normal[0], y = normal[1], z = normal[2];
  const float length = static_cast<float>(std::sqrt(x * x + y * y + z * z));
  if (length != 0.0f) {
    const float inv = 1.0f / length;
    for (float &n : normal) {
      n *= inv;
    }
  }
}

void _SoNurbsVertexSurfaceMap::computeFirstPartials() {
  const float w = position[3];
  for (int c = 0; c < 3; c++) {
    // Quotient rule without its division by w squared, a positive factor that normalising removes.
    // With x = 4, w = 2, dx = 3 and dw = 1 this gives 3 * 2 - 1 * 4 = 2, where the true slope is 2
    // / 4.
    du[c] = du[c] * w - du[3] * position[c];
    dv[c] = dv[c] * w - dv[3] * position[c];
  }
}

void _SoNurbsVertexSurfaceMap::point(float *p) {
  position[0] = p[0];
  position[1] = p[1];
  position[2] = p[2];
  position[3] = isRational ? p[3] : 1.0f;
  if (isRational) {
    computeFirstPartials();
  }
  computeNormal();
  _SoNurbsStripVertex v;
  for (int c = 0; c < 4; c++) v.position[c] = position[c];
  for (int c = 0; c < 3; c++) v.normal[c] = normal[c];
  v.texCoord[0] = strip.current[0];
  v.texCoord[1] = strip.current[1];
  if (strip.count > 1) {
    saved[0].texCoord[0] = strip.st[0][0];
    saved[0].texCoord[1] = strip.st[0][1];
    saved[1].texCoord[0] = strip.st[1][0];
    saved[1].texCoord[1] = strip.st[1][1];
    // For points A, B, C, D this draws A B C and then C B D, as C has taken slot 0; both wind the
    // same way.
    triangle(saved[0], saved[1], v);
    drawn = 1;
  }
  saved[cur] = v;
  strip.st[cur][0] = strip.current[0];
  strip.st[cur][1] = strip.current[1];
  cur = 1 - cur;
  strip.count++;
}

void _SoNurbsVertexSurfaceMap::glVertex(const _SoNurbsStripVertex &v) const {
  // GL attaches the current normal and texture coordinates at the vertex call, so they go first.
  glNormal3fv(v.normal);
  if (strip.haveTex) {
    glTexCoord2fv(v.texCoord);
  }
  if (isRational) {
    glVertex4fv(v.position);
  } else {
    glVertex3fv(v.position);
  }
}

void _SoNurbsVertexSurfaceMap::triangle(const _SoNurbsStripVertex &a, const _SoNurbsStripVertex &b,
                                        const _SoNurbsStripVertex &c) {
  glVertex(a);
  glVertex(b);
  glVertex(c);
}

_SoNurbsVertex3SurfaceMap::_SoNurbsVertex3SurfaceMap(_SoNurbsStripState &strip)
    : _SoNurbsVertexSurfaceMap(_SoNurbsTessellator::N_V3D, 0, 3, strip) {}

_SoNurbsVertex4SurfaceMap::_SoNurbsVertex4SurfaceMap(_SoNurbsStripState &strip)
    : _SoNurbsVertexSurfaceMap(_SoNurbsTessellator::N_V3DR, 1, 4, strip) {}

_SoNurbsTexture2SurfaceMap::_SoNurbsTexture2SurfaceMap(_SoNurbsStripState &strip)
    : _SoNurbsSurfaceMap(_SoNurbsTessellator::N_T2D, 0, 2), strip(strip) {}

void _SoNurbsTexture2SurfaceMap::point(float *p) {
  strip.current[0] = p[0];
  strip.current[1] = p[1];
  strip.haveTex = 1;
}

_SoNurbsColor4SurfaceMap::_SoNurbsColor4SurfaceMap() : _SoNurbsSurfaceMap(_SoNurbsTessellator::N_C4D, 0, 4) {}

void _SoNurbsColor4SurfaceMap::point(float *p) {
  glColor4fv(p);
  for (int c = 0; c < 4; c++) {
    saved[cur][c] = p[c];
  }
  cur = 1 - cur;
}

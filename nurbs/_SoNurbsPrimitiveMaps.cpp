/*
 * Converts streams of evaluated points into object-space segments and triangles for derived
 * classes to consume. Rational points are divided by w on the way, and those at infinity are left
 * out. Curve texture coordinates travel through a float pair shared by the two curve maps.
 */
#include "_SoNurbsPrimitiveMaps.h"

#include "_SoNurbsTessellator.h"

_SoNurbsSegmentCurveMap::_SoNurbsSegmentCurveMap(bool rational, const float *texCoord)
    : _SoNurbsCurveMap(rational ? _SoNurbsTessellator::N_V3DR : _SoNurbsTessellator::N_V3D, rational ? 1 : 0,
                       rational ? 4 : 3),
      texCoord(texCoord) {
  texCoords[0].setValue(0, 0, 0, 1);
  texCoords[1].setValue(0, 0, 0, 1);
}

void _SoNurbsSegmentCurveMap::point(float *p) {
  SbVec3f q(p[0], p[1], p[2]);
  if (isRational) {
    // A point at infinity has no place on the polyline.
    if (p[3] == 0.0f) {
      // count is unchanged, so the next finite point is joined to the last finite one.
      return;
    }
    q /= p[3];
  }
  points[count] = q;
  // Copied now, because the shared pair is overwritten for the next point.
  texCoords[count].setValue(texCoord[0], texCoord[1], 0, 1);
  if (count == 0) {
    count = 1;
    return;
  }
  segment(points[0], points[1], texCoords[0], texCoords[1]);
  // The end of this segment starts the next one: points A, B, C give AB and then BC, with count
  // staying at 1.
  points[0] = points[1];
  texCoords[0] = texCoords[1];
}

_SoNurbsTexCoordCurveMap::_SoNurbsTexCoordCurveMap(float *texCoord)
    : _SoNurbsCurveMap(_SoNurbsTessellator::N_T2D, 0, 2), texCoord(texCoord) {}

void _SoNurbsTexCoordCurveMap::point(float *p) {
  texCoord[0] = p[0];
  texCoord[1] = p[1];
}

_SoNurbsTriangleSurfaceMap::_SoNurbsTriangleSurfaceMap(bool rational, _SoNurbsStripState &strip)
    : _SoNurbsVertexSurfaceMap(rational ? _SoNurbsTessellator::N_V3DR : _SoNurbsTessellator::N_V3D, rational ? 1 : 0,
                               rational ? 4 : 3, strip) {}

void _SoNurbsTriangleSurfaceMap::triangle(const _SoNurbsStripVertex &a, const _SoNurbsStripVertex &b,
                                          const _SoNurbsStripVertex &c) {
  const _SoNurbsStripVertex *v[3] = {&a, &b, &c};
  SbVec3f point[3], normal[3];
  SbVec4f tex[3];
  for (int k = 0; k < 3; k++) {
    // Only positions are homogeneous; normals and texture coordinates are taken over undivided.
    const float w = isRational ? v[k]->position[3] : 1.0f;
    if (w == 0.0f) {
      return;  // a vertex at infinity: no object-space triangle
    }
    point[k].setValue(v[k]->position[0] / w, v[k]->position[1] / w, v[k]->position[2] / w);
    normal[k].setValue(v[k]->normal[0], v[k]->normal[1], v[k]->normal[2]);
    tex[k].setValue(v[k]->texCoord[0], v[k]->texCoord[1], 0, 1);
  }
  objectTriangle(point, normal, tex);
}

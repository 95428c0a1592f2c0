// Surface maps that turn evaluated points into triangles: the vertex maps
// (normals from the partial derivatives, strips drawn as independent
// triangles), the texture-coordinate map and the colour map. The triangles
// go to GL here; pick and primitive maps derive and take them instead.
#ifndef TESSARIN_SONURBSVERTEXSURFACEMAPS_H
#define TESSARIN_SONURBSVERTEXSURFACEMAPS_H

#include "_SoNurbsSurfaceMap.h"

// One vertex remembered in a strip.
struct _SoNurbsStripVertex {
  float position[4];  // homogeneous
  float normal[3];
  float texCoord[2];
};

// What the maps of one renderer share while a strip is output: held by the
// renderer, one per renderer.
struct _SoNurbsStripState {
  int count = 0;          // vertices since the strip began
  float st[2][2] = {};    // texture coordinates of the remembered vertices
  float current[2] = {};  // texture coordinates of the vertex being output
  int haveTex = 0;        // the texture map delivered coordinates in this strip
};

// Base of the vertex maps of both map types.
class _SoNurbsVertexSurfaceMap : public _SoNurbsSurfaceMap {
 public:
  _SoNurbsVertexSurfaceMap(long type, int isRational, int ncoords, _SoNurbsStripState &strip)
      : _SoNurbsSurfaceMap(type, isRational, ncoords), strip(strip) {}

  void startNewTriStrip() override;
  void swapTriStripVertices() override;
  void point(float *p) override;
  void uderiv(float *d) override;
  void vderiv(float *d) override;

  // normal = normalised (u-derivative x v-derivative); a zero vector stays.
  void computeNormal();
  // For rational maps: partials of the projected surface times w squared.
  void computeFirstPartials();

  float position[4] = {0, 0, 0, 1};
  float du[4] = {};
  float dv[4] = {};
  float normal[3] = {};

 protected:
  // One triangle of the strip, in output order; draws it with GL.
  virtual void triangle(const _SoNurbsStripVertex &a, const _SoNurbsStripVertex &b, const _SoNurbsStripVertex &c);
  void glVertex(const _SoNurbsStripVertex &v) const;

  _SoNurbsStripState &strip;
  unsigned char drawn = 0;
  _SoNurbsStripVertex saved[2] = {};
  int cur = 0;
};

class _SoNurbsVertex3SurfaceMap : public _SoNurbsVertexSurfaceMap {
 public:
  explicit _SoNurbsVertex3SurfaceMap(_SoNurbsStripState &strip);
};

class _SoNurbsVertex4SurfaceMap : public _SoNurbsVertexSurfaceMap {
 public:
  explicit _SoNurbsVertex4SurfaceMap(_SoNurbsStripState &strip);
};

// Texture coordinates: remembered for the vertex maps, which send them.
class _SoNurbsTexture2SurfaceMap : public _SoNurbsSurfaceMap {
 public:
  explicit _SoNurbsTexture2SurfaceMap(_SoNurbsStripState &strip);
  void point(float *p) override;

 private:
  _SoNurbsStripState &strip;
};

// Colours: sent to GL at once.
class _SoNurbsColor4SurfaceMap : public _SoNurbsSurfaceMap {
 public:
  _SoNurbsColor4SurfaceMap();
  void startNewTriStrip() override { cur = 0; }
  void swapTriStripVertices() override { cur = 1 - cur; }
  void point(float *p) override;

 private:
  float saved[2][4] = {};
  int cur = 0;
};

#endif

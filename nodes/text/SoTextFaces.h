#ifndef GLIMMORA_SOTEXTFACES_H
#define GLIMMORA_SOTEXTFACES_H

#include <GL/glu.h>

#include "SbVec3f.h"
#include "SoOutlineFontCache.h"

class SbString;
class SoAction;
class SoDetail;
class SoPrimitiveVertex;
class SoShape;
class SoTextDetail;
class SoTextureCoordinateElement;

// What the text shapes drawn from outline fonts share (3D text and the
// browser's VRML text): the tessellator that draws glyph faces through GL,
// the texture generation of the faces, the pick detail, and the walk over
// a line that turns glyph faces (or side walls) into triangles during
// primitive generation. One generation runs at a time.
class SoTextFaces {
 public:
  // Hands one triangle to the shape's triangle callbacks.
  typedef void EmitFunc(SoShape *shape, SoAction *action, const SoPrimitiveVertex *v1, const SoPrimitiveVertex *v2,
                        const SoPrimitiveVertex *v3);

  // The process-wide tessellator drawing faces with glBegin, glVertex2fv
  // and glEnd (its error callback is the outline cache's).
  static GLUtriangulatorObj *getDrawTessellator();
  // Object-linear texture generation for S and T with the planes
  // (sScale, 0, 0, 0) and (0, |sScale|, 0, 0), after a glPushAttrib of the
  // texture bits: one repeat over a font-size square from each glyph's
  // origin (sScale = 1 / font size, negative to mirror S).
  static void pushTextureGeneration(float sScale);
  // A new text detail with the part, line and character of v's detail.
  static SoDetail *copyDetail(const SoPrimitiveVertex *v);

  // Starts a generation for shape: the three vertices share detail and
  // material 0; face texture coordinates come from the glyph plane under
  // default or explicit coordinates, else from the state's function.
  static void beginGeneration(SoShape *shape, EmitFunc *emit, SoAction *action, SoOutlineFontCache *font,
                              SoPrimitiveVertex verts[3], SoTextDetail *detail);
  static void endGeneration();
  // One line from `translate` on: for each character its index goes into
  // the detail, then its face (no side function) or its side walls, then
  // `translate` moves by its advance plus extra along x.
  static void generateLine(const SbString &text, float extra, SoOutlineFontCache::SideFunc *sideFunc = nullptr);

  // The generation's vertex i (they carry the detail, material and normal).
  static SoPrimitiveVertex *getVertex(int i) { return verts[i]; }
  // Hands a triangle of the generation to its shape.
  static void emit(const SoPrimitiveVertex *v1, const SoPrimitiveVertex *v2, const SoPrimitiveVertex *v3);

  // Added to every face vertex: the line's offset plus the advances so
  // far; z is the face's depth.
  static SbVec3f translate;
  // Back faces: triangles turned round and S mirrored.
  static SbBool back;

 private:
  static void beginCB(GLenum primType);
  static void endCB();
  static void vtxCB(void *vertex);

  static SoShape *shape;
  static EmitFunc *emitFunc;
  static SoAction *action;
  static SoOutlineFontCache *font;
  static SoPrimitiveVertex *verts[3];
  static int whichVertex;
  static GLenum primType;
  // Triangles handed over in the current strip, for its alternating winding.
  static int stripCount;
  static SbBool glyphTexCoords;
  static const SoTextureCoordinateElement *tce;
  static GLUtriangulatorObj *drawTess;
  static GLUtriangulatorObj *generateTess;
};

#endif

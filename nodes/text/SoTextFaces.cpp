/*
 * Turns glyph outlines into flat triangles, either drawn at once through GL or handed one by one
 * to a shape. For the second use, beginGeneration stores the shape, font and vertices,
 * generateLine walks the characters, and the tessellator callbacks gather points until emit can
 * pass on a triangle. The callbacks receive no context of their own, so everything they need lives
 * in static members, which are valid only until endGeneration.
 */
#include "SoTextFaces.h"

#include <GL/gl.h>

#include "SbString.h"
#include "SbVec2f.h"
#include "SoAction.h"
#include "SoPrimitiveVertex.h"
#include "SoTextDetail.h"
#include "SoTextureCoordinateElement.h"

SbVec3f SoTextFaces::translate(0.0f, 0.0f, 0.0f);
SbBool SoTextFaces::back = FALSE;
SoShape *SoTextFaces::shape = nullptr;
SoTextFaces::EmitFunc *SoTextFaces::emitFunc = nullptr;
SoAction *SoTextFaces::action = nullptr;
SoOutlineFontCache *SoTextFaces::font = nullptr;
// Borrowed from the caller of beginGeneration, not owned.
SoPrimitiveVertex *SoTextFaces::verts[3] = {nullptr, nullptr, nullptr};
int SoTextFaces::whichVertex = -1;
GLenum SoTextFaces::primType = GL_TRIANGLES;
int SoTextFaces::stripCount = 0;
SbBool SoTextFaces::glyphTexCoords = TRUE;
const SoTextureCoordinateElement *SoTextFaces::tce = nullptr;
// Callbacks belong to a tessellator object, so drawing and generating each have their own, made on
// first use and then kept.
GLUtriangulatorObj *SoTextFaces::drawTess = nullptr;
GLUtriangulatorObj *SoTextFaces::generateTess = nullptr;

namespace {
typedef void (*GLUCallback)();

void tessBegin(GLenum type) { glBegin(type); }
void tessEnd() { glEnd(); }
// Only x and y are sent; the face's depth comes from the matrix the caller has set.
void tessVertex(void *vertex) { glVertex2fv(static_cast<const GLfloat *>(vertex)); }

GLUtriangulatorObj *newTess(GLUCallback begin, GLUCallback end, GLUCallback vertex) {
  GLUtriangulatorObj *tobj = gluNewTess();
  gluTessCallback(tobj, GLU_BEGIN, begin);
  gluTessCallback(tobj, GLU_END, end);
  gluTessCallback(tobj, GLU_VERTEX, vertex);
  gluTessCallback(tobj, GLU_ERROR, reinterpret_cast<GLUCallback>(SoOutlineFontCache::errorCB));
  return tobj;
}
}  // namespace

GLUtriangulatorObj *SoTextFaces::getDrawTessellator() {
  if (drawTess == nullptr)
    drawTess = newTess(reinterpret_cast<GLUCallback>(tessBegin), reinterpret_cast<GLUCallback>(tessEnd),
                       reinterpret_cast<GLUCallback>(tessVertex));
  return drawTess;
}

void SoTextFaces::pushTextureGeneration(float sScale) {
  // The texture bits include the generation modes, planes and enables set below, so a single
  // glPopAttrib by the caller undoes them all.
  glPushAttrib(GL_TEXTURE_BIT);
  const GLfloat sPlane[4] = {sScale, 0.0f, 0.0f, 0.0f};
  // T keeps a positive scale when S is mirrored: with sScale -0.1, the point (5, 10) gets S -0.5
  // and T 1.
  const GLfloat tPlane[4] = {0.0f, sScale < 0.0f ? -sScale : sScale, 0.0f, 0.0f};
  glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
  glTexGenfv(GL_S, GL_OBJECT_PLANE, sPlane);
  glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
  glTexGenfv(GL_T, GL_OBJECT_PLANE, tPlane);
  glEnable(GL_TEXTURE_GEN_S);
  glEnable(GL_TEXTURE_GEN_T);
}

SoDetail *SoTextFaces::copyDetail(const SoPrimitiveVertex *v) {
  SoTextDetail *detail = new SoTextDetail;
  const SoTextDetail *from = static_cast<const SoTextDetail *>(v->getDetail());
  // A vertex without a detail yields a fresh one with its default values. The caller owns the
  // result either way.
  if (from != nullptr) {
    detail->setPart(from->getPart());
    detail->setStringIndex(from->getStringIndex());
    detail->setCharacterIndex(from->getCharacterIndex());
  }
  return detail;
}

void SoTextFaces::beginGeneration(SoShape *s, EmitFunc *emit, SoAction *a, SoOutlineFontCache *f,
                                  SoPrimitiveVertex v[3], SoTextDetail *detail) {
  shape = s;
  emitFunc = emit;
  action = a;
  font = f;
  SoState *state = a->getState();
  const SoTextureCoordinateElement::CoordType type = SoTextureCoordinateElement::getType(state);
  if (type == SoTextureCoordinateElement::COORDS_DEFAULT || type == SoTextureCoordinateElement::COORDS_EXPLICIT) {
    glyphTexCoords = TRUE;
    tce = nullptr;
  } else {
    glyphTexCoords = FALSE;
    tce = SoTextureCoordinateElement::getInstance(state);
  }
  for (int i = 0; i < 3; i++) {
    verts[i] = &v[i];
    v[i].setDetail(detail);
    v[i].setMaterialIndex(0);
  }
  back = FALSE;
  translate.setValue(0.0f, 0.0f, 0.0f);
}

void SoTextFaces::endGeneration() {
  // These pointers lead to the caller's locals, so they must not outlive the generation.
  for (SoPrimitiveVertex *&v : verts) v = nullptr;
  shape = nullptr;
  emitFunc = nullptr;
  action = nullptr;
  font = nullptr;
  tce = nullptr;
  back = FALSE;
}

void SoTextFaces::generateLine(const SbString &text, float extra, SoOutlineFontCache::SideFunc *sideFunc) {
  // Side walls need no tessellator, so this one is made only when faces are first generated.
  if (sideFunc == nullptr && generateTess == nullptr)
    generateTess = newTess(reinterpret_cast<GLUCallback>(beginCB), reinterpret_cast<GLUCallback>(endCB),
                           reinterpret_cast<GLUCallback>(vtxCB));
  whichVertex = 0;
  // The vertices hold a const pointer to one shared detail, so writing the index through it once
  // per character reaches all three.
  SoTextDetail *detail = const_cast<SoTextDetail *>(static_cast<const SoTextDetail *>(verts[0]->getDetail()));
  const unsigned char *s = reinterpret_cast<const unsigned char *>(text.getString());
  for (int j = 0; s[j] != 0; j++) {
    detail->setCharacterIndex(j);
    if (sideFunc == nullptr)
      font->generateFrontChar(s[j], generateTess);
    else
      font->generateSideChar(s[j], sideFunc);
    const SbVec2f adv = font->getCharOffset(s[j]);
    translate[0] += adv[0] + extra;
    translate[1] += adv[1];
  }
}

void SoTextFaces::emit(const SoPrimitiveVertex *v1, const SoPrimitiveVertex *v2, const SoPrimitiveVertex *v3) {
  emitFunc(shape, action, v1, v2, v3);
}

void SoTextFaces::beginCB(GLenum type) {
  primType = type;
  whichVertex = 0;
  // The count restarts with each primitive, because a strip's alternation begins anew.
  stripCount = 0;
}

void SoTextFaces::endCB() { whichVertex = 0; }

void SoTextFaces::vtxCB(void *vertex) {
  const SbVec2f *p = static_cast<const SbVec2f *>(vertex);
  SoPrimitiveVertex *pv = verts[whichVertex];
  const SbVec3f point((*p)[0] + translate[0], (*p)[1] + translate[1], translate[2]);
  pv->setPoint(point);
  if (glyphTexCoords) {
    const float fontSize = font->getFontSize();
    // Uses the shifted point, so S runs on along the line: x 15 at font size 10 gives 1.5.
    const float s = point[0] / fontSize;
    pv->setTextureCoords(SbVec4f(back ? -s : s, point[1] / fontSize, 0.0f, 1.0f));
  } else {
    pv->setTextureCoords(tce->get(point, verts[0]->getNormal()));
  }
  whichVertex = (whichVertex + 1) % 3;
  // A triangle is complete only when the slot index wraps to 0.
  if (whichVertex != 0) return;
  // Every second triangle of a strip runs the other way round: its first
  // two vertices are swapped so that all triangles of a face wind alike.
  const SbBool swap = primType == GL_TRIANGLE_STRIP && (stripCount & 1);
  const SoPrimitiveVertex *a = swap ? verts[1] : verts[0];
  const SoPrimitiveVertex *b = swap ? verts[0] : verts[1];
  // Reversing the order makes back triangles face -z, in line with their normal.
  if (back)
    emit(verts[2], b, a);
  else
    emit(a, b, verts[2]);
  stripCount++;
  // Strips and fans keep two vertices and refill only slot 2. For points 0 to 3, a strip gives
  // 0,1,2 and then, swapped, 2,1,3; a fan holds on to point 0 and gives 0,1,2 and 0,2,3. Separate
  // triangles start again at slot 0.
  if (primType == GL_TRIANGLE_STRIP) {
    SoPrimitiveVertex tmp = *verts[0];
    *verts[0] = *verts[1];
    *verts[1] = *verts[2];
    *verts[2] = tmp;
    whichVertex = 2;
  } else if (primType == GL_TRIANGLE_FAN) {
    *verts[1] = *verts[2];
    whichVertex = 2;
  }
}

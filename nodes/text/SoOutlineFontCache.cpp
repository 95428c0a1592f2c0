/*
 * Keeps the scaled glyph outlines of one font and turns them into solid text: fronts by running
 * the contours through the GLU tessellator, sides by sweeping a profile along each contour.
 * getFont finds a cache that fits the state or makes one, whose constructor opens the font and
 * works out the profile's normals and texture coordinates once for all glyphs. setupToRenderFront
 * or setupToRenderSide must run before lists are built or called, as they allocate the lists and
 * set the list base. Caches with an open font are listed in fonts and share one font library
 * context.
 */
#include "SoOutlineFontCache.h"

#include <GL/gl.h>

#include <cmath>

#include "SbBox3f.h"
#include "SbString.h"
#include "SbVec2s.h"
#include "SoCacheElement.h"
#include "SoComplexityElement.h"
#include "SoComplexityTypeElement.h"
#include "SoCreaseAngleElement.h"
#include "SoFontNameElement.h"
#include "SoFontOutline.h"
#include "SoFontSizeElement.h"
#include "SoGLCacheContextElement.h"
#include "SoModelMatrixElement.h"
#include "SoProfile.h"
#include "SoProfileCoordinateElement.h"
#include "SoProfileElement.h"
#include "SoProjectionMatrixElement.h"
#include "SoShape.h"
#include "SoState.h"
#include "SoViewingMatrixElement.h"
#include "SoViewportRegionElement.h"
#include "fl.h"
#include "fontcaches.h"

SbPList *SoOutlineFontCache::fonts = nullptr;
FLcontext *SoOutlineFontCache::context = nullptr;
SbBool SoOutlineFontCache::contextFailed = FALSE;
SbBool SoOutlineFontCache::tesselationError = FALSE;

namespace {
void record(SoCache *cache, SoState *state, int stackIndex) {
  const SoElement *elt = state->getConstElement(stackIndex);
  if (elt != nullptr) cache->addElement(elt);
}

// The outline of a character of a cache without a font: no contours.
SoFontOutline *nullOutline() {
  // One empty outline serves every such cache, so callers must not delete it.
  static SoFontOutline *empty = SoFontOutline::getNullOutline();
  return empty;
}
}  // namespace

// ---- Shared helpers ---------------------------------------------------

int32_t SoOutlineFontCache::openFont(const SbName &name, const float matrix[2][2]) {
  // The name defaultFont stands for Utopia-Regular, and a font that cannot be opened falls back to
  // it as well, so 0 means that even Utopia-Regular failed.
  SbName fontName = name == SbName("defaultFont") ? SbName("Utopia-Regular") : name;
  FLfontMatrix m = {{matrix[0][0], matrix[0][1]}, {matrix[1][0], matrix[1][1]}};
  int32_t id = flCreateFont(fontName.getString(), m, 0, nullptr);
  if (id == 0 && fontName != SbName("Utopia-Regular")) id = flCreateFont("Utopia-Regular", m, 0, nullptr);
  return id;
}

float SoOutlineFontCache::computeTolerance(SoState *state, float fontSize) {
  float c = SoComplexityElement::get(state);
  float u;
  switch (SoComplexityTypeElement::get(state)) {
    case SoComplexityTypeElement::SCREEN_SPACE: {
      SbVec2s size;
      SoShape::getScreenSize(state, SbBox3f(-fontSize, -fontSize, -fontSize, fontSize, fontSize, fontSize), size);
      float s = static_cast<float>(size[0] > size[1] ? size[0] : size[1]);
      // A larger image or a higher complexity lowers the tolerance: 100 pixels at complexity 0.5
      // give 250 / 7.25, about 34, and at complexity 1 they give 250 / 26, about 9.6.
      u = 250.0f / (1.0f + 0.25f * s * c * c);
      break;
    }
    case SoComplexityTypeElement::BOUNDING_BOX:
      u = 20.0f;
      break;
    default:
      // Two straight lines that meet at 20 for complexity 0.5: 0 gives 250, 0.75 gives 10.5 and 1
      // gives 1.
      u = c > 0.5f ? 19.0f * (2.0f - 2.0f * c) + 1.0f : 230.0f * (1.0f - 2.0f * c) + 20.0f;
      break;
  }
  // The font library's tolerances run from 1 (finest) to 250.
  if (!(u >= 1.0f)) u = 1.0f;
  if (u > 250.0f) u = 250.0f;
  return u;
}

void SoOutlineFontCache::getProfile(SoState *state, int32_t &n, SbVec2f *&verts) {
  const SoNodeList &profiles = SoProfileElement::get(state);
  n = 0;
  verts = nullptr;
  if (profiles.getLength() > 0) {
    // The first profile alone is used; its array becomes the caller's to free with delete[].
    static_cast<SoProfile *>(profiles[0])->getVertices(state, n, verts);
    return;
  }
  // Without a profile node the text gets a straight wall one unit deep: fillBevel turns these
  // vertices into z 0 and z -1 with no offset from the outline.
  n = 2;
  verts = new SbVec2f[2];
  verts[0].setValue(0.0f, 0.0f);
  verts[1].setValue(1.0f, 0.0f);
}

void SoOutlineFontCache::tessellateOutline(const SoFontOutline *outline, GLUtriangulatorObj *tobj) {
  tesselationError = FALSE;
  gluBeginPolygon(tobj);
  for (int i = 0; i < outline->getNumOutlines(); i++) {
    // The first call types the contour that gluBeginPolygon opened, and later ones start a new
    // contour each; GLU_UNKNOWN leaves telling holes from outer contours to GLU.
    gluNextContour(tobj, GLU_UNKNOWN);
    for (int j = 0; j < outline->getNumPoints(i); j++) {
      const SbVec2f &p = outline->getPoint(i, j);
      GLdouble v[3] = {p[0], p[1], 0.0};
      // The vertex callback gets a pointer into the outline, so the outline has to outlive
      // gluEndPolygon.
      gluTessVertex(tobj, v, const_cast<SbVec2f *>(&p));
    }
  }
  gluEndPolygon(tobj);
  // errorCB sets the flag during the calls above, provided it is registered as the error callback
  // of tobj.
  if (!tesselationError) return;
  SbBox2f box = outline->getBBox();
  if (box.isEmpty()) return;
  // The tessellator rejected the glyph: its filled bounding rectangle.
  const SbVec2f &lo = box.getMin();
  const SbVec2f &hi = box.getMax();
  SbVec2f corners[4] = {SbVec2f(lo[0], lo[1]), SbVec2f(hi[0], lo[1]), SbVec2f(hi[0], hi[1]), SbVec2f(lo[0], hi[1])};
  tesselationError = FALSE;
  gluBeginPolygon(tobj);
  for (SbVec2f &c : corners) {
    GLdouble v[3] = {c[0], c[1], 0.0};
    gluTessVertex(tobj, v, &c);
  }
  gluEndPolygon(tobj);
}

// Writes two normals per segment, start at 2i and end at 2i + 1, so result needs 2 * num entries
// when closed and 2 * (num - 1) when open. Segments meeting at a shallow angle then share one
// averaged normal at their joint.
void SoOutlineFontCache::figureSegmentNorms(SbVec2f *result, int num, const SbVec2f *coords, float cosCreaseAngle,
                                            SbBool isClosed) {
  if (num < 2) return;
  int nSegs = isClosed ? num : num - 1;
  for (int i = 0; i < nSegs; i++) {
    SbVec2f d = coords[(i + 1) % num] - coords[i];
    // The direction turned clockwise by a quarter: (1, 0) gives (0, -1), which points outwards on
    // a counterclockwise contour.
    SbVec2f n(d[1], -d[0]);
    n.normalize();
    result[2 * i] = n;
    result[2 * i + 1] = n;
  }
  int first = isClosed ? 0 : 1;
  int last = isClosed ? num - 1 : num - 2;
  for (int v = first; v <= last; v++) {
    // The joint at vertex v, between segment k (ending there) and k + 1.
    int k = (v - 1 + num) % num;
    int k1 = (k + 1) % num;
    SbVec2f p = coords[(k + 1) % num] - coords[k];
    SbVec2f q = coords[(k1 + 1) % num] - coords[k1];
    p.normalize();
    q.normalize();
    // Both directions have unit length, so the dot product is the cosine of the turn: a large
    // value means a turn below the crease angle, and the joint is smoothed.
    if (q.dot(p) > cosCreaseAngle) {
      SbVec2f a = result[2 * k + 1] + result[2 * k1];
      a.normalize();
      result[2 * k + 1] = a;
      result[2 * k1] = a;
    }
  }
}

// Gives each vertex its distance along the curve in units of the font size, rising from 0 on an
// open curve and falling to 0 on a closed one, where result needs num + 1 entries.
void SoOutlineFontCache::figureSegmentTexCoords(float *result, int num, const SbVec2f *coords, float fontSize,
                                                SbBool isClosed) {
  if (num < 1) return;
  if (!isClosed) {
    float length = 0.0f;
    result[0] = 0.0f;
    for (int i = 1; i < num; i++) {
      length += (coords[i] - coords[i - 1]).length();
      result[i] = length / fontSize;
    }
    return;
  }
  result[num] = 0.0f;
  float length = 0.0f;
  // A square of side 10 at font size 10 gets 4, 3, 2, 1, 0; the extra last entry lets the closing
  // wall run from 1 to 0 rather than back to 4.
  for (int i = num - 1; i >= 0; i--) {
    length += (coords[(i + 1) % num] - coords[i]).length();
    result[i] = length / fontSize;
  }
}

// Places the profile at one outline point: its y moves along the averaged normal and its x becomes
// depth along -z. With point (5, 0), normals (1, 0) and profile vertex (0.5, 0.2) the result is
// (5.2, 0, -0.5).
void SoOutlineFontCache::fillBevel(SbVec3f *result, int n, const SbVec2f *profile, const SbVec2f &point,
                                   const SbVec2f &n1, const SbVec2f &n2) {
  SbVec2f a = n1 + n2;
  a.normalize();
  for (int i = 0; i < n; i++)
    result[i].setValue(profile[i][1] * a[0] + point[0], profile[i][1] * a[1] + point[1], -profile[i][0]);
}

void SoOutlineFontCache::fillBevelN(SbVec3f *result, int m, const SbVec2f *sideNormals, const SbVec2f &nc) {
  for (int i = 0; i < m; i++)
    result[i].setValue(sideNormals[i][1] * nc[0], sideNormals[i][1] * nc[1], -sideNormals[i][0]);
}

void SoOutlineFontCache::errorCB(GLenum) { tesselationError = TRUE; }

// ---- Cache lookup and life --------------------------------------------

SoOutlineFontCache *SoOutlineFontCache::getFont(SoState *state) {
  if (fonts == nullptr) {
    fonts = new SbPList;
    context = flCreateContext(nullptr, 0, nullptr, 1.0f, 1.0f);
    if (context == nullptr) contextFailed = TRUE;
    if (contextFailed) return nullptr;
    flMakeCurrentContext(context);
    flSetHint(3, 2.0f);
  }
  if (contextFailed) return nullptr;
  if (flGetCurrentContext() != context) flMakeCurrentContext(context);
  SoOutlineFontCache *cache = fontcaches::findValid<SoOutlineFontCache>(*fonts, state);
  if (cache != nullptr) return cache;
  cache = new SoOutlineFontCache(state);
  if (cache->fontId == 0) {
    cache->unref(state);
    return nullptr;
  }
  return cache;
}

SoOutlineFontCache::SoOutlineFontCache(SoState *state)
    : SoGLRenderCache(state),
      glContext(-1),
      numChars(0),
      frontListBase(0),
      sideListBase(0),
      cosCreaseAngle(1.0f),
      nProfileVerts(0),
      profileVerts(nullptr),
      sideTexCoords(nullptr),
      sideNormals(nullptr),
      otherOpen(FALSE),
      fontSize(1.0f),
      fontId(0) {
  for (int i = 0; i < kNumChars; i++) {
    frontListBuilt[i] = sideListBuilt[i] = FALSE;
    outlines[i] = nullptr;
  }
  ref();
  setCheckOverrides(FALSE);

  record(this, state, SoFontNameElement::getClassStackIndex());
  SbName name = SoFontNameElement::get(state);
  record(this, state, SoFontSizeElement::getClassStackIndex());
  fontSize = SoFontSizeElement::get(state);

  record(this, state, SoComplexityElement::getClassStackIndex());
  record(this, state, SoComplexityTypeElement::getClassStackIndex());
  // The tolerance depends on the matrices and the viewport in screen space alone; recorded in the
  // other modes, they would make camera moves discard the cache for nothing.
  if (SoComplexityTypeElement::get(state) == SoComplexityTypeElement::SCREEN_SPACE) {
    record(this, state, SoProjectionMatrixElement::getClassStackIndex());
    record(this, state, SoViewingMatrixElement::getClassStackIndex());
    record(this, state, SoModelMatrixElement::getClassStackIndex());
    record(this, state, SoViewportRegionElement::getClassStackIndex());
  }
  flSetHint(8, computeTolerance(state, fontSize));

  // The font is opened at unit size, and getOutline applies fontSize when it copies a glyph.
  const float identity[2][2] = {{1.0f, 0.0f}, {0.0f, 1.0f}};
  fontId = openFont(name, identity);
  if (fontId == 0) return;
  flMakeCurrentFont(fontId);
  numChars = kNumChars;

  record(this, state, SoProfileElement::getClassStackIndex());
  record(this, state, SoProfileCoordinateElement::getClassStackIndex());
  getProfile(state, nProfileVerts, profileVerts);
  if (nProfileVerts > 1) {
    record(this, state, SoCreaseAngleElement::getClassStackIndex());
    cosCreaseAngle = std::cos(SoCreaseAngleElement::get(state));
    int nNormals = 2 * (nProfileVerts - 1);
    sideNormals = new SbVec2f[nNormals];
    figureSegmentNorms(sideNormals, nProfileVerts, profileVerts, cosCreaseAngle, FALSE);
    // figureSegmentNorms turns clockwise: the default profile from (0, 0) to (1, 0) gets (0, -1).
    // Negated to (0, 1), it makes fillBevelN return the contour's own normal.
    for (int i = 0; i < nNormals; i++) sideNormals[i].negate();
    sideTexCoords = new float[nProfileVerts];
    figureSegmentTexCoords(sideTexCoords, nProfileVerts, profileVerts, fontSize, FALSE);
    float last = sideTexCoords[nProfileVerts - 1];
    for (int i = 0; i < nProfileVerts; i++) sideTexCoords[i] = last - sideTexCoords[i];
  }
  fonts->append(this);
}

SoOutlineFontCache::~SoOutlineFontCache() {
  delete[] profileVerts;
  delete[] sideNormals;
  delete[] sideTexCoords;
  if (fontId == 0) return;
  flMakeCurrentContext(context);
  flMakeCurrentFont(fontId);
  for (SoFontOutline *o : outlines) delete o;
  if (!fontcaches::fontInUse(*fonts, this, fontId)) flDestroyFont(fontId);
  int self = fonts->find(this);
  if (self >= 0) fonts->remove(self);
}

void SoOutlineFontCache::destroy(SoState *state) {
  if (frontListBase != 0) SoGLCacheContextElement::freeList(state, glContext, frontListBase, numChars);
  if (sideListBase != 0) SoGLCacheContextElement::freeList(state, glContext, sideListBase, numChars);
  frontListBase = sideListBase = 0;
  SoGLRenderCache::destroy(state);
}

SbBool SoOutlineFontCache::isValid(const SoState *state) const {
  if (!SoCache::isValid(state)) return FALSE;
  if (flGetCurrentContext() != context) flMakeCurrentContext(context);
  if (fontId != 0 && flGetCurrentFont() != fontId) flMakeCurrentFont(fontId);
  return TRUE;
}

SbBool SoOutlineFontCache::isRenderValid(SoState *state) const {
  if (glContext == -1) return isValid(state);
  return SoGLCacheContextElement::get(state) == glContext && isValid(state);
}

// ---- Glyphs -----------------------------------------------------------

SoFontOutline *SoOutlineFontCache::getOutline(unsigned char c) {
  if (fontId == 0) return nullOutline();
  if (outlines[c] == nullptr) {
    FLoutline *fl = flGetOutline(fontId, c);
    if (fl != nullptr) {
      outlines[c] = new SoFontOutline(fl, fontSize);
      flFreeOutline(fl);
    } else {
      // A missing glyph is stored as an empty outline of its own, so the library is not asked
      // again and the destructor may delete every entry.
      outlines[c] = SoFontOutline::getNullOutline();
    }
  }
  return outlines[c];
}

SbVec2f SoOutlineFontCache::getCharOffset(unsigned char c) {
  if (fontId == 0) return SbVec2f(0.0f, 0.0f);
  return getOutline(c)->getCharAdvance();
}

void SoOutlineFontCache::getCharBBox(unsigned char c, SbBox2f &box) {
  box.makeEmpty();
  if (fontId == 0) return;
  box = getOutline(c)->getBBox();
}

float SoOutlineFontCache::getWidth(const SbString &string) {
  float width = 0.0f;
  const char *s = string.getString();
  for (int i = 0; s[i] != '\0'; i++) width += getCharOffset(static_cast<unsigned char>(s[i]))[0];
  return width;
}

void SoOutlineFontCache::getProfileBounds(float &frontDepth, float &backDepth) const {
  if (nProfileVerts > 1) {
    // Depths are z values, hence the sign: the default profile gives 0 and -1. The first vertex
    // counts as the front and the last as the back.
    frontDepth = -profileVerts[0][0];
    backDepth = -profileVerts[nProfileVerts - 1][0];
  } else {
    frontDepth = backDepth = 0.0f;
  }
}

void SoOutlineFontCache::getProfileBBox(SbBox2f &box) const {
  // The box is extended, not cleared, so what the caller passes in remains part of it.
  for (int i = 0; i < nProfileVerts; i++) box.extendBy(profileVerts[i]);
}

void SoOutlineFontCache::generateFrontChar(unsigned char c, GLUtriangulatorObj *tobj) {
  if (fontId == 0) return;
  tessellateOutline(getOutline(c), tobj);
}

// Walks each contour and hands sideFunc one wall per segment: the profile placed at both ends,
// with normals and texture coordinates. Neighbouring walls share their ring of points but have
// normals of their own, so a crease stays sharp without a gap.
void SoOutlineFontCache::generateSideChar(unsigned char c, SideFunc *sideFunc) {
  if (fontId == 0 || nProfileVerts < 2) return;
  const SoFontOutline *outline = getOutline(c);
  int n = nProfileVerts;
  int nn = 2 * (n - 1);
  SbVec3f *ringA = new SbVec3f[n], *ringB = new SbVec3f[n];
  SbVec3f *normsA = new SbVec3f[nn], *normsB = new SbVec3f[nn];
  for (int k = 0; k < outline->getNumOutlines(); k++) {
    int m = outline->getNumPoints(k);
    // A contour without points has no walls.
    if (m == 0) continue;
    const SbVec2f *pts = outline->getPoints(k);
    SbVec2f *N = new SbVec2f[2 * m];
    float *T = new float[m + 1];
    figureSegmentNorms(N, m, pts, cosCreaseAngle, TRUE);
    // figureSegmentNorms writes nothing for a single point, so its two normals are set here before
    // fillBevel reads them.
    if (m == 1) N[0] = N[1] = SbVec2f(0.0f, 0.0f);
    figureSegmentTexCoords(T, m, pts, fontSize, TRUE);
    fillBevel(ringA, n, profileVerts, pts[0], N[2 * m - 1], N[0]);
    for (int j = 0; j < m; j++) {
      fillBevelN(normsA, nn, sideNormals, N[2 * j]);
      int j1 = (j + 1) % m;
      fillBevel(ringB, n, profileVerts, pts[j1], N[2 * j + 1], N[2 * j1]);
      fillBevelN(normsB, nn, sideNormals, N[2 * j + 1]);
      (*sideFunc)(n, ringA, normsA, ringB, normsB, sideTexCoords, T[j], T[j + 1]);
      // The end of this wall is the start of the next, so the buffers swap and ringB is free for
      // the next point.
      SbVec3f *t = ringA;
      ringA = ringB;
      ringB = t;
    }
    delete[] N;
    delete[] T;
  }
  delete[] ringA;
  delete[] ringB;
  delete[] normsA;
  delete[] normsB;
}

// ---- Display lists ----------------------------------------------------

void SoOutlineFontCache::setupToRender(SoState *state, unsigned long &listBase) {
  // Front and side lists share one GL context, the first one seen; listBase is the member of
  // whichever set is being prepared.
  if (glContext == -1) glContext = SoGLCacheContextElement::get(state);
  if (listBase == 0) listBase = glGenLists(numChars);
  otherOpen = SoCacheElement::anyOpen(state);
  glListBase(static_cast<GLuint>(listBase));
  SoCacheElement::addCacheDependency(state, this);
}

void SoOutlineFontCache::setupToRenderFront(SoState *state) { setupToRender(state, frontListBase); }

void SoOutlineFontCache::setupToRenderSide(SoState *state) { setupToRender(state, sideListBase); }

SbBool SoOutlineFontCache::hasFrontDisplayList(unsigned char c, GLUtriangulatorObj *tobj) {
  if (frontListBuilt[c]) return TRUE;
  if (otherOpen || frontListBase == 0) return FALSE;
  glNewList(static_cast<GLuint>(frontListBase + c), GL_COMPILE);
  generateFrontChar(c, tobj);
  SbVec2f adv = getCharOffset(c);
  // The list ends by moving to the next character's origin, so calls in a row lay out a string and
  // leave the current matrix moved.
  glTranslatef(adv[0], adv[1], 0.0f);
  glEndList();
  frontListBuilt[c] = TRUE;
  return TRUE;
}

SbBool SoOutlineFontCache::hasSideDisplayList(unsigned char c, SideFunc *sideFunc) {
  if (sideListBuilt[c]) return TRUE;
  if (otherOpen || sideListBase == 0) return FALSE;
  glNewList(static_cast<GLuint>(sideListBase + c), GL_COMPILE);
  // One glBegin spans the whole character, so sideFunc may issue vertices and their attributes but
  // no glBegin of its own; the translation must wait for glEnd.
  glBegin(GL_QUADS);
  generateSideChar(c, sideFunc);
  glEnd();
  SbVec2f adv = getCharOffset(c);
  glTranslatef(adv[0], adv[1], 0.0f);
  glEndList();
  sideListBuilt[c] = TRUE;
  return TRUE;
}

// The code matches callSideLists: the list base set last decides which set is drawn, so
// setupToRenderFront must be the latest setup call.
void SoOutlineFontCache::callFrontLists(const SbString &string) {
  glCallLists(string.getLength(), GL_UNSIGNED_BYTE, string.getString());
}

void SoOutlineFontCache::callSideLists(const SbString &string) {
  glCallLists(string.getLength(), GL_UNSIGNED_BYTE, string.getString());
}

void SoOutlineFontCache::renderFront(const SbString &string, GLUtriangulatorObj *tobj) {
  const unsigned char *s = reinterpret_cast<const unsigned char *>(string.getString());
  for (int i = 0; s[i] != 0; i++) {
    // Uses lists that hasFrontDisplayList built earlier and builds none itself; other characters
    // are tessellated directly, with the same advance as in a list.
    if (frontListBuilt[s[i]]) {
      glCallList(static_cast<GLuint>(frontListBase + s[i]));
    } else {
      generateFrontChar(s[i], tobj);
      SbVec2f adv = getCharOffset(s[i]);
      glTranslatef(adv[0], adv[1], 0.0f);
    }
  }
}

void SoOutlineFontCache::renderSide(const SbString &string, SideFunc *sideFunc) {
  const unsigned char *s = reinterpret_cast<const unsigned char *>(string.getString());
  for (int i = 0; s[i] != 0; i++) {
    if (sideListBuilt[s[i]]) {
      glCallList(static_cast<GLuint>(sideListBase + s[i]));
    } else {
      glBegin(GL_QUADS);
      generateSideChar(s[i], sideFunc);
      glEnd();
      SbVec2f adv = getCharOffset(s[i]);
      glTranslatef(adv[0], adv[1], 0.0f);
    }
  }
}

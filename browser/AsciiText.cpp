/*
 * Draws lines of text as flat outline characters facing +z, and turns them into triangles for
 * other actions. Both routes set up myFont first, then place each line with getStringOffset,
 * stretch it with extraSpacing and let GLU tessellate the outlines. Rendering can use the font's
 * display lists, while generation sends the tessellated vertices through vtxCB, which gathers them
 * into triangles. The GLU callbacks receive no node, so generatePrimitives hands them its state in
 * static members; only one generation can therefore be under way at a time.
 */
#include "AsciiText.h"

#include <GL/gl.h>

#include <string>

#include "SbBox3f.h"
#include "SoFontOutline.h"
#include "SoGLRenderAction.h"
#include "SoMaterialBundle.h"
#include "SoOutlineFontCache.h"
#include "SoPrimitiveVertex.h"
#include "SoRayPickAction.h"
#include "SoState.h"
#include "SoTextDetail.h"
#include "SoTextureCoordinateElement.h"
#include "fontcaches.h"

SO_NODE_SOURCE(AsciiText);

AsciiText *AsciiText::currentGeneratingNode = nullptr;
SoAction *AsciiText::genAction = nullptr;
SoPrimitiveVertex *AsciiText::genPrimVerts[3] = {nullptr, nullptr, nullptr};
int AsciiText::genWhichVertex = -1;
GLenum AsciiText::genPrimType = GL_TRIANGLES;
int AsciiText::genStripCount = 0;
SbVec3f AsciiText::genTranslate(0.0f, 0.0f, 0.0f);
SbBool AsciiText::genBack = FALSE;
// GLRender and generatePrimitives each set this before it is read, so neither depends on what the
// other left.
SbBool AsciiText::genTexCoord = TRUE;
const SoTextureCoordinateElement *AsciiText::tce = nullptr;
// Both tessellators are shared by all nodes, made on first use and kept. They are separate because
// their callbacks differ: one draws with GL, the other collects triangles.
GLUtriangulatorObj *AsciiText::renderTess = nullptr;
GLUtriangulatorObj *AsciiText::generateTess = nullptr;

namespace {
typedef void (*GLUCallback)();

void tessBegin(GLenum type) { glBegin(type); }
void tessEnd() { glEnd(); }
void tessVertex(void *vertex) { glVertex2fv(static_cast<const GLfloat *>(vertex)); }

// The text as drawn: control characters and codes above 127 become "?".
SbString shown(const SbString &text) {
  std::string out(text.getString());
  for (char &ch : out) {
    // Works byte by byte and keeps the length, so a two-byte UTF-8 letter comes out as two
    // question marks and character indices still match the bytes of the field.
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c < 32 || c > 127) ch = '?';
  }
  return SbString(out.c_str());
}

// Codes are read as unsigned, so none turns negative. The pointer belongs to the string, which has
// to outlive its use.
const unsigned char *bytesOf(const SbString &s) { return reinterpret_cast<const unsigned char *>(s.getString()); }
}  // namespace

void AsciiText::initClass() {
  classTypeId = SoType::createType(SoType::fromName("Shape"), "AsciiText", createInstance,
                                   static_cast<short>(nextActionMethodIndex++));
  parentFieldData = SoShape::getFieldDataPtr();
}

AsciiText::AsciiText() : myFont(nullptr) {
  SO_NODE_CONSTRUCTOR(AsciiText);
  SO_NODE_ADD_FIELD(string, (""));
  SO_NODE_ADD_FIELD(spacing, (1.0f));
  SO_NODE_ADD_FIELD(justification, (LEFT));
  SO_NODE_ADD_FIELD(width, (0.0f));
  SO_NODE_DEFINE_ENUM_VALUE("Justification", "LEFT", LEFT);
  SO_NODE_DEFINE_ENUM_VALUE("Justification", "RIGHT", RIGHT);
  SO_NODE_DEFINE_ENUM_VALUE("Justification", "CENTER", CENTER);
  SO_NODE_SET_ENUM_TYPE(justification, "Justification");
  isBuiltIn = TRUE;
}

AsciiText::~AsciiText() {
  // The node holds a reference to its font; the pointer is still null if no setup has supplied
  // one.
  if (myFont != nullptr) myFont->unref();
}

// Has to succeed before any layout or drawing method runs, since those use myFont without checking
// it. The pop undoes what the font lookup sets in the state.
SbBool AsciiText::setupFontCache(SoState *state, SbBool forRender) {
  state->push();
  const bool ok = fontcaches::keepOrReplace(myFont, state, forRender);
  state->pop();
  return ok;
}

// ---- Layout -----------------------------------------------------------

float AsciiText::lineWidth(int line) const { return line < width.getNum() ? width[line] : 0.0f; }

SbVec2f AsciiText::getStringOffset(int line, float w) {
  const float ref = w > 0.0f ? w : myFont->getWidth(shown(string[line]));
  SbVec2f result(0.0f, 0.0f);
  const int just = justification.getValue();
  if (just == RIGHT)
    result[0] = -ref;
  else if (just == CENTER)
    result[0] = -ref / 2.0f;
  result[1] = -static_cast<float>(line) * myFont->getFontSize() * spacing.getValue();
  return result;
}

float AsciiText::extraSpacing(const SbString &text, float w) {
  // A line of fewer than two characters has no gap to widen.
  const int n = text.getLength();
  if (w <= 0.0f || n < 2) return 0.0f;
  // Five characters measuring 42 in a width of 50 get (50 - 42) / 4 = 2 in each gap. A width below
  // the measured one gives a negative value and draws the characters closer together.
  return (w - myFont->getWidth(text)) / static_cast<float>(n - 1);
}

void AsciiText::getFrontBBox(SbBox2f &box) {
  SbBox2f charBox;
  for (int i = 0; i < string.getNum(); i++) {
    const float w = lineWidth(i);
    const SbVec2f offset = getStringOffset(i, w);
    SbVec2f pos = offset;
    const SbString text = shown(string[i]);
    const unsigned char *s = bytesOf(text);
    for (int j = 0; s[j] != 0; j++) {
      myFont->getCharBBox(s[j], charBox);
      // A character with an empty box adds nothing to the bounds but still moves pos on.
      if (!charBox.isEmpty()) {
        box.extendBy(charBox.getMin() + pos);
        box.extendBy(charBox.getMax() + pos);
      }
      pos += myFont->getCharOffset(s[j]);
    }
    // A line given a width spans exactly that width.
    if (w > 0.0f)
      box.setBounds(offset[0], box.getMin()[1], offset[0] + w, box.getMax()[1]);
  }
}

// Without a font or any visible character the box is left as it was. The text is flat, so both
// corners lie at z = 0.
void AsciiText::computeBBox(SoAction *action, SbBox3f &box, SbVec3f &center) {
  center.setValue(0.0f, 0.0f, 0.0f);
  if (!setupFontCache(action->getState(), FALSE)) return;
  SbBox2f f;
  getFrontBBox(f);
  if (f.isEmpty()) return;
  box.extendBy(SbVec3f(f.getMin()[0], f.getMin()[1], 0.0f));
  box.extendBy(SbVec3f(f.getMax()[0], f.getMax()[1], 0.0f));
}

// ---- GL rendering -----------------------------------------------------

void AsciiText::GLRender(SoGLRenderAction *action) {
  if (!shouldGLRender(action)) return;
  SoState *state = action->getState();
  if (!setupFontCache(state, TRUE)) return;

  SoMaterialBundle mb(action);
  // The first material serves the whole text; FALSE says that no glBegin is open.
  mb.send(0, FALSE);
  if (renderTess == nullptr) {
    renderTess = gluNewTess();
    gluTessCallback(renderTess, GLU_BEGIN, reinterpret_cast<GLUCallback>(tessBegin));
    gluTessCallback(renderTess, GLU_END, reinterpret_cast<GLUCallback>(tessEnd));
    gluTessCallback(renderTess, GLU_VERTEX, reinterpret_cast<GLUCallback>(tessVertex));
    gluTessCallback(renderTess, GLU_ERROR, reinterpret_cast<GLUCallback>(SoOutlineFontCache::errorCB));
  }
  genTexCoord = shouldSendTexCoords(state);
  const float fontSize = myFont->getFontSize();

  glPushMatrix();
  glNormal3f(0.0f, 0.0f, 1.0f);
  myFont->setupToRenderFront(state);
  if (genTexCoord) {
    // One texture repeat over a font-size square from each character's origin.
    glPushAttrib(GL_TEXTURE_BIT);
    // These planes give s = x / fontSize and t = y / fontSize in object space: at font size 10, a
    // vertex at x = 5 gets s = 0.5.
    const GLfloat sPlane[4] = {1.0f / fontSize, 0.0f, 0.0f, 0.0f};
    const GLfloat tPlane[4] = {0.0f, 1.0f / fontSize, 0.0f, 0.0f};
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glTexGenfv(GL_S, GL_OBJECT_PLANE, sPlane);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glTexGenfv(GL_T, GL_OBJECT_PLANE, tPlane);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
  }
  for (int i = 0; i < string.getNum(); i++) {
    const float w = lineWidth(i);
    // Drawing the characters moves the matrix on, so it is restored for the next line to start
    // from the text's origin.
    glPushMatrix();
    const SbVec2f p = getStringOffset(i, w);
    glTranslatef(p[0], p[1], 0.0f);
    renderFront(action, shown(string[i]), w, renderTess);
    glPopMatrix();
  }
  if (genTexCoord) glPopAttrib();
  glPopMatrix();
}

void AsciiText::renderFront(SoGLRenderAction *, const SbString &text, float w, GLUtriangulatorObj *tobj) {
  const float extra = extraSpacing(text, w);
  const unsigned char *s = bytesOf(text);
  SbBool all = TRUE;
  // The whole line can be drawn from lists in one call only if every character has one and no
  // extra space has to go between them.
  for (int i = 0; s[i] != 0 && all; i++) all = myFont->hasFrontDisplayList(s[i], tobj);
  if (all && extra == 0.0f) {
    myFont->callFrontLists(text);
    return;
  }
  // Character by character (its list or its geometry, then its advance),
  // each followed by the extra space.
  char one[2] = {0, 0};
  for (int i = 0; s[i] != 0; i++) {
    one[0] = static_cast<char>(s[i]);
    myFont->renderFront(SbString(one), tobj);
    if (extra != 0.0f) glTranslatef(extra, 0.0f, 0.0f);
  }
}

// ---- Primitive generation ---------------------------------------------

void AsciiText::rayPick(SoRayPickAction *action) {
  if (!shouldRayPick(action)) return;
  SoShape::rayPick(action);
}

SoDetail *AsciiText::createTriangleDetail(SoRayPickAction *, const SoPrimitiveVertex *v1, const SoPrimitiveVertex *,
                                          const SoPrimitiveVertex *, SoPickedPoint *) {
  SoTextDetail *detail = new SoTextDetail;
  // The values are copied because the vertex's detail is a local of generatePrimitives whose
  // indices change from character to character. Its three vertices share that detail, so looking
  // at the first is enough.
  const SoTextDetail *from = static_cast<const SoTextDetail *>(v1->getDetail());
  if (from != nullptr) {
    detail->setPart(from->getPart());
    detail->setStringIndex(from->getStringIndex());
    detail->setCharacterIndex(from->getCharacterIndex());
  }
  return detail;
}

void AsciiText::generatePrimitives(SoAction *action) {
  SoState *state = action->getState();
  if (!setupFontCache(state, FALSE)) return;
  currentGeneratingNode = this;

  const SoTextureCoordinateElement::CoordType type = SoTextureCoordinateElement::getType(state);
  // For these types vtxCB works out the coordinates from the position and the font size; for the
  // others it asks tce for each vertex.
  if (type == SoTextureCoordinateElement::COORDS_DEFAULT || type == SoTextureCoordinateElement::COORDS_EXPLICIT) {
    genTexCoord = TRUE;
    tce = nullptr;
  } else {
    genTexCoord = FALSE;
    tce = SoTextureCoordinateElement::getInstance(state);
  }

  SoPrimitiveVertex verts[3];
  // One detail serves all three vertices, so a change to its indices here or in generateFront
  // shows in each of them.
  SoTextDetail detail;
  // The face is the only part there is.
  detail.setPart(1);
  for (int i = 0; i < 3; i++) {
    genPrimVerts[i] = &verts[i];
    verts[i].setDetail(&detail);
    verts[i].setMaterialIndex(0);
    verts[i].setNormal(SbVec3f(0.0f, 0.0f, 1.0f));
  }
  genAction = action;
  genBack = FALSE;
  for (int i = 0; i < string.getNum(); i++) {
    detail.setStringIndex(i);
    const float w = lineWidth(i);
    const SbVec2f p = getStringOffset(i, w);
    // The origin of the line, which generateFront then moves on by each character's advance.
    genTranslate.setValue(p[0], p[1], 0.0f);
    generateFront(shown(string[i]), w);
  }
  // The vertices are locals, so the static pointers to them must not outlast this call.
  for (int i = 0; i < 3; i++) genPrimVerts[i] = nullptr;
  genAction = nullptr;
  currentGeneratingNode = nullptr;
  tce = nullptr;
}

void AsciiText::generateFront(const SbString &text, float w) {
  if (generateTess == nullptr) {
    generateTess = gluNewTess();
    gluTessCallback(generateTess, GLU_BEGIN, reinterpret_cast<GLUCallback>(beginCB));
    gluTessCallback(generateTess, GLU_END, reinterpret_cast<GLUCallback>(endCB));
    gluTessCallback(generateTess, GLU_VERTEX, reinterpret_cast<GLUCallback>(vtxCB));
    gluTessCallback(generateTess, GLU_ERROR, reinterpret_cast<GLUCallback>(SoOutlineFontCache::errorCB));
  }
  genWhichVertex = 0;
  const float extra = extraSpacing(text, w);
  // Casting const away is allowed here, because the object is the non-const local of
  // generatePrimitives.
  SoTextDetail *detail = const_cast<SoTextDetail *>(static_cast<const SoTextDetail *>(genPrimVerts[0]->getDetail()));
  const unsigned char *s = bytesOf(text);
  for (int j = 0; s[j] != 0; j++) {
    detail->setCharacterIndex(j);
    myFont->generateFrontChar(s[j], generateTess);
    const SbVec2f adv = myFont->getCharOffset(s[j]);
    genTranslate[0] += adv[0] + extra;
    genTranslate[1] += adv[1];
  }
}

// GLU may deliver one character as several primitives, so the vertex slot and the triangle count
// start afresh for each.
void AsciiText::beginCB(GLenum primType) {
  genPrimType = primType;
  genWhichVertex = 0;
  genStripCount = 0;
}

void AsciiText::endCB() { genWhichVertex = 0; }

// Fills the three slots in turn and sends a triangle when the last one is filled. For strips and
// fans two vertices are then kept, so that a single new one completes the next triangle.
void AsciiText::vtxCB(void *vertex) {
  const SbVec2f *p = static_cast<const SbVec2f *>(vertex);
  SoPrimitiveVertex *pv = genPrimVerts[genWhichVertex];
  const SbVec3f point((*p)[0] + genTranslate[0], (*p)[1] + genTranslate[1], genTranslate[2]);
  pv->setPoint(point);
  if (genTexCoord) {
    const float fontSize = currentGeneratingNode->myFont->getFontSize();
    pv->setTextureCoords(SbVec4f(point[0] / fontSize, point[1] / fontSize, 0.0f, 1.0f));
  } else {
    pv->setTextureCoords(tce->get(point, genPrimVerts[0]->getNormal()));
  }
  genWhichVertex = (genWhichVertex + 1) % 3;
  if (genWhichVertex != 0) return;
  // Every second triangle of a strip runs the other way round: its first
  // two vertices are swapped so that all triangles wind alike.
  SoPrimitiveVertex **v = genPrimVerts;
  // For a strip a, b, c, d the first triangle is a b c. The slots then hold b c d with a count of
  // 1, and the second goes out as c b d.
  const SbBool swap = genPrimType == GL_TRIANGLE_STRIP && (genStripCount & 1);
  currentGeneratingNode->invokeTriangleCallbacks(genAction, swap ? v[1] : v[0], swap ? v[0] : v[1], v[2]);
  genStripCount++;
  if (genPrimType == GL_TRIANGLE_STRIP) {
    // The values move while the slot pointers stay put; the last two vertices come first and the
    // next one overwrites slot 2.
    SoPrimitiveVertex tmp = *v[0];
    *v[0] = *v[1];
    *v[1] = *v[2];
    *v[2] = tmp;
    genWhichVertex = 2;
  } else if (genPrimType == GL_TRIANGLE_FAN) {
    *v[1] = *v[2];
    // A fan keeps its first vertex, so a b c is followed by a c d, with no swap needed.
    genWhichVertex = 2;
  }
}

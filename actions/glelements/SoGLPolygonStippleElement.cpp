/*
 * Imitates transparency by leaving out pixels with GL's polygon stipple. setTransparency turns a
 * transparency into one of 65 patterns and sends it only if the element does not already record it
 * as held by GL. The patterns are built once and shared by all elements; display lists made on
 * demand in one GL context make repeated sends cheaper. After a pop the pattern counts as unknown,
 * so the next request sends again.
 */
#include "SoGLPolygonStippleElement.h"

#include <GL/gl.h>

#include <cmath>

#include "SoCacheElement.h"
#include "SoGLCacheContextElement.h"
#include "SoGLLazyElement.h"
#include "SoState.h"

SO_ELEMENT_SOURCE(SoGLPolygonStippleElement);
unsigned char SoGLPolygonStippleElement::patterns[65][128];
SbBool SoGLPolygonStippleElement::patternsBuilt = FALSE;
// -1 until the 65 lists are reserved; list firstList + i holds pattern i.
int SoGLPolygonStippleElement::firstList = -1;
// The context in which the lists were made, meaningful only once firstList is set.
int SoGLPolygonStippleElement::listContext = 0;
SbBool SoGLPolygonStippleElement::listMade[65];

namespace {
// The 8 x 8 ordered-dither matrix.
const int dither[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                          {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                          {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                          {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
}  // namespace

void SoGLPolygonStippleElement::initClass() { SO_ELEMENT_INIT_CLASS(SoGLPolygonStippleElement, SoElement); }

SoGLPolygonStippleElement::SoGLPolygonStippleElement() : screenDoor(TRUE), currentPattern(-1), state(nullptr) {}

SoGLPolygonStippleElement::~SoGLPolygonStippleElement() {}

// Pattern i keeps the pixels whose dither entry is at least i, that is 64 - i of each 8 x 8 tile.
// Pattern 0 is therefore solid, 32 half filled, and 64 empty because the largest entry is 63.
void SoGLPolygonStippleElement::createPatterns() {
  for (int i = 0; i <= 64; i++) {
    for (int r = 0; r < 32; r++) {
      const int *row = dither[r % 8];
      unsigned char b = 0;
      // The leftmost pixel is the highest bit. Row 0 at i = 32 keeps 32, 40, 34 and 42, which
      // gives the bits 01010101.
      for (int k = 0; k < 8; k++)
        if (row[k] >= i) b |= static_cast<unsigned char>(1 << (7 - k));
      // Four equal bytes fill the 32 pixels of a stipple row.
      for (int c = 0; c < 4; c++) patterns[i][r * 4 + c] = b;
    }
  }
  patternsBuilt = TRUE;
  for (SbBool &made : listMade) made = FALSE;
}

const unsigned char *SoGLPolygonStippleElement::getPattern(int index) {
  if (!patternsBuilt) createPatterns();
  // Out-of-range indices are clamped: -5 gives pattern 0 and 100 gives pattern 64.
  return patterns[index < 0 ? 0 : (index > 64 ? 64 : index)];
}

void SoGLPolygonStippleElement::init(SoState *s) {
  currentPattern = -1;
  screenDoor = TRUE;
  state = s;
  // When the send is suppressed, currentPattern stays -1, since GL's stipple state is then not
  // known.
  if (!initialSendsSuppressed(s)) {
    // The element is not yet in the state: switch stippling off directly.
    glDisable(GL_POLYGON_STIPPLE);
    currentPattern = 0;
  }
}

void SoGLPolygonStippleElement::push(SoState *s) {
  const SoGLPolygonStippleElement *below = static_cast<const SoGLPolygonStippleElement *>(getNextInStack());
  state = s;
  screenDoor = below->screenDoor;
  currentPattern = below->currentPattern;
}

void SoGLPolygonStippleElement::pop(SoState *s, const SoElement *prevTopElement) {
  if (prevTopElement != nullptr) SoCacheElement::addViolatorElement(s, this);
  // GL still holds what the popped level sent, which need not be this level's pattern.
  currentPattern = -1;
}

SbBool SoGLPolygonStippleElement::matches(const SoElement *elt) const {
  const SoGLPolygonStippleElement *cur = static_cast<const SoGLPolygonStippleElement *>(elt);
  // A recorded -1 matches any current pattern; the screen-door flag must agree in every case.
  return screenDoor == cur->screenDoor && (currentPattern == -1 || currentPattern == cur->currentPattern);
}

SoElement *SoGLPolygonStippleElement::copyMatchInfo() const {
  SoGLPolygonStippleElement *r = static_cast<SoGLPolygonStippleElement *>(getTypeId().createInstance());
  if (r != nullptr) {
    r->screenDoor = screenDoor;
    r->currentPattern = currentPattern;
  }
  return r;
}

void SoGLPolygonStippleElement::set(SoState *s, SbBool flag) {
  SoGLPolygonStippleElement *elt = static_cast<SoGLPolygonStippleElement *>(getElement(s, classStackIndex));
  if (elt == nullptr) return;
  elt->screenDoor = flag;
  if (!flag) glDisable(GL_POLYGON_STIPPLE);
}

SbBool SoGLPolygonStippleElement::get(SoState *s) {
  const SoGLPolygonStippleElement *elt =
      static_cast<const SoGLPolygonStippleElement *>(getConstElement(s, classStackIndex));
  return elt != nullptr && elt->screenDoor;
}

void SoGLPolygonStippleElement::setTransparency(SoState *s, float transparency) {
  if (s == nullptr) return;
  if (std::isnan(transparency)) transparency = 0.0f;
  if (transparency < 0.0f) transparency = 0.0f;
  if (transparency > 1.0f) transparency = 1.0f;
  // Truncates: 0.5 gives 32, 0.01 gives 0 (opaque), and only a full 1.0 gives 64, which draws
  // nothing.
  int i = static_cast<int>(transparency * 64.0);
  // The pattern GL holds already (each shape of one material asks for it
  // again): no level of the element is made for it, so that its pop has
  // no GL state to forget.
  const SoGLPolygonStippleElement *top =
      static_cast<const SoGLPolygonStippleElement *>(s->getConstElement(classStackIndex));
  // Looks through the const access first, because getElement may make a new level.
  if (top == nullptr || top->isOverridden() || i == top->currentPattern) return;
  SoGLPolygonStippleElement *elt = static_cast<SoGLPolygonStippleElement *>(getElement(s, classStackIndex));
  if (elt == nullptr) return;
  if (i == elt->currentPattern) return;
  if (i == 0) {
    glDisable(GL_POLYGON_STIPPLE);
    elt->currentPattern = 0;
    return;
  }
  // Stippling is off at 0 and in doubt at -1; with any other pattern it is already enabled.
  if (elt->currentPattern <= 0) glEnable(GL_POLYGON_STIPPLE);
  if (!patternsBuilt) createPatterns();
  int context = SoGLCacheContextElement::get(s);
  // A list is called only in the context that made it; elsewhere the pattern is sent directly.
  if (listMade[i]) {
    if (context == listContext)
      glCallList(static_cast<GLuint>(firstList + i));
    else
      glPolygonStipple(patterns[i]);
  } else if (s->isCacheOpen() || (firstList >= 0 && listContext != context)) {
    // GL cannot begin a list while another is being compiled, as may be the case with a cache
    // open. Contexts other than the lists' own also come here.
    glPolygonStipple(patterns[i]);
  } else {
    if (firstList < 0) {
      firstList = static_cast<int>(glGenLists(65));
      listContext = context;
    }
    // Compiles and executes at once, so this first use sets the pattern too.
    glNewList(static_cast<GLuint>(firstList + i), GL_COMPILE_AND_EXECUTE);
    glPolygonStipple(patterns[i]);
    glEndList();
    listMade[i] = TRUE;
  }
  elt->currentPattern = i;
}

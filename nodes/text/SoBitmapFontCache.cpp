/*
 * Finds or makes the glyph cache that fits a state's font name, font size and resolution, and
 * draws strings from it with glBitmap, through a display list per character where one can be had.
 * Glyphs are fetched on first use and kept for the cache's life. Caches with an open font stand in
 * the static list fonts and share one font library context. setupToRender must run before
 * drawString, since it allocates the lists, sets the list base and notes whether another cache is
 * being recorded.
 */
#include "SoBitmapFontCache.h"

#include <GL/gl.h>

#include <cstring>

#include "SbString.h"
#include "SbViewportRegion.h"
#include "SoCacheElement.h"
#include "SoFontNameElement.h"
#include "SoFontSizeElement.h"
#include "SoGLCacheContextElement.h"
#include "SoOutlineFontCache.h"
#include "SoState.h"
#include "SoViewportRegionElement.h"
#include "fl.h"
#include "fontcaches.h"

SbPList *SoBitmapFontCache::fonts = nullptr;
FLcontext *SoBitmapFontCache::flContext = nullptr;
SbBool SoBitmapFontCache::contextFailed = FALSE;

namespace {
constexpr int kNumChars = 256;
}

SoBitmapFontCache *SoBitmapFontCache::getFont(SoState *state) {
  // The context is tried once: after a failure fonts is set and contextFailed stays TRUE, so later
  // calls return null without touching the library.
  if (fonts == nullptr) {
    fonts = new SbPList;
    flContext = flCreateContext(nullptr, 0, nullptr, 1.0f, 1.0f);
    if (flContext == nullptr) contextFailed = TRUE;
    if (contextFailed) return nullptr;
    flMakeCurrentContext(flContext);
    flSetHint(5, 24.0f);
  }
  if (contextFailed) return nullptr;
  if (flGetCurrentContext() != flContext) flMakeCurrentContext(flContext);
  SoBitmapFontCache *cache = fontcaches::findValid<SoBitmapFontCache>(*fonts, state);
  if (cache != nullptr) return cache;
  cache = new SoBitmapFontCache(state);
  if (cache->fontId == 0) {
    // Drops the reference the constructor took; a cache without a font was not put into fonts.
    cache->unref(state);
    return nullptr;
  }
  return cache;
}

SoBitmapFontCache::SoBitmapFontCache(SoState *state)
    : SoGLRenderCache(state),
      numChars(0),
      listBase(0),
      listBuilt(nullptr),
      bitmaps(nullptr),
      glContext(-1),
      otherOpen(FALSE),
      fontId(0),
      pixelsPerInch(0.0f) {
  ref();
  setCheckOverrides(FALSE);

  addElement(state->getConstElement(SoFontNameElement::getClassStackIndex()));
  SbName name = SoFontNameElement::get(state);

  addElement(state->getConstElement(SoViewportRegionElement::getClassStackIndex()));
  float ppi = SoViewportRegionElement::get(state).getPixelsPerInch();
  pixelsPerInch = ppi;
  addElement(state->getConstElement(SoFontSizeElement::getClassStackIndex()));
  // Points become pixels at 72 points to the inch: size 10 at 144 pixels per inch gives 20.
  float size = SoFontSizeElement::get(state) * ppi / 72.0f;

  const float matrix[2][2] = {{size, 0.0f}, {0.0f, size}};
  fontId = SoOutlineFontCache::openFont(name, matrix);
  // Left this way numChars is 0, which getBitmap and hasDisplayList test before they index the
  // null arrays.
  if (fontId == 0) return;

  flMakeCurrentFont(fontId);
  numChars = kNumChars;
  listBuilt = new SbBool[numChars];
  bitmaps = new FLbitmap *[numChars];
  for (int i = 0; i < numChars; i++) {
    listBuilt[i] = FALSE;
    bitmaps[i] = nullptr;
  }
  fonts->append(this);
}

SoBitmapFontCache::~SoBitmapFontCache() {
  if (fontId == 0) return;
  flMakeCurrentContext(flContext);
  flMakeCurrentFont(fontId);
  for (int i = 0; i < numChars; i++)
    if (bitmaps[i] != nullptr) flFreeBitmap(bitmaps[i]);
  if (!fontcaches::fontInUse(*fonts, this, fontId)) flDestroyFont(fontId);
  int self = fonts->find(this);
  if (self >= 0) fonts->remove(self);
  delete[] listBuilt;
  delete[] bitmaps;
}

void SoBitmapFontCache::destroy(SoState *state) {
  // Lists are freed here and not in the destructor because freeList needs the state.
  if (listBase != 0) SoGLCacheContextElement::freeList(state, glContext, listBase, numChars);
  listBase = 0;
  SoGLRenderCache::destroy(state);
}

SbBool SoBitmapFontCache::isValid(const SoState *state) const {
  if (!SoCache::isValid(state)) return FALSE;
  if (SoViewportRegionElement::get(const_cast<SoState *>(state)).getPixelsPerInch() != pixelsPerInch) return FALSE;
  // Both tests come first, so a cache that does not match returns before it changes the current
  // font.
  if (flGetCurrentContext() != flContext) flMakeCurrentContext(flContext);
  if (fontId != 0 && flGetCurrentFont() != fontId) flMakeCurrentFont(fontId);
  return TRUE;
}

SbBool SoBitmapFontCache::isRenderValid(SoState *state) const {
  // No GL context is bound until setupToRender runs, so there is none to compare yet.
  if (glContext == -1) return isValid(state);
  return SoGLCacheContextElement::get(state) == glContext && isValid(state);
}

void SoBitmapFontCache::setupToRender(SoState *state) {
  if (glContext == -1) glContext = SoGLCacheContextElement::get(state);
  if (listBase == 0) listBase = glGenLists(numChars);
  otherOpen = SoCacheElement::anyOpen(state);
  glListBase(static_cast<GLuint>(listBase));
  SoCacheElement::addCacheDependency(state, this);
}

const FLbitmap *SoBitmapFontCache::getBitmap(unsigned char c) {
  if (numChars == 0) return nullptr;
  if (bitmaps[c] == nullptr) bitmaps[c] = flGetBitmap(fontId, c);
  return bitmaps[c];
}

SbVec3f SoBitmapFontCache::getCharOffset(unsigned char c) {
  const FLbitmap *b = getBitmap(c);
  if (b == nullptr) return SbVec3f(0.0f, 0.0f, 0.0f);
  return SbVec3f(b->xmove, b->ymove, 0.0f);
}

void SoBitmapFontCache::getCharBbox(unsigned char c, SbBox3f &box) {
  box.makeEmpty();
  const FLbitmap *b = getBitmap(c);
  if (b == nullptr) return;
  // The origin lies xorig pixels into the bitmap: with xorig 2 and width 10 the box runs from -2
  // to 8.
  box.extendBy(SbVec3f(-b->xorig, -b->yorig, 0.0f));
  box.extendBy(SbVec3f(static_cast<float>(b->width) - b->xorig, static_cast<float>(b->height) - b->yorig, 0.0f));
}

float SoBitmapFontCache::getWidth(const SbString &string) {
  float width = 0.0f;
  const char *s = string.getString();
  for (int i = 0; s[i] != '\0'; i++) width += getCharOffset(static_cast<unsigned char>(s[i]))[0];
  return width;
}

float SoBitmapFontCache::getHeight() {
  const FLbitmap *b = getBitmap('M');
  if (b == nullptr) return 0.0f;
  return static_cast<float>(b->height) - b->yorig;
}

void SoBitmapFontCache::drawCharacter(unsigned char c) {
  const FLbitmap *b = getBitmap(c);
  if (b == nullptr) return;
  // glBitmap also moves the raster position by xmove and ymove, which puts the next character in
  // its place.
  glBitmap(b->width, b->height, b->xorig, b->yorig, b->xmove, b->ymove, b->bitmap);
}

SbBool SoBitmapFontCache::hasDisplayList(unsigned char c) {
  if (numChars == 0) return FALSE;
  if (listBuilt[c]) return TRUE;
  // A list cannot be compiled inside the list being recorded.
  if (otherOpen) return FALSE;
  glNewList(static_cast<GLuint>(listBase + c), GL_COMPILE);
  drawCharacter(c);
  glEndList();
  // A byte without a glyph gets an empty list and counts as built, so it does not keep a string
  // from being drawn by callLists.
  listBuilt[c] = TRUE;
  return TRUE;
}

void SoBitmapFontCache::callLists(const SbString &string) {
  // GL adds each byte to the list base and ignores numbers without a list, so a character not yet
  // built would silently be missing.
  glCallLists(string.getLength(), GL_UNSIGNED_BYTE, string.getString());
}

void SoBitmapFontCache::drawString(const SbString &string) {
  const unsigned char *s = reinterpret_cast<const unsigned char *>(string.getString());
  int n = string.getLength();
  SbBool all = TRUE;
  for (int i = 0; i < n && all; i++) all = hasDisplayList(s[i]);
  if (all) {
    callLists(string);
    return;
  }
  for (int i = 0; i < n; i++) {
    // glCallList takes the full list number and ignores the list base, hence the sum.
    if (hasDisplayList(s[i]))
      glCallList(static_cast<GLuint>(listBase + s[i]));
    else
      drawCharacter(s[i]);
  }
}

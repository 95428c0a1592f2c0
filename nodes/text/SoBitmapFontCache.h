#ifndef GLIMMORA_SOBITMAPFONTCACHE_H
#define GLIMMORA_SOBITMAPFONTCACHE_H

#include <cstdint>

#include "SbBox3f.h"
#include "SbPList.h"
#include "SbVec3f.h"
#include "SoGLRenderCache.h"

struct FLbitmap;
struct FLcontext;
class SbString;

// Glyph bitmaps of one font at one pixel size (the font name, font size
// and viewport resolution of a state) and one GL display list per
// character. Shared by every 2D text that sees the same font state; held
// by counted references (getFont gives one, unref(state) drops it).
// Character codes are taken as unsigned bytes: every byte value has a
// slot.
class SoBitmapFontCache : public SoGLRenderCache {
 public:
  // A referenced cache valid for the state, or null when no font can be
  // opened. Makes the caches' font context and the cache's font current.
  static SoBitmapFontCache *getFont(SoState *state);

  // Whether the font name, font size and viewport region still match;
  // when they do, the cache's context and font are made current.
  SbBool isValid(const SoState *state) const override;
  // As isValid, and once lists exist, in the same GL cache context.
  SbBool isRenderValid(SoState *state) const;

  // Prepares drawing: lists allocated, list base set, the cache made a
  // dependency of any render cache being recorded.
  void setupToRender(SoState *state);
  // Draws the string at the current raster position (lists when it can).
  void drawString(const SbString &string);
  void drawCharacter(unsigned char c);
  SbBool hasDisplayList(unsigned char c);
  void callLists(const SbString &string);

  // The glyph of a byte, or null; fetched once and kept.
  const FLbitmap *getBitmap(unsigned char c);
  // The glyph's advance in pixels ((0,0,0) without a glyph).
  SbVec3f getCharOffset(unsigned char c);
  // The glyph's pixel box relative to its origin (empty without a glyph).
  void getCharBbox(unsigned char c, SbBox3f &box);
  // Sum of the string's advances in pixels.
  float getWidth(const SbString &string);
  // Height of "M" above the baseline in pixels (0 without an "M").
  float getHeight();

  // The font library font number (0 when none is open).
  int32_t getFontId() const { return fontId; }
  // Number of character slots: 256 with a font, 0 without.
  int getNumChars() const { return numChars; }
  SbBool isListBuilt(unsigned char c) const { return numChars > 0 && listBuilt[c]; }

 protected:
  void destroy(SoState *state) override;
  ~SoBitmapFontCache() override;

 private:
  explicit SoBitmapFontCache(SoState *state);

  static SbPList *fonts;
  static FLcontext *flContext;
  static SbBool contextFailed;

  int numChars;
  unsigned long listBase;
  SbBool *listBuilt;
  FLbitmap **bitmaps;
  int glContext;
  SbBool otherOpen;
  int32_t fontId;
  // The viewport's resolution the glyphs were made for (viewport regions
  // compare equal whatever their resolution).
  float pixelsPerInch;
};

#endif

// The font library: font contexts, font lookup by PostScript or X name, font
// numbers, glyph bitmaps and glyph outlines of X bitmap fonts and Type 1
// outline fonts.
//
// Every function but the four context functions makes sure a context is
// current first, creating a default context on first use.  Errors print a
// message on standard error and give 0, -1 or null; the library never ends
// the program.  Everything it hands out is recorded in the current context
// and released by the matching free function or with the context.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct FLcontext FLcontext;

// A font's 2x2 matrix: {{a, b}, {c, d}}.
typedef float FLfontMatrix[2][2];

// A glyph ready for glBitmap: rows bottom first, each (width + 7) / 8 bytes
// of pixels (most significant bit leftmost) padded to a multiple of 4 bytes.
typedef struct FLbitmap {
  int32_t width, height;
  float xorig, yorig;
  float xmove, ymove;
  unsigned char *bitmap;
} FLbitmap;

// The closed contours of one outline glyph, mapped through the font matrix.
typedef struct FLoutline {
  short outlinecount;
  short *vertexcount;
  float **vertices;
  float xadvance, yadvance;
} FLoutline;

typedef struct FLfontProp {
  uint32_t name;  // atom of the property name
  int32_t value;  // a number, or the atom of a string value
} FLfontProp;

typedef struct FLfontInfo {
  int32_t fontNumber;
  int32_t drawDirection;
  int32_t firstCol, lastCol, firstRow, lastRow;
  int32_t allExist;
  int32_t defaultCh;
  int32_t nprops;
  FLfontProp *props;   // owned by the caller, with the record
  short minbounds[6];  // left bearing, right bearing, width, ascent, descent, 0
  short maxbounds[6];
  void *perchar;  // always null
  int32_t ascent, descent;
} FLfontInfo;

// Contexts.
FLcontext *flCreateContext(const char *xfontpath, int32_t number, const char *text, float sparescale, float pixelscale);
int flMakeCurrentContext(FLcontext *ctx);
FLcontext *flGetCurrentContext(void);
void flDestroyContext(FLcontext *ctx);
void flSetHint(uint32_t type, float value);

// Font numbers.
int32_t flCreateFont(const char *name, const FLfontMatrix mat, int32_t count, char **names);
int32_t flScaleRotateFont(const char *name, float scale, float angle);
void flDestroyFont(int32_t font);
int flMakeCurrentFont(int32_t font);
int32_t flGetCurrentFont(void);
FLfontInfo *flGetFontInfo(int32_t font);

// Listing.
void flEnumerateFonts(void (*callback)(char *name));
char **flListFonts(int32_t maxcount, int32_t *count);
void flFreeFontNames(char **list);
void flEnumerateSizes(const char *name, void (*callback)(float size));
float *flListSizes(const char *name, int32_t *count);
void flFreeFontSizes(float *list);

// Glyph bitmaps and string widths.
FLbitmap *flGetBitmap(int32_t font, uint32_t code);
void flFreeBitmap(FLbitmap *bitmap);
int flGetStringWidthN(int32_t font, const void *str, int32_t count, int32_t codewidth, float *dx, float *dy);
int flGetStringWidth(int32_t font, const char *str, float *dx, float *dy);
void flAAColor(uint32_t index1, uint32_t index2);
void flAACpack(uint32_t packed1, uint32_t packed2);
void flCpack(uint32_t packed);

// Outlines.
FLoutline *flGetOutline(int32_t font, uint32_t code);
void flFreeOutline(FLoutline *outline);
int flGetOutlineBBox(int32_t font, uint32_t code, float *x0, float *y0, float *x1, float *y1);

#ifdef __cplusplus
}
#endif

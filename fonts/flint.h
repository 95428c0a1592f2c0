// Internal records and functions of the font library.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include "fl.h"

struct FLfont;
struct objfnt;

// One glyph bitmap: rows bottom first, words-per-row 16-bit words each,
// leftmost pixel in the top bit of the first byte.
struct FLbm {
  // A row takes whole 16-bit words, so a bitmap 17 pixels wide needs at least two of them. Step
  // from row to row by wordsPerRow, not by a byte count worked out from width.
  unsigned short *bits;
  short width, height;
  float xorig, yorig;
  float xmove, ymove;
  short wordsPerRow;
};

struct FLglyph {
  FLglyph *next;
  float xadvance, yadvance;
  int32_t bitmapCount;
  FLbm *bitmap1, *bitmap2;
};

// The glyph-table marker for a glyph that exists but is not made yet.
#define FL_GLYPH_MARK (reinterpret_cast<FLglyph *>(static_cast<uintptr_t>(3)))

struct FLbounds {
  short leftSideBearing, rightSideBearing, characterWidth, ascent, descent, zero;
};

struct FLfont {
  FLfont *next;
  int32_t number;
  // __fl_freesizeentry hashes this name to pick a chain of the name table and compares it with the
  // entries there. A font whose name is null is left alone by that function.
  char *name;
  int32_t references;
  int32_t kind;  // 1 bitmap glyphs, 2 outline base font
  int32_t baseKind;
  FLfont *base;
  int32_t rounding;
  float size;
  int32_t drawDirection;
  int32_t allExist;
  int32_t defaultCh;
  int32_t nprops;
  FLfontProp *props;
  FLbounds minbounds, maxbounds;
  int32_t ascent, descent;
  int32_t firstCol, lastCol, firstRow, lastRow;
  uint16_t firstCode, lastCode;
  int32_t glyphCount;
  int32_t transformNeeded;
  double transform[6];
  double inverse[6];
  // A slot may hold FL_GLYPH_MARK, which is the address 3 and not a record. Compare a slot with
  // the marker before following or freeing it.
  FLglyph **glyphs;
  objfnt *outline;
  int32_t zoom;
  int32_t constantWidth;
  int32_t charClass;
  int32_t resolution;
  int32_t maxAdvance, maxHeight, leftExtent, maxDescent, maxInkWidth, maxHeight2;
  int32_t handle;
  // For a kind 2 font, the lookup compares this for exact equality with __fl_tfactor. A font with
  // another value is not handed out again; its file is loaded once more into a new size entry.
  float tolerance;
};

// One font file of a name at one size. The entry owns both its file string and its loaded font,
// and font stays null until a lookup needs it.
struct sizeentry {
  sizeentry *next;
  char *file;
  FLfont *font;
  // Pixel size taken from the font's name line, or 0 for a PostScript font file. Files are
  // inserted in ascending order, so 0 comes before the fixed sizes; a reload for a new tolerance
  // puts another 0 entry at the front.
  int32_t size;
};

// A name in a context's table, chained by its hash. It either has files in sizes, or has an alias
// and no sizes of its own. The entry owns the name and alias strings and the size list.
struct fontentry {
  fontentry *next;
  // Nonzero lets the name appear in the font listings. It is set on names from a map file and on
  // the base names of PostScript font files.
  int32_t psNamed;
  // Bit set of the sources that supplied the name; one entry can carry several bits. Map-file
  // names get 1, and files get the working mask in force when they are added.
  int32_t source;
  int32_t charClass;
  char *name;
  // The key to look up in place of this name, or null. It is followed for one step, so it should
  // name an entry that has files.
  char *alias;
  sizeentry *sizes;
};

struct fhandle {
  fhandle *next;
  int32_t number;
  char *name;
};

// The kind is part of a handout's identity: memory recorded under one kind has to be claimed under
// the same kind.
enum { FL_HANDOUT_FONT = 0, FL_HANDOUT_BITMAP = 1, FL_HANDOUT_OUTLINE = 2, FL_HANDOUT_NAMES = 3, FL_HANDOUT_SIZES = 4 };

// Record of something lent to the library's caller. For a name list, count tells the free function
// how many strings to release. Whoever claims a record also frees it.
struct FLhandout {
  FLhandout *next;
  int32_t kind;
  int32_t count;
  void *pointer;
  int32_t number;
};

// Callers index the tables directly with the result of __fl_hashstring, so that result must lie
// between 0 and 126.
#define FL_BUCKETS 127

struct FLcontext {
  FLcontext *next;
  char *xfontpath;
  char *option;
  int32_t optionNumber;
  float spareScale;
  float pixelScale;
  unsigned char setUp;
  FLhandout *handouts;
  float maxBitmapSize;   // hint 5
  float bitmapZoom;      // hint 1
  float zoomThreshold;   // hint 4
  float scaleTolerance;  // hint 7
  float aaColor[2];
  uint32_t aaCpack[2];
  int32_t intHint;     // hint 2
  // Limits listings and lookups to entries that share a bit with it; 0 sets no limit. The size
  // search turns 0 into two passes, first 2 and then 1.
  int32_t sourceMask;  // hint 3
  int32_t colorForm;
  int32_t nextFont;
  int32_t creating;
  FLfont *curFont;
  int32_t curFontNumber;
  fhandle *handles[FL_BUCKETS];
  // New entries go in at the head of their chain, so of two entries with the same name the newer
  // one is met first.
  fontentry *names[FL_BUCKETS];
  // Built by the first listing and reused while it is non-null. The array borrows the entries of
  // names, so it is of no use once those entries are freed.
  fontentry **sorted;
  int32_t nsorted;
  FLfont *fonts[FL_BUCKETS];
};

// Outline font records.
struct chardesc {
  short xadvance, yadvance;
  short xmin, ymin, xmax, ymax;
  short *data;
  int32_t datalen;
};

struct objfnt {
  void *reserved;
  short kind;
  int32_t info[6];
  int32_t first, last;
  int32_t zero1, zero2;
  uint16_t firstCode, lastCode;
  int32_t count;
  short upem;
  chardesc *chars;
  int32_t fixedPitch;
  float tolerance;
};

// Process-wide state.
extern FLcontext *__fl_currentContext;
extern float __fl_tfactor;
extern int __fl_printermatched;
// Index these two tables with an unsigned char; a plain char above 127 may be negative and would
// read before the array.
extern unsigned char __fl_isgraph[256];
extern unsigned char __fl_isspace[256];

// Context (flcontext.cpp).
int __fl_checkContext(void);
char *__fl_strdup(const char *s);
void __fl_free(void *p);
int __fl_hashstring(const char *s);
FLhandout *__fl_pushHandout(int kind, int count, void *pointer, int number);
FLhandout *__fl_takeHandout(int kind, const void *pointer, int number);
// A null result means that the context holds no such record, and the caller must then free
// nothing.
FLhandout *__fl_claimHandout(int kind, const void *pointer, const char *missing);
int __fl_nameFont(FLfont *f, const char *name, const char *failure);

// Names and lookup (flnames.cpp).
extern const char *const __fl_printerFamilies[12];
// On success the fields stay in a record private to flnames.cpp, which __fl_addXFontFile reads.
// Call the two back to back, since any other name parse overwrites the record.
int __fl_parseLine(const char *line);
int __fl_FontNameParse(const char *name, int *pixelSize, int *pointSize, int *yres);
void __fl_addXFontFile(const char *path);
void __fl_addPSFontFile(const char *dirPrefix, const char *fileName);
void __fl_readMapFile(const char *path);
// The mask belongs to the process, not to a context. __fl_findEntry, __fl_resolveAlias and the
// functions that add files depend on it, so set it first; a font lookup replaces it.
void __fl_setWorkingMask(int mask);
fontentry *__fl_findEntry(const char *name);
// Rewrites name in place. size is the whole buffer with its terminator, and an alias that does not
// fit leaves name as it was.
void __fl_resolveAlias(char *name, size_t size);
// The result points to constant text and must not be freed; null means that there is no
// alternative.
const char *__fl_alternativeName(const char *name);
// outSize receives the pixel size of the chosen file, or 0 when the lookup fails or the file is
// scalable.
FLfont *__fl_getclosest(const char *name, int pixelSize, int preferScalable, int *outSize, int count, char **names,
                        int number);
void __fl_freesizeentry(FLfont *font);
void __fl_freeNameTable(FLcontext *ctx);

// Fonts (flfont.cpp).
FLfont *__fl_newfont(int kind, int drawDirection, int allExist, int defaultCh, int nprops, int ascent, int descent,
                     int firstCol, int lastCol, int firstRow, int lastRow, int firstCode, int lastCode, float size);
void __fl_freefont(FLfont *f);
FLfont *__fl_readfont(const char *name, const char *path, int pixelSize, int count, char **names, int mask);
int __fl_istype1(const char *path);
int __fl_selectFont(int number);
void __fl_restoreFont(void);
FLfont *__fl_findhandle(int number);
void __fl_clearfonttab(FLcontext *ctx);
void __fl_deleteFont(int number);

// Bitmap fonts (flbitmapfont.cpp).
FLfont *__fl_readBitmapFont(const char *name, const char *path, int pixelSize, int count, char **names, int mask);
FLglyph *__fl_newcd(void);
FLglyph *__fl_glyphFromRows(int left, int right, int width, int ascent, int descent, const unsigned char *rows,
                            int rowBytes, float xadvance);
void __fl_freecd(FLglyph *g);
FLbm *__fl_bmnew(int width, int height);
void __fl_copyrasters(FLbm *bm, const unsigned char *src, int srcRowBytes);
void __fl_freeglyph(FLglyph *g);
int __fl_charsetClass(const char *registry, const char *encoding, const char *family);

// On-demand PCF fonts (flondemand.cpp).
void __fl_initHash(void);
FLfont *__fl_openFont(const char *path, int pixelSize, const char *name);
void __fl_transFont(FLfont *base, FLfont *instance);
int __fl_checkGlyph(FLfont *f, unsigned code);
void __fl_getInfo(FLfont *f);
void __fl_closeFont(int id);

// Glyph bitmaps (flglyph.cpp).
void __fl_makeGlyph(FLfont *f, unsigned code);
FLbm *__fl_bmclone(const FLbm *bm);
FLbm *__fl_transbm(const FLbm *bm, const double *t, const double *inv);
void __fl_bmzoomdown(const FLbm *bm, FLbm **solid, FLbm **partial, int factor);
void __fl_scalemat(double *t, double s);
int __fl_isUniformScale(const double *t, double *size);
size_t __fl_bmbytes(const FLbm *bm);

// Scan conversion (flscan.cpp).
FLbm *__fl_polychartobm(const chardesc *cd, const double *t, float strokeWidth);

// Type 1 fonts (fltype1.cpp).
objfnt *__fl_readtype1(const char *path, float tolerance, int count, char **names);
int __fl_atoi(const char *s);

// Outline records (floutline.cpp).
objfnt *__fl_newobjfnt(int kind, int first, int last, int upem, int fixedPitch, float tolerance);
void __fl_freeobjfnt(objfnt *f);
chardesc *__fl_getchardesc(objfnt *f, int code);
void __fl_addchardata(objfnt *f, int code, const short *words, int count);
void __fl_addcharmetrics(objfnt *f, int code, int xadv, int yadv);
void __fl_fakechar(objfnt *f, int code, int width);
int __fl_charexists(objfnt *f, int code);
void __fl_calccharbboxes(objfnt *f);
enum { FL_WALK_BEGIN = 0, FL_WALK_END = 1, FL_WALK_VERTEX = 2 };
void __fl_walkPolyChar(const short *data, int words, const double *t,
                       void (*callback)(int step, double x, double y, void *user), void *user);
FLoutline *__fl_polychartooutline(const chardesc *cd, const double *t);
void __fl_transpoint(const double *t, double x, double y, double *ox, double *oy);
int __fl_invertmat2(const double *t, double *inv);
void __fl_freeoutline(FLoutline *o);
int __fl_chartoindex(objfnt *f, int code);
int __fl_getcadvance(objfnt *f, int code, int *xadv, int *yadv);
int __fl_getcharadvance(objfnt *f, int code, int *xadv, int *yadv);
void __fl_applytocharverts(objfnt *f, int code, void (*callback)(short *vertex));
void __fl_applytoobjfntverts(objfnt *f, void (*callback)(short *vertex));
int __fl_fastgetcharbbox(objfnt *f, int code, int *xmin, int *ymin, int *xmax, int *ymax);
void __fl_fastgetfontbbox(objfnt *f, int *xmin, int *ymin, int *xmax, int *ymax);
float __fl_fontstringwidth(const unsigned char *s);
void __fl_fontrmoveto(double dx, double dy);
void __fl_printPolyChar(const short *data, int words);
const char *__fl_asciiname(int code);
int __fl_glyphFormat(void);

// Font contexts, hints, handed-out records and the shared small helpers.
#include <ctype.h>
#include <dirent.h>
#include <stdlib.h>
#include <string.h>

#include "flint.h"

FLcontext *__fl_currentContext = nullptr;
// This factor and the printer-matching flag belong to the whole process. flSetHint changes them
// for every context, and setting up a context doesn't reset them.
float __fl_tfactor = 4.0f;
int __fl_printermatched = 0;
unsigned char __fl_isgraph[256];
unsigned char __fl_isspace[256];

// Every living context is linked here; membership is how a pointer given by a caller is
// recognized.
static FLcontext *allContexts = nullptr;
static FLcontext *defaultContext = nullptr;
static bool classesMade = false;
static bool handlesCleared = false;

static const char kDefaultXFontPath[] =
    "/usr/share/fonts/X11/100dpi:/usr/share/fonts/X11/75dpi:/usr/share/fonts/X11/misc";
static const char ps2xfldDefaultMap[] = "/usr/local/lib/X11/fonts/ps2xlfd_map";
static const char kDefaultPSFontPath[] = "/usr/local/lib/X11/fonts/Type1/outline";

// The set-up's fixed buffers: a fonts.dir path and a line in 512 bytes, a
// directory prefix with a file name in 1000 bytes.
enum { kPathMax = 512, kLineMax = 512, kFileMax = 1000 };

void __fl_free(void *p) { free(p); }

char *__fl_strdup(const char *s) {
  size_t n = strlen(s);
  char *c = static_cast<char *>(malloc(n + 1));
  if (c) memcpy(c, s, n + 1);
  return c;
}

// XORs the signed characters with the negated length, then reduces the low 16 bits to a bucket.
// For "A", 65 ^ -1 leaves 0xFFBE, or 65470, before the modulo. Order doesn't count, so "ab" and
// "ba" share a bucket and entries still need a string comparison.
int __fl_hashstring(const char *s) {
  int32_t h = 0;
  size_t n = strlen(s);
  for (size_t i = 0; i < n; i++) h ^= static_cast<int32_t>(static_cast<signed char>(s[i]));
  h ^= -static_cast<int32_t>(n);
  return static_cast<int>((static_cast<uint32_t>(h) & 0xffffu) % FL_BUCKETS);
}

// Puts the record at the front of the current context's list. On null nothing was recorded, so the
// caller still has to release the pointer itself.
FLhandout *__fl_pushHandout(int kind, int count, void *pointer, int number) {
  FLcontext *ctx = __fl_currentContext;
  if (!ctx) return nullptr;
  FLhandout *h = static_cast<FLhandout *>(calloc(1, sizeof(FLhandout)));
  if (!h) return nullptr;
  h->kind = kind;
  h->count = count;
  h->pointer = pointer;
  h->number = number;
  h->next = ctx->handouts;
  ctx->handouts = h;
  return h;
}

// Unlinks the first entry of the kind holding the pointer (or the number,
// for font numbers); the caller frees it.
FLhandout *__fl_takeHandout(int kind, const void *pointer, int number) {
  FLcontext *ctx = __fl_currentContext;
  if (!ctx) return nullptr;
  // Walking by the address of each link lets the first entry be removed like any other. Only the
  // current context is searched, so a record must be given back under the context that handed it
  // out.
  for (FLhandout **p = &ctx->handouts; *p; p = &(*p)->next) {
    FLhandout *h = *p;
    if (h->kind != kind) continue;
    // A font number may be recorded several times; each call takes out one entry, the newest
    // first.
    if (kind == FL_HANDOUT_FONT ? h->number == number : h->pointer == pointer) {
      *p = h->next;
      return h;
    }
  }
  return nullptr;
}

// The handed-out entry of a record given back by a free operation, made
// sure of a context first; without one the message `missing` is printed.
FLhandout *__fl_claimHandout(int kind, const void *pointer, const char *missing) {
  // The number passed is 0, so this serves the kinds identified by pointer, not font numbers.
  FLhandout *h = __fl_checkContext() ? __fl_takeHandout(kind, pointer, 0) : nullptr;
  if (!h) fputs(missing, stderr);
  return h;
}

// Compares addresses without reading through ctx, so a pointer to an already destroyed context can
// be tested.
static bool inList(FLcontext *ctx) {
  for (FLcontext *c = allContexts; c; c = c->next)
    if (c == ctx) return true;
  return false;
}

// Only stores the settings. The font directories are read when the context is first made current,
// so a bad path doesn't show here.
extern "C" FLcontext *flCreateContext(const char *xfontpath, int32_t number, const char *text, float sparescale,
                                      float pixelscale) {
  FLcontext *ctx = static_cast<FLcontext *>(calloc(1, sizeof(FLcontext)));
  if (!ctx) return nullptr;
  const char *path = xfontpath;
  // The argument wins over the environment, and that over the built-in path. The result is copied
  // because the context frees it later.
  if (!path) path = getenv("TSR_XFONT_PATH");
  if (!path) path = kDefaultXFontPath;
  ctx->xfontpath = __fl_strdup(path);
  if (!ctx->xfontpath) {
    free(ctx);
    return nullptr;
  }
  // Null, empty text and "*" all leave the option null.
  if (text && *text && strcmp(text, "*") != 0) {
    ctx->option = __fl_strdup(text);
    if (!ctx->option) {
      free(ctx->xfontpath);
      free(ctx);
      return nullptr;
    }
  }
  ctx->optionNumber = number;
  ctx->spareScale = sparescale;
  ctx->pixelScale = pixelscale;
  ctx->curFontNumber = -1;
  ctx->next = allContexts;
  allContexts = ctx;
  return ctx;
}

extern "C" FLcontext *flGetCurrentContext(void) { return __fl_currentContext; }

// Reads one line of at most max - 1 characters; false at the end of the file.
static bool readLine(FILE *f, char *line, int max) { return fgets(line, max, f) != nullptr; }

static void listPSDirectory(const char *dir) {
  char prefix[kFileMax];
  size_t dl = strlen(dir);
  // The 2 covers the added slash and the terminating zero.
  if (dl + 2 > sizeof prefix) return;
  memcpy(prefix, dir, dl);
  prefix[dl] = '/';
  prefix[dl + 1] = 0;
  DIR *d = opendir(dir);
  if (!d) return;
  while (struct dirent *e = readdir(d)) {
    // Skips hidden entries, "." and "..", and index files such as fonts.dir.
    if (e->d_name[0] == '.' || strncmp(e->d_name, "fonts.", 6) == 0) continue;
    if (dl + 1 + strlen(e->d_name) >= kFileMax) continue;
    __fl_addPSFontFile(prefix, e->d_name);
  }
  closedir(d);
}

// Reads the named map file, then its neighbours whose names extend it with a dot, such as
// "ps2xlfd_map.local" beside "ps2xlfd_map". The order among the neighbours is whatever readdir
// gives.
static void readMapFiles() {
  const char *map = getenv("TSR_PS2XLFD_MAP");
  if (!map) map = ps2xfldDefaultMap;
  __fl_readMapFile(map);
  const char *slash = strrchr(map, '/');
  if (!slash) return;
  size_t dl = slash - map;
  if (dl > 924) return;
  char dir[1024];
  memcpy(dir, map, dl);
  dir[dl] = 0;
  const char *base = slash + 1;
  size_t bl = strlen(base);
  // A map directly under the root has an empty directory part, so "/" is opened instead; the path
  // built below still comes out as "/name".
  DIR *d = opendir(dl ? dir : "/");
  if (!d) return;
  while (struct dirent *e = readdir(d)) {
    // The named map itself ends where the dot is expected, so it isn't read a second time.
    if (strncmp(e->d_name, base, bl) != 0 || e->d_name[bl] != '.') continue;
    if (dl + 1 + strlen(e->d_name) >= 1024) continue;
    char path[1024 + 256];
    snprintf(path, sizeof path, "%s/%s", dir, e->d_name);
    __fl_readMapFile(path);
  }
  closedir(d);
}

// Only clears the pointers and frees nothing, so owned entries must be released beforehand.
static void emptyTables(FLcontext *ctx) {
  memset(ctx->handles, 0, sizeof ctx->handles);
  memset(ctx->names, 0, sizeof ctx->names);
  memset(ctx->fonts, 0, sizeof ctx->fonts);
}

// Reads the fonts.dir of one X font directory; false when the file is not valid.
static bool readFontsDir(const char *dir, size_t dl) {
  char path[kPathMax];
  // A directory that is too long, has no fonts.dir or lists no fonts is merely skipped, hence
  // true. False is kept for a file that is empty or ends before its announced count, and it makes
  // the set-up of the context fail.
  if (dl + sizeof "/fonts.dir" > sizeof path) return true;  // refused: too long
  memcpy(path, dir, dl);
  memcpy(path + dl, "/fonts.dir", sizeof "/fonts.dir");
  FILE *f = fopen(path, "r");
  if (!f) return true;
  char line[kLineMax];
  if (!readLine(f, line, sizeof line)) {
    fprintf(stderr, "File %s is not valid.\n", path);
    fclose(f);
    return false;
  }
  int count = 0;
  if (sscanf(line, "%d", &count) != 1 || count <= 0) {
    fclose(f);
    return true;
  }
  char prefix[kFileMax];
  memcpy(prefix, dir, dl);
  prefix[dl] = '/';
  prefix[dl + 1] = 0;
  // The first line promises the number of entries: with a count of 3 and two lines after it, the
  // file is rejected. A line that can't be parsed is passed over but still counts.
  for (int i = 0; i < count; i++) {
    if (!readLine(f, line, sizeof line)) {
      fprintf(stderr, "File %s is not valid.\n", path);
      fclose(f);
      return false;
    }
    if (!__fl_parseLine(line)) continue;
    __fl_addXFontFile(prefix);
  }
  fclose(f);
  return true;
}

static int initContext(FLcontext *ctx) {
  if (!ctx->xfontpath) return 0;
  // The character tables are filled once per process, so they keep the classes of the locale in
  // force at that moment.
  if (!classesMade) {
    for (int c = 0; c < 256; c++) {
      __fl_isgraph[c] = isgraph(c) ? 1 : 0;
      __fl_isspace[c] = isspace(c) ? 1 : 0;
    }
    classesMade = true;
  }
  // Must be set before the directories are read, since the helpers that add fonts aren't given a
  // context. flMakeCurrentContext puts the former one back on failure.
  __fl_currentContext = ctx;
  if (!handlesCleared) {
    __fl_initHash();
    handlesCleared = true;
  }
  ctx->bitmapZoom = 0.0f;
  ctx->intHint = 0;
  ctx->sourceMask = 0;
  ctx->zoomThreshold = 0.0f;
  // A pixel scale of 2 gives 12.05; a scale of 0 or less leaves 24.1 and avoids the division.
  ctx->maxBitmapSize = ctx->pixelScale > 0 ? 24.1f / ctx->pixelScale : 24.1f;
  ctx->scaleTolerance = 1.1f;
  ctx->aaColor[0] = ctx->aaColor[1] = 0;
  ctx->aaCpack[0] = ctx->aaCpack[1] = 0;
  ctx->colorForm = 0;
  ctx->nextFont = 1;
  ctx->curFont = nullptr;
  ctx->curFontNumber = -1;
  // An earlier set-up may have stopped halfway, so its names are released before the tables are
  // cleared and filled again.
  __fl_freeNameTable(ctx);
  emptyTables(ctx);

  // X font directories.
  __fl_setWorkingMask(1);
  const char *p = ctx->xfontpath;
  while (*p) {
    const char *colon = strchr(p, ':');
    size_t dl = colon ? static_cast<size_t>(colon - p) : strlen(p);
    // Empty parts, as in "a::b", and overlong ones are skipped, but one invalid fonts.dir ends the
    // whole set-up. setUp then stays 0, so the next attempt starts over.
    if (dl > 0 && dl < kFileMax - 2 && !readFontsDir(p, dl)) return 0;
    if (!colon) break;
    p = colon + 1;
  }
  readMapFiles();

  // PostScript font directories.
  __fl_setWorkingMask(2);
  const char *ps = getenv("TSR_PSFONT_PATH");
  if (!ps) ps = kDefaultPSFontPath;
  while (*ps) {
    const char *colon = strchr(ps, ':');
    size_t dl = colon ? static_cast<size_t>(colon - ps) : strlen(ps);
    if (dl > 0 && dl < kFileMax - 2) {
      char dir[kFileMax];
      memcpy(dir, ps, dl);
      dir[dl] = 0;
      listPSDirectory(dir);
    }
    if (!colon) break;
    ps = colon + 1;
  }
  // The sorted list is dropped because the tables it would be based on have just been rebuilt.
  free(ctx->sorted);
  ctx->sorted = nullptr;
  ctx->nsorted = 0;
  ctx->setUp = 1;
  return 1;
}

extern "C" int flMakeCurrentContext(FLcontext *ctx) {
  if (!ctx || !inList(ctx)) return 0;
  if (!ctx->setUp) {
    // Set-up switches the current context early, so the former one is remembered for the failure
    // case.
    FLcontext *before = __fl_currentContext;
    if (!initContext(ctx)) {
      __fl_currentContext = before;
      return 0;
    }
  }
  __fl_currentContext = ctx;
  return 1;
}

// Releases what a record stands for, then the record itself. The caller must have unlinked it
// already.
static void releaseHandout(FLhandout *h) {
  switch (h->kind) {
    case FL_HANDOUT_FONT:
      __fl_deleteFont(h->number);
      break;
    case FL_HANDOUT_BITMAP: {
      FLbitmap *b = static_cast<FLbitmap *>(h->pointer);
      free(b->bitmap);
      free(b);
      break;
    }
    case FL_HANDOUT_OUTLINE:
      __fl_freeoutline(static_cast<FLoutline *>(h->pointer));
      break;
    case FL_HANDOUT_NAMES: {
      char **names = static_cast<char **>(h->pointer);
      // For name lists, count is the number of strings, each allocated separately from the array.
      for (int i = 0; i < h->count; i++) free(names[i]);
      free(names);
      break;
    }
    case FL_HANDOUT_SIZES:
      free(h->pointer);
      break;
  }
  free(h);
}

extern "C" void flDestroyContext(FLcontext *ctx) {
  if (!ctx || !inList(ctx)) {
    fprintf(stderr, "The specified context was not found.\n");
    return;
  }
  FLcontext *before = __fl_currentContext;
  for (FLcontext **p = &allContexts; *p; p = &(*p)->next)
    if (*p == ctx) {
      *p = ctx->next;
      break;
    }
  // The context being destroyed becomes current, since the release helpers work on the current
  // context. The former one returns at the end, or null if it was this one.
  __fl_currentContext = ctx;
  free(ctx->xfontpath);
  ctx->xfontpath = nullptr;
  if (ctx->setUp) __fl_clearfonttab(ctx);
  __fl_freeNameTable(ctx);
  // Each entry leaves the list before it is released, so the list head doesn't point at freed
  // memory.
  while (FLhandout *h = ctx->handouts) {
    ctx->handouts = h->next;
    releaseHandout(h);
  }
  free(ctx->sorted);
  free(ctx->option);
  // Forgetting the default lets __fl_checkContext create a new one when it is next needed.
  if (ctx == defaultContext) defaultContext = nullptr;
  free(ctx);
  __fl_currentContext = before == ctx ? nullptr : before;
}

// Makes the default context at most once while it lives. If its set-up fails the context is kept,
// and the next call tries the set-up again.
int __fl_checkContext(void) {
  if (__fl_currentContext) return 1;
  if (!defaultContext) {
    defaultContext = flCreateContext(nullptr, 0, nullptr, 1.0f, 1.0f);
    if (!defaultContext) return 0;
  }
  return flMakeCurrentContext(defaultContext);
}

// Applies to the current context, except types 6 and 8, which change process-wide values.
// Whole-number hints drop the fraction, so 2.9 counts as 2.
extern "C" void flSetHint(uint32_t type, float value) {
  if (!__fl_checkContext()) return;
  FLcontext *ctx = __fl_currentContext;
  switch (type) {
    case 1:
      ctx->bitmapZoom = value;
      break;
    case 2:
      ctx->intHint = static_cast<int32_t>(value);
      break;
    case 3:
      ctx->sourceMask = static_cast<int32_t>(value);
      break;
    case 4:
      ctx->zoomThreshold = value;
      break;
    case 5:
      ctx->maxBitmapSize = value;
      break;
    case 6:
      // The sense is inverted: 0 turns printer-matched widths on, and so does 0.5 after
      // truncation. Bitmap fonts take their advances while being read, so those already loaded
      // keep theirs.
      __fl_printermatched = static_cast<int32_t>(value) == 0;
      break;
    case 7:
      // The value is a percentage: 10 gives 1.1, the same as the initial setting, and a negative
      // one counts as 0 and gives 1.0.
      ctx->scaleTolerance = 1.0f + (value > 0 ? value : 0.0f) / 100.0f;
      break;
    case 8:
      // Zero and negative factors are ignored without a message.
      if (value > 0) __fl_tfactor = value;
      break;
    default:
      fprintf(stderr, "Hint type %d is not valid.\n", static_cast<int>(type));
      break;
  }
}

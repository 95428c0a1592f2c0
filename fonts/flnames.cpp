// Font names: the fonts.dir, map-file and request parsers, the name table of
// a context, the alternative forms of PostScript names, and the lookup of a
// name and pixel size to a loaded base font.
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "flint.h"

// The twelve printer font families (their fonts get character-set class 4).
const char *const __fl_printerFamilies[12] = {
    "itc avant garde gothic", "itc bookman-demi",       "courier",  "helvetica", "lucidabright",      "lucida",
    "lucidatypewriter",       "new century schoolbook", "palatino", "times",     "itc zapf chancery", "utopia"};

namespace {

// These lengths include the terminator: a foundry may have 29 characters, another field 49 and a
// key 129.
enum { kFileName = 512, kFoundry = 30, kField = 50, kKey = 130, kNameMax = 512 };

// The parts of one X font name. In a request, -1 stands for a '*' in a numeric field, and 0 or an
// empty string for a field that was not given.
struct ParsedName {
  char file[kFileName];
  char foundry[kFoundry];
  char family[kField], weight[kField], slant[kField], setwidth[kField];
  int pixelSize, pointSize, xres, yres;
  char spacing[kField];
  int avgWidth;
  char registry[kField], encoding[kField];
  int charClass;
};

// The single work record of both parsers. buildKey, completeRequest and __fl_addXFontFile read it,
// so the order is parse, build the key, then use it before the next parse.
ParsedName parsed;
// Written by buildKey when it succeeds. After a failure it still holds the previous key, so check
// the result before using it.
char theKey[kKey];
// Serves both as the filter of lookups and as the source bits given to newly added files.
int workingMask = 0;

bool visible(const fontentry *e, int mask) { return mask == 0 || (e->source & mask) != 0; }

// Copies [b, e) into a field of size n; false when it does not fit.
bool setField(char *dst, size_t n, const char *b, const char *e) {
  size_t len = static_cast<size_t>(e - b);
  // A text that does not fit is refused rather than cut, since a shortened field could match a
  // different font. The destination is left unchanged.
  if (len >= n) return false;
  memcpy(dst, b, len);
  dst[len] = 0;
  return true;
}

// Takes the size from the array type. Where a field is reached through a plain pointer, as in
// requestParse, the size must be passed to the other overload.
template <size_t N>
bool setField(char (&dst)[N], const char *b, const char *e) {
  return setField(dst, N, b, e);
}

void clearParsed() { memset(&parsed, 0, sizeof parsed); }

// Compares exact text, and the tables are in lower case apart from nothing else. An unknown pair
// gives 0.
int lineClass(const char *registry, const char *encoding, const char *family) {
  static const struct {
    const char *registry, *encoding;
    int cls;
  } table[] = {
      {"iso8859", "1", 2},        {"ascii", "", 1},           {"", "fontspecific", 8},     {"adobe", "fontspecific", 8},
      {"jisx0208.1976", "0", 16}, {"jisx0201.1976", "0", 32}, {"jisx0208.1983", "0", 64},  {"dec", "tech", 128},
      {"sunolcursor", "1", 256},  {"sunolglyph", "1", 1024},  {"ksc5601.1987", "0", 2048}, {"gb2312.1980", "0", 4096}};
  int cls = 0;
  for (const auto &t : table)
    if (strcmp(registry, t.registry) == 0 && strcmp(encoding, t.encoding) == 0) {
      cls = t.cls;
      break;
    }
  // Runs after the character-set table so that a printer family wins: "helvetica" with "iso8859"
  // and "1" first gets 2 and ends as 4.
  for (const char *f : __fl_printerFamilies)
    if (strcmp(family, f) == 0) cls = 4;
  return cls;
}

// The encoding: the rest of the text, without a final line end.
bool setEncoding(const char *rest) {
  const char *end = rest + strlen(rest);
  // The newline has to go before the carriage return: "1\r\n" becomes "1\r" and then "1". At most
  // one of each is removed.
  if (end > rest && end[-1] == '\n') end--;
  if (end > rest && end[-1] == '\r') end--;
  return setField(parsed.encoding, rest, end);
}

// The key of the parsed name; false when it is longer than a key may be.
bool buildKey() {
  // Large enough for all seven fields at full length with their dashes. The real limit is the
  // smaller theKey, which is tested next.
  char key[kFoundry + 6 * kField + 8];
  int n = snprintf(key, sizeof key, "%s-%s-%s-%s-%s-%s-%s", parsed.foundry, parsed.family, parsed.weight, parsed.slant,
                   parsed.setwidth, parsed.registry, parsed.encoding);
  if (n < 0 || n >= static_cast<int>(sizeof theKey)) return false;
  memcpy(theKey, key, n + 1);
  return true;
}

// Searches one hash chain. To find further entries of the same name, pass the previous result as
// after; it must come from this name's chain, because the search goes on from its next link.
fontentry *findVisible(const char *name, int mask, fontentry *after) {
  FLcontext *ctx = __fl_currentContext;
  fontentry *e = ctx->names[__fl_hashstring(name)];
  if (after) e = after->next;
  for (; e; e = e->next)
    if (strcmp(e->name, name) == 0 && visible(e, mask)) return e;
  return nullptr;
}

// Releases the loaded font along with the entry. Unlink the entry from its list first, or the list
// is left pointing to freed memory.
void freeSize(sizeentry *s) {
  if (s->font) __fl_freefont(s->font);
  free(s->file);
  free(s);
}

// Adds the file of the parsed key under the working mask.
void addFile(const char *key, int cls, int size, const char *path) {
  FLcontext *ctx = __fl_currentContext;
  // The search sees only entries under the working mask. With mask 2, a key known just from source
  // 1 is not found and gets a second entry of the same name.
  fontentry *e = findVisible(key, workingMask, nullptr);
  if (!e) {
    e = static_cast<fontentry *>(calloc(1, sizeof(fontentry)));
    sizeentry *s = static_cast<sizeentry *>(calloc(1, sizeof(sizeentry)));
    // The chain stops at the first failure. calloc has zeroed the records, so strings not yet made
    // are null and can be passed to free.
    if (!e || !s || !(e->name = __fl_strdup(key)) || !(s->file = __fl_strdup(path))) {
      if (e) free(e->name);
      if (s) free(s->file);
      free(e);
      free(s);
      return;
    }
    e->source = workingMask;
    e->charClass = cls;
    s->size = size;
    e->sizes = s;
    int b = __fl_hashstring(key);
    e->next = ctx->names[b];
    ctx->names[b] = e;
    return;
  }
  e->source |= workingMask;
  // An alias entry takes no files; they belong to the entry that its alias names.
  if (e->alias) return;
  // p points to the link to change, so the head, middle and end of the list need no separate
  // cases. Adding 14 to 12 and 18 stops at the link to 18 and inserts before it.
  sizeentry **p = &e->sizes;
  while (*p && (*p)->size < size) p = &(*p)->next;
  // The first file added for a size is kept, so the order in which directories are added decides
  // which one is used.
  if (*p && (*p)->size == size) return;
  sizeentry *s = static_cast<sizeentry *>(calloc(1, sizeof(sizeentry)));
  if (!s) return;
  s->file = __fl_strdup(path);
  if (!s->file) {
    free(s);
    return;
  }
  s->size = size;
  s->next = *p;
  *p = s;
}

struct Alternative {
  const char *from, *to;
};

// Matched by exact, case-sensitive text, and searched before kSecondTable.
const Alternative kFirstTable[] = {
    {"CourierBold", "Courier-Bold"},
    {"CrrB", "Courier-Bold"},
    {"CourierBoldOblique", "Courier-BoldOblique"},
    {"CrrBO", "Courier-BoldOblique"},
    {"CourierOblique", "Courier-Oblique"},
    {"CrrO", "Courier-Oblique"},
    {"Crr", "Courier"},
    {"Hlv", "Helvetica"},
    {"HlvB", "Helvetica-Bold"},
    {"HelveticaBold", "Helvetica-Bold"},
    {"HlvBO", "Helvetica-BoldOblique"},
    {"HelveticaBoldOblique", "Helvetica-BoldOblique"},
    {"HlvO", "Helvetica-Oblique"},
    {"HelveticaOblique", "Helvetica-Oblique"},
    {"HelveticaNarrow", "Helvetica-Narrow"},
    {"HelveticaNarrowBold", "Helvetica-Narrow-Bold"},
    {"HelveticaNarrowBoldOblique", "Helvetica-Narrow-BoldOblique"},
    {"HelveticaNarrowOblique", "Helvetica-Narrow-Oblique"},
    {"ISOScn", "ISOScreen"},
    {"Scn", "Screen"},
    {"ScnB", "Screen-Bold"},
    {"TimesBold", "Times-Bold"},
    {"TmsB", "Times-Bold"},
    {"TimesBoldItalic", "Times-BoldItalic"},
    {"TmsBI", "Times-BoldItalic"},
    {"TimesItalic", "Times-Italic"},
    {"TmsI", "Times-Italic"},
    {"TimesRoman", "Times-Roman"},
    {"TmsR", "Times-Roman"},
};

// The result is not looked up again in these tables: "kanji" gives "JISX0208-Mincho", although
// that is also a key here, while "Kanji" gives "Ryumin-Light-H".
const Alternative kSecondTable[] = {
    {"AvGBOe", "AvantGarde-BookOblique"},
    {"AvantGardeBookOblique", "AvantGarde-BookOblique"},
    {"AvGDOe", "AvantGarde-DemiOblique"},
    {"AvantGardeDemiOblique", "AvantGarde-DemiOblique"},
    {"AvGrBk", "AvantGarde-Book"},
    {"AvantGardeBook", "AvantGarde-Book"},
    {"AvGrDi", "AvantGarde-Demi"},
    {"AvantGardeDemi", "AvantGarde-Demi"},
    {"BkDmIc", "Bookman-DemiItalic"},
    {"BookmanDemiItalic", "Bookman-DemiItalic"},
    {"BkLgIc", "Bookman-LightItalic"},
    {"BookmanLightItalic", "Bookman-LightItalic"},
    {"BkmDmi", "Bookman-Demi"},
    {"BookmanDemi", "Bookman-Demi"},
    {"BkmLgt", "Bookman-Light"},
    {"BookmanLight", "Bookman-Light"},
    {"Btn", "Boston"},
    {"ChBlIc", "CharterBT-BlackItalic"},
    {"Charter-BlackItalic", "CharterBT-BlackItalic"},
    {"CharterBlackItalic", "CharterBT-BlackItalic"},
    {"Charter-Black", "CharterBT-Black"},
    {"CharterBlack", "CharterBT-Black"},
    {"ChrBlk", "CharterBT-Black"},
    {"Charter-Italic", "CharterBT-Italic"},
    {"CharterItalic", "CharterBT-Italic"},
    {"ChrtrI", "CharterBT-Italic"},
    {"Charter-Roman", "CharterBT-Roman"},
    {"CharterRoman", "CharterBT-Roman"},
    {"ChrtrR", "CharterBT-Roman"},
    {"Crl", "Cyrillic"},
    {"HlNBOe", "Helvetica-Narrow-BoldOblique"},
    {"HlNrBd", "Helvetica-Narrow-Bold"},
    {"HlNrOe", "Helvetica-Narrow-Oblique"},
    {"HlvNrw", "Helvetica-Narrow"},
    {"Intrnl", "International"},
    {"JISX0201-Gothic", "GothicBBB-Medium.Hankaku"},
    {"JISX0208-Gothic", "GothicBBB-Medium-H"},
    {"JISX0201-Mincho", "Ryumin-Light.Hankaku"},
    {"JISX0208-Mincho", "Ryumin-Light-H"},
    {"Kanji", "Ryumin-Light-H"},
    {"NewCenturySchoolbookBold", "NewCenturySchoolbook-Bold"},
    {"NwCnSB", "NewCenturySchoolbook-Bold"},
    {"NewCenturySchoolbookBoldItalic", "NewCenturySchoolbook-BoldItalic"},
    {"NwCSBI", "NewCenturySchoolbook-BoldItalic"},
    {"NewCenturySchoolbookItalic", "NewCenturySchoolbook-Italic"},
    {"NwCnSI", "NewCenturySchoolbook-Italic"},
    {"NewCenturySchoolbookRoman", "NewCenturySchoolbook-Roman"},
    {"NwCnSR", "NewCenturySchoolbook-Roman"},
    {"PalatinoBold", "Palatino-Bold"},
    {"PaltnB", "Palatino-Bold"},
    {"PalatinoBoldItalic", "Palatino-BoldItalic"},
    {"PltnBI", "Palatino-BoldItalic"},
    {"PalatinoItalic", "Palatino-Italic"},
    {"PaltnI", "Palatino-Italic"},
    {"PalatinoRoman", "Palatino-Roman"},
    {"PaltnR", "Palatino-Roman"},
    {"Scr", "Screen"},
    {"ScrB", "Screen-Bold"},
    {"ScreenBold", "Screen-Bold"},
    {"Smb", "Symbol"},
    {"ZapfChanceryMediumItalic", "ZapfChancery-MediumItalic"},
    {"ZpCMIc", "ZapfChancery-MediumItalic"},
    {"ZpfDns", "ZapfDingbats"},
    {"kanji", "JISX0208-Mincho"},
};

// Loads the base font of a size entry.
void loadSize(sizeentry *s, const char *name, int count, char **names, int mask) {
  // Call this with s->font null, since the pointer is overwritten. It stays null when loading
  // fails, which callers must test.
  struct stat st;
  FLfont *f = nullptr;
  // Files above 100000 bytes are first offered to the on-demand reader. If that returns null, or
  // the file is smaller, the ordinary reader gets it.
  if (stat(s->file, &st) == 0 && st.st_size > 100000) f = __fl_openFont(s->file, s->size, name);
  if (!f) f = __fl_readfont(name, s->file, s->size, count, names, mask);
  s->font = f;
}

// Splits a family key into its seven fields; false when it has fewer.
bool splitKey(const char *key, char fields[7][kKey]) {
  // Cuts at the first six dashes and leaves any later ones in the last field. "Times-Roman" has
  // one dash and fails, so a short name cannot serve as a full key.
  const char *p = key;
  for (int i = 0; i < 6; i++) {
    const char *dash = strchr(p, '-');
    if (!dash || !setField(fields[i], kKey, p, dash)) return false;
    p = dash + 1;
  }
  return setField(fields[6], kKey, p, p + strlen(p));
}

// Fills the wildcards of the parsed request from the aliases of the table.
void completeRequest() {
  FLcontext *ctx = __fl_currentContext;
  // These point into parsed, so filling a wildcard here changes the shared request directly. The
  // order must match that of the fields in a key.
  char *mine[7] = {parsed.foundry,  parsed.family,   parsed.weight,  parsed.slant,
                   parsed.setwidth, parsed.registry, parsed.encoding};
  size_t sizes[7] = {kFoundry, kField, kField, kField, kField, kField, kField};
  for (int b = 0; b < FL_BUCKETS; b++) {
    for (fontentry *e = ctx->names[b]; e; e = e->next) {
      // Only aliases are candidates, so a request is completed from the names that the map file
      // supplied.
      if (!e->alias) continue;
      char cand[7][kKey];
      if (!splitKey(e->alias, cand)) continue;
      bool match = true;
      for (int i = 0; i < 7 && match; i++) {
        // A request may end before the registry and encoding; left empty, they count as wildcards
        // just like '*'.
        if (i >= 5 && mine[i][0] == 0) continue;
        if (strcmp(mine[i], "*") == 0) continue;
        if (strcmp(mine[i], cand[i]) != 0) match = false;
      }
      if (!match) continue;
      // For family "times" with foundry '*', a matching alias
      // "adobe-times-medium-r-normal-iso8859-1" sets the foundry to "adobe". Fields given by the
      // caller keep their value, and one that would not fit stays a wildcard.
      for (int i = 0; i < 7; i++)
        if (strcmp(mine[i], "*") == 0 || (i >= 5 && mine[i][0] == 0))
          if (strlen(cand[i]) < sizes[i]) strcpy(mine[i], cand[i]);
      // Rebuilds theKey from the completed fields, because lookupFont copies it right after this
      // call.
      buildKey();
      // Leaves the current chain only. Later chains are compared with the fields as filled so far,
      // so once no wildcard remains they can match nothing but the same key.
      break;
    }
  }
}

bool requestParse(const char *name);

}  // namespace

void __fl_setWorkingMask(int mask) { workingMask = mask; }

int __fl_parseLine(const char *line) {
  clearParsed();
  // The character tables are indexed by byte value, so the line is read as unsigned char.
  const unsigned char *p = reinterpret_cast<const unsigned char *>(line);
  const unsigned char *f = p;
  while (*p && __fl_isgraph[*p]) p++;
  if (!setField(parsed.file, reinterpret_cast<const char *>(f), reinterpret_cast<const char *>(p))) return 0;
  while (*p && __fl_isspace[*p]) p++;
  const char *s = strchr(reinterpret_cast<const char *>(p), '-');
  if (!s) return 0;
  // The 14 dashes each open a field. In
  // "-adobe-times-medium-r-normal--14-140-75-75-p-74-iso8859-1", dash[0] opens "adobe", dash[6]
  // opens 14 and dash[13] opens the final "1". The field between dash[5] and dash[6], empty here,
  // is not stored.
  const char *dash[14];
  int n = 0;
  for (const char *q = s; *q && n < 14; q++)
    if (*q == '-') dash[n++] = q;
  if (n < 14) return 0;
  if (!setField(parsed.foundry, dash[0] + 1, dash[1]) || !setField(parsed.family, dash[1] + 1, dash[2]) ||
      !setField(parsed.weight, dash[2] + 1, dash[3]) || !setField(parsed.slant, dash[3] + 1, dash[4]) ||
      !setField(parsed.setwidth, dash[4] + 1, dash[5]))
    return 0;
  // The text passed here runs on to the end of the line, so these calls depend on __fl_atoi
  // stopping at the dash after the number.
  parsed.pixelSize = __fl_atoi(dash[6] + 1);
  parsed.pointSize = __fl_atoi(dash[7] + 1);
  parsed.xres = __fl_atoi(dash[8] + 1);
  parsed.yres = __fl_atoi(dash[9] + 1);
  if (!setField(parsed.spacing, dash[10] + 1, dash[11])) return 0;
  parsed.avgWidth = __fl_atoi(dash[11] + 1);
  if (!setField(parsed.registry, dash[12] + 1, dash[13]) || !setEncoding(dash[13] + 1)) return 0;
  // Must follow the field copies above, as the class is derived from the registry, encoding and
  // family.
  parsed.charClass = lineClass(parsed.registry, parsed.encoding, parsed.family);
  return 1;
}

namespace {

// The first five fields are required and the rest may be missing.
// "-adobe-times-medium-r-normal--14-*" gives pixel size 14 and point size -1, and leaves registry
// and encoding empty for completeRequest.
bool requestParse(const char *name) {
  clearParsed();
  const char *p = strchr(name, '-');
  if (!p) return false;
  p++;
  char *texts[5] = {parsed.foundry, parsed.family, parsed.weight, parsed.slant, parsed.setwidth};
  size_t sizes[5] = {kFoundry, kField, kField, kField, kField};
  for (int i = 0; i < 5; i++) {
    const char *dash = strchr(p, '-');
    if (!dash || !setField(texts[i], sizes[i], p, dash)) return false;
    p = dash + 1;
  }
  // The add-style field; a '*' there stands for it and the pixel size.
  if (*p != '*') {
    const char *dash = strchr(p, '-');
    if (!dash) return false;
    p = dash + 1;
  }
  int *numbers[4] = {&parsed.pixelSize, &parsed.pointSize, &parsed.xres, &parsed.yres};
  // Steps 0 to 3 are the numbers, 4 the spacing, 5 the average width and 6 the registry. Whatever
  // follows the seventh dash is the encoding.
  for (int i = 0; i < 7; i++) {
    const char *dash = strchr(p, '-');
    bool star = *p == '*';
    if (star) {
      if (i < 4)
        *numbers[i] = -1;
      else if (i == 5)
        parsed.avgWidth = -1;
      else
        strcpy(i == 4 ? parsed.spacing : parsed.registry, "*");
    } else if (dash) {
      if (i < 4)
        *numbers[i] = __fl_atoi(p);
      else if (i == 5)
        parsed.avgWidth = __fl_atoi(p);
      else if (!setField(i == 4 ? parsed.spacing : parsed.registry, kField, p, dash))
        return false;
    }
    // The request may end after any of these fields; those not reached keep the zero or empty
    // value from clearParsed.
    if (!dash) return true;
    p = dash + 1;
  }
  return setEncoding(p);
}

}  // namespace

int __fl_FontNameParse(const char *name, int *pixelSize, int *pointSize, int *yres) {
  // A name that is too long returns before the outputs are written, so the caller's variables keep
  // their old values. After a failed parse they hold whatever was read up to that point.
  if (strlen(name) >= kNameMax) return 0;
  char copy[kNameMax];
  strcpy(copy, name);
  bool ok = requestParse(copy);
  *pixelSize = parsed.pixelSize;
  *pointSize = parsed.pointSize;
  *yres = parsed.yres;
  return ok ? 1 : 0;
}

fontentry *__fl_findEntry(const char *name) { return findVisible(name, workingMask, nullptr); }

void __fl_resolveAlias(char *name, size_t size) {
  // The working mask applies here too: a map-file alias has source 1 and is not followed under
  // mask 2.
  fontentry *e = findVisible(name, workingMask, nullptr);
  if (e && e->alias && strlen(e->alias) < size) strcpy(name, e->alias);
}

// Works on the record left by a successful __fl_parseLine. The prefix is joined to the file name
// as it stands, so it must already end in a separator.
void __fl_addXFontFile(const char *prefix) {
  if (!buildKey()) return;
  char path[1000];
  int n = snprintf(path, sizeof path, "%s%s", prefix, parsed.file);
  if (n < 0 || n >= static_cast<int>(sizeof path)) return;
  addFile(theKey, parsed.charClass, parsed.pixelSize, path);
}

void __fl_addPSFontFile(const char *prefix, const char *fileName) {
  char base[kKey];
  // Cuts at the last dot: "Times-Roman.pfa" gives "Times-Roman", and a name without a dot is used
  // whole.
  const char *dot = strrchr(fileName, '.');
  const char *end = dot ? dot : fileName + strlen(fileName);
  if (!setField(base, fileName, end)) return;
  char key[kKey];
  strcpy(key, base);
  // If the base name is an alias, the file is stored under the key it stands for; otherwise under
  // the base name. An alias read after this call would not move the file.
  __fl_resolveAlias(key, sizeof key);
  char path[1000];
  int n = snprintf(path, sizeof path, "%s%s", prefix, fileName);
  if (n < 0 || n >= static_cast<int>(sizeof path)) return;
  int cls = strcmp(base, "Symbol") == 0 || strcmp(base, "ZapfDingbats") == 0 ? 8 : 4;
  // Size 0 marks the file as scalable and sorts it before the fixed sizes.
  addFile(key, cls, 0, path);
  // The mark goes on the base name, even when the file itself was stored under an alias's key, so
  // listings show the PostScript name.
  if (fontentry *e = findVisible(base, workingMask, nullptr)) e->psNamed = 1;
}

void __fl_readMapFile(const char *path) {
  FILE *f = fopen(path, "r");
  if (!f) return;
  FLcontext *ctx = __fl_currentContext;
  char line[512];
  // The mask is set to 1 for the loop and put back afterwards, so reading a map does not alter
  // what the caller selected.
  int saved = workingMask;
  workingMask = 1;
  while (fgets(line, sizeof line, f)) {
    if (line[0] == '#') continue;
    if (!__fl_parseLine(line) || !buildKey()) continue;
    // An alias is added only if its key is already known from source 1 and its name is still free.
    // Font directories must therefore be added before the map, and the first line for a name wins.
    if (!findVisible(theKey, workingMask, nullptr) || findVisible(parsed.file, workingMask, nullptr)) continue;
    fontentry *e = static_cast<fontentry *>(calloc(1, sizeof(fontentry)));
    if (!e) continue;
    e->name = __fl_strdup(parsed.file);
    e->alias = __fl_strdup(theKey);
    if (!e->name || !e->alias) {
      free(e->name);
      free(e->alias);
      free(e);
      continue;
    }
    // sizes stays null from calloc; the lookup reaches the files through alias.
    e->psNamed = 1;
    e->source = 1;
    int b = __fl_hashstring(e->name);
    e->next = ctx->names[b];
    ctx->names[b] = e;
  }
  workingMask = saved;
  fclose(f);
}

const char *__fl_alternativeName(const char *name) {
  for (const Alternative &a : kFirstTable)
    if (strcmp(name, a.from) == 0) return a.to;
  for (const Alternative &a : kSecondTable)
    if (strcmp(name, a.from) == 0) return a.to;
  return nullptr;
}

static FLfont *lookupFont(const char *request, int pixelSize, int preferScalable, int *outSize, int count, char **names,
                          int mask) {
  FLcontext *ctx = __fl_currentContext;
  // Set before the alias is resolved below, since that step reads it.
  workingMask = mask;
  if (strlen(request) >= kNameMax) return nullptr;
  char name[kNameMax];
  strcpy(name, request);
  if (name[0] == '-') {
    if (!requestParse(name) || !buildKey()) return nullptr;
    // A registry or encoding that was not given makes the request incomplete as well, so
    // completeRequest also runs for short requests without any '*'.
    bool complete = strcmp(parsed.foundry, "*") != 0 && strcmp(parsed.family, "*") != 0 &&
                    strcmp(parsed.weight, "*") != 0 && strcmp(parsed.slant, "*") != 0 &&
                    strcmp(parsed.setwidth, "*") != 0 && parsed.registry[0] && parsed.encoding[0];
    if (!complete) completeRequest();
    strcpy(name, theKey);
  }
  __fl_resolveAlias(name, sizeof name);
  if (pixelSize < 0) pixelSize = -pixelSize;
  fontentry *e = nullptr;
  for (;;) {
    // Passing the previous entry makes each continue below move on to the next entry of the same
    // name, until none is left.
    e = findVisible(name, ctx->sourceMask, e);
    if (!e) return nullptr;
    // The default is the first in the list, so a pixel size of 0 takes the scalable file if there
    // is one, or else the smallest size.
    sizeentry *cand = e->sizes;
    if (!cand) continue;
    if (pixelSize > 0) {
      // Closeness is the larger of the two quotients. For a wanted size of 14, 12 gives about 1.17
      // and 18 about 1.29, so 12 is chosen.
      float best = 10000.0f;
      for (sizeentry *s = e->sizes; s; s = s->next) {
        // Handled before the divisions below, which would otherwise divide by zero.
        if (s->size == 0) {
          if (preferScalable) {
            cand = s;
            break;
          }
          continue;
        }
        if (workingMask == 2) continue;
        float ratio = static_cast<float>(pixelSize) / s->size;
        float inv = static_cast<float>(s->size) / pixelSize;
        if (inv > ratio) ratio = inv;
        // A tie keeps the earlier and therefore smaller size: for 12, both 9 and 16 give 4/3, and
        // 9 stays.
        if (!(ratio < best)) continue;
        best = ratio;
        if (!s->font) loadSize(s, request, count, names, workingMask);
        if (s->font) cand = s;
      }
    }
    if (!cand->font) {
      loadSize(cand, request, count, names, ctx->sourceMask);
      if (!cand->font) continue;
    }
    // The tolerance matters only for outline fonts, so a bitmap font is returned whatever
    // __fl_tfactor is.
    if (cand->font->kind != 2 || cand->font->tolerance == __fl_tfactor) {
      *outSize = cand->size;
      return cand->font;
    }
    sizeentry *fresh = static_cast<sizeentry *>(calloc(1, sizeof(sizeentry)));
    if (!fresh) continue;
    fresh->file = __fl_strdup(cand->file);
    if (!fresh->file) {
      free(fresh);
      continue;
    }
    // Placed at the head so that later lookups meet the newest tolerance first. The earlier font
    // stays in its own entry, and pointers to it remain valid.
    fresh->next = e->sizes;
    e->sizes = fresh;
    loadSize(fresh, request, count, names, ctx->sourceMask);
    if (!fresh->font) continue;
    *outSize = 0;
    return fresh->font;
  }
}

FLfont *__fl_getclosest(const char *name, int pixelSize, int preferScalable, int *outSize, int count, char **names,
                        int) {
  FLcontext *ctx = __fl_currentContext;
  // Without preferScalable the working mask is 1, while the entries are still chosen by
  // sourceMask. With a sourceMask of 2 and preferScalable set, fixed sizes are passed over.
  int mask = preferScalable ? ctx->sourceMask : 1;
  *outSize = 0;
  return lookupFont(name, pixelSize, preferScalable, outSize, count, names, mask);
}

void __fl_freesizeentry(FLfont *font) {
  FLcontext *ctx = __fl_currentContext;
  if (!ctx || !font || !font->name) return;
  for (fontentry *e = ctx->names[__fl_hashstring(font->name)]; e; e = e->next) {
    if (strcmp(e->name, font->name) != 0) continue;
    for (sizeentry **p = &e->sizes; *p; p = &(*p)->next) {
      sizeentry *s = *p;
      if (s->font != font) continue;
      // An outline entry of size 0 is removed while others remain in the list, as after a reload
      // for a new tolerance. The last one is kept without its font, so the name can still be
      // loaded.
      if (font->kind == 2 && s->size == 0 && !(e->sizes == s && !s->next)) {
        *p = s->next;
        freeSize(s);
      } else {
        __fl_freefont(font);
        // Null marks the file as not loaded, so the next lookup reads it again instead of using
        // the freed font.
        s->font = nullptr;
      }
      return;
    }
  }
}

void __fl_freeNameTable(FLcontext *ctx) {
  FLcontext *saved = __fl_currentContext;
  // ctx is made current while its fonts are freed, so code that reads __fl_currentContext sees
  // their owner. The previous context is restored at the end.
  __fl_currentContext = ctx;
  for (int b = 0; b < FL_BUCKETS; b++) {
    while (fontentry *e = ctx->names[b]) {
      // The entry is unlinked before it is freed, and the same is done for its sizes, so the table
      // holds no freed records and ends up empty.
      ctx->names[b] = e->next;
      while (sizeentry *s = e->sizes) {
        e->sizes = s->next;
        freeSize(s);
      }
      free(e->name);
      free(e->alias);
      free(e);
    }
  }
  __fl_currentContext = saved;
}

// The Type 1 font reader: printable Type 1 files (clear-text header and a
// hexadecimal eexec part) become outline font records whose characters are
// integer polygon loops (or curves).
//
// Font files are outside input: every length, address and index is checked
// against the decrypted data and the reader's tables, stacks never overflow,
// and a character's work is bounded, so a hostile font loads or fails.
#include <ctype.h>
#include <locale.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <vector>

#include "flcharnames.h"
#include "flint.h"

namespace {

// kMaxEntries bounds the glyph and subroutine tables, kStack both operand stacks, and kDataWords
// the two outline buffers. The kMaxOps count goes up once per pass of runCharstring's loop, so
// pushed numbers use it up as well as operators.
enum {
  kMaxEntries = 1000,
  kStack = 1000,
  kReturnStack = 100,
  kDataWords = 2000,
  kLine = 2048,
  kMaxOps = 200000,  // operators one character may execute
};

// A view into Reader::plain that owns nothing. It goes stale when plain is resized or cleared, and
// a null data pointer marks a subroutine slot the font did not fill.
struct Span {
  unsigned char *data;
  int length;
};

// Ties a character code to a glyph. The name keeps its leading slash, as in the font's own glyph
// names, and index is a position in Reader::chars, or -1 when the font has no such glyph.
struct CodeEntry {
  char name[21];
  int code;
  int index;
};

// The order matters: entry i here is described by textlist[300 + i], which buildCodeTable fills
// and seac reads back by the same i.
const struct {
  const char *name;
  int code;
} kAccents[14] = {{"/grave", 193},  {"/acute", 194},   {"/circumflex", 195},   {"/tilde", 196},
                  {"/macron", 197}, {"/breve", 198},   {"/dotaccent", 199},    {"/dieresis", 200},
                  {"/ring", 202},   {"/cedilla", 203}, {"/hungarumlaut", 205}, {"/ogonek", 206},
                  {"/caron", 207},  {"/dotlessi", 245}};

// All the state of one load. The object is reused from font to font, so readFont resets the
// per-font parts and runGlyph the per-character parts; a new field needs a reset in one of them.
struct Reader {
  char fontName[100];
  bool fixedPitch = false;
  float fm[4] = {1, 0, 0, 1};  // a, c, b, d times 1000
  float tolerance = 4;
  bool keepCurves = false;

  std::vector<unsigned char> plain;
  // Index of the next unread byte of plain. plainLine, token and takeSpan all advance it and keep
  // it no larger than plain.size().
  size_t pos = 0;

  int nchars = 0;
  char *charNames[kMaxEntries];
  Span chars[kMaxEntries];
  Span subrs[kMaxEntries];

  // Slots 0 to 255 are indexed by character code and 300 to 313 by position in kAccents. The slots
  // between them keep code and index -1.
  CodeEntry textlist[314];

  // Interpreter.
  int stack[kStack];
  int sp = 0;
  // Carries results from othersubr back to the charstring: operator 273 moves one value from here
  // to the main stack.
  int psstack[kStack];
  int psp = 0;
  struct Ret {
    const unsigned char *pc, *end;
  } ret[kReturnStack];
  int rsp = 0;
  const unsigned char *pc = nullptr, *pcEnd = nullptr;
  // Set by endChar to stop the character from deep inside path building; execute and runCharstring
  // test it, and polyVertex and flatten stop adding points.
  bool ended = false;
  long ops = 0;

  int flex[7][2];
  int nflex = 0;
  bool inFlex = false;
  int flexPending[2] = {0, 0};

  int curx = 0, cury = 0, startx = 0, starty = 0;
  bool pathOpen = false;
  int advance = 0;
  // inSeac covers both parts of a composite character, inAccent just the accent. The first stops
  // composites from nesting, the second changes where operator 13 puts the start point.
  bool inAccent = false, inSeac = false;
  int sbx = 0;
  int accentX = 0, accentY = 0;

  // Polygon form: each loop is a word 1 (first loop) or 2 (later loops), a vertex count, then x
  // and y pairs. One end word follows, 3 after at least one loop and 4 for an empty character.
  short poly[kDataWords];
  int npoly = 0;
  int loops = 0, loopVerts = 0, loopCountPos = 0;
  // Curve form: 1 and a point for a move, 2 and a point for a line, 3 and three points for a
  // curve, 4 for a close, then the end word 5, or 6 when nothing was drawn.
  short curve[kDataWords];
  int ncurve = 0;
  int subpaths = 0, subpathPoints = 0;
};

// The one reader shared by every function here, so two loads cannot run at the same time. It
// outlives a load because __fl_asciiname reads its code table afterwards.
Reader *R = nullptr;

// ---------------------------------------------------------------------------
// File parts
// ---------------------------------------------------------------------------

locale_t cLocale() {
  // The matrix numbers use a point as the decimal sign whatever the program's locale, so strtod_l
  // is given this fixed one. It is made once and kept.
  static locale_t loc = newlocale(LC_NUMERIC_MASK, "C", nullptr);
  return loc;
}

// Succeeds as soon as the name, matrix and pitch have been seen, in whatever order. Just the first
// slash of a line is looked at, so a key that follows another name on its line is not found.
bool readHeader(const char *path) {
  FILE *f = fopen(path, "r");
  if (!f) return false;
  char line[kLine];
  bool haveName = false, haveMatrix = false, havePitch = false;
  while (fgets(line, sizeof line, f)) {
    char *slash = strchr(line, '/');
    if (!slash) continue;
    if (strncmp(slash, "/FontName", 9) == 0) {
      // The value is itself a name, so its slash is the second on the line: "/FontName /Foo def"
      // gives "Foo".
      char *next = strchr(slash + 1, '/');
      if (!next) break;
      if (sscanf(next + 1, "%99s", R->fontName) != 1) R->fontName[0] = 0;
      haveName = true;
    } else if (strncmp(slash, "/FontMatrix", 11) == 0) {
      char *br = strchr(slash, '[');
      if (!br) break;
      double v[6] = {0.001, 0, 0, 0.001, 0, 0};
      const char *p = br + 1;
      for (double &x : v) {
        char *end;
        x = strtod_l(p, &end, cLocale());
        if (end == p) break;
        p = end;
      }
      // The middle two entries change places, so that fm[0] and fm[1] make x and fm[2] and fm[3]
      // make y in mapPoint. The usual 0.001 scale becomes 1, which leaves coordinates in
      // thousandths of the em.
      R->fm[0] = static_cast<float>(static_cast<float>(v[0]) * 1000.0f);
      R->fm[1] = static_cast<float>(static_cast<float>(v[2]) * 1000.0f);
      R->fm[2] = static_cast<float>(static_cast<float>(v[1]) * 1000.0f);
      R->fm[3] = static_cast<float>(static_cast<float>(v[3]) * 1000.0f);
      haveMatrix = true;
    } else if (strncmp(slash, "/isFixedPitch", 13) == 0) {
      char *blank = strchr(slash, ' ');
      if (!blank) break;
      char word[20] = "";
      if (sscanf(blank, "%19s", word) != 1) word[0] = 0;
      R->fixedPitch = strcmp(word, "true") == 0;
      havePitch = true;
    }
    if (haveName && haveMatrix && havePitch && R->fontName[0]) {
      fclose(f);
      return true;
    }
  }
  fclose(f);
  return false;
}

unsigned short eexecKey;

// Decrypts in place, starting from eexecKey, which the caller must set first. The key moves on
// with the encrypted byte, so that byte is saved before it is overwritten. With key 55665 the
// first byte is combined with 55665 >> 8, which is 217.
void decrypt(unsigned char *p, size_t n) {
  unsigned short r = eexecKey;
  for (size_t i = 0; i < n; i++) {
    unsigned char c = p[i];
    p[i] = static_cast<unsigned char>(c ^ (r >> 8));
    r = static_cast<unsigned short>((c + r) * 52845u + 22719u);
  }
  eexecKey = r;
}

bool readEexec(const char *path) {
  FILE *f = fopen(path, "rb");
  if (!f) return false;
  struct stat st;
  if (fstat(fileno(f), &st) != 0 || st.st_size <= 0) {
    fclose(f);
    return false;
  }
  static signed char hex[256];
  for (int c = 0; c < 256; c++) hex[c] = -1;
  for (int c = '0'; c <= '9'; c++) hex[c] = static_cast<signed char>(c - '0');
  for (int c = 'a'; c <= 'f'; c++) hex[c] = static_cast<signed char>(c - 'a' + 10);
  for (int c = 'A'; c <= 'F'; c++) hex[c] = static_cast<signed char>(c - 'A' + 10);
  char line[kLine];
  bool found = false;
  while (fgets(line, sizeof line, f))
    if (strncmp(line, "currentfile eexe", 16) == 0) {
      found = true;
      break;
    }
  if (!found) {
    fclose(f);
    return false;
  }
  // The rest of the file in blocks (the stream goes on from the line just
  // read), each pair of hexadecimal digits a byte; anything else between
  // digits is passed over.  The bytes go into room for half the file (more
  // is made should the file have grown since its size was taken).
  R->plain.assign(static_cast<size_t>(st.st_size) / 2 + 1, 0);
  unsigned char *out = R->plain.data();
  size_t made = 0, room = R->plain.size();
  // The first digit of a pair, or -1 when none is waiting. It lives outside the block loop so that
  // a pair split between two blocks is still joined; a lone last digit is dropped.
  int high = -1;
  unsigned char block[16384];
  size_t got;
  while ((got = fread(block, 1, sizeof block, f)) > 0) {
    for (size_t i = 0; i < got; i++) {
      int v = hex[block[i]];
      if (v < 0) continue;
      if (high < 0) {
        high = v;
        continue;
      }
      if (made == room) {
        // Growing can move the storage, so the raw pointer and the room are both taken again.
        R->plain.resize(room * 2);
        out = R->plain.data();
        room = R->plain.size();
      }
      out[made++] = static_cast<unsigned char>(high << 4 | v);
      high = -1;
    }
  }
  R->plain.resize(made);
  fclose(f);
  // The standard starting key of the eexec part. The four random bytes that open such a part stay
  // at the front of plain.
  eexecKey = 55665;
  decrypt(R->plain.data(), R->plain.size());
  return true;
}

// A line of the decrypted part: false past the end of the data.
bool plainLine(char *line) {
  size_t n = R->plain.size();
  if (R->pos >= n) return false;
  int len = 0;
  while (R->pos < n && len < kLine - 1) {
    char c = static_cast<char>(R->plain[R->pos++]);
    line[len++] = c;
    if (c == '\n' || c == '\r') {
      line[len] = 0;
      return true;
    }
  }
  // A line cut by the buffer size or by the end of the data is still stored, and readFont looks at
  // it before acting on the false result. A line with no end in its first 2047 bytes therefore
  // stops the search.
  line[len] = 0;
  return false;
}

bool isWhite(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Reads one token; false when the data is used up.
bool token(char *out) {
  size_t n = R->plain.size();
  out[0] = 0;
  if (R->pos >= n) return false;
  int c = R->plain[R->pos++];
  // A line end at the current position counts as an empty token. readFont's fixed token counts
  // depend on this.
  if (c == '\n' || c == '\r') return true;
  while (isWhite(c)) {
    if (R->pos >= n) return true;
    c = R->plain[R->pos++];
  }
  int len = 0;
  for (;;) {
    if (len < kLine - 1) out[len++] = static_cast<char>(c);
    if (R->pos >= n) break;
    c = R->plain[R->pos];
    if (isWhite(c)) {
      // Exactly one blank after the token is consumed, so after "RD " the position is on the first
      // binary byte. A line end is left in place and becomes the next, empty token.
      if (c != '\n' && c != '\r') R->pos++;
      break;
    }
    R->pos++;
  }
  out[len] = 0;
  return true;
}

// The data of a subroutine or charstring: at least 4 bytes, inside the data.
bool takeSpan(int length, Span &span) {
  // Four is the least because decryptCharstring drops that many bytes. Comparing with what
  // remains, instead of adding length to pos, cannot overflow.
  if (length < 4 || static_cast<size_t>(length) > R->plain.size() - R->pos) return false;
  span.data = R->plain.data() + R->pos;
  span.length = length;
  R->pos += length;
  return true;
}

// Must run once for each span, as a second pass would scramble it. The key restarts for every
// charstring, and the four leading random bytes are removed by moving the rest down, which can
// leave a length of 0.
void decryptCharstring(Span &s) {
  eexecKey = 4330;
  decrypt(s.data, s.length);
  memmove(s.data, s.data + 4, s.length - 4);
  s.length -= 4;
}

// Compares whole names, slash included, and returns the first match when a font repeats a name.
int charIndex(const char *name) {
  for (int i = 0; i < R->nchars; i++)
    if (strcmp(R->charNames[i], name) == 0) return i;
  return -1;
}

// ---------------------------------------------------------------------------
// Path building
// ---------------------------------------------------------------------------

void endChar() { R->ended = true; }

bool polyPut(int w) {
  if (R->npoly >= kDataWords - 2) {  // room is kept for the end word
    endChar();
    return false;
  }
  R->poly[R->npoly++] = static_cast<short>(w);
  return true;
}

// Both outline forms are built whichever one is kept, so a full curve buffer ends the character
// even when polygons are wanted. The limit leaves room for the end word.
bool curvePut(int w) {
  if (R->ncurve >= kDataWords - 2) {
    endChar();
    return false;
  }
  R->curve[R->ncurve++] = static_cast<short>(w);
  return true;
}

// Applies the font matrix, rounds down (-0.5 becomes -1) and clamps to what a short holds, as the
// results are stored in 16-bit words.
void mapPoint(double x, double y, int &ox, int &oy) {
  float fx = static_cast<float>(R->fm[0] * x + R->fm[1] * y);
  float fy = static_cast<float>(R->fm[2] * x + R->fm[3] * y);
  double dx = floor(fx), dy = floor(fy);
  ox = dx > 32767 ? 32767 : dx < -32768 ? -32768 : static_cast<int>(dx);
  oy = dy > 32767 ? 32767 : dy < -32768 ? -32768 : static_cast<int>(dy);
}

// Starts a loop on its first vertex, with a count of 0 that closeLoop fills in later. The accent
// offset is added after mapping because seac has already put it through the matrix.
void polyVertex(double x, double y) {
  if (R->ended) return;
  int ix, iy;
  mapPoint(x, y, ix, iy);
  ix += R->accentX;
  iy += R->accentY;
  if (R->loopVerts == 0) {
    if (!polyPut(R->loops == 0 ? 1 : 2)) return;
    R->loopCountPos = R->npoly;
    if (!polyPut(0)) return;
    R->loops++;
  }
  // Words go in by twos and the limit of 1998 is even, so a full buffer refuses a whole pair and
  // never separates x from y.
  if (!polyPut(ix) || !polyPut(iy)) return;
  R->loopVerts++;
}

void curvePoint(double x, double y) {
  int ix, iy;
  mapPoint(x, y, ix, iy);
  if (curvePut(ix)) curvePut(iy);
}

// From (0,0), lines to (100,0) and (0,100) and a closepath give the words 1, 3, 100, 0, 0, 100, 0,
// 0. runGlyph calls this again for a path the charstring left open.
void closeLoop() {
  if (R->loopVerts > 0) R->poly[R->loopCountPos] = static_cast<short>(R->loopVerts);
  R->loopVerts = 0;
}

// Splits the curve until its midpoint lies within the tolerance of the chord's midpoint, then
// emits the end point; the start is the caller's current point. For (0,0) (0,8) (8,8) (8,0) and
// tolerance 4, the midpoints are 6 apart, so it splits; both halves pass and give (4,6) and (8,0).
void flatten(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3, int depth) {
  for (;;) {
    if (R->ended) return;
    float mx = (x0 + 3 * x1 + 3 * x2 + x3) / 8, my = (y0 + 3 * y1 + 3 * y2 + y3) / 8;
    float cx = (x0 + x3) / 2, cy = (y0 + y3) / 2;
    float d = (mx - cx) * (mx - cx) + (my - cy) * (my - cy);
    // The depth limit and the test for a finite distance end the splitting for numbers that would
    // not converge.
    if (d < R->tolerance * R->tolerance || depth > 24 || !isfinite(d)) {
      if (x3 != x0 || y3 != y0) polyVertex(x3, y3);
      return;
    }
    flatten(x0, y0, (x0 + x1) / 2, (y0 + y1) / 2, (x0 + 2 * x1 + x2) / 4, (y0 + 2 * y1 + y2) / 4, mx, my, depth + 1);
    // The second half is handled by going round the loop, so its control points are all computed
    // before the old ones are overwritten.
    float nx1 = (x1 + 2 * x2 + x3) / 4, ny1 = (y1 + 2 * y2 + y3) / 4;
    float nx2 = (x2 + x3) / 2, ny2 = (y2 + y3) / 2;
    x0 = mx;
    y0 = my;
    x1 = nx1;
    y1 = ny1;
    x2 = nx2;
    y2 = ny2;
    depth++;
  }
}

// A damaged charstring can hold any 32-bit numbers: sums of them are taken
// wide, and a coordinate is kept within a range whose further sums still
// fit an int.
constexpr long long kCoordLimit = 1LL << 28;
int coord(long long v) { return static_cast<int>(v < -kCoordLimit ? -kCoordLimit : v > kCoordLimit ? kCoordLimit : v); }

void rmoveto(long long dx, long long dy) {
  // During a flex a move is just noted; othersubr 2 stores it. The current point must stay put,
  // because the flex curves are drawn from it.
  if (R->inFlex) {
    R->flexPending[0] = coord(dx);
    R->flexPending[1] = coord(dy);
    return;
  }
  R->curx = coord(R->curx + dx);
  R->cury = coord(R->cury + dy);
  R->startx = R->curx;
  R->starty = R->cury;
  R->pathOpen = true;
  if (curvePut(1)) curvePoint(R->curx, R->cury);
  R->subpaths++;
  R->subpathPoints = 1;
}

// A line of no length adds no polygon vertex but is still recorded in the curve form.
void rlineto(long long dx, long long dy) {
  int nx = coord(R->curx + dx), ny = coord(R->cury + dy);
  if (nx != R->curx || ny != R->cury) polyVertex(nx, ny);
  if (curvePut(2)) curvePoint(nx, ny);
  R->curx = nx;
  R->cury = ny;
}

// All three points are offsets from the current point, not from one another, so execute adds up
// the charstring's steps first. Operands 10 0 20 30 0 40 arrive as (10,0), (30,30) and (30,70).
void rcurveto(long long dx1, long long dy1, long long dx2, long long dy2, long long dx3, long long dy3) {
  const int x0 = R->curx, y0 = R->cury;
  const int x1 = coord(x0 + dx1), y1 = coord(y0 + dy1), x2 = coord(x0 + dx2), y2 = coord(y0 + dy2);
  const int x3 = coord(x0 + dx3), y3 = coord(y0 + dy3);
  flatten(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1), static_cast<float>(y1),
          static_cast<float>(x2), static_cast<float>(y2), static_cast<float>(x3), static_cast<float>(y3), 0);
  if (curvePut(3)) {
    curvePoint(x1, y1);
    curvePoint(x2, y2);
    curvePoint(x3, y3);
  }
  R->curx = x3;
  R->cury = y3;
}

void closepath() {
  if (!R->pathOpen) return;
  // rmoveto emits no polygon vertex, so the start point is added here unless the last segment
  // already ended on it. The current point is left alone, and the next move is measured from it.
  if (R->curx != R->startx || R->cury != R->starty) polyVertex(R->startx, R->starty);
  closeLoop();
  curvePut(4);
  R->pathOpen = false;
}

// ---------------------------------------------------------------------------
// Interpreter
// ---------------------------------------------------------------------------

void push(int v) {
  // A value that does not fit is dropped, and pop gives 0 on an empty stack, so a damaged
  // charstring goes on with wrong numbers instead of leaving the array.
  if (R->sp < kStack) R->stack[R->sp++] = v;
}

int pop() {
  if (R->sp <= 0) {
    fprintf(stderr, "\nYUCK: stack under flow\n");
    R->sp = 0;
    return 0;
  }
  return R->stack[--R->sp];
}

int pspop() {
  if (R->psp <= 0) {
    fprintf(stderr, "\nYUCK: ret stack under flow\n");
    R->psp = 0;
    return 0;
  }
  return R->psstack[--R->psp];
}

void pspush(int v) {
  if (R->psp < kStack) R->psstack[R->psp++] = v;
}

void setAdvance(int wx) { R->advance = static_cast<int>(R->fm[0] * static_cast<double>(wx) + 0.5); }

void runCharstring(const Span &span);

// Draws a composite character: the accent at an offset, then the base, both into the same outline.
// The base runs last, so an advance it sets replaces the accent's. Either glyph missing ends the
// character.
void seac() {
  int achar = pop(), bchar = pop(), ady = pop(), adx = pop();
  pop();  // asb
  if (R->inSeac || R->inAccent) {
    endChar();
    return;
  }
  int accentIndex = -1;
  for (int i = 0; i < 14; i++)
    if (kAccents[i].code == achar) accentIndex = R->textlist[300 + i].index;
  int baseIndex = -1;
  for (int i = 0; i < 14; i++)
    if (kAccents[i].code == bchar) baseIndex = R->textlist[300 + i].index;
  // The base is looked for among the accents first, where the dotless i is found, and then by code
  // in the main table.
  if (baseIndex < 0)
    for (int i = 0; i < 256; i++)
      if (R->textlist[i].code == bchar && R->textlist[i].index >= 0) {
        baseIndex = R->textlist[i].index;
        break;
      }
  if (accentIndex < 0 || baseIndex < 0) {  // not drawable: the character ends
    endChar();
    return;
  }
  R->inSeac = true;
  R->inAccent = true;
  // Computed before the accent runs, because the accent's own operator 13 overwrites sbx. With an
  // identity matrix, adx 100, ady 50 and sbx 20 give an offset of (120, 50).
  float ox = static_cast<float>(R->fm[0] * (static_cast<double>(adx) + R->sbx) + R->fm[1] * static_cast<double>(ady));
  float oy = static_cast<float>(R->fm[2] * (static_cast<double>(adx) + R->sbx) + R->fm[3] * static_cast<double>(ady));
  R->accentX = static_cast<int>(ox);
  R->accentY = static_cast<int>(oy);
  // The accent's path state starts afresh; its data is kept.
  R->curx = R->cury = 0;
  R->pathOpen = false;
  // An emptied return stack also keeps the accent from returning into a subroutine of the
  // composite.
  R->sp = R->psp = R->rsp = 0;
  runCharstring(R->chars[accentIndex]);
  R->accentX = R->accentY = 0;
  R->inAccent = false;
  R->ended = false;
  R->curx = R->cury = 0;
  R->pathOpen = false;
  R->sp = R->psp = R->rsp = 0;
  runCharstring(R->chars[baseIndex]);
  R->inSeac = false;
  endChar();
}

void othersubr() {
  int number = pop();
  int n = pop();
  switch (number) {
    case 0: {
      pop();
      pop();
      pop();
      if (R->nflex != 7) {
        endChar();
        return;
      }
      long long f[7][2];
      for (int i = 0; i < 7; i++) f[i][0] = R->flex[i][0], f[i][1] = R->flex[i][1];
      // The first flex move leads to a reference point and the second leads back from it, so their
      // sum is the first control point: (50,10) and (-40,-10) give (10,0).
      rcurveto(f[0][0] + f[1][0], f[0][1] + f[1][1], f[0][0] + f[1][0] + f[2][0], f[0][1] + f[1][1] + f[2][1],
               f[0][0] + f[1][0] + f[2][0] + f[3][0], f[0][1] + f[1][1] + f[2][1] + f[3][1]);
      rcurveto(f[4][0], f[4][1], f[4][0] + f[5][0], f[4][1] + f[5][1], f[4][0] + f[5][0] + f[6][0],
               f[4][1] + f[5][1] + f[6][1]);
      // Pushed y first so that two uses of operator 273 bring back x and then y, the order
      // operator 289 expects.
      pspush(R->cury);
      pspush(R->curx);
      R->inFlex = false;
      break;
    }
    case 1:
      R->nflex = 0;
      R->inFlex = true;
      break;
    case 2:
      if (R->nflex >= 7) {
        endChar();
        return;
      }
      R->flex[R->nflex][0] = R->flexPending[0];
      R->flex[R->nflex][1] = R->flexPending[1];
      R->nflex++;
      break;
    default:
      // Other procedures just hand their arguments back. With operands 4 1 3, the 4 goes to the
      // second stack and operator 273 returns it, ready for a subroutine call.
      for (int i = 0; i < n && i < kStack; i++) pspush(pop());
      break;
  }
}

// Executes one operator; false when the character ends.
bool execute(int op) {
  switch (op) {
    case 0:
      fprintf(stderr, "\nYUCK: WHAT0\n");
      return false;
    case 1:
    case 3:
      pop();
      pop();
      break;
    case 4:
      rmoveto(0, pop());
      break;
    case 5: {
      int dy = pop(), dx = pop();
      rlineto(dx, dy);
      break;
    }
    case 6:
      rlineto(pop(), 0);
      break;
    case 7:
      rlineto(0, pop());
      break;
    case 8: {
      long long dy3 = pop(), dx3 = pop(), dy2 = pop(), dx2 = pop(), dy1 = pop(), dx1 = pop();
      rcurveto(dx1, dy1, dx1 + dx2, dy1 + dy2, dx1 + dx2 + dx3, dy1 + dy2 + dy3);
      break;
    }
    case 9:
      closepath();
      break;
    case 10: {
      int index = pop();
      if (index < 0 || index >= kMaxEntries || !R->subrs[index].data) {
        fprintf(stderr, "\nYUCK no sub addr\n");
        return false;
      }
      // The end pointer is saved and switched along with pc, so each subroutine is held to its own
      // bytes. Running off its end without operator 11 ends the whole character.
      if (R->rsp >= kReturnStack) return false;  // nested too deep: the character ends
      R->ret[R->rsp++] = {R->pc, R->pcEnd};
      R->pc = R->subrs[index].data;
      R->pcEnd = R->pc + R->subrs[index].length;
      break;
    }
    case 11:
      if (R->rsp <= 0) {
        fprintf(stderr, "\nYUCK: pc stack under flow\n");
        R->rsp = 0;
        return false;
      }
      R->rsp--;
      R->pc = R->ret[R->rsp].pc;
      R->pcEnd = R->ret[R->rsp].end;
      break;
    case 13: {
      // In an accent the start point is 0 instead of the side bearing, since seac's offset already
      // places it.
      int wx = pop(), sb = pop();
      setAdvance(wx);
      R->sbx = sb;
      if (R->inAccent) {
        R->curx = R->cury = 0;
      } else {
        R->curx = sb;
        R->cury = 0;
      }
      break;
    }
    case 14:
      closepath();
      return false;
    case 21: {
      int dy = pop(), dx = pop();
      rmoveto(dx, dy);
      break;
    }
    case 22:
      rmoveto(pop(), 0);
      break;
    case 30: {
      // This curve leaves vertically and arrives horizontally: 20 10 30 40 gives the offsets
      // (0,20), (10,50) and (50,50). Case 31 is its mirror image.
      long long dx3 = pop(), dy2 = pop(), dx2 = pop(), dy1 = pop();
      rcurveto(0, dy1, dx2, dy1 + dy2, dx2 + dx3, dy1 + dy2);
      break;
    }
    case 31: {
      long long dy3 = pop(), dy2 = pop(), dx2 = pop(), dx1 = pop();
      rcurveto(dx1, 0, dx1 + dx2, dy2, dx1 + dx2, dy2 + dy3);
      break;
    }
    case 256:
      break;
    case 257:
    case 258:
      for (int i = 0; i < 6; i++) pop();
      break;
    case 262:
      seac();
      return false;
    case 263: {
      int wy = pop(), wx = pop(), sby = pop(), sbxv = pop();
      fprintf(stderr, "sbw: width: %d %d\n", wy, wx);
      fprintf(stderr, "sbw: side: %d %d\n", sbxv, sby);
      setAdvance(wx);
      R->sbx = sbxv;
      R->curx = sbxv;
      R->cury = sby;
      break;
    }
    case 268: {
      int num2 = pop(), num1 = pop();
      // Integer division, so 7 by 2 pushes 3. A zero divisor, and the one quotient that does not
      // fit an int, push 0 instead of trapping.
      if (num2 == 0 || (num1 == INT32_MIN && num2 == -1))
        push(0);
      else
        push(num1 / num2);
      break;
    }
    case 272:
      othersubr();
      break;
    case 273:
      push(pspop());
      break;
    case 289: {
      int y = pop(), x = pop();
      R->curx = x;
      R->cury = y;
      break;
    }
    default:
      break;
  }
  return !R->ended;
}

// Sets pc and ended but leaves stacks and path state to the caller. A nested run from seac
// replaces pc, which is why execute returns false after it.
void runCharstring(const Span &span) {
  R->pc = span.data;
  R->pcEnd = span.data + span.length;
  R->ended = false;
  while (!R->ended) {
    if (!R->pc || R->pc >= R->pcEnd) return;  // the character's data ends here
    if (++R->ops > kMaxOps) return;
    int b = *R->pc++;
    if (b >= 32) {
      if (b <= 246) {
        push(b - 139);
      } else if (b <= 254) {
        if (R->pc >= R->pcEnd) return;
        int next = *R->pc++;
        // Two-byte numbers carry on where the one-byte range of -107 to 107 stops: 248 10 is 256 +
        // 10 + 108 = 374, and 252 10 is -374.
        push(b <= 250 ? (b - 247) * 256 + next + 108 : -(b - 251) * 256 - next - 108);
      } else {
        if (R->pcEnd - R->pc < 4) return;
        uint32_t v = (uint32_t(R->pc[0]) << 24) | (uint32_t(R->pc[1]) << 16) | (uint32_t(R->pc[2]) << 8) | R->pc[3];
        R->pc += 4;
        push(static_cast<int32_t>(v));
      }
      continue;
    }
    int op = b;
    if (b == 12) {
      if (R->pc >= R->pcEnd) return;
      // Two-byte operators are numbered from 256, so 12 followed by 6 is case 262.
      op = 256 + *R->pc++;
    }
    if (!execute(op)) return;
  }
}

void runGlyph(int index, objfnt *of, int code) {
  R->accentX = R->accentY = 0;
  R->inAccent = R->inSeac = false;
  R->curx = R->cury = R->startx = R->starty = 0;
  R->pathOpen = false;
  R->npoly = R->loops = R->loopVerts = 0;
  R->ncurve = R->subpaths = R->subpathPoints = 0;
  R->sp = R->psp = R->rsp = 0;
  R->nflex = 0;
  R->inFlex = false;
  R->advance = 0;
  R->sbx = 0;
  R->ops = 0;
  runCharstring(R->chars[index]);
  closeLoop();
  // The put functions stop two words short of the array, so the end words fit even after an
  // overflow.
  R->poly[R->npoly++] = static_cast<short>(R->loops > 0 ? 3 : 4);
  R->curve[R->ncurve++] = static_cast<short>(R->subpaths > 0 ? 5 : 6);
  if (R->keepCurves)
    __fl_addchardata(of, code, R->curve, R->ncurve);
  else
    __fl_addchardata(of, code, R->poly, R->npoly);
  __fl_addcharmetrics(of, code, R->advance, 0);
}

// Fills the code table from the built-in lists for the two symbol fonts, from the caller's names
// when their count is 1 to 256, or else from the standard list. Symbol fonts return before the
// accent slots are set, so seac finds no accent in them.
void buildCodeTable(int count, char **names) {
  bool symbol = strncmp(R->fontName, "Symbol", 6) == 0;
  bool dingbats = strncmp(R->fontName, "ZapfDingbats", 12) == 0;
  for (CodeEntry &e : R->textlist) {
    e.name[0] = 0;
    e.code = -1;
    e.index = -1;
  }
  if (symbol || dingbats) {
    const char *const *list = symbol ? __fl_symbolnames : __fl_dingbatnames;
    for (int i = 0; i < 224; i++) {
      CodeEntry &e = R->textlist[32 + i];
      e.code = 32 + i;
      if (list[i]) {
        snprintf(e.name, sizeof e.name, "%s", list[i]);
        e.index = charIndex(list[i]);
      }
    }
    return;
  }
  if (count >= 1 && count <= 256 && names) {
    for (int j = 0; j < count; j++) {
      CodeEntry &e = R->textlist[j];
      e.code = j;
      if (!names[j] || strncmp(names[j], ".notdef", 7) == 0) continue;
      // The caller's names come without the slash the font's names have, so one is put in front
      // before the lookup.
      snprintf(e.name, sizeof e.name, "/%.18s", names[j]);
      e.index = charIndex(e.name);
    }
  } else {
    for (int i = 0; i < 224; i++) {
      CodeEntry &e = R->textlist[32 + i];
      e.code = 32 + i;
      if (__fl_charnames[i]) {
        snprintf(e.name, sizeof e.name, "%s", __fl_charnames[i]);
        e.index = charIndex(__fl_charnames[i]);
      }
    }
  }
  for (int i = 0; i < 14; i++) {
    CodeEntry &e = R->textlist[300 + i];
    e.code = kAccents[i].code;
    snprintf(e.name, sizeof e.name, "%s", kAccents[i].name);
    e.index = charIndex(kAccents[i].name);
  }
}

objfnt *makeObjfnt() {
  bool special = strncmp(R->fontName, "Symbol", 6) == 0 || strncmp(R->fontName, "ZapfDingbats", 12) == 0;
  int first = special ? 32 : 0;
  objfnt *of = __fl_newobjfnt(R->keepCurves ? 3 : 2, first, 255, 1000, R->fixedPitch, R->tolerance);
  if (!of) return nullptr;
  for (int code = first; code <= 255; code++) {
    int index = R->textlist[code].index;
    if (index >= 0 && index < R->nchars) runGlyph(index, of, code);
  }
  if (!__fl_charexists(of, 32)) {
    __fl_fakechar(of, 32, 400);
    if (special) printf("faking space %d\n", 0);
  }
  return of;
}

// Runs after success and failure alike. Clearing plain leaves the spans in chars and subrs
// dangling until readFont zeroes them; textlist stays usable.
void freeNames() {
  for (int i = 0; i < R->nchars; i++) free(R->charNames[i]);
  R->nchars = 0;
  R->plain.clear();
  R->plain.shrink_to_fit();
}

objfnt *readFont(const char *path, float tolerance, int count, char **names) {
  if (tolerance < 1e-4f) {
    // With curves kept, the polygon is built but not stored, and a coarse tolerance keeps it short
    // so that it is less likely to fill its buffer and end the character.
    R->tolerance = 100;
    R->keepCurves = true;
  } else {
    R->tolerance = tolerance;
    R->keepCurves = false;
  }
  R->fontName[0] = 0;
  if (!readHeader(path)) return nullptr;
  if (!readEexec(path)) return nullptr;
  R->pos = 0;
  R->nchars = 0;
  memset(R->chars, 0, sizeof R->chars);
  memset(R->subrs, 0, sizeof R->subrs);
  char line[kLine];
  int nsubrs = -1;
  for (;;) {
    bool more = plainLine(line);
    char *slash = strchr(line, '/');
    if (slash && strncmp(slash, "/Subrs", 6) == 0) {
      nsubrs = __fl_atoi(slash + 6);
      break;
    }
    if (!more) return nullptr;
  }
  if (nsubrs < 0 || nsubrs > kMaxEntries) return nullptr;
  char tok[kLine];
  for (int s = 0; s < nsubrs; s++) {
    bool dup = false;
    // Passes over what stands between entries, such as "array", line ends or a closing word, but
    // gives up after 30 tokens.
    for (int i = 0; i < 30 && !dup; i++) {
      if (!token(tok)) return nullptr;
      dup = strcmp(tok, "dup") == 0;
    }
    if (!dup || !token(tok)) return nullptr;
    int index = __fl_atoi(tok);
    if (index < 0 || index >= nsubrs) return nullptr;
    if (!token(tok)) return nullptr;
    int length = __fl_atoi(tok);
    if (!token(tok)) return nullptr;
    Span span;
    if (!takeSpan(length, span)) return nullptr;
    R->subrs[index] = span;
    if (!token(tok)) return nullptr;
  }
  for (;;) {
    if (!token(tok)) return nullptr;
    char *slash = strchr(tok, '/');
    if (slash && strcmp(slash, "/CharStrings") == 0) break;
  }
  // After "/CharStrings" in the usual "269 dict dup begin" these are the four words and the empty
  // token of the line end.
  for (int i = 0; i < 5; i++)
    if (!token(tok)) return nullptr;
  while (R->nchars < kMaxEntries) {
    if (!token(tok)) return nullptr;
    if (strcmp(tok, "end") == 0) break;
    if (tok[0] == 0) continue;
    char *name = __fl_strdup(tok);
    if (!name) return nullptr;
    // Stored and counted before the rest of the entry is parsed, so freeNames releases the name if
    // a later step fails.
    R->charNames[R->nchars] = name;
    int slot = R->nchars++;
    if (!token(tok)) return nullptr;
    int length = __fl_atoi(tok);
    if (!token(tok)) return nullptr;
    if (!takeSpan(length, R->chars[slot])) return nullptr;
    // Normally the word that ends the definition and the empty token of its line end.
    if (!token(tok) || !token(tok)) return nullptr;
  }
  for (int i = 0; i < kMaxEntries; i++)
    if (R->subrs[i].data) decryptCharstring(R->subrs[i]);
  for (int i = 0; i < R->nchars; i++) decryptCharstring(R->chars[i]);
  buildCodeTable(count, names);
  return makeObjfnt();
}

}  // namespace

int __fl_atoi(const char *s) {
  if (!s) return 0;
  while (*s == ' ' || *s == '\t') s++;
  bool neg = false;
  if (*s == '+' || *s == '-') neg = *s++ == '-';
  long v = 0;
  while (*s >= '0' && *s <= '9') {
    // Further digits are skipped once the value is large, so a long run of them cannot overflow
    // and ends up clamped: 99999999999999 gives 2147483647.
    if (v < 100000000000L) v = v * 10 + (*s - '0');
    s++;
  }
  if (neg) v = -v;
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  return static_cast<int>(v);
}

// The result points into the table of the last font read, so the next load overwrites it.
const char *__fl_asciiname(int code) {
  if (!R || code < 32 || code > 126) return nullptr;
  const char *name = R->textlist[code].name;
  if (!name[0]) return nullptr;
  return name[0] == '/' ? name + 1 : name;
}

objfnt *__fl_readtype1(const char *path, float tolerance, int count, char **names) {
  if (!R) R = new Reader;
  objfnt *of = readFont(path, tolerance, count, names);
  freeNames();
  return of;
}

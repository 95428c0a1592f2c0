// The Type 1 reader's accents, flex, curves and record operations.
#include <ctype.h>
#include <gtest/gtest.h>

#include "FontTestSupport.h"
#include "TestFiles.h"
#include "Type1Builder.h"
#include "flint.h"

using namespace fonttest;
using glimmora_test::TempDir;
using glimmora_test::writeFile;

namespace {

std::vector<short> words(const chardesc *cd) { return std::vector<short>(cd->data, cd->data + cd->datalen / 2); }

TEST(Type1Reader, AccentedCharacterDrawsAccentThenBase) {
  TempDir dir;
  // acute: 0 100 hsbw, 10 500 rmoveto, 20 0 rlineto, 0 20 rlineto, closepath.
  std::string acute =
      charstring({num(0), num(100), 13, num(10), 248, 136, 21, num(20), num(0), 5, num(0), num(20), 5, 9, 14});
  // e: 50 400 hsbw, 0 0 rmoveto, 100 0 rlineto, 0 100 rlineto, closepath.
  std::string e =
      charstring({num(50), 248, 36, 13, num(0), num(0), 21, num(100), num(0), 5, num(0), num(100), 5, 9, 14});
  // eacute: 50 400 hsbw, then seac of "e" (101) and "acute" (194) moved by 30.
  std::string eacute = charstring({num(50), 248, 36, 13, num(0), num(30), num(0), num(101), 247, 86, 12, 6});
  // A character whose accent is itself accented, and one that is its own base.
  std::string selfBase = charstring({num(0), num(0), num(0), 247, 125, 247, 86, 12, 6});  // base 233 = itself
  ASSERT_TRUE(writeFile(dir.file("a.pfa"),
                        type1Font({}, {{"acute", acute}, {"e", e}, {"eacute", eacute}, {"ecircumflex", selfBase}})));
  objfnt *of = __fl_readtype1(dir.file("a.pfa").c_str(), 4.0f, 0, nullptr);
  ASSERT_NE(of, nullptr);
  chardesc *cd = __fl_getchardesc(of, 0xe9);
  ASSERT_NE(cd->data, nullptr);
  // The accent's loop, moved by (adx + sbx, ady) = (80, 0), then the base's.
  EXPECT_EQ(words(cd), (std::vector<short>{1, 3, 110, 500, 110, 520, 90, 500, 2, 3, 150, 0, 150, 100, 50, 0, 3}));
  EXPECT_EQ(cd->xadvance, 400);
  EXPECT_NE(__fl_getchardesc(of, 0xea)->data, nullptr) << "ends, but is recorded";
  __fl_freeobjfnt(of);
}

TEST(Type1Reader, FlexDrawsTwoCurvesAndKeepsThePoint) {
  TempDir dir;
  std::vector<std::string> subrs = {
      charstring({num(3), num(0), 12, 16, 12, 17, 12, 17, 12, 33, 11}),  // 3 0 callothersubr pop pop setcurrentpoint
      charstring({num(0), num(1), 12, 16, 11}),                          // 0 1 callothersubr
      charstring({num(0), num(2), 12, 16, 11}),                          // 0 2 callothersubr
  };
  std::vector<int> cs = {num(0), 248, 136, 13, num(100), num(100), 21, num(1), 10};
  const int flex[7][2] = {{50, 0}, {10, 20}, {20, 0}, {20, -20}, {20, 20}, {20, 0}, {10, -20}};
  for (auto &p : flex) {
    cs.insert(cs.end(), {num(p[0]), num(p[1]), 21, num(2), 10});
  }
  cs.insert(cs.end(), {num(50), 248, 6, num(100), num(0), 10});  // 50 250 100 0 callsubr
  cs.insert(cs.end(), {num(0), num(100), 5, 9, 14});
  ASSERT_TRUE(writeFile(dir.file("f.pfa"), type1Font(subrs, {{"A", charstring(cs)}})));
  // With no tolerance the reader keeps curves.
  objfnt *curves = __fl_readtype1(dir.file("f.pfa").c_str(), 0.0f, 0, nullptr);
  ASSERT_NE(curves, nullptr);
  EXPECT_EQ(curves->kind, 3);
  EXPECT_EQ(words(__fl_getchardesc(curves, 'A')),
            (std::vector<short>{1,   100, 100, 3,   160, 120, 180, 120, 200, 100, 3,
                                220, 120, 240, 120, 250, 100, 2,   250, 200, 4,   5}));
  __fl_calccharbboxes(curves);
  int x0, y0, x1, y1;
  ASSERT_EQ(__fl_fastgetcharbbox(curves, 'A', &x0, &y0, &x1, &y1), 1);
  EXPECT_EQ(std::vector<int>({x0, y0, x1, y1}), std::vector<int>({100, 100, 250, 200}));
  __fl_freeobjfnt(curves);
  // Flattened, the loop ends at the flex's last point, goes up, and closes.
  objfnt *poly = __fl_readtype1(dir.file("f.pfa").c_str(), 4.0f, 0, nullptr);
  ASSERT_NE(poly, nullptr);
  std::vector<short> w = words(__fl_getchardesc(poly, 'A'));
  ASSERT_GE(w.size(), 9u);
  EXPECT_EQ(std::vector<short>(w.end() - 7, w.end()), (std::vector<short>{250, 100, 250, 200, 100, 100, 3}));
  __fl_freeobjfnt(poly);
}

TEST(Type1Reader, RecordOperations) {
  TempDir dir;
  ASSERT_TRUE(printableFont(dir.path(), "NimbusSans-Regular", "N"));
  objfnt *of = __fl_readtype1(dir.file("N.pfa").c_str(), 4.0f, 0, nullptr);
  ASSERT_NE(of, nullptr);
  EXPECT_EQ(of->first, 0);
  EXPECT_EQ(of->last, 255);
  EXPECT_EQ(of->upem, 1000);
  EXPECT_EQ(of->fixedPitch, 0);
  EXPECT_STREQ(__fl_asciiname('A'), "A");
  EXPECT_STREQ(__fl_asciiname('-'), "minus");
  EXPECT_EQ(__fl_asciiname(127), nullptr);
  EXPECT_EQ(__fl_chartoindex(of, 300), -1);
  int ax, ay;
  EXPECT_EQ(__fl_getcadvance(of, 'H', &ax, &ay), 1);
  EXPECT_EQ(ax, 722);
  __fl_calccharbboxes(of);
  int x0, y0, x1, y1;
  __fl_fastgetfontbbox(of, &x0, &y0, &x1, &y1);
  EXPECT_LT(x0, 0);
  EXPECT_GT(y1, 729);
  EXPECT_EQ(__fl_fastgetcharbbox(of, ' ', &x0, &y0, &x1, &y1), 0) << "the space has no box";
  chardesc *i = __fl_getchardesc(of, 'I');
  testing::internal::CaptureStdout();
  __fl_printPolyChar(i->data, i->datalen / 2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "beginloop\n\tvert 100 729\n\tvert 100 0\n\tvert 194 0\n\tvert 194 729\nendloop\n\nret\n");
  EXPECT_EQ(__fl_glyphFormat(), 3);
  __fl_freeobjfnt(of);
  // An encoding vector names the glyphs of codes 0 to count - 1.
  char a[] = "H", notdef[] = ".notdef", missing[] = "nosuchglyph";
  char *names[] = {a, notdef, missing};
  of = __fl_readtype1(dir.file("N.pfa").c_str(), 4.0f, 3, names);
  ASSERT_NE(of, nullptr);
  EXPECT_NE(__fl_getchardesc(of, 0)->data, nullptr);
  EXPECT_EQ(__fl_getchardesc(of, 1)->data, nullptr);
  EXPECT_EQ(__fl_getchardesc(of, 2)->data, nullptr);
  EXPECT_EQ(__fl_getchardesc(of, 'H')->data, nullptr) << "only the vector's codes";
  __fl_freeobjfnt(of);
}

// The hexadecimal part is read in blocks: however its digits are laid out
// (upper and lower case, any blanks and line ends between them, a digit
// pair split across the reader's blocks, lines far longer than a header
// line), the font's glyphs come out the same.
TEST(Type1Reader, HexadecimalPartReadsAlikeWhateverItsLayout) {
  TempDir dir;
  ASSERT_TRUE(printableFont(dir.path(), "NimbusSans-Regular", "N"));
  const std::string plain = glimmora_test::readFile(dir.file("N.pfa"));
  const std::string mark = "currentfile eexec";
  const size_t start = plain.find('\n', plain.find(mark)) + 1;
  ASSERT_GT(start, mark.size());
  std::string laid = plain.substr(0, start);
  long digits = 0;
  for (size_t i = start; i < plain.size(); i++) {
    char c = plain[i];
    if (!isxdigit(static_cast<unsigned char>(c))) {
      if (c != '\n' && c != '\r') laid += c;  // the line ends go, the rest stays
      continue;
    }
    if (digits % 3 == 0) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    laid += c;
    digits++;
    // The reader's blocks of 16384 bytes start after the eexec line: the
    // first pair split by blanks at the end of the first block, the second
    // pair's digits the last byte of the second block and the first of
    // the third.
    if (digits == 1) laid += std::string(16383, ' ');
    if (digits == 2) laid += std::string(16382, '\t');
    if (digits % 997 == 0) laid += "\r\n \t";
  }
  ASSERT_GT(digits, 20000);
  ASSERT_TRUE(writeFile(dir.file("L.pfa"), laid));
  objfnt *a = __fl_readtype1(dir.file("N.pfa").c_str(), 4.0f, 0, nullptr);
  objfnt *b = __fl_readtype1(dir.file("L.pfa").c_str(), 4.0f, 0, nullptr);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  int glyphs = 0;
  for (int code = 0; code < 256; code++) {
    chardesc *x = __fl_getchardesc(a, code), *y = __fl_getchardesc(b, code);
    ASSERT_EQ(x == nullptr, y == nullptr) << code;
    if (!x) continue;
    ASSERT_EQ(x->data == nullptr, y->data == nullptr) << code;
    if (!x->data) continue;
    EXPECT_EQ(words(x), words(y)) << code;
    EXPECT_EQ(x->xadvance, y->xadvance) << code;
    glyphs++;
  }
  EXPECT_GT(glyphs, 90);
  __fl_freeobjfnt(a);
  __fl_freeobjfnt(b);
}

TEST(Type1Reader, ToleranceChangesReadTheFontAgain) {
  TempDir dir;
  ASSERT_TRUE(printableFont(dir.path(), "NimbusSans-Regular", "NimbusSans-Regular"));
  FontContext ctx(kMisc, dir.path());
  ASSERT_TRUE(ctx.ok());
  flSetHint(3, 2.0f);
  int32_t a = createFont("NimbusSans-Regular", 100, 0, 0, 100);
  flSetHint(8, 2.0f);
  int32_t b = createFont("NimbusSans-Regular", 100, 0, 0, 100);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  EXPECT_NE(a, b);
  EXPECT_NE(__fl_findhandle(a)->base, __fl_findhandle(b)->base);
  int32_t n = 0;
  float *sizes = flListSizes("NimbusSans-Regular", &n);
  EXPECT_EQ(n, 2) << "one outline size per tolerance";
  (void)sizes;
  FLoutline *fine = flGetOutline(b, 'O');
  FLoutline *coarse = flGetOutline(a, 'O');
  ASSERT_NE(fine, nullptr);
  ASSERT_NE(coarse, nullptr);
  EXPECT_GT(fine->vertexcount[0], coarse->vertexcount[0]);
  flSetHint(8, 4.0f);
}

}  // namespace

namespace {

// The toolkit's text caches: their own context on the default paths, a
// PostScript name, and "Utopia-Regular" as the font of last resort.
TEST(Type1Reader, ToolkitCachesFindFontsInTheDefaultPlaces) {
  unsetenv("TSR_XFONT_PATH");
  unsetenv("TSR_PSFONT_PATH");
  setenv("TSR_PS2XLFD_MAP", "", 1);
  FLcontext *outline = flCreateContext(nullptr, 0, nullptr, 1.0f, 1.0f);
  ASSERT_NE(outline, nullptr);
  ASSERT_EQ(flMakeCurrentContext(outline), 1);
  flSetHint(3, 2.0f);
  flSetHint(8, 2.0f);
  FLfontMatrix identity = {{1, 0}, {0, 1}};
  int32_t n = flCreateFont("NoSuchFamily-Roman", identity, 0, nullptr);
  EXPECT_EQ(n, 0);
  n = flCreateFont("Utopia-Regular", identity, 0, nullptr);
  ASSERT_GT(n, 0) << "scripts/setup.sh installs the outline fonts";
  FLoutline *a = flGetOutline(n, 'A');
  ASSERT_NE(a, nullptr);
  for (int c = 0; c < a->outlinecount; c++)
    for (int v = 0; v < a->vertexcount[c]; v++) {
      EXPECT_GE(a->vertices[c][2 * v], -0.2f);
      EXPECT_LE(a->vertices[c][2 * v], 1.2f);
    }
  EXPECT_GT(a->xadvance, 0.5f);
  EXPECT_LT(a->xadvance, 1.0f);
  flFreeOutline(a);
  flSetHint(8, 4.0f);

  FLcontext *bitmap = flCreateContext(nullptr, 0, nullptr, 1.0f, 1.0f);
  ASSERT_EQ(flMakeCurrentContext(bitmap), 1);
  flSetHint(5, 24.0f);
  FLfontMatrix twelve = {{12, 0}, {0, 12}};
  int32_t b = flCreateFont("Times-Roman", twelve, 0, nullptr);
  ASSERT_GT(b, 0);
  FLbitmap *h = flGetBitmap(b, 'H');
  ASSERT_NE(h, nullptr);
  EXPECT_NEAR(h->height, 9, 2);
  EXPECT_EQ(h->xmove, 9);
  flDestroyContext(bitmap);
  EXPECT_EQ(flGetCurrentContext(), nullptr);
  flDestroyContext(outline);
}

}  // namespace

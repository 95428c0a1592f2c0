// Bitmap font files: BDF and PCF, plain and compressed, and damaged files.
#include <gtest/gtest.h>

#include <memory>

#include "FontTestSupport.h"
#include "TestFiles.h"
#include "flint.h"
#include "fontfile.h"

using namespace fonttest;
using glimmora_test::readFile;
using glimmora_test::TempDir;
using glimmora_test::writeFile;

namespace {

// A 6x9 cell font of three glyphs: space, A (with a descender row) and a
// 17-pixel-wide glyph at 0x7e.
const char kBdf[] = R"(STARTFONT 2.1
FONT -test-fixture-medium-r-normal--9-90-75-75-c-60-iso8859-1
SIZE 9 75 75
FONTBOUNDINGBOX 17 9 0 -2
STARTPROPERTIES 8
FONT_ASCENT 7
FONT_DESCENT 2
DEFAULT_CHAR 65
CHARSET_REGISTRY "ISO8859"
CHARSET_ENCODING "1"
FAMILY_NAME "Fixture"
RESOLUTION_Y 75
COPYRIGHT "a ""quoted"" text"
ENDPROPERTIES
CHARS 3
STARTCHAR space
ENCODING 32
SWIDTH 666 0
DWIDTH 6 0
BBX 1 1 0 0
BITMAP
00
ENDCHAR
STARTCHAR A
ENCODING 65
SWIDTH 666 0
DWIDTH 6 0
BBX 5 8 0 -1
BITMAP
20
50
88
88
F8
88
88
80
ENDCHAR
STARTCHAR wide
ENCODING 126
SWIDTH 1888 0
DWIDTH 17 0
BBX 17 2 0 0
BITMAP
FFFF80
800080
ENDCHAR
ENDFONT
)";

// Writes the font text to a temporary directory and derives five other forms from it with the
// system's tools. The steps are joined by &&, so the first failure stops the rest and leaves ok
// false, which tests must check before using a file.
struct Fixture {
  TempDir dir;
  bool ok = false;
  Fixture() {
    std::string bdf = dir.file("fix.bdf");
    // The order matters: fix.pcf has to exist before gzip and compress can read it. With -c those
    // tools write to standard output, which run() sends to its second argument.
    ok = writeFile(bdf, kBdf) && run({"bdftopcf", "-o", dir.file("fix.pcf"), bdf}) &&
         run({"gzip", "-c", dir.file("fix.pcf")}, dir.file("fix.pcf.gz")) &&
         run({"compress", "-c", dir.file("fix.pcf")}, dir.file("fix.pcf.Z")) &&
         run({"gzip", "-c", bdf}, dir.file("fix.bdf.gz")) && run({"compress", "-c", bdf}, dir.file("fix.bdf.Z"));
  }
};

// The fonts.dir written in the next test announces 6 entries, so that number has to change
// together with this list.
const char *const kForms[] = {"fix.bdf", "fix.pcf", "fix.pcf.gz", "fix.pcf.Z", "fix.bdf.gz", "fix.bdf.Z"};

TEST(BitmapFontFiles, EveryFormLoadsTheSameFont) {
  Fixture fx;
  ASSERT_TRUE(fx.ok) << "bdftopcf, gzip and compress must be installed";
  // Each form is a family of its own.
  std::string dir = "6\n";
  for (const char *form : kForms) {
    // The family is the file name with dots turned into underscores, fix.pcf.gz giving fix_pcf_gz.
    // The lookup loop below must build it the same way to find the matching file.
    std::string family(form);
    for (char &c : family)
      if (c == '.') c = '_';
    dir += std::string(form) + " -test-" + family + "-medium-r-normal--9-90-75-75-c-60-iso8859-1\n";
  }
  ASSERT_TRUE(writeFile(fx.dir.file("fonts.dir"), dir));
  FontContext ctx(fx.dir.path());
  ASSERT_TRUE(ctx.ok());
  std::vector<std::vector<unsigned char>> bitsA;
  for (const char *form : kForms) {
    SCOPED_TRACE(form);
    std::string family(form);
    for (char &c : family)
      if (c == '.') c = '_';
    std::string name = "-test-" + family + "-medium-r-normal--9-*-*-*-*-*-iso8859-1";
    int32_t n = createFont(name.c_str(), 1, 0, 0, 1);
    ASSERT_GT(n, 0);
    FLfontInfo *info = flGetFontInfo(n);
    ASSERT_NE(info, nullptr);
    // The numbers come from the font text: ascent 7, descent 2, and codes from the space at 32 to
    // the wide glyph at 126.
    expectMetrics(info, 7, 2, 32, 126, 0, 0);
    EXPECT_EQ(info->defaultCh, 65);
    // The range 32 to 126 covers 95 codes and only three have a glyph.
    EXPECT_EQ(info->allExist, 0);
    EXPECT_EQ(info->maxbounds[2], 17);
    free(info->props);
    free(info);
    FLfont *f = __fl_findhandle(n);
    EXPECT_EQ(f->base->charClass, 2);
    EXPECT_EQ(f->base->resolution, 75);

    FLbitmap *a = flGetBitmap(n, 'A');
    ASSERT_NE(a, nullptr);
    // The box of A starts one row below the baseline, so an offset of -1 in the file becomes an
    // origin of 1. The move of 6 is the glyph's DWIDTH.
    expectShape(a, 5, 8, 0, 1, 6);
    // Bottom row first: the descender row, then the rows of the A upwards.
    const unsigned char expect[8] = {0x80, 0x88, 0x88, 0xF8, 0x88, 0x88, 0x50, 0x20};
    // Rows are padded to 32 bits, so a 5-pixel row takes 4 bytes and row r starts at byte 4 * r.
    for (int r = 0; r < 8; r++) EXPECT_EQ(a->bitmap[4 * r], expect[r]) << "row " << r;
    flFreeBitmap(a);
    // 17 pixels: two 16-bit words per row inside, 3 meaningful bytes of 4 out.
    FLbitmap *w = flGetBitmap(n, 0x7e);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->width, 17);
    // The lower row, 80 00 80, comes first, then FF FF 80, each filled up with a zero byte to make
    // 4.
    EXPECT_EQ(std::vector<unsigned char>(w->bitmap, w->bitmap + 8),
              (std::vector<unsigned char>{0x80, 0x00, 0x80, 0x00, 0xFF, 0xFF, 0x80, 0x00}));
    // Glyphs are indexed from the first code, 32, not from 0.
    EXPECT_EQ(f->base->glyphs['~' - 32]->bitmap1->wordsPerRow, 2);
    flFreeBitmap(w);
    EXPECT_EQ(flGetBitmap(n, 'B'), nullptr) << "no glyph at B";
    // The upper byte of a code is the row: 0x17e is column 0x7e of row 1, and this font has row 0
    // only.
    EXPECT_EQ(flGetBitmap(n, 0x17e), nullptr) << "row 1 is outside the font";
  }
}

TEST(BitmapFontFiles, PrinterMatchedWidthsFollowTheStandardGlyphNames) {
  Fixture fx;
  ASSERT_TRUE(fx.ok);
  ASSERT_TRUE(writeFile(fx.dir.file("fonts.dir"), "1\nfix.pcf -test-fix-medium-r-normal--9-90-75-75-c-60-iso8859-1\n"));
  FontContext ctx(fx.dir.path());
  ASSERT_TRUE(ctx.ok());
  flSetHint(6, 0.0f);  // printer-matched widths on
  int32_t n = createFont("-test-fix-medium-r-normal--9-*-*-*-*-*-iso8859-1", 1, 0, 0, 1);
  // The hint is needed only while the font is created: the widths measured below are still the
  // printer's. It is reset at once because the setting would reach later tests.
  flSetHint(6, 1.0f);
  ASSERT_GT(n, 0);
  float dx, dy;
  // Position 33 of a font starting at the space is A: 9 x 666 / 1000.
  ASSERT_EQ(flGetStringWidth(n, "A", &dx, &dy), 1);
  // Without printer matching the width would be the whole 6 pixels of DWIDTH.
  EXPECT_FLOAT_EQ(dx, 5.994f);
  // Position 94 is named asciitilde in the table; no glyph bears that name.
  ASSERT_EQ(flGetStringWidth(n, "~", &dx, &dy), 1);
  EXPECT_EQ(dx, 0);
}

TEST(BitmapFontFiles, GlyphNameListChoosesGlyphsByName) {
  const char *name = "-misc-fixed-medium-r-normal--14-*-*-*-*-*-iso8859-1";
  FLfontMatrix m = {{1, 0}, {0, 1}};
  std::vector<unsigned char> upperA;
  int width;
  {
    // This context ends before the second one starts, so the pixels to compare with are copied
    // into upperA.
    FontContext ctx(kMisc);
    ASSERT_TRUE(ctx.ok());
    FLbitmap *a = flGetBitmap(flCreateFont(name, m, 0, nullptr), 'A');
    ASSERT_NE(a, nullptr);
    width = a->width;
    // The size is the padded row length times the height: a width from 1 to 32 gives 4 bytes a
    // row.
    upperA.assign(a->bitmap, a->bitmap + (a->width + 31) / 32 * 4 * a->height);
  }
  // The base font is loaded with the list, so a fresh context.
  FontContext ctx(kMisc);
  ASSERT_TRUE(ctx.ok());
  // Arrays rather than literals, because the list is passed as pointers to writable characters.
  char a[] = "A", notdef[] = ".notdef", missing[] = "nosuchglyph";
  char *names[] = {a, notdef, missing};
  int32_t byName = flCreateFont(name, m, 3, names);
  ASSERT_GT(byName, 0);
  // With a name list the code is a position in it, so code 0 now shows the A, while .notdef and an
  // unknown name give no glyph.
  FLbitmap *zero = flGetBitmap(byName, 0);
  ASSERT_NE(zero, nullptr);
  EXPECT_EQ(zero->width, width);
  EXPECT_EQ(std::vector<unsigned char>(zero->bitmap, zero->bitmap + upperA.size()), upperA);
  EXPECT_EQ(flGetBitmap(byName, 1), nullptr);
  EXPECT_EQ(flGetBitmap(byName, 2), nullptr);
  EXPECT_EQ(flGetBitmap(byName, 'A'), nullptr) << "codes past the list have no glyph";
}

TEST(BitmapFontFiles, CompressedStreamsGiveTheOriginalBytes) {
  Fixture fx;
  ASSERT_TRUE(fx.ok);
  std::vector<unsigned char> plain, gz, z;
  ASSERT_TRUE(fl::readWholeFile(fx.dir.file("fix.pcf").c_str(), plain));
  ASSERT_TRUE(fl::readWholeFile(fx.dir.file("fix.pcf.gz").c_str(), gz));
  ASSERT_TRUE(fl::readWholeFile(fx.dir.file("fix.pcf.Z").c_str(), z));
  EXPECT_EQ(gz, plain);
  EXPECT_EQ(z, plain);
  // A larger file exercises code widths up to 16 bits and table clears.
  std::string big;
  // The remainder repeats every 251 bytes and the shifted part changes every 512, so the data
  // varies but is the same on each run. The largest product, 199999 x 7919, is about 1.58 billion
  // and still fits an int.
  for (int i = 0; i < 200000; i++) big += static_cast<char>((i * 7919) % 251 ^ (i >> 9));
  ASSERT_TRUE(writeFile(fx.dir.file("big"), big));
  ASSERT_TRUE(run({"compress", "-c", fx.dir.file("big")}, fx.dir.file("big.Z")));
  ASSERT_TRUE(fl::readWholeFile(fx.dir.file("big.Z").c_str(), z));
  EXPECT_EQ(std::string(z.begin(), z.end()), big);
  // Rewinding starts the stream again.
  std::unique_ptr<fl::FontFile> f(fl::FontFile::open(fx.dir.file("big.Z").c_str()));
  ASSERT_TRUE(f);
  char head[64];
  ASSERT_EQ(f->read(head, 64), 64);
  // A skip returns 0 on success. Going this far into the stream means the rewind has to reset the
  // decoder and not just a small buffer.
  EXPECT_EQ(f->skip(100000), 0);
  ASSERT_TRUE(f->rewind());
  char again[64];
  ASSERT_EQ(f->read(again, 64), 64);
  EXPECT_EQ(std::string(head, 64), std::string(again, 64));
}

// The contents are a valid PCF file each time, so the refusal can come only from the name.
TEST(BitmapFontFiles, OtherSuffixesGiveNoFont) {
  Fixture fx;
  ASSERT_TRUE(fx.ok);
  std::string pcf = readFile(fx.dir.file("fix.pcf"));
  for (const char *name : {"fix.snf", "fix.pcf.bz2", "fix"}) {
    ASSERT_TRUE(writeFile(fx.dir.file(name), pcf));
    EXPECT_EQ(fl::openBitmapFont(fx.dir.file(name).c_str()), nullptr) << name;
  }
}

TEST(BitmapFontFiles, DamagedPcfFilesFailCleanly) {
  Fixture fx;
  ASSERT_TRUE(fx.ok);
  std::string pcf = readFile(fx.dir.file("fix.pcf"));
  ASSERT_GT(pcf.size(), 100u);
  // Every truncation fails (or loads) without reading outside the data.
  for (size_t n = 0; n < pcf.size(); n += 7) {
    std::unique_ptr<fl::BitmapFont> f(fl::readPcf(reinterpret_cast<const unsigned char *>(pcf.data()), n));
    (void)f;
  }
  // The undamaged file must load, otherwise the damage below would prove nothing.
  std::unique_ptr<fl::BitmapFont> whole(fl::readPcf(reinterpret_cast<const unsigned char *>(pcf.data()), pcf.size()));
  ASSERT_TRUE(whole);
  // Oversized counts and offsets: overwrite each 32-bit word in turn with
  // hostile values.
  for (uint32_t bad : {0xffffffffu, 0x7fffffffu, 0x00ffff00u, 0x01000000u}) {
    // Starts at 4 to leave the first word, the file's identifying mark, intact. Otherwise the
    // reader could refuse the file before looking at the damaged field.
    for (size_t at = 4; at + 4 <= pcf.size(); at += 4) {
      std::string copy = pcf;
      memcpy(&copy[at], &bad, 4);
      std::unique_ptr<fl::BitmapFont> f(fl::readPcf(reinterpret_cast<const unsigned char *>(copy.data()), copy.size()));
      if (f) {
        EXPECT_LE(f->lastCol, 255);
        EXPECT_LE(f->firstCol, f->lastCol);
        EXPECT_LE(f->lastRow, 255);
        // Each entry is an index into the glyphs and must stay below their number. Only the upper
        // bound is tested.
        for (int e : f->encoding) EXPECT_LT(e, static_cast<int>(f->glyphs.size()));
      }
    }
  }
}

TEST(BitmapFontFiles, DamagedBdfFilesFailCleanly) {
  struct Case {
    const char *from, *to;
    bool loads;
  } cases[] = {
      {"CHARS 3", "CHARS 999999999", false},
      {"BBX 5 8 0 -1", "BBX -5 8 0 -1", false},
      {"BBX 5 8 0 -1", "BBX 5 99999 0 -1", false},
      {"ENCODING 65", "ENCODING 99999", true},  // dropped: outside 16 bits
      {"F8\n", "ZZ\n", false},
      {"ENDCHAR\nSTARTCHAR wide", "STARTCHAR wide", true},
      {"STARTFONT 2.1", "STARTFONT", true},
      {"STARTFONT 2.1", "NOTAFONT", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.to);
    std::string text = kBdf;
    size_t at = text.find(c.from);
    // Guards the table itself: a row whose text no longer occurs in the font would otherwise
    // damage nothing.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, strlen(c.from), c.to);
    std::unique_ptr<fl::BitmapFont> f(fl::readBdf(reinterpret_cast<const unsigned char *>(text.data()), text.size()));
    // Only the rows that must fail are checked for their result. The others are there to be read
    // without a crash.
    if (!c.loads) {
      EXPECT_FALSE(f);
    }
  }
  // Truncated at every line.
  std::string text = kBdf;
  // Starts with empty input and then cuts at each line end in turn, leaving that line end out.
  for (size_t n = 0; n < text.size(); n = text.find('\n', n + 1)) {
    std::unique_ptr<fl::BitmapFont> f(fl::readBdf(reinterpret_cast<const unsigned char *>(text.data()), n));
    (void)f;
    if (n == std::string::npos) break;
  }
}

TEST(BitmapFontFiles, DamagedCompressedFilesFailCleanly) {
  TempDir dir;
  // The first two bytes mark a compress file. The low five bits of the third, 0x90, give a code
  // width of 16, so the header is valid and the damage lies in the codes after it.
  std::string garbage = "\x1f\x9d\x90";
  for (int i = 0; i < 5000; i++) garbage += static_cast<char>((i * 131) & 0xff);
  ASSERT_TRUE(writeFile(dir.file("g.pcf.Z"), garbage));
  ASSERT_TRUE(writeFile(dir.file("g.pcf.gz"), "\x1f\x8b garbage that is no deflate stream"));
  // The low five bits of 0x99 are 0x19, which is 25, and the format stops at 16.
  ASSERT_TRUE(writeFile(dir.file("h.pcf.Z"), "\x1f\x9d\x99"));  // 25-bit codes
  for (const char *name : {"g.pcf.Z", "g.pcf.gz", "h.pcf.Z"})
    EXPECT_EQ(fl::openBitmapFont(dir.file(name).c_str()), nullptr) << name;
}

TEST(BitmapFontFiles, GlyphRecordsAndRasters) {
  // A glyph of width 0 and height 0 still gets a 1x1 bitmap.
  FLbm *bm = __fl_bmnew(0, 0);
  ASSERT_NE(bm, nullptr);
  EXPECT_EQ(bm->width, 1);
  EXPECT_EQ(bm->height, 1);
  EXPECT_EQ(bm->wordsPerRow, 1);
  free(bm);
  // The source's top row lands in the bitmap's last row.
  bm = __fl_bmnew(17, 2);
  const unsigned char src[6] = {1, 2, 3, 4, 5, 6};
  // The source has 3 bytes a row and the bitmap two 16-bit words, so a fourth byte of 0 is added
  // to each row while the order of the rows is turned round.
  __fl_copyrasters(bm, src, 3);
  const unsigned char *b = reinterpret_cast<const unsigned char *>(bm->bits);
  EXPECT_EQ(std::vector<unsigned char>(b, b + 8), (std::vector<unsigned char>{4, 5, 6, 0, 1, 2, 3, 0}));
  free(bm);
  // The family matters for this character set: Times gives 4 and Fixed gives 2. A missing family
  // or registry is accepted as well.
  EXPECT_EQ(__fl_charsetClass("ISO8859", "1", "Times"), 4);
  EXPECT_EQ(__fl_charsetClass("ISO8859", "1", "Fixed"), 2);
  EXPECT_EQ(__fl_charsetClass("JISX0208.1983", "0", nullptr), 64);
  EXPECT_EQ(__fl_charsetClass(nullptr, "1", nullptr), 1);
}

}  // namespace

// Large PCF fonts opened on demand and read glyph by glyph.
#include <dirent.h>
#include <gtest/gtest.h>

#include "FontTestSupport.h"
#include "TestFiles.h"
#include "flint.h"

using namespace fonttest;
using glimmora_test::TempDir;

namespace {

// Returns -1 when the directory can't be opened, so a check for 0 also fails if the directory is
// missing. Names starting with a dot are skipped, which leaves out "." and ".." but hidden files
// too.
int entries(const std::string &dir) {
  DIR *d = opendir(dir.c_str());
  if (!d) return -1;
  int n = 0;
  while (struct dirent *e = readdir(d))
    if (e->d_name[0] != '.') n++;
  closedir(d);
  return n;
}

// Points TMPDIR at a directory for the life of the object.
class TmpDirVariable {
 public:
  explicit TmpDirVariable(const std::string &dir) {
    const char *old = getenv("TMPDIR");
    had_ = old != nullptr;
    // The value is copied before setenv, which may invalidate the pointer getenv returned.
    if (had_) old_ = old;
    setenv("TMPDIR", dir.c_str(), 1);
  }
  ~TmpDirVariable() {
    // An unset variable is removed again rather than left as an empty string, which getenv would
    // report as set.
    if (had_)
      setenv("TMPDIR", old_.c_str(), 1);
    else
      unsetenv("TMPDIR");
  }

 private:
  bool had_ = false;
  std::string old_;
};

TEST(OnDemandFonts, LargeJapaneseFixedFontReadsGlyphsWhenMeasured) {
  TempDir tmp;
  TmpDirVariable tmpdir(tmp.path());
  FontContext ctx(kMisc);
  ASSERT_TRUE(ctx.ok());
  int32_t n = createFont("-misc-fixed-medium-r-normal--13-*-*-*-*-*-iso10646-1", 1, 0, 0, 1);
  ASSERT_GT(n, 0);
  FLfont *f = __fl_findhandle(n);
  ASSERT_NE(f, nullptr);
  EXPECT_NE(f->base->handle, 0) << "opened on demand";
  EXPECT_NE(f->handle, 0);
  EXPECT_NE(f->handle, f->base->handle);
  EXPECT_STREQ(f->base->name, "-misc-fixed-medium-r-normal--13-*-*-*-*-*-iso10646-1");
  EXPECT_EQ(entries(tmp.path()), 0) << "the decompressed copy has no name";

  // Asking for a bitmap doesn't read the glyph; the string measurement below does, so the order of
  // these calls matters.
  EXPECT_EQ(flGetBitmap(n, 'A'), nullptr) << "not read yet";
  float dx = 0, dy = 0;
  ASSERT_EQ(flGetStringWidth(n, "AA", &dx, &dy), 1);
  EXPECT_EQ(dx, 24);
  EXPECT_EQ(dy, 0);
  FLbitmap *a = flGetBitmap(n, 'A');
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->width, 12);
  EXPECT_EQ(a->height, 13);
  // Rows are padded to 32 bits: for width 12, (12 + 31) / 32 * 4 = 4 bytes, so the two checks look
  // at bytes 8 and 9.
  int stride = (a->width + 31) / 32 * 4;
  EXPECT_EQ(a->bitmap[2 * stride], 0x70);
  EXPECT_EQ(a->bitmap[2 * stride + 1], 0xE0);

  // A second instance of the same base font reuses the glyph read once.
  FLglyph *baseGlyph = f->base->glyphs[int{'A'}];
  ASSERT_NE(baseGlyph, nullptr);
  int32_t m = flScaleRotateFont("-misc-fixed-medium-r-normal--*-*-*-*-*-*-iso10646-1", 13, 90);
  ASSERT_GT(m, 0);
  ASSERT_EQ(flGetStringWidth(m, "A", &dx, &dy), 1);
  EXPECT_EQ(__fl_findhandle(m)->base, f->base);
  // The same pointer shows that measuring through the second instance did not replace the base
  // font's glyph.
  EXPECT_EQ(f->base->glyphs[int{'A'}], baseGlyph);
  EXPECT_NEAR(dy, -12, 1e-4);

  // 16-bit codes reach the other rows: U+3042 (hiragana a) is in the font.
  const uint16_t hiragana[] = {0x3042, 0};
  ASSERT_EQ(flGetStringWidthN(n, hiragana, 2, 2, &dx, &dy), 1);
  EXPECT_EQ(dx, 12);
  ASSERT_NE(flGetBitmap(n, 0x3042), nullptr);
  EXPECT_EQ(entries(tmp.path()), 0);
}

TEST(OnDemandFonts, SmallFilesAndOtherFormsLoadWhole) {
  FontContext ctx(kMisc);
  ASSERT_TRUE(ctx.ok());
  // 6x13 is under 100000 bytes: loaded whole, every glyph present at once.
  int32_t n = createFont("-misc-fixed-medium-r-semicondensed--13-*-*-*-*-*-iso10646-1", 1, 0, 0, 1);
  ASSERT_GT(n, 0);
  // A zero base handle marks a font loaded whole, so the bitmap below is there without measuring
  // first.
  EXPECT_EQ(__fl_findhandle(n)->base->handle, 0);
  EXPECT_NE(flGetBitmap(n, 'A'), nullptr);
  EXPECT_EQ(__fl_openFont("/usr/share/fonts/X11/misc/fonts.dir", 13, "x"), nullptr);
}

TEST(OnDemandFonts, DamagedLargeFilesGiveNoGlyphs) {
  TempDir dir;
  std::string out = dir.file("plain.pcf");
  ASSERT_TRUE(run({"gzip", "-dc", std::string(kMisc) + "/7x14-ISO8859-1.pcf.gz"}, out));
  std::string pcf = glimmora_test::readFile(out);
  ASSERT_GT(pcf.size(), 1000u);
  // Table offsets count from the start of the file, so zeros added at the end leave them valid.
  pcf.resize(120000, '\0');  // over 100000 bytes: opened on demand
  auto lsb32 = [&](size_t at) {
    uint32_t v = 0;
    // The cast to unsigned char stops a byte such as 0x80 from being sign-extended over the higher
    // bytes.
    for (int i = 0; i < 4; i++) v |= static_cast<uint32_t>(static_cast<unsigned char>(pcf[at + i])) << (8 * i);
    return v;
  };
  // Words to damage: the table of contents and the heads of the encodings,
  // metrics and bitmaps tables.
  std::vector<size_t> places;
  uint32_t tables = lsb32(4);
  // Each table entry takes 16 bytes after an 8-byte header, with its offset in the last four. With
  // 8 tables this covers bytes 4 to 135, the table count included.
  for (size_t at = 4; at < 8 + 16 * tables; at += 4) places.push_back(at);
  for (uint32_t t = 0; t < tables; t++) {
    uint32_t type = lsb32(8 + 16 * t), offset = lsb32(8 + 16 * t + 12);
    if (type == 4 || type == 8 || type == 32)
      for (size_t at = offset; at < offset + 24; at += 2) places.push_back(at);
  }
  ASSERT_TRUE(
      glimmora_test::writeFile(dir.file("fonts.dir"), "1\nd.pcf -t-d-medium-r-normal--14-130-75-75-c-70-iso8859-1\n"));
  int loaded = 0;
  for (size_t at : places)
    for (uint32_t bad : {0xffffffffu, 0x7fffffffu, 0x00010000u, 0x00000100u}) {
      std::string copy = pcf;
      // Written low byte first, as lsb32 reads: 0x00010000 becomes 00 00 01 00. The size test
      // matters for places taken from offsets near the end of the file.
      for (int i = 0; i < 4 && at + i < copy.size(); i++) copy[at + i] = static_cast<char>(bad >> (8 * i));
      ASSERT_TRUE(glimmora_test::writeFile(dir.file("d.pcf"), copy));
      FontContext ctx(dir.path());
      ASSERT_TRUE(ctx.ok());
      int32_t n = createFont("-t-d-medium-r-normal--14-*-*-*-*-*-iso8859-1", 1, 0, 0, 1);
      // Refusing a damaged file is an accepted result.
      if (!n) continue;
      loaded++;
      float dx, dy;
      // Measuring makes the reader fetch glyphs from the damaged tables; its result is ignored
      // because any width may come out.
      flGetStringWidth(n, "AB~\xff", &dx, &dy);
      FLbitmap *b = flGetBitmap(n, 'A');
      if (b) {
        EXPECT_LE(b->width, 4096);
        flFreeBitmap(b);
      }
    }
  // Without this the test would pass even if every copy were refused and no glyph read were tried.
  EXPECT_GT(loaded, 0);
}

}  // namespace

// Large PCF fonts opened on demand and read glyph by glyph.
#include <dirent.h>
#include <gtest/gtest.h>

#include "FontTestSupport.h"
#include "TestFiles.h"
#include "flint.h"

using namespace fonttest;
using glimmora_test::TempDir;

namespace {

int entries(const std::string &dir) {
  DIR *d = opendir(dir.c_str());
  if (!d) return -1;
  int n = 0;
  while (struct dirent *e = readdir(d))
    if (e->d_name[0] != '.') n++;
  closedir(d);
  return n;
}

TEST(OnDemandFonts, LargeJapaneseFixedFontReadsGlyphsWhenMeasured) {
  TempDir tmp;
  setenv("TMPDIR", tmp.path().c_str(), 1);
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

  EXPECT_EQ(flGetBitmap(n, 'A'), nullptr) << "not read yet";
  float dx = 0, dy = 0;
  ASSERT_EQ(flGetStringWidth(n, "AA", &dx, &dy), 1);
  EXPECT_EQ(dx, 24);
  EXPECT_EQ(dy, 0);
  FLbitmap *a = flGetBitmap(n, 'A');
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->width, 12);
  EXPECT_EQ(a->height, 13);
  int stride = (a->width + 31) / 32 * 4;
  EXPECT_EQ(a->bitmap[2 * stride], 0x70);
  EXPECT_EQ(a->bitmap[2 * stride + 1], 0xE0);

  // A second instance of the same base font reuses the glyph read once.
  FLglyph *baseGlyph = f->base->glyphs['A'];
  ASSERT_NE(baseGlyph, nullptr);
  int32_t m = flScaleRotateFont("-misc-fixed-medium-r-normal--*-*-*-*-*-*-iso10646-1", 13, 90);
  ASSERT_GT(m, 0);
  ASSERT_EQ(flGetStringWidth(m, "A", &dx, &dy), 1);
  EXPECT_EQ(__fl_findhandle(m)->base, f->base);
  EXPECT_EQ(f->base->glyphs['A'], baseGlyph);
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
  EXPECT_EQ(__fl_findhandle(n)->base->handle, 0);
  EXPECT_NE(flGetBitmap(n, 'A'), nullptr);
  EXPECT_EQ(__fl_openFont("/usr/share/fonts/X11/misc/fonts.dir", 13, "x"), nullptr);
}

}  // namespace

// Glyph bitmaps of bitmap and outline fonts, string widths, and outlines.
#include <gtest/gtest.h>

#include <cmath>

#include "FontTestSupport.h"
#include "TestFiles.h"
#include "flint.h"

using namespace fonttest;
using glimmora_test::TempDir;

namespace {

// The name fixes the size at 14 pixels itself, so the tests pair it with the identity matrix 1, 0,
// 0, 1; outline fonts get their size from the matrix instead.
const char *kGlyphFixed14 = "-misc-fixed-medium-r-normal--14-*-*-*-*-*-iso8859-1";

// Takes the leftmost eight pixels of each row, bottom row first, which is the whole glyph as long
// as the width is at most 8. Rows are padded to 32 bits, so a width of 7 gives a stride of (7 +
// 31) / 32 * 4 = 4 bytes.
std::vector<int> firstBytes(const FLbitmap *b) {
  std::vector<int> out;
  int stride = (b->width + 31) / 32 * 4;
  for (int r = 0; r < b->height; r++) out.push_back(b->bitmap[r * stride]);
  return out;
}

// Pixel (x, y) of a handed-out bitmap, y from the bottom.
bool pixelAt(const FLbitmap *b, int x, int y) {
  // The highest bit of a byte is its leftmost pixel: x = 9 reads byte 1 of the row and shifts by
  // 6. Nothing is range checked, so x and y must lie inside the bitmap.
  int stride = (b->width + 31) / 32 * 4;
  return (b->bitmap[y * stride + x / 8] >> (7 - x % 8)) & 1;
}

TEST(GlyphBitmaps, MiscFixedHAndStringWidth) {
  FontContext ctx(kMisc);
  ASSERT_TRUE(ctx.ok());
  int32_t n = createFont(kGlyphFixed14, 1, 0, 0, 1);
  ASSERT_GT(n, 0);
  FLbitmap *h = flGetBitmap(n, 'H');
  ASSERT_NE(h, nullptr);
  expectShape(h, 7, 14, 0, 2, 7);
  // 0x84 sets columns 0 and 5, the two stems, and 0xFC sets columns 0 to 5, the crossbar. Two
  // blank rows lie below the ink and two above it.
  EXPECT_EQ(firstBytes(h),
            (std::vector<int>{0x00, 0x00, 0x84, 0x84, 0x84, 0x84, 0x84, 0xFC, 0x84, 0x84, 0x84, 0x84, 0x00, 0x00}));
  // A second request finds the glyph made and gives a record of its own.
  FLbitmap *again = flGetBitmap(n, 'H');
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, h);
  float dx = -1, dy = -1;
  // Four advances of 7 pixels make 28. Starting dx and dy at -1 shows that both are really
  // written, dy with a true zero.
  EXPECT_EQ(flGetStringWidth(n, "HHHH", &dx, &dy), 1);
  EXPECT_EQ(dx, 28);
  EXPECT_EQ(dy, 0);
  // An empty string is a success with width 0, not a failure.
  EXPECT_EQ(flGetStringWidth(n, "", &dx, &dy), 1);
  EXPECT_EQ(dx, 0);
  flFreeBitmap(h);
  testing::internal::CaptureStderr();
  // The pointer is already released here and serves only as a key that must no longer be found.
  // Capturing has to begin before the call, because the message is written during it.
  flFreeBitmap(h);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "The specified character bitmap does not exist in the current context.\n");
  // 16-bit codes: H is 0x0048; a code in row 1 is outside the font and
  // ends the sum with 0, keeping what came before.
  const uint16_t codes[] = {'H', 'H', 0x148, 'H'};
  // Two H of 7 pixels make 14 before 0x148 stops the sum. The low byte of 0x148 is 0x48, again H,
  // so dropping the high byte would give 28 and a success.
  EXPECT_EQ(flGetStringWidthN(n, codes, 4, 2, &dx, &dy), 0);
  EXPECT_EQ(dx, 14);
  EXPECT_EQ(flGetStringWidthN(n, codes, 2, 3, &dx, &dy), 0) << "code width 3 is refused";
  // The low byte is H here too, so a lookup that ignored the high byte would wrongly return a
  // glyph.
  EXPECT_EQ(flGetBitmap(n, 0x1048), nullptr);
  // No outlines from a bitmap font; the previous font stays current.
  EXPECT_EQ(flGetOutline(n, 'H'), nullptr);
  EXPECT_EQ(flGetCurrentFont(), n);
  float x0, y0, x1, y1;
  testing::internal::CaptureStderr();
  EXPECT_EQ(flGetOutlineBBox(n, 'H', &x0, &y0, &x1, &y1), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "You can get bounding box only from outline fonts.\n");
}

TEST(GlyphBitmaps, RotatedBitmapFontGlyphs) {
  FontContext ctx(kMisc);
  ASSERT_TRUE(ctx.ok());
  int32_t up = createFont(kGlyphFixed14, 1, 0, 0, 1);
  // A quarter turn: x' = y, y' = -x (up to the rounding of sin and cos).
  int32_t turned = flScaleRotateFont("-misc-fixed-medium-r-normal--*-*-*-*-*-*-iso8859-1", 14, 90);
  ASSERT_GT(turned, 0);
  ASSERT_NE(turned, up);
  // Both handles share one base font and differ in their transformation, which is why the handles
  // themselves must be distinct.
  EXPECT_EQ(__fl_findhandle(turned)->base, __fl_findhandle(up)->base);
  FLbitmap *a = flGetBitmap(up, 'L');
  FLbitmap *b = flGetBitmap(turned, 'L');
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // A quarter turn swaps width and height; the slack of 1 allows for rounding of the turned box.
  EXPECT_NEAR(b->width, a->height, 1);
  EXPECT_NEAR(b->height, a->width, 1);
  // Every set pixel centre of the upright glyph maps onto a set pixel.
  int count = 0, turnedCount = 0;
  for (int y = 0; y < a->height; y++)
    for (int x = 0; x < a->width; x++) {
      if (!pixelAt(a, x, y)) continue;
      count++;
      // Pixel centres are turned, not corners, so each result falls well inside a target pixel.
      // With an origin of (0, 2), pixel (1, 2) has its centre at (1.5, 0.5) and turns to (0.5,
      // -1.5) from the new origin.
      double ux = x + 0.5 - a->xorig, uy = y + 0.5 - a->yorig;  // relative to the origin
      // floor is needed because a plain cast rounds toward zero: -0.5 would become 0 and slip
      // through the range check that follows.
      int px = static_cast<int>(std::floor(uy + b->xorig)), py = static_cast<int>(std::floor(-ux + b->yorig));
      // This must come before pixelAt, which would otherwise read outside the bitmap.
      ASSERT_TRUE(px >= 0 && px < b->width && py >= 0 && py < b->height);
      EXPECT_TRUE(pixelAt(b, px, py)) << x << "," << y;
    }
  for (int y = 0; y < b->height; y++)
    for (int x = 0; x < b->width; x++) turnedCount += pixelAt(b, x, y);
  // Guards against an empty glyph, for which the loop above would pass without checking a single
  // pixel.
  EXPECT_GT(count, 5);
  // Distinct pixels land on distinct pixels, so equal counts mean the turned glyph has no pixel
  // beyond the mapped ones.
  EXPECT_EQ(turnedCount, count);
  float dx, dy;
  ASSERT_EQ(flGetStringWidth(turned, "LL", &dx, &dy), 1);
  EXPECT_NEAR(dx, 0, 1e-4);
  // Two advances of 7 along x, (14, 0), turn into (0, -14) under y' = -x.
  EXPECT_NEAR(dy, -14, 1e-4);
}

// Members are destroyed in reverse order, so the context goes before the directory it was given.
// The context sits behind a pointer because the font file has to be written before it is
// constructed.
struct OutlineFixture {
  TempDir dir;
  std::unique_ptr<FontContext> ctx;
  OutlineFixture() {
    printableFont(dir.path(), "NimbusSans-Regular", "NimbusSans-Regular");
    ctx = std::make_unique<FontContext>(kMisc, dir.path());
    // Hint 3 is a mask of font sources. The value 2 leaves only outline files, so the glyphs here
    // cannot come from the bitmap fonts in kMisc.
    flSetHint(3, 2.0f);
  }
};

// Unpacks contour i from its flat array of x, y pairs; vertexcount[i] counts pairs, not floats, so
// k = 1 reads elements 2 and 3.
std::vector<std::pair<float, float>> contour(const FLoutline *o, int i) {
  std::vector<std::pair<float, float>> v;
  for (int k = 0; k < o->vertexcount[i]; k++) v.emplace_back(o->vertices[i][2 * k], o->vertices[i][2 * k + 1]);
  return v;
}

TEST(Outlines, NimbusSansHAndI) {
  OutlineFixture fx;
  ASSERT_TRUE(fx.ctx->ok());
  // At size 1000 one font unit is one pixel, so the numbers expected below are the font's own
  // coordinates.
  int32_t n = createFont("NimbusSans-Regular", 1000, 0, 0, 1000);
  ASSERT_GT(n, 0);
  FLoutline *h = flGetOutline(n, 'H');
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(h->outlinecount, 1);
  // An H has twelve corners; the contour closes implicitly and does not repeat its first vertex.
  ASSERT_EQ(h->vertexcount[0], 12);
  auto v = contour(h, 0);
  EXPECT_EQ(v[0], std::make_pair(551.0f, 0.0f));
  EXPECT_EQ(v[1], std::make_pair(644.0f, 0.0f));
  EXPECT_EQ(v[11], std::make_pair(551.0f, 332.0f));
  EXPECT_EQ(h->xadvance, 722);
  EXPECT_EQ(h->yadvance, 0);
  FLoutline *i = flGetOutline(n, 'I');
  ASSERT_NE(i, nullptr);
  ASSERT_EQ(i->outlinecount, 1);
  EXPECT_EQ(contour(i, 0), (std::vector<std::pair<float, float>>{{100, 729}, {100, 0}, {194, 0}, {194, 729}}));
  float x0, y0, x1, y1;
  ASSERT_EQ(flGetOutlineBBox(n, 'H', &x0, &y0, &x1, &y1), 1);
  EXPECT_EQ(std::vector<float>({x0, y0, x1, y1}), std::vector<float>({83, 0, 644, 729}));
  // Two records for the same glyph, each freed once.
  FLoutline *h2 = flGetOutline(n, 'H');
  EXPECT_NE(h2, h);
  flFreeOutline(h);
  flFreeOutline(h2);
  testing::internal::CaptureStderr();
  flFreeOutline(h);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "The specified character outline does not exist in the current context.\n");
  // O has two contours; the space (none in the font's data) none.
  FLoutline *o = flGetOutline(n, 'O');
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->outlinecount, 2);
  FLoutline *space = flGetOutline(n, ' ');
  ASSERT_NE(space, nullptr);
  EXPECT_EQ(space->outlinecount, 0);
  // A glyph without contours still gets a record with an advance, but no vertex count array, so
  // outlinecount must be tested before vertexcount is read.
  EXPECT_EQ(space->vertexcount, nullptr);
  EXPECT_GT(space->xadvance, 0);
  EXPECT_EQ(flGetOutline(n, 0x100), nullptr);
  EXPECT_EQ(flGetOutlineBBox(n, 0x1000, &x0, &y0, &x1, &y1), 0);
  flFreeOutline(i);  // o and space go with the context
  // Accented characters in the font come through (built by seac or not).
  FLoutline *e = flGetOutline(n, 0xe9);
  ASSERT_NE(e, nullptr);
  EXPECT_GE(e->outlinecount, 2);
}

TEST(Outlines, TransformAndCurrentFontRestore) {
  OutlineFixture fx;
  ASSERT_TRUE(fx.ctx->ok());
  int32_t big = createFont("NimbusSans-Regular", 1000, 0, 0, 1000);
  int32_t small = createFont("NimbusSans-Regular", 10, 0, 0, 10);
  ASSERT_GT(small, 0);
  ASSERT_NE(small, big);
  // Makes the other font current on purpose, so that the outline request for small has something
  // to restore.
  ASSERT_EQ(flMakeCurrentFont(big), 1);
  FLoutline *i = flGetOutline(small, 'I');
  ASSERT_NE(i, nullptr);
  // The stem edge at 100 units becomes 100 * 10 / 1000 = 1.0, and the top at 729 becomes 7.29.
  EXPECT_FLOAT_EQ(i->vertices[0][0], 1.0f);
  EXPECT_FLOAT_EQ(i->vertices[0][1], 7.29f);
  EXPECT_FLOAT_EQ(i->xadvance, 2.78f);
  EXPECT_EQ(flGetCurrentFont(), big) << "the previous font is current again";
  float x0, y0, x1, y1;
  ASSERT_EQ(flGetOutlineBBox(0, 'H', &x0, &y0, &x1, &y1), 1) << "font 0 is the current font";
  // The value 644 belongs to the 1000 pixel font; had small stayed current, the box would end at
  // 6.44.
  EXPECT_EQ(x1, 644);
}

TEST(GlyphBitmaps, OutlineGlyphAtTenPixels) {
  OutlineFixture fx;
  ASSERT_TRUE(fx.ctx->ok());
  int32_t n = createFont("NimbusSans-Regular", 10, 0, 0, 10);
  ASSERT_GT(n, 0);
  FLbitmap *i = flGetBitmap(n, 'I');
  ASSERT_NE(i, nullptr);
  expectShape(i, 3, 9, 0, 1, 3);
  // The stem spans 100 to 194 units, or 1.0 to 1.94 pixels, which is column 1 alone. The height of
  // 7.29 pixels reaches into an eighth row, and that partly covered row is set as well.
  for (int y = 0; y < 9; y++)
    for (int x = 0; x < 3; x++) EXPECT_EQ(pixelAt(i, x, y), x == 1 && y >= 1 && y <= 8) << x << "," << y;
  // A larger H: two stems and a bar, nothing outside its ink box.
  int32_t m = createFont("NimbusSans-Regular", 40, 0, 0, 40);
  FLbitmap *h = flGetBitmap(m, 'H');
  ASSERT_NE(h, nullptr);
  // One unit is 0.04 pixels here, so the bar runs from 13.28 to 16.56 above the baseline and
  // covers row 13 in part.
  int midRow = static_cast<int>(h->yorig + 13);  // the bar: 332..414 units of 40 pixels
  // The left stem starts at 83 units, 3.32 pixels, and the right one at 551 units, 22.04 pixels,
  // so column 12 lies in the gap between them.
  int leftStem = static_cast<int>(h->xorig + 4), gap = static_cast<int>(h->xorig + 12);
  EXPECT_TRUE(pixelAt(h, leftStem, static_cast<int>(h->yorig + 5)));
  EXPECT_FALSE(pixelAt(h, gap, static_cast<int>(h->yorig + 5)));
  EXPECT_TRUE(pixelAt(h, gap, midRow));
}

TEST(GlyphBitmaps, SmallSizesAreOversampledIntoTwoLevels) {
  OutlineFixture fx;
  ASSERT_TRUE(fx.ctx->ok());
  flSetHint(4, 12.0f);  // below 12 pixels glyphs are made four times larger
  int32_t n = createFont("NimbusSans-Regular", 10, 0, 0, 10);
  ASSERT_GT(n, 0);
  FLfont *f = __fl_findhandle(n);
  ASSERT_EQ(f->zoom, 4);
  FLbitmap *h = flGetBitmap(n, 'H');
  ASSERT_NE(h, nullptr);
  // The glyph slot is read only after flGetBitmap has been asked for the character.
  FLglyph *g = f->glyphs[int{'H'}];
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->bitmapCount, 2);
  ASSERT_NE(g->bitmap2, nullptr);
  EXPECT_EQ(g->bitmap1->width, g->bitmap2->width);
  EXPECT_NEAR(h->width, 7, 2);
  // The full height is 7.29 pixels. A glyph handed out at its enlarged size would be about 29
  // pixels high, far outside this tolerance.
  EXPECT_NEAR(h->height, 8, 2);
}

TEST(GlyphBitmaps, ReductionCountsCells) {
  // A 4x4 cell fully set is solid; 8 of 16 is partial; 7 is empty.
  FLbm *bm = __fl_bmnew(12, 4);
  // wordsPerRow counts 16-bit words, hence the factor 2 for bytes. Bits are only ever added, so
  // the cell counts below rely on __fl_bmnew returning a cleared bitmap.
  auto set = [&](int x, int y) {
    reinterpret_cast<unsigned char *>(bm->bits)[y * bm->wordsPerRow * 2 + x / 8] |= 0x80 >> (x % 8);
  };
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 4; x++) set(x, y);
  for (int k = 0; k < 8; k++) set(4 + k % 4, k / 4);
  // Stops one pixel short of the second cell's count, so the two cells sit on either side of the
  // threshold of half.
  for (int k = 0; k < 7; k++) set(8 + k % 4, k / 4);
  FLbm *solid = nullptr, *partial = nullptr;
  __fl_bmzoomdown(bm, &solid, &partial, 4);
  ASSERT_NE(solid, nullptr);
  ASSERT_EQ(solid->width, 3);
  ASSERT_EQ(solid->height, 1);
  const unsigned char *s = reinterpret_cast<const unsigned char *>(solid->bits);
  const unsigned char *p = reinterpret_cast<const unsigned char *>(partial->bits);
  // The first cell is the top bit, so 0x80 is cell 0 alone and 0x40 below is cell 1 alone: a solid
  // cell is not repeated in the partial bitmap.
  EXPECT_EQ(s[0], 0x80);
  EXPECT_EQ(p[0], 0x40);
  free(bm);
  free(solid);
  free(partial);
}

TEST(ScanConversion, SquaresSegmentsAndHoles) {
  // Encodes contours as a stream of shorts: 1 opens the first contour and 2 each later one,
  // followed by the vertex count and the x, y pairs. 3 ends the stream, or 4 if it has no
  // contours. A lone square becomes 1, 4, eight coordinates, 3.
  auto loops = [](std::vector<std::vector<std::pair<int, int>>> ls) {
    std::vector<short> d;
    for (size_t i = 0; i < ls.size(); i++) {
      d.push_back(i == 0 ? 1 : 2);
      d.push_back(static_cast<short>(ls[i].size()));
      for (auto [x, y] : ls[i]) {
        d.push_back(static_cast<short>(x));
        d.push_back(static_cast<short>(y));
      }
    }
    d.push_back(ls.empty() ? 4 : 3);
    return d;
  };
  const double id[6] = {1, 0, 0, 1, 0, 0};
  auto convert = [&](std::vector<short> d, float w, const double *t = nullptr) {
    chardesc cd{};
    cd.data = d.data();
    // datalen is in bytes, two per short.
    cd.datalen = static_cast<int>(d.size() * 2);
    return __fl_polychartobm(&cd, t ? t : id, w);
  };
  auto on = [](const FLbm *b, int x, int y) {
    return (reinterpret_cast<const unsigned char *>(b->bits)[y * b->wordsPerRow * 2 + x / 8] >> (7 - x % 8)) & 1;
  };
  // The square covers 10 by 10 pixels and gains a blank margin of one pixel on each side, which
  // gives a size of 12 and an origin of 1.
  FLbm *sq = convert(loops({{{10, 0}, {10, 10}, {0, 10}, {0, 0}}}), 0.6f);
  ASSERT_NE(sq, nullptr);
  EXPECT_EQ(sq->width, 12);
  EXPECT_EQ(sq->height, 12);
  EXPECT_EQ(sq->xorig, 1);
  EXPECT_EQ(sq->yorig, 1);
  for (int y = 0; y < 12; y++)
    for (int x = 0; x < 12; x++) EXPECT_EQ(on(sq, x, y), x >= 1 && x <= 10 && y >= 1 && y <= 10) << x << "," << y;
  free(sq);
  FLbm *empty = convert(loops({}), 0.6f);
  // With nothing to draw only the margins remain, 1 + 1 in each direction.
  EXPECT_EQ(empty->width, 2);
  EXPECT_EQ(empty->height, 2);
  EXPECT_EQ(empty->xorig, 1);
  free(empty);
  // Two nested squares of one orientation: the inner one stays empty.
  FLbm *ring = convert(loops({{{20, 0}, {20, 20}, {0, 20}, {0, 0}}, {{15, 5}, {15, 15}, {5, 15}, {5, 5}}}), 0.6f);
  EXPECT_TRUE(on(ring, 3, 3));
  // Pixel (11, 11) is the centre of the inner square once the margin is counted. Both squares wind
  // the same way, so a nonzero winding rule would have filled it.
  EXPECT_FALSE(on(ring, 11, 11));
  free(ring);
  // A segment fills nothing; only its stroke shows, through pixel centres.
  const double half[6] = {1, 0, 0, 1, 0.5, 0.5};
  // The half-pixel shift moves the segment from the pixel edges onto y = 0.5, running from x = 0.5
  // to 10.5 through eleven pixel centres.
  FLbm *seg = convert(loops({{{0, 0}, {10, 0}}}), 0.6f, half);
  int set = 0;
  for (int y = 0; y < seg->height; y++)
    for (int x = 0; x < seg->width; x++) set += on(seg, x, y);
  EXPECT_GT(set, 0);
  // A stroke spilling into a second row would set about 22 pixels, well over this limit.
  EXPECT_LE(set, 12);
  free(seg);
}

}  // namespace

// 2D and 3D text drawn on a window of the private X server and read back:
// where the glyphs land, justification and line spacing, resolution,
// picking of characters, and the coloured parts of solid text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "GLTestWindow.h"
#include "RenderReadback.h"
#include "TextTestScene.h"
#include "SoPickedPoint.h"
#include "SoTextDetail.h"

namespace {

// One frame of a scene: lit-pixel queries over the read-back image.
struct Frame {
  int width = 0, height = 0;
  std::vector<unsigned char> px;
  bool lit(int x, int y) const {
    const unsigned char *p = &px[(size_t(y) * size_t(width) + size_t(x)) * 4];
    return p[0] > 128 || p[1] > 128 || p[2] > 128;
  }
  // The colour at (x, y) as 'r', 'g', 'b', 'w' (white), '.' (dark) or '?'.
  char colour(int x, int y) const {
    const unsigned char *p = &px[(size_t(y) * size_t(width) + size_t(x)) * 4];
    bool r = p[0] > 128, g = p[1] > 128, b = p[2] > 128;
    if (r && g && b) return 'w';
    if (!r && !g && !b) return '.';
    if (r && !g && !b) return 'r';
    if (!r && g && !b) return 'g';
    if (!r && !g && b) return 'b';
    return '?';
  }
  int count() const {
    int n = 0;
    for (int y = 0; y < height; y++)
      for (int x = 0; x < width; x++) n += lit(x, y);
    return n;
  }
  // Rows (bottom first) holding lit pixels, grouped into bands separated by
  // dark rows: each band as (lowest row, highest row).
  std::vector<std::pair<int, int>> rowBands() const {
    std::vector<std::pair<int, int>> bands;
    bool in = false;
    for (int y = 0; y < height; y++) {
      bool any = false;
      for (int x = 0; x < width && !any; x++) any = lit(x, y);
      if (any && !in) bands.push_back({y, y});
      if (any) bands.back().second = y;
      in = any;
    }
    return bands;
  }
  // Columns with lit pixels between rows y0 and y1, grouped like rowBands.
  std::vector<std::pair<int, int>> columnBands(int y0, int y1) const {
    std::vector<std::pair<int, int>> bands;
    bool in = false;
    for (int x = 0; x < width; x++) {
      bool any = false;
      for (int y = y0; y <= y1 && !any; y++) any = lit(x, y);
      if (any && !in) bands.push_back({x, x});
      if (any) bands.back().second = x;
      in = any;
    }
    return bands;
  }
};

class TextRenderTest : public TextSceneTest {
 protected:
  Frame draw(GLTestWindow &w, SoSeparator *root, float pixelsPerInch = 72.0f) {
    Frame f;
    if (root == nullptr) return f;
    SbViewportRegion region(static_cast<short>(w.width), static_cast<short>(w.height));
    region.setPixelsPerInch(pixelsPerInch);
    glEnable(GL_DEPTH_TEST);
    f.px = renderPixels(w, root, region);
    glDisable(GL_DEPTH_TEST);
    f.width = w.width;
    f.height = w.height;
    return f;
  }
  // The text detail of the first object picked at a window pixel, or null
  // (owned by the pick action).
  const SoTextDetail *pickText(GLTestWindow &, SoSeparator *root, int x, int y, SoRayPickAction &rpa) {
    rpa.setPoint(SbVec2s(static_cast<short>(x), static_cast<short>(y)));
    rpa.apply(root);
    SoPickedPoint *pp = rpa.getPickedPoint();
    if (pp == nullptr) return nullptr;
    const SoDetail *d = pp->getDetail();
    if (d == nullptr || !d->isOfType(SoTextDetail::getClassTypeId())) return nullptr;
    return static_cast<const SoTextDetail *>(d);
  }
};

std::string text2Scene(const std::string &font, const std::string &text2) {
  return "Separator { OrthographicCamera { position 0 0 5 height 2 } LightModel { model BASE_COLOR } "
         "BaseColor { rgb 1 1 1 } Font { name \"" +
         font + "\" size 20 } Text2 { " + text2 + " } }";
}

TEST_F(TextRenderTest, RightJustifiedLinesEndTogetherTwoHeightsApart) {
  GLTestWindow w(200, 100);
  ASSERT_TRUE(w.ok());
  Frame f = draw(w, scene(text2Scene("Utopia-Regular", "string [\"MMM\", \"M\"] justification RIGHT")));
  auto rows = f.rowBands();
  ASSERT_EQ(rows.size(), 2u);
  // Top line first on screen: rows are bottom first.
  auto top = rows[1], bottom = rows[0];
  int height = top.second - top.first + 1;
  EXPECT_GT(height, 8);
  EXPECT_NEAR(top.first - bottom.first, 2 * height, 1);
  auto topCols = f.columnBands(top.first, top.second);
  auto bottomCols = f.columnBands(bottom.first, bottom.second);
  ASSERT_FALSE(topCols.empty());
  ASSERT_FALSE(bottomCols.empty());
  EXPECT_NEAR(topCols.back().second, bottomCols.back().second, 1);
  // The lines end at the window's middle, where the origin lies.
  EXPECT_NEAR(topCols.back().second, 100, 3);
  // Three glyphs against one.
  EXPECT_EQ(topCols.size(), 3u);
  EXPECT_EQ(bottomCols.size(), 1u);
  // The baseline of the first line is the origin's row.
  EXPECT_NEAR(top.first, 50, 1);
}

TEST_F(TextRenderTest, UnknownFontNameDrawsTheDefaultFont) {
  GLTestWindow w(200, 100);
  ASSERT_TRUE(w.ok());
  const char *text = "string [\"MMM\", \"M\"] justification RIGHT";
  Frame known = draw(w, scene(text2Scene("Utopia-Regular", text)));
  Frame unknown = draw(w, scene(text2Scene("NoSuchFont-Bold", text)));
  Frame byDefault = draw(w, scene(text2Scene("defaultFont", text)));
  ASSERT_GT(known.count(), 50);
  EXPECT_EQ(unknown.px, known.px);
  EXPECT_EQ(byDefault.px, known.px);
}

TEST_F(TextRenderTest, DoubleResolutionDoublesTheGlyphs) {
  GLTestWindow w(200, 100);
  ASSERT_TRUE(w.ok());
  SoSeparator *root = scene(text2Scene("Utopia-Regular", "string \"M\""));
  auto at72 = draw(w, root, 72.0f).rowBands();
  auto at144 = draw(w, root, 144.0f).rowBands();
  ASSERT_EQ(at72.size(), 1u);
  ASSERT_EQ(at144.size(), 1u);
  int h72 = at72[0].second - at72[0].first + 1;
  int h144 = at144[0].second - at144[0].first + 1;
  EXPECT_NEAR(h144, 2 * h72, 1);
}

// Lines of different length under each justification: where each line's
// ink starts and ends relative to the origin column (100), and the line
// pitch with a spacing of 1.5.
TEST_F(TextRenderTest, JustificationAndSpacing) {
  GLTestWindow w(200, 140);
  ASSERT_TRUE(w.ok());
  auto lines = [&](const std::string &justification, const char *spacing) {
    return draw(w, scene("Separator { OrthographicCamera { position 0 0 5 height 2 } BaseColor { rgb 1 1 1 } "
                         "Font { size 12 } Text2 { string [\"MMMM\", \"M\", \"MM\"] spacing " +
                         std::string(spacing) + " justification " + justification + " } }"));
  };
  auto plain = lines("LEFT", "1").rowBands();
  ASSERT_EQ(plain.size(), 3u);
  int pitch = plain[2].first - plain[1].first;
  EXPECT_EQ(plain[1].first - plain[0].first, pitch);
  struct Case {
    const char *justification;
    int expect;  // 0: left ends at origin, 1: right ends, 2: centred
  } cases[] = {{"LEFT", 0}, {"RIGHT", 1}, {"CENTER", 2}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.justification);
    Frame f = lines(c.justification, "1.5");
    auto rows = f.rowBands();
    ASSERT_EQ(rows.size(), 3u);
    // The first line's baseline is the origin's row (70).
    EXPECT_EQ(rows[2].first, 70);
    EXPECT_NEAR(rows[2].first - rows[1].first, 1.5 * pitch, 1);
    EXPECT_NEAR(rows[2].first - rows[0].first, 3 * pitch, 1);
    std::vector<std::pair<int, int>> extents;
    for (int i = 2; i >= 0; i--) {
      auto cols = f.columnBands(rows[i].first, rows[i].second);
      ASSERT_FALSE(cols.empty());
      extents.push_back({cols.front().first, cols.back().second});
    }
    for (auto &e : extents) {
      if (c.expect == 0) {
        EXPECT_NEAR(e.first, 100, 2);
      }
      if (c.expect == 1) {
        EXPECT_NEAR(e.second, 100, 2);
      }
      if (c.expect == 2) {
        EXPECT_NEAR((e.first + e.second) / 2.0, 100, 2);
      }
    }
    EXPECT_GT(extents[0].second - extents[0].first, 3 * (extents[1].second - extents[1].first));
  }
}

TEST_F(TextRenderTest, EmptyTextDrawsNothingAndHasNoBox) {
  GLTestWindow w(200, 100);
  ASSERT_TRUE(w.ok());
  SoSeparator *root = scene(text2Scene("Utopia-Regular", "string []"));
  EXPECT_EQ(draw(w, root).count(), 0);
  SoGetBoundingBoxAction bba(SbViewportRegion(200, 100));
  bba.apply(root);
  EXPECT_TRUE(bba.getBoundingBox().isEmpty());
  // An empty first line still moves the second down a line.
  Frame f = draw(w, scene(text2Scene("Utopia-Regular", "string [\"\", \"M\"]")));
  auto rows = f.rowBands();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_LT(rows[0].first, 40);
}

// The 2D text's box covers exactly the lit pixels.
TEST_F(TextRenderTest, Text2BoxCoversTheDrawnGlyphs) {
  GLTestWindow w(200, 100);
  ASSERT_TRUE(w.ok());
  SoSeparator *root = scene(text2Scene("Utopia-Regular", "string [\"Mg\", \"AB\"] justification CENTER"));
  Frame f = draw(w, root);
  auto rows = f.rowBands();
  ASSERT_FALSE(rows.empty());
  auto cols = f.columnBands(0, f.height - 1);
  ASSERT_FALSE(cols.empty());
  SoGetBoundingBoxAction bba(SbViewportRegion(200, 100));
  bba.apply(root);
  SbBox3f box = bba.getBoundingBox();
  ASSERT_FALSE(box.isEmpty());
  // Window x = (x + 2) * 50 for an orthographic height of 2 in a 2:1 window.
  EXPECT_NEAR((box.getMin()[0] + 2.0f) * 50.0f, cols.front().first, 1.5);
  EXPECT_NEAR((box.getMax()[0] + 2.0f) * 50.0f, cols.back().second + 1, 1.5);
  EXPECT_NEAR((box.getMin()[1] + 1.0f) * 50.0f, rows.front().first, 1.5);
  EXPECT_NEAR((box.getMax()[1] + 1.0f) * 50.0f, rows.back().second + 1, 1.5);
}

TEST_F(TextRenderTest, PickingText2ReportsLineAndCharacter) {
  GLTestWindow w(200, 100);
  ASSERT_TRUE(w.ok());
  SbViewportRegion region(200, 100);
  {
    // Where "A" alone ends tells the two glyphs apart.
    auto aCols = draw(w, scene(text2Scene("Utopia-Regular", "string \"A\""))).columnBands(0, 99);
    ASSERT_EQ(aCols.size(), 1u);
    SoSeparator *root = scene(text2Scene("Utopia-Regular", "string \"AB\""));
    Frame f = draw(w, root);
    auto rows = f.rowBands();
    ASSERT_EQ(rows.size(), 1u);
    auto ab = f.columnBands(rows[0].first, rows[0].second);
    ASSERT_FALSE(ab.empty());
    std::vector<std::pair<int, int>> cols = {{ab.front().first, aCols[0].second},
                                             {aCols[0].second + 1, ab.back().second}};
    int y = (rows[0].first + rows[0].second) / 2;
    SoRayPickAction rpa(region);
    const SoTextDetail *d = pickText(w, root, (cols[1].first + cols[1].second) / 2, y, rpa);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getStringIndex(), 0);
    EXPECT_EQ(d->getCharacterIndex(), 1);
    SoRayPickAction rpa2(region);
    d = pickText(w, root, (cols[0].first + cols[0].second) / 2, y, rpa2);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getCharacterIndex(), 0);
    // Beyond the text: no hit.
    SoRayPickAction rpa3(region);
    EXPECT_EQ(pickText(w, root, cols[1].second + 20, y, rpa3), nullptr);
  }
  {
    SoSeparator *root = scene(text2Scene("Utopia-Regular", "string [\"A\", \"B\"]"));
    Frame f = draw(w, root);
    auto rows = f.rowBands();
    ASSERT_EQ(rows.size(), 2u);
    auto cols = f.columnBands(rows[0].first, rows[0].second);
    ASSERT_EQ(cols.size(), 1u);
    SoRayPickAction rpa(region);
    const SoTextDetail *d =
        pickText(w, root, (cols[0].first + cols[0].second) / 2, (rows[0].first + rows[0].second) / 2, rpa);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getStringIndex(), 1);
    EXPECT_EQ(d->getCharacterIndex(), 0);
  }
}

// Bytes above 127 are looked up in the font like any other byte, within
// the cache's tables.
TEST_F(TextRenderTest, HighBytesStayWithinTheCache) {
  GLTestWindow w(200, 100);
  ASSERT_TRUE(w.ok());
  Frame f = draw(w, scene(text2Scene("Utopia-Regular", "string \"\xe9\xff\x80 M\"")));
  EXPECT_GT(f.count(), 20);
  Frame g = draw(w, scene("Separator { OrthographicCamera { position 0 0 5 height 40 } "
                          "LightModel { model BASE_COLOR } Font { size 10 } "
                          "Text3 { string \"\xe9\xff\x80 M\" parts ALL } }"));
  EXPECT_GT(g.count(), 20);
}

// Solid text coloured per part: red front, green sides, blue back, seen
// from the front, from behind and from the side.
TEST_F(TextRenderTest, Text3PartsFaceTheirWays) {
  GLTestWindow w(100, 100);
  ASSERT_TRUE(w.ok());
  const std::string head =
      "Separator { OrthographicCamera { position 0 0 10 height 14 nearDistance 1 farDistance 20 } "
      "LightModel { model BASE_COLOR } Material { diffuseColor [1 0 0, 0 1 0, 0 0 1] } "
      "MaterialBinding { value PER_PART } Font { size 10 } ";
  // The "I" stands about x 0..3, y 0..7 at depth 0..-1; viewed centred.
  struct Case {
    const char *rotation;
    char expect;
  } cases[] = {{"0 1 0 0", 'r'}, {"0 1 0 3.14159", 'b'}, {"0 1 0 1.5708", 'g'}, {"0 1 0 -1.5708", 'g'}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.rotation);
    Frame f = draw(w, scene(head + "Rotation { rotation " + c.rotation +
                            " } Transform { translation -1.5 -3.3 0.5 } Text3 { string \"I\" parts ALL } }"));
    int counts[128] = {0};
    for (int y = 0; y < f.height; y++)
      for (int x = 0; x < f.width; x++) counts[static_cast<int>(f.colour(x, y))]++;
    EXPECT_GT(counts[static_cast<int>(c.expect)], 40);
    for (char other : {'r', 'g', 'b'})
      if (other != c.expect) {
        EXPECT_LT(counts[static_cast<int>(other)], counts[static_cast<int>(c.expect)] / 4);
      }
  }
}

// Drawn from display lists the second time, the same pixels appear; inside
// a render cache, the glyphs are drawn into the cache's list and the next
// frame replays them.
TEST_F(TextRenderTest, ListsAndRenderCachesDrawTheSamePixels) {
  GLTestWindow w(100, 100);
  ASSERT_TRUE(w.ok());
  for (const char *caching : {"OFF", "ON"}) {
    SCOPED_TRACE(caching);
    SoSeparator *root = scene(std::string("Separator { renderCaching ") + caching +
                              " OrthographicCamera { position 0 0 5 height 40 } LightModel { model BASE_COLOR } "
                              "BaseColor { rgb 1 1 1 } "
                              "Separator { renderCaching " +
                              caching +
                              " Font { size 10 } Text3 { string [\"Ag\", \"O\"] parts ALL } "
                              "Translation { translation -10 -10 0 } Text2 { string \"Hi\" } } }");
    Frame first = draw(w, root);
    Frame second = draw(w, root);
    Frame third = draw(w, root);
    EXPECT_GT(first.count(), 100);
    EXPECT_EQ(second.px, first.px);
    EXPECT_EQ(third.px, first.px);
  }
}

}  // namespace

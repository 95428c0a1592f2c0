// Listing font names and sizes.
#include <gtest/gtest.h>

#include <algorithm>

#include "FontTestSupport.h"
#include "TestFiles.h"
#include "flint.h"

using namespace fonttest;
using glimmora_test::TempDir;
using glimmora_test::writeFile;

namespace {

// The listing callbacks capture nothing, so they collect names here. Each use has to clear the
// list first.
std::vector<std::string> reported;

// A PostScript directory with Times-Roman.pfa, a map file aliasing
// Times-Bold (and Times-Roman) to misc families, and the misc directory.
struct ListFixture {
  // Declared before ctx, so both directories outlive the context that was given their paths.
  TempDir ps, maps;
  std::unique_ptr<FontContext> ctx;
  explicit ListFixture(int sourceMask = 0) {
    // The listed name follows the file name: the font inside is NimbusRoman-Regular, yet the tests
    // look for Times-Roman.
    run({"t1ascii", std::string(kUrw) + "/NimbusRoman-Regular.t1", ps.file("Times-Roman.pfa")});
    writeFile(ps.file("fonts.dir"), "0\n");
    // Must not turn up among the listed names.
    writeFile(ps.file(".hidden"), "");
    writeFile(maps.file("ps2xlfd_map"),
              "# comment line\n"
              "Times-Bold -misc-fixed-bold-r-normal--13-120-75-75-c-70-iso8859-1\n");
    // A sibling map file adds its own aliases.
    writeFile(maps.file("ps2xlfd_map.extra"), "Times-Roman -misc-fixed-medium-r-normal--13-120-75-75-c-70-iso8859-1\n");
    // Does not begin with ps2xlfd_map, so its Courier alias must stay unknown.
    writeFile(maps.file("other_map"), "Courier -misc-fixed-medium-r-normal--13-120-75-75-c-70-iso8859-1\n");
    // Created only after the files are in place.
    ctx = std::make_unique<FontContext>(kMisc, ps.path(), maps.file("ps2xlfd_map"));
    if (sourceMask) flSetHint(3, static_cast<float>(sourceMask));
  }
};

TEST(FontListing, PostScriptNamesInOrderOnce) {
  for (int mask : {0, 1}) {
    SCOPED_TRACE(mask);
    ListFixture fx(mask);
    ASSERT_TRUE(fx.ctx->ok());
    reported.clear();
    flEnumerateFonts([](char *name) { reported.push_back(name); });
    // Times-Roman exists both as a file and as an alias but is reported once.
    EXPECT_EQ(reported, (std::vector<std::string>{"Times-Bold", "Times-Roman"}));
  }
  ListFixture only(2);
  reported.clear();
  flEnumerateFonts([](char *name) { reported.push_back(name); });
  // With mask 2 the aliases no longer count, so Times-Bold, which has no file, drops out.
  EXPECT_EQ(reported, (std::vector<std::string>{"Times-Roman"}));
}

TEST(FontListing, ListFontsAndFreeThem) {
  ListFixture fx;
  ASSERT_TRUE(fx.ctx->ok());
  int32_t n = -1;
  // The first argument caps the list: two names exist, but only the first is returned and n is 1.
  char **one = flListFonts(1, &n);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(n, 1);
  EXPECT_STREQ(one[0], "Times-Bold");
  char **all = flListFonts(10, &n);
  ASSERT_EQ(n, 2);
  EXPECT_STREQ(all[1], "Times-Roman");
  // A limit of 0 gives no list at all, and n is still set, replacing the 2 from the call before.
  EXPECT_EQ(flListFonts(0, &n), nullptr);
  EXPECT_EQ(n, 0);
  flFreeFontNames(one);
  testing::internal::CaptureStderr();
  flFreeFontNames(one);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "The specified font list does not exist in the current context.\n");
  // `all` is released with the context.
}

TEST(FontListing, SizesOfANameInPassOrder) {
  ListFixture fx;
  ASSERT_TRUE(fx.ctx->ok());
  int32_t n = 0;
  float *sizes = flListSizes("Times-Roman", &n);
  ASSERT_NE(sizes, nullptr);
  // The outline file first (size 0), then the bitmap sizes of the alias.
  ASSERT_GE(n, 2);
  EXPECT_EQ(sizes[0], 0.0f);
  // The leading 0 is left out because the outline file is a pass of its own; only the bitmap sizes
  // are compared.
  EXPECT_TRUE(std::is_sorted(sizes + 1, sizes + n));
  EXPECT_NE(std::find(sizes + 1, sizes + n, 13.0f), sizes + n);
  flFreeFontSizes(sizes);
  testing::internal::CaptureStderr();
  flFreeFontSizes(sizes);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "The specified list of font sizes does not exist in the current context.\n");
  // An alternative form finds the same sizes.
  float *alt = flListSizes("TmsR", &n);
  ASSERT_NE(alt, nullptr);
  EXPECT_EQ(alt[0], 0.0f);
  EXPECT_EQ(flListSizes("NoSuchFont", &n), nullptr);
  EXPECT_EQ(n, 0);
  // Static, so that a lambda without captures can reach it; the separate assignment resets it if
  // the test runs again in the same process.
  static int calls;
  calls = 0;
  testing::internal::CaptureStderr();
  flEnumerateSizes(std::string(600, 'x').c_str(), [](float) { calls++; });
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Font name is too long.  It has more than 512 characters.\n");
  EXPECT_EQ(calls, 0);
  static std::vector<float> seen;
  flEnumerateSizes("Times-Bold", [](float s) { seen.push_back(s); });
  float *bold = flListSizes("Times-Bold", &n);
  ASSERT_NE(bold, nullptr);
  // The callback and the list must agree in order as well as in content.
  EXPECT_EQ(seen, std::vector<float>(bold, bold + n));
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 0.0f), 0) << "no outline file for Times-Bold";
}

TEST(FontListing, MapAliasesLeadToBitmapFamilies) {
  ListFixture fx(1);
  ASSERT_TRUE(fx.ctx->ok());
  // The alias names a 13 pixel bitmap font, and the matrix asks for the same size.
  int32_t n = createFont("Times-Bold", 13, 0, 0, 13);
  ASSERT_GT(n, 0);
  FLfontInfo *info = flGetFontInfo(n);
  ASSERT_NE(info, nullptr);
  // For a bitmap font of 13 pixels the two parts add up to its pixel size.
  EXPECT_EQ(info->ascent + info->descent, 13);
  // props is reached through info, so it has to be freed first.
  free(info->props);
  free(info);
  // The alternative forms reach the same alias.
  EXPECT_EQ(createFont("TmsB", 13, 0, 0, 13), n);
  // Wildcards are completed from the aliases' families.
  int32_t wild = createFont("-*-fixed-bold-*-*--13-*-*-*-*-*-*-*", 1, 0, 0, 1);
  EXPECT_GT(wild, 0);
  // The same pattern with an unknown family fails, so the wildcards alone do not let some other
  // font through.
  EXPECT_EQ(createFont("-*-nosuchfamily-*-*-*--13-*-*-*-*-*-*-*", 1, 0, 0, 1), 0);
  // An unaliased sibling map's name does not exist.
  EXPECT_EQ(createFont("Courier", 13, 0, 0, 13), 0);
}

}  // namespace

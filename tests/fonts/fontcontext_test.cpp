// Font contexts, hints, font numbers and font names.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "FontTestSupport.h"
#include "TestFiles.h"
#include "flint.h"

using namespace fonttest;
using glimmora_test::TempDir;
using glimmora_test::writeFile;

namespace {

// Gives 14 in the pixel size field and leaves the rest of the sizes open, so the name alone
// settles the size whatever matrix comes with it.
const char *kFixed14 = "-misc-fixed-medium-r-normal--14-*-*-*-*-*-iso8859-1";

// Creating the same font twice returns the same number and adds one holder, so it takes two
// destructions to remove it. The test walks through that count and one destruction too many.
TEST(FontContext, MiscFixedFontNumbersAreSharedAndReleasedPerCreation) {
  FontContext ctx(kMisc);
  ASSERT_TRUE(ctx.ok());
  EXPECT_EQ(createFont(kFixed14, 1, 0, 0, 1), 1);
  EXPECT_EQ(createFont(kFixed14, 1, 0, 0, 1), 1);
  FLfontInfo *info = flGetFontInfo(1);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->fontNumber, 1);
  expectMetrics(info, 12, 2, 0, 255, 0, 0);
  EXPECT_GT(info->nprops, 0);
  ASSERT_NE(info->props, nullptr);
  // The properties are freed first, since the pointer to them is stored in the record freed next.
  free(info->props);
  free(info);
  // Creating the font also made it current, without a call to flMakeCurrentFont.
  EXPECT_EQ(flGetCurrentFont(), 1);

  flDestroyFont(1);
  info = flGetFontInfo(1);
  ASSERT_NE(info, nullptr) << "one creation still holds the number";
  free(info->props);  // the record and its properties are the caller's
  free(info);
  // Capturing the error output around the last valid release shows that it is silent, unlike the
  // extra one that follows.
  testing::internal::CaptureStderr();
  flDestroyFont(1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // Releasing the last holder of the current font leaves no current font, reported as -1.
  EXPECT_EQ(flGetCurrentFont(), -1);
  testing::internal::CaptureStderr();
  flDestroyFont(1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "The specified font does not exist in the current context.\n");
  // Numbers are not reused: the next font gets 2.
  EXPECT_EQ(createFont(kFixed14, 1, 0, 0, 1), 2);
}

TEST(FontContext, ErrorsAreReportedWithTheirMessages) {
  FontContext ctx(kMisc);
  ASSERT_TRUE(ctx.ok());
  // Pairs a call with the exact error text it must print. An empty text stands for silence, which
  // covers a successful creation as well as names like NoSuchFont that return 0 without a message.
  struct Case {
    // A std::function rather than a plain pointer, because the last entry captures ctx to pass the
    // address of something that is not a font context.
    std::function<void()> call;
    const char *message;
  } cases[] = {
      {[] { flSetHint(9, 1.0f); }, "Hint type 9 is not valid.\n"},
      {[] { flSetHint(0, 1.0f); }, "Hint type 0 is not valid.\n"},
      {[] { EXPECT_EQ(flMakeCurrentFont(99), 0); }, "Font number 99 not defined\n"},
      {[] { EXPECT_EQ(createFont("-adobe-times", 12, 0, 0, 12), 0); }, "Invalid 14-part X font name.\n"},
      {[] { EXPECT_EQ(createFont("Times-Roman", 0, 0, 0, 5), 0); }, "Invalid font size.\n"},
      {[] { EXPECT_EQ(createFont(kFixed14 + 0, 1, 0, 0, 1) > 0, true); }, ""},
      {[] { EXPECT_EQ(createFont(std::string(600, 'x').c_str(), 1, 0, 0, 1), 0); },
       "Font name is too long.  It has more than 512 characters.\n"},
      {[] { EXPECT_EQ(createFont("Fixed", 1e30f, 0, 0, 1e30f), 0); }, "Invalid font size.\n"},
      {[] { EXPECT_EQ(createFont("Fixed", NAN, 0, 0, NAN), 0); }, "Invalid font size.\n"},
      {[] { EXPECT_EQ(createFont("Fixed", 40000, 0, 0, 40000), 0); }, "Invalid font size.\n"},
      {[] { EXPECT_EQ(createFont("NoSuchFont", 12, 0, 0, 12), 0); }, ""},
      {[] { EXPECT_EQ(createFont("TmsR", 12, 0, 0, 12), 0); }, ""},
      {[&ctx] { flDestroyContext(reinterpret_cast<FLcontext *>(&ctx)); }, "The specified context was not found.\n"},
  };
  for (const Case &c : cases) {
    // Captured separately for each case, so a message cannot be credited to the wrong call.
    testing::internal::CaptureStderr();
    c.call();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
  }
}

TEST(FontContext, EmptyFontsDirFailsTheSetUpAndNamesTheFile) {
  TempDir dir;
  ASSERT_TRUE(writeFile(dir.file("fonts.dir"), ""));
  setenv("TSR_PSFONT_PATH", "", 1);
  setenv("TSR_PS2XLFD_MAP", "", 1);
  // The good directory comes first, so one bad fonts.dir fails the set-up even though fonts were
  // available before it. Creation still succeeds, because the directories are read when the
  // context is made current.
  FLcontext *ctx = flCreateContext((std::string(kMisc) + ":" + dir.path()).c_str(), 0, nullptr, 1, 1);
  ASSERT_NE(ctx, nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(flMakeCurrentContext(ctx), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "File " + dir.path() + "/fonts.dir is not valid.\n");
  // A count of 0 adds nothing and the set-up goes on.
  ASSERT_TRUE(writeFile(dir.file("fonts.dir"), "0\n"));
  // The same context is tried again: a failed set-up leaves it usable once the file has been
  // corrected.
  EXPECT_EQ(flMakeCurrentContext(ctx), 1);
  EXPECT_EQ(flGetCurrentContext(), ctx);
  // Fewer lines than announced fail again (in a new context: this one is set up).
  ASSERT_TRUE(writeFile(dir.file("fonts.dir"), "3\nx.pcf -a-b-c-d-e--1-2-3-4-p-5-r-e\n"));
  // The file announces three fonts and lists one. A new context is needed to have it read.
  FLcontext *other = flCreateContext(dir.path().c_str(), 0, nullptr, 1, 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(flMakeCurrentContext(other), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "File " + dir.path() + "/fonts.dir is not valid.\n");
  flDestroyContext(other);
  // This context is still current after the other one failed, and destroying it leaves none.
  flDestroyContext(ctx);
  EXPECT_EQ(flGetCurrentContext(), nullptr);
}

TEST(FontContext, CreationStoresPathsAndHintDefaults) {
  unsetenv("TSR_XFONT_PATH");
  // The path is settled at creation: with the variable unset the built-in list is stored, while b
  // below picks up the value set in between.
  FLcontext *a = flCreateContext(nullptr, 0, "*", 1, 2.0f);
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(a->xfontpath, "/usr/share/fonts/X11/100dpi:/usr/share/fonts/X11/75dpi:/usr/share/fonts/X11/misc");
  // An option of "*" is stored as no option at all, whereas "**" is kept as given.
  EXPECT_EQ(a->option, nullptr);
  setenv("TSR_XFONT_PATH", "/a:/b", 1);
  FLcontext *b = flCreateContext(nullptr, 7, "**", 1, 1);
  EXPECT_STREQ(b->xfontpath, "/a:/b");
  EXPECT_STREQ(b->option, "**");
  EXPECT_EQ(flGetCurrentContext(), nullptr) << "creating makes nothing current";
  setenv("TSR_PSFONT_PATH", "", 1);
  setenv("TSR_PS2XLFD_MAP", "", 1);
  ASSERT_EQ(flMakeCurrentContext(a), 1);
  EXPECT_FLOAT_EQ(a->maxBitmapSize, 12.05f);
  EXPECT_FLOAT_EQ(a->scaleTolerance, 1.1f);
  // A tolerance below 1 is raised to 1, so -3 becomes 1.0.
  flSetHint(7, -3.0f);
  EXPECT_FLOAT_EQ(a->scaleTolerance, 1.0f);
  flSetHint(3, 2.0f);
  EXPECT_EQ(a->sourceMask, 2);
  // Kept for comparison, since a hint of 0 for type 8 must be ignored and not stored.
  float before = __fl_tfactor;
  flSetHint(8, 0.0f);
  EXPECT_EQ(__fl_tfactor, before);
  // This hint works in reverse: 0 turns printer matching on and 1 turns it off. The flag is not a
  // member of the context, so the test ends with it off again for those that follow.
  flSetHint(6, 0.0f);
  EXPECT_EQ(__fl_printermatched, 1);
  flSetHint(6, 1.0f);
  EXPECT_EQ(__fl_printermatched, 0);
  // Destroying another context leaves the current one current.
  flDestroyContext(b);
  EXPECT_EQ(flGetCurrentContext(), a);
  flDestroyContext(a);
  EXPECT_EQ(flGetCurrentContext(), nullptr);
}

TEST(FontContext, FirstCallWithoutContextMakesTheDefaultOnce) {
  setenv("TSR_XFONT_PATH", kMisc, 1);
  setenv("TSR_PSFONT_PATH", "", 1);
  setenv("TSR_PS2XLFD_MAP", "", 1);
  // This has to come first: asking for the context creates nothing, while the flGetCurrentFont
  // call on the next line sets up the default one even though it returns -1.
  EXPECT_EQ(flGetCurrentContext(), nullptr);
  EXPECT_EQ(flGetCurrentFont(), -1);
  FLcontext *def = flGetCurrentContext();
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(createFont(kFixed14, 1, 0, 0, 1), 1);
  // Creating a font must use the default context already made and not set up a second one.
  EXPECT_EQ(flGetCurrentContext(), def);
  flDestroyContext(def);
}

TEST(FontContext, HashOfStrings) {
  EXPECT_EQ(__fl_hashstring("abc"), 32);
  EXPECT_EQ(__fl_hashstring(""), 0);
}

TEST(FontNames, LineParserKeysAndLineEnds) {
  FontContext ctx(kMisc);
  ASSERT_TRUE(ctx.ok());
  // The key is the font name without its leading dash and without style, sizes, resolutions,
  // spacing and width: foundry to set width, then registry and encoding.
  struct Case {
    const char *line;
    int result;
    const char *key;
    int pixel, cls;
  } cases[] = {
      {"courR12.pcf -adobe-courier-medium-r-normal--12-120-75-75-m-70-iso8859-1\n", 1,
       "adobe-courier-medium-r-normal-iso8859-1", 12, 4},
      // Without a line end the encoding keeps its last character.
      {"courR12.pcf -adobe-courier-medium-r-normal--12-120-75-75-m-70-iso8859-1", 1,
       "adobe-courier-medium-r-normal-iso8859-1", 12, 4},
      {"x.pcf -misc-fixed-medium-r-normal--13-120-75-75-c-70-iso10646-1\n", 1, "misc-fixed-medium-r-normal-iso10646-1",
       13, 0},
      {"k.pcf -misc-fixed-medium-r-normal--13-120-75-75-c-70-jisx0208.1983-0\n", 1,
       "misc-fixed-medium-r-normal-jisx0208.1983-0", 13, 64},
      {"bad.pcf -adobe-courier-medium-r-normal--12-120-75-75-m-70\n", 0, nullptr, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_EQ(__fl_parseLine(c.line), c.result);
    // A refused line leaves nothing to file in the table, so the lookup is skipped.
    if (!c.result) continue;
    __fl_setWorkingMask(1);
    // Only the directory is passed. The file name and font name come from the __fl_parseLine call
    // just before, so the two calls must stay together in this order.
    __fl_addXFontFile("/fixture/");
    fontentry *e = __fl_findEntry(c.key);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->charClass, c.cls);
  }
}

TEST(FontNames, RequestParserFields) {
  struct Case {
    // A wildcard field is reported as -1. A name that stops after the pixel size is accepted too,
    // but with 0 for all three numbers.
    const char *name;
    int result, pixel, point, yres;
  } cases[] = {
      {"-adobe-times-medium-r-normal--*-120-*-*-p-*-iso8859-1", 1, -1, 120, -1},
      {"-adobe-times-medium-r-normal--14", 1, 0, 0, 0},
      {"-adobe-times-medium-r-normal-*-12-120-75-75-p-74-iso8859-1", 1, -1, 12, 75},
      {"-adobe-times-medium-r-normal--12-120-75-100-p-74-iso8859-1", 1, 12, 120, 100},
      {"-adobe-times", 0, 0, 0, 0},
      {"Times-Roman", 0, 0, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The start value 99 is expected in no case, so an output the parser failed to write would
    // show.
    int pixel = 99, point = 99, yres = 99;
    EXPECT_EQ(__fl_FontNameParse(c.name, &pixel, &point, &yres), c.result);
    if (!c.result) continue;
    EXPECT_EQ(pixel, c.pixel);
    EXPECT_EQ(point, c.point);
    EXPECT_EQ(yres, c.yres);
  }
  // Overlong fields are refused, never written past.
  std::string longFoundry = "-" + std::string(300, 'f') + "-times-medium-r-normal--12-120-75-75-p-74-iso8859-1";
  // Left without values on purpose of the check: a refused name is judged by the result alone and
  // the three numbers are not read.
  int p, q, r;
  EXPECT_EQ(__fl_FontNameParse(longFoundry.c_str(), &p, &q, &r), 0);
}

TEST(FontNames, PixelSizeFromMatrixAndNames) {
  FontContext ctx(kMisc);
  ASSERT_TRUE(ctx.ok());
  // The 14-pixel name sets its own size whatever the matrix.
  int32_t n = createFont(kFixed14, 3, 0, 0, 3);
  ASSERT_GT(n, 0);
  FLfont *f = __fl_findhandle(n);
  ASSERT_NE(f, nullptr);
  // The matrix asks for 3, but the base font has 14 from the name and no transform is applied on
  // top.
  EXPECT_EQ(f->base->size, 14.0f);
  EXPECT_EQ(f->transformNeeded, 0);
  // A point size with resolution: 140 decipoints at 72.27 dpi is 14 pixels.
  int32_t m = createFont("-misc-fixed-medium-r-normal--*-140-72-72-*-*-iso8859-1", 1, 0, 0, 1);
  ASSERT_GT(m, 0);
  // The tolerance is tight enough to tell the sizes apart: 14 x 72 / 72.27 would be 13.95 and
  // fail.
  EXPECT_NEAR(__fl_findhandle(m)->base->size, 14.0f, 0.01f);
  // A wildcard name is completed from the map aliases only; none here.
  EXPECT_EQ(createFont("-*-fixed-medium-r-normal--14-*-*-*-*-*-iso8859-1", 1, 0, 0, 1), 0);
}

}  // namespace

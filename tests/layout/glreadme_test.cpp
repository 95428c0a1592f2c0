// gl/README.md names every source of gl/ (but the public headers) in its
// file list, and no file that is gone.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "GlReadmeCheck.h"
#include "PlantedTree.h"
#include "TestFiles.h"

namespace {

using glimmora_test::TempDir;

using layout_test::joined;
using layout_test::put;

TEST(GlReadme, NamesEveryFileOfGlAndNoneThatIsGone) {
  std::vector<std::string> f = glreadme::faults(glimmora_test::sourceDir());
  EXPECT_TRUE(f.empty()) << joined(f);
}

// A small gl/ of three files and a guide that names them; each case changes
// the tree or the guide and expects the first fault it names.
struct Case {
  const char *name;
  const char *extraFile;  // added below gl/ ("" for none)
  const char *guideTail;  // appended to the guide
  const char *fault;      // "" for none
};

// Cases print as their names (also in the test list).
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class GuideAgainstTree : public ::testing::TestWithParam<Case> {};

TEST_P(GuideAgainstTree, FindsWhatIsUnnamedOrGone) {
  const Case &c = GetParam();
  TempDir tree;
  put(tree, "gl/include/GL/gl.h", "");
  put(tree, "gl/raster/span.cpp", "");
  put(tree, "gl/raster/glbuffers.h", "");
  put(tree, "gl/backend/zx/leo.h", "");
  put(tree, "glu/mipmap.cpp", "");
  if (*c.extraFile) put(tree, c.extraFile, "");
  put(tree, "gl/README.md",
      std::string("# GL\n\nThe public include/GL/gl.h; spans in span.cpp, mipmaps in glu/mipmap.cpp,\n"
                  "fills in trirgb*.cpp.\n\n## Files, one line each\n\n"
                  "- `raster/glbuffers.h`: buffer records.\n- `raster/span.cpp`: the span chain.\n"
                  "- `backend/zx/leo.h`: the board record.\n\n## Next\n") +
          c.guideTail);
  std::vector<std::string> f = glreadme::faults(tree.path());
  if (*c.fault == '\0') {
    EXPECT_TRUE(f.empty()) << joined(f);
  } else {
    ASSERT_FALSE(f.empty());
    EXPECT_NE(f[0].find(c.fault), std::string::npos) << joined(f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GuideAgainstTree,
    ::testing::Values(Case{"EveryFileNamed", "", "", ""},
                      Case{"PublicHeadersNeedNoLine", "gl/include/GL/glx.h", "", ""},
                      Case{"AddedFileUnnamed", "gl/raster/fog.cpp", "",
                           "gl/raster/fog.cpp is not named in gl/README.md's file list"},
                      Case{"AddedFileNamedOutsideTheList", "gl/raster/fog.cpp", "Fog is in raster/fog.cpp.\n",
                           "gl/raster/fog.cpp is not named"},
                      Case{"GoneFileByPath", "", "The old store was backend/leofstore.cpp.\n",
                           "gl/README.md:13: names backend/leofstore.cpp, which is gone"},
                      Case{"GoneFileByName", "", "See leofstore.cpp.\n", "names leofstore.cpp, which is gone"},
                      Case{"GoneFileOfTheList", "", "\n## Files, one line each\n\n- `raster/old.cpp`: gone.\n",
                           "names raster/old.cpp, which is gone"}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

}  // namespace

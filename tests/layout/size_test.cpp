// The sizes the tree keeps (tests/layout/sizes.limits): no hand-written
// function and no named file grows past its limit unnoticed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlantedTree.h"
#include "SizeCheck.h"
#include "TestFiles.h"

namespace {

using glimmora_test::TempDir;
using layout_test::joined;
using layout_test::put;

std::string sizeLimitsPath(const std::string &root) { return root + "/tests/layout/sizes.limits"; }

TEST(Sizes, NoHandWrittenSourcePassesItsLimit) {
  const std::string root = glimmora_test::sourceDir();
  std::vector<sizes::Limit> limits = sizes::readLimits(sizeLimitsPath(root));
  // A list with no limits in it would let the check below pass without measuring anything, so that
  // ends the test first.
  ASSERT_FALSE(limits.empty());
  std::vector<std::string> faults = sizes::check(root, limits);
  EXPECT_TRUE(faults.empty()) << joined(faults);
}

// A function of `lines` lines, the first of which is `head`.
std::string functionOfLines(const std::string &head, int lines) {
  // The head and the closing brace take two lines and the loop adds the rest: for 200 it writes
  // 198 statements. The count holds only if the head is a single line; a longer head adds to it.
  std::string s = head + " {\n";
  for (int i = 0; i < lines - 2; i++) s += "  x += " + std::to_string(i) + ";\n";
  return s + "}\n";
}

struct SizedSource {
  const char *name;
  const char *path;
  std::string text;
  const char *fault;  // a part of the one fault expected; "" for none
};

// GoogleTest finds this by argument type and prints a failing case by its name in place of the
// struct's contents.
void PrintTo(const SizedSource &c, std::ostream *os) { *os << c.name; }

class PlantedSize : public ::testing::TestWithParam<SizedSource> {};

TEST_P(PlantedSize, IsMeasuredAsWritten) {
  const SizedSource &c = GetParam();
  TempDir tree;
  // This short function is in every planted tree and must never add a fault of its own.
  put(tree, "base/Fine.cpp", functionOfLines("int fine(int x)", 20));
  // This marks gl/api as generated. One case plants a function of 400 lines beside it and expects
  // no fault.
  put(tree, "gl/api/.clang-format", "# Written by a generator.\nDisableFormat: true\n");
  put(tree, c.path, c.text);
  // The fields are the kind of limit, the path pattern, the number of lines and the line of the
  // limits file it came from. The limits are given here directly, so these cases do not depend on
  // the tree's own limits file.
  std::vector<sizes::Limit> limits = {{"function", "", 200, 1}, {"file", "gl/dlist/*", 300, 2}};
  std::vector<std::string> faults = sizes::check(tree.path(), limits);
  if (*c.fault == '\0') {
    EXPECT_TRUE(faults.empty()) << joined(faults);
  } else {
    // Exactly one fault is wanted: an oversized function must not be reported twice or bring in
    // its neighbours.
    ASSERT_EQ(faults.size(), 1u) << joined(faults);
    EXPECT_NE(faults[0].find(c.fault), std::string::npos) << faults[0];
  }
}

std::string lambdaOfLines() {
  std::string s = "void f() {\n  auto g = [](int x) {\n";
  // The 198 statements stand between two opening and two closing lines, so the whole function has
  // 202 lines, while the lambda alone has 200 and would pass.
  for (int i = 0; i < 198; i++) s += "    x++;\n";
  return s + "  };\n}\n";
}

// The cases sit on either side of the limits. A template line above 200 lines makes 201, and so
// does a constructor head above an initialiser line that opens a body of 200; there substr(1) only
// drops the space before the brace. In the list file 150 and 151 lines make 301, one over 300,
// though neither function is too long. The fill file has 350 lines but lies outside the pattern.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlantedSize,
    ::testing::Values(
        SizedSource{"TwoHundredLinesPass", "base/A.cpp", functionOfLines("void a(int x)", 200), ""},
        SizedSource{"TwoHundredAndOneFail", "browser/nodes/A.cpp",
                    "// a comment\n\n" + functionOfLines("void a(int x)", 201),
                    "browser/nodes/A.cpp:3: void a(int x): 201 lines, over the 200"},
        SizedSource{"ATemplatesHeadCounts", "gl/A.h",
                    "template <class T, int N = 3>\n" + functionOfLines("void X<T, N>::a(int x) const", 200),
                    "gl/A.h:1: template <class T, int N = 3> void X<T, N>::a"},
        SizedSource{"AMemberInTheClassCounts", "xt/A.h",
                    "class A {\n public:\n" + functionOfLines("  int a(int x)", 201) + "};\n", "xt/A.h:3:"},
        SizedSource{"AConstructorsBracedInitialisersBelongToIt", "nodes/A.cpp",
                    "A::A(int v)\n    : x_{v}, y_{{1, 2}} " + functionOfLines("", 200).substr(1) + "void A::b() {}\n",
                    "201 lines"},
        SizedSource{"ALambdaIsPartOfItsFunction", "actions/A.cpp", lambdaOfLines(), "actions/A.cpp:1: void f(): 202"},
        SizedSource{"BracesInCommentsAndStringsCountForNothing", "fields/A.cpp",
                    "const char *s = \"{\";\n/* { */\n// }\n" + functionOfLines("void a(char c = '}')", 200) +
                        "const char *r = R\"x({)x\";\n",
                    ""},
        SizedSource{"ATableOutsideFunctionsIsNoFunction", "fonts/A.cpp",
                    "static const int table[][2] = {\n" +
                        [] {
                          // The 250 rows hold calls and braces, which look like code, and the
                          // table is longer than the function limit, so taking it for a function
                          // would give a fault.
                          std::string s;
                          for (int i = 0; i < 250; i++) s += "    {f(" + std::to_string(i) + "), 1},\n";
                          return s;
                        }() +
                        "};\n",
                    ""},
        SizedSource{"NamespacesAndClassesAreNoFunctions", "engines/A.h",
                    "namespace n {\nextern \"C\" {\nstruct S : B<decltype(g())> {\n" +
                        functionOfLines("  void a(int x)", 150) + functionOfLines("  void b(int x)", 150) +
                        "};\n}\n}\n",
                    ""},
        SizedSource{"GeneratedFilesAreLeftAsWritten", "gl/api/gen.cpp", functionOfLines("void gen(int x)", 400), ""},
        SizedSource{"AFileOverItsLimitFails", "gl/dlist/list.cpp",
                    functionOfLines("void a(int x)", 150) + functionOfLines("void b(int x)", 151),
                    "gl/dlist/list.cpp: 301 lines, over the 300"},
        SizedSource{"AFileElsewhereIsNotHeldToIt", "gl/raster/fill.cpp",
                    functionOfLines("void a(int x)", 100) + functionOfLines("void b(int x)", 100) +
                        functionOfLines("void c(int x)", 150),
                    ""}));

TEST(Sizes, ALimitsFileIsReadLineByLine) {
  TempDir tree;
  put(tree, "limits", "# a comment\nfunction 120\n\nfile gl/dlist/* 900  # the replay\n");
  std::vector<sizes::Limit> l = sizes::readLimits(tree.path() + "/limits");
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0].what, "function");
  EXPECT_EQ(l[0].lines, 120);
  EXPECT_EQ(l[1].pattern, "gl/dlist/*");
  EXPECT_EQ(l[1].lines, 900);
  EXPECT_EQ(l[1].line, 4);
}

}  // namespace

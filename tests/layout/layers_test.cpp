// The folders are the toolkit's layers: an include runs from a lower folder
// into a higher one only inside the core or where the allow list says why.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <ostream>
#include <string>
#include <vector>

#include "LayerCheck.h"
#include "PlantedTree.h"
#include "TestFiles.h"

namespace {

using glimmora_test::TempDir;

std::string allowListPath(const std::string &root) { return root + "/tests/layout/layers.allow"; }

using layout_test::joined;
using layout_test::put;

TEST(Layers, NoIncludeRunsUpOutsideTheCoreAndTheAllowList) {
  std::string root = glimmora_test::sourceDir();
  layers::Finding f = layers::check(root, layers::readAllowList(allowListPath(root)));
  EXPECT_TRUE(f.faults.empty()) << joined(f.faults);
}

TEST(Layers, AtMostSixtyIncludesRunUpInAll) {
  std::string root = glimmora_test::sourceDir();
  layers::Finding f = layers::check(root, layers::readAllowList(allowListPath(root)));
  std::map<std::string, int> byPair;
  for (const layers::Include &inc : f.upward) byPair[layers::folderOf(inc.from) + " -> " + layers::folderOf(inc.to)]++;
  std::string table;
  for (const auto &[pair, n] : byPair) table += "  " + pair + ": " + std::to_string(n) + "\n";
  std::cout << f.upward.size() << " includes run into a higher folder:\n" << table;
  EXPECT_LE(f.upward.size(), 60u) << table;
}

// The world session runs without a window: nothing it includes, however
// deep, is the window's code, the toolkit's X components or an X header.
TEST(Layers, TheWorldSessionReachesNoWindowAndNoX) {
  namespace fs = std::filesystem;
  const std::string root = glimmora_test::sourceDir();
  std::map<std::string, std::vector<std::string>> includes;
  for (const layers::Include &inc : layers::quotedIncludes(root)) includes[inc.from].push_back(inc.to);
  std::vector<std::string> todo;
  for (const std::string &f : layers::sourceFiles(root))
    if (f.rfind("browser/session/", 0) == 0) todo.push_back(f);
  ASSERT_FALSE(todo.empty());
  std::set<std::string> reached(todo.begin(), todo.end());
  std::string faults;
  while (!todo.empty()) {
    const std::string f = todo.back();
    todo.pop_back();
    if (f.rfind("browser/window/", 0) == 0 || f.rfind("xt/", 0) == 0) faults += "  " + f + "\n";
    std::ifstream in(fs::path(root) / f);
    for (std::string line; std::getline(in, line);)
      if (line.find("#include <X11/") != std::string::npos || line.find("#include <Xm/") != std::string::npos)
        faults += "  " + f + ": " + line + "\n";
    for (const std::string &to : includes[f])
      if (reached.insert(to).second) todo.push_back(to);
  }
  EXPECT_TRUE(faults.empty()) << "reached from browser/session:\n" << faults;
}

// A small tree of its own: one header in each folder a case names, and the
// one planted include of the case; the first fault is the one expected.
struct Planted {
  const char *name;
  const char *file;
  const char *include;
  const char *allow;  // the allow list's text
  const char *fault;  // a part of the one fault expected; "" for none
};

// Cases print as their names (also in the test list).
void PrintTo(const Planted &c, std::ostream *os) { *os << c.name; }

class PlantedInclude : public ::testing::TestWithParam<Planted> {};

TEST_P(PlantedInclude, IsJudgedByItsLayers) {
  const Planted &c = GetParam();
  TempDir tree;
  for (const char *h :
       {"base/SbVec.h", "fields/SoField.h", "actions/SoAction.h", "nodes/SoNode.h", "nodes/groups/SoGroup.h",
        "nurbs/SoNurbsCurve.h", "draggers/SoDragger.h", "gl/context/glcore.h", "platform/fbio.h"})
    put(tree, h, "#pragma once\n");
  put(tree, c.file, std::string("// planted\n#include <cstdio>\n#include \"") + c.include + "\"\n");
  put(tree, "layers.allow", c.allow);
  layers::Finding f = layers::check(tree.path(), layers::readAllowList(tree.file("layers.allow")));
  if (*c.fault == '\0') {
    EXPECT_TRUE(f.faults.empty()) << joined(f.faults);
  } else {
    // The planted include's fault comes first (an allow list line that
    // cannot allow it is reported after it, as allowing nothing).
    ASSERT_FALSE(f.faults.empty());
    EXPECT_NE(f.faults[0].find(c.fault), std::string::npos) << joined(f.faults);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlantedInclude,
    ::testing::Values(
        // The core includes itself both ways, the node base class with it.
        Planted{"CoreIncludesTheNodeBaseClass", "base/SoPath.cpp", "SoNode.h", "", ""},
        Planted{"CoreIncludesItselfUpward", "base/SoDB.cpp", "SoAction.h", "", ""},
        Planted{"FieldsIncludeTheNodeBaseClass", "fields/SoSFNode.cpp", "SoNode.h", "", ""},
        // Downward includes are always fine, by name or by path.
        Planted{"DownwardByName", "draggers/SoDragger.cpp", "SoNurbsCurve.h", "", ""},
        Planted{"DownwardByPath", "nodes/groups/SoGroup.cpp", "../SoNode.h", "", ""},
        // Upward outside the core: a fault until the allow list names it.
        Planted{"RegistryUpIntoNurbsIsAFault", "nodes/SoNode.cpp", "SoNurbsCurve.h", "",
                "nodes/SoNode.cpp:3: includes nurbs/SoNurbsCurve.h (nodes -> nurbs): into a higher folder"},
        Planted{"RegistryUpIntoNurbsIsAllowedByTheList", "nodes/SoNode.cpp", "SoNurbsCurve.h",
                "# the registry\nnodes/SoNode.cpp nurbs/So*.h\n", ""},
        Planted{"BaseIntoAGroupIsAFault", "base/SoPath.cpp", "SoGroup.h", "", "(base -> nodes): into a higher folder"},
        Planted{"BaseIntoAGroupIsAllowedByTheList", "base/SoPath.cpp", "SoGroup.h",
                "base/*.cpp nodes/groups/*.h  # children\n", ""},
        // The core never reaches above nodes/, allowed or not.
        Planted{"CoreAboveNodesIsAFaultThoughListed", "actions/SoAction.cpp", "SoDragger.h", "actions/* draggers/*\n",
                "(actions -> draggers): the core never reaches above nodes/"},
        Planted{"CoreIntoNurbsIsAFault", "base/SoDB.cpp", "SoNurbsCurve.h", "", "the core never reaches above nodes/"},
        // The libraries under the toolkit never include it, either way.
        Planted{"GlIntoTheToolkitIsAFaultThoughListed", "gl/context/glcontext.cpp", "SoField.h", "gl/* fields/*\n",
                "(gl -> fields): below the toolkit, never into it"},
        Planted{"PlatformIntoBaseIsAFault", "platform/fbio.cpp", "SbVec.h", "",
                "(platform -> base): below the toolkit"},
        // A line that allows nothing is itself a fault.
        Planted{"ListLineThatAllowsNothingIsAFault", "nodes/SoNode.cpp", "SoNode.h",
                "\nnodes/SoNode.cpp engines/So*.h\n",
                "allow list line 2: nodes/SoNode.cpp engines/So*.h allows nothing"}),
    [](const ::testing::TestParamInfo<Planted> &info) { return std::string(info.param.name); });

}  // namespace

// The folders are the toolkit's layers: an include runs from a lower folder
// into a higher one only inside the core or where the allow list says why.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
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

// The browser's folders keep their order: the cost model at the bottom,
// fetching, the nodes and the viewers below the session and the window.
TEST(Layers, TheBrowsersFoldersIncludeNothingAboveThem) {
  const std::string root = glimmora_test::sourceDir();
  std::vector<std::string> faults = layers::browserFolderFaults(layers::quotedIncludes(root));
  EXPECT_TRUE(faults.empty()) << joined(faults);
}

// The world session runs without a window: nothing it includes, however
// deep, is the window's code, the toolkit's X components or an X header.
TEST(Layers, TheWorldSessionReachesNoWindowAndNoX) {
  const std::string root = glimmora_test::sourceDir();
  bool any = false;
  for (const std::string &f : layers::sourceFiles(root)) any = any || layers::browserFolderOf(f) == "session";
  ASSERT_TRUE(any);
  std::vector<std::string> faults = layers::sessionReachFaults(root, layers::quotedIncludes(root));
  EXPECT_TRUE(faults.empty()) << joined(faults);
}

// A small tree of the browser's folders, one header in each (a header of
// fetch/ includes X), and the one planted include of the case.
struct PlantedInBrowser {
  const char *name;
  const char *file;
  const char *include;  // as written after #include
  const char *fault;    // a part of the first fault expected; "" for none
};

void PrintTo(const PlantedInBrowser &c, std::ostream *os) { *os << c.name; }

class PlantedBrowserInclude : public ::testing::TestWithParam<PlantedInBrowser> {};

TEST_P(PlantedBrowserInclude, IsJudgedByTheBrowsersFolders) {
  const PlantedInBrowser &c = GetParam();
  TempDir tree;
  for (const char *h :
       {"nodes/SoNode.h", "xt/SoXtRenderArea.h", "browser/sidestack/SideStack.h", "browser/budget/WorldBudgets.h",
        "browser/fetch/URL.h", "browser/image/ImageReaders.h", "browser/nodes/WWWInline.h",
        "browser/outside/OutsideBrowser.h", "browser/viewers/BrowserViewer.h", "browser/session/WorldSession.h",
        "browser/window/VrmlViewer.h"})
    put(tree, h, "#pragma once\n");
  put(tree, "browser/fetch/Display.h", "#pragma once\n#include <X11/Xlib.h>\n");
  put(tree, c.file, std::string("// planted\n#include <cstdio>\n#include ") + c.include + "\n");
  std::vector<std::string> faults = layers::checkBrowser(tree.path());
  if (*c.fault == '\0') {
    EXPECT_TRUE(faults.empty()) << joined(faults);
  } else {
    // The include a rule forbids comes first (one into the window is also
    // a file the session reaches).
    ASSERT_FALSE(faults.empty());
    EXPECT_NE(faults[0].find(c.fault), std::string::npos) << joined(faults);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlantedBrowserInclude,
    ::testing::Values(
        // The side stack is the lowest folder of the browser; any other
        // may include it but the cost model.
        PlantedInBrowser{"SideStackIntoBudgetIsAFault", "browser/sidestack/SideStack.cpp", "\"WorldBudgets.h\"",
                         "browser/sidestack/SideStack.cpp:3: includes browser/budget/WorldBudgets.h (sidestack -> "
                         "budget): the side stack is the browser's lowest folder"},
        PlantedInBrowser{"SideStackIntoFetchIsAFault", "browser/sidestack/SideStack.h", "\"URL.h\"",
                         "(sidestack -> fetch): the side stack"},
        PlantedInBrowser{"SideStackIntoWindowIsAFault", "browser/sidestack/SideStack.cpp", "\"VrmlViewer.h\"",
                         "(sidestack -> window): the side stack"},
        PlantedInBrowser{"SideStackIncludesItself", "browser/sidestack/SideStack.cpp", "\"SideStack.h\"", ""},
        PlantedInBrowser{"SideStackIncludesTheToolkit", "browser/sidestack/SideStack.h", "\"SoNode.h\"", ""},
        PlantedInBrowser{"BudgetIntoSideStackIsAFault", "browser/budget/RenderBudget.cpp", "\"SideStack.h\"",
                         "(budget -> sidestack): the cost model"},
        PlantedInBrowser{"FetchIntoSideStack", "browser/fetch/WorldReader.cpp", "\"SideStack.h\"", ""},
        PlantedInBrowser{"ViewersIntoSideStack", "browser/viewers/BrowserViewer.cpp", "\"SideStack.h\"", ""},
        PlantedInBrowser{"WindowIntoSideStack", "browser/window/FrameGovernor.cpp", "\"SideStack.h\"", ""},
        // The cost model includes no other folder of the browser.
        PlantedInBrowser{"BudgetIntoFetchIsAFault", "browser/budget/SceneSize.cpp", "\"URL.h\"",
                         "browser/budget/SceneSize.cpp:3: includes browser/fetch/URL.h (budget -> fetch): the cost "
                         "model includes no other folder of the browser"},
        PlantedInBrowser{"BudgetIntoNodesIsAFault", "browser/budget/SceneSize.cpp", "\"WWWInline.h\"",
                         "(budget -> nodes): the cost model"},
        PlantedInBrowser{"BudgetIntoViewersIsAFault", "browser/budget/RenderBudget.h", "\"BrowserViewer.h\"",
                         "(budget -> viewers): the cost model"},
        PlantedInBrowser{"BudgetIntoSessionIsAFault", "browser/budget/SceneSize.h", "\"WorldSession.h\"",
                         "(budget -> session): the cost model"},
        PlantedInBrowser{"BudgetIntoWindowIsAFault", "browser/budget/RenderBudget.cpp", "\"VrmlViewer.h\"",
                         "(budget -> window): the cost model"},
        PlantedInBrowser{"BudgetIntoOutsideIsAFault", "browser/budget/RenderBudget.cpp", "\"OutsideBrowser.h\"",
                         "(budget -> outside): the cost model"},
        PlantedInBrowser{"BudgetIncludesItself", "browser/budget/SceneSize.h", "\"WorldBudgets.h\"", ""},
        PlantedInBrowser{"BudgetIncludesTheToolkit", "browser/budget/SceneSize.cpp", "\"SoNode.h\"", ""},
        // Fetching, the nodes and the viewers sit below the session and the
        // window, above the cost model.
        PlantedInBrowser{"FetchIntoSessionIsAFault", "browser/fetch/VrmlURL.h", "\"WorldSession.h\"",
                         "(fetch -> session): fetching sits below"},
        PlantedInBrowser{"FetchIntoWindowIsAFault", "browser/fetch/WorldReader.cpp", "\"VrmlViewer.h\"",
                         "(fetch -> window): fetching sits below"},
        PlantedInBrowser{"NodesIntoSessionIsAFault", "browser/nodes/GraphDisposal.cpp", "\"WorldSession.h\"",
                         "(nodes -> session): the browser's nodes sit below"},
        PlantedInBrowser{"NodesIntoWindowIsAFault", "browser/nodes/WWWAnchor.cpp", "\"VrmlViewer.h\"",
                         "(nodes -> window): the browser's nodes sit below"},
        PlantedInBrowser{"ViewersIntoSessionIsAFault", "browser/viewers/BrowserViewer.cpp", "\"WorldSession.h\"",
                         "(viewers -> session): the viewers sit below"},
        PlantedInBrowser{"ViewersIntoWindowIsAFault", "browser/viewers/RealTime.cpp", "\"VrmlViewer.h\"",
                         "(viewers -> window): the viewers sit below"},
        PlantedInBrowser{"FetchIntoBudget", "browser/fetch/WorldReader.h", "\"WorldBudgets.h\"", ""},
        PlantedInBrowser{"NodesIntoBudget", "browser/nodes/GraphDisposal.cpp", "\"WorldBudgets.h\"", ""},
        PlantedInBrowser{"ViewersIntoBudget", "browser/viewers/BrowserViewer.cpp", "\"WorldBudgets.h\"", ""},
        PlantedInBrowser{"FetchAndNodesIncludeEachOther", "browser/fetch/InlineURL.cpp", "\"WWWInline.h\"", ""},
        // The session reaches no window and no X, however deep.
        PlantedInBrowser{"SessionIntoWindowIsAFault", "browser/session/WorldSession.cpp", "\"VrmlViewer.h\"",
                         "(session -> window): the session runs without a window"},
        PlantedInBrowser{"SessionIntoXtIsAFault", "browser/session/WorldSession.cpp", "\"SoXtRenderArea.h\"",
                         "browser/session/WorldSession.cpp -> xt/SoXtRenderArea.h: the session runs without a "
                         "window and without X"},
        PlantedInBrowser{"SessionIncludingXtIsAFault", "browser/session/WorldSession.cpp", "<X11/Intrinsic.h>",
                         "browser/session/WorldSession.cpp:3: includes <X11/Intrinsic.h>: the session"},
        PlantedInBrowser{"SessionIncludingMotifIsAFault", "browser/session/RequestQueue.h", "<Xm/Xm.h>",
                         "browser/session/RequestQueue.h:3: includes <Xm/Xm.h>: the session"},
        PlantedInBrowser{"SessionReachingXThroughFetchIsAFault", "browser/session/WorldArrival.h", "\"Display.h\"",
                         "browser/session/WorldArrival.h -> browser/fetch/Display.h:2: includes <X11/Xlib.h>: the "
                         "session"},
        PlantedInBrowser{"SessionIncludesFetch", "browser/session/WorldSession.cpp", "\"URL.h\"", ""},
        PlantedInBrowser{"SessionIncludesTheToolkit", "browser/session/WorldSession.cpp", "\"SoNode.h\"", ""},
        // The window and the program are on top.
        PlantedInBrowser{"WindowIntoSession", "browser/window/VrmlViewer.cpp", "\"WorldSession.h\"", ""},
        PlantedInBrowser{"WindowIncludesX", "browser/window/VrmlViewer.cpp", "<X11/Xlib.h>", ""},
        PlantedInBrowser{"ProgramIntoWindow", "browser/main.cpp", "\"VrmlViewer.h\"", ""}),
    [](const ::testing::TestParamInfo<PlantedInBrowser> &info) { return std::string(info.param.name); });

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

// Code that has one home stays there: every shared-memory call of the
// XImage back end (MIT-SHM requests, System V segments) is in
// gl/backend/ximgshm.cpp.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "PlantedTree.h"
#include "TestFiles.h"

namespace {

// Lines of gl/ that call a shared-memory function outside ximgshm.cpp.
std::vector<std::string> sharedMemoryCallsOutside(const std::string &root) {
  namespace fs = std::filesystem;
  // Matches the X extension calls by prefix and the four System V calls by name, and only when an
  // opening parenthesis follows, so naming a type such as XShmSegmentInfo in a declaration is no
  // hit. It is static because building a regex is costly.
  static const std::regex call(R"(\b(XShm[A-Z]\w*|shm(get|at|dt|ctl))\s*\()");
  std::vector<std::string> found;
  for (const auto &e : fs::recursive_directory_iterator(fs::path(root) / "gl")) {
    std::string ext = e.path().extension().string();
    if (!e.is_regular_file() || (ext != ".cpp" && ext != ".c")) continue;
    std::string rel = fs::relative(e.path(), root).generic_string();
    // The generic form uses forward slashes on every platform, so this comparison holds
    // everywhere.
    if (rel == "gl/backend/ximgshm.cpp") continue;
    std::ifstream in(e.path());
    int n = 0;
    for (std::string line; std::getline(in, line);) {
      n++;
      // Without a "//" find gives npos, and substr then keeps the whole line.
      std::string code = line.substr(0, line.find("//"));
      // Both branches of the pattern contain "hm", so this cheap test skips the regex on other
      // lines without losing a hit.
      if (code.find("hm") != std::string::npos && std::regex_search(code, call))
        found.push_back(rel + ":" + std::to_string(n) + ": " + line);
    }
  }
  return found;
}

TEST(Placement, SharedMemoryCallsOfTheXImageBackEndAreInXimgshm) {
  std::vector<std::string> found = sharedMemoryCallsOutside(glimmora_test::sourceDir());
  EXPECT_TRUE(found.empty()) << layout_test::joined(found);
}

TEST(Placement, ASharedMemoryCallElsewhereIsFound) {
  glimmora_test::TempDir tree;
  layout_test::put(tree, "gl/backend/ximgshm.cpp", "void f() { shmget(0, 1, 0); XShmAttach(d, &s); }\n");
  layout_test::put(
      tree, "gl/backend/ximage.cpp",
      "// XShmPutImage(d) in a comment\nvoid g() {\n  XShmPutImage(d, w, gc, im, 0, 0, 0, 0, 1, 1, 0);\n}\n");
  std::vector<std::string> found = sharedMemoryCallsOutside(tree.path());
  ASSERT_EQ(found.size(), 1u) << layout_test::joined(found);
  EXPECT_EQ(found[0].rfind("gl/backend/ximage.cpp:3:", 0), 0u) << found[0];
}

}  // namespace

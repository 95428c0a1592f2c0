// What the layout tests share: a small source tree of their own in a
// temporary directory, and their faults joined one a line for a message.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestFiles.h"

namespace layout_test {

// Writes a file of the tree, making its folders.
inline void put(const glimmora_test::TempDir &tree, const std::string &path, const std::string &text) {
  std::filesystem::path p = std::filesystem::path(tree.path()) / path;
  std::filesystem::create_directories(p.parent_path());
  ASSERT_TRUE(glimmora_test::writeFile(p.string(), text)) << p;
}

inline std::string joined(const std::vector<std::string> &lines) {
  std::string s;
  for (const std::string &l : lines) s += l + "\n";
  return s;
}

}  // namespace layout_test

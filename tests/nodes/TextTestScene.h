// The base of the text tests: fonts from the Type 1 directory the set-up
// script fills, and scenes read from text, kept until the test ends.
#ifndef GLIMMORA_TESTS_NODES_TEXTTESTSCENE_H
#define GLIMMORA_TESTS_NODES_TEXTTESTSCENE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "NodeTestShape.h"

class TextSceneTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("TSR_PSFONT_PATH", "/usr/local/lib/X11/fonts/Type1/outline", 1);
    initNodeTests();
  }
  void TearDown() override {
    for (SoSeparator *r : roots) r->unref();
  }
  // The scene (without the file header) read into a referenced root, or
  // null.
  SoSeparator *scene(const std::string &text) {
    SoSeparator *root = readScene("#VRML V1.0 ascii\n" + text);
    EXPECT_NE(root, nullptr) << text;
    if (root != nullptr) roots.push_back(root);
    return root;
  }
  std::vector<SoSeparator *> roots;
};

#endif

// Every VRML 1.0 world of the shared corpus reads without a read error,
// and what is written back reads again and writes the same text.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ObjectTestSupport.h"
#include "SoUnknownNode.h"
#include "TestFiles.h"

namespace {

// shared/ lies beside the source tree (its path is given by the build).
std::string corpusDir() { return GLIMMORA_CORPUS_DIR "/vrml1"; }

// The browser registers its own node classes; the corpus uses its anchor.
void *makeAnchor() { return SoUnknownNode::createStandIn("WWWAnchor"); }

std::vector<std::string> corpusFiles() {
  std::vector<std::string> files;
  const std::string dir = corpusDir();
  DIR *d = opendir(dir.c_str());
  if (d == nullptr) return files;
  while (dirent *e = readdir(d)) {
    std::string name = e->d_name;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".wrl") == 0) files.push_back(dir + "/" + name);
  }
  closedir(d);
  std::sort(files.begin(), files.end());
  return files;
}

TEST(Corpus, EveryWorldReadsAndWritesBack) {
  initObjectTestClasses();
  if (SoType::fromName("WWWAnchor").isBad())
    SoType::createType(SoGroup::getClassTypeId(), "WWWAnchor", makeAnchor,
                       static_cast<short>(SoNode::getNextActionMethodIndex()));
  std::vector<std::string> files = corpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus at " << corpusDir();

  for (const std::string &file : files) {
    SCOPED_TRACE(file);
    ReadErrors errors;
    SoInput in;
    ASSERT_TRUE(in.openFile(file.c_str()));
    SoSeparator *root = SoDB::readAll(&in);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(errors.messages.empty()) << errors.messages[0];
    root->ref();
    EXPECT_GT(root->getNumChildren(), 0);

    std::string out = writeNode(root);
    SoSeparator *again = readText(out);
    ASSERT_NE(again, nullptr) << out.substr(0, 2000);
    again->ref();
    EXPECT_EQ(writeNode(again), out);
    EXPECT_TRUE(errors.messages.empty());
    again->unref();
    root->unref();
  }
}

}  // namespace

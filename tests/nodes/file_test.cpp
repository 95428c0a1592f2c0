// File nodes: including scene files from the reader's directories, the
// errors of missing names and files, and includes that never end.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "NodeTestShape.h"
#include "SoCallbackAction.h"
#include "SoError.h"
#include "SoFile.h"
#include "SoInfo.h"
#include "SoOutput.h"
#include "SoReadError.h"
#include "SoSearchAction.h"
#include "SoWriteAction.h"

namespace {

// Shared by every test here, because the error handler is a plain function; it is emptied in SetUp
// and again before each case that looks for a message.
std::vector<std::string> errors;
void collect(const SoError *e, void *) { errors.push_back(e->getDebugString().getString()); }

// Matches a part of the text, so a case need not know what the reader puts around its message.
bool sawError(const std::string &text) {
  for (const std::string &e : errors)
    if (e.find(text) != std::string::npos) return true;
  return false;
}

// The cast is unchecked, so register this for SoInfo only. It appends each string, so the result
// shows the order of the traversal as well as the nodes met.
SoCallbackAction::Response visit(void *data, SoCallbackAction *, const SoNode *node) {
  *static_cast<std::string *>(data) += static_cast<const SoInfo *>(node)->string.getValue().getString();
  return SoCallbackAction::CONTINUE;
}

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initNodeTests();
    // A writable array, since mkdtemp puts the name it made over the X's.
    char tmpl[] = "/tmp/glimmora-file-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    // At the front of the list, so that the bare names in the scenes are looked up here before the
    // other directories.
    SoInput::addDirectoryFirst(dir.c_str());
    errors.clear();
    // The handler belongs to the whole process: the old one is kept for TearDown to put back.
    oldCB = SoReadError::getHandlerCallback();
    oldData = SoReadError::getHandlerData();
    SoReadError::setHandlerCallback(collect, nullptr);
  }
  void TearDown() override {
    SoReadError::setHandlerCallback(oldCB, oldData);
    SoInput::removeDirectory(dir.c_str());
    // rmdir removes only an empty directory, so everything a test creates there has to be listed
    // in made.
    for (const std::string &f : made) unlink(f.c_str());
    rmdir(dir.c_str());
  }
  void put(const std::string &name, const std::string &text) {
    const std::string path = dir + "/" + name;
    FILE *f = fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs(text.c_str(), f);
    // Closing flushes the text to disk before a scene is read that includes it.
    fclose(f);
    made.push_back(path);
  }
  SoErrorHandlerCallback *oldCB = nullptr;
  void *oldData = nullptr;
  std::string dir;
  std::vector<std::string> made;
};

std::string writeText(SoNode *node) {
  SoOutput out;
  // The buffer starts at 64 bytes and grows through realloc, so it has to come from malloc. It may
  // move: the pointer to read and to free is the one getBuffer returns.
  out.setBuffer(malloc(64), 64, realloc);
  SoWriteAction wa(&out);
  wa.apply(node);
  void *buf = nullptr;
  size_t n = 0;
  out.getBuffer(buf, n);
  std::string s(static_cast<const char *>(buf), n);
  free(buf);
  return s;
}

TEST_F(FileTest, IncludesTheNodesOfTheFileAndWritesOnlyTheName) {
  put("inc.wrl", "#VRML V1.0 ascii\nInfo { string \"one\" }\nInfo { string \"two\" }\n");
  SoSeparator *root = readScene("#VRML V1.0 ascii\nFile { name \"inc.wrl\" } Info { string \"after\" }");
  ASSERT_NE(root, nullptr);
  SoFile *file = static_cast<SoFile *>(root->getChild(0));
  ASSERT_TRUE(file->isOfType(SoFile::getClassTypeId()));
  ASSERT_EQ(file->getChildren()->getLength(), 2);

  std::string seen;
  SoCallbackAction ca;
  ca.addPreCallback(SoInfo::getClassTypeId(), visit, &seen);
  ca.apply(root);
  // The two included nodes come first, at the place of the File node, then its sibling.
  EXPECT_EQ(seen, "onetwoafter");

  // A search sees the node, not what it includes.
  SoSearchAction sa;
  sa.setType(SoInfo::getClassTypeId());
  sa.setInterest(SoSearchAction::INTEREST_ALL);
  sa.apply(root);
  // The one path leads to the "after" node; counting the included ones would give 3.
  EXPECT_EQ(sa.getPaths().getLength(), 1);

  const std::string out = writeText(root);
  EXPECT_NE(out.find("File"), std::string::npos) << out;
  EXPECT_NE(out.find("inc.wrl"), std::string::npos) << out;
  EXPECT_EQ(out.find("one"), std::string::npos) << out;

  SoGroup *copy = file->copyChildren();
  copy->ref();
  EXPECT_EQ(copy->getNumChildren(), 2);
  // A different pointer shows that the nodes were copied, not shared with the File node.
  EXPECT_NE(copy->getChild(0), file->getChildren()->get(0));
  copy->unref();

  // A new name appends the new file's nodes at once.
  put("more.wrl", "#VRML V1.0 ascii\nInfo { string \"three\" }\n");
  file->name.setValue("more.wrl");
  // The two nodes of inc.wrl stay, so 2 + 1 = 3.
  EXPECT_EQ(file->getChildren()->getLength(), 3);
  root->unref();
}

TEST_F(FileTest, MissingNamesAndFilesFailTheRead) {
  struct Case {
    const char *text;
    const char *message;
  };
  const Case cases[] = {
      {"File { name \"nothere.wrl\" }", "Can't open included file \"nothere.wrl\" in File node"},
      {"File {}", "\"name\" field of SoFile node was never set"},
      // A file that includes itself, and one that includes it back.
      {"File { name \"self.wrl\" }", "Can't open included file \"self.wrl\" in File node"},
      {"File { name \"ping.wrl\" }", "Can't open included file \"ping.wrl\" in File node"},
      // Not a regular file.
      {"File { name \"fifo\" }", "Can't open included file \"fifo\" in File node"},
  };
  put("self.wrl", "#VRML V1.0 ascii\nFile { name \"self.wrl\" }\n");
  // The scene names ping, ping names pong and pong names ping again: without a check for files
  // already being read, this would never end.
  put("ping.wrl", "#VRML V1.0 ascii\nFile { name \"pong.wrl\" }\n");
  put("pong.wrl", "#VRML V1.0 ascii\nFile { name \"ping.wrl\" }\n");
  const std::string fifo = dir + "/fifo";
  // Opening a FIFO to read waits for a writer, and none comes: a reader that simply opened it
  // would hang the test.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  made.push_back(fifo);
  for (const Case &c : cases) {
    // Otherwise a message left by an earlier case could satisfy this one.
    errors.clear();
    EXPECT_EQ(readScene(std::string("#VRML V1.0 ascii\n") + c.text), nullptr) << c.text;
    EXPECT_TRUE(sawError(c.message)) << c.text;
  }
}

TEST_F(FileTest, ABrokenIncludedFileEnds) {
  // The first node is good, the second has an unknown field, and stray braces and an unclosed node
  // follow. The good start must not save the read.
  put("bad.wrl", "#VRML V1.0 ascii\nInfo { string \"ok\" }\nInfo { nofield 1 }\n}}} Info {\n");
  EXPECT_EQ(readScene("#VRML V1.0 ascii\nFile { name \"bad.wrl\" }"), nullptr);
}

}  // namespace

// Translate1 as a user sees it from outside: one move's callbacks, what a
// written dragger leaves out, and resource geometry from SO_DRAGGER_DIR
// (which only the first dragger of a process reads, so that case runs in a
// fresh copy of this test program).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "SoSFNode.h"
#include "SoSwitch.h"
#include "SoTranslate1Dragger.h"
#include "event_scene.h"
#include "SceneText.h"

namespace {

// Checks the one-axis dragger through its public effects: callbacks, switch states, written text
// and replaced geometry. The first two tests use the event scene or a write and read round trip in
// this process. The resource test writes a geometry file to a temporary directory, then forks and
// executes this same program with a filter that selects the child test. Two environment variables
// carry the directory and the permission to run, and the exit status brings the result back.
struct Translate1Outside : public ::testing::Test, public EventScene {};

TEST_F(Translate1Outside, OneMoveRunsTheValueChangedCallbacksOnce) {
  SoTranslate1Dragger *d = new SoTranslate1Dragger;
  root->addChild(d);
  int changed = 0;
  // The lambda captures nothing, so it converts to the plain function pointer a callback needs;
  // the counter travels as the user data.
  d->addValueChangedCallback([](void *c, SoDragger *) { ++*static_cast<int *>(c); }, &changed);
  ASSERT_TRUE(button1(SoButtonEvent::DOWN, 50, 50));
  move(75, 50);
  EXPECT_TRUE(button1(SoButtonEvent::UP, 75, 50));
  EXPECT_TRUE(d->translation.getValue().equals(SbVec3f(1, 0, 0), 1e-5f));
  EXPECT_EQ(changed, 1);
  // After the release both switches must be back on child 0, the inactive look.
  for (const char *s : {"translatorSwitch", "feedbackSwitch"})
    EXPECT_EQ(static_cast<SoSwitch *>(static_cast<SoSFNode *>(d->getField(s))->getValue())->whichChild.getValue(), 0);
}

TEST_F(Translate1Outside, AWrittenDraggerLeavesOutItsGeometryAndReadsBack) {
  SoTranslate1Dragger *d = new SoTranslate1Dragger;
  d->ref();
  std::string text = writeScene(d);
  EXPECT_NE(text.find("Translate1Dragger"), std::string::npos) << text;
  // The translation still has its default value here, so even that field name must be missing from
  // the text.
  for (const char *absent : {"translatorSwitch", "translator ", "translatorActive", "feedback", "renderCaching",
                             "boundingBoxCaching", "pickCulling", "isActive", "translation"})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent << "\n" << text;
  d->translation = SbVec3f(1, 2, 3);
  text = writeScene(d);
  SoNode *back = readNode(text);
  ASSERT_NE(back, nullptr) << text;
  ASSERT_TRUE(back->isOfType(SoTranslate1Dragger::getClassTypeId()));
  SoTranslate1Dragger *r = static_cast<SoTranslate1Dragger *>(back);
  EXPECT_EQ(r->translation.getValue(), SbVec3f(1, 2, 3));
  // Row 3 of the matrix holds the translation, so [3][2] is z. It shows that reading the field
  // also moved the motion matrix.
  EXPECT_NEAR(r->getMotionMatrix()[3][2], 3.0f, 1e-6f);
  back->unref();
  d->unref();
}

// Runs only as the child of the next test, in a process of its own.
TEST(Translate1ResourceChild, ShowsTheResourceFromTheDirectory) {
  // In an ordinary run the variable is unset and the test leaves at once.
  if (getenv("GLIMMORA_TRANSLATE1_RESOURCE_CHILD") == nullptr) GTEST_SKIP() << "runs in a child process";
  SoInteraction::init();
  SoTranslate1Dragger *d = new SoTranslate1Dragger;
  d->ref();
  SoNode *translator = static_cast<SoSFNode *>(d->getField("translator"))->getValue();
  ASSERT_NE(translator, nullptr);
  EXPECT_EQ(translator->getName(), SbName("translate1Translator"));
  ASSERT_TRUE(translator->isOfType(SoGroup::getClassTypeId()));
  ASSERT_EQ(static_cast<SoGroup *>(translator)->getNumChildren(), 1);
  EXPECT_EQ(static_cast<SoGroup *>(translator)->getChild(0)->getTypeId(), SoType::fromName("Sphere"));
  d->unref();
}

TEST(Translate1Resource, SoDraggerDirReplacesTheCompiledInNode) {
  // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
  // pointer to a literal.
  char dir[] = "/tmp/translate1ResXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string file = std::string(dir) + "/translate1Dragger.tsr";
  {
    // The enclosing block closes the stream, which puts the text on disk before the child process
    // looks for it.
    std::ofstream f(file);
    f << "#VRML V1.0 ascii\nDEF translate1Translator Separator { Sphere { } }\n";
  }
  char self[4096];
  // readlink adds no terminating zero; asking for one byte less than the buffer holds leaves room
  // to add it.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  self[n] = '\0';
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Both variables are set after the fork, so the parent's environment stays unchanged, and
    // before execv, which passes them on.
    setenv("SO_DRAGGER_DIR", dir, 1);
    setenv("GLIMMORA_TRANSLATE1_RESOURCE_CHILD", "1", 1);
    const int devnull = open("/dev/null", O_WRONLY);
    // The child's own test report goes to /dev/null, so it does not mix with the parent's output.
    if (devnull >= 0) dup2(devnull, 1);
    char filter[] = "--gtest_filter=Translate1ResourceChild.*";
    char *argv[] = {self, filter, nullptr};
    execv(self, argv);
    // execv returns only on failure. _exit then leaves without running the exit handlers copied
    // from the parent, and 127 makes the status check below fail.
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // rmdir removes only an empty directory, so the file goes first.
  unlink(file.c_str());
  rmdir(dir);
}

}  // namespace

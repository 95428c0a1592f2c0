// The clipboard: scene data through the X CLIPBOARD selection, within this
// process and with another client on the same server (xt_clipboard_program),
// and the viewers' copy and paste of views.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "SoByteStream.h"
#include "SoCube.h"
#include "SoPath.h"
#include "SoPathList.h"
#include "SoPerspectiveCamera.h"
#include "SoSeparator.h"
#include "SoXtClipboard.h"
#include "SoXtFullViewer.h"
#include "XtTestSupport.h"

using namespace xttest;

namespace {

// A program of the test build run on the test display while this process
// keeps its event loop going (it may be serving the selection); answers
// its output, and its exit status in status (-1 when killed).
std::string runAlongside(const std::vector<std::string> &args, int &status, unsigned long ms = 30000) {
  std::vector<std::string> all = {std::string(GLIMMORA_BINARY_DIR) + "/tests/bin/xt_clipboard_program"};
  all.insert(all.end(), args.begin(), args.end());
  status = -1;
  pid_t pid;
  int fd = -1;
  if (!spawnWithOutput(all, pid, fd)) return "";
  fcntl(fd, F_SETFL, O_NONBLOCK);
  std::string text;
  bool exited = runUntil(
      [&] {
        char buf[256];
        ssize_t n;
        while ((n = read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
        int st = 0;
        if (waitpid(pid, &st, WNOHANG) != pid) return false;
        status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        return true;
      },
      ms);
  if (!exited) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  char buf[256];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  close(fd);
  return text;
}

// "key v1 v2 ..." lines.
std::map<std::string, std::vector<float>> valuesOf(const std::string &text) {
  std::map<std::string, std::vector<float>> out;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    words.imbue(std::locale::classic());
    std::string key;
    words >> key;
    float v;
    while (words >> v) out[key].push_back(v);
  }
  return out;
}

class Viewer : public SoXtFullViewer {
 public:
  Viewer() : SoXtFullViewer(nullptr, "clipViewer", TRUE, WITH_NOTHING) {}
  int changes = 0;
  void changeCameraValues(SoCamera *cam) override {
    changes++;
    SoXtFullViewer::changeCameraValues(cam);
  }
};

// A realized widget that can own the selection.
struct Owner {
  Widget shell = nullptr, form = nullptr;
  Owner() {
    shell = makeShell("clipOwner");
    form = makeForm(shell, "form", 20, 20);
    XtRealizeWidget(shell);
    drain();
  }
  ~Owner() {
    XtDestroyWidget(shell);
    drain();
  }
};

struct Received {
  int calls = 0;
  int paths = -1;
  int firstLength = -1;
  SoNode *tail = nullptr;
  ~Received() {
    if (tail != nullptr) tail->unref();
  }
};

void receiveCB(void *data, SoPathList *list) {
  Received *r = static_cast<Received *>(data);
  r->calls++;
  r->paths = list->getLength();
  if (list->getLength() > 0) {
    SoPath *p = (*list)[0];
    r->firstLength = p->getLength();
    if (p->getLength() > 0) {
      r->tail = p->getTail();
      r->tail->ref();
    }
  }
  list->truncate(0);
  delete list;
}

}  // namespace

TEST(SoXtClipboard, CopyAndPasteInOneProcessWithoutTheServer) {
  topLevel();
  Owner o;
  SoXtClipboard clip(o.form);
  SoPerspectiveCamera *cam = new SoPerspectiveCamera;
  cam->ref();
  cam->position = SbVec3f(1, 2, 3);
  clip.copy(static_cast<SoNode *>(cam), CurrentTime);
  EXPECT_TRUE(clip.isOwner());
  // The paste answers at once, before any event is handled.
  Received r;
  clip.paste(CurrentTime, receiveCB, &r);
  EXPECT_EQ(r.calls, 1);
  ASSERT_EQ(r.paths, 1);
  ASSERT_NE(r.tail, nullptr);
  ASSERT_TRUE(r.tail->isOfType(SoPerspectiveCamera::getClassTypeId()));
  EXPECT_EQ(static_cast<SoPerspectiveCamera *>(r.tail)->position.getValue(), SbVec3f(1, 2, 3));
  // The text form is made on demand and is a scene file.
  SoByteStream *text = clip.getAsciiBuffer();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(static_cast<char *>(text->getData()), 16), "#VRML V1.0 ascii");
  EXPECT_EQ(clip.getAsciiBuffer(), text);

  // A copy of no stream drops the data and does not take the selection.
  SoXtClipboard other(o.form);
  other.copy(static_cast<SoByteStream *>(nullptr), CurrentTime);
  EXPECT_EQ(other.getBinaryBuffer(), nullptr);
  EXPECT_FALSE(other.isOwner());
  EXPECT_TRUE(clip.isOwner());
  cam->unref();
}

TEST(SoXtClipboard, AnotherClientGetsTheTargetsAndTheText) {
  topLevel();
  Owner o;
  SoXtClipboard clip(o.form);
  SoSeparator *root = new SoSeparator;
  root->ref();
  root->addChild(new SoCube);
  clip.copy(static_cast<SoNode *>(root), CurrentTime);
  int status = 0;
  std::string out = runAlongside({"targets"}, status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("targets TESSARIN STRING TARGETS\n"), std::string::npos) << out;
  EXPECT_NE(out.find("string #VRML V1.0 ascii\n"), std::string::npos) << out;
  root->unref();
}

TEST(SoXtClipboard, PastesTextFromAnotherClient) {
  topLevel();
  Owner o;
  struct Case {
    const char *text;
    const char *mode;
    bool camera;  // a camera path arrives; else one empty path
  } cases[] = {
      {"just some words", "", false},
      {"#VRML V1.0 ascii\nPath { PerspectiveCamera { position 4 5 6 } 0 }", "", true},
      // An owner that answers TARGETS with no atoms is asked for text.
      {"#VRML V1.0 ascii\nPath { PerspectiveCamera { position 4 5 6 } 0 }", "badtargets", true},
      // A scene file holding no path is no view either.
      {"#VRML V1.0 ascii\nCube {}", "", false},
      // A header alone must not be read past the reply's end.
      {"#VRML V1.0", "", false},
  };
  for (const Case &c : cases) {
    SoXtClipboard clip(o.form);
    std::vector<std::string> args = {std::string(GLIMMORA_BINARY_DIR) + "/tests/bin/xt_clipboard_program", "serve",
                                     c.text};
    if (*c.mode) args.push_back(c.mode);
    pid_t pid;
    int fd = -1;
    ASSERT_TRUE(spawnWithOutput(args, pid, fd));
    char ready[16] = {0};
    ASSERT_GT(read(fd, ready, sizeof ready - 1), 0);
    close(fd);

    Received r;
    clip.paste(CurrentTime, receiveCB, &r);
    EXPECT_TRUE(runUntil([&] { return r.calls > 0; })) << c.text << " " << c.mode;
    EXPECT_EQ(r.calls, 1);
    EXPECT_EQ(r.paths, 1);
    if (c.camera) {
      EXPECT_TRUE(r.tail != nullptr && r.tail->isOfType(SoPerspectiveCamera::getClassTypeId())) << c.text;
      if (r.tail != nullptr && r.tail->isOfType(SoPerspectiveCamera::getClassTypeId())) {
        EXPECT_EQ(static_cast<SoPerspectiveCamera *>(r.tail)->position.getValue(), SbVec3f(4, 5, 6));
      }
    } else {
      EXPECT_EQ(r.firstLength, 0) << c.text;
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
}

TEST(SoXtViewerClipboard, CopyViewInOneProcessPasteViewInAnother) {
  topLevel();
  SoSeparator *root = new SoSeparator;
  root->ref();
  root->addChild(new SoCube);
  Viewer a;
  a.setSceneGraph(root);
  a.show();
  runUntil([&] { return a.isVisible() == TRUE; });
  a.setAutoClipping(FALSE);
  auto *cam = static_cast<SoPerspectiveCamera *>(a.getCamera());
  cam->position = SbVec3f(1, 2, 30);
  cam->orientation = SbRotation(SbVec3f(0, 1, 0), 0.3f);
  cam->nearDistance = 3.5f;
  cam->farDistance = 77.0f;
  cam->focalDistance = 12.0f;
  cam->heightAngle = 0.6f;
  a.copyView(CurrentTime);

  int status = 0;
  std::string out = runAlongside({"paste"}, status);
  ASSERT_EQ(status, 0) << out;
  auto v = valuesOf(out);
  ASSERT_EQ(v["position"].size(), 3u) << out;
  EXPECT_NEAR(v["position"][0], 1.0f, 1e-5f);
  EXPECT_NEAR(v["position"][1], 2.0f, 1e-5f);
  EXPECT_NEAR(v["position"][2], 30.0f, 1e-5f);
  const float *q = cam->orientation.getValue().getValue();
  ASSERT_EQ(v["orientation"].size(), 4u);
  for (int i = 0; i < 4; i++) EXPECT_NEAR(v["orientation"][size_t(i)], q[i], 1e-5f);
  EXPECT_NEAR(v["near"].at(0), 3.5f, 1e-5f);
  EXPECT_NEAR(v["far"].at(0), 77.0f, 1e-5f);
  EXPECT_NEAR(v["focal"].at(0), 12.0f, 1e-5f);
  EXPECT_NEAR(v["heightAngle"].at(0), 0.6f, 1e-5f);

  // Pasting within the process puts the view into another viewer.
  Viewer b;
  b.setSceneGraph(root);
  b.show();
  runUntil([&] { return b.isVisible() == TRUE; });
  b.pasteView(CurrentTime);
  EXPECT_TRUE(runUntil([&] { return b.changes > 0; }));
  EXPECT_EQ(b.getCamera()->position.getValue(), SbVec3f(1, 2, 30));
  EXPECT_EQ(static_cast<SoPerspectiveCamera *>(b.getCamera())->heightAngle.getValue(), 0.6f);
  b.setSceneGraph(nullptr);
  a.setSceneGraph(nullptr);
  root->unref();
}

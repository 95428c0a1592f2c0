// A VrmlViewer built in the test process: what a world load puts under the
// common root, the error boxes' texts, the request queue against a
// loopback HTTP server, viewpoints by URL fragment, history moves and
// Save As of a compressed world.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glx.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "BrowserTestSupport.h"
#include "FileSizeLimit.h"
#include "EventPump.h"
#include "../xt/XtTestSupport.h"
#include "RequestQueue.h"
#include "ScriptedHttpServer.h"
#include "SoBaseColor.h"
#include "SoCallback.h"
#include "SoCamera.h"
#include "SoCube.h"
#include "SoGLRenderAction.h"
#include "SoLightModel.h"
#include "SoOrthographicCamera.h"
#include "SoDirectionalLight.h"
#include "SoDrawStyleElement.h"
#include "SoPerspectiveCamera.h"
#include "SoSwitch.h"
#include "SoText2.h"
#include "PreferencesDialog.h"
#include "RenderBudget.h"
#include "ReplaceFile.h"
#include "SoXt.h"
#include "TestFiles.h"
#include "VRML.h"
#include "VrmlLOD.h"
#include "VrmlTexture2.h"
#include "VrmlViewer.h"
#include "VrmlViewerChrome.h"
#include "WWWAnchor.h"
#include "ImageFixtures.h"
#include "MainWindowTestSupport.h"

#include <X11/IntrinsicP.h>
#include <X11/CompositeP.h>
#include <Xm/FileSB.h>
#include <Xm/Text.h>
#include <Xm/TextF.h>
#include <Xm/MessageB.h>  // after the toolkit headers: its macros clash with them
#include "DialogTestSupport.h"
#include "VrmlHistory.h"
#include "WorldSession.h"

using glimmora_pump::pumpUntil;
using glimmora_pump::pumpUntilIdle;
using glimmora_test::endKeyboardMotion;
using glimmora_test::screenPixel;
using glimmora_test::squareWorld;
using glimmora_test::startKeyboardMotion;

using glimmora_test::Box;
using glimmora_test::findDialogs;
using glimmora_test::takeErrorBoxes;
using glimmora_test::textOf;

namespace {

// The process's one main window, shown on the test's Xvfb.
VrmlViewer *window() { return glimmora_test::mainWindow(); }

bool queueEmpty() { return glimmora_test::mainWindowIdle(); }

// Loads a world as the File menu does and waits until it is in place.
void load(const std::string &path) { glimmora_test::loadIntoMainWindow(path); }

std::string gzipped(const std::string &text) {
  glimmora_test::TempDir tmp;
  std::string path = tmp.file("z.gz");
  gzFile g = gzopen(path.c_str(), "wb");
  gzwrite(g, text.data(), static_cast<unsigned>(text.size()));
  gzclose(g);
  return glimmora_test::readFile(path);
}

const char kCamerasWorld[] =
    "#VRML V1.0 ascii\n"
    "Separator {\n"
    "  DEF Cameras Switch { whichChild -1\n"
    "    PerspectiveCamera { position 0 0 10 }\n"
    "    PerspectiveCamera { position 0 0 20 }\n"
    "    PerspectiveCamera { position 0 0 30 }\n"
    "  }\n"
    "%INLINES%"
    "  Cube {}\n"
    "}\n";

class Viewer : public ::testing::Test {
 protected:
  void SetUp() override {
    glimmora_test::setUpMainWindow();
    takeErrorBoxes();
  }
  // The source of a world of one cube that takes 100 KB, written as w.wrl.
  std::string bigSource() {
    std::string text = "#VRML V1.0 ascii\nSeparator { Cube { } }\n";
    while (text.size() < 100000) text += "# a comment line that takes room in the saved source\n";
    EXPECT_TRUE(glimmora_test::writeFile(tmp.file("w.wrl"), text));
    return text;
  }
  glimmora_test::TempDir tmp;
};

}  // namespace

TEST_F(Viewer, WorldLoadBuildsTheRootAroundTheWorld) {
  struct Case {
    std::string body;
    bool camera, headlight;
    std::string title;
  };
  const Case cases[] = {
      {"Separator { DEF BackgroundColor Info { string \"0 0 1\" } LightModel { model BASE_COLOR }"
       " Material { diffuseColor 1 0 0 } Cube {} }",
       true, false, "Glimmora: w.wrl (Walk Viewer)"},
      {"Separator { DEF Title Info { string \"Hall\" } DirectionalLight {} Cube {} }", true, false,
       "Glimmora: Hall (Walk Viewer)"},
      {"Separator { LightModel { model PHONG } PerspectiveCamera {} Cube {} }", false, true,
       "Glimmora: w.wrl (Walk Viewer)"},
      {"DEF Exhibit Separator { Cube {} }", true, true, "Glimmora: w.wrl (Examiner Viewer)"},
      {"DEF walk Separator { Cube {} }", true, true, "Glimmora: w.wrl (Walk Viewer)"},
      {"DEF walk Separator { DEF Viewer Info { string \"examiner\" } Cube {} }", true, true,
       "Glimmora: w.wrl (Examiner Viewer)"},
      // "Walk" is no viewer hint (lower case only): the top node's name decides.
      {"DEF Exhibit Separator { DEF Viewer Info { string \"Walk\" } Cube {} }", true, true,
       "Glimmora: w.wrl (Examiner Viewer)"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.body);
    const std::string path = tmp.file("w.wrl");
    ASSERT_TRUE(glimmora_test::writeFile(path, "#VRML V1.0 ascii\n" + c.body + "\n"));
    load(path);
    VrmlViewer *w = window();
    VrmlSeparator *root = w->getRoot();
    ASSERT_NE(w->getScene(), nullptr);
    std::vector<SoNode *> expect;
    expect.push_back(nullptr);  // start callback
    if (c.headlight) expect.push_back(w->getHeadlight());
    if (c.camera) expect.push_back(nullptr);  // the made camera
    expect.push_back(nullptr);                // the cap of the world's detail
    expect.push_back(w->getScene());
    expect.push_back(nullptr);  // finish callback
    ASSERT_EQ(root->getNumChildren(), static_cast<int>(expect.size()));
    EXPECT_TRUE(root->getChild(0)->isOfType(SoCallback::getClassTypeId()));
    EXPECT_TRUE(root->getChild(root->getNumChildren() - 1)->isOfType(SoCallback::getClassTypeId()));
    for (size_t i = 1; i + 1 < expect.size(); i++)
      if (expect[i] != nullptr) {
        EXPECT_EQ(root->getChild(static_cast<int>(i)), expect[i]) << i;
      }
    if (c.camera) {
      EXPECT_TRUE(root->getChild(c.headlight ? 2 : 1)->isOfType(SoPerspectiveCamera::getClassTypeId()));
    }
    EXPECT_EQ(w->isHeadlightOn() != 0, c.headlight);
    EXPECT_STREQ(w->getTitle(), c.title.c_str());
    EXPECT_STREQ(VRML::currentURL.url.getString(), ("file:" + path).c_str());
    EXPECT_TRUE(takeErrorBoxes().empty());
  }
  EXPECT_EQ(window()->getBackgroundColor(), SbColor(0, 0, 0));  // no hint in the last world
}

TEST_F(Viewer, HeadlightTogglesBackToTheSameRoot) {
  const std::string path = tmp.file("w.wrl");
  ASSERT_TRUE(glimmora_test::writeFile(path, "#VRML V1.0 ascii\nSeparator { Cube {} }\n"));
  load(path);
  VrmlSeparator *root = window()->getRoot();
  const int before = root->getNumChildren();
  const int on = window()->isHeadlightOn();
  window()->setHeadlightOn(!on);
  window()->setHeadlightOn(on);
  EXPECT_EQ(root->getNumChildren(), before);
  EXPECT_EQ(window()->isHeadlightOn(), on);
  const float speed = window()->getWalkViewer()->getMotionSpeed();
  window()->multiplyMotionSpeed(0.0f);  // 0 and 1 change nothing
  window()->multiplyMotionSpeed(1.0f);
  EXPECT_FLOAT_EQ(window()->getWalkViewer()->getMotionSpeed(), speed);
  window()->multiplyMotionSpeed(5.0f);
  EXPECT_FLOAT_EQ(window()->getWalkViewer()->getMotionSpeed(), speed * 5.0f);
  window()->resetMotionSpeed();
  EXPECT_FLOAT_EQ(window()->getWalkViewer()->getMotionSpeed(), speed);
}

// A world that cannot be opened (File > Open, a remote request, the
// command line) gives its error box. The world on display stays as it
// was: the same scene, URL, title and history, nothing left in progress.
TEST_F(Viewer, FailedWorldsShowTheirErrorBoxAndKeepTheWorldOnDisplay) {
  ASSERT_TRUE(glimmora_test::writeFile(tmp.file("notes.wrl"), "this is not a world\n"));
  ASSERT_TRUE(glimmora_test::writeFile(tmp.file("empty.wrl"), ""));
  ASSERT_EQ(mkdir(tmp.file("folder.wrl").c_str(), 0700), 0);
  const std::string start = tmp.file("start.wrl");
  ASSERT_TRUE(glimmora_test::writeFile(start, "#VRML V1.0 ascii\nSeparator { Cube {} }\n"));
  load(start);
  const VrmlSeparator *shown = window()->getScene();
  ASSERT_NE(shown, nullptr);
  const std::string url = VRML::currentURL.url.getString();
  const std::string title = window()->getTitle();
  const int entries = window()->getSession().getHistory().getNumEntries(),
            current = window()->getSession().getHistory().getCurrentIndex();
  struct Case {
    std::string file, url, text;
  };
  const Case cases[] = {
      {"", "http://127.0.0.1:1/x.wrl", "Could not connect to server, cannot transfer data."},
      {tmp.file("missing.wrl"), "file:" + tmp.file("missing.wrl"),
       "Could not find or open file, cannot transfer data."},
      {tmp.file("folder.wrl"), "file:" + tmp.file("folder.wrl"), "Could not find or open file, cannot transfer data."},
      {tmp.file("notes.wrl"), "file:" + tmp.file("notes.wrl"), "File does not contain valid VRML data."},
      {tmp.file("empty.wrl"), "file:" + tmp.file("empty.wrl"), "File does not contain valid VRML data."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.url);
    if (c.file.empty()) {
      window()->loadURLData(nullptr, c.url.c_str());
    } else {
      window()->fileMode = 1;  // File > Open
      window()->doFileIO(c.file.c_str());
    }
    ASSERT_TRUE(pumpUntil(queueEmpty));
    std::vector<Box> boxes = takeErrorBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Error");
    EXPECT_EQ(boxes[0].message, c.text + "\n" + c.url);
    EXPECT_EQ(window()->getScene(), shown) << "the world on display stays";
    EXPECT_EQ(VRML::currentURL.url.getString(), url);
    EXPECT_EQ(std::string(window()->getTitle()), title);
    EXPECT_EQ(window()->getSession().getHistory().getNumEntries(), entries);
    EXPECT_EQ(window()->getSession().getHistory().getCurrentIndex(), current);
    EXPECT_EQ(window()->getSession().getFetchingState(), VrmlViewer::FETCH_IDLE);
  }
  // The world kept is the one drawn and picked: Reload still reads it.
  window()->getSession().reload();
  ASSERT_TRUE(pumpUntil(queueEmpty));
  EXPECT_TRUE(takeErrorBoxes().empty());
  ASSERT_NE(window()->getScene(), nullptr);
  EXPECT_EQ(VRML::currentURL.url.getString(), url);
}

// With no world on display there is nothing to keep: the failed URL names
// the empty window and the history, as for any world asked for.
TEST_F(Viewer, AFailedFirstWorldNamesTheEmptyWindow) {
  window()->getSession().show(nullptr, nullptr);
  const std::string missing = tmp.file("missing.wrl");
  window()->loadURLData(missing.c_str(), ("file:" + missing).c_str());
  ASSERT_TRUE(pumpUntil(queueEmpty));
  std::vector<Box> boxes = takeErrorBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].message, "Could not find or open file, cannot transfer data.\nfile:" + missing);
  EXPECT_EQ(window()->getScene(), nullptr);
  EXPECT_EQ(std::string(window()->getTitle()), "Glimmora: missing.wrl (Walk Viewer)");
  EXPECT_EQ(VRML::currentURL.url.getString(), "file:" + missing);
}

// A world that holds no nodes (a header alone, or one empty separator) is
// shown, blank, and a "Warning" box says there is nothing to show.
TEST_F(Viewer, AnEmptyWorldIsShownWithAWarning) {
  const std::string texts[] = {"#VRML V1.0 ascii\n", "#VRML V1.0 ascii\n# only a comment\n",
                               "#VRML V1.0 ascii\nSeparator { }\n"};
  int n = 0;
  for (const std::string &text : texts) {
    SCOPED_TRACE(text);
    const std::string path = tmp.file("empty" + std::to_string(n++) + ".wrl");
    ASSERT_TRUE(glimmora_test::writeFile(path, text));
    window()->loadURLData(path.c_str(), ("file:" + path).c_str());
    ASSERT_TRUE(pumpUntil(queueEmpty));
    std::vector<Box> boxes = takeErrorBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Warning");
    EXPECT_EQ(boxes[0].message, "The world is empty, there is nothing to show.\nfile:" + path);
    ASSERT_NE(window()->getScene(), nullptr);
    EXPECT_EQ(window()->getScene()->getNumChildren(), 0);
    EXPECT_EQ(VRML::currentURL.url.getString(), "file:" + path);
  }
  // A world with something in it brings no box.
  const std::string cube = tmp.file("cube.wrl");
  ASSERT_TRUE(glimmora_test::writeFile(cube, "#VRML V1.0 ascii\nSeparator { Cube {} }\n"));
  load(cube);
  EXPECT_TRUE(takeErrorBoxes().empty());
}

TEST_F(Viewer, InlinesAreFetchedOnceEachAndFragmentsChangeTheView) {
  std::string inlines;
  std::map<std::string, std::string> routes;
  for (int i = 0; i < 10; i++) {
    inlines += "  WWWInline { name \"i" + std::to_string(i) + ".wrl\" }\n";
    routes["/i" + std::to_string(i) + ".wrl"] =
        ScriptedHttpServer::world("#VRML V1.0 ascii\nSeparator { Sphere { radius 0." + std::to_string(i) + " } }\n");
  }
  std::string world = kCamerasWorld;
  world.replace(world.find("%INLINES%"), 9, inlines);
  routes["/w.wrl"] = ScriptedHttpServer::world(world);
  ScriptedHttpServer server({}, tmp.file("log"), routes);

  window()->loadURLData(nullptr, server.url("/w.wrl").c_str());
  auto requestCount = [&] {
    std::string log = server.requests();
    size_t n = 0;
    for (size_t at = log.find("GET "); at != std::string::npos; at = log.find("GET ", at + 1)) n++;
    return n;
  };
  ASSERT_TRUE(pumpUntil([&] { return requestCount() >= 11 && queueEmpty(); }, 60)) << server.requests();
  // Time for a wrong extra request to be made: once the loop is idle the
  // program has nothing more to send.
  pumpUntilIdle();
  // The world first, then each inline once (several may be under way at
  // once: the server notes "OVERLAP").
  std::vector<std::string> asked;
  const std::regex get("GET (/[^ ]*) HTTP");
  const std::string log = server.requests();
  for (std::sregex_iterator m(log.begin(), log.end(), get), end; m != end; ++m) asked.push_back((*m)[1]);
  ASSERT_EQ(asked.size(), 11u) << log;
  EXPECT_EQ(asked[0], "/w.wrl");
  std::sort(asked.begin() + 1, asked.end());
  for (int i = 0; i < 10; i++) EXPECT_EQ(asked[static_cast<size_t>(i) + 1], "/i" + std::to_string(i) + ".wrl");
  EXPECT_TRUE(takeErrorBoxes().empty());

  // The "Cameras" switch's unnamed cameras got their view names.
  SoSwitch *cameras = static_cast<SoSwitch *>(SoNode::getByName("Cameras"));
  ASSERT_NE(cameras, nullptr);
  EXPECT_EQ(cameras->getChild(0)->getName(), "Entry_View");
  EXPECT_EQ(cameras->getChild(1)->getName(), "View_1");
  EXPECT_EQ(cameras->getChild(2)->getName(), "View_2");
  EXPECT_EQ(window()->getCurrentViewer()->getCamera(), cameras->getChild(0));

  window()->fetchURL(SbString((server.url("/w.wrl") + "#View_2").c_str()));
  EXPECT_TRUE(queueEmpty());
  ASSERT_TRUE(pumpUntil([&] { return window()->getCurrentViewer()->getCamera() == cameras->getChild(2); }));
  pumpUntilIdle();
  EXPECT_EQ(requestCount(), 11u);  // no request
  EXPECT_EQ(cameras->whichChild.getValue(), 2);
  EXPECT_EQ(window()->vistaPoints.getChosenCamera(), cameras->getChild(2));
  EXPECT_EQ(window()->getCurrentViewer()->getCamera(), cameras->getChild(2));
}

TEST_F(Viewer, SaveAsWritesTheDecodedSourceByteForByte) {
  const std::string text = "#VRML V1.0 ascii\n# kept as read\nSeparator {\n  Cube { width 3 }\n}\n";
  const std::string path = tmp.file("w.wrl.gz");
  ASSERT_TRUE(glimmora_test::writeFile(path, gzipped(text)));
  load(path);
  ASSERT_NE(window()->getScene(), nullptr);
  const std::string out = tmp.file("saved.wrl");
  EXPECT_TRUE(window()->writeFile(out.c_str()));
  EXPECT_EQ(glimmora_test::readFile(out), text);

  // A place that cannot be written: the box names the path and the system's reason.
  const std::string bad = tmp.file("no/such/dir/x.wrl");
  EXPECT_FALSE(window()->writeFile(bad.c_str()));
  std::vector<Box> boxes = takeErrorBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "File Error Dialog");
  EXPECT_EQ(boxes[0].message, "Error creating file: " + bad + "\nNo such file or directory");
}

// Save As over the user's 40 KB file on a disk that fills up (this
// process's files may not grow past 64 KB while it saves; the world's
// source takes 100 KB): the user's file keeps its bytes, nothing is left
// beside it, and the box says the file was not changed.
TEST_F(Viewer, SaveAsOnAFullDiskLeavesTheFileAsItWas) {
  const std::string text = bigSource();
  load(tmp.file("w.wrl"));
  ASSERT_NE(window()->getScene(), nullptr);
  glimmora_test::TempDir place;
  const std::string mine = place.file("mine.wrl");
  const std::string user(40 << 10, 'u');
  ASSERT_TRUE(glimmora_test::writeFile(mine, user));

  int written = -1;
  ASSERT_TRUE(glimmora_test::underFileSizeLimit(64 << 10, [&] { written = window()->writeFile(mine.c_str()); }));

  EXPECT_FALSE(written);
  EXPECT_EQ(glimmora_test::readFile(mine), user);
  EXPECT_EQ(glimmora_test::countFilesStartingWith(place.path(), {""}), 1) << "a file was left beside it";
  std::vector<Box> boxes = takeErrorBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "File Error Dialog");
  EXPECT_EQ(boxes[0].message, "Error writing file: " + mine + "\nFile too large\nThe file was not changed.");

  // With room, the same Save As replaces it.
  EXPECT_TRUE(window()->writeFile(mine.c_str()));
  EXPECT_EQ(glimmora_test::readFile(mine), text);
  EXPECT_EQ(glimmora_test::countFilesStartingWith(place.path(), {""}), 1);
}

namespace {
// Runs f as a user the permissions of files apply to: root as nobody (its
// effective user and group only, back to root afterwards), anyone else as
// itself. False when root could not become nobody.
bool asUserThePermissionsApplyTo(const std::function<void()> &f) {
  if (geteuid() != 0) {
    f();
    return true;
  }
  if (setegid(65534) != 0) return false;
  if (seteuid(65534) != 0) {
    EXPECT_EQ(setegid(0), 0);
    return false;
  }
  f();
  EXPECT_EQ(seteuid(0), 0);
  EXPECT_EQ(setegid(0), 0);
  return true;
}

int saveFaultAt, saveFaultError, saveWrites;
}  // namespace

// Save As over the user's file in a folder where the user may make no
// file: the file is written in place, and nothing is made beside it. A
// disk that fails while the old bytes are written over leaves it partly
// written, and the box says so; a disk that is full past the old end
// leaves it as it was, and the box says that.
TEST_F(Viewer, SaveAsInAFolderWhereNoFileMayBeMadeWritesInPlace) {
  const std::string text = bigSource();
  load(tmp.file("w.wrl"));
  ASSERT_NE(window()->getScene(), nullptr);
  glimmora_test::TempDir place;
  ASSERT_EQ(chmod(place.path().c_str(), 0755), 0);
  const std::string folder = place.file("shut");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  const std::string mine = folder + "/mine.wrl";
  const std::string user(40 << 10, 'u');
  struct Case {
    const char *what;
    int writeAt, error;
    bool written;
    std::string box;  // after the path; empty: none
    bool userKept;
  };
  const Case cases[] = {
      {"room for it", 0, 0, true, "", false},
      {"a disk that fails over the old bytes", 2, EIO, false,
       "\nInput/output error\nNo new file could be made in its folder, so it was written over in place: it is now "
       "only partly written.",
       false},
      {"a disk full past the old end", 1, ENOSPC, false, "\nNo space left on device\nThe file was not changed.", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    ASSERT_TRUE(glimmora_test::writeFile(mine, user));
    ASSERT_EQ(chmod(mine.c_str(), 0666), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    saveFaultAt = c.writeAt;
    saveFaultError = c.error;
    saveWrites = 0;
    if (c.writeAt > 0)
      replaceFileWriteFault = [](int, size_t) { return ++saveWrites == saveFaultAt ? saveFaultError : 0; };
    int written = -1;
    const bool ran = asUserThePermissionsApplyTo([&] { written = window()->writeFile(mine.c_str()); });
    replaceFileWriteFault = nullptr;
    if (!ran) {
      chmod(folder.c_str(), 0755);
      GTEST_SKIP() << "root could not become another user";
    }
    EXPECT_EQ(written != 0, c.written);
    if (c.written) {
      EXPECT_EQ(glimmora_test::readFile(mine), text);
    }
    if (c.userKept) {
      EXPECT_EQ(glimmora_test::readFile(mine), user);
    }
    EXPECT_EQ(glimmora_test::countFilesStartingWith(folder, {""}), 1) << "a file was made beside it";
    std::vector<Box> boxes = takeErrorBoxes();
    if (c.box.empty()) {
      EXPECT_TRUE(boxes.empty());
    } else {
      ASSERT_EQ(boxes.size(), 1u);
      // The box breaks a line too long for it at a blank: the words and
      // their order are what is checked.
      auto words = [](std::string s) {
        std::replace(s.begin(), s.end(), '\n', ' ');
        return s;
      };
      EXPECT_EQ(words(boxes[0].message), words("Error writing file: " + mine + c.box));
    }
  }
  chmod(folder.c_str(), 0755);
}

namespace {
// The managed dialogs called name, which the caller closes.
std::vector<Widget> dialogs(const char *name) {
  pumpUntilIdle();
  std::vector<Widget> found;
  findDialogs(SoXt::getTopLevelWidget(), name, found);
  return found;
}

std::string fieldText(Widget dialog, const char *name) {
  Widget w = XtNameToWidget(dialog, (std::string("*") + name).c_str());
  if (w == nullptr) return "<missing>";
  char *t = XmIsTextField(w) ? XmTextFieldGetString(w) : XmTextGetString(w);
  std::string s = t != nullptr ? t : "";
  XtFree(t);
  return s;
}

std::string titleOf(Widget dialog) {
  XmString t = nullptr;
  XtVaGetValues(dialog, XmNdialogTitle, &t, nullptr);
  std::string s = textOf(t);
  XmStringFree(t);
  return s;
}

void closeAll(const std::vector<Widget> &ds) {
  for (Widget d : ds) XtDestroyWidget(XtParent(d));
  pumpUntilIdle();
}
}  // namespace

TEST_F(Viewer, DialogsShowTheWorldAndTheHistory) {
  const std::string path = tmp.file("hall.wrl");
  ASSERT_TRUE(glimmora_test::writeFile(path,
                                       "#VRML V1.0 ascii\nSeparator {\n"
                                       "  DEF Title Info { string \"Hall\" }\n"
                                       "  DEF SceneInfo Info { string \"A hall of cubes\" }\n"
                                       "  Cube {}\n}\n"));
  load(path);
  const std::string url = "file:" + path;

  window()->getLocation();
  std::vector<Widget> open = dialogs("Open Location");
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(titleOf(open[0]), "Glimmora: Open Location");
  EXPECT_EQ(fieldText(open[0], "LocationText"), url);  // starts with the current world
  closeAll(open);

  XtManageChild(window()->showDocumentInfo());
  std::vector<Widget> info = dialogs("Doc Info");
  ASSERT_EQ(info.size(), 1u);
  EXPECT_EQ(titleOf(info[0]), "Glimmora: Document Information");
  EXPECT_EQ(fieldText(info[0], "Titletext"), "Hall");
  EXPECT_EQ(fieldText(info[0], "LocationText"), url);
  EXPECT_EQ(fieldText(info[0], "Information"), "A hall of cubes");
  XtUnmanageChild(info[0]);

  window()->createHistoryView();
  window()->createHistoryView();  // each is a dialog of its own
  std::vector<Widget> views = dialogs("ViewHistory");
  ASSERT_EQ(views.size(), 2u);
  Widget list = XtNameToWidget(views[0], "*history");
  ASSERT_NE(list, nullptr);
  int count = 0;
  XmStringTable items = nullptr;
  XtVaGetValues(list, XmNitemCount, &count, XmNitems, &items, nullptr);
  EXPECT_EQ(count, window()->getSession().getHistory().getNumEntries());
  ASSERT_GT(count, 0);
  EXPECT_EQ(textOf(items[0]), "Hall     " + url);  // newest first
  closeAll(views);

  window()->createSourceView();
  std::vector<Widget> source = dialogs("View Source");
  ASSERT_EQ(source.size(), 1u);
  EXPECT_EQ(fieldText(source[0], "VRML Ascii"), glimmora_test::readFile(path));
  closeAll(source);

  window()->getAboutGlimmora();
  window()->getAboutKRV();
  std::vector<Widget> about = dialogs("About Glimmora");
  std::vector<Widget> krv = dialogs("About KRV");
  ASSERT_EQ(about.size(), 1u);
  ASSERT_EQ(krv.size(), 1u);
  EXPECT_EQ(titleOf(about[0]), "Glimmora: About Glimmora");
  EXPECT_EQ(titleOf(krv[0]), "Glimmora: About KRV");
  XmString aboutText = nullptr;
  XtVaGetValues(about[0], XmNmessageString, &aboutText, nullptr);
  const std::string aboutLines = textOf(aboutText);
  XmStringFree(aboutText);
  EXPECT_TRUE(std::regex_search(aboutLines, std::regex("(^|\n)Version [0-9]+\\.[0-9]+\\.[0-9]+(\n|$)"))) << aboutLines;
  closeAll(about);
  closeAll(krv);
}

// A source of megabytes (here comment lines, as cheap to read as they are
// large) is shown up to its first megabyte, cut after a whole line, with a
// line that says how many bytes were left out; Save As still writes all
// of it.
TEST_F(Viewer, ViewSourceShowsABoundedPrefixAndSaysWhatIsLeftOut) {
  std::string text = "#VRML V1.0 ascii\nSeparator { Cube { } }\n";
  while (text.size() < (size_t(3) << 20))
    text += "# a comment line of the kind a large world is made of, " + std::to_string(text.size()) + "\n";
  const std::string path = tmp.file("long.wrl");
  ASSERT_TRUE(glimmora_test::writeFile(path, text));
  load(path);
  ASSERT_NE(window()->getScene(), nullptr);
  window()->createSourceView();
  std::vector<Widget> source = dialogs("View Source");
  ASSERT_EQ(source.size(), 1u);
  const std::string shown = fieldText(source[0], "VRML Ascii");
  closeAll(source);
  const size_t cut = shown.rfind("\n[");
  ASSERT_NE(cut, std::string::npos) << shown.substr(shown.size() > 200 ? shown.size() - 200 : 0);
  const std::string prefix = shown.substr(0, cut + 1);
  EXPECT_LE(prefix.size(), size_t(1) << 20);
  EXPECT_GT(prefix.size(), (size_t(1) << 20) - 200);
  EXPECT_EQ(text.compare(0, prefix.size(), prefix), 0) << "the prefix is the source's own first lines";
  char line[200];
  snprintf(line, sizeof line, VrmlViewer::sourceCutText, text.size() - prefix.size());
  EXPECT_EQ(shown.substr(cut + 1), std::string(line) + "\n");
  const std::string out = tmp.file("saved.wrl");
  EXPECT_TRUE(window()->writeFile(out.c_str()));
  EXPECT_EQ(glimmora_test::readFile(out), text);
}

// File > Open's dialog is wide enough to show a whole path of the length
// a person's folders have, in the line that takes the file's name.
TEST_F(Viewer, FileDialogShowsAWholePath) {
  window()->fileMode = 1;
  window()->getFileName();
  Widget box = XtNameToWidget(window()->getWidget(), "*File Dialog");
  ASSERT_NE(box, nullptr);
  pumpUntil([&] { return XtIsRealized(box) && XtIsManaged(box); });
  pumpUntilIdle();
  Widget text = XmFileSelectionBoxGetChild(box, XmDIALOG_TEXT);
  ASSERT_NE(text, nullptr);
  const char path[] = "/home/someone/vrml/worlds-of-1996/a-hall-of-cubes.wrl";
  XmFontList fonts = nullptr;
  Dimension width = 0;
  XtVaGetValues(text, XmNfontList, &fonts, XmNwidth, &width, nullptr);
  ASSERT_NE(fonts, nullptr);
  XmString s = XmStringCreateLocalized(const_cast<char *>(path));
  const Dimension needed = XmStringWidth(fonts, s);
  XmStringFree(s);
  EXPECT_GT(width, needed) << "the name line is " << width << " pixels wide";
  XtUnmanageChild(box);
  pumpUntilIdle();
}

TEST_F(Viewer, TexturesArriveAndTwoFailuresShowOneBox) {
  ASSERT_TRUE(writeRgb(tmp.file("red.rgb"), 2, 2, 3, [](int, int, int c) { return c == 0 ? 255 : 0; }));
  const std::string path = tmp.file("textures.wrl");
  ASSERT_TRUE(glimmora_test::writeFile(path,
                                       "#VRML V1.0 ascii\nSeparator {\n"
                                       "  Separator { DEF Red Texture2 { filename \"red.rgb\" } Cube {} }\n"
                                       "  Separator { Texture2 { filename \"gone1.rgb\" } Cube {} }\n"
                                       "  Separator { Texture2 { filename \"gone2.rgb\" } Cube {} }\n"
                                       "}\n"));
  load(path);
  VrmlTexture2 *red = static_cast<VrmlTexture2 *>(SoNode::getByName("Red"));
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(std::string(red->expandedURL.getString()), "file:" + tmp.file("red.rgb"));
  SbVec2s size;
  int nc = 0;
  ASSERT_TRUE(pumpUntil([&] {
    red->image.getValue(size, nc);
    return nc == 3 && queueEmpty();
  }));
  EXPECT_EQ(size, SbVec2s(2, 2));
  const unsigned char *pixels = red->image.getValue(size, nc);
  EXPECT_EQ(pixels[0], 255);
  EXPECT_EQ(pixels[1], 0);
  pumpUntil([] {
    std::vector<Widget> found;
    findDialogs(SoXt::getTopLevelWidget(), "Error Dialog", found);
    return !found.empty();
  });
  // One box, for the failure that came first (each texture's result is
  // used as it comes).
  std::vector<Box> boxes = takeErrorBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  const std::string text = "Could not find or open file, cannot transfer data.\nfile:";
  EXPECT_TRUE(boxes[0].message == text + tmp.file("gone1.rgb") || boxes[0].message == text + tmp.file("gone2.rgb"))
      << boxes[0].message;
}

// A world whose inlines and textures fail has two Error boxes: one naming
// a failed inline, one a failed texture (whichever failed first: results
// are used as they come), one each however many fail. The next world's
// failures of each kind take over the box of their kind, and a world that
// cannot be loaded has a box of its own.
TEST_F(Viewer, AFailedInlineAndAFailedTextureEachKeepTheirBox) {
  auto world = [&](const std::string &name) {
    const std::string path = tmp.file(name + ".wrl");
    EXPECT_TRUE(glimmora_test::writeFile(path,
                                         "#VRML V1.0 ascii\nSeparator {\n"
                                         "  Separator { Texture2 { filename \"" +
                                             name +
                                             "-t1.rgb\" } Cube {} }\n"
                                             "  WWWInline { name \"" +
                                             name +
                                             "-i1.wrl\" }\n"
                                             "  Separator { Texture2 { filename \"" +
                                             name +
                                             "-t2.rgb\" } Cube {} }\n"
                                             "  WWWInline { name \"" +
                                             name +
                                             "-i2.wrl\" }\n"
                                             "}\n"));
    return path;
  };
  const std::string text = "Could not find or open file, cannot transfer data.\nfile:";
  // The messages on show, with the number of the inline or texture named
  // (1 or 2) as '*'.
  auto messages = [] {
    std::vector<std::string> said;
    for (const Box &b : glimmora_test::errorBoxesShown()) {
      EXPECT_EQ(b.title, "Error");
      std::string m = b.message;
      for (const char *which : {"-i", "-t"}) {
        const size_t at = m.rfind(which);
        if (at != std::string::npos && at + 2 < m.size() && (m[at + 2] == '1' || m[at + 2] == '2')) m[at + 2] = '*';
      }
      said.push_back(m);
    }
    std::sort(said.begin(), said.end());
    return said;
  };
  for (const std::string name : {"first", "second"}) {
    SCOPED_TRACE(name);
    load(world(name));
    ASSERT_TRUE(pumpUntil([&] { return queueEmpty() && messages().size() >= 2; }));
    pumpUntilIdle();
    const std::vector<std::string> expected = {text + tmp.file(name + "-i*.wrl"), text + tmp.file(name + "-t*.rgb")};
    EXPECT_EQ(messages(), expected);
  }
  const std::string missing = tmp.file("missing.wrl");
  window()->loadURLData(missing.c_str(), ("file:" + missing).c_str());
  ASSERT_TRUE(pumpUntil([&] { return queueEmpty() && messages().size() >= 3; }));
  const std::vector<std::string> all = {text + missing, text + tmp.file("second-i*.wrl"),
                                        text + tmp.file("second-t*.rgb")};
  EXPECT_EQ(messages(), all);
  takeErrorBoxes();
}

TEST_F(Viewer, HintsTakeTheFirstValueAndCachingStopsAboveTheCamera) {
  const std::string path = tmp.file("w.wrl");
  ASSERT_TRUE(
      glimmora_test::writeFile(path,
                               "#VRML V1.0 ascii\nSeparator {\n"
                               "  DEF BackgroundColor Info { string \"0 1\" }\n"
                               "  DEF BackgroundColor Info { string \"1 1 1\" }\n"
                               "  DEF Notes Info { string \"plain words\" }\n"
                               "  DEF Side Separator { Cube {} }\n"
                               "  DEF Outer Separator { DEF Inner Separator { PerspectiveCamera {} } Cube {} }\n"
                               "  DEF Fixed Separator { renderCaching ON PerspectiveCamera {} }\n"
                               "}\n"));
  load(path);
  VrmlViewer *w = window();
  EXPECT_EQ(w->getBackgroundColor(), SbColor(0, 1, 0));                       // the first, missing numbers 0
  EXPECT_EQ(fieldText(w->showDocumentInfo(), "Information"), "plain words");  // the first plain Info
  auto caching = [](const char *name) {
    return static_cast<SoSeparator *>(SoNode::getByName(name))->renderCaching.getValue();
  };
  EXPECT_EQ(caching("Outer"), SoSeparator::OFF);
  EXPECT_EQ(caching("Inner"), SoSeparator::OFF);
  EXPECT_EQ(caching("Side"), SoSeparator::AUTO);
  EXPECT_EQ(caching("Fixed"), SoSeparator::ON);  // an explicit value stays
  EXPECT_EQ(w->getScene()->renderCaching.getValue(), SoSeparator::OFF);
  // The second camera is no viewpoint; the viewer shows the first.
  EXPECT_EQ(w->vistaPoints.getNumCameras(), 1);
  SoSeparator *inner = static_cast<SoSeparator *>(SoNode::getByName("Inner"));
  EXPECT_EQ(w->getCurrentViewer()->getCamera(), inner->getChild(0));
}

// --- message line and anchor picking ---------------------------------------

namespace {

std::string messageLine() {
  XmString s = nullptr;
  XtVaGetValues(window()->getChrome().msgArea, XmNlabelString, &s, nullptr);
  std::string text = textOf(s);
  XmStringFree(s);
  return text;
}

}  // namespace

TEST_F(Viewer, MessageLineShowsFetchProgressAndAnchorURLs) {
  VrmlViewer *w = window();
  struct Case {
    int state, kind;
    long bytes, total;
    const char *text;
  };
  const Case cases[] = {
      {4, 1, 120000, 240000, " World: Transferring data (50% of 240Kb)..."},
      {4, 3, 5120, -1, " Texture: Transferring data (5120bytes)..."},
      {1, 2, -1, 0, " Inline: Attempting host contact..."},
      {4, 1, 9999, 0, " World: Transferring data (9999bytes)..."},
      {4, 1, 10000, 0, " World: Transferring data (10Kb)..."},
      {4, 2, 12345678, 0, " Inline: Transferring data (12Mb)..."},
      {4, 2, 1, 3, " Inline: Transferring data (33% of 3bytes)..."},
      {6, 0, 10, 10, " "},
  };
  for (const Case &c : cases) {
    w->getSession().setFetchingState(static_cast<SessionView::FetchingState>(c.state),
                                     static_cast<SessionView::FetchingKind>(c.kind), c.bytes, c.total);
    EXPECT_EQ(messageLine(), c.text);
    EXPECT_EQ(w->getSession().getFetchingState(), c.state);
  }

  // An anchor's URL hides progress until the pointer leaves it.
  VrmlViewer::highlightURL(SbString("http://h/a.wrl"), w, nullptr);
  w->getSession().setFetchingState(static_cast<SessionView::FetchingState>(4),
                                   static_cast<SessionView::FetchingKind>(1), 5, -1);
  EXPECT_EQ(messageLine(), "http://h/a.wrl");
  VrmlViewer::highlightURL(SbString(""), w, nullptr);
  EXPECT_EQ(messageLine(), " World: Transferring data (5bytes)...");

  // Too long for the line: beginning and end kept around "...".
  std::string url = "http://h/";
  while (url.size() < 296) url += static_cast<char>('a' + url.size() % 26);
  url += "Z.wrl";
  VrmlViewer::highlightURL(SbString(url.c_str()), w, nullptr);
  const std::string shown = messageLine();
  const size_t dots = shown.find("...");
  ASSERT_NE(dots, std::string::npos) << shown;
  EXPECT_LT(shown.size(), url.size());
  EXPECT_GT(dots, 20u) << shown;
  EXPECT_EQ(url.compare(0, dots, shown, 0, dots), 0) << shown;
  const std::string tail = shown.substr(dots + 3);
  EXPECT_GT(tail.size(), 20u) << shown;
  EXPECT_EQ(url.compare(url.size() - tail.size(), tail.size(), tail), 0) << shown;
  Dimension width = 0, labelWidth = 0;
  XtVaGetValues(w->getChrome().msgArea, XmNwidth, &labelWidth, nullptr);
  XtVaGetValues(w->getWidget(), XmNwidth, &width, nullptr);
  EXPECT_LE(labelWidth, width);
  VrmlViewer::highlightURL(SbString(), w, nullptr);
  w->getSession().setFetchingState(SessionView::FETCH_IDLE);
  EXPECT_EQ(messageLine(), " ");
}

// A world's last texture arriving clears the "Texture: ..." progress from
// the message line, even when the world's first frames came before it.
TEST_F(Viewer, ArrivingTextureClearsTheFetchMessage) {
  ASSERT_TRUE(writeRgb(tmp.file("blue.rgb"), 2, 2, 3, [](int, int, int c) { return c == 2 ? 255 : 0; }));
  const std::string path = tmp.file("texture.wrl");
  ASSERT_TRUE(glimmora_test::writeFile(
      path, "#VRML V1.0 ascii\nSeparator { DEF Blue Texture2 { filename \"blue.rgb\" } Cube {} }\n"));
  VrmlViewer *w = window();
  load(path);
  VrmlTexture2 *blue = static_cast<VrmlTexture2 *>(SoNode::getByName("Blue"));
  ASSERT_NE(blue, nullptr);
  SbVec2s size;
  int nc = 0;
  ASSERT_TRUE(pumpUntil([&] {
    blue->image.getValue(size, nc);
    return nc == 3 && queueEmpty();
  }));
  // Progress of a texture shown as the fetch ran, then the idle time after it.
  w->getSession().setFetchingState(SessionView::FETCH_DONE, SessionView::FETCH_TEXTURE);
  blue->image.setValue(SbVec2s(0, 0), 0, nullptr);
  VrmlViewer::fetchTextureURL(blue->expandedURL, w, blue);
  ASSERT_TRUE(pumpUntil([&] {
    blue->image.getValue(size, nc);
    return nc == 3 && queueEmpty();
  }));
  pumpUntil([&] { return w->getSession().getFetchingState() == VrmlViewer::FETCH_IDLE && messageLine() == " "; });
  EXPECT_EQ(w->getSession().getFetchingState(), VrmlViewer::FETCH_IDLE);
  EXPECT_EQ(messageLine(), " ");
}

// A failed fetch leaves nothing in progress: no stale progress text and
// no active Stop button once the queue is empty. (A page for the outside
// browser: the world session's tests.)
TEST_F(Viewer, ADroppedRequestLeavesNothingInProgress) {
  VrmlViewer *w = window();
  const std::string missing = "file:" + tmp.file("gone.wrl");
  for (const std::string &url : {missing}) {
    SCOPED_TRACE(url);
    w->fetchURL(SbString(url.c_str()));
    ASSERT_TRUE(pumpUntil(queueEmpty));
    pumpUntilIdle();
    takeErrorBoxes();
    if (w->getSession().getFetchingState() == VrmlViewer::FETCH_REQUESTED) continue;  // an outside browser took it
    EXPECT_EQ(w->getSession().getFetchingState(), VrmlViewer::FETCH_IDLE);
    EXPECT_EQ(messageLine(), " ");
    Widget stop = w->getChrome().button(VrmlViewer::STOP_BUTTON);
    if (stop != nullptr) {
      EXPECT_FALSE(XtIsSensitive(stop));
    }
  }
}

TEST_F(Viewer, OnlyTheWayToAnchorsIsPickableAndClicksFollowThem) {
  const char world[] =
      "#VRML V1.0 ascii\n"
      "DEF Top Separator {\n"
      "  OrthographicCamera { position 0 0 5 height 4 }\n"
      "  LightModel { model BASE_COLOR }\n"
      "  DEF B Separator { Translation { translation -1 0 0 }\n"
      "    DEF C Separator { DEF D Separator {\n"
      "      DEF A WWWAnchor { name \"t.wrl\" DEF E Separator { Cube { width 0.8 height 0.8 depth 0.8 } } }\n"
      "    } }\n"
      "  }\n"
      "  DEF F Separator { Translation { translation 1 0 0 } Cube { width 0.8 height 0.8 depth 0.8 } }\n"
      "}\n";
  std::string plain = world;
  plain.replace(plain.find("DEF A WWWAnchor { name \"t.wrl\""), 30, "DEF A Separator {");
  ScriptedHttpServer server({}, tmp.file("log"),
                            {{"/w.wrl", ScriptedHttpServer::world(world)},
                             {"/plain.wrl", ScriptedHttpServer::world(plain)},
                             {"/t.wrl", ScriptedHttpServer::world("#VRML V1.0 ascii\nCube {}\n")}});
  auto pickableNames = [] {
    std::string names;
    for (const char *n : {"Top", "B", "C", "D", "A", "E", "F"}) {
      SoNode *node = SoNode::getByName(n);
      if (node != nullptr && static_cast<VrmlSeparator *>(node)->pickable) names += n;
    }
    return names;
  };
  window()->loadURLData(nullptr, server.url("/plain.wrl").c_str());
  ASSERT_TRUE(pumpUntil(queueEmpty));
  EXPECT_EQ(pickableNames(), "");  // no anchor: nothing pickable

  window()->loadURLData(nullptr, server.url("/w.wrl").c_str());
  ASSERT_TRUE(pumpUntil(queueEmpty));
  EXPECT_EQ(pickableNames(), "TopBCDAE");
  EXPECT_TRUE(window()->getRoot()->pickable);

  // Hover and click on the real window.
  SoXtViewer *v = window()->getCurrentViewer();
  ASSERT_NE(v, nullptr);
  pumpUntilIdle();
  Display *dpy = SoXt::getDisplay();
  Window win = v->getNormalWindow();
  XWindowAttributes attrs;
  XGetWindowAttributes(dpy, win, &attrs);
  int rootX = 0, rootY = 0;
  Window child;
  XTranslateCoordinates(dpy, win, DefaultRootWindow(dpy), 0, 0, &rootX, &rootY, &child);
  const int unit = std::min(attrs.width, attrs.height) / 4;  // pixels per scene unit
  auto moveTo = [&](int x, int y) {
    xttest::xdotool({"mousemove", std::to_string(rootX + x), std::to_string(rootY + y)});
    pumpUntilIdle();
  };
  auto click = [&] {
    xttest::xdotool({"click", "1"});
    // The click handled: a wrong request would be on its way by then.
    pumpUntilIdle();
  };
  const int cx = attrs.width / 2, cy = attrs.height / 2;
  moveTo(cx, cy);  // between the cubes
  const std::string before = server.requests();
  click();
  moveTo(cx + unit, cy);  // the plain cube
  click();
  EXPECT_EQ(server.requests(), before);
  moveTo(cx - unit, cy);  // the anchor's cube
  const std::string target = server.url("/t.wrl");
  EXPECT_TRUE(pumpUntil([&] { return messageLine() == target; }, 30)) << messageLine();
  EXPECT_NE(window()->getChrome().currentCursor, 0u);
  click();
  EXPECT_TRUE(pumpUntil([&] { return server.requests().find("GET /t.wrl") != std::string::npos; }, 30))
      << server.requests();
  EXPECT_TRUE(pumpUntil(queueEmpty));
  moveTo(5, 5);
  EXPECT_TRUE(pumpUntil([&] { return messageLine() != target; }, 30)) << messageLine();
  EXPECT_EQ(window()->getChrome().currentCursor, 0u);
}

TEST_F(Viewer, SlowWorldsAreDegradedDuringMotionOnly) {
  struct Case {
    const char *body;
    int level;
    float stress;
    int texturing;
  };
  const Case cases[] = {
      {"Separator { LOD { range [ 10 ] Cube {} Sphere {} } }", 3, 4.0f, 1},
      {"Separator { Texture2 { filename \"t.rgb\" } Cube {} }", 2, 1.0f, 0},
      {"Separator { Cube {} }", 0, 1.0f, 1},
  };
  const std::string texture = tmp.file("t.rgb");
  ASSERT_TRUE(writeRgb(texture, 2, 2, 3, [](int, int, int c) { return c == 0 ? 255 : 0; }));
  VrmlViewer *w = window();
  w->preferences.degradeDuringMoves = 1;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.body);
    const std::string path = tmp.file("slow.wrl");
    ASSERT_TRUE(glimmora_test::writeFile(path, std::string("#VRML V1.0 ascii\n") + c.body + "\n"));
    load(path);
    pumpUntilIdle();
    // A wireframe timing test the world's first frames asked for (plain
    // worlds only) has run: nothing after this point measures.
    ASSERT_TRUE(pumpUntil([&] { return !w->getGovernor().getWorld().wireframeTestRequested; }, 20));
    EXPECT_EQ(w->getGovernor().getWorld().hasLOD, c.level == 3);
    FrameGovernor::renderTook(0.5f);
    // A plain world falls back to wireframe only when that timing test
    // found wireframe frames faster.
    const int level = c.level == 0 && w->getGovernor().getWorld().wireframeIsFaster ? 1 : c.level;
    w->getGovernor().startMotion();
    EXPECT_EQ(w->getGovernor().getWorld().degradeLevel, level);
    EXPECT_FLOAT_EQ(FrameGovernor::getTiming().stress, c.stress);
    EXPECT_FLOAT_EQ(VrmlLOD::stressFactor, 1.0f / c.stress);
    EXPECT_EQ(VrmlTexture2::doRenderTraversal, c.texturing);
    w->getGovernor().finishMotion();
    EXPECT_EQ(w->getGovernor().getWorld().degradeLevel, 0);
    EXPECT_FLOAT_EQ(FrameGovernor::getTiming().stress, 1.0f);
    EXPECT_FLOAT_EQ(VrmlLOD::stressFactor, 1.0f);
    EXPECT_EQ(VrmlTexture2::doRenderTraversal, 1);
    EXPECT_FALSE(FrameGovernor::getTiming().isMoving);
  }
  // A fast last frame degrades nothing.
  FrameGovernor::renderTook(0.01f);
  w->getGovernor().startMotion();
  EXPECT_EQ(w->getGovernor().getWorld().degradeLevel, 0);
  w->getGovernor().finishMotion();
}

TEST(GovernorClock, DurationsSurviveTheTickCounterWrapping) {
  EXPECT_NEAR(FrameGovernor::ticksToSeconds(0xFFFFFFF0u, 0x0000000Eu), 30 / 60.0, 1e-5);
  EXPECT_NEAR(FrameGovernor::ticksToSeconds(100, 160), 1.0, 1e-5);
  const uint32_t a = FrameGovernor::getTimeTicks();
  const uint32_t b = FrameGovernor::getTimeTicks();
  EXPECT_LT(FrameGovernor::ticksToSeconds(a, b), 1.0f);
}

TEST_F(Viewer, AnInlineArrivingDuringMotionIsAttachedAndPickableWhenItEnds) {
  ASSERT_TRUE(
      glimmora_test::writeFile(tmp.file("in.wrl"),
                               "#VRML V1.0 ascii\n"
                               "Separator { DEF InA WWWAnchor { name \"x.wrl\" DEF InS Separator { Cube {} } } }\n"));
  const std::string path = tmp.file("outer.wrl");
  ASSERT_TRUE(glimmora_test::writeFile(path,
                                       "#VRML V1.0 ascii\n"
                                       "DEF Outer Separator { DEF Beside Separator { Cube {} }"
                                       " DEF Holder Separator { DEF In WWWInline { name \"in.wrl\" } } }\n"));
  VrmlViewer *w = window();
  w->preferences.degradeDuringMoves = 1;
  FrameGovernor::renderTook(0.01f);
  w->getGovernor().startMotion();
  load(path);
  pumpUntil([] { return WWWInline::getNumDeferred() >= 1; });
  pumpUntilIdle();
  WWWInline *in = static_cast<WWWInline *>(SoNode::getByName("In"));
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(WWWInline::getNumDeferred(), 1);
  w->getGovernor().finishMotion();
  EXPECT_EQ(WWWInline::getNumDeferred(), 0);
  auto pickable = [](const char *name) {
    SoNode *n = SoNode::getByName(name);
    return n != nullptr && static_cast<VrmlSeparator *>(n)->pickable != 0;
  };
  EXPECT_TRUE(pickable("InA"));
  EXPECT_TRUE(pickable("InS"));
  EXPECT_TRUE(pickable("Outer"));
  EXPECT_TRUE(pickable("Holder"));
  EXPECT_FALSE(pickable("Beside"));
}

// ---------------------------------------------------------------------------
// Preferences dialog, frame-rate overlay, front-buffer frame and the
// wireframe timing test.

namespace {

// Clicks the middle of a widget with the pointer.
void clickWidget(Widget w) {
  Position x = 0, y = 0;
  Dimension width = 0, height = 0;
  XtTranslateCoords(w, 0, 0, &x, &y);
  XtVaGetValues(w, XmNwidth, &width, XmNheight, &height, nullptr);
  xttest::xdotool({"mousemove", std::to_string(x + width / 2), std::to_string(y + height / 2)});
  xttest::xdotool({"click", "1"});
  pumpUntilIdle();
}

// Replaces a text field's contents by typing, as a person would.
void typeInto(Widget dialog, const char *name, const std::string &text) {
  Widget field = XtNameToWidget(dialog, (std::string("*") + name).c_str());
  ASSERT_NE(field, nullptr) << name;
  clickWidget(field);
  XSetInputFocus(SoXt::getDisplay(), XtWindow(SoXt::getShellWidget(dialog)), RevertToParent, CurrentTime);
  XmProcessTraversal(field, XmTRAVERSE_CURRENT);
  xttest::drain();
  XmTextFieldSetString(field, const_cast<char *>(""));
  if (!text.empty()) xttest::xdotool({"type", text});
  pumpUntilIdle();
}

std::string lineOf(const std::string &file, const std::string &key) {
  const std::string text = glimmora_test::readFile(file);
  const size_t at = text.find(key);
  if (at == std::string::npos) return "<none>";
  return text.substr(at, text.find('\n', at) - at);
}

}  // namespace

TEST_F(Viewer, PreferencesDialogStoresTheTextSettingsAndWarnsOfANewSocksHost) {
  VrmlViewer *w = window();
  Preferences &p = w->preferences;
  const Preferences saved = p;
  p.homeDocument = "http://h/home.wrl";
  p.tmpDir = tmp.path().c_str();
  p.httpProxy = "";
  p.httpProxyPort = 0;
  p.socksServer = "socks.example";
  p.socksServerPort = 1081;
  p.jumpCuts = 0;
  p.writeFile();
  const std::string file = p.fileName.getString();
  ASSERT_FALSE(file.empty());

  w->showPreferencesDialog();
  std::vector<Widget> found = dialogs("Prefs");
  ASSERT_EQ(found.size(), 1u);
  Widget d = found[0];
  EXPECT_EQ(titleOf(d), "Glimmora Preferences");
  EXPECT_EQ(fieldText(d, "homeDocument"), "http://h/home.wrl");
  EXPECT_EQ(fieldText(d, "tmpDir"), tmp.path());
  EXPECT_EQ(fieldText(d, "proxyHost"), "");
  EXPECT_EQ(fieldText(d, "proxyPort"), "");  // no proxy: no port either
  EXPECT_EQ(fieldText(d, "socksHost"), "socks.example");
  EXPECT_EQ(fieldText(d, "socksPort"), "1081");

  // Defaults, then Cancel: neither the settings nor the file change.
  const std::string before = glimmora_test::readFile(file);
  clickWidget(XmMessageBoxGetChild(d, XmDIALOG_HELP_BUTTON));
  EXPECT_EQ(fieldText(d, "homeDocument"), Preferences::defaultHomeDocument().getString());
  EXPECT_EQ(fieldText(d, "tmpDir"), Preferences::originalTmpDir.getString());
  EXPECT_EQ(fieldText(d, "socksHost"), Preferences::originalSocksServer.getString());
  clickWidget(XmMessageBoxGetChild(d, XmDIALOG_CANCEL_BUTTON));
  EXPECT_FALSE(XtIsManaged(d));
  EXPECT_EQ(glimmora_test::readFile(file), before);
  EXPECT_EQ(p.homeDocument, SbString("http://h/home.wrl"));
  EXPECT_EQ(p.socksServer, SbString("socks.example"));

  // Shown again: the fields come from the settings, not from the
  // abandoned defaults. A proxy port of letters is stored as 0; the
  // options in the file stay as the file has them.
  p.jumpCuts = 1;  // switched but not saved
  w->showPreferencesDialog();
  EXPECT_EQ(dialogs("Prefs").size(), 1u);
  EXPECT_EQ(fieldText(d, "homeDocument"), "http://h/home.wrl");
  typeInto(d, "proxyHost", "host");
  typeInto(d, "proxyPort", "abc");
  clickWidget(XmMessageBoxGetChild(d, XmDIALOG_OK_BUTTON));
  EXPECT_FALSE(XtIsManaged(d));
  EXPECT_EQ(lineOf(file, "HTTP_PROXY:"), "HTTP_PROXY:\t\thost:0");
  EXPECT_EQ(lineOf(file, "SOCKS_HOST:"), "SOCKS_HOST:\t\tsocks.example:1081");
  EXPECT_EQ(lineOf(file, "JUMP_CUTS:"), "JUMP_CUTS:\t\tFalse");
  EXPECT_EQ(p.httpProxy, SbString("host"));
  EXPECT_EQ(p.httpProxyPort, 0);
  EXPECT_TRUE(takeErrorBoxes().empty());  // the SOCKS host did not change

  // Ports no connection can use are stored as 0 as well.
  struct PortCase {
    const char *typed;
    const char *line;
  };
  const PortCase ports[] = {{"8080", "HTTP_PROXY:\t\thost:8080"},
                            {"65535", "HTTP_PROXY:\t\thost:65535"},
                            {"65536", "HTTP_PROXY:\t\thost:0"},
                            {"-1", "HTTP_PROXY:\t\thost:0"},
                            {"99999999999999999999", "HTTP_PROXY:\t\thost:0"},
                            {"", "HTTP_PROXY:\t\thost:0"}};
  for (const PortCase &c : ports) {
    w->showPreferencesDialog();
    XmTextFieldSetString(XtNameToWidget(d, "*proxyPort"), const_cast<char *>(c.typed));
    XtCallCallbacks(XmMessageBoxGetChild(d, XmDIALOG_OK_BUTTON), XmNactivateCallback, nullptr);
    pumpUntil([&] { return lineOf(file, "HTTP_PROXY:") == c.line; });
    EXPECT_EQ(lineOf(file, "HTTP_PROXY:"), c.line) << c.typed;
  }

  // A new SOCKS host is stored and warned about once the dialog is gone.
  w->showPreferencesDialog();
  typeInto(d, "socksHost", "other.example");
  clickWidget(XmMessageBoxGetChild(d, XmDIALOG_OK_BUTTON));
  EXPECT_FALSE(XtIsManaged(d));
  EXPECT_EQ(lineOf(file, "SOCKS_HOST:"), "SOCKS_HOST:\t\tother.example:1081");
  std::vector<Box> boxes = takeErrorBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Warning");
  EXPECT_EQ(boxes[0].message,
            "You have changed the SOCKS Host. This change will not take affect until you restart glimmora.");
  EXPECT_EQ(w->getChrome().preferencesDialog->getDialog(), d);  // made once, kept
  p = saved;
  p.writeFile();
}

namespace {

// What the probe at the end of a world saw in each render of it.
struct FrameSeen {
  GLint drawBuffer;
  unsigned long centre, corner;
};

struct Probe {
  Window win = 0;
  int width = 0, height = 0;
  std::vector<FrameSeen> frames;
};

void probeCB(void *data, SoAction *action) {
  if (!action->isOfType(SoGLRenderAction::getClassTypeId())) return;
  Probe *p = static_cast<Probe *>(data);
  GLint buffer = 0;
  glGetIntegerv(GL_DRAW_BUFFER, &buffer);
  glFlush();  // front-buffer drawing reaches the window now
  p->frames.push_back({buffer, screenPixel(p->win, p->width / 2, p->height / 2), screenPixel(p->win, 2, 2)});
}

// The render budget's clock stands still while one lives: no render of the
// test's small worlds is ended by its budget, however loaded the machine.
double stillBudgetClock() { return 0.0; }
struct StillBudgetClock {
  StillBudgetClock() { RenderBudget::setClock(stillBudgetClock); }
  ~StillBudgetClock() { RenderBudget::setClock(nullptr); }
};

// The buffer the viewer's context draws into now.
GLint drawBufferOf(SoXtViewer *v) {
  glXMakeCurrent(SoXt::getDisplay(), v->getNormalWindow(), v->getNormalContext());
  GLint buffer = 0;
  glGetIntegerv(GL_DRAW_BUFFER, &buffer);
  return buffer;
}

}  // namespace

// A world whose camera a transformation places (as one CAD program's
// writer puts it, in a TransformSeparator under a MatrixTransform): the
// near and far planes are fitted where the drawing puts the eye, and the
// world is seen.
TEST_F(Viewer, ACameraUnderAMatrixTransformSeesItsWorld) {
  const std::string path = tmp.file("placed.wrl");
  ASSERT_TRUE(glimmora_test::writeFile(path,
                                       "#VRML V1.0 ascii\n"
                                       "Separator {\n"
                                       "  TransformSeparator {\n"
                                       "    MatrixTransform { matrix 1 0 0 0  0 1 0 0  0 0 1 0  0 0 -1000 1 }\n"
                                       "    PerspectiveCamera { position 0 0 1010 }\n"
                                       "  }\n"
                                       "  LightModel { model BASE_COLOR }\n"
                                       "  BaseColor { rgb 1 0 0 }\n"
                                       "  Cube { width 2 height 2 depth 2 }\n"
                                       "}\n"));
  load(path);
  SoXtViewer *v = window()->getCurrentViewer();
  ASSERT_NE(v, nullptr);
  const Window win = v->getNormalWindow();
  const SbVec2s size = v->getGlxSize();
  ASSERT_TRUE(pumpUntil([&] { return screenPixel(win, size[0] / 2, size[1] / 2) == 0xff0000u; }))
      << "the red cube in the middle";
  // The eye is 10 from the cube's centre: the planes bracket its depth.
  EXPECT_NEAR(v->getCamera()->nearDistance.getValue(), 9.0f, 0.05f);
  EXPECT_NEAR(v->getCamera()->farDistance.getValue(), 11.0f, 0.05f);
}

TEST_F(Viewer, ANewWorldsSecondFrameIsBuiltInTheFrontBuffer) {
  StillBudgetClock still;
  VrmlViewer *w = window();
  w->getSession().show(squareWorld(SbColor(0, 0, 1)), nullptr);
  ASSERT_TRUE(pumpUntil([&] { return w->getGovernor().getFirstFrames().isOver(); }, 30));
  SoXtViewer *v = w->getCurrentViewer();  // the world chose it
  ASSERT_NE(v, nullptr);
  const Window win = v->getNormalWindow();
  XWindowAttributes attrs;
  XGetWindowAttributes(SoXt::getDisplay(), win, &attrs);
  pumpUntil([&] { return screenPixel(win, attrs.width / 2, attrs.height / 2) == 0x0000ffu; });
  pumpUntilIdle();
  ASSERT_EQ(screenPixel(win, attrs.width / 2, attrs.height / 2), 0x0000ffu);  // the blue world on show

  Probe probe;
  probe.win = win;
  probe.width = attrs.width;
  probe.height = attrs.height;
  SoCallback *cb = new SoCallback;
  cb->setCallback(probeCB, &probe);
  w->getSession().show(squareWorld(SbColor(1, 0, 0), cb), nullptr);
  EXPECT_EQ(w->getGovernor().getFirstFrames().next(), FirstFrames::Frame::NEW_WORLD);
  ASSERT_TRUE(pumpUntil([&] { return w->getGovernor().getFirstFrames().isOver(); }, 30));
  ASSERT_GE(probe.frames.size(), 3u);
  // Frame 1 is drawn out of sight: the old world is still shown.
  EXPECT_EQ(probe.frames[0].drawBuffer, GL_BACK);
  EXPECT_EQ(probe.frames[0].centre, 0x0000ffu);
  // Frame 2 is drawn where the user sees it, on a cleared background.
  EXPECT_EQ(probe.frames[1].drawBuffer, GL_FRONT);
  EXPECT_EQ(probe.frames[1].centre, 0xff0000u);
  EXPECT_EQ(probe.frames[1].corner, 0x000000u);
  // Then the viewer's buffer is back in use.
  EXPECT_EQ(probe.frames[2].drawBuffer, GL_BACK);
  pumpUntil([&] { return screenPixel(win, attrs.width / 2, attrs.height / 2) == 0xff0000u; });
  EXPECT_EQ(screenPixel(win, attrs.width / 2, attrs.height / 2), 0xff0000u);
  GLint after = 0;
  glGetIntegerv(GL_DRAW_BUFFER, &after);
  EXPECT_EQ(after, GL_BACK);
  w->getSession().show(nullptr, nullptr);
}

// With no world on show there is nothing to keep on the screen while a new
// world is drawn out of sight: its first render, drawn whole, is shown at
// once, and no frame is drawn into the front buffer after it.
TEST_F(Viewer, ANewWorldsFirstRenderIsShownWhenNoWorldWasOnShow) {
  StillBudgetClock still;
  VrmlViewer *w = window();
  w->getSession().show(squareWorld(SbColor(0, 0, 1)), nullptr);
  ASSERT_TRUE(pumpUntil([&] { return w->getGovernor().getFirstFrames().isOver(); }, 30));
  SoXtViewer *v = w->getCurrentViewer();
  ASSERT_NE(v, nullptr);
  ASSERT_TRUE(v->isDoubleBuffer());
  const Window win = v->getNormalWindow();
  XWindowAttributes attrs;
  XGetWindowAttributes(SoXt::getDisplay(), win, &attrs);
  w->getSession().show(nullptr, nullptr);
  pumpUntil([&] { return screenPixel(win, attrs.width / 2, attrs.height / 2) == 0x000000u; });
  pumpUntilIdle();
  ASSERT_EQ(screenPixel(win, attrs.width / 2, attrs.height / 2), 0x000000u);  // no world on show

  Probe probe;
  probe.win = win;
  probe.width = attrs.width;
  probe.height = attrs.height;
  SoCallback *cb = new SoCallback;
  cb->setCallback(probeCB, &probe);
  w->getSession().show(squareWorld(SbColor(1, 0, 0), cb), nullptr);
  ASSERT_TRUE(pumpUntil([&] { return w->getGovernor().getFirstFrames().isOver(); }, 30));
  ASSERT_GE(probe.frames.size(), 2u);
  // Frame 1 is drawn in the back buffer, the empty view still shown ...
  EXPECT_EQ(probe.frames[0].drawBuffer, GL_BACK);
  EXPECT_EQ(probe.frames[0].centre, 0x000000u);
  // ... and swapped onto the screen: the next frame finds it there, and is
  // drawn in the back buffer too.
  EXPECT_EQ(probe.frames[1].drawBuffer, GL_BACK);
  EXPECT_EQ(probe.frames[1].centre, 0xff0000u);
  EXPECT_EQ(probe.frames[1].corner, 0x000000u);
  pumpUntilIdle();
  EXPECT_EQ(screenPixel(win, attrs.width / 2, attrs.height / 2), 0xff0000u);
  EXPECT_EQ(drawBufferOf(v), GL_BACK);
  w->getSession().show(nullptr, nullptr);
}

// Whatever left the viewer drawing into the front buffer, a new world's
// first frames end with its own back buffer in use again: the pictures
// after them are swapped onto the screen, not drawn where the next swap
// hides them.
TEST_F(Viewer, ANewWorldsFirstFramesEndInTheViewersOwnBuffer) {
  StillBudgetClock still;
  VrmlViewer *w = window();
  w->getSession().show(squareWorld(SbColor(0, 0, 1)), nullptr);
  ASSERT_TRUE(pumpUntil([&] { return w->getGovernor().getFirstFrames().isOver(); }, 30));
  pumpUntilIdle();
  SoXtViewer *v = w->getCurrentViewer();
  ASSERT_NE(v, nullptr);
  ASSERT_TRUE(v->isDoubleBuffer());
  ASSERT_EQ(drawBufferOf(v), GL_BACK);
  // Left drawing into the front buffer, as if something had left it so.
  glDrawBuffer(GL_FRONT);
  w->getSession().show(squareWorld(SbColor(1, 0, 0)), nullptr);
  ASSERT_TRUE(pumpUntil([&] { return w->getGovernor().getFirstFrames().isOver(); }, 30));
  pumpUntilIdle();
  EXPECT_EQ(drawBufferOf(v), GL_BACK);
  // A redraw now reaches the screen through a swap.
  const Window win = v->getNormalWindow();
  XWindowAttributes attrs;
  XGetWindowAttributes(SoXt::getDisplay(), win, &attrs);
  v->render();
  pumpUntilIdle();
  EXPECT_EQ(screenPixel(win, attrs.width / 2, attrs.height / 2), 0xff0000u);
  EXPECT_EQ(drawBufferOf(v), GL_BACK);
  w->getSession().show(nullptr, nullptr);
}

namespace {

std::string overlayString() {
  SoText2 *t = FrameGovernor::getOverlayText();
  if (t == nullptr) return "<no overlay>";
  return t->string.getNum() > 0 ? t->string[0].getString() : "";
}

}  // namespace

// An inlined world's own cameras (one plain, one in a switch, both far
// back with their short default clipping range) leave the view alone: its
// square shows through the camera of the world on display.
TEST_F(Viewer, AnInlinedWorldsCamerasLeaveTheViewAlone) {
  ASSERT_TRUE(glimmora_test::writeFile(tmp.file("part.wrl"),
                                       "#VRML V1.0 ascii\nSeparator { PerspectiveCamera { position 0 0 30 }\n"
                                       "  Switch { whichChild 0 PerspectiveCamera { position 0 0 40 } }\n"
                                       "  LightModel { model BASE_COLOR } BaseColor { rgb 1 0 0 }\n"
                                       "  Cube { width 2.4 height 2.4 } }\n"));
  const std::string path = tmp.file("whole.wrl");
  ASSERT_TRUE(glimmora_test::writeFile(path,
                                       "#VRML V1.0 ascii\nSeparator {\n"
                                       "  OrthographicCamera { position 0 0 5 height 4 }\n"
                                       "  DEF Part WWWInline { name \"part.wrl\" } }\n"));
  VrmlViewer *w = window();
  load(path);
  WWWInline *part = static_cast<WWWInline *>(SoNode::getByName("Part"));
  ASSERT_NE(part, nullptr);
  ASSERT_TRUE(pumpUntil(
      [&] { return part->getChildren() != nullptr && part->getChildren()->getLength() > 0 && queueEmpty(); }, 30));
  SoXtViewer *v = w->getCurrentViewer();
  ASSERT_NE(v, nullptr);
  // Past a new world's first frames, whatever drew them.
  for (int i = 0; i < 4; i++) {
    v->render();
    pumpUntilIdle();
  }
  const Window win = v->getNormalWindow();
  XWindowAttributes attrs;
  XGetWindowAttributes(SoXt::getDisplay(), win, &attrs);
  pumpUntil([&] {
    return screenPixel(win, attrs.width / 2, attrs.height / 2) == 0xff0000u && screenPixel(win, 2, 2) == 0x000000u;
  });
  EXPECT_EQ(screenPixel(win, attrs.width / 2, attrs.height / 2), 0xff0000u);
  EXPECT_EQ(screenPixel(win, 2, 2), 0x000000u);
}

namespace {
uint32_t testTicks = 0;
uint32_t testTickClock() { return testTicks; }

// The frame timing's clock is the test's while one lives.
struct TestTickClock {
  TestTickClock() { FrameGovernor::setTickClock(testTickClock); }
  ~TestTickClock() { FrameGovernor::setTickClock(nullptr); }
};
}  // namespace

TEST_F(Viewer, FrameRateOverlayCountsFramesWhileMovingAndIsEmptyWhenStill) {
  VrmlViewer *w = window();
  w->getSession().show(squareWorld(SbColor(0, 1, 0)), nullptr);
  ASSERT_TRUE(pumpUntil([&] { return w->getGovernor().getFirstFrames().isOver(); }, 30));
  SoXtViewer *v = w->getCurrentViewer();
  ASSERT_NE(v, nullptr);
  const bool savedStats = FrameGovernor::showsStats();
  FrameGovernor::showStats(true);
  w->getGovernor().addOverlayScene();
  ASSERT_NE(FrameGovernor::getOverlayText(), nullptr);
  EXPECT_EQ(v->getOverlaySceneGraph(), FrameGovernor::getOverlayScene());

  FrameGovernor::getOverlayText()->string.setValue("stale");
  w->getGovernor().startMotion();
  EXPECT_EQ(overlayString(), "");
  // Frames of a motion: the rate shows once the counting period is over.
  int frames = 0;
  EXPECT_TRUE(pumpUntil(
      [&] {
        v->render();
        frames++;
        return !overlayString().empty();
      },
      10));
  const std::string shown = overlayString();
  float rate = 0;
  char unit[32] = "";
  ASSERT_EQ(sscanf(shown.c_str(), "%f %31s", &rate, unit), 2) << shown;
  EXPECT_STREQ(unit, "Frames/Sec");
  EXPECT_NE(shown.find('.'), std::string::npos);
  EXPECT_EQ(shown.size() - shown.find('.'), strlen(".00 Frames/Sec")) << shown;
  EXPECT_GT(rate, 0.0f);
  EXPECT_GE(frames, 2);

  w->getGovernor().finishMotion();
  EXPECT_EQ(overlayString(), "");
  // Still frames are not counted, however many over however long.
  {
    const TestTickClock clock;
    for (int i = 0; i < 22; i++) {
      testTicks += 30;
      v->render();
    }
  }
  EXPECT_EQ(overlayString(), "");

  v->setOverlaySceneGraph(nullptr);
  FrameGovernor::showStats(savedStats);
  w->getSession().show(nullptr, nullptr);
}

namespace {

// Makes the renders of a world slow, differently for filled and for
// wireframe drawing, on the frame timing's clock: the governor's clock is
// one the test moves, and each render moves it on by its time, so that
// what the timing test finds is what the test says, however loaded the
// machine is.
struct Slowdown {
  int filledMs, linesMs;
};

void slowdownCB(void *data, SoAction *action) {
  if (!action->isOfType(SoGLRenderAction::getClassTypeId())) return;
  const Slowdown *s = static_cast<const Slowdown *>(data);
  const bool lines = SoDrawStyleElement::get(action->getState()) == SoDrawStyleElement::LINES;
  // A tick counts as 1/60 s.
  testTicks += static_cast<uint32_t>((lines ? s->linesMs : s->filledMs) * 60 / 1000);
}

// The share of the window's pixels that are not black.
double coloredShare(Window win) {
  XWindowAttributes attrs;
  Display *dpy = SoXt::getDisplay();
  XGetWindowAttributes(dpy, win, &attrs);
  XImage *im = XGetImage(dpy, win, 0, 0, attrs.width, attrs.height, AllPlanes, ZPixmap);
  if (im == nullptr) return -1;
  long colored = 0, all = 0;
  for (int y = 0; y < attrs.height; y += 2)
    for (int x = 0; x < attrs.width; x += 2, all++)
      if ((XGetPixel(im, x, y) & 0xffffff) != 0) colored++;
  XDestroyImage(im);
  return static_cast<double>(colored) / all;
}

}  // namespace

// A hand that pauses in a motion draws nothing meanwhile (the viewer draws
// a step of the pointer, not the same view again): the frame after the
// pause is no slow frame of a world drawn fast.
TEST_F(Viewer, APauseOfTheHandInAMotionIsNoSlowFrame) {
  TestTickClock clock;
  VrmlViewer *w = window();
  const std::string path = tmp.file("fast.wrl");
  ASSERT_TRUE(glimmora_test::writeFile(path, "#VRML V1.0 ascii\nSeparator { Cube {} }\n"));
  load(path);
  pumpUntilIdle();
  ASSERT_TRUE(pumpUntil([&] { return !w->getGovernor().getWorld().wireframeTestRequested; }, 20));
  w->preferences.degradeDuringMoves = 1;
  SoCamera *camera = w->getCurrentViewer()->getCamera();
  ASSERT_NE(camera, nullptr);
  const auto step = [&] {
    const int rendered = FrameGovernor::getTiming().timesRendered;
    camera->position = camera->position.getValue() + SbVec3f(0.0f, 0.0f, 0.01f);
    return pumpUntil([&] { return FrameGovernor::getTiming().timesRendered != rendered; }, 30);
  };
  w->getGovernor().startMotion();
  ASSERT_TRUE(step());
  ASSERT_TRUE(step());
  EXPECT_FLOAT_EQ(FrameGovernor::getTiming().stress, 1.0f);
  // A second's pause (a tick counts as 1/60 s), then the next step.
  testTicks += 60;
  ASSERT_TRUE(step());
  EXPECT_FLOAT_EQ(FrameGovernor::getTiming().stress, 1.0f);
  EXPECT_FLOAT_EQ(VrmlLOD::stressFactor, 1.0f);
  w->getGovernor().finishMotion();
}

TEST_F(Viewer, WireframeIsDrawnDuringMotionOnlyWhenTheTimingTestFoundItFaster) {
  VrmlViewer *w = window();
  w->preferences.degradeDuringMoves = 1;
  TestTickClock clock;
  StillBudgetClock still;
  struct Case {
    Slowdown slow;
    int faster;
  };
  const Case cases[] = {{{200, 0}, 1}, {{150, 300}, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.faster);
    SoCallback *cb = new SoCallback;
    cb->setCallback(slowdownCB, const_cast<Slowdown *>(&c.slow));
    w->getSession().show(squareWorld(SbColor(0, 1, 0), cb), nullptr);
    EXPECT_EQ(w->getGovernor().getWorld().wireframeIsFaster, 0);
    // The world's first frames ask for the test; it runs when idle.
    ASSERT_TRUE(pumpUntil(
        [&] {
          return w->getGovernor().getFirstFrames().isOver() && !w->getGovernor().getWorld().wireframeTestRequested;
        },
        20));
    EXPECT_EQ(FrameGovernor::getTiming().wireframeTestWasAborted, 0);
    EXPECT_EQ(w->getGovernor().getWorld().wireframeIsFaster, c.faster);

    SoXtViewer *v = w->getCurrentViewer();
    const Window win = v->getNormalWindow();
    double still = 0;
    EXPECT_TRUE(pumpUntil([&] { return (still = coloredShare(win)) > 0.2; })) << still;
    // The last frame may still be one of the timing test's quick wireframe
    // renders; the world's filled frames take over 150 ms, which is what
    // the motion is to start from.
    FrameGovernor::renderTook(0.5f);
    startKeyboardMotion(win);
    // Frames drawn while moving, the first of which sets the moving style:
    // the picture now is one drawn during the motion.
    EXPECT_TRUE(pumpUntil([] { return FrameGovernor::getTiming().timesRendered >= 3; }))
        << FrameGovernor::getTiming().timesRendered;
    const double moving = coloredShare(win);
    EXPECT_EQ(w->getGovernor().getWorld().degradeLevel, c.faster ? 1 : 0);
    endKeyboardMotion();
    double after = 0;
    const bool filledAgain = pumpUntil([&] { return (after = coloredShare(win)) > still / 2; });
    if (c.faster) {
      EXPECT_LT(moving, still / 4) << "outlines only while moving";
    } else {
      EXPECT_GT(moving, still / 2) << "filled while moving";
    }
    EXPECT_TRUE(filledAgain) << "filled again once still: " << after << " of " << still;
    xttest::xdotool({"mousemove", "5", "5"});
  }
  w->getSession().show(nullptr, nullptr);
}

TEST_F(Viewer, WithoutAShownViewerTheTimingTestAndTheStatisticsDoNothing) {
  VrmlViewer *w = window();
  const bool walkShown = w->getCurrentViewer() == w->getWalkViewer();
  const bool savedStats = FrameGovernor::showsStats();
  FrameGovernor::showStats(true);
  {
    // A window built without its widgets: no viewer is shown.
    VrmlViewer bare(SoXt::getTopLevelWidget(), "bare", TRUE, FALSE);
    ASSERT_EQ(bare.getCurrentViewer(), nullptr);
    bare.getGovernor().addOverlayScene();
    ASSERT_NE(FrameGovernor::getOverlayText(), nullptr);
    FrameGovernor &governor = bare.getGovernor();
    SoGLRenderAction render(SbViewportRegion(100, 100));
    // Frames of a motion over ten seconds, each through the callbacks
    // around the world.
    governor.startMotion();
    FrameGovernor::getOverlayText()->string.setValue("unchanged");
    {
      const TestTickClock clock;
      for (int i = 0; i < 12; i++) {
        testTicks += 60;
        FrameGovernor::startRenderCB(&governor, &render);
        FrameGovernor::finishRenderCB(&governor, &render);
      }
    }
    EXPECT_EQ(overlayString(), "unchanged");
    governor.finishMotion();
    // A render since the motion ended: the timing test may run.
    FrameGovernor::startRenderCB(&governor, &render);
    FrameGovernor::finishRenderCB(&governor, &render);
    governor.runWireframeTest();
    EXPECT_EQ(bare.getGovernor().getWorld().wireframeIsFaster, 0);
    for (int kind : {VrmlViewer::BUSY_CURSOR, VrmlViewer::ANCHOR_CURSOR, VrmlViewer::NORMAL_CURSOR}) {
      bare.setCursor(kind);
      EXPECT_EQ(bare.getChrome().currentCursor, 0u);
    }
  }
  FrameGovernor::getOverlayText()->string.setValue("");
  FrameGovernor::showStats(savedStats);
  // The program's window takes its place back.
  URL::preferences = &w->preferences;
  w->setWalkViewer(walkShown);
  EXPECT_NE(w->getCurrentViewer(), nullptr);
}

namespace {
void countRendersCB(void *data, SoAction *action) {
  if (action->isOfType(SoGLRenderAction::getClassTypeId())) ++*static_cast<int *>(data);
}
}  // namespace

TEST_F(Viewer, TheTimingTestGivesWayToTheUser) {
  VrmlViewer *w = window();
  int renders = 0;
  SoCallback *cb = new SoCallback;
  cb->setCallback(countRendersCB, &renders);
  w->getSession().show(squareWorld(SbColor(0, 1, 0), cb), nullptr);
  ASSERT_TRUE(pumpUntil(
      [&] { return w->getGovernor().getFirstFrames().isOver() && !w->getGovernor().getWorld().wireframeTestRequested; },
      20));
  // No frame left to draw: the render counts below are the test's own.
  pumpUntilIdle();
  SoXtViewer *v = w->getCurrentViewer();
  Display *dpy = SoXt::getDisplay();
  struct Case {
    const char *what;
    bool inputPending;
    int renderSince;  // a render happened since the last motion ended
    int testRenders, aborted;
  };
  const Case cases[] = {{"idle user", false, 1, 8, 0},
                        {"input waiting", true, 1, 0, 1},
                        {"no render since the last motion", false, 0, 0, 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    xttest::drain();
    if (c.inputPending) {
      XEvent ev = {};
      ev.xclient.type = ClientMessage;
      ev.xclient.window = v->getNormalWindow();
      ev.xclient.message_type = XInternAtom(dpy, "GLIMMORA_TEST_POKE", False);
      ev.xclient.format = 32;
      XSendEvent(dpy, v->getNormalWindow(), False, NoEventMask, &ev);
      XSync(dpy, False);
    }
    // A motion that ended with no render since.
    if (!c.renderSince) {
      w->getGovernor().startMotion();
      w->getGovernor().finishMotion();
    }
    renders = 0;
    w->getGovernor().runWireframeTest();
    EXPECT_EQ(renders, c.testRenders);
    EXPECT_EQ(FrameGovernor::getTiming().wireframeTestWasAborted, c.aborted);
    // The next frame is drawn in full.
    xttest::drain();
    renders = 0;
    v->render();
    EXPECT_EQ(renders, 1);
  }
  w->getSession().show(nullptr, nullptr);
}

namespace {
// A render budget clock that each render of the world moves on by what
// the world's callback node is given (the renders' cost as the budget
// sees it), and counts the renders.
double costClockNow = 0.0;
double costClock() { return costClockNow; }
struct RenderCost {
  double seconds;
  int renders;
};
void renderCostCB(void *data, SoAction *action) {
  if (!action->isOfType(SoGLRenderAction::getClassTypeId())) return;
  RenderCost *cost = static_cast<RenderCost *>(data);
  costClockNow += cost->seconds;
  cost->renders++;
}
}  // namespace

// The timing test is not run for a world whose renders each take a
// quarter of its budget or more: its four renders as it is would spend
// the budget by themselves (one drawn from its caches would hold the loop
// for a whole render or more), and it counts as ended by the budget. A
// cheaper world is timed by all eight renders.
TEST_F(Viewer, TheTimingTestIsNotRunForAWorldWhoseRendersWouldSpendItsBudget) {
  VrmlViewer *w = window();
  RenderBudget::setClock(costClock);
  struct Case {
    double seconds;
    int testRenders, aborted;
  };
  const Case cases[] = {{0.1, 0, 1}, {0.07, 0, 1}, {0.02, 8, 0}, {0.001, 8, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.seconds);
    RenderCost cost{c.seconds, 0};
    SoCallback *cb = new SoCallback;
    cb->setCallback(renderCostCB, &cost);
    w->getSession().show(squareWorld(SbColor(0, 1, 0), cb), nullptr);
    // The first frames ask for the test, which runs (or not) when idle.
    ASSERT_TRUE(pumpUntil(
        [&] {
          return w->getGovernor().getFirstFrames().isOver() && !w->getGovernor().getWorld().wireframeTestRequested;
        },
        20));
    pumpUntilIdle();
    EXPECT_EQ(FrameGovernor::getTiming().wireframeTestWasAborted, c.aborted);
    // Asked for again after a render of the world at rest.
    SoXtViewer *v = w->getCurrentViewer();
    xttest::drain();
    v->render();
    cost.renders = 0;
    w->getGovernor().runWireframeTest();
    EXPECT_EQ(cost.renders, c.testRenders);
    EXPECT_EQ(FrameGovernor::getTiming().wireframeTestWasAborted, c.aborted);
    if (c.aborted) {
      EXPECT_EQ(w->getGovernor().getWorld().wireframeIsFaster, 0);
    }
    w->getSession().show(nullptr, nullptr);
  }
  RenderBudget::setClock(nullptr);
}

namespace {

// Pixels in the middle fifth of the window that are red (a textured face)
// and that are white (the same face untextured).
struct Faces {
  long red = 0, white = 0;
};

Faces facesOf(Window win) {
  Faces f;
  XWindowAttributes attrs;
  Display *dpy = SoXt::getDisplay();
  XGetWindowAttributes(dpy, win, &attrs);
  const int w = attrs.width / 5, h = attrs.height / 5;
  XImage *im = XGetImage(dpy, win, 2 * w, 2 * h, w, h, AllPlanes, ZPixmap);
  if (im == nullptr) return f;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      const unsigned long p = XGetPixel(im, x, y);
      const unsigned r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
      if (r > 128 && g < 64 && b < 64) f.red++;
      if (r > 128 && g > 128 && b > 128) f.white++;
    }
  XDestroyImage(im);
  return f;
}

}  // namespace

// A slow textured world whose shapes sit in a render cache: while the user
// moves, the faces are drawn without their texture (the cache made with the
// texture is not replayed), and once still they are textured again.
TEST_F(Viewer, ASlowTexturedWorldIsDrawnUntexturedWhileMovingEvenFromARenderCache) {
  TestTickClock clock;
  // Five textures, so that some arrive after the world's first frames.
  std::string textures;
  for (int i = 1; i <= 5; i++) {
    const std::string name = "red" + std::to_string(i) + ".rgb";
    ASSERT_TRUE(writeRgb(tmp.file(name), 2, 2, 3, [](int, int, int c) { return c == 0 ? 255 : 0; }));
    textures += "    Texture2 { filename \"" + name + "\" }\n";
  }
  const std::string path = tmp.file("textured.wrl");
  ASSERT_TRUE(glimmora_test::writeFile(path,
                                       "#VRML V1.0 ascii\n"
                                       "DEF Top Separator {\n"
                                       "  OrthographicCamera { position 0 0 5 height 4 }\n"
                                       "  Separator { renderCaching ON\n"
                                       "    LightModel { model BASE_COLOR } BaseColor { rgb 1 1 1 }\n" +
                                           textures +
                                           "    Cube { width 2.4 height 2.4 depth 0.1 }\n"
                                           "  }\n"
                                           "}\n"));
  VrmlViewer *w = window();
  w->preferences.degradeDuringMoves = 1;
  load(path);
  ASSERT_TRUE(pumpUntil([&] { return w->getGovernor().getFirstFrames().isOver() && queueEmpty(); }, 20));
  SoXtViewer *v = w->getCurrentViewer();
  ASSERT_NE(v, nullptr);
  const Window win = v->getNormalWindow();
  pumpUntil([&] {
    const Faces f = facesOf(win);
    return f.red > 500 && f.white == 0;
  });
  pumpUntilIdle();
  const Faces still = facesOf(win);
  ASSERT_GT(still.red, 500) << "the texture is on show";
  EXPECT_EQ(still.white, 0);

  // Every frame now takes longer than the governor aims at.
  Slowdown slow{200, 200};
  SoCallback *cb = new SoCallback;
  cb->setCallback(slowdownCB, &slow);
  VrmlSeparator *top = static_cast<VrmlSeparator *>(SoNode::getByName("Top"));
  ASSERT_NE(top, nullptr);
  top->insertChild(cb, 0);
  // The slow frame the change asked for is drawn and measured.
  pumpUntil([] { return FrameGovernor::getTiming().lastFrameDur >= 0.15f; });
  pumpUntilIdle();

  startKeyboardMotion(win);
  // A frame of the motion is drawn degraded.
  pumpUntil([&] {
    const Faces f = facesOf(win);
    return w->getGovernor().getWorld().degradeLevel == 2 && f.red < 50 && f.white > 500;
  });
  const Faces moving = facesOf(win);
  EXPECT_EQ(w->getGovernor().getWorld().degradeLevel, 2);
  endKeyboardMotion();
  // The still frame after the motion is drawn in full.
  pumpUntil([&] {
    const Faces f = facesOf(win);
    return f.red > 500 && f.white < 50;
  });
  const Faces after = facesOf(win);
  EXPECT_LT(moving.red, 50) << "no texture while moving";
  EXPECT_GT(moving.white, 500) << "the faces are still drawn";
  EXPECT_GT(after.red, 500) << "textured again once still";
  EXPECT_LT(after.white, 50);
  EXPECT_EQ(VrmlTexture2::doRenderTraversal, 1);
  xttest::xdotool({"mousemove", "5", "5"});
  top->removeChild(cb);
  w->getSession().show(nullptr, nullptr);
}

// The pointer over the view is the anchor cursor on an anchor and the busy
// cursor while the anchor's world is being fetched, and Stop can be pressed
// meanwhile (the server looks at the window when the request reaches it);
// the normal cursor and a grey Stop after.
TEST_F(Viewer, ThePointerShowsBusyWhileAnAnchorsWorldIsFetched) {
  int port = 0;
  const int listener = bindLoopback(port, 4);
  ASSERT_GE(listener, 0);
  VrmlViewer *w = window();
  Widget stop = w->getChrome().button(VrmlViewer::STOP_BUTTON);
  ASSERT_NE(stop, nullptr);
  Cursor duringFetch = 0;
  bool stopDuringFetch = false;
  const std::string path = tmp.file("door.wrl");
  ASSERT_TRUE(glimmora_test::writeFile(path,
                                       "#VRML V1.0 ascii\nSeparator {\n"
                                       "  OrthographicCamera { position 0 0 5 height 4 }\n"
                                       "  WWWAnchor { name \"http://127.0.0.1:" +
                                           std::to_string(port) + "/next.wrl\" Cube { width 3.6 height 3.6 } }\n}\n"));
  load(path);
  pumpUntilIdle();
  SoXtViewer *v = w->getCurrentViewer();
  ASSERT_NE(v, nullptr);
  Display *dpy = SoXt::getDisplay();
  const Window win = v->getNormalWindow();
  XWindowAttributes attrs;
  XGetWindowAttributes(dpy, win, &attrs);
  int rootX = 0, rootY = 0;
  Window child;
  XTranslateCoordinates(dpy, win, DefaultRootWindow(dpy), attrs.width / 2, attrs.height / 2, &rootX, &rootY, &child);
  xttest::xdotool({"mousemove", std::to_string(rootX), std::to_string(rootY)});
  ASSERT_TRUE(pumpUntil([&] { return w->getChrome().currentCursor != 0; }, 30));
  const Cursor anchor = w->getChrome().currentCursor;
  std::thread server([&] {
    const int c = accept(listener, nullptr, nullptr);
    if (c < 0) return;
    std::string request;
    char buf[1024];
    while (request.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = read(c, buf, sizeof buf);
      if (n <= 0) break;
      request.append(buf, static_cast<size_t>(n));
    }
    duringFetch = w->getChrome().currentCursor;  // the program waits for this reply
    stopDuringFetch = XtIsSensitive(stop);
    const std::string reply = ScriptedHttpServer::world("#VRML V1.0 ascii\nSeparator { Sphere {} }\n");
    writeAllTo(c, reply.data(), reply.size());
    close(c);
  });
  xttest::xdotool({"click", "1"});
  EXPECT_TRUE(pumpUntil(
      [&] { return VRML::currentURL.url.getString() == "http://127.0.0.1:" + std::to_string(port) + "/next.wrl"; },
      30));
  EXPECT_TRUE(pumpUntil(queueEmpty));
  shutdown(listener, SHUT_RDWR);  // no request came: accept gives up
  server.join();
  close(listener);
  EXPECT_NE(duringFetch, 0u) << "a cursor of its own while fetching";
  EXPECT_NE(duringFetch, anchor) << "the busy cursor, not the anchor's";
  EXPECT_TRUE(stopDuringFetch) << "Stop can be pressed while fetching";
  // The new world's first frames end the fetching.
  EXPECT_TRUE(pumpUntil([&] { return w->getSession().getFetchingState() == VrmlViewer::FETCH_IDLE; }, 30));
  EXPECT_FALSE(XtIsSensitive(stop)) << "and not once the world is in place";
  EXPECT_EQ(w->getChrome().currentCursor, 0u) << "the normal cursor once the world is in place";
  xttest::xdotool({"mousemove", "5", "5"});
  pumpUntilIdle();
}

// A texture that arrives long after the world's first frames (a part of
// the world drawn only later) also ends the fetching: the message line
// and Stop go back to rest.
TEST_F(Viewer, ATextureArrivingLateEndsTheFetching) {
  const std::string texture = tmp.file("late.rgb");
  ASSERT_TRUE(writeRgb(texture, 2, 2, 3, [](int, int, int c) { return c == 1 ? 255 : 0; }));
  const std::string path = tmp.file("plain.wrl");
  ASSERT_TRUE(glimmora_test::writeFile(path, "#VRML V1.0 ascii\nDEF Top Separator { Cube {} }\n"));
  VrmlViewer *w = window();
  load(path);
  ASSERT_TRUE(pumpUntil([&] { return w->getSession().getFetchingState() == VrmlViewer::FETCH_IDLE; }, 30));
  Widget stop = w->getChrome().button(VrmlViewer::STOP_BUTTON);
  ASSERT_FALSE(XtIsSensitive(stop));

  VrmlTexture2 *late = new VrmlTexture2;
  late->filename = "late.rgb";
  late->expandedURL = ("file:" + texture).c_str();
  static_cast<VrmlSeparator *>(SoNode::getByName("Top"))->insertChild(late, 0);
  ASSERT_TRUE(pumpUntil([&] { return late->image.isDefault() == FALSE && queueEmpty(); }, 30));
  EXPECT_TRUE(pumpUntil(
      [&] { return w->getSession().getFetchingState() == VrmlViewer::FETCH_IDLE && !XtIsSensitive(stop); }, 30))
      << "state " << w->getSession().getFetchingState() << ", Stop " << (XtIsSensitive(stop) ? "sensitive" : "grey");
  w->getSession().show(nullptr, nullptr);
}

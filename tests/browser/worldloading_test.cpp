// The main window's pieces that need no display: the command line, the
// world reader, the camera regrouping, history and viewpoints.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "BrowserTestSupport.h"
#include "CommandLine.h"
#include "SoCamera.h"
#include "TestFiles.h"
#include "VRML.h"
#include "SoCube.h"
#include "SoGroup.h"
#include "SoPerspectiveCamera.h"
#include "SoSwitch.h"
#include "VistaPoints.h"
#include "HistoryList.h"
#include "VrmlHistory.h"
#include "VrmlViewer.h"
#include "WorldReader.h"
#include "WWWAnchor.h"
#include "WorldHints.h"

namespace {

// One command line and what the parser must leave behind. The arguments stand without the
// program's name, which parse() puts in front of them; the two names are compared as exact text.
struct ArgsCase {
  std::vector<std::string> args;
  std::string inputName, urlName;
  std::string warning;  // expected on standard error ("" for none)
};

// Builds an argv whose entries point straight into the strings of args, so args has to outlive the
// call to parseArgs. The result comes back by value, and what was written to standard error goes
// into err for the caller to compare or ignore.
CommandLine parse(const std::vector<std::string> &args, std::string *err) {
  std::vector<char *> argv;
  argv.push_back(const_cast<char *>("glimmora"));
  for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  CommandLine line;
  // Capturing must start before the parser runs, or its warnings would go to the terminal and err
  // would stay empty. Fetching the text also ends the capture, which googletest needs before
  // another can begin.
  testing::internal::CaptureStderr();
  line.parseArgs(static_cast<int>(argv.size()), argv.data());
  *err = testing::internal::GetCapturedStderr();
  return line;
}

}  // namespace

TEST(WorldLoading, CommandLineNamesTheFirstWorld) {
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  const std::string here = cwd;
  // Cuts at the last slash to get the directory that "../" leads to: for "/a/b" it gives "/a", and
  // for "/a" an empty string, so that parent + "/shared/w.wrl" is still an absolute path.
  const std::string parent = here.substr(0, here.rfind('/'));
  // A path fills both names, cleaned of ".", ".." and doubled slashes, and ".." at the root stays
  // at the root. A URL leaves inputName empty. "-URL" takes the next argument as the URL and
  // leaves a file name after it as typed ("local.wrl"); as the last argument it has no value and
  // is warned about like an unknown option. In "/localhost/w.wrl" the file name keeps its first
  // part, while the URL names the host once.
  const ArgsCase cases[] = {
      {{"w.wrl"}, here + "/w.wrl", "file://localhost" + here + "/w.wrl", ""},
      {{"./d/../w.wrl"}, here + "/w.wrl", "file://localhost" + here + "/w.wrl", ""},
      {{"../shared/./w.wrl"}, parent + "/shared/w.wrl", "file://localhost" + parent + "/shared/w.wrl", ""},
      {{"/tmp/d/w.wrl"}, "/tmp/d/w.wrl", "file://localhost/tmp/d/w.wrl", ""},
      {{"/tmp//d/./e/../w.wrl"}, "/tmp/d/w.wrl", "file://localhost/tmp/d/w.wrl", ""},
      {{"/../../w.wrl"}, "/w.wrl", "file://localhost/w.wrl", ""},
      {{"/localhost/w.wrl"}, "/localhost/w.wrl", "file://localhost/w.wrl", ""},
      {{"http://h/w.wrl"}, "", "http://h/w.wrl", ""},
      {{"file:/a/w.wrl"}, "", "file:/a/w.wrl", ""},
      // Any scheme makes a URL (a letter, then letters, digits, "+", "-"
      // or "."); one of a single letter is a file name with a colon.
      {{"ftp://h/x.wrl"}, "", "ftp://h/x.wrl", ""},
      {{"HTTP://h/w.wrl"}, "", "HTTP://h/w.wrl", ""},
      {{"gopher://h/1/"}, "", "gopher://h/1/", ""},
      {{"x-y.z+1:rest"}, "", "x-y.z+1:rest", ""},
      {{"a:b.wrl"}, here + "/a:b.wrl", "file://localhost" + here + "/a:b.wrl", ""},
      {{"d/x:y.wrl"}, here + "/d/x:y.wrl", "file://localhost" + here + "/d/x:y.wrl", ""},
      {{"1x:y.wrl"}, here + "/1x:y.wrl", "file://localhost" + here + "/1x:y.wrl", ""},
      {{"x_y:z.wrl"}, here + "/x_y:z.wrl", "file://localhost" + here + "/x_y:z.wrl", ""},
      {{"-URL", "http://h/w.wrl", "local.wrl"}, "local.wrl", "http://h/w.wrl", ""},
      {{"-URL", "word"}, "", "***NOURLNAME***", ""},
      {{"/a.wrl", "/b.wrl"}, "/a.wrl", "file://localhost/a.wrl", ""},
      {{"/a.wrl", "-URL"},
       "/a.wrl",
       "file://localhost/a.wrl",
       "Warning: Unrecognized command line option '-URL' ignored.\n"},
      {{"-foo", "-bar", "/a.wrl"},
       "/a.wrl",
       "file://localhost/a.wrl",
       "Warning: Unrecognized command line option '-foo' ignored.\n"
       "Warning: Unrecognized command line option '-bar' ignored.\n"},
      {{}, "", "", ""},
  };
  for (const ArgsCase &c : cases) {
    std::string err;
    CommandLine line = parse(c.args, &err);
    SCOPED_TRACE(c.urlName);
    EXPECT_EQ(std::string(line.inputName.getString()), c.inputName);
    EXPECT_EQ(std::string(line.urlName.getString()), c.urlName);
    EXPECT_EQ(err, c.warning);
    // None of the cases in the table has "-remote", so the flag must keep its initial 0, even
    // where unknown options were skipped.
    EXPECT_EQ(line.runOnce, 0);
  }
  std::string err;
  // "-remote" is taken as an option, not as a world's name; what it writes to standard error is
  // not checked here.
  EXPECT_EQ(parse({"-remote", "/a.wrl"}, &err).runOnce, 1);
}

TEST(WorldLoading, CommandLineWorkingDirectoryHasNoLengthLimit) {
  glimmora_test::TempDir tmp;
  std::string deep = tmp.path();
  // Each pass adds 61 characters, a slash and 60 letters, so the path ends up between 700 and 760
  // long. The levels are made one by one because mkdir does not create missing parents, and each
  // name stays well under the usual limit of 255 for a single one.
  while (deep.size() < 700) {
    deep += "/" + std::string(60, 'd');
    ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
  }
  char old[PATH_MAX];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(deep.c_str()), 0);
  std::string err;
  CommandLine line = parse({"w.wrl"}, &err);
  // Goes back before the result is checked. The working directory belongs to the whole process,
  // and other tests here build their expected paths from it. The parsing had to happen before
  // this, while the deep directory was still current.
  ASSERT_EQ(chdir(old), 0);
  EXPECT_EQ(std::string(line.inputName.getString()), deep + "/w.wrl");
}

// A location typed by a person: URLs as they stand, paths as local files,
// other names against the world on display or, with none, the working
// directory (as the command line takes them).
TEST(WorldLoading, TypedLocationsBecomeURLs) {
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  const std::string here = cwd;
  struct Case {
    std::string current, typed, url;
  };
  // White space around a location is dropped, and the marker "***NOURLNAME***" counts as no world.
  // Against "/w/room.wrl", "../y/x.wrl" first loses "room.wrl", then "w", and becomes "/y/x.wrl";
  // "#View_1" keeps the file and adds the viewpoint. A path from the root is a local file even
  // when the world on display came from a server.
  const Case cases[] = {
      {"", "/tmp/x.wrl", "file://localhost/tmp/x.wrl"},
      {"", "  /tmp/x.wrl \n", "file://localhost/tmp/x.wrl"},
      {"", "x.wrl", "file://localhost" + here + "/x.wrl"},
      {"", "d/x.wrl", "file://localhost" + here + "/d/x.wrl"},
      {"***NOURLNAME***", "x.wrl", "file://localhost" + here + "/x.wrl"},
      {"file://localhost/w/room.wrl", "x.wrl", "file://localhost/w/x.wrl"},
      {"file://localhost/w/room.wrl", "../y/x.wrl", "file://localhost/y/x.wrl"},
      {"file://localhost/w/room.wrl", "#View_1", "file://localhost/w/room.wrl#View_1"},
      {"file://localhost/w/room.wrl", "/tmp/x.wrl", "file://localhost/tmp/x.wrl"},
      {"http://server/w/room.wrl", "x.wrl", "http://server/w/x.wrl"},
      {"http://server/w/room.wrl", "/tmp/x.wrl", "file://localhost/tmp/x.wrl"},
      {"http://server/w/room.wrl", "http://other/x.wrl", "http://other/x.wrl"},
      {"", "file:/tmp/x.wrl", "file:/tmp/x.wrl"},
      {"", " http://h/x.html ", "http://h/x.html"},
      {"", "", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.current + " | " + c.typed);
    // The current URL is static state, kept from one case to the next, so it is set each time, the
    // empty one included.
    VRML::setCurrentURLString(SbString(c.current.c_str()));
    EXPECT_EQ(std::string(VRML::typedLocationURL(SbString(c.typed.c_str())).getString()), c.url);
  }
  // Leaves no current world behind for tests that run later in the same process.
  VRML::makeCurrentURLStringEmpty();
}

namespace {
// Reads a scene from memory. The buffer is the string's own, which is enough for a temporary
// argument too, since it lives until the caller's full expression ends. The separator comes back
// without a reference of the caller's, so callers ref() it before use and unref() it when done; a
// failed read gives nullptr.
VrmlSeparator *readText(const std::string &text) {
  SoInput in;
  in.setBuffer(const_cast<char *>(text.data()), text.size());
  return WorldReader::readAll(&in);
}
}  // namespace

TEST(WorldLoading, ReadAllKeepsOneSeparatorAndGroupsSeveralNodes) {
  initBrowserTests();
  VrmlSeparator *one = readText("#VRML V1.0 ascii\nDEF Top Separator { Cube {} Sphere {} }\n");
  ASSERT_NE(one, nullptr);
  one->ref();
  EXPECT_EQ(one->getName(), "Top");  // the file's own separator
  EXPECT_EQ(one->getNumChildren(), 2);
  one->unref();

  // With more than one node at the top there is no separator of the file's own to return, so the
  // nodes become children of a new one, in file order. S is a separator too, but must not be
  // picked out as the world.
  VrmlSeparator *several = readText("#VRML V1.0 ascii\nCube {}\nDEF S Separator {}\nSphere {}\n");
  ASSERT_NE(several, nullptr);
  several->ref();
  ASSERT_EQ(several->getNumChildren(), 3);
  EXPECT_TRUE(several->getChild(0)->isOfType(SoCube::getClassTypeId()));
  EXPECT_EQ(several->getChild(1)->getName(), "S");
  several->unref();

  // A header alone is a good, empty world: it gives a separator without children, not the nullptr
  // that stands for a failed read.
  VrmlSeparator *empty = readText("#VRML V1.0 ascii\n");
  ASSERT_NE(empty, nullptr);
  empty->ref();
  EXPECT_EQ(empty->getNumChildren(), 0);
  empty->unref();

  // The field "width" has no value and the outer brace is never closed, so the read fails. The
  // capture keeps the reader's complaints out of the test's output; their text is not compared.
  testing::internal::CaptureStderr();
  EXPECT_EQ(readText("#VRML V1.0 ascii\nSeparator { Cube { width } \n"), nullptr);
  testing::internal::GetCapturedStderr();
}

TEST(WorldLoading, CameraIsFollowedByOneSeparatorOnlyWhenNeeded) {
  initBrowserTests();
  struct Case {
    std::vector<bool> afterCamera;  // true: a VrmlSeparator, false: a cube
    bool regrouped;
  };
  // Nothing, a single node, or a node and then a separator after the camera are left alone. Two
  // cubes are gathered, and so are three nodes, even when the first and last of them are
  // separators.
  const Case cases[] = {
      {{}, false}, {{false}, false}, {{false, true}, false}, {{false, false}, true}, {{true, false, true}, true}};
  for (const Case &c : cases) {
    SoGroup *g = new SoGroup;
    g->ref();
    g->addChild(new SoCube);
    SoCamera *camera = new SoPerspectiveCamera;
    g->addChild(camera);
    for (bool sep : c.afterCamera) g->addChild(sep ? static_cast<SoNode *>(new VrmlSeparator) : new SoCube);
    // The cube before the camera and the camera itself always count for two. For {true, false,
    // true} there are 5 children before and 3 after: cube, camera and a new separator holding the
    // other three.
    const int before = g->getNumChildren();
    VrmlViewer::adjustGraphForCamera(g, camera);
    if (c.regrouped) {
      ASSERT_EQ(g->getNumChildren(), 3);
      ASSERT_TRUE(g->getChild(2)->isOfType(VrmlSeparator::getClassTypeId()));
      EXPECT_EQ(static_cast<SoGroup *>(g->getChild(2))->getNumChildren(), static_cast<int>(c.afterCamera.size()));
    } else {
      EXPECT_EQ(g->getNumChildren(), before);
    }
    // A camera that is not a child of the group changes nothing.
    SoCamera *stranger = new SoPerspectiveCamera;
    stranger->ref();
    // Counted afresh, because the first call may have regrouped the children.
    const int now = g->getNumChildren();
    VrmlViewer::adjustGraphForCamera(g, stranger);
    EXPECT_EQ(g->getNumChildren(), now);
    stranger->unref();
    g->unref();
  }
  VrmlViewer::adjustGraphForCamera(nullptr, nullptr);  // no group: nothing
}

// The separator made after the camera lies on the way to the anchors in
// it: it lets picks through when one of the nodes it gathers is an anchor,
// a separator marked as a way to one, or a group with such a node below.
TEST(WorldLoading, TheSeparatorMadeAfterTheCameraLetsPicksThroughToAnchors) {
  initBrowserTests();
  struct Case {
    const char *what;
    // A function, not a node, so that the node is made inside the loop, after the toolkit is
    // initialised, and goes straight into a group that owns it.
    std::function<SoNode *()> last;
    int pickable;
  };
  auto markedSeparator = [](int pickable) {
    VrmlSeparator *s = new VrmlSeparator;
    s->pickable = pickable;
    return s;
  };
  const Case cases[] = {
      {"an anchor", [] { return new WWWAnchor; }, 1},
      {"an anchor in a group",
       [] {
         SoGroup *g = new SoGroup;
         g->addChild(new SoCube);
         g->addChild(new WWWAnchor);
         return g;
       },
       1},
      {"a separator marked as a way", [&] { return markedSeparator(1); }, 1},
      {"a separator not on a way", [&] { return markedSeparator(0); }, 0},
      {"a shape", [] { return new SoCube; }, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    SoGroup *g = new SoGroup;
    g->ref();
    SoCamera *camera = new SoPerspectiveCamera;
    g->addChild(camera);
    // Two cubes ahead of the last node make regrouping certain. With one cube, a last node that is
    // a separator would leave the group as it was, and there would be no new separator to look at.
    g->addChild(new SoCube);
    g->addChild(new SoCube);
    g->addChild(c.last());
    VrmlViewer::adjustGraphForCamera(g, camera);
    ASSERT_EQ(g->getNumChildren(), 2);
    ASSERT_TRUE(g->getChild(1)->isOfType(VrmlSeparator::getClassTypeId()));
    EXPECT_EQ(static_cast<VrmlSeparator *>(g->getChild(1))->pickable, c.pickable);
    g->unref();
  }
}

// The cameras met after the world's that would take the view over from it
// (no separator of their own ends their view before the world camera's
// does) are found; one in a separator of its own, or a viewpoint of the
// "Cameras" switch, is not.
TEST(WorldLoading, HintsFindTheLaterCamerasThatWouldTakeTheViewOver) {
  initBrowserTests();
  struct Case {
    const char *body;
    std::vector<const char *> later;  // names of the later cameras found
  };
  // A TransformSeparator does not confine a camera, so B is found after A in the first case,
  // whereas the Separator around B in the third does. What matters is where the later camera
  // stands: in the fourth, A has a separator and B does not, so B is found. A "Cameras" switch
  // exempts its viewpoints when the world's camera is one of them; after a camera outside it, B in
  // the switch is found.
  const Case cases[] = {
      {"TransformSeparator { MatrixTransform {} DEF A PerspectiveCamera {} }\n"
       "TransformSeparator { MatrixTransform {} DEF B PerspectiveCamera {} } Cube {}",
       {"B"}},
      {"DEF A PerspectiveCamera {} DEF B OrthographicCamera {} Group { DEF C PerspectiveCamera {} } Cube {}",
       {"B", "C"}},
      {"DEF A PerspectiveCamera {} Separator { DEF B PerspectiveCamera {} Cube {} } Cube {}", {}},
      {"Separator { DEF A PerspectiveCamera {} Cube {} } DEF B PerspectiveCamera {} Cube {}", {"B"}},
      {"DEF Cameras Switch { whichChild 1 DEF A PerspectiveCamera {} DEF B PerspectiveCamera {} } Cube {}", {}},
      {"DEF A PerspectiveCamera {} DEF Cameras Switch { whichChild 0 DEF B PerspectiveCamera {} } Cube {}", {"B"}},
      {"Cube {}", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.body);
    VrmlSeparator *world = readText(std::string("#VRML V1.0 ascii\nSeparator {\n") + c.body + "\n}\n");
    ASSERT_NE(world, nullptr);
    world->ref();
    WorldHints hints;
    hints.collect(world);
    std::vector<std::string> found;
    for (const WorldHints::LaterCamera &later : hints.laterCameras) {
      found.push_back(later.camera->getName().getString());
      // The recorded group must be the camera's direct parent, since findChild gives -1 for a node
      // that is not a child: for C that is the inner Group, not the world.
      EXPECT_GE(later.group->findChild(later.camera), 0);
    }
    EXPECT_EQ(found, std::vector<std::string>(c.later.begin(), c.later.end()));
    world->unref();
  }
}

TEST(WorldLoading, HistoryDropsForwardEntriesAndIgnoresBadIndices) {
  initBrowserTests();
  VrmlHistory h;
  h.addURL("W1", "");
  h.addURL("W2", "");
  h.addURL("W3", "");
  // Three worlds leave the index at 2; the calls take it to 1, then 0, and the third leaves it
  // there.
  h.back();
  h.back();
  h.back();  // already at the oldest
  EXPECT_EQ(h.getCurrentIndex(), 0);
  // Added while W1 is current, so W2 and W3, which lay ahead, go and W4 takes their place.
  h.addURL("W4", "");
  ASSERT_EQ(h.getNumEntries(), 2);
  EXPECT_STREQ(h.getEntry(0)->location.getString(), "W1");
  EXPECT_STREQ(h.getEntry(1)->location.getString(), "W4");
  EXPECT_EQ(h.getCurrentIndex(), 1);
  h.addURL("", "t");  // an empty location adds nothing
  EXPECT_EQ(h.getNumEntries(), 2);

  EXPECT_EQ(h.getURLData(2), nullptr);
  EXPECT_EQ(h.getURLData(-1), nullptr);
  EXPECT_EQ(h.getCurrentIndex(), 1);
  // Unlike getEntry, getURLData also makes the entry it returns the current one. An index out of
  // range gives nullptr and leaves the current one alone, as the checks above show.
  EXPECT_EQ(h.getURLData(0), h.getEntry(0));
  EXPECT_EQ(h.getCurrentIndex(), 0);

  // A long session keeps the newest worlds; the oldest go first.
  VrmlHistory many;
  const int kept = VrmlHistory::MAX_ENTRIES;
  // Adds W0 to W(kept + 9), ten more than fit, so W0 to W9 are dropped and W10 becomes the oldest.
  for (int i = 0; i < kept + 10; i++) many.addURL(("W" + std::to_string(i)).c_str(), "");
  ASSERT_EQ(many.getNumEntries(), kept);
  EXPECT_STREQ(many.getEntry(0)->location.getString(), "W10");
  EXPECT_STREQ(many.getEntry(kept - 1)->location.getString(), ("W" + std::to_string(kept + 9)).c_str());
  EXPECT_EQ(many.getCurrentIndex(), kept - 1);
  many.back();
  many.back();
  // Two steps back put the index at kept - 3 with two entries ahead. Dropping those and adding one
  // leaves kept - 2 + 1 = kept - 1 entries.
  many.addURL("New", "");  // forward entries dropped, nothing more
  EXPECT_EQ(many.getNumEntries(), kept - 1);
  EXPECT_STREQ(many.getCurrentData()->location.getString(), "New");

  URLData long1;
  long1.setTitleAndLocation(SbString(std::string(700, 't').c_str()), SbString(std::string(700, 'l').c_str()));
  SbString text = HistoryList::listText(&long1);
  // A title and location of 700 characters each are too long together, so the line is cut to the
  // buffer's size less one for the terminating null.
  EXPECT_EQ(text.getLength(), HistoryList::LIST_BUFFER - 1);
  // Positions 695 to 699 are the title's last five letters and 700 to 704 are blanks: the title is
  // whole and padding follows it, so the cut falls on the location.
  EXPECT_EQ(std::string(text.getString()).substr(695, 10), "ttttt     ");

  SoPerspectiveCamera *cam = new SoPerspectiveCamera;
  cam->ref();
  cam->position.setValue(1, 2, 3);
  // The current entry is W1, made so by getURLData(0) above. The camera is moved afterwards to
  // show that the entry keeps the view of this moment.
  h.setCurrentCamera(cam, 2);
  cam->position.setValue(9, 9, 9);
  ASSERT_NE(h.getCurrentData()->camera, nullptr);
  EXPECT_EQ(h.getCurrentData()->camera->position.getValue(), SbVec3f(1, 2, 3));  // a copy
  EXPECT_EQ(h.getCurrentData()->cameraIndex, 2);
  cam->unref();
}

TEST(WorldLoading, CameraSwitchChildrenGetViewNames) {
  initBrowserTests();
  struct Case {
    int whichChild;
    std::vector<std::string> given;  // "" for unnamed
    std::vector<std::string> names;
    int entry;
  };
  // A whichChild that names no child (-1 or 7) makes the first camera the entry view. The numbers
  // count the cameras other than the entry, named ones included: with "Door" as the second, the
  // third is still View_2. A name given in the world is kept.
  const Case cases[] = {
      {-1, {"", "", ""}, {"Entry_View", "View_1", "View_2"}, 0},
      {1, {"", "", ""}, {"View_1", "Entry_View", "View_2"}, 1},
      {7, {"", "", ""}, {"Entry_View", "View_1", "View_2"}, 0},
      {0, {"", "Door", ""}, {"Entry_View", "Door", "View_2"}, 0},
  };
  for (const Case &c : cases) {
    SoSwitch *s = new SoSwitch;
    s->ref();
    s->setName("Cameras");
    s->whichChild = c.whichChild;
    for (const std::string &n : c.given) {
      SoCamera *cam = new SoPerspectiveCamera;
      if (!n.empty()) cam->setName(n.c_str());
      s->addChild(cam);
    }
    VistaPoints v;
    v.setCameraInfo(s);
    EXPECT_EQ(v.getEntryIndex(), c.entry);
    // The switch itself is corrected as well, so a whichChild of -1 or 7 becomes 0 and a camera is
    // in effect.
    EXPECT_EQ(s->whichChild.getValue(), c.entry);
    ASSERT_EQ(v.getNumCameras(), 3);
    for (int i = 0; i < 3; i++) EXPECT_EQ(std::string(s->getChild(i)->getName().getString()), c.names[i]);

    // Moving a viewpoint and choosing it again restores it as the world defined it.
    SoCamera *second = static_cast<SoCamera *>(s->getChild(2));
    // Moved after setCameraInfo has taken the viewpoints in, so the view to restore is the earlier
    // one: (0, 0, 1), a camera's default position, as the test never set another.
    second->position.setValue(5, 5, 5);
    v.chooseCamera(SbString(c.names[2].c_str()));
    EXPECT_EQ(s->whichChild.getValue(), 2);
    EXPECT_EQ(v.getChosenCamera(), second);
    EXPECT_EQ(second->position.getValue(), SbVec3f(0, 0, 1));
    v.chooseCamera(SbString("nothing"));  // no match: unchanged
    EXPECT_EQ(v.getChosenIndex(), 2);
    v.chooseCamera(42);  // out of range: the entry view
    EXPECT_EQ(v.getChosenIndex(), c.entry);
    s->unref();
  }
}

TEST(WorldLoading, FirstCameraWinsAndUnnamedIsTheEntryView) {
  initBrowserTests();
  SoCamera *a = new SoPerspectiveCamera;
  SoCamera *b = new SoPerspectiveCamera;
  a->ref();
  b->ref();
  VistaPoints v;
  v.setCameraInfo(a);
  // A second camera is ignored once there is one: it does not replace the first and does not get a
  // name either.
  v.setCameraInfo(b);
  EXPECT_EQ(v.getCamera(0), a);
  EXPECT_EQ(a->getName(), "Entry_View");
  EXPECT_EQ(b->getName().getLength(), 0);
  a->position.setValue(3, 3, 3);
  // Choosing the entry view restores it just as choosing a viewpoint by name does, here for a lone
  // camera without a switch.
  v.chooseEntryCamera();
  EXPECT_EQ(a->position.getValue(), SbVec3f(0, 0, 1));
  v.clearCameraInfo();
  EXPECT_EQ(v.getNumCameras(), 0);
  a->unref();
  b->unref();
}

// The main window against hostile worlds and servers: inlines naming one
// URL share one fetch, a fan-out of inlines stops at the world's budget
// with one warning, a world from a server opens no local file through its
// inlines or textures, and a reply too large or empty says so in its box.
// (The file's name puts it after the viewer tests, which expect the main
// window not to exist yet.)
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "DeepWorlds.h"
#include "EventPump.h"
#include "HostileHttpServer.h"
#include "ImageFixtures.h"
#include "MainWindowTestSupport.h"
#include "RequestQueue.h"
#include "SoChildList.h"
#include "SoXt.h"
#include "TestFiles.h"
#include "URL.h"
#include "VRML.h"
#include "VrmlSeparator.h"
#include "VrmlTexture2.h"
#include "VrmlViewer.h"
#include "WWWAnchor.h"
#include "WWWInline.h"
#include "WorldSession.h"

#include <X11/IntrinsicP.h>
#include <X11/CompositeP.h>
#include <Xm/MessageB.h>  // after the toolkit headers: its macros clash with them
#include "DialogTestSupport.h"

using glimmora_pump::pumpUntil;
using glimmora_pump::pumpUntilIdle;

using glimmora_test::Box;
using glimmora_test::findDialogs;
using glimmora_test::takeErrorBoxes;
using glimmora_test::textOf;

namespace {

VrmlViewer *window() { return glimmora_test::mainWindow(); }

bool queueEmpty() { return glimmora_test::mainWindowIdle(); }

// Every inline under the world on display, those inside inlined worlds
// too (a node under two parents counted once).
void collectInlines(SoNode *node, std::set<SoNode *> &seen, std::vector<WWWInline *> &found) {
  if (node == nullptr || !seen.insert(node).second) return;
  if (node->isOfType(WWWInline::getClassTypeId())) found.push_back(static_cast<WWWInline *>(node));
  SoChildList *children = node->getChildren();
  for (int i = 0; children != nullptr && i < children->getLength(); i++) collectInlines((*children)[i], seen, found);
}

std::vector<WWWInline *> inlinesShown() {
  std::vector<WWWInline *> found;
  std::set<SoNode *> seen;
  collectInlines(window()->getScene(), seen, found);
  return found;
}

int loadedInlines() {
  int n = 0;
  for (WWWInline *in : inlinesShown()) n += in->isLoaded() ? 1 : 0;
  return n;
}

// Watches paths for being opened (inotify).
struct OpenWatch {
  int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  void watch(const std::string &path) { inotify_add_watch(fd, path.c_str(), IN_OPEN); }
  bool opened() const {
    alignas(struct inotify_event) char buf[4096];
    return read(fd, buf, sizeof buf) > 0;
  }
  ~OpenWatch() { close(fd); }
};

const std::string kCube = "#VRML V1.0 ascii\nSeparator { Cube {} }\n";

class HostileWorlds : public ::testing::Test {
 protected:
  void SetUp() override {
    glimmora_test::setUpMainWindow();
    takeErrorBoxes();
  }
  void TearDown() override {
    window()->getSession().limits = WorldLimits();
    URL::maxBodyBytes = 256L * 1024 * 1024;
    // The next test starts from an empty window, with no request of ours.
    window()->getSession().show(nullptr, nullptr);
    pumpUntil(queueEmpty);
    takeErrorBoxes();
  }
  glimmora_test::TempDir tmp;
};

}  // namespace

// A world naming one URL in four inlines, whose world names another four
// times: one fetch for each URL. The four inlines of a.wrl (which holds
// inlines, with state of their own) get a world each; the sixteen of b.wrl
// share its one graph, in which the anchor is pickable, with the way to it.
TEST_F(HostileWorlds, InlinesNamingOneURLShareOneFetch) {
  std::string four, fourB;
  for (int i = 0; i < 4; i++) {
    four +=
        "Separator { Translation { translation " + std::to_string(i * 3) + " 0 0 } WWWInline { name \"a.wrl\" } }\n";
    fourB +=
        "Separator { Translation { translation 0 " + std::to_string(i * 3) + " 0 } WWWInline { name \"b.wrl\" } }\n";
  }
  const std::string top = "#VRML V1.0 ascii\nSeparator {\n" + four + "}\n";
  const std::string a = "#VRML V1.0 ascii\nSeparator {\n" + fourB + "}\n";
  const std::string anchor = "#VRML V1.0 ascii\nSeparator { WWWAnchor { name \"x.wrl\" Cube {} } }\n";
  HostileHttpServer server(tmp.file("log"), [&](int fd, const std::string &path) {
    HostileHttpServer::send(fd, HostileHttpServer::world(path == "/w.wrl" ? top : path == "/a.wrl" ? a : anchor));
  });
  window()->loadURLData(nullptr, server.url("/w.wrl").c_str());
  ASSERT_TRUE(pumpUntil([] { return loadedInlines() == 4 + 16 && queueEmpty(); }, 60)) << loadedInlines() << "\n"
                                                                                       << server.requests();
  pumpUntilIdle();
  EXPECT_EQ(server.requests(), "GET /w.wrl\nGET /a.wrl\nGET /b.wrl\n");
  EXPECT_TRUE(takeErrorBoxes().empty());
  // How many inlines hold each world.
  std::map<SoNode *, int> worlds;
  for (WWWInline *in : inlinesShown()) {
    ASSERT_TRUE(in->isLoaded());
    ASSERT_EQ(in->getChildren()->getLength(), 1);
    SoNode *world = (*in->getChildren())[0];
    worlds[world]++;
    ASSERT_TRUE(world->isOfType(VrmlSeparator::getClassTypeId()));
    EXPECT_EQ(static_cast<VrmlSeparator *>(world)->pickable, 1);
  }
  std::multiset<int> holders;
  for (const auto &w : worlds) holders.insert(w.second);
  EXPECT_EQ(holders, (std::multiset<int>{1, 1, 1, 1, 16}));
}

// Inlines naming one URL share its fetch, but each copy counts towards the
// world's instances: a world of three million instances (hidden, so that
// nothing draws them) fits three times, and the fourth copy is refused with
// the inline's Error box.
TEST_F(HostileWorlds, SharedInlineCopiesStayWithinTheInstanceBudget) {
  std::string top = "#VRML V1.0 ascii\nSeparator {\n";
  for (int i = 0; i < 4; i++) top += "Separator { WWWInline { name \"big.wrl\" } }\n";
  top += "}\n";
  const std::string big =
      "#VRML V1.0 ascii\nSwitch { whichChild -1 Array { numElements1 1000 numElements2 3000 Cube {} } }\n";
  HostileHttpServer server(tmp.file("log"), [&](int fd, const std::string &path) {
    HostileHttpServer::send(fd, HostileHttpServer::world(path == "/w.wrl" ? top : big));
  });
  window()->loadURLData(nullptr, server.url("/w.wrl").c_str());
  ASSERT_TRUE(pumpUntil([] { return loadedInlines() == 3 && queueEmpty(); }, 60)) << loadedInlines();
  pumpUntilIdle();
  const std::vector<Box> boxes = takeErrorBoxes();
  EXPECT_EQ(loadedInlines(), 3);
  EXPECT_EQ(server.requests(), "GET /w.wrl\nGET /big.wrl\n");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Error");
  EXPECT_EQ(boxes[0].message,
            std::string(WorldSession::fetchErrorText(URL_TOO_MANY_INSTANCES)) + "\n" + server.url("/big.wrl"));
}

// Each world inlines four others with names of their own (a/x.wrl,
// b/x.wrl...), without end: the world fills its budget of inlines (lowered
// to 30 here), one warning says so, and no request goes out after it.
TEST_F(HostileWorlds, AnInlineFanOutStopsAtTheWorldsBudget) {
  window()->getSession().limits.inlineRequests = 30;
  std::string fan = "#VRML V1.0 ascii\nSeparator {\n";
  for (const char *d : {"a", "b", "c", "d"}) fan += std::string("  WWWInline { name \"") + d + "/x.wrl\" }\n";
  fan += "  Cube {}\n}\n";
  HostileHttpServer server(tmp.file("log"), [&](int fd, const std::string &) {
    HostileHttpServer::send(fd, HostileHttpServer::world(fan));
  });
  const std::string url = server.url("/x.wrl");
  window()->loadURLData(nullptr, url.c_str());
  ASSERT_TRUE(pumpUntil([&] { return server.requestCount() >= 31 && queueEmpty(); }, 60)) << server.requestCount();
  pumpUntilIdle();
  EXPECT_EQ(server.requestCount(), 31u);
  std::vector<Box> boxes = takeErrorBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Warning");
  EXPECT_EQ(boxes[0].message, std::string(WorldSession::tooManyInlinesText) + "\n" + url);
  EXPECT_EQ(std::string(WorldSession::tooManyInlinesText),
            "The world inlines too many worlds, the rest are not loaded.");

  // The next world has a budget of its own.
  window()->loadURLData(nullptr, server.url("/again/x.wrl").c_str());
  ASSERT_TRUE(pumpUntil([&] { return server.requestCount() >= 62 && queueEmpty(); }, 60)) << server.requestCount();
  pumpUntilIdle();
  EXPECT_EQ(server.requestCount(), 62u);
  EXPECT_EQ(takeErrorBoxes().size(), 1u);
}

// Textures fill their world's budget of decoded bytes (lowered here to
// three pictures' worth): the rest are not loaded, one warning says so and
// the requests still queued are dropped. A picture wider than the GL's
// largest texture is kept at that width. The next world has a budget of
// its own.
TEST_F(HostileWorlds, TexturesStopAtTheWorldsBudget) {
  // 2048 x 8 red pixels: 48 KB as the file gives them, kept as 1024 x 8.
  ASSERT_TRUE(writeRgb(tmp.file("wide.rgb"), 2048, 8, 3, [](int, int, int c) { return c == 0 ? 255 : 0; }));
  window()->getSession().limits.textureBytes = 3 * 2048 * 8 * 3;
  std::string world = "#VRML V1.0 ascii\nSeparator {\n";
  for (int i = 0; i < 10; i++)
    world += "  Separator { DEF T" + std::to_string(i) + " Texture2 { filename \"wide.rgb\" } Cube {} }\n";
  const std::string local = tmp.file("w.wrl");
  ASSERT_TRUE(glimmora_test::writeFile(local, world + "}\n"));
  const std::string url = "file:" + local;
  auto texturesLoaded = [] {
    int n = 0;
    for (int i = 0; i < 10; i++) {
      SoNode *t = SoNode::getByName(("T" + std::to_string(i)).c_str());
      SbVec2s size;
      int nc = 0;
      if (t != nullptr) static_cast<VrmlTexture2 *>(t)->image.getValue(size, nc);
      if (nc == 0) continue;
      EXPECT_EQ(size, SbVec2s(1024, 8));
      n++;
    }
    return n;
  };
  for (int round = 0; round < 2; round++) {
    SCOPED_TRACE(round);
    window()->loadURLData(local.c_str(), url.c_str());
    ASSERT_TRUE(pumpUntil([&] { return texturesLoaded() == 3 && queueEmpty(); }, 60)) << texturesLoaded();
    pumpUntilIdle();
    EXPECT_EQ(texturesLoaded(), 3);
    std::vector<Box> boxes = takeErrorBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Warning");
    EXPECT_EQ(boxes[0].message, std::string(WorldSession::tooManyTextureBytesText) + "\n" + url);
  }
  EXPECT_EQ(std::string(WorldSession::tooManyTextureBytesText),
            "The world's textures take too much memory, the rest are not loaded.");
}

// The loaded textures of a world (named T0, T1...), by number.
std::set<int> texturesLoaded(int count) {
  std::set<int> loaded;
  for (int i = 0; i < count; i++) {
    SoNode *t = SoNode::getByName(("T" + std::to_string(i)).c_str());
    SbVec2s size;
    int nc = 0;
    if (t != nullptr) static_cast<VrmlTexture2 *>(t)->image.getValue(size, nc);
    if (nc != 0) loaded.insert(i);
  }
  return loaded;
}

// A picture larger than what is left of the budget is not loaded, alone:
// the smaller ones after it still are, until the budget is spent; one
// warning says so.
TEST_F(HostileWorlds, ATextureLargerThanWhatIsLeftIsSkippedAlone) {
  // 2048 x 8 pixels, and four times as many.
  ASSERT_TRUE(writeRgb(tmp.file("small.rgb"), 2048, 8, 3, [](int, int, int) { return 128; }));
  ASSERT_TRUE(writeRgb(tmp.file("big.rgb"), 2048, 32, 3, [](int, int, int) { return 128; }));
  window()->getSession().limits.textureBytes = 3 * 2048 * 8 * 3;
  const char *files[] = {"small.rgb", "big.rgb", "small.rgb", "small.rgb", "small.rgb"};
  std::string world = "#VRML V1.0 ascii\nSeparator {\n";
  for (int i = 0; i < 5; i++)
    world += "  Separator { DEF T" + std::to_string(i) + " Texture2 { filename \"" + files[i] + "\" } Cube {} }\n";
  const std::string local = tmp.file("w.wrl");
  ASSERT_TRUE(glimmora_test::writeFile(local, world + "}\n"));
  window()->loadURLData(local.c_str(), ("file:" + local).c_str());
  ASSERT_TRUE(pumpUntil([] { return !texturesLoaded(5).empty() && queueEmpty(); }, 60));
  pumpUntilIdle();
  EXPECT_EQ(texturesLoaded(5), (std::set<int>{0, 2, 3}));
  std::vector<Box> boxes = takeErrorBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Warning");
  EXPECT_EQ(boxes[0].message, std::string(WorldSession::tooManyTextureBytesText) + "\n" + "file:" + local);
}

// The textures of a world from a server fill its budget exactly while an
// inline, a texture (held by the server, should it be asked for) and
// another inline still wait in the queue. The first inline's world then
// asks for one more texture: the queue goes on, the inline queued behind
// the texture loads, and the window comes to rest (the queued texture was
// once kept to the head, then dropped under its transfer when the inline's
// was refused, and nothing behind it started).
TEST_F(HostileWorlds, ASpentTextureBudgetLeavesTheQueueRunning) {
  ASSERT_TRUE(writeRgb(tmp.file("s.rgb"), 16, 8, 3, [](int, int, int) { return 128; }));
  const std::string picture = glimmora_test::readFile(tmp.file("s.rgb"));
  window()->getSession().limits.textureBytes = 3 * 16 * 8 * 3;
  std::string world = "#VRML V1.0 ascii\nSeparator {\n";
  for (int i = 0; i < 3; i++)
    world += "  Separator { DEF T" + std::to_string(i) + " Texture2 { filename \"s.rgb\" } Cube {} }\n";
  // Inlines with a box of their own are asked for as they are drawn, after
  // the textures before them.
  world +=
      "  WWWInline { name \"i1.wrl\" bboxSize 1 1 1 }\n"
      "  Separator { DEF T3 Texture2 { filename \"held.rgb\" } Cube {} }\n"
      "  DEF Last WWWInline { name \"i2.wrl\" bboxSize 1 1 1 }\n}\n";
  const std::string inner = "#VRML V1.0 ascii\nSeparator { DEF T4 Texture2 { filename \"s.rgb\" } Cube {} }\n";
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  HostileHttpServer server(tmp.file("log"), [&](int fd, const std::string &path) {
    if (path == "/held.rgb") {
      // Held until the inline's texture has been asked for.
      char c;
      if (read(go[0], &c, 1) != 1) return;
    }
    if (path == "/w.wrl" || path == "/i1.wrl" || path == "/i2.wrl")
      HostileHttpServer::send(fd, HostileHttpServer::world(path == "/w.wrl"    ? world
                                                           : path == "/i1.wrl" ? inner
                                                                               : kCube));
    else
      HostileHttpServer::send(fd, "HTTP/1.0 200 OK\r\nContent-Type: image/x-rgb\r\n\r\n" + picture);
  });
  close(go[0]);
  window()->loadURLData(nullptr, server.url("/w.wrl").c_str());
  const bool asked = pumpUntil(
      [] {
        VrmlTexture2 *t = static_cast<VrmlTexture2 *>(SoNode::getByName("T4"));
        return t != nullptr && t->fetchRequested;
      },
      60);
  ASSERT_EQ(write(go[1], "g", 1), 1);
  close(go[1]);
  ASSERT_TRUE(asked) << server.requests();
  EXPECT_TRUE(pumpUntil(
      [] {
        WWWInline *last = static_cast<WWWInline *>(SoNode::getByName("Last"));
        return last != nullptr && last->isLoaded() && queueEmpty() &&
               window()->getSession().getFetchingState() == VrmlViewer::FETCH_IDLE;
      },
      30))
      << server.requests();
  pumpUntilIdle();
  EXPECT_EQ(texturesLoaded(5), (std::set<int>{0, 1, 2}));
  std::vector<Box> boxes = takeErrorBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Warning");
}

// A world from a server naming a local world in an inline and a local image
// in a texture: neither file is opened, and the inline's failure says it
// could not be opened. The same world read from a local file reads both.
TEST_F(HostileWorlds, AServedWorldOpensNoLocalFile) {
  const std::string inner = tmp.file("inner.wrl");
  const std::string image = tmp.file("red.rgb");
  ASSERT_TRUE(glimmora_test::writeFile(inner, kCube));
  ASSERT_TRUE(writeRgb(image, 2, 2, 3, [](int, int, int c) { return c == 0 ? 255 : 0; }));
  const std::string world =
      "#VRML V1.0 ascii\nSeparator {\n"
      "  WWWInline { name \"file:" +
      inner +
      "\" }\n"
      "  Separator { DEF Tex Texture2 { filename \"file://localhost" +
      image +
      "\" } Cube {} }\n"
      "}\n";
  HostileHttpServer server(tmp.file("log"), [&](int fd, const std::string &) {
    HostileHttpServer::send(fd, HostileHttpServer::world(world));
  });
  OpenWatch watch;
  watch.watch(inner);
  watch.watch(image);
  window()->loadURLData(nullptr, server.url("/w.wrl").c_str());
  ASSERT_TRUE(pumpUntil(
      [] {
        std::vector<WWWInline *> in = inlinesShown();
        VrmlTexture2 *tex = static_cast<VrmlTexture2 *>(SoNode::getByName("Tex"));
        return in.size() == 1 && in[0]->isRequested() && tex != nullptr && queueEmpty();
      },
      60));
  pumpUntilIdle();
  EXPECT_FALSE(watch.opened()) << "a local file named by a served world was opened";
  std::vector<WWWInline *> in = inlinesShown();
  ASSERT_EQ(in.size(), 1u);
  EXPECT_FALSE(in[0]->isLoaded());
  SbVec2s size;
  int nc = 0;
  static_cast<VrmlTexture2 *>(SoNode::getByName("Tex"))->image.getValue(size, nc);
  EXPECT_EQ(nc, 0);
  std::vector<Box> boxes = takeErrorBoxes();
  ASSERT_GE(boxes.size(), 1u);
  for (const Box &b : boxes) EXPECT_EQ(b.message.find("Could not find or open file, cannot transfer data."), 0u);

  // Read from a local file, the same world reads both.
  const std::string local = tmp.file("w.wrl");
  ASSERT_TRUE(glimmora_test::writeFile(local, world));
  window()->loadURLData(local.c_str(), ("file:" + local).c_str());
  ASSERT_TRUE(pumpUntil(
      [] {
        VrmlTexture2 *tex = static_cast<VrmlTexture2 *>(SoNode::getByName("Tex"));
        SbVec2s s;
        int n = 0;
        if (tex != nullptr) tex->image.getValue(s, n);
        return loadedInlines() == 1 && n == 3 && queueEmpty();
      },
      60));
  EXPECT_TRUE(watch.opened());
  EXPECT_TRUE(takeErrorBoxes().empty());
}

// A first world whose server sends nothing, or too much, says so in its
// box, instead of leaving the window blank without a word.
TEST_F(HostileWorlds, AStartUpWorldThatCannotArriveSaysWhy) {
  URL::maxBodyBytes = 4096;
  std::string big = kCube;
  big.append(10000, '\n');
  struct Case {
    std::string path, text;
  } cases[] = {
      {"/nothing.wrl", "Nothing was received from server, cannot load data."},
      {"/big.wrl", "File is too large, cannot load data."},
  };
  HostileHttpServer server(tmp.file("log"), [&](int fd, const std::string &path) {
    if (path == "/big.wrl") HostileHttpServer::send(fd, HostileHttpServer::world(big));
  });
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path);
    window()->getSession().show(nullptr, nullptr);
    const std::string url = server.url(c.path);
    window()->loadURLData(nullptr, url.c_str());
    ASSERT_TRUE(pumpUntil(queueEmpty));
    std::vector<Box> boxes = takeErrorBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Error");
    EXPECT_EQ(boxes[0].message, c.text + "\n" + url);
    EXPECT_EQ(window()->getScene(), nullptr);
  }
}

// A graph deeper than a traversal may go, as the traversals see it: ten
// DEFs, each 900 separators deep around a USE of the one before, is
// refused with a message of its own, and the world before stays; a chain
// of inlined worlds, each 900 levels deep around an inline of the next,
// shows its world with the inlines that fit, and the one that would go
// too deep is refused with the same message (in the inline's box).
TEST_F(HostileWorlds, GraphsNestedTooDeeplyAreRefusedWithTheirOwnMessage) {
  ASSERT_TRUE(glimmora_test::writeFile(tmp.file("start.wrl"), kCube));
  glimmora_test::loadIntoMainWindow(tmp.file("start.wrl"));
  VrmlSeparator *before = window()->getScene();
  ASSERT_NE(before, nullptr);
  ASSERT_TRUE(glimmora_test::writeFile(tmp.file("deep.wrl"), deep_worlds::stacked(10, 900)));
  const std::string deepUrl = "file:" + tmp.file("deep.wrl");
  window()->loadURLData(tmp.file("deep.wrl").c_str(), deepUrl.c_str());
  ASSERT_TRUE(pumpUntil(queueEmpty, 60));
  pumpUntilIdle();
  std::vector<Box> boxes = takeErrorBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Error");
  EXPECT_EQ(boxes[0].message, std::string(WorldSession::fetchErrorText(URL_TOO_DEEP)) + "\n" + deepUrl);
  EXPECT_EQ(std::string(WorldSession::fetchErrorText(URL_TOO_DEEP)),
            "The world nests its parts too deeply to be drawn, cannot load data.");
  EXPECT_EQ(window()->getScene(), before) << "the world before stays";

  for (int i = 1; i <= 8; i++)
    ASSERT_TRUE(glimmora_test::writeFile(
        tmp.file("chain" + std::to_string(i) + ".wrl"),
        "#VRML V1.0 ascii\n" +
            deep_worlds::nested(900,
                                i < 8 ? "WWWInline { name \"chain" + std::to_string(i + 1) + ".wrl\" }" : "Cube { }") +
            "\n"));
  ASSERT_TRUE(glimmora_test::writeFile(tmp.file("chain.wrl"),
                                       "#VRML V1.0 ascii\nSeparator { Cube { } WWWInline { name \"chain1.wrl\" } }\n"));
  boxes.clear();
  glimmora_test::loadIntoMainWindow(tmp.file("chain.wrl"));
  ASSERT_TRUE(pumpUntil(
      [&] {
        const std::vector<Box> more = takeErrorBoxes();
        boxes.insert(boxes.end(), more.begin(), more.end());
        return queueEmpty() && !boxes.empty();
      },
      120))
      << loadedInlines();
  pumpUntilIdle();
  // 2 + 2 x 901 levels fit; a third world would take the way past the
  // limit.
  EXPECT_EQ(loadedInlines(), 2);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].message,
            std::string(WorldSession::fetchErrorText(URL_TOO_DEEP)) + "\nfile:" + tmp.file("chain3.wrl"));
}

// Eight inlines naming one world that holds an inline and 600 000 points:
// the first shows it, two copies fit beside it, and the copies that would
// draw more than a redraw may are refused before they are made, with the
// inline's box; the inlines inside the copies share their one world.
TEST_F(HostileWorlds, CopiesTheWorldCannotTakeAreRefusedBeforeTheyAreMade) {
  std::string points = "#VRML V1.0 ascii\nSeparator {\n WWWInline { name \"small.wrl\" }\n Coordinate3 { point [\n";
  for (int i = 0; i < 600000; i++) points += "0 0 0,\n";
  points += "] }\n PointSet { }\n}\n";
  ASSERT_TRUE(glimmora_test::writeFile(tmp.file("points.wrl"), points));
  ASSERT_TRUE(glimmora_test::writeFile(tmp.file("small.wrl"), kCube));
  std::string many = "#VRML V1.0 ascii\nSeparator {\n";
  for (int i = 0; i < 8; i++) many += " WWWInline { name \"points.wrl\" }\n";
  many += "}\n";
  ASSERT_TRUE(glimmora_test::writeFile(tmp.file("many.wrl"), many));
  glimmora_test::loadIntoMainWindow(tmp.file("many.wrl"));
  ASSERT_TRUE(pumpUntil([] { return queueEmpty() && loadedInlines() == 6; }, 120)) << loadedInlines();
  pumpUntilIdle();
  EXPECT_EQ(loadedInlines(), 6) << "three worlds of points, each with its small world";
  const std::vector<Box> boxes = takeErrorBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Error");
  // The fourth world of points would take the world to four times 600 000
  // points and the cube of their one small world: the box names that count
  // (its lines broken where the box breaks them).
  const auto oneLine = [](std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
  };
  EXPECT_EQ(oneLine(boxes[0].message), oneLine(WorldSession::errorText(URL_TOO_MANY_TRIANGLES, 4 * 600000 + 12) +
                                               "\nfile:" + tmp.file("points.wrl")));
}

// The world session with a view and transfers of the test's own making, no
// window and no X server: what the view is told as a world, its inlines and
// its textures come, and the budgets the session holds the world to.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FetchTestSupport.h"
#include "InlineURL.h"
#include "RequestQueue.h"
#include "SoDB.h"
#include "SoInput.h"
#include "SoSensorManager.h"
#include "TextureURL.h"
#include "VRML.h"
#include "VrmlSeparator.h"
#include "VrmlTexture2.h"
#include "VrmlURL.h"
#include "WWWInline.h"
#include "WorldReader.h"
#include "WorldSession.h"

namespace {

// A view that notes what it is told, and holds the world it shows as the
// window does.
class FakeView : public SessionView {
 public:
  struct Error {
    UrlFetchErrorCode code;
    std::string url, kind;
  };
  ~FakeView() override { setWorld(nullptr); }
  void setWorld(SoNode *w) {
    if (w != nullptr) w->ref();
    if (world != nullptr) world->unref();
    world = w;
  }
  SbViewportRegion viewport() const override { return SbViewportRegion(100, 100); }
  void showProgress(const Progress &p) override {
    states.push_back(p.state);
    progress.push_back(p);
  }
  void showBusy(bool on) override { busyShown.push_back(on); }
  bool showError(UrlFetchErrorCode code, const char *url, const char *kind) override {
    errors.push_back({code, url != nullptr ? url : "", kind != nullptr ? kind : ""});
    return true;
  }
  void showWarning(const char *text) override { warnings.push_back(text); }
  bool showElsewhere(const SbString &url, const SbString &camera, SbBool) override {
    elsewhere.push_back(std::string(url.getString()) + (camera.getLength() > 0 ? "#" : "") + camera.getString());
    return takesPages;
  }
  void showViewpoint(const SbString &name) override { viewpoints.push_back(name.getString()); }
  ViewMemento showWorld(const WorldToShow &w) override {
    const ViewMemento left = w.handOverLeftView && world != nullptr ? view : ViewMemento();
    setWorld(w.world);
    shows.push_back(w);
    if (!w.arrived) return left;
    log.push_back(std::string("show ") + w.location.getString() + (w.code == URL_OK ? "" : " failed") +
                  (w.empty ? " empty" : ""));
    // The view taken back.
    if (w.backToLeftView && left.taken())
      view = left;
    else if (w.camera != nullptr)
      view = ViewMemento(w.camera, w.cameraIndex);
    return left;
  }
  void showInlines(const std::vector<WWWInline *> &nodes, bool handedOut) override {
    std::vector<WWWInline *> &to = handedOut ? handedOutNodes : filled;
    to.insert(to.end(), nodes.begin(), nodes.end());
  }
  void showTexture() override { textures++; }

  SoNode *world = nullptr;
  // The view the user has (the test sets it as the user would move).
  ViewMemento view;
  bool takesPages = true;
  std::vector<int> states;
  std::vector<Progress> progress;
  std::vector<bool> busyShown;
  std::vector<Error> errors;
  std::vector<std::string> warnings, log, elsewhere, viewpoints;
  std::vector<WorldToShow> shows;
  std::vector<WWWInline *> filled, handedOutNodes;
  int textures = 0;
};

// A world read from text.
VrmlSeparator *readWorld(const std::string &text) {
  SoInput in;
  in.setBuffer(const_cast<char *>(text.data()), text.size());
  return WorldReader::readAll(&in);
}

const std::string kCube = "#VRML V1.0 ascii\nSeparator { Cube {} }\n";

class WorldSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fetch_test::env();  // the preferences a URL needs
    session.reset(new WorldSession(view, [this](URL *request) { started.push_back({request->urlKind, request}); }));
  }
  void TearDown() override {
    session.reset();
    runLoop();
  }

  // Runs the sensors as the event loop would.
  void runLoop() {
    SoSensorManager *mgr = SoDB::getSensorManager();
    for (int i = 0; i < 100 && mgr->isDelaySensorPending(); i++) mgr->processDelayQueue(TRUE);
  }
  // Ends the transfer of a started request with code, as a transfer's end
  // comes to the queue, and lets the loop hand the result on.
  void end(URL *request, UrlFetchErrorCode code) {
    session->getQueue()->transferEnded(request, code);
    runLoop();
  }
  // A world opened arrives (text: its source, read as its transfer would
  // read it; not a world: it fails).
  void arrive(const std::string &url, const std::string &text) {
    session->open(SbString(url.c_str()), nullptr, nullptr);
    come(text);
  }
  // The world request started last comes: read from text, or failing
  // with code when it holds no world.
  void come(const std::string &text, UrlFetchErrorCode code = URL_NOT_VRML) {
    VrmlURL *request = lastWorld();
    ASSERT_NE(request, nullptr);
    request->scene = readWorld(text);
    if (request->scene != nullptr) request->scene->ref();
    end(request, request->scene != nullptr ? URL_OK : code);
  }
  // The world request started last, while it is queued (NULL: none).
  VrmlURL *lastWorld() const {
    const std::vector<URL *> worlds = startedOf(URL::WORLD_URL);
    if (worlds.empty() || session->getQueue()->getRequests().find(worlds.back()) < 0) return nullptr;
    return static_cast<VrmlURL *>(worlds.back());
  }
  // An inline of the world on display naming url.
  WWWInline *inlineNamed(const std::string &url) {
    WWWInline *node = new WWWInline;
    node->name.setValue(url.c_str());
    node->expandedURL = url.c_str();
    static_cast<SoGroup *>(view.world)->addChild(node);
    return node;
  }
  // The requests of a kind started, first to last (those finished are
  // gone: only counted).
  std::vector<URL *> startedOf(int kind) const {
    std::vector<URL *> all;
    for (const auto &s : started)
      if (s.first == kind) all.push_back(s.second);
    return all;
  }

  FakeView view;
  std::unique_ptr<WorldSession> session;
  std::vector<std::pair<int, URL *>> started;  // kind, request
};

}  // namespace

TEST_F(WorldSessionTest, AWorldArrivesAndTheViewIsTold) {
  arrive("file:/w/one.wrl", kCube);
  ASSERT_NE(view.world, nullptr);
  EXPECT_EQ(view.log, std::vector<std::string>({"show file:/w/one.wrl"}));
  EXPECT_EQ(session->getShownWorld(), view.world);
  EXPECT_EQ(session->getHistory().getNumEntries(), 1) << "an entry of its own";
  EXPECT_TRUE(view.errors.empty());
  EXPECT_EQ(session->getQueue()->getRequests().getLength(), 0) << "its request is done with";
  EXPECT_EQ(view.busyShown, std::vector<bool>({true, false})) << "busy while the world was fetched";
  // A world without nodes is shown, and said to be empty.
  arrive("file:/w/empty.wrl", "#VRML V1.0 ascii\n");
  EXPECT_EQ(view.log.back(), "show file:/w/empty.wrl empty");
}

TEST_F(WorldSessionTest, AWorldThatDidNotComeLeavesTheWorldOnDisplay) {
  arrive("file:/w/one.wrl", kCube);
  SoNode *shown = view.world;
  arrive("file:/w/bad.wrl", "not a world");
  EXPECT_EQ(view.world, shown);
  ASSERT_EQ(view.errors.size(), 1u);
  EXPECT_EQ(view.errors[0].code, URL_NOT_VRML);
  EXPECT_EQ(view.errors[0].url, "file:/w/bad.wrl");
  EXPECT_EQ(view.errors[0].kind, "") << "a world's box";
  EXPECT_EQ(view.states.back(), 0) << "the message line goes idle";
  EXPECT_EQ(view.log.size(), 1u) << "nothing more was shown";
  EXPECT_EQ(session->getHistory().getNumEntries(), 1) << "nor added to the history";
}

// Failed inlines and textures each report an error of their kind, once for
// a world.
TEST_F(WorldSessionTest, AFailedInlineAndAFailedTextureReportErrorsOfTheirKind) {
  arrive("file:/w/one.wrl", kCube);
  WWWInline *a = inlineNamed("file:/w/a.wrl");
  WWWInline *b = inlineNamed("file:/w/b.wrl");
  session->fetchInline(a->expandedURL, a, WWWInline::dataReadyCB);
  session->fetchInline(b->expandedURL, b, WWWInline::dataReadyCB);
  VrmlTexture2 *tex = new VrmlTexture2;
  tex->ref();
  session->fetchTexture(SbString("file:/w/t.gif"), tex);
  runLoop();
  ASSERT_EQ(startedOf(URL::INLINE_URL).size(), 2u);
  ASSERT_EQ(startedOf(URL::TEXTURE_URL).size(), 1u);
  for (URL *u : startedOf(URL::INLINE_URL)) end(u, URL_CANNOT_OPEN);
  end(startedOf(URL::TEXTURE_URL)[0], URL_UNREADABLE_DATA);
  ASSERT_EQ(view.errors.size(), 2u) << "one box for the inlines, one for the texture";
  EXPECT_EQ(view.errors[0].kind, "inline");
  EXPECT_EQ(view.errors[0].code, URL_CANNOT_OPEN);
  EXPECT_EQ(view.errors[0].url, "file:/w/a.wrl");
  EXPECT_EQ(view.errors[1].kind, "texture");
  EXPECT_EQ(view.errors[1].code, URL_UNREADABLE_DATA);
  EXPECT_EQ(view.errors[1].url, "file:/w/t.gif");
  EXPECT_FALSE(a->isLoaded());
  EXPECT_EQ(session->getQueue()->getRequests().getLength(), 0);
  tex->unref();
}

// Inlines past the limit of the one limits value are not fetched, and the
// warning says so once.
TEST_F(WorldSessionTest, InlinesPastTheLimitGiveTheWarningOnce) {
  session->limits.inlineRequests = 2;
  arrive("file:/w/one.wrl", kCube);
  for (const char *name : {"file:/w/a.wrl", "file:/w/b.wrl", "file:/w/c.wrl", "file:/w/d.wrl"}) {
    WWWInline *node = inlineNamed(name);
    session->fetchInline(node->expandedURL, node, WWWInline::dataReadyCB);
  }
  runLoop();
  EXPECT_EQ(startedOf(URL::INLINE_URL).size(), 2u);
  EXPECT_EQ(view.warnings, std::vector<std::string>({WorldSession::tooManyInlinesText}));
  // A new world has a budget of its own.
  arrive("file:/w/two.wrl", kCube);
  WWWInline *node = inlineNamed("file:/w/e.wrl");
  session->fetchInline(node->expandedURL, node, WWWInline::dataReadyCB);
  runLoop();
  EXPECT_EQ(startedOf(URL::INLINE_URL).size(), 3u);
  EXPECT_EQ(view.warnings.size(), 1u);
}

// A texture budget spent: the warning, once, and no more texture requests.
TEST_F(WorldSessionTest, ASpentTextureBudgetGivesTheWarningAndNoRequests) {
  session->limits.textureBytes = 0;
  arrive("file:/w/one.wrl", kCube);
  VrmlTexture2 *tex = new VrmlTexture2;
  tex->ref();
  session->fetchTexture(SbString("file:/w/t.gif"), tex);
  session->fetchTexture(SbString("file:/w/u.gif"), tex);
  runLoop();
  EXPECT_TRUE(startedOf(URL::TEXTURE_URL).empty());
  EXPECT_EQ(view.warnings, std::vector<std::string>({WorldSession::tooManyTextureBytesText}));
  tex->unref();
}

// Two inlines naming one URL: one fetch, and both get the world.
TEST_F(WorldSessionTest, TwoInlinesOfOneURLShareOneFetch) {
  arrive("file:/w/one.wrl", kCube);
  WWWInline *a = inlineNamed("file:/w/same.wrl");
  WWWInline *b = inlineNamed("file:/w/same.wrl");
  session->fetchInline(a->expandedURL, a, WWWInline::dataReadyCB);
  session->fetchInline(b->expandedURL, b, WWWInline::dataReadyCB);
  runLoop();
  const std::vector<URL *> inlines = startedOf(URL::INLINE_URL);
  ASSERT_EQ(inlines.size(), 1u) << "one fetch for both";
  InlineURL *request = static_cast<InlineURL *>(inlines[0]);
  request->scene = readWorld(kCube);
  request->scene->ref();
  end(request, URL_OK);
  EXPECT_TRUE(a->isLoaded());
  EXPECT_TRUE(b->isLoaded()) << "the second is handed what came for the first";
  EXPECT_EQ(view.filled, std::vector<WWWInline *>({a}));
  EXPECT_EQ(view.handedOutNodes, std::vector<WWWInline *>({b}));
  EXPECT_TRUE(view.errors.empty());
  // A third naming it later gets it too, without a fetch.
  WWWInline *c = inlineNamed("file:/w/same.wrl");
  session->fetchInline(c->expandedURL, c, WWWInline::dataReadyCB);
  runLoop();
  EXPECT_EQ(startedOf(URL::INLINE_URL).size(), 1u);
  EXPECT_TRUE(c->isLoaded());
}

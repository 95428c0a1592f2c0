// The world session with a view and transfers of the test's own making, no
// window and no X server: what the view is told as a world, its inlines and
// its textures come, and the budgets the session holds the world to.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FetchTestSupport.h"
#include "InlineURL.h"
#include "RequestQueue.h"
#include "SoDB.h"
#include "SoInput.h"
#include "SoPerspectiveCamera.h"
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
  void keepResting(const Progress &p) override { resting.push_back(p); }
  void showBusy(bool on) override { busyShown.push_back(on); }
  bool showError(UrlFetchErrorCode code, const char *url, const char *kind, uint64_t) override {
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
  std::vector<Progress> resting;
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
  // with code when it holds no world (none: empty).
  void come(const std::string &text, UrlFetchErrorCode code = URL_NOT_VRML) {
    VrmlURL *request = lastWorld();
    ASSERT_NE(request, nullptr);
    request->scene = text.empty() ? nullptr : readWorld(text);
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

namespace {

// A camera at x along the x axis, standing for a view the user has.
ViewMemento viewAt(float x, int index) {
  SoPerspectiveCamera *camera = new SoPerspectiveCamera;
  camera->ref();
  camera->position.setValue(x, 0, 0);
  ViewMemento view(camera, index);
  camera->unref();
  return view;
}

float xOf(const ViewMemento &view) {
  return view.camera() != nullptr ? static_cast<SoPerspectiveCamera *>(view.camera())->position.getValue()[0] : -1;
}

const char *location(const WorldSession &s) {
  const URLData *entry = s.getHistory().getCurrentData();
  return entry != nullptr ? entry->location.getString() : "";
}

}  // namespace

// Back, Forward, Reload and Go To fetch the world of another entry; until
// it comes (or when it does not: Stop, a failure) the world on display,
// its location and the history stay as they were; once it comes the
// history moves to its entry. A move still on its way counts: Back twice
// goes back two worlds.
TEST_F(WorldSessionTest, HistoryMovesKeepTheWorldUntilTheNextOneComes) {
  arrive("file:/w/a.wrl", kCube);
  arrive("file:/w/b.wrl", kCube);
  arrive("file:/w/c.wrl", kCube);
  ASSERT_EQ(session->getHistory().getNumEntries(), 3);
  struct Way {
    const char *name;
    std::function<void()> ask;
    const char *url;  // the world it fetches
    int entry;        // the entry it moves to
  };
  const Way ways[] = {
      {"Back", [&] { session->back(); }, "file:/w/b.wrl", 1},
      {"Forward", [&] { session->forward(); }, "file:/w/c.wrl", 2},
      {"Reload", [&] { session->reload(); }, "file:/w/c.wrl", 2},
      {"Go To", [&] { session->goTo(0); }, "file:/w/a.wrl", 0},
  };
  for (const Way &way : ways) {
    SCOPED_TRACE(way.name);
    for (const char outcome : {'s', 'n', 'y'}) {  // Stop, a failure, the world
      SCOPED_TRACE(outcome);
      const SoNode *shown = view.world;
      const std::string url = VRML::currentURL.url.getString();
      const int entry = session->getHistory().getCurrentIndex();
      way.ask();
      VrmlURL *request = lastWorld();
      ASSERT_NE(request, nullptr);
      EXPECT_STREQ(request->urlString.getString(), way.url);
      EXPECT_EQ(session->indexAhead(), way.entry) << "the move under way counts";
      if (outcome == 's') session->stop();
      if (outcome == 'n') come("", URL_CANNOT_OPEN);
      if (outcome != 'y') {
        EXPECT_EQ(view.world, shown);
        EXPECT_EQ(VRML::currentURL.url.getString(), url);
        EXPECT_EQ(session->getHistory().getCurrentIndex(), entry);
        EXPECT_EQ(session->indexAhead(), entry);
        EXPECT_EQ(session->getHistory().getNumEntries(), 3);
        EXPECT_EQ(session->getFetchingState(), SessionView::FETCH_IDLE);
        EXPECT_EQ(view.errors.size(), outcome == 'n' ? 1u : 0u);
        view.errors.clear();
        continue;
      }
      come(kCube);
      EXPECT_NE(view.world, shown);
      EXPECT_EQ(session->getHistory().getCurrentIndex(), way.entry);
      EXPECT_STREQ(location(*session), way.url);
      EXPECT_STREQ(VRML::currentURL.url.getString(), way.url);
      EXPECT_EQ(session->getHistory().getNumEntries(), 3) << "no entry added";
      ASSERT_FALSE(view.shows.empty());
      EXPECT_FALSE(view.shows.back().backToLeftView && way.entry != entry);
    }
  }

  // Back twice before the first move has come: two worlds back.
  session->goTo(2);
  come(kCube);
  session->back();
  session->back();
  EXPECT_EQ(session->indexAhead(), 0);
  come(kCube);
  EXPECT_EQ(session->getHistory().getCurrentIndex(), 0);
  EXPECT_STREQ(location(*session), "file:/w/a.wrl");
  // Visiting from there drops the worlds ahead.
  arrive("file:/w/d.wrl", kCube);
  ASSERT_EQ(session->getHistory().getNumEntries(), 2);
  EXPECT_STREQ(session->getHistory().getEntry(0)->location.getString(), "file:/w/a.wrl");
  EXPECT_STREQ(location(*session), "file:/w/d.wrl");
  // Nothing before the first entry, nothing after the last.
  session->forward();
  EXPECT_EQ(lastWorld(), nullptr);
  session->goTo(5);
  EXPECT_EQ(lastWorld(), nullptr);
}

// The view a world is left with is kept in its history entry (handed over
// by the view as the next world is shown); a history move gives the view
// back the one the entry kept, and Reload the one just left.
TEST_F(WorldSessionTest, EachEntryKeepsTheViewItWasLeftWith) {
  arrive("file:/w/a.wrl", kCube);
  view.view = viewAt(1, 0);
  // An anchor followed: the view of the world left is handed over.
  session->follow(SbString("file:/w/b.wrl"), FALSE);
  come(kCube);
  EXPECT_TRUE(view.shows.back().handOverLeftView);
  ASSERT_EQ(session->getHistory().getNumEntries(), 2);
  EXPECT_EQ(session->getHistory().getEntry(0)->cameraIndex, 0);
  ASSERT_NE(session->getHistory().getEntry(0)->camera, nullptr);
  view.view = viewAt(2, 1);
  // A world opened keeps the view given with the ask, not the one the
  // user has when it comes.
  const ViewMemento asked = viewAt(3, 1);
  session->open(SbString("file:/w/c.wrl"), nullptr, &asked);
  view.view = viewAt(4, 1);
  come(kCube);
  EXPECT_FALSE(view.shows.back().handOverLeftView);
  ASSERT_EQ(session->getHistory().getNumEntries(), 3);
  EXPECT_EQ(static_cast<SoPerspectiveCamera *>(session->getHistory().getEntry(1)->camera)->position.getValue()[0], 3);
  view.view = viewAt(5, 2);
  // Back: the view of c is kept, b's is taken back.
  session->back();
  come(kCube);
  EXPECT_EQ(xOf(view.view), 3) << "b's view taken back";
  EXPECT_EQ(view.view.index(), 1);
  EXPECT_EQ(static_cast<SoPerspectiveCamera *>(session->getHistory().getEntry(2)->camera)->position.getValue()[0], 5);
  // Reload: the view just left is taken back.
  view.view = viewAt(6, 1);
  session->reload();
  come(kCube);
  EXPECT_TRUE(view.shows.back().backToLeftView);
  EXPECT_EQ(xOf(view.view), 6);
  EXPECT_EQ(static_cast<SoPerspectiveCamera *>(session->getHistory().getEntry(1)->camera)->position.getValue()[0], 6);
  // The view kept by hand (before a dialog asks for a world).
  session->keepView(viewAt(7, 0));
  EXPECT_EQ(static_cast<SoPerspectiveCamera *>(session->getHistory().getEntry(1)->camera)->position.getValue()[0], 7);
  session->keepView(ViewMemento());
  EXPECT_EQ(static_cast<SoPerspectiveCamera *>(session->getHistory().getEntry(1)->camera)->position.getValue()[0], 7)
      << "a view not taken changes nothing";
}

// What an anchor (or a typed URL) names: another viewpoint of the world on
// display, a world, a page for the outside browser, or an error.
TEST_F(WorldSessionTest, AnAnchorsResultIsAWorldAPageOrAnError) {
  arrive("file:/w/a.wrl", kCube);
  const SoNode *a = view.world;
  // The world on display, another viewpoint: nothing fetched.
  session->follow(SbString("file:/w/a.wrl#View_2"), FALSE);
  EXPECT_EQ(lastWorld(), nullptr);
  EXPECT_EQ(view.viewpoints, std::vector<std::string>({"View_2"}));
  // Nothing named: nothing at all.
  session->follow(SbString(""), FALSE);
  EXPECT_EQ(lastWorld(), nullptr);
  EXPECT_TRUE(view.elsewhere.empty());
  // Another document, however its name starts.
  for (const char *other : {"file:/w/a.wrl.gz", "file:/w/a.wrl?1,2,3"}) {
    SCOPED_TRACE(other);
    session->follow(SbString(other), FALSE);
    ASSERT_NE(lastWorld(), nullptr);
    EXPECT_STREQ(lastWorld()->urlString.getString(), other);
    session->stop();
  }

  struct Case {
    const char *url;
    UrlFetchErrorCode code;
    bool taken;               // whether the outside browser takes a page
    const char *elsewhere;    // what it is asked for ("": nothing)
    UrlFetchErrorCode boxed;  // the error box (URL_OK: none)
  };
  const Case cases[] = {
      {"http://h/page.html#sec", URL_OK, true, "http://h/page.html#sec", URL_OK},
      {"http://h/page.html", URL_OK, false, "http://h/page.html", URL_NOT_VRML},
      {"http://h/picture.gif", URL_NOT_VRML, true, "http://h/picture.gif", URL_OK},
      {"gopher://h/1/", URL_UNKNOWN_PROTOCOL, false, "gopher://h/1/", URL_UNKNOWN_PROTOCOL},
      {"http://h/broken.wrl", URL_UNREADABLE_DATA, true, "", URL_UNREADABLE_DATA},
      {"http://h/missing.wrl", URL_CANNOT_OPEN, true, "", URL_CANNOT_OPEN},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.url);
    view.elsewhere.clear();
    view.errors.clear();
    view.takesPages = c.taken;
    session->follow(SbString(c.url), FALSE);
    come("", c.code);
    EXPECT_EQ(view.elsewhere,
              c.elsewhere[0] != '\0' ? std::vector<std::string>({c.elsewhere}) : std::vector<std::string>());
    if (c.boxed == URL_OK) {
      EXPECT_TRUE(view.errors.empty());
    } else {
      ASSERT_EQ(view.errors.size(), 1u);
      EXPECT_EQ(view.errors[0].code, c.boxed);
      EXPECT_EQ(view.errors[0].kind, "") << "a world's box";
    }
    EXPECT_EQ(view.world, a) << "the world on display stays";
    EXPECT_STREQ(VRML::currentURL.url.getString(), "file:/w/a.wrl");
    EXPECT_EQ(session->getHistory().getNumEntries(), 1);
    EXPECT_EQ(session->getQueue()->getRequests().getLength(), 0);
    EXPECT_FALSE(session->isActive()) << "nothing left in progress";
  }

  // A world an anchor names comes in place of the one on display, with
  // its viewpoint, in an entry of its own.
  session->follow(SbString("file:/w/b.wrl#Far"), FALSE);
  come(kCube);
  EXPECT_NE(view.world, a);
  EXPECT_STREQ(view.shows.back().cameraName.getString(), "Far");
  EXPECT_EQ(session->getHistory().getNumEntries(), 2);
  // A world read with errors is shown, and its box says so.
  session->follow(SbString("file:/w/c.wrl"), FALSE);
  VrmlURL *request = lastWorld();
  request->scene = readWorld(kCube);
  request->scene->ref();
  end(request, URL_UNREADABLE_DATA);
  EXPECT_EQ(view.shows.back().code, URL_UNREADABLE_DATA);
  EXPECT_EQ(session->getHistory().getNumEntries(), 3);
}

// The outside browser still being asked for a page keeps the fetching
// state (and Stop) until it has answered.
TEST_F(WorldSessionTest, APageTheOutsideBrowserIsStillAskedForKeepsTheFetching) {
  arrive("file:/w/a.wrl", kCube);
  session->follow(SbString("http://h/page.html"), FALSE);
  VrmlURL *request = lastWorld();
  // The outside browser's answer comes later: it is being asked.
  view.takesPages = true;
  request->scene = nullptr;
  session->setFetchingState(SessionView::FETCH_REQUESTED);
  end(request, URL_OK);
  EXPECT_EQ(session->getFetchingState(), SessionView::FETCH_REQUESTED);
  EXPECT_TRUE(session->isActive());
  session->setFetchingState(SessionView::FETCH_IDLE);
  EXPECT_FALSE(session->isActive());
}

// The fetching state follows each transfer's progress, kind and bytes;
// a request started says it transfers; a world that came is prepared; a
// failed last request, and Stop, bring it to rest.
TEST_F(WorldSessionTest, TheFetchingStateFollowsTheTransfersAndComesToRest) {
  struct Case {
    int fetchState, urlKind;
    long bytes, length;
    SessionView::FetchingState state;
    SessionView::FetchingKind kind;
    long shownBytes;
  };
  const Case cases[] = {
      {URL::FETCH_STARTED, URL::WORLD_URL, 0, 0, SessionView::FETCH_CONTACTING, SessionView::FETCH_WORLD, -1},
      {URL::FETCH_OPENED, URL::INLINE_URL, 0, 0, SessionView::FETCH_CONNECTED, SessionView::FETCH_INLINE, -1},
      {URL::FETCH_TRANSFERRING, URL::TEXTURE_URL, 10, 100, SessionView::FETCH_TRANSFERRING, SessionView::FETCH_TEXTURE,
       10},
      {URL::FETCH_FINISHED, URL::WORLD_URL, 100, 100, SessionView::FETCH_DONE, SessionView::FETCH_WORLD, -1},
      {URL::FETCH_IDLE, URL::WORLD_URL, 0, 0, SessionView::FETCH_IDLE, SessionView::FETCH_WORLD, -1},
  };
  VrmlURL *probe = new VrmlURL(SbString("file:/w/probe.wrl"));
  for (const Case &c : cases) {
    SCOPED_TRACE(c.fetchState);
    probe->fetchState = c.fetchState;
    probe->urlKind = c.urlKind;
    probe->bytesRead = c.bytes;
    probe->contentLength = c.length;
    view.progress.clear();
    session->status(probe);
    ASSERT_EQ(view.progress.size(), 1u);
    EXPECT_EQ(view.progress[0].state, c.state);
    EXPECT_EQ(view.progress[0].kind, c.kind);
    EXPECT_EQ(view.progress[0].bytes, c.shownBytes);
    EXPECT_EQ(view.progress[0].total, c.length);
    EXPECT_EQ(session->getFetchingState(), c.state);
    session->status(probe);
    EXPECT_EQ(view.progress.size(), 1u) << "nothing changed: nothing shown";
  }
  probe->urlKind = URL::WORLD_URL;
  probe->destroy();

  // A world: transferring as it starts, prepared as it comes, then at rest
  // with the world in place.
  view.states.clear();
  session->open(SbString("file:/w/a.wrl"), nullptr, nullptr);
  EXPECT_EQ(view.states, std::vector<int>({SessionView::FETCH_TRANSFERRING}));
  EXPECT_TRUE(session->isActive());
  EXPECT_TRUE(view.progress.back().active);
  come(kCube);
  EXPECT_EQ(view.states.back(), SessionView::FETCH_PREPARING_SCENE);
  // The window goes to rest once its first frame is drawn; a session at
  // rest says whether the world's detail is lowered.
  session->setFetchingState(SessionView::FETCH_IDLE);
  EXPECT_FALSE(view.progress.back().active);
  EXPECT_FALSE(view.progress.back().detailLowered);

  // Inlines that fail, the last one bringing the line to rest.
  WWWInline *a = inlineNamed("file:/w/i.wrl");
  session->fetchInline(a->expandedURL, a, WWWInline::dataReadyCB);
  runLoop();
  EXPECT_EQ(session->getFetchingState(), SessionView::FETCH_TRANSFERRING);
  end(startedOf(URL::INLINE_URL)[0], URL_CANNOT_OPEN);
  EXPECT_EQ(session->getFetchingState(), SessionView::FETCH_IDLE);
  EXPECT_FALSE(session->isActive());

  // Stop: every request goes, the line comes to rest.
  WWWInline *b = inlineNamed("file:/w/j.wrl");
  session->fetchInline(b->expandedURL, b, WWWInline::dataReadyCB);
  runLoop();
  EXPECT_TRUE(session->isActive());
  session->stop();
  EXPECT_EQ(session->getQueue()->getRequests().getLength(), 0);
  EXPECT_EQ(view.states.back(), SessionView::FETCH_IDLE);
  EXPECT_FALSE(session->isActive());
  EXPECT_FALSE(view.progress.back().active);
}

// What the line shows at rest is handed as it changes, between the
// progresses shown: a request queued (not started yet) gives Stop work,
// and the cap of a world that came at lower detail is set while it is
// prepared. Each is what the session then shows at rest.
TEST_F(WorldSessionTest, TheRestingProgressIsHandedAsTheQueueAndTheCapChange) {
  // Before the first is handed: nothing queued, the detail as asked.
  const auto resting = [this] { return view.resting.empty() ? SessionView::Progress() : view.resting.back(); };
  arrive("file:/w/a.wrl", kCube);
  EXPECT_FALSE(resting().active);
  EXPECT_FALSE(resting().detailLowered);
  // An inline queued, before it starts, then failed.
  view.progress.clear();
  WWWInline *a = inlineNamed("file:/w/i.wrl");
  session->fetchInline(a->expandedURL, a, WWWInline::dataReadyCB);
  EXPECT_TRUE(view.progress.empty()) << "nothing shown yet";
  EXPECT_TRUE(resting().active);
  runLoop();
  end(startedOf(URL::INLINE_URL)[0], URL_CANNOT_OPEN);
  EXPECT_FALSE(resting().active);
  // A world that fits only at lower detail.
  session->open(SbString("file:/w/b.wrl"), nullptr, nullptr);
  EXPECT_TRUE(resting().active);
  lastWorld()->complexityCap = 0.5f;
  come(kCube);
  EXPECT_EQ(session->getFetchingState(), SessionView::FETCH_PREPARING_SCENE);
  EXPECT_TRUE(resting().detailLowered);
  EXPECT_FALSE(resting().active);
  session->setFetchingState(SessionView::FETCH_IDLE);
  EXPECT_EQ(view.progress.back().active, resting().active);
  EXPECT_EQ(view.progress.back().detailLowered, resting().detailLowered);
}

// A world given as it is (not fetched) is put in place alone: no history,
// no location, and its budgets start afresh.
TEST_F(WorldSessionTest, AWorldGivenAsItIsIsOnlyPutInPlace) {
  arrive("file:/w/a.wrl", kCube);
  VrmlSeparator *given = readWorld(kCube);
  session->show(given, nullptr);
  EXPECT_EQ(view.world, given);
  EXPECT_EQ(session->getShownWorld(), given);
  EXPECT_FALSE(view.shows.back().arrived);
  EXPECT_EQ(view.shows.back().cap, session->capNode());
  EXPECT_EQ(session->getHistory().getNumEntries(), 1);
  EXPECT_STREQ(VRML::currentURL.url.getString(), "file:/w/a.wrl");
  session->show(nullptr, nullptr);
  EXPECT_EQ(view.world, nullptr);
  EXPECT_EQ(session->getShownWorld(), nullptr);
}

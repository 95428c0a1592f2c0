// The main window's toolbar, location line, spinning logo and menus, used
// the way a person does: xdotool moves, clicks and keys on the window in
// the test's Xvfb, and what the window then shows (sensitivity, labels,
// pixels, the requests a server sees, what the outside browser is told).
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <Xm/FileSB.h>
#include <Xm/List.h>
#include <Xm/Separator.h>
#include <Xm/Text.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <algorithm>
#include <cmath>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <sstream>

#include <string>
#include <vector>

#include "../xt/XtTestSupport.h"
#include "DialogText.h"
#include "MainWindowTestSupport.h"
#include "OutsideBrowser.h"
#include "OutsideBrowserTestSupport.h"
#include "PreferencesDialog.h"
#include "HostileHttpServer.h"
#include "RequestQueue.h"
#include "ScriptedHttpServer.h"
#include "SoCamera.h"
#include "SoLocateHighlightSeparator.h"
#include "SoXtViewer.h"
#include "VRML.h"
#include "VrmlLOD.h"
#include "VrmlTexture2.h"
#include "VrmlViewerChrome.h"
#include "WWWAnchor.h"
#include "WWWInline.h"

#include <Xm/MessageB.h>  // after the toolkit headers: its macros clash with them
#include "DialogTestSupport.h"
#include "VrmlHistory.h"
#include "WorldSession.h"

using glimmora_pump::pumpUntil;
using glimmora_pump::pumpUntilIdle;
using glimmora_test::labelOf;
using glimmora_test::readFile;

namespace {

VrmlViewer *window() { return glimmora_test::mainWindow(); }

bool queueEmpty() { return glimmora_test::mainWindowIdle(); }

// Loads a world as the File menu does and waits until it is in place.
void load(const std::string &path) { glimmora_test::loadIntoMainWindow(path); }

// The root position of a widget's (or a gadget's) top left corner.
void rootPosition(Widget w, int *x, int *y) {
  Position gx = 0, gy = 0;
  Widget holder = w;
  if (!XtIsWidget(w)) {
    XtVaGetValues(w, XmNx, &gx, XmNy, &gy, nullptr);
    holder = XtParent(w);
  }
  Window child;
  XTranslateCoordinates(XtDisplay(holder), XtWindow(holder), DefaultRootWindow(XtDisplay(holder)), gx, gy, x, y,
                        &child);
}

void pointAt(Widget w) {
  int x = 0, y = 0;
  rootPosition(w, &x, &y);
  Dimension width = 0, height = 0;
  XtVaGetValues(w, XmNwidth, &width, XmNheight, &height, nullptr);
  xttest::xdotool({"mousemove", std::to_string(x + width / 2), std::to_string(y + height / 2)});
  pumpUntilIdle();
}

void clickOn(Widget w) {
  pointAt(w);
  xttest::xdotool({"click", "1"});
  pumpUntilIdle();
}

// Keys typed with the pointer over the shown viewer.
void keyInViewer(const char *keys) {
  pointAt(window()->getCurrentViewer()->getWidget());
  xttest::xdotool({"key", keys});
  pumpUntilIdle();
}

std::string description() { return labelOf(window()->getChrome().description); }

bool sensitive(Widget w) { return w != nullptr && XtIsSensitive(w); }

// Posts a menu of the bar by a click on its title; Escape closes it.
class PostedMenu {
 public:
  explicit PostedMenu(const char *title) {
    Widget cascade = XtNameToWidget(window()->getChrome().menuBar, title);
    EXPECT_NE(cascade, nullptr) << title;
    if (cascade != nullptr) clickOn(cascade);
  }
  ~PostedMenu() {
    xttest::xdotool({"key", "Escape"});
    pumpUntilIdle();
  }
};

// Item codes of the menus.
enum {
  SAVE_AS = 2,
  DOCUMENT_INFO = 3,
  RELOAD = 5,
  VRML_SOURCE = 6,
  DEFAULT_SPEED = 12,
  BACK = 16,
  FORWARD = 17,
  STOP_LOADING = 19,
  ADD_BOOKMARK = 21,
  VIEW_BOOKMARKS = 22,
  SHOW_TOOLBAR = 27,
  SHOW_LOCATION = 28,
  HELP = 37
};

// Pixels of a widget's window (0xRRGGBB), row by row.
std::vector<unsigned long> pixelsOf(Widget w) {
  XWindowAttributes a;
  Display *dpy = XtDisplay(w);
  XGetWindowAttributes(dpy, XtWindow(w), &a);
  std::vector<unsigned long> out;
  XImage *img = XGetImage(dpy, XtWindow(w), 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  if (img == nullptr) return out;
  for (int y = 0; y < a.height; y++)
    for (int x = 0; x < a.width; x++) out.push_back(XGetPixel(img, x, y) & 0xFFFFFF);
  XDestroyImage(img);
  return out;
}

// Other tests of this program leave windows of their own on the screen,
// and may have given the keyboard focus to one: the main window goes on
// top and keys go where the pointer is, as on a screen without a window
// manager.
void raiseMainWindow() {
  Widget shell = SoXt::getShellWidget(window()->getWidget());
  XRaiseWindow(XtDisplay(shell), XtWindow(shell));
  XSetInputFocus(XtDisplay(shell), PointerRoot, RevertToPointerRoot, CurrentTime);
  pumpUntilIdle();
}

// The open fetch error boxes' texts; the boxes are closed.
std::vector<std::string> takeErrorTexts() {
  pumpUntilIdle();
  std::vector<std::string> texts;
  Widget box;
  while ((box = XtNameToWidget(SoXt::getTopLevelWidget(), "*Error Dialog")) != nullptr) {
    texts.push_back(glimmora_test::dialogText(box));
    XtDestroyWidget(XtParent(box));
    pumpUntilIdle();  // the box goes in the loop's next phase
  }
  return texts;
}

const char kCubeWorld[] = "#VRML V1.0 ascii\nSeparator { Cube {} }\n";

class Chrome : public ::testing::Test {
 protected:
  void SetUp() override {
    glimmora_test::setUpMainWindow();
    raiseMainWindow();
    pumpUntil(queueEmpty);
  }
  std::string world(const std::string &name, const std::string &text = kCubeWorld) {
    const std::string path = tmp.file(name);
    EXPECT_TRUE(glimmora_test::writeFile(path, text));
    return path;
  }
  glimmora_test::TempDir tmp;
};

}  // namespace

TEST_F(Chrome, ToolbarButtonsFollowTheHistoryAndTheFetching) {
  VrmlViewer *w = window();
  Widget back = w->getChrome().button(VrmlViewer::BACK_BUTTON);
  Widget forward = w->getChrome().button(VrmlViewer::FORWARD_BUTTON);
  Widget stop = w->getChrome().button(VrmlViewer::STOP_BUTTON);
  ASSERT_NE(back, nullptr);

  load(world("one.wrl"));
  const int first = w->getSession().getHistory().getCurrentIndex();
  load(world("two.wrl"));
  EXPECT_TRUE(sensitive(back));
  EXPECT_FALSE(sensitive(forward));
  EXPECT_FALSE(sensitive(stop));

  // Back through the toolbar: the first world again, Forward now possible,
  // from the toolbar and by the Go menu's keys (Ctrl+Page Down: its item,
  // not posted).
  clickOn(back);
  ASSERT_TRUE(pumpUntil(queueEmpty));
  EXPECT_EQ(w->getSession().getHistory().getCurrentIndex(), first);
  EXPECT_EQ(VRML::currentURL.url.getString(), "file:" + tmp.file("one.wrl"));
  EXPECT_TRUE(sensitive(forward));
  EXPECT_TRUE(sensitive(w->getChrome().item(FORWARD)));
  EXPECT_EQ(sensitive(back), first > 0);
  clickOn(forward);
  ASSERT_TRUE(pumpUntil(queueEmpty));
  EXPECT_EQ(w->getSession().getHistory().getCurrentIndex(), first + 1);
  EXPECT_FALSE(sensitive(forward));
  EXPECT_FALSE(sensitive(w->getChrome().item(FORWARD)));

  // Stop is sensitive only while fetching; pointing at it names it, and
  // the name goes when the fetch ends.
  w->getSession().setFetchingState(SessionView::FETCH_TRANSFERRING, SessionView::FETCH_WORLD, 10, 100);
  EXPECT_TRUE(sensitive(stop));
  pointAt(stop);
  EXPECT_EQ(description(), "Stop");
  w->getSession().setFetchingState(SessionView::FETCH_IDLE);
  EXPECT_FALSE(sensitive(stop));
  EXPECT_EQ(description(), " ");
  pointAt(back);
  EXPECT_EQ(description(), "Back");
  pointAt(w->getChrome().button(VrmlViewer::BIG_LOGO_BUTTON));
  EXPECT_EQ(description(), "Open Quorvex Home Page");
  pointAt(w->getCurrentViewer()->getWidget());
  EXPECT_EQ(description(), " ");

  // An anchor under the pointer names itself there too, when it has a
  // description.
  WWWAnchor *anchor = new WWWAnchor;
  anchor->ref();
  anchor->description = "The front door";
  VrmlViewer::highlightURL(SbString("http://h/door.wrl"), w, anchor);
  EXPECT_EQ(description(), "The front door");
  VrmlViewer::highlightURL(SbString(""), w, nullptr);
  EXPECT_EQ(description(), " ");
  anchor->unref();

  // Back by clicks as far as the worlds are there (worlds of earlier tests
  // may be gone: Back to one of them shows its error box and moves
  // nothing); Back greys at the history's first entry.
  pointAt(back);
  for (int i = 0; i < 300 && sensitive(back); i++) {
    const int at = w->getSession().getHistory().getCurrentIndex();
    const VrmlSeparator *shown = w->getScene();
    xttest::xdotool({"click", "1"});
    pumpUntil(
        [&] {
          return queueEmpty() &&
                 (w->getScene() != shown || XtNameToWidget(SoXt::getTopLevelWidget(), "*Error Dialog") != nullptr);
        },
        30);
    if (w->getScene() == shown) {
      EXPECT_EQ(takeErrorTexts().size(), 1u);
      EXPECT_EQ(w->getSession().getHistory().getCurrentIndex(), at) << "a world that is gone moves nothing";
      break;
    }
    EXPECT_EQ(w->getSession().getHistory().getCurrentIndex(), at - 1);
  }
  takeErrorTexts();
  EXPECT_EQ(sensitive(back), w->getSession().getHistory().getCurrentIndex() > 0);
  EXPECT_TRUE(sensitive(forward));
}

TEST_F(Chrome, LocationLineShowsTheWorldAndFetchesWhatIsTyped) {
  ScriptedHttpServer server({}, tmp.file("log"), {{"/typed.wrl", ScriptedHttpServer::world(kCubeWorld)}});
  VrmlViewer *w = window();
  Widget field = w->getChrome().locationText;
  ASSERT_NE(field, nullptr);
  EXPECT_STREQ(XtName(field), "currentUrlText");

  w->setCurrentURLString("***NOURLNAME***");
  char *shown = XmTextFieldGetString(field);
  EXPECT_STREQ(shown, "Browser did not send URL");
  XtFree(shown);

  XmTextFieldSetString(field, const_cast<char *>(""));
  clickOn(field);
  xttest::xdotool({"type", server.url("/typed.wrl")});
  xttest::xdotool({"key", "Return"});
  EXPECT_TRUE(pumpUntil([&] { return server.requests().find("GET /typed.wrl") != std::string::npos; }, 30))
      << server.requests();
  ASSERT_TRUE(pumpUntil(queueEmpty));
  shown = XmTextFieldGetString(field);
  EXPECT_EQ(std::string(shown), server.url("/typed.wrl"));
  XtFree(shown);
}

TEST_F(Chrome, TheLogoTurnsThroughTwentyFramesBackToTheFirst) {
  VrmlViewer *w = window();
  Widget logo = w->getChrome().button(VrmlViewer::BIG_LOGO_BUTTON);
  ASSERT_TRUE(XtIsManaged(logo));
  w->resetSpinningLogo();
  pumpUntilIdle();
  const std::vector<unsigned long> rest = pixelsOf(logo);
  ASSERT_FALSE(rest.empty());
  std::vector<std::vector<unsigned long>> seen;
  for (int step = 1; step <= 20; step++) {
    w->incrementSpinningLogo();
    seen.push_back(pixelsOf(logo));
    EXPECT_EQ(w->getChrome().logoFrame, step % 20);
  }
  EXPECT_NE(seen[4], rest);  // a quarter turn shows the disc edge-on
  EXPECT_NE(seen[9], rest);  // half a turn shows its back
  EXPECT_EQ(seen[19], rest);
  // The fetch progress drives it: each busy state is one more step.
  w->getSession().setFetchingState(SessionView::FETCH_CONTACTING, SessionView::FETCH_WORLD);
  w->getSession().setFetchingState(SessionView::FETCH_CONNECTED, SessionView::FETCH_WORLD);
  EXPECT_EQ(w->getChrome().logoFrame, 2);
  w->getSession().setFetchingState(SessionView::FETCH_IDLE);
  EXPECT_EQ(w->getChrome().logoFrame, 0);
  EXPECT_EQ(pixelsOf(logo), rest);
}

// A window made as narrow as 100 pixels (by a person or a window manager)
// shows its Back, Forward and Home buttons; no logo lies over them. Made
// wide again, it shows the logos again.
TEST_F(Chrome, LogosMakeWayForTheButtonsInANarrowWindow) {
  VrmlViewer *w = window();
  Widget shell = SoXt::getShellWidget(w->getWidget());
  Display *dpy = XtDisplay(shell);
  Widget home = w->getChrome().button(VrmlViewer::HOME_BUTTON);
  const Widget logos[] = {w->getChrome().button(VrmlViewer::BIG_LOGO_BUTTON),
                          w->getChrome().button(VrmlViewer::SMALL_LOGO_BUTTON),
                          w->getChrome().button(VrmlViewer::MAKER_LOGO_BUTTON)};
  auto shown = [&](Widget logo) {
    XWindowAttributes a;
    return XtIsRealized(logo) && XGetWindowAttributes(dpy, XtWindow(logo), &a) && a.map_state == IsViewable;
  };
  // The logos in view whose rectangle meets the Home button's.
  auto overHome = [&] {
    int hx = 0, hy = 0;
    rootPosition(home, &hx, &hy);
    Dimension hw = 0, hh = 0;
    XtVaGetValues(home, XmNwidth, &hw, XmNheight, &hh, nullptr);
    int count = 0;
    for (Widget logo : logos) {
      if (!shown(logo)) continue;
      int x = 0, y = 0;
      rootPosition(logo, &x, &y);
      Dimension lw = 0, lh = 0;
      XtVaGetValues(logo, XmNwidth, &lw, XmNheight, &lh, nullptr);
      if (x < hx + hw && hx < x + lw && y < hy + hh && hy < y + lh) count++;
    }
    return count;
  };
  Dimension width = 0, height = 0;
  XtVaGetValues(shell, XmNwidth, &width, XmNheight, &height, nullptr);
  const std::string id = std::to_string(XtWindow(shell));
  xttest::xdotool({"windowsize", id, "100", "100"});
  ASSERT_TRUE(pumpUntil(
      [&] {
        Dimension now = 0;
        XtVaGetValues(w->getChrome().toolbarForm, XmNwidth, &now, nullptr);
        return now <= 100;
      },
      30));
  pumpUntilIdle();
  EXPECT_TRUE(shown(home));
  EXPECT_EQ(overHome(), 0);

  xttest::xdotool({"windowsize", id, std::to_string(width), std::to_string(height)});
  EXPECT_TRUE(pumpUntil([&] { return shown(logos[0]) && shown(logos[2]); }, 30)) << "the big logos back";
  EXPECT_EQ(overHome(), 0);
}

TEST_F(Chrome, MenusGreyWhatNeedsAWorld) {
  VrmlViewer *w = window();
  w->getSession().show(nullptr, nullptr);
  w->setCurrentURLString(nullptr);
  {
    PostedMenu file("File");
    EXPECT_FALSE(sensitive(w->getChrome().item(SAVE_AS)));
    EXPECT_FALSE(sensitive(w->getChrome().item(DOCUMENT_INFO)));
  }
  {
    PostedMenu view("View");
    EXPECT_FALSE(sensitive(w->getChrome().item(RELOAD)));
    EXPECT_FALSE(sensitive(w->getChrome().item(VRML_SOURCE)));
  }
  EXPECT_FALSE(sensitive(w->getChrome().button(VrmlViewer::RELOAD_BUTTON)));

  load(world("w.wrl"));
  EXPECT_TRUE(sensitive(w->getChrome().button(VrmlViewer::RELOAD_BUTTON)));
  {
    PostedMenu file("File");
    EXPECT_TRUE(sensitive(w->getChrome().item(SAVE_AS)));
    EXPECT_TRUE(sensitive(w->getChrome().item(DOCUMENT_INFO)));
  }
  {
    PostedMenu view("View");
    EXPECT_TRUE(sensitive(w->getChrome().item(RELOAD)));
    EXPECT_TRUE(sensitive(w->getChrome().item(VRML_SOURCE)));
  }
  {
    PostedMenu go("Go");
    EXPECT_EQ(sensitive(w->getChrome().item(BACK)), w->getSession().getHistory().getCurrentIndex() > 0);
    EXPECT_FALSE(sensitive(w->getChrome().item(FORWARD)));
    EXPECT_FALSE(sensitive(w->getChrome().item(STOP_LOADING)));
  }
  // Stop has work while a fetch is under way (here the outside browser
  // being asked), none once the fetches are at rest again.
  w->getSession().setFetchingState(SessionView::FETCH_REQUESTED);
  {
    PostedMenu go("Go");
    EXPECT_TRUE(sensitive(w->getChrome().item(STOP_LOADING)));
  }
  w->getSession().setFetchingState(SessionView::FETCH_IDLE);
  {
    PostedMenu go("Go");
    EXPECT_FALSE(sensitive(w->getChrome().item(STOP_LOADING)));
  }
}

TEST_F(Chrome, SpeedKeysMultiplyAndTheMenuRestores) {
  VrmlViewer *w = window();
  load(world("walk.wrl", "#VRML V1.0 ascii\nDEF Walk Separator { Cube {} }\n"));
  ASSERT_EQ(w->getCurrentViewer(), static_cast<SoXtViewer *>(w->getWalkViewer()));
  const float base = w->getWalkViewer()->getSpeedMultiplier();
  EXPECT_FLOAT_EQ(base, 1.5f);
  keyInViewer("ctrl+k");
  keyInViewer("ctrl+k");
  EXPECT_FLOAT_EQ(w->getWalkViewer()->getSpeedMultiplier(), 37.5f);
  keyInViewer("ctrl+j");
  EXPECT_FLOAT_EQ(w->getWalkViewer()->getSpeedMultiplier(), 7.5f);
  XtCallCallbacks(w->getChrome().item(DEFAULT_SPEED), XmNactivateCallback, nullptr);
  EXPECT_FLOAT_EQ(w->getWalkViewer()->getSpeedMultiplier(), 1.5f);
}

TEST_F(Chrome, ViewpointsMenuListsTheChosenCameraFirst) {
  VrmlViewer *w = window();
  load(world("cams.wrl",
             "#VRML V1.0 ascii\nSeparator {\n"
             "  DEF Cameras Switch { whichChild 1\n"
             "    DEF Front_Door PerspectiveCamera { position 0 0 10 }\n"
             "    DEF Hall PerspectiveCamera { position 0 0 20 }\n"
             "    DEF Roof PerspectiveCamera { position 0 30 0 orientation 1 0 0 -1.57 }\n"
             "  }\n  Cube {}\n}\n"));
  auto shown = [&] {
    std::vector<std::string> out;
    for (Widget item : w->getChrome().cameraItems)
      if (XtIsManaged(item)) out.push_back(XmIsSeparator(item) ? "-" : labelOf(item));
    return out;
  };
  EXPECT_EQ(shown(), (std::vector<std::string>{"Hall", "-", "Front Door", "Roof"}));
  {
    PostedMenu cameras("Viewpoints");  // what a person sees is the same list
  }

  // Choosing "Roof" moves the view there.
  w->setJumpCutOn(TRUE);
  const std::vector<Widget> &items = w->getChrome().cameraItems;
  XtCallCallbacks(items[2 + 2], XmNactivateCallback, nullptr);
  pumpUntil([&] { return std::fabs(w->getCurrentViewer()->getCamera()->position.getValue()[1] - 30.0f) < 1e-3f; });
  EXPECT_NEAR(w->getCurrentViewer()->getCamera()->position.getValue()[1], 30.0f, 1e-3f);
  EXPECT_EQ(w->vistaPoints.getChosenIndex(), 2);

  // A world loaded while the menu was up makes its items stale: a warning
  // and no camera change.
  w->updateCameraMenu();
  ASSERT_TRUE(w->getChrome().cameraMenuStale);
  XtCallCallbacks(items[2 + 0], XmNactivateCallback, nullptr);
  EXPECT_EQ(w->vistaPoints.getChosenIndex(), 2);
  Widget warning = XtNameToWidget(SoXt::getTopLevelWidget(), "*Error Dialog");
  ASSERT_NE(warning, nullptr);
  std::string text = glimmora_test::dialogText(warning);
  EXPECT_NE(text.find("A new scene was loaded while the menu was posted."), std::string::npos) << text;
  EXPECT_NE(text.find("Please select another camera."), std::string::npos) << text;
  XtDestroyWidget(XtParent(warning));
  EXPECT_TRUE(pumpUntil([&] { return !w->getChrome().cameraMenuStale; })) << "the menu is rebuilt when idle";

  // One camera: only that camera.
  load(world("one.wrl", "#VRML V1.0 ascii\nSeparator { DEF Porch PerspectiveCamera { } Cube {} }\n"));
  EXPECT_EQ(shown(), (std::vector<std::string>{"Porch"}));
  EXPECT_STREQ(VrmlViewer::changeUnderscoreToSpace(SbName("A_b_c")).getString(), "A b c");
}

// The walk viewer shows an orthographic viewpoint through a perspective
// camera of its own in the viewpoint's place. The viewpoint keeps its name
// in the menu, choosing it again brings the view back to where the world
// put it, and the camera the viewer then moves is the one drawn.
TEST_F(Chrome, AnOrthographicViewpointInTheWalkViewerCanBeChosenAgain) {
  struct Case {
    const char *what, *cameras, *label;
    int item;  // index of the viewpoint's item in the menu's list
  } cases[] = {
      {"the world's one camera", "  OrthographicCamera { position 0 0 5 height 4 }\n", "Entry View", 0},
      {"a camera of the Cameras switch",
       "  DEF Cameras Switch { whichChild 1\n"
       "    DEF Side PerspectiveCamera { position 5 0 0 orientation 0 1 0 1.5708 }\n"
       "    DEF Front OrthographicCamera { position 0 0 5 height 4 } }\n",
       "Front", 0},
  };
  VrmlViewer *w = window();
  const SbBool jumpCuts = w->preferences.jumpCuts;
  w->setJumpCutOn(TRUE);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    load(world("ortho.wrl", std::string("#VRML V1.0 ascii\nDEF Walk Separator {\n") + c.cameras +
                                "  LightModel { model BASE_COLOR } BaseColor { rgb 1 0 0 }\n"
                                "  Cube { width 1 height 1 depth 0.1 } }\n"));
    SoXtViewer *v = w->getCurrentViewer();
    ASSERT_EQ(v, static_cast<SoXtViewer *>(w->getWalkViewer()));
    auto centre = [&] {
      // Past a new world's first frames, whatever drew them.
      for (int i = 0; i < 3; i++) {
        v->render();
        pumpUntilIdle();
      }
      const std::vector<unsigned long> view = pixelsOf(v->getNormalWidget());
      const SbVec2s size = v->getGlxSize();
      return view.empty() ? 0xdeadUL : view[static_cast<size_t>(size[1] / 2) * size[0] + size[0] / 2];
    };
    const std::vector<Widget> &items = w->getChrome().cameraItems;
    ASSERT_GT(items.size(), static_cast<size_t>(c.item));
    EXPECT_EQ(labelOf(items[c.item]), c.label);
    EXPECT_EQ(centre(), 0xff0000u) << "the square in the middle";

    // Walked off to the side: the square is out of the middle.
    v->getCamera()->position = SbVec3f(3, 0, 5);
    EXPECT_EQ(centre(), 0x000000u);
    XtCallCallbacks(items[c.item], XmNactivateCallback, nullptr);
    pumpUntil([&] { return (v->getCamera()->position.getValue() - SbVec3f(0, 0, 5)).length() < 1e-4f; });
    const SbVec3f at = v->getCamera()->position.getValue();
    EXPECT_NEAR((at - SbVec3f(0, 0, 5)).length(), 0.0f, 1e-4f) << "back where the world put it";
    EXPECT_EQ(centre(), 0xff0000u);
    v->getCamera()->position = SbVec3f(-3, 0, 5);
    EXPECT_EQ(centre(), 0x000000u) << "the viewer moves the camera that is drawn";
  }
  w->setJumpCutOn(jumpCuts);
}

TEST_F(Chrome, HidingToolbarAndLocationEmptiesTheTopForm) {
  VrmlViewer *w = window();
  Widget form = w->getChrome().toolbarForm;
  Widget viewerWidget = w->getCurrentViewer()->getWidget();
  auto managedNames = [&] {
    std::string names;
    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(form, XmNchildren, &children, XmNnumChildren, &count, nullptr);
    for (Cardinal i = 0; i < count; i++)
      if (XtIsManaged(children[i])) names += std::string(XtName(children[i])) + " ";
    return names;
  };
  auto viewerTop = [&] {
    int x = 0, y = 0;
    rootPosition(viewerWidget, &x, &y);
    return y;
  };
  auto menuBarBottom = [&] {
    int x = 0, y = 0;
    rootPosition(w->getChrome().menuBar, &x, &y);
    Dimension h = 0;
    XtVaGetValues(w->getChrome().menuBar, XmNheight, &h, nullptr);
    return y + h;
  };
  const std::string both = managedNames();
  EXPECT_EQ(both, "ButtonForm LocationForm descriptionText bigLogo makerLogo ");
  const int fullTop = viewerTop();

  XmToggleButtonSetState(w->getChrome().item(SHOW_TOOLBAR), False, True);
  pumpUntilIdle();
  EXPECT_EQ(managedNames(), "LocationForm smallLogo ");
  EXPECT_GT(viewerTop(), menuBarBottom() + 20);  // below the location line
  EXPECT_LT(viewerTop(), fullTop);
  XmToggleButtonSetState(w->getChrome().item(SHOW_LOCATION), False, True);
  pumpUntilIdle();
  EXPECT_EQ(managedNames(), "");
  EXPECT_FALSE(XtIsManaged(form));
  EXPECT_LE(viewerTop(), menuBarBottom() + 8);  // the view starts right below the menus
  XmToggleButtonSetState(w->getChrome().item(SHOW_TOOLBAR), True, True);
  pumpUntilIdle();
  EXPECT_EQ(managedNames(), "ButtonForm descriptionText smallLogo ");
  const int toolbarOnlyTop = viewerTop();
  EXPECT_GT(toolbarOnlyTop, menuBarBottom() + 24);  // below the buttons
  EXPECT_LT(toolbarOnlyTop, fullTop);
  XmToggleButtonSetState(w->getChrome().item(SHOW_LOCATION), True, True);
  pumpUntilIdle();
  EXPECT_EQ(managedNames(), both);
  EXPECT_EQ(viewerTop(), fullTop);
}

TEST_F(Chrome, DetailAndHotLinkItemsSetTheNodesSwitches) {
  VrmlViewer *w = window();
  Widget low = w->getChrome().item(9), full = w->getChrome().item(7), hotLinks = w->getChrome().item(26);
  XmToggleButtonSetState(low, True, True);
  EXPECT_EQ(VrmlTexture2::doRenderTraversal, 0);
  EXPECT_EQ(VrmlLOD::showLowestLODOnly, 1);
  EXPECT_FALSE(XmToggleButtonGetState(full));
  // During a motion texturing is only what the motion's end brings back.
  w->getGovernor().startMotion();
  XmToggleButtonSetState(full, True, True);
  EXPECT_EQ(VrmlTexture2::doRenderTraversal, 0);
  EXPECT_EQ(VrmlLOD::showLowestLODOnly, 0);
  w->getGovernor().finishMotion();
  EXPECT_EQ(VrmlTexture2::doRenderTraversal, 1);

  const int before = SoLocateHighlightSeparator::forceHighlight;
  XmToggleButtonSetState(hotLinks, !before, True);
  EXPECT_EQ(SoLocateHighlightSeparator::forceHighlight, !before);
  EXPECT_EQ(w->preferences.showHotLinks, !before);
  XmToggleButtonSetState(hotLinks, before, True);
  EXPECT_EQ(SoLocateHighlightSeparator::forceHighlight, before);
}

// --- bookmarks and help through the outside browser ------------------------

namespace {

// The test's private PATH holds no outside browser (nor does the fixed
// place one is looked for).
class ChromeNoOutside : public outside_test::Outside {
 protected:
  void SetUp() override {
    Outside::SetUp();
    glimmora_test::setUpMainWindow();
    takeErrorTexts();                // a box another test left
    window()->findOutsideBrowser();  // on this test's PATH
    raiseMainWindow();
    pumpUntil(queueEmpty);
  }
  void TearDown() override {
    Outside::TearDown();
    window()->findOutsideBrowser();
  }
  // A cube world is loaded and its boxes (none) taken away: the world on
  // show that a test's requests must leave in place.
  const VrmlSeparator *showStartWorld() {
    const std::string start = tmp.file("start.wrl");
    EXPECT_TRUE(glimmora_test::writeFile(start, kCubeWorld));
    load(start);
    takeErrorTexts();
    return window()->getScene();
  }
  glimmora_test::TempDir tmp;
};

// The recorder plays "netscape" on the test's PATH.
class ChromeOutside : public ChromeNoOutside {
 protected:
  void SetUp() override {
    ChromeNoOutside::SetUp();
    install("netscape");
    window()->findOutsideBrowser();
  }
};

}  // namespace

TEST_F(ChromeOutside, CtrlAAddsTheWorldAsABookmark) {
  VrmlViewer *w = window();
  const std::string path = tmp.file("room.wrl");
  ASSERT_TRUE(glimmora_test::writeFile(path,
                                       "#VRML V1.0 ascii\nSeparator {\n"
                                       "  DEF Title Info { string \"My \\\"Room\\\"\" }\n  Cube {}\n}\n"));
  load(path);
  ASSERT_EQ(w->getTitleHint().getString(), std::string("My \"Room\""));
  const std::string location = VRML::currentURL.url.getString();
  {
    PostedMenu bookmarks("Bookmarks");
    EXPECT_TRUE(sensitive(w->getChrome().item(ADD_BOOKMARK)));
    EXPECT_TRUE(sensitive(w->getChrome().item(VIEW_BOOKMARKS)));
  }
  keyInViewer("ctrl+a");
  const std::string sent = "netscape [-remote] [addBookmark(" + location + ",\"My 'Room'\")]";
  EXPECT_TRUE(outside_test::waitForText(log, sent)) << readFile(log);
  keyInViewer("ctrl+b");
  EXPECT_TRUE(outside_test::waitForText(log, "netscape [-remote] [viewBookmark()]")) << readFile(log);

  // A refused request shows the warning.
  setenv("RECORDER_REMOTE_STATUS", "1", 1);
  keyInViewer("ctrl+a");
  Widget box = nullptr;
  pumpUntil([&] { return (box = XtNameToWidget(SoXt::getTopLevelWidget(), "*Error Dialog")) != nullptr; }, 30);
  ASSERT_NE(box, nullptr);
  EXPECT_NE(glimmora_test::dialogText(box).find("You must have a netscape browser running\nbefore you can add a "
                                                "bookmark."),
            std::string::npos)
      << glimmora_test::dialogText(box);
  XtDestroyWidget(XtParent(box));
  pumpUntilIdle();
}

TEST_F(ChromeOutside, HistoryCreatesBookmarksAndHelpGoesToTheBrowser) {
  VrmlViewer *w = window();
  const std::string a = tmp.file("a.wrl"), b = tmp.file("b.wrl");
  ASSERT_TRUE(glimmora_test::writeFile(a, "#VRML V1.0 ascii\nSeparator { DEF Title Info { string \"A\" } Cube {} }\n"));
  ASSERT_TRUE(glimmora_test::writeFile(b, "#VRML V1.0 ascii\nSeparator { DEF Title Info { string \"B\" } Cube {} }\n"));
  load(a);
  load(b);
  w->createHistoryView();
  Widget dialog = nullptr;
  pumpUntil(
      [&] { return (dialog = XtNameToWidget(w->getWidget(), "*ViewHistory")) != nullptr && XtIsManaged(dialog); });
  pumpUntilIdle();
  ASSERT_NE(dialog, nullptr);
  Widget create = XmMessageBoxGetChild(dialog, XmDIALOG_CANCEL_BUTTON);
  EXPECT_EQ(labelOf(create), "Create Bookmark");
  ASSERT_TRUE(sensitive(create));
  Widget list = XtNameToWidget(dialog, "*history");
  ASSERT_NE(list, nullptr);
  XmListSelectPos(list, 2, False);  // the entry before the newest: a.wrl
  clickOn(create);
  EXPECT_TRUE(outside_test::waitForText(log, "[addBookmark(file:" + a + ",\"A\")]")) << readFile(log);
  EXPECT_EQ(w->getSession().getHistory().getCurrentData()->title.getString(), std::string("B"));  // nothing moved
  XtDestroyWidget(XtParent(dialog));

  setenv("GLIMMORAHOME", "/opt/glimmora", 1);
  const auto asked = std::chrono::steady_clock::now();  // the message's five seconds start after this
  XtCallCallbacks(w->getChrome().item(HELP), XmNactivateCallback, nullptr);
  unsetenv("GLIMMORAHOME");
  EXPECT_TRUE(outside_test::waitForText(log, "netscape [-remote] [openURL(file:/opt/glimmora/doc/help/help.html)]"))
      << readFile(log);
  EXPECT_EQ(w->getSession().getFetchingState(), VrmlViewer::FETCH_REQUESTED);
  EXPECT_TRUE(sensitive(w->getChrome().button(VrmlViewer::STOP_BUTTON)));
  // "Browser contacted..." is over after five seconds. Timed behaviour
  // itself: the loop runs until 3.5 s after the request, and the state is
  // checked only when it is looked at before the five seconds are over (a
  // slow machine may be past them already).
  pumpUntil([&] { return std::chrono::steady_clock::now() >= asked + std::chrono::milliseconds(3500); });
  const bool early = std::chrono::steady_clock::now() < asked + std::chrono::seconds(5);
  const int at35 = w->getSession().getFetchingState();
  if (early) {
    EXPECT_EQ(at35, VrmlViewer::FETCH_REQUESTED);
  }
  EXPECT_TRUE(pumpUntil([&] { return w->getSession().getFetchingState() == VrmlViewer::FETCH_IDLE; }, 30));
  EXPECT_FALSE(sensitive(w->getChrome().button(VrmlViewer::STOP_BUTTON)));
}

TEST_F(Chrome, OptionsItemsSwitchTheWindowAndSaveOptionsWritesThem) {
  VrmlViewer *w = window();
  const int jump = w->preferences.jumpCuts;
  {
    PostedMenu options("Options");  // the items show the window's states
    EXPECT_EQ(XmToggleButtonGetState(w->getChrome().item(31)) != 0, jump != 0);
    EXPECT_EQ(XmToggleButtonGetState(w->getChrome().item(29)) != 0, w->preferences.degradeDuringMoves != 0);
    EXPECT_EQ(XmToggleButtonGetState(w->getChrome().item(30)) != 0, w->preferences.degradeDuringMoves == 0);
  }
  XmToggleButtonSetState(w->getChrome().item(30), True, True);  // Optimize Image Quality
  EXPECT_EQ(w->preferences.degradeDuringMoves, 0);
  EXPECT_FALSE(XmToggleButtonGetState(w->getChrome().item(29)));
  XmToggleButtonSetState(w->getChrome().item(31), !jump, True);  // Jump Cuts
  EXPECT_EQ(w->preferences.jumpCuts, !jump);
  EXPECT_FLOAT_EQ(w->getWalkViewer()->getSeekTime(), jump ? 2.0f : 0.0f);

  XtCallCallbacks(w->getChrome().item(32), XmNactivateCallback, nullptr);  // Save Options
  ASSERT_GT(w->preferences.fileName.getLength(), 0);
  const std::string saved = readFile(w->preferences.fileName.getString());
  EXPECT_NE(saved.find("DEGRADE_DURING_MOVES:\tFalse\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find(std::string("JUMP_CUTS:\t\t") + (jump ? "False" : "True") + "\n"), std::string::npos) << saved;

  XmToggleButtonSetState(w->getChrome().item(29), True, True);
  EXPECT_EQ(w->preferences.degradeDuringMoves, 1);
  XmToggleButtonSetState(w->getChrome().item(31), jump, True);
}

TEST_F(Chrome, PreferencesItemStopsFetchingAndOpensTheDialog) {
  VrmlViewer *w = window();
  w->getSession().setFetchingState(SessionView::FETCH_CONTACTING, SessionView::FETCH_WORLD);
  clickOn(XtNameToWidget(w->getChrome().menuBar, "Options"));
  clickOn(w->getChrome().item(24));
  pumpUntil([&] {
    return w->getChrome().preferencesDialog != nullptr && XtIsManaged(w->getChrome().preferencesDialog->getWidget());
  });
  ASSERT_NE(w->getChrome().preferencesDialog, nullptr);
  Widget dialog = w->getChrome().preferencesDialog->getWidget();
  EXPECT_TRUE(XtIsManaged(dialog));
  EXPECT_EQ(w->getSession().getFetchingState(), VrmlViewer::FETCH_IDLE);
  EXPECT_FALSE(sensitive(w->getChrome().button(VrmlViewer::STOP_BUTTON)));
  w->getChrome().preferencesDialog->hide();
  pumpUntilIdle();
}

// --- documents that are no world -------------------------------------------

namespace {

// Opens a location as a person does: Ctrl+L in the view, the URL typed
// over what the dialog offers, Return.
void openLocation(const std::string &url) {
  keyInViewer("ctrl+l");
  Widget field = nullptr;
  ASSERT_TRUE(pumpUntil(
      [&] { return (field = XtNameToWidget(window()->getWidget(), "*Open Location*LocationText")) != nullptr; }, 30));
  pumpUntilIdle();
  clickOn(field);
  xttest::xdotool({"key", "Home", "shift+End"});
  xttest::xdotool({"type", "--delay", "2", url});
  xttest::xdotool({"key", "Return"});
  ASSERT_TRUE(
      pumpUntil([&] { return XtNameToWidget(window()->getWidget(), "*Open Location*LocationText") == nullptr; }, 30));
}

// The location the Open Location dialog shows.
std::string openLocationText(Widget field) {
  char *text = XmTextFieldGetString(field);
  std::string out = text != nullptr ? text : "";
  XtFree(text);
  return out;
}

std::string locationShown() {
  char *text = XmTextFieldGetString(window()->getChrome().locationText);
  std::string out = text != nullptr ? text : "";
  XtFree(text);
  return out;
}

}  // namespace

// Ctrl+L in the view and the keys typed next go into the location,
// without a click on it first.
TEST_F(Chrome, OpenLocationTakesWhatIsTypedAtOnce) {
  load(world("here.wrl"));
  keyInViewer("ctrl+l");
  Widget field = nullptr;
  ASSERT_TRUE(pumpUntil(
      [&] { return (field = XtNameToWidget(window()->getWidget(), "*Open Location*LocationText")) != nullptr; }, 30));
  pumpUntilIdle();
  const std::string offered = openLocationText(field);
  ASSERT_NE(offered.find("here.wrl"), std::string::npos) << offered;
  xttest::xdotool({"key", "End"});
  xttest::xdotool({"type", "--delay", "2", "#Hall"});
  pumpUntil([&] { return openLocationText(field) == offered + "#Hall"; });
  EXPECT_EQ(openLocationText(field), offered + "#Hall");
  XtCallCallbacks(XtNameToWidget(window()->getWidget(), "*Open Location"), XmNhelpCallback, nullptr);  // "Cancel"
  EXPECT_TRUE(
      pumpUntil([&] { return XtNameToWidget(window()->getWidget(), "*Open Location*LocationText") == nullptr; }, 30));
}

// Open Location of what is no world: a page goes to the outside WWW
// browser; a world that cannot be read, or nothing at all, gives its
// "Error" box. Either way the world on show stays, and so does its URL.
TEST_F(ChromeOutside, OpenLocationShowsPagesOutsideAndUnreadableWorldsAsErrors) {
  const char broken[] = "#VRML V1.0 ascii\nSeparator { Cube { width } \n";
  ScriptedHttpServer server({}, tmp.file("server.log"),
                            {{"/page.html", ScriptedHttpServer::reply("200 OK\r\nContent-Type: text/html",
                                                                      "<html><body>page</body></html>\n")},
                             {"/broken.wrl", ScriptedHttpServer::world(broken)}});
  const std::string brokenFile = tmp.file("broken.wrl");
  ASSERT_TRUE(glimmora_test::writeFile(brokenFile, broken));
  VrmlViewer *w = window();
  const std::string start = tmp.file("start.wrl");
  ASSERT_TRUE(glimmora_test::writeFile(start, "#VRML V1.0 ascii\nSeparator { Cube {} }\n"));
  load(start);
  takeErrorTexts();
  const std::string startURL = VRML::currentURL.url.getString();
  const VrmlSeparator *shown = w->getScene();
  ASSERT_NE(shown, nullptr);

  struct Case {
    std::string url, error, browser;
  };
  // (Every kind of result an anchor or a typed URL may have: the world
  // session's tests.)
  const Case cases[] = {
      {server.url("/page.html#sec"), "", "netscape [-remote] [openURL(" + server.url("/page.html") + "#sec)]"},
      {"file://localhost" + brokenFile, "File had unreadable data, cannot load data.", ""},
      {server.url("/broken.wrl"), "File had unreadable data, cannot load data.", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.url);
    const std::string logBefore = readFile(log);
    openLocation(c.url);
    ASSERT_TRUE(pumpUntil(queueEmpty));
    const std::vector<std::string> errors = takeErrorTexts();
    if (c.error.empty()) {
      EXPECT_TRUE(errors.empty()) << errors.front();
      EXPECT_TRUE(outside_test::waitForText(log, c.browser)) << readFile(log);
      EXPECT_EQ(w->getSession().getFetchingState(), VrmlViewer::FETCH_REQUESTED);
    } else {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_EQ(errors[0], c.error + "\n" + c.url);
      // A hand-off runs "netscape -remote" to its end inside the event
      // that asks for it: with the queue empty, the log is complete.
      EXPECT_EQ(readFile(log), logBefore) << "nothing for the outside browser";
      EXPECT_EQ(w->getSession().getFetchingState(), VrmlViewer::FETCH_IDLE);
    }
    EXPECT_EQ(w->getScene(), shown) << "the world on show stays";
    EXPECT_EQ(VRML::currentURL.url.getString(), startURL);
    EXPECT_EQ(locationShown(), startURL);
  }
  w->getSession().setFetchingState(SessionView::FETCH_IDLE);
}

// A click on an anchor to an HTML page with a fragment: the outside
// browser is asked for the page with the fragment, the world stays.
TEST_F(ChromeOutside, AnAnchorToAPageGoesToTheOutsideBrowserWithItsFragment) {
  ScriptedHttpServer server(
      {}, tmp.file("server.log"),
      {{"/w.wrl", ScriptedHttpServer::world("#VRML V1.0 ascii\nSeparator {\n"
                                            "  OrthographicCamera { position 0 0 5 height 4 }\n"
                                            "  WWWAnchor { name \"page.html#sec\" Cube { width 3.6 height 3.6 } }\n"
                                            "}\n")},
       {"/page.html", ScriptedHttpServer::reply("200 OK\r\nContent-Type: text/html", "<html></html>\n")}});
  VrmlViewer *w = window();
  w->loadURLData(nullptr, server.url("/w.wrl").c_str());
  ASSERT_TRUE(pumpUntil(queueEmpty));
  pumpUntilIdle();
  const VrmlSeparator *shown = w->getScene();
  ASSERT_NE(shown, nullptr);
  Widget view = w->getCurrentViewer()->getWidget();
  pointAt(view);
  const std::string target = server.url("/page.html#sec");
  xttest::xdotool({"mousemove_relative", "--", "3", "3"});
  EXPECT_TRUE(pumpUntil([&] { return labelOf(w->getChrome().msgArea) == target; }, 30))
      << labelOf(w->getChrome().msgArea);
  xttest::xdotool({"click", "1"});
  EXPECT_TRUE(pumpUntil([&] { return server.requests().find("GET /page.html ") != std::string::npos; }, 30))
      << server.requests();
  EXPECT_TRUE(pumpUntil(queueEmpty));
  EXPECT_TRUE(outside_test::waitForText(log, "netscape [-remote] [openURL(" + target + ")]")) << readFile(log);
  EXPECT_TRUE(takeErrorTexts().empty());
  EXPECT_EQ(w->getScene(), shown);
  EXPECT_EQ(locationShown(), server.url("/w.wrl"));
  xttest::xdotool({"mousemove", "5", "5"});
  pumpUntilIdle();
  w->getSession().setFetchingState(SessionView::FETCH_IDLE);
}

namespace {

// Types text into the location line as a person does, and Return.
void typeLocation(const std::string &text) {
  Widget field = window()->getChrome().locationText;
  XmTextFieldSetString(field, const_cast<char *>(""));
  clickOn(field);
  xttest::xdotool({"type", "--delay", "2", text});
  xttest::xdotool({"key", "Return"});
}

}  // namespace

// A path typed into the location line or Open Location is a world to open
// here, not a page for the outside browser: an absolute path as it is, a
// relative one next to the world on display. A path to no file gives its
// error box and the world on show stays.
TEST_F(ChromeOutside, TypedPathsOpenAsWorldsHere) {
  VrmlViewer *w = window();
  const std::string start = tmp.file("start.wrl");
  ASSERT_TRUE(glimmora_test::writeFile(start, kCubeWorld));
  for (const char *name : {"abs.wrl", "rel.wrl", "dialog.wrl"})
    ASSERT_TRUE(glimmora_test::writeFile(tmp.file(name), "#VRML V1.0 ascii\nSeparator { Sphere {} }\n"));
  load(start);
  takeErrorTexts();
  struct Case {
    bool dialog;  // Open Location instead of the location line
    std::string typed, url, error;
  };
  const Case cases[] = {
      {false, tmp.file("abs.wrl"), "file://localhost" + tmp.file("abs.wrl"), ""},
      {false, "rel.wrl", "file://localhost" + tmp.file("rel.wrl"), ""},
      {true, tmp.file("dialog.wrl"), "file://localhost" + tmp.file("dialog.wrl"), ""},
      {false, tmp.file("missing.wrl"), "file://localhost" + tmp.file("missing.wrl"),
       "Could not find or open file, cannot transfer data."},
      {true, "missing.wrl", "file://localhost" + tmp.file("missing.wrl"),
       "Could not find or open file, cannot transfer data."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed);
    const std::string logBefore = readFile(log);
    const VrmlSeparator *before = w->getScene();
    const std::string urlBefore = VRML::currentURL.url.getString();
    if (c.dialog)
      openLocation(c.typed);
    else
      typeLocation(c.typed);
    ASSERT_TRUE(pumpUntil(queueEmpty));
    const std::vector<std::string> errors = takeErrorTexts();
    if (c.error.empty()) {
      EXPECT_TRUE(errors.empty()) << errors.front();
      EXPECT_NE(w->getScene(), before) << "a new world";
      EXPECT_EQ(VRML::currentURL.url.getString(), c.url);
      EXPECT_EQ(locationShown(), c.url);
    } else {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_EQ(errors[0], c.error + "\n" + c.url);
      EXPECT_EQ(w->getScene(), before) << "the world on show stays";
      EXPECT_EQ(VRML::currentURL.url.getString(), urlBefore);
    }
    // A hand-off runs "netscape -remote" to its end inside the event that
    // asks for it: with the queue empty, the log is complete.
    EXPECT_EQ(readFile(log), logBefore) << "nothing for the outside browser";
    // The new world is made ready on the next turns of the event loop.
    EXPECT_TRUE(pumpUntil([&] { return w->getSession().getFetchingState() == VrmlViewer::FETCH_IDLE; }));
  }
}

// A location line or Open Location left blank, or holding only blanks:
// nothing is fetched, no box opens, the outside browser is not asked for
// an empty address, and the world on show stays.
TEST_F(ChromeOutside, BlankLocationsFetchNothing) {
  VrmlViewer *w = window();
  const VrmlSeparator *shown = showStartWorld();
  const std::string startURL = VRML::currentURL.url.getString();
  struct Case {
    bool dialog;
    std::string typed;
  } cases[] = {{false, "   "}, {false, " "}, {true, "  "}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.dialog ? "dialog" : "line") + " [" + c.typed + "]");
    const std::string logBefore = readFile(log);
    if (c.dialog)
      openLocation(c.typed);
    else
      typeLocation(c.typed);
    ASSERT_TRUE(pumpUntil(queueEmpty));
    EXPECT_TRUE(takeErrorTexts().empty());
    // A hand-off runs "netscape -remote" to its end inside the event that
    // asks for it: with the queue empty, the log is complete.
    EXPECT_EQ(readFile(log), logBefore) << "nothing for the outside browser";
    EXPECT_EQ(w->getScene(), shown);
    EXPECT_EQ(VRML::currentURL.url.getString(), startURL);
    EXPECT_EQ(w->getSession().getFetchingState(), VrmlViewer::FETCH_IDLE);
  }
}

// File > Open through its own dialog (Ctrl+O, a name typed, Return): a file
// that is not there gives the error box, and the world on show stays
// drawn; a world file then opens as usual.
TEST_F(ChromeOutside, FileOpenOfAMissingFileKeepsTheWorldOnShow) {
  VrmlViewer *w = window();
  const std::string start = tmp.file("start.wrl");
  ASSERT_TRUE(glimmora_test::writeFile(start, kCubeWorld));
  const std::string next = tmp.file("next.wrl");
  ASSERT_TRUE(glimmora_test::writeFile(next, "#VRML V1.0 ascii\nSeparator { Sphere {} }\n"));
  load(start);
  takeErrorTexts();
  const VrmlSeparator *shown = w->getScene();
  const std::string title = w->getTitle();
  const std::string missing = tmp.file("missing.wrl");
  struct Case {
    std::string path, error;
  };
  const Case cases[] = {
      {missing, "Could not find or open file, cannot transfer data.\nfile:" + missing},
      {next, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path);
    keyInViewer("ctrl+o");
    Widget text = nullptr;
    ASSERT_TRUE(pumpUntil(
        [&] {
          Widget box = XtNameToWidget(w->getWidget(), "*File Dialog");
          text = box != nullptr && XtIsManaged(box) ? XmFileSelectionBoxGetChild(box, XmDIALOG_TEXT) : nullptr;
          return text != nullptr;
        },
        30));
    pumpUntilIdle();
    XmTextSetString(text, const_cast<char *>(""));  // the box offers a file of its folder
    clickOn(text);
    xttest::xdotool({"type", "--delay", "2", c.path});
    xttest::xdotool({"key", "Return"});
    ASSERT_TRUE(pumpUntil([&] { return !XtIsManaged(XtNameToWidget(w->getWidget(), "*File Dialog")); }, 30));
    ASSERT_TRUE(pumpUntil(queueEmpty));
    const std::vector<std::string> errors = takeErrorTexts();
    if (!c.error.empty()) {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_EQ(errors[0], c.error);
      EXPECT_EQ(w->getScene(), shown) << "the world on show stays";
      EXPECT_EQ(std::string(w->getTitle()), title);
      // Still drawn: the cube covers a good part of the view.
      const std::vector<unsigned long> view = pixelsOf(w->getCurrentViewer()->getNormalWidget());
      ASSERT_FALSE(view.empty());
      const long lit = std::count_if(view.begin(), view.end(), [&](unsigned long p) { return p != view[0]; });
      EXPECT_GT(lit, 400);
    } else {
      EXPECT_TRUE(errors.empty()) << errors.front();
      EXPECT_NE(w->getScene(), shown);
      EXPECT_EQ(VRML::currentURL.url.getString(), "file:" + next);
    }
  }
}

// --- without an outside WWW browser ----------------------------------------

// The Help items that hand a page to the outside browser are greyed while
// there is none, as the bookmark items are; the About boxes are not.
TEST_F(ChromeNoOutside, HelpItemsAreGreyedWithoutAnOutsideBrowser) {
  VrmlViewer *w = window();
  enum { ABOUT_GLIMMORA = 33, ABOUT_KRV = 34, SEND_FEEDBACK = 36, HELP_FROM_WEB = 38, WHATS_NEW, KNOWN_PROBLEMS };
  const int pages[] = {HELP, HELP_FROM_WEB, WHATS_NEW, KNOWN_PROBLEMS, SEND_FEEDBACK};
  ASSERT_EQ(w->outside->browsers, nullptr);
  {
    PostedMenu help("Help");
    for (int code : pages) EXPECT_FALSE(sensitive(w->getChrome().item(code))) << code;
    EXPECT_TRUE(sensitive(w->getChrome().item(ABOUT_GLIMMORA)));
    EXPECT_TRUE(sensitive(w->getChrome().item(ABOUT_KRV)));
  }
  install("netscape");
  w->findOutsideBrowser();
  {
    PostedMenu help("Help");
    for (int code : pages) EXPECT_TRUE(sensitive(w->getChrome().item(code))) << code;
  }
}

// What is typed into the location line and is no world goes to the outside
// browser; with none (or when it cannot be asked) the "Error" box says why
// nothing is shown and names the address, as the same address given with
// "-remote" does. The world on show stays.
TEST_F(ChromeNoOutside, TypedDocumentsThatAreNoWorldsSayWhy) {
  VrmlViewer *w = window();
  ASSERT_TRUE(glimmora_test::writeFile(tmp.file("noise.wrl"), std::string("\x93\x07zq\xff\x01 !\n", 9)));
  ASSERT_TRUE(glimmora_test::writeFile(tmp.file("empty.wrl"), ""));
  ASSERT_TRUE(glimmora_test::writeFile(tmp.file("picture.gif"), "GIF89a\x01\x00\x01\x00\x00\x00\x00;"));
  const VrmlSeparator *shown = showStartWorld();
  const std::string startURL = VRML::currentURL.url.getString();
  const std::string notVrml = "File does not contain valid VRML data.";
  const std::string unknown = "Unknown protocol, cannot load data.";
  struct Case {
    std::string typed, error;
  };
  const Case cases[] = {
      {"file:" + tmp.file("noise.wrl"), notVrml},
      {"file:" + tmp.file("empty.wrl"), notVrml},
      {"file:" + tmp.file("picture.gif"), notVrml},
      {"ftp://ftp.example.com/pub/world.wrl", "Ftp is not yet supported, cannot load data."},
      {"gopher://gopher.example.com/1/", unknown},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed);
    typeLocation(c.typed);
    ASSERT_TRUE(pumpUntil(queueEmpty));
    const std::vector<std::string> errors = takeErrorTexts();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], c.error + "\n" + c.typed);
    EXPECT_EQ(w->getScene(), shown) << "the world on show stays";
    EXPECT_EQ(locationShown(), startURL);
    EXPECT_EQ(w->getSession().getFetchingState(), VrmlViewer::FETCH_IDLE);
  }

  // An outside browser that cannot be asked (the address does not fit its
  // command): the same box.
  install("netscape");
  w->findOutsideBrowser();
  const std::string tooLong = "gopher://gopher.example.com/1/" + std::string(1100, 'x');
  XmTextFieldSetString(w->getChrome().locationText, const_cast<char *>(tooLong.c_str()));
  XtCallCallbacks(w->getChrome().locationText, XmNactivateCallback, nullptr);
  ASSERT_TRUE(pumpUntil(queueEmpty));
  const std::vector<std::string> errors = takeErrorTexts();
  ASSERT_EQ(errors.size(), 1u);
  // The address, wider than a line of the box, is shown cut in the middle.
  EXPECT_EQ(errors[0].rfind(unknown + "\ngopher://gopher.example.com/1/xxx", 0), 0u) << errors[0];
  EXPECT_NE(errors[0].find("xxx...xxx"), std::string::npos) << errors[0];
  EXPECT_EQ(errors[0].find('\n', unknown.size() + 1), std::string::npos) << "on one line";
  EXPECT_EQ(readFile(log), "") << "nothing reached the outside browser";
  EXPECT_EQ(w->getScene(), shown);
}

namespace {

// A world of one cube titled title, named path's first letter.
std::string titledCube(const std::string &title) {
  return "#VRML V1.0 ascii\nSeparator { DEF Title Info { string \"" + title + "\" } Cube {} }\n";
}

// How many times the server was asked for path.
size_t timesAsked(const HostileHttpServer &server, const std::string &path) {
  const std::string text = server.requests(), line = "GET " + path + "\n";
  size_t n = 0;
  for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) n++;
  return n;
}

}  // namespace

// Back, Forward, Reload and the history list's "Go To" keep the world on
// show, its title, location and place in the history while the next world
// is on its way (the server holds it until the test lets it go), after
// Stop, and after a failure, whose Error box is all that changes; the
// history moves once the world has come.
TEST_F(Chrome, HistoryMovesKeepTheWorldUntilTheNextOneComes) {
  VrmlViewer *w = window();
  ReplyGate gate;
  HostileHttpServer server(tmp.file("server.log"), [&](int fd, const std::string &path) {
    const char what = gate.wait(fd);
    if (what == 'y') HostileHttpServer::send(fd, HostileHttpServer::world(titledCube(path.substr(1, 1))));
    if (what == 'n') HostileHttpServer::send(fd, "HTTP/1.0 404 Not Found\r\n\r\n");
  });
  for (const char *name : {"a", "b"}) {
    w->loadURLData(nullptr, server.url(std::string("/") + name + ".wrl").c_str());
    gate.release();
    ASSERT_TRUE(pumpUntil([&] { return queueEmpty() && w->getTitleHint() == name; }, 30)) << name;
  }
  pumpUntilIdle();
  const int b = w->getSession().getHistory().getCurrentIndex();
  auto historyGoTo = [&](int position) {
    w->createHistoryView();
    Widget dialog = nullptr;
    ASSERT_TRUE(pumpUntil(
        [&] { return (dialog = XtNameToWidget(w->getWidget(), "*ViewHistory")) != nullptr && XtIsManaged(dialog); }));
    pumpUntilIdle();
    XmListSelectPos(XtNameToWidget(dialog, "*history"), position, False);
    clickOn(XmMessageBoxGetChild(dialog, XmDIALOG_OK_BUTTON));
    XtDestroyWidget(XtParent(dialog));
  };
  struct Way {
    const char *name;
    std::function<void()> ask;
    std::string path;  // the world it fetches
    int entry;         // the history entry it moves to
  };
  // (Forward and Reload, and every way before its world comes: the world
  // session's tests.)
  const Way ways[] = {
      {"Back", [&] { clickOn(w->getChrome().button(VrmlViewer::BACK_BUTTON)); }, "/a.wrl", b - 1},
      {"Go To", [&] { historyGoTo(1); }, "/b.wrl", b},  // position 1: the newest entry
  };
  for (const Way &way : ways) {
    SCOPED_TRACE(way.name);
    for (const char outcome : {'s', 'n', 'y'}) {  // Stop, a failure, the world
      SCOPED_TRACE(outcome);
      const VrmlSeparator *scene = w->getScene();
      const std::string title = w->getTitle(), url = VRML::currentURL.url.getString(), location = locationShown();
      const int entry = w->getSession().getHistory().getCurrentIndex();
      auto unchanged = [&](const char *when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(w->getScene(), scene);
        EXPECT_EQ(std::string(w->getTitle()), title);
        EXPECT_EQ(VRML::currentURL.url.getString(), url);
        EXPECT_EQ(locationShown(), location);
        EXPECT_EQ(w->getSession().getHistory().getCurrentIndex(), entry);
      };
      const size_t asked = timesAsked(server, way.path);
      way.ask();
      ASSERT_TRUE(pumpUntil([&] { return timesAsked(server, way.path) > asked; }, 30)) << server.requests();
      pumpUntilIdle();
      unchanged("while it comes");
      if (outcome == 's') {
        clickOn(w->getChrome().button(VrmlViewer::STOP_BUTTON));
        ASSERT_TRUE(pumpUntil(queueEmpty));
        EXPECT_TRUE(takeErrorTexts().empty());
        unchanged("after Stop");
      } else if (outcome == 'n') {
        gate.release('n');
        ASSERT_TRUE(pumpUntil(queueEmpty));
        EXPECT_EQ(takeErrorTexts().size(), 1u);
        unchanged("after a failure");
      } else {
        gate.release('y');
        ASSERT_TRUE(pumpUntil([&] { return queueEmpty() && w->getScene() != scene; }));
        EXPECT_EQ(w->getSession().getHistory().getCurrentIndex(), way.entry);
        EXPECT_EQ(VRML::currentURL.url.getString(), server.url(way.path));
        EXPECT_EQ(locationShown(), server.url(way.path));
        EXPECT_EQ(w->getTitleHint().getString(), way.path.substr(1, 1));
      }
    }
  }
}

// A world made only of inlines, without a camera, is shown before any of
// them has come: as they arrive it is framed again, so that all of it is
// in view, and the walk viewer's steps follow its size. Once the user has
// moved the view, an inline that comes later leaves the view where the
// user put it.
TEST_F(Chrome, AWorldOfInlinesIsFramedAgainUntilTheUserMoves) {
  VrmlViewer *w = window();
  auto cube = [](const char *x, const char *colour) {
    return std::string("#VRML V1.0 ascii\nSeparator { Translation { translation ") + x +
           " 0 0 } LightModel { model BASE_COLOR } Material { diffuseColor " + colour + " } Cube {} }\n";
  };
  ASSERT_TRUE(glimmora_test::writeFile(tmp.file("left.wrl"), cube("-10", "1 0 0")));
  ASSERT_TRUE(glimmora_test::writeFile(tmp.file("right.wrl"), cube("10", "0 1 0")));
  auto countOf = [&](unsigned long colour) {
    // Past the world's first frames, whatever drew them.
    for (int i = 0; i < 3; i++) {
      w->getCurrentViewer()->render();
      pumpUntilIdle();
    }
    const std::vector<unsigned long> view = pixelsOf(w->getCurrentViewer()->getNormalWidget());
    return std::count(view.begin(), view.end(), colour);
  };

  load(world("row.wrl",
             "#VRML V1.0 ascii\nSeparator {\n  WWWInline { name \"left.wrl\" }\n"
             "  WWWInline { name \"right.wrl\" }\n}\n"));
  ASSERT_EQ(w->getCurrentViewer(), static_cast<SoXtViewer *>(w->getWalkViewer()));
  EXPECT_GT(countOf(0xff0000), 100) << "the left cube in view";
  EXPECT_GT(countOf(0x00ff00), 100) << "the right cube in view";
  WalkViewerClass *walk = w->getWalkViewer();
  EXPECT_NEAR(walk->getMotionSpeed(), walk->getSpeedMultiplier() * 0.04f * 22.0f, 1e-3f)
      << "steps of the whole world's size (22 across)";

  // The right cube is held by a server; the user walks meanwhile.
  ReplyGate gate;
  HostileHttpServer server(tmp.file("server.log"), [&](int fd, const std::string &) {
    if (gate.wait(fd) == 'y') HostileHttpServer::send(fd, HostileHttpServer::world(cube("10", "0 1 0")));
  });
  const std::string held = world("held.wrl",
                                 "#VRML V1.0 ascii\nSeparator {\n  WWWInline { name \"left.wrl\" }\n"
                                 "  WWWInline { name \"" +
                                     server.url("/right.wrl") + "\" }\n}\n");
  w->loadURLData(held.c_str(), ("file:" + held).c_str());
  // The left cube has come; the right one is asked for.
  ASSERT_TRUE(pumpUntil(
      [&] { return server.requestCount() == 1 && w->getSession().getQueue()->getRequests().getLength() == 1; }, 30));
  pumpUntilIdle();
  SoCamera *camera = w->getCurrentViewer()->getCamera();
  ASSERT_NE(camera, nullptr);
  const SbVec3f framed = camera->position.getValue();
  pointAt(w->getCurrentViewer()->getWidget());
  xttest::xdotool({"keydown", "Up"});
  EXPECT_TRUE(pumpUntil([&] { return camera->position.getValue() != framed; }, 30)) << "walked";
  xttest::xdotool({"keyup", "Up"});
  pumpUntilIdle();
  const SbVec3f walked = camera->position.getValue();
  const SbRotation facing = camera->orientation.getValue();
  gate.release();
  ASSERT_TRUE(pumpUntil(queueEmpty));
  pumpUntilIdle();
  EXPECT_EQ(w->getCurrentViewer()->getCamera(), camera);
  EXPECT_EQ(camera->position.getValue(), walked) << "the view stays where the user put it";
  EXPECT_TRUE(camera->orientation.getValue() == facing);
  EXPECT_GT(countOf(0xff0000), 0) << "still drawn";
}

namespace {

// Every window on the screen, mapped or not.
int windowsOnScreen(Display *dpy, Window w) {
  int n = 1;
  Window rootRet, parent, *children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(dpy, w, &rootRet, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count; i++) n += windowsOnScreen(dpy, children[i]);
    if (children) XFree(children);
  }
  return n;
}

}  // namespace

// Open Location, View History, View Source and the About box, each opened
// and closed from the title bar three times: after the first time, the
// windows on the screen are as many as before each later opening.
TEST_F(Chrome, DialogsClosedFromTheTitleBarLeaveNoWindowsBehind) {
  enum { ABOUT_GLIMMORA = 33 };
  VrmlViewer *w = window();
  load(world("w.wrl"));
  Display *dpy = XtDisplay(w->getWidget());
  struct Dialog {
    const char *name;  // the dialog's widget
    std::function<void()> open;
  };
  const Dialog dialogs[] = {
      {"Open Location", [] { keyInViewer("ctrl+l"); }},
      {"ViewHistory", [] { keyInViewer("ctrl+h"); }},
      {"View Source", [&] { XtCallCallbacks(w->getChrome().item(VRML_SOURCE), XmNactivateCallback, nullptr); }},
      {"About Glimmora", [&] { XtCallCallbacks(w->getChrome().item(ABOUT_GLIMMORA), XmNactivateCallback, nullptr); }},
  };
  // The dialogs of that name on show.
  auto shown = [](const char *name) {
    std::vector<Widget> found;
    glimmora_test::findDialogs(SoXt::getTopLevelWidget(), name, found);
    return found;
  };
  for (const Dialog &d : dialogs) {
    SCOPED_TRACE(d.name);
    int after = -1;
    for (int round = 0; round < 3; round++) {
      d.open();
      ASSERT_TRUE(pumpUntil([&] { return shown(d.name).size() == 1 && XtIsRealized(shown(d.name)[0]); }, 30))
          << "round " << round;
      pumpUntilIdle();
      xttest::sendDeleteWindow(dpy, XtWindow(XtParent(shown(d.name)[0])));
      ASSERT_TRUE(pumpUntil([&] { return shown(d.name).empty(); }, 30)) << "round " << round;
      pumpUntilIdle();
      const int now = windowsOnScreen(dpy, DefaultRootWindow(dpy));
      if (round == 0)
        after = now;
      else
        EXPECT_EQ(now, after) << "round " << round;
    }
  }
}

namespace {

// Cubes in a row along x (at -7, -5, ... 7) seen through a camera that
// shows them all, each the inline "iN.wrl" of its own colour.
const int kInlines = 8;
const char *const kColours[kInlines] = {"1 0 0", "0 1 0", "0 0 1", "1 1 0", "1 0 1", "0 1 1", "1 1 1", "1 0.5 0"};
const unsigned long kPixels[4] = {0xff0000, 0x00ff00, 0x0000ff, 0xffff00};
std::string rowOfInlines(const std::string &title, int count) {
  std::string text = "#VRML V1.0 ascii\nSeparator {\n  DEF Title Info { string \"" + title +
                     "\" }\n"
                     "  PerspectiveCamera { position 0 0 25 }\n";
  for (int i = 0; i < count; i++) text += "  WWWInline { name \"i" + std::to_string(i) + ".wrl\" }\n";
  return text + "}\n";
}
std::string inlineCube(int i) {
  return "#VRML V1.0 ascii\nSeparator {\n  Translation { translation " + std::to_string(-7 + 2 * i) +
         " 0 0 }\n  LightModel { model BASE_COLOR }\n  Material { diffuseColor " + kColours[i] +
         " }\n"
         "  Cube { width 1.5 height 1.5 depth 1.5 }\n}\n";
}
int inlineIndex(const std::string &path) { return path.size() > 2 && path[1] == 'i' ? atoi(path.c_str() + 2) : -1; }

// Milliseconds of the monotonic clock (the same in every process).
long msNow() {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

// Appends a line to a log file (each write whole: the server's processes
// share it).
void note(const std::string &log, const std::string &line) {
  if (FILE *f = fopen(log.c_str(), "ab")) {
    fputs((line + "\n").c_str(), f);
    fclose(f);
  }
}

// The shown view's pixels, as drawn once the loop is idle.
std::vector<unsigned long> viewNow(int *width) {
  pumpUntilIdle();
  Widget view = window()->getCurrentViewer()->getNormalWidget();
  XWindowAttributes a;
  XGetWindowAttributes(XtDisplay(view), XtWindow(view), &a);
  *width = a.width;
  return pixelsOf(view);
}

// How many cubes the middle row of the view crosses: runs of pixels other
// than the black background.
int cubesAcross() {
  int width = 0;
  const std::vector<unsigned long> p = viewNow(&width);
  if (width <= 0 || p.empty()) return 0;
  const size_t row = p.size() / static_cast<size_t>(width) / 2 * static_cast<size_t>(width);
  int runs = 0;
  for (int x = 0; x < width; x++)
    if (p[row + x] != 0 && (x == 0 || p[row + x - 1] == 0)) runs++;
  return runs;
}

// Whether the view shows any pixel of the colour.
bool viewShows(unsigned long colour) {
  int width = 0;
  const std::vector<unsigned long> p = viewNow(&width);
  return std::find(p.begin(), p.end(), colour) != p.end();
}

// The most replies under way at once: lines "open ..." and "sent ..." in
// the order they were written.
int mostAtOnce(const std::string &text) {
  int now = 0, most = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.compare(0, 5, "open ") == 0) most = std::max(most, ++now);
    if (line.compare(0, 5, "sent ") == 0) now--;
  }
  return most;
}

}  // namespace

// A world of eight inlines on a server that answers each inline after
// 1.5 s (a delay the server counts itself) is complete within 11 s of its
// request, before the 12 s that fetching them one after another takes
// (with room for a loaded machine): the inlines are fetched side by side,
// at most four at once. A transfer is not set aside for its time here (on
// a loaded machine a 1.5 s reply can take longer than the queue's 2 s and
// let a fifth start, which another test covers).
TEST_F(Chrome, EightSlowInlinesAreFetchedSideBySide) {
  VrmlViewer *w = window();
  struct SlowAfter {
    int saved = RequestQueue::slowAfterMs;
    ~SlowAfter() { RequestQueue::slowAfterMs = saved; }
  } slowAfter;
  RequestQueue::slowAfterMs = 3600 * 1000;
  const std::string times = tmp.file("times");
  HostileHttpServer server(
      tmp.file("server.log"),
      [&](int fd, const std::string &path) {
        if (path == "/row.wrl") {
          note(times, "asked " + std::to_string(msNow()));
          HostileHttpServer::send(fd, HostileHttpServer::world(rowOfInlines("Row", kInlines)));
          return;
        }
        note(times, "open " + path);
        struct pollfd p = {fd, POLLIN, 0};
        poll(&p, 1, 1500);  // the server's own delay before it answers, not an ordering
        HostileHttpServer::send(fd, HostileHttpServer::world(inlineCube(inlineIndex(path))));
        note(times, "sent " + path);
      },
      300, true);

  w->loadURLData(nullptr, server.url("/row.wrl").c_str());
  const bool done =
      pumpUntil([&] { return queueEmpty() && w->getTitleHint() == "Row" && cubesAcross() == kInlines; }, 60);
  const long end = msNow();
  const std::string log = readFile(times);
  const size_t asked = log.find("asked ");
  ASSERT_NE(asked, std::string::npos) << log;
  const long ms = end - atol(log.c_str() + asked + 6);
  EXPECT_TRUE(done && ms <= 11000) << "the world complete within 11 s of its request: after " << ms << " ms";
  const int most = mostAtOnce(log);
  EXPECT_GE(most, 2) << log;
  EXPECT_LE(most, 4) << log;
}

// Of four inlines, the first is held by the server: the three after it are
// shown as they come, while the first is still awaited; once it comes, all
// four are. With the first held again in a world of its own, Escape ends
// the wait: the three that had come stay, the first is never shown.
TEST_F(Chrome, InlinesThatComeEarlyAreShownWithoutWaitingForTheOnesBefore) {
  VrmlViewer *w = window();
  const std::string times = tmp.file("times");
  ReplyGate gate;
  HostileHttpServer server(
      tmp.file("server.log"),
      [&](int fd, const std::string &path) {
        if (path == "/four.wrl" || path == "/again.wrl") {
          HostileHttpServer::send(fd, HostileHttpServer::world(rowOfInlines(path.substr(1, path.size() - 5), 4)));
          return;
        }
        if (inlineIndex(path) == 0 && gate.wait(fd) != 'y') {
          note(times, "closed " + path);
          return;
        }
        HostileHttpServer::send(fd, HostileHttpServer::world(inlineCube(inlineIndex(path))));
        note(times, "sent " + path);
      },
      300, true);
  auto threeSent = [&] {
    const std::string t = readFile(times);
    return t.find("sent /i1.wrl") != std::string::npos && t.find("sent /i2.wrl") != std::string::npos &&
           t.find("sent /i3.wrl") != std::string::npos;
  };
  // The held reply is not given up for its pace while the test looks at
  // the window (slow under the sanitizers).
  struct Pace {
    int saved = URL::minRateAfterMs;
    ~Pace() { URL::minRateAfterMs = saved; }
  } pace;
  URL::minRateAfterMs = 60000;

  w->loadURLData(nullptr, server.url("/four.wrl").c_str());
  ASSERT_TRUE(pumpUntil([&] { return w->getTitleHint() == "four" && threeSent(); }, 30)) << readFile(times);
  // The three are shown; the first is still awaited.
  EXPECT_TRUE(pumpUntil([&] { return viewShows(kPixels[1]) && viewShows(kPixels[2]) && viewShows(kPixels[3]); }, 30));
  EXPECT_EQ(w->getSession().getQueue()->getRequests().getLength(), 1);
  EXPECT_FALSE(viewShows(kPixels[0]));
  // With the fetching shown at rest (as the message line's alarm leaves
  // it), Stop still has work: the first waits in the queue.
  w->getSession().setFetchingState(SessionView::FETCH_IDLE);
  {
    PostedMenu go("Go");
    EXPECT_TRUE(sensitive(w->getChrome().item(STOP_LOADING)));
  }
  gate.release();
  ASSERT_TRUE(pumpUntil(queueEmpty));
  EXPECT_TRUE(pumpUntil([&] { return viewShows(kPixels[0]); }, 30));
  for (int i = 0; i < 4; i++) EXPECT_TRUE(viewShows(kPixels[i])) << "inline " << i;

  ASSERT_TRUE(glimmora_test::writeFile(times, ""));
  w->loadURLData(nullptr, server.url("/again.wrl").c_str());
  ASSERT_TRUE(pumpUntil([&] { return w->getTitleHint() == "again" && threeSent(); }, 30)) << readFile(times);
  EXPECT_TRUE(pumpUntil([&] { return viewShows(kPixels[1]) && viewShows(kPixels[2]) && viewShows(kPixels[3]); }, 30));
  keyInViewer("Escape");
  EXPECT_TRUE(pumpUntil([&] { return readFile(times).find("closed /i0.wrl") != std::string::npos; }, 10))
      << "Escape ends the transfer held";
  EXPECT_TRUE(queueEmpty());
  pumpUntilIdle();
  EXPECT_FALSE(viewShows(kPixels[0]));
  for (int i = 1; i < 4; i++) EXPECT_TRUE(viewShows(kPixels[i])) << "inline " << i;
}

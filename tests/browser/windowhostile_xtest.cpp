// Hostile worlds in the main window built in the test process. Long texts
// of a world in the main window's widgets: an anchor URL, a
// title hint, a description, a location and an error box's lines reach
// Motif shortened to their beginning and end, and widths of long texts are
// measured in more than 16 bits (a URL of 9 400 characters is wider than
// 65 535 pixels and must not be taken as fitting). An X protocol error
// that no call trapped is reported and the program goes on. A world of
// hundreds of viewpoints gets a Viewpoints menu of 100 and a list of all;
// a ViewerSpeed hint that is no finite positive number is no hint.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "EventPump.h"
#include "MainWindowTestSupport.h"
#include "HistoryList.h"
#include "ShownText.h"
#include "VrmlHistory.h"
#include "SoCamera.h"
#include "SoXtViewer.h"
#include "BrowserViewers.h"
#include "SoXt.h"
#include "TestFiles.h"
#include "VrmlViewer.h"
#include "VrmlViewerChrome.h"
#include "XErrorReport.h"

#include <X11/IntrinsicP.h>
#include <X11/CompositeP.h>
#include <Xm/List.h>
#include <Xm/Separator.h>
#include <Xm/TextF.h>
#include <Xm/MessageB.h>  // after the toolkit headers: its macros clash with them
#include "DialogTestSupport.h"

using glimmora_test::findDialogs;
using glimmora_test::textOf;

namespace {

VrmlViewer *window() { return glimmora_test::mainWindow(); }

std::string labelText(Widget label) {
  XmString s = nullptr;
  XtVaGetValues(label, XmNlabelString, &s, nullptr);
  std::string text = textOf(s);
  XmStringFree(s);
  return text;
}

// A URL of n characters: "http://h/", letters, "Z.wrl".
std::string longURL(size_t n) {
  std::string url = "http://h/";
  while (url.size() + 5 < n) url += static_cast<char>('a' + url.size() % 26);
  return url + "Z.wrl";
}

// shown keeps text's beginning and end around "...".
void expectBeginningAndEnd(const std::string &shown, const std::string &text, size_t most) {
  const size_t dots = shown.find("...");
  ASSERT_NE(dots, std::string::npos) << shown.substr(0, 200);
  EXPECT_LE(shown.size(), most);
  EXPECT_GT(dots, 5u);
  EXPECT_EQ(text.compare(0, dots, shown, 0, dots), 0) << shown.substr(0, 200);
  const std::string tail = shown.substr(shown.rfind("...") + 3);
  EXPECT_GT(tail.size(), 5u) << shown.substr(0, 200);
  EXPECT_EQ(text.compare(text.size() - tail.size(), tail.size(), tail), 0) << shown.substr(0, 200);
}

void findErrorBoxes(Widget w, std::vector<Widget> &found) {
  if (w == nullptr || !XtIsWidget(w) || w->core.being_destroyed) return;
  if (strcmp(XtName(w), "Error Dialog") == 0 && XtIsManaged(w) && XmIsMessageBox(w)) found.push_back(w);
  if (XtIsComposite(w)) {
    CompositeWidget c = reinterpret_cast<CompositeWidget>(w);
    for (Cardinal i = 0; i < c->composite.num_children; i++) findErrorBoxes(c->composite.children[i], found);
  }
  for (Cardinal i = 0; i < w->core.num_popups; i++) findErrorBoxes(w->core.popup_list[i], found);
}

// The message of the error box that MyCreateSimpleErrorDialog shows for
// text and second (the box is taken away again).
std::string errorBoxMessage(const char *text, const char *second) {
  MyCreateSimpleErrorDialog(window()->getWidget(), "Error", text, second);
  std::vector<Widget> boxes;
  glimmora_pump::pumpUntil([&] {
    boxes.clear();
    findErrorBoxes(SoXt::getTopLevelWidget(), boxes);
    return !boxes.empty();
  });
  if (boxes.size() != 1u) {
    ADD_FAILURE() << boxes.size() << " error boxes";
    return "";
  }
  XmString message = nullptr;
  XtVaGetValues(boxes[0], XmNmessageString, &message, nullptr);
  const std::string shown = textOf(message);
  XmStringFree(message);
  XtDestroyWidget(XtParent(boxes[0]));
  // The box goes in the loop's next phase; what comes next starts without it.
  glimmora_pump::pumpUntilIdle();
  return shown;
}

// The main window as its tests begin with it, without an error box.
class HostileText : public ::testing::Test {
 protected:
  void SetUp() override {
    glimmora_test::setUpMainWindow();
    glimmora_test::takeErrorBoxes();
  }
};
class HostileWorld : public HostileText {};

}  // namespace

TEST(ShownText, LongTextKeepsItsBeginningAndEnd) {
  EXPECT_STREQ(shownText("short").getString(), "short");
  EXPECT_STREQ(shownText(nullptr).getString(), "");
  const std::string exact(SHOWN_TEXT_MAX_BYTES, 'x');
  EXPECT_EQ(shownText(exact.c_str()).getString(), exact);
  const std::string text = "A" + std::string(1 << 20, 'm') + "Z";
  const std::string shown = shownText(text.c_str()).getString();
  EXPECT_LE(shown.size(), SHOWN_TEXT_MAX_BYTES);
  EXPECT_GE(shown.size(), SHOWN_TEXT_MAX_BYTES - 4);
  expectBeginningAndEnd(shown, text, SHOWN_TEXT_MAX_BYTES);
  // Never cut inside a character of several bytes.
  std::string accents;
  while (accents.size() < 10000) accents += "\xc3\xa9";
  const std::string cut = shownText(accents.c_str(), 101).getString();
  const size_t dots = cut.find("...");
  ASSERT_NE(dots, std::string::npos);
  EXPECT_EQ(dots % 2, 0u);
  EXPECT_EQ((cut.size() - dots - 3) % 2, 0u);
  // Bytes that are no part of a UTF-8 character are characters of their
  // own: a run of them is cut where the count falls, both ends kept.
  struct Case {
    const char *name;
    std::string text;
    const char *begins, *ends;
  };
  const std::string run(3000, '\xa0');
  const Case cases[] = {
      {"a run after the first character", "h" + run + "end.wrl", "h\xa0\xa0",
       "\xa0"
       "end.wrl"},
      {"a run in the middle", "http://host/" + run + "/end.wrl", "http://host/\xa0", "\xa0/end.wrl"},
      {"UTF-8 characters after a run", "h" + run + std::string(1000, 'x') + accents, "h\xa0", "\xc3\xa9"},
  };
  for (const Case &c : cases) {
    const std::string s = shownText(c.text.c_str()).getString();
    const size_t at = s.find("...");
    ASSERT_NE(at, std::string::npos) << c.name;
    EXPECT_GE(at, SHOWN_TEXT_MAX_BYTES / 2 - 4) << c.name;
    EXPECT_GE(s.size() - at - 3, SHOWN_TEXT_MAX_BYTES / 2 - 4) << c.name;
    EXPECT_EQ(s.rfind(c.begins, 0), 0u) << c.name;
    EXPECT_EQ(s.compare(s.size() - strlen(c.ends), std::string::npos, c.ends), 0) << c.name;
  }
  // A UTF-8 character across either cut is left out whole, never split:
  // after the letters, each end holds whole units of a three- and a
  // four-byte character.
  std::string units;
  while (units.size() < 3000) units += "\xe2\x82\xac\xf0\x9f\x98\x80";
  for (int letters = 0; letters < 7; letters++) {
    const std::string s = shownText((std::string(letters, 'a') + units).c_str(), 100).getString();
    const size_t at = s.find("...");
    ASSERT_NE(at, std::string::npos);
    ASSERT_GE(at, static_cast<size_t>(letters));
    const size_t begun = (at - letters) % 7, left = (s.size() - at - 3) % 7;
    EXPECT_TRUE(begun == 0 || begun == 3) << letters << ": " << begun;
    EXPECT_TRUE(left == 0 || left == 4) << letters << ": " << left;
  }
}

// Control characters of a world's text never reach the screen: C0, DEL
// and C1 become '?' (line breaks and blanks a space on one line), the
// direction marks that reorder text are dropped; other characters stay.
TEST(ShownText, ControlCharactersAreReplacedAndDirectionMarksDropped) {
  struct Case {
    const char *text;
    const char *oneLine;
    const char *severalLines;
  } cases[] = {
      {"Hall\r\nRoom", "Hall  Room", "Hall\nRoom"},
      {"a\rb\nc", "a b c", "a\nb\nc"},
      {"tab\there\vv\ff", "tab here v f", "tab\there v f"},
      {"\x1b[31mred\x1b[0m", "?[31mred?[0m", "?[31mred?[0m"},
      {"bell\x07 back\x08 del\x7f end\x01", "bell? back? del? end?", "bell? back? del? end?"},
      {"\xe2\x80\xae"
       "txt.exe",
       "txt.exe", "txt.exe"},
      {"a\xe2\x80\xaa"
       "b\xe2\x80\xab"
       "c\xe2\x80\xac"
       "d\xe2\x80\xad"
       "e\xe2\x81\xa6"
       "f\xe2\x81\xa9",
       "abcdef", "abcdef"},
      {"csi\xc2\x9b"
       "1m nel\xc2\x85",
       "csi?1m nel?", "csi?1m nel?"},
      {"lone\x9b"
       "1m\x85",
       "lone?1m?", "lone?1m?"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xe2\x80\x8f",
       "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xe2\x80\x8f",
       "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xe2\x80\x8f"},
      {"latin \xe9t\xe9 \xa0", "latin \xe9t\xe9 \xa0", "latin \xe9t\xe9 \xa0"},
      {"cut \xe2\x80", "cut \xe2?", "cut \xe2?"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(std::string(shownText(c.text).getString()), c.oneLine);
    EXPECT_EQ(std::string(shownText(c.text, SHOWN_TEXT_MAX_BYTES, SEVERAL_LINES).getString()), c.severalLines);
  }
  // A long text keeps its beginning and end, replaced the same way.
  const std::string text = "\x1b[2J" + std::string(1 << 20, 'm') + "\xe2\x80\xae\r\n";
  const std::string shown = shownText(text.c_str()).getString();
  EXPECT_LE(shown.size(), SHOWN_TEXT_MAX_BYTES);
  EXPECT_EQ(shown.compare(0, 5, "?[2Jm"), 0) << shown.substr(0, 20);
  EXPECT_EQ(shown.substr(shown.size() - 3), "m  ");
}

// A title hint, an anchor's URL and description, and an error box's lines
// with control characters: the window manager's name of the window, the
// message line, the description line, the history list and the box get
// none of them.
TEST_F(HostileText, ControlCharactersReachNoTitleLineListOrBox) {
  VrmlViewer *w = window();
  glimmora_test::TempDir tmp;
  const std::string title =
      "Red\r\n\x1b[31mRoom\x07\x08\x7f\xe2\x80\xae"
      "evil\xc2\x9b";
  const std::string path = tmp.file("controls.wrl");
  ASSERT_TRUE(glimmora_test::writeFile(
      path, "#VRML V1.0 ascii\nSeparator { DEF Title Info { string \"" + title + "\" } Cube { } }\n"));
  glimmora_test::loadIntoMainWindow(path);
  ASSERT_EQ(std::string(w->getTitleHint().getString()), title);  // the hint itself is whole
  const std::string shownTitle = "Red  ?[31mRoom???evil?";
  Display *dpy = XtDisplay(w->getWidget());
  XSync(dpy, False);
  XTextProperty name;
  ASSERT_TRUE(XGetWMName(dpy, XtWindow(SoXt::getShellWidget(w->getWidget())), &name));
  const std::string wmName(reinterpret_cast<char *>(name.value), name.nitems);
  XFree(name.value);
  EXPECT_EQ(wmName, "Glimmora: " + shownTitle + " (Walk Viewer)");
  ASSERT_NE(w->getSession().getHistory().getCurrentData(), nullptr);
  const std::string listed = HistoryList::listText(w->getSession().getHistory().getCurrentData()).getString();
  EXPECT_EQ(listed.compare(0, shownTitle.size(), shownTitle), 0) << listed;

  VrmlViewer::highlightURL(SbString("http://h/\x1b]0;owned\x07\xe2\x80\xae.wrl"), w, nullptr);
  EXPECT_EQ(labelText(w->getChrome().msgArea), "http://h/?]0;owned?.wrl");
  VrmlViewer::highlightURL(SbString(), w, nullptr);
  w->setDescriptionMessage("Door\r\nKnob\x1b[5m");
  if (w->getChrome().description != nullptr) {
    EXPECT_EQ(labelText(w->getChrome().description), "Door  Knob?[5m");
  }
  w->setDescriptionMessage(nullptr);

  EXPECT_EQ(errorBoxMessage("Cannot fetch", "http://h/\x1b[2J\x07.wrl"), "Cannot fetch\nhttp://h/?[2J?.wrl");
}

// The message line: a URL wider than 65 535 pixels, and one of a
// megabyte, each shortened to fit the line.
TEST_F(HostileText, MessageLineShortensURLsWiderThanSixteenBits) {
  VrmlViewer *w = window();
  Dimension labelWidth = 0;
  XtVaGetValues(w->getChrome().msgArea, XmNwidth, &labelWidth, nullptr);
  ASSERT_GT(labelWidth, 100);
  for (size_t n : {size_t(9400), size_t(12000), size_t(1) << 20}) {
    SCOPED_TRACE(n);
    const std::string url = longURL(n);
    VrmlViewer::highlightURL(SbString(url.c_str()), w, nullptr);
    const std::string shown = labelText(w->getChrome().msgArea);
    // Far fewer characters than the line has pixels.
    expectBeginningAndEnd(shown, url, labelWidth);
    // The label is drawn with the text before the next one is set.
    glimmora_pump::pumpUntilIdle();
  }
  VrmlViewer::highlightURL(SbString(), w, nullptr);
}

// The window title, the description line, the location line and an
// error box get at most a few thousand bytes of a long text.
TEST_F(HostileText, TitleDescriptionLocationAndErrorBoxAreShortened) {
  VrmlViewer *w = window();
  glimmora_test::TempDir tmp;
  const std::string title = "Hall" + std::string(1 << 20, 't') + "End";
  const std::string path = tmp.file("title.wrl");
  ASSERT_TRUE(glimmora_test::writeFile(
      path, "#VRML V1.0 ascii\nSeparator { DEF Title Info { string \"" + title + "\" } Cube { } }\n"));
  glimmora_test::loadIntoMainWindow(path);
  EXPECT_EQ(w->getTitleHint().getLength(), static_cast<int>(title.size()));  // the hint itself is whole
  char *shellTitle = nullptr;
  XtVaGetValues(SoXt::getShellWidget(w->getWidget()), XmNtitle, &shellTitle, nullptr);
  ASSERT_NE(shellTitle, nullptr);
  const std::string shown = shellTitle;
  EXPECT_EQ(shown.compare(0, 14, "Glimmora: Hall"), 0) << shown.substr(0, 100);
  EXPECT_LE(shown.size(), SHOWN_TEXT_MAX_BYTES + 40);
  EXPECT_NE(shown.find("End (Walk Viewer)"), std::string::npos) << shown.substr(shown.size() - 100);

  const std::string description = "Door" + std::string(1 << 20, 'd') + "Knob";
  w->setDescriptionMessage(description.c_str());
  if (w->getChrome().description != nullptr)
    expectBeginningAndEnd(labelText(w->getChrome().description), description, SHOWN_TEXT_MAX_BYTES);
  w->setDescriptionMessage(nullptr);

  const std::string url = longURL(1 << 20);
  w->setCurrentURLString(url.c_str());
  if (w->getChrome().locationText != nullptr) {
    char *text = XmTextFieldGetString(w->getChrome().locationText);
    expectBeginningAndEnd(text, url, SHOWN_TEXT_MAX_BYTES);
    XtFree(text);
  }

  const std::string text = errorBoxMessage("Cannot fetch", url.c_str());
  EXPECT_EQ(text.compare(0, 13, "Cannot fetch\n"), 0) << text.substr(0, 100);
  expectBeginningAndEnd(text.substr(13), url, SHOWN_TEXT_MAX_BYTES);
}

// A request the server refuses: the error is printed and the program goes
// on to the next request.
TEST_F(HostileText, AnUntrappedProtocolErrorIsReportedNotFatal) {
  Display *dpy = XtDisplay(window()->getWidget());
  XSync(dpy, False);
  XErrorHandler before = XSetErrorHandler(reportXError);
  XSetErrorHandler(before);
  reportXErrorsFromNowOn();
  testing::internal::CaptureStderr();
  XMapWindow(dpy, static_cast<Window>(0x7ffffff0));  // no such window
  XSync(dpy, False);
  const std::string said = testing::internal::GetCapturedStderr();
  XSetErrorHandler(before);
  EXPECT_NE(said.find("X protocol error ignored"), std::string::npos) << said;
  EXPECT_NE(said.find("BadWindow"), std::string::npos) << said;
  XWindowAttributes attr;
  EXPECT_TRUE(XGetWindowAttributes(dpy, XtWindow(window()->getWidget()), &attr));
}

// --- many viewpoints -------------------------------------------------------

namespace {

std::string camerasWorld(int count, int chosen) {
  std::string world = "#VRML V1.0 ascii\nSeparator { DEF Cameras Switch { whichChild " + std::to_string(chosen) + "\n";
  for (int i = 0; i < count; i++)
    world += "DEF V_" + std::to_string(i) + " PerspectiveCamera { position 0 0 " + std::to_string(5 + i) + " }\n";
  return world + "} Cube { } }\n";
}

// The managed entries of the Viewpoints menu in order: labels, "-" for
// the separator.
std::vector<std::string> viewpointsMenu() {
  std::vector<std::string> out;
  Widget menu = nullptr;
  const std::vector<Widget> &items = window()->getChrome().cameraItems;
  if (!items.empty()) menu = XtParent(items[0]);
  if (menu == nullptr) return out;
  CompositeWidget c = reinterpret_cast<CompositeWidget>(menu);
  for (Cardinal i = 0; i < c->composite.num_children; i++) {
    Widget item = c->composite.children[i];
    if (XtIsManaged(item)) out.push_back(XmIsSeparator(item) ? "-" : labelText(item));
  }
  return out;
}

}  // namespace

// A world of more cameras than the menu lists: the first 100 have entries
// (the chosen one on top), "More Viewpoints..." comes last and opens a list
// of them all, from which any can be chosen. The next world of three
// cameras shows the usual menu, and the list is gone.
TEST_F(HostileWorld, ManyViewpointsListTheFirstHundredAndTheRestBehindMore) {
  VrmlViewer *w = window();
  const SbBool jumpCuts = w->preferences.jumpCuts;
  w->setJumpCutOn(TRUE);
  glimmora_test::TempDir tmp;
  ASSERT_TRUE(glimmora_test::writeFile(tmp.file("many.wrl"), camerasWorld(250, 3)));
  glimmora_test::loadIntoMainWindow(tmp.file("many.wrl"));
  ASSERT_EQ(w->vistaPoints.getNumCameras(), 250);
  std::vector<std::string> expected = {"V 3", "-"};
  for (int k = 0; k < 100; k++)
    if (k != 3) expected.push_back("V " + std::to_string(k));
  expected.push_back("More Viewpoints...");
  EXPECT_EQ(viewpointsMenu(), expected);
  EXPECT_LE(w->getChrome().cameraItems.size(), 102u);

  ASSERT_NE(w->getChrome().moreCamerasItem, nullptr);
  XtCallCallbacks(w->getChrome().moreCamerasItem, XmNactivateCallback, nullptr);
  Widget list = w->getChrome().cameraList;
  ASSERT_NE(list, nullptr);
  int count = 0;
  XtVaGetValues(list, XmNitemCount, &count, nullptr);
  EXPECT_EQ(count, 250);
  XmListSelectPos(list, 201, False);  // V 200
  Widget box = XtParent(XtParent(list));
  XmAnyCallbackStruct ok = {};
  ok.reason = XmCR_OK;
  XtCallCallbacks(box, XmNokCallback, &ok);
  glimmora_pump::pumpUntil([&] {
    return w->vistaPoints.getChosenIndex() == 200 &&
           std::fabs(w->getCurrentViewer()->getCamera()->position.getValue()[2] - 205.0f) < 1e-3f;
  });
  EXPECT_EQ(w->vistaPoints.getChosenIndex(), 200);
  EXPECT_NEAR(w->getCurrentViewer()->getCamera()->position.getValue()[2], 205.0f, 1e-3f);

  ASSERT_TRUE(glimmora_test::writeFile(tmp.file("three.wrl"), camerasWorld(3, 1)));
  glimmora_test::loadIntoMainWindow(tmp.file("three.wrl"));
  EXPECT_EQ(viewpointsMenu(), (std::vector<std::string>{"V 1", "-", "V 0", "V 2"}));
  EXPECT_EQ(w->getChrome().cameraList, nullptr);
  w->setJumpCutOn(jumpCuts);
}

// --- motion speed hint --------------------------------------------------------

// A ViewerSpeed hint counts only when it is a finite positive number; one
// that is not leaves the default speed, and a later good one still counts.
TEST_F(HostileWorld, OnlyAFinitePositiveViewerSpeedCounts) {
  VrmlViewer *w = window();
  glimmora_test::TempDir tmp;
  auto loadWith = [&](const std::vector<std::string> &speeds) {
    std::string world = "#VRML V1.0 ascii\nDEF Walk Separator {\n";
    for (const std::string &s : speeds) world += "  DEF ViewerSpeed Info { string \"" + s + "\" }\n";
    world += "  Cube { }\n}\n";
    const std::string path = tmp.file("speed.wrl");
    ASSERT_TRUE(glimmora_test::writeFile(path, world));
    glimmora_test::loadIntoMainWindow(path);
  };
  loadWith({});
  ASSERT_EQ(w->getCurrentViewer(), static_cast<SoXtViewer *>(w->getWalkViewer()));
  const float defaultMultiplier = w->getWalkViewer()->getSpeedMultiplier();
  ASSERT_TRUE(std::isfinite(defaultMultiplier));
  struct Case {
    std::vector<std::string> speeds;
    float motionSpeed;  // 0: the default speed
  };
  const Case cases[] = {
      {{"nan"}, 0}, {{"NAN"}, 0}, {{"inf"}, 0},  {{"-inf"}, 0},   {{"1e39"}, 0},        {{"-2"}, 0},
      {{"0"}, 0},   {{"-0"}, 0},  {{"fast"}, 0}, {{"2.5"}, 2.5f}, {{"nan", "3"}, 3.0f}, {{"-1", "0.5"}, 0.5f},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.speeds.front());
    loadWith(c.speeds);
    const float multiplier = w->getWalkViewer()->getSpeedMultiplier();
    EXPECT_TRUE(std::isfinite(multiplier) && multiplier > 0.0f) << multiplier;
    if (c.motionSpeed == 0)
      EXPECT_FLOAT_EQ(multiplier, defaultMultiplier);
    else
      EXPECT_NEAR(w->getWalkViewer()->getMotionSpeed(), c.motionSpeed, 1e-4f);
  }
}

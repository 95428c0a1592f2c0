// Start-up, the event loop with its sensor scheduling, extension events and
// the small widget operations of SoXt.
#include <gtest/gtest.h>

#include <Xm/Form.h>
#include <Xm/MessageB.h>
#include <malloc.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "DialogText.h"
#include "Sanitizers.h"
#include "SoAlarmSensor.h"
#include "SoDB.h"
#include "SoNodeKit.h"
#include "SoType.h"
#include "SoOneShotSensor.h"
#include "SoTimerSensor.h"
#include "SoXtEventHandler.h"
#include "XtTestSupport.h"

#if defined(GLIMMORA_ASAN)
#include <sanitizer/allocator_interface.h>
#endif

using namespace xttest;

namespace {

// The calling thread's processor time.
double threadCpuSeconds() {
  rusage ru;
  getrusage(RUSAGE_THREAD, &ru);
  return ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6 + ru.ru_stime.tv_sec + ru.ru_stime.tv_usec / 1e6;
}

void countSensorCB(void *data, SoSensor *) { ++*static_cast<int *>(data); }

using Clock = std::chrono::steady_clock;
Clock::time_point alarmFiredAt;
bool alarmFired = false;
void alarmCB(void *, SoSensor *) {
  alarmFiredAt = Clock::now();
  alarmFired = true;
}

}  // namespace

TEST(SoXtInit, StartsTheDatabaseAndKeepsTheFirstMainWidget) {
  Widget top = topLevel();
  ASSERT_NE(top, nullptr);
  EXPECT_TRUE(SoDB::isInitialized());
  EXPECT_TRUE(SoNodeKit::isInitialized());
  // The interaction classes are registered too.
  EXPECT_FALSE(SoType::fromName("Selection").isBad());
  EXPECT_EQ(SoXt::getTopLevelWidget(), top);
  EXPECT_NE(SoXt::getDisplay(), nullptr);
  EXPECT_NE(SoXt::getAppContext(), nullptr);
  EXPECT_TRUE(XtIsShell(top));

  // Neither form of a second start replaces the main widget.
  EXPECT_EQ(SoXt::init("other", "Other"), top);
  Widget shell = makeShell("second");
  SoXt::init(shell);
  EXPECT_EQ(SoXt::getTopLevelWidget(), top);
  XtDestroyWidget(shell);
}

TEST(SoXtEventLoop, TimerSensorFiresAtItsInterval) {
  topLevel();
  int count = 0;
  SoTimerSensor timer(countSensorCB, &count);
  timer.setInterval(SbTime(0.05));
  timer.schedule();
  // Timed behaviour: the firings in a second of the loop are counted.
  runFor(1000);
  timer.unschedule();
  // A loaded machine can delay firings; never more than the interval allows.
  EXPECT_GE(count, 10);
  EXPECT_LE(count, 23);
}

TEST(SoXtEventLoop, AlarmInThePastFiresAtOnce) {
  topLevel();
  alarmFired = false;
  SoAlarmSensor alarm(alarmCB, nullptr);
  alarm.setTime(SbTime::getTimeOfDay() - SbTime(5.0));
  Clock::time_point start = Clock::now();
  alarm.schedule();
  // Timed behaviour: how soon it fires is what is checked.
  runUntil([] { return alarmFired; }, 30000);
  ASSERT_TRUE(alarmFired);
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(alarmFiredAt - start).count(), 200);
}

TEST(SoXtEventLoop, EarlierTimerReplacesThePendingTimeout) {
  topLevel();
  alarmFired = false;
  int lateCount = 0;
  SoAlarmSensor late(countSensorCB, &lateCount);
  late.setTimeFromNow(SbTime(0.4));
  late.schedule();
  runUntilIdle();  // the timeout for the late alarm is pending
  SoAlarmSensor early(alarmCB, nullptr);
  Clock::time_point start = Clock::now();
  early.setTimeFromNow(SbTime(0.05));
  early.schedule();
  // Timed behaviour: when the early alarm fires is what is checked.
  runUntil([] { return alarmFired; }, 30000);
  ASSERT_TRUE(alarmFired);
  long ms = std::chrono::duration_cast<std::chrono::milliseconds>(alarmFiredAt - start).count();
  EXPECT_GE(ms, 40);
  EXPECT_LT(ms, 350);  // well before the late alarm's 400 ms
  EXPECT_EQ(lateCount, 0);
  runUntil([&] { return lateCount > 0; }, 30000);
  EXPECT_EQ(lateCount, 1);
}

TEST(SoXtEventLoop, IdleLoopUsesAlmostNoTime) {
  topLevel();
  // Whatever earlier tests left behind is done first: the loop is run in
  // short slices until one of them costs next to nothing.
  const Clock::time_point settleBy = Clock::now() + std::chrono::seconds(5);
  for (;;) {
    const double t = threadCpuSeconds();
    runFor(100);
    if (threadCpuSeconds() - t < 0.005 || Clock::now() > settleBy) break;
  }
  // The loop's thread is measured against a busy thread of the same
  // process over the same second: a loop that polled would get about the
  // busy thread's share of the processors, however loaded the machine is.
  std::atomic<bool> stop(false);
  double busy = 0;
  std::thread spinner([&] {
    const double t = threadCpuSeconds();
    while (!stop.load(std::memory_order_relaxed)) {
    }
    busy = threadCpuSeconds() - t;
  });
  const double before = threadCpuSeconds();
  runFor(1000);
  const double used = threadCpuSeconds() - before;
  stop = true;
  spinner.join();
  EXPECT_GT(busy, 0.0);
  EXPECT_LT(used, 0.1 * busy) << used << " s of processor time; a busy thread got " << busy << " s";
}

TEST(SoXtEventLoop, DelaySensorsRunFromTheWorkProcedure) {
  topLevel();
  int count = 0;
  SoAlarmSensor far(countSensorCB, &count);
  far.setTime(SbTime::maxTime());
  far.schedule();  // a timeout far ahead must neither fire nor break the loop
  SoOneShotSensor once(countSensorCB, &count);
  once.schedule();
  runUntil([&] { return count > 0; }, 30000);
  EXPECT_EQ(count, 1);
  runUntilIdle();  // a second run of the one-shot sensor would be due by now
  EXPECT_EQ(count, 1);
  far.unschedule();
}

TEST(SoXtEventHandlerTimeout, IntervalsAreNeverNegativeAndFitAnInt) {
  SbTime now(1000.0);
  struct Case {
    SbTime when;
    unsigned long ms;
  } cases[] = {
      {SbTime(999.0), 0},
      {SbTime(1000.0), 0},
      {SbTime(1000.0005), 0},
      {SbTime(1001.5), 1500},
      {SbTime(1000.0 + 86400.0), 86400000UL},
      {SbTime::maxTime(), static_cast<unsigned long>(INT_MAX)},
  };
  for (const Case &c : cases) EXPECT_EQ(SoXtEventHandler::timeoutInterval(c.when, now), c.ms) << c.when.getValue();
  EXPECT_EQ(SoXtEventHandler::timeoutInterval(SbTime::zero(), SbTime::maxTime()), 0u);
}

namespace {

struct ExtensionCall {
  Widget w = nullptr;
  XtPointer data = nullptr;
  int type = 0;
  int calls = 0;
};

void extensionProc(Widget w, XtPointer data, XEvent *event, Boolean *) {
  ExtensionCall *c = static_cast<ExtensionCall *>(data);
  c->w = w;
  c->data = data;
  c->type = event->type;
  c->calls++;
}

XEvent extensionEvent(Widget w, int type) {
  XEvent ev;
  memset(&ev, 0, sizeof(ev));
  ev.type = type;
  ev.xany.display = XtDisplay(w);
  ev.xany.window = XtWindow(w);
  return ev;
}

}  // namespace

TEST(SoXtExtensionEvents, ReachTheirHandlerUntilRemoved) {
  topLevel();
  Widget shell = makeShell("extension");
  Widget form = makeForm(shell, "form", 20, 20);
  Widget other = makeShell("other");
  XtRealizeWidget(shell);
  XtRealizeWidget(other);

  ExtensionCall call;
  XEvent ev = extensionEvent(form, 70);
  EXPECT_FALSE(SoXt::dispatchEvent(&ev));  // nothing registered yet

  SoXt::addExtensionEventHandler(form, 70, extensionProc, &call);
  EXPECT_TRUE(SoXt::dispatchEvent(&ev));
  EXPECT_EQ(call.calls, 1);
  EXPECT_EQ(call.w, form);
  EXPECT_EQ(call.data, &call);
  EXPECT_EQ(call.type, 70);

  // Another type, or the same type for another widget, finds nothing.
  XEvent wrongType = extensionEvent(form, 71);
  XEvent wrongWidget = extensionEvent(other, 70);
  EXPECT_FALSE(SoXt::dispatchEvent(&wrongType));
  EXPECT_FALSE(SoXt::dispatchEvent(&wrongWidget));
  EXPECT_EQ(call.calls, 1);

  // A removal that matches nothing changes nothing.
  SoXt::removeExtensionEventHandler(form, 70, extensionProc, nullptr);
  EXPECT_TRUE(SoXt::dispatchEvent(&ev));
  SoXt::removeExtensionEventHandler(form, 70, extensionProc, &call);
  EXPECT_FALSE(SoXt::dispatchEvent(&ev));
  EXPECT_EQ(call.calls, 2);

  XtDestroyWidget(shell);
  XtDestroyWidget(other);
}

TEST(SoXtWidgets, SizeShellAndNullWidgets) {
  topLevel();
  Widget shell = makeShell("sizes");
  Widget form = makeForm(shell, "form");
  Widget inner = makeForm(form, "inner");
  SoXt::setWidgetSize(inner, SbVec2s(33, 44));
  SbVec2s size = SoXt::getWidgetSize(inner);
  EXPECT_EQ(size[0], 33);
  EXPECT_EQ(size[1], 44);
  EXPECT_EQ(SoXt::getShellWidget(inner), shell);
  EXPECT_EQ(SoXt::getShellWidget(shell), shell);
  EXPECT_EQ(SoXt::getShellWidget(nullptr), nullptr);
  SbVec2s none = SoXt::getWidgetSize(nullptr);
  EXPECT_EQ(none[0], 0);
  EXPECT_EQ(none[1], 0);
  SoXt::setWidgetSize(nullptr, SbVec2s(1, 1));
  SoXt::show(nullptr);
  SoXt::hide(nullptr);

  SoXt::show(shell);
  EXPECT_TRUE(XtIsRealized(shell));
  SoXt::hide(shell);
  EXPECT_FALSE(XtIsRealized(shell));
  SoXt::hide(inner);
  EXPECT_FALSE(XtIsManaged(inner));
  SoXt::show(inner);
  EXPECT_TRUE(XtIsManaged(inner));
  XtDestroyWidget(shell);
}

TEST(SoXtStrings, EncodeAndDecodeRoundTrip) {
  topLevel();
  const char *texts[] = {"", "plain", "two words", "M\xc3\xbcller"};
  for (const char *t : texts) {
    XmString xs = SoXt::encodeString(t);
    ASSERT_NE(xs, nullptr);
    char *back = SoXt::decodeString(xs);
    if (t[0] == '\0') {
      EXPECT_TRUE(back == nullptr || back[0] == '\0');
    } else {
      ASSERT_NE(back, nullptr);
      EXPECT_STREQ(back, t);
    }
    XtFree(back);
    XmStringFree(xs);
  }
  EXPECT_EQ(SoXt::encodeString(nullptr), nullptr);
  EXPECT_EQ(SoXt::decodeString(nullptr), nullptr);
}

namespace {

// The "Error Dialog" message box below a shell, or NULL.
Widget findErrorDialog(Widget shell) { return XtNameToWidget(shell, "*Error Dialog"); }

using glimmora_test::dialogText;

}  // namespace

TEST(SoXtErrorDialog, OneOrTwoLinesWithOnlyOk) {
  topLevel();
  Widget shell = makeShell("dialogs");
  Widget form = makeForm(shell, "form", 50, 50);
  XtRealizeWidget(shell);

  struct Case {
    const char *second;
    const char *expected;
  } cases[] = {{nullptr, "first line"}, {"second line", "first line\nsecond line"}};
  for (const Case &c : cases) {
    SoXt::createSimpleErrorDialog(form, "Title", "first line", c.second);
    Widget dialog = findErrorDialog(shell);
    ASSERT_NE(dialog, nullptr);
    std::string text = dialogText(dialog);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    EXPECT_EQ(text, c.expected);
    EXPECT_TRUE(XtIsManaged(dialog));
    EXPECT_TRUE(XtIsManaged(XmMessageBoxGetChild(dialog, XmDIALOG_OK_BUTTON)));
    EXPECT_FALSE(XtIsManaged(XmMessageBoxGetChild(dialog, XmDIALOG_CANCEL_BUTTON)));
    EXPECT_FALSE(XtIsManaged(XmMessageBoxGetChild(dialog, XmDIALOG_HELP_BUTTON)));
    // OK takes the box away.
    XtCallCallbacks(dialog, XmNokCallback, nullptr);
    runUntil([&] { return findErrorDialog(shell) == nullptr; }, 30000);
    EXPECT_EQ(findErrorDialog(shell), nullptr);
  }
  XtDestroyWidget(shell);
}

// A two-line message (the triangle cap's refusal) with a URL of 250 bytes:
// each line is drawn on a line of its own (a line feed inside a segment is
// drawn as a glyph, on one line), and the box is narrow enough for a
// screen of 800 pixels, the URL cut in the middle.
TEST(SoXtErrorDialog, EachLineOnItsOwnAndNarrowEnoughForAnEightHundredPixelScreen) {
  topLevel();
  Widget shell = makeShell("wide");
  Widget form = makeForm(shell, "form", 50, 50);
  XtRealizeWidget(shell);
  std::string url = "file:/home/user";
  while (url.size() < 236) url += "/folder" + std::to_string(url.size());
  url += "/the-world.wrl";
  const char *refusal =
      "The world has more triangles than can be drawn, even at its lowest detail, cannot load data.\n"
      "One picture of a world may hold at most 2 million triangles (lines, points).";
  Widget dialog = SoXt::createSimpleErrorDialog(form, "Error", refusal, url.c_str());
  ASSERT_NE(dialog, nullptr);
  // One segment a line, a separator between two.
  const auto segments = glimmora_test::dialogSegments(dialog);
  std::vector<std::string> lines;
  for (size_t i = 0; i < segments.size(); i++) {
    lines.push_back(segments[i].first);
    EXPECT_EQ(segments[i].second, i + 1 < segments.size()) << segments[i].first;
  }
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines.front().rfind("The world has more triangles", 0), 0u) << lines.front();
  EXPECT_EQ(lines.back().rfind("file:/home/user/folder", 0), 0u) << lines.back();
  EXPECT_EQ(lines.back().substr(lines.back().size() - 14), "/the-world.wrl") << lines.back();
  EXPECT_NE(lines.back().find("..."), std::string::npos) << lines.back();
  std::string all;
  for (const std::string &l : lines) {
    EXPECT_EQ(l.find('\n'), std::string::npos) << l;
    all += l + " ";
  }
  EXPECT_NE(all.find("cannot load data. One picture"), std::string::npos) << all;

  // Shown, the box is no wider than 600 pixels of text and its frame.
  Widget boxShell = XtParent(dialog);
  ASSERT_TRUE(runUntil([&] {
    XWindowAttributes a;
    return XtWindow(boxShell) != 0 && XGetWindowAttributes(XtDisplay(boxShell), XtWindow(boxShell), &a) &&
           a.map_state == IsViewable;
  }));
  Dimension width = 0, height = 0;
  XtVaGetValues(boxShell, XmNwidth, &width, XmNheight, &height, nullptr);
  EXPECT_GT(width, 300) << "lines as wide as the box allows";
  EXPECT_LE(width, 720) << "a box that fits a screen of 800 pixels";
  EXPECT_LE(height, 400);
  XtDestroyWidget(shell);
}

// On a screen narrower than 800 pixels and shorter (the test server's
// second screen, 640 x 480), a box of many lines, one of them a long URL,
// fits the screen in both directions: its lines narrower than 600 pixels,
// its first and last lines kept with "..." between them.
TEST(SoXtErrorDialog, ABoxOfManyLinesFitsASmallScreen) {
  topLevel();
  Display *dpy = SoXt::getDisplay();
  ASSERT_GE(ScreenCount(dpy), 2);
  Screen *small = ScreenOfDisplay(dpy, 1);
  ASSERT_LT(WidthOfScreen(small), 800);
  Widget shell = XtVaCreatePopupShell("small", topLevelShellWidgetClass, topLevel(), XmNscreen, small, XmNdepth,
                                      DefaultDepthOfScreen(small), XmNcolormap, DefaultColormapOfScreen(small),
                                      XmNvisual, DefaultVisualOfScreen(small), nullptr);
  Widget form = makeForm(shell, "form", 50, 50);
  XtRealizeWidget(shell);
  std::string text = "The first of many lines of a message from a world";
  for (int i = 2; i <= 60; i++) text += "\nline " + std::to_string(i) + " of the message";
  std::string url = "file:/home/user";
  while (url.size() < 236) url += "/folder" + std::to_string(url.size());
  Widget dialog = SoXt::createSimpleErrorDialog(form, "Error", text.c_str(), url.c_str());
  ASSERT_NE(dialog, nullptr);
  const auto segments = glimmora_test::dialogSegments(dialog);
  ASSERT_GE(segments.size(), 3u);
  EXPECT_LT(segments.size(), 60u);
  EXPECT_EQ(segments.front().first, "The first of many lines of a message from a world");
  EXPECT_EQ(segments.back().first.rfind("file:/home/user/folder", 0), 0u) << segments.back().first;
  bool gap = false;
  for (const auto &segment : segments) gap = gap || segment.first == "...";
  EXPECT_TRUE(gap);

  Widget boxShell = XtParent(dialog);
  ASSERT_TRUE(runUntil([&] {
    XWindowAttributes a;
    return XtWindow(boxShell) != 0 && XGetWindowAttributes(XtDisplay(boxShell), XtWindow(boxShell), &a) &&
           a.map_state == IsViewable;
  }));
  Dimension width = 0, height = 0;
  XtVaGetValues(boxShell, XmNwidth, &width, XmNheight, &height, nullptr);
  EXPECT_LE(width, WidthOfScreen(small)) << "a box as wide as the screen";
  EXPECT_LE(height, HeightOfScreen(small)) << "a box as high as the screen";
  XtDestroyWidget(shell);
}

namespace {

// The bytes the program's blocks on the heap hold now (under the address
// sanitizer freed blocks wait in its quarantine: its own count).
size_t heapBytesInUse() {
#if defined(GLIMMORA_ASAN)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

}  // namespace

// One box given new two-line messages again and again (a window refusing
// one world after another) holds no more memory after thousands of them
// than after the first few.
TEST(SoXtErrorDialog, NewMessagesForOneBoxTakeNoMoreMemory) {
  topLevel();
  Widget shell = makeShell("repeated");
  Widget form = makeForm(shell, "form", 50, 50);
  XtRealizeWidget(shell);
  Widget dialog = SoXt::createSimpleErrorDialog(form, "Title", "first line", "second line");
  ASSERT_NE(dialog, nullptr);
  // Each message is handled as the window would: its events are taken
  // (left queued they would hold memory of their own).
  auto show = [&](int times) {
    for (int i = 0; i < times; i++) {
      SoXt::setSimpleErrorDialogText(dialog, "first line", "second line");
      drain();
    }
  };
  show(20);
  const size_t before = heapBytesInUse();
  show(3000);
  const size_t after = heapBytesInUse();
  // A separator taken from the toolkit's own cache loses 64 bytes for
  // about every 255 made: more than ten times that over 3000 messages.
  EXPECT_LT(after, before + 256) << before << " -> " << after;
  SoXt::setSimpleErrorDialogText(dialog, "last", "message");
  std::string text = dialogText(dialog);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  EXPECT_EQ(text, "last\nmessage");
  XtDestroyWidget(shell);
}

TEST(SoXtColormapWindows, NewestWindowComesFirst) {
  topLevel();
  Widget shell = makeShell("colormaps");
  Widget form = makeForm(shell, "form", 50, 50);
  Widget a = makeForm(form, "a", 10, 10);
  Widget b = makeForm(form, "b", 10, 10);
  SoXt::addColormapToShell(a, shell);  // no windows yet: nothing happens
  XtRealizeWidget(shell);
  EXPECT_TRUE(colormapWindows(shell).empty());

  SoXt::addColormapToShell(a, shell);
  EXPECT_EQ(colormapWindows(shell), (std::vector<Window>{XtWindow(a), XtWindow(shell)}));
  SoXt::addColormapToShell(b, shell);
  EXPECT_EQ(colormapWindows(shell), (std::vector<Window>{XtWindow(b), XtWindow(a), XtWindow(shell)}));

  SoXt::addColormapToShell(a, form);  // not a shell
  SoXt::addColormapToShell(nullptr, shell);
  XtDestroyWidget(shell);
}

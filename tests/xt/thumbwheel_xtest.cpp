// The thumb wheel driven by the pointer through xdotool, its geometry and
// its resources.
#include <gtest/gtest.h>

#include <Xm/Form.h>

#include "QxThumbWheelP.h"
#include "XtTestSupport.h"

using namespace xttest;

namespace {

// What the callbacks of one wheel reported, in order. Drags and final changes are kept apart so
// that a test can check that one came without the other.
struct WheelLog {
  std::vector<std::pair<int, int>> drags;    // (reason, value)
  std::vector<std::pair<int, int>> changes;  // (reason, value)
};

// The client data is the log given when the callback was added; the call data is the wheel's own
// structure.
void dragCB(Widget, XtPointer data, XtPointer call) {
  auto *cb = static_cast<QxThumbWheelCallbackStruct *>(call);
  static_cast<WheelLog *>(data)->drags.push_back({cb->reason, cb->value});
}

void changedCB(Widget, XtPointer data, XtPointer call) {
  auto *cb = static_cast<QxThumbWheelCallbackStruct *>(call);
  static_cast<WheelLog *>(data)->changes.push_back({cb->reason, cb->value});
}

// XtVaGetValues writes through the pointer in the size of the resource, so the variable has to be
// an int here and a Dimension in width() and height().
int wheelValue(Widget w) {
  int v = 0;
  XtVaGetValues(w, XmNvalue, &v, nullptr);
  return v;
}

// A shell with one wheel in it, and the log of its callbacks. The order is: construct, map(), then
// moveTo(), because rootX and rootY stay 0 until map() has found the window's place. The callbacks
// hold the address of the log member, so a Wheel must not be copied or moved while its widget
// lives.
struct Wheel {
  Widget shell = nullptr;
  Widget wheel = nullptr;
  WheelLog log;
  int rootX = 0, rootY = 0;

  // Asks for 10 by 10, less than the wheel needs; the wheel takes its preferred size instead, 146
  // by 20 when horizontal. The extra arguments follow the six fixed ones, and numExtra must be
  // their exact number.
  Wheel(unsigned char orientation, ArgList extra = nullptr, Cardinal numExtra = 0) {
    topLevel();
    shell = makeShell("wheelShell");
    XtVaSetValues(shell, XmNx, 200, XmNy, 150, nullptr);
    std::vector<Arg> args(6);
    XtSetArg(args[0], XmNwidth, 10);
    XtSetArg(args[1], XmNheight, 10);
    XtSetArg(args[2], XmNshadowThickness, 2);
    XtSetArg(args[3], XmNhighlightThickness, 0);
    XtSetArg(args[4], XmNorientation, orientation);
    XtSetArg(args[5], XmNtraversalOn, False);
    for (Cardinal i = 0; i < numExtra; i++) args.push_back(extra[i]);
    wheel = QxCreateThumbWheel(shell, const_cast<char *>("wheel"), args.data(), static_cast<Cardinal>(args.size()));
    XtAddCallback(wheel, XmNdragCallback, dragCB, &log);
    XtAddCallback(wheel, XmNvalueChangedCallback, changedCB, &log);
    XtManageChild(wheel);
  }
  // Destroying the shell takes the wheel with it. The log is still there meanwhile, as members go
  // only after this body. Events left over are then drained, so the next test does not meet them.
  ~Wheel() {
    if (shell != nullptr) XtDestroyWidget(shell);
    drain();
  }
  void map() {
    SoXt::show(shell);
    Display *dpy = XtDisplay(wheel);
    // Showing the shell only asks the server for it; the window can be pointed at or read back
    // only once it is viewable.
    runUntil([&] {
      XWindowAttributes a;
      XGetWindowAttributes(dpy, XtWindow(wheel), &a);
      return a.map_state == IsViewable;
    });
    runUntilIdle();  // drawn after the exposure
    Window child;
    // xdotool works in root coordinates, so the window's origin is translated once here and added
    // to each later move.
    XTranslateCoordinates(dpy, XtWindow(wheel), RootWindow(dpy, DefaultScreen(dpy)), 0, 0, &rootX, &rootY, &child);
  }
  // Moves the pointer to (x, y) in the wheel's window.
  void moveTo(int x, int y) { xdotool({"mousemove", std::to_string(rootX + x), std::to_string(rootY + y)}); }
};

Dimension width(Widget w) {
  Dimension d = 0;
  XtVaGetValues(w, XmNwidth, &d, nullptr);
  return d;
}
Dimension height(Widget w) {
  Dimension d = 0;
  XtVaGetValues(w, XmNheight, &d, nullptr);
  return d;
}

}  // namespace

TEST(QxThumbWheelGeometry, TakesItsPreferredSize) {
  // Without shadow and highlight the wheel is 122 by 16 and the home button adds 16 to its length:
  // 138 by 16. Wheel and button each have a shadow of their own, while the highlight goes once
  // round both. With shadow 2 the length is 122 + 4 + 16 + 4 = 146 and the breadth 16 + 4 = 20;
  // with shadow 1 and highlight 2 they are 122 + 2 + 16 + 2 + 4 = 146 and 16 + 2 + 4 = 22.
  struct Case {
    unsigned char orientation;
    Boolean home;
    int shadowThickness, highlight;
    Dimension w, h;
  } cases[] = {
      {XmHORIZONTAL, True, 2, 0, 146, 20}, {XmHORIZONTAL, False, 2, 0, 126, 20}, {XmVERTICAL, True, 2, 0, 20, 146},
      {XmVERTICAL, True, 1, 2, 22, 146},   {XmHORIZONTAL, True, 0, 0, 138, 16},
  };
  topLevel();
  Widget shell = makeShell("geometry");
  for (const Case &c : cases) {
    Widget w = QxCreateThumbWheel(shell, const_cast<char *>("w"), nullptr, 0);
    XtDestroyWidget(w);
    w = XtVaCreateWidget("w", qxThumbWheelWidgetClass, shell, XmNwidth, 10, XmNheight, 10, XmNorientation,
                         c.orientation, XmNshowHomeButton, c.home, XmNshadowThickness, c.shadowThickness,
                         XmNhighlightThickness, c.highlight, nullptr);
    EXPECT_EQ(width(w), c.w);
    EXPECT_EQ(height(w), c.h);
    XtWidgetGeometry proposed{}, answer{};
    proposed.request_mode = CWWidth | CWHeight;
    proposed.width = 500;
    proposed.height = 500;
    // Almost means that the wheel answers with another size than the one proposed: its preferred
    // size, even where there is room for more.
    EXPECT_EQ(XtQueryGeometry(w, &proposed, &answer), XtGeometryAlmost);
    EXPECT_EQ(answer.width, c.w);
    EXPECT_EQ(answer.height, c.h);
    XtDestroyWidget(w);
  }
  XtDestroyWidget(shell);
}

TEST(QxThumbWheelResources, DefaultsBoundsAndClamping) {
  topLevel();
  Widget shell = makeShell("resources");
  Widget w = QxCreateThumbWheel(shell, const_cast<char *>("w"), nullptr, 0);
  // None of the defaults is -1, so a resource that was not written would show.
  int minimum = -1, maximum = -1, home = -1, angle = -1, units = -1;
  unsigned char orientation = 0;
  XtVaGetValues(w, XmNminimum, &minimum, XmNmaximum, &maximum, XmNhomePosition, &home, XmNangleRange, &angle,
                XmNunitsPerRotation, &units, XmNorientation, &orientation, nullptr);
  EXPECT_EQ(minimum, 0);
  EXPECT_EQ(maximum, 100);
  EXPECT_EQ(home, 50);
  EXPECT_EQ(angle, 150);
  EXPECT_EQ(units, 240);
  EXPECT_EQ(orientation, XmVERTICAL);
  EXPECT_EQ(wheelValue(w), 50);  // the home position
  XtDestroyWidget(w);

  // Reversed limits are swapped; value and home are clamped into them.
  w = XtVaCreateWidget("w", qxThumbWheelWidgetClass, shell, XmNminimum, 10, XmNmaximum, -10, XmNvalue, 99,
                       XmNhomePosition, -50, nullptr);
  XtVaGetValues(w, XmNminimum, &minimum, XmNmaximum, &maximum, XmNhomePosition, &home, nullptr);
  EXPECT_EQ(minimum, -10);
  EXPECT_EQ(maximum, 10);
  EXPECT_EQ(home, -10);
  EXPECT_EQ(wheelValue(w), 10);
  // Limits hold for later changes as well as at creation: -30 becomes -10. 7 is no orientation,
  // and the wheel stays vertical.
  XtVaSetValues(w, XmNvalue, -30, XmNorientation, 7, nullptr);
  EXPECT_EQ(wheelValue(w), -10);
  XtVaGetValues(w, XmNorientation, &orientation, nullptr);
  EXPECT_EQ(orientation, XmVERTICAL);
  XtDestroyWidget(w);

  // Unbounded wheels keep any value.
  w = XtVaCreateWidget("w", qxThumbWheelWidgetClass, shell, XmNminimum, 5, XmNmaximum, 5, XmNvalue, 1000, nullptr);
  // Equal limits, 5 and 5 here, stand for no limits, so 1000 is not clamped.
  EXPECT_EQ(wheelValue(w), 1000);
  XtDestroyWidget(w);
  XtDestroyWidget(shell);
}

TEST(QxThumbWheelDrag, DragToTheMaximumThenHome) {
  Wheel h(XmHORIZONTAL);
  h.map();
  EXPECT_EQ(width(h.wheel), 146);
  EXPECT_EQ(height(h.wheel), 20);
  EXPECT_EQ(wheelValue(h.wheel), 50);

  h.moveTo(30, 10);
  xdotool({"mousedown", "1"});
  // Moves of 10 to 60 pixels, then the last one to 61. From 50, ten pixels add 8.2 units and give
  // 58, sixty add 49.2 and give 99, and 61 add 50 and reach the maximum, so the values rise at
  // every step.
  for (int dx = 10; dx <= 61; dx += 10) h.moveTo(30 + dx, 10);
  h.moveTo(30 + 61, 10);
  ASSERT_GE(h.log.drags.size(), 2u);
  for (size_t i = 0; i < h.log.drags.size(); i++) {
    EXPECT_EQ(h.log.drags[i].first, XmCR_DRAG);
    if (i > 0) {
      EXPECT_GT(h.log.drags[i].second, h.log.drags[i - 1].second);
    }
  }
  EXPECT_EQ(h.log.drags.back().second, 100);
  // While the button is down only drag callbacks come; the change is reported once, on release.
  EXPECT_TRUE(h.log.changes.empty());

  // Further travel is held at the limit.
  size_t drags = h.log.drags.size();
  // The value stays at 100 and does not change, so no drag callback is called either.
  h.moveTo(30 + 80, 10);
  h.moveTo(30 + 100, 12);
  EXPECT_EQ(h.log.drags.size(), drags);
  EXPECT_EQ(wheelValue(h.wheel), 100);

  xdotool({"mouseup", "1"});
  ASSERT_EQ(h.log.changes.size(), 1u);
  EXPECT_EQ(h.log.changes[0], std::make_pair(int(XmCR_VALUE_CHANGED), 100));

  // The home button: press and release on it.
  h.moveTo(138, 10);
  xdotool({"click", "1"});
  // The click adds one change, from 100 back to the home position 50, at the release over the
  // button.
  ASSERT_EQ(h.log.changes.size(), 2u);
  EXPECT_EQ(h.log.changes[1], std::make_pair(int(XmCR_VALUE_CHANGED), 50));
  EXPECT_EQ(wheelValue(h.wheel), 50);
}

TEST(QxThumbWheelDrag, BackFromTheLimitOnlyPastThePegAndNoChangeWhenBackAtStart) {
  Wheel h(XmHORIZONTAL);
  h.map();
  h.moveTo(30, 10);
  xdotool({"mousedown", "1"});
  h.moveTo(30 + 100, 10);  // past the maximum: pegged where 100 was reached (+61)
  EXPECT_EQ(wheelValue(h.wheel), 100);
  h.moveTo(30 + 80, 10);  // still beyond the peg
  EXPECT_EQ(wheelValue(h.wheel), 100);
  h.moveTo(30 + 51, 10);  // ten pixels back from the peg
  // The value follows the whole travel from the press: 51 pixels are 41.8 units, rounded to 42,
  // and 50 + 42 = 92.
  EXPECT_EQ(wheelValue(h.wheel), 92);
  h.moveTo(30, 10);  // back at the start
  EXPECT_EQ(wheelValue(h.wheel), 50);
  xdotool({"mouseup", "1"});
  EXPECT_FALSE(h.log.drags.empty());
  EXPECT_TRUE(h.log.changes.empty());  // ended where it started

  // Pressed on home and released outside: nothing.
  XtVaSetValues(h.wheel, XmNvalue, 20, nullptr);
  h.moveTo(138, 10);
  xdotool({"mousedown", "1"});
  // This point is on the wheel, but a press that began on the home button does not turn it.
  h.moveTo(60, 10);
  xdotool({"mouseup", "1"});
  EXPECT_EQ(wheelValue(h.wheel), 20);
  // Setting the value to 20 from the program has called no callback either.
  EXPECT_TRUE(h.log.changes.empty());
}

TEST(QxThumbWheelDrag, VerticalUnboundedWheelTurnsByUnitsPerRotation) {
  // Equal limits make the wheel unbounded, and its turn then follows the units per rotation, left
  // at the default 240, instead of the angle range.
  Arg extra[3];
  XtSetArg(extra[0], XmNminimum, 0);
  XtSetArg(extra[1], XmNmaximum, 0);
  XtSetArg(extra[2], XmNvalue, 0);
  Wheel h(XmVERTICAL, extra, 3);
  h.map();
  h.moveTo(10, 20);
  xdotool({"mousedown", "1"});
  h.moveTo(10, 20 + 61);  // 61 pixels = 75 degrees = 50 units of 240 per turn
  xdotool({"mouseup", "1"});
  EXPECT_EQ(wheelValue(h.wheel), 50);
  ASSERT_EQ(h.log.changes.size(), 1u);
  EXPECT_EQ(h.log.changes[0].second, 50);
}

TEST(QxThumbWheelDrag, WheelWithoutUnitsPerRotationDoesNotTurn) {
  Arg extra[4];
  XtSetArg(extra[0], XmNminimum, 0);
  XtSetArg(extra[1], XmNmaximum, 0);
  XtSetArg(extra[2], XmNvalue, 7);
  // Without limits the units per degree come from this resource: 0 / 360 is 0, so 60 pixels of
  // travel leave the value at 7 and no callback is called.
  XtSetArg(extra[3], XmNunitsPerRotation, 0);
  Wheel h(XmHORIZONTAL, extra, 4);
  h.map();
  h.moveTo(30, 10);
  xdotool({"mousedown", "1"});
  h.moveTo(90, 10);
  xdotool({"mouseup", "1"});
  EXPECT_EQ(wheelValue(h.wheel), 7);
  EXPECT_TRUE(h.log.drags.empty());
  EXPECT_TRUE(h.log.changes.empty());
}

TEST(QxThumbWheelDrawing, RibsAndHomeButtonInGrey) {
  Wheel h(XmHORIZONTAL);
  xdotool({"mousemove", "0", "0"});  // away from the wheel: no highlight
  h.map();
  Display *dpy = XtDisplay(h.wheel);
  XImage *img = XGetImage(dpy, XtWindow(h.wheel), 0, 0, 146, 20, AllPlanes, ZPixmap);
  ASSERT_NE(img, nullptr);
  // Looks the pixel up in the wheel's own colormap and returns the red part, which is enough for a
  // grey. X colours have 16 bits a part; the shift leaves 0 to 255.
  auto grey = [&](int x, int y) {
    unsigned long p = XGetPixel(img, x, y);
    XColor c;
    c.pixel = p;
    XQueryColor(dpy, h.wheel->core.colormap, &c);
    return c.red >> 8;
  };
  // The wheel sits at (2, 2): its plain face (170), the top line (42),
  // the bright middle band (255) and a dark rib (85) at x = 22 + 2.
  EXPECT_EQ(grey(2 + 0, 2 + 0), 170);
  EXPECT_EQ(grey(2 + 60, 2 + 2), 42);
  EXPECT_EQ(grey(2 + 60, 2 + 3), 255);
  EXPECT_EQ(grey(2 + 22, 2 + 6), 85);
  // The home button at (128, 2): its face and its dark centre.
  EXPECT_EQ(grey(128 + 1, 2 + 1), 170);
  EXPECT_EQ(grey(128 + 7, 2 + 7), 0);
  XDestroyImage(img);
}

TEST(QxThumbWheelDrawing, WheelsOfAnotherDepthDrawInTheirOwnGreys) {
  // This wheel has to be drawn first, so that the greys of screen 0 already exist when the second
  // wheel needs its own.
  Wheel first(XmHORIZONTAL);  // its greys are made for screen 0's 24-bit colormap
  first.map();

  // A wheel on the 8-bit screen: its GCs must fit its drawables there.
  Display *dpy = SoXt::getDisplay();
  Screen *screen1 = ScreenOfDisplay(dpy, 1);
  // Depth, colormap and visual are given along with the screen, because a popup shell would
  // otherwise take them from its parent on screen 0, and they would not fit a window on screen 1.
  Widget shell = XtVaCreatePopupShell("eightBit", topLevelShellWidgetClass, topLevel(), XmNscreen, screen1, XmNdepth,
                                      DefaultDepthOfScreen(screen1), XmNcolormap, DefaultColormapOfScreen(screen1),
                                      XmNvisual, DefaultVisualOfScreen(screen1), XmNx, 40, XmNy, 40, nullptr);
  Widget wheel = XtVaCreateManagedWidget("wheel", qxThumbWheelWidgetClass, shell, XmNorientation, XmHORIZONTAL,
                                         XmNshadowThickness, 2, XmNhighlightThickness, 0, nullptr);
  SoXt::show(shell);
  runUntil([&] {
    XWindowAttributes a;
    XGetWindowAttributes(dpy, XtWindow(wheel), &a);
    return a.map_state == IsViewable;
  });
  runUntilIdle();  // drawn after the exposure
  XImage *img = XGetImage(dpy, XtWindow(wheel), 0, 0, 146, 20, AllPlanes, ZPixmap);
  ASSERT_NE(img, nullptr);
  XColor c;
  c.pixel = XGetPixel(img, 2 + 60, 2 + 3);
  // A pixel value has a meaning only in the colormap of its own screen, so screen 1's is asked.
  XQueryColor(dpy, DefaultColormapOfScreen(screen1), &c);
  EXPECT_EQ(c.red >> 8, 255);  // the bright middle band
  c.pixel = XGetPixel(img, 2 + 60, 2 + 2);
  XQueryColor(dpy, DefaultColormapOfScreen(screen1), &c);
  EXPECT_EQ(c.red >> 8, 42);
  XDestroyImage(img);
  XtDestroyWidget(shell);
}

TEST(QxThumbWheelDrag, PointerOffsetLeavesTheFirstTwoPixelsAsTheyAre) {
  // x is used as x - 4 from 2 on: a press at x = 1 lies on the wheel (x' = 1),
  // one at x = 2 lies left of it (x' = -2).
  struct Case {
    int pressX;
    bool drags;
  } cases[] = {{1, true}, {2, false}};
  // A new wheel for each case, so each log starts empty. From x = 1 to 40 the travel is 36 - 1 =
  // 35 pixels. In the other drag tests both ends lie past 2, and the 4 drops out of the travel.
  for (const Case &c : cases) {
    Wheel h(XmHORIZONTAL);
    h.map();
    h.moveTo(c.pressX, 10);
    xdotool({"mousedown", "1"});
    h.moveTo(40, 10);
    xdotool({"mouseup", "1"});
    EXPECT_EQ(!h.log.drags.empty(), c.drags) << c.pressX;
  }
}

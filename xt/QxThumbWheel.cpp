/*
 * Implements a Motif primitive widget that turns pointer drags along a ribbed wheel into an
 * integer value, with an optional square button that puts the value back to a home position. A
 * drag adds pointer pixels to an accumulator; dragStep converts that sum to a value and holds it
 * at the limits, and the actions then redraw and call the callbacks. Initialize and SetValues run
 * checkBounds before they convert anything, because the units per degree depend on the bounds.
 * Redisplay builds the pictures as pixmaps when they are missing, and a turn is shown by stepping
 * through four of them.
 */
#include "QxThumbWheel.h"

#include <X11/IntrinsicP.h>
#include <Xm/DrawP.h>
#include <Xm/XmP.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <vector>

#include "QxThumbWheelP.h"

namespace {

// The wheel shows 150 degrees over its 122 pixels.
const double DEGREES_PER_PIXEL = 150.0 / QX_WHEEL_LENGTH;
// An unset value resource takes the home position.
const int VALUE_UNSET = INT_MIN;

// ---------------------------------------------------------------------------
// Grey GCs. Seven grey levels, kept per screen, depth and colormap so that
// every wheel draws with GCs that fit its drawables.

const int GREY_LEVELS[7] = {0, 42, 85, 128, 170, 213, 255};

struct GreySet {
  Screen *screen;
  int depth;
  Colormap colormap;
  GC gc[7];
};

// Kept for the life of the process, never destroyed.
std::vector<GreySet> &greySets() {
  static std::vector<GreySet> *sets = new std::vector<GreySet>;
  return *sets;
}

// Finds the set that matches the widget's screen, depth and colormap, or makes and keeps a new
// one. The reference points into a vector that may move its elements when another set is added, so
// use it at once and do not store it.
const GreySet &greysFor(Widget w) {
  Screen *screen = XtScreen(w);
  int depth = w->core.depth;
  Colormap cmap = w->core.colormap;
  for (const GreySet &s : greySets())
    if (s.screen == screen && s.depth == depth && s.colormap == cmap) return s;

  Display *dpy = XtDisplay(w);
  GreySet set;
  set.screen = screen;
  set.depth = depth;
  set.colormap = cmap;
  // A GC serves drawables of its screen and depth; a scratch pixmap of
  // that depth stands in for the window that does not exist yet.
  Pixmap scratch = XCreatePixmap(dpy, RootWindowOfScreen(screen), 1, 1, static_cast<unsigned>(depth));
  for (int i = 0; i < 7; i++) {
    XColor c;
    c.red = c.green = c.blue = static_cast<unsigned short>(GREY_LEVELS[i] * 256);
    c.flags = DoRed | DoGreen | DoBlue;
    unsigned long pixel;
    // A full colormap can refuse the grey. The darker levels (0, 42, 85) then become black and the
    // levels from 128 up white, so the wheel still shows some contrast.
    if (XAllocColor(dpy, cmap, &c))
      pixel = c.pixel;
    else
      pixel = GREY_LEVELS[i] < 128 ? BlackPixelOfScreen(screen) : WhitePixelOfScreen(screen);
    XGCValues v;
    v.foreground = pixel;
    v.background = pixel;
    // Without this, a copy made with the GC could send the client exposure events that nothing
    // here handles.
    v.graphics_exposures = False;
    set.gc[i] = XCreateGC(dpy, scratch, GCForeground | GCBackground | GCGraphicsExposures, &v);
  }
  XFreePixmap(dpy, scratch);
  greySets().push_back(set);
  return greySets().back();
}

// ---------------------------------------------------------------------------

QxThumbWheelPart &part(Widget w) { return reinterpret_cast<QxThumbWheelWidget>(w)->thumbWheel; }
XmPrimitivePart &prim(Widget w) { return reinterpret_cast<QxThumbWheelWidget>(w)->primitive; }
bool horizontal(Widget w) { return part(w).orientation == XmHORIZONTAL; }
int shadow(Widget w) { return prim(w).shadow_thickness; }
// The distance from the widget's edge to the wheel picture: the highlight border outside, the
// shadow inside it.
int inner(Widget w) { return prim(w).highlight_thickness + prim(w).shadow_thickness; }

// A bounded wheel spreads its whole range over angleRange degrees: 0 to 100 over 150 degrees gives
// 0.667 units per degree. An unbounded one uses unitsPerRotation, and 240 gives the same 0.667.
// The subtraction is done in long long because the distance between two ints may not fit an int.
// checkBounds must have run, since it sends an angleRange of 0 to the first branch and so keeps
// the division defined.
double unitsPerDegree(const QxThumbWheelPart &p) {
  if (p.unbounded) return p.unitsPerRotation / 360.0;
  return static_cast<double>(static_cast<long long>(p.maximum) - p.minimum) / p.angleRange;
}

// Converting a double outside the range of int is undefined in C++, so the limits are tested
// before the cast. NaN, the one value unequal to itself, becomes 0.
int saturate(double v) {
  if (!(v == v)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

double roundAway(double v) { return v > 0 ? v + 0.5 : v - 0.5; }

int valueOfPixels(const QxThumbWheelPart &p, long long pixels) {
  return QxThumbWheelPixelsToValue(unitsPerDegree(p), pixels);
}
int pixelsOfValue(const QxThumbWheelPart &p, long long value) {
  return QxThumbWheelValueToPixels(unitsPerDegree(p), value);
}

// Puts the bounds in order and derives unbounded from them. Equal bounds mean a wheel without
// limits, not one stuck at a single value. Call it after any change to minimum, maximum or
// angleRange, before clampValue or a conversion is used.
void checkBounds(QxThumbWheelPart &p) {
  if (p.minimum > p.maximum) {
    int t = p.minimum;
    p.minimum = p.maximum;
    p.maximum = t;
  }
  p.unbounded = p.angleRange == 0 || p.minimum == p.maximum;
}

int clampValue(const QxThumbWheelPart &p, int v) { return v < p.minimum ? p.minimum : (v > p.maximum ? p.maximum : v); }

bool atLimit(const QxThumbWheelPart &p) { return !p.unbounded && (p.value == p.minimum || p.value == p.maximum); }

// The long side holds the wheel and, when shown, the home button; the 2 * shadow between them is
// the wheel's trailing shadow plus the button's leading one. With highlight 2, shadow 2 and no
// button it is 2 * 4 + 122 = 130 pixels.
void preferredSize(Widget w, Dimension &width, Dimension &height) {
  int in = inner(w);
  int along = QX_WHEEL_LENGTH + (part(w).showHomeButton ? 2 * shadow(w) + QX_HOME_SIZE : 0);
  int across = QX_WHEEL_WIDTH;
  if (horizontal(w)) {
    width = static_cast<Dimension>(2 * in + along);
    height = static_cast<Dimension>(2 * in + across);
  } else {
    width = static_cast<Dimension>(2 * in + across);
    height = static_cast<Dimension>(2 * in + along);
  }
}

// The home square is placed from the wheel's position, so this must follow every change of wheelX
// or wheelY made by the layout.
void placeHome(Widget w) {
  QxThumbWheelPart &p = part(w);
  int s = shadow(w);
  if (horizontal(w)) {
    p.homeX = p.wheelX + 2 * s + QX_WHEEL_LENGTH;
    p.homeY = p.wheelY;
  } else {
    p.homeX = p.wheelX;
    p.homeY = p.wheelY + 2 * s + QX_WHEEL_LENGTH;
  }
}

// ---------------------------------------------------------------------------
// Pictures.

// Draws in wheel coordinates: x along the wheel, y across it.
struct Painter {
  Display *dpy;
  Drawable d;
  bool horiz;
  // Borrowed from a GreySet and indexed by grey level, 0 to 6. The set must stay in place while
  // the painter is used.
  const GC *g;
  void line(int gi, int x1, int y1, int x2, int y2) const {
    if (horiz)
      XDrawLine(dpy, d, g[gi], x1, y1, x2, y2);
    else
      XDrawLine(dpy, d, g[gi], y1, x1, y2, x2);
  }
  void fill(int gi, int x, int y, int w, int h) const {
    if (horiz)
      XFillRectangle(dpy, d, g[gi], x, y, static_cast<unsigned>(w), static_cast<unsigned>(h));
    else
      XFillRectangle(dpy, d, g[gi], y, x, static_cast<unsigned>(h), static_cast<unsigned>(w));
  }
};

// Paints one frame of the wheel. The body, the long edges and the lines near both ends stay where
// they are, and just the ribs move by d pixels, which is what makes a change of frame look like a
// turn.
void drawWheel(const Painter &pt, bool highlighted, int d) {
  pt.fill(highlighted ? 5 : 4, 0, 0, QX_WHEEL_LENGTH, QX_WHEEL_WIDTH);
  pt.line(1, 7, 2, 116, 2);
  pt.line(0, 7, 13, 116, 13);
  static const int segments[][3] = {{7, 12, 0},  {13, 19, 2}, {20, 27, 3},  {28, 38, 4},   {39, 49, 5},  {50, 72, 6},
                                    {73, 83, 5}, {84, 94, 4}, {95, 102, 3}, {103, 109, 2}, {110, 116, 0}};
  for (const auto &s : segments) {
    pt.line(s[2], s[0], 3, s[1], 3);
    pt.line(s[2], s[0], 12, s[1], 12);
  }
  static const int fixed[][2] = {{7, 0},  {8, 2},  {115, 2}, {116, 0}, {9, 0},
                                 {10, 2}, {12, 0}, {111, 0}, {113, 2}, {114, 0}};
  for (const auto &f : fixed) pt.line(f[1], f[0], 4, f[0], 11);
  static const int ribs[][2] = {{16, 1}, {21, 5}, {22, 2}, {27, 5},  {28, 2}, {34, 6}, {35, 2}, {41, 6},
                                {42, 2}, {48, 6}, {49, 6}, {50, 2},  {56, 6}, {57, 6}, {58, 2}, {64, 6},
                                {65, 6}, {66, 2}, {72, 6}, {73, 6},  {74, 2}, {81, 6}, {82, 2}, {88, 6},
                                {89, 2}, {95, 5}, {96, 2}, {101, 5}, {102, 2}};
  // The ribs next to the ends are left out where they would run into the fixed lines there. At d =
  // -2 this one would fall on column 11, between the fixed lines at 10 and 12; at d = 4 the rib at
  // 107 would fall on the fixed line at 111.
  if (d >= 0) pt.line(2, d + 13, 4, d + 13, 11);
  for (const auto &r : ribs) pt.line(r[1], d + r[0], 4, d + r[0], 11);
  if (d < 4) pt.line(1, d + 107, 4, d + 107, 11);
  if (d < 2) pt.line(2, d + 110, 4, d + 110, 11);
}

void drawHome(const Painter &pt, bool highlighted) {
  pt.fill(highlighted ? 5 : 4, 0, 0, QX_HOME_SIZE, QX_HOME_SIZE);
  pt.line(0, 3, 3, 12, 3);
  pt.line(0, 12, 3, 12, 12);
  pt.line(0, 12, 12, 3, 12);
  pt.line(0, 3, 12, 3, 3);
  pt.fill(0, 6, 6, 4, 4);
}

// The ribs in the middle repeat every 8 pixels, so four steps of 2 pixels close the cycle. The
// last step would be 6, and -2 looks the same there: the rib at 58 drawn at 56 takes the place of
// the rib at 50 moved by 6.
const int RIB_OFFSETS[4] = {0, 2, 4, -2};

// Resets each handle to None, so a second call frees nothing twice and the next Redisplay sees
// that the pictures must be made again.
void freeImages(Widget w) {
  QxThumbWheelPart &p = part(w);
  Display *dpy = XtDisplay(w);
  Pixmap *all[] = {&p.homeImage, &p.homeHighlightImage};
  for (int i = 0; i < 4; i++) {
    if (p.wheelImages[i] != None) XFreePixmap(dpy, p.wheelImages[i]);
    if (p.wheelHighlightImages[i] != None) XFreePixmap(dpy, p.wheelHighlightImages[i]);
    p.wheelImages[i] = p.wheelHighlightImages[i] = None;
  }
  for (Pixmap *pm : all) {
    if (*pm != None) XFreePixmap(dpy, *pm);
    *pm = None;
  }
}

// Overwrites the handles without freeing them, so call it only when they are None. All ten pixmaps
// are made and freed together, which lets Redisplay test just the first wheel image.
void makeImages(Widget w) {
  QxThumbWheelPart &p = part(w);
  Display *dpy = XtDisplay(w);
  Window root = RootWindowOfScreen(XtScreen(w));
  unsigned depth = static_cast<unsigned>(w->core.depth);
  bool horiz = horizontal(w);
  const GreySet &greys = greysFor(w);
  unsigned ww = horiz ? QX_WHEEL_LENGTH : QX_WHEEL_WIDTH;
  unsigned wh = horiz ? QX_WHEEL_WIDTH : QX_WHEEL_LENGTH;
  for (int i = 0; i < 4; i++) {
    p.wheelImages[i] = XCreatePixmap(dpy, root, ww, wh, depth);
    drawWheel(Painter{dpy, p.wheelImages[i], horiz, greys.gc}, false, RIB_OFFSETS[i]);
    p.wheelHighlightImages[i] = XCreatePixmap(dpy, root, ww, wh, depth);
    drawWheel(Painter{dpy, p.wheelHighlightImages[i], horiz, greys.gc}, true, RIB_OFFSETS[i]);
  }
  p.homeImage = XCreatePixmap(dpy, root, QX_HOME_SIZE, QX_HOME_SIZE, depth);
  drawHome(Painter{dpy, p.homeImage, horiz, greys.gc}, false);
  p.homeHighlightImage = XCreatePixmap(dpy, root, QX_HOME_SIZE, QX_HOME_SIZE, depth);
  drawHome(Painter{dpy, p.homeHighlightImage, horiz, greys.gc}, true);
}

// XtGetGC hands out a GC that other widgets may share, so it must not be modified. When the
// colours change, SetValues releases it and gets another.
void makeCopyGC(Widget w) {
  XGCValues v;
  v.foreground = prim(w).foreground;
  v.background = w->core.background_pixel;
  v.graphics_exposures = False;
  part(w).copyGC = XtGetGC(w, GCForeground | GCBackground | GCGraphicsExposures, &v);
}

// ---------------------------------------------------------------------------
// Widget procedures.

void Initialize(Widget, Widget nw, ArgList, Cardinal *) {
  QxThumbWheelPart &p = part(nw);
  greysFor(nw);
  // The widget takes exactly its preferred size here, so the wheel starts at the inner edge with
  // nothing to centre. Resize works the position out again when the size changes.
  preferredSize(nw, nw->core.width, nw->core.height);
  p.wheelX = p.wheelY = inner(nw);
  placeHome(nw);
  checkBounds(p);
  // This comes before the clamping, which would otherwise turn the unset marker into the minimum
  // instead of the home position.
  if (p.value == VALUE_UNSET) p.value = p.homePosition;
  if (!p.unbounded) {
    p.value = clampValue(p, p.value);
    p.homePosition = clampValue(p, p.homePosition);
  }
  p.dragging = False;
  p.valueAtPress = 0;
  p.lastPosition = 0;
  p.pegged = False;
  p.pegPosition = 0;
  p.wheelLength = QX_WHEEL_LENGTH;
  // The accumulator is the value expressed in pixels of wheel travel. With the default range,
  // value 50 is 61 pixels. It needs the final value and the bounds settled above.
  p.accumulator = pixelsOfValue(p, p.value);
  for (int i = 0; i < 4; i++) p.wheelImages[i] = p.wheelHighlightImages[i] = None;
  p.homeImage = p.homeHighlightImage = None;
  p.phase = 0;
  p.wheelHighlighted = p.homeHighlighted = p.homePressed = False;
  makeCopyGC(nw);
}

void Realize(Widget w, XtValueMask *mask, XSetWindowAttributes *attrs) {
  // The parent's visual.
  XtCreateWindow(w, InputOutput, static_cast<Visual *>(CopyFromParent), *mask, attrs);
}

void Destroy(Widget w) { freeImages(w); }

// Centres the wheel, together with the home button if shown, in the space inside the borders. An
// axis that is too small starts at the inner edge, and the far end is cut off by the window.
void Resize(Widget w) {
  QxThumbWheelPart &p = part(w);
  int in = inner(w);
  int s = shadow(w);
  int f = p.showHomeButton ? 2 * s + 138 : QX_WHEEL_LENGTH;
  int width = w->core.width, height = w->core.height;
  if (horizontal(w)) {
    // With width 200, inner 4, shadow 2 and the button shown, f is 142 and the wheel starts at 4 +
    // 96 - 71 = 29, which leaves 29 pixels after the button too.
    p.wheelX = f < width - 2 * in ? in + (width - 2 * in) / 2 - f / 2 : in;
    p.wheelY = QX_WHEEL_WIDTH < height - 2 * in ? in + (height - 2 * in) / 2 - 8 : in;
  } else {
    p.wheelX = QX_WHEEL_WIDTH < width - 2 * in ? in + (width - 2 * in) / 2 - 8 : in;
    p.wheelY = f < height - 2 * in ? in + (height - 2 * in) / 2 - f / 2 : in;
  }
  placeHome(w);
}

// Draws everything at each call and ignores the event and the region, so redraw can pass null for
// both.
void Redisplay(Widget w, XEvent *, Region) {
  if (!XtIsRealized(w)) return;
  QxThumbWheelPart &p = part(w);
  Display *dpy = XtDisplay(w);
  Window win = XtWindow(w);
  int s = shadow(w);
  int in = inner(w);
  bool horiz = horizontal(w);
  if (p.wheelX < in) p.wheelX = in;
  if (p.wheelY < in) p.wheelY = in;
  int minHomeX = p.wheelX + (horiz ? 2 * s + QX_WHEEL_LENGTH : 0);
  int minHomeY = p.wheelY + (horiz ? 0 : 2 * s + QX_WHEEL_LENGTH);
  if (p.homeX < minHomeX) p.homeX = minHomeX;
  if (p.homeY < minHomeY) p.homeY = minHomeY;
  // Missing pictures mean a first drawing or a change of layout or background. The window is
  // cleared because the wheel and button may have moved, and the copies below cover just their own
  // rectangles.
  if (p.wheelImages[0] == None) {
    makeImages(w);
    p.phase = 0;
    XClearWindow(dpy, win);
  }
  unsigned ww = horiz ? QX_WHEEL_LENGTH : QX_WHEEL_WIDTH;
  unsigned wh = horiz ? QX_WHEEL_WIDTH : QX_WHEEL_LENGTH;
  Pixmap wheel = p.wheelHighlighted ? p.wheelHighlightImages[p.phase] : p.wheelImages[p.phase];
  XCopyArea(dpy, wheel, win, p.copyGC, 0, 0, ww, wh, p.wheelX, p.wheelY);
  XmeDrawShadows(dpy, win, prim(w).top_shadow_GC, prim(w).bottom_shadow_GC, static_cast<Position>(p.wheelX - s),
                 static_cast<Position>(p.wheelY - s), static_cast<Dimension>(ww + 2 * s),
                 static_cast<Dimension>(wh + 2 * s), static_cast<Dimension>(s), XmSHADOW_OUT);
  if (p.showHomeButton) {
    Pixmap home = p.homeHighlighted ? p.homeHighlightImage : p.homeImage;
    XCopyArea(dpy, home, win, p.copyGC, 0, 0, QX_HOME_SIZE, QX_HOME_SIZE, p.homeX, p.homeY);
    XmeDrawShadows(dpy, win, prim(w).top_shadow_GC, prim(w).bottom_shadow_GC, static_cast<Position>(p.homeX - s),
                   static_cast<Position>(p.homeY - s), static_cast<Dimension>(QX_HOME_SIZE + 2 * s),
                   static_cast<Dimension>(QX_HOME_SIZE + 2 * s), static_cast<Dimension>(s),
                   p.homePressed ? XmSHADOW_IN : XmSHADOW_OUT);
  }
}

Boolean SetValues(Widget old, Widget, Widget nw, ArgList, Cardinal *) {
  QxThumbWheelPart &o = part(old);
  QxThumbWheelPart &p = part(nw);
  bool redisplay = false;

  bool wasUnbounded = o.unbounded;
  checkBounds(p);
  // dragStep tests pegged without asking whether limits still exist, so a wheel that loses its
  // limits must lose the peg as well, or it would stay held at its old end.
  if (p.unbounded && !wasUnbounded) p.pegged = False;
  if (!p.unbounded) {
    int v = clampValue(p, p.value);
    if (v != p.value) {
      p.value = v;
      p.pegged = True;
    }
    p.homePosition = clampValue(p, p.homePosition);
  }
  // An orientation that is neither of the two Motif values is refused and the old one kept.
  if (p.orientation != XmHORIZONTAL && p.orientation != XmVERTICAL) p.orientation = o.orientation;

  if (p.orientation != o.orientation || prim(nw).shadow_thickness != prim(old).shadow_thickness ||
      prim(nw).highlight_thickness != prim(old).highlight_thickness) {
    // The pictures are drawn for one orientation, so they are dropped here and made again by the
    // next Redisplay.
    freeImages(nw);
    Resize(nw);
    redisplay = true;
  }
  if (nw->core.width != old->core.width || nw->core.height != old->core.height ||
      p.showHomeButton != o.showHomeButton) {
    Resize(nw);
    redisplay = true;
  }
  if (nw->core.background_pixel != old->core.background_pixel) {
    XtReleaseGC(nw, p.copyGC);
    makeCopyGC(nw);
    freeImages(nw);
    redisplay = true;
  }
  if (p.value != o.value || p.minimum != o.minimum || p.maximum != o.maximum || p.angleRange != o.angleRange ||
      p.unitsPerRotation != o.unitsPerRotation) {
    // New bounds or angles change how many units a pixel is worth, so the accumulator is worked
    // out again even if the value stayed the same. No callback is called for a value set by the
    // program.
    p.accumulator = pixelsOfValue(p, p.value);
    redisplay = true;
  }
  return redisplay ? True : False;
}

// The parent's proposal is not looked at; the answer carries the preferred size and leaves the
// decision to the parent.
XtGeometryResult QueryGeometry(Widget w, XtWidgetGeometry *, XtWidgetGeometry *answer) {
  answer->request_mode = CWWidth | CWHeight;
  preferredSize(w, answer->width, answer->height);
  return XtGeometryAlmost;
}

// ---------------------------------------------------------------------------
// Actions.

// The pointer position with the widget's fixed offset.
void pointer(XEvent *e, int &x, int &y) {
  int ex = 0, ey = 0;
  switch (e->type) {
    case ButtonPress:
    case ButtonRelease:
      ex = e->xbutton.x;
      ey = e->xbutton.y;
      break;
    case MotionNotify:
      ex = e->xmotion.x;
      ey = e->xmotion.y;
      break;
    case EnterNotify:
    case LeaveNotify:
      ex = e->xcrossing.x;
      ey = e->xcrossing.y;
      break;
    default:
      break;
  }
  x = ex > 1 ? ex - 4 : ex;
  y = ey > 1 ? ey - 4 : ey;
}

// Both ends are included: 121 is the last of the wheel's 122 pixels along, 15 the last one across.
// The shadow on the leading sides counts as part of the wheel. The coordinates must come from
// pointer, as those of a drag do.
bool onWheel(Widget w, int x, int y) {
  QxThumbWheelPart &p = part(w);
  int s = shadow(w);
  if (horizontal(w)) return p.wheelX - s <= x && x <= p.wheelX + 121 && p.wheelY - s <= y && y <= p.wheelY + 15;
  return p.wheelY - s <= y && y <= p.wheelY + 121 && p.wheelX - s <= x && x <= p.wheelX + 15;
}

bool onHome(Widget w, int x, int y) {
  QxThumbWheelPart &p = part(w);
  if (!p.showHomeButton) return false;
  int s = shadow(w);
  if (horizontal(w)) return p.homeX - s < x && x <= p.homeX + 15 && p.homeY - s <= y && y <= p.homeY + 15;
  return p.homeY - s < y && y <= p.homeY + 15 && p.homeX - s <= x && x <= p.homeX + 15;
}

// Draws at once instead of waiting for an expose event. Before the widget is realized there is no
// window to draw in.
void redraw(Widget w) {
  if (XtIsRealized(w)) Redisplay(w, nullptr, nullptr);
}

// One step of a drag to the position q along the wheel.
void dragStep(Widget w, int q) {
  QxThumbWheelPart &p = part(w);
  // A wheel without units per degree does not turn.
  if (unitsPerDegree(p) == 0) {
    // The conversion gives 0 for every pixel count in this case, so going on would throw the
    // present value away.
    p.lastPosition = q;
    return;
  }
  // While pegged, the pointer may run on past the place where the limit was reached without moving
  // the wheel. Positions beyond pegPosition are pulled back to it, so the wheel starts to turn
  // again as soon as the pointer returns across that place, not at the first move back.
  if (p.pegged) {
    if (p.value == p.maximum && q > p.pegPosition) q = p.pegPosition;
    if (p.value == p.minimum && q < p.pegPosition) q = p.pegPosition;
  }
  // Travel is measured from the peg while pegged, so the distance the pointer overshot is not
  // counted.
  int r = p.pegged ? p.pegPosition : p.lastPosition;
  if (q == r) return;
  // Whole pixels are summed instead of values, so moves too small to change the value still add
  // up. The sum is made in long long and then held to the range of int.
  long long acc = static_cast<long long>(p.accumulator) + (static_cast<long long>(q) - r);
  p.accumulator = saturate(static_cast<double>(acc));
  int nv = valueOfPixels(p, p.accumulator);
  if (nv != p.value) {
    if (!p.unbounded && (nv > p.maximum || nv < p.minimum)) {
      int limit = nv > p.maximum ? p.maximum : p.minimum;
      // The pointer position at which the limit was reached, which may lie between two events. On
      // a 0 to 100 wheel over 150 degrees with value 98 (120 pixels), a move from 50 to 60 gives
      // 130 pixels, or 107. The value becomes 100 and the peg 50 + 2 = 52. A move back to 55 does
      // nothing; one to 48 counts 4 pixels from the peg, giving 118 pixels, or 97.
      long long peg =
          static_cast<long long>(pixelsOfValue(p, static_cast<long long>(limit) - p.value)) + p.lastPosition;
      p.pegPosition = saturate(static_cast<double>(peg));
      p.pegged = True;
      p.value = limit;
      p.accumulator = pixelsOfValue(p, limit);
    } else {
      p.value = nv;
      // Landing exactly on a limit pegs at the present position, since there was no overshoot to
      // take off.
      if (atLimit(p)) {
        p.pegged = True;
        p.pegPosition = q;
      } else {
        p.pegged = False;
      }
    }
  }
  p.lastPosition = q;
}

// Steps one frame in the direction of the change, however large the change was. Adding 3 modulo 4
// is one frame back, and keeps the index from going negative.
void turnImages(Widget w, int oldValue) {
  QxThumbWheelPart &p = part(w);
  if (p.value == oldValue) return;
  p.phase = (p.phase + (p.value > oldValue ? 1 : 3)) % 4;
  redraw(w);
}

// The structure lives on the stack, so a callback must copy what it wants to keep. Any reason
// other than XmCR_DRAG goes to the value-changed list.
void callCallbacks(Widget w, int reason, XEvent *event) {
  QxThumbWheelCallbackStruct cb;
  cb.reason = reason;
  cb.event = event;
  cb.value = part(w).value;
  XtCallCallbacks(w, reason == XmCR_DRAG ? XmNdragCallback : XmNvalueChangedCallback, &cb);
}

void Btn1Motion(Widget w, XEvent *e, String *, Cardinal *) {
  QxThumbWheelPart &p = part(w);
  // A drag belongs to a press that began on the wheel; moves after a press on the home button or
  // the border are ignored.
  if (!p.dragging) return;
  int x, y;
  pointer(e, x, y);
  int old = p.value;
  dragStep(w, horizontal(w) ? x : y);
  if (p.value != old) {
    turnImages(w, old);
    callCallbacks(w, XmCR_DRAG, e);
  }
}

void setHighlights(Widget w, bool wheel, bool home) {
  QxThumbWheelPart &p = part(w);
  // Returning here when nothing changes avoids a full redraw for each pointer move.
  if (p.wheelHighlighted == wheel && p.homeHighlighted == home) return;
  p.wheelHighlighted = wheel;
  p.homeHighlighted = home;
  redraw(w);
}

void Motion(Widget w, XEvent *e, String *params, Cardinal *num) {
  if (e->xany.window != XtWindow(w)) fprintf(stderr, "Windows not the same!\n");
  // Events of other types count as having no button down, since the state field is read from
  // motion events alone.
  unsigned state = e->type == MotionNotify ? e->xmotion.state : 0;
  if (state & Button1Mask)
    Btn1Motion(w, e, params, num);
  else if (state & (Button2Mask | Button3Mask | Button4Mask | Button5Mask))
    return;
  else
    setHighlights(w, false, false);
}

void Btn1Down(Widget w, XEvent *e, String *, Cardinal *) {
  QxThumbWheelPart &p = part(w);
  int x, y;
  pointer(e, x, y);
  int q = horizontal(w) ? x : y;
  if (onWheel(w, x, y)) {
    p.dragging = True;
    p.lastPosition = q;
    // Kept so that the release can tell whether the drag as a whole changed anything. The
    // accumulator is left as it is, so pixels too few to change the value carry over into this
    // drag.
    p.valueAtPress = p.value;
    // A wheel already at a limit starts pegged at the press, so pushing further outwards has no
    // effect and turning back works from the first pixel.
    p.pegged = atLimit(p);
    if (p.pegged) p.pegPosition = q;
  } else if (onHome(w, x, y)) {
    p.homePressed = True;
    redraw(w);
  }
}

void Btn1Up(Widget w, XEvent *e, String *, Cardinal *) {
  QxThumbWheelPart &p = part(w);
  int x, y;
  pointer(e, x, y);
  if (p.dragging) {
    p.dragging = False;
    int old = p.value;
    // The release may lie further on than the last motion event, so it counts as a last step. It
    // calls no drag callback, just the value-changed one below.
    dragStep(w, horizontal(w) ? x : y);
    turnImages(w, old);
    // Compared with the value at the press, not the one before this step: a drag that goes out and
    // returns to its start has called drag callbacks but reports no changed value.
    if (p.value != p.valueAtPress) callCallbacks(w, XmCR_VALUE_CHANGED, e);
  } else if (p.homePressed) {
    p.homePressed = False;
    int old = p.value;
    // Releasing outside the button cancels the press: the button pops up again and the value
    // stays.
    if (onHome(w, x, y)) {
      p.value = p.homePosition;
      // The accumulator and the peg must follow the jump, or the next drag would go on from the
      // old place.
      p.accumulator = pixelsOfValue(p, p.value);
      p.pegged = atLimit(p);
      p.phase = 0;
    }
    redraw(w);
    if (p.value != old) callCallbacks(w, XmCR_VALUE_CHANGED, e);
  }
}

void Enter(Widget w, XEvent *e, String *, Cardinal *) {
  int x, y;
  pointer(e, x, y);
  if (onWheel(w, x, y))
    setHighlights(w, true, false);
  else if (onHome(w, x, y))
    setHighlights(w, false, true);
  else
    setHighlights(w, false, false);
}

void Leave(Widget w, XEvent *, String *, Cardinal *) { setHighlights(w, false, false); }

// Gives the keys and buttons that have no effect here an action to name in the translations,
// because Xt warns about action names it cannot find.
void Nothing(Widget, XEvent *, String *, Cardinal *) {}

XtActionsRec actions[] = {
    {const_cast<char *>("Motion"), Motion},
    {const_cast<char *>("Btn1Down"), Btn1Down},
    {const_cast<char *>("Btn2Down"), Nothing},
    {const_cast<char *>("Btn3Down"), Nothing},
    {const_cast<char *>("Btn1Motion"), Btn1Motion},
    {const_cast<char *>("Btn2Motion"), Nothing},
    {const_cast<char *>("Btn3Motion"), Nothing},
    {const_cast<char *>("Btn1Up"), Btn1Up},
    {const_cast<char *>("Btn2Up"), Nothing},
    {const_cast<char *>("Btn3Up"), Nothing},
    {const_cast<char *>("Enter"), Enter},
    {const_cast<char *>("Leave"), Leave},
    {const_cast<char *>("PageUp"), Nothing},
    {const_cast<char *>("PageDown"), Nothing},
    {const_cast<char *>("Up"), Nothing},
    {const_cast<char *>("Down"), Nothing},
    {const_cast<char *>("Left"), Nothing},
    {const_cast<char *>("Right"), Nothing},
    {const_cast<char *>("Help"), Nothing},
    {const_cast<char *>("BeginLine"), Nothing},
    {const_cast<char *>("EndLine"), Nothing},
};

// Xt takes the first translation that matches, so the lines for motion with a button held must
// stay before the general Motion line. The names must match the actions table.
const char defaultTranslations[] =
    "<Btn1Down>: Btn1Down()\n"
    "<Btn2Down>: Btn2Down()\n"
    "<Btn3Down>: Btn3Down()\n"
    "<Btn1Motion>: Btn1Motion()\n"
    "<Btn2Motion>: Btn2Motion()\n"
    "<Btn3Motion>: Btn3Motion()\n"
    "<Btn1Up>: Btn1Up()\n"
    "<Btn2Up>: Btn2Up()\n"
    "<Btn3Up>: Btn3Up()\n"
    "<Motion>: Motion()\n"
    "<EnterWindow>: Enter()\n"
    "<LeaveWindow>: Leave()\n"
    "<Key>osfUp: Up()\n"
    "<Key>osfDown: Down()\n"
    "<Key>osfLeft: Left()\n"
    "<Key>osfRight: Right()\n"
    "<Key>osfPageUp: PageUp()\n"
    "<Key>osfPageDown: PageDown()\n"
    "<Key>osfBeginLine: BeginLine()\n"
    "<Key>osfEndLine: EndLine()\n"
    "<Key>osfHelp: Help()";

#define OFFSET(field) XtOffsetOf(QxThumbWheelRec, thumbWheel.field)

// Xt reads these defaults through their addresses, so they have to be objects that last. The
// XmRImmediate entries in the table carry the value itself in place of an address.
int defaultMinimum = 0;
int defaultMaximum = 100;
int defaultHome = 50;
int defaultAngle = 150;
int defaultUnits = 240;
int defaultValue = VALUE_UNSET;

XtResource resources[] = {
    {const_cast<char *>(XmNminimum), const_cast<char *>("Minimum"), const_cast<char *>(XmRInt), sizeof(int),
     OFFSET(minimum), const_cast<char *>(XmRInt), &defaultMinimum},
    {const_cast<char *>(XmNmaximum), const_cast<char *>("Maximum"), const_cast<char *>(XmRInt), sizeof(int),
     OFFSET(maximum), const_cast<char *>(XmRInt), &defaultMaximum},
    {const_cast<char *>(XmNhomePosition), const_cast<char *>(XmCHomePosition), const_cast<char *>(XmRInt), sizeof(int),
     OFFSET(homePosition), const_cast<char *>(XmRInt), &defaultHome},
    {const_cast<char *>(XmNangleRange), const_cast<char *>(XmCAngleRange), const_cast<char *>(XmRInt), sizeof(int),
     OFFSET(angleRange), const_cast<char *>(XmRInt), &defaultAngle},
    {const_cast<char *>(XmNunitsPerRotation), const_cast<char *>(XmCUnitsPerRotation), const_cast<char *>(XmRInt),
     sizeof(int), OFFSET(unitsPerRotation), const_cast<char *>(XmRInt), &defaultUnits},
    {const_cast<char *>(XmNvalue), const_cast<char *>(XmCValue), const_cast<char *>(XmRInt), sizeof(int), OFFSET(value),
     const_cast<char *>(XmRInt), &defaultValue},
    {const_cast<char *>(XmNorientation), const_cast<char *>(XmCOrientation), const_cast<char *>(XmROrientation),
     sizeof(unsigned char), OFFSET(orientation), const_cast<char *>(XmRImmediate),
     reinterpret_cast<XtPointer>(XmVERTICAL)},
    {const_cast<char *>(XmNanimate), const_cast<char *>(XmCAnimate), const_cast<char *>(XmRBoolean), sizeof(Boolean),
     OFFSET(animate), const_cast<char *>(XmRImmediate), reinterpret_cast<XtPointer>(False)},
    {const_cast<char *>(XmNvalueChangedCallback), const_cast<char *>(XmCCallback), const_cast<char *>(XmRCallback),
     sizeof(XtCallbackList), OFFSET(valueChangedCallback), const_cast<char *>(XmRCallback), nullptr},
    {const_cast<char *>(XmNdragCallback), const_cast<char *>(XmCCallback), const_cast<char *>(XmRCallback),
     sizeof(XtCallbackList), OFFSET(dragCallback), const_cast<char *>(XmRCallback), nullptr},
    {const_cast<char *>(XmNshowHomeButton), const_cast<char *>(XmCShowHomeButton), const_cast<char *>(XmRBoolean),
     sizeof(Boolean), OFFSET(showHomeButton), const_cast<char *>(XmRImmediate), reinterpret_cast<XtPointer>(True)},
};

#undef OFFSET

}  // namespace

int QxThumbWheelPixelsToValue(double unitsPerDegree, long long pixels) {
  if (unitsPerDegree == 0) return 0;
  return saturate(roundAway(static_cast<double>(pixels) * DEGREES_PER_PIXEL * unitsPerDegree));
}

// The reverse conversion, but rounding to whole pixels can lose units: at 10 units per pixel, 14
// becomes 1 pixel, and that converts back to 10. The widget therefore keeps its value beside the
// accumulator instead of deriving one from the other.
int QxThumbWheelValueToPixels(double unitsPerDegree, long long value) {
  if (unitsPerDegree == 0) return 0;
  return saturate(roundAway(static_cast<double>(value) / DEGREES_PER_PIXEL / unitsPerDegree));
}

// Xt runs the initialize and set_values procedures of the superclasses before these, but resize
// and expose replace the inherited ones, so Redisplay has to draw all that the widget shows.
// Motion compression merges waiting pointer moves, so one drag step may cover many pixels.
QxThumbWheelClassRec qxThumbWheelClassRec = {
    {
        /* superclass */ reinterpret_cast<WidgetClass>(&xmPrimitiveClassRec),
        /* class_name */ const_cast<char *>("ThumbWheel"),
        /* widget_size */ sizeof(QxThumbWheelRec),
        /* class_initialize */ nullptr,
        /* class_part_initialize */ nullptr,
        /* class_inited */ False,
        /* initialize */ Initialize,
        /* initialize_hook */ nullptr,
        /* realize */ Realize,
        /* actions */ actions,
        /* num_actions */ XtNumber(actions),
        /* resources */ resources,
        /* num_resources */ XtNumber(resources),
        /* xrm_class */ NULLQUARK,
        /* compress_motion */ True,
        /* compress_exposure */ XtExposeCompressMultiple,
        /* compress_enterleave */ True,
        /* visible_interest */ False,
        /* destroy */ Destroy,
        /* resize */ Resize,
        /* expose */ Redisplay,
        /* set_values */ SetValues,
        /* set_values_hook */ nullptr,
        /* set_values_almost */ XtInheritSetValuesAlmost,
        /* get_values_hook */ nullptr,
        /* accept_focus */ nullptr,
        /* version */ XtVersion,
        /* callback_private */ nullptr,
        /* tm_table */ const_cast<char *>(defaultTranslations),
        /* query_geometry */ QueryGeometry,
        /* display_accelerator */ nullptr,
        /* extension */ nullptr,
    },
    {
        /* border_highlight */ XmInheritBorderHighlight,
        /* border_unhighlight */ XmInheritBorderUnhighlight,
        /* translations */ XtInheritTranslations,
        /* arm_and_activate */ nullptr,
        /* syn_resources */ nullptr,
        /* num_syn_resources */ 0,
        /* extension */ nullptr,
    },
    {
        /* extension */ nullptr,
    },
};

WidgetClass qxThumbWheelWidgetClass = reinterpret_cast<WidgetClass>(&qxThumbWheelClassRec);

// The widget is created unmanaged; the caller has to manage it before it appears.
Widget QxCreateThumbWheel(Widget parent, char *name, ArgList args, Cardinal numArgs) {
  return XtCreateWidget(name, qxThumbWheelWidgetClass, parent, args, numArgs);
}

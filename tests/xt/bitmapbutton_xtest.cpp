// The bitmap button: pictures in the parent's colours, selection.
#include <gtest/gtest.h>

#include <Xm/Form.h>

#include "SoXtBitmapButton.h"
#include "XtTestSupport.h"

using namespace xttest;

namespace {

// A 16 x 2 icon: the left half of each row set.
char iconBits[] = {static_cast<char>(0xff), 0x00, static_cast<char>(0xff), 0x00};

Pixmap labelPixmap(Widget w) {
  Pixmap p = None;
  XtVaGetValues(w, XmNlabelPixmap, &p, nullptr);
  return p;
}

// The image fetched is a single pixel, so the wanted value is at 0, 0 of it whatever x and y were.
unsigned long pixelAt(Display *dpy, Pixmap p, int x, int y) {
  XImage *img = XGetImage(dpy, p, x, y, 1, 1, AllPlanes, ZPixmap);
  unsigned long v = XGetPixel(img, 0, 0);
  XDestroyImage(img);
  return v;
}

// An Xlib error handler gets no caller data, so the count is a global that pixmapExists() resets
// before each query. Returning from the handler lets the program go on, where Xlib's default
// handler would exit.
int badDrawables = 0;
int countBadDrawable(Display *, XErrorEvent *e) {
  if (e->error_code == BadDrawable || e->error_code == BadPixmap) badDrawables++;
  return 0;
}

// Whether a pixmap still exists on the server.
bool pixmapExists(Display *dpy, Pixmap p) {
  // Errors of requests sent earlier reach the previous handler here and are not counted against p.
  XSync(dpy, False);
  badDrawables = 0;
  int (*old)(Display *, XErrorEvent *) = XSetErrorHandler(countBadDrawable);
  Window root;
  int x, y;
  unsigned w, h, b, d;
  XGetGeometry(dpy, p, &root, &x, &y, &w, &h, &b, &d);
  XSync(dpy, False);
  XSetErrorHandler(old);
  return badDrawables == 0;
}

// Declare it before the button in a test: locals are destroyed in reverse order, so the button
// goes first and the shell with the parent form after it.
struct Host {
  Widget shell, form;
  Pixel fg = 0, bg = 0, topShadow = 0;
  Host() {
    topLevel();
    shell = makeShell("buttons");
    form = makeForm(shell, "form");
    XtVaGetValues(form, XmNforeground, &fg, XmNbackground, &bg, XmNtopShadowColor, &topShadow, nullptr);
  }
  ~Host() { XtDestroyWidget(shell); }
};

}  // namespace

TEST(SoXtBitmapButton, GadgetAndPicturesInTheParentsColours) {
  Host host;
  SoXtBitmapButton button(host.form, TRUE);
  Widget w = button.getWidget();
  ASSERT_NE(w, nullptr);
  // 9 is none of the expected values, so a resource that was not fetched fails its check.
  Dimension mh = 9, mw = 9, st = 9, ht = 9;
  XtVaGetValues(w, XmNmarginHeight, &mh, XmNmarginWidth, &mw, XmNshadowThickness, &st, XmNhighlightThickness, &ht,
                nullptr);
  EXPECT_EQ(mh, 0);
  EXPECT_EQ(mw, 0);
  EXPECT_EQ(st, 2);
  EXPECT_EQ(ht, 0);

  button.setIcon(iconBits, 16, 2);
  Display *dpy = XtDisplayOfObject(w);
  Pixmap normal = button.getNormalPixmap();
  Pixmap selected = button.getSelectedPixmap();
  ASSERT_NE(normal, None);
  ASSERT_NE(selected, None);
  EXPECT_EQ(labelPixmap(w), normal);
  unsigned char type = 0;
  XtVaGetValues(w, XmNlabelType, &type, nullptr);
  // A Motif label draws its pixmap only with this type; the default shows the string.
  EXPECT_EQ(type, XmPIXMAP);
  // Each row is two bytes, lowest bit leftmost: x = 0 is in 0xff and set, x = 12 is bit 4 of 0x00
  // and clear. Set pixels are alike in both pictures; clear ones differ, background against top
  // shadow.
  EXPECT_EQ(pixelAt(dpy, normal, 0, 0), host.fg);
  EXPECT_EQ(pixelAt(dpy, normal, 12, 1), host.bg);
  EXPECT_EQ(pixelAt(dpy, selected, 0, 1), host.fg);
  EXPECT_EQ(pixelAt(dpy, selected, 12, 0), host.topShadow);

  button.select(TRUE);
  EXPECT_TRUE(button.isSelected());
  EXPECT_EQ(labelPixmap(w), selected);
  button.select(FALSE);
  EXPECT_EQ(labelPixmap(w), normal);

  // A new icon frees the previous pictures first.
  button.setIcon(iconBits, 16, 2);
  EXPECT_FALSE(pixmapExists(dpy, normal));
  EXPECT_FALSE(pixmapExists(dpy, selected));
  EXPECT_TRUE(pixmapExists(dpy, button.getNormalPixmap()));
}

TEST(SoXtBitmapButton, NotSelectableIgnoresSelect) {
  Host host;
  SoXtBitmapButton button(host.form, FALSE);
  button.setIcon(iconBits, 16, 2);
  EXPECT_EQ(button.getSelectedPixmap(), None);
  Pixmap normal = labelPixmap(button.getWidget());
  button.select(TRUE);
  EXPECT_FALSE(button.isSelected());
  EXPECT_EQ(labelPixmap(button.getWidget()), normal);
}

TEST(SoXtBitmapButton, SelectedBeforeTheIconShowsTheSelectedPicture) {
  Host host;
  SoXtBitmapButton button(host.form, TRUE);
  button.select(TRUE);
  // select() ran before there was a picture to show, so setIcon() itself has to take the selection
  // state into account.
  button.setIcon(iconBits, 16, 2);
  EXPECT_EQ(labelPixmap(button.getWidget()), button.getSelectedPixmap());
}

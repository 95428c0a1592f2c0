/*
 * Wraps a Motif push-button gadget whose label is one of two pixmaps drawn from the same bitmap.
 * The constructor makes the gadget without a picture, setIcon builds the pixmaps and shows one,
 * and select swaps the label between them. The selected flag outlives a change of icon, so a new
 * icon appears in the state the button was in.
 */
#include "SoXtBitmapButton.h"

#include <Xm/PushBG.h>
#include <Xm/Xm.h>

SoXtBitmapButton::SoXtBitmapButton(Widget parent, SbBool sel)
    : widget(nullptr), selected(FALSE), selectable(sel), normalPixmap(None), selectedPixmap(None) {
  Arg args[4];
  int n = 0;
  XtSetArg(args[n], XmNmarginHeight, 0);
  n++;
  XtSetArg(args[n], XmNmarginWidth, 0);
  n++;
  XtSetArg(args[n], XmNshadowThickness, 2);
  n++;
  XtSetArg(args[n], XmNhighlightThickness, 0);
  n++;
  widget = XmCreatePushButtonGadget(parent, const_cast<char *>(""), args, n);
}

void SoXtBitmapButton::setIcon(char *bits, int width, int height) {
  if (widget == nullptr || bits == nullptr || width <= 0 || height <= 0) return;
  // A gadget has no window and draws in its parent's, so the colours are the parent's.
  Widget parent = XtParent(widget);
  Pixel fg = 0, bg = 0, topShadow = 0;
  XtVaGetValues(parent, XmNforeground, &fg, XmNbackground, &bg, XmNtopShadowColor, &topShadow, nullptr);

  Display *dpy = XtDisplayOfObject(widget);
  if (normalPixmap != None) XFreePixmap(dpy, normalPixmap);
  if (selectedPixmap != None) XFreePixmap(dpy, selectedPixmap);
  normalPixmap = selectedPixmap = None;

  // The pictures are made on the parent's screen: a root of another
  // screen may not have the parent's depth.
  Window root = RootWindowOfScreen(XtScreen(parent));
  unsigned depth = static_cast<unsigned>(DefaultDepthOfScreen(XtScreen(parent)));
  normalPixmap = XCreatePixmapFromBitmapData(dpy, root, bits, static_cast<unsigned>(width),
                                             static_cast<unsigned>(height), fg, bg, depth);
  if (selectable)
    selectedPixmap = XCreatePixmapFromBitmapData(dpy, root, bits, static_cast<unsigned>(width),
                                                 static_cast<unsigned>(height), fg, topShadow, depth);
  // Only select turns the flag on, and it refuses a button that is not selectable, so
  // selectedPixmap is not used here unless it was just made.
  XtVaSetValues(widget, XmNlabelType, XmPIXMAP, XmNlabelPixmap, selected ? selectedPixmap : normalPixmap, nullptr);
}

void SoXtBitmapButton::select(SbBool onOrOff) {
  // Any nonzero value becomes TRUE so that the comparison works: 2 on a selected button is no
  // change.
  onOrOff = onOrOff ? TRUE : FALSE;
  if (onOrOff == selected || !selectable) return;
  selected = onOrOff;
  if (widget != nullptr) XtVaSetValues(widget, XmNlabelPixmap, selected ? selectedPixmap : normalPixmap, nullptr);
}

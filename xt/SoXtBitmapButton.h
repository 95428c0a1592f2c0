#ifndef GLIMMORA_SOXTBITMAPBUTTON_H
#define GLIMMORA_SOXTBITMAPBUTTON_H

#include <X11/Intrinsic.h>

#include "SbBasic.h"

// A push-button gadget showing a one-bit icon in its parent's colours;
// a selectable button shows the icon on the top shadow colour while it is
// selected.
class SoXtBitmapButton {
 public:
  SoXtBitmapButton(Widget parent, SbBool selectable);
  // The gadget goes with its parent.
  ~SoXtBitmapButton() {}
  SoXtBitmapButton(const SoXtBitmapButton &) = delete;
  SoXtBitmapButton &operator=(const SoXtBitmapButton &) = delete;

  Widget getWidget() const { return widget; }

  // Makes the normal (and, when selectable, the selected) picture from
  // bitmap data in the XBM layout, freeing the previous pictures.
  void setIcon(char *bits, int width, int height);
  // Shows the selected or the normal picture; nothing for a button that
  // is not selectable.
  void select(SbBool onOrOff);
  SbBool isSelected() const { return selected; }

  Pixmap getNormalPixmap() const { return normalPixmap; }
  Pixmap getSelectedPixmap() const { return selectedPixmap; }

 private:
  Widget widget;
  SbBool selected;
  SbBool selectable;
  Pixmap normalPixmap;
  Pixmap selectedPixmap;
};

#endif

// The main window's toolbar: six pixmap buttons with a description line,
// the location line, the logo buttons and the spinning logo.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <Xm/Form.h>
#include <Xm/LabelG.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "ShownText.h"
#include "SoIdleSensor.h"
#include "SoXtViewer.h"
#include "ToolbarPictures.h"
#include "VRML.h"
#include "VrmlViewer.h"
#include "VrmlViewerChrome.h"
#include "VrmlHistory.h"
#include "WorldSession.h"

// Builds the main window's toolbar, chooses which of its rows are on view and keeps its buttons,
// description line and logo in step with the session. The widgets are made once and kept in the
// chrome object; a change of preferences only manages, unmanages and reattaches them. Each button
// carries its id as callback data, and the handlers find their window through one file-wide
// pointer. Progress reports switch the Stop button and step the logo, whose frames are built when
// first needed and then kept. The toolbar has to be built before it can be arranged, and the
// release step undoes what outlives a single call.
SbString VrmlViewer::LOGO_URL("http://www.quorvex.example.com/");
SbString VrmlViewer::QVX_LOGO_URL("http://www.korvane.example.com/");

namespace {

// The window whose toolbar was built last: the one the buttons act on.
VrmlViewer *toolbarWindow = nullptr;

// Indexed by button id, so the order here must follow the ids. The text "Stop" is also compared in
// enableStopLoadingButton; change both together.
const char *const descriptions[VrmlViewerChrome::NUM_BUTTONS] = {"Back",
                                                                 "Forward",
                                                                 "Home",
                                                                 "Reload",
                                                                 "Open Location",
                                                                 "Stop",
                                                                 "Open Quorvex Home Page",
                                                                 "Open Quorvex Home Page",
                                                                 "Open Korvane Home Page"};

// The top form was laid out anew for a new width (or first shown).
void toolbarStructureCB(Widget, XtPointer chrome, XEvent *event, Boolean *) {
  // The structure mask delivers other events too, such as unmapping; only a new size or a first
  // mapping can change whether the logos fit.
  if (event->type == ConfigureNotify || event->type == MapNotify) static_cast<VrmlViewerChrome *>(chrome)->fitLogos();
}

// The id travels in the pointer value itself, so there is nothing to allocate or free. Going
// through intptr_t keeps the integer as wide as the pointer, and idOf undoes the same steps.
XtPointer idData(int id) { return reinterpret_cast<XtPointer>(static_cast<intptr_t>(id)); }
int idOf(XtPointer data) { return static_cast<int>(reinterpret_cast<intptr_t>(data)); }

// The row is managed at once but has no attachments yet; its parent is a form, so the caller sets
// them.
Widget rowColumn(Widget parent, const char *name) {
  return XtVaCreateManagedWidget(name, xmRowColumnWidgetClass, parent, XmNorientation, XmHORIZONTAL, XmNspacing, 2,
                                 XmNmarginWidth, 0, XmNmarginHeight, 0, nullptr);
}

// Allocates "#rrggbb" in the colormap; black when it cannot be had. The
// pictures share most of their colours: each colour is asked of the server
// once per colormap (a round trip each) and its pixel kept, as the cell
// itself is kept for the whole run (the images stay installed).
unsigned long allocColour(Display *dpy, Colormap cmap, const char *spec) {
  // A pixel means something only within its colormap, so display and colormap belong to the key
  // beside the colour text. std::less is used because a plain < between unrelated pointers has no
  // guaranteed order.
  struct Key {
    Display *dpy;
    Colormap cmap;
    std::string spec;
    bool operator<(const Key &o) const {
      if (dpy != o.dpy) return std::less<Display *>()(dpy, o.dpy);
      if (cmap != o.cmap) return cmap < o.cmap;
      return spec < o.spec;
    }
  };
  static std::map<Key, unsigned long> allocated;
  Key key{dpy, cmap, spec};
  auto found = allocated.find(key);
  if (found != allocated.end()) return found->second;
  XColor c;
  // The server may settle on a close colour, so the pixel it returns is what is kept. A failure is
  // not stored: the caller gets black and the next request for that colour asks the server again.
  if (XParseColor(dpy, cmap, spec, &c) && XAllocColor(dpy, cmap, &c)) {
    allocated.emplace(std::move(key), c.pixel);
    return c.pixel;
  }
  return BlackPixel(dpy, DefaultScreen(dpy));
}

// An image of the given size and depth in the server's format for it, as
// reading a fresh pixmap of that depth would give, made without asking the
// server; its pixels are all set by the caller.
XImage *blankImage(Display *dpy, int width, int height, unsigned int depth) {
  // With 0 bytes per line Xlib works out the line length from width, depth and padding. That is
  // why the image is made first without data and the buffer is sized from bytes_per_line
  // afterwards.
  XImage *image = XCreateImage(dpy, nullptr, depth, ZPixmap, 0, nullptr, static_cast<unsigned>(width),
                               static_cast<unsigned>(height), BitmapPad(dpy), 0);
  if (image == nullptr) return nullptr;
  // The buffer has to come from the malloc family, because XDestroyImage frees it together with
  // the image.
  image->data = static_cast<char *>(calloc(static_cast<size_t>(image->bytes_per_line), static_cast<size_t>(height)));
  if (image->data == nullptr) {
    XDestroyImage(image);
    return nullptr;
  }
  return image;
}

}  // namespace

// Turns an XPM picture into a pixmap by filling client-side images, installing them with Motif
// under the given names and asking for the pixmaps by name. The array must hold 1 + numColours +
// height strings. Different pictures need different names, as a name already installed gives its
// earlier image. On a bad header or a failed image the result is XmUNSPECIFIED_PIXMAP, and
// insensitive, when given, is set on every path.
Pixmap VrmlViewer::buildColorPixmap(Widget button, const char *const *picture, int logo, const char *imageName,
                                    const char *insensitiveName, Pixmap *insensitive) {
  if (insensitive != nullptr) *insensitive = XmUNSPECIFIED_PIXMAP;
  int width = 0, height = 0, numColours = 0, perPixel = 0;
  // Only one character per pixel is accepted, since the colour table below is keyed by a single
  // char.
  if (picture == nullptr || sscanf(picture[0], "%d %d %d %d", &width, &height, &numColours, &perPixel) != 4 ||
      width <= 0 || height <= 0 || numColours <= 0 || perPixel != 1)
    return XmUNSPECIFIED_PIXMAP;

  Display *dpy = XtDisplay(button);
  Colormap cmap = 0;
  Cardinal depth = 0;
  Pixel fg = 0, bg = 0, parentBg = 0;
  XtVaGetValues(button, XmNcolormap, &cmap, XmNdepth, &depth, XmNforeground, &fg, XmNbackground, &bg, nullptr);
  // Logos take the parent's background, so that they seem to lie directly on the form.
  XtVaGetValues(XtParent(button), XmNbackground, &parentBg, nullptr);

  struct Entry {
    unsigned long pixel;
    bool background;
  };
  std::map<char, Entry> colours;
  for (int i = 1; i <= numColours; i++) {
    const char *line = picture[i];
    const size_t len = strlen(line);
    // In ". c #aabbcc s background" the key is at index 0, the colour fills indexes 4 to 10 and
    // the background mark starts at 14. Eleven characters are therefore the least that hold a
    // colour; the key of a shorter line stays out of the table and its pixels are drawn black.
    if (len < 11) continue;
    char spec[8];
    memcpy(spec, line + 4, 7);
    spec[7] = '\0';
    const bool isBackground = len >= 16 && strcmp(line + 14, "background") == 0;
    colours[line[0]] = Entry{allocColour(dpy, cmap, spec), isBackground};
  }
  const unsigned long grey = allocColour(dpy, cmap, "#707070");

  XImage *normal = blankImage(dpy, width, height, depth);
  // Logos get no greyed twin. If only this image fails, the normal picture is still built and the
  // tests for null below skip the greyed one.
  XImage *greyed = logo ? nullptr : blankImage(dpy, width, height, depth);
  if (normal == nullptr) {
    if (greyed != nullptr) XDestroyImage(greyed);
    return XmUNSPECIFIED_PIXMAP;
  }
  for (int y = 0; y < height; y++) {
    // The rows follow the header and the colour lines: with 16 colours, row 0 is picture[17].
    const char *row = picture[1 + numColours + y];
    const size_t len = strlen(row);
    for (int x = 0; x < width; x++) {
      // A row shorter than the width is read as if padded with spaces, and a character without a
      // colour entry becomes black.
      auto found = colours.find(x < static_cast<int>(len) ? row[x] : ' ');
      const Entry e = found != colours.end() ? found->second : Entry{BlackPixel(dpy, DefaultScreen(dpy)), false};
      if (logo) {
        XPutPixel(normal, x, y, e.background ? parentBg : e.pixel);
      } else {
        XPutPixel(normal, x, y, e.pixel);
        // The greyed picture keeps the background and paints everything else in one grey, leaving
        // a flat silhouette.
        if (greyed != nullptr) XPutPixel(greyed, x, y, e.background ? e.pixel : grey);
      }
    }
  }
  // An image stays installed for the whole run; a name installed before
  // keeps its first image.
  if (!XmInstallImage(normal, const_cast<char *>(imageName))) XDestroyImage(normal);
  // Motif keeps a cache keyed by name, colours and depth, so asking again with the same values
  // returns the same pixmap.
  Pixmap pixmap = XmGetPixmapByDepth(XtScreen(button), const_cast<char *>(imageName), fg, bg, depth);
  if (greyed != nullptr) {
    // Motif refers to an installed image rather than copying it, so only an image it refused may
    // be destroyed here.
    if (!XmInstallImage(greyed, const_cast<char *>(insensitiveName))) XDestroyImage(greyed);
    if (insensitive != nullptr)
      *insensitive = XmGetPixmapByDepth(XtScreen(button), const_cast<char *>(insensitiveName), fg, bg, depth);
  }
  return pixmap;
}

// The button is created before its picture, because buildColorPixmap reads the colormap, depth and
// colours from the widget.
Widget VrmlViewer::buildColorButton(Widget parent, int id, const char *const *picture, int logo, const char *imageName,
                                    const char *insensitiveName, const char *widgetName) {
  Widget button = XtVaCreateManagedWidget(widgetName, xmPushButtonWidgetClass, parent, XmNhighlightThickness, 0,
                                          XmNmarginWidth, 0, XmNmarginHeight, 0, XmNlabelType, XmPIXMAP, nullptr);
  if (logo) XtVaSetValues(button, XmNshadowThickness, 0, nullptr);
  XtAddCallback(button, XmNactivateCallback, toolbarPickCB, idData(id));
  // A push button has no callback for the pointer coming and going, so the description line is
  // driven by raw enter and leave events.
  XtAddEventHandler(button, EnterWindowMask | LeaveWindowMask, False, iconHighlightCB, idData(id));
  Pixmap greyed = XmUNSPECIFIED_PIXMAP;
  Pixmap pixmap = buildColorPixmap(button, picture, logo, imageName, insensitiveName, &greyed);
  XtVaSetValues(button, XmNlabelPixmap, pixmap, nullptr);
  if (!logo) XtVaSetValues(button, XmNlabelInsensitivePixmap, greyed, nullptr);
  return button;
}

// Creates every toolbar widget and the attachments that hold in all layouts. The top form is
// returned unmanaged; arrange manages it when at least one row is wanted. From here on the button
// handlers act on this window.
Widget VrmlViewer::buildToolbar(Widget parent) {
  toolbarWindow = this;
  VrmlViewerChrome &c = *chrome;
  c.toolbarForm = XtVaCreateWidget("ToolbarForm", xmFormWidgetClass, parent, nullptr);
  c.buttonForm = XtVaCreateWidget("ButtonForm", xmFormWidgetClass, c.toolbarForm, nullptr);
  c.locationForm = XtVaCreateWidget("LocationForm", xmFormWidgetClass, c.toolbarForm, nullptr);

  struct ButtonSpec {
    int id;
    int icon;
    const char *image, *greyed, *name;
  };
  // Each line is one group of buttons. An id of -1 marks an unused place, so the last group holds
  // Stop alone.
  const ButtonSpec groups[3][3] = {
      {{BACK_BUTTON, ToolbarPictures::BACK, "BackXpm", "BackXpm2", "Back"},
       {FORWARD_BUTTON, ToolbarPictures::FORWARD, "ForwardXpm", "ForwardXpm2", "Forward"},
       {HOME_BUTTON, ToolbarPictures::HOME, "HomeXpm", "HomeXpm2", "Home"}},
      {{RELOAD_BUTTON, ToolbarPictures::RELOAD, "ReloadXpm", "ReloadXpm2", "Reload"},
       {OPEN_LOCATION_BUTTON, ToolbarPictures::OPEN_LOCATION, "OpenURLXpm", "OpenURLXpm2", "OpenLocation"},
       {-1, 0, nullptr, nullptr, nullptr}},
      {{STOP_BUTTON, ToolbarPictures::STOP, "StopXpm", "StopXpm2", "Stop"},
       {-1, 0, nullptr, nullptr, nullptr},
       {-1, 0, nullptr, nullptr, nullptr}}};
  Widget previous = nullptr;
  for (const auto &group : groups) {
    Widget rc = rowColumn(c.buttonForm, "buttonRow");
    XtVaSetValues(rc, XmNtopAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM, nullptr);
    // The first group hangs from the form's left edge and each later one 8 pixels right of the
    // group before it, which makes the gaps between groups.
    if (previous == nullptr)
      XtVaSetValues(rc, XmNleftAttachment, XmATTACH_FORM, nullptr);
    else
      XtVaSetValues(rc, XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, previous, XmNleftOffset, 8, nullptr);
    for (const ButtonSpec &b : group)
      if (b.id >= 0)
        c.buttons[b.id] = buildColorButton(rc, b.id, ToolbarPictures::icon(b.icon), FALSE, b.image, b.greyed, b.name);
    previous = rc;
  }

  // A single space stands for no text, as in setDescriptionMessage. The label copies the string,
  // so it can be freed straight after.
  XmString blank = XmStringCreateLocalized(const_cast<char *>(" "));
  c.description = XtVaCreateManagedWidget("descriptionText", xmLabelGadgetClass, c.toolbarForm, XmNlabelString, blank,
                                          XmNalignment, XmALIGNMENT_BEGINNING, nullptr);
  XmStringFree(blank);

  // Both sizes of the logo are built now, though arrange shows at most one of them at a time.
  c.buttons[BIG_LOGO_BUTTON] = buildColorButton(c.toolbarForm, BIG_LOGO_BUTTON, ToolbarPictures::logoFrame(true, 0),
                                                TRUE, "BigLogoXpm", "BigLogoXpm2", "bigLogo");
  c.buttons[SMALL_LOGO_BUTTON] =
      buildColorButton(c.toolbarForm, SMALL_LOGO_BUTTON, ToolbarPictures::logoFrame(false, 0), TRUE, "SmallLogoXpm",
                       "SmallLogoXpm2", "smallLogo");
  c.buttons[MAKER_LOGO_BUTTON] = buildColorButton(c.toolbarForm, MAKER_LOGO_BUTTON, ToolbarPictures::makerLogo(), TRUE,
                                                  "QVX2_Logo", "QVX2_Logo2", "makerLogo");
  // Frame 0 already exists as the button's label. Entering it in the frame cache keeps
  // displaySpinningLogoPixmap from building it again under another name.
  XtVaGetValues(c.buttons[BIG_LOGO_BUTTON], XmNlabelPixmap, &c.bigFrames[0], nullptr);
  XtVaGetValues(c.buttons[SMALL_LOGO_BUTTON], XmNlabelPixmap, &c.smallFrames[0], nullptr);

  XmString where = XmStringCreateLocalized(const_cast<char *>("Location:"));
  c.locationLabel = XtVaCreateManagedWidget("currentUrlLabel", xmLabelGadgetClass, c.locationForm, XmNlabelString,
                                            where, XmNleftAttachment, XmATTACH_FORM, XmNtopAttachment, XmATTACH_FORM,
                                            XmNbottomAttachment, XmATTACH_FORM, nullptr);
  XmStringFree(where);
  c.locationText = XtVaCreateManagedWidget("currentUrlText", xmTextFieldWidgetClass, c.locationForm, XmNleftAttachment,
                                           XmATTACH_WIDGET, XmNleftWidget, c.locationLabel, XmNrightAttachment,
                                           XmATTACH_FORM, XmNtopAttachment, XmATTACH_FORM, nullptr);
  XtAddCallback(c.locationText, XmNactivateCallback, newUrlCB, this);

  // Fixed attachments; what depends on the shown rows is set by arrange.
  XtVaSetValues(c.buttonForm, XmNtopAttachment, XmATTACH_FORM, XmNtopOffset, 2, XmNleftAttachment, XmATTACH_FORM,
                XmNleftOffset, 5, nullptr);
  XtVaSetValues(c.buttons[BIG_LOGO_BUTTON], XmNtopAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM,
                XmNrightOffset, 2, nullptr);
  XtVaSetValues(c.buttons[SMALL_LOGO_BUTTON], XmNtopAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM,
                XmNrightOffset, 2, nullptr);
  XtVaSetValues(c.buttons[MAKER_LOGO_BUTTON], XmNtopAttachment, XmATTACH_FORM, XmNtopOffset, 2, XmNrightAttachment,
                XmATTACH_WIDGET, XmNrightWidget, c.buttons[BIG_LOGO_BUTTON], XmNrightOffset, 5, nullptr);
  XtVaSetValues(c.description, XmNtopAttachment, XmATTACH_FORM, XmNtopOffset, 8, XmNleftAttachment, XmATTACH_WIDGET,
                XmNleftWidget, c.buttonForm, XmNleftOffset, 10, nullptr);
  // Managed only now that children and attachments are set, so the form does not lay them out
  // again at each step.
  XtManageChild(c.buttonForm);
  XtManageChild(c.locationForm);
  // release must name the same mask, function and data to take this handler off.
  XtAddEventHandler(c.toolbarForm, StructureNotifyMask, False, toolbarStructureCB, &c);

  updateToolbarHistoryAvailability();
  enableStopLoadingButton(FALSE);
  return c.toolbarForm;
}

// Lays the top of the window out anew from the two preferences: both rows use the big logo and the
// maker's logo, one row uses the small logo, and none removes the top form. It can be called again
// after any change, since it first takes every part down.
void VrmlViewerChrome::arrange(VrmlViewer *window) {
  VrmlViewerChrome &c = *this;
  if (c.toolbarForm == nullptr) return;
  const bool bar = window->preferences.showToolbar != 0, location = window->preferences.showLocation != 0;
  Widget big = c.buttons[VrmlViewer::BIG_LOGO_BUTTON], small = c.buttons[VrmlViewer::SMALL_LOGO_BUTTON],
         maker = c.buttons[VrmlViewer::MAKER_LOGO_BUTTON];

  // Both viewers let go of the top form before its rows change and are hung below the right widget
  // at the end. Either may not exist yet.
  SoXtViewer *viewers[] = {window->getWalkViewer(), window->getExaminerViewer()};
  for (SoXtViewer *v : viewers)
    if (v != nullptr) XtVaSetValues(v->getWidget(), XmNtopAttachment, XmATTACH_NONE, nullptr);

  Widget all[] = {c.buttonForm, c.locationForm, c.description, big, small, maker};
  // One call for all parts asks the form for one layout instead of six.
  XtUnmanageChildren(all, XtNumber(all));
  std::vector<Widget> shown;
  if (bar && location) {
    shown = {c.buttonForm, c.locationForm, c.description, big, maker};
    XtVaSetValues(c.locationForm, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, c.buttonForm, XmNtopOffset, 5,
                  XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, 5, XmNrightAttachment, XmATTACH_WIDGET,
                  XmNrightWidget, big, XmNrightOffset, 5, XmNbottomAttachment, XmATTACH_NONE, nullptr);
    // The description's right neighbour differs by layout: the maker's logo here, the small logo
    // when the button row stands alone. It is set each time so that it does not stay tied to a
    // widget no longer managed.
    XtVaSetValues(c.description, XmNrightAttachment, XmATTACH_WIDGET, XmNrightWidget, maker, XmNrightOffset, 5,
                  nullptr);
  } else if (bar) {
    shown = {c.buttonForm, c.description, small};
    XtVaSetValues(c.description, XmNrightAttachment, XmATTACH_WIDGET, XmNrightWidget, small, XmNrightOffset, 5,
                  nullptr);
  } else if (location) {
    shown = {c.locationForm, small};
    XtVaSetValues(c.locationForm, XmNtopAttachment, XmATTACH_FORM, XmNtopOffset, 5, XmNleftAttachment, XmATTACH_FORM,
                  XmNleftOffset, 5, XmNrightAttachment, XmATTACH_WIDGET, XmNrightWidget, small, XmNrightOffset, 5,
                  XmNbottomAttachment, XmATTACH_NONE, nullptr);
  }
  // With nothing in it the top form goes too, and the viewers sit right
  // below the menu bar. Otherwise the top form is managed first, so that
  // it grows to its rows again, and the rows are managed all at once: one
  // layout in which every attachment's widget is there.
  if (shown.empty()) {
    XtUnmanageChild(c.toolbarForm);
  } else {
    XtManageChild(c.toolbarForm);
    XtManageChildren(shown.data(), static_cast<Cardinal>(shown.size()));
  }
  for (SoXtViewer *v : viewers)
    if (v != nullptr)
      XtVaSetValues(v->getWidget(), XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget,
                    shown.empty() ? c.menuBar : c.toolbarForm, XmNtopOffset, 5, nullptr);
  // Must follow the managing above, as it reads the positions that layout gave.
  fitLogos();
  // The logo in view may have changed: show the current frame on it.
  if (c.logoFrame != 0) window->displaySpinningLogoPixmap(c.logoFrame);
}

// Hides each logo that would overlap the buttons by unmapping it, not unmanaging it. An unmapped
// logo keeps its place in the form's layout, so its x still tells when there is room again.
void VrmlViewerChrome::fitLogos() {
  if (buttonForm == nullptr) return;
  VrmlViewerChrome &c = *this;
  // The logos hang from the top form's right edge and the buttons from its
  // left: they meet when the window is made narrow.
  Position buttonsX = 0;
  // XtVaGetValues writes as many bytes as the resource has, so these variables need exactly the
  // types Position and Dimension.
  Dimension buttonsWidth = 0;
  XtVaGetValues(c.buttonForm, XmNx, &buttonsX, XmNwidth, &buttonsWidth, nullptr);
  const bool buttons = XtIsManaged(c.buttonForm);
  for (int id : {VrmlViewer::BIG_LOGO_BUTTON, VrmlViewer::SMALL_LOGO_BUTTON, VrmlViewer::MAKER_LOGO_BUTTON}) {
    Position x = 0;
    XtVaGetValues(c.buttons[id], XmNx, &x, nullptr);
    // With the buttons at x 5 and 200 wide the edge is 205: a logo at 205 is shown, one at 204 is
    // hidden. Without the button row there is nothing to overlap and all are mapped.
    XtSetMappedWhenManaged(c.buttons[id], !buttons || x >= buttonsX + static_cast<int>(buttonsWidth));
  }
}

// The callback data is taken up by the button id, so the window comes from toolbarWindow, which is
// null once that window has been released.
void VrmlViewer::toolbarPickCB(Widget, XtPointer id, XtPointer) {
  VrmlViewer *w = toolbarWindow;
  if (w == nullptr) return;
  switch (idOf(id)) {
    case BACK_BUTTON:
      // The history moves (and Back and Forward with it) once the world
      // has come (showWorld).
      w->session->back();
      break;
    case FORWARD_BUTTON:
      w->session->forward();
      break;
    case HOME_BUTTON:
      // Without a home document the click does nothing.
      if (w->preferences.homeDocument.getLength() > 0) w->fetchURL(w->preferences.homeURL());
      break;
    case RELOAD_BUTTON:
      w->session->reload();
      break;
    case OPEN_LOCATION_BUTTON:
      w->saveCameraInHistory();
      w->fileMode = 0;
      w->getLocation();
      break;
    case STOP_BUTTON:
      w->stopLoading();
      break;
    case BIG_LOGO_BUTTON:
    case SMALL_LOGO_BUTTON:
      w->fetchURL(LOGO_URL);
      break;
    case MAKER_LOGO_BUTTON:
      w->fetchURL(QVX_LOGO_URL);
      break;
    default:
      break;
  }
}

void VrmlViewer::iconHighlightCB(Widget, XtPointer id, XEvent *event, Boolean *) {
  VrmlViewer *w = toolbarWindow;
  const int i = idOf(id);
  // The range test guards the index into descriptions.
  if (w == nullptr || i < 0 || i >= VrmlViewerChrome::NUM_BUTTONS) return;
  if (event->type == LeaveNotify) w->setDescriptionMessage(nullptr);
  if (event->type == EnterNotify) w->setDescriptionMessage(descriptions[i]);
}

void VrmlViewer::newUrlCB(Widget field, XtPointer window, XtPointer) {
  // The field hands out a copy, which is freed below with XtFree. An empty line fetches nothing.
  char *text = XmTextFieldGetString(field);
  if (text == nullptr) return;
  // A path typed here is a world to open, not a page for the outside browser.
  if (text[0] != '\0') static_cast<VrmlViewer *>(window)->fetchURL(VRML::typedLocationURL(SbString(text)));
  XtFree(text);
}

// Shows a text on the description line, or clears it for null, and remembers it in
// lastDescription, which owns its copy. The text is remembered even while there is no label.
void VrmlViewer::setDescriptionMessage(const char *text) {
  VrmlViewerChrome &c = *chrome;
  const char *last = c.lastDescription;
  // Equal text, or none after none, returns before the label is touched, which spares a redraw.
  if ((text == nullptr && last == nullptr) || (text != nullptr && last != nullptr && strcmp(text, last) == 0)) return;
  if (c.description != nullptr) {
    // Only the label gets the converted text; lastDescription keeps the original, so comparisons
    // with the plain words still hold. The converted string is used up within this statement, as a
    // temporary would be gone after it.
    XmString s = XmStringCreateLocalized(const_cast<char *>(text != nullptr ? shownText(text).getString() : " "));
    XtVaSetValues(c.description, XmNlabelString, s, nullptr);
    XmStringFree(s);
  }
  // Passing lastDescription itself as the text is no trouble: it equals the last text and has
  // returned above, before this free.
  free(c.lastDescription);
  c.lastDescription = text != nullptr ? strdup(text) : nullptr;
}

void VrmlViewer::updateToolbarHistoryAvailability() {
  VrmlViewerChrome &c = *chrome;
  // The buttons are all built together, so one of them tells whether the toolbar exists.
  if (c.buttons[BACK_BUTTON] == nullptr) return;
  XtSetSensitive(c.buttons[BACK_BUTTON], history().getCurrentIndex() > 0);
  // The index counts from 0: at index 2 of 3 entries Back is on and Forward is off, since 2 < 2
  // fails.
  XtSetSensitive(c.buttons[FORWARD_BUTTON], history().getCurrentIndex() < history().getNumEntries() - 1);
  XtSetSensitive(c.buttons[RELOAD_BUTTON], VRML::currentURL.url.getLength() > 0);
}

void VrmlViewer::enableStopLoadingButton(int on) {
  VrmlViewerChrome &c = *chrome;
  if (c.buttons[STOP_BUTTON] == nullptr) return;
  XtSetSensitive(c.buttons[STOP_BUTTON], on ? True : False);
  // Xt gives an insensitive widget no leave events, so a description shown while the pointer rests
  // on Stop would stay up after the button goes off. It is cleared here instead.
  if (!on && c.lastDescription != nullptr && strcmp(c.lastDescription, "Stop") == 0) setDescriptionMessage(nullptr);
}

void VrmlViewer::resetSpinningLogo() { displaySpinningLogoPixmap(0); }

// Moves on one frame for each active progress report, so the logo turns only as fast as reports
// come. The remainder takes the last frame back to 0.
void VrmlViewer::incrementSpinningLogo() {
  displaySpinningLogoPixmap((chrome->logoFrame + 1) % ToolbarPictures::NUM_LOGO_FRAMES);
}

// Copies a frame straight onto the logo's window and leaves the button's label at frame 0. Setting
// the label for every step would make the widget redraw itself each time.
void VrmlViewer::displaySpinningLogoPixmap(int frame) {
  VrmlViewerChrome &c = *chrome;
  if (frame < 0 || frame >= ToolbarPictures::NUM_LOGO_FRAMES) return;
  // Noted before the tests below, so the count goes on while no logo is on view and arrange can
  // pick up the current frame.
  c.logoFrame = frame;
  // Two rows mean the big logo and one row the small one; this must agree with the choice made in
  // arrange.
  const int rows = (preferences.showToolbar ? 1 : 0) + (preferences.showLocation ? 1 : 0);
  if (rows == 0) return;
  const bool big = rows == 2;
  Widget button = c.buttons[big ? BIG_LOGO_BUTTON : SMALL_LOGO_BUTTON];
  if (button == nullptr) return;
  // A reference into the cache, so a frame built below is kept there. Both 0 and
  // XmUNSPECIFIED_PIXMAP count as not built, so a failed frame is tried again next time.
  Pixmap &cached = big ? c.bigFrames[frame] : c.smallFrames[frame];
  if (cached == 0 || cached == XmUNSPECIFIED_PIXMAP) {
    char name[32], greyed[32];
    // Big frame 7 becomes "BigLogoXpms__07". Size and frame must both be in the name, because a
    // name installed once keeps its first image.
    snprintf(name, sizeof name, "%sLogoXpms__%02d", big ? "Big" : "Small", frame);
    snprintf(greyed, sizeof greyed, "%sLogoXpms2__%02d", big ? "Big" : "Small", frame);
    cached = buildColorPixmap(button, ToolbarPictures::logoFrame(big, frame), TRUE, name, greyed, nullptr);
  }
  // Before the button is realized it has no window to copy to.
  if (!XtIsRealized(button) || cached == XmUNSPECIFIED_PIXMAP) return;
  Display *dpy = XtDisplay(button);
  // One GC serves both logos, as a GC works on any drawable of the same root and depth. It is made
  // on first use and freed in release.
  if (c.logoGC == nullptr) c.logoGC = XCreateGC(dpy, XtWindow(button), 0, nullptr);
  // Logo buttons have no margin, shadow or highlight border, so the copy starts at the window's
  // corner.
  const int size = big ? 60 : 30;
  XCopyArea(dpy, cached, XtWindow(button), c.logoGC, 0, 0, size, size, 0, 0);
  // Sends the copy now; otherwise it could wait in Xlib's buffer until the program next reads
  // events, and the logo would stand still during long work.
  XFlush(dpy);
}

// Lets go of what the chrome holds beyond its widgets. Pointers are set to null as they are freed,
// so a second call finds nothing left to free.
void VrmlViewerChrome::release(VrmlViewer *window) {
  Widget top = window->getWidget();
  // The display is reached through the main widget; without one the GC is only forgotten.
  if (logoGC != nullptr && top != nullptr) XFreeGC(XtDisplay(top), logoGC);
  logoGC = nullptr;
  // The handler carries this chrome as its data, so it must not be called once the chrome is gone.
  if (toolbarForm != nullptr && top != nullptr)
    XtRemoveEventHandler(toolbarForm, StructureNotifyMask, False, toolbarStructureCB, this);
  delete cameraMenuSensor;
  cameraMenuSensor = nullptr;
  free(lastDescription);
  lastDescription = nullptr;
  // Cleared only if it still names this window; a toolbar built later for another window keeps its
  // buttons working.
  if (toolbarWindow == window) toolbarWindow = nullptr;
}

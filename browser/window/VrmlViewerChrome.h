#ifndef GLIMMORA_VRMLVIEWERCHROME_H
#define GLIMMORA_VRMLVIEWERCHROME_H

#include <X11/Intrinsic.h>

#include <deque>
#include <vector>

class PreferencesDialog;
class SoIdleSensor;
class VrmlViewer;

// The main window's toolbar and menu state: the widgets of the toolbar,
// location line, message line and logos, the spinning logo's frames, the
// menu record (item widgets by code, the checked items of the radio
// groups, the Viewpoints menu) and the preferences dialog. Owned by the
// window; tests look at the widgets through VrmlViewer::getChrome.
struct VrmlViewerChrome {
  // --- toolbar ---
  static const int NUM_BUTTONS = 9;  // Back .. Stop, big logo, small logo, maker logo
  Widget buttons[NUM_BUTTONS] = {};
  Widget toolbarForm = nullptr;
  Widget buttonForm = nullptr;
  Widget locationForm = nullptr;
  Widget description = nullptr;
  Widget locationLabel = nullptr;
  Widget locationText = nullptr;  // the location field
  Widget bottomLogo = nullptr;
  char *lastDescription = nullptr;
  int logoFrame = 0;
  Pixmap bigFrames[20] = {};
  Pixmap smallFrames[20] = {};
  GC logoGC = nullptr;
  // The button of a toolbar id (VrmlViewer::ToolbarButton), NULL for none.
  Widget button(int id) const { return id >= 0 && id < NUM_BUTTONS ? buttons[id] : nullptr; }
  // Shows the toolbar's and location line's widgets for window's
  // show-toolbar and show-location preferences, with its viewers below
  // them.
  void arrange(VrmlViewer *window);
  // Shows each logo in view only while it keeps clear of the buttons (a
  // window too narrow for both shows the buttons).
  void fitLogos();
  // Lets go of what the toolbar holds of window's display and of its
  // handlers and sensor (before the window goes).
  void release(VrmlViewer *window);

  // --- message line and pointer shapes (0 until first used) ---
  Widget msgArea = nullptr;
  Cursor busyCursor = 0;
  Cursor anchorCursor = 0;
  Cursor currentCursor = 0;

  // --- menus ---
  static const int NUM_ITEMS = 41;
  static const int FIRST_CAMERA_CODE = 42;
  // The client data of every menu item.
  struct Item {
    int code;
    VrmlViewer *window;
  };
  std::deque<Item> records;
  Widget items[NUM_ITEMS] = {};
  // The item of a menu code (0..40), NULL where there is none.
  Widget item(int code) const { return code >= 0 && code < NUM_ITEMS ? items[code] : nullptr; }
  int detailItem = 7;
  int viewerItem = 14;
  int lowestDetail = 0;
  Widget menuBar = nullptr;
  Widget goMenu = nullptr;
  Widget camerasMenu = nullptr;
  // entry 0 the current camera, 1 a separator, k + 2 camera k; only the
  // first MAX_MENU_CAMERAS cameras get an entry: the menu is managed,
  // drawn and measured as a whole, and a world may have any number of
  // cameras. The others are chosen from a list behind the last entry.
  static constexpr int MAX_MENU_CAMERAS = 100;
  std::vector<Widget> cameraItems;
  // "More Viewpoints..." (shown for a world of more cameras than the menu
  // lists) and the list of all viewpoints it opens; NULL until made.
  Widget moreCamerasItem = nullptr;
  Widget cameraListDialog = nullptr;  // the list's message box, while open
  Widget cameraList = nullptr;
  int cameraMenuStale = 0;
  SoIdleSensor *cameraMenuSensor = nullptr;

  // --- the Options menu's "Preferences..." (made on first use) ---
  PreferencesDialog *preferencesDialog = nullptr;

  // The record {code, window} handed to an item's callbacks.
  Item *record(int code, VrmlViewer *window) {
    records.push_back(Item{code, window});
    return &records.back();
  }
};

#endif

#ifndef GLIMMORA_VRMLVIEWERCHROME_H
#define GLIMMORA_VRMLVIEWERCHROME_H

#include <X11/Intrinsic.h>

#include <deque>
#include <vector>

class SoIdleSensor;
class VrmlViewer;

// The main window's toolbar and menu state: the widgets of the toolbar,
// location line and logos, the spinning logo's frames, and the menu
// record (item widgets by code, the checked items of the radio groups,
// the Viewpoints menu). Owned by the window.
struct VrmlViewerChrome {
  // --- toolbar ---
  static const int NUM_BUTTONS = 9;  // Back .. Stop, big logo, small logo, maker logo
  Widget buttons[NUM_BUTTONS] = {};
  Widget toolbarForm = nullptr;
  Widget buttonForm = nullptr;
  Widget locationForm = nullptr;
  Widget description = nullptr;
  Widget locationLabel = nullptr;
  Widget bottomLogo = nullptr;
  char *lastDescription = nullptr;
  int logoFrame = 0;
  Pixmap bigFrames[20] = {};
  Pixmap smallFrames[20] = {};
  GC logoGC = nullptr;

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
  Widget moreCamerasItem = nullptr;
  Widget cameraListDialog = nullptr;  // the list's message box, while open
  Widget cameraList = nullptr;
  int cameraMenuStale = 0;
  SoIdleSensor *cameraMenuSensor = nullptr;

  // The record {code, window} handed to an item's callbacks.
  Item *record(int code, VrmlViewer *window) {
    records.push_back(Item{code, window});
    return &records.back();
  }
};

#endif

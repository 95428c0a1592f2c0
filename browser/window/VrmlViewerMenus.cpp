// The main window's menu bar: File, View, Go, Bookmarks, Viewpoints,
// Options and Help. Each item carries its code; one callback carries out
// the items, and a menu's map callback sets sensitivity and check marks
// just before it is shown.
#include <Xm/CascadeB.h>
#include <Xm/List.h>
#include <Xm/MessageB.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/Separator.h>
#include <Xm/ToggleB.h>

#include <algorithm>
#include <cstdlib>

#include "OutsideBrowser.h"
#include "VrmlHistory.h"
#include "WorldSession.h"
#include "ShownText.h"
#include "SoCamera.h"
#include "SoIdleSensor.h"
#include "SoLocateHighlightSeparator.h"
#include "SoPath.h"
#include "SoSearchAction.h"
#include "SoXtViewer.h"
#include "VRML.h"
#include "VrmlLOD.h"
#include "VrmlTexture2.h"
#include "VrmlViewer.h"

// The menus' callbacks: each hands its item's code, or the camera chosen, to the window.
struct VrmlViewer::MenuCallbacks {
  // These are static because Xt and the sensor call plain functions. The window comes back through
  // the client data: inside the item record for the menu callbacks, directly for the sensor and
  // the camera list.
  static void menuItemCB(Widget w, XtPointer record, XtPointer call);
  static void menuDisplayCB(Widget w, XtPointer record, XtPointer call);
  static void cameraMenuSensorCB(void *window, SoSensor *sensor);
  static void cameraListCB(Widget w, XtPointer window, XtPointer reason);
  static void closeCameraList(VrmlViewerChrome &c);
  // A dialog listing every camera of the world by name, in the world's
  // order; "Go To" (or a double click) moves to the selected one. It is
  // made anew each time and closed when another world arrives.
  static void showCameraList(VrmlViewer *w);
};

#include "VrmlViewerChrome.h"

namespace {

// Stop has work to do: something is fetched (the progress shown) or waits
// to be (the progress at rest, as the session handed it).
bool stopHasWork(const SessionView::Progress &shown, const SessionView::Progress &resting) {
  return shown.state != SessionView::FETCH_IDLE || resting.active;
}

// Item codes.
enum {
  // A code names the action in doMenuItem and is also the item's index in the window's items
  // array, so two items must not share one. Codes from FIRST_CAMERA_CODE upwards mean cameras and
  // are tested first, so a code added here has to stay below that.
  OPEN_LOCATION = 0,
  OPEN_FILE,
  SAVE_AS,
  DOCUMENT_INFO,
  EXIT,
  RELOAD = 5,
  VRML_SOURCE,
  FULL_DETAIL,
  NO_TEXTURES,
  LOW_DETAIL,
  HEADLIGHT,
  MOVE_FASTER,
  DEFAULT_SPEED,
  MOVE_SLOWER,
  WALK_VIEWER,
  EXAMINER_VIEWER,
  // The explicit values restart the count where a menu begins, yet they continue it:
  // EXAMINER_VIEWER is 15, so BACK would be 16 anyway. The one number left out is 35, between
  // ABOUT_KRV and SEND_FEEDBACK.
  BACK = 16,
  FORWARD,
  HOME,
  STOP_LOADING,
  VIEW_HISTORY,
  ADD_BOOKMARK = 21,
  VIEW_BOOKMARKS,
  // Like MORE_CAMERAS this has no entry in items: its button is made by rebuildCameraMenuNow and
  // kept in cameraItems.
  CURRENT_CAMERA = 23,
  PREFERENCES = 24,
  SHOW_DASHBOARD,
  SHOW_HOT_LINKS,
  SHOW_TOOLBAR,
  SHOW_LOCATION,
  OPTIMIZE_FRAME_RATE,
  OPTIMIZE_IMAGE_QUALITY,
  JUMP_CUTS,
  SAVE_OPTIONS,
  ABOUT_GLIMMORA = 33,
  ABOUT_KRV,
  SEND_FEEDBACK = 36,
  HELP,
  HELP_FROM_WEB,
  WHATS_NEW,
  KNOWN_PROBLEMS,
  MORE_CAMERAS = 41  // Viewpoints: the list of all cameras (not stored in items)
};

// The menus whose map callback sets their items (menu record codes).
enum { FILE_MENU = 0, VIEW_MENU, GO_MENU, BOOKMARKS_MENU, OPTIONS_MENU, HELP_MENU };

// The maker's pages behind the Help items.
const char kHelpFromWeb[] = "http://www.quorvex.example.com/glimmora/help/";
const char kWhatsNew[] = "http://www.quorvex.example.com/glimmora/whatsnew.html";
const char kKnownProblems[] = "http://www.quorvex.example.com/glimmora/problems.html";
// A mail address takes the same road as the pages: doMenuItem hands it to fetchHTMLFromBrowser.
const char kFeedback[] = "mailto:glimmora-feedback@quorvex.example.com";

// PUSH makes a push button. RADIO and CHECK both make toggle buttons and differ in the indicator's
// shape, while doMenuItem keeps a radio group to one choice.
enum Kind { PUSH, RADIO, CHECK, SEPARATOR };

// One row of a menu table. The accelerator and its text go together: the text is read only when
// the accelerator is not null. A separator carries code -1, which must never reach the items
// array.
struct ItemSpec {
  Kind kind;
  int code;
  const char *label;
  const char *accelerator;
  const char *acceleratorText;
};

void setState(Widget toggle, int on) {
  // The last argument, False, keeps Motif from calling the value-changed callback. Without it,
  // refreshing the check marks in updateMenu would carry out the items themselves.
  if (toggle != nullptr) XmToggleButtonSetState(toggle, on ? True : False, False);
}
void setSensitive(Widget item, bool on) {
  if (item != nullptr) XtSetSensitive(item, on ? True : False);
}

// Every node of the type in the graph is touched, so the scene redraws.
void touchAll(SoNode *graph, SoType type) {
  // The flags behind this call are class-wide statics, and changing one notifies no node.
  // Notifying from each node found sends the change up through its parents. Searching all children
  // also reaches nodes that a switch currently hides. A node used in several places is notified
  // once for each path to it.
  if (graph == nullptr) return;
  SoSearchAction search;
  search.setType(type);
  search.setInterest(SoSearchAction::INTEREST_ALL);
  search.setSearchingAll(TRUE);
  search.apply(graph);
  const SoPathList &paths = search.getPaths();
  for (int i = 0; i < paths.getLength(); i++) paths[i]->getTail()->startNotify();
}

}  // namespace

// Builds the bar from tables: first the pulldown menus with their items, then the cascade buttons
// that open them, then the starting check marks. The bar is returned unmanaged, so it stays
// invisible until the caller manages it. The Viewpoints menu is left empty here and filled by
// rebuildCameraMenuNow.
Widget VrmlViewer::buildPulldownMenu(Widget parent) {
  VrmlViewerChrome &c = *chrome;
  Widget bar = XmCreateMenuBar(parent, const_cast<char *>("menuBar"), nullptr, 0);
  c.menuBar = bar;

  // The order of the rows is the order on the screen. To add an item, give it a code, a row here
  // and a case in doMenuItem, and a line in updateMenu if its state can change.
  const ItemSpec file[] = {{PUSH, OPEN_LOCATION, "Open Location...", "Ctrl<Key>l", "Ctrl+L"},
                           {PUSH, OPEN_FILE, "Open File...", "Ctrl<Key>o", "Ctrl+O"},
                           {PUSH, SAVE_AS, "Save As...", nullptr, nullptr},
                           {PUSH, DOCUMENT_INFO, "Document Info", nullptr, nullptr},
                           {SEPARATOR, -1, nullptr, nullptr, nullptr},
                           {PUSH, EXIT, "Exit", "Ctrl<Key>q", "Ctrl+Q"}};
  const ItemSpec view[] = {{PUSH, RELOAD, "Reload", "Ctrl<Key>R", "Ctrl+R"},
                           {PUSH, VRML_SOURCE, "VRML Source...", nullptr, nullptr},
                           {SEPARATOR, -1, nullptr, nullptr, nullptr},
                           {RADIO, FULL_DETAIL, "Full Detail", nullptr, nullptr},
                           {RADIO, NO_TEXTURES, "No Textures", nullptr, nullptr},
                           {RADIO, LOW_DETAIL, "Low Detail", nullptr, nullptr},
                           {SEPARATOR, -1, nullptr, nullptr, nullptr},
                           {CHECK, HEADLIGHT, "Headlight", nullptr, nullptr},
                           {SEPARATOR, -1, nullptr, nullptr, nullptr},
                           {PUSH, MOVE_FASTER, "Move Faster", "Ctrl<Key>K", "Ctrl+K"},
                           {PUSH, DEFAULT_SPEED, "Move at Default Speed", nullptr, nullptr},
                           {PUSH, MOVE_SLOWER, "Move Slower", "Ctrl<Key>J", "Ctrl+J"},
                           {SEPARATOR, -1, nullptr, nullptr, nullptr},
                           {RADIO, WALK_VIEWER, "Walk Viewer", nullptr, nullptr},
                           {RADIO, EXAMINER_VIEWER, "Examiner Viewer", nullptr, nullptr}};
  const ItemSpec go[] = {{PUSH, BACK, "Back", "Ctrl<Key>osfPageUp", "Ctrl+Page Up"},
                         {PUSH, FORWARD, "Forward", "Ctrl<Key>osfPageDown", "Ctrl+Page Down"},
                         {PUSH, HOME, "Home", nullptr, nullptr},
                         {PUSH, STOP_LOADING, "Stop Loading", "Ctrl<Key>osfCancel", "ESC"},
                         {SEPARATOR, -1, nullptr, nullptr, nullptr},
                         {PUSH, VIEW_HISTORY, "View History...", "Ctrl<Key>h", "Ctrl+H"}};
  const ItemSpec bookmarks[] = {{PUSH, ADD_BOOKMARK, "Add Bookmark", "Ctrl<Key>a", "Ctrl+A"},
                                {PUSH, VIEW_BOOKMARKS, "View Bookmarks", "Ctrl<Key>b", "Ctrl+B"}};
  const ItemSpec options[] = {{PUSH, PREFERENCES, "Preferences...", nullptr, nullptr},
                              {SEPARATOR, -1, nullptr, nullptr, nullptr},
                              {CHECK, SHOW_DASHBOARD, "Show Dashboard", nullptr, nullptr},
                              {CHECK, SHOW_HOT_LINKS, "Show Hot Links", nullptr, nullptr},
                              {CHECK, SHOW_TOOLBAR, "Show Toolbar", nullptr, nullptr},
                              {CHECK, SHOW_LOCATION, "Show Location", nullptr, nullptr},
                              {SEPARATOR, -1, nullptr, nullptr, nullptr},
                              {RADIO, OPTIMIZE_FRAME_RATE, "Optimize Frame Rate", nullptr, nullptr},
                              {RADIO, OPTIMIZE_IMAGE_QUALITY, "Optimize Image Quality", nullptr, nullptr},
                              {SEPARATOR, -1, nullptr, nullptr, nullptr},
                              {CHECK, JUMP_CUTS, "Jump Cuts", nullptr, nullptr},
                              {SEPARATOR, -1, nullptr, nullptr, nullptr},
                              {PUSH, SAVE_OPTIONS, "Save Options", nullptr, nullptr}};
  const ItemSpec help[] = {{PUSH, ABOUT_GLIMMORA, "About Glimmora...", nullptr, nullptr},
                           {PUSH, ABOUT_KRV, "About KRV...", nullptr, nullptr},
                           {SEPARATOR, -1, nullptr, nullptr, nullptr},
                           {PUSH, HELP, "Help", nullptr, nullptr},
                           {PUSH, HELP_FROM_WEB, "Help from the Web", nullptr, nullptr},
                           {SEPARATOR, -1, nullptr, nullptr, nullptr},
                           {PUSH, WHATS_NEW, "What's New", nullptr, nullptr},
                           {PUSH, KNOWN_PROBLEMS, "Known Problems and Workarounds", nullptr, nullptr},
                           {PUSH, SEND_FEEDBACK, "Send Feedback", nullptr, nullptr}};

  struct MenuSpec {
    const char *name, *label;
    // This is the value updateMenu switches on, not the menu's place in the bar.
    int displayCode;  // -1: no map callback
    const ItemSpec *items;
    size_t count;
  };
  // The order here is the order in the bar, and the code below relies on it: Viewpoints must stay
  // at position 4 and Help at 6.
  const MenuSpec menus[] = {
      {"fileMenu", "File", FILE_MENU, file, sizeof file / sizeof *file},
      {"viewMenu", "View", VIEW_MENU, view, sizeof view / sizeof *view},
      {"goMenu", "Go", GO_MENU, go, sizeof go / sizeof *go},
      {"bookmarksMenu", "Bookmarks", BOOKMARKS_MENU, bookmarks, sizeof bookmarks / sizeof *bookmarks},
      {"camerasMenu", "Viewpoints", -1, nullptr, 0},
      {"optionsMenu", "Options", OPTIONS_MENU, options, sizeof options / sizeof *options},
      {"helpMenu", "Help", HELP_MENU, help, sizeof help / sizeof *help}};

  // The size has to match the number of rows in menus, as must the limit of the cascade loop
  // below.
  Widget pulldowns[7];
  int at = 0;
  for (const MenuSpec &m : menus) {
    Widget menu = XmCreatePulldownMenu(bar, const_cast<char *>(m.name), nullptr, 0);
    pulldowns[at++] = menu;
    // Viewpoints has no map callback because its entries change with the world, not with each
    // opening; the idle sensor made below rebuilds them.
    if (m.displayCode >= 0)
      XtAddCallback(menu, XmNmapCallback, MenuCallbacks::menuDisplayCB, c.record(m.displayCode, this));
    for (size_t i = 0; i < m.count; i++) {
      const ItemSpec &s = m.items[i];
      if (s.kind == SEPARATOR) {
        // Leaving the loop here keeps the separator's code -1 away from the items array.
        XtVaCreateManagedWidget("separator", xmSeparatorWidgetClass, menu, nullptr);
        continue;
      }
      // The accelerator is given at creation, where the menu registers it;
      // Motif reads "Ctrl<Key>l" (no blanks around "<Key>").
      Arg args[4];
      // Four slots are just enough: two for an accelerator and its text, and two more for a
      // toggle's indicator settings.
      Cardinal n = 0;
      XmString text = nullptr;
      if (s.accelerator != nullptr) {
        text = XmStringCreateLocalized(const_cast<char *>(s.acceleratorText));
        XtSetArg(args[n], XmNaccelerator, s.accelerator);
        n++;
        XtSetArg(args[n], XmNacceleratorText, text);
        n++;
      }
      Widget item;
      if (s.kind == PUSH) {
        item = XtCreateManagedWidget(s.label, xmPushButtonWidgetClass, menu, args, n);
        XtAddCallback(item, XmNactivateCallback, MenuCallbacks::menuItemCB, c.record(s.code, this));
      } else {
        // The indicator type sets only how the toggle looks. The menu is not made a radio box,
        // since one menu mixes radio groups with check items; doMenuItem switches the neighbours
        // off.
        XtSetArg(args[n], XmNindicatorType, s.kind == RADIO ? XmONE_OF_MANY : XmN_OF_MANY);
        n++;
        XtSetArg(args[n], XmNvisibleWhenOff, True);
        n++;
        item = XtCreateManagedWidget(s.label, xmToggleButtonWidgetClass, menu, args, n);
        // Motif changes the toggle before it calls this, so the callback reads the new state from
        // the widget.
        XtAddCallback(item, XmNvalueChangedCallback, MenuCallbacks::menuItemCB, c.record(s.code, this));
      }
      // The widget took its own copy of the accelerator text at creation, so ours is released
      // here.
      if (text != nullptr) XmStringFree(text);
      // From here on updateMenu and doMenuItem find the widget by its code alone.
      c.items[s.code] = item;
    }
  }
  // GO_MENU works as an index because the first four menus stand in the order of their codes.
  // Beyond those it fails: OPTIONS_MENU is 4, but position 4 holds Viewpoints.
  c.goMenu = pulldowns[GO_MENU];
  c.camerasMenu = pulldowns[4];
  Widget helpCascade = nullptr;
  for (int i = 0; i < 7; i++) {
    // The cascade buttons come last because each needs its finished pulldown as its submenu.
    Widget cascade =
        XtVaCreateManagedWidget(menus[i].label, xmCascadeButtonWidgetClass, bar, XmNsubMenuId, pulldowns[i], nullptr);
    if (i == 6) helpCascade = cascade;
  }
  // Motif sets the button named here apart from the others, at the far end of the bar.
  XtVaSetValues(bar, XmNmenuHelpWidget, helpCascade, nullptr);
  // The sensor is only made here; it first runs after updateCameraMenu has scheduled it.
  c.cameraMenuSensor = new SoIdleSensor(MenuCallbacks::cameraMenuSensorCB, this);

  // The check items start in the window's states; hot links set in the
  // preferences take effect at once.
  setState(c.items[SHOW_DASHBOARD], preferences.showDashboard);
  setState(c.items[SHOW_HOT_LINKS], preferences.showHotLinks);
  setState(c.items[SHOW_TOOLBAR], preferences.showToolbar);
  setState(c.items[SHOW_LOCATION], preferences.showLocation);
  setState(c.items[JUMP_CUTS], preferences.jumpCuts);
  if (preferences.showHotLinks) setLocateHighlights(1);
  return bar;
}

void VrmlViewer::MenuCallbacks::menuDisplayCB(Widget, XtPointer record, XtPointer) {
  const VrmlViewerChrome::Item *r = static_cast<VrmlViewerChrome::Item *>(record);
  r->window->updateMenu(r->code);
}

// Brings one menu's items into line with the window's present state. The state is read afresh each
// time, so a change made elsewhere, such as in the preferences, shows at the next opening without
// anyone telling the menu.
void VrmlViewer::updateMenu(int menu) {
  VrmlViewerChrome &c = *chrome;
  Widget *items = c.items;
  switch (menu) {
    case FILE_MENU:
      setSensitive(items[SAVE_AS], scene != nullptr);
      setSensitive(items[DOCUMENT_INFO], scene != nullptr);
      break;
    case VIEW_MENU:
      setSensitive(items[RELOAD], VRML::currentURL.url.getLength() > 0);
      setSensitive(items[VRML_SOURCE], scene != nullptr);
      // detailItem holds the code of the last detail item chosen, so at most one of the three
      // matches.
      for (int code : {FULL_DETAIL, NO_TEXTURES, LOW_DETAIL}) setState(items[code], c.detailItem == code);
      setState(items[HEADLIGHT], isHeadlightOn());
      setState(items[WALK_VIEWER], currentViewer != nullptr && currentViewer == walkViewer);
      // This is the exact opposite of the line above, so one of the two is always checked, even
      // with no viewer yet.
      setState(items[EXAMINER_VIEWER], !(currentViewer != nullptr && currentViewer == walkViewer));
      break;
    case GO_MENU:
      setSensitive(items[BACK], history().getCurrentIndex() > 0);
      // Entries count from 0. With 3 entries and the current index 1, both Back and Forward are
      // offered; at index 2 the test is 2 < 2 and Forward is greyed.
      setSensitive(items[FORWARD], history().getCurrentIndex() < history().getNumEntries() - 1);
      setSensitive(items[HOME], preferences.homeDocument.getLength() > 0);
      setSensitive(items[STOP_LOADING], stopHasWork(shownProgress, restingProgress));
      setSensitive(items[VIEW_HISTORY], history().getNumEntries() > 0);
      break;
    case BOOKMARKS_MENU:
      // A bookmark needs both the browser to keep it and a current history entry to take the
      // address and title from.
      setSensitive(items[ADD_BOOKMARK], outside->isNetscape && history().getCurrentData() != nullptr);
      setSensitive(items[VIEW_BOOKMARKS], outside->isNetscape != 0);
      break;
    case HELP_MENU:
      // The help pages are shown by the outside WWW browser: without one
      // their items are greyed, as the bookmark items are.
      for (int code : {HELP, HELP_FROM_WEB, WHATS_NEW, KNOWN_PROBLEMS, SEND_FEEDBACK})
        setSensitive(items[code], outside->browsers != nullptr);
      break;
    case OPTIONS_MENU:
      setState(items[SHOW_DASHBOARD], preferences.showDashboard);
      setState(items[SHOW_HOT_LINKS], preferences.showHotLinks);
      setState(items[SHOW_TOOLBAR], preferences.showToolbar);
      setState(items[SHOW_LOCATION], preferences.showLocation);
      setState(items[OPTIMIZE_FRAME_RATE], preferences.degradeDuringMoves);
      // One preference stands behind both radio items, so they cannot disagree.
      setState(items[OPTIMIZE_IMAGE_QUALITY], !preferences.degradeDuringMoves);
      setState(items[JUMP_CUTS], preferences.jumpCuts);
      break;
    default:
      break;
  }
}

// An accelerator works without the menu being shown, so the map callback does not run for it.
// Calling this when the history changes keeps Ctrl+Page Up and Ctrl+Page Down in step with it.
void VrmlViewer::updateMenuHistoryAvailability() { updateMenu(GO_MENU); }

void VrmlViewer::MenuCallbacks::menuItemCB(Widget w, XtPointer record, XtPointer) {
  const VrmlViewerChrome::Item *r = static_cast<VrmlViewerChrome::Item *>(record);
  r->window->doMenuItem(r->code, w);
}

// Carries out one item in three stages: a radio item first settles its group, camera codes are
// dealt with next and return, and the rest go through the switch. A null item is accepted; it
// simply skips the radio stage.
void VrmlViewer::doMenuItem(int code, Widget item) {
  VrmlViewerChrome &c = *chrome;
  // A radio item switched off by its neighbour has nothing to do.
  if (item != nullptr && XmIsToggleButton(item) &&
      (code == FULL_DETAIL || code == NO_TEXTURES || code == LOW_DETAIL || code == WALK_VIEWER ||
       code == EXAMINER_VIEWER || code == OPTIMIZE_FRAME_RATE || code == OPTIMIZE_IMAGE_QUALITY)) {
    // Clicking the radio item already chosen turns it off. Nothing is carried out then, and
    // updateMenu checks it again at the next opening.
    if (!XmToggleButtonGetState(item)) return;
    // the group's other items go off
    const int groups[3][3] = {{FULL_DETAIL, NO_TEXTURES, LOW_DETAIL},
                              {WALK_VIEWER, EXAMINER_VIEWER, -1},
                              {OPTIMIZE_FRAME_RATE, OPTIMIZE_IMAGE_QUALITY, -1}};
    // For WALK_VIEWER the second group matches and EXAMINER_VIEWER is switched off. The -1 only
    // pads the two-item groups and is passed over, as it would index outside the array.
    for (const auto &g : groups)
      for (int member : g)
        if (member == code)
          for (int other : g)
            if (other >= 0 && other != code) setState(c.items[other], FALSE);
  }
  if (code >= VrmlViewerChrome::FIRST_CAMERA_CODE || code == CURRENT_CAMERA || code == MORE_CAMERAS) {
    // A menu posted before the new world came still shows the old cameras. An entry's code is only
    // a position, so it could pick an unrelated camera of the new world; it is refused until the
    // rebuild clears the flag.
    if (c.cameraMenuStale) {
      MyCreateSimpleErrorDialog(getWidget(), "Warning",
                                "A new scene was loaded while the menu was posted.\nThe menu item selected is invalid.",
                                "Please select another camera.");
      return;
    }
    // FIRST_CAMERA_CODE + 2 becomes camera index 2, counted from 0. The current camera's entry
    // passes -1 in place of an index.
    if (code == MORE_CAMERAS)
      MenuCallbacks::showCameraList(this);
    else
      changeCamera(code == CURRENT_CAMERA ? -1 : code - VrmlViewerChrome::FIRST_CAMERA_CODE);
    return;
  }
  switch (code) {
    case OPEN_LOCATION:
      saveCameraInHistory();
      fileMode = 0;
      getLocation();
      break;
    case OPEN_FILE:
      saveCameraInHistory();
      fileMode = 1;
      getFileName();
      break;
    case SAVE_AS:
      if (scene == nullptr) break;
      // Open File and Save As call the same getFileName, so fileMode is what tells them apart and
      // must be set before the call.
      fileMode = 2;
      getFileName();
      break;
    case DOCUMENT_INFO:
      XtManageChild(showDocumentInfo());
      break;
    case EXIT:
      // exit does not return, so this case needs no break.
      exit(0);
    case RELOAD:
      session->reload();
      break;
    case VRML_SOURCE:
      if (scene == nullptr) break;
      fileMode = 6;
      createSourceView();
      break;
    case FULL_DETAIL:
    case NO_TEXTURES:
    case LOW_DETAIL: {
      c.detailItem = code;
      // Three items drive two settings. Full Detail gives texturing 1 and lowest detail 0, No
      // Textures gives 0 and 0, Low Detail gives 0 and 1.
      const int texturing = code == FULL_DETAIL;
      // During a motion the texturing choice is what the motion's end restores.
      governor.chooseTexturing(texturing);
      setLowestDetail(code == LOW_DETAIL);
      break;
    }
    case HEADLIGHT:
      // The new value comes from the light's own state, not from the toggle, so a mark that was
      // out of date cannot reverse the choice.
      setHeadlightOn(!isHeadlightOn());
      break;
    case MOVE_FASTER:
      // The factors 5 and 0.2 undo each other: one step faster and one slower lead back to the
      // starting speed, apart from rounding.
      multiplyMotionSpeed(5.0f);
      break;
    case DEFAULT_SPEED:
      resetMotionSpeed();
      break;
    case MOVE_SLOWER:
      multiplyMotionSpeed(0.2f);
      break;
    case WALK_VIEWER:
    case EXAMINER_VIEWER:
      setWalkViewer(code == WALK_VIEWER);
      updateWindowTitle();
      c.viewerItem = code;
      break;
    case BACK:
    case FORWARD:
      // The history moves (and Back and Forward with it) once the world
      // has come (showWorld).
      if (code == BACK)
        session->back();
      else
        session->forward();
      break;
    case HOME:
      if (preferences.homeDocument.getLength() > 0) fetchURL(preferences.homeURL());
      break;
    case STOP_LOADING:
      // The test is made again because the accelerator can arrive without the menu being shown,
      // when the item's sensitivity may be out of date.
      if (stopHasWork(shownProgress, restingProgress)) stopLoading();
      break;
    case VIEW_HISTORY:
      fileMode = 20;
      createHistoryView();
      break;
    case ADD_BOOKMARK: {
      URLData *entry = history().getCurrentData();
      if (entry == nullptr) break;
      outside->sendBrowserRequest(
          OutsideBrowser::addBookmarkCommand(entry->location.getString(), entry->title.getString()).getString());
      break;
    }
    case VIEW_BOOKMARKS:
      outside->sendBrowserRequest("viewBookmark()");
      break;
    case PREFERENCES:
      showPreferencesDialog();
      break;
    case SHOW_DASHBOARD:
      setDashboardEnabled(!preferences.showDashboard);
      break;
    case SHOW_HOT_LINKS:
      // This flips the class-wide flag itself; setLocateHighlights then copies the result into the
      // preferences, which updateMenu reads.
      setLocateHighlights(!SoLocateHighlightSeparator::forceHighlight);
      break;
    case SHOW_TOOLBAR:
      toggleShowToolbar();
      break;
    case SHOW_LOCATION:
      toggleShowLocation();
      break;
    case OPTIMIZE_FRAME_RATE:
      preferences.degradeDuringMoves = 1;
      break;
    case OPTIMIZE_IMAGE_QUALITY:
      preferences.degradeDuringMoves = 0;
      break;
    case JUMP_CUTS:
      setJumpCutOn(!preferences.jumpCuts);
      break;
    case SAVE_OPTIONS:
      preferences.saveOptions();
      break;
    case ABOUT_GLIMMORA:
      getAboutGlimmora();
      break;
    case ABOUT_KRV:
      getAboutKRV();
      break;
    case HELP: {
      // With GLIMMORAHOME set to /usr/glimmora the address becomes
      // file:/usr/glimmora/doc/help/help.html. Without the variable it is
      // file:/doc/help/help.html.
      SbString url("file:");
      const char *home = getenv("GLIMMORAHOME");
      if (home != nullptr) url += home;
      url += "/doc/help/help.html";
      fetchHTMLFromBrowser(url, SbString(""));
      break;
    }
    case HELP_FROM_WEB:
      fetchHTMLFromBrowser(SbString(kHelpFromWeb), SbString(""));
      break;
    case WHATS_NEW:
      fetchHTMLFromBrowser(SbString(kWhatsNew), SbString(""));
      break;
    case KNOWN_PROBLEMS:
      fetchHTMLFromBrowser(SbString(kKnownProblems), SbString(""));
      break;
    case SEND_FEEDBACK:
      fetchHTMLFromBrowser(SbString(kFeedback), SbString(""));
      break;
    default:
      break;
  }
}

// --- Viewpoints menu -----------------------------------------------------

SbString VrmlViewer::changeUnderscoreToSpace(const SbName &name) {
  // The name is copied first, so the node's own name stays as it is. Each character is replaced by
  // exactly one other, so writing in the copy's buffer never changes its length: "Front_Door"
  // becomes "Front Door".
  SbString s(name.getString());
  char *text = const_cast<char *>(s.getString());
  for (char *p = text; *p != '\0'; p++)
    if (*p == '_') *p = ' ';
  return s;
}

void VrmlViewer::updateCameraMenu() {
  // The flag goes up at once, while the rebuild waits until the program is idle. In between
  // doMenuItem refuses camera entries. Several calls before that moment end in a single rebuild.
  chrome->cameraMenuStale = 1;
  if (chrome->cameraMenuSensor != nullptr) chrome->cameraMenuSensor->schedule();
}

void VrmlViewer::MenuCallbacks::cameraMenuSensorCB(void *window, SoSensor *) {
  static_cast<VrmlViewer *>(window)->rebuildCameraMenuNow();
}

// Fits the menu to the world's cameras while reusing its widgets. cameraItems holds the current
// camera's entry at 0, a separator at 1 and the entry for camera k at k + 2. The list grows when
// needed and never shrinks; entries not wanted stay unmanaged.
void VrmlViewer::rebuildCameraMenuNow() {
  VrmlViewerChrome &c = *chrome;
  if (c.camerasMenu == nullptr) return;
  MenuCallbacks::closeCameraList(c);  // it lists the cameras of the world before
  const int n = vistaPoints.getNumCameras();
  const int listed = std::min(n, VrmlViewerChrome::MAX_MENU_CAMERAS);
  std::vector<Widget> &list = c.cameraItems;
  // After a world with 3 cameras the list holds 5 widgets. A world with 5 needs 7, so the loop
  // below adds entries for k = 3 and 4; a world with 2 adds nothing.
  if (static_cast<int>(list.size()) < listed + 2) {
    if (list.empty()) {
      Widget current = XtVaCreateWidget("currentCamera", xmPushButtonWidgetClass, c.camerasMenu, nullptr);
      XtAddCallback(current, XmNactivateCallback, MenuCallbacks::menuItemCB, c.record(CURRENT_CAMERA, this));
      list.push_back(current);
      list.push_back(XtVaCreateWidget("separator", xmSeparatorWidgetClass, c.camerasMenu, nullptr));
    }
    for (int k = static_cast<int>(list.size()) - 2; k < listed; k++) {
      Widget item = XtVaCreateWidget("camera", xmPushButtonWidgetClass, c.camerasMenu, nullptr);
      // The code belongs to the position, not to a certain camera, so an entry can be relabelled
      // for another world without touching its callback.
      XtAddCallback(item, XmNactivateCallback, MenuCallbacks::menuItemCB,
                    c.record(VrmlViewerChrome::FIRST_CAMERA_CODE + k, this));
      list.push_back(item);
    }
  }
  // Made once the menu holds all its camera entries, so it stays last.
  if (n > listed && c.moreCamerasItem == nullptr) {
    XmString s = XmStringCreateLocalized(const_cast<char *>("More Viewpoints..."));
    // More cameras than listed means listed has reached MAX_MENU_CAMERAS. The list is then at its
    // full size, and no later entry can be created behind this one.
    c.moreCamerasItem =
        XtVaCreateWidget("moreCameras", xmPushButtonWidgetClass, c.camerasMenu, XmNlabelString, s, nullptr);
    XmStringFree(s);
    XtAddCallback(c.moreCamerasItem, XmNactivateCallback, MenuCallbacks::menuItemCB, c.record(MORE_CAMERAS, this));
  }
  // The entries are unmanaged, relabelled and managed with one call each:
  // the menu lays itself out once, not once per entry.
  std::vector<Widget> all(list);
  if (c.moreCamerasItem != nullptr) all.push_back(c.moreCamerasItem);
  XtUnmanageChildren(all.data(), static_cast<Cardinal>(all.size()));
  std::vector<Widget> shown;
  // Besides setting the text this puts the entry among those to be shown, so calling it is what
  // makes a camera appear. A missing camera is treated as one with an empty name.
  auto label = [&shown](Widget item, SoNode *camera) {
    SbString text = shownText(changeUnderscoreToSpace(camera != nullptr ? camera->getName() : SbName("")).getString());
    XmString s = XmStringCreateLocalized(const_cast<char *>(text.getString()));
    XtVaSetValues(item, XmNlabelString, s, nullptr);
    XmStringFree(s);
    shown.push_back(item);
  };
  if (n > 0) label(list[0], vistaPoints.getChosenCamera());
  // A single camera is shown by the top entry alone, without the separator. With no camera at all
  // nothing is managed and the menu stays empty.
  if (n > 1) {
    shown.push_back(list[1]);
    // The chosen camera already stands at the top and is left out below. If its index lies beyond
    // the listed ones, nothing is skipped.
    const int chosen = vistaPoints.getChosenIndex();
    for (int k = 0; k < listed; k++)
      if (k != chosen) label(list[k + 2], vistaPoints.getCamera(k));
  }
  if (n > listed) shown.push_back(c.moreCamerasItem);
  XtManageChildren(shown.data(), static_cast<Cardinal>(shown.size()));
  // Cleared last, once labels and codes agree with the new world; from here doMenuItem accepts
  // camera entries again.
  c.cameraMenuStale = 0;
}

// --- the list of all viewpoints ---------------------------------------------

namespace {

// The list's selected position (counted from 1), or 0.
int selectedCamera(Widget list) {
  // Motif allocates the array of positions and leaves it to the caller, so it is freed once the
  // first position has been read. The list allows one selection, so the first is enough.
  int *positions = nullptr;
  int count = 0;
  if (list == nullptr || !XmListGetSelectedPos(list, &positions, &count) || count < 1) return 0;
  const int p = positions[0];
  XtFree(reinterpret_cast<char *>(positions));
  return p;
}

}  // namespace

void VrmlViewer::MenuCallbacks::closeCameraList(VrmlViewerChrome &c) {
  Widget d = c.cameraListDialog;
  if (d == nullptr) return;
  // Both fields are cleared before the widgets go, so no later call can reach a destroyed dialog
  // through them. Xt puts off the destruction itself until the running callback has ended, which
  // lets the Close button's own callback come here.
  c.cameraListDialog = nullptr;
  c.cameraList = nullptr;
  Widget shell = XtParent(d);
  // The dialog was created together with a shell around it. Destroying the shell takes both;
  // destroying the box alone would leave an empty shell behind.
  XtDestroyWidget(shell != nullptr && XtIsShell(shell) ? shell : d);
}

void VrmlViewer::MenuCallbacks::cameraListCB(Widget, XtPointer window, XtPointer reason) {
  VrmlViewer *w = static_cast<VrmlViewer *>(window);
  VrmlViewerChrome &c = *w->chrome;
  // One function serves Go To, Close and the double click. Motif's callback structures all begin
  // with the reason, so it can be read before knowing which widget called.
  const int why = static_cast<XmAnyCallbackStruct *>(reason)->reason;
  if (why == XmCR_CANCEL) {
    MenuCallbacks::closeCameraList(c);
    return;
  }
  const int p = selectedCamera(c.cameraList);
  // List positions count from 1 and cameras from 0, so position 3 goes to camera 2. Position 0
  // means nothing is selected. The upper limit matters while a new world with fewer cameras waits
  // for the idle rebuild to close this list.
  if (p >= 1 && p <= w->vistaPoints.getNumCameras()) w->changeCamera(p - 1);
}

void VrmlViewer::MenuCallbacks::showCameraList(VrmlViewer *w) {
  VrmlViewerChrome &c = *w->chrome;
  // A dialog that still exists is brought up again instead of being built twice. closeCameraList
  // clears the field, so after Close or a new world the list is built from the current cameras.
  if (c.cameraListDialog != nullptr) {
    XtManageChild(c.cameraListDialog);
    return;
  }
  XmString title = XmStringCreateLocalized(const_cast<char *>("Glimmora: Viewpoints"));
  XmString go = XmStringCreateLocalized(const_cast<char *>("Go To"));
  XmString close = XmStringCreateLocalized(const_cast<char *>("Close"));
  Arg args[4];
  Cardinal n = 0;
  XtSetArg(args[n], XmNdialogTitle, title);
  n++;
  // Motif would otherwise take the dialog down at each button press. This way it stays up after Go
  // To, and one viewpoint after another can be tried.
  XtSetArg(args[n], XmNautoUnmanage, False);
  n++;
  XtSetArg(args[n], XmNokLabelString, go);
  n++;
  XtSetArg(args[n], XmNcancelLabelString, close);
  n++;
  Widget d = XmCreateMessageDialog(w->getWidget(), const_cast<char *>("Viewpoints"), args, n);
  XmStringFree(title);
  XmStringFree(go);
  XmStringFree(close);
  XtUnmanageChild(XmMessageBoxGetChild(d, XmDIALOG_HELP_BUTTON));
  n = 0;
  XtSetArg(args[n], XmNselectionPolicy, XmBROWSE_SELECT);
  n++;
  XtSetArg(args[n], XmNvisibleItemCount, 15);
  n++;
  XtSetArg(args[n], XmNwidth, 400);
  n++;
  // The list becomes a child of the message box, which lays it out together with its own buttons.
  Widget list = XmCreateScrolledList(d, const_cast<char *>("viewpoints"), args, n);
  // All names go in with one call.
  const int count = w->vistaPoints.getNumCameras();
  std::vector<XmString> names;
  names.reserve(static_cast<size_t>(count));
  for (int k = 0; k < count; k++) {
    SoNode *camera = w->vistaPoints.getCamera(k);
    SbString text = shownText(changeUnderscoreToSpace(camera != nullptr ? camera->getName() : SbName("")).getString());
    // An unnamed camera still gets a line, though an empty one. Skipping it would shift the later
    // positions and cameraListCB would go to the wrong camera.
    names.push_back(XmStringCreateLocalized(const_cast<char *>(text.getString())));
  }
  // Position 0 appends at the end, which keeps the cameras' order. The list copies the strings, so
  // they are freed right after.
  if (!names.empty()) XmListAddItems(list, names.data(), count, 0);
  for (XmString s : names) XmStringFree(s);
  XtManageChild(list);
  XtAddCallback(d, XmNokCallback, MenuCallbacks::cameraListCB, w);
  XtAddCallback(d, XmNcancelCallback, MenuCallbacks::cameraListCB, w);
  XtAddCallback(list, XmNdefaultActionCallback, MenuCallbacks::cameraListCB, w);
  c.cameraListDialog = d;
  c.cameraList = list;
  XtManageChild(d);
}

// --- detail, hot links, toolbar rows --------------------------------------

// Every texture is told of the change: render caches made with (or
// without) the textures are not replayed, and the scene redraws.
void VrmlViewer::setTexturing(int on) {
  // Both sides are reduced to yes or no first, so 1 and another nonzero value count as equal.
  // Without a real change the search through the graph and the redraw are spared.
  if ((on != 0) == (VrmlTexture2::doRenderTraversal != 0)) return;
  VrmlTexture2::doRenderTraversal = on;
  touchAll(pickingGraph(*this), VrmlTexture2::getClassTypeId());
}

void VrmlViewer::setLowestDetail(int on) {
  if ((on != 0) == (chrome->lowestDetail != 0)) return;
  chrome->lowestDetail = on;
  // The flag belongs to the class, so it acts on the LOD nodes in general; the window keeps its
  // own copy for the comparison above.
  VrmlLOD::showLowestLODOnly = on;
  touchAll(pickingGraph(*this), VrmlLOD::getClassTypeId());
}

void VrmlViewer::setLocateHighlights(int on) {
  // There is no early return here, unlike in the two methods above. When the menus are built the
  // preference may already be on while the flag still has to be set, so comparing with the
  // preference would lose the change.
  SoLocateHighlightSeparator::forceHighlight = on;
  preferences.showHotLinks = on;
  touchAll(pickingGraph(*this), SoLocateHighlightSeparator::getClassTypeId());
}

void VrmlViewer::toggleShowToolbar() {
  Widget item = chrome->items[SHOW_TOOLBAR];
  // Motif has already switched the toggle when its callback runs, so its state is the wanted value
  // and is not inverted. Without the widget the preference itself is flipped.
  preferences.showToolbar = item != nullptr ? XmToggleButtonGetState(item) : !preferences.showToolbar;
  chrome->arrange(this);
}

void VrmlViewer::toggleShowLocation() {
  Widget item = chrome->items[SHOW_LOCATION];
  preferences.showLocation = item != nullptr ? XmToggleButtonGetState(item) : !preferences.showLocation;
  // The preference must be set before this call, so that the rows are arranged for the new choice.
  chrome->arrange(this);
}

#ifndef GLIMMORA_VRMLVIEWER_H
#define GLIMMORA_VRMLVIEWER_H

#include <X11/Intrinsic.h>

#include <cstdint>
#include <string>
#include <vector>

#include "BrowserViewers.h"
#include "FrameGovernor.h"
#include "MessageLine.h"
#include "Preferences.h"
#include "SbColor.h"
#include "SbPList.h"
#include "SbString.h"
#include "SessionView.h"
#include "SoXtComponent.h"
#include "URL.h"
#include "URLInfo.h"
#include "VistaPoints.h"
#include "ViewpointMover.h"
#include "WWWInline.h"
#include "WorldHints.h"

class OutsideBrowser;
class PreferencesDialog;
class VrmlHistory;
class WorldFraming;
class WorldSession;
class SoAction;
class SoCallback;
class SoAlarmSensor;
class SoCamera;
class SoDirectionalLight;
class SoGLRenderAction;
class SoPath;
class TextureURL;
class SoGroup;
class SoIdleSensor;
class SoInfo;
class SoInput;
class SoNode;
class SoSensor;
class SoText2;
class SoXtViewer;
class VrmlSeparator;
class VrmlTexture2;
class VrmlURL;
class WWWAnchor;
class SbName;
struct VrmlViewerChrome;

// The browser's error box: an OK-only "Error Dialog" on the widget's shell
// with text and, on a line of its own, second (NULL: none). A box of the
// same title on show takes the new lines instead.
void MyCreateSimpleErrorDialog(Widget widget, const char *title, const char *text, const char *second);
// The same, where boxes of one title stand for several kinds of message
// (a failed world, a failed inline, a failed texture): a box on show of
// the same title and kind takes the new lines; one of another kind stays
// as it is, and the message gets a box of its own.
void MyCreateSimpleErrorDialog(Widget widget, const char *title, const char *kind, const char *text,
                               const char *second);

// The browser's main window: menus, location line, the walk and examiner
// viewers around one common root (one of them shown), the message line.
// It shows the world of its world session (WorldSession), which owns the
// world's whole life: the ways a world is asked for, its requests, their
// results, its history and the fetching state. The window asks the session
// for worlds (its menus, toolbar, location line and anchors), and shows
// what the session tells it (SessionView, in VrmlViewerShow.cpp); it holds
// the world's viewpoints and the preferences.
class VrmlViewer : public SoXtComponent, public SessionView {
 public:
  // Pointer shapes over the shown viewer.
  enum CursorKind { NORMAL_CURSOR = 0, ANCHOR_CURSOR = 1, BUSY_CURSOR = 2 };

  VrmlViewer(Widget parent, const char *name, SbBool buildInsideParent);
  VrmlViewer(Widget parent, const char *name, SbBool buildInsideParent, SbBool buildNow);
  ~VrmlViewer() override;

  // --- main window switches ---
  void setWalkViewer(int walk);
  int isHeadlightOn() const;
  void setHeadlightOn(int on);
  void setJumpCutOn(int on);
  void setDashboardEnabled(int on);
  void multiplyMotionSpeed(float f);
  void resetMotionSpeed();
  void setMotionSpeed(float s);
  static SbBool eventCB(void *window, XAnyEvent *event);

  // --- the ways a world is asked for (VrmlViewerLoad.cpp) ---
  // Each asks the session, which does the work.
  void stopLoading();
  void loadURLData(const char *fileName, const char *url);
  // An anchor's request (namedByServer: the anchor is in a world from a
  // server, and the request has its trust).
  void fetchURL(const SbString &url, SbBool namedByServer = FALSE);
  static void fetchAnchorURL(const SbString &url, void *window, WWWAnchor *anchor);
  static void fetchInlineURL(const SbString &url, void *window, WWWInline *node, WWWInlineDataReadyCB *attach);
  static void fetchTextureURL(const SbString &url, void *window, VrmlTexture2 *node);
  // The view of the world on display goes into its history entry.
  void saveCameraInHistory();
  // The worlds visited, the current one shown, as the last world shown
  // came with them.
  const VrmlHistory &history() const;

  // The warning shown when a world arrives that holds no nodes.
  static const char *const emptyWorldText;
  // The world on display with its inlines and textures, their fetches,
  // budgets (WorldSession::limits: tests may lower them) and history.
  WorldSession &getSession() { return *session; }
  // What the message line says at rest while the world on display is
  // drawn at lower detail than it asks for.
  static const char *const loweredDetailText;
  // What it says at rest while the shown picture is drawn at lower detail
  // to keep within the render budget (RenderBudget's levels, the first
  // for full detail and empty), or shows the background for it.
  static const char *const budgetDetailTexts[];
  static const char *const notDrawnText;
  // While the picture at rest is finished over turns: a printf format of
  // the share done, in percent.
  static const char *const drawingText;
  // At rest, when the picture at full detail was given up past its cap
  // (WorldBudgets::kRestingPictureSeconds): what is shown instead (index:
  // the detail; the last, the background), each a printf format of the
  // cap in seconds.
  static const char *const cappedTexts[];

  // --- hints and camera set-up ---
  // Puts what world's hints say in place (hints: already gathered from
  // it; NULL: gathered here).
  void extractHints(SoNode *world, const WorldHints *hints = nullptr);
  static void adjustGraphForCamera(SoGroup *group, const SoNode *camera);
  void changeCamera(int index);
  void changeCamera(const SbString &name);
  void updateWindowTitle();

  // --- message line and location ---
  // Shows a document that is not a world (with "#camera" when given) in the
  // outside WWW browser; FALSE when it is not handed over
  // (OutsideBrowser::fetchHTMLFromBrowser).
  SbBool fetchHTMLFromBrowser(const SbString &url, const SbString &camera, SbBool namedByServer = FALSE);
  // Looks for the installed outside browsers (again).
  void findOutsideBrowser();
  static void highlightURL(const SbString &url, void *window, WWWAnchor *anchor);
  // The pointer's shape over the window (the one shown is
  // VrmlViewerChrome::currentCursor).
  void setCursor(int kind);
  static void doMessageAlarmCB(void *window, SoSensor *sensor);
  static void resetFetchMessageCB(void *window, SoSensor *sensor);
  void setCurrentURLString(const char *url);
  // At rest, the line follows what the picture shown holds (the governor
  // tells of a change).
  void showRestingMessage();
  // Puts the line back to rest once the loop is idle.
  void resetFetchMessageSoon();

  // --- anchor picking ---
  void enableAnchorPicking(SoNode *graph);
  // The same for an inline just filled, from the inline up: the ways to
  // it and what it brought.
  void enableAnchorPicking(SoNode *graph, WWWInline *inlineNode);
  // Every separator on the path, hidden nodes included, becomes pickable.
  static void enablePicking(SoPath *path);
  // Notes whether graph has textures or levels of detail.
  void searchForTexLOD(SoNode *graph);

  // --- frame-rate governor (FrameGovernor, the window's own) ---
  // What the world holds, how motion is degraded for it, the frame timing.
  FrameGovernor &getGovernor() { return governor; }
  // Texturing on or off (what the governor and the Detail items choose).
  void setTexturing(int on);
  // A world left is gone whole (GraphDisposal): its memory goes back.
  static void worldGoneCB(void *window);

  // --- preferences dialog ---
  // The Options menu's "Preferences...": stops all fetching and shows the
  // dialog (made on first use, VrmlViewerChrome::preferencesDialog).
  void showPreferencesDialog();

  // --- dialogs ---
  void getFileName();
  void doFileIO(const char *path);
  int writeFile(const char *path);
  // The source of the world shown, of at most most bytes; *whole (when
  // given) is the size of the whole source.
  static int readSourceFile(char **buffer, size_t *size, size_t most = SIZE_MAX, size_t *whole = nullptr);
  // The line View Source ends with when it shows only the source's first
  // WorldBudgets::sourceViewBytes: how many bytes were left out.
  static const char *const sourceCutText;
  void getLocation();
  // The Document Info box (made on first use), showing what the world on
  // display says of itself.
  Widget showDocumentInfo();
  void createSourceView();
  void createHistoryView();
  void getAboutGlimmora();
  void getAboutKRV();

  // --- toolbar, location line and spinning logo ---
  // Toolbar button ids: the client data of each button's callbacks.
  enum ToolbarButton {
    BACK_BUTTON = 0,
    FORWARD_BUTTON = 1,
    HOME_BUTTON = 2,
    RELOAD_BUTTON = 3,
    OPEN_LOCATION_BUTTON = 4,
    STOP_BUTTON = 5,
    BIG_LOGO_BUTTON = 6,
    SMALL_LOGO_BUTTON = 7,
    MAKER_LOGO_BUTTON = 8
  };
  Widget buildToolbar(Widget parent);
  // A pixmap push button (a logo has no shadow) whose activation and
  // pointer crossings report id.
  Widget buildColorButton(Widget parent, int id, const char *const *picture, int logo, const char *imageName,
                          const char *insensitiveName, const char *widgetName);
  // The picture as an installed image and pixmap for button (and, for a
  // toolbar button, its greyed insensitive form in *insensitive).
  Pixmap buildColorPixmap(Widget button, const char *const *picture, int logo, const char *imageName,
                          const char *insensitiveName, Pixmap *insensitive);
  static void toolbarPickCB(Widget w, XtPointer id, XtPointer call);
  static void iconHighlightCB(Widget w, XtPointer id, XEvent *event, Boolean *dispatch);
  static void newUrlCB(Widget w, XtPointer window, XtPointer call);
  void setDescriptionMessage(const char *text);
  void updateToolbarHistoryAvailability();
  void enableStopLoadingButton(int on);
  void resetSpinningLogo();
  void incrementSpinningLogo();
  void displaySpinningLogoPixmap(int frame);
  // The widgets of the menus, toolbar, location and message lines.
  const VrmlViewerChrome &getChrome() const { return *chrome; }
  // The makers' home pages behind the logos.
  static SbString LOGO_URL;
  static SbString QVX_LOGO_URL;

  // --- menus ---
  Widget buildPulldownMenu(Widget parent);
  void updateMenuHistoryAvailability();
  // The Viewpoints menu is rebuilt from the vista points when idle.
  void updateCameraMenu();
  void rebuildCameraMenuNow();
  static SbString changeUnderscoreToSpace(const SbName &name);
  void setLowestDetail(int on);
  void setLocateHighlights(int on);
  void toggleShowToolbar();
  void toggleShowLocation();

  // --- what the program and tests look at ---
  VrmlSeparator *getRoot() const { return root; }
  VrmlSeparator *getScene() const { return scene; }
  SoDirectionalLight *getHeadlight() const { return headlight; }
  SoXtViewer *getCurrentViewer() const { return currentViewer; }
  WalkViewerClass *getWalkViewer() const { return walkViewer; }
  ExaminerViewerClass *getExaminerViewer() const { return examinerViewer; }
  const SbString &getTitleHint() const { return title; }
  const SbColor &getBackgroundColor() const { return backgroundColor; }

  Preferences preferences;
  // The outside WWW browsers found at construction (documents, bookmarks).
  OutsideBrowser *outside = nullptr;
  VistaPoints vistaPoints;
  // The View History dialog's list while it is open (NULL otherwise):
  // kept up to date as the history moves.
  Widget historyList = nullptr;
  int fileMode = 0;

 protected:
  // (Its titles are set as it is made: the window title from the world,
  // the icon's "Glimmora".)
  const char *getDefaultWidgetName() const override { return "VrmlViewer"; }

 private:
  void constructorCommon(SbBool buildNow);
  Widget buildWidget(Widget parent);
  // The callbacks of the menus and the toolbar, and their helpers, with
  // their files.
  struct MenuCallbacks;
  void doMenuItem(int code, Widget item);
  void updateMenu(int menu);

  // --- what the world session shows (SessionView, VrmlViewerShow.cpp) ---
  SbViewportRegion viewport() const override;
  void showProgress(const Progress &progress) override;
  void keepResting(const Progress &resting) override;
  void showBusy(bool on) override;
  bool showError(UrlFetchErrorCode code, const char *url, const char *kind, uint64_t refused) override;
  void showWarning(const char *text) override;
  bool showElsewhere(const SbString &url, const SbString &camera, SbBool namedByServer) override;
  void showViewpoint(const SbString &name) override;
  ViewMemento showWorld(const WorldToShow &world) override;
  void showInlines(const std::vector<WWWInline *> &nodes, bool handedOut) override;
  void showTexture() override;
  // The view of the world on display, as its history entry keeps it (not
  // taken when no world is shown).
  ViewMemento currentView() const;
  // A new world is put in place of the one on display (NULL: none), under
  // cap; hints: its hints already gathered (NULL: gathered here).
  void putWorldInPlace(VrmlSeparator *separator, const WorldHints *hints, SoNode *cap);

  // viewers and scene
  WalkViewerClass *walkViewer = nullptr;
  ExaminerViewerClass *examinerViewer = nullptr;
  static SoXtViewer *currentViewer;
  static int firstTime;
  VrmlSeparator *root = nullptr;
  VrmlSeparator *scene = nullptr;
  SoDirectionalLight *headlight = nullptr;
  // Moves the shown viewer to the vista point chosen (keeps the view it
  // had before, to animate from).
  ViewpointMover mover{vistaPoints, preferences};
  float motionSpeed = 1.0f;
  float hintSpeed = 1.0f;

  // hints of the world on display
  int backgroundHint = 0, viewerHint = 0, speedHint = 0, autoClipOff = 0, titleHint = 0;
  int hasLights = 0, hasBaseColorModel = 0;
  SoInfo *firstPlainInfo = nullptr;
  SbColor backgroundColor{0.0f, 0.0f, 0.0f};
  SbString title;
  SbString sceneInfo;
  SoNode *cameraNode = nullptr;
  SoGroup *cameraGroup = nullptr;
  // Frames a world without a camera again as its inlines arrive.
  WorldFraming *framing = nullptr;

  // the world session: the world's life, its requests and its history
  WorldSession *session = nullptr;
  // The history the last world that came was shown with (NULL: none came).
  const VrmlHistory *shownHistory = nullptr;
  // A world is being fetched (the pointer is busy).
  bool worldBusy = false;

  // widgets
  Widget form = nullptr;
  Widget separator = nullptr;
  Widget fileDialog = nullptr;
  Widget docInfoDialog = nullptr;
  Widget docInfoTitle = nullptr;
  Widget docInfoLocation = nullptr;
  Widget docInfoText = nullptr;
  // menus, toolbar, location and message lines
  VrmlViewerChrome *chrome = nullptr;

  // message line: what the window shows of the fetches and anchors
  MessageLine messageLine;
  // The progress shown last (its state the session's fetching state), and
  // the one the line shows at rest, as the session handed them.
  Progress shownProgress;
  Progress restingProgress;
  SoIdleSensor *resetFetchMessageSensor = nullptr;
  SoAlarmSensor *messageAlarm = nullptr;  // "Browser contacted..." back to idle after 5 s

  // the frame-rate governor: what the world holds, how motion is degraded
  FrameGovernor governor{*this};
};

// The one main window of the program.
extern VrmlViewer *viewer;

// The graph anchors are searched in: the shown viewer's (else the window's
// root).
SoNode *pickingGraph(const VrmlViewer &window);

#endif

// The main window: construction, widget layout, menus, location line,
// message line and the small switches the menus call.
#include "VrmlViewer.h"
#include "WorldSession.h"

#include "GraphDisposal.h"
#include "OutsideBrowser.h"
#include "PreferencesDialog.h"
#include "RenderBudget.h"
#include "RequestQueue.h"
#include "WorldBudgets.h"
#include "WorldFraming.h"

#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <Xm/CascadeB.h>
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/SeparatoG.h>
#include <Xm/Separator.h>
#include <Xm/TextF.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "SoCallback.h"
#include "SoGLRenderAction.h"
#include "SoCamera.h"
#include "SoDirectionalLight.h"
#include "SoAlarmSensor.h"
#include "SoIdleSensor.h"
#include "SoXt.h"
#include "SoXtViewer.h"
#include "VRML.h"
#include "VrmlSeparator.h"
#include "VrmlTexture2.h"
#include "WWWAnchor.h"
#include "ShownText.h"
#include "ToolbarPictures.h"
#include "VrmlViewerChrome.h"

VrmlViewer *viewer = nullptr;
// Shared by all windows of this class: the constructor and the destructor both set it to NULL.
SoXtViewer *VrmlViewer::currentViewer = nullptr;
int VrmlViewer::firstTime = 1;

VrmlViewer::VrmlViewer(Widget parent, const char *name, SbBool buildInsideParent)
    : SoXtComponent(parent, name, buildInsideParent) {
  constructorCommon(TRUE);
}

VrmlViewer::VrmlViewer(Widget parent, const char *name, SbBool buildInsideParent, SbBool buildNow)
    : SoXtComponent(parent, name, buildInsideParent) {
  constructorCommon(buildNow);
}

static void browserContactedCB(void *window);

void VrmlViewer::constructorCommon(SbBool buildNow) {
  // The node classes' callbacks are registered once per run, with the first window built as their
  // data.
  if (firstTime) {
    WWWAnchor::setHighlightURLCallBack(highlightURL, this);
    WWWAnchor::setFetchURLCallBack(fetchAnchorURL, this);
    WWWInline::setFetchURLCallBack(fetchInlineURL, this);
    VrmlTexture2::setFetchURLCallBack(fetchTextureURL, this);
    firstTime = 0;
    if (getenv("GLIMMORA_STATS") != nullptr) FrameGovernor::showStats(true);
  }
  currentViewer = nullptr;
  sceneInfo = "";
  URL::preferences = &preferences;

  // The root, the session and the framing have to exist before buildWidget runs, which hands the
  // root to both viewers. With caching off, each pass walks the root's children anew instead of
  // reusing a result kept here.
  root = new VrmlSeparator;
  root->renderCaching = SoSeparator::OFF;
  root->boundingBoxCaching = SoSeparator::OFF;
  root->ref();
  headlight = new SoDirectionalLight;
  headlight->ref();
  motionSpeed = 1.0f;
  findOutsideBrowser();
  chrome = new VrmlViewerChrome;

  // The world session fetches its requests itself; the window shows what
  // it tells (SessionView).
  session = new WorldSession(*this);
  WorldFraming::Target framed;
  framed.viewport = [this] { return viewport(); };
  framed.shownCamera = [] { return currentViewer != nullptr ? currentViewer->getCamera() : nullptr; };
  framed.vistaPoints = &vistaPoints;
  framed.rescale = [this] {
    // The viewers move at speeds of the world's size; a speed the world
    // asked for stays what it asked, times what the user chose since.
    const float chosen = motionSpeed;
    if (walkViewer != nullptr) walkViewer->determineSceneSize();
    if (examinerViewer != nullptr) examinerViewer->determineSceneSize();
    if (speedHint) {
      // setMotionSpeed puts motionSpeed back to 1, which is why the user's factor was read first.
      // With a hint of 3 and a factor of 2, the viewers are set to 3, then multiplied to 6, and
      // motionSpeed is 2 again.
      setMotionSpeed(hintSpeed);
      multiplyMotionSpeed(chosen);
    }
  };
  framing = new WorldFraming(framed);

  // Without buildNow the viewers are not made here, so the methods that reach them check for NULL.
  if (buildNow) setBaseWidget(buildWidget(getParentWidget()));

  setIconTitle("Glimmora");
  updateWindowTitle();
  // Nothing fetched yet: the line at rest.
  showProgress(restingProgress);
  resetFetchMessageSensor = new SoIdleSensor(resetFetchMessageCB, this);
  messageAlarm = new SoAlarmSensor(doMessageAlarmCB, this);
}

// The outside browser was asked to show a page.
static void browserContactedCB(void *window) {
  static_cast<VrmlViewer *>(window)->getSession().setFetchingState(VrmlViewer::FETCH_REQUESTED);
}

void VrmlViewer::findOutsideBrowser() {
  // Called again, this drops the earlier connection object and starts with a new one, which needs
  // its callback set anew.
  delete outside;
  outside = new OutsideBrowser;
  outside->setContactedCallback(browserContactedCB, this);
}

SbBool VrmlViewer::fetchHTMLFromBrowser(const SbString &url, const SbString &camera, SbBool namedByServer) {
  if (!outside->fetchHTMLFromBrowser(url, camera, namedByServer)) return FALSE;
  // The request message stays for five seconds. doMessageAlarmCB then returns the state to idle,
  // unless something else has changed it meanwhile.
  if (shownProgress.state == FETCH_REQUESTED) {
    messageAlarm->setTimeFromNow(SbTime(5.0));
    messageAlarm->schedule();
  }
  return TRUE;
}

VrmlViewer::~VrmlViewer() {
  GraphDisposal::forgetGoneCallback(this);
  // Requests are purged and the session deleted first, while the window it reports to still has
  // its viewers, sensors and chrome.
  session->getQueue()->purge();
  // The session ends its queue (every request, its transfer) and its
  // inline fetches.
  delete session;
  session = nullptr;
  delete framing;
  framing = nullptr;
  delete outside;
  // The viewers go before the scene and root they show lose this window's references.
  delete walkViewer;
  delete examinerViewer;
  currentViewer = nullptr;
  if (scene != nullptr) scene->unref();
  root->unref();
  headlight->unref();
  delete resetFetchMessageSensor;
  delete messageAlarm;
  delete chrome->preferencesDialog;
  if (getWidget() != nullptr) {
    // The cursors are made on first use, so 0 means there is none to free. This has to come before
    // chrome, which holds them, is deleted.
    for (Cursor c : {chrome->busyCursor, chrome->anchorCursor})
      if (c != 0) XFreeCursor(XtDisplay(getWidget()), c);
  }
  chrome->release(this);
  delete chrome;
  chrome = nullptr;
  if (viewer == this) viewer = nullptr;
}

namespace {
// One of the window's two viewers, showing root.
void setupViewer(SoXtViewer *v, const char *componentTitle, SoNode *root, VrmlViewer *window) {
  // The viewers' own headlights stay off because the window puts its own light into the shared
  // root. Redrawing also starts off; setWalkViewer turns it on for the viewer it shows.
  v->setTitle(componentTitle);
  v->setBorder(FALSE);
  v->setHeadlight(FALSE);
  v->setViewing(FALSE);
  v->setSceneGraph(root);
  v->setEventCallback(VrmlViewer::eventCB, window);
  v->setAutoRedraw(FALSE);
  v->addStartCallback(FrameGovernor::startMotionCB, &window->getGovernor());
  v->addFinishCallback(FrameGovernor::finishMotionCB, &window->getGovernor());
}
}  // namespace

Widget VrmlViewer::buildWidget(Widget parent) {
  // The form is created unmanaged and managed near the end, after the attachments are set, so
  // Motif does not lay it out again for each step.
  form = XtVaCreateWidget("", xmFormWidgetClass, parent, XmNwidth, 870, XmNheight, 672, nullptr);
  Widget menuBar = buildPulldownMenu(form);
  Widget toolbar = buildToolbar(form);

  walkViewer = GLIMMORA_MAKE_WALK_VIEWER(form);
  setupViewer(walkViewer, " (Walk Viewer)", root, this);
  walkViewer->setDashboardEnabled(FALSE);
  examinerViewer = GLIMMORA_MAKE_EXAMINER_VIEWER(form);
  setupViewer(examinerViewer, " (Examiner Viewer)", root, this);
  mover.setViewers(walkViewer, examinerViewer);
  examinerViewer->setDashboardEnabled(FALSE);
  // Both draw a new world's first frames as the governor steps them.
  walkViewer->setFirstFrames(&governor.getFirstFrames());
  examinerViewer->setFirstFrames(&governor.getFirstFrames());
  setJumpCutOn(preferences.jumpCuts);

  separator = XtVaCreateWidget("", xmSeparatorGadgetClass, form, nullptr);
  XmString blank = XmStringCreateLocalized(const_cast<char *>(" "));
  // The blank label matters: a Motif label without a string shows its widget name.
  chrome->msgArea = XtVaCreateManagedWidget("msgArea", xmLabelWidgetClass, form, XmNalignment, XmALIGNMENT_BEGINNING,
                                            XmNlabelString, blank, nullptr);
  XmStringFree(blank);
  messageLine.setLabel(chrome->msgArea);
  Widget logo =
      buildColorButton(form, MAKER_LOGO_BUTTON, ToolbarPictures::makerLogo(), TRUE, "KRV_Logo", "KRV_Logo2", "krvLogo");
  chrome->bottomLogo = logo;

  XtVaSetValues(menuBar, XmNtopAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment,
                XmATTACH_FORM, nullptr);
  XtVaSetValues(toolbar, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, menuBar, XmNleftAttachment, XmATTACH_FORM,
                XmNleftOffset, 0, XmNrightAttachment, XmATTACH_FORM, XmNrightOffset, 0, nullptr);
  XtVaSetValues(chrome->msgArea, XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, 0, XmNrightAttachment,
                XmATTACH_WIDGET, XmNrightWidget, logo, XmNbottomAttachment, XmATTACH_FORM, XmNmarginWidth, 5, nullptr);
  XtVaSetValues(logo, XmNrightAttachment, XmATTACH_FORM, XmNrightOffset, 2, XmNbottomAttachment, XmATTACH_FORM,
                XmNbottomOffset, 2, XmNmarginWidth, 0, nullptr);
  // The vertical layout hangs together through the separator: it sits on the logo at the bottom,
  // and the viewers stretch from the toolbar down to it.
  XtVaSetValues(separator, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, XmNbottomAttachment,
                XmATTACH_WIDGET, XmNbottomWidget, logo, XmNmargin, 5, nullptr);
  // Both viewers get the same attachments and so fill the same area; setWalkViewer shows one and
  // hides the other.
  SoXtViewer *viewers[] = {walkViewer, examinerViewer};
  for (SoXtViewer *v : viewers)
    XtVaSetValues(v->getWidget(), XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, toolbar, XmNtopOffset, 5,
                  XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, 0, XmNrightAttachment, XmATTACH_FORM, XmNrightOffset,
                  0, XmNbottomAttachment, XmATTACH_WIDGET, XmNbottomWidget, separator, nullptr);

  XtManageChild(form);
  XtManageChild(menuBar);
  XtManageChild(toolbar);
  XtManageChild(logo);
  XtManageChild(separator);
  chrome->arrange(this);
  // No viewer is current yet, so this shows the examiner without handing over a camera.
  setWalkViewer(FALSE);
  return form;
}

void VrmlViewer::setWalkViewer(int walk) {
  if (walkViewer == nullptr || examinerViewer == nullptr) return;
  SoXtViewer *target = walk ? static_cast<SoXtViewer *>(walkViewer) : static_cast<SoXtViewer *>(examinerViewer);
  // Done before the early return, so a request for the walk viewer ends an examiner animation in
  // any case.
  if (walk) examinerViewer->stopAnimating();
  if (target == currentViewer) return;
  if (currentViewer != nullptr) {
    currentViewer->setAutoRedraw(FALSE);
    SoCamera *camera = currentViewer->getCamera();
    // Held through the handover: target may put a camera of its own in this one's place, and
    // follow still needs the old one to compare and to take its name.
    if (camera != nullptr) camera->ref();
    target->setAutoRedraw(TRUE);
    target->setBackgroundColor(currentViewer->getBackgroundColor());
    target->setCamera(camera);
    mover.follow(target, camera);
    // The new viewer is shown before the old one is hidden, so the area is not left empty in
    // between.
    target->show();
    currentViewer->hide();
    if (camera != nullptr) camera->unref();
  } else {
    target->setAutoRedraw(TRUE);
    target->show();
  }
  currentViewer = target;
  governor.addOverlayScene();
}

// There is no separate flag: the light is on exactly when it is a child of the root.
int VrmlViewer::isHeadlightOn() const { return root->findChild(headlight) >= 0; }

void VrmlViewer::setHeadlightOn(int on) {
  // The root's children change under a picture being finished: it ends.
  if (walkViewer != nullptr) walkViewer->stopFinishing();
  if (examinerViewer != nullptr) examinerViewer->stopFinishing();
  const int at = root->findChild(headlight);
  // Index 0 puts the light ahead of the world, since a light in Open Inventor reaches only what is
  // traversed after it.
  if (on && at < 0) root->insertChild(headlight, 0);
  if (!on && at >= 0) root->removeChild(at);
}

void VrmlViewer::setJumpCutOn(int on) {
  // ViewpointMover reads this same preference to choose between a cut and its own two-second
  // animation; the seek time gives the viewers' seeks the matching behaviour.
  preferences.jumpCuts = on;
  const float seconds = on ? 0.0f : 2.0f;
  if (walkViewer != nullptr) walkViewer->setSeekTime(seconds);
  if (examinerViewer != nullptr) examinerViewer->setSeekTime(seconds);
}

void VrmlViewer::setDashboardEnabled(int on) {
  // Both sides are reduced to true or false, so 2 counts as the same setting as 1.
  if ((on != 0) == (preferences.showDashboard != 0)) return;
  preferences.showDashboard = on;
  if (walkViewer != nullptr) walkViewer->setDashboardEnabled(on);
  if (examinerViewer != nullptr) examinerViewer->setDashboardEnabled(on);
}

void VrmlViewer::multiplyMotionSpeed(float f) {
  // A factor of 0 is refused because no later factor could bring the speed back from zero.
  if (f == 1.0f || f == 0.0f) return;
  motionSpeed *= f;
  if (walkViewer != nullptr) walkViewer->multiplyMotionSpeed(f);
  if (examinerViewer != nullptr) examinerViewer->multiplyMotionSpeed(f);
}

void VrmlViewer::resetMotionSpeed() {
  motionSpeed = 1.0f;
  if (walkViewer != nullptr) walkViewer->resetMotionSpeed();
  if (examinerViewer != nullptr) examinerViewer->resetMotionSpeed();
  // A speed the world asked for is the base to return to, so it replaces the viewers' own default
  // when there is one.
  if (speedHint) setMotionSpeed(hintSpeed);
}

void VrmlViewer::setMotionSpeed(float s) {
  // motionSpeed holds the user's factor on top of the base speed, not the speed itself. Setting 3
  // leaves it at 1; a later multiplyMotionSpeed(2) makes it 2 and the viewers' speed 6.
  motionSpeed = 1.0f;
  if (walkViewer != nullptr) walkViewer->setMotionSpeed(s);
  if (examinerViewer != nullptr) examinerViewer->setMotionSpeed(s);
}

SbBool VrmlViewer::eventCB(void *window, XAnyEvent *event) {
  if (event->type != KeyPress) return FALSE;
  // Index 0 asks for the key without modifiers, so Escape also works with Shift held. TRUE tells
  // the viewer that the event is used up.
  if (XLookupKeysym(reinterpret_cast<XKeyEvent *>(event), 0) != XK_Escape) return FALSE;
  static_cast<VrmlViewer *>(window)->stopLoading();
  return TRUE;
}

// --- message line -------------------------------------------------------

namespace {

// The anchor pointer: an arrow with a small chain link, 24 x 24, LSB first.
const unsigned char anchorCursorBits[] = {
    0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x0e, 0x00, 0x00, 0x1e, 0x00, 0x00, 0x3e, 0x00, 0x00, 0x7e, 0x00, 0x00,
    0xfe, 0x00, 0x00, 0xfe, 0x01, 0x00, 0xfe, 0x03, 0x00, 0x7e, 0x00, 0x00, 0x76, 0x00, 0x00, 0xe2, 0x00, 0x00,
    0xe0, 0x00, 0x00, 0xc0, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0xde, 0x03, 0x00, 0x21, 0x04, 0x80, 0x40, 0x08,
    0x80, 0x7f, 0x08, 0x80, 0x40, 0x08, 0x00, 0x21, 0x04, 0x00, 0xde, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

}  // namespace

const char *const VrmlViewer::budgetDetailTexts[] = {
    " ", " The world is drawn at lower detail (plainer shapes, no textures): it takes too long to draw whole.",
    " The world is drawn as lines: it takes too long to draw with its faces filled.",
    " The world is drawn as points: it takes too long to draw as lines or faces."};
const char *const VrmlViewer::drawingText = " Drawing the world whole (%d%% done)...";
// These are printf formats: each entry after the blank first one takes one floating-point value
// for %g.
const char *const VrmlViewer::cappedTexts[] = {
    " ", " The world is drawn at lower detail (plainer shapes, no textures): it takes more than %g s to draw whole.",
    " The world is drawn as lines: it takes more than %g s to draw whole.",
    " The world is drawn as points: it takes more than %g s to draw whole.",
    " The world is not shown: it takes more than %g s to draw whole, and too long to draw even as points."};
const char *const VrmlViewer::notDrawnText =
    " The world takes too long to draw while it moves, even at the lowest detail: it is drawn whole at rest.";

void VrmlViewer::highlightURL(const SbString &url, void *window, WWWAnchor *anchor) {
  // An empty URL means that no anchor is highlighted any more, and clears the pointer, the URL and
  // the description together. An anchor without a description leaves the description message as it
  // is.
  VrmlViewer *w = static_cast<VrmlViewer *>(window);
  // While a world is fetched the pointer stays busy (setCursor).
  if (url.getLength() == 0) {
    w->setCursor(NORMAL_CURSOR);
    w->messageLine.showURL(nullptr);
    w->setDescriptionMessage(nullptr);
  } else {
    w->setCursor(ANCHOR_CURSOR);
    w->messageLine.showURL(url.getString());
    if (anchor != nullptr && anchor->description.getValue().getLength() > 0)
      w->setDescriptionMessage(anchor->description.getValue().getString());
  }
}

void VrmlViewer::setCurrentURLString(const char *url) {
  const char *shown = " ";
  if (url != nullptr) {
    VRML::setCurrentURLString(SbString(url));
    // The marker is stored as the current URL like any other string; just the location field shows
    // words in its place.
    shown = strcmp(url, "***NOURLNAME***") == 0 ? "Browser did not send URL" : url;
  } else {
    VRML::makeCurrentURLStringEmpty();
  }
  // The temporary string from shownText lives until the end of this call, and the text field
  // copies what it is given.
  if (chrome->locationText != nullptr)
    XmTextFieldSetString(chrome->locationText, const_cast<char *>(shownText(shown).getString()));
  updateToolbarHistoryAvailability();  // Reload needs a current URL
}

void VrmlViewer::setCursor(int kind) {
  // While a world is being fetched the pointer is busy, over the view and
  // the rest of the main window, whatever else asks.
  if (worldBusy) kind = BUSY_CURSOR;
  if (kind != NORMAL_CURSOR && kind != ANCHOR_CURSOR && kind != BUSY_CURSOR) return;
  if (currentViewer == nullptr) return;
  Widget shown = currentViewer->getWidget();
  // Cursors are set on X windows, and a widget has one only after it is realized.
  if (shown == nullptr || !XtIsRealized(shown)) return;
  Display *dpy = XtDisplay(shown);
  if (kind == ANCHOR_CURSOR && chrome->anchorCursor == 0) {
    XColor red;
    red.red = 65535;
    red.green = red.blue = 0;
    red.flags = DoRed | DoGreen | DoBlue;
    Pixmap pix = XCreateBitmapFromData(dpy, XtWindow(shown), reinterpret_cast<const char *>(anchorCursorBits), 24, 24);
    // The bitmap serves as both shape and mask, so set bits are drawn and the rest is transparent.
    // The server keeps what it needs, so the pixmap can be freed right after.
    chrome->anchorCursor = XCreatePixmapCursor(dpy, pix, pix, &red, &red, 1, 2);
    XFreePixmap(dpy, pix);
  }
  if (kind == BUSY_CURSOR && chrome->busyCursor == 0) chrome->busyCursor = XCreateFontCursor(dpy, XC_watch);
  // The normal pointer is 0, which means removing the cursor so that the parent window's shows
  // through. It is not skipped when repeated, unlike the other two.
  const Cursor c = kind == ANCHOR_CURSOR ? chrome->anchorCursor : (kind == BUSY_CURSOR ? chrome->busyCursor : 0);
  if (c != 0 && c == chrome->currentCursor) return;
  // Both viewers take it (the world may switch them while it holds); the
  // rest of the main window takes only the busy one.
  SoXtViewer *views[] = {walkViewer, examinerViewer};
  for (SoXtViewer *v : views) {
    Widget w = v != nullptr ? v->getWidget() : nullptr;
    if (w == nullptr || !XtIsRealized(w)) continue;
    if (c != 0)
      XDefineCursor(dpy, XtWindow(w), c);
    else
      XUndefineCursor(dpy, XtWindow(w));
  }
  Widget main = getWidget();
  if (main != nullptr && XtIsRealized(main)) {
    if (kind == BUSY_CURSOR)
      XDefineCursor(dpy, XtWindow(main), c);
    else
      XUndefineCursor(dpy, XtWindow(main));
  }
  chrome->currentCursor = c;
  // Sends the requests now; otherwise they could wait in Xlib's buffer until the program next
  // reads events.
  XFlush(dpy);
}

void VrmlViewer::doMessageAlarmCB(void *window, SoSensor *) {
  VrmlViewer *w = static_cast<VrmlViewer *>(window);
  if (w->shownProgress.state == FETCH_REQUESTED) w->session->setFetchingState(FETCH_IDLE);
}

void VrmlViewer::showRestingMessage() {
  // Outside the idle state the line belongs to a fetch in progress and is left alone.
  if (shownProgress.state == FETCH_IDLE) showProgress(restingProgress);
}

// The sensor runs once the program is idle, so several calls before then lead to a single reset.
void VrmlViewer::resetFetchMessageSoon() { resetFetchMessageSensor->schedule(); }

void VrmlViewer::resetFetchMessageCB(void *window, SoSensor *) {
  VrmlViewer *w = static_cast<VrmlViewer *>(window);
  // While a world is still being fetched, setCursor turns this into the busy pointer.
  w->setCursor(NORMAL_CURSOR);
  // Nothing queued any more: the fetches are over.
  if (!w->restingProgress.active) w->session->setFetchingState(FETCH_IDLE);
}

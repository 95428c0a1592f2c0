// The main window: construction, widget layout, menus, location line,
// message line and the small switches the menus call.
#include "VrmlViewer.h"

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

#include <cstdlib>
#include <cstring>

#include "SoCallback.h"
#include "SoGLRenderAction.h"
#include "SoCamera.h"
#include "SoDirectionalLight.h"
#include "SoIdleSensor.h"
#include "SoXt.h"
#include "VRML.h"
#include "VrmlSeparator.h"
#include "VrmlTexture2.h"
#include "WWWAnchor.h"

VrmlViewer *viewer = nullptr;
// Shared by all windows; null until setWalkViewer has picked a viewer.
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

void VrmlViewer::constructorCommon(SbBool buildNow) {
  // The callbacks are registered once, with the first window as their data; windows made later do
  // not replace it.
  if (firstTime) {
    WWWAnchor::setHighlightURLCallBack(highlightURL, this);
    WWWAnchor::setFetchURLCallBack(fetchAnchorURL, this);
    WWWInline::setFetchURLCallBack(fetchInlineURL, this);
    VrmlTexture2::setFetchURLCallBack(fetchTextureURL, this);
    firstTime = 0;
  }
  currentViewer = nullptr;
  sceneInfo = "";
  URL::preferences = &preferences;

  // The root has to exist before buildWidget runs, because setupViewer hands it to both viewers.
  root = new VrmlSeparator;
  root->renderCaching = SoSeparator::OFF;
  root->boundingBoxCaching = SoSeparator::OFF;
  root->ref();
  headlight = new SoDirectionalLight;
  // This reference keeps the light alive while setHeadlightOn has it out of the root.
  headlight->ref();
  motionSpeed = 1.0f;

  // Without buildNow no widgets are made here, and setFetchingState below counts on setMessage
  // returning early when there is no message area.
  if (buildNow) setBaseWidget(buildWidget(getParentWidget()));

  setIconTitle("Glimmora");
  updateWindowTitle();
  setFetchingState(FETCH_IDLE);
  fetchRequestSensor = new SoIdleSensor(fetchRequestSensorCB, this);
}

VrmlViewer::~VrmlViewer() {
  purgeOutstandingURLRequests();
  // The viewers go before the root is released, since both show it as their scene graph.
  delete walkViewer;
  delete examinerViewer;
  currentViewer = nullptr;
  if (scene != nullptr) scene->unref();
  root->unref();
  headlight->unref();
  if (savedCamera != nullptr) savedCamera->unref();
  delete fetchRequestSensor;
  if (busyCursor != 0 && getWidget() != nullptr) XFreeCursor(XtDisplay(getWidget()), busyCursor);
  // Another window may have become the global one, so it is cleared only if it still names this
  // window.
  if (viewer == this) viewer = nullptr;
}

namespace {

// The label doubles as the widget name, which Motif shows as the text when no label string is
// given.
Widget menuItem(Widget menu, const char *label, XtCallbackProc cb, XtPointer data) {
  Widget item = XtVaCreateManagedWidget(label, xmPushButtonWidgetClass, menu, nullptr);
  XtAddCallback(item, XmNactivateCallback, cb, data);
  return item;
}

// The menu stays unmanaged; the cascade button posts it through XmNsubMenuId.
Widget pulldown(Widget bar, const char *label) {
  Widget menu = XmCreatePulldownMenu(bar, const_cast<char *>(label), nullptr, 0);
  XtVaCreateManagedWidget(label, xmCascadeButtonWidgetClass, bar, XmNsubMenuId, menu, nullptr);
  return menu;
}

// The cast is unchecked, so the client data registered with these callbacks must be the VrmlViewer
// pointer itself.
VrmlViewer *windowOf(XtPointer data) { return static_cast<VrmlViewer *>(data); }

void openFileCB(Widget, XtPointer d, XtPointer) {
  // Stored before the call, because Save As uses the same getFileName and differs only in its
  // mode, 2 instead of 1.
  windowOf(d)->fileMode = 1;
  windowOf(d)->getFileName();
}
void openLocationCB(Widget, XtPointer d, XtPointer) {
  windowOf(d)->fileMode = 0;
  windowOf(d)->getLocation();
}
void saveAsCB(Widget, XtPointer d, XtPointer) {
  windowOf(d)->fileMode = 2;
  windowOf(d)->getFileName();
}
void docInfoCB(Widget, XtPointer d, XtPointer) {
  windowOf(d)->fillDocumentInfo();
  XtManageChild(windowOf(d)->showDocumentInfo());
}
void viewSourceCB(Widget, XtPointer d, XtPointer) {
  windowOf(d)->fileMode = 6;
  windowOf(d)->createSourceView();
}
void exitCB(Widget, XtPointer, XtPointer) { exit(0); }
void backCB(Widget, XtPointer d, XtPointer) { windowOf(d)->goBack(); }
void forwardCB(Widget, XtPointer d, XtPointer) { windowOf(d)->goForward(); }
void reloadCB(Widget, XtPointer d, XtPointer) { windowOf(d)->reload(); }
void historyCB(Widget, XtPointer d, XtPointer) {
  windowOf(d)->fileMode = 20;
  windowOf(d)->createHistoryView();
}
void headlightCB(Widget, XtPointer d, XtPointer) { windowOf(d)->setHeadlightOn(!windowOf(d)->isHeadlightOn()); }
void walkCB(Widget, XtPointer d, XtPointer) { windowOf(d)->setWalkViewer(TRUE); }
void examinerCB(Widget, XtPointer d, XtPointer) { windowOf(d)->setWalkViewer(FALSE); }
// Faster and Slower undo each other: 5 times 0.2 is 1, apart from rounding.
void fasterCB(Widget, XtPointer d, XtPointer) { windowOf(d)->multiplyMotionSpeed(5.0f); }
void slowerCB(Widget, XtPointer d, XtPointer) { windowOf(d)->multiplyMotionSpeed(0.2f); }
void stopCB(Widget, XtPointer d, XtPointer) { windowOf(d)->stopLoading(); }
void aboutCB(Widget, XtPointer d, XtPointer) { windowOf(d)->getAboutGlimmora(); }
void aboutKRVCB(Widget, XtPointer d, XtPointer) { windowOf(d)->getAboutKRV(); }

void locationActivateCB(Widget w, XtPointer d, XtPointer) {
  // The text is a copy owned by the caller, hence XtFree. Pressing Return in an empty field
  // fetches nothing.
  char *text = XmTextFieldGetString(w);
  if (text != nullptr) {
    if (text[0] != '\0') windowOf(d)->fetchURL(SbString(text));
    XtFree(text);
  }
}

}  // namespace

// Returns the bar unmanaged; buildWidget attaches it to the form and then manages it.
Widget VrmlViewer::buildMenuBar(Widget parentForm) {
  Widget bar = XmCreateMenuBar(parentForm, const_cast<char *>("menuBar"), nullptr, 0);
  Widget file = pulldown(bar, "File");
  menuItem(file, "Open File...", openFileCB, this);
  menuItem(file, "Open Location...", openLocationCB, this);
  menuItem(file, "Save As...", saveAsCB, this);
  menuItem(file, "Document Info", docInfoCB, this);
  menuItem(file, "View Source", viewSourceCB, this);
  XtVaCreateManagedWidget("sep", xmSeparatorWidgetClass, file, nullptr);
  menuItem(file, "Exit", exitCB, this);
  Widget go = pulldown(bar, "Go");
  menuItem(go, "Back", backCB, this);
  menuItem(go, "Forward", forwardCB, this);
  menuItem(go, "Reload", reloadCB, this);
  menuItem(go, "Stop Loading", stopCB, this);
  menuItem(go, "View History...", historyCB, this);
  Widget view = pulldown(bar, "Viewer");
  menuItem(view, "Walk", walkCB, this);
  menuItem(view, "Examiner", examinerCB, this);
  menuItem(view, "Headlight", headlightCB, this);
  menuItem(view, "Faster", fasterCB, this);
  menuItem(view, "Slower", slowerCB, this);
  Widget help = pulldown(bar, "Help");
  menuItem(help, "About Glimmora...", aboutCB, this);
  menuItem(help, "About KRV...", aboutKRVCB, this);
  return bar;
}

Widget VrmlViewer::buildLocationLine(Widget parentForm) {
  Widget line = XtVaCreateWidget("toolbar", xmFormWidgetClass, parentForm, nullptr);
  Widget label = XtVaCreateManagedWidget("Location:", xmLabelWidgetClass, line, XmNleftAttachment, XmATTACH_FORM,
                                         XmNtopAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM,
                                         nullptr);
  // Attached to the label on the left and the form on the right, so the text field takes up any
  // change in width.
  locationText = XtVaCreateManagedWidget("locationText", xmTextFieldWidgetClass, line, XmNleftAttachment,
                                         XmATTACH_WIDGET, XmNleftWidget, label, XmNrightAttachment,
                                         XmATTACH_FORM, XmNtopAttachment, XmATTACH_FORM, nullptr);
  XtAddCallback(locationText, XmNactivateCallback, locationActivateCB, this);
  return line;
}

void VrmlViewer::setupViewer(SoXtViewer *v, const char *componentTitle) {
  v->setTitle(componentTitle);
  v->setBorder(FALSE);
  // The viewer's own light stays off because the window keeps its headlight in the root, where
  // both viewers share it.
  v->setHeadlight(FALSE);
  v->setViewing(FALSE);
  v->setSceneGraph(root);
  v->setEventCallback(eventCB, this);
  // Redrawing starts off for both viewers; setWalkViewer turns it on for the one it shows.
  v->setAutoRedraw(FALSE);
}

// Stacks the window in a form: menu bar and location line from the top, message line and separator
// from the bottom, and the viewers in what is left. A widget must exist before another can be
// attached to it, so creation comes first and the attachments follow.
Widget VrmlViewer::buildWidget(Widget parent) {
  form = XtVaCreateWidget("", xmFormWidgetClass, parent, XmNwidth, 870, XmNheight, 672, nullptr);
  menuBar = buildMenuBar(form);
  toolbar = buildLocationLine(form);

  walkViewer = GLIMMORA_MAKE_WALK_VIEWER(form);
  setupViewer(walkViewer, " (Walk Viewer)");
  walkViewer->setDashboardEnabled(FALSE);
  examinerViewer = GLIMMORA_MAKE_EXAMINER_VIEWER(form);
  setupViewer(examinerViewer, " (Examiner Viewer)");
  examinerViewer->setDashboardEnabled(FALSE);
  // Has to follow the creation of the viewers, as setJumpCutOn skips any that are null.
  setJumpCutOn(preferences.jumpCuts);

  separator = XtVaCreateWidget("", xmSeparatorGadgetClass, form, nullptr);
  XmString blank = XmStringCreateLocalized(const_cast<char *>(" "));
  msgArea = XtVaCreateManagedWidget("msgArea", xmLabelWidgetClass, form, XmNalignment, XmALIGNMENT_BEGINNING,
                                    XmNlabelString, blank, nullptr);
  // The label keeps its own copy of the string, so this one can be freed.
  XmStringFree(blank);

  XtVaSetValues(menuBar, XmNtopAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment,
                XmATTACH_FORM, nullptr);
  XtVaSetValues(toolbar, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, menuBar, XmNleftAttachment,
                XmATTACH_FORM, XmNleftOffset, 0, XmNrightAttachment, XmATTACH_FORM, XmNrightOffset, 0, nullptr);
  XtVaSetValues(msgArea, XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, 0, XmNrightAttachment, XmATTACH_FORM,
                XmNbottomAttachment, XmATTACH_FORM, XmNmarginWidth, 5, nullptr);
  XtVaSetValues(separator, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM,
                XmNbottomAttachment, XmATTACH_WIDGET, XmNbottomWidget, msgArea, XmNmargin, 5, nullptr);
  // Both viewers get the same attachments and thus the same place; setWalkViewer decides which one
  // is seen.
  SoXtViewer *viewers[] = {walkViewer, examinerViewer};
  for (SoXtViewer *v : viewers)
    XtVaSetValues(v->getWidget(), XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, toolbar, XmNtopOffset, 5,
                  XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, 0, XmNrightAttachment, XmATTACH_FORM,
                  XmNrightOffset, 0, XmNbottomAttachment, XmATTACH_WIDGET, XmNbottomWidget, separator, nullptr);

  XtManageChild(form);
  XtManageChild(menuBar);
  XtManageChild(toolbar);
  XtManageChild(separator);
  // When the constructor builds the window, currentViewer is still null here, so the examiner is
  // simply shown with no camera to take over.
  setWalkViewer(FALSE);
  return form;
}

// Switches viewers while keeping the view: camera and background color move from the old viewer to
// the new one. Before both viewers exist it does nothing.
void VrmlViewer::setWalkViewer(int walk) {
  if (walkViewer == nullptr || examinerViewer == nullptr) return;
  SoXtViewer *target = walk ? static_cast<SoXtViewer *>(walkViewer) : static_cast<SoXtViewer *>(examinerViewer);
  // Done before the early return, so choosing Walk stops an examiner animation even if the walk
  // viewer is already current.
  if (walk) examinerViewer->stopAnimating();
  if (target == currentViewer) return;
  if (currentViewer != nullptr) {
    currentViewer->setAutoRedraw(FALSE);
    SoCamera *camera = currentViewer->getCamera();
    // The extra reference keeps the camera alive while it passes from one viewer to the other.
    if (camera != nullptr) camera->ref();
    target->setAutoRedraw(TRUE);
    target->setBackgroundColor(currentViewer->getBackgroundColor());
    target->setCamera(camera);
    // The new viewer is shown before the old one is hidden, so one of them stays on view during
    // the switch.
    target->show();
    currentViewer->hide();
    if (camera != nullptr) camera->unref();
  } else {
    target->setAutoRedraw(TRUE);
    target->show();
  }
  currentViewer = target;
}

// No separate flag is kept: the headlight is on exactly when it is a child of the root.
int VrmlViewer::isHeadlightOn() const { return root->findChild(headlight) >= 0; }

void VrmlViewer::setHeadlightOn(int on) {
  const int at = root->findChild(headlight);
  // Index 0 puts the light ahead of the scene, as a light affects only what is traversed after it.
  // The test on the index prevents a second insertion.
  if (on && at < 0) root->insertChild(headlight, 0);
  if (!on && at >= 0) root->removeChild(at);
}

void VrmlViewer::setJumpCutOn(int on) {
  preferences.jumpCuts = on;
  // A seek time of 0 jumps to the target; otherwise the move takes 2 seconds.
  const float seconds = on ? 0.0f : 2.0f;
  if (walkViewer != nullptr) walkViewer->setSeekTime(seconds);
  if (examinerViewer != nullptr) examinerViewer->setSeekTime(seconds);
}

void VrmlViewer::setDashboardEnabled(int on) {
  // Compares truth values, so going from 1 to 5 is no change.
  if ((on != 0) == (preferences.showDashboard != 0)) return;
  preferences.showDashboard = on;
  if (walkViewer != nullptr) walkViewer->setDashboardEnabled(on);
  if (examinerViewer != nullptr) examinerViewer->setDashboardEnabled(on);
}

void VrmlViewer::multiplyMotionSpeed(float f) {
  // A factor of 1 changes nothing, and 0 is refused because no later factor could bring the speed
  // back from zero.
  if (f == 1.0f || f == 0.0f) return;
  motionSpeed *= f;
  // Both viewers are scaled, the hidden one too, so the speed is the same after a switch.
  if (walkViewer != nullptr) walkViewer->multiplyMotionSpeed(f);
  if (examinerViewer != nullptr) examinerViewer->multiplyMotionSpeed(f);
}

void VrmlViewer::resetMotionSpeed() {
  motionSpeed = 1.0f;
  if (walkViewer != nullptr) walkViewer->resetMotionSpeed();
  if (examinerViewer != nullptr) examinerViewer->resetMotionSpeed();
  // When speedHint is set, the hinted speed replaces the 1 just given to the viewers.
  if (speedHint) setMotionSpeed(hintSpeed);
}

void VrmlViewer::setMotionSpeed(float s) {
  motionSpeed = 1.0f;
  if (walkViewer != nullptr) walkViewer->setMotionSpeed(s);
  if (examinerViewer != nullptr) examinerViewer->setMotionSpeed(s);
}

void VrmlViewer::stopLoading() {
  purgeOutstandingURLRequests();
  setFetchingState(FETCH_IDLE);
}

// Returning TRUE marks the event as handled; FALSE leaves it to the viewer. Keysym index 0 ignores
// modifiers, so Shift with Escape also stops loading.
SbBool VrmlViewer::eventCB(void *window, XAnyEvent *event) {
  if (event->type != KeyPress) return FALSE;
  if (XLookupKeysym(reinterpret_cast<XKeyEvent *>(event), 0) != XK_Escape) return FALSE;
  static_cast<VrmlViewer *>(window)->stopLoading();
  return TRUE;
}

// --- message line -------------------------------------------------------

void VrmlViewer::setMessage(const char *text) {
  if (msgArea == nullptr) return;
  XmString s = XmStringCreateLocalized(const_cast<char *>(text != nullptr && text[0] != '\0' ? text : " "));
  XtVaSetValues(msgArea, XmNlabelString, s, nullptr);
  XmStringFree(s);
}

void VrmlViewer::setFetchingState(int state, int, long, long) {
  // The state is stored even if it has no text. The texts are indexed by state, so their order
  // must match the FETCH_ values, and a new state up to FETCH_PREPARING_SCENE needs its own entry.
  fetchingState = state;
  static const char *const texts[] = {" ", "Contacting host...", "Connected...", "Request sent...",
                                      "Transferring data...", "Transfer done.", "Preparing scene..."};
  if (state >= 0 && state <= FETCH_PREPARING_SCENE) setMessage(texts[state]);
}

void VrmlViewer::doURLStatusCB(URL *, void *) {}

void VrmlViewer::highlightURL(const SbString &url, void *window, WWWAnchor *) {
  // An empty URL blanks the line, because setMessage turns it into a single space.
  static_cast<VrmlViewer *>(window)->setMessage(url.getString());
}

void VrmlViewer::setCurrentURLString(const char *url) {
  const char *shown = " ";
  if (url != nullptr) {
    VRML::setCurrentURLString(SbString(url));
    // Only the displayed text is replaced; VRML has already received the marker string unchanged.
    shown = strcmp(url, "***NOURLNAME***") == 0 ? "Browser did not send URL" : url;
  } else {
    VRML::makeCurrentURLStringEmpty();
  }
  if (locationText != nullptr) XmTextFieldSetString(locationText, const_cast<char *>(shown));
}

void VrmlViewer::setBusyCursor(SbBool busy) {
  Widget w = getWidget();
  // An unrealized widget has no X window yet on which a cursor could be set.
  if (w == nullptr || !XtIsRealized(w)) return;
  Display *dpy = XtDisplay(w);
  if (busy) {
    // Made on first use and kept for later calls; the destructor frees it.
    if (busyCursor == 0) busyCursor = XCreateFontCursor(dpy, XC_watch);
    XDefineCursor(dpy, XtWindow(w), busyCursor);
  } else {
    XUndefineCursor(dpy, XtWindow(w));
  }
}

// --- governor frame callbacks --------------------------------------------

void VrmlViewer::startTimerCB(void *, SoAction *) {}

void VrmlViewer::finishedTimerCB(void *window, SoAction *action) {
  // Other kinds of action can reach this callback too, and only renders may count down.
  if (!action->isOfType(SoGLRenderAction::getClassTypeId())) return;
  VrmlViewer *w = static_cast<VrmlViewer *>(window);
  if (w->renderInFrontCountdown > 0) {
    // The message is cleared on the last counted render, unless a transfer or request is still
    // pending. Starting from 2, the first render leaves 1, the second clears the message and
    // leaves 0, and later renders do nothing.
    if (w->renderInFrontCountdown == 1 && w->fetchingState != FETCH_TRANSFERRING &&
        w->urlRequests.getLength() == 0)
      w->setFetchingState(FETCH_IDLE);
    w->renderInFrontCountdown--;
  }
}

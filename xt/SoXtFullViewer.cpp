/*
 * Surrounds a render area with Motif controls: thumb wheels, buttons, a zoom slider, a popup menu
 * and a preference sheet that act on the camera and the viewer's settings. Widget callbacks find
 * the viewer in their client data or, where that carries an item code, in XmNuserData, and then
 * call the viewer's methods. Zoom flows both ways: the controls write the camera, and a field
 * sensor on a perspective camera's height angle brings other changes back to the controls. Setters
 * called before buildWidget mostly store state, which the build then reads; widget pointers stay
 * null until built and are tested before use.
 */
#include "SoXtFullViewer.h"

#include <Xm/CascadeBG.h>
#include <Xm/Form.h>
#include <Xm/LabelG.h>
#include <Xm/PushBG.h>
#include <Xm/RowColumn.h>
#include <Xm/Scale.h>
#include <Xm/SeparatoG.h>
#include <Xm/Text.h>
#include <Xm/ToggleBG.h>
#include <locale.h>
#include <strings.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "QxThumbWheel.h"
#include "SoFieldSensor.h"
#include "SoOrthographicCamera.h"
#include "SoPerspectiveCamera.h"
#include "SoXt.h"
#include "SoXtBitmapButton.h"
#include "SoXtResource.h"
#include "SoXtViewerIcons.h"

// Static, so shared by every viewer. TRUE between drags: the first drag callback opens one
// interactive count and clears it, and the callback that ends the drag closes the count and sets
// it again.
SbBool SoXtFullViewer::firstDrag = TRUE;

namespace {

// The width of the side trims and the height of the bottom trim. setDecoration insets the render
// area by the same amount, so the two must agree or the trims would overlap the picture or leave a
// gap.
const int kTrimSize = 28;

// Menu item codes.
enum {
  // These codes travel as client data to menuPick. The draw style and buffer toggles have
  // callbacks of their own and pass plain indices instead, so the two sets of numbers never meet.
  VIEW_ALL_ITEM = 20,
  SET_HOME_ITEM = 21,
  HOME_ITEM = 22,
  HEADLIGHT_ITEM = 23,
  SEEK_ITEM = 24,
  PREF_ITEM = 25,
  VIEWING_ITEM = 26,
  DECORATION_ITEM = 27,
  COPY_VIEW_ITEM = 28,
  PASTE_VIEW_ITEM = 29,
  HELP_ITEM = 30
};

// Indices into popupToggles, not menu codes; buildPopupMenu pairs each with its menu code.
enum { HEADLIGHT_TOGGLE = 0, VIEWING_TOGGLE = 1, DECORATION_TOGGLE = 2 };
// Indices into viewerButtons and also the client data that pushButtonCB switches on. The icon
// table in createViewerButtons must keep the same order.
enum { PICK_BUTTON = 0, VIEW_BUTTON, HELP_BUTTON, HOME_BUTTON, SET_HOME_BUTTON, VIEW_ALL_BUTTON, SEEK_BUTTON };

// The draw style of each menu toggle code: 0-6 still, 7-14 move.
const SoXtViewer::DrawStyle kToggleStyles[15] = {
    SoXtViewer::STYLE_AS_IS,          SoXtViewer::STYLE_HIDDEN_LINE,    SoXtViewer::STYLE_NO_TEXTURE,
    SoXtViewer::STYLE_LOW_RESOLUTION, SoXtViewer::STYLE_WIREFRAME,      SoXtViewer::STYLE_POINTS,
    SoXtViewer::STYLE_BOUNDING_BOX,   SoXtViewer::STYLE_SAME_AS_STILL,  SoXtViewer::STYLE_NO_TEXTURE,
    SoXtViewer::STYLE_LOW_RESOLUTION, SoXtViewer::STYLE_WIREFRAME,      SoXtViewer::STYLE_LOW_RES_WIREFRAME,
    SoXtViewer::STYLE_POINTS,         SoXtViewer::STYLE_LOW_RES_POINTS, SoXtViewer::STYLE_BOUNDING_BOX};

// Must stay parallel to kToggleStyles: the submenu takes the label at index i and passes i as the
// code, and drawStyleMenuPick looks up the style at that same index.
const char *const kToggleLabels[15] = {"as is",
                                       "hidden line",
                                       "no texture",
                                       "low resolution",
                                       "wireframe",
                                       "points",
                                       "bounding box (no depth)",
                                       "move same as still",
                                       "move no texture",
                                       "move low res",
                                       "move wireframe",
                                       "move low res wireframe (no depth)",
                                       "move points",
                                       "move low res points (no depth)",
                                       "move bounding box (no depth)"};

// The menu toggle code of a move style.
int moveStyleCode(SoXtViewer::DrawStyle s) {
  // The search starts at 7 because several styles stand in both halves: STYLE_WIREFRAME is at 4 as
  // a still style and at 10 as a move style, and here the answer must be 10.
  for (int i = 7; i < 15; i++)
    if (kToggleStyles[i] == s) return i;
  // A style that is not among the move entries, such as STYLE_AS_IS, shows as "move same as
  // still".
  return 7;
}

// Created on the first call and kept for the life of the program. Only the numeric category
// matters here: numbers put in text fields get a decimal point whatever locale the application
// runs in.
locale_t cLocale() {
  static locale_t loc = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
  return loc;
}

// Small integers ride in the pointer-sized client data; going through intptr_t keeps the casts
// valid where pointers are wider than int. dataCode is the exact inverse.
XtPointer codeData(int code) { return reinterpret_cast<XtPointer>(static_cast<intptr_t>(code)); }
int dataCode(XtPointer p) { return static_cast<int>(reinterpret_cast<intptr_t>(p)); }

// The copy comes from strdup, so its owner releases it with free; null stays null, which the build
// methods read as "no text set yet".
char *copyString(const char *s) { return s != nullptr ? strdup(s) : nullptr; }

// The gadget keeps its own copy of the compound string, so the string is freed right after
// creation. The gadget comes back unmanaged; the caller attaches and manages it.
Widget labelGadget(Widget parent, const char *name, const char *text) {
  XmString xs = SoXt::encodeString(text);
  Arg args[1];
  XtSetArg(args[0], XmNlabelString, xs);
  Widget w = XmCreateLabelGadget(parent, const_cast<char *>(name), args, 1);
  XmStringFree(xs);
  return w;
}

void setLabelText(Widget w, const char *text) {
  // Lets the wheel string setters run before the bottom trim exists; the trim then picks up the
  // stored string when it is built.
  if (w == nullptr) return;
  XmString xs = SoXt::encodeString(text);
  XtVaSetValues(w, XmNlabelString, xs, nullptr);
  XmStringFree(xs);
}

// oneOfMany only chooses the look of the indicator. Nothing here makes toggles exclude one
// another; the callbacks switch the others off themselves.
Widget toggleGadget(Widget parent, const char *name, const char *text, SbBool oneOfMany, SbBool set) {
  XmString xs = SoXt::encodeString(text);
  Arg args[3];
  int n = 0;
  XtSetArg(args[n], XmNlabelString, xs);
  n++;
  XtSetArg(args[n], XmNindicatorType, oneOfMany ? XmONE_OF_MANY : XmN_OF_MANY);
  n++;
  XtSetArg(args[n], XmNset, set ? True : False);
  n++;
  Widget w = XmCreateToggleButtonGadget(parent, const_cast<char *>(name), args, n);
  XmStringFree(xs);
  return w;
}

// The time stamp of the user action behind a menu pick, handed to copyView and pasteView. A
// callback with no event, or with one that is neither a button nor a key event, yields
// CurrentTime.
Time eventTimeOf(XtPointer callData) {
  XmAnyCallbackStruct *cb = static_cast<XmAnyCallbackStruct *>(callData);
  if (cb == nullptr || cb->event == nullptr) return CurrentTime;
  switch (cb->event->type) {
    case ButtonPress:
    case ButtonRelease:
      return cb->event->xbutton.time;
    case KeyPress:
    case KeyRelease:
      return cb->event->xkey.time;
    default:
      return CurrentTime;
  }
}

// For callbacks whose client data is already taken by an item code: the viewer was stored in
// XmNuserData when the widget was made. Null when nothing was stored.
SoXtFullViewer *viewerOf(Widget w) {
  XtPointer data = nullptr;
  XtVaGetValues(w, XmNuserData, &data, nullptr);
  return static_cast<SoXtFullViewer *>(data);
}

// Sets the four attachment kinds only; offsets and neighbour widgets are left as they are, so
// setDecoration can set the offsets separately.
void attach(Widget w, unsigned char top, unsigned char bottom, unsigned char left, unsigned char right) {
  XtVaSetValues(w, XmNtopAttachment, top, XmNbottomAttachment, bottom, XmNleftAttachment, left, XmNrightAttachment,
                right, nullptr);
}

}  // namespace

// The base class gets FALSE for its build flag, so no widget is made before the fields below have
// their values; buildWidget reads many of them.
SoXtFullViewer::SoXtFullViewer(Widget parent, const char *name, SbBool buildInsideParent, BuildFlag flag, Type type,
                               SbBool buildNow)
    : SoXtViewer(parent, name, buildInsideParent, type, FALSE) {
  setClassName("SoXtFullViewer");
  addVisibilityChangeCallback(visibilityChangeCB, this);
  // Set ahead of the build because buildWidget gives the form the size that getSize returns.
  setSize(SbVec2s(500, 390));

  decorationOn = (flag & WITH_DECORATION) != 0;
  formWidget = renderAreaWidget = nullptr;
  leftTrimForm = bottomTrimForm = rightTrimForm = nullptr;
  zoomForm = zoomField = zoomSlider = nullptr;
  // Used without a null test by deactivate, setCamera and setCameraZoom, so it has to exist from
  // here until the destructor. It is attached to no field yet.
  zoomSensor = new SoFieldSensor(zoomSensorCB, this);
  rightWheel = bottomWheel = leftWheel = nullptr;
  rightWheelString = bottomWheelString = leftWheelString = nullptr;
  rightWheelValue = bottomWheelValue = leftWheelValue = 0.0f;
  rightWheelLabel = bottomWheelLabel = leftWheelLabel = nullptr;
  viewerButtonWidgets = new SbPList(7);
  popupEnabled = (flag & WITH_POPUP_MENU) != 0;
  popupWidget = nullptr;
  for (Widget &w : popupToggles) w = nullptr;
  for (Widget &w : drawStyleToggles) w = nullptr;
  for (Widget &w : bufferToggles) w = nullptr;
  popupTitle = nullptr;
  firstBuild = TRUE;
  appButtonForm = nullptr;
  appButtonList = new SbPList;
  zoomRange.setValue(1.0f, 140.0f);
  for (SoXtBitmapButton *&b : viewerButtons) b = nullptr;
  prefSheetShell = nullptr;
  prefSheetTitle = nullptr;
  seekDistWheelValue = 0.0f;
  seekDistField = nullptr;
  clipControls = nullptr;
  nearWheelValue = farWheelValue = 0.0f;
  nearField = farField = nullptr;
  stereoControls = stereoField = stereoLabel = nullptr;
  stereoWheelValue = 0.0f;
  seekTimeField = seekPointToggle = seekObjectToggle = nullptr;
  seekPercToggle = seekAbsToggle = nullptr;
  zoomMinField = zoomMaxField = nullptr;
  clipToggle = clipForm = nullptr;
  stereoToggle = stereoForm = nullptr;

  // A virtual call made in a constructor reaches this class's version, not a subclass's. A
  // subclass therefore passes FALSE and builds from its own constructor, as SoXtConstrainedViewer
  // does after setting its wheel strings.
  if (buildNow) setBaseWidget(buildWidget(getParentWidget()));
}

SoXtFullViewer::~SoXtFullViewer() {
  if (formWidget != nullptr) unregisterWidget(formWidget);
  // Taken off before the sensor is deleted, since visibilityChangeCB leads to activate and
  // deactivate, which use the sensor.
  removeVisibilityChangeCallback(visibilityChangeCB, this);
  delete zoomSensor;
  zoomSensor = nullptr;
  free(rightWheelString);
  free(bottomWheelString);
  free(leftWheelString);
  free(popupTitle);
  free(prefSheetTitle);
  for (SoXtBitmapButton *&b : viewerButtons) {
    delete b;
    b = nullptr;
  }
  delete viewerButtonWidgets;
  delete appButtonList;
  if (prefSheetShell != nullptr) {
    // Xt may put off the actual destruction until the current event has been dispatched. With the
    // callback still in place, it would then write into a viewer that no longer exists.
    XtRemoveCallback(prefSheetShell, XmNdestroyCallback, prefSheetDestroyCB, this);
    XtDestroyWidget(prefSheetShell);
    prefSheetShell = nullptr;
  }
}

// ---------------------------------------------------------------------------
// Widget and decoration

Widget SoXtFullViewer::buildWidget(Widget parent) {
  Arg args[3];
  int n = 0;
  SbVec2s size = getSize();
  // A zero width or height is not passed on, which leaves the size to the form's own geometry.
  if (size[0] > 0 && size[1] > 0) {
    XtSetArg(args[n], XmNwidth, size[0]);
    n++;
    XtSetArg(args[n], XmNheight, size[1]);
    n++;
  }
  // The form keeps its size when its children ask for another, so managing or unmanaging trims
  // changes the render area and not the window.
  XtSetArg(args[n], XmNresizePolicy, XmRESIZE_NONE);
  n++;
  const char *name = getWidgetName() != nullptr ? getWidgetName() : getDefaultWidgetName();
  formWidget = XmCreateForm(parent, const_cast<char *>(name), args, n);
  registerWidget(formWidget);

  // Resources are looked up through the form, so it must exist first, and they are read before any
  // child is made so that "decoration" and the zoom range still shape the build. A second build
  // does not read them again and so keeps later changes.
  if (firstBuild) {
    SoXtResource xr(formWidget);
    getResources(&xr);
    firstBuild = FALSE;
  }

  renderAreaWidget = SoXtRenderArea::buildWidget(formWidget);
  if (decorationOn) buildDecoration(formWidget);

  attach(renderAreaWidget, XmATTACH_FORM, XmATTACH_FORM, XmATTACH_FORM, XmATTACH_FORM);
  // setDecoration does nothing when the state is unchanged, so the flag is flipped first to force
  // one full pass. With decoration on: the flag becomes FALSE, setDecoration(TRUE) sees a change,
  // insets the render area and manages the trims.
  decorationOn = !decorationOn;
  setDecoration(!decorationOn);
  XtManageChild(renderAreaWidget);

  if (popupEnabled) buildPopupMenu();
  return formWidget;
}

// Each setting changes only when its resource is found; otherwise the value from the constructor
// stays. The two word settings ignore case, and a word that is not one of the two expected leaves
// the setting alone.
void SoXtFullViewer::getResources(SoXtResource *xr) {
  int b = 0;
  float f = 0.0f;
  char *s = nullptr;
  if (xr->getResource("decoration", "Decoration", b)) decorationOn = b ? TRUE : FALSE;
  if (xr->getResource("seekAnimationTime", "SeekAnimationTime", f)) seekAnimationTime = f;
  if (xr->getResource("seekTo", "SeekTo", s)) {
    if (strcasecmp(s, "point") == 0)
      seekToPointMode = TRUE;
    else if (strcasecmp(s, "object") == 0)
      seekToPointMode = FALSE;
  }
  if (xr->getResource("seekDistanceUsage", "SeekDistanceUsage", s)) {
    if (strcasecmp(s, "percentage") == 0)
      seekDistanceIsPercentage = TRUE;
    else if (strcasecmp(s, "absolute") == 0)
      seekDistanceIsPercentage = FALSE;
  }
  // The ends are stored as given, without a check that the minimum is below the maximum;
  // setZoomSliderPosition puts the slider at its start for such a range.
  if (xr->getResource("zoomMin", "ZoomMin", f)) zoomRange[0] = f;
  if (xr->getResource("zoomMax", "ZoomMax", f)) zoomRange[1] = f;
  if (xr->getResource("autoClipping", "AutoClipping", b)) setAutoClipping(b ? TRUE : FALSE);
  // The clipping distances live in the camera, so without a camera these two resources are not
  // even looked up.
  if (camera != nullptr && xr->getResource("nearDistance", "NearDistance", f)) camera->nearDistance = f;
  if (camera != nullptr && xr->getResource("farDistance", "FarDistance", f)) camera->farDistance = f;
}

// Makes the three trims but does not manage them; setDecoration does that, and can hide and show
// the same widgets again later.
void SoXtFullViewer::buildDecoration(Widget parent) {
  leftTrimForm = buildLeftTrim(parent);
  bottomTrimForm = buildBottomTrim(parent);
  rightTrimForm = buildRightTrim(parent);

  // The bottom trim spans the full width. The side trims end kTrimSize above the bottom edge, so
  // both lower corners belong to the bottom trim, where the wheel labels sit.
  XtVaSetValues(bottomTrimForm, XmNheight, kTrimSize, XmNbottomAttachment, XmATTACH_FORM, XmNleftAttachment,
                XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, nullptr);
  XtVaSetValues(leftTrimForm, XmNwidth, kTrimSize, XmNtopAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM,
                XmNbottomOffset, kTrimSize, XmNleftAttachment, XmATTACH_FORM, nullptr);
  XtVaSetValues(rightTrimForm, XmNwidth, kTrimSize, XmNtopAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM,
                XmNbottomOffset, kTrimSize, XmNrightAttachment, XmATTACH_FORM, nullptr);
}

void SoXtFullViewer::setDecoration(SbBool onOrOff) {
  // Reduced to exactly TRUE or FALSE because it is compared with decorationOn; a value such as 2
  // would otherwise always look like a change.
  onOrOff = onOrOff ? TRUE : FALSE;
  // Before the form exists only the wish is recorded, and buildWidget carries it out.
  if (formWidget == nullptr || onOrOff == decorationOn) {
    decorationOn = onOrOff;
    return;
  }
  decorationOn = onOrOff;
  if (decorationOn) {
    XtVaSetValues(renderAreaWidget, XmNbottomOffset, kTrimSize, XmNleftOffset, kTrimSize, XmNrightOffset, kTrimSize,
                  nullptr);
    // The trims are built on first use, so a viewer that starts without decoration does not make
    // them until it is switched on. The three are made together, and the left one stands for all
    // in this test.
    if (leftTrimForm == nullptr) buildDecoration(formWidget);
    XtManageChild(leftTrimForm);
    XtManageChild(bottomTrimForm);
    XtManageChild(rightTrimForm);
    // Switching the decoration off stopped the zoom sensor. Restarting it also schedules it, so
    // the slider and field catch up with camera changes made in the meantime.
    if (camera != nullptr && camera->isOfType(SoPerspectiveCamera::getClassTypeId()) && isVisible()) activate();
  } else {
    if (leftTrimForm != nullptr) {
      XtUnmanageChild(leftTrimForm);
      XtUnmanageChild(bottomTrimForm);
      XtUnmanageChild(rightTrimForm);
    }
    // With the offsets at zero the render area grows over the space the trims had.
    XtVaSetValues(renderAreaWidget, XmNbottomOffset, 0, XmNleftOffset, 0, XmNrightOffset, 0, nullptr);
    deactivate();
  }
  // The last argument, False, sets the toggle without calling its callback; a notification would
  // enter menuPick and switch the decoration back.
  if (popupToggles[DECORATION_TOGGLE] != nullptr)
    XmToggleButtonGadgetSetState(popupToggles[DECORATION_TOGGLE], decorationOn, False);
}

// Every wheel starts at 0 and counts 360 units a turn, so the value in a callback is in degrees.
// Wheel owners keep the last value in a field of their own and reset it to 0 whenever they make a
// new wheel.
Widget SoXtFullViewer::makeWheel(Widget parent, const char *name, SbBool vertical, XtCallbackProc cb, XtPointer data) {
  Arg args[6];
  int n = 0;
  XtSetArg(args[n], XmNvalue, 0);
  n++;
  XtSetArg(args[n], XmNangleRange, 0);
  n++;
  XtSetArg(args[n], XmNunitsPerRotation, 360);
  n++;
  XtSetArg(args[n], XmNshowHomeButton, False);
  n++;
  XtSetArg(args[n], XmNhighlightThickness, 0);
  n++;
  XtSetArg(args[n], XmNorientation, vertical ? XmVERTICAL : XmHORIZONTAL);
  n++;
  Widget w = QxCreateThumbWheel(parent, const_cast<char *>(name), args, static_cast<Cardinal>(n));
  // One procedure serves both lists; it tells a drag from the end of a drag by the callback's
  // reason.
  XtAddCallback(w, XmNvalueChangedCallback, cb, data);
  XtAddCallback(w, XmNdragCallback, cb, data);
  return w;
}

void SoXtFullViewer::buildLeftWheel(Widget parent) {
  leftWheel = makeWheel(parent, "LeftWheel", TRUE, leftWheelCB, this);
  leftWheelValue = 0.0f;
  XtVaSetValues(leftWheel, XmNbottomAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, 4,
                nullptr);
  XtManageChild(leftWheel);
}

Widget SoXtFullViewer::buildLeftTrim(Widget parent) {
  Widget form = XmCreateForm(parent, const_cast<char *>("LeftTrimForm"), nullptr, 0);
  // The wheel comes first because the application button form below is attached to it and fills
  // the space from there to the top.
  buildLeftWheel(form);
  Widget apps = buildAppButtons(form);
  XtVaSetValues(apps, XmNtopAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment,
                XmATTACH_FORM, XmNbottomAttachment, XmATTACH_WIDGET, XmNbottomWidget, leftWheel, nullptr);
  XtManageChild(apps);
  return form;
}

Widget SoXtFullViewer::buildRightTrim(Widget parent) {
  Widget form = XmCreateForm(parent, const_cast<char *>("RightTrimForm"), nullptr, 0);
  rightWheel = makeWheel(form, "RightWheel", TRUE, rightWheelCB, this);
  rightWheelValue = 0.0f;
  XtVaSetValues(rightWheel, XmNbottomAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, XmNrightOffset, 4,
                nullptr);
  XtManageChild(rightWheel);
  // Built after the wheel, to which the button form's lower edge is attached.
  Widget buttons = buildViewerButtons(form);
  XtVaSetValues(buttons, XmNtopAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment,
                XmATTACH_FORM, XmNbottomAttachment, XmATTACH_WIDGET, XmNbottomWidget, rightWheel, nullptr);
  XtManageChild(buttons);
  return form;
}

Widget SoXtFullViewer::buildBottomTrim(Widget parent) {
  Widget form = XmCreateForm(parent, const_cast<char *>("BottomTrimForm"), nullptr, 0);
  // Defaults fill in only for strings that were never set. SoXtConstrainedViewer, for one, sets
  // its three strings before the build, so they are kept here.
  if (leftWheelString == nullptr) leftWheelString = copyString("Motion Y");
  if (bottomWheelString == nullptr) bottomWheelString = copyString("Motion X");
  if (rightWheelString == nullptr) rightWheelString = copyString("Motion Z");

  leftWheelLabel = labelGadget(form, "LeftWheelLabel", leftWheelString);
  XtVaSetValues(leftWheelLabel, XmNbottomAttachment, XmATTACH_FORM, XmNbottomOffset, 5, XmNleftAttachment,
                XmATTACH_FORM, XmNleftOffset, 4, nullptr);
  bottomWheelLabel = labelGadget(form, "BottomWheelLabel", bottomWheelString);
  XtVaSetValues(bottomWheelLabel, XmNbottomAttachment, XmATTACH_FORM, XmNbottomOffset, 5, XmNleftAttachment,
                XmATTACH_WIDGET, XmNleftWidget, leftWheelLabel, XmNleftOffset, 12, nullptr);
  bottomWheel = makeWheel(form, "BottomWheel", FALSE, bottomWheelCB, this);
  bottomWheelValue = 0.0f;
  XtVaSetValues(bottomWheel, XmNbottomAttachment, XmATTACH_FORM, XmNbottomOffset, 4, XmNleftAttachment, XmATTACH_WIDGET,
                XmNleftWidget, bottomWheelLabel, XmNleftOffset, 3, nullptr);
  rightWheelLabel = labelGadget(form, "RightWheelLabel", rightWheelString);
  XtVaSetValues(rightWheelLabel, XmNbottomAttachment, XmATTACH_FORM, XmNbottomOffset, 5, XmNrightAttachment,
                XmATTACH_FORM, XmNrightOffset, 4, nullptr);
  // The zoom controls take up what is left between the bottom wheel and the right label, so both
  // of those must already exist. A wider window gives a longer slider.
  Widget zoom = buildZoomSlider(form);
  XtVaSetValues(zoom, XmNbottomAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget,
                bottomWheel, XmNleftOffset, 12, XmNrightAttachment, XmATTACH_WIDGET, XmNrightWidget, rightWheelLabel,
                XmNrightOffset, 10, nullptr);

  XtManageChild(leftWheelLabel);
  XtManageChild(bottomWheelLabel);
  XtManageChild(bottomWheel);
  XtManageChild(rightWheelLabel);
  // Zoom in degrees makes sense for a perspective camera only. For any other camera, or none, the
  // form is made but left unmanaged until setCamera brings a perspective one.
  if (camera != nullptr && camera->isOfType(SoPerspectiveCamera::getClassTypeId())) XtManageChild(zoom);
  return form;
}

Widget SoXtFullViewer::buildZoomSlider(Widget parent) {
  zoomForm = XmCreateForm(parent, const_cast<char *>("ZoomForm"), nullptr, 0);
  Widget label = labelGadget(zoomForm, "ZoomLabel", "Zoom");
  Arg args[4];
  int n = 0;
  XtSetArg(args[n], XmNminimum, 0);
  n++;
  // The scale holds whole numbers, so 0 to 1000 stands for the fraction of the zoom range;
  // zoomSliderCB and setZoomSliderPosition convert between the two.
  XtSetArg(args[n], XmNmaximum, 1000);
  n++;
  XtSetArg(args[n], XmNorientation, XmHORIZONTAL);
  n++;
  XtSetArg(args[n], XmNhighlightThickness, 0);
  n++;
  zoomSlider = XmCreateScale(zoomForm, const_cast<char *>("ZoomSlider"), args, n);
  n = 0;
  XtSetArg(args[n], XmNcolumns, 5);
  n++;
  XtSetArg(args[n], XmNhighlightThickness, 1);
  n++;
  zoomField = XmCreateText(zoomForm, const_cast<char *>("ZoomField"), args, n);

  XtVaSetValues(zoomField, XmNbottomAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, nullptr);
  XtVaSetValues(zoomSlider, XmNbottomAttachment, XmATTACH_FORM, XmNbottomOffset, 6, XmNrightAttachment, XmATTACH_WIDGET,
                XmNrightWidget, zoomField, XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, label, nullptr);
  XtVaSetValues(label, XmNbottomAttachment, XmATTACH_FORM, XmNbottomOffset, 5, XmNleftAttachment, XmATTACH_FORM,
                XmNrightOffset, 3, nullptr);

  // Without a camera both setters return at once and the controls stay as created; setCamera fills
  // them in later.
  float zoom = getCameraZoom();
  setZoomSliderPosition(zoom);
  setZoomFieldString(zoom);
  XtAddCallback(zoomSlider, XmNvalueChangedCallback, zoomSliderCB, this);
  XtAddCallback(zoomSlider, XmNdragCallback, zoomSliderCB, this);
  // The text is taken on Return, not on each keystroke, so a half-typed number never reaches the
  // camera.
  XtAddCallback(zoomField, XmNactivateCallback, zoomFieldCB, this);

  XtManageChild(label);
  XtManageChild(zoomSlider);
  XtManageChild(zoomField);
  return zoomForm;
}

Widget SoXtFullViewer::buildViewerButtons(Widget parent) {
  Widget form = XmCreateForm(parent, const_cast<char *>("ViewerButtForm"), nullptr, 0);
  createViewerButtons(form);
  // Follows the widget list that createViewerButtons filled, not the fixed button array: the first
  // hangs from the top of the form and each later one from the button before it, so list order is
  // screen order.
  for (int i = 0; i < viewerButtonWidgets->getLength(); i++) {
    Widget b = static_cast<Widget>((*viewerButtonWidgets)[i]);
    if (i == 0)
      XtVaSetValues(b, XmNtopAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, nullptr);
    else
      XtVaSetValues(b, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, (*viewerButtonWidgets)[i - 1],
                    XmNrightAttachment, XmATTACH_FORM, nullptr);
    XtManageChild(b);
  }
  return form;
}

void SoXtFullViewer::createViewerButtons(Widget parent) {
  unsigned char *const icons[7] = {so_xt_pick_bits,     so_xt_view_bits,    so_xt_help_bits, so_xt_home_bits,
                                   so_xt_set_home_bits, so_xt_see_all_bits, so_xt_seek_bits};
  for (int i = 0; i < 7; i++) {
    delete viewerButtons[i];
    // Only the pick and view buttons, 0 and 1, get TRUE here; they are the two that show a state
    // through select, while the other five just trigger an action.
    viewerButtons[i] = new SoXtBitmapButton(parent, i < 2);
    viewerButtons[i]->setIcon(reinterpret_cast<char *>(icons[i]), 24, 24);
    Widget w = viewerButtons[i]->getWidget();
    // The client data below carries the button index, so the viewer itself goes into the user
    // data, where viewerOf finds it.
    XtVaSetValues(w, XmNuserData, this, nullptr);
    XtAddCallback(w, XmNactivateCallback, pushButtonCB, codeData(i));
    viewerButtonWidgets->append(w);
  }
  // The viewing mode may have been set before the buttons existed, so the pair is brought in line
  // with it here.
  viewerButtons[viewingMode ? VIEW_BUTTON : PICK_BUTTON]->select(TRUE);
}

Widget SoXtFullViewer::buildAppButtons(Widget parent) {
  appButtonForm = XmCreateForm(parent, const_cast<char *>("AppButtForm"), nullptr, 0);
  if (appButtonList->getLength() > 0) doAppButtonLayout(0);
  return appButtonForm;
}

// Redoes the chain from start to the end of the list; buttons before start keep their places.
// After an insertion at 2 in a list that now has 5 buttons, buttons 2, 3 and 4 are attached again.
void SoXtFullViewer::doAppButtonLayout(int start) {
  int count = appButtonList->getLength();
  // Everything to be moved is unmanaged first, and managed again only when all attachments are
  // set, so the form never lays out a half-changed chain.
  for (int i = start; i < count; i++) {
    Widget b = static_cast<Widget>((*appButtonList)[i]);
    if (XtIsManaged(b)) XtUnmanageChild(b);
  }
  for (int i = start; i < count; i++) {
    Widget b = static_cast<Widget>((*appButtonList)[i]);
    XtVaSetValues(b, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_NONE, XmNbottomAttachment,
                  XmATTACH_NONE, nullptr);
    if (i == 0)
      XtVaSetValues(b, XmNtopAttachment, XmATTACH_FORM, nullptr);
    else
      XtVaSetValues(b, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, (*appButtonList)[i - 1], nullptr);
  }
  for (int i = start; i < count; i++) XtManageChild(static_cast<Widget>((*appButtonList)[i]));
}

void SoXtFullViewer::addAppPushButton(Widget newButton) {
  appButtonList->append(newButton);
  // A button at the end does not disturb the others, so only its own index is laid out.
  doAppButtonLayout(appButtonList->getLength() - 1);
}

void SoXtFullViewer::insertAppPushButton(Widget newButton, int index) {
  // An index out of range is brought to the nearest end: with 3 buttons, -4 becomes 0 and 9
  // becomes 3, which appends.
  if (index < 0) index = 0;
  if (index > appButtonList->getLength()) index = appButtonList->getLength();
  appButtonList->insert(newButton, index);
  doAppButtonLayout(index);
}

void SoXtFullViewer::removeAppPushButton(Widget oldButton) {
  int index = appButtonList->find(oldButton);
  if (index < 0) return;
  int last = appButtonList->getLength() - 1;
  appButtonList->remove(index);
  // The button that followed the removed one was attached to it and now needs a new neighbour, so
  // the layout runs from the same index. Removing the last button leaves nothing attached to it.
  if (index != last) doAppButtonLayout(index);
}

// The title is read when the menu is built, so a menu that already exists keeps its old one.
void SoXtFullViewer::setPopupMenuString(const char *name) {
  free(popupTitle);
  popupTitle = copyString(name);
}

// Takes effect when the next sheet is created; an open sheet keeps its title.
void SoXtFullViewer::setPrefSheetString(const char *name) {
  free(prefSheetTitle);
  prefSheetTitle = copyString(name);
}

void SoXtFullViewer::setBottomWheelString(const char *name) {
  free(bottomWheelString);
  bottomWheelString = copyString(name);
  // A null name blanks a label that is already on the screen, while the stored null lets a later
  // build of the trim fall back to its default text.
  setLabelText(bottomWheelLabel, name != nullptr ? name : "");
}

void SoXtFullViewer::setLeftWheelString(const char *name) {
  free(leftWheelString);
  leftWheelString = copyString(name);
  setLabelText(leftWheelLabel, name != nullptr ? name : "");
}

void SoXtFullViewer::setRightWheelString(const char *name) {
  free(rightWheelString);
  rightWheelString = copyString(name);
  setLabelText(rightWheelLabel, name != nullptr ? name : "");
}

void SoXtFullViewer::afterRealizeHook() { SoXtViewer::afterRealizeHook(); }

void SoXtFullViewer::hide() {
  SoXtViewer::hide();
  // The destroy callback is still in place here, so it clears prefSheetShell and the pointers to
  // the sheet's fields. The next "Preferences..." pick then builds a new sheet from the current
  // settings.
  if (prefSheetShell != nullptr) XtDestroyWidget(prefSheetShell);
}

// ---------------------------------------------------------------------------
// Viewing, camera and zoom

void SoXtFullViewer::setViewing(SbBool onOrOff) {
  onOrOff = onOrOff ? TRUE : FALSE;
  if (onOrOff == viewingMode) return;
  SoXtViewer::setViewing(onOrOff);
  if (viewerButtons[VIEW_BUTTON] != nullptr) {
    // The buttons follow viewingMode as the base class left it, not the argument, so they show the
    // mode really in force. The same goes for the menu toggle below.
    viewerButtons[VIEW_BUTTON]->select(viewingMode);
    viewerButtons[PICK_BUTTON]->select(!viewingMode);
  }
  if (popupToggles[VIEWING_TOGGLE] != nullptr)
    XmToggleButtonGadgetSetState(popupToggles[VIEWING_TOGGLE], viewingMode, False);
}

void SoXtFullViewer::setCamera(SoCamera *newCamera) {
  // The sensor must leave the old camera's field before the base class replaces the camera;
  // activate attaches it to the new one.
  deactivate();
  SoXtViewer::setCamera(newCamera);
  if (camera == nullptr) return;
  if (camera->isOfType(SoPerspectiveCamera::getClassTypeId())) {
    if (zoomForm != nullptr) XtManageChild(zoomForm);
    if (isVisible()) activate();
  } else if (zoomForm != nullptr) {
    XtUnmanageChild(zoomForm);
  }
  // The controls show the new camera's zoom.
  if (zoomForm != nullptr) {
    float zoom = getCameraZoom();
    setZoomSliderPosition(zoom);
    setZoomFieldString(zoom);
  }
}

// The zoom is the height angle in degrees for a perspective camera (0.7854 radians gives 45) and
// the view height in scene units for an orthographic one. It is 0 for no camera or another kind.
float SoXtFullViewer::getCameraZoom() {
  if (camera == nullptr) return 0.0f;
  if (camera->isOfType(SoPerspectiveCamera::getClassTypeId()))
    return static_cast<SoPerspectiveCamera *>(camera)->heightAngle.getValue() * 180.0f / static_cast<float>(M_PI);
  if (camera->isOfType(SoOrthographicCamera::getClassTypeId()))
    return static_cast<SoOrthographicCamera *>(camera)->height.getValue();
  return 0.0f;
}

void SoXtFullViewer::setCameraZoom(float zoom) {
  if (camera == nullptr) return;
  // Detached during the write so that the viewer's own change does not come back through
  // zoomSensorCB. The callers update the slider or the field themselves.
  zoomSensor->detach();
  if (camera->isOfType(SoPerspectiveCamera::getClassTypeId()))
    static_cast<SoPerspectiveCamera *>(camera)->heightAngle = zoom * static_cast<float>(M_PI) / 180.0f;
  else if (camera->isOfType(SoOrthographicCamera::getClassTypeId()))
    static_cast<SoOrthographicCamera *>(camera)->height = zoom;
  attachZoomSensor();
}

// Attaches only where the sensor has something to do: a perspective camera, a visible viewer and
// no field attached yet. Unlike activate it does not schedule the sensor, as the controls are
// already up to date here.
void SoXtFullViewer::attachZoomSensor() {
  if (camera != nullptr && camera->isOfType(SoPerspectiveCamera::getClassTypeId()) && isVisible() &&
      zoomSensor->getAttachedField() == nullptr)
    zoomSensor->attach(&static_cast<SoPerspectiveCamera *>(camera)->heightAngle);
}

void SoXtFullViewer::setZoomSliderPosition(float zoom) {
  if (camera == nullptr || zoomSlider == nullptr) return;
  // A range that is empty or reversed puts the slider at its start.
  float span = zoomRange[1] - zoomRange[0];
  float f = span > 0.0f ? (zoom - zoomRange[0]) / span : 0.0f;
  // Written as a negated test so that a value that is not a number also ends at 0.
  if (!(f > 0.0f)) f = 0.0f;
  if (f > 1.0f) f = 1.0f;
  // The square root gives small zooms more of the slider's travel. With the range 1 to 140, a zoom
  // of 45 gives f = 44/139 = 0.317, its root is 0.563, and the slider stands at 562; without the
  // root it would stand at 316.
  int value = static_cast<int>(std::sqrt(f) * 1000.0f);
  XmScaleSetValue(zoomSlider, value);
}

void SoXtFullViewer::setFieldText(Widget field, const char *format, float value) {
  if (field == nullptr) return;
  char text[64];
  // uselocale changes the locale of the calling thread only, and the old one is put back right
  // after the number is formatted.
  locale_t old = uselocale(cLocale());
  snprintf(text, sizeof text, format, static_cast<double>(value));
  uselocale(old);
  XmTextSetString(field, text);
}

// TRUE only for text that converts to a finite number, so infinities are turned down. Callers must
// not use value after FALSE; they write the current setting back into the field instead. The text
// from Motif is a copy and is released with XtFree.
SbBool SoXtFullViewer::readNumber(Widget field, float &value) {
  char *text = XmTextGetString(field);
  SbBool ok = SoXtResource::convert(text, value);
  XtFree(text);
  return ok && std::isfinite(value);
}

void SoXtFullViewer::setZoomFieldString(float zoom) {
  if (camera == nullptr || zoomField == nullptr) return;
  setFieldText(zoomField, "%.1f", zoom);
}

void SoXtFullViewer::zoomSliderCB(Widget, XtPointer clientData, XtPointer callData) {
  SoXtFullViewer *v = static_cast<SoXtFullViewer *>(clientData);
  XmScaleCallbackStruct *cb = static_cast<XmScaleCallbackStruct *>(callData);
  SbBool drag = cb->reason == XmCR_DRAG;
  // Counted once for the whole drag; later drag callbacks find firstDrag cleared.
  if (drag && firstDrag) {
    v->interactiveCountInc();
    firstDrag = FALSE;
  }
  // A change without a drag, such as a click in the trough, arrives with firstDrag still TRUE and
  // sets the zoom without touching the count. The change that ends a drag only closes the count,
  // since the last drag callback has already set the zoom.
  if (drag || firstDrag) {
    float f = cb->value / 1000.0f;
    // The inverse of setZoomSliderPosition: the fraction is squared. With the range 1 to 140, a
    // slider value of 500 gives 1 + 0.25 * 139 = 35.75.
    float zoom = v->zoomRange[0] + f * f * (v->zoomRange[1] - v->zoomRange[0]);
    v->setCameraZoom(zoom);
    v->setZoomFieldString(zoom);
  } else {
    v->interactiveCountDec();
    firstDrag = TRUE;
  }
}

void SoXtFullViewer::zoomFieldCB(Widget w, XtPointer clientData, XtPointer) {
  SoXtFullViewer *v = static_cast<SoXtFullViewer *>(clientData);
  float zoom = 0.0f;
  if (readNumber(w, zoom) && zoom > 0.0f) {
    // The angle must stay above 0 and below 180 degrees for a perspective camera. An orthographic
    // height has no upper limit, so it is not clamped.
    if (v->camera != nullptr && v->camera->isOfType(SoPerspectiveCamera::getClassTypeId())) {
      if (zoom < 0.01f) zoom = 0.01f;
      if (zoom > 179.99f) zoom = 179.99f;
    }
    // A typed zoom outside the slider's range widens the range. Typing 150 with the range 1 to 140
    // moves the upper end to 150, and the slider then stands at its end.
    if (zoom < v->zoomRange[0]) v->zoomRange[0] = zoom;
    if (zoom > v->zoomRange[1]) v->zoomRange[1] = zoom;
    v->setCameraZoom(zoom);
    v->setZoomSliderPosition(zoom);
  } else {
    // Text that is no number, or not above 0, changes nothing; the line after this branch writes
    // the camera's own zoom back into the field.
    zoom = v->getCameraZoom();
  }
  v->setZoomFieldString(zoom);
  XmProcessTraversal(SoXt::getShellWidget(w), XmTRAVERSE_CURRENT);
}

void SoXtFullViewer::activate() {
  if (camera != nullptr && camera->isOfType(SoPerspectiveCamera::getClassTypeId())) {
    if (zoomSensor->getAttachedField() == nullptr)
      zoomSensor->attach(&static_cast<SoPerspectiveCamera *>(camera)->heightAngle);
    // Scheduled even though no field has changed: the camera may have been zoomed while the sensor
    // was detached, and the controls must catch up.
    zoomSensor->schedule();
  }
}

void SoXtFullViewer::deactivate() {
  zoomSensor->detach();
  // Detaching alone is not relied on to drop a trigger that is already queued; without this,
  // zoomSensorCB could still run for the camera that was left behind.
  zoomSensor->unschedule();
}

void SoXtFullViewer::zoomSensorCB(void *userData, SoSensor *) {
  SoXtFullViewer *v = static_cast<SoXtFullViewer *>(userData);
  // zoomForm is null as long as the decoration has never been built, and then there are no
  // controls to update.
  if (!v->isVisible() || v->zoomForm == nullptr) return;
  float zoom = v->getCameraZoom();
  v->setZoomSliderPosition(zoom);
  v->setZoomFieldString(zoom);
}

void SoXtFullViewer::visibilityChangeCB(void *userData, SbBool visible) {
  SoXtFullViewer *v = static_cast<SoXtFullViewer *>(userData);
  if (visible)
    v->activate();
  else
    v->deactivate();
}

// ---------------------------------------------------------------------------
// Wheels and buttons

void SoXtFullViewer::rightWheelMotion(float) {}
// Empty here, so turning a wheel does nothing until a subclass gives it a meaning. The argument is
// the wheel's total angle in radians, not a step; subclasses subtract the last value, as
// SoXtConstrainedViewer does, and store the new one.
void SoXtFullViewer::bottomWheelMotion(float) {}
void SoXtFullViewer::leftWheelMotion(float) {}
// Start and finish bracket a drag, raising and lowering the interactive count. An override has to
// keep the two balanced.
void SoXtFullViewer::rightWheelStart() { interactiveCountInc(); }
void SoXtFullViewer::bottomWheelStart() { interactiveCountInc(); }
void SoXtFullViewer::leftWheelStart() { interactiveCountInc(); }
void SoXtFullViewer::rightWheelFinish() { interactiveCountDec(); }
void SoXtFullViewer::bottomWheelFinish() { interactiveCountDec(); }
void SoXtFullViewer::leftWheelFinish() { interactiveCountDec(); }
void SoXtFullViewer::openViewerHelpCard() {}

// which: 0 right, 1 bottom, 2 left.
void SoXtFullViewer::wheelCallback(int which, XtPointer callData) {
  QxThumbWheelCallbackStruct *cb = static_cast<QxThumbWheelCallbackStruct *>(callData);
  if (cb->reason == XmCR_DRAG) {
    // The start call is made on the first drag callback, because the wheel sends no separate one
    // when it is grabbed.
    if (firstDrag) {
      if (which == 0)
        rightWheelStart();
      else if (which == 1)
        bottomWheelStart();
      else
        leftWheelStart();
      firstDrag = FALSE;
    }
    // Degrees to radians. The right and left wheels, which are the vertical ones, pass the angle
    // negated: a value of 90 gives rightWheelMotion -1.5708 but bottomWheelMotion 1.5708.
    float radians = static_cast<float>(cb->value * M_PI / 180.0);
    if (which == 0)
      rightWheelMotion(-radians);
    else if (which == 1)
      bottomWheelMotion(radians);
    else
      leftWheelMotion(-radians);
  } else {
    if (which == 0)
      rightWheelFinish();
    else if (which == 1)
      bottomWheelFinish();
    else
      leftWheelFinish();
    // Set again after the finish call, so the next drag of this or another wheel starts a new
    // count.
    firstDrag = TRUE;
  }
}

void SoXtFullViewer::rightWheelCB(Widget, XtPointer clientData, XtPointer callData) {
  static_cast<SoXtFullViewer *>(clientData)->wheelCallback(0, callData);
}
void SoXtFullViewer::bottomWheelCB(Widget, XtPointer clientData, XtPointer callData) {
  static_cast<SoXtFullViewer *>(clientData)->wheelCallback(1, callData);
}
void SoXtFullViewer::leftWheelCB(Widget, XtPointer clientData, XtPointer callData) {
  static_cast<SoXtFullViewer *>(clientData)->wheelCallback(2, callData);
}

void SoXtFullViewer::pushButtonCB(Widget w, XtPointer clientData, XtPointer) {
  SoXtFullViewer *v = viewerOf(w);
  if (v == nullptr) return;
  switch (dataCode(clientData)) {
    // setViewing also updates both buttons of the pair, and it returns at once when the mode is
    // already the one asked for.
    case PICK_BUTTON:
      v->setViewing(FALSE);
      break;
    case VIEW_BUTTON:
      v->setViewing(TRUE);
      break;
    case HELP_BUTTON:
      v->openViewerHelpCard();
      break;
    case HOME_BUTTON:
      v->resetToHomePosition();
      break;
    case SET_HOME_BUTTON:
      v->saveHomePosition();
      break;
    case VIEW_ALL_BUTTON:
      v->viewAll();
      break;
    case SEEK_BUTTON:
      // The same button starts a seek and calls it off again.
      v->setSeekMode(!v->seekMode);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// Popup menu

void SoXtFullViewer::setPopupMenuEnabled(SbBool trueOrFalse) {
  trueOrFalse = trueOrFalse ? TRUE : FALSE;
  // Without a form there is nothing to attach the menu to; buildWidget looks at the flag later and
  // builds the menu then.
  if (formWidget == nullptr || trueOrFalse == popupEnabled) {
    popupEnabled = trueOrFalse;
    return;
  }
  popupEnabled = trueOrFalse;
  if (popupEnabled)
    buildPopupMenu();
  else
    destroyPopupMenu();
}

void SoXtFullViewer::buildPopupMenu() {
  if (popupTitle == nullptr) popupTitle = copyString("Viewer Menu");
  Arg args[1];
  // The viewer posts the menu itself: the drawing area takes the presses.
  XtSetArg(args[0], XmNpopupEnabled, False);
  popupWidget = XmCreatePopupMenu(formWidget, const_cast<char *>("menu"), args, 1);
  // Runs each time the menu comes up, so toggles can be set to the state of that moment.
  XtAddCallback(popupWidget, XmNmapCallback, menuDisplay, this);
  // The press handler goes on both the form and the drawing area, so the menu opens over either.
  // destroyPopupMenu must remove it from both with the same arguments, since Xt matches handlers
  // by procedure and data.
  XtAddEventHandler(formWidget, ButtonPressMask, False, popMenuCallback, this);
  Widget normal = getNormalWidget();
  if (normal != nullptr) XtAddEventHandler(normal, ButtonPressMask, False, popMenuCallback, this);

  // Exactly filled: title, separator, two submenus, three toggles and the preferences button. One
  // more item needs a larger array.
  Widget items[8];
  int n = 0;
  items[n++] = labelGadget(popupWidget, "title", popupTitle);
  items[n++] = XmCreateSeparatorGadget(popupWidget, const_cast<char *>("sep"), nullptr, 0);
  items[n++] = buildFunctionsSubmenu(popupWidget);
  items[n++] = buildDrawStyleSubmenu(popupWidget);
  const struct {
    int toggle, code;
    const char *label;
    SbBool set;
  } toggles[] = {{VIEWING_TOGGLE, VIEWING_ITEM, "Viewing", viewingMode},
                 {DECORATION_TOGGLE, DECORATION_ITEM, "Decoration", decorationOn},
                 {HEADLIGHT_TOGGLE, HEADLIGHT_ITEM, "Headlight", headlightOn}};
  for (const auto &t : toggles) {
    Widget w = toggleGadget(popupWidget, t.label, t.label, FALSE, t.set);
    XtVaSetValues(w, XmNuserData, this, nullptr);
    XtAddCallback(w, XmNvalueChangedCallback, menuPick, codeData(t.code));
    popupToggles[t.toggle] = w;
    items[n++] = w;
  }
  XmString xs = SoXt::encodeString("Preferences...");
  Widget pref = XmCreatePushButtonGadget(popupWidget, const_cast<char *>("Preferences"), nullptr, 0);
  XtVaSetValues(pref, XmNlabelString, xs, XmNuserData, this, nullptr);
  XmStringFree(xs);
  XtAddCallback(pref, XmNactivateCallback, menuPick, codeData(PREF_ITEM));
  items[n++] = pref;
  // Managed in one call, so the menu computes its layout once and not once for each item.
  XtManageChildren(items, static_cast<Cardinal>(n));
}

Widget SoXtFullViewer::buildFunctionsSubmenu(Widget popup) {
  Widget menu = XmCreatePulldownMenu(popup, const_cast<char *>("functions"), nullptr, 0);
  const struct {
    const char *label;
    int code;
  } items[] = {
      {"Help", HELP_ITEM}, {"Home", HOME_ITEM}, {"Set Home", SET_HOME_ITEM},   {"View All", VIEW_ALL_ITEM},
      {"Seek", SEEK_ITEM}, {nullptr, 0},        {"Copy View", COPY_VIEW_ITEM}, {"Paste View", PASTE_VIEW_ITEM}};
  Widget buttons[8];
  int n = 0;
  for (const auto &item : items) {
    // An entry without a label stands for a separator. It still takes a place in buttons, whose 8
    // places match the 8 entries of the table.
    if (item.label == nullptr) {
      buttons[n++] = XmCreateSeparatorGadget(menu, const_cast<char *>("sep"), nullptr, 0);
      continue;
    }
    Widget b = XmCreatePushButtonGadget(menu, const_cast<char *>(item.label), nullptr, 0);
    XtVaSetValues(b, XmNuserData, this, nullptr);
    XtAddCallback(b, XmNactivateCallback, menuPick, codeData(item.code));
    buttons[n++] = b;
  }
  XtManageChildren(buttons, static_cast<Cardinal>(n));
  XmString xs = SoXt::encodeString("Functions");
  Widget cascade = XmCreateCascadeButtonGadget(popup, const_cast<char *>("Functions"), nullptr, 0);
  XtVaSetValues(cascade, XmNsubMenuId, menu, XmNlabelString, xs, nullptr);
  XmStringFree(xs);
  // The cascade button that opens the submenu is returned, not the submenu; the caller manages it
  // with the other items.
  return cascade;
}

Widget SoXtFullViewer::buildDrawStyleSubmenu(Widget popup) {
  Widget menu = XmCreatePulldownMenu(popup, const_cast<char *>("draw style"), nullptr, 0);
  // Exactly filled: 15 style toggles, 3 buffer toggles and 2 separators.
  Widget items[20];
  int n = 0;
  for (int i = 0; i < 15; i++) {
    // Divides the still styles, 0 to 6, from the move styles, 7 to 14.
    if (i == 7) items[n++] = XmCreateSeparatorGadget(menu, const_cast<char *>("sep"), nullptr, 0);
    // Created unset; menuDisplay marks the current still and move styles before the user sees
    // them.
    Widget t = toggleGadget(menu, kToggleLabels[i], kToggleLabels[i], TRUE, FALSE);
    XtVaSetValues(t, XmNuserData, this, nullptr);
    XtAddCallback(t, XmNvalueChangedCallback, drawStyleMenuPick, codeData(i));
    drawStyleToggles[i] = t;
    items[n++] = t;
  }
  items[n++] = XmCreateSeparatorGadget(menu, const_cast<char *>("sep"), nullptr, 0);
  const char *const bufferLabels[3] = {"single buffer", "double buffer", "interactive buffer"};
  for (int i = 0; i < 3; i++) {
    // The index doubles as the BufferType value: bufferStyleMenuPick casts it back, so the labels
    // must stand in the order of that enum.
    Widget t = toggleGadget(menu, bufferLabels[i], bufferLabels[i], TRUE, i == bufferType);
    XtVaSetValues(t, XmNuserData, this, nullptr);
    XtAddCallback(t, XmNvalueChangedCallback, bufferStyleMenuPick, codeData(i));
    bufferToggles[i] = t;
    items[n++] = t;
  }
  XtManageChildren(items, static_cast<Cardinal>(n));
  XmString xs = SoXt::encodeString("Draw Style");
  Widget cascade = XmCreateCascadeButtonGadget(popup, const_cast<char *>("Draw Style"), nullptr, 0);
  XtVaSetValues(cascade, XmNsubMenuId, menu, XmNlabelString, xs, nullptr);
  XmStringFree(xs);
  return cascade;
}

void SoXtFullViewer::destroyPopupMenu() {
  if (popupWidget == nullptr) return;
  if (formWidget != nullptr) XtRemoveEventHandler(formWidget, ButtonPressMask, False, popMenuCallback, this);
  Widget normal = getNormalWidget();
  if (normal != nullptr) XtRemoveEventHandler(normal, ButtonPressMask, False, popMenuCallback, this);
  XtDestroyWidget(popupWidget);
  popupWidget = nullptr;
  // The toggles go with the menu. Nulling the pointers makes setViewing, setDecoration and the
  // other users skip them until a menu is built again.
  for (Widget &w : popupToggles) w = nullptr;
  for (Widget &w : drawStyleToggles) w = nullptr;
  for (Widget &w : bufferToggles) w = nullptr;
}

void SoXtFullViewer::widgetChanged(Widget newWidget) {
  SoXtViewer::widgetChanged(newWidget);
  // The popup follows the drawing area that takes the presses.
  if (popupWidget != nullptr && newWidget != nullptr)
    XtAddEventHandler(newWidget, ButtonPressMask, False, popMenuCallback, this);
}

void SoXtFullViewer::popMenuCallback(Widget, XtPointer clientData, XEvent *event, Boolean *) {
  SoXtFullViewer *v = static_cast<SoXtFullViewer *>(clientData);
  if (v->popupWidget == nullptr || event->type != ButtonPress) return;
  unsigned int button = 0;
  XtVaGetValues(v->popupWidget, XmNwhichButton, &button, nullptr);
  // A menu whose resource names no button opens on the third one.
  if (button == 0) button = Button3;
  if (event->xbutton.button != button) return;
  // The position has to be set before the menu is managed, because managing a Motif popup menu is
  // what posts it.
  XmMenuPosition(v->popupWidget, &event->xbutton);
  XtManageChild(v->popupWidget);
}

void SoXtFullViewer::menuPick(Widget w, XtPointer clientData, XtPointer callData) {
  SoXtFullViewer *v = viewerOf(w);
  if (v == nullptr) return;
  switch (dataCode(clientData)) {
    case HELP_ITEM:
      v->openViewerHelpCard();
      break;
    case HOME_ITEM:
      v->resetToHomePosition();
      break;
    case SET_HOME_ITEM:
      v->saveHomePosition();
      break;
    case VIEW_ALL_ITEM:
      v->viewAll();
      break;
    case SEEK_ITEM:
      v->setSeekMode(!v->seekMode);
      break;
    case COPY_VIEW_ITEM:
      // The time of the pick, not the time of this call, goes with the copy.
      v->copyView(eventTimeOf(callData));
      break;
    case PASTE_VIEW_ITEM:
      v->pasteView(eventTimeOf(callData));
      break;
    case HEADLIGHT_ITEM:
      // The new state is worked out from the viewer and not from the toggle gadget, so a toggle
      // that was out of step cannot push the viewer the wrong way. The viewing and decoration
      // items do the same.
      v->setHeadlight(!v->headlightOn);
      break;
    case VIEWING_ITEM:
      v->setViewing(!v->viewingMode);
      break;
    case DECORATION_ITEM:
      v->setDecoration(!v->decorationOn);
      break;
    case PREF_ITEM:
      // A viewer has at most one sheet: while it exists it is shown again, and only after its
      // destruction is a new one made.
      if (v->prefSheetShell != nullptr)
        SoXt::show(v->prefSheetShell);
      else
        v->createPrefSheet();
      break;
    default:
      break;
  }
}

// The settings can change from code or from the buttons while the menu is down, so every toggle is
// set again as the menu appears. All sets pass False, so none of them calls a pick callback.
void SoXtFullViewer::menuDisplay(Widget, XtPointer clientData, XtPointer) {
  SoXtFullViewer *v = static_cast<SoXtFullViewer *>(clientData);
  if (v->popupToggles[HEADLIGHT_TOGGLE] != nullptr)
    XmToggleButtonGadgetSetState(v->popupToggles[HEADLIGHT_TOGGLE], v->headlightOn, False);
  if (v->popupToggles[VIEWING_TOGGLE] != nullptr)
    XmToggleButtonGadgetSetState(v->popupToggles[VIEWING_TOGGLE], v->viewingMode, False);
  if (v->popupToggles[DECORATION_TOGGLE] != nullptr)
    XmToggleButtonGadgetSetState(v->popupToggles[DECORATION_TOGGLE], v->decorationOn, False);
  for (Widget t : v->drawStyleToggles)
    if (t != nullptr) XmToggleButtonGadgetSetState(t, False, False);
  // The still styles are expected to have the same numbers as their toggles, 0 to 6, so the enum
  // value is the index. The range test drops a style that has no still entry.
  int stillCode = static_cast<int>(v->stillStyle);
  if (stillCode >= 0 && stillCode < 7 && v->drawStyleToggles[stillCode] != nullptr)
    XmToggleButtonGadgetSetState(v->drawStyleToggles[stillCode], True, False);
  // Move styles do not line up with their toggles and are looked up in the table; the result is
  // within 7 to 14, so it is a valid index.
  int moveCode = moveStyleCode(v->moveStyle);
  if (v->drawStyleToggles[moveCode] != nullptr)
    XmToggleButtonGadgetSetState(v->drawStyleToggles[moveCode], True, False);
  for (int i = 0; i < 3; i++)
    if (v->bufferToggles[i] != nullptr) XmToggleButtonGadgetSetState(v->bufferToggles[i], i == v->bufferType, False);
}

void SoXtFullViewer::drawStyleMenuPick(Widget w, XtPointer clientData, XtPointer) {
  SoXtFullViewer *v = viewerOf(w);
  int code = dataCode(clientData);
  if (v == nullptr || code < 0 || code >= 15) return;
  v->setDrawStyle(code < 7 ? STILL_STYLE : MOVE_STYLE, kToggleStyles[code]);
  // Only the half that was picked from is refreshed: code 10 covers 7 to 14 and leaves the still
  // choice marked. Setting each toggle to i == code also keeps the picked one on when it is
  // clicked a second time.
  int first = code < 7 ? 0 : 7, last = code < 7 ? 6 : 14;
  for (int i = first; i <= last; i++)
    if (v->drawStyleToggles[i] != nullptr) XmToggleButtonGadgetSetState(v->drawStyleToggles[i], i == code, False);
}

void SoXtFullViewer::bufferStyleMenuPick(Widget w, XtPointer clientData, XtPointer) {
  SoXtFullViewer *v = viewerOf(w);
  int code = dataCode(clientData);
  if (v == nullptr || code < 0 || code > 2) return;
  // The old toggle is cleared before the call below, which can change bufferType, the only record
  // of which toggle was on.
  if (v->bufferToggles[v->bufferType] != nullptr)
    XmToggleButtonGadgetSetState(v->bufferToggles[v->bufferType], False, False);
  v->setBufferingType(static_cast<BufferType>(code));
  if (v->bufferToggles[code] != nullptr) XmToggleButtonGadgetSetState(v->bufferToggles[code], True, False);
}

// ---------------------------------------------------------------------------
// Preference sheet

void SoXtFullViewer::createPrefSheet() {
  Widget shell = nullptr, form = nullptr;
  createPrefSheetShellAndForm(shell, form);
  // Room for ten parts, of which the default sheet uses five; num counts those filled in and has
  // to start at 0.
  Widget parts[10];
  int num = 0;
  createDefaultPrefSheetParts(parts, num, form);
  layoutPartsAndMapPrefSheet(parts, num, form, shell);
}

void SoXtFullViewer::createPrefSheetShellAndForm(Widget &shell, Widget &form) {
  if (prefSheetTitle == nullptr) prefSheetTitle = copyString("Viewer Preference Sheet");
  Arg args[3];
  int n = 0;
  XtSetArg(args[n], XmNtitle, prefSheetTitle);
  n++;
  XtSetArg(args[n], XmNiconName, "Pref Sheet");
  n++;
  XtSetArg(args[n], XmNallowShellResize, True);
  n++;
  // Placed under the viewer's own shell where there is one, so the sheet goes away with that
  // window; otherwise under the application's top-level widget.
  Widget parent = getShellWidget() != nullptr ? getShellWidget() : SoXt::getTopLevelWidget();
  shell = XtCreatePopupShell("preferenceSheet", topLevelShellWidgetClass, parent, args, static_cast<Cardinal>(n));
  prefSheetShell = shell;
  // The sheet can be destroyed from outside this class, for example along with its parent shell,
  // and the callback is what keeps the viewer's pointers in step with that.
  XtAddCallback(shell, XmNdestroyCallback, prefSheetDestroyCB, this);
  n = 0;
  XtSetArg(args[n], XmNmarginHeight, 10);
  n++;
  XtSetArg(args[n], XmNmarginWidth, 10);
  n++;
  form = XmCreateForm(shell, const_cast<char *>("prefSheetForm"), args, n);
}

// The order of these calls is the order from top to bottom in the sheet. Each call also sets the
// fields that the sheet's callbacks use later.
void SoXtFullViewer::createDefaultPrefSheetParts(Widget *widgetList, int &num, Widget form) {
  widgetList[num++] = createSeekPrefSheetGuts(form);
  widgetList[num++] = createSeekDistPrefSheetGuts(form);
  widgetList[num++] = createZoomPrefSheetGuts(form);
  widgetList[num++] = createClippingPrefSheetGuts(form);
  widgetList[num++] = createStereoPrefSheetGuts(form);
}

void SoXtFullViewer::layoutPartsAndMapPrefSheet(Widget *widgetList, int num, Widget form, Widget shell) {
  for (int i = 0; i < num; i++) {
    XtVaSetValues(widgetList[i], XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, nullptr);
    if (i == 0)
      XtVaSetValues(widgetList[i], XmNtopAttachment, XmATTACH_FORM, nullptr);
    else
      XtVaSetValues(widgetList[i], XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, widgetList[i - 1], XmNtopOffset, 10,
                    nullptr);
    // Attaching the last part to the bottom closes the chain, so the form's height follows from
    // its parts.
    if (i == num - 1) XtVaSetValues(widgetList[i], XmNbottomAttachment, XmATTACH_FORM, nullptr);
  }
  XtManageChildren(widgetList, static_cast<Cardinal>(num));
  XtManageChild(form);
  // The children and the form are managed before this, so the shell takes its size from the
  // finished contents. Realizing does not map a shell that has a parent, hence the explicit map
  // that follows.
  XtRealizeWidget(shell);
  XtMapWidget(shell);
}

void SoXtFullViewer::prefSheetDestroyCB(Widget, XtPointer clientData, XtPointer) {
  SoXtFullViewer *v = static_cast<SoXtFullViewer *>(clientData);
  v->prefSheetShell = nullptr;
  // The widgets are gone or going with the shell, so none of these pointers may be used again.
  // clipControls and stereoControls matter most: a non-null value would make the toggles think
  // their controls already exist.
  v->seekTimeField = v->seekPointToggle = v->seekObjectToggle = nullptr;
  v->seekDistField = v->seekPercToggle = v->seekAbsToggle = nullptr;
  v->zoomMinField = v->zoomMaxField = nullptr;
  v->clipToggle = v->clipForm = v->clipControls = v->nearField = v->farField = nullptr;
  v->stereoToggle = v->stereoForm = v->stereoControls = v->stereoField = v->stereoLabel = nullptr;
}

namespace {

// A row of widgets left to right, each attached to the previous one.
void layoutRow(Widget *row, int count, int offset = 5) {
  for (int i = 0; i < count; i++) {
    if (i == 0)
      XtVaSetValues(row[i], XmNleftAttachment, XmATTACH_FORM, XmNtopAttachment, XmATTACH_FORM, nullptr);
    else
      XtVaSetValues(row[i], XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, row[i - 1], XmNleftOffset, offset,
                    XmNtopAttachment, XmATTACH_FORM, nullptr);
  }
  // Managed only after all attachments are in place, so the form lays the row out once.
  XtManageChildren(row, static_cast<Cardinal>(count));
}

Widget textField(Widget parent, const char *name, int columns) {
  Arg args[2];
  int n = 0;
  XtSetArg(args[n], XmNcolumns, columns);
  n++;
  XtSetArg(args[n], XmNhighlightThickness, 1);
  n++;
  return XmCreateText(parent, const_cast<char *>(name), args, n);
}

}  // namespace

Widget SoXtFullViewer::createSeekPrefSheetGuts(Widget parent) {
  Widget form = XmCreateForm(parent, const_cast<char *>("seekForm"), nullptr, 0);
  Widget row[7];
  int n = 0;
  row[n++] = labelGadget(form, "seekTimeLabel", "Seek animation time:");
  seekTimeField = textField(form, "seekTimeField", 6);
  setFieldText(seekTimeField, "%.2f", seekAnimationTime);
  XtAddCallback(seekTimeField, XmNactivateCallback, seekPrefSheetFieldCB, this);
  row[n++] = seekTimeField;
  row[n++] = labelGadget(form, "seconds", "seconds");
  row[n++] = labelGadget(form, "seekToLabel", "Seek to:");
  // The two toggles are created with opposite states, and oneOfTwo keeps them opposite from then
  // on.
  seekPointToggle = toggleGadget(form, "point", "point", TRUE, seekToPointMode);
  seekObjectToggle = toggleGadget(form, "object", "object", TRUE, !seekToPointMode);
  XtAddCallback(seekPointToggle, XmNvalueChangedCallback, seekPrefSheetToggle1CB, this);
  XtAddCallback(seekObjectToggle, XmNvalueChangedCallback, seekPrefSheetToggle2CB, this);
  row[n++] = seekPointToggle;
  row[n++] = seekObjectToggle;
  layoutRow(row, n);
  return form;
}

void SoXtFullViewer::seekPrefSheetFieldCB(Widget w, XtPointer clientData, XtPointer) {
  SoXtFullViewer *v = static_cast<SoXtFullViewer *>(clientData);
  float t = 0.0f;
  // A negative time becomes 0, and text that is no number keeps the old time. The field is
  // rewritten in either case, so it shows the value in use.
  if (readNumber(w, t)) v->seekAnimationTime = t < 0.0f ? 0.0f : t;
  setFieldText(w, "%.2f", v->seekAnimationTime);
  XmProcessTraversal(SoXt::getShellWidget(w), XmTRAVERSE_CURRENT);
}

namespace {

// One of a pair of toggles changed: the other shows the opposite, and the
// flag follows the first of the pair.
void oneOfTwo(Widget changed, Widget other, SbBool &flag, SbBool changedIsFirst) {
  // Turning "object" on, the second of its pair, gives set = TRUE: "point" goes off and the flag
  // becomes FALSE. Clicking a toggle that is already on turns it off and the other on, so one of
  // the two is always set.
  SbBool set = XmToggleButtonGadgetGetState(changed) ? TRUE : FALSE;
  XmToggleButtonGadgetSetState(other, !set, False);
  flag = changedIsFirst ? set : !set;
}

}  // namespace

void SoXtFullViewer::seekPrefSheetToggle1CB(Widget w, XtPointer clientData, XtPointer) {
  SoXtFullViewer *v = static_cast<SoXtFullViewer *>(clientData);
  oneOfTwo(w, v->seekObjectToggle, v->seekToPointMode, TRUE);
}

void SoXtFullViewer::seekPrefSheetToggle2CB(Widget w, XtPointer clientData, XtPointer) {
  SoXtFullViewer *v = static_cast<SoXtFullViewer *>(clientData);
  oneOfTwo(w, v->seekPointToggle, v->seekToPointMode, FALSE);
}

Widget SoXtFullViewer::createSeekDistPrefSheetGuts(Widget parent) {
  Widget form = XmCreateForm(parent, const_cast<char *>("seekDistForm"), nullptr, 0);
  Widget row[5];
  int n = 0;
  row[n++] = labelGadget(form, "seekDistLabel", "Seek distance:");
  Widget wheel = makeWheel(form, "seekDistWheel", FALSE, seekDistWheelCB, this);
  seekDistWheelValue = 0.0f;
  row[n++] = wheel;
  seekDistField = textField(form, "seekDistField", 8);
  setFieldText(seekDistField, "%f", seekDistance);
  XtAddCallback(seekDistField, XmNactivateCallback, seekDistFieldCB, this);
  row[n++] = seekDistField;
  seekPercToggle = toggleGadget(form, "percentage", "percentage", TRUE, seekDistanceIsPercentage);
  seekAbsToggle = toggleGadget(form, "absolute", "absolute", TRUE, !seekDistanceIsPercentage);
  XtAddCallback(seekPercToggle, XmNvalueChangedCallback, seekDistPercPrefSheetToggleCB, this);
  XtAddCallback(seekAbsToggle, XmNvalueChangedCallback, seekDistAbsPrefSheetToggleCB, this);
  row[n++] = seekPercToggle;
  row[n++] = seekAbsToggle;
  layoutRow(row, n);
  return form;
}

void SoXtFullViewer::seekDistWheelCB(Widget, XtPointer clientData, XtPointer callData) {
  SoXtFullViewer *v = static_cast<SoXtFullViewer *>(clientData);
  float value = static_cast<float>(static_cast<QxThumbWheelCallbackStruct *>(callData)->value);
  // The wheel scales the distance and does not add to it: a full turn multiplies it by 80, and
  // turning back divides it by 80. A quarter turn is 80^0.25 = 2.99, so 50 becomes about 149.5. A
  // callback with an unchanged value multiplies by 1.
  v->seekDistance *= std::pow(80.0f, (value - v->seekDistWheelValue) / 360.0f);
  v->seekDistWheelValue = value;
  setFieldText(v->seekDistField, "%f", v->seekDistance);
}

void SoXtFullViewer::seekDistFieldCB(Widget w, XtPointer clientData, XtPointer) {
  SoXtFullViewer *v = static_cast<SoXtFullViewer *>(clientData);
  float d = 0.0f;
  // Zero is refused because the wheel only multiplies and could never move the distance away from
  // 0 again.
  if (readNumber(w, d) && d > 0.0f) v->seekDistance = d;
  setFieldText(w, "%f", v->seekDistance);
  XmProcessTraversal(SoXt::getShellWidget(w), XmTRAVERSE_CURRENT);
}

void SoXtFullViewer::seekDistPercPrefSheetToggleCB(Widget w, XtPointer clientData, XtPointer) {
  SoXtFullViewer *v = static_cast<SoXtFullViewer *>(clientData);
  oneOfTwo(w, v->seekAbsToggle, v->seekDistanceIsPercentage, TRUE);
}

void SoXtFullViewer::seekDistAbsPrefSheetToggleCB(Widget w, XtPointer clientData, XtPointer) {
  SoXtFullViewer *v = static_cast<SoXtFullViewer *>(clientData);
  oneOfTwo(w, v->seekPercToggle, v->seekDistanceIsPercentage, FALSE);
}

Widget SoXtFullViewer::createZoomPrefSheetGuts(Widget parent) {
  Widget form = XmCreateForm(parent, const_cast<char *>("zoomPrefForm"), nullptr, 0);
  Widget row[4];
  int n = 0;
  row[n++] = labelGadget(form, "zoomRangeLabel", "Zoom slider ranges from:");
  zoomMinField = textField(form, "zoomMinField", 6);
  setFieldText(zoomMinField, "%.1f", zoomRange[0]);
  XtAddCallback(zoomMinField, XmNactivateCallback, zoomPrefSheetMinFieldCB, this);
  row[n++] = zoomMinField;
  row[n++] = labelGadget(form, "zoomToLabel", "to:");
  zoomMaxField = textField(form, "zoomMaxField", 6);
  setFieldText(zoomMaxField, "%.1f", zoomRange[1]);
  XtAddCallback(zoomMaxField, XmNactivateCallback, zoomPrefSheetMaxFieldCB, this);
  row[n++] = zoomMaxField;
  layoutRow(row, n);
  return form;
}

// Serves both ends of the range, with end 0 for the minimum and 1 for the maximum. With a
// perspective camera, 0 typed as the minimum becomes 0.01 and 200 typed as the maximum becomes
// 179.99; other cameras take any value from 0 up.
void SoXtFullViewer::zoomRangeFieldChanged(Widget w, int end) {
  // A perspective camera's range stays inside the angles it can show.
  const float lowest[2] = {0.01f, 1.01f}, highest[2] = {178.99f, 179.99f};
  float z = 0.0f;
  if (readNumber(w, z) && z >= 0.0f) {
    if (camera != nullptr && camera->isOfType(SoPerspectiveCamera::getClassTypeId())) {
      if (z < lowest[end]) z = lowest[end];
      if (z > highest[end]) z = highest[end];
    }
    zoomRange[end] = z;
    // The zoom has not changed, but its place within the new range has, so the slider moves.
    setZoomSliderPosition(getCameraZoom());
  }
  setFieldText(w, "%.1f", zoomRange[end]);
  XmProcessTraversal(SoXt::getShellWidget(w), XmTRAVERSE_CURRENT);
}

void SoXtFullViewer::zoomPrefSheetMinFieldCB(Widget w, XtPointer clientData, XtPointer) {
  static_cast<SoXtFullViewer *>(clientData)->zoomRangeFieldChanged(w, 0);
}

void SoXtFullViewer::zoomPrefSheetMaxFieldCB(Widget w, XtPointer clientData, XtPointer) {
  static_cast<SoXtFullViewer *>(clientData)->zoomRangeFieldChanged(w, 1);
}

Widget SoXtFullViewer::createClippingPrefSheetGuts(Widget parent) {
  clipForm = XmCreateForm(parent, const_cast<char *>("clipForm"), nullptr, 0);
  Widget row[2];
  clipToggle = toggleGadget(clipForm, "autoClipToggle", "", FALSE, autoClipping);
  // The clipping planes belong to the camera, so without one the toggle cannot be used.
  XtSetSensitive(clipToggle, camera != nullptr);
  XtAddCallback(clipToggle, XmNvalueChangedCallback, clipPrefSheetToggleCB, this);
  row[0] = clipToggle;
  row[1] = labelGadget(clipForm, "autoClipLabel", "Auto clipping planes");
  layoutRow(row, 2, 0);
  // With auto clipping off, the sheet must open with the near and far controls showing. Calling
  // the callback directly builds them; its call data is not used, so null will do.
  if (!autoClipping && camera != nullptr) clipPrefSheetToggleCB(clipToggle, this, nullptr);
  return clipForm;
}

void SoXtFullViewer::clipPrefSheetToggleCB(Widget w, XtPointer clientData, XtPointer) {
  SoXtFullViewer *v = static_cast<SoXtFullViewer *>(clientData);
  SbBool on = XmToggleButtonGadgetGetState(w) ? TRUE : FALSE;
  v->setAutoClipping(on);
  if (on) {
    if (v->clipControls != nullptr) XtDestroyWidget(v->clipControls);
    // The fields are children of the destroyed form, so their pointers are dropped together with
    // it.
    v->clipControls = v->nearField = v->farField = nullptr;
    return;
  }
  // Returns when the controls are already there, so a repeated "off" does not build a second set.
  if (v->clipControls != nullptr || v->camera == nullptr || v->clipForm == nullptr) return;
  v->clipControls = XmCreateForm(v->clipForm, const_cast<char *>("clipControls"), nullptr, 0);
  XtVaSetValues(v->clipControls, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, w, XmNleftAttachment, XmATTACH_FORM,
                XmNtopOffset, 5, nullptr);
  Widget nearRow[3], farRow[3];
  Widget nearForm = XmCreateForm(v->clipControls, const_cast<char *>("nearForm"), nullptr, 0);
  Widget farForm = XmCreateForm(v->clipControls, const_cast<char *>("farForm"), nullptr, 0);
  nearRow[0] = labelGadget(nearForm, "nearLabel", "near plane:");
  nearRow[1] = v->makeWheel(nearForm, "nearWheel", FALSE, clipNearWheelCB, v);
  v->nearField = textField(nearForm, "nearField", 10);
  nearRow[2] = v->nearField;
  farRow[0] = labelGadget(farForm, "farLabel", "far plane:");
  farRow[1] = v->makeWheel(farForm, "farWheel", FALSE, clipFarWheelCB, v);
  v->farField = textField(farForm, "farField", 10);
  farRow[2] = v->farField;
  // The wheels are new and stand at 0; values left from an earlier set would make the first drag
  // jump.
  v->nearWheelValue = v->farWheelValue = 0.0f;
  setFieldText(v->nearField, "%f", v->camera->nearDistance.getValue());
  setFieldText(v->farField, "%f", v->camera->farDistance.getValue());
  XtAddCallback(v->nearField, XmNactivateCallback, clipFieldCB, v);
  XtAddCallback(v->farField, XmNactivateCallback, clipFieldCB, v);
  layoutRow(nearRow, 3);
  layoutRow(farRow, 3);
  XtVaSetValues(nearForm, XmNtopAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM, nullptr);
  XtVaSetValues(farForm, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, nearForm, XmNleftAttachment, XmATTACH_FORM,
                nullptr);
  XtManageChild(nearForm);
  XtManageChild(farForm);
  XtManageChild(v->clipControls);
}

// The step shared by the clipping and stereo wheels. It returns TRUE when value has been scaled
// and must be stored and shown, and FALSE at the end of a drag, where only the interactive count
// is closed.
SbBool SoXtFullViewer::wheelDragStep(XtPointer callData, float &lastValue, float &value) {
  QxThumbWheelCallbackStruct *cb = static_cast<QxThumbWheelCallbackStruct *>(callData);
  if (cb->reason != XmCR_DRAG) {
    interactiveCountDec();
    firstDrag = TRUE;
    return FALSE;
  }
  if (firstDrag) {
    interactiveCountInc();
    firstDrag = FALSE;
  }
  float now = static_cast<float>(cb->value);
  // The scale depends on the turn since the last callback: going from 0 to 180 multiplies by
  // 80^0.5, about 8.94, so a plane at 1 moves to 8.94. The sign never changes, and a value of 0
  // stays 0.
  value *= std::pow(80.0f, (now - lastValue) / 360.0f);
  lastValue = now;
  return TRUE;
}

void SoXtFullViewer::clipWheelChanged(XtPointer callData, SbBool nearPlane) {
  if (camera == nullptr) return;
  SoSFFloat &plane = nearPlane ? camera->nearDistance : camera->farDistance;
  // The step works on a copy, and the camera field is written only when the value was scaled, so
  // the end of a drag does not count as a change to the camera.
  float d = plane.getValue();
  if (wheelDragStep(callData, nearPlane ? nearWheelValue : farWheelValue, d)) {
    plane = d;
    setFieldText(nearPlane ? nearField : farField, "%f", d);
  }
}

void SoXtFullViewer::clipNearWheelCB(Widget, XtPointer clientData, XtPointer callData) {
  static_cast<SoXtFullViewer *>(clientData)->clipWheelChanged(callData, TRUE);
}

void SoXtFullViewer::clipFarWheelCB(Widget, XtPointer clientData, XtPointer callData) {
  static_cast<SoXtFullViewer *>(clientData)->clipWheelChanged(callData, FALSE);
}

void SoXtFullViewer::clipFieldCB(Widget w, XtPointer clientData, XtPointer) {
  SoXtFullViewer *v = static_cast<SoXtFullViewer *>(clientData);
  if (v->camera == nullptr) return;
  // Both fields share this callback, and the widget tells which plane is meant.
  SoSFFloat &plane = (w == v->nearField) ? v->camera->nearDistance : v->camera->farDistance;
  float d = 0.0f;
  SbBool ortho = v->camera->isOfType(SoOrthographicCamera::getClassTypeId());
  // A perspective camera needs planes in front of it, so only positive distances are taken. An
  // orthographic camera may have a plane at or behind its position, so 0 and negative numbers pass
  // as well.
  if (readNumber(w, d) && (d > 0.0f || ortho)) plane = d;
  setFieldText(w, "%f", plane.getValue());
  XmProcessTraversal(SoXt::getShellWidget(w), XmTRAVERSE_CURRENT);
}

Widget SoXtFullViewer::createStereoPrefSheetGuts(Widget parent) {
  stereoForm = XmCreateForm(parent, const_cast<char *>("stereoForm"), nullptr, 0);
  Widget row[2];
  stereoToggle = toggleGadget(stereoForm, "stereoToggle", "", FALSE, isStereoViewing());
  XtAddCallback(stereoToggle, XmNvalueChangedCallback, stereoPrefSheetToggleCB, this);
  row[0] = stereoToggle;
  row[1] = labelGadget(stereoForm, "stereoLabel", "Stereo Viewing");
  stereoLabel = row[1];
  layoutRow(row, 2, 0);
  // When stereo is already on, the rotation controls are built at once, through the same code that
  // a click on the toggle uses.
  if (isStereoViewing()) stereoPrefSheetToggleCB(stereoToggle, this, nullptr);
  return stereoForm;
}

void SoXtFullViewer::stereoPrefSheetToggleCB(Widget w, XtPointer clientData, XtPointer) {
  SoXtFullViewer *v = static_cast<SoXtFullViewer *>(clientData);
  SbBool on = XmToggleButtonGadgetGetState(w) ? TRUE : FALSE;
  if (on != v->isStereoViewing()) v->setStereoViewing(on);
  // The viewer is asked again because setStereoViewing may not take effect. In that case the
  // toggle is put back without a notification and made insensitive along with its label, and the
  // user is told why.
  if (on && !v->isStereoViewing()) {
    XmToggleButtonGadgetSetState(w, False, False);
    XtSetSensitive(w, False);
    if (v->stereoLabel != nullptr) XtSetSensitive(v->stereoLabel, False);
    SoXt::createSimpleErrorDialog(w, "Stereo Error Dialog", "Stereo Viewing can't be set on this machine.");
    return;
  }
  if (!on) {
    if (v->stereoControls != nullptr) XtDestroyWidget(v->stereoControls);
    v->stereoControls = v->stereoField = nullptr;
    return;
  }
  // The callback can run again while stereo stays on; controls that exist are kept.
  if (v->stereoControls != nullptr || v->stereoForm == nullptr) return;
  v->stereoControls = XmCreateForm(v->stereoForm, const_cast<char *>("Stereo thumb form"), nullptr, 0);
  XtVaSetValues(v->stereoControls, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, w, XmNleftAttachment, XmATTACH_FORM,
                XmNtopOffset, 5, nullptr);
  Widget row[3];
  row[0] = labelGadget(v->stereoControls, "stereoRotLabel", "camera rotation:");
  row[1] = v->makeWheel(v->stereoControls, "stereoWheel", FALSE, stereoWheelCB, v);
  v->stereoWheelValue = 0.0f;
  v->stereoField = textField(v->stereoControls, "stereoField", 8);
  row[2] = v->stereoField;
  setFieldText(v->stereoField, "%.4f", v->stereoOffset);
  XtAddCallback(v->stereoField, XmNactivateCallback, stereoFieldCB, v);
  layoutRow(row, 3);
  XtManageChild(v->stereoControls);
}

void SoXtFullViewer::stereoWheelCB(Widget, XtPointer clientData, XtPointer callData) {
  SoXtFullViewer *v = static_cast<SoXtFullViewer *>(clientData);
  if (v->wheelDragStep(callData, v->stereoWheelValue, v->stereoOffset)) {
    setFieldText(v->stereoField, "%.4f", v->stereoOffset);
    // stereoOffset is a plain float and not a field of the scene, so changing it does not cause a
    // redraw by itself.
    v->scheduleRedraw();
  }
}

void SoXtFullViewer::stereoFieldCB(Widget w, XtPointer clientData, XtPointer) {
  SoXtFullViewer *v = static_cast<SoXtFullViewer *>(clientData);
  float d = 0.0f;
  // Only a positive offset is accepted, as the wheel could not scale its way out of 0. Anything
  // else leaves the old offset, which is then written back into the field.
  if (readNumber(w, d) && d > 0.0f) {
    v->stereoOffset = d;
    v->scheduleRedraw();
  }
  setFieldText(w, "%.4f", v->stereoOffset);
  XmProcessTraversal(SoXt::getShellWidget(w), XmTRAVERSE_CURRENT);
}

#ifndef GLIMMORA_SOXTFULLVIEWER_H
#define GLIMMORA_SOXTFULLVIEWER_H

#include <X11/Intrinsic.h>

#include "SbPList.h"
#include "SbVec2f.h"
#include "SoXtViewer.h"

class SoFieldSensor;
class SoSensor;
class SoXtBitmapButton;
class SoXtResource;

// A viewer dressed for the user: a Motif form holding the render area and,
// around it, three trims with three thumb wheels, a zoom slider, a column
// of viewer buttons and a column of application buttons; a popup menu on
// the render area ("Viewer Menu") and a preference sheet window. Wheel,
// slider, button and menu input become calls of the viewer's virtual
// operations; subclasses give the wheels their meaning by overriding the
// wheel operations.
class SoXtFullViewer : public SoXtViewer {
 public:
  enum BuildFlag { WITH_NOTHING = 0, WITH_DECORATION = 1, WITH_POPUP_MENU = 2, WITH_ALL = 3 };

  ~SoXtFullViewer() override;

  // Shows or hides the three trims around the render area.
  void setDecoration(SbBool onOrOff);
  SbBool isDecoration() const { return decorationOn; }
  void setPopupMenuEnabled(SbBool trueOrFalse);
  SbBool isPopupMenuEnabled() const { return popupEnabled; }

  // Application push buttons in the left trim's column (created by the
  // application as children of getAppPushButtonParent()).
  Widget getAppPushButtonParent() const { return appButtonForm; }
  void addAppPushButton(Widget newButton);
  void insertAppPushButton(Widget newButton, int index);
  void removeAppPushButton(Widget oldButton);
  int findAppPushButton(Widget oldButton) const { return appButtonList->find(oldButton); }
  int lengthAppPushButton() const { return appButtonList->getLength(); }

  // Owned copies; wheel labels change at once when they exist, the popup
  // and sheet titles apply to their next build.
  void setPopupMenuString(const char *name);
  void setBottomWheelString(const char *name);
  void setLeftWheelString(const char *name);
  void setRightWheelString(const char *name);
  void setPrefSheetString(const char *name);

  // heightAngle in degrees (perspective) or height (orthographic).
  float getCameraZoom();
  void setCameraZoom(float zoom);

  // The zoom sensor on a perspective camera on or off.
  void activate();
  void deactivate();

  Widget getRenderAreaWidget() const { return renderAreaWidget; }
  Widget getPopupMenu() const { return popupWidget; }
  Widget getPrefSheetShell() const { return prefSheetShell; }
  const SbVec2f &getZoomRange() const { return zoomRange; }

  void setViewing(SbBool onOrOff) override;
  void setCamera(SoCamera *cam) override;
  void hide() override;

 protected:
  SoXtFullViewer(Widget parent = nullptr, const char *name = nullptr, SbBool buildInsideParent = TRUE,
                 BuildFlag flag = WITH_ALL, Type type = CAMERA_IN_VIEWER, SbBool buildNow = TRUE);

  // Decoration, in virtual order.
  virtual void buildDecoration(Widget parent);
  virtual Widget buildLeftTrim(Widget parent);
  virtual Widget buildBottomTrim(Widget parent);
  virtual Widget buildRightTrim(Widget parent);
  virtual Widget buildZoomSlider(Widget parent);
  virtual void createViewerButtons(Widget parent);
  virtual void buildPopupMenu();
  virtual void destroyPopupMenu();
  virtual void createPrefSheet();

  // Wheel values are in radians (vertical wheels negated, so turning the
  // wheel's top toward the user gives growing values).
  virtual void rightWheelMotion(float value);
  virtual void bottomWheelMotion(float value);
  virtual void leftWheelMotion(float value);
  virtual void rightWheelStart();
  virtual void bottomWheelStart();
  virtual void leftWheelStart();
  virtual void rightWheelFinish();
  virtual void bottomWheelFinish();
  virtual void leftWheelFinish();
  virtual void openViewerHelpCard();

  void afterRealizeHook() override;
  void widgetChanged(Widget newWidget) override;

  Widget buildWidget(Widget parent);
  void getResources(SoXtResource *xr);
  void buildLeftWheel(Widget parent);
  Widget buildViewerButtons(Widget parent);
  Widget buildAppButtons(Widget parent);
  void doAppButtonLayout(int start);
  Widget buildFunctionsSubmenu(Widget popup);
  Widget buildDrawStyleSubmenu(Widget popup);

  void createPrefSheetShellAndForm(Widget &shell, Widget &form);
  void createDefaultPrefSheetParts(Widget *widgetList, int &num, Widget form);
  void layoutPartsAndMapPrefSheet(Widget *widgetList, int num, Widget form, Widget shell);
  Widget createSeekPrefSheetGuts(Widget parent);
  Widget createSeekDistPrefSheetGuts(Widget parent);
  Widget createZoomPrefSheetGuts(Widget parent);
  Widget createClippingPrefSheetGuts(Widget parent);
  Widget createStereoPrefSheetGuts(Widget parent);

  void setZoomSliderPosition(float zoom);
  void setZoomFieldString(float zoom);

  // Xt callbacks; client data is the viewer unless said otherwise.
  static void rightWheelCB(Widget w, XtPointer clientData, XtPointer callData);
  static void bottomWheelCB(Widget w, XtPointer clientData, XtPointer callData);
  static void leftWheelCB(Widget w, XtPointer clientData, XtPointer callData);
  static void zoomSliderCB(Widget w, XtPointer clientData, XtPointer callData);
  static void zoomFieldCB(Widget w, XtPointer clientData, XtPointer callData);
  static void zoomSensorCB(void *userData, SoSensor *sensor);
  static void pushButtonCB(Widget w, XtPointer clientData, XtPointer callData);
  static void visibilityChangeCB(void *userData, SbBool visible);
  static void popMenuCallback(Widget w, XtPointer clientData, XEvent *event, Boolean *cont);
  static void menuPick(Widget w, XtPointer clientData, XtPointer callData);
  static void menuDisplay(Widget w, XtPointer clientData, XtPointer callData);
  static void drawStyleMenuPick(Widget w, XtPointer clientData, XtPointer callData);
  static void bufferStyleMenuPick(Widget w, XtPointer clientData, XtPointer callData);
  static void prefSheetDestroyCB(Widget w, XtPointer clientData, XtPointer callData);
  static void seekPrefSheetFieldCB(Widget w, XtPointer clientData, XtPointer callData);
  static void seekPrefSheetToggle1CB(Widget w, XtPointer clientData, XtPointer callData);
  static void seekPrefSheetToggle2CB(Widget w, XtPointer clientData, XtPointer callData);
  static void seekDistWheelCB(Widget w, XtPointer clientData, XtPointer callData);
  static void seekDistFieldCB(Widget w, XtPointer clientData, XtPointer callData);
  static void seekDistPercPrefSheetToggleCB(Widget w, XtPointer clientData, XtPointer callData);
  static void seekDistAbsPrefSheetToggleCB(Widget w, XtPointer clientData, XtPointer callData);
  static void zoomPrefSheetMinFieldCB(Widget w, XtPointer clientData, XtPointer callData);
  static void zoomPrefSheetMaxFieldCB(Widget w, XtPointer clientData, XtPointer callData);
  static void clipPrefSheetToggleCB(Widget w, XtPointer clientData, XtPointer callData);
  static void clipNearWheelCB(Widget w, XtPointer clientData, XtPointer callData);
  static void clipFarWheelCB(Widget w, XtPointer clientData, XtPointer callData);
  static void clipFieldCB(Widget w, XtPointer clientData, XtPointer callData);
  static void stereoPrefSheetToggleCB(Widget w, XtPointer clientData, XtPointer callData);
  static void stereoWheelCB(Widget w, XtPointer clientData, XtPointer callData);
  static void stereoFieldCB(Widget w, XtPointer clientData, XtPointer callData);

  SbBool decorationOn;
  Widget formWidget;
  Widget renderAreaWidget;
  Widget leftTrimForm, bottomTrimForm, rightTrimForm;
  Widget zoomForm, zoomField, zoomSlider;
  SoFieldSensor *zoomSensor;
  Widget rightWheel, bottomWheel, leftWheel;
  char *rightWheelString, *bottomWheelString, *leftWheelString;
  float rightWheelValue, bottomWheelValue, leftWheelValue;
  Widget rightWheelLabel, bottomWheelLabel, leftWheelLabel;
  SbPList *viewerButtonWidgets;
  SbBool popupEnabled;
  Widget popupWidget;
  Widget popupToggles[3];  // "Headlight", "Viewing", "Decoration"
  Widget drawStyleToggles[15];
  Widget bufferToggles[3];
  char *popupTitle;
  SbBool firstBuild;
  Widget appButtonForm;
  SbPList *appButtonList;
  SbVec2f zoomRange;
  SoXtBitmapButton *viewerButtons[7];  // pick, view, help, home, set home, view all, seek
  Widget prefSheetShell;
  char *prefSheetTitle;
  float seekDistWheelValue;
  Widget seekDistField;
  Widget clipControls;
  float nearWheelValue, farWheelValue;
  Widget nearField, farField;
  Widget stereoControls, stereoField, stereoLabel;
  float stereoWheelValue;

  // Set while no wheel or slider drag is going on: the next drag event
  // starts an interaction. Shared by every full viewer.
  static SbBool firstDrag;

 private:
  // The popup's toggles and the preference sheet's widgets that the
  // callbacks reach.
  Widget seekTimeField;
  Widget seekPointToggle, seekObjectToggle;
  Widget seekPercToggle, seekAbsToggle;
  Widget zoomMinField, zoomMaxField;
  Widget clipToggle, clipForm;
  Widget stereoToggle, stereoForm;

  // The zoom sensor on a perspective camera's heightAngle while visible.
  void attachZoomSensor();
  // A text field's number, when it holds one.
  static SbBool readNumber(Widget field, float &value);
  static void setFieldText(Widget field, const char *format, float value);
  // A drag step of a wheel that multiplies a value: starts the interaction
  // on the first drag, ends it on release; answers whether it was a drag.
  SbBool wheelDragStep(XtPointer callData, float &lastValue, float &value);
  Widget makeWheel(Widget parent, const char *name, SbBool vertical, XtCallbackProc cb, XtPointer data);
  void wheelCallback(int which, XtPointer callData);
  // The zoom range's minimum (end 0) or maximum (1) typed into its field.
  void zoomRangeFieldChanged(Widget field, int end);
  void clipWheelChanged(XtPointer callData, SbBool nearPlane);
};

#endif

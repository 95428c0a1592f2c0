// The full viewer's decoration (zoom slider and field, wheels, buttons,
// popup menu, preference sheet) and the constrained viewer's up direction,
// driven through their widgets and with xdotool.
#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <Xm/PushBG.h>
#include <Xm/Scale.h>
#include <Xm/Text.h>
#include <Xm/ToggleBG.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "SbColor.h"
#include "SbMatrix.h"
#include "SoCube.h"
#include "SoDB.h"
#include "SoDirectionalLight.h"
#include "SoInput.h"
#include "SoOrthographicCamera.h"
#include "SoPerspectiveCamera.h"
#include "SoSeparator.h"
#include "SoXtConstrainedViewer.h"
#include "SoXtRenderArea.h"
#include "XtTestSupport.h"

using namespace xttest;

namespace {

// A constrained viewer whose events go through the common keys, and whose
// first button seeks in seek mode.
class Probe : public SoXtConstrainedViewer {
 public:
  explicit Probe(BuildFlag flag = WITH_ALL) : SoXtConstrainedViewer(nullptr, "probeViewer", TRUE, flag) {}
  int redraws = 0;
  int seekResult = -1;
  int wheelStarts = 0, wheelFinishes = 0;
  using SoXtConstrainedViewer::bottomWheelMotion;
  using SoXtConstrainedViewer::dollyCamera;
  using SoXtConstrainedViewer::rightWheelMotion;
  using SoXtConstrainedViewer::tiltCamera;
  Widget zoomFieldWidget() const { return zoomField; }
  Widget zoomSliderWidget() const { return zoomSlider; }
  Widget zoomFormWidget() const { return zoomForm; }
  Widget leftWheelWidget() const { return leftWheel; }
  Widget headlightToggle() const { return popupToggles[0]; }
  Widget viewerButton(int i) const { return static_cast<Widget>((*viewerButtonWidgets)[i]); }
  float sceneExtent() const { return sceneSize; }
  SoSeparator *root() const { return viewerRoot; }

 protected:
  void processEvent(XAnyEvent *ev) override {
    if (processCommonEvents(ev)) return;
    if (ev->type == ButtonPress && isSeekMode()) {
      XButtonEvent *b = reinterpret_cast<XButtonEvent *>(ev);
      if (b->button == Button1) seekResult = seekToPoint(SbVec2s(short(b->x), short(getGlxSize()[1] - 1 - b->y)));
    }
  }
  void actualRedraw() override {
    redraws++;
    SoXtConstrainedViewer::actualRedraw();
  }
  void leftWheelStart() override {
    wheelStarts++;
    SoXtConstrainedViewer::leftWheelStart();
  }
  void leftWheelFinish() override {
    wheelFinishes++;
    SoXtConstrainedViewer::leftWheelFinish();
  }
};

// The window-root position of a widget's top-left corner (gadgets through
// their parent's window).
void rootPosition(Widget w, int &x, int &y) {
  Display *dpy = SoXt::getDisplay();
  Widget windowed = w;
  Position gx = 0, gy = 0;
  if (!XtIsWidget(w)) {
    XtVaGetValues(w, XmNx, &gx, XmNy, &gy, nullptr);
    windowed = XtParent(w);
  }
  Window child;
  XTranslateCoordinates(dpy, XtWindow(windowed), DefaultRootWindow(dpy), gx, gy, &x, &y, &child);
}

void clickOn(Widget w, int dx, int dy, const char *button = "1") {
  int x = 0, y = 0;
  rootPosition(w, x, y);
  xdotool({"mousemove", std::to_string(x + dx), std::to_string(y + dy)});
  xdotool({"click", button});
}

struct Shown {
  bool started = topLevel() != nullptr;
  Probe viewer;
  explicit Shown(SoNode *scene, Probe::BuildFlag flag = Probe::WITH_ALL) : viewer(flag) {
    unsetenv("TSR_LIGHT_HACK");
    viewer.setBackgroundColor(SbColor(0, 0, 0));
    viewer.setSceneGraph(scene);
    viewer.show();
    runUntil([&] { return viewer.redraws > 0 && viewer.isVisible(); }, 30000);
    runUntilIdle();
  }
  ~Shown() { putResource("*seekAnimationTime: 2"); }
};

const char *kCube = "#VRML V1.0 ascii\nSeparator { PerspectiveCamera { position 0 0 10 } Cube {} }";

float angleBetween(const SbVec3f &a, const SbVec3f &b) {
  float c = a.dot(b) / (a.length() * b.length());
  if (c > 1.0f) c = 1.0f;
  if (c < -1.0f) c = -1.0f;
  return std::acos(c);
}

SbVec3f viewDir(const SoCamera *cam) {
  SbVec3f d;
  cam->orientation.getValue().multVec(SbVec3f(0, 0, -1), d);
  return d;
}

}  // namespace

// Every widget under a widget, itself included.
void collectWidgets(Widget w, std::vector<Widget> &out) {
  out.push_back(w);
  if (!XtIsComposite(w)) return;
  WidgetList children = nullptr;
  Cardinal count = 0;
  XtVaGetValues(w, XmNchildren, &children, XmNnumChildren, &count, nullptr);
  for (Cardinal i = 0; i < count; i++) collectWidgets(children[i], out);
}

// Xt reuses the addresses of destroyed widgets, so no widget of a deleted
// render area or viewer may still lead to it through the widget table.
TEST(SoXtFullViewer, DeletedViewerLeavesNoWidgetInTheComponentTable) {
  ASSERT_NE(topLevel(), nullptr);
  enum Kind { AREA, VIEWER_ALL, VIEWER_NOTHING };
  for (Kind kind : {AREA, VIEWER_ALL, VIEWER_NOTHING}) {
    SCOPED_TRACE(kind);
    SoXtRenderArea *area = kind == AREA ? new SoXtRenderArea(nullptr, "tableArea", FALSE)
                                        : new Probe(kind == VIEWER_ALL ? Probe::WITH_ALL : Probe::WITH_NOTHING);
    area->show();
    runUntil([&] { return area->isVisible(); });
    std::vector<Widget> widgets;
    collectWidgets(area->getShellWidget(), widgets);
    ASSERT_EQ(SoXtComponent::getComponent(area->getWidget()), area);
    int mapped = 0;
    for (Widget w : widgets) mapped += SoXtComponent::getComponent(w) == area;
    EXPECT_GE(mapped, 1);
    delete area;
    drain();
    for (Widget w : widgets) EXPECT_EQ(SoXtComponent::getComponent(w), nullptr) << "widget " << w;
  }
}

TEST(SoXtFullViewer, ZoomFieldSliderAndOrthographicCamera) {
  Shown s(readScene(kCube));
  Probe &v = s.viewer;
  ASSERT_NE(v.zoomFieldWidget(), nullptr);
  EXPECT_TRUE(XtIsManaged(v.zoomFormWidget()));
  auto *cam = static_cast<SoPerspectiveCamera *>(v.getCamera());

  // "60" typed into the field and activated with Return.
  clickOn(v.zoomFieldWidget(), 5, 5);
  // Whatever an earlier test did with the keyboard focus, it goes to the
  // viewer's window and the field.
  XSetInputFocus(SoXt::getDisplay(), XtWindow(v.getShellWidget()), RevertToParent, CurrentTime);
  XmProcessTraversal(v.zoomFieldWidget(), XmTRAVERSE_CURRENT);
  drain();
  XmTextSetString(v.zoomFieldWidget(), const_cast<char *>(""));
  xdotool({"type", "60"});
  xdotool({"key", "Return"});
  EXPECT_NEAR(cam->heightAngle.getValue(), 1.0471976f, 1e-6f);
  int slider = -1;
  XmScaleGetValue(v.zoomSliderWidget(), &slider);
  EXPECT_EQ(slider, 651);
  char *text = XmTextGetString(v.zoomFieldWidget());
  EXPECT_STREQ(text, "60.0");
  XtFree(text);

  // Text that is no number, or 0, shows the current zoom again; 200 is held
  // to 179.99 and widens the range.
  struct Case {
    const char *typed;
    const char *shown;
    float maxRange;
  } cases[] = {{"abc", "60.0", 140.0f}, {"0", "60.0", 140.0f}, {"200", "180.0", 179.99f}};
  for (const Case &c : cases) {
    XmTextSetString(v.zoomFieldWidget(), const_cast<char *>(c.typed));
    XtCallCallbacks(v.zoomFieldWidget(), XmNactivateCallback, nullptr);
    text = XmTextGetString(v.zoomFieldWidget());
    EXPECT_STREQ(text, c.shown) << c.typed;
    XtFree(text);
    EXPECT_NEAR(v.getZoomRange()[1], c.maxRange, 1e-3f) << c.typed;
  }
  EXPECT_NEAR(v.getCameraZoom(), 179.99f, 1e-3f);

  // The slider at 500 gives a quarter of the range (a click, no motion:
  // no start or finish callbacks).
  v.setCameraZoom(45.0f);
  XmScaleCallbackStruct cb;
  memset(&cb, 0, sizeof cb);
  cb.reason = XmCR_VALUE_CHANGED;
  cb.value = 500;
  int before = v.redraws;
  (void)before;
  XtCallCallbacks(v.zoomSliderWidget(), XmNvalueChangedCallback, &cb);
  EXPECT_NEAR(v.getCameraZoom(), 1.0f + 0.25f * (179.99f - 1.0f), 1e-3f);

  // A camera change to the field shows through the sensor.
  cam->heightAngle = float(M_PI / 4);
  runUntil(
      [&] {
        char *t = XmTextGetString(v.zoomFieldWidget());
        const bool shown = t != nullptr && strcmp(t, "45.0") == 0;
        XtFree(t);
        return shown;
      },
      30000);
  text = XmTextGetString(v.zoomFieldWidget());
  EXPECT_STREQ(text, "45.0");
  XtFree(text);

  // An orthographic camera hides the zoom controls, a perspective one shows
  // them again.
  v.toggleCameraType();
  ASSERT_TRUE(v.getCamera()->isOfType(SoOrthographicCamera::getClassTypeId()));
  EXPECT_FALSE(XtIsManaged(v.zoomFormWidget()));
  v.toggleCameraType();
  EXPECT_TRUE(XtIsManaged(v.zoomFormWidget()));
}

TEST(SoXtFullViewer, PopupMenuHeadlightAndButtons) {
  Shown s(readScene(kCube));
  Probe &v = s.viewer;
  ASSERT_NE(v.getPopupMenu(), nullptr);
  ASSERT_TRUE(v.isHeadlight());

  // Button 3 pressed on the drawing area posts the menu, titled "Viewer
  // Menu"; released on its "Headlight" toggle, it switches the headlight off.
  int x = 0, y = 0;
  rootPosition(v.getRenderAreaWidget(), x, y);
  xdotool({"mousemove", std::to_string(x + 100), std::to_string(y + 100)});
  xdotool({"mousedown", "3"});
  EXPECT_TRUE(runUntil([&] { return XtIsManaged(v.getPopupMenu()); }));
  Widget title = XtNameToWidget(v.getPopupMenu(), "title");
  ASSERT_NE(title, nullptr);
  XmString xs = nullptr;
  XtVaGetValues(title, XmNlabelString, &xs, nullptr);
  char *label = SoXt::decodeString(xs);
  EXPECT_STREQ(label, "Viewer Menu");
  XtFree(label);
  XmStringFree(xs);
  EXPECT_TRUE(XmToggleButtonGadgetGetState(v.headlightToggle()));
  runUntilIdle();
  rootPosition(v.headlightToggle(), x, y);
  xdotool({"mousemove", std::to_string(x + 10), std::to_string(y + 5)});
  xdotool({"mouseup", "3"});
  EXPECT_TRUE(runUntil([&] { return !v.isHeadlight(); }));
  EXPECT_TRUE(runUntil([&] { return !XtIsManaged(v.getPopupMenu()); }));

  // The viewer buttons: pick leaves viewing, view returns, home restores.
  SoCamera *cam = v.getCamera();
  XtCallCallbacks(v.viewerButton(0), XmNactivateCallback, nullptr);
  EXPECT_FALSE(v.isViewing());
  XtCallCallbacks(v.viewerButton(1), XmNactivateCallback, nullptr);
  EXPECT_TRUE(v.isViewing());
  SbVec3f home = cam->position.getValue();
  cam->position = SbVec3f(3, 4, 5);
  XtCallCallbacks(v.viewerButton(3), XmNactivateCallback, nullptr);
  EXPECT_EQ(cam->position.getValue(), home);
  XtCallCallbacks(v.viewerButton(6), XmNactivateCallback, nullptr);
  EXPECT_TRUE(v.isSeekMode());

  // Decoration off and on again keeps the render area filling the form.
  v.setDecoration(FALSE);
  Dimension w = 0;
  XtVaGetValues(v.getRenderAreaWidget(), XmNwidth, &w, nullptr);
  EXPECT_EQ(w, 500);
  v.setDecoration(TRUE);
  XtVaGetValues(v.getRenderAreaWidget(), XmNwidth, &w, nullptr);
  EXPECT_EQ(w, 500 - 2 * 28);
}

TEST(SoXtFullViewer, SeekOnAClickWithResourceTime) {
  topLevel();
  putResource("*seekAnimationTime: 0");
  Shown s(readScene(kCube));
  Probe &v = s.viewer;
  EXPECT_EQ(v.getSeekTime(), 0.0f);
  int x = 0, y = 0;
  rootPosition(v.getNormalWidget(), x, y);
  SbVec2s size = v.getGlxSize();
  xdotool({"mousemove", std::to_string(x + size[0] / 2), std::to_string(y + size[1] / 2)});
  XSetInputFocus(SoXt::getDisplay(), v.getNormalWindow(), RevertToParent, CurrentTime);
  drain();
  xdotool({"key", "s"});
  ASSERT_TRUE(v.isSeekMode());
  xdotool({"click", "1"});
  EXPECT_EQ(v.seekResult, TRUE);
  SoCamera *cam = v.getCamera();
  float focal = cam->focalDistance.getValue();
  // The picked point on the front face (within a pixel and a half of its
  // centre) plus the focal distance toward the viewer.
  SbVec3f p = cam->position.getValue();
  EXPECT_NEAR(p[0], 0.0f, 0.035f);
  EXPECT_NEAR(p[1], 0.0f, 0.035f);
  EXPECT_NEAR(p[2], 1.0f + focal, 1e-3f);
  EXPECT_LT(angleBetween(viewDir(cam), SbVec3f(0, 0, -1)), 1e-3f);
}

TEST(SoXtConstrainedViewer, LeftWheelTiltsUpToFiveDegreesShortOfUp) {
  Shown s(readScene(kCube));
  Probe &v = s.viewer;
  SoCamera *cam = v.getCamera();
  Widget wheel = v.leftWheelWidget();
  ASSERT_NE(wheel, nullptr);
  int x = 0, y = 0;
  rootPosition(wheel, x, y);
  Dimension wh = 0;
  XtVaGetValues(wheel, XmNheight, &wh, nullptr);
  // Drags from the wheel's top toward its bottom, several times.
  for (int i = 0; i < 6; i++) {
    xdotool({"mousemove", std::to_string(x + 10), std::to_string(y + 5)});
    xdotool({"mousedown", "1"});
    for (int step = 1; step <= 4; step++)
      xdotool({"mousemove", std::to_string(x + 10), std::to_string(y + 5 + step * int(wh - 10) / 4)});
    xdotool({"mouseup", "1"});
  }
  EXPECT_EQ(v.wheelStarts, 6);
  EXPECT_EQ(v.wheelFinishes, 6);
  float toUp = angleBetween(viewDir(cam), SbVec3f(0, 1, 0));
  EXPECT_NEAR(toUp, 0.0872665f, 1e-3f) << "the view stops 5 degrees short of straight up";
  // Level: the camera's x axis stays horizontal.
  SbVec3f xAxis;
  cam->orientation.getValue().multVec(SbVec3f(1, 0, 0), xAxis);
  EXPECT_NEAR(xAxis[1], 0.0f, 1e-4f);
}

TEST(SoXtConstrainedViewer, TiltDollyUpDirectionAndHome) {
  Shown s(readScene(kCube));
  Probe &v = s.viewer;
  SoCamera *cam = v.getCamera();
  EXPECT_NEAR(v.sceneExtent(), 2.0f, 1e-4f);

  // Tilting 90 degrees up from a level view stops 5 degrees short; more up
  // does nothing, down works.
  v.tiltCamera(float(M_PI / 2));
  EXPECT_NEAR(angleBetween(viewDir(cam), SbVec3f(0, 1, 0)), 0.0872665f, 1e-4f);
  SbRotation atTop = cam->orientation.getValue();
  v.tiltCamera(0.1f);
  EXPECT_TRUE(cam->orientation.getValue().equals(atTop, 1e-6f));
  v.tiltCamera(-float(M_PI / 2));
  EXPECT_NEAR(angleBetween(viewDir(cam), SbVec3f(0, 1, 0)), float(M_PI / 2) + 0.0f, 0.09f);
  v.tiltCamera(-float(M_PI));
  EXPECT_NEAR(angleBetween(viewDir(cam), SbVec3f(0, 1, 0)), float(M_PI) - 0.0872665f, 1e-4f);

  // Dolly along the view, the focal distance unchanged.
  cam->orientation = SbRotation::identity();
  cam->position = SbVec3f(0, 0, 10);
  float focal = cam->focalDistance.getValue();
  v.dollyCamera(2.0f);
  EXPECT_NEAR(cam->position.getValue()[2], 8.0f, 1e-5f);
  EXPECT_EQ(cam->focalDistance.getValue(), focal);

  // A zero up direction changes nothing; another one turns and levels the
  // camera.
  v.saveHomePosition();
  v.setUpDirection(SbVec3f(0, 0, 0));
  EXPECT_EQ(v.getUpDirection(), SbVec3f(0, 1, 0));
  v.setUpDirection(SbVec3f(1, 0, 0));
  EXPECT_EQ(v.getUpDirection(), SbVec3f(1, 0, 0));
  SbVec3f xAxis;
  cam->orientation.getValue().multVec(SbVec3f(1, 0, 0), xAxis);
  EXPECT_NEAR(xAxis.dot(SbVec3f(1, 0, 0)), 0.0f, 1e-5f);
  v.resetToHomePosition();
  EXPECT_EQ(v.getUpDirection(), SbVec3f(0, 1, 0));

  // findUpDirection: empty space changes nothing; the cube's front face
  // gives +z (toward the camera).
  v.findUpDirection(SbVec2s(2, 2));
  EXPECT_EQ(v.getUpDirection(), SbVec3f(0, 1, 0));
  SbVec2s size = v.getGlxSize();
  v.findUpDirection(SbVec2s(size[0] / 2, size[1] / 2));
  EXPECT_NEAR(v.getUpDirection()[2], 1.0f, 1e-5f);
}

TEST(SoXtConstrainedViewer, WithoutASceneTheRightWheelDoesNotDolly) {
  topLevel();
  Probe v(Probe::WITH_NOTHING);
  SoPerspectiveCamera *cam = new SoPerspectiveCamera;
  cam->ref();
  v.setCamera(cam);
  SbVec3f before = cam->position.getValue();
  v.dollyCamera(0.0f);
  // The right wheel's motion scales with the scene size, 0 without one.
  v.rightWheelMotion(1.0f);
  EXPECT_EQ(cam->position.getValue(), before);
  v.setCamera(nullptr);
  cam->unref();
}

TEST(SoXtFullViewer, PreferenceSheetFields) {
  Shown s(readScene(kCube));
  Probe &v = s.viewer;
  XtCallCallbacks(XtNameToWidget(v.getPopupMenu(), "Preferences"), XmNactivateCallback, nullptr);
  Widget shell = v.getPrefSheetShell();
  ASSERT_NE(shell, nullptr);
  EXPECT_TRUE(runUntil([&] { return XtIsRealized(shell); }));
  Widget seekField = XtNameToWidget(shell, "*seekTimeField");
  Widget distField = XtNameToWidget(shell, "*seekDistField");
  Widget minField = XtNameToWidget(shell, "*zoomMinField");
  ASSERT_NE(seekField, nullptr);
  ASSERT_NE(distField, nullptr);
  ASSERT_NE(minField, nullptr);
  struct Case {
    Widget field;
    const char *typed, *shown;
  } cases[] = {{seekField, "-3", "0.00"},      {seekField, "1.5", "1.50"}, {distField, "-1", "50.000000"},
               {distField, "20", "20.000000"}, {minField, "0.001", "0.0"}, {minField, "x", "0.0"}};
  for (const Case &c : cases) {
    XmTextSetString(c.field, const_cast<char *>(c.typed));
    XtCallCallbacks(c.field, XmNactivateCallback, nullptr);
    char *text = XmTextGetString(c.field);
    EXPECT_STREQ(text, c.shown) << c.typed;
    XtFree(text);
  }
  EXPECT_EQ(v.getSeekTime(), 1.5f);
  EXPECT_EQ(v.getSeekDistance(), 20.0f);
  EXPECT_NEAR(v.getZoomRange()[0], 0.01f, 1e-6f);

  // A minimum above the maximum puts the slider at its start.
  XmScaleSetValue(v.zoomSliderWidget(), 300);
  XmTextSetString(minField, const_cast<char *>("150"));
  XtCallCallbacks(minField, XmNactivateCallback, nullptr);
  EXPECT_EQ(v.getZoomRange()[0], 150.0f);
  int slider = -1;
  XmScaleGetValue(v.zoomSliderWidget(), &slider);
  EXPECT_EQ(slider, 0);

  // Automatic clipping off builds the near and far controls.
  Widget clip = XtNameToWidget(shell, "*autoClipToggle");
  ASSERT_NE(clip, nullptr);
  XmToggleButtonGadgetSetState(clip, False, True);
  EXPECT_FALSE(v.isAutoClipping());
  Widget nearField = XtNameToWidget(shell, "*nearField");
  ASSERT_NE(nearField, nullptr);
  XmTextSetString(nearField, const_cast<char *>("2.5"));
  XtCallCallbacks(nearField, XmNactivateCallback, nullptr);
  EXPECT_EQ(v.getCamera()->nearDistance.getValue(), 2.5f);

  // Hiding the viewer takes the sheet away.
  v.hide();
  EXPECT_EQ(v.getPrefSheetShell(), nullptr);
}

// Our GL has no stereo visual: the preference sheet's stereo toggle shows
// the error and stays off, and the viewer does not render in stereo.
TEST(SoXtFullViewer, StereoToggleWithoutAStereoVisualShowsTheErrorAndStaysOff) {
  Shown s(readScene(kCube));
  Probe &v = s.viewer;
  XtCallCallbacks(XtNameToWidget(v.getPopupMenu(), "Preferences"), XmNactivateCallback, nullptr);
  Widget shell = v.getPrefSheetShell();
  ASSERT_NE(shell, nullptr);
  Widget toggle = XtNameToWidget(shell, "*stereoToggle");
  ASSERT_NE(toggle, nullptr);
  XmToggleButtonGadgetSetState(toggle, True, True);
  EXPECT_FALSE(v.isStereoViewing());
  EXPECT_FALSE(v.isStereoBuffer());
  EXPECT_FALSE(XmToggleButtonGadgetGetState(toggle));
  EXPECT_FALSE(XtIsSensitive(toggle));
  Widget dialog = XtNameToWidget(shell, "*Error Dialog");
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(XtIsManaged(dialog));
  v.hide();
}

namespace {
void countCB(void *data, SoXtViewer *) { ++*static_cast<int *>(data); }
}  // namespace

TEST(SoXtFullViewer, SliderDragsAreOneMotionAndClicksNone) {
  Shown s(readScene(kCube));
  Probe &v = s.viewer;
  int starts = 0, finishes = 0;
  v.addStartCallback(countCB, &starts);
  v.addFinishCallback(countCB, &finishes);
  XmScaleCallbackStruct cb;
  memset(&cb, 0, sizeof cb);
  // A click: the value changes, no motion.
  cb.reason = XmCR_VALUE_CHANGED;
  cb.value = 1000;
  XtCallCallbacks(v.zoomSliderWidget(), XmNvalueChangedCallback, &cb);
  EXPECT_NEAR(v.getCameraZoom(), 140.0f, 1e-3f);
  EXPECT_EQ(starts, 0);
  // A drag: one start, the zoom follows each step, the release finishes.
  for (int value : {100, 200}) {
    cb.reason = XmCR_DRAG;
    cb.value = value;
    XtCallCallbacks(v.zoomSliderWidget(), XmNdragCallback, &cb);
  }
  EXPECT_EQ(starts, 1);
  EXPECT_NEAR(v.getCameraZoom(), 1.0f + 0.04f * 139.0f, 1e-3f);
  cb.reason = XmCR_VALUE_CHANGED;
  XtCallCallbacks(v.zoomSliderWidget(), XmNvalueChangedCallback, &cb);
  EXPECT_EQ(finishes, 1);
  EXPECT_NEAR(v.getCameraZoom(), 1.0f + 0.04f * 139.0f, 1e-3f) << "the release does not move it again";
  v.removeStartCallback(countCB, &starts);
  v.removeFinishCallback(countCB, &finishes);
}

TEST(SoXtFullViewer, AppButtonsStackInTheirColumn) {
  Shown s(readScene(kCube));
  Probe &v = s.viewer;
  Widget parent = v.getAppPushButtonParent();
  ASSERT_NE(parent, nullptr);
  Widget a = XmCreatePushButtonGadget(parent, const_cast<char *>("a"), nullptr, 0);
  Widget b = XmCreatePushButtonGadget(parent, const_cast<char *>("b"), nullptr, 0);
  Widget c = XmCreatePushButtonGadget(parent, const_cast<char *>("c"), nullptr, 0);
  v.addAppPushButton(a);
  v.addAppPushButton(c);
  v.insertAppPushButton(b, 1);
  auto topWidget = [](Widget w) {
    Widget top = nullptr;
    unsigned char kind = 0;
    XtVaGetValues(w, XmNtopAttachment, &kind, XmNtopWidget, &top, nullptr);
    return kind == XmATTACH_WIDGET ? top : nullptr;
  };
  EXPECT_EQ(v.lengthAppPushButton(), 3);
  EXPECT_EQ(topWidget(a), nullptr);
  EXPECT_EQ(topWidget(b), a);
  EXPECT_EQ(topWidget(c), b);
  EXPECT_TRUE(XtIsManaged(c));
  v.removeAppPushButton(b);
  EXPECT_EQ(topWidget(c), a);
  v.removeAppPushButton(b);  // not in the list
  EXPECT_EQ(v.lengthAppPushButton(), 2);
  v.removeAppPushButton(c);  // the last: nothing else moves
  EXPECT_EQ(v.findAppPushButton(a), 0);
  EXPECT_EQ(v.findAppPushButton(c), -1);
}

TEST(SoXtFullViewer, PopupOffAndOnAndDecorationResource) {
  topLevel();
  putResource("*probeViewer.decoration: false");
  {
    Shown s(readScene(kCube));
    Probe &v = s.viewer;
    EXPECT_FALSE(v.isDecoration());
    Dimension w = 0;
    XtVaGetValues(v.getRenderAreaWidget(), XmNwidth, &w, nullptr);
    EXPECT_EQ(w, 500);
    v.setPopupMenuEnabled(FALSE);
    EXPECT_EQ(v.getPopupMenu(), nullptr);
    v.setPopupMenuEnabled(TRUE);
    ASSERT_NE(v.getPopupMenu(), nullptr);
    v.setDecoration(TRUE);
    EXPECT_TRUE(XmToggleButtonGadgetGetState(XtNameToWidget(v.getPopupMenu(), "Decoration")));
  }
  putResource("*probeViewer.decoration: true");
}

TEST(SoXtConstrainedViewer, UpFromTheUndersideTurnsTowardTheCamera) {
  // A face whose normal points +z, seen from behind.
  Shown s(
      readScene("#VRML V1.0 ascii\nSeparator { Coordinate3 { point [ -1 -1 0, 1 -1 0, 1 1 0, -1 1 0 ] } "
                "FaceSet { numVertices 4 } }"));
  Probe &v = s.viewer;
  SoCamera *cam = v.getCamera();
  cam->position = SbVec3f(0, 0, -10);
  cam->orientation = SbRotation(SbVec3f(0, 1, 0), float(M_PI));
  cam->nearDistance = 1.0f;
  cam->farDistance = 100.0f;
  v.setAutoClipping(FALSE);
  SbVec2s size = v.getGlxSize();
  v.findUpDirection(SbVec2s(size[0] / 2, size[1] / 2));
  SbVec3f up = v.getUpDirection();
  EXPECT_NEAR(up[2], -1.0f, 1e-5f) << "the face's normal turned toward the camera";
}

TEST(SoXtConstrainedViewer, BottomWheelTurnsAboutUpAndRightWheelDolliesByTheSceneSize) {
  Shown s(readScene(kCube));
  Probe &v = s.viewer;
  SoCamera *cam = v.getCamera();
  cam->position = SbVec3f(0, 0, 10);
  cam->orientation = SbRotation::identity();
  // The bottom wheel from 0 to 0.5 turns the view by -0.5 about up.
  v.bottomWheelMotion(0.5f);
  SbVec3f d = viewDir(cam);
  EXPECT_NEAR(d[1], 0.0f, 1e-6f);
  EXPECT_NEAR(std::atan2(d[0], -d[2]), 0.5f, 1e-5f);
  v.bottomWheelMotion(0.0f);
  EXPECT_NEAR(viewDir(cam)[2], -1.0f, 1e-6f);
  // The right wheel by 1 dollies a tenth of the scene's size (2) forward.
  v.rightWheelMotion(1.0f);
  EXPECT_NEAR(cam->position.getValue()[2], 10.0f - 0.2f, 1e-5f);
  v.rightWheelMotion(0.0f);
  EXPECT_NEAR(cam->position.getValue()[2], 10.0f, 1e-5f);
}

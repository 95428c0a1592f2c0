/*
 * Drives a viewing window: the user's scene hangs under the viewer's own root beside draw style
 * overrides, a camera and a headlight, and input, seeks and pasted views act by writing to that
 * camera. setSceneGraph finds or creates the camera and hands it to setCamera, which moves the
 * headlight and the home view over to it. Each redraw goes through actualRedraw, which fits the
 * clipping planes and calls doRendering once, or once per eye in stereo. Interaction is a nested
 * count whose first start and last finish run callback lists; draw style and buffering switch
 * through these lists. The draw style code reads the shared interacting, stillStyle and moveStyle
 * values, so these must be up to date before a style is applied.
 */
#include "SoXtViewer.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glx.h>
#include <X11/keysym.h>

#include <cmath>

#include "SbBox3f.h"
#include "SbMatrix.h"
#include "SbXfBox3f.h"
#include "SoBaseColor.h"
#include "SoCallbackList.h"
#include "SoChildList.h"
#include "SoComplexity.h"
#include "SoDirectionalLight.h"
#include "SoDrawStyle.h"
#include "SoFieldSensor.h"
#include "SoGetBoundingBoxAction.h"
#include "SoGetMatrixAction.h"
#include "SoGroup.h"
#include "SoLightModel.h"
#include "SoOrthographicCamera.h"
#include "SoPath.h"
#include "SoPerspectiveCamera.h"
#include "SoPickedPoint.h"
#include "SoRayPickAction.h"
#include "SoResetTransform.h"
#include "SoRotation.h"
#include "SoSceneManager.h"
#include "SoSearchAction.h"
#include "SoSeparator.h"
#include "SoSwitch.h"
#include "SoTimerSensor.h"
#include "SoPathList.h"
#include "SoXtClipboard.h"

namespace {

// Timer period of the seek animation, and also the shortest animation worth running: seekToPoint
// jumps straight to the end when the whole seek would fit in one tick.
const float kSeekInterval = 1.0f / 60.0f;

// The path from root to the first node that is node itself or, with a NULL
// node, of type (or derived from it); NULL when there is none. The caller
// owns a reference to the returned path.
SoPath *findPath(SoNode *root, SoNode *node, SoType type) {
  // A non-NULL node wins over type, so callers that search for a node pass the bad type as a
  // filler.
  SoSearchAction sa;
  if (node != nullptr) {
    sa.setNode(node);
    sa.setFind(SoSearchAction::NODE);
  } else {
    sa.setType(type, TRUE);
    sa.setFind(SoSearchAction::TYPE);
  }
  sa.setInterest(SoSearchAction::INTEREST_FIRST);
  sa.apply(root);
  SoPath *p = sa.getPath();
  // The action holds the path and dies at the end of this function, so the reference must be taken
  // before returning.
  if (p != nullptr) p->ref();
  return p;
}

// Rows 0, 1 and 2 of a rotation matrix are the turned x, y and z axes, because vectors are
// multiplied from the left. For a camera's orientation they are its right, up and backward
// directions in its parent space.
SbVec3f matrixRow(const SbMatrix &m, int row) { return SbVec3f(m[row][0], m[row][1], m[row][2]); }

}  // namespace

// The result has no common unit: an angle in radians for a perspective camera, a length for an
// orthographic one, and 0 for other cameras. Values may be passed between cameras of the same
// kind, but need converting otherwise, as toggleCameraType does.
float SoXtViewer::getCameraHeight(const SoCamera *cam) {
  if (cam->isOfType(SoPerspectiveCamera::getClassTypeId()))
    return static_cast<const SoPerspectiveCamera *>(cam)->heightAngle.getValue();
  if (cam->isOfType(SoOrthographicCamera::getClassTypeId()))
    return static_cast<const SoOrthographicCamera *>(cam)->height.getValue();
  return 0.0f;
}

// Takes h in the unit getCameraHeight returns for the same camera; a camera of another kind is
// left alone.
void SoXtViewer::setCameraHeight(SoCamera *cam, float h) {
  if (cam->isOfType(SoPerspectiveCamera::getClassTypeId()))
    static_cast<SoPerspectiveCamera *>(cam)->heightAngle = h;
  else if (cam->isOfType(SoOrthographicCamera::getClassTypeId()))
    static_cast<SoOrthographicCamera *>(cam)->height = h;
}

SoXtViewer::SoXtViewer(Widget parent, const char *name, SbBool buildInsideParent, Type type, SbBool buildNow)
    : SoXtRenderArea(parent, name, buildInsideParent, TRUE, TRUE, FALSE) {
  addVisibilityChangeCallback(visibilityChangeCB, this);
  viewerType = type;
  camera = nullptr;
  // With no camera yet, this flag and headlightOn are just wishes. setCamera puts them into effect
  // when the first camera arrives.
  viewingMode = TRUE;
  userScene = nullptr;
  seekDistance = 50.0f;
  seekDistanceIsPercentage = TRUE;
  seekStarting = FALSE;
  cameraType = SoPerspectiveCamera::getClassTypeId();
  bufferType = isDoubleBuffer() ? DOUBLE_BUFFER : SINGLE_BUFFER;
  interacting = FALSE;
  stereoOffset = 3.0f;
  stillStyle = STYLE_AS_IS;
  moveStyle = STYLE_SAME_AS_STILL;
  autoClipping = TRUE;
  // The one-pixel region is a placeholder; fitClippingPlanes sets the current window size before
  // each use.
  autoClipBoxAction = new SoGetBoundingBoxAction(SbViewportRegion(1, 1));
  clipboard = nullptr;
  createdCamera = FALSE;
  homeNearDistance = homeFarDistance = homeFocalDistance = homeHeight = 0.0f;
  seekMode = FALSE;
  seekAnimationSensor = new SoTimerSensor(seekAnimationSensorCB, this);
  seekAnimationSensor->setInterval(SbTime(kSeekInterval));
  seekToPointMode = TRUE;
  seekAnimationTime = 2.0f;
  headlightSensor = new SoFieldSensor(headlightSensorCB, this);
  headlightSensor->setPriority(1);
  headlightOn = TRUE;
  interactiveCount = 0;
  startCallbacks = new SoCallbackList;
  finishCallbacks = new SoCallbackList;

  // Child order under this root matters: the draw style switch is child 0, so its overrides come
  // before the scene, and a camera made for CAMERA_IN_VIEWER goes in at index 1, ahead of the
  // scene.
  viewerRoot = new SoSeparator(4);
  viewerRoot->ref();
  // The camera lies below this node, so a traversal has no view volume to cull against here yet,
  // and a cache at this level would be spoilt by each camera move.
  viewerRoot->renderCaching = SoSeparator::OFF;
  viewerRoot->renderCulling = SoSeparator::OFF;

  drawStyleSwitch = new SoSwitch(5);
  // With no child chosen the overrides are not traversed and the scene draws with its own values,
  // which is what STYLE_AS_IS means.
  drawStyleSwitch->whichChild = SoSwitch::SO_SWITCH_NONE;
  drawStyleNode = new SoDrawStyle;
  drawStyleNode->pointSize = 3.0f;
  drawStyleNode->lineWidth.setIgnored(TRUE);
  drawStyleNode->linePattern.setIgnored(TRUE);
  lightModelNode = new SoLightModel;
  baseColorNode = new SoBaseColor;
  complexityNode = new SoComplexity;
  complexityNode->value = 0.15f;
  complexityNode->textureQuality = 0.0f;
  SoNode *overrides[] = {drawStyleNode, lightModelNode, baseColorNode, complexityNode};
  for (SoNode *n : overrides) {
    // The override flag makes these nodes win over later nodes of the same kind in the scene,
    // except for fields marked ignored, which stay the scene's.
    n->setOverride(TRUE);
    drawStyleSwitch->addChild(n);
  }
  viewerRoot->addChild(drawStyleSwitch);

  headlightGroup = new SoGroup(3);
  // The group goes in and out of the graph as the headlight is switched. Without this reference
  // its removal from a parent would delete it.
  headlightGroup->ref();
  headlightRotation = new SoRotation;
  headlightNode = new SoDirectionalLight;
  // A unit vector in the camera's frame (0.04 + 0.04 + 0.96 = 1): mostly forward, a little right
  // and down. headlightRotation, placed before it, turns it into the camera's orientation.
  headlightNode->direction = SbVec3f(0.2f, -0.2f, -0.979796f);
  headlightGroup->addChild(headlightRotation);
  headlightGroup->addChild(headlightNode);
  // A plain group does not restore state after its children, so without this reset the light's
  // rotation would also turn the scene that follows.
  headlightGroup->addChild(new SoResetTransform);

  addStartCallback(drawStyleStartCallback);
  addFinishCallback(drawStyleFinishCallback);

  if (buildNow) setBaseWidget(buildWidget(getParentWidget()));
}

SoXtViewer::~SoXtViewer() {
  // This comes first because it detaches the camera through setCamera, which still needs the root,
  // the headlight group and the sensor that are released further down.
  if (userScene != nullptr) setSceneGraph(nullptr);
  // The render area must not keep drawing a root that is going away.
  SoXtRenderArea::setSceneGraph(nullptr);
  viewerRoot->unref();
  delete seekAnimationSensor;
  delete headlightSensor;
  delete clipboard;
  delete autoClipBoxAction;
  delete placementAction;
  if (cameraPath != nullptr) cameraPath->unref();
  delete startCallbacks;
  delete finishCallbacks;
  // The callback lists hold bare pointers to these records, so the records go after the lists.
  for (ViewerCallback *rec : viewerCallbacks) delete rec;
  headlightGroup->unref();
}

// Swaps the scene under the root and picks its camera: the first one found in the scene, or else a
// new one of cameraType framed on the whole scene. A NULL scene leaves the viewer without a
// camera.
void SoXtViewer::setSceneGraph(SoNode *newScene) {
  if (SoXtRenderArea::getSceneGraph() == nullptr) SoXtRenderArea::setSceneGraph(viewerRoot);
  // The scene may be the one installed now (a group the viewer made, held
  // only by the viewer's root): it must outlive its removal.
  if (newScene != nullptr) newScene->ref();
  if (userScene != nullptr) {
    // The headlight may sit beside a camera inside the old scene. It is found by searching from
    // the root, so it has to be taken out while that scene is still attached.
    setCamera(nullptr);
    viewerRoot->removeChild(userScene);
  }
  userScene = newScene;
  if (userScene == nullptr) return;
  viewerRoot->addChild(userScene);
  // The root now holds its own reference, so the temporary one is dropped without risking
  // deletion.
  newScene->unrefNoDelete();

  SoCamera *newCamera = nullptr;
  SoPath *found = findPath(userScene, nullptr, SoCamera::getClassTypeId());
  if (found != nullptr) {
    newCamera = static_cast<SoCamera *>(found->getTail());
    // The camera outlives the path because the scene still references it.
    found->unref();
  } else {
    if (cameraType == SoOrthographicCamera::getClassTypeId())
      newCamera = new SoOrthographicCamera;
    else
      newCamera = new SoPerspectiveCamera;
    createdCamera = TRUE;
    if (viewerType == CAMERA_IN_VIEWER) {
      // Index 1 puts the camera after the draw style switch and before the scene, which must be
      // traversed with the view already set.
      viewerRoot->insertChild(newCamera, 1);
    } else if (userScene->isOfType(SoGroup::getClassTypeId())) {
      static_cast<SoGroup *>(userScene)->insertChild(newCamera, 0);
    } else {
      // A scene that is not a group cannot take a camera as a child, so both go under a new group,
      // which then counts as the user's scene. It joins the root before the bare scene leaves.
      SoGroup *wrap = new SoGroup;
      wrap->addChild(newCamera);
      wrap->addChild(userScene);
      viewerRoot->addChild(wrap);
      viewerRoot->removeChild(userScene);
      userScene = wrap;
    }
    // Framing comes before setCamera, because setCamera records the home view and should record
    // the framed one.
    newCamera->viewAll(userScene, SbViewportRegion(getGlxSize()), 1.0f);
  }
  setCamera(newCamera);
}

// Moves the viewer from one camera to another. Headlight and viewing are switched off for the old
// camera and on again for the new one, while the user's choice for both survives, even through a
// spell with no camera.
void SoXtViewer::setCamera(SoCamera *newCamera) {
  if (newCamera == camera) return;
  if (camera != nullptr) {
    if (headlightOn) {
      setHeadlight(FALSE);
      // setHeadlight has just cleared the flag; setting it again keeps the wish for the next
      // camera.
      headlightOn = TRUE;
    }
    if (viewingMode) {
      setViewing(FALSE);
      viewingMode = TRUE;
    }
    // A camera the viewer put directly under its root goes with it. One created inside the user's
    // scene stays there as part of that scene.
    if (createdCamera && viewerType == CAMERA_IN_VIEWER) {
      if (viewerRoot->findChild(camera) >= 0) viewerRoot->removeChild(camera);
      createdCamera = FALSE;
    }
    // This may delete the old camera, so it follows the last use of it.
    camera->unref();
  }
  camera = newCamera;
  if (camera == nullptr) return;
  camera->ref();
  if (headlightOn) {
    // setHeadlight does nothing but store the flag when it already matches, so the flag is first
    // made to differ. Viewing below follows the same pattern.
    headlightOn = FALSE;
    setHeadlight(TRUE);
  }
  if (viewingMode) {
    viewingMode = FALSE;
    setViewing(TRUE);
  }
  saveHomePosition();
}

// Affects the next camera that setSceneGraph has to create; the current camera is not converted,
// and types that are neither perspective nor orthographic are ignored.
void SoXtViewer::setCameraType(SoType type) {
  if (type.isDerivedFrom(SoPerspectiveCamera::getClassTypeId()) ||
      type.isDerivedFrom(SoOrthographicCamera::getClassTypeId()))
    cameraType = type;
}

void SoXtViewer::viewAll() {
  if (camera != nullptr) camera->viewAll(userScene, SbViewportRegion(getGlxSize()), 1.0f);
}

void SoXtViewer::saveHomePosition() {
  if (camera == nullptr) return;
  homePosition = camera->position.getValue();
  homeOrientation = camera->orientation.getValue();
  homeNearDistance = camera->nearDistance.getValue();
  homeFarDistance = camera->farDistance.getValue();
  homeFocalDistance = camera->focalDistance.getValue();
  // The unit depends on the camera's kind. The saved value still fits when resetToHomePosition
  // writes it back, because setCamera saves the home view anew for each camera it installs.
  homeHeight = getCameraHeight(camera);
}

void SoXtViewer::resetToHomePosition() {
  if (camera == nullptr) return;
  camera->position = homePosition;
  camera->orientation = homeOrientation;
  camera->nearDistance = homeNearDistance;
  camera->farDistance = homeFarDistance;
  camera->focalDistance = homeFocalDistance;
  setCameraHeight(camera, homeHeight);
}

void SoXtViewer::setViewing(SbBool on) { viewingMode = on; }

void SoXtViewer::setStereoViewing(SbBool on) {
  if (on != isStereoBuffer()) setStereoBuffer(on);
}

SbBool SoXtViewer::isStereoViewing() { return isStereoBuffer(); }

// The new visual decides between single and double buffering, so interactive buffering ends here
// and setBufferingType removes its callbacks.
void SoXtViewer::setNormalVisual(XVisualInfo *visual) {
  SoXtGLWidget::setNormalVisual(visual);
  setBufferingType(isDoubleBuffer() ? DOUBLE_BUFFER : SINGLE_BUFFER);
}

// Adds or removes the headlight group next to the camera. With no camera the choice is just stored
// and setCamera carries it out later.
void SoXtViewer::setHeadlight(SbBool on) {
  if (camera == nullptr || on == headlightOn) {
    headlightOn = on;
    return;
  }
  // Switching on looks for the camera, to find where the light belongs; switching off looks for
  // the light itself, whose place does not depend on the current camera. If the search fails,
  // headlightOn keeps its value.
  SoPath *p = findPath(viewerRoot, on ? static_cast<SoNode *>(camera) : headlightGroup, SoType::badType());
  if (p == nullptr) return;
  SoGroup *parent = p->getLength() >= 2 ? static_cast<SoGroup *>(p->getNodeFromTail(1)) : nullptr;
  headlightOn = on;
  if (parent != nullptr) {
    if (on) {
      // Directly after the camera, and so before whatever follows it: with the camera at index 1
      // the light takes 2 and the scene moves to 3. A light already under this parent is not added
      // twice.
      if (parent->findChild(headlightGroup) < 0) parent->insertChild(headlightGroup, parent->findChild(camera) + 1);
      if (isVisible()) activate();
    } else {
      parent->removeChild(headlightGroup);
      deactivate();
    }
  }
  p->unref();
}

// Makes the headlight follow the camera. An attached sensor is left as it is, so calling this
// repeatedly does no harm.
void SoXtViewer::activate() {
  if (camera != nullptr && headlightOn && headlightSensor->getAttachedField() == nullptr) {
    headlightSensor->attach(&camera->orientation);
    // The sensor reacts to changes, so it is triggered once by hand to pick up turns made while it
    // was detached.
    headlightSensor->schedule();
  }
}

void SoXtViewer::deactivate() { headlightSensor->detach(); }

void SoXtViewer::headlightSensorCB(void *userData, SoSensor *) {
  SoXtViewer *v = static_cast<SoXtViewer *>(userData);
  if (v->isVisible() && v->camera != nullptr) v->headlightRotation->rotation = v->camera->orientation.getValue();
}

// A hidden window does not need its headlight kept up to date, so the sensor is attached just
// while the window shows.
void SoXtViewer::visibilityChangeCB(void *userData, SbBool visible) {
  SoXtViewer *v = static_cast<SoXtViewer *>(userData);
  if (visible)
    v->activate();
  else
    v->deactivate();
}

// The moving style counts only during an interaction, and only if it differs from "same as still";
// otherwise the still style rules.
SoXtViewer::DrawStyle SoXtViewer::currentStyle() const {
  return (interacting && moveStyle != STYLE_SAME_AS_STILL) ? moveStyle : stillStyle;
}

// Stores the style and applies it at once only if it is the one in effect now. For example, a new
// still style set during a drag with STYLE_POINTS as moving style waits for
// drawStyleFinishCallback.
void SoXtViewer::setDrawStyle(DrawType type, DrawStyle style) {
  if (type == MOVE_STYLE) {
    if (style == moveStyle) return;
    moveStyle = style;
    if (!interacting) return;
    setCurrentDrawStyle(style == STYLE_SAME_AS_STILL ? stillStyle : style);
  } else {
    if (style == STYLE_SAME_AS_STILL || style == stillStyle) return;
    stillStyle = style;
    if (interacting && moveStyle != STYLE_SAME_AS_STILL) return;
    setCurrentDrawStyle(style);
  }
}

// Applies a style through the override nodes. The caller must first update interacting, stillStyle
// or moveStyle, because the depth test at the end is chosen from currentStyle and not from the
// argument.
void SoXtViewer::setCurrentDrawStyle(DrawStyle style) {
  if (style == STYLE_SAME_AS_STILL) return;
  if (style == STYLE_AS_IS) {
    drawStyleSwitch->whichChild = SoSwitch::SO_SWITCH_NONE;
  } else {
    drawStyleSwitch->whichChild = SoSwitch::SO_SWITCH_ALL;
    // Fields that each style leaves to the scene are ignored; the rest win
    // over the scene's values through the override flag.
    SbBool styleUsed = TRUE, pointUsed = FALSE, modelUsed = TRUE, colorUsed = FALSE;
    // The defaults suit the line and point styles: draw style and unlit base colour are imposed,
    // the rest is left to the scene. STYLE_LOW_RES_WIREFRAME, for instance, adds the complexity
    // type and value but leaves point size and colour alone.
    SbBool typeUsed = FALSE, valueUsed = FALSE;
    switch (style) {
      case STYLE_HIDDEN_LINE:
        // The fill and line styles and the colour of hidden lines change between the two passes in
        // doRendering, so the colour's ignored state is carried over unchanged here.
        colorUsed = !baseColorNode->rgb.isIgnored();
        break;
      case STYLE_NO_TEXTURE:
        // Nothing more is needed: textureQuality of 0 is not ignored in any style, so it takes
        // effect whenever the switch is on.
        styleUsed = modelUsed = FALSE;
        break;
      case STYLE_LOW_RESOLUTION:
        styleUsed = modelUsed = FALSE;
        valueUsed = TRUE;
        break;
      case STYLE_WIREFRAME:
        drawStyleNode->style = SoDrawStyle::LINES;
        break;
      case STYLE_POINTS:
        drawStyleNode->style = SoDrawStyle::POINTS;
        pointUsed = TRUE;
        break;
      case STYLE_BOUNDING_BOX:
        drawStyleNode->style = SoDrawStyle::LINES;
        complexityNode->type = SoComplexity::BOUNDING_BOX;
        typeUsed = TRUE;
        break;
      case STYLE_LOW_RES_WIREFRAME:
        drawStyleNode->style = SoDrawStyle::LINES;
        complexityNode->type = SoComplexity::OBJECT_SPACE;
        typeUsed = valueUsed = TRUE;
        break;
      case STYLE_LOW_RES_POINTS:
        drawStyleNode->style = SoDrawStyle::POINTS;
        complexityNode->type = SoComplexity::OBJECT_SPACE;
        pointUsed = typeUsed = valueUsed = TRUE;
        break;
      default:
        break;
    }
    drawStyleNode->style.setIgnored(!styleUsed);
    drawStyleNode->pointSize.setIgnored(!pointUsed);
    if (pointUsed) drawStyleNode->pointSize = 3.0f;
    if (modelUsed) lightModelNode->model = SoLightModel::BASE_COLOR;
    lightModelNode->model.setIgnored(!modelUsed);
    baseColorNode->rgb.setIgnored(!colorUsed);
    complexityNode->type.setIgnored(!typeUsed);
    if (valueUsed) complexityNode->value = 0.15f;
    complexityNode->value.setIgnored(!valueUsed);
  }
  // Must follow in both branches, since going back to STYLE_AS_IS may have to turn the depth test
  // on again.
  setZbufferState();
}

// Also tells doRendering whether the depth buffer needs clearing, so the GL state and the clear
// agree.
SbBool SoXtViewer::isZbufferOff() const {
  DrawStyle s = currentStyle();
  return s == STYLE_BOUNDING_BOX || s == STYLE_LOW_RES_WIREFRAME || s == STYLE_LOW_RES_POINTS;
}

void SoXtViewer::setZbufferState() {
  Widget w = getNormalWidget();
  // Before the window and its context exist there is nothing to set; widgetChanged calls this
  // again for a new widget.
  if (w == nullptr || XtWindow(w) == 0 || getNormalContext() == nullptr) return;
  // The GL enable flag belongs to the current context, so this window's context has to be made
  // current or another one would be changed.
  glXMakeCurrent(XtDisplay(w), XtWindow(w), getNormalContext());
  if (isZbufferOff())
    glDisable(GL_DEPTH_TEST);
  else
    glEnable(GL_DEPTH_TEST);
}

void SoXtViewer::widgetChanged(Widget newWidget) {
  if (newWidget != nullptr) setZbufferState();
  SoXtRenderArea::widgetChanged(newWidget);
  // Brings the recorded type in line with the buffering the widget really has. INTERACTIVE_BUFFER
  // is left out because it switches between both by design.
  if (bufferType == SINGLE_BUFFER && isDoubleBuffer())
    bufferType = DOUBLE_BUFFER;
  else if (bufferType == DOUBLE_BUFFER && !isDoubleBuffer())
    bufferType = SINGLE_BUFFER;
}

void SoXtViewer::setBufferingType(BufferType type) {
  if (type == bufferType) return;
  // Left registered, these callbacks would go on switching buffers at each interaction under the
  // new type.
  if (bufferType == INTERACTIVE_BUFFER) {
    removeStartCallback(bufferStartCallback);
    removeFinishCallback(bufferFinishCallback);
  }
  bufferType = type;
  switch (type) {
    case SINGLE_BUFFER:
      setDoubleBuffer(FALSE);
      break;
    case DOUBLE_BUFFER:
      setDoubleBuffer(TRUE);
      break;
    case INTERACTIVE_BUFFER:
      // Interactive buffering rests in single buffering; the two callbacks go to double buffering
      // for the length of an interaction.
      setDoubleBuffer(FALSE);
      addStartCallback(bufferStartCallback);
      addFinishCallback(bufferFinishCallback);
      break;
  }
}

void SoXtViewer::bufferStartCallback(void *, SoXtViewer *v) { v->setDoubleBuffer(TRUE); }
void SoXtViewer::bufferFinishCallback(void *, SoXtViewer *v) { v->setDoubleBuffer(FALSE); }

void SoXtViewer::drawStyleStartCallback(void *, SoXtViewer *v) {
  // Set before the style is applied, because the depth test choice reads it through currentStyle.
  // The finish callback clears it first for the same reason.
  v->interacting = TRUE;
  if (v->moveStyle != SoXtViewer::STYLE_SAME_AS_STILL) v->setCurrentDrawStyle(v->moveStyle);
}

void SoXtViewer::drawStyleFinishCallback(void *, SoXtViewer *v) {
  v->interacting = FALSE;
  if (v->moveStyle != SoXtViewer::STYLE_SAME_AS_STILL) v->setCurrentDrawStyle(v->stillStyle);
}

void SoXtViewer::setAutoClipping(SbBool on) {
  if (on == autoClipping) return;
  autoClipping = on;
  // The planes are fitted during a redraw, so one is requested. Switching off keeps the last
  // fitted planes.
  if (on) redraw();
}

// Draws one frame. In stereo the camera itself is moved to each eye in turn and put back
// afterwards, so other code sees the middle view.
void SoXtViewer::actualRedraw() {
  SbBool stereo = isStereoViewing();
  if (autoClipping && !stereo) adjustCameraClippingPlanes();
  if (!stereo || camera == nullptr) {
    doRendering();
    return;
  }
  // Two eyes turned by half the offset each way about the focal point.
  const SbVec3f pos = camera->position.getValue();
  const SbRotation rot = camera->orientation.getValue();
  const float focal = camera->focalDistance.getValue();
  SbVec3f dir;
  rot.multVec(SbVec3f(0.0f, 0.0f, -1.0f), dir);
  // Both eyes look at this point, so things at the focal distance fall together in the two images.
  const SbVec3f focalPoint = pos + dir * focal;
  const SbBool dbl = isDoubleBuffer();
  const struct {
    GLenum buffer;
    float sign;
  } eyes[2] = {{static_cast<GLenum>(dbl ? GL_BACK_LEFT : GL_FRONT_LEFT), -1.0f},
               {static_cast<GLenum>(dbl ? GL_BACK_RIGHT : GL_FRONT_RIGHT), 1.0f}};
  // The eyes' cameras and their restoration are quiet: a notification from
  // them would ask for the next redraw, and so on for ever.
  SbBool notify = camera->enableNotify(FALSE);
  // NULL when the headlight is off or the window hidden; then there is nothing to attach again
  // afterwards.
  SoField *watched = headlightSensor->getAttachedField();
  if (watched != nullptr) headlightSensor->detach();
  for (const auto &eye : eyes) {
    glDrawBuffer(eye.buffer);
    // Dividing by 360 halves the offset and converts it to radians: an offset of 3 gives 1.5
    // degrees each way. Standing on the left, the turn is applied first and so goes about the
    // camera's own up axis.
    SbRotation eyeRot =
        SbRotation(SbVec3f(0.0f, 1.0f, 0.0f), eye.sign * stereoOffset * static_cast<float>(M_PI) / 360.0f) * rot;
    SbVec3f eyeDir;
    eyeRot.multVec(SbVec3f(0.0f, 0.0f, -1.0f), eyeDir);
    camera->orientation = eyeRot;
    // Stepping back from the focal point keeps its distance. From (0, 0, 10) with focal distance
    // 10 and offset 3, the left eye lands near (-0.26, 0, 9.997).
    camera->position = focalPoint - eyeDir * focal;
    adjustCameraClippingPlanes();
    doRendering();
  }
  camera->position = pos;
  camera->orientation = rot;
  camera->enableNotify(notify);
  if (watched != nullptr) headlightSensor->attach(watched);
  // Back to the plain buffer name, which covers left and right, so that later drawing is not
  // confined to the right eye.
  glDrawBuffer(dbl ? GL_BACK : GL_FRONT);
}

void SoXtViewer::doRendering() {
  SoSceneManager *mgr = getSceneManager();
  if (currentStyle() == STYLE_HIDDEN_LINE && camera != nullptr) {
    // Filled in the background colour a little behind, then the lines.
    float farD = camera->farDistance.getValue();
    float z = farD > 0.0f ? camera->nearDistance.getValue() / (farD * 40.0f) : 0.0f;
    drawStyleNode->style = SoDrawStyle::FILLED;
    baseColorNode->rgb = mgr->getBackgroundColor();
    baseColorNode->rgb.setIgnored(FALSE);
    glDepthRange(z, 1.0);
    mgr->render(isClearBeforeRender(), TRUE, FALSE);
    drawStyleNode->style = SoDrawStyle::LINES;
    // The lines take the scene's own colours; only the fill uses the background.
    baseColorNode->rgb.setIgnored(TRUE);
    glDepthRange(0.0, 1.0 - z);
    // Neither buffer is cleared here, because the depths left by the fill are what hides the lines
    // behind it.
    mgr->render(FALSE, FALSE, FALSE);
    glDepthRange(0.0, 1.0);
    return;
  }
  // With the depth test off, clearing the depth buffer would be wasted work.
  mgr->render(isClearBeforeRender(), !isZbufferOff(), FALSE);
}

void SoXtViewer::adjustCameraClippingPlanes() { fitClippingPlanes(autoClipBoxAction, 0.001f); }

// Sets near and far to just enclose the box of everything under the root, measured along the
// camera's view direction. minNearFraction limits how close near may come to the eye relative to
// far, since a perspective depth buffer loses precision as that ratio shrinks.
void SoXtViewer::fitClippingPlanes(SoGetBoundingBoxAction *action, float minNearFraction) {
  if (camera == nullptr) return;
  action->setViewportRegion(SbViewportRegion(getGlxSize()));
  action->apply(viewerRoot);
  SbXfBox3f box = action->getXfBoundingBox();
  // An empty scene gives no range, so the planes stay as they are.
  if (box.project().isEmpty()) return;
  // The world seen from the camera's own frame: a camera under a
  // transformation sees the world through its inverse first.
  SbBool identity = TRUE;
  const SbMatrix placement = getCameraPlacement(identity);
  if (!identity) box.transform(placement.inverse());
  SbMatrix toEye;
  // Undoing the camera's placement runs backwards: first the move to the origin, then the inverse
  // rotation.
  toEye.setTranslate(-camera->position.getValue());
  box.transform(toEye);
  SbMatrix rot;
  camera->orientation.getValue().inverse().getValue(rot);
  box.transform(rot);
  SbBox3f eyeBox = box.project();
  // The camera looks down its negative z axis, so distances are negated z values and the box's
  // minimum gives far. A box from z = -20 to z = -5 yields far 20 and near 5.
  float farD = -eyeBox.getMin()[2];
  float nearD = -eyeBox.getMax()[2];
  // Everything behind the eye (or on its plane) keeps the planes.
  if (!(farD > 0.0f)) return;
  // A box reaching behind a perspective eye gives a negative near, which the projection cannot
  // use. With far 20 and a fraction of 0.001, near becomes 0.02. An orthographic camera may keep a
  // negative near.
  if (!camera->isOfType(SoOrthographicCamera::getClassTypeId()) && nearD < farD * minNearFraction)
    nearD = farD * minNearFraction;
  nearD *= 0.999f;
  // The slack keeps surfaces lying exactly on the box from being cut: far 20 becomes 20.02.
  farD *= 1.001f;
  // This runs inside a redraw and writing a field notifies, so unchanged values are not written;
  // otherwise each frame could ask for another.
  if (camera->nearDistance.getValue() != nearD) camera->nearDistance = nearD;
  if (camera->farDistance.getValue() != farD) camera->farDistance = farD;
}

// Returns the accumulated transformation above the camera, and tells through isIdentity whether
// the caller can skip it. The path to the camera is kept between frames, as searching the whole
// graph for each redraw would be slow.
SbMatrix SoXtViewer::getCameraPlacement(SbBool &isIdentity) {
  isIdentity = TRUE;
  if (camera == nullptr) return SbMatrix::identity();
  // The kept way down is checked link by link; a path that no longer
  // reaches this camera from the root is searched again.
  SbBool kept = cameraPath != nullptr && cameraPath->getFullLength() > 1 && cameraPath->getHead() == viewerRoot &&
                cameraPath->getNode(cameraPath->getFullLength() - 1) == camera;
  // Both ends may match while a node between has been moved, so each recorded child index must
  // still lead to the recorded node.
  for (int i = 1; kept && i < cameraPath->getFullLength(); i++) {
    const SoChildList *children = cameraPath->getNode(i - 1)->getChildren();
    const int at = cameraPath->getIndex(i);
    kept = children != nullptr && at >= 0 && at < children->getLength() && (*children)[at] == cameraPath->getNode(i);
  }
  if (!kept) {
    if (cameraPath != nullptr) cameraPath->unref();
    cameraPath = nullptr;
    // A failed search is remembered too. A node's id changes when something below it changes, so
    // the same camera and the same root id mean a new search would fail again.
    if (cameraNotFound == camera && rootIdNotFound == viewerRoot->getNodeId()) return SbMatrix::identity();
    cameraPath = findPath(viewerRoot, camera, SoType::badType());
    cameraNotFound = cameraPath == nullptr ? camera : nullptr;
    rootIdNotFound = viewerRoot->getNodeId();
    if (cameraPath == nullptr) return SbMatrix::identity();
  }
  if (placementAction == nullptr) placementAction = new SoGetMatrixAction(SbViewportRegion(getGlxSize()));
  placementAction->setViewportRegion(SbViewportRegion(getGlxSize()));
  placementAction->apply(cameraPath);
  const SbMatrix &m = placementAction->getMatrix();
  isIdentity = m == SbMatrix::identity();
  // Returned by value, since m refers to storage inside the action that the next apply overwrites.
  return m;
}

void SoXtViewer::interactiveCountInc() {
  // Interactions can nest, as when a seek starts during a drag. Only the step from 0 to 1 runs the
  // start callbacks, and only the step from 1 to 0 below runs the finish ones.
  if (interactiveCount++ == 0) startCallbacks->invokeCallbacks(this);
}

void SoXtViewer::interactiveCountDec() {
  // processCommonEvents can force the count to 0 in mid-drag; the drag's own decrement then
  // arrives late and must not make the count negative.
  if (interactiveCount <= 0) return;
  if (--interactiveCount == 0) finishCallbacks->invokeCallbacks(this);
}

// The callback list passes untyped pointers, so each registration gets a record with the typed
// function and its data, and invokeViewerCallback turns the call back into the typed form.
void SoXtViewer::addViewerCallback(SoCallbackList *list, SoXtViewerCB *f, void *userData) {
  ViewerCallback *rec = new ViewerCallback{list, f, userData};
  viewerCallbacks.push_back(rec);
  list->addCallback(invokeViewerCallback, rec);
}

void SoXtViewer::removeViewerCallback(SoCallbackList *list, SoXtViewerCB *f, void *userData) {
  for (size_t i = 0; i < viewerCallbacks.size(); i++) {
    ViewerCallback *rec = viewerCallbacks[i];
    // All three values must match, so removal needs the same data pointer as registration. One
    // match is removed per call, so a callback added twice needs two removals.
    if (rec->list == list && rec->func == f && rec->data == userData) {
      list->removeCallback(invokeViewerCallback, rec);
      viewerCallbacks.erase(viewerCallbacks.begin() + static_cast<long>(i));
      delete rec;
      return;
    }
  }
}

void SoXtViewer::invokeViewerCallback(void *record, void *viewer) {
  ViewerCallback *rec = static_cast<ViewerCallback *>(record);
  rec->func(rec->data, static_cast<SoXtViewer *>(viewer));
}

void SoXtViewer::addStartCallback(SoXtViewerCB *f, void *userData) { addViewerCallback(startCallbacks, f, userData); }
void SoXtViewer::addFinishCallback(SoXtViewerCB *f, void *userData) { addViewerCallback(finishCallbacks, f, userData); }
void SoXtViewer::removeStartCallback(SoXtViewerCB *f, void *userData) {
  removeViewerCallback(startCallbacks, f, userData);
}
void SoXtViewer::removeFinishCallback(SoXtViewerCB *f, void *userData) {
  removeViewerCallback(finishCallbacks, f, userData);
}

void SoXtViewer::setSeekMode(SbBool on) {
  // Ignored outside viewing mode, for switching on and off alike.
  if (!viewingMode) return;
  seekMode = on;
  // Stopping a running seek also gives back the interaction that seekToPoint opened for it.
  if (!on && seekAnimationSensor->isScheduled()) {
    seekAnimationSensor->unschedule();
    interactiveCountDec();
  }
}

// Picks what lies under the window point and starts a seek there. Returns FALSE, with seek mode
// ended, when there is no camera or nothing was hit.
SbBool SoXtViewer::seekToPoint(const SbVec2s &windowPoint) {
  if (camera == nullptr) {
    setSeekMode(FALSE);
    return FALSE;
  }
  SbViewportRegion vp(getGlxSize());
  SoRayPickAction pick(vp);
  pick.setPoint(windowPoint);
  pick.setRadius(1.0f);
  pick.setPickAll(FALSE);
  pick.apply(viewerRoot);
  SoPickedPoint *pp = pick.getPickedPoint();
  if (pp == nullptr) {
    setSeekMode(FALSE);
    return FALSE;
  }
  if (seekToPointMode) {
    seekPoint = pp->getPoint();
    seekNormal = pp->getNormal();
    // A degenerate normal gives no direction: come from the camera's side.
    if (seekNormal.length() == 0.0f) seekNormal = camera->position.getValue() - seekPoint;
    // The camera may sit exactly on the picked point, leaving that direction zero as well; its
    // backward axis is then used.
    if (seekNormal.length() == 0.0f) camera->orientation.getValue().multVec(SbVec3f(0.0f, 0.0f, 1.0f), seekNormal);
    seekNormal.normalize();
    // The normal must face the camera, or the seek would end on the far side of the surface. With
    // the point at the origin, the camera at (0, 0, 10) and normal (0, 0, -1), the product is -10
    // and the normal is turned to (0, 0, 1).
    if (seekNormal.dot(camera->position.getValue() - seekPoint) < 0.0f) seekNormal.negate();
  } else {
    // Seeking to an object aims at the centre of its box. Using the camera's backward axis as the
    // normal means the view slides there without turning.
    SoGetBoundingBoxAction bba(vp);
    bba.apply(pp->getPath());
    seekPoint = bba.getBoundingBox().getCenter();
    SbMatrix m;
    camera->orientation.getValue().getValue(m);
    seekNormal = matrixRow(m, 2);
  }
  seekStarting = TRUE;
  // Jumping for very short times also keeps a zero seekAnimationTime from becoming a divisor in
  // the sensor callback.
  if (seekAnimationTime <= kSeekInterval) {
    interpolateSeekAnimation(1.0f);
  } else {
    seekStartTime = SbTime::getTimeOfDay();
    // A second seek during a running one reuses the sensor with a new start time and target, and
    // must not count as another interaction, because only one decrement follows.
    if (!seekAnimationSensor->isScheduled()) {
      seekAnimationSensor->setBaseTime(seekStartTime);
      seekAnimationSensor->schedule();
      interactiveCountInc();
    }
  }
  return TRUE;
}

void SoXtViewer::seekAnimationSensorCB(void *userData, SoSensor *) {
  SoXtViewer *v = static_cast<SoXtViewer *>(userData);
  // Progress comes from the clock and not from counting ticks, so late ticks make the motion
  // coarser but not longer.
  float t = static_cast<float>((SbTime::getTimeOfDay() - v->seekStartTime).getValue() / v->seekAnimationTime);
  // Snapping to exactly 1 lets the comparison below work and makes the last step land on the
  // target.
  if (t > 1.0f || 1.0f - t < 0.0001f) t = 1.0f;
  v->interpolateSeekAnimation(t);
  if (t == 1.0f) v->setSeekMode(FALSE);
}

void SoXtViewer::interpolateSeekAnimation(float t) {
  if (camera == nullptr) return;
  // The first step records both ends of the motion, so it begins where the camera is at that
  // moment. The target stands off from the point by the current focal distance, which puts the
  // focus on the point.
  if (seekStarting) {
    seekFromPosition = camera->position.getValue();
    seekFromOrientation = camera->orientation.getValue();
    seekToPosition = seekPoint + seekNormal * camera->focalDistance.getValue();
    if (seekToPointMode) {
      SbVec3f viewDir;
      seekFromOrientation.multVec(SbVec3f(0.0f, 0.0f, -1.0f), viewDir);
      // Adds the smallest turn that brings the present view direction onto the reversed normal, so
      // the camera ends up facing the surface.
      seekToOrientation = seekFromOrientation * SbRotation(viewDir, -seekNormal);
    } else {
      seekToOrientation = seekFromOrientation;
    }
    seekStarting = FALSE;
  }
  // A cosine curve for a soft start and stop: t = 0.25 gives about 0.15, 0.5 gives 0.5 and 1 gives
  // 1.
  float s = 0.5f - static_cast<float>(std::cos(t * M_PI)) * 0.5f;
  camera->orientation = SbRotation::slerp(seekFromOrientation, seekToOrientation, s);
  camera->position = seekFromPosition + (seekToPosition - seekFromPosition) * s;
}

void SoXtViewer::changeCameraValues(SoCamera *newCamera) {
  // The types must be equal because the height is an angle in one kind of camera and a length in
  // the other.
  if (camera == nullptr || newCamera == nullptr || camera->getTypeId() != newCamera->getTypeId()) return;
  camera->position = newCamera->position.getValue();
  camera->orientation = newCamera->orientation.getValue();
  camera->nearDistance = newCamera->nearDistance.getValue();
  camera->farDistance = newCamera->farDistance.getValue();
  camera->focalDistance = newCamera->focalDistance.getValue();
  setCameraHeight(camera, getCameraHeight(newCamera));
}

// Replaces the camera by one of the other kind that shows the same extent at the focal distance.
// At focal distance 10, an angle of 90 degrees becomes a height of 2 * 10 * tan(45) = 20, and 2 *
// atan(10 / 10) leads back to 90 degrees.
void SoXtViewer::toggleCameraType() {
  if (camera == nullptr) return;
  SoCamera *newCamera;
  float focal = camera->focalDistance.getValue();
  if (camera->isOfType(SoPerspectiveCamera::getClassTypeId())) {
    SoOrthographicCamera *o = new SoOrthographicCamera;
    o->height = 2.0f * focal * std::tan(getCameraHeight(camera) / 2.0f);
    newCamera = o;
  } else if (camera->isOfType(SoOrthographicCamera::getClassTypeId())) {
    SoPerspectiveCamera *p = new SoPerspectiveCamera;
    p->heightAngle = 2.0f * std::atan((getCameraHeight(camera) / 2.0f) / focal);
    newCamera = p;
  } else {
    return;
  }
  // Holds the new camera until the graph does, and lets the final unref delete it if no parent was
  // found.
  newCamera->ref();
  newCamera->viewportMapping = camera->viewportMapping.getValue();
  newCamera->position = camera->position.getValue();
  newCamera->orientation = camera->orientation.getValue();
  newCamera->aspectRatio = camera->aspectRatio.getValue();
  newCamera->focalDistance = focal;
  SoCamera *old = camera;
  SoPath *p = findPath(viewerRoot, old, SoType::badType());
  if (p != nullptr && p->getLength() >= 2) {
    SoGroup *parent = static_cast<SoGroup *>(p->getNodeFromTail(1));
    // The new camera must be in the graph before setCamera, which searches for it to place the
    // headlight.
    parent->insertChild(newCamera, parent->findChild(old));
    // The old camera stays alive until it is out of the graph.
    old->ref();
    setCamera(newCamera);
    // setCamera has already removed the old camera if the viewer had made it under its own root.
    if (parent->findChild(old) >= 0) parent->removeChild(old);
    old->unref();
    // Set after setCamera, which may have cleared it while dropping the old camera.
    createdCamera = TRUE;
  }
  if (p != nullptr) p->unref();
  newCamera->unref();
}

// Returns TRUE when the event is used up. Outside viewing mode the application's callback comes
// first, even before Escape, and what it declines goes to the scene; in viewing mode, events not
// handled here give FALSE.
SbBool SoXtViewer::processCommonEvents(XAnyEvent *event) {
  if (!viewingMode && invokeAppCB(event)) return TRUE;
  KeySym key = NoSymbol;
  // Index 0 is the key without modifiers, so Shift with s still matches XK_s.
  if (event->type == KeyPress) key = XLookupKeysym(reinterpret_cast<XKeyEvent *>(event), 0);
  if (key == XK_Escape) {
    setViewing(!viewingMode);
    return TRUE;
  }
  if (!viewingMode) {
    SoXtRenderArea::processEvent(event);
    return TRUE;
  }
  if (event->type != KeyPress) return FALSE;
  switch (key) {
    case XK_s:
      setSeekMode(!seekMode);
      // Seek mode entered in mid-drag ends the drag at once: the count drops to 0 however deep it
      // was, and the finish callbacks run a single time.
      if (seekMode && interactiveCount != 0) {
        interactiveCount = 0;
        finishCallbacks->invokeCallbacks(this);
      }
      return TRUE;
    case XK_Home:
      resetToHomePosition();
      return TRUE;
    case XK_Left:
    case XK_Up:
    case XK_Right:
    case XK_Down:
      arrowKeyPressed(key);
      return TRUE;
    default:
      return FALSE;
  }
}

void SoXtViewer::arrowKeyPressed(KeySym key) {
  if (camera == nullptr) return;
  float step;
  // The step follows the size of the view. A perspective camera with near 1 and an angle of 45
  // degrees moves 0.5; an orthographic one of height 10 moves 5, or 7.5 sideways at aspect ratio
  // 1.5.
  if (camera->isOfType(SoPerspectiveCamera::getClassTypeId()))
    step = camera->nearDistance.getValue() * std::tan(getCameraHeight(camera)) / 2.0f;
  else if (camera->isOfType(SoOrthographicCamera::getClassTypeId()))
    step = getCameraHeight(camera) / 2.0f;
  else
    return;
  SbMatrix m;
  camera->orientation.getValue().getValue(m);
  SbVec3f right = matrixRow(m, 0), up = matrixRow(m, 1);
  float aspect = camera->aspectRatio.getValue();
  SbVec3f pos = camera->position.getValue();
  if (key == XK_Left) pos -= right * (step * aspect);
  if (key == XK_Right) pos += right * (step * aspect);
  if (key == XK_Up) pos += up * step;
  if (key == XK_Down) pos -= up * step;
  camera->position = pos;
}

// Sets up drawing in window pixels with the origin at the lower left, and pairs with
// restoreGLStateAfterFeedback. The viewport and matrices are not among the pushed attributes, so
// they stay changed afterwards.
void SoXtViewer::setFeedbackOrthoProjection(const SbVec2s &size) {
  glPushAttrib(GL_LINE_BIT | GL_LIGHTING_BIT | GL_DEPTH_BUFFER_BIT);
  glViewport(0, 0, size[0], size[1]);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, size[0], 0, size[1], -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
}

void SoXtViewer::restoreGLStateAfterFeedback() { glPopAttrib(); }

void SoXtViewer::drawViewerCrossFeedback(SbVec2s p) {
  const int x = p[0], y = p[1];
  const struct {
    int grey, half;
    float width;
  } passes[] = {{230, 8, 4.0f}, {90, 7, 2.0f}};
  // A wide light stroke lies under a narrower dark one, leaving a light rim of about a pixel that
  // shows on dark and bright backgrounds alike.
  for (const auto &pass : passes) {
    glLineWidth(pass.width);
    glColor3ub(static_cast<GLubyte>(pass.grey), static_cast<GLubyte>(pass.grey), static_cast<GLubyte>(pass.grey));
    glBegin(GL_LINES);
    glVertex2i(x - pass.half, y);
    glVertex2i(x + pass.half, y);
    glVertex2i(x, y - pass.half);
    glVertex2i(x, y + pass.half);
    glEnd();
  }
}

void SoXtViewer::drawViewerRollFeedback(SbVec2s center, SbVec2s p) {
  // One quadric serves all viewers and is kept for the life of the program.
  static GLUquadricObj *quad = nullptr;
  if (quad == nullptr) quad = gluNewQuadric();
  if (quad == nullptr) return;
  const float dx = static_cast<float>(p[0] - center[0]), dy = static_cast<float>(p[1] - center[1]);
  // On the centre itself there is no direction, so angle and distance are set to 0.
  const bool same = dx == 0.0f && dy == 0.0f;
  const float angle = same ? 0.0f : std::atan2(dy, dx) * 180.0f / static_cast<float>(M_PI);
  const float dist = same ? 0.0f : std::sqrt(dx * dx + dy * dy);
  glPushMatrix();
  glTranslatef(center[0], center[1], 0.0f);
  const struct {
    GLubyte grey;
    double in, out, partIn, partOut;
    float width;
  } passes[] = {{230, 15, 20, dist - 2.0, dist + 3.0, 5.0f}, {90, 16, 19, dist - 1.0, dist + 2.0, 3.0f}};
  for (const auto &pass : passes) {
    glColor3ub(pass.grey, pass.grey, pass.grey);
    gluDisk(quad, pass.in, pass.out, 20, 2);
    // gluPartialDisk measures clockwise from the y axis while angle runs counterclockwise from the
    // x axis. At angle 0 the arc goes from 76 to 104 degrees, centred on the pointer. Close to the
    // centre the inner radius would not be positive, so the arc is left out.
    if (pass.partIn > 0.0) gluPartialDisk(quad, pass.partIn, pass.partOut, 20, 2, 90.0 - angle - 14.0, 28.0);
  }
  for (const auto &pass : passes) {
    glColor3ub(pass.grey, pass.grey, pass.grey);
    glLineWidth(pass.width);
    glBegin(GL_LINES);
    glVertex2i(0, 0);
    glVertex2f(dx, dy);
    glEnd();
  }
  // Arrowheads at the end of the arc, one each way.
  for (int side = 0; side < 2; side++) {
    glPushMatrix();
    glRotatef(side == 0 ? angle + 14.0f : angle - 14.0f, 0, 0, 1);
    glTranslatef(dist, 0, 0);
    // Mirroring makes the second arrowhead point clockwise, while the first points
    // counterclockwise.
    if (side == 1) glScalef(1, -1, 1);
    glColor3ub(90, 90, 90);
    glBegin(GL_TRIANGLES);
    glVertex2i(-6, 0);
    glVertex2i(0, 12);
    glVertex2i(6, 0);
    glEnd();
    glColor3ub(230, 230, 230);
    glLineWidth(1.0f);
    glBegin(GL_LINE_LOOP);
    glVertex2i(-6, 0);
    glVertex2i(0, 12);
    glVertex2i(6, 0);
    glEnd();
    glPopMatrix();
  }
  glPopMatrix();
}

void SoXtViewer::copyView(Time eventTime) {
  if (camera == nullptr || getBaseWidget() == nullptr) return;
  if (clipboard == nullptr) clipboard = new SoXtClipboard(getBaseWidget());
  clipboard->copy(static_cast<SoNode *>(camera), eventTime);
}

void SoXtViewer::pasteView(Time eventTime) {
  if (getBaseWidget() == nullptr) return;
  if (clipboard == nullptr) clipboard = new SoXtClipboard(getBaseWidget());
  clipboard->paste(eventTime, pasteDoneCB, this);
}

void SoXtViewer::pasteDoneCB(void *userData, SoPathList *pathList) {
  SoXtViewer *v = static_cast<SoXtViewer *>(userData);
  SoCamera *found = nullptr;
  for (int i = 0; i < pathList->getLength() && found == nullptr; i++) {
    SoPath *p = (*pathList)[i];
    SoNode *tail = p->getLength() > 0 ? p->getTail() : nullptr;
    if (tail != nullptr && tail->isOfType(SoCamera::getClassTypeId())) found = static_cast<SoCamera *>(tail);
  }
  if (found != nullptr) {
    // The path list may hold the last reference to the pasted camera, so it is held here until the
    // list, which this callback has to delete, is gone.
    found->ref();
    v->changeCameraValues(found);
  }
  pathList->truncate(0);
  delete pathList;
  if (found != nullptr) found->unref();
}

/*
 * Lets the user move and scale a square by dragging it or the tabs on its border. At drag start
 * the picked part selects a mode, and that mode sets up a plane or line projector in local space.
 * Each motion step projects the pointer, compares it with the starting point and builds the motion
 * matrix anew from the one at drag start, so rounding errors do not add up. Callbacks and sensors
 * carry changes between the motion matrix and the two fields. The tab size depends on the camera,
 * so it is only flagged as stale and worked out during the next render.
 */
#include "SoTabPlaneDragger.h"

#include <cmath>
#include <cstring>

#include "SbLine.h"
#include "SbPlane.h"
#include "DraggerSync.h"
#include "SbRotation.h"
#include "SoCoordinate3.h"
#include "SoFieldSensor.h"
#include "SoGLRenderAction.h"
#include "SoHandleEventAction.h"
#include "SoIndexedFaceSet.h"
#include "SoKeyboardEvent.h"
#include "SoMaterial.h"
#include "SoNormal.h"
#include "SoNormalBinding.h"
#include "SoPath.h"
#include "SoProjectionMatrixElement.h"
#include "SoSeparator.h"
#include "SoShapeHints.h"
#include "SoSwitch.h"
#include "SoViewingMatrixElement.h"
#include "SoViewportRegionElement.h"
#include "quickSensor.h"

SO_KIT_SOURCE(SoTabPlaneDragger);

// The default geometry: the square's outline (picked as a whole face),
// and the look of the scale tabs.
const char SoTabPlaneDragger::geomBuffer[] =
    "#Tessarin V2.0 ascii\n"
    "Separator {\n"
    " DEF tabPlaneTranslator Separator {\n"
    "  renderCaching ON\n"
    "  DrawStyle { style LINES }\n"
    "  NormalBinding { value OVERALL }\n"
    "  Normal { vector 0 0 1 }\n"
    "  Coordinate3 { point [ 1 -1 0, 1 1 0, -1 1 0, -1 -1 0 ] }\n"
    "  FaceSet { }\n"
    " }\n"
    " DEF tabPlaneScaleTabMaterial Material { diffuseColor 0 0.5 0 emissiveColor 0 0.5 0 }\n"
    " DEF tabPlaneScaleTabHints ShapeHints {\n"
    "  vertexOrdering COUNTERCLOCKWISE shapeType SOLID faceType CONVEX\n"
    " }\n"
    "}\n";

namespace {
// Where a scale about the picked tab's opposite side happens.
const SbVec3f edgeOrigins[4] = {SbVec3f(0, -1, 0), SbVec3f(0, 1, 0), SbVec3f(-1, 0, 0), SbVec3f(1, 0, 0)};
// All three tables are indexed by activeTab and follow the order in which tabPoints lays out the
// tabs. Edge 0 is the +y edge, so it scales along y about (0, -1, 0); corner 0 is +x +y, so it
// scales about (-1, -1, 0). Reordering one side alone would make a tab scale about the wrong
// place.
const SbVec3f edgeDirections[4] = {SbVec3f(0, 1, 0), SbVec3f(0, 1, 0), SbVec3f(1, 0, 0), SbVec3f(1, 0, 0)};
const SbVec3f cornerOrigins[4] = {SbVec3f(-1, -1, 0), SbVec3f(-1, 1, 0), SbVec3f(1, 1, 0), SbVec3f(1, -1, 0)};

// Seen from +z, a pick where tab and square overlap meets the tab first.
const float tabZ = 0.002f;  // just in front of the square

// The 16 points of the edge tabs (edge) or the corner tabs, four per tab,
// counter-clockwise seen from +z.
void tabPoints(const SbVec2f &size, SbBool edge, SbVec3f out[16]) {
  // With a size of 0.2 by 0.2, hx and hy are 0.1 and ix and iy are 0.8. The +y edge tab then spans
  // x from -0.1 to 0.1 and y from 0.8 to 1, and the +x +y corner tab spans 0.8 to 1 on both axes:
  // the tabs grow inwards from the border.
  const float hx = size[0] / 2, hy = size[1] / 2;
  const float ix = 1 - size[0], iy = 1 - size[1];
  const float edgeXY[16][2] = {
      {-hx, iy}, {hx, iy},   {hx, 1},   {-hx, 1},    // +y edge
      {-hx, -1}, {hx, -1},   {hx, -iy}, {-hx, -iy},  // -y edge
      {ix, -hy}, {1, -hy},   {1, hy},   {ix, hy},    // +x edge
      {-1, -hy}, {-ix, -hy}, {-ix, hy}, {-1, hy},    // -x edge
  };
  const float cornerXY[16][2] = {
      {ix, iy}, {1, iy},   {1, 1},     {ix, 1},    // +x +y
      {ix, -1}, {1, -1},   {1, -iy},   {ix, -iy},  // +x -y
      {-1, -1}, {-ix, -1}, {-ix, -iy}, {-1, -iy},  // -x -y
      {-1, iy}, {-ix, iy}, {-ix, 1},   {-1, 1},    // -x +y
  };
  const float(*xy)[2] = edge ? edgeXY : cornerXY;
  for (int i = 0; i < 16; i++) out[i].setValue(xy[i][0], xy[i][1], tabZ);
}

// A null node, as for a part that has not been made, counts as not picked.
SbBool pathHas(const SoPath *path, const SoNode *node) {
  return path != nullptr && node != nullptr && path->containsNode(node);
}

// A ratio of distances, 1 where either is too short to measure.
float ratio(float now, float then) {
  // Signs are kept, so a pointer that has crossed the scale centre gives a negative ratio, which
  // the callers then raise to getMinScale(). The cut-off keeps a grab almost on the centre from
  // dividing by nearly 0.
  if (std::fabs(now) < 0.0001f || std::fabs(then) < 0.0001f) return 1.0f;
  return now / then;
}
}  // namespace

void SoTabPlaneDragger::initClass() { SO_KIT_INIT_CLASS(SoTabPlaneDragger, SoDragger, "TabPlaneDragger"); }

SoTabPlaneDragger::SoTabPlaneDragger() {
  SO_KIT_CONSTRUCTOR(SoTabPlaneDragger);
  // A parent has to be entered before its parts, and an empty sibling name puts a part last among
  // its parent's children. Under scaleTabs that order matters: material, hints and normals must
  // come before the faces they apply to.
  SO_KIT_ADD_CATALOG_ENTRY(planeSwitch, "SoSwitch", "SoSwitch", TRUE, "geomSeparator", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(translator, "SoSeparator", "SoSeparator", TRUE, "planeSwitch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(scaleTabs, "SoSeparator", "SoSeparator", TRUE, "planeSwitch", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(scaleTabMaterial, "SoMaterial", "SoMaterial", TRUE, "scaleTabs", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(scaleTabHints, "SoShapeHints", "SoShapeHints", TRUE, "scaleTabs", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(scaleTabNormalBinding, "SoNormalBinding", "SoNormalBinding", TRUE, "scaleTabs", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(scaleTabNormal, "SoNormal", "SoNormal", TRUE, "scaleTabs", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(edgeScaleCoords, "SoCoordinate3", "SoCoordinate3", TRUE, "scaleTabs", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(edgeScaleTab0, "SoIndexedFaceSet", "SoIndexedFaceSet", TRUE, "scaleTabs", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(edgeScaleTab1, "SoIndexedFaceSet", "SoIndexedFaceSet", TRUE, "scaleTabs", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(edgeScaleTab2, "SoIndexedFaceSet", "SoIndexedFaceSet", TRUE, "scaleTabs", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(edgeScaleTab3, "SoIndexedFaceSet", "SoIndexedFaceSet", TRUE, "scaleTabs", "", FALSE);
  // These coordinates take over from the edge coordinates for the four faces that follow, so both
  // groups of faces can use indices 0 to 15.
  SO_KIT_ADD_CATALOG_ENTRY(cornerScaleCoords, "SoCoordinate3", "SoCoordinate3", TRUE, "scaleTabs", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(cornerScaleTab0, "SoIndexedFaceSet", "SoIndexedFaceSet", TRUE, "scaleTabs", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(cornerScaleTab1, "SoIndexedFaceSet", "SoIndexedFaceSet", TRUE, "scaleTabs", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(cornerScaleTab2, "SoIndexedFaceSet", "SoIndexedFaceSet", TRUE, "scaleTabs", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(cornerScaleTab3, "SoIndexedFaceSet", "SoIndexedFaceSet", TRUE, "scaleTabs", "", FALSE);
  // The first instance reads the default parts for the whole class. They have to be there before
  // setPartAsDefault asks for them by name below.
  if (firstInstance) readDefaultParts("tabPlaneDragger.tsr", geomBuffer, static_cast<int>(std::strlen(geomBuffer)));
  SO_KIT_ADD_FIELD(translation, (0.0f, 0.0f, 0.0f));
  SO_KIT_ADD_FIELD(scaleFactor, (1.0f, 1.0f, 1.0f));
  SO_KIT_INIT_INSTANCE();

  setPartAsDefault("translator", SbName("tabPlaneTranslator"));
  setPartAsDefault("scaleTabMaterial", SbName("tabPlaneScaleTabMaterial"));
  setPartAsDefault("scaleTabHints", SbName("tabPlaneScaleTabHints"));

  // One +z normal serves all eight tabs, because they lie flat at a constant z.
  SoNormalBinding *binding = new SoNormalBinding;
  binding->value = SoNormalBinding::OVERALL;
  setAnyPartAsDefault("scaleTabNormalBinding", binding, TRUE, TRUE);
  SoNormal *normal = new SoNormal;
  normal->vector.setValue(SbVec3f(0, 0, 1));
  setAnyPartAsDefault("scaleTabNormal", normal, TRUE, TRUE);

  // This size holds until a render measures the square, and on each axis for as long as no usable
  // length is found there.
  tabSize.setValue(0.2f, 0.2f);
  setTabPoints(tabSize, TRUE);

  static const char *const edgeTabs[4] = {"edgeScaleTab0", "edgeScaleTab1", "edgeScaleTab2", "edgeScaleTab3"};
  static const char *const cornerTabs[4] = {"cornerScaleTab0", "cornerScaleTab1", "cornerScaleTab2", "cornerScaleTab3"};
  for (int k = 0; k < 4; k++) {
    SoIndexedFaceSet *face = new SoIndexedFaceSet;
    // Tab k uses points 4k to 4k + 3 of its coordinate part: k = 2 gives 8, 9, 10, 11 and then the
    // -1 that ends the face.
    const int32_t index[5] = {4 * k, 4 * k + 1, 4 * k + 2, 4 * k + 3, -1};
    face->coordIndex.setValues(0, 5, index);
    face->ref();
    setAnyPartAsDefault(edgeTabs[k], face, TRUE, TRUE);
    // The corner tab is a copy because dragStart tells tabs apart by the node in the pick path; a
    // shared node would be taken for the edge tab, which is tested first. The reference held
    // around these calls keeps the face alive until it has been copied.
    setAnyPartAsDefault(cornerTabs[k], face->copy(FALSE), TRUE, TRUE);
    face->unref();
  }

  // The square and its tabs are separate children of the switch, so it has to show all of them at
  // once.
  setSwitchValue(getAnyPart("planeSwitch", TRUE), SoSwitch::SO_SWITCH_ALL);

  lineProjector = new SbLineProjector;
  // FALSE keeps the plane as it is set instead of turning it towards the eye, since drags stay
  // parallel to the square.
  planeProjector = new SbPlaneProjector(FALSE);

  addStartCallback(&SoTabPlaneDragger::startCB);
  addMotionCallback(&SoTabPlaneDragger::motionCB);
  addFinishCallback(&SoTabPlaneDragger::finishCB);
  addOtherEventCallback(&SoTabPlaneDragger::metaKeyChangeCB);
  addValueChangedCallback(&SoTabPlaneDragger::valueChangedCB);

  translationSensor = newQuickSensor(&SoTabPlaneDragger::fieldSensorCB, this);
  scaleFactorSensor = newQuickSensor(&SoTabPlaneDragger::fieldSensorCB, this);

  dragMode = MODE_IDLE;
  resumeMode = MODE_IDLE;

  adjustScaleTabSize();
  setUpConnections(TRUE, TRUE);
}

SoTabPlaneDragger::~SoTabPlaneDragger() {
  delete lineProjector;
  delete planeProjector;
  delete translationSensor;
  delete scaleFactorSensor;
}

// The pass with i == 0 writes the edge tabs, the other the corner tabs. The type check guards the
// cast: a part holding some other kind of node is left as it is.
void SoTabPlaneDragger::setTabPoints(const SbVec2f &size, SbBool makeIfNeeded) {
  const char *const parts[2] = {"edgeScaleCoords", "cornerScaleCoords"};
  for (int i = 0; i < 2; i++) {
    SoNode *node = getAnyPart(parts[i], makeIfNeeded);
    if (node == nullptr || !node->isOfType(SoCoordinate3::getClassTypeId())) continue;
    SbVec3f points[16];
    tabPoints(size, i == 0, points);
    SoCoordinate3 *coords = static_cast<SoCoordinate3 *>(node);
    coords->point.setValues(0, 16, points);
  }
}

// ---------------------------------------------------------------------------
// Drags

void SoTabPlaneDragger::startCB(void *, SoDragger *d) { static_cast<SoTabPlaneDragger *>(d)->dragStart(); }
void SoTabPlaneDragger::motionCB(void *, SoDragger *d) { static_cast<SoTabPlaneDragger *>(d)->drag(); }
void SoTabPlaneDragger::finishCB(void *, SoDragger *d) { static_cast<SoTabPlaneDragger *>(d)->dragFinish(); }

// Settles the mode for the whole drag; drag() only dispatches on it. If no known part was picked
// the mode stays MODE_IDLE, and the drag changes nothing.
void SoTabPlaneDragger::dragStart() {
  dragMode = MODE_IDLE;
  const SoEvent *event = getEvent();
  shiftHeld = event != nullptr && event->wasShiftDown();

  // A restarted drag skips the pick test and goes on with its former mode and activeTab, because
  // the pick path need not lead to the tab any more.
  if (resumeMode != MODE_IDLE) {
    dragMode = resumeMode;
  } else {
    const SoPath *pick = getPickPath();
    if (pathHas(pick, translator.getValue()) || getSurrogatePartPickedName() == SbName("translator")) {
      dragMode = MODE_TRANSLATE;
    } else if (pathHas(pick, scaleTabs.getValue())) {
      SoSFNode *const edges[4] = {&edgeScaleTab0, &edgeScaleTab1, &edgeScaleTab2, &edgeScaleTab3};
      SoSFNode *const corners[4] = {&cornerScaleTab0, &cornerScaleTab1, &cornerScaleTab2, &cornerScaleTab3};
      // k covers the edge tabs as 0 to 3 and the corner tabs as 4 to 7, so k = 6 means corner tab
      // 2. The first match ends the loop.
      for (int k = 0; k < 8 && dragMode == MODE_IDLE; k++) {
        if (!pathHas(pick, (k < 4 ? edges[k] : corners[k - 4])->getValue())) continue;
        activeTab = k % 4;
        dragMode = k < 4 ? MODE_EDGE_SCALE : MODE_CORNER_SCALE;
      }
      if (dragMode == MODE_CORNER_SCALE && shiftHeld) dragMode = MODE_UNIFORM_SCALE;
    }
  }

  switch (dragMode) {
    case MODE_TRANSLATE:
      translateStart();
      break;
    case MODE_EDGE_SCALE:
      edgeScaleStart();
      break;
    case MODE_CORNER_SCALE:
      cornerScaleStart();
      break;
    case MODE_UNIFORM_SCALE:
      scaleUniformStart();
      break;
    case MODE_IDLE:
      break;
  }
}

void SoTabPlaneDragger::drag() {
  switch (dragMode) {
    case MODE_TRANSLATE:
      translateDrag();
      break;
    case MODE_EDGE_SCALE:
      edgeScaleDrag();
      break;
    case MODE_CORNER_SCALE:
      cornerScaleDrag();
      break;
    case MODE_UNIFORM_SCALE:
      scaleUniformDrag();
      break;
    case MODE_IDLE:
      break;
  }
}

void SoTabPlaneDragger::dragFinish() {
  dragMode = MODE_IDLE;
  // With resumeMode cleared, the next ordinary press decides by its own pick again.
  resumeMode = MODE_IDLE;
  // The drag may have changed the scale, and with it the size of the tabs on the screen.
  adjustScaleTabSize();
}

// The working space makes the projector answer in local coordinates, the space of the starting
// point and the scale origins. View volume and matrix are set on each call because both can change
// between events. restartPoint is kept in world space, as setStartingPoint takes it.
SbVec3f SoTabPlaneDragger::projectLocater(SbProjector *projector) {
  projector->setViewVolume(getViewVolume());
  projector->setWorkingSpace(getLocalToWorldMatrix());
  const SbVec3f hit = projector->project(getNormalizedLocaterPosition());
  getLocalToWorldMatrix().multVecMatrix(hit, restartPoint);
  return hit;
}

void SoTabPlaneDragger::translateStart() {
  // This covers a Shift change that comes before the first motion step.
  restartPoint = getWorldStartingPoint();
  // The plane is parallel to the square but goes through the picked point, so a pointer that has
  // not moved gives a motion of zero.
  planeProjector->setPlane(SbPlane(SbVec3f(0, 0, 1), getLocalStartingPoint()));
  constraintAxis = -1;
}

void SoTabPlaneDragger::translateDrag() {
  // With Shift, nothing moves until the pointer has gone far enough to show a direction.
  if (shiftHeld && !isAdequateConstraintMotion()) return;
  const SbVec3f hit = projectLocater(planeProjector);
  SbVec3f motion = hit - getLocalStartingPoint();
  if (shiftHeld) {
    // The axis is chosen once and then kept for the drag. A motion of (0.3, 0.1, 0) picks x and
    // becomes (0.3, 0, 0). For (0.2, 0.2, 0) the first test fails on the tie and y is taken.
    if (constraintAxis == -1) {
      const float ax = std::fabs(motion[0]), ay = std::fabs(motion[1]), az = std::fabs(motion[2]);
      if (ax > ay && ax > az)
        constraintAxis = 0;
      else if (ay > az)
        constraintAxis = 1;
      else
        constraintAxis = 2;
    }
    for (int i = 0; i < 3; i++)
      if (i != constraintAxis) motion[i] = 0.0f;
  } else {
    constraintAxis = -1;
  }
  setMotionMatrix(appendTranslation(getStartMotionMatrix(), motion));
}

void SoTabPlaneDragger::edgeScaleStart() {
  restartPoint = getWorldStartingPoint();
  scaleOrigin = edgeOrigins[activeTab];
  const SbVec3f s = getLocalStartingPoint();
  // The line runs through the picked point along the tab's axis, so pointer movement across that
  // axis has no effect.
  lineProjector->setLine(SbLine(s, s + edgeDirections[activeTab]));
}

void SoTabPlaneDragger::edgeScaleDrag() {
  const SbVec3f s = getLocalStartingPoint();
  const SbVec3f hit = projectLocater(lineProjector);
  const SbLine &line = lineProjector->getLine();
  // The centre is the fixed edge's point brought onto the line. For edge tab 0 grabbed at y = 0.9
  // it lies at y = -1, so before is 1.9 long; a hit at y = 1.85 makes after 2.85 long and the
  // factor 1.5.
  const SbVec3f center = line.getClosestPoint(scaleOrigin);
  const SbVec3f before = s - center, after = hit - center;
  const float lo = before.length();
  float ln = after.length();
  // A pointer beyond the fixed edge gives a negative length, so the factor ends at the minimum
  // scale instead of growing again.
  if (before.dot(after) < 0) ln = -ln;
  float factor = ratio(ln, lo);
  if (factor < getMinScale()) factor = getMinScale();
  SbVec3f scale(1, 1, 1);
  const SbVec3f &dir = line.getDirection();
  // The line is parallel to x or y, so one component takes the factor and the others stay 1.
  for (int i = 0; i < 3; i++)
    if (dir[i] == 1.0f) scale[i] = factor;
  setMotionMatrix(appendScale(getStartMotionMatrix(), scale, scaleOrigin));
}

void SoTabPlaneDragger::cornerScaleStart() {
  restartPoint = getWorldStartingPoint();
  scaleOrigin = cornerOrigins[activeTab];
  planeProjector->setPlane(SbPlane(SbVec3f(0, 0, 1), getLocalStartingPoint()));
}

void SoTabPlaneDragger::cornerScaleDrag() {
  const SbVec3f s = getLocalStartingPoint();
  const SbVec3f hit = projectLocater(planeProjector);
  SbVec3f center = scaleOrigin;
  // scaleOrigin lies at z = 0, while the drag plane goes through the picked point. Moving the
  // centre along z into that plane keeps all three points in one plane.
  planeProjector->getPlane().intersect(SbLine(scaleOrigin, scaleOrigin + SbVec3f(0, 0, 1)), center);
  const SbVec3f before = s - center, after = hit - center;
  // Each axis has its own ratio. Corner tab 0 grabbed at (0.9, 0.9) and dragged to (1.85, -0.05)
  // has before (1.9, 1.9) and after (2.85, 0.95), which scales x by 1.5 and y by 0.5.
  SbVec3f scale(ratio(after[0], before[0]), ratio(after[1], before[1]), 1.0f);
  for (int i = 0; i < 2; i++)
    if (scale[i] < getMinScale()) scale[i] = getMinScale();
  setMotionMatrix(appendScale(getStartMotionMatrix(), scale, scaleOrigin));
}

void SoTabPlaneDragger::scaleUniformStart() {
  restartPoint = getWorldStartingPoint();
  scaleOrigin = cornerOrigins[activeTab];
  const SbVec3f s = getLocalStartingPoint();
  // The line joins the picked point to the opposite corner at the same z, so pointer movement is
  // reduced to one distance along the diagonal.
  lineProjector->setLine(SbLine(s, SbVec3f(scaleOrigin[0], scaleOrigin[1], s[2])));
}

void SoTabPlaneDragger::scaleUniformDrag() {
  const SbVec3f s = getLocalStartingPoint();
  const SbVec3f hit = projectLocater(lineProjector);
  const SbVec3f center = lineProjector->getLine().getClosestPoint(scaleOrigin);
  const SbVec3f before = s - center, after = hit - center;
  float factor = ratio(after.length(), before.length());
  // The lengths carry no sign, so a pointer past the opposite corner is recognised by its
  // direction and ends at the minimum scale.
  if (before.dot(after) < 0) factor = -factor;
  if (factor < getMinScale()) factor = getMinScale();
  // Unlike a corner drag, this scales z as well.
  setMotionMatrix(appendScale(getStartMotionMatrix(), SbVec3f(factor, factor, factor), scaleOrigin));
}

// Shift pressed or released during a translation or a corner scaling
// restarts the drag from where the pointer is, in the same mode.
void SoTabPlaneDragger::metaKeyChangeCB(void *, SoDragger *d) {
  SoTabPlaneDragger *dragger = static_cast<SoTabPlaneDragger *>(d);
  SoHandleEventAction *action = dragger->getHandleEventAction();
  // Without the grab there is no drag to restart.
  if (action == nullptr || action->getGrabber() != dragger) return;
  const SoEvent *event = dragger->getEvent();
  if (event == nullptr || !event->isOfType(SoKeyboardEvent::getClassTypeId())) return;
  const SoKeyboardEvent *key = static_cast<const SoKeyboardEvent *>(event);
  if (key->getKey() != SoKeyboardEvent::LEFT_SHIFT && key->getKey() != SoKeyboardEvent::RIGHT_SHIFT) return;
  if (key->getState() != SoButtonEvent::DOWN && key->getState() != SoButtonEvent::UP) return;
  const TabPlaneMode saved = dragger->dragMode;
  // An edge scaling does not depend on Shift, so it goes on undisturbed.
  if (saved != MODE_TRANSLATE && saved != MODE_CORNER_SCALE && saved != MODE_UNIFORM_SCALE) return;
  // The order matters. Releasing the grabber finishes the drag, and dragFinish clears both modes,
  // so resumeMode can only be set afterwards. Grabbing again runs dragStart, which needs
  // resumeMode and the new starting point in place.
  action->setGrabber(nullptr);
  dragger->setStartingPoint(dragger->restartPoint);
  dragger->resumeMode = saved;
  action->setGrabber(dragger);
  action->setHandled();
}

// ---------------------------------------------------------------------------
// Tab size

void SoTabPlaneDragger::adjustScaleTabSize() {
  tabsNeedResize = TRUE;
  startNotify();
}

void SoTabPlaneDragger::GLRender(SoGLRenderAction *action) {
  // Resizing before the base class draws lets this same frame show the new tab size.
  if (tabsNeedResize) reallyAdjustScaleTabSize(action);
  SoDragger::GLRender(action);
}

void SoTabPlaneDragger::reallyAdjustScaleTabSize(SoGLRenderAction *action) {
  if (action == nullptr) return;
  SoState *state = action->getState();
  const SbVec2s &vp = SoViewportRegionElement::get(state).getViewportSizePixels();
  // Such a small viewport leaves the flag set, so a later render tries again.
  if (vp[0] < 2 || vp[1] < 2) return;
  tabsNeedResize = FALSE;
  // Camera and path have to be set before the matrix and viewport calls below, which depend on
  // them outside event handling.
  setCameraInfo(action);
  setTempPathToThis(action->getCurPath());

  // Points are row vectors, so multRight adds the later steps: local to world, then to the eye,
  // then to the screen.
  SbMatrix objToScreen = getLocalToWorldMatrix();
  objToScreen.multRight(SoViewingMatrixElement::get(state));
  objToScreen.multRight(SoProjectionMatrixElement::get(state));
  SbVec2f lengths;
  getXYScreenLengths(lengths, objToScreen, getViewportRegion().getViewportSizePixels());

  // A square seen edge-on or off the screen has no usable length: that
  // axis keeps the size it had.
  SbVec2f size = tabSize;
  for (int i = 0; i < 2; i++) {
    // The negated comparison also skips a length that is NaN.
    if (!(lengths[i] > 0.0f) || !std::isfinite(lengths[i])) continue;
    // The length covers two local units, from -1 to 1. At 160 pixels a unit is 80 pixels and t is
    // 0.1, which makes a tab 8 pixels wide. Each axis is measured separately, so an unevenly
    // scaled square still gets even tabs.
    const float t = static_cast<float>(16.0 / static_cast<double>(lengths[i]));
    if (std::isfinite(t)) size[i] = t;
  }
  tabSize = size;
  setTabPoints(tabSize, FALSE);
}

void SoTabPlaneDragger::getXYScreenLengths(SbVec2f &lengths, const SbMatrix &objToScreen, const SbVec2s &winSize) {
  const SbVec3f ends[4] = {SbVec3f(1, 0, 0), SbVec3f(-1, 0, 0), SbVec3f(0, 1, 0), SbVec3f(0, -1, 0)};
  SbVec3f screen[4];
  for (int i = 0; i < 4; i++) {
    objToScreen.multVecMatrix(ends[i], screen[i]);
    // Projected coordinates run from -1 to 1 across the window and are mapped to 0 to 1. Ends at x
    // = -0.5 and 0.5 become 0.25 and 0.75, which is 320 pixels in a window 640 wide.
    screen[i][0] = (screen[i][0] + 1.0f) * 0.5f;
    screen[i][1] = (screen[i][1] + 1.0f) * 0.5f;
  }
  for (int axis = 0; axis < 2; axis++) {
    const SbVec3f &plus = screen[2 * axis], &minus = screen[2 * axis + 1];
    const SbVec2f d((plus[0] - minus[0]) * winSize[0], (plus[1] - minus[1]) * winSize[1]);
    lengths[axis] = d.length();
  }
}

// ---------------------------------------------------------------------------
// Fields and motion

void SoTabPlaneDragger::valueChangedCB(void *, SoDragger *d) {
  SoTabPlaneDragger *m = static_cast<SoTabPlaneDragger *>(d);
  // This is the way from the motion matrix to the fields; fieldSensorCB is the way back.
  dragger_sync::motionIntoTranslationAndScale(m, TRUE, m->translation, m->translationSensor, m->scaleFactor,
                                              m->scaleFactorSensor);
}

void SoTabPlaneDragger::fieldSensorCB(void *data, SoSensor *) {
  static_cast<SoTabPlaneDragger *>(data)->takeFieldsIntoMotionMatrix();
}

SbBool SoTabPlaneDragger::setUpConnections(SbBool onOff, SbBool doItAlways) {
  if (!doItAlways && connectionsSetUp == onOff) return onOff;
  const auto watches = {dragger_sync::Watch{translationSensor, &translation},
                        dragger_sync::Watch{scaleFactorSensor, &scaleFactor}};
  if (onOff) {
    SoDragger::setUpConnections(onOff, FALSE);
    // Values already in the fields go into the motion matrix before the sensors begin to watch.
    // Disconnecting runs in the reverse order, sensors first.
    fieldSensorCB(this, nullptr);
    dragger_sync::attach(watches);
  } else {
    dragger_sync::detach(watches);
    SoDragger::setUpConnections(onOff, FALSE);
  }
  connectionsSetUp = onOff;
  return !onOff;
}

void SoTabPlaneDragger::setDefaultOnNonWritingFields() {
  // The tab points follow from the screen size and are worked out again at a render, so they need
  // not be written.
  edgeScaleCoords.setDefault(TRUE);
  cornerScaleCoords.setDefault(TRUE);
  SoDragger::setDefaultOnNonWritingFields();
}

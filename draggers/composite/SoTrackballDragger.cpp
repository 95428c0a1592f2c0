/*
 * Turns a ball by dragging its surface or one of its stripes, scales it with Alt, and places a
 * user-chosen axis with Shift. dragStart selects the mode and fits a sphere or cylinder projector
 * to the picked point, and drag sends each motion to the method for that mode. Rotations add small
 * increments to the last motion matrix and record them as samples, while scaling works from the
 * matrix at drag start. If the pointer is still moving when a rotation ends, a timer takes over
 * and keeps the ball spinning at the sampled speed until the next drag or until animation is
 * disabled. Drags and spins both act through the motion matrix, from which the rotation and
 * scaleFactor fields are updated.
 */
#include "SoTrackballDragger.h"

#include <cmath>
#include <cstring>

#include "SbCylinder.h"
#include "SbCylinderPlaneProjector.h"
#include "SbLine.h"
#include "SbLineProjector.h"
#include "SbSphere.h"
#include "SbSphereSectionProjector.h"
#include "SoAntiSquish.h"
#include "SoEvent.h"
#include "SoFieldSensor.h"
#include "SoHandleEventAction.h"
#include "SoKeyboardEvent.h"
#include "SoPath.h"
#include "SoRotation.h"
#include "SoSeparator.h"
#include "SoSurroundScale.h"
#include "SoSwitch.h"
#include "SoTimerSensor.h"
#include "quickSensor.h"

SO_KIT_SOURCE(SoTrackballDragger);

// The default geometry. Each stripe is a band 0.1 high around its axis,
// cut into four pointed quarters: an invisible strip to pick it by and a
// drawn outline. The user stripe is the same band, drawn half transparent,
// around the Y axis that userAxisRotation turns onto the user axis.
const char SoTrackballDragger::geomBuffer[] =
    "#Tessarin V2.0 ascii\n"
    "Separator {\n"
    " DEF TRACKBALL_DRAGGER_Y_RING_COORDS_AND_NORMALS Group {\n"
    "  NormalBinding { value PER_VERTEX }\n"
    "  Coordinate3 { point [\n"
    "   1 0 0, 0.980785 0.05 0.19509, 0.980785 -0.05 0.19509, 0.92388 0.05 0.382683,\n"
    "   0.92388 -0.05 0.382683, 0.83147 0.05 0.55557, 0.83147 -0.05 0.55557, 0.707107 0.05 0.707107,\n"
    "   0.707107 -0.05 0.707107, 0.55557 0.05 0.83147, 0.55557 -0.05 0.83147, 0.382683 0.05 0.92388,\n"
    "   0.382683 -0.05 0.92388, 0.19509 0.05 0.980785, 0.19509 -0.05 0.980785, 0 0 1,\n"
    "   0 0 1, -0.19509 0.05 0.980785, -0.19509 -0.05 0.980785, -0.382683 0.05 0.92388,\n"
    "   -0.382683 -0.05 0.92388, -0.55557 0.05 0.83147, -0.55557 -0.05 0.83147, -0.707107 0.05 0.707107,\n"
    "   -0.707107 -0.05 0.707107, -0.83147 0.05 0.55557, -0.83147 -0.05 0.55557, -0.92388 0.05 0.382683,\n"
    "   -0.92388 -0.05 0.382683, -0.980785 0.05 0.19509, -0.980785 -0.05 0.19509, -1 0 0,\n"
    "   -1 0 0, -0.980785 0.05 -0.19509, -0.980785 -0.05 -0.19509, -0.92388 0.05 -0.382683,\n"
    "   -0.92388 -0.05 -0.382683, -0.83147 0.05 -0.55557, -0.83147 -0.05 -0.55557, -0.707107 0.05 -0.707107,\n"
    "   -0.707107 -0.05 -0.707107, -0.55557 0.05 -0.83147, -0.55557 -0.05 -0.83147, -0.382683 0.05 -0.92388,\n"
    "   -0.382683 -0.05 -0.92388, -0.19509 0.05 -0.980785, -0.19509 -0.05 -0.980785, 0 0 -1,\n"
    "   0 0 -1, 0.19509 0.05 -0.980785, 0.19509 -0.05 -0.980785, 0.382683 0.05 -0.92388,\n"
    "   0.382683 -0.05 -0.92388, 0.55557 0.05 -0.83147, 0.55557 -0.05 -0.83147, 0.707107 0.05 -0.707107,\n"
    "   0.707107 -0.05 -0.707107, 0.83147 0.05 -0.55557, 0.83147 -0.05 -0.55557, 0.92388 0.05 -0.382683,\n"
    "   0.92388 -0.05 -0.382683, 0.980785 0.05 -0.19509, 0.980785 -0.05 -0.19509, 1 0 0\n"
    "  ] }\n"
    "  Normal { vector [\n"
    "   1 0 0, 0.980785 0 0.19509, 0.980785 0 0.19509, 0.92388 0 0.382683,\n"
    "   0.92388 0 0.382683, 0.83147 0 0.55557, 0.83147 0 0.55557, 0.707107 0 0.707107,\n"
    "   0.707107 0 0.707107, 0.55557 0 0.83147, 0.55557 0 0.83147, 0.382683 0 0.92388,\n"
    "   0.382683 0 0.92388, 0.19509 0 0.980785, 0.19509 0 0.980785, 0 0 1,\n"
    "   0 0 1, -0.19509 0 0.980785, -0.19509 0 0.980785, -0.382683 0 0.92388,\n"
    "   -0.382683 0 0.92388, -0.55557 0 0.83147, -0.55557 0 0.83147, -0.707107 0 0.707107,\n"
    "   -0.707107 0 0.707107, -0.83147 0 0.55557, -0.83147 0 0.55557, -0.92388 0 0.382683,\n"
    "   -0.92388 0 0.382683, -0.980785 0 0.19509, -0.980785 0 0.19509, -1 0 0,\n"
    "   -1 0 0, -0.980785 0 -0.19509, -0.980785 0 -0.19509, -0.92388 0 -0.382683,\n"
    "   -0.92388 0 -0.382683, -0.83147 0 -0.55557, -0.83147 0 -0.55557, -0.707107 0 -0.707107,\n"
    "   -0.707107 0 -0.707107, -0.55557 0 -0.83147, -0.55557 0 -0.83147, -0.382683 0 -0.92388,\n"
    "   -0.382683 0 -0.92388, -0.19509 0 -0.980785, -0.19509 0 -0.980785, 0 0 -1,\n"
    "   0 0 -1, 0.19509 0 -0.980785, 0.19509 0 -0.980785, 0.382683 0 -0.92388,\n"
    "   0.382683 0 -0.92388, 0.55557 0 -0.83147, 0.55557 0 -0.83147, 0.707107 0 -0.707107,\n"
    "   0.707107 0 -0.707107, 0.83147 0 -0.55557, 0.83147 0 -0.55557, 0.92388 0 -0.382683,\n"
    "   0.92388 0 -0.382683, 0.980785 0 -0.19509, 0.980785 0 -0.19509, 1 0 0\n"
    "  ] }\n"
    " }\n"
    " DEF TRACKBALL_DRAGGER_RING_SHAPE_MESH TriangleStripSet { numVertices [ 16, 16, 16, 16 ] }\n"
    " DEF TRACKBALL_DRAGGER_RING_SHAPE_INVISIBLE Separator {\n"
    "  renderCaching ON\n"
    "  DrawStyle { style INVISIBLE }\n"
    "  USE TRACKBALL_DRAGGER_RING_SHAPE_MESH\n"
    " }\n"
    " DEF TRACKBALL_DRAGGER_RING_SHAPE_UNPICKABLE_OUTLINE Group {\n"
    "  PickStyle { style UNPICKABLE }\n"
    "  NormalBinding { value PER_VERTEX_INDEXED }\n"
    "  IndexedLineSet { coordIndex [\n"
    "   0, 1, 3, 5, 7, 9, 11, 13, 15, 14, 12, 10, 8, 6, 4, 2, 0, -1,\n"
    "   16, 17, 19, 21, 23, 25, 27, 29, 31, 30, 28, 26, 24, 22, 20, 18, 16, -1,\n"
    "   32, 33, 35, 37, 39, 41, 43, 45, 47, 46, 44, 42, 40, 38, 36, 34, 32, -1,\n"
    "   48, 49, 51, 53, 55, 57, 59, 61, 63, 62, 60, 58, 56, 54, 52, 50, 48, -1\n"
    "  ] }\n"
    " }\n"
    " DEF TRACKBALL_DRAGGER_X_ROTATOR Group {\n"
    "  Scale { scaleFactor 1.038 1.038 1.038 } RotationXYZ { axis Z angle 1.57079 }\n"
    "  USE TRACKBALL_DRAGGER_Y_RING_COORDS_AND_NORMALS\n"
    "  USE TRACKBALL_DRAGGER_RING_SHAPE_INVISIBLE\n"
    "  USE TRACKBALL_DRAGGER_RING_SHAPE_UNPICKABLE_OUTLINE\n"
    " }\n"
    " DEF TRACKBALL_DRAGGER_Y_ROTATOR Group {\n"
    "  Scale { scaleFactor 1.038 1.038 1.038 }\n"
    "  USE TRACKBALL_DRAGGER_Y_RING_COORDS_AND_NORMALS\n"
    "  USE TRACKBALL_DRAGGER_RING_SHAPE_INVISIBLE\n"
    "  USE TRACKBALL_DRAGGER_RING_SHAPE_UNPICKABLE_OUTLINE\n"
    " }\n"
    " DEF TRACKBALL_DRAGGER_Z_ROTATOR Group {\n"
    "  Scale { scaleFactor 1.038 1.038 1.038 } RotationXYZ { axis X angle 1.57079 }\n"
    "  USE TRACKBALL_DRAGGER_Y_RING_COORDS_AND_NORMALS\n"
    "  USE TRACKBALL_DRAGGER_RING_SHAPE_INVISIBLE\n"
    "  USE TRACKBALL_DRAGGER_RING_SHAPE_UNPICKABLE_OUTLINE\n"
    " }\n"
    " DEF TRACKBALL_DRAGGER_USER_AXIS Group {\n"
    "  Scale { scaleFactor 1.088 1.088 1.088 }\n"
    "  NormalBinding { value DEFAULT }\n"
    "  Coordinate3 { point [ 0 -1.25 0, 0 1.25 0 ] }\n"
    "  LineSet { }\n"
    " }\n"
    " DEF TRACKBALL_DRAGGER_USER_ROTATOR Group {\n"
    "  Scale { scaleFactor 1.088 1.088 1.088 }\n"
    "  USE TRACKBALL_DRAGGER_Y_RING_COORDS_AND_NORMALS\n"
    "  USE TRACKBALL_DRAGGER_RING_SHAPE_MESH\n"
    "  USE TRACKBALL_DRAGGER_RING_SHAPE_UNPICKABLE_OUTLINE\n"
    " }\n"
    " DEF trackballRotator Separator {\n"
    "  renderCaching ON\n"
    "  DrawStyle { style INVISIBLE } Complexity { value 0.3 } Sphere { radius 1 }\n"
    " }\n"
    " DEF trackballRotatorActive Separator {\n"
    "  renderCaching ON\n"
    "  DrawStyle { style INVISIBLE } Complexity { value 0.3 } Sphere { radius 1 }\n"
    " }\n"
    " DEF trackballXRotator Separator {\n"
    "  renderCaching ON\n"
    "  Material { diffuseColor 0.5 0.5 0.5 emissiveColor 0.5 0.5 0.5 }\n"
    "  DrawStyle { lineWidth 2 } LightModel { model PHONG } Texture2 { }\n"
    "  USE TRACKBALL_DRAGGER_X_ROTATOR\n"
    " }\n"
    " DEF trackballXRotatorActive Separator {\n"
    "  renderCaching ON\n"
    "  Material { diffuseColor 0.5 0.5 0 emissiveColor 0.5 0.5 0 }\n"
    "  DrawStyle { lineWidth 3 } LightModel { model PHONG } Texture2 { }\n"
    "  USE TRACKBALL_DRAGGER_X_ROTATOR\n"
    " }\n"
    " DEF trackballYRotator Separator {\n"
    "  renderCaching ON\n"
    "  Material { diffuseColor 0.5 0.5 0.5 emissiveColor 0.5 0.5 0.5 }\n"
    "  DrawStyle { lineWidth 2 } LightModel { model PHONG } Texture2 { }\n"
    "  USE TRACKBALL_DRAGGER_Y_ROTATOR\n"
    " }\n"
    " DEF trackballYRotatorActive Separator {\n"
    "  renderCaching ON\n"
    "  Material { diffuseColor 0.5 0.5 0 emissiveColor 0.5 0.5 0 }\n"
    "  DrawStyle { lineWidth 3 } LightModel { model PHONG } Texture2 { }\n"
    "  USE TRACKBALL_DRAGGER_Y_ROTATOR\n"
    " }\n"
    " DEF trackballZRotator Separator {\n"
    "  renderCaching ON\n"
    "  Material { diffuseColor 0.5 0.5 0.5 emissiveColor 0.5 0.5 0.5 }\n"
    "  DrawStyle { lineWidth 2 } LightModel { model PHONG } Texture2 { }\n"
    "  USE TRACKBALL_DRAGGER_Z_ROTATOR\n"
    " }\n"
    " DEF trackballZRotatorActive Separator {\n"
    "  renderCaching ON\n"
    "  Material { diffuseColor 0.5 0.5 0 emissiveColor 0.5 0.5 0 }\n"
    "  DrawStyle { lineWidth 3 } LightModel { model PHONG } Texture2 { }\n"
    "  USE TRACKBALL_DRAGGER_Z_ROTATOR\n"
    " }\n"
    " DEF trackballUserAxis Separator {\n"
    "  renderCaching ON\n"
    "  PickStyle { style UNPICKABLE }\n"
    "  Material { diffuseColor 0.25 0.05 0.36 emissiveColor 0.25 0.05 0.36 }\n"
    "  DrawStyle { lineWidth 2 } LightModel { model PHONG } Texture2 { }\n"
    "  USE TRACKBALL_DRAGGER_USER_AXIS\n"
    " }\n"
    " DEF trackballUserAxisActive Separator {\n"
    "  renderCaching ON\n"
    "  PickStyle { style UNPICKABLE }\n"
    "  Material { diffuseColor 0.36 0.05 0.44 emissiveColor 0.36 0.05 0.44 }\n"
    "  DrawStyle { lineWidth 2 } LightModel { model PHONG } Texture2 { }\n"
    "  USE TRACKBALL_DRAGGER_USER_AXIS\n"
    " }\n"
    " DEF trackballUserRotator Separator {\n"
    "  renderCaching ON\n"
    "  Material { diffuseColor 0.05 0.18 0.125 emissiveColor 0.05 0.18 0.125 transparency 0.5 }\n"
    "  DrawStyle { lineWidth 2 } LightModel { model PHONG } Texture2 { }\n"
    "  USE TRACKBALL_DRAGGER_USER_ROTATOR\n"
    " }\n"
    " DEF trackballUserRotatorActive Separator {\n"
    "  renderCaching ON\n"
    "  Material { diffuseColor 0.05 0.2025 0.18 emissiveColor 0.05 0.2025 0.18 transparency 0.5 }\n"
    "  DrawStyle { lineWidth 3 } LightModel { model PHONG } Texture2 { }\n"
    "  USE TRACKBALL_DRAGGER_USER_ROTATOR\n"
    " }\n"
    "}\n";

namespace {
// addSample keeps one slot of the ring free, so at most four of these five samples are in use at a
// time.
const int numSamples = 5;

// One bad component would spoil the motion matrix for all later steps, since rotations build on
// each other.
SbBool isFiniteRotation(const SbRotation &r) {
  const float *q = r.getValue();
  return std::isfinite(q[0]) && std::isfinite(q[1]) && std::isfinite(q[2]) && std::isfinite(q[3]);
}

// Expects a unit vector. A component above 0.99 means the direction is within about 8 degrees of
// that axis, on either side.
SbBool nearPrincipalAxis(const SbVec3f &v) {
  return std::fabs(v[0]) > 0.99f || std::fabs(v[1]) > 0.99f || std::fabs(v[2]) > 0.99f;
}

SbVec3f mapPoint(const SbMatrix &m, const SbVec3f &p) {
  SbVec3f r;
  m.multVecMatrix(p, r);
  return r;
}

// A missing part, or one that is not a switch, counts as hidden. Values other than -1 count as
// shown, whichever child they select.
SbBool switchShown(const SoSFNode &part) {
  const SoNode *n = part.getValue();
  return n != nullptr && n->isOfType(SoSwitch::getClassTypeId()) &&
         static_cast<const SoSwitch *>(n)->whichChild.getValue() != -1;
}
}  // namespace

void SoTrackballDragger::initClass() { SO_KIT_INIT_CLASS(SoTrackballDragger, SoDragger, "TrackballDragger"); }

SoTrackballDragger::SoTrackballDragger() {
  SO_KIT_CONSTRUCTOR(SoTrackballDragger);
  // Both this part and antiSquish are placed before geomSeparator, with antiSquish entered second
  // and so nearer to it. Their transformations therefore apply to all the geometry below.
  SO_KIT_ADD_CATALOG_ENTRY(surroundScale, "SoSurroundScale", "SoSurroundScale", TRUE, "topSeparator", "geomSeparator",
                           TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(antiSquish, "SoAntiSquish", "SoAntiSquish", FALSE, "topSeparator", "geomSeparator", TRUE);
  // In each switch the plain look is entered first and the active look second, so child 0 is plain
  // and child 1 active. setAllPartsActive and setHighlights rely on that order.
  SO_KIT_ADD_CATALOG_ENTRY(rotatorSwitch, "SoSwitch", "SoSwitch", TRUE, "geomSeparator", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(rotator, "SoSeparator", "SoSeparator", TRUE, "rotatorSwitch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(rotatorActive, "SoSeparator", "SoSeparator", TRUE, "rotatorSwitch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(XRotatorSwitch, "SoSwitch", "SoSwitch", TRUE, "geomSeparator", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(XRotator, "SoSeparator", "SoSeparator", TRUE, "XRotatorSwitch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(XRotatorActive, "SoSeparator", "SoSeparator", TRUE, "XRotatorSwitch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(YRotatorSwitch, "SoSwitch", "SoSwitch", TRUE, "geomSeparator", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(YRotator, "SoSeparator", "SoSeparator", TRUE, "YRotatorSwitch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(YRotatorActive, "SoSeparator", "SoSeparator", TRUE, "YRotatorSwitch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(ZRotatorSwitch, "SoSwitch", "SoSwitch", TRUE, "geomSeparator", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(ZRotator, "SoSeparator", "SoSeparator", TRUE, "ZRotatorSwitch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(ZRotatorActive, "SoSeparator", "SoSeparator", TRUE, "ZRotatorSwitch", "", TRUE);
  // The rotation comes after the ball and the X, Y and Z stripes and before the user parts, so it
  // turns only the user axis and its stripe.
  SO_KIT_ADD_CATALOG_ENTRY(userAxisRotation, "SoRotation", "SoRotation", TRUE, "geomSeparator", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(userAxisSwitch, "SoSwitch", "SoSwitch", TRUE, "geomSeparator", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(userAxis, "SoSeparator", "SoSeparator", TRUE, "userAxisSwitch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(userAxisActive, "SoSeparator", "SoSeparator", TRUE, "userAxisSwitch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(userRotatorSwitch, "SoSwitch", "SoSwitch", TRUE, "geomSeparator", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(userRotator, "SoSeparator", "SoSeparator", TRUE, "userRotatorSwitch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(userRotatorActive, "SoSeparator", "SoSeparator", TRUE, "userRotatorSwitch", "", TRUE);
  // Reading happens once, for the first instance, and must precede the lookups by name in the loop
  // below.
  if (firstInstance) readDefaultParts("trackballDragger.tsr", geomBuffer, static_cast<int>(std::strlen(geomBuffer)));
  SO_KIT_ADD_FIELD(rotation, (0.0f, 0.0f, 0.0f, 1.0f));
  SO_KIT_ADD_FIELD(scaleFactor, (1.0f, 1.0f, 1.0f));
  SO_KIT_INIT_INSTANCE();

  SoAntiSquish *squish = static_cast<SoAntiSquish *>(getAnyPart("antiSquish", TRUE, FALSE, FALSE));
  // antiSquish keeps the ball round under uneven scaling; this setting decides which size the ball
  // then gets.
  if (squish != nullptr) squish->sizing.setValue(SoAntiSquish::LONGEST_DIAGONAL);

  static const char *const looks[][2] = {
      {"rotator", "trackballRotator"},         {"rotatorActive", "trackballRotatorActive"},
      {"XRotator", "trackballXRotator"},       {"XRotatorActive", "trackballXRotatorActive"},
      {"YRotator", "trackballYRotator"},       {"YRotatorActive", "trackballYRotatorActive"},
      {"ZRotator", "trackballZRotator"},       {"ZRotatorActive", "trackballZRotatorActive"},
      {"userAxis", "trackballUserAxis"},       {"userAxisActive", "trackballUserAxisActive"},
      {"userRotator", "trackballUserRotator"}, {"userRotatorActive", "trackballUserRotatorActive"},
  };
  for (const auto &look : looks) setPartAsDefault(look[0], SbName(look[1]));

  setSwitchValue(rotatorSwitch.getValue(), 0);
  setSwitchValue(XRotatorSwitch.getValue(), 0);
  setSwitchValue(YRotatorSwitch.getValue(), 0);
  setSwitchValue(ZRotatorSwitch.getValue(), 0);
  // The user axis and its stripe stay hidden until a direction away from the principal axes has
  // been placed or read.
  setSwitchValue(userAxisSwitch.getValue(), -1);
  setSwitchValue(userRotatorSwitch.getValue(), -1);

  SoRotation *userRot = static_cast<SoRotation *>(getAnyPart("userAxisRotation", TRUE, FALSE, FALSE));
  // The user geometry is built around y, so a turn of 0 matches the initial userAxisDirection of
  // (0, 1, 0).
  if (userRot != nullptr) userRot->rotation.setValue(SbRotation(SbVec3f(0, 1, 0), 0.0f));

  // setHighlights reads dragMode, so the mode has to be set first.
  dragMode = IDLE;
  setHighlights();
  userAxisDirection.setValue(0, 1, 0);
  rotationAxis.setValue(0, 1, 0);
  lastWorldHit.setValue(0, 0, 0);
  lastMotionMatrix.makeIdentity();
  spinAxis.setValue(0, 1, 0);

  // The two arrays run in parallel: a slot holds one rotation step and the time of its event.
  rotationSamples = new SbRotation[numSamples];
  timeSamples = new SbTime[numSamples];
  spinSensor = new SoTimerSensor(&SoTrackballDragger::spinSensorCB, this);
  spinAllowed = TRUE;
  startedWhileSpinning = FALSE;

  // The ball's tolerance of 0.85 is written again in userStripeDrag, which raises it for one
  // projection and then puts it back. The two places have to agree.
  ballProjector = new SbSphereSectionProjector(0.85f, TRUE);
  stripeProjector = new SbCylinderPlaneProjector(0.85f, TRUE);

  addStartCallback(&SoTrackballDragger::startCB);
  addMotionCallback(&SoTrackballDragger::motionCB);
  addFinishCallback(&SoTrackballDragger::finishCB);
  addOtherEventCallback(&SoTrackballDragger::metaKeyChangeCB);
  addValueChangedCallback(&SoTrackballDragger::valueChangedCB);

  rotationSensor = newQuickSensor(&SoTrackballDragger::fieldSensorCB, this);
  scaleFactorSensor = newQuickSensor(&SoTrackballDragger::fieldSensorCB, this);

  // The second argument makes this run whatever connectionsSetUp holds. The sensors have to exist
  // by now, as they are attached here.
  setUpConnections(TRUE, TRUE);
}

SoTrackballDragger::~SoTrackballDragger() {
  delete[] rotationSamples;
  delete[] timeSamples;
  delete ballProjector;
  delete stripeProjector;
  // Deleting the timer unschedules it: a spinning dragger stops here.
  delete spinSensor;
  delete rotationSensor;
  delete scaleFactorSensor;
}

// ---------------------------------------------------------------------------
// Connections and fields

SbBool SoTrackballDragger::setUpConnections(SbBool onOff, SbBool doItAlways) {
  // Without doItAlways, a repeated request for the present state changes nothing.
  if (!doItAlways && connectionsSetUp == onOff) return onOff;
  const SbBool result =
      setUpFieldConnections(onOff, doItAlways, {{rotationSensor, &rotation}, {scaleFactorSensor, &scaleFactor}});
  // A user axis read with the dragger comes back from its rotation.
  const SoNode *userRot = userAxisRotation.getValue();
  if (onOff && userRot != nullptr && userRot->isOfType(SoRotation::getClassTypeId())) {
    // This reverses what userStripeDrag stores, a rotation that takes y onto the axis, so turning
    // (0, 1, 0) by it gives the direction back. An unturned rotation gives y itself, which
    // showUserAxisFor keeps hidden.
    static_cast<const SoRotation *>(userRot)->rotation.getValue().multVec(SbVec3f(0, 1, 0), userAxisDirection);
    showUserAxisFor(userAxisDirection);
  }
  return result;
}

void SoTrackballDragger::valueChangedCB(void *, SoDragger *dragger) {
  SoTrackballDragger *d = static_cast<SoTrackballDragger *>(dragger);
  SbVec3f t, s;
  SbRotation r;
  // The translation is split off but not passed on, as only rotation and scaleFactor are kept as
  // fields here.
  d->splitMotionMatrix(t, r, s);
  setFieldQuietly(d->rotationSensor, d->rotation, r);
  setFieldQuietly(d->scaleFactorSensor, d->scaleFactor, s);
}

void SoTrackballDragger::fieldSensorCB(void *data, SoSensor *) {
  // This is the way back: a change to either field rebuilds the motion matrix from the fields.
  static_cast<SoTrackballDragger *>(data)->takeFieldsIntoMotionMatrix();
}

void SoTrackballDragger::setDefaultOnNonWritingFields() {
  // Neither part holds anything worth saving: the scale is worked out from the surroundings, and
  // the constructor sets up antiSquish again.
  surroundScale.setDefault(TRUE);
  antiSquish.setDefault(TRUE);
  // While the user axis shows, its rotation is written to bring it back,
  // also after an earlier write found it hidden.
  if (!switchShown(userAxisSwitch))
    userAxisRotation.setDefault(TRUE);
  else if (userAxisRotation.getValue() != nullptr)
    userAxisRotation.setDefault(FALSE);
  SoDragger::setDefaultOnNonWritingFields();
}

// ---------------------------------------------------------------------------
// Looks

void SoTrackballDragger::setAllPartsActive(SbBool onOrOff) {
  const int child = onOrOff == TRUE ? 1 : 0;
  setSwitchValue(rotatorSwitch.getValue(), child);
  setSwitchValue(XRotatorSwitch.getValue(), child);
  setSwitchValue(YRotatorSwitch.getValue(), child);
  setSwitchValue(ZRotatorSwitch.getValue(), child);
  // The user parts change their look only while they show. Setting child 0 or 1 without this test
  // would bring a hidden axis into view.
  if (switchShown(userAxisSwitch)) setSwitchValue(userAxisSwitch.getValue(), child);
  if (switchShown(userRotatorSwitch)) setSwitchValue(userRotatorSwitch.getValue(), child);
}

void SoTrackballDragger::setHighlights() {
  switch (dragMode) {
    case IDLE:
    case SPIN:
      // A spin keeps the plain look, so that only a part being dragged is highlighted.
      setAllPartsActive(FALSE);
      break;
    case BALL_ROTATE:
    case UNIFORM_SCALE:
      setAllPartsActive(TRUE);
      break;
    case X_STRIPE_ROTATE:
      // All parts are put back first, so a stripe lit by an earlier mode does not stay lit beside
      // this one.
      setAllPartsActive(FALSE);
      setSwitchValue(XRotatorSwitch.getValue(), 1);
      break;
    case Y_STRIPE_ROTATE:
      setAllPartsActive(FALSE);
      setSwitchValue(YRotatorSwitch.getValue(), 1);
      break;
    case Z_STRIPE_ROTATE:
      setAllPartsActive(FALSE);
      setSwitchValue(ZRotatorSwitch.getValue(), 1);
      break;
    case USER_AXIS_PLACE:
    case USER_STRIPE_ROTATE:
      setAllPartsActive(FALSE);
      // While an axis is being placed the switches may be at -1, because the direction is near a
      // principal axis; they then stay hidden.
      if (switchShown(userAxisSwitch)) setSwitchValue(userAxisSwitch.getValue(), 1);
      if (switchShown(userRotatorSwitch)) setSwitchValue(userRotatorSwitch.getValue(), 1);
      break;
  }
}

void SoTrackballDragger::showUserAxisFor(const SbVec3f &direction) {
  // Near a principal axis the user stripe would almost coincide with the X, Y or Z stripe, so it
  // is hidden: (0.1, 0.995, 0) gives -1, while (0.6, 0.8, 0) gives 1. The value 1 selects the
  // active look, which suits a drag in progress; setHighlights changes it to the plain look when
  // the drag ends.
  const int which = nearPrincipalAxis(direction) ? -1 : 1;
  setSwitchValue(userAxisSwitch.getValue(), which);
  setSwitchValue(userRotatorSwitch.getValue(), which);
}

// ---------------------------------------------------------------------------
// Drags

void SoTrackballDragger::startCB(void *, SoDragger *d) { static_cast<SoTrackballDragger *>(d)->dragStart(); }
void SoTrackballDragger::motionCB(void *, SoDragger *d) { static_cast<SoTrackballDragger *>(d)->drag(); }
void SoTrackballDragger::finishCB(void *, SoDragger *d) { static_cast<SoTrackballDragger *>(d)->dragFinish(); }

void SoTrackballDragger::invalidateSurroundScale() {
  // FALSE means the part is not created just to be invalidated; without it there is nothing to do.
  SoSurroundScale *ss = static_cast<SoSurroundScale *>(getPart("surroundScale", FALSE));
  if (ss != nullptr) ss->invalidate();
}

// Ball space is the space of the antiSquish part, in which the ball is centred at the origin and
// round. Ball to world goes through the part's matrix first and then local to world, hence
// multLeft. World to ball applies the two inverses in the opposite order, hence multRight.
void SoTrackballDragger::getBallMatrices(SbMatrix &partToLocal, SbMatrix &ballToWorld, SbMatrix &worldToBall) {
  SbMatrix localToPart;
  getPartToLocalMatrix("antiSquish", partToLocal, localToPart);
  ballToWorld = getLocalToWorldMatrix();
  ballToWorld.multLeft(partToLocal);
  worldToBall = getWorldToLocalMatrix();
  worldToBall.multRight(localToPart);
}

void SoTrackballDragger::dragStart() {
  const SoEvent *event = getEvent();
  lastEventTime = event != nullptr ? event->getTime() : SbTime::zero();
  // This has to be read before resetSpinStuff, which turns SPIN into IDLE. dragFinish uses it to
  // tell a drag that stopped a spin from an ordinary one.
  startedWhileSpinning = dragMode == SPIN;
  // Besides stopping a running spin, this drops the samples of the previous drag, which would
  // otherwise enter the next speed measurement.
  resetSpinStuff();
  invalidateSurroundScale();
  altDown = event != nullptr && event->wasAltDown();
  shiftDown = event != nullptr && event->wasShiftDown();

  const SoPath *pickPath = getPickPath();
  const SbName &surrogate = getSurrogatePartPickedName();
  // The test looks for the whole switch in the pick path, so either look of a stripe counts. A
  // surrogate pick has no such node in its path and is recognised by the part name instead.
  auto picked = [&](const SoSFNode &sw, const char *partName) {
    const SoNode *n = sw.getValue();
    return (pickPath != nullptr && n != nullptr && pickPath->containsNode(n)) || surrogate == SbName(partName);
  };
  // The order sets the priority: Alt wins over Shift, and both win over the picked part, so a
  // modified drag may begin on any stripe. Whatever is not a stripe turns the ball freely.
  if (altDown)
    dragMode = UNIFORM_SCALE;
  else if (shiftDown)
    dragMode = USER_AXIS_PLACE;
  else if (picked(XRotatorSwitch, "XRotator"))
    dragMode = X_STRIPE_ROTATE;
  else if (picked(YRotatorSwitch, "YRotator"))
    dragMode = Y_STRIPE_ROTATE;
  else if (picked(ZRotatorSwitch, "ZRotator"))
    dragMode = Z_STRIPE_ROTATE;
  else if (picked(userRotatorSwitch, "userRotator"))
    dragMode = USER_STRIPE_ROTATE;
  else
    dragMode = BALL_ROTATE;

  // The axis is given in ball space, the same space in which the cylinder is set up below. The
  // modes that use the sphere leave it as it was.
  if (dragMode == X_STRIPE_ROTATE)
    rotationAxis.setValue(1, 0, 0);
  else if (dragMode == Y_STRIPE_ROTATE)
    rotationAxis.setValue(0, 1, 0);
  else if (dragMode == Z_STRIPE_ROTATE)
    rotationAxis.setValue(0, 0, 1);
  else if (dragMode == USER_STRIPE_ROTATE)
    rotationAxis = userAxisDirection;

  SbMatrix partToLocal, ballToWorld, worldToBall;
  getBallMatrices(partToLocal, ballToWorld, worldToBall);
  const SbVec3f startBall = mapPoint(worldToBall, getWorldStartingPoint());
  // Taking the radius from the picked point makes the sphere pass through that point, whatever the
  // size of the geometry that was hit. The stripe cylinder gets the same radius.
  const float radius = startBall.length();
  SbProjector *projector;
  if (dragMode == BALL_ROTATE || dragMode == UNIFORM_SCALE || dragMode == USER_AXIS_PLACE) {
    ballProjector->setSphere(SbSphere(SbVec3f(0, 0, 0), radius));
    ballProjector->setViewVolume(getViewVolume());
    ballProjector->setWorkingSpace(ballToWorld);
    // This keeps the drag on the side of the sphere on which it began, so a pick on the far side
    // is followed there.
    ballProjector->setFront(ballProjector->isPointInFront(startBall));
    projector = ballProjector;
  } else {
    stripeProjector->setCylinder(SbCylinder(SbLine(SbVec3f(0, 0, 0), rotationAxis), radius));
    stripeProjector->setViewVolume(getViewVolume());
    stripeProjector->setWorkingSpace(ballToWorld);
    stripeProjector->setFront(stripeProjector->isPointInFront(startBall));
    projector = stripeProjector;
  }
  // The starting point is moved to where the projector puts the pointer now. Later steps project
  // in the same way, so the first one does not jump by the gap between the picked geometry and the
  // sphere or cylinder.
  const SbVec3f p = projector->project(getNormalizedLocaterPosition());
  // Without a defined point the drag goes on from the picked point.
  if (!projector->lastProjectionMissed() && isFinite(p)) setStartingPoint(mapPoint(ballToWorld, p));
  // rotateDrag takes its first step from these two values. lastWorldHit is also the point from
  // which metaKeyChangeCB restarts.
  lastWorldHit = getWorldStartingPoint();
  lastMotionMatrix = getStartMotionMatrix();

  // The axis follows the pointer from the press on, without waiting for a motion. It runs before
  // setHighlights, which needs to know whether the user parts show.
  if (dragMode == USER_AXIS_PLACE) userStripeDrag();
  setHighlights();
}

void SoTrackballDragger::drag() {
  switch (dragMode) {
    case BALL_ROTATE:
    case X_STRIPE_ROTATE:
    case Y_STRIPE_ROTATE:
    case Z_STRIPE_ROTATE:
    case USER_STRIPE_ROTATE:
      // The ball and all four stripes share one method, which tells them apart by dragMode.
      rotateDrag();
      break;
    case UNIFORM_SCALE:
      scaleDrag();
      break;
    case USER_AXIS_PLACE:
      userStripeDrag();
      break;
    default:
      break;
  }
}

// Each step measures the rotation from the last hit to the present one and adds it to the last
// matrix. This differs from scaleDrag, which starts from the drag's first matrix every time, and
// it also yields the increments that the spin needs.
SbBool SoTrackballDragger::rotateDrag() {
  SbMatrix partToLocal, ballToWorld, worldToBall;
  getBallMatrices(partToLocal, ballToWorld, worldToBall);
  ballProjector->setViewVolume(getViewVolume());
  stripeProjector->setViewVolume(getViewVolume());
  ballProjector->setWorkingSpace(ballToWorld);
  stripeProjector->setWorkingSpace(ballToWorld);

  // The last hit is kept in world space and brought into ball space with the matrices of this
  // step, so both points of the rotation are measured in the same space.
  const SbVec3f prev = mapPoint(worldToBall, lastWorldHit);
  SbVec3f p;
  SbRotation increment;
  SbBool defined;
  if (dragMode == BALL_ROTATE) {
    p = ballProjector->project(getNormalizedLocaterPosition());
    // The radius test covers a pick exactly at the centre. No rotation is asked for in that case,
    // as no angle is defined there.
    defined = !ballProjector->lastProjectionMissed() && ballProjector->getSphere().getRadius() > 0.0f;
    if (defined) increment = ballProjector->getRotation(prev, p);
  } else {
    p = stripeProjector->project(getNormalizedLocaterPosition());
    defined = !stripeProjector->lastProjectionMissed() && stripeProjector->getCylinder().getRadius() > 0.0f;
    if (defined) increment = stripeProjector->getRotation(prev, p);
  }
  // No defined point (a parallel ray, a ball of radius 0): this step
  // leaves everything as it is.
  if (!defined || !isFinite(p) || !isFiniteRotation(increment)) return TRUE;

  // The increment is in ball space, so partToLocal goes along to bring it into the dragger's own
  // space.
  const SbMatrix motion = appendRotation(lastMotionMatrix, increment, SbVec3f(0, 0, 0), &partToLocal);
  // Hit and matrix move on together. If only one were updated, the next step would count part of
  // the movement twice or lose it.
  lastWorldHit = mapPoint(ballToWorld, p);
  lastMotionMatrix = motion;
  setMotionMatrix(motion);

  const SoEvent *event = getEvent();
  // dragFinish compares this time with that of its own event to see whether the pointer was still
  // moving.
  if (event != nullptr) lastEventTime = event->getTime();
  addSample(increment, lastEventTime);
  return TRUE;
}

SbBool SoTrackballDragger::scaleDrag() {
  SbMatrix partToLocal, ballToWorld, worldToBall;
  getBallMatrices(partToLocal, ballToWorld, worldToBall);
  const SbVec3f start = mapPoint(worldToBall, getWorldStartingPoint());
  SbLineProjector lineProjector;
  // The line runs from the ball's centre through the starting point, so moving outwards grows the
  // ball and moving inwards shrinks it.
  lineProjector.setLine(SbLine(SbVec3f(0, 0, 0), start));
  lineProjector.setViewVolume(getViewVolume());
  lineProjector.setWorkingSpace(ballToWorld);
  const SbVec3f p = lineProjector.project(getNormalizedLocaterPosition());
  if (lineProjector.lastProjectionMissed() || !isFinite(p)) return TRUE;

  const float d0 = start.length();
  float d1 = p.length();
  // Past the centre the distance turns negative, which leads to the minimum scale below instead of
  // growth on the far side.
  if (start.dot(p) < 0.0f) d1 = -d1;
  float s = 1.0f;
  // With a start at distance 1 and the pointer at 1.5, s is 1.5; at 0.5 it is 0.5. If either
  // distance is under 0.0001 the scale stays 1, which avoids a division by nearly 0.
  if (!(std::fabs(d0) < 0.0001f || std::fabs(d1) < 0.0001f)) s = d1 / d0;
  if (s < getMinScale()) s = getMinScale();

  lastWorldHit = mapPoint(ballToWorld, p);
  // Starting from the matrix at drag start makes s the scale of the whole drag and not of this
  // step.
  setMotionMatrix(appendScale(getStartMotionMatrix(), SbVec3f(s, s, s), SbVec3f(0, 0, 0), &partToLocal));
  return TRUE;
}

// Points the user axis from the ball's centre at the spot under the pointer. The motion matrix is
// not touched, so the rotation and scaleFactor fields keep their values. The view volume and
// working space are those set in dragStart.
SbBool SoTrackballDragger::userStripeDrag() {
  SbMatrix partToLocal, ballToWorld, worldToBall;
  getBallMatrices(partToLocal, ballToWorld, worldToBall);
  // For this one projection the full ball counts, so the axis can follow the pointer right up to
  // the ball's edge.
  ballProjector->setTolerance(1.0f);
  const SbVec3f p = ballProjector->project(getNormalizedLocaterPosition());
  const SbBool missed = ballProjector->lastProjectionMissed();
  // The old tolerance is put back before the early return below, so a missed projection cannot
  // leave 1 behind for later rotations.
  ballProjector->setTolerance(0.85f);
  if (missed || !isFinite(p)) return TRUE;

  userAxisDirection = p;
  userAxisDirection.normalize();
  // A point at the ball's centre names no direction: the axis keeps its look.
  if (userAxisDirection.length() > 0.0f) {
    SoRotation *userRot = static_cast<SoRotation *>(getAnyPart("userAxisRotation", TRUE, FALSE, FALSE));
    // The user axis and stripe are modelled around y, so a rotation that takes y onto the new
    // direction places both. setUpConnections reads the direction back from it.
    if (userRot != nullptr) userRot->rotation.setValue(SbRotation(SbVec3f(0, 1, 0), userAxisDirection));
    showUserAxisFor(userAxisDirection);
  }
  lastWorldHit = mapPoint(ballToWorld, p);
  return TRUE;
}

void SoTrackballDragger::dragFinish() {
  invalidateSurroundScale();
  const SoEvent *event = getEvent();
  const SbBool rotating = dragMode == BALL_ROTATE || dragMode == X_STRIPE_ROTATE || dragMode == Y_STRIPE_ROTATE ||
                          dragMode == Z_STRIPE_ROTATE || dragMode == USER_STRIPE_ROTATE;
  // A spin starts only if the release carries the same time as the last rotation step, which means
  // the pointer was moving at that moment. A pointer held still before the release makes the times
  // differ, and the ball stays where it is.
  if (rotating && spinAllowed && event != nullptr && event->getTime() - lastEventTime == SbTime::zero()) {
    // The spin begins counting at the release, so its first frame covers the time from here to the
    // first timer call.
    lastFrameTime = SbTime::getTimeOfDay();
    spinInterval = SbTime(1.0 / 60.0);
    dragMode = SPIN;
    // The speed is worked out at the first timer call. A press without enough samples also gets
    // this far, and spinAnimate then ends the spin at once.
    measureSpin = TRUE;
    spinSensor->setInterval(spinInterval);
    spinSensor->schedule();
  } else {
    dragMode = IDLE;
  }
  setHighlights();
  SoHandleEventAction *action = getHandleEventAction();
  // The click that stopped a spin has done its work, so it is marked as used and not offered
  // further.
  if (startedWhileSpinning && action != nullptr) action->setHandled();
}

void SoTrackballDragger::metaKeyChangeCB(void *, SoDragger *dragger) {
  SoTrackballDragger *d = static_cast<SoTrackballDragger *>(dragger);
  uint32_t key;
  if (!d->getGrabbedKeyChange(key)) return;
  if (key != SoKeyboardEvent::LEFT_SHIFT && key != SoKeyboardEvent::RIGHT_SHIFT && key != SoKeyboardEvent::LEFT_ALT &&
      key != SoKeyboardEvent::RIGHT_ALT)
    return;
  // Finish the drag and start it again from the last point, in the mode
  // the keys now select.
  SoHandleEventAction *action = d->getHandleEventAction();
  // Unlike a remembered mode, the new one comes out of dragStart, which reads the modifier keys
  // and the pick again. If finishing the drag happens to start a spin, dragStart ends it through
  // resetSpinStuff. The starting point is set between the two calls, so that dragStart finds it.
  action->setGrabber(nullptr);
  d->setStartingPoint(d->lastWorldHit);
  action->setGrabber(d);
  action->setHandled();
}

// ---------------------------------------------------------------------------
// Spinning

void SoTrackballDragger::addSample(const SbRotation &increment, const SbTime &time) {
  // After a reset lastSample is -1, so the first sample goes into slot 0.
  lastSample = (lastSample + 1) % numSamples;
  rotationSamples[lastSample] = increment;
  timeSamples[lastSample] = time;
  // When the slot after the newest one is the oldest, the oldest is given up. The fifth sample
  // lands in slot 4, slot 0 comes next, and firstSample moves to 1, leaving slots 1 to 4. The free
  // slot lets spinAnimate tell a full ring from an empty one.
  if ((lastSample + 1) % numSamples == firstSample) firstSample = (firstSample + 1) % numSamples;
}

void SoTrackballDragger::resetSpinStuff() {
  if (dragMode == SPIN) {
    dragMode = IDLE;
    spinSensor->unschedule();
    // spinSensorCB turns caching off during a spin, and this gives the choice back once the ball
    // rests.
    renderCaching.setValue(AUTO);
  }
  firstSample = 0;
  // Together with firstSample at 0 this stands for an empty ring: the count in spinAnimate comes
  // to (-1 - 0 + 5 + 1) % 5 = 0.
  lastSample = -1;
}

void SoTrackballDragger::setAnimationEnabled(SbBool newVal) {
  spinAllowed = newVal;
  // Disabling also ends a spin that is already running, and drops the samples gathered so far.
  if (!newVal) resetSpinStuff();
}

void SoTrackballDragger::spinSensorCB(void *data, SoSensor *) {
  SoTrackballDragger *d = static_cast<SoTrackballDragger *>(data);
  // The ball changes with each frame of a spin, so a cache would be rebuilt all the time. This
  // must come before spinAnimate, which may end the spin and set caching back to AUTO; in the
  // other order OFF would remain.
  d->renderCaching.setValue(OFF);
  d->spinAnimate();
}

// Runs once for each timer call: measures the speed if that is still to be done, turns the ball by
// the time that has passed, and schedules the next call. Either early return ends the spin without
// moving the ball.
void SoTrackballDragger::spinAnimate() {
  const SbTime now = SbTime::getTimeOfDay();
  const SbTime elapsed = now - lastFrameTime;
  lastFrameTime = now;
  const double seconds = elapsed.getValue();

  if (measureSpin) {
    // This counts the samples even if they wrap around the ring: firstSample 1 and lastSample 4
    // give 9 % 5 = 4, and firstSample 3 and lastSample 1 give 4 % 5 = 4.
    const int n = (lastSample - firstSample + numSamples + 1) % numSamples;
    // One sample alone has no time span, so a speed needs at least two.
    if (n < 2) {
      resetSpinStuff();
      return;
    }
    float angle;
    // The oldest sample supplies the axis for the whole spin; the others add only their angles.
    rotationSamples[firstSample].getValue(spinAxis, angle);
    double sum = 0.0;
    for (int i = 0; i < n; i++) {
      SbVec3f axis;
      rotationSamples[(firstSample + i) % numSamples].getValue(axis, angle);
      sum += angle;
    }
    const double span = (timeSamples[lastSample] - timeSamples[firstSample]).getValue();
    // Four samples of 0.02 radians each, spread over 0.03 seconds, give 0.08 / 0.03, about 2.67
    // radians per second.
    const double speed = span > 0.0 ? sum / span : 0.0;
    // Samples that span no time give no speed: the spin stops at once.
    if (!(span > 0.0) || !std::isfinite(speed) || !isFinite(spinAxis)) {
      resetSpinStuff();
      return;
    }
    spinSpeed = static_cast<float>(speed);
    // From here on axis and speed stay fixed, so the spin neither slows down nor wanders.
    measureSpin = FALSE;
  }

  // The angle follows the time that has really passed, so a late frame turns the ball further and
  // the speed looks the same.
  const float angle = static_cast<float>(spinSpeed * seconds);
  SbMatrix r;
  r.setRotate(SbRotation(spinAxis, angle));
  // spinAxis was sampled in ball space, so the turn is converted from the antiSquish part's space
  // before it joins the motion matrix, as partToLocal does for rotateDrag.
  transformMatrixToLocalSpace(r, r, "antiSquish");
  SbMatrix motion = getMotionMatrix();
  // multLeft applies the turn before the present motion, so it happens about the dragger's own
  // centre.
  motion.multLeft(r);
  setMotionMatrix(motion);

  const SbTime sixtieth(1.0 / 60.0);
  // The interval adapts to the frame rate reached. At 20 ms, a frame that took 25 ms is over the
  // limit of 21, so the interval grows to 21 ms. A frame between 1.025 and 1.05 times the interval
  // leaves it alone, which keeps it from swinging back and forth.
  if (elapsed > spinInterval * 1.05) {
    spinInterval = spinInterval * 1.05;
  } else if (elapsed < spinInterval * 1.025) {
    // A frame on time shortens the interval by 5 percent or by half its distance to a sixtieth of
    // a second, whichever leaves it shorter. From 20 ms the candidates are 19 and about 18.3 ms,
    // so it becomes 18.3.
    const SbTime a = spinInterval * 0.95;
    const SbTime b = spinInterval - (spinInterval - sixtieth) * 0.5;
    spinInterval = a < b ? a : b;
  }
  // The 5 percent step can go below a sixtieth of a second, which is the shortest interval used.
  if (spinInterval < sixtieth) spinInterval = sixtieth;
  spinSensor->setInterval(spinInterval);
  // The next call is counted from this frame's start, not from the end of the work done here.
  spinSensor->setBaseTime(now + spinInterval);
  spinSensor->schedule();
}

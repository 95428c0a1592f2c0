/*
 * Builds one dragger out of three child draggers, which scale uniformly, rotate about a sphere and
 * translate, and gathers their motion in a single matrix mirrored by three fields. The constructor
 * sets up parts, default geometry, fields and sensors, then connects them. Dragging a child
 * changes the jack's motion matrix, from which valueChangedCB fills rotation, translation and
 * scaleFactor; a field set from elsewhere goes the opposite way through fieldSensorCB. The sensors
 * are detached while the fields are written, so the two directions do not set each other off.
 */
#include "SoJackDragger.h"

#include <cstring>

#include "SoAntiSquish.h"
#include "SoDragPointDragger.h"
#include "SoFieldSensor.h"
#include "SoRotateSphericalDragger.h"
#include "SoScaleUniformDragger.h"
#include "SoSurroundScale.h"
#include "childLooks.h"
#include "quickSensor.h"

SO_KIT_SOURCE(SoJackDragger);

// Grey is the normal look and yellow the active one; geomBuffer pairs them under names that differ
// by the ending Active. The colour is also emissive, so a part shows its colour even where little
// light falls on it.
#define JACK_GREY "Material { diffuseColor 0.5 0.5 0.5 emissiveColor 0.5 0.5 0.5 }"
#define JACK_YELLOW "Material { diffuseColor 0.5 0.5 0 emissiveColor 0.5 0.5 0 }"
// The argument must be a string literal, since the compiler joins it with its neighbours into one
// long string. A Cylinder stands along Y; the turn of 1.57079, a quarter circle about Z, lays it
// along X, so the rod reaches from -1.15 to 1.15.
#define JACK_LINE(material)                                                                                  \
  " Separator { renderCaching ON " material                                                                  \
  " DrawStyle { style FILLED lineWidth 1 }\n"                                                                \
  "  LightModel { model PHONG } Texture2 { } Rotation { rotation 0 0 1 1.57079 } Complexity { value 0.3 }\n" \
  "  Cylinder { radius 0.06 height 2.3 } }\n"
// The box lies flat in the XY plane, from -1.025 to 1.025 in X and Y but only -0.1 to 0.1 in Z,
// and is drawn as edges.
#define JACK_PLANE(material)                 \
  " Separator { renderCaching ON " material  \
  " DrawStyle { style LINES lineWidth 1 }\n" \
  "  LightModel { model PHONG } Texture2 { } Complexity { value 0.01 } Cube { width 2.05 height 2.05 depth 0.2 } }\n"

// The default geometry: six small cubes on the axes for the scaler, three
// axis lines for the rotator, thin rods and flat wire boxes for the
// translator, and axis lines and squares of the jack's size for its
// feedback.
const char SoJackDragger::geomBuffer[] =
    "#Tessarin V2.0 ascii\n"
    "Separator {\n"
    " DEF JACK_DRAGGER_SCALER Group { DrawStyle { lineWidth 2 } LightModel { model PHONG } Texture2 { }\n"
    "  Complexity { value 0.01 }\n"
    "  Translation { translation 1.5 0 0 } DEF SMALL_CUBE Cube { width 0.1 height 0.1 depth 0.1 }\n"
    "  Translation { translation -3 0 0 } USE SMALL_CUBE Translation { translation 1.5 1.5 0 } USE SMALL_CUBE\n"
    "  Translation { translation 0 -3 0 } USE SMALL_CUBE Translation { translation 0 1.5 1.5 } USE SMALL_CUBE\n"
    "  Translation { translation 0 0 -3 } USE SMALL_CUBE }\n"
    " DEF jackScalerScaler Separator { renderCaching ON " JACK_GREY " USE JACK_DRAGGER_SCALER }\n"
    " DEF jackScalerScalerActive Separator { renderCaching ON " JACK_YELLOW " USE JACK_DRAGGER_SCALER }\n"
    " DEF jackScalerFeedback Separator { }\n"
    " DEF jackScalerFeedbackActive Separator { }\n"
    " DEF JACK_DRAGGER_ROTATOR Group { LightModel { model PHONG } Texture2 { } DrawStyle { lineWidth 3 }\n"
    "  NormalBinding { value DEFAULT }\n"
    "  Coordinate3 { point [ -1.5 0 0, 1.5 0 0 ] } LineSet { }\n"
    "  Coordinate3 { point [ 0 -1.5 0, 0 1.5 0 ] } LineSet { }\n"
    "  Coordinate3 { point [ 0 0 -1.5, 0 0 1.5 ] } LineSet { } }\n"
    " DEF jackRotatorRotator Separator { renderCaching ON " JACK_GREY " USE JACK_DRAGGER_ROTATOR }\n"
    " DEF jackRotatorRotatorActive Separator { renderCaching ON " JACK_YELLOW " USE JACK_DRAGGER_ROTATOR }\n"
    " DEF jackRotatorFeedback Separator { }\n"
    " DEF jackRotatorFeedbackActive Separator { }\n"
    " DEF jackTranslatorLineTranslator" JACK_LINE(JACK_GREY)
    " DEF jackTranslatorLineTranslatorActive" JACK_LINE(JACK_YELLOW)
    " DEF jackTranslatorPlaneTranslator" JACK_PLANE(JACK_GREY)
    " DEF jackTranslatorPlaneTranslatorActive" JACK_PLANE(JACK_YELLOW)
    " DEF JACK_DRAGGER_Y_AXIS Group { Scale { scaleFactor 3.125 3.125 3.125 } NormalBinding { value DEFAULT }\n"
    "  Coordinate3 { point [ 0 -1 0, 0 1 0 ] } LineSet { } Complexity { value 0.3 }\n"
    "  Separator { renderCaching ON Transform { translation 0 1.025 0 } Cone { bottomRadius 0.025 height 0.05 } }\n"
    "  Transform { translation 0 -1.025 0 } RotationXYZ { axis Z angle 3.14159 }\n"
    "  Cone { bottomRadius 0.025 height 0.05 } }\n"
    " DEF JACK_DRAGGER_X_AXIS Group { RotationXYZ { axis Z angle 1.57079 } USE JACK_DRAGGER_Y_AXIS }\n"
    " DEF JACK_DRAGGER_Z_AXIS Group { RotationXYZ { axis X angle 1.57079 } USE JACK_DRAGGER_Y_AXIS }\n"
    " DEF JACK_DRAGGER_FEEDBACK_AXIS_STYLE Group { PickStyle { style UNPICKABLE }\n"
    "  Material { diffuseColor 0.36 0.05 0.44 emissiveColor 0.36 0.05 0.44 } DrawStyle { lineWidth 2 }\n"
    "  LightModel { model PHONG } Texture2 { } }\n"
    " DEF jackTranslatorXFeedback Separator { renderCaching ON USE JACK_DRAGGER_FEEDBACK_AXIS_STYLE USE JACK_DRAGGER_X_AXIS }\n"
    " DEF jackTranslatorYFeedback Separator { renderCaching ON USE JACK_DRAGGER_FEEDBACK_AXIS_STYLE USE JACK_DRAGGER_Y_AXIS }\n"
    " DEF jackTranslatorZFeedback Separator { renderCaching ON USE JACK_DRAGGER_FEEDBACK_AXIS_STYLE USE JACK_DRAGGER_Z_AXIS }\n"
    " DEF JACK_DRAGGER_XZ_PLANE Group { Scale { scaleFactor 3.125 3.125 3.125 }\n"
    "  Coordinate3 { point [ -1 0 -1, -1 0 1, 1 0 1, 1 0 -1, -1 0 -1 ] } NormalBinding { value DEFAULT } LineSet { }\n"
    "  NormalBinding { value OVERALL } Normal { vector 0 1 0 } ShapeHints { vertexOrdering COUNTERCLOCKWISE }\n"
    "  FaceSet { } }\n"
    " DEF JACK_DRAGGER_PLANE_STYLE Group {\n"
    "  Material { diffuseColor 0.05 0.2025 0.18 emissiveColor 0.05 0.2025 0.18 transparency 0.5 }\n"
    "  DrawStyle { lineWidth 2 } LightModel { model PHONG } Texture2 { } }\n"
    " DEF jackTranslatorYZFeedback Separator { renderCaching ON RotationXYZ { axis Z angle 1.57079 }\n"
    "  USE JACK_DRAGGER_PLANE_STYLE USE JACK_DRAGGER_XZ_PLANE }\n"
    " DEF jackTranslatorXZFeedback Separator { renderCaching ON USE JACK_DRAGGER_PLANE_STYLE USE JACK_DRAGGER_XZ_PLANE }\n"
    " DEF jackTranslatorXYFeedback Separator { renderCaching ON USE JACK_DRAGGER_PLANE_STYLE\n"
    "  RotationXYZ { axis X angle 1.57079 } USE JACK_DRAGGER_XZ_PLANE }\n"
    "}\n";

#undef JACK_GREY
#undef JACK_YELLOW
#undef JACK_LINE
#undef JACK_PLANE

// Has to run before the first jack is constructed, and after SoDragger has been initialised,
// because the new type is registered as its child.
void SoJackDragger::initClass() { SO_KIT_INIT_CLASS(SoJackDragger, SoDragger, "JackDragger"); }

SoJackDragger::SoJackDragger() {
  SO_KIT_CONSTRUCTOR(SoJackDragger);
  // Each entry is placed just before geomSeparator, so the parts are traversed in the order they
  // are added here. The two scaling nodes must therefore come first to act on the three child
  // draggers.
  SO_KIT_ADD_CATALOG_ENTRY(surroundScale, "SoSurroundScale", "SoSurroundScale", TRUE, "topSeparator", "geomSeparator",
                           TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(antiSquish, "SoAntiSquish", "SoAntiSquish", FALSE, "topSeparator", "geomSeparator", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(scaler, "SoScaleUniformDragger", "SoScaleUniformDragger", TRUE, "topSeparator",
                           "geomSeparator", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(rotator, "SoRotateSphericalDragger", "SoRotateSphericalDragger", TRUE, "topSeparator",
                           "geomSeparator", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(translator, "SoDragPointDragger", "SoDragPointDragger", TRUE, "topSeparator",
                           "geomSeparator", TRUE);
  // The default parts are shared by the class, so the first instance alone reads them. This must
  // precede setUpConnections, which looks the parts up by name.
  if (firstInstance) readDefaultParts("jackDragger.tsr", geomBuffer, static_cast<int>(std::strlen(geomBuffer)));
  // Together the three defaults stand for an identity motion matrix: no turn, no shift and a scale
  // of 1.
  SO_KIT_ADD_FIELD(rotation, (0.0f, 0.0f, 0.0f, 1.0f));
  SO_KIT_ADD_FIELD(translation, (0.0f, 0.0f, 0.0f));
  SO_KIT_ADD_FIELD(scaleFactor, (1.0f, 1.0f, 1.0f));
  SO_KIT_INIT_INSTANCE();

  SoAntiSquish *squish = static_cast<SoAntiSquish *>(getAnyPart("antiSquish", TRUE, FALSE, FALSE));
  // Keeps the children in shape under an uneven scale by using the largest factor on all axes: a
  // scaleFactor of 1 2 4 shows them as if it were 4 4 4.
  if (squish != nullptr) squish->sizing = SoAntiSquish::BIGGEST_DIMENSION;
  // The catalog leaves these three parts null by default, so they are created here for
  // setUpConnections to find.
  getAnyPart("scaler", TRUE, FALSE, FALSE);
  getAnyPart("rotator", TRUE, FALSE, FALSE);
  getAnyPart("translator", TRUE, FALSE, FALSE);
  // The callback uses all three sensors, so the motion matrix must not change until the loop below
  // has made them.
  addValueChangedCallback(&SoJackDragger::valueChangedCB);
  for (SoFieldSensor **s : {&rotationSensor, &translationSensor, &scaleFactorSensor}) {
    *s = newQuickSensor(&SoJackDragger::fieldSensorCB, this);
  }
  // The second TRUE forces the work to be done whatever connectionsSetUp says.
  setUpConnections(TRUE, TRUE);
}

// The jack owns its sensors; deleting one also detaches it from its field.
SoJackDragger::~SoJackDragger() {
  delete rotationSensor;
  delete translationSensor;
  delete scaleFactorSensor;
}

// The names are those defined in geomBuffer. The final TRUE replaces a part only while it still
// has its default value, so feedback geometry chosen by a user is kept.
void SoJackDragger::giveTranslatorFeedbackLooks(SoInteractionKit *t) {
  t->setPartAsDefault("xFeedback", SbName("jackTranslatorXFeedback"), TRUE);
  t->setPartAsDefault("yFeedback", SbName("jackTranslatorYFeedback"), TRUE);
  t->setPartAsDefault("zFeedback", SbName("jackTranslatorZFeedback"), TRUE);
  t->setPartAsDefault("yzFeedback", SbName("jackTranslatorYZFeedback"), TRUE);
  t->setPartAsDefault("xzFeedback", SbName("jackTranslatorXZFeedback"), TRUE);
  t->setPartAsDefault("xyFeedback", SbName("jackTranslatorXYFeedback"), TRUE);
}

SbBool SoJackDragger::setUpConnections(SbBool onOff, SbBool doItAlways) {
  if (!doItAlways && connectionsSetUp == onOff) return onOff;
  // Nothing is created here, so a child that has been removed comes back null and is skipped
  // below.
  SoInteractionKit *scalerChild = static_cast<SoInteractionKit *>(getAnyPart("scaler", FALSE, FALSE, FALSE));
  SoInteractionKit *rotatorChild = static_cast<SoInteractionKit *>(getAnyPart("rotator", FALSE, FALSE, FALSE));
  SoInteractionKit *translatorChild = static_cast<SoInteractionKit *>(getAnyPart("translator", FALSE, FALSE, FALSE));
  // The jack is passed as callback data because the callback itself is handed the child.
  // Registering the child is what carries its motion over to the jack's matrix.
  auto watch = [this](SoInteractionKit *child) {
    SoDragger *d = static_cast<SoDragger *>(child);
    d->addStartCallback(&SoJackDragger::invalidateSurroundScaleCB, this);
    d->addFinishCallback(&SoJackDragger::invalidateSurroundScaleCB, this);
    registerChildDragger(d);
  };
  // Removal must name the same function and data as watch did, or the callback is not found and
  // stays in place.
  auto unwatch = [this](SoInteractionKit *child) {
    SoDragger *d = static_cast<SoDragger *>(child);
    d->removeStartCallback(&SoJackDragger::invalidateSurroundScaleCB, this);
    d->removeFinishCallback(&SoJackDragger::invalidateSurroundScaleCB, this);
    unregisterChildDragger(d);
  };
  // The base class is connected first here and disconnected last in the other branch, so the
  // jack's own links exist only within its span.
  if (onOff) {
    SoDragger::setUpConnections(onOff, FALSE);
    if (scalerChild != nullptr) {
      setOneMotionLooks(scalerChild, "scaler", "jackScaler");
      watch(scalerChild);
    }
    if (rotatorChild != nullptr) {
      setOneMotionLooks(rotatorChild, "rotator", "jackRotator");
      watch(rotatorChild);
    }
    if (translatorChild != nullptr) {
      giveTranslatorLooks(translatorChild, "jack");
      giveTranslatorFeedbackLooks(translatorChild);
      watch(translatorChild);
    }
    // Changes made while the sensors were detached went unnoticed, so the current field values are
    // taken into the matrix before watching starts. The null sensor is harmless, as the callback
    // ignores it.
    fieldSensorCB(this, nullptr);
    watchFields({{rotationSensor, &rotation}, {translationSensor, &translation}, {scaleFactorSensor, &scaleFactor}});
  } else {
    if (scalerChild != nullptr) unwatch(scalerChild);
    if (rotatorChild != nullptr) unwatch(rotatorChild);
    if (translatorChild != nullptr) {
      giveTranslatorFeedbackLooks(translatorChild);
      unwatch(translatorChild);
    }
    unwatchFields({rotationSensor, translationSensor, scaleFactorSensor});
    SoDragger::setUpConnections(onOff, FALSE);
  }
  connectionsSetUp = onOff;
  // Answers the state before a real change: switching on from off gives FALSE. The early return
  // above gives onOff itself, since nothing changed.
  return !onOff;
}

// Fields marked as default are left out when the scene is written, so the parts are not stored
// with the jack; the constructor makes the children anew.
void SoJackDragger::setDefaultOnNonWritingFields() {
  for (SoSFNode *f : {&surroundScale, &antiSquish, &scaler, &rotator, &translator}) f->setDefault(TRUE);
  SoDragger::setDefaultOnNonWritingFields();
}

void SoJackDragger::invalidateSurroundScaleCB(void *jack, SoDragger *) {
  SoJackDragger *m = static_cast<SoJackDragger *>(jack);
  // FALSE keeps this from creating the part, which is null unless someone has asked for it. When
  // present, it is told at each start and finish of a child's drag to work out its scale again.
  SoSurroundScale *ss = static_cast<SoSurroundScale *>(m->getPart("surroundScale", FALSE));
  if (ss != nullptr) ss->invalidate();
}

// Registered without user data, so the jack is taken from the dragger argument.
void SoJackDragger::valueChangedCB(void *, SoDragger *d) {
  SoJackDragger *m = static_cast<SoJackDragger *>(d);
  SbVec3f t, s;
  SbRotation r;
  m->splitMotionMatrix(t, r, s);
  // Must come before the writes below; otherwise each write would trigger fieldSensorCB and
  // rebuild the matrix from fields only partly updated.
  m->rotationSensor->detach();
  m->translationSensor->detach();
  m->scaleFactorSensor->detach();
  // Writing only real differences spares connected fields needless notifications: if just the
  // scale went from 1 to 2, rotation and translation stay untouched.
  if (m->rotation.getValue() != r) m->rotation = r;
  if (m->translation.getValue() != t) m->translation = t;
  if (m->scaleFactor.getValue() != s) m->scaleFactor = s;
  m->rotationSensor->attach(&m->rotation);
  m->translationSensor->attach(&m->translation);
  m->scaleFactorSensor->attach(&m->scaleFactor);
}

// Shared by the three sensors: whichever field changed, all three are read together to form the
// matrix.
void SoJackDragger::fieldSensorCB(void *data, SoSensor *) {
  static_cast<SoJackDragger *>(data)->takeFieldsIntoMotionMatrix();
}

/*
 * Turns a locater drag into a shift along the local X axis. dragStart sets a line parallel to X
 * through the grabbed point, and drag adds the distance moved along it to the matrix held from the
 * start of the drag. The new matrix is split in valueChangedCB to update the translation field,
 * while fieldSensorCB carries a field change back to the matrix. Since drag uses the projector's
 * line, a dragStart has to come first.
 */
#include "SoTranslate1Dragger.h"

#include <cstring>

#include "SbLine.h"
#include "SbRotation.h"
#include "SoFieldSensor.h"
#include "SoSeparator.h"
#include "SoSwitch.h"
#include "oneMotion.h"

SO_KIT_SOURCE(SoTranslate1Dragger);

// The default geometry: a double-headed arrow along X with a thick
// invisible box around it that eases picking.
const char SoTranslate1Dragger::geomBuffer[] =
    "#Tessarin V2.0 ascii\n"
    "Separator {\n"
    " DEF TRANSLATE_1_DRAGGER_ARROW Separator {\n"
    "  Scale { scaleFactor 1.1 1.1 1.1 }\n"
    "  Complexity { value 0.01 }\n"
    "  Cube { width 2 height 0.1 depth 0.1 }\n"
    "  Complexity { value 0.3 }\n"
    "  Separator { Translation { translation -1.25 0 0 } RotationXYZ { axis Z angle 1.57079 }\n"
    "   Cone { bottomRadius 0.25 height 0.5 } }\n"
    "  Separator { Translation { translation 1.25 0 0 } RotationXYZ { axis Z angle -1.57079 }\n"
    "   Cone { bottomRadius 0.25 height 0.5 } }\n"
    "  DrawStyle { style INVISIBLE }\n"
    "  Complexity { value 0.01 }\n"
    "  Cube { width 2 height 0.5 depth 0.5 }\n"
    " }\n"
    " DEF translate1Translator Separator {\n"
    "  Material { diffuseColor 0.5 0.5 0.5 emissiveColor 0.5 0.5 0.5 }\n"
    "  DrawStyle { lineWidth 2 } LightModel { model PHONG } Texture2 { } Complexity { value 0.2 }\n"
    "  USE TRANSLATE_1_DRAGGER_ARROW\n"
    " }\n"
    " DEF translate1TranslatorActive Separator {\n"
    "  Material { diffuseColor 0.5 0.5 0 emissiveColor 0.5 0.5 0 }\n"
    "  DrawStyle { lineWidth 3 } LightModel { model PHONG } Texture2 { } Complexity { value 0.2 }\n"
    "  USE TRANSLATE_1_DRAGGER_ARROW\n"
    " }\n"
    " DEF translate1Feedback Separator { }\n"
    " DEF translate1FeedbackActive Separator { }\n"
    "}\n";

void SoTranslate1Dragger::initClass() { SO_KIT_INIT_CLASS(SoTranslate1Dragger, SoDragger, "Translate1Dragger"); }

SoTranslate1Dragger::SoTranslate1Dragger() {
  SO_KIT_CONSTRUCTOR(SoTranslate1Dragger);
  GLIMMORA_ONE_MOTION_CATALOG(translatorSwitch, translator, translatorActive);
  // The parts are read for the first instance only, with the built-in text passed beside the file
  // name.
  if (firstInstance) readDefaultParts("translate1Dragger.tsr", geomBuffer, static_cast<int>(std::strlen(geomBuffer)));
  // Zero is the neutral shift, so a new dragger sits at its origin.
  SO_KIT_ADD_FIELD(translation, (0.0f, 0.0f, 0.0f));
  SO_KIT_INIT_INSTANCE();

  // "translate1" has to agree with names in geomBuffer such as translate1Translator. The feedback
  // parts there are empty separators, so by default only the arrow changes its look.
  setOneMotionLooks(this, "translator", "translate1");

  showOneMotionActive(translatorSwitch, feedbackSwitch, FALSE);

  lineProjector = new SbLineProjector;

  // Stored before setUpConnections runs, since that call needs the sensor.
  fieldSensor = wireOneMotion(this, &startCB, &motionCB, &finishCB, &valueChangedCB, &fieldSensorCB);

  setUpConnections(TRUE, TRUE);
}

SoTranslate1Dragger::~SoTranslate1Dragger() {
  delete lineProjector;
  // The sensor goes before the translation field, which outlives this body.
  delete fieldSensor;
}

SbBool SoTranslate1Dragger::setUpConnections(SbBool onOff, SbBool doItAlways) {
  return setUpFieldConnections(onOff, doItAlways, fieldSensor, &translation);
}

void SoTranslate1Dragger::dragStart() {
  showOneMotionActive(translatorSwitch, feedbackSwitch, TRUE);
  SbVec3f p = getLocalStartingPoint();
  // A line takes two points, so the X direction is given as p plus one unit. Running through p
  // makes the motion zero at the start, and the dragger doesn't jump when grabbed.
  lineProjector->setLine(SbLine(p, p + SbVec3f(1, 0, 0)));
}

void SoTranslate1Dragger::drag() {
  SbVec3f q;
  // A move without a point on the line is skipped, leaving the dragger where it was.
  if (!projectLocater(lineProjector, q)) return;
  // Both points lie on the line, so only X differs: from (0.5, 0.1, 0) to (2, 0.1, 0) the motion
  // is (1.5, 0, 0).
  SbVec3f motion = q - getLocalStartingPoint();
  // The motion is the whole way from the start point, so it is added to the start matrix; added to
  // the current one, earlier moves would count twice.
  setMotionMatrix(appendTranslation(getStartMotionMatrix(), motion));
}

void SoTranslate1Dragger::dragFinish() { showOneMotionActive(translatorSwitch, feedbackSwitch, FALSE); }

void SoTranslate1Dragger::startCB(void *, SoDragger *d) { static_cast<SoTranslate1Dragger *>(d)->dragStart(); }
void SoTranslate1Dragger::motionCB(void *, SoDragger *d) { static_cast<SoTranslate1Dragger *>(d)->drag(); }
void SoTranslate1Dragger::finishCB(void *, SoDragger *d) { static_cast<SoTranslate1Dragger *>(d)->dragFinish(); }

void SoTranslate1Dragger::valueChangedCB(void *, SoDragger *d) {
  SoTranslate1Dragger *m = static_cast<SoTranslate1Dragger *>(d);
  SbVec3f t, s;
  SbRotation r;
  m->splitMotionMatrix(t, r, s);
  // Takes t where the scaling draggers take s; rotation and scale are dropped.
  setFieldQuietly(m->fieldSensor, m->translation, t);
}

void SoTranslate1Dragger::fieldSensorCB(void *data, SoSensor *) {
  static_cast<SoTranslate1Dragger *>(data)->takeFieldsIntoMotionMatrix();
}

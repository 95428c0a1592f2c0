/*
 * Lets the user place a point light by dragging one child dragger, whose motion goes into this
 * dragger's motion matrix. The matrix and the translation field mirror each other: valueChangedCB
 * carries the matrix into the field, and fieldSensorCB carries edits of the field back into the
 * matrix. The constructor has to build the parts and the sensor before it calls setUpConnections,
 * which uses both.
 */
#include "SoPointLightDragger.h"

#include <cstring>

#include "SoDragPointDragger.h"
#include "SoFieldSensor.h"
#include "SoMaterial.h"
#include "childLooks.h"
#include "lightGeometry.h"
#include "quickSensor.h"

SO_KIT_SOURCE(SoPointLightDragger);

// The default geometry: long rods for the line translators and a ball with
// twelve rays for the plane translators.
const char SoPointLightDragger::geomBuffer[] =
    "#Tessarin V2.0 ascii\n"
    "Separator {\n"
    " DEF pointLightOverallMaterial " GLIMMORA_LIGHT_GREY
    "\n"
    " DEF POINT_LIGHT_DRAGGER_LINE_TRANSLATOR Group { LightModel { model PHONG } Texture2 { }\n"
    "  DrawStyle { lineWidth 1 } Complexity { value 0.3 } Rotation { rotation 0 0 1 1.57079 }\n"
    "  Cylinder { radius 0.2 height 3 } }\n"
    " DEF pointLightTranslatorLineTranslator Separator { renderCaching ON " GLIMMORA_LIGHT_GREY
    "\n"
    "  USE POINT_LIGHT_DRAGGER_LINE_TRANSLATOR }\n"
    " DEF pointLightTranslatorLineTranslatorActive Separator { renderCaching ON " GLIMMORA_LIGHT_YELLOW
    "\n"
    "  USE POINT_LIGHT_DRAGGER_LINE_TRANSLATOR }\n"
    " DEF POINT_LIGHT_DRAGGER_PLANE_TRANSLATOR Group { LightModel { model PHONG } Texture2 { }\n"
    "  DrawStyle { lineWidth 1 } Complexity { value 0.3 } Sphere { radius 1 }\n"
    "  DrawStyle { style LINES lineWidth 1 } PickStyle { style UNPICKABLE } NormalBinding { value DEFAULT "
    "}\n" GLIMMORA_LIGHT_RAYS
    " }\n"
    " DEF pointLightTranslatorPlaneTranslator Separator { renderCaching ON USE POINT_LIGHT_DRAGGER_PLANE_TRANSLATOR }\n"
    " DEF pointLightTranslatorPlaneTranslatorActive Separator { renderCaching ON " GLIMMORA_LIGHT_YELLOW
    "\n"
    "  USE POINT_LIGHT_DRAGGER_PLANE_TRANSLATOR }\n"
    "}\n";

void SoPointLightDragger::initClass() { SO_KIT_INIT_CLASS(SoPointLightDragger, SoDragger, "PointLightDragger"); }

SoPointLightDragger::SoPointLightDragger() {
  SO_KIT_CONSTRUCTOR(SoPointLightDragger);
  SO_KIT_ADD_CATALOG_ENTRY(material, "SoMaterial", "SoMaterial", TRUE, "topSeparator", "geomSeparator", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(translator, "SoDragPointDragger", "SoDragPointDragger", TRUE, "topSeparator",
                           "geomSeparator", TRUE);
  // The default parts are read once for the class, by the first instance.
  if (firstInstance) readDefaultParts("pointLightDragger.tsr", geomBuffer, static_cast<int>(std::strlen(geomBuffer)));
  SO_KIT_ADD_FIELD(translation, (0.0f, 0.0f, 0.0f));
  SO_KIT_INIT_INSTANCE();

  giveOwnLightMaterial(this, "pointLight");
  getAnyPart("translator", TRUE, FALSE, FALSE);
  addValueChangedCallback(&SoPointLightDragger::valueChangedCB);
  fieldSensor = newQuickSensor(&SoPointLightDragger::fieldSensorCB, this);
  // doItAlways is TRUE so that this first call gets past the early return, whatever
  // connectionsSetUp holds.
  setUpConnections(TRUE, TRUE);
}

SoPointLightDragger::~SoPointLightDragger() { delete fieldSensor; }

SbBool SoPointLightDragger::setUpConnections(SbBool onOff, SbBool doItAlways) {
  // Without doItAlways the result is the state before the call: asking for TRUE returns TRUE if
  // the connections were already up, and FALSE if this call set them up.
  if (!doItAlways && connectionsSetUp == onOff) return onOff;
  SoDragger *child = static_cast<SoDragger *>(getAnyPart("translator", FALSE, FALSE, FALSE));
  if (onOff) {
    SoDragger::setUpConnections(onOff, FALSE);
    if (child != nullptr) {
      giveTranslatorLooks(child, "pointLight");
      registerChildDragger(child);
    }
    // Edits made while the sensor was detached went unnoticed, so the field is taken into the
    // matrix by hand before watching starts. The callback ignores its sensor argument, hence the
    // null.
    fieldSensorCB(this, nullptr);
    if (fieldSensor->getAttachedField() != &translation) fieldSensor->attach(&translation);
  } else {
    // The base class is connected first and disconnected last, so the child is registered and
    // unregistered while the base connections are up.
    if (child != nullptr) unregisterChildDragger(child);
    if (fieldSensor->getAttachedField() != nullptr) fieldSensor->detach();
    SoDragger::setUpConnections(onOff, FALSE);
  }
  connectionsSetUp = onOff;
  return !onOff;
}

void SoPointLightDragger::setDefaultOnNonWritingFields() {
  // A field marked as default is not written out for its own sake; the position is already held by
  // the translation field.
  translator.setDefault(TRUE);
  SoDragger::setDefaultOnNonWritingFields();
}

void SoPointLightDragger::valueChangedCB(void *, SoDragger *d) {
  SoPointLightDragger *m = static_cast<SoPointLightDragger *>(d);
  // The matrix is split into all four components, but only the translation has a field to go to.
  SbVec3f t, s;
  SbRotation r, so;
  m->getMotionMatrix().getTransform(t, r, s, so);
  // The sensor is handed over with the field because this value comes from the matrix and should
  // not be taken back into it as if it were an edit.
  setFieldQuietly(m->fieldSensor, m->translation, t);
}

void SoPointLightDragger::fieldSensorCB(void *data, SoSensor *) {
  static_cast<SoPointLightDragger *>(data)->takeFieldsIntoMotionMatrix();
}

/*
 * Joins a child that turns and a child that moves into one dragger, and keeps the motion matrix
 * and two fields in step in both directions. The constructor lays out the part tree, makes both
 * children and both sensors, and then calls setUpConnections, which ties them together. From then
 * on a changed motion matrix reaches the fields through valueChangedCB, and a changed field
 * reaches the matrix through fieldSensorCB. The children and sensors have to exist before the
 * connections are made.
 */
#include "SoDirectionalLightDragger.h"

#include <cstring>

#include "SoDragPointDragger.h"
#include "SoFieldSensor.h"
#include "SoMaterial.h"
#include "SoRotateSphericalDragger.h"
#include "SoRotation.h"
#include "SoSeparator.h"
#include "childLooks.h"
#include "lightGeometry.h"
#include "quickSensor.h"

SO_KIT_SOURCE(SoDirectionalLightDragger);

// The default geometry: an arrow along -Z for the rotator, rods and a
// rayed ball for the translator.
const char SoDirectionalLightDragger::geomBuffer[] =
    "#Tessarin V2.0 ascii\n"
    "Separator {\n"
    " DEF directionalLightOverallMaterial " GLIMMORA_LIGHT_GREY
    "\n"
    " DEF DIRECTIONAL_LIGHT_DRAGGER_ROTATOR Group { LightModel { model PHONG } Texture2 { }\n"
    "  NormalBinding { value DEFAULT } Coordinate3 { point [ 0 0 0, 0 0 -10 ] } LineSet { }\n"
    "  Complexity { value 0.3 } Translation { translation 0 0 -10 } RotationXYZ { axis X angle -1.57079 }\n"
    "  Cone { bottomRadius 1 height 2 } Translation { translation 0 -12 0 } Cone { bottomRadius 0.1 height 2 } }\n"
    " DEF directionalLightRotatorRotator Separator { renderCaching ON " GLIMMORA_LIGHT_GREY
    "\n"
    "  DrawStyle { lineWidth 2 } USE DIRECTIONAL_LIGHT_DRAGGER_ROTATOR }\n"
    " DEF directionalLightRotatorRotatorActive Separator { renderCaching ON " GLIMMORA_LIGHT_YELLOW
    "\n"
    "  DrawStyle { lineWidth 3 } USE DIRECTIONAL_LIGHT_DRAGGER_ROTATOR }\n"
    " DEF directionalLightRotatorFeedback Separator { }\n"
    " DEF directionalLightRotatorFeedbackActive Separator { }\n"
    " DEF DIRECTIONAL_LIGHT_DRAGGER_LINE_TRANSLATOR Group { LightModel { model PHONG } Texture2 { }\n"
    "  DrawStyle { lineWidth 1 } Complexity { value 0.3 } Rotation { rotation 0 0 1 1.57079 }\n"
    "  Cylinder { radius 0.2 height 3 } }\n"
    " DEF directionalLightTranslatorLineTranslator Separator { renderCaching ON " GLIMMORA_LIGHT_GREY
    "\n"
    "  USE DIRECTIONAL_LIGHT_DRAGGER_LINE_TRANSLATOR }\n"
    " DEF directionalLightTranslatorLineTranslatorActive Separator { renderCaching ON " GLIMMORA_LIGHT_YELLOW
    "\n"
    "  USE DIRECTIONAL_LIGHT_DRAGGER_LINE_TRANSLATOR }\n"
    " DEF DIRECTIONAL_LIGHT_DRAGGER_PLANE_TRANSLATOR Group { LightModel { model PHONG } Texture2 { }\n"
    "  DrawStyle { lineWidth 1 } Complexity { value 0.3 } Sphere { radius 1 }\n"
    "  DrawStyle { style LINES lineWidth 1 } PickStyle { style UNPICKABLE } NormalBinding { value DEFAULT "
    "}\n" GLIMMORA_LIGHT_RAYS
    " }\n"
    " DEF directionalLightTranslatorPlaneTranslator Separator { renderCaching ON\n"
    "  USE DIRECTIONAL_LIGHT_DRAGGER_PLANE_TRANSLATOR }\n"
    " DEF directionalLightTranslatorPlaneTranslatorActive Separator { renderCaching ON " GLIMMORA_LIGHT_YELLOW
    "\n"
    "  USE DIRECTIONAL_LIGHT_DRAGGER_PLANE_TRANSLATOR }\n"
    "}\n";

void SoDirectionalLightDragger::initClass() {
  SO_KIT_INIT_CLASS(SoDirectionalLightDragger, SoDragger, "DirectionalLightDragger");
}

SoDirectionalLightDragger::SoDirectionalLightDragger() {
  SO_KIT_CONSTRUCTOR(SoDirectionalLightDragger);
  // Each entry under topSeparator is put directly before geomSeparator, so the order of these
  // calls is the order of traversal: the material first, where it applies to both children, then
  // the translator's branch, then the rotator. The separator keeps translatorRotInv from turning
  // the rotator as well.
  SO_KIT_ADD_CATALOG_ENTRY(material, "SoMaterial", "SoMaterial", TRUE, "topSeparator", "geomSeparator", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(translatorSep, "SoSeparator", "SoSeparator", TRUE, "topSeparator", "geomSeparator", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(translatorRotInv, "SoRotation", "SoRotation", TRUE, "translatorSep", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(translator, "SoDragPointDragger", "SoDragPointDragger", TRUE, "translatorSep", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(rotator, "SoRotateSphericalDragger", "SoRotateSphericalDragger", TRUE, "topSeparator",
                           "geomSeparator", TRUE);
  // The default parts belong to the class, so only the first instance reads them.
  if (firstInstance)
    readDefaultParts("directionalLightDragger.tsr", geomBuffer, static_cast<int>(std::strlen(geomBuffer)));
  SO_KIT_ADD_FIELD(translation, (0.0f, 0.0f, 0.0f));
  SO_KIT_ADD_FIELD(rotation, (0.0f, 0.0f, 0.0f, 1.0f));
  SO_KIT_INIT_INSTANCE();

  giveOwnLightMaterial(this, "directionalLight");
  // Both children start out NULL in the catalog, so they are fetched with creation allowed, ahead
  // of the connections that need them.
  getAnyPart("translator", TRUE, FALSE, FALSE);
  getAnyPart("rotator", TRUE, FALSE, FALSE);
  addValueChangedCallback(&SoDirectionalLightDragger::valueChangedCB);
  translationSensor = newQuickSensor(&SoDirectionalLightDragger::fieldSensorCB, this);
  rotationSensor = newQuickSensor(&SoDirectionalLightDragger::fieldSensorCB, this);
  // The second TRUE gets past the early return, so the first connection is made whatever
  // connectionsSetUp holds.
  setUpConnections(TRUE, TRUE);
}

SoDirectionalLightDragger::~SoDirectionalLightDragger() {
  delete translationSensor;
  delete rotationSensor;
}

SbBool SoDirectionalLightDragger::setUpConnections(SbBool onOff, SbBool doItAlways) {
  if (!doItAlways && connectionsSetUp == onOff) return onOff;
  if (onOff) {
    // The base class connects first here and disconnects last in the other branch, so the children
    // are tied and untied while its own connections stand.
    SoDragger::setUpConnections(onOff, FALSE);
    connectLightChildren(this, "directionalLight");
    // The fields may have changed while no sensor watched them, so the matrix is brought up to
    // date by hand before the sensors are attached.
    fieldSensorCB(this, nullptr);
    watchFields({{rotationSensor, &rotation}, {translationSensor, &translation}});
  } else {
    disconnectLightChildren(this);
    unwatchFields({rotationSensor, translationSensor});
    SoDragger::setUpConnections(onOff, FALSE);
  }
  connectionsSetUp = onOff;
  return !onOff;
}

void SoDirectionalLightDragger::setDefaultOnNonWritingFields() {
  // Parts marked as default are left out when the dragger is written. The material is not in this
  // list, so a changed one can still be saved.
  translatorRotInv.setDefault(TRUE);
  translator.setDefault(TRUE);
  rotator.setDefault(TRUE);
  SoDragger::setDefaultOnNonWritingFields();
}

void SoDirectionalLightDragger::valueChangedCB(void *, SoDragger *d) {
  SoDirectionalLightDragger *m = static_cast<SoDirectionalLightDragger *>(d);
  lightFieldsFromMotion(m, m->translation, m->rotation, FALSE,
                        {{m->translationSensor, &m->translation}, {m->rotationSensor, &m->rotation}});
}

// The sensor argument is not read, which is why setUpConnections can call this directly with
// nullptr.
void SoDirectionalLightDragger::fieldSensorCB(void *data, SoSensor *) {
  static_cast<SoDirectionalLightDragger *>(data)->takeFieldsIntoMotionMatrix();
}

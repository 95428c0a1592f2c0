/*
 * Moves and scales a box through its six faces, each a tab plane dragger set in place by its own
 * transform. A face's motion reaches the box's motion matrix, from which valueChangedCB refreshes
 * translation and scaleFactor, and edits of those fields return through fieldSensorCB. When a drag
 * ends, the faces are told to adjust their scale tabs to the new size. The constructor makes the
 * faces, their transforms and the sensors before it connects them, as setUpConnections looks up
 * the faces and attaches the sensors.
 */
#include "SoTabBoxDragger.h"

#include <cstring>

#include "DraggerSync.h"
#include "SbRotation.h"
#include "SoFieldSensor.h"
#include "SoSeparator.h"
#include "SoTabPlaneDragger.h"
#include "SoTransform.h"
#include "quickSensor.h"

SO_KIT_SOURCE(SoTabBoxDragger);

// The default geometry: the grey outline of the box, and what the box
// gives each face: an invisible square slightly larger than the face, just
// outside it, and the look of the scale tabs.
const char SoTabBoxDragger::geomBuffer[] =
    "#Tessarin V2.0 ascii\n"
    "Separator {\n"
    " DEF tabBoxBoxGeom Separator {\n"
    "  renderCaching ON\n"
    "  PickStyle { style UNPICKABLE }\n"
    "  DrawStyle { style LINES }\n"
    "  BaseColor { rgb 0.2 0.2 0.2 }\n"
    "  LightModel { model BASE_COLOR }\n"
    "  Complexity { value 0.01 }\n"
    "  Cube { }\n"
    " }\n"
    " DEF tabBoxTranslator Separator {\n"
    "  renderCaching ON\n"
    "  DrawStyle { style INVISIBLE }\n"
    "  Transform { translation 0 0 0.001 scaleFactor 1.001 1.001 1 }\n"
    "  NormalBinding { value OVERALL }\n"
    "  Normal { vector 0 0 1 }\n"
    "  Coordinate3 { point [ 1 -1 0, 1 1 0, -1 1 0, -1 -1 0 ] }\n"
    "  FaceSet { }\n"
    " }\n"
    " DEF tabBoxScaleTabMaterial Material { diffuseColor 0 0.5 0 emissiveColor 0 0.5 0 }\n"
    " DEF tabBoxScaleTabHints ShapeHints {\n"
    "  vertexOrdering COUNTERCLOCKWISE shapeType SOLID faceType CONVEX\n"
    " }\n"
    "}\n";

namespace {
// Both arrays are indexed by face, so entry i of each must belong to the same face, and the names
// must match the catalog entries that TAB_BOX_FACE makes.
const char *const tabPlaneNames[6] = {"tabPlane1", "tabPlane2", "tabPlane3", "tabPlane4", "tabPlane5", "tabPlane6"};
const char *const tabPlaneXfNames[6] = {"tabPlane1Xf", "tabPlane2Xf", "tabPlane3Xf",
                                        "tabPlane4Xf", "tabPlane5Xf", "tabPlane6Xf"};
}  // namespace

void SoTabBoxDragger::initClass() { SO_KIT_INIT_CLASS(SoTabBoxDragger, SoDragger, "TabBoxDragger"); }

SoTabBoxDragger::SoTabBoxDragger() {
  SO_KIT_CONSTRUCTOR(SoTabBoxDragger);
  SO_KIT_ADD_CATALOG_ENTRY(surroundScale, "SoSurroundScale", "SoSurroundScale", TRUE, "topSeparator", "geomSeparator",
                           TRUE);
// Adds one face: a separator holding a transform followed by the dragger it places. Without a
// separator for each face, the transforms would add up from one face to the next. The last
// statement has no semicolon because each use supplies it.
#define TAB_BOX_FACE(n)                                                                                            \
  SO_KIT_ADD_CATALOG_ENTRY(tabPlane##n##Sep, "SoSeparator", "SoSeparator", FALSE, "topSeparator", "geomSeparator", \
                           FALSE);                                                                                 \
  SO_KIT_ADD_CATALOG_ENTRY(tabPlane##n##Xf, "SoTransform", "SoTransform", TRUE, "tabPlane" #n "Sep", "", FALSE);   \
  SO_KIT_ADD_CATALOG_ENTRY(tabPlane##n, "SoTabPlaneDragger", "SoTabPlaneDragger", TRUE, "tabPlane" #n "Sep", "", TRUE)
  TAB_BOX_FACE(1);
  TAB_BOX_FACE(2);
  TAB_BOX_FACE(3);
  TAB_BOX_FACE(4);
  TAB_BOX_FACE(5);
  TAB_BOX_FACE(6);
#undef TAB_BOX_FACE
  SO_KIT_ADD_CATALOG_ENTRY(boxGeom, "SoSeparator", "SoSeparator", TRUE, "geomSeparator", "", TRUE);
  if (firstInstance) readDefaultParts("tabBoxDragger.tsr", geomBuffer, static_cast<int>(std::strlen(geomBuffer)));
  SO_KIT_ADD_FIELD(translation, (0.0f, 0.0f, 0.0f));
  SO_KIT_ADD_FIELD(scaleFactor, (1.0f, 1.0f, 1.0f));
  SO_KIT_INIT_INSTANCE();

  // The faces first, then the box's own default parts.
  for (const char *name : tabPlaneNames) getAnyPart(name, TRUE);
  setPartAsDefault("boxGeom", SbName("tabBoxBoxGeom"));
  for (int i = 0; i < 6; i++) {
    SbVec3f d(0, 0, 0);
    // Faces 0 to 2 lie on +X, +Y and +Z, faces 3 to 5 on the negative sides. For i = 4 the axis is
    // 4 % 3 = 1 and the sign negative, which gives (0, -1, 0).
    d[i % 3] = i < 3 ? 1.0f : -1.0f;
    SoTransform *xf = new SoTransform;
    // The face geometry looks along +Z, so this turns it outwards along d. The box reaches from -1
    // to 1 on each axis, so d is also the centre of the face and serves as the translation.
    xf->rotation = SbRotation(SbVec3f(0, 0, 1), d);
    xf->translation = d;
    // The transforms are not public parts in the catalog, so they are set through the setAnyPart
    // family, which also reaches private ones.
    setAnyPartAsDefault(tabPlaneXfNames[i], xf, TRUE, TRUE);
  }

  addValueChangedCallback(&SoTabBoxDragger::valueChangedCB);
  // The box is passed as data because adjustScaleTabSizeCB reads it from there, unlike
  // valueChangedCB, which uses its dragger argument.
  addFinishCallback(&SoTabBoxDragger::adjustScaleTabSizeCB, this);

  translationSensor = newQuickSensor(&SoTabBoxDragger::fieldSensorCB, this);
  scaleFactorSensor = newQuickSensor(&SoTabBoxDragger::fieldSensorCB, this);

  setUpConnections(TRUE, TRUE);
}

SoTabBoxDragger::~SoTabBoxDragger() {
  delete translationSensor;
  delete scaleFactorSensor;
}

SbBool SoTabBoxDragger::setUpConnections(SbBool onOff, SbBool doItAlways) {
  // Skips the work if the state is already as asked; doItAlways, used by the constructor, forces
  // it.
  if (!doItAlways && connectionsSetUp == onOff) return onOff;
  // The arrays are paired by index: each part of a face gets the resource at the same position.
  // Both must keep the same order, and their length must match the count given to adoptChild.
  static const char *const parts[3] = {"translator", "scaleTabMaterial", "scaleTabHints"};
  static const char *const resources[3] = {"tabBoxTranslator", "tabBoxScaleTabMaterial", "tabBoxScaleTabHints"};
  const auto watches = {dragger_sync::Watch{translationSensor, &translation},
                        dragger_sync::Watch{scaleFactorSensor, &scaleFactor}};
  // Collected ahead of the branch because connecting and disconnecting both need them. A face that
  // is missing or is not a dragger becomes null and is skipped; passing FALSE avoids creating one
  // just for this.
  SoDragger *faces[6];
  for (int i = 0; i < 6; i++) {
    SoNode *face = getAnyPart(tabPlaneNames[i], FALSE);
    faces[i] =
        face != nullptr && face->isOfType(SoDragger::getClassTypeId()) ? static_cast<SoDragger *>(face) : nullptr;
  }
  if (onOff) {
    SoDragger::setUpConnections(onOff, FALSE);
    for (SoDragger *face : faces)
      if (face != nullptr)
        dragger_sync::adoptChild(this, face, &SoTabBoxDragger::invalidateSurroundScaleCB, parts, resources, 3);
    // Brings the matrix in line with fields that may have changed while unwatched, and only then
    // starts watching.
    fieldSensorCB(this, nullptr);
    dragger_sync::attach(watches);
  } else {
    // Undoes the steps above with the same callback that was given to adoptChild, and leaves the
    // base class until last.
    for (SoDragger *face : faces)
      if (face != nullptr) dragger_sync::releaseChild(this, face, &SoTabBoxDragger::invalidateSurroundScaleCB);
    dragger_sync::detach(watches);
    SoDragger::setUpConnections(onOff, FALSE);
  }
  connectionsSetUp = onOff;
  return !onOff;
}

void SoTabBoxDragger::adjustScaleTabSize() {
  for (const char *name : tabPlaneNames) {
    // Each face looks after its own tabs, so the box only passes the request on. TRUE creates a
    // face that does not exist yet.
    SoNode *face = getAnyPart(name, TRUE);
    if (face != nullptr) static_cast<SoTabPlaneDragger *>(face)->adjustScaleTabSize();
  }
}

void SoTabBoxDragger::setDefaultOnNonWritingFields() {
  // The faces and the surround scale are marked as default so that they are not written for their
  // own sake; the state of the box is in its translation and scaleFactor fields.
  surroundScale.setDefault(TRUE);
  tabPlane1.setDefault(TRUE);
  tabPlane2.setDefault(TRUE);
  tabPlane3.setDefault(TRUE);
  tabPlane4.setDefault(TRUE);
  tabPlane5.setDefault(TRUE);
  tabPlane6.setDefault(TRUE);
  SoDragger::setDefaultOnNonWritingFields();
}

void SoTabBoxDragger::valueChangedCB(void *, SoDragger *d) {
  SoTabBoxDragger *m = static_cast<SoTabBoxDragger *>(d);
  // Each field goes with its sensor, so that values coming from the matrix can be told apart from
  // edits. There is no field for a rotation.
  dragger_sync::motionIntoTranslationAndScale(m, FALSE, m->translation, m->translationSensor, m->scaleFactor,
                                              m->scaleFactorSensor);
}

void SoTabBoxDragger::fieldSensorCB(void *data, SoSensor *) {
  // Either sensor leads here, and whichever field changed, the fields are taken into the matrix
  // together.
  static_cast<SoTabBoxDragger *>(data)->takeFieldsIntoMotionMatrix();
}

// Registered on each face by adoptChild with the box as data, so a face can make the box's
// surround scale out of date; which face it was does not matter.
void SoTabBoxDragger::invalidateSurroundScaleCB(void *data, SoDragger *) {
  dragger_sync::invalidateSurroundScale(static_cast<SoTabBoxDragger *>(data));
}

void SoTabBoxDragger::adjustScaleTabSizeCB(void *data, SoDragger *) {
  static_cast<SoTabBoxDragger *>(data)->adjustScaleTabSize();
}

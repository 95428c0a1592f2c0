/*
 * Joins a uniform scaler, three cylinder rotators and six plane translators into a box that moves,
 * turns and scales as one dragger. The constructor builds the children, gives each rotator and
 * translator a fixed turn that lays it on its own edges or face, and then connects everything. A
 * change of the motion matrix reaches valueChangedCB, which splits the matrix into the rotation,
 * translation and scaleFactor fields; a write to one of these fields goes the other way, through a
 * sensor and fieldSensorCB. Both directions share the three sensors, which are detached while the
 * fields are written so that one direction does not set off the other.
 */
#include "SoTransformBoxDragger.h"

#include <cstring>
#include <string>

#include "DraggerSync.h"
#include "SbRotation.h"
#include "SoAntiSquish.h"
#include "SoFieldSensor.h"
#include "SoRotateCylindricalDragger.h"
#include "SoRotation.h"
#include "SoScaleUniformDragger.h"
#include "SoSeparator.h"
#include "SoTranslate2Dragger.h"
#include "quickSensor.h"

SO_KIT_SOURCE(SoTransformBoxDragger);

// The default geometry of the child draggers. Four shared groups: the
// eight corner cubes, the four box edges along y (thin lines with thicker
// invisible cylinders that pick), an invisible square over the +z face,
// and the look of the axis feedback.
const char SoTransformBoxDragger::geomBuffer[] =
    "#Tessarin V2.0 ascii\n"
    "Separator {\n"
    " DEF TRANSFORM_BOX_CORNERS Group {\n"
    "  Complexity { value 0.01 }\n"
    "  Translation { translation -1.1 1.1 1.1 } Cube { width 0.1 height 0.1 depth 0.1 }\n"
    "  Translation { translation 2.2 0 0 } Cube { width 0.1 height 0.1 depth 0.1 }\n"
    "  Translation { translation 0 -2.2 0 } Cube { width 0.1 height 0.1 depth 0.1 }\n"
    "  Translation { translation -2.2 0 0 } Cube { width 0.1 height 0.1 depth 0.1 }\n"
    "  Translation { translation 0 2.2 -2.2 } Cube { width 0.1 height 0.1 depth 0.1 }\n"
    "  Translation { translation 2.2 0 0 } Cube { width 0.1 height 0.1 depth 0.1 }\n"
    "  Translation { translation 0 -2.2 0 } Cube { width 0.1 height 0.1 depth 0.1 }\n"
    "  Translation { translation -2.2 0 0 } Cube { width 0.1 height 0.1 depth 0.1 }\n"
    " }\n"
    " DEF TRANSFORM_BOX_EDGES Group {\n"
    "  Complexity { value 0.01 }\n"
    "  Scale { scaleFactor 1.1 1.1 1.1 }\n"
    "  NormalBinding { value PER_VERTEX }\n"
    "  Coordinate3 { point [ 1 -1 1, 1 1 1, 1 -1 -1, 1 1 -1, -1 -1 -1, -1 1 -1, -1 -1 1, -1 1 1 ] }\n"
    "  Normal { vector [ 0.707107 0 0.707107, 0.707107 0 0.707107, 0.707107 0 -0.707107,\n"
    "                    0.707107 0 -0.707107, -0.707107 0 -0.707107, -0.707107 0 -0.707107,\n"
    "                    -0.707107 0 0.707107, -0.707107 0 0.707107 ] }\n"
    "  LineSet { numVertices [ 2, 2, 2, 2 ] }\n"
    "  DrawStyle { style INVISIBLE }\n"
    "  Complexity { value 0.3 }\n"
    "  Translation { translation 1 0 1 } Cylinder { radius 0.04 height 2 }\n"
    "  Translation { translation 0 0 -2 } Cylinder { radius 0.04 height 2 }\n"
    "  Translation { translation -2 0 0 } Cylinder { radius 0.04 height 2 }\n"
    "  Translation { translation 0 0 2 } Cylinder { radius 0.04 height 2 }\n"
    " }\n"
    " DEF TRANSFORM_BOX_FACE Group {\n"
    "  DrawStyle { style INVISIBLE }\n"
    "  LightModel { model PHONG }\n"
    "  Texture2 { }\n"
    "  NormalBinding { value OVERALL }\n"
    "  Coordinate3 { point [ 1.1 -1.1 1.1, 1.1 1.1 1.1, -1.1 1.1 1.1, -1.1 -1.1 1.1 ] }\n"
    "  Normal { vector 0 0 1 }\n"
    "  ShapeHints { vertexOrdering COUNTERCLOCKWISE shapeType SOLID }\n"
    "  FaceSet { }\n"
    " }\n"
    " DEF TRANSFORM_BOX_AXIS_STYLE Group {\n"
    "  PickStyle { style UNPICKABLE }\n"
    "  Material { diffuseColor 0.36 0.05 0.44 emissiveColor 0.36 0.05 0.44 }\n"
    "  DrawStyle { lineWidth 2 }\n"
    "  LightModel { model PHONG }\n"
    "  Texture2 { }\n"
    "  NormalBinding { value DEFAULT }\n"
    "  Complexity { value 0.01 }\n"
    " }\n"
    " DEF transformBoxScalerScaler Separator {\n"
    "  renderCaching ON\n"
    "  Material { diffuseColor 0.5 0.5 0.5 emissiveColor 0.5 0.5 0.5 }\n"
    "  DrawStyle { lineWidth 2 } LightModel { model PHONG } Texture2 { } Complexity { value 0.01 }\n"
    "  USE TRANSFORM_BOX_CORNERS\n"
    " }\n"
    " DEF transformBoxScalerScalerActive Separator {\n"
    "  renderCaching ON\n"
    "  Material { diffuseColor 0.5 0.5 0 emissiveColor 0.5 0.5 0 }\n"
    "  DrawStyle { lineWidth 3 } LightModel { model PHONG } Texture2 { } Complexity { value 0.01 }\n"
    "  USE TRANSFORM_BOX_CORNERS\n"
    " }\n"
    " DEF transformBoxScalerFeedback Separator { }\n"
    " DEF transformBoxScalerFeedbackActive Separator { }\n"
    " DEF transformBoxRotatorRotator Separator {\n"
    "  renderCaching ON\n"
    "  Material { diffuseColor 0.5 0.5 0.5 emissiveColor 0.5 0.5 0.5 }\n"
    "  DrawStyle { lineWidth 2 } LightModel { model PHONG } Texture2 { } Complexity { value 0.01 }\n"
    "  USE TRANSFORM_BOX_EDGES\n"
    " }\n"
    " DEF transformBoxRotatorRotatorActive Separator {\n"
    "  renderCaching ON\n"
    "  Material { diffuseColor 0.5 0.5 0 emissiveColor 0.5 0.5 0 }\n"
    "  DrawStyle { lineWidth 3 } LightModel { model PHONG } Texture2 { } Complexity { value 0.01 }\n"
    "  USE TRANSFORM_BOX_EDGES\n"
    " }\n"
    " DEF transformBoxRotatorFeedback Separator { }\n"
    " DEF transformBoxRotatorFeedbackActive Separator {\n"
    "  renderCaching ON\n"
    "  PickStyle { style UNPICKABLE }\n"
    "  Material { diffuseColor 0.36 0.05 0.44 emissiveColor 0.36 0.05 0.44 }\n"
    "  DrawStyle { lineWidth 2 } LightModel { model PHONG } Texture2 { } Complexity { value 0.01 }\n"
    "  NormalBinding { value DEFAULT }\n"
    "  Coordinate3 { point [ 0 -1.25 0, 0 1.25 0 ] }\n"
    "  LineSet { }\n"
    " }\n"
    " DEF transformBoxTranslatorTranslator Separator {\n"
    "  renderCaching ON\n"
    "  Complexity { value 0.01 }\n"
    "  USE TRANSFORM_BOX_FACE\n"
    " }\n"
    " DEF transformBoxTranslatorTranslatorActive Separator {\n"
    "  renderCaching ON\n"
    "  Complexity { value 0.01 }\n"
    "  USE TRANSFORM_BOX_FACE\n"
    " }\n"
    " DEF transformBoxTranslatorXAxisFeedback Separator {\n"
    "  renderCaching ON\n"
    "  USE TRANSFORM_BOX_AXIS_STYLE\n"
    "  Coordinate3 { point [ -0.59125 0 1.1, 0.59125 0 1.1 ] } LineSet { }\n"
    "  Coordinate3 { point [ -0.59125 0 1.1, -0.50875 0.04125 1.1, -0.50875 -0.04125 1.1, -0.59125 0 1.1 ] }\n"
    "  LineSet { }\n"
    "  Coordinate3 { point [ 0.59125 0 1.1, 0.50875 0.04125 1.1, 0.50875 -0.04125 1.1, 0.59125 0 1.1 ] }\n"
    "  LineSet { }\n"
    " }\n"
    " DEF transformBoxTranslatorYAxisFeedback Separator {\n"
    "  renderCaching ON\n"
    "  USE TRANSFORM_BOX_AXIS_STYLE\n"
    "  Coordinate3 { point [ 0 -0.59125 1.1, 0 0.59125 1.1 ] } LineSet { }\n"
    "  Coordinate3 { point [ 0 -0.59125 1.1, -0.04125 -0.50875 1.1, 0.04125 -0.50875 1.1, 0 -0.59125 1.1 ] }\n"
    "  LineSet { }\n"
    "  Coordinate3 { point [ 0 0.59125 1.1, -0.04125 0.50875 1.1, 0.04125 0.50875 1.1, 0 0.59125 1.1 ] }\n"
    "  LineSet { }\n"
    " }\n"
    "}\n";

namespace {
// The ten children, in their order, and the resources each is given:
// the names of its four parts, then of the resources for them.
struct Child {
  // Catalog name of the child within this kit; the constructor and setUpConnections look the child
  // up by it.
  const char *part;
  // Part names inside the child's own kit. The entry at an index goes with the resource at the
  // same index below, so the two arrays must be kept in step.
  const char *parts[4];
  // All rotators name the same four resources, and so do all translators; what sets one apart from
  // the next is the turn in its Rot part, not its geometry.
  const char *resources[4];
};
// The name before Rot and Sep in the catalog must match the part name here. For example,
// ROTATOR(2) yields "rotator2", whose part "rotatorActive" at index 1 is paired with
// "transformBoxRotatorRotatorActive".
const Child childDraggers[10] = {
    {"scaler",
     {"scaler", "scalerActive", "feedback", "feedbackActive"},
     {"transformBoxScalerScaler", "transformBoxScalerScalerActive", "transformBoxScalerFeedback",
      "transformBoxScalerFeedbackActive"}},
#define ROTATOR(n)                                                                                     \
  {                                                                                                    \
    "rotator" #n, {"rotator", "rotatorActive", "feedback", "feedbackActive"}, {                        \
      "transformBoxRotatorRotator", "transformBoxRotatorRotatorActive", "transformBoxRotatorFeedback", \
          "transformBoxRotatorFeedbackActive"                                                          \
    }                                                                                                  \
  }
    ROTATOR(1),
    ROTATOR(2),
    ROTATOR(3),
#undef ROTATOR
#define TRANSLATOR(n)                                                                        \
  {                                                                                          \
    "translator" #n, {"translator", "translatorActive", "xAxisFeedback", "yAxisFeedback"}, { \
      "transformBoxTranslatorTranslator", "transformBoxTranslatorTranslatorActive",          \
          "transformBoxTranslatorXAxisFeedback", "transformBoxTranslatorYAxisFeedback"       \
    }                                                                                        \
  }
    TRANSLATOR(1),
    TRANSLATOR(2),
    TRANSLATOR(3),
    TRANSLATOR(4),
    TRANSLATOR(5),
    TRANSLATOR(6),
#undef TRANSLATOR
};
}  // namespace

// Must run before the first instance is constructed, and after SoDragger has been initialised,
// because the new type is registered as a child of that one.
void SoTransformBoxDragger::initClass() { SO_KIT_INIT_CLASS(SoTransformBoxDragger, SoDragger, "TransformBoxDragger"); }

// The order matters: catalog entries and fields come before SO_KIT_INIT_INSTANCE, parts can be
// fetched only after it, and the connections come last because they need the children, their turns
// and the sensors to exist.
SoTransformBoxDragger::SoTransformBoxDragger() {
  SO_KIT_CONSTRUCTOR(SoTransformBoxDragger);
  // Each entry put directly under topSeparator is inserted just before geomSeparator, so the parts
  // are traversed in the order they are added. surroundScale and antiSquish therefore come ahead
  // of the children and their transforms apply to all of them.
  SO_KIT_ADD_CATALOG_ENTRY(surroundScale, "SoSurroundScale", "SoSurroundScale", TRUE, "topSeparator", "geomSeparator",
                           TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(antiSquish, "SoAntiSquish", "SoAntiSquish", FALSE, "topSeparator", "geomSeparator", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(scaler, "SoScaleUniformDragger", "SoScaleUniformDragger", TRUE, "topSeparator",
                           "geomSeparator", TRUE);
// Gives one child three entries: a separator, a rotation inside it and the dragger after that
// rotation. The rotation thus turns its own dragger, and the separator keeps it from adding up
// with the turns of the children that follow. Only the dragger itself is a public part.
#define TRANSFORM_BOX_CHILD(name, type)                                                                             \
  SO_KIT_ADD_CATALOG_ENTRY(name##Sep, "SoSeparator", "SoSeparator", FALSE, "topSeparator", "geomSeparator", FALSE); \
  SO_KIT_ADD_CATALOG_ENTRY(name##Rot, "SoRotation", "SoRotation", TRUE, #name "Sep", "", FALSE);                    \
  SO_KIT_ADD_CATALOG_ENTRY(name, type, type, TRUE, #name "Sep", "", TRUE)
  TRANSFORM_BOX_CHILD(rotator1, "SoRotateCylindricalDragger");
  TRANSFORM_BOX_CHILD(rotator2, "SoRotateCylindricalDragger");
  TRANSFORM_BOX_CHILD(rotator3, "SoRotateCylindricalDragger");
  TRANSFORM_BOX_CHILD(translator1, "SoTranslate2Dragger");
  TRANSFORM_BOX_CHILD(translator2, "SoTranslate2Dragger");
  TRANSFORM_BOX_CHILD(translator3, "SoTranslate2Dragger");
  TRANSFORM_BOX_CHILD(translator4, "SoTranslate2Dragger");
  TRANSFORM_BOX_CHILD(translator5, "SoTranslate2Dragger");
  TRANSFORM_BOX_CHILD(translator6, "SoTranslate2Dragger");
#undef TRANSFORM_BOX_CHILD
  // The default geometry is shared between instances, so the first one to be built reads it for
  // all. This has to happen before any child is given its parts by resource name.
  if (firstInstance) readDefaultParts("transformBoxDragger.tsr", geomBuffer, static_cast<int>(std::strlen(geomBuffer)));
  SO_KIT_ADD_FIELD(rotation, (0.0f, 0.0f, 0.0f, 1.0f));
  SO_KIT_ADD_FIELD(translation, (0.0f, 0.0f, 0.0f));
  SO_KIT_ADD_FIELD(scaleFactor, (1.0f, 1.0f, 1.0f));
  SO_KIT_INIT_INSTANCE();

  // With BIGGEST_DIMENSION an uneven scale is replaced by its largest component on every axis:
  // scales of 1, 2 and 3 become 3, 3 and 3. The children thus keep their proportions when the
  // surroundings are stretched.
  SoAntiSquish *squish = static_cast<SoAntiSquish *>(getAnyPart("antiSquish", TRUE));
  if (squish != nullptr) squish->sizing = SoAntiSquish::BIGGEST_DIMENSION;

  // The child entries are null by default, so they are created here. setUpConnections looks them
  // up without creating them and would pass over one that is still absent.
  for (const Child &c : childDraggers) getAnyPart(c.part, TRUE);

  // The edge geometry runs along y, so each rotator is turned from y to its own axis. rotator1
  // gets a quarter turn that takes y to x, rotator2 gets no turn, and rotator3 gets a quarter turn
  // that takes y to z. The box is a cube about the origin, so the turned edges land on its other
  // edges.
  for (int i = 0; i < 3; i++) {
    SbVec3f axis(0, 0, 0);
    axis[i] = 1;
    SoRotation *rot = new SoRotation;
    rot->rotation = SbRotation(SbVec3f(0, 1, 0), axis);
    setAnyPartAsDefault(("rotator" + std::to_string(i + 1) + "Rot").c_str(), rot, TRUE, TRUE);
  }
  // The face geometry lies on the +z side, so each translator is turned from +z to its own side. i
  // % 3 picks the axis and i < 3 the sign: i = 1 gives +y for translator2, i = 4 gives -y for
  // translator5. translator3 stays unturned, and translator6 gets a half turn to -z.
  for (int i = 0; i < 6; i++) {
    SbVec3f axis(0, 0, 0);
    axis[i % 3] = i < 3 ? 1.0f : -1.0f;
    SoRotation *rot = new SoRotation;
    rot->rotation = SbRotation(SbVec3f(0, 0, 1), axis);
    setAnyPartAsDefault(("translator" + std::to_string(i + 1) + "Rot").c_str(), rot, TRUE, TRUE);
  }

  addValueChangedCallback(&SoTransformBoxDragger::valueChangedCB);

  // The sensors get this object as their data, which fieldSensorCB casts back to the same type.
  // They are created unattached to a field; setUpConnections attaches them.
  rotationSensor = newQuickSensor(&SoTransformBoxDragger::fieldSensorCB, this);
  translationSensor = newQuickSensor(&SoTransformBoxDragger::fieldSensorCB, this);
  scaleFactorSensor = newQuickSensor(&SoTransformBoxDragger::fieldSensorCB, this);

  // The second argument forces the work to be done whatever connectionsSetUp says.
  setUpConnections(TRUE, TRUE);
}

// The sensors belong to this object and are deleted with it; deleting a field sensor also detaches
// it, so it cannot call back into a destroyed dragger. The child draggers are parts held by the
// kit and are not deleted here.
SoTransformBoxDragger::~SoTransformBoxDragger() {
  delete rotationSensor;
  delete translationSensor;
  delete scaleFactorSensor;
}

// Connects or disconnects the children and the field sensors. A call that asks for the current
// state does nothing and returns that state, unless doItAlways is set; a call that changes the
// state returns the earlier one, so going from FALSE to TRUE returns FALSE.
SbBool SoTransformBoxDragger::setUpConnections(SbBool onOff, SbBool doItAlways) {
  if (!doItAlways && connectionsSetUp == onOff) return onOff;
  const auto watches = {dragger_sync::Watch{rotationSensor, &rotation},
                        dragger_sync::Watch{translationSensor, &translation},
                        dragger_sync::Watch{scaleFactorSensor, &scaleFactor}};
  // The base class is connected before the children and, further down, disconnected after them, so
  // its own connections are in place for as long as theirs.
  if (onOff) SoDragger::setUpConnections(onOff, FALSE);
  for (const Child &c : childDraggers) {
    // A child that is absent, or whose part holds something other than a dragger, is skipped,
    // which makes the cast below valid.
    SoNode *node = getAnyPart(c.part, FALSE);
    if (node == nullptr || !node->isOfType(SoDragger::getClassTypeId())) continue;
    SoDragger *child = static_cast<SoDragger *>(node);
    // Adopting and releasing must name the same callback, since a callback is removed by matching
    // what was registered. The 4 is the length of the parts and resources arrays in Child.
    if (onOff)
      dragger_sync::adoptChild(this, child, &SoTransformBoxDragger::invalidateSurroundScaleCB, c.parts, c.resources, 4);
    else
      dragger_sync::releaseChild(this, child, &SoTransformBoxDragger::invalidateSurroundScaleCB);
  }
  if (onOff) {
    // While disconnected, the sensors do not report writes to the fields, so the present field
    // values are taken over once by hand. The sensor argument is unused, hence the null pointer.
    fieldSensorCB(this, nullptr);
    dragger_sync::attach(watches);
  } else {
    dragger_sync::detach(watches);
    SoDragger::setUpConnections(onOff, FALSE);
  }
  connectionsSetUp = onOff;
  return !onOff;
}

// Fields flagged as default are left out when the dragger is written to a file, which suits parts
// the constructor can build again. A new child dragger needs its line here too. rotation,
// translation and scaleFactor are not flagged here, as they hold the state worth saving.
void SoTransformBoxDragger::setDefaultOnNonWritingFields() {
  surroundScale.setDefault(TRUE);
  antiSquish.setDefault(TRUE);
  scaler.setDefault(TRUE);
  rotator1.setDefault(TRUE);
  rotator2.setDefault(TRUE);
  rotator3.setDefault(TRUE);
  translator1.setDefault(TRUE);
  translator2.setDefault(TRUE);
  translator3.setDefault(TRUE);
  translator4.setDefault(TRUE);
  translator5.setDefault(TRUE);
  translator6.setDefault(TRUE);
  SoDragger::setDefaultOnNonWritingFields();
}

// Carries the motion matrix into the three fields. It is registered in the constructor, and the
// dragger passed in is the one whose matrix changed, so the cast holds.
void SoTransformBoxDragger::valueChangedCB(void *, SoDragger *d) {
  SoTransformBoxDragger *m = static_cast<SoTransformBoxDragger *>(d);
  SbMatrix motion = m->getMotionMatrix();
  SbVec3f t, s;
  SbRotation r, so;
  // Splits the matrix about the origin. A matrix that doubles the size and moves by 3 along x
  // gives t = (3, 0, 0), s = (2, 2, 2) and no rotation. The scale orientation in so has no field
  // to go to and is dropped.
  motion.getTransform(t, r, s, so, SbVec3f(0, 0, 0));
  const auto watches = {dragger_sync::Watch{m->rotationSensor, &m->rotation},
                        dragger_sync::Watch{m->translationSensor, &m->translation},
                        dragger_sync::Watch{m->scaleFactorSensor, &m->scaleFactor}};
  // All three sensors stay detached until the last field is written. Otherwise the write to
  // rotation could start fieldSensorCB while translation and scaleFactor still held their old
  // values, and the motion matrix would be rebuilt from a mixture of both.
  dragger_sync::detach(watches);
  dragger_sync::setIfChanged(m->rotation, r);
  dragger_sync::setIfChanged(m->translation, t);
  dragger_sync::setIfChanged(m->scaleFactor, s);
  dragger_sync::attach(watches);
}

// Serves all three sensors and the direct call in setUpConnections. It does not matter which field
// changed, because the fields are taken over together.
void SoTransformBoxDragger::fieldSensorCB(void *data, SoSensor *) {
  static_cast<SoTransformBoxDragger *>(data)->takeFieldsIntoMotionMatrix();
}

// Registered on each child by setUpConnections. data must be the box dragger, not the child that
// reports, because the surroundScale to be invalidated is the one in this kit.
void SoTransformBoxDragger::invalidateSurroundScaleCB(void *data, SoDragger *) {
  dragger_sync::invalidateSurroundScale(static_cast<SoTransformBoxDragger *>(data));
}

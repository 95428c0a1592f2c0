/*
 * Lets a user move a box by its faces, stretch it by its extruders and scale it evenly by its
 * corner cubes. A drag start turns the picked part into a MotionState, and that state picks the
 * projector set-up, the highlights and the kind of step that follows. Each step works in box
 * space, where the faces lie at -1 and +1, measures from the drag's starting point and applies the
 * result to the start motion matrix. The motion matrix and the translation and scaleFactor fields
 * are kept in step both ways. Pressing or releasing Alt or Shift restarts the drag from the last
 * point.
 */
#include "SoHandleBoxDragger.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "SbLine.h"
#include "SbLineProjector.h"
#include "SbPlane.h"
#include "SbPlaneProjector.h"
#include "SoDrawStyle.h"
#include "SoEvent.h"
#include "SoFieldSensor.h"
#include "SoHandleEventAction.h"
#include "SoKeyboardEvent.h"
#include "SoPath.h"
#include "SoSeparator.h"
#include "SoSurroundScale.h"
#include "SoSwitch.h"
#include "SoTranslation.h"
#include "quickSensor.h"

SO_KIT_SOURCE(SoHandleBoxDragger);

// The default geometry: the faces' outlines, the extruders (a line from
// the centre through a face's middle to a small cube 0.25 beyond it), the
// corner cubes and the purple arrows, each with a normal and an active look.
const char SoHandleBoxDragger::geomBuffer[] =
    "#Tessarin V2.0 ascii\n"
    "Separator {\n"
    " DEF HANDLE_BOX_DRAGGER_TRANSLATOR_STYLE Group {\n"
    "  Material { diffuseColor 0.5 0.5 0.5 emissiveColor 0.5 0.5 0.5 }\n"
    "  DrawStyle { style LINES lineWidth 2 } LightModel { model PHONG } Texture2 { }\n"
    "  ShapeHints { vertexOrdering COUNTERCLOCKWISE } Complexity { value 0.01 }\n"
    " }\n"
    " DEF HANDLE_BOX_DRAGGER_TRANSLATOR_STYLE_ACTIVE Group {\n"
    "  Material { diffuseColor 0.5 0.5 0 emissiveColor 0.5 0.5 0 }\n"
    "  DrawStyle { style LINES lineWidth 3 } LightModel { model PHONG } Texture2 { }\n"
    "  ShapeHints { vertexOrdering COUNTERCLOCKWISE } Complexity { value 0.01 }\n"
    " }\n"
    " DEF HANDLE_BOX_DRAGGER_SCALING_STYLE Group {\n"
    "  Material { diffuseColor 0.5 0.5 0.5 emissiveColor 0.5 0.5 0.5 }\n"
    "  DrawStyle { lineWidth 2 } LightModel { model PHONG } Texture2 { } Complexity { value 0.01 }\n"
    " }\n"
    " DEF HANDLE_BOX_DRAGGER_SCALING_STYLE_ACTIVE Group {\n"
    "  Material { diffuseColor 0.5 0.5 0 emissiveColor 0.5 0.5 0 }\n"
    "  DrawStyle { lineWidth 3 } LightModel { model PHONG } Texture2 { } Complexity { value 0.01 }\n"
    " }\n"
    " DEF HANDLE_BOX_DRAGGER_ARROW_STYLE Group {\n"
    "  PickStyle { style UNPICKABLE }\n"
    "  Material { diffuseColor 0.36 0.05 0.44 emissiveColor 0.36 0.05 0.44 }\n"
    "  DrawStyle { lineWidth 2 } LightModel { model PHONG } Texture2 { } Complexity { value 0.01 }\n"
    " }\n"
    " DEF HANDLE_BOX_DRAGGER_ARROW Group {\n"
    "  NormalBinding { value DEFAULT }\n"
    "  Coordinate3 { point [ 0 0 0, 0 0.5 0 ] } LineSet { }\n"
    "  Complexity { value 0.3 } Translation { translation 0 0.5 0 } Scale { scaleFactor 0.75 0.75 0.75 }\n"
    "  Cone { bottomRadius 0.05 height 0.1 }\n"
    " }\n"
    " DEF HANDLE_BOX_DRAGGER_EXTRUDER_1 Group {\n"
    "  NormalBinding { value DEFAULT }\n"
    "  Coordinate3 { point [ 0 0 0, 0 1.25 0 ] } LineSet { }\n"
    "  Translation { translation 0 1.25 0 } Complexity { value 0.01 } Cube { width 0.1 height 0.1 depth 0.1 }\n"
    " }\n"
    " DEF HANDLE_BOX_DRAGGER_EXTRUDER_2 Group {\n"
    "  NormalBinding { value DEFAULT }\n"
    "  Coordinate3 { point [ 0 0 0, 0 -1.25 0 ] } LineSet { }\n"
    "  Translation { translation 0 -1.25 0 } Complexity { value 0.01 } Cube { width 0.1 height 0.1 depth 0.1 }\n"
    " }\n"
    " DEF HANDLE_BOX_DRAGGER_EXTRUDER_3 Group {\n"
    "  NormalBinding { value DEFAULT }\n"
    "  Coordinate3 { point [ 0 0 0, -1.25 0 0 ] } LineSet { }\n"
    "  Translation { translation -1.25 0 0 } Complexity { value 0.01 } Cube { width 0.1 height 0.1 depth 0.1 }\n"
    " }\n"
    " DEF HANDLE_BOX_DRAGGER_EXTRUDER_4 Group {\n"
    "  NormalBinding { value DEFAULT }\n"
    "  Coordinate3 { point [ 0 0 0, 1.25 0 0 ] } LineSet { }\n"
    "  Translation { translation 1.25 0 0 } Complexity { value 0.01 } Cube { width 0.1 height 0.1 depth 0.1 }\n"
    " }\n"
    " DEF HANDLE_BOX_DRAGGER_EXTRUDER_5 Group {\n"
    "  NormalBinding { value DEFAULT }\n"
    "  Coordinate3 { point [ 0 0 0, 0 0 1.25 ] } LineSet { }\n"
    "  Translation { translation 0 0 1.25 } Complexity { value 0.01 } Cube { width 0.1 height 0.1 depth 0.1 }\n"
    " }\n"
    " DEF HANDLE_BOX_DRAGGER_EXTRUDER_6 Group {\n"
    "  NormalBinding { value DEFAULT }\n"
    "  Coordinate3 { point [ 0 0 0, 0 0 -1.25 ] } LineSet { }\n"
    "  Translation { translation 0 0 -1.25 } Complexity { value 0.01 } Cube { width 0.1 height 0.1 depth 0.1 }\n"
    " }\n"
    " DEF HANDLE_BOX_DRAGGER_UNIFORM_1 Group {\n"
    "  Translation { translation 1 1 1 } Complexity { value 0.01 } Cube { width 0.1 height 0.1 depth 0.1 }\n"
    " }\n"
    " DEF HANDLE_BOX_DRAGGER_UNIFORM_2 Group {\n"
    "  Translation { translation 1 1 -1 } Complexity { value 0.01 } Cube { width 0.1 height 0.1 depth 0.1 }\n"
    " }\n"
    " DEF HANDLE_BOX_DRAGGER_UNIFORM_3 Group {\n"
    "  Translation { translation 1 -1 1 } Complexity { value 0.01 } Cube { width 0.1 height 0.1 depth 0.1 }\n"
    " }\n"
    " DEF HANDLE_BOX_DRAGGER_UNIFORM_4 Group {\n"
    "  Translation { translation 1 -1 -1 } Complexity { value 0.01 } Cube { width 0.1 height 0.1 depth 0.1 }\n"
    " }\n"
    " DEF HANDLE_BOX_DRAGGER_UNIFORM_5 Group {\n"
    "  Translation { translation -1 1 1 } Complexity { value 0.01 } Cube { width 0.1 height 0.1 depth 0.1 }\n"
    " }\n"
    " DEF HANDLE_BOX_DRAGGER_UNIFORM_6 Group {\n"
    "  Translation { translation -1 1 -1 } Complexity { value 0.01 } Cube { width 0.1 height 0.1 depth 0.1 }\n"
    " }\n"
    " DEF HANDLE_BOX_DRAGGER_UNIFORM_7 Group {\n"
    "  Translation { translation -1 -1 1 } Complexity { value 0.01 } Cube { width 0.1 height 0.1 depth 0.1 }\n"
    " }\n"
    " DEF HANDLE_BOX_DRAGGER_UNIFORM_8 Group {\n"
    "  Translation { translation -1 -1 -1 } Complexity { value 0.01 } Cube { width 0.1 height 0.1 depth 0.1 }\n"
    " }\n"
    " DEF handleBoxTranslator1 Separator {\n"
    "  renderCaching ON\n"
    "  USE HANDLE_BOX_DRAGGER_TRANSLATOR_STYLE\n"
    "  NormalBinding { value OVERALL } Normal { vector 0 1 0 }\n"
    "  Coordinate3 { point [ 1 1 1, 1 1 -1, -1 1 -1, -1 1 1 ] } FaceSet { }\n"
    " }\n"
    " DEF handleBoxTranslator1Active Separator {\n"
    "  renderCaching ON\n"
    "  USE HANDLE_BOX_DRAGGER_TRANSLATOR_STYLE_ACTIVE\n"
    "  NormalBinding { value OVERALL } Normal { vector 0 1 0 }\n"
    "  Coordinate3 { point [ 1 1 1, 1 1 -1, -1 1 -1, -1 1 1 ] } FaceSet { }\n"
    " }\n"
    " DEF handleBoxTranslator2 Separator {\n"
    "  renderCaching ON\n"
    "  USE HANDLE_BOX_DRAGGER_TRANSLATOR_STYLE\n"
    "  NormalBinding { value OVERALL } Normal { vector 0 -1 0 }\n"
    "  Coordinate3 { point [ 1 -1 1, 1 -1 -1, -1 -1 -1, -1 -1 1 ] } FaceSet { }\n"
    " }\n"
    " DEF handleBoxTranslator2Active Separator {\n"
    "  renderCaching ON\n"
    "  USE HANDLE_BOX_DRAGGER_TRANSLATOR_STYLE_ACTIVE\n"
    "  NormalBinding { value OVERALL } Normal { vector 0 -1 0 }\n"
    "  Coordinate3 { point [ 1 -1 1, 1 -1 -1, -1 -1 -1, -1 -1 1 ] } FaceSet { }\n"
    " }\n"
    " DEF handleBoxTranslator3 Separator {\n"
    "  renderCaching ON\n"
    "  USE HANDLE_BOX_DRAGGER_TRANSLATOR_STYLE\n"
    "  NormalBinding { value OVERALL } Normal { vector -1 0 0 }\n"
    "  Coordinate3 { point [ -1 1 1, -1 1 -1, -1 -1 -1, -1 -1 1 ] } FaceSet { }\n"
    " }\n"
    " DEF handleBoxTranslator3Active Separator {\n"
    "  renderCaching ON\n"
    "  USE HANDLE_BOX_DRAGGER_TRANSLATOR_STYLE_ACTIVE\n"
    "  NormalBinding { value OVERALL } Normal { vector -1 0 0 }\n"
    "  Coordinate3 { point [ -1 1 1, -1 1 -1, -1 -1 -1, -1 -1 1 ] } FaceSet { }\n"
    " }\n"
    " DEF handleBoxTranslator4 Separator {\n"
    "  renderCaching ON\n"
    "  USE HANDLE_BOX_DRAGGER_TRANSLATOR_STYLE\n"
    "  NormalBinding { value OVERALL } Normal { vector 1 0 0 }\n"
    "  Coordinate3 { point [ 1 1 1, 1 1 -1, 1 -1 -1, 1 -1 1 ] } FaceSet { }\n"
    " }\n"
    " DEF handleBoxTranslator4Active Separator {\n"
    "  renderCaching ON\n"
    "  USE HANDLE_BOX_DRAGGER_TRANSLATOR_STYLE_ACTIVE\n"
    "  NormalBinding { value OVERALL } Normal { vector 1 0 0 }\n"
    "  Coordinate3 { point [ 1 1 1, 1 1 -1, 1 -1 -1, 1 -1 1 ] } FaceSet { }\n"
    " }\n"
    " DEF handleBoxTranslator5 Separator {\n"
    "  renderCaching ON\n"
    "  USE HANDLE_BOX_DRAGGER_TRANSLATOR_STYLE\n"
    "  NormalBinding { value OVERALL } Normal { vector 0 0 1 }\n"
    "  Coordinate3 { point [ 1 1 1, 1 -1 1, -1 -1 1, -1 1 1 ] } FaceSet { }\n"
    " }\n"
    " DEF handleBoxTranslator5Active Separator {\n"
    "  renderCaching ON\n"
    "  USE HANDLE_BOX_DRAGGER_TRANSLATOR_STYLE_ACTIVE\n"
    "  NormalBinding { value OVERALL } Normal { vector 0 0 1 }\n"
    "  Coordinate3 { point [ 1 1 1, 1 -1 1, -1 -1 1, -1 1 1 ] } FaceSet { }\n"
    " }\n"
    " DEF handleBoxTranslator6 Separator {\n"
    "  renderCaching ON\n"
    "  USE HANDLE_BOX_DRAGGER_TRANSLATOR_STYLE\n"
    "  NormalBinding { value OVERALL } Normal { vector 0 0 -1 }\n"
    "  Coordinate3 { point [ 1 1 -1, 1 -1 -1, -1 -1 -1, -1 1 -1 ] } FaceSet { }\n"
    " }\n"
    " DEF handleBoxTranslator6Active Separator {\n"
    "  renderCaching ON\n"
    "  USE HANDLE_BOX_DRAGGER_TRANSLATOR_STYLE_ACTIVE\n"
    "  NormalBinding { value OVERALL } Normal { vector 0 0 -1 }\n"
    "  Coordinate3 { point [ 1 1 -1, 1 -1 -1, -1 -1 -1, -1 1 -1 ] } FaceSet { }\n"
    " }\n"
    " DEF handleBoxExtruder1 Separator {\n"
    "  renderCaching ON\n"
    "  USE HANDLE_BOX_DRAGGER_SCALING_STYLE USE HANDLE_BOX_DRAGGER_EXTRUDER_1\n"
    " }\n"
    " DEF handleBoxExtruder1Active Separator {\n"
    "  renderCaching ON\n"
    "  USE HANDLE_BOX_DRAGGER_SCALING_STYLE_ACTIVE USE HANDLE_BOX_DRAGGER_EXTRUDER_1\n"
    " }\n"
    " DEF handleBoxExtruder2 Separator {\n"
    "  renderCaching ON\n"
    "  USE HANDLE_BOX_DRAGGER_SCALING_STYLE USE HANDLE_BOX_DRAGGER_EXTRUDER_2\n"
    " }\n"
    " DEF handleBoxExtruder2Active Separator {\n"
    "  renderCaching ON\n"
    "  USE HANDLE_BOX_DRAGGER_SCALING_STYLE_ACTIVE USE HANDLE_BOX_DRAGGER_EXTRUDER_2\n"
    " }\n"
    " DEF handleBoxExtruder3 Separator {\n"
    "  renderCaching ON\n"
    "  USE HANDLE_BOX_DRAGGER_SCALING_STYLE USE HANDLE_BOX_DRAGGER_EXTRUDER_3\n"
    " }\n"
    " DEF handleBoxExtruder3Active Separator {\n"
    "  renderCaching ON\n"
    "  USE HANDLE_BOX_DRAGGER_SCALING_STYLE_ACTIVE USE HANDLE_BOX_DRAGGER_EXTRUDER_3\n"
    " }\n"
    " DEF handleBoxExtruder4 Separator {\n"
    "  renderCaching ON\n"
    "  USE HANDLE_BOX_DRAGGER_SCALING_STYLE USE HANDLE_BOX_DRAGGER_EXTRUDER_4\n"
    " }\n"
    " DEF handleBoxExtruder4Active Separator {\n"
    "  renderCaching ON\n"
    "  USE HANDLE_BOX_DRAGGER_SCALING_STYLE_ACTIVE USE HANDLE_BOX_DRAGGER_EXTRUDER_4\n"
    " }\n"
    " DEF handleBoxExtruder5 Separator {\n"
    "  renderCaching ON\n"
    "  USE HANDLE_BOX_DRAGGER_SCALING_STYLE USE HANDLE_BOX_DRAGGER_EXTRUDER_5\n"
    " }\n"
    " DEF handleBoxExtruder5Active Separator {\n"
    "  renderCaching ON\n"
    "  USE HANDLE_BOX_DRAGGER_SCALING_STYLE_ACTIVE USE HANDLE_BOX_DRAGGER_EXTRUDER_5\n"
    " }\n"
    " DEF handleBoxExtruder6 Separator {\n"
    "  renderCaching ON\n"
    "  USE HANDLE_BOX_DRAGGER_SCALING_STYLE USE HANDLE_BOX_DRAGGER_EXTRUDER_6\n"
    " }\n"
    " DEF handleBoxExtruder6Active Separator {\n"
    "  renderCaching ON\n"
    "  USE HANDLE_BOX_DRAGGER_SCALING_STYLE_ACTIVE USE HANDLE_BOX_DRAGGER_EXTRUDER_6\n"
    " }\n"
    " DEF handleBoxUniform1 Separator {\n"
    "  renderCaching ON\n"
    "  USE HANDLE_BOX_DRAGGER_SCALING_STYLE USE HANDLE_BOX_DRAGGER_UNIFORM_1\n"
    " }\n"
    " DEF handleBoxUniform1Active Separator {\n"
    "  renderCaching ON\n"
    "  USE HANDLE_BOX_DRAGGER_SCALING_STYLE_ACTIVE USE HANDLE_BOX_DRAGGER_UNIFORM_1\n"
    " }\n"
    " DEF handleBoxUniform2 Separator {\n"
    "  renderCaching ON\n"
    "  USE HANDLE_BOX_DRAGGER_SCALING_STYLE USE HANDLE_BOX_DRAGGER_UNIFORM_2\n"
    " }\n"
    " DEF handleBoxUniform2Active Separator {\n"
    "  renderCaching ON\n"
    "  USE HANDLE_BOX_DRAGGER_SCALING_STYLE_ACTIVE USE HANDLE_BOX_DRAGGER_UNIFORM_2\n"
    " }\n"
    " DEF handleBoxUniform3 Separator {\n"
    "  renderCaching ON\n"
    "  USE HANDLE_BOX_DRAGGER_SCALING_STYLE USE HANDLE_BOX_DRAGGER_UNIFORM_3\n"
    " }\n"
    " DEF handleBoxUniform3Active Separator {\n"
    "  renderCaching ON\n"
    "  USE HANDLE_BOX_DRAGGER_SCALING_STYLE_ACTIVE USE HANDLE_BOX_DRAGGER_UNIFORM_3\n"
    " }\n"
    " DEF handleBoxUniform4 Separator {\n"
    "  renderCaching ON\n"
    "  USE HANDLE_BOX_DRAGGER_SCALING_STYLE USE HANDLE_BOX_DRAGGER_UNIFORM_4\n"
    " }\n"
    " DEF handleBoxUniform4Active Separator {\n"
    "  renderCaching ON\n"
    "  USE HANDLE_BOX_DRAGGER_SCALING_STYLE_ACTIVE USE HANDLE_BOX_DRAGGER_UNIFORM_4\n"
    " }\n"
    " DEF handleBoxUniform5 Separator {\n"
    "  renderCaching ON\n"
    "  USE HANDLE_BOX_DRAGGER_SCALING_STYLE USE HANDLE_BOX_DRAGGER_UNIFORM_5\n"
    " }\n"
    " DEF handleBoxUniform5Active Separator {\n"
    "  renderCaching ON\n"
    "  USE HANDLE_BOX_DRAGGER_SCALING_STYLE_ACTIVE USE HANDLE_BOX_DRAGGER_UNIFORM_5\n"
    " }\n"
    " DEF handleBoxUniform6 Separator {\n"
    "  renderCaching ON\n"
    "  USE HANDLE_BOX_DRAGGER_SCALING_STYLE USE HANDLE_BOX_DRAGGER_UNIFORM_6\n"
    " }\n"
    " DEF handleBoxUniform6Active Separator {\n"
    "  renderCaching ON\n"
    "  USE HANDLE_BOX_DRAGGER_SCALING_STYLE_ACTIVE USE HANDLE_BOX_DRAGGER_UNIFORM_6\n"
    " }\n"
    " DEF handleBoxUniform7 Separator {\n"
    "  renderCaching ON\n"
    "  USE HANDLE_BOX_DRAGGER_SCALING_STYLE USE HANDLE_BOX_DRAGGER_UNIFORM_7\n"
    " }\n"
    " DEF handleBoxUniform7Active Separator {\n"
    "  renderCaching ON\n"
    "  USE HANDLE_BOX_DRAGGER_SCALING_STYLE_ACTIVE USE HANDLE_BOX_DRAGGER_UNIFORM_7\n"
    " }\n"
    " DEF handleBoxUniform8 Separator {\n"
    "  renderCaching ON\n"
    "  USE HANDLE_BOX_DRAGGER_SCALING_STYLE USE HANDLE_BOX_DRAGGER_UNIFORM_8\n"
    " }\n"
    " DEF handleBoxUniform8Active Separator {\n"
    "  renderCaching ON\n"
    "  USE HANDLE_BOX_DRAGGER_SCALING_STYLE_ACTIVE USE HANDLE_BOX_DRAGGER_UNIFORM_8\n"
    " }\n"
    " DEF handleBoxArrow1 Separator {\n"
    "  renderCaching ON\n"
    "  USE HANDLE_BOX_DRAGGER_ARROW_STYLE USE HANDLE_BOX_DRAGGER_ARROW\n"
    " }\n"
    " DEF handleBoxArrow2 Separator {\n"
    "  renderCaching ON\n"
    "  USE HANDLE_BOX_DRAGGER_ARROW_STYLE RotationXYZ { axis X angle 3.14159 } USE HANDLE_BOX_DRAGGER_ARROW\n"
    " }\n"
    " DEF handleBoxArrow3 Separator {\n"
    "  renderCaching ON\n"
    "  USE HANDLE_BOX_DRAGGER_ARROW_STYLE RotationXYZ { axis Z angle 1.57079 } USE HANDLE_BOX_DRAGGER_ARROW\n"
    " }\n"
    " DEF handleBoxArrow4 Separator {\n"
    "  renderCaching ON\n"
    "  USE HANDLE_BOX_DRAGGER_ARROW_STYLE RotationXYZ { axis Z angle -1.57079 } USE HANDLE_BOX_DRAGGER_ARROW\n"
    " }\n"
    " DEF handleBoxArrow5 Separator {\n"
    "  renderCaching ON\n"
    "  USE HANDLE_BOX_DRAGGER_ARROW_STYLE RotationXYZ { axis X angle 1.57079 } USE HANDLE_BOX_DRAGGER_ARROW\n"
    " }\n"
    " DEF handleBoxArrow6 Separator {\n"
    "  renderCaching ON\n"
    "  USE HANDLE_BOX_DRAGGER_ARROW_STYLE RotationXYZ { axis X angle -1.57079 } USE HANDLE_BOX_DRAGGER_ARROW\n"
    " }\n"
    "}\n";

namespace {
// Face numbers in the order of the face runs of MotionState and of
// WhichAxis: +X, +Y, +Z, -X, -Y, -Z.
const int faceOfDirection[6] = {4, 1, 5, 3, 2, 6};
// And back: the direction (0 to 5) of faces 1 to 6.
const int directionOfFace[7] = {-1, 1, 4, 3, 0, 2, 5};
// The arrows along each axis: X, Y, Z.
const int arrowsOfAxis[3][2] = {{4, 3}, {1, 2}, {5, 6}};

// Returns the mapped point by value, which lets callers use a matrix product inside an expression.
// It treats p as a position, so the matrix's translation counts; use it for points, not for
// directions.
SbVec3f mapPoint(const SbMatrix &m, const SbVec3f &p) {
  SbVec3f r;
  m.multVecMatrix(p, r);
  return r;
}

// The three range tests rely on MotionState keeping each kind of motion in one unbroken run, from
// the first name to the last. A state added inside a run or a changed order breaks them, along
// with the subtractions below. IDLE has to stay outside the runs, since dragStart and
// setHighlights count on it matching none of them.
SbBool isTranslation(int state) {
  return state >= SoHandleBoxDragger::TRANSLATE_POS_X && state <= SoHandleBoxDragger::TRANSLATE_NEG_Z;
}
SbBool isFaceScale(int state) {
  return state >= SoHandleBoxDragger::SCALE_POS_X && state <= SoHandleBoxDragger::SCALE_NEG_Z;
}
// The corner run holds eight states whose order carries the signs of the corner, as cornerOf reads
// them.
SbBool isCornerScale(int state) {
  return state >= SoHandleBoxDragger::UNIFORM_PPP && state <= SoHandleBoxDragger::UNIFORM_NNN;
}

// The direction (0 to 5: +X, +Y, +Z, -X, -Y, -Z) of a face state.
int directionOf(int state) {
  // Both face runs use the same order of directions, so the distance from the run's first state is
  // the direction. TRANSLATE_POS_X + 4 and SCALE_POS_X + 4 both give 4, which is -Y. Corner states
  // and IDLE give -1, which must not be used as an index.
  if (isTranslation(state)) return state - SoHandleBoxDragger::TRANSLATE_POS_X;
  if (isFaceScale(state)) return state - SoHandleBoxDragger::SCALE_POS_X;
  return -1;
}

// The unit vector of a direction.
SbVec3f unitOf(int direction) {
  SbVec3f v(0, 0, 0);
  // The direction modulo 3 is the axis, and the first three directions are the positive ones.
  // Direction 4 gives axis 1 and the value -1, so the vector is (0, -1, 0). The argument must be 0
  // to 5.
  v[direction % 3] = direction < 3 ? 1.0f : -1.0f;
  return v;
}

// The corner (each coordinate +1 or -1) of a corner state.
SbVec3f cornerOf(int state) {
  // The offset within the corner run is read as three sign bits: 4 for x, 2 for y and 1 for z, a
  // set bit meaning -1. Offset 5 is binary 101, so the corner is (-1, 1, -1), where the cube of
  // uniform6 sits in the default geometry. The state must be a corner state.
  const int bits = state - SoHandleBoxDragger::UNIFORM_PPP;
  return SbVec3f((bits & 4) != 0 ? -1.0f : 1.0f, (bits & 2) != 0 ? -1.0f : 1.0f, (bits & 1) != 0 ? -1.0f : 1.0f);
}

// One family of parts that have a normal and an active look. The name is the stem of the part
// names, and the parts are numbered from 1 to count, so "extruder" and 6 stand for extruder1 to
// extruder6.
struct LookGroup {
  const char *name;
  int count;
};
// The order matters: dragStart uses the index in this table as the group number, with 0 for
// translation, 1 for face scale and 2 for corners. The names must start with a lower case letter,
// because the constructor capitalises them by arithmetic. The arrows are left out because they
// have no active look.
const LookGroup lookGroups[] = {{"translator", 6}, {"extruder", 6}, {"uniform", 8}};
}  // namespace

void SoHandleBoxDragger::initClass() { SO_KIT_INIT_CLASS(SoHandleBoxDragger, SoDragger, "HandleBoxDragger"); }

// Builds the part catalog, then the fields, then the instance itself, and after that fills in the
// parts. The callbacks and sensors come last, when the parts and projectors they work with exist.
SoHandleBoxDragger::SoHandleBoxDragger() {
  SO_KIT_CONSTRUCTOR(SoHandleBoxDragger);
  // Placed in front of geomSeparator, so its scale and position apply to the whole geometry that
  // follows. This is what lets the default geometry be drawn as a fixed box from -1 to 1 and still
  // fit around the objects it belongs to.
  SO_KIT_ADD_CATALOG_ENTRY(surroundScale, "SoSurroundScale", "SoSurroundScale", TRUE, "topSeparator", "geomSeparator",
                           TRUE);
  // The draw style comes first in geomSeparator, so it reaches the looks after it. The empty
  // sibling name puts each new entry at the end of its parent, which makes the order of these
  // calls the order of traversal.
  SO_KIT_ADD_CATALOG_ENTRY(drawStyle, "SoDrawStyle", "SoDrawStyle", TRUE, "geomSeparator", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(translator1Switch, "SoSwitch", "SoSwitch", TRUE, "geomSeparator", "", FALSE);
  // Within a switch the normal look is added first and becomes child 0, and the active look
  // becomes child 1. setAllPartsActive and highlightAxisForScale choose looks by these numbers, so
  // the two entries must not be swapped. The same holds for the other translators, the extruders
  // and the corner cubes.
  SO_KIT_ADD_CATALOG_ENTRY(translator1, "SoSeparator", "SoSeparator", TRUE, "translator1Switch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(translator1Active, "SoSeparator", "SoSeparator", TRUE, "translator1Switch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(translator2Switch, "SoSwitch", "SoSwitch", TRUE, "geomSeparator", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(translator2, "SoSeparator", "SoSeparator", TRUE, "translator2Switch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(translator2Active, "SoSeparator", "SoSeparator", TRUE, "translator2Switch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(translator3Switch, "SoSwitch", "SoSwitch", TRUE, "geomSeparator", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(translator3, "SoSeparator", "SoSeparator", TRUE, "translator3Switch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(translator3Active, "SoSeparator", "SoSeparator", TRUE, "translator3Switch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(translator4Switch, "SoSwitch", "SoSwitch", TRUE, "geomSeparator", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(translator4, "SoSeparator", "SoSeparator", TRUE, "translator4Switch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(translator4Active, "SoSeparator", "SoSeparator", TRUE, "translator4Switch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(translator5Switch, "SoSwitch", "SoSwitch", TRUE, "geomSeparator", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(translator5, "SoSeparator", "SoSeparator", TRUE, "translator5Switch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(translator5Active, "SoSeparator", "SoSeparator", TRUE, "translator5Switch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(translator6Switch, "SoSwitch", "SoSwitch", TRUE, "geomSeparator", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(translator6, "SoSeparator", "SoSeparator", TRUE, "translator6Switch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(translator6Active, "SoSeparator", "SoSeparator", TRUE, "translator6Switch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(extruder1Switch, "SoSwitch", "SoSwitch", TRUE, "geomSeparator", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(extruder1, "SoSeparator", "SoSeparator", TRUE, "extruder1Switch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(extruder1Active, "SoSeparator", "SoSeparator", TRUE, "extruder1Switch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(extruder2Switch, "SoSwitch", "SoSwitch", TRUE, "geomSeparator", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(extruder2, "SoSeparator", "SoSeparator", TRUE, "extruder2Switch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(extruder2Active, "SoSeparator", "SoSeparator", TRUE, "extruder2Switch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(extruder3Switch, "SoSwitch", "SoSwitch", TRUE, "geomSeparator", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(extruder3, "SoSeparator", "SoSeparator", TRUE, "extruder3Switch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(extruder3Active, "SoSeparator", "SoSeparator", TRUE, "extruder3Switch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(extruder4Switch, "SoSwitch", "SoSwitch", TRUE, "geomSeparator", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(extruder4, "SoSeparator", "SoSeparator", TRUE, "extruder4Switch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(extruder4Active, "SoSeparator", "SoSeparator", TRUE, "extruder4Switch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(extruder5Switch, "SoSwitch", "SoSwitch", TRUE, "geomSeparator", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(extruder5, "SoSeparator", "SoSeparator", TRUE, "extruder5Switch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(extruder5Active, "SoSeparator", "SoSeparator", TRUE, "extruder5Switch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(extruder6Switch, "SoSwitch", "SoSwitch", TRUE, "geomSeparator", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(extruder6, "SoSeparator", "SoSeparator", TRUE, "extruder6Switch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(extruder6Active, "SoSeparator", "SoSeparator", TRUE, "extruder6Switch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(uniform1Switch, "SoSwitch", "SoSwitch", TRUE, "geomSeparator", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(uniform1, "SoSeparator", "SoSeparator", TRUE, "uniform1Switch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(uniform1Active, "SoSeparator", "SoSeparator", TRUE, "uniform1Switch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(uniform2Switch, "SoSwitch", "SoSwitch", TRUE, "geomSeparator", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(uniform2, "SoSeparator", "SoSeparator", TRUE, "uniform2Switch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(uniform2Active, "SoSeparator", "SoSeparator", TRUE, "uniform2Switch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(uniform3Switch, "SoSwitch", "SoSwitch", TRUE, "geomSeparator", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(uniform3, "SoSeparator", "SoSeparator", TRUE, "uniform3Switch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(uniform3Active, "SoSeparator", "SoSeparator", TRUE, "uniform3Switch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(uniform4Switch, "SoSwitch", "SoSwitch", TRUE, "geomSeparator", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(uniform4, "SoSeparator", "SoSeparator", TRUE, "uniform4Switch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(uniform4Active, "SoSeparator", "SoSeparator", TRUE, "uniform4Switch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(uniform5Switch, "SoSwitch", "SoSwitch", TRUE, "geomSeparator", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(uniform5, "SoSeparator", "SoSeparator", TRUE, "uniform5Switch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(uniform5Active, "SoSeparator", "SoSeparator", TRUE, "uniform5Switch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(uniform6Switch, "SoSwitch", "SoSwitch", TRUE, "geomSeparator", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(uniform6, "SoSeparator", "SoSeparator", TRUE, "uniform6Switch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(uniform6Active, "SoSeparator", "SoSeparator", TRUE, "uniform6Switch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(uniform7Switch, "SoSwitch", "SoSwitch", TRUE, "geomSeparator", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(uniform7, "SoSeparator", "SoSeparator", TRUE, "uniform7Switch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(uniform7Active, "SoSeparator", "SoSeparator", TRUE, "uniform7Switch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(uniform8Switch, "SoSwitch", "SoSwitch", TRUE, "geomSeparator", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(uniform8, "SoSeparator", "SoSeparator", TRUE, "uniform8Switch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(uniform8Active, "SoSeparator", "SoSeparator", TRUE, "uniform8Switch", "", TRUE);
  // Stands after the faces, extruders and cubes and before the arrows, so it shifts the arrows and
  // nothing else. Moved further up, it would carry the box parts along with it.
  SO_KIT_ADD_CATALOG_ENTRY(arrowTranslation, "SoTranslation", "SoTranslation", TRUE, "geomSeparator", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(arrow1Switch, "SoSwitch", "SoSwitch", TRUE, "geomSeparator", "", FALSE);
  // An arrow switch has a single child, so child 0 shows the arrow and -1 hides it.
  SO_KIT_ADD_CATALOG_ENTRY(arrow1, "SoSeparator", "SoSeparator", TRUE, "arrow1Switch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(arrow2Switch, "SoSwitch", "SoSwitch", TRUE, "geomSeparator", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(arrow2, "SoSeparator", "SoSeparator", TRUE, "arrow2Switch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(arrow3Switch, "SoSwitch", "SoSwitch", TRUE, "geomSeparator", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(arrow3, "SoSeparator", "SoSeparator", TRUE, "arrow3Switch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(arrow4Switch, "SoSwitch", "SoSwitch", TRUE, "geomSeparator", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(arrow4, "SoSeparator", "SoSeparator", TRUE, "arrow4Switch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(arrow5Switch, "SoSwitch", "SoSwitch", TRUE, "geomSeparator", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(arrow5, "SoSeparator", "SoSeparator", TRUE, "arrow5Switch", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(arrow6Switch, "SoSwitch", "SoSwitch", TRUE, "geomSeparator", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(arrow6, "SoSeparator", "SoSeparator", TRUE, "arrow6Switch", "", TRUE);
  // The default geometry is read just once, by the first instance. The DEF names in it are the
  // resource names that setPartAsDefault asks for further down, so this must come before those
  // calls.
  if (firstInstance) readDefaultParts("handleBoxDragger.tsr", geomBuffer, static_cast<int>(std::strlen(geomBuffer)));
  // The defaults describe a motion matrix that changes nothing: no shift and a scale of one.
  SO_KIT_ADD_FIELD(translation, (0.0f, 0.0f, 0.0f));
  SO_KIT_ADD_FIELD(scaleFactor, (1.0f, 1.0f, 1.0f));
  SO_KIT_INIT_INSTANCE();

  // drawStyle is entered as a private part, so it is fetched with getAnyPart, and the first TRUE
  // has the part made if it is not there yet.
  SoDrawStyle *style = static_cast<SoDrawStyle *>(getAnyPart("drawStyle", TRUE, FALSE, FALSE));
  if (style != nullptr) style->style.setValue(SoDrawStyle::LINES);

  // Each look part takes the resource "handleBox" + its name capitalised.
  char part[32], resource[48];
  // Goes through both looks of the twenty box parts. The names are built from lookGroups, so a new
  // part needs its catalog entries, its table row and its DEF names to agree.
  for (const LookGroup &g : lookGroups) {
    for (int i = 1; i <= g.count; i++) {
      for (const char *suffix : {"", "Active"}) {
        std::snprintf(part, sizeof(part), "%s%d%s", g.name, i, suffix);
        // Takes the capitalised first letter and then the rest of the part name from its second
        // character. "translator1Active" becomes "handleBoxTranslator1Active", which with 26
        // characters is the longest resource name and fits the buffer.
        std::snprintf(resource, sizeof(resource), "handleBox%c%s", g.name[0] - 'a' + 'A', part + 1);
        setPartAsDefault(part, SbName(resource));
      }
    }
  }
  // Puts each box switch on its normal look. A switch starts out showing no child, so without this
  // the box would not be seen until the first highlight change.
  setAllPartsActive(FALSE);

  setAnyPart("arrowTranslation", new SoTranslation);
  for (int i = 1; i <= 6; i++) {
    std::snprintf(part, sizeof(part), "arrow%d", i);
    std::snprintf(resource, sizeof(resource), "handleBoxArrow%d", i);
    setPartAsDefault(part, SbName(resource));
  }
  // Hides the arrows, as -1 selects no child. They appear when a translation starts.
  for (int i = 1; i <= 6; i++) setSwitchValue(lookSwitch("arrow", i), -1);

  // FALSE keeps the plane exactly as setPlane gives it instead of turning it toward the eye. A
  // translation has to stay in the plane of the picked face, whatever the view.
  planeProjector = new SbPlaneProjector(FALSE);
  lineProjector = new SbLineProjector;
  // Both states start as IDLE. An idle restartState tells dragStart to find the motion from the
  // pick; another value would make the first drag skip the pick and take up that motion.
  motionState = IDLE;
  restartState = IDLE;
  restartPoint.setValue(0, 0, 0);

  // The callbacks are static and get the dragger as their second argument, so no user data is
  // registered. Each of them casts that argument back to this class.
  addStartCallback(&SoHandleBoxDragger::startCB);
  addMotionCallback(&SoHandleBoxDragger::motionCB);
  addFinishCallback(&SoHandleBoxDragger::finishCB);
  addOtherEventCallback(&SoHandleBoxDragger::metaKeyChangeCB);
  addValueChangedCallback(&SoHandleBoxDragger::valueChangedCB);

  // Both sensors share one callback and pass this object as its data. They have to exist before
  // setUpConnections, which hands their pointers on.
  translationSensor = newQuickSensor(&SoHandleBoxDragger::fieldSensorCB, this);
  scaleFactorSensor = newQuickSensor(&SoHandleBoxDragger::fieldSensorCB, this);

  setUpConnections(TRUE, TRUE);
}

// Frees the projectors and sensors made in the constructor. The nodes set as parts are not deleted
// here, since the kit holds them through its fields.
SoHandleBoxDragger::~SoHandleBoxDragger() {
  delete planeProjector;
  delete lineProjector;
  delete translationSensor;
  delete scaleFactorSensor;
}

// ---------------------------------------------------------------------------
// Connections and fields

SbBool SoHandleBoxDragger::setUpConnections(SbBool onOff, SbBool doItAlways) {
  // Pairs each sensor with the field it watches. A new field that should drive the motion matrix
  // needs a sensor and a pair here, and a matching write in valueChangedCB.
  return setUpFieldConnections(onOff, doItAlways,
                               {{translationSensor, &translation}, {scaleFactorSensor, &scaleFactor}});
}

// Carries a change of the motion matrix out to the fields; fieldSensorCB is the way back. The
// rotation found in the split is dropped, because this dragger has no field for it. Each write
// names the sensor that watches the field, so that a value taken from the matrix does not come
// back as an edit by the user.
void SoHandleBoxDragger::valueChangedCB(void *, SoDragger *dragger) {
  SoHandleBoxDragger *d = static_cast<SoHandleBoxDragger *>(dragger);
  SbVec3f t, s;
  SbRotation r;
  d->splitMotionMatrix(t, r, s);
  setFieldQuietly(d->translationSensor, d->translation, t);
  setFieldQuietly(d->scaleFactorSensor, d->scaleFactor, s);
}

// Runs for a change of either field. The data pointer is the object given to newQuickSensor, so it
// must be exactly this type for the cast to hold.
void SoHandleBoxDragger::fieldSensorCB(void *data, SoSensor *) {
  static_cast<SoHandleBoxDragger *>(data)->takeFieldsIntoMotionMatrix();
}

// Marks internal parts as default, because fields at their default are left out when the kit is
// written to a file. The constructor or setHighlights supplies the draw style and arrow
// translation again. The base class then does the same for its own fields.
void SoHandleBoxDragger::setDefaultOnNonWritingFields() {
  surroundScale.setDefault(TRUE);
  drawStyle.setDefault(TRUE);
  arrowTranslation.setDefault(TRUE);
  SoDragger::setDefaultOnNonWritingFields();
}

// ---------------------------------------------------------------------------
// Looks and arrows

SoNode *SoHandleBoxDragger::lookSwitch(const char *group, int number) const {
  // Finds a switch by its name, such as "extruder" and 3 giving "extruder3Switch", which lets
  // loops handle numbered parts that are separate fields. The result is null if there is no such
  // field or it holds no node. The cast is valid because the parts of a kit are stored in node
  // fields.
  char name[32];
  std::snprintf(name, sizeof(name), "%s%dSwitch", group, number);
  const SoField *f = getField(name);
  return f != nullptr ? static_cast<const SoSFNode *>(f)->getValue() : nullptr;
}

// Sets the faces, extruders and corner cubes together and leaves the arrows alone, as they are not
// in lookGroups. The test is for TRUE itself, so another non-zero value would select the normal
// look.
void SoHandleBoxDragger::setAllPartsActive(SbBool onOrOff) {
  const int child = onOrOff == TRUE ? 1 : 0;
  for (const LookGroup &g : lookGroups)
    for (int i = 1; i <= g.count; i++) setSwitchValue(lookSwitch(g.name, i), child);
}

// Lights the extruder on one side of an axis, and also the one opposite when Alt is up, because a
// scale about the centre moves both faces. Three steps on, modulo 6, is the opposite direction: +X
// (0) lights extruders 4 and 3, and -Z (5) leads to +Z (2), so extruders 6 and 5.
void SoHandleBoxDragger::highlightAxisForScale(WhichAxis axis) {
  if (axis < POS_X || axis > NEG_Z) return;
  setSwitchValue(lookSwitch("extruder", faceOfDirection[axis]), 1);
  if (!altDown) setSwitchValue(lookSwitch("extruder", faceOfDirection[(axis + 3) % 6]), 1);
}

// Rebuilds the look from motionState and altDown, without using what was shown before. Both must
// therefore be set before the call. With the state IDLE it returns the box to its resting look,
// which is how dragFinish uses it.
void SoHandleBoxDragger::setHighlights() {
  // Holds notification back while many switches and fields change. The single startNotify at the
  // end then reports them together, instead of asking for a redraw after each one.
  enableNotify(FALSE);
  setFeedbackArrows();
  SoDrawStyle *style = static_cast<SoDrawStyle *>(drawStyle.getValue());
  // The draw style can be missing if the part was cleared, so it is made again with the same line
  // style as in the constructor.
  if (style == nullptr) {
    style = static_cast<SoDrawStyle *>(getAnyPart("drawStyle", TRUE, FALSE, FALSE));
    if (style != nullptr) style->style.setValue(SoDrawStyle::LINES);
  }
  if (style != nullptr) {
    // A solid line of width 1 without override is just a starting value. With override off, the
    // DrawStyle inside each look still takes effect, which gives the default geometry its width of
    // 2, or 3 when active.
    style->lineWidth.setValue(1);
    style->linePattern.setValue(0xFFFF);
    style->setOverride(FALSE);
  }
  // Moving a face carries the whole box along, so each box part is shown as active.
  if (isTranslation(motionState)) {
    setAllPartsActive(TRUE);
  } else {
    setAllPartsActive(FALSE);
    if (isFaceScale(motionState)) {
      highlightAxisForScale(static_cast<WhichAxis>(directionOf(motionState)));
    } else if (isCornerScale(motionState)) {
      // The offset in the corner run plus 1 is the number of the cube. For offset 5 this lights
      // uniform6, and its corner (-1, 1, -1) then lights the extruders toward -X, +Y and -Z,
      // numbers 3, 1 and 6. When Alt is up their opposites light too, so all six are active.
      setSwitchValue(lookSwitch("uniform", motionState - UNIFORM_PPP + 1), 1);
      const SbVec3f corner = cornerOf(motionState);
      for (int axis = 0; axis < 3; axis++)
        highlightAxisForScale(static_cast<WhichAxis>(corner[axis] > 0 ? axis : axis + 3));
    }
  }
  enableNotify(TRUE);
  startNotify();
}

// Hides the arrows first, so that those of an earlier motion or constraint do not stay on. For a
// state that is not a translation it ends with them hidden.
void SoHandleBoxDragger::setFeedbackArrows() {
  for (int i = 1; i <= 6; i++) setSwitchValue(lookSwitch("arrow", i), -1);
  SoTranslation *at = static_cast<SoTranslation *>(arrowTranslation.getValue());
  if (at == nullptr) {
    setAnyPart("arrowTranslation", new SoTranslation);
    at = static_cast<SoTranslation *>(arrowTranslation.getValue());
  }
  if (!isTranslation(motionState)) return;
  const int direction = directionOf(motionState);
  const int normalAxis = direction % 3;
  // Shows both arrows of an axis, since motion along it can go either way.
  auto show = [this](int axis) {
    setSwitchValue(lookSwitch("arrow", arrowsOfAxis[axis][0]), 0);
    setSwitchValue(lookSwitch("arrow", arrowsOfAxis[axis][1]), 0);
  };
  // With Alt the box moves along the normal of the face, so the arrows point in and out of it.
  if (altDown) {
    show(normalAxis);
  } else {
    // Without Alt the face slides in its own plane, so the other two axes are shown, or just one
    // of them once Shift has fixed it. For the +Y face these are arrows 4 and 3 along X and 5 and
    // 6 along Z; with constrainedAxis 0 only 4 and 3 remain.
    for (int axis = 0; axis < 3; axis++)
      if (axis != normalAxis && (constrainedAxis == -1 || constrainedAxis == axis)) show(axis);
  }
  // Moves the arrows from the centre of the box to the middle of the dragged face. For the +Y face
  // the shift is (0, 1, 0), as the faces lie one unit from the centre in box space.
  if (at != nullptr) at->translation.setValue(unitOf(direction));
}

// ---------------------------------------------------------------------------
// Drags

void SoHandleBoxDragger::startCB(void *, SoDragger *d) { static_cast<SoHandleBoxDragger *>(d)->dragStart(); }
void SoHandleBoxDragger::motionCB(void *, SoDragger *d) { static_cast<SoHandleBoxDragger *>(d)->drag(); }
void SoHandleBoxDragger::finishCB(void *, SoDragger *d) { static_cast<SoHandleBoxDragger *>(d)->dragFinish(); }

// Makes the surround scale measure its objects again at the next traversal. This happens when a
// drag starts and when it ends, not at each step, so that the box is not refitted while it is
// being dragged. FALSE means a missing part is not created, and then nothing is done.
void SoHandleBoxDragger::invalidateSurroundScale() {
  SoSurroundScale *ss = static_cast<SoSurroundScale *>(getPart("surroundScale", FALSE));
  if (ss != nullptr) ss->invalidate();
}

// Works out box space, the space inside surroundScale, where the faces lie at -1 and +1. It gives
// the way from there to local and world space and back, and the drag's starting point in box
// units. Points in box space make the fixed faces and corners plain numbers, whatever the real
// size of the box.
void SoHandleBoxDragger::getBoxMatrices(SbMatrix &partToLocal, SbMatrix &boxToWorld, SbMatrix &worldToBox,
                                        SbVec3f &startBox) {
  SbMatrix localToPart;
  getPartToLocalMatrix("surroundScale", partToLocal, localToPart);
  boxToWorld = partToLocal;
  // Points are row vectors, so multRight adds the step that is applied later: first box to local,
  // then local to world. The inverse takes the steps the other way round, first world to local and
  // then local to box.
  boxToWorld.multRight(getLocalToWorldMatrix());
  worldToBox = getWorldToLocalMatrix();
  worldToBox.multRight(localToPart);
  startBox = mapPoint(worldToBox, getWorldStartingPoint());
}

// Finds out which motion this is, then sets the looks and the projectors for it. A part that
// matches nothing leaves the state IDLE, and the drag steps then do nothing.
void SoHandleBoxDragger::dragStart() {
  invalidateSurroundScale();
  // For a new drag restartState is IDLE, so the searches below look at the pick. After a key
  // change it holds the motion that was under way, and both searches are skipped so that the
  // motion goes on whatever was picked.
  motionState = restartState;
  constrainedAxis = -1;
  const SoEvent *event = getEvent();
  // The keys are read once here, and the steps go by these copies. That is why metaKeyChangeCB has
  // to restart the drag for a key to take effect. Without an event both count as up.
  altDown = event != nullptr && event->wasAltDown();
  shiftDown = event != nullptr && event->wasShiftDown();

  // The state of a face: the translation (group 0) or the scale (group 1)
  // from it; corner cubes come in corner order.
  auto stateOf = [](int group, int number) {
    // Part numbers start at 1, so corner cube 6 is UNIFORM_PPP + 5. Faces go through
    // directionOfFace, because their numbers are not in the order of the states: translator3 has
    // direction 3 and gives the state for -X.
    if (group == 2) return static_cast<MotionState>(UNIFORM_PPP + number - 1);
    const int base = group == 0 ? TRANSLATE_POS_X : SCALE_POS_X;
    return static_cast<MotionState>(base + directionOfFace[number]);
  };
  const SoPath *pickPath = getPickPath();
  // Looks for the first part whose switch lies on the pick path. Testing the switch and not the
  // look finds the part whichever of its two looks is showing.
  for (int g = 0; g < 3 && motionState == IDLE && pickPath != nullptr; g++) {
    for (int i = 1; i <= lookGroups[g].count && motionState == IDLE; i++) {
      const SoNode *sw = lookSwitch(lookGroups[g].name, i);
      if (sw != nullptr && pickPath->containsNode(sw)) motionState = stateOf(g, i);
    }
  }
  // If the path held none of the switches, the pick may have hit an object that stands in for a
  // part. Its name is then compared with the plain part names, such as "extruder3".
  const SbName &surrogate = getSurrogatePartPickedName();
  for (int g = 0; g < 3 && motionState == IDLE; g++) {
    for (int i = 1; i <= lookGroups[g].count && motionState == IDLE; i++) {
      char name[32];
      std::snprintf(name, sizeof(name), "%s%d", lookGroups[g].name, i);
      if (surrogate == SbName(name)) motionState = stateOf(g, i);
    }
  }

  // The looks depend on motionState, altDown and constrainedAxis, so this comes after all three
  // are settled.
  setHighlights();
  if (isTranslation(motionState))
    translateInit();
  else if (isFaceScale(motionState))
    faceScaleInit();
  else if (isCornerScale(motionState))
    uniformScaleInit();
}

// Face and corner scales share one step, as they differ only in the point that stays fixed. The
// result of the step is not used: one that fails leaves the motion matrix as it was.
void SoHandleBoxDragger::drag() {
  if (isTranslation(motionState))
    translateDrag();
  else if (isFaceScale(motionState) || isCornerScale(motionState))
    scaleDrag();
}

// The first part of each set-up: returns the starting point in box space. It also sets
// restartPoint to the starting point, so that a key pressed before the first movement restarts the
// drag from a valid place.
SbVec3f SoHandleBoxDragger::beginMotion() {
  restartPoint = getWorldStartingPoint();
  SbMatrix partToLocal, boxToWorld, worldToBox;
  SbVec3f start;
  getBoxMatrices(partToLocal, boxToWorld, worldToBox, start);
  return start;
}

// Lays the plane of the picked face through the starting point, in box space. The sign of the
// direction does not matter for a plane, so -Z (5) and +Z (2) both give the normal (0, 0, 1). A
// step needs the working space set as well, which translateDrag does each time.
SbBool SoHandleBoxDragger::translateInit() {
  const SbVec3f start = beginMotion();
  if (!isTranslation(motionState)) return FALSE;
  SbVec3f normal(0, 0, 0);
  normal[directionOf(motionState) % 3] = 1.0f;
  constrainedAxis = -1;
  planeProjector->setPlane(SbPlane(normal, start));
  // With Alt the motion runs along the normal, so a line through the starting point is needed as
  // well. The plane stays in use for finding restartPoint.
  if (altDown) lineProjector->setLine(SbLine(start, start + normal));
  return TRUE;
}

// Sets a line through the starting point along the axis of the extruder. The sign of the direction
// is dropped, since a line runs both ways.
SbBool SoHandleBoxDragger::faceScaleInit() {
  const SbVec3f start = beginMotion();
  if (!isFaceScale(motionState)) return FALSE;
  SbVec3f direction(0, 0, 0);
  direction[directionOf(motionState) % 3] = 1.0f;
  lineProjector->setLine(SbLine(start, start + direction));
  return TRUE;
}

// The line runs from the centre of the box through the starting point, so moving along it changes
// the three coordinates in the same proportion.
SbBool SoHandleBoxDragger::uniformScaleInit() {
  const SbVec3f start = beginMotion();
  lineProjector->setLine(SbLine(SbVec3f(0, 0, 0), start));
  return TRUE;
}

// Moves the box by the distance between the starting point and the point now under the cursor. The
// motion is added to the start matrix and not to the current one, so errors do not build up from
// step to step and going back to the start restores the box. A FALSE result means the box was left
// where it was.
SbBool SoHandleBoxDragger::translateDrag() {
  SbMatrix partToLocal, boxToWorld, worldToBox;
  SbVec3f start;
  getBoxMatrices(partToLocal, boxToWorld, worldToBox, start);
  planeProjector->setViewVolume(getViewVolume());
  planeProjector->setWorkingSpace(boxToWorld);
  const SbVec3f planePoint = planeProjector->project(getNormalizedLocaterPosition());
  // A view ray along the plane gives no point: this step changes nothing.
  if (planeProjector->lastProjectionMissed() || !isFinite(planePoint)) return FALSE;
  // The point on the plane is kept even when Alt makes the motion follow the line. It lies under
  // the cursor, while the point on the line is just near it, so a restart after a key change goes
  // on from where the cursor is.
  restartPoint = mapPoint(boxToWorld, planePoint);

  SbVec3f end = planePoint;
  if (altDown) {
    lineProjector->setViewVolume(getViewVolume());
    lineProjector->setWorkingSpace(boxToWorld);
    end = lineProjector->project(getNormalizedLocaterPosition());
    if (lineProjector->lastProjectionMissed() || !isFinite(end)) return FALSE;
  }
  SbVec3f motion = end - start;

  // Shift limits the motion to one axis. With Alt there is already just one, so the constraint is
  // dropped.
  if (!shiftDown || altDown) {
    constrainedAxis = -1;
  } else {
    if (constrainedAxis == -1) {
      // The axis is chosen once, when the cursor has moved far enough to show where it is going.
      // Until then the box stays still. The choice holds until the next start, even if the cursor
      // turns another way.
      if (!isAdequateConstraintMotion()) return FALSE;
      const float ax = std::fabs(motion[0]), ay = std::fabs(motion[1]), az = std::fabs(motion[2]);
      // The axis with the longest motion wins. A motion of (0.3, 0, 0.1) gives axis 0 and is cut
      // to (0.3, 0, 0). X must be strictly longer than both others and Y longer than Z, so the tie
      // (0.2, 0, 0.2) goes to Z.
      if (ax > ay && ax > az)
        constrainedAxis = 0;
      else if (ay > az)
        constrainedAxis = 1;
      else
        constrainedAxis = 2;
      // Cuts the arrows down to the chosen axis.
      setFeedbackArrows();
    }
    for (int i = 0; i < 3; i++)
      if (i != constrainedAxis) motion[i] = 0.0f;
  }
  // The motion is in box units, and partToLocal converts it to local ones. If surroundScale makes
  // the box three times as large, a motion of 0.5 moves it by 1.5.
  setMotionMatrix(appendTranslation(getStartMotionMatrix(), motion, &partToLocal));
  return TRUE;
}

// Scales the box about a fixed point, by comparing how far the cursor and the starting point are
// from it along one line. As in translateDrag, the start matrix is the base and a failed
// projection changes nothing.
SbBool SoHandleBoxDragger::scaleDrag() {
  SbMatrix partToLocal, boxToWorld, worldToBox;
  SbVec3f s;
  getBoxMatrices(partToLocal, boxToWorld, worldToBox, s);

  // The fixed point: the centre plane or centre, or with Alt the opposite
  // face or corner.
  SbVec3f fixed;
  if (isFaceScale(motionState)) {
    const int direction = directionOf(motionState);
    const int axis = direction % 3;
    // The other two coordinates are taken from the starting point, which makes the line run
    // parallel to the axis and leaves those two directions unscaled. From a start at (1.25, 0, 0)
    // on the +X extruder the fixed point is (0, 0, 0), or (-1, 0, 0) with Alt.
    fixed = s;
    fixed[axis] = altDown ? (direction < 3 ? -1.0f : 1.0f) : 0.0f;
  } else if (isCornerScale(motionState)) {
    fixed = altDown ? -cornerOf(motionState) : SbVec3f(0, 0, 0);
  } else {
    return FALSE;
  }

  lineProjector->setViewVolume(getViewVolume());
  lineProjector->setWorkingSpace(boxToWorld);
  // The line goes from the fixed point through the starting point, so the projected point is the
  // fixed point plus some multiple of the way to the start. That multiple is the scale.
  lineProjector->setLine(SbLine(fixed, s));
  const SbVec3f p = lineProjector->project(getNormalizedLocaterPosition());
  if (lineProjector->lastProjectionMissed() || !isFinite(p)) return FALSE;
  // Kept in world space, as setStartingPoint takes it from here if a key restarts the drag.
  restartPoint = mapPoint(boxToWorld, p);

  const SbVec3f before = s - fixed;
  const SbVec3f now = p - fixed;
  SbVec3f scale(1, 1, 1);
  for (int i = 0; i < 3; i++) {
    // The scale is the new distance divided by the old one. On the +X extruder, from 1.25 to 2.5
    // about the centre gives 2; with Alt the distances count from -1, so it is 3.5 / 2.25, about
    // 1.56. For a corner the three ratios are equal because the point stays on the line. A
    // coordinate with almost no distance keeps the scale 1, which avoids dividing by zero.
    if (std::fabs(now[i]) > 1e-5f && std::fabs(before[i]) > 1e-5f) scale[i] = now[i] / before[i];
    // Past the fixed point the box keeps the smallest size, never mirrored.
    if (scale[i] < getMinScale()) scale[i] = getMinScale();
  }
  // The scale is applied about the fixed point, so that point stays in place. Both are in box
  // units, hence the conversion matrix.
  setMotionMatrix(appendScale(getStartMotionMatrix(), scale, fixed, &partToLocal));
  return TRUE;
}

// Clears restartState too, so that the next drag looks at its own pick. The state has to be IDLE
// before setHighlights, which then turns the active looks and arrows off. Last, the box is fitted
// again to the objects as they are now.
void SoHandleBoxDragger::dragFinish() {
  motionState = IDLE;
  restartState = IDLE;
  setHighlights();
  invalidateSurroundScale();
}

// Handles a key that goes down or up while the dragger holds the events. The steps use the key
// states saved by dragStart, so the drag has to start again to take in the new ones.
void SoHandleBoxDragger::metaKeyChangeCB(void *, SoDragger *dragger) {
  SoHandleBoxDragger *d = static_cast<SoHandleBoxDragger *>(dragger);
  uint32_t key;
  if (!d->getGrabbedKeyChange(key)) return;
  const SbBool alt = key == SoKeyboardEvent::LEFT_ALT || key == SoKeyboardEvent::RIGHT_ALT;
  const SbBool shift = key == SoKeyboardEvent::LEFT_SHIFT || key == SoKeyboardEvent::RIGHT_SHIFT;
  // Alt matters to all the motions, as it changes the fixed point or the direction. Shift matters
  // only to translations, so during a scale it is ignored and the drag goes on undisturbed.
  if (!alt && !(shift && isTranslation(d->motionState))) return;
  // Finish the drag and start it again in the same motion from the last
  // point, with the keys as they are now.
  const MotionState kept = d->motionState;
  SoHandleEventAction *action = d->getHandleEventAction();
  // Letting go of the events ends the drag, and dragFinish sets both states to IDLE. The motion is
  // therefore copied before this line, and restartState is set after it.
  action->setGrabber(nullptr);
  d->restartState = kept;
  // The new starting point must be in place before the dragger grabs the events again, since
  // dragStart and beginMotion read it. The box does not jump, because the new drag begins at the
  // point the old one had reached.
  d->setStartingPoint(d->restartPoint);
  action->setGrabber(d);
  // Marks the key event as used, so that other nodes do not act on it too.
  action->setHandled();
}

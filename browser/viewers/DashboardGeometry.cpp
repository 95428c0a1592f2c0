/*
 * Builds, as Inventor scene text, the control panels the walk and examiner viewers show over the
 * world. The parts are string pieces: some shared by both scenes, some belonging to one viewer.
 * Each dashboardGeomBuffer() hands its pieces to assemble(), which joins them in drawing order and
 * then fills in two placeholders by plain text substitution. The result is built on the first call
 * and kept, so later calls return the same text. Since names, USE references and child positions
 * exist only inside the strings, the compiler checks none of them.
 */
#include "VRMLExaminerViewer.h"
#include "VRMLWalkViewer.h"

#include <string>

// The dashboards' built-in scenes. Separators read after the browser's
// classes are registered are VrmlSeparators, whose picking the viewers
// switch on. Every part is drawn in front of the world, later parts over
// earlier ones, so each scene lists its parts back to front.

namespace {

// The parts both dashboards have; "@" stands for the viewer's prefix
// (WALK or EXAM) in their names, BASE_PANEL for the base panel's geometry.
const char kCamera[] = R"SCENE(  DEF @_DASHBOARD_CAMERA PerspectiveCamera {
    position 0 0 0 orientation 0 0 1 0 nearDistance 0.1 farDistance 100 focalDistance 6
  }
  ShapeHints { vertexOrdering COUNTERCLOCKWISE shapeType SOLID }
  LightModel { model BASE_COLOR }
)SCENE";

// Has no DEF of its own, so that it can stand both right after a DEF, as in the walk scene, and as
// a plain child, as in the examiner's. PER_FACE gives the first colour to the first face and the
// second to the second: a grey panel and a black triangle. The panel falls 1 in y over 5 in z, so
// at the triangle's tip (z -4) it lies at y -2.95; the tip at -2.8 stands 0.15 above it, while the
// triangle's far edge lies on the panel's far edge.
const char kBasePanel[] = R"SCENE(Separator {
      MaterialBinding { value PER_FACE }
      Material { diffuseColor [ 0.75 0.75 0.75, 0 0 0 ] }
      Coordinate3 { point [ -3 -2.3 -7.25, -3 -3.3 -2.25, 3 -3.3 -2.25, 3 -2.3 -7.25,
                            -1 -2.3 -7.25, 0 -2.8 -4, 1 -2.3 -7.25 ] }
      IndexedFaceSet { coordIndex [ 0, 1, 2, 3, -1, 4, 5, 6, -1 ] }
    })SCENE";

// With whichChild -1 the switch traverses no child, so the quad is neither drawn nor picked until
// that field changes. It has no name, so it can be reached only by its place: child 5 of the root
// in both scenes, after the three nodes of kCamera and two parts of the viewer's own. Another part
// added before it would move it. Its Separator keeps the colour and coordinates from reaching
// later parts when it is switched on, and UNPICKABLE lets picks through to what lies behind.
const char kHiddenQuad[] = R"SCENE(  Switch {
    whichChild -1
    Separator {
      PickStyle { style UNPICKABLE }
      Material { diffuseColor 0.5 0.5 0.5 }
      Coordinate3 { point [ -0.6 -2.1 -6, 0.6 -2.1 -6, 0.6 -1.9 -6, -0.6 -1.9 -6 ] }
      IndexedFaceSet { coordIndex [ 0, 1, 2, 3, -1 ] }
    }
  }
)SCENE";

// The rotation comes after the translation, so turning it spins the button about its own centre,
// all three layers together. These lie 0.01 apart in z: a diamond reaching 0.35, a darker one
// reaching 0.18, and four blue arrowheads from 0.21 to 0.31 in the band left between them. Each
// face lists its corners counterclockwise as seen from the front; under the ShapeHints of kCamera,
// which declare solid shapes, a face listed the other way round would be culled as a back face.
const char kPanButton[] = R"SCENE(  DEF @_PAN_BUTTON Separator {
    DEF @_PAN_BUTTON_TRANSFORM Translation { translation 2.1 -2 -5.9 }
    DEF @_PAN_ROT Rotation { rotation 0 0 1 0 }
    Material { diffuseColor 0.7 0.7 0.72 }
    Coordinate3 { point [ 0 0.35 0, -0.35 0 0, 0 -0.35 0, 0.35 0 0 ] }
    IndexedFaceSet { coordIndex [ 0, 1, 2, 3, -1 ] }
    Material { diffuseColor 0.2 0.2 0.25 }
    Coordinate3 { point [ 0 0.18 0.01, -0.18 0 0.01, 0 -0.18 0.01, 0.18 0 0.01 ] }
    IndexedFaceSet { coordIndex [ 0, 1, 2, 3, -1 ] }
    Material { diffuseColor 0.1 0.3 0.9 }
    Coordinate3 { point [ 0 0.31 0.02, -0.07 0.21 0.02, 0.07 0.21 0.02, 0 -0.31 0.02, 0.07 -0.21 0.02, -0.07 -0.21 0.02, 0.31 0 0.02, 0.21 0.07 0.02, 0.21 -0.07 0.02, -0.31 0 0.02, -0.21 -0.07 0.02, -0.21 0.07 0.02 ] }
    IndexedFaceSet { coordIndex [ 0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1 ] }
  }
)SCENE";

// Mirrors the pan button's place at x -2.1, but its translation has no name, and it has no
// rotation to turn. The two octagons have radii 0.22 and 0.15 (0.2033 and 0.0842 are 0.22 times
// the cosine and sine of 22.5 degrees), so the dark one leaves an orange ring 0.07 wide. The four
// red bars run from 0.08 to 0.27: they cross the ring, stick out 0.05 beyond it and leave the
// middle open. Each layer lies 0.01 in front of the one before.
const char kSeekButton[] = R"SCENE(  DEF @_SEEK_BUTTON Separator {
    Translation { translation -2.1 -2 -6 }
    Material { diffuseColor 0.7 0.7 0.72 }
    Coordinate3 { point [ 0 0.35 0, -0.35 0 0, 0 -0.35 0, 0.35 0 0 ] }
    IndexedFaceSet { coordIndex [ 0, 1, 2, 3, -1 ] }
    Material { diffuseColor 1 0.55 0.1 }
    Coordinate3 { point [ 0.2033 0.0842 0.01, 0.0842 0.2033 0.01, -0.0842 0.2033 0.01, -0.2033 0.0842 0.01, -0.2033 -0.0842 0.01, -0.0842 -0.2033 0.01, 0.0842 -0.2033 0.01, 0.2033 -0.0842 0.01 ] }
    IndexedFaceSet { coordIndex [ 0, 1, 2, 3, 4, 5, 6, 7, -1 ] }
    Material { diffuseColor 0.15 0.1 0.1 }
    Coordinate3 { point [ 0.1386 0.0574 0.02, 0.0574 0.1386 0.02, -0.0574 0.1386 0.02, -0.1386 0.0574 0.02, -0.1386 -0.0574 0.02, -0.0574 -0.1386 0.02, 0.0574 -0.1386 0.02, 0.1386 -0.0574 0.02 ] }
    IndexedFaceSet { coordIndex [ 0, 1, 2, 3, 4, 5, 6, 7, -1 ] }
    Material { diffuseColor 0.9 0.1 0.1 }
    Coordinate3 { point [ -0.015 0.08 0.03, 0.015 0.08 0.03, 0.015 0.27 0.03, -0.015 0.27 0.03, -0.015 -0.27 0.03, 0.015 -0.27 0.03, 0.015 -0.08 0.03, -0.015 -0.08 0.03, 0.08 -0.015 0.03, 0.27 -0.015 0.03, 0.27 0.015 0.03, 0.08 0.015 0.03, -0.27 -0.015 0.03, -0.08 -0.015 0.03, -0.08 0.015 0.03, -0.27 0.015 0.03 ] }
    IndexedFaceSet { coordIndex [ 0, 1, 2, 3, -1, 4, 5, 6, 7, -1, 8, 9, 10, 11, -1, 12, 13, 14, 15, -1 ] }
  }
)SCENE";

// The parts of one viewer's own.
const char kWalkParts[] = R"SCENE(  DEF WALK_DASH_BASE BASE_PANEL
  DEF WALK_JOY_STICK Separator {
    Translation { translation 0 -2.3 -6 }
    DEF WALK_JOY_Y_ROT RotationXYZ { axis Y angle 0 }
    DEF WALK_JOY_X_ROT RotationXYZ { axis X angle 0 }
    Translation { translation 0 0.4 0 }
    DEF WALK_JOY_BASE_SWITCH Switch {
      whichChild 0
      Group {
        DEF WALK_JOY_BASE Separator {
          Material { diffuseColor 0.22 0.26 0.36 }
          Translation { translation 0 -0.45 0 }
          Scale { scaleFactor 0.4 0.25 0.4 }
          DEF WALK_OCTAGON_COORDS Coordinate3 { point [ 0.9239 0 0.3827, 0.3827 0 0.9239, -0.3827 0 0.9239, -0.9239 0 0.3827, -0.9239 0 -0.3827, -0.3827 0 -0.9239, 0.3827 0 -0.9239, 0.9239 0 -0.3827, 0.9239 1 0.3827, 0.3827 1 0.9239, -0.3827 1 0.9239, -0.9239 1 0.3827, -0.9239 1 -0.3827, -0.3827 1 -0.9239, 0.3827 1 -0.9239, 0.9239 1 -0.3827 ] }
        DEF WALK_OCTAGON_SIDES IndexedFaceSet { coordIndex [ 0, 8, 9, 1, -1, 1, 9, 10, 2, -1, 2, 10, 11, 3, -1, 3, 11, 12, 4, -1, 4, 12, 13, 5, -1, 5, 13, 14, 6, -1, 6, 14, 15, 7, -1, 7, 15, 8, 0, -1 ] }
        DEF WALK_OCTAGON_CAPS IndexedFaceSet { coordIndex [ 0, 1, 2, 3, 4, 5, 6, 7, -1, 15, 14, 13, 12, 11, 10, 9, 8, -1 ] }
        }
        DEF WALK_JOY_HANDLE_SWITCH Switch {
          whichChild 0
          Group {
            DEF WALK_JOY_TILT_KNOB Separator {
              Translation { translation 0.88 0.4 0 }
              DEF WALK_TILT_ROT RotationXYZ { axis X angle 0 }
              Material { diffuseColor 0.85 0.8 0.3 }
              RotationXYZ { axis Z angle -1.5708 }
              Translation { translation 0 -0.075 0 }
              Scale { scaleFactor 0.25 0.15 0.25 }
              USE WALK_OCTAGON_COORDS USE WALK_OCTAGON_SIDES USE WALK_OCTAGON_CAPS
            }
            DEF WALK_JOY_HANDLE Separator {
              Material { diffuseColor 0.6 0.62 0.68 }
              Scale { scaleFactor 0.09 0.8 0.09 }
              USE WALK_OCTAGON_COORDS USE WALK_OCTAGON_SIDES USE WALK_OCTAGON_CAPS
              Material { diffuseColor 0.9 0.1 0.1 }
              Translation { translation 0 1 0 }
              Scale { scaleFactor 1.3 0.15 1.3 }
              USE WALK_OCTAGON_COORDS USE WALK_OCTAGON_SIDES USE WALK_OCTAGON_CAPS
            }
          }
          Group { USE WALK_JOY_HANDLE USE WALK_JOY_TILT_KNOB }
        }
      }
      Group { USE WALK_JOY_HANDLE_SWITCH USE WALK_JOY_BASE }
    }
  }
)SCENE";

// The panel is wrapped to be unpickable, unlike the walk viewer's. In the trackball, the disk
// comes before EXAM_TRACKBALL_ROT and so stays facing the viewer, while the line sphere after it
// turns. The sphere is 11 circles of 24 points, six through the poles and five level ones, using
// indices 0 to 263; each line repeats its first index to close. The last switch shows nothing: it
// only defines the octagon nodes, which must be read before the dolly knob's USE of them.
const char kExamParts[] = R"SCENE(  DEF EXAM_DASH_BASE Separator {
    PickStyle { style UNPICKABLE }
    BASE_PANEL
  }
  DEF EXAM_TRACKBALL Separator {
    DEF EXAM_TRACKBALL_TRANSLATION Translation { translation 0 -1.85 -6 }
    DEF BACKGROUND_SPHERE_DISK Separator {
      Scale { scaleFactor 0.5 0.5 0.5 }
      Material { diffuseColor 0.08 0.1 0.16 }
      Coordinate3 { point [ 1 0 0, 0.9239 0.3827 0, 0.7071 0.7071 0, 0.3827 0.9239 0, 0 1 0, -0.3827 0.9239 0, -0.7071 0.7071 0, -0.9239 0.3827 0, -1 0 0, -0.9239 -0.3827 0, -0.7071 -0.7071 0, -0.3827 -0.9239 0, 0 -1 0, 0.3827 -0.9239 0, 0.7071 -0.7071 0, 0.9239 -0.3827 0 ] }
      IndexedFaceSet { coordIndex [ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, -1 ] }
    }
    DEF EXAM_TRACKBALL_ROT Rotation { rotation 0 0 1 0 }
    DEF LINE_SPHERE Separator {
      Scale { scaleFactor 0.5 0.5 0.5 }
      DrawStyle { lineWidth 1 }
      Material { diffuseColor 0.55 0.8 1 }
      Coordinate3 {
        point [ 1 0 0, 0.9659 0.2588 0, 0.866 0.5 0, 0.7071 0.7071 0, 0.5 0.866 0, 0.2588 0.9659 0,
              0 1 0, -0.2588 0.9659 0, -0.5 0.866 0, -0.7071 0.7071 0, -0.866 0.5 0, -0.9659 0.2588 0,
              -1 0 0, -0.9659 -0.2588 0, -0.866 -0.5 0, -0.7071 -0.7071 0, -0.5 -0.866 0, -0.2588 -0.9659 0,
              0 -1 0, 0.2588 -0.9659 0, 0.5 -0.866 0, 0.7071 -0.7071 0, 0.866 -0.5 0, 0.9659 -0.2588 0,
              0.866 0 0.5, 0.8365 0.2588 0.483, 0.75 0.5 0.433, 0.6124 0.7071 0.3536, 0.433 0.866 0.25, 0.2241 0.9659 0.1294,
              0 1 0, -0.2241 0.9659 -0.1294, -0.433 0.866 -0.25, -0.6124 0.7071 -0.3536, -0.75 0.5 -0.433, -0.8365 0.2588 -0.483,
              -0.866 0 -0.5, -0.8365 -0.2588 -0.483, -0.75 -0.5 -0.433, -0.6124 -0.7071 -0.3536, -0.433 -0.866 -0.25, -0.2241 -0.9659 -0.1294,
              0 -1 0, 0.2241 -0.9659 0.1294, 0.433 -0.866 0.25, 0.6124 -0.7071 0.3536, 0.75 -0.5 0.433, 0.8365 -0.2588 0.483,
              0.5 0 0.866, 0.483 0.2588 0.8365, 0.433 0.5 0.75, 0.3536 0.7071 0.6124, 0.25 0.866 0.433, 0.1294 0.9659 0.2241,
              0 1 0, -0.1294 0.9659 -0.2241, -0.25 0.866 -0.433, -0.3536 0.7071 -0.6124, -0.433 0.5 -0.75, -0.483 0.2588 -0.8365,
              -0.5 0 -0.866, -0.483 -0.2588 -0.8365, -0.433 -0.5 -0.75, -0.3536 -0.7071 -0.6124, -0.25 -0.866 -0.433, -0.1294 -0.9659 -0.2241,
              0 -1 0, 0.1294 -0.9659 0.2241, 0.25 -0.866 0.433, 0.3536 -0.7071 0.6124, 0.433 -0.5 0.75, 0.483 -0.2588 0.8365,
              0 0 1, 0 0.2588 0.9659, 0 0.5 0.866, 0 0.7071 0.7071, 0 0.866 0.5, 0 0.9659 0.2588,
              0 1 0, 0 0.9659 -0.2588, 0 0.866 -0.5, 0 0.7071 -0.7071, 0 0.5 -0.866, 0 0.2588 -0.9659,
              0 0 -1, 0 -0.2588 -0.9659, 0 -0.5 -0.866, 0 -0.7071 -0.7071, 0 -0.866 -0.5, 0 -0.9659 -0.2588,
              0 -1 0, 0 -0.9659 0.2588, 0 -0.866 0.5, 0 -0.7071 0.7071, 0 -0.5 0.866, 0 -0.2588 0.9659,
              -0.5 0 0.866, -0.483 0.2588 0.8365, -0.433 0.5 0.75, -0.3536 0.7071 0.6124, -0.25 0.866 0.433, -0.1294 0.9659 0.2241,
              0 1 0, 0.1294 0.9659 -0.2241, 0.25 0.866 -0.433, 0.3536 0.7071 -0.6124, 0.433 0.5 -0.75, 0.483 0.2588 -0.8365,
              0.5 0 -0.866, 0.483 -0.2588 -0.8365, 0.433 -0.5 -0.75, 0.3536 -0.7071 -0.6124, 0.25 -0.866 -0.433, 0.1294 -0.9659 -0.2241,
              0 -1 0, -0.1294 -0.9659 0.2241, -0.25 -0.866 0.433, -0.3536 -0.7071 0.6124, -0.433 -0.5 0.75, -0.483 -0.2588 0.8365,
              -0.866 0 0.5, -0.8365 0.2588 0.483, -0.75 0.5 0.433, -0.6124 0.7071 0.3536, -0.433 0.866 0.25, -0.2241 0.9659 0.1294,
              0 1 0, 0.2241 0.9659 -0.1294, 0.433 0.866 -0.25, 0.6124 0.7071 -0.3536, 0.75 0.5 -0.433, 0.8365 0.2588 -0.483,
              0.866 0 -0.5, 0.8365 -0.2588 -0.483, 0.75 -0.5 -0.433, 0.6124 -0.7071 -0.3536, 0.433 -0.866 -0.25, 0.2241 -0.9659 -0.1294,
              0 -1 0, -0.2241 -0.9659 0.1294, -0.433 -0.866 0.25, -0.6124 -0.7071 0.3536, -0.75 -0.5 0.433, -0.8365 -0.2588 0.483,
              0.5 -0.866 0, 0.483 -0.866 0.1294, 0.433 -0.866 0.25, 0.3536 -0.866 0.3536, 0.25 -0.866 0.433, 0.1294 -0.866 0.483,
              0 -0.866 0.5, -0.1294 -0.866 0.483, -0.25 -0.866 0.433, -0.3536 -0.866 0.3536, -0.433 -0.866 0.25, -0.483 -0.866 0.1294,
              -0.5 -0.866 0, -0.483 -0.866 -0.1294, -0.433 -0.866 -0.25, -0.3536 -0.866 -0.3536, -0.25 -0.866 -0.433, -0.1294 -0.866 -0.483,
              0 -0.866 -0.5, 0.1294 -0.866 -0.483, 0.25 -0.866 -0.433, 0.3536 -0.866 -0.3536, 0.433 -0.866 -0.25, 0.483 -0.866 -0.1294,
              0.866 -0.5 0, 0.8365 -0.5 0.2241, 0.75 -0.5 0.433, 0.6124 -0.5 0.6124, 0.433 -0.5 0.75, 0.2241 -0.5 0.8365,
              0 -0.5 0.866, -0.2241 -0.5 0.8365, -0.433 -0.5 0.75, -0.6124 -0.5 0.6124, -0.75 -0.5 0.433, -0.8365 -0.5 0.2241,
              -0.866 -0.5 0, -0.8365 -0.5 -0.2241, -0.75 -0.5 -0.433, -0.6124 -0.5 -0.6124, -0.433 -0.5 -0.75, -0.2241 -0.5 -0.8365,
              0 -0.5 -0.866, 0.2241 -0.5 -0.8365, 0.433 -0.5 -0.75, 0.6124 -0.5 -0.6124, 0.75 -0.5 -0.433, 0.8365 -0.5 -0.2241,
              1 0 0, 0.9659 0 0.2588, 0.866 0 0.5, 0.7071 0 0.7071, 0.5 0 0.866, 0.2588 0 0.9659,
              0 0 1, -0.2588 0 0.9659, -0.5 0 0.866, -0.7071 0 0.7071, -0.866 0 0.5, -0.9659 0 0.2588,
              -1 0 0, -0.9659 0 -0.2588, -0.866 0 -0.5, -0.7071 0 -0.7071, -0.5 0 -0.866, -0.2588 0 -0.9659,
              0 0 -1, 0.2588 0 -0.9659, 0.5 0 -0.866, 0.7071 0 -0.7071, 0.866 0 -0.5, 0.9659 0 -0.2588,
              0.866 0.5 0, 0.8365 0.5 0.2241, 0.75 0.5 0.433, 0.6124 0.5 0.6124, 0.433 0.5 0.75, 0.2241 0.5 0.8365,
              0 0.5 0.866, -0.2241 0.5 0.8365, -0.433 0.5 0.75, -0.6124 0.5 0.6124, -0.75 0.5 0.433, -0.8365 0.5 0.2241,
              -0.866 0.5 0, -0.8365 0.5 -0.2241, -0.75 0.5 -0.433, -0.6124 0.5 -0.6124, -0.433 0.5 -0.75, -0.2241 0.5 -0.8365,
              0 0.5 -0.866, 0.2241 0.5 -0.8365, 0.433 0.5 -0.75, 0.6124 0.5 -0.6124, 0.75 0.5 -0.433, 0.8365 0.5 -0.2241,
              0.5 0.866 0, 0.483 0.866 0.1294, 0.433 0.866 0.25, 0.3536 0.866 0.3536, 0.25 0.866 0.433, 0.1294 0.866 0.483,
              0 0.866 0.5, -0.1294 0.866 0.483, -0.25 0.866 0.433, -0.3536 0.866 0.3536, -0.433 0.866 0.25, -0.483 0.866 0.1294,
              -0.5 0.866 0, -0.483 0.866 -0.1294, -0.433 0.866 -0.25, -0.3536 0.866 -0.3536, -0.25 0.866 -0.433, -0.1294 0.866 -0.483,
              0 0.866 -0.5, 0.1294 0.866 -0.483, 0.25 0.866 -0.433, 0.3536 0.866 -0.3536, 0.433 0.866 -0.25, 0.483 0.866 -0.1294 ]
      }
      IndexedLineSet {
        coordIndex [ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 0, -1,
              24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 24, -1,
              48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 48, -1,
              72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 72, -1,
              96, 97, 98, 99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 96, -1,
              120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143, 120, -1,
              144, 145, 146, 147, 148, 149, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159, 160, 161, 162, 163, 164, 165, 166, 167, 144, -1,
              168, 169, 170, 171, 172, 173, 174, 175, 176, 177, 178, 179, 180, 181, 182, 183, 184, 185, 186, 187, 188, 189, 190, 191, 168, -1,
              192, 193, 194, 195, 196, 197, 198, 199, 200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211, 212, 213, 214, 215, 192, -1,
              216, 217, 218, 219, 220, 221, 222, 223, 224, 225, 226, 227, 228, 229, 230, 231, 232, 233, 234, 235, 236, 237, 238, 239, 216, -1,
              240, 241, 242, 243, 244, 245, 246, 247, 248, 249, 250, 251, 252, 253, 254, 255, 256, 257, 258, 259, 260, 261, 262, 263, 240, -1 ]
      }
    }
    Switch {
      whichChild -1
      DEF EXAM_OCTAGON_COORDS Coordinate3 { point [ 0.9239 0 0.3827, 0.3827 0 0.9239, -0.3827 0 0.9239, -0.9239 0 0.3827, -0.9239 0 -0.3827, -0.3827 0 -0.9239, 0.3827 0 -0.9239, 0.9239 0 -0.3827, 0.9239 1 0.3827, 0.3827 1 0.9239, -0.3827 1 0.9239, -0.9239 1 0.3827, -0.9239 1 -0.3827, -0.3827 1 -0.9239, 0.3827 1 -0.9239, 0.9239 1 -0.3827 ] }
        DEF EXAM_OCTAGON_SIDES IndexedFaceSet { coordIndex [ 0, 8, 9, 1, -1, 1, 9, 10, 2, -1, 2, 10, 11, 3, -1, 3, 11, 12, 4, -1, 4, 12, 13, 5, -1, 5, 13, 14, 6, -1, 6, 14, 15, 7, -1, 7, 15, 8, 0, -1 ] }
        DEF EXAM_OCTAGON_CAPS IndexedFaceSet { coordIndex [ 0, 1, 2, 3, 4, 5, 6, 7, -1, 15, 14, 13, 12, 11, 10, 9, 8, -1 ] }
    }
  }
)SCENE";

// Transforms nearest the shape act first: the octagon prism, 1 high along y, is laid along x, then
// scaled to a wheel 0.075 thick with radius 0.2, so EXAM_DOLLY_ROT turns it about its own axle. It
// spans x 0.9 to 0.975, and the two plates leave 0.88 to 0.995 open, 0.02 to spare on each side.
// The wheel's corners reach z -5.8 at most, and the plates at -5.79 stay in front of it at any
// angle. The plates are unpickable, so they do not take clicks meant for the wheel.
const char kExamPartsAfterHiddenQuad[] = R"SCENE(  DEF EXAM_DOLLY_KNOB Separator {
    Translation { translation 0.9 -2.3 -6 }
    DEF EXAM_DOLLY_ROT RotationXYZ { axis X angle 0 }
    Material { diffuseColor 0.85 0.8 0.3 }
    Scale { scaleFactor 0.075 0.2 0.2 }
    RotationXYZ { axis Z angle -1.5708 }
    USE EXAM_OCTAGON_COORDS USE EXAM_OCTAGON_SIDES USE EXAM_OCTAGON_CAPS
  }
  Separator {
    PickStyle { style UNPICKABLE }
    Material { diffuseColor 0.5 0.5 0.52 }
    Coordinate3 { point [ 0.8 -2.55 -5.79, 0.88 -2.55 -5.79, 0.88 -2.05 -5.79, 0.8 -2.05 -5.79, 0.995 -2.55 -5.79, 1.075 -2.55 -5.79, 1.075 -2.05 -5.79, 0.995 -2.05 -5.79 ] }
    IndexedFaceSet { coordIndex [ 0, 1, 2, 3, -1, 4, 5, 6, 7, -1 ] }
  }
)SCENE";

// Changes text in place. from must not be empty: an empty string is found at every position, and
// the loop would not end.
void replaceAll(std::string &text, const std::string &from, const std::string &to) {
  // The search goes on after the inserted text, so a replacement that contains from is not
  // replaced again. With "@" and WALK, "@_PAN_ROT" becomes "WALK_PAN_ROT" and the search resumes
  // at "_PAN_ROT".
  for (std::string::size_type at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// A whole dashboard scene: the shared parts around the viewer's own, the
// prefix put into the names.
std::string assemble(const char *prefix, const char *own, const char *ownAfterHiddenQuad) {
  // The camera, shape hints and light model come first because they act only on the nodes after
  // them. The closing brace added last matches the Separator opened here, so each piece has to
  // balance its own braces. A viewer with nothing to add after the hidden quad passes an empty
  // string, not null, which cannot be appended to a std::string.
  std::string text = std::string("#Tessarin V2.0 ascii\n\nSeparator {\n") + kCamera + own + kHiddenQuad +
                     ownAfterHiddenQuad + kPanButton + kSeekButton + "}\n";
  // The panel goes in before the prefix, so a "@" in the panel's text would be filled in too. The
  // match is on bare text: a node name containing BASE_PANEL would be cut apart by it.
  replaceAll(text, "BASE_PANEL", kBasePanel);
  // Every "@" in the scene is taken, so the character can serve for nothing else there. The
  // viewers' own parts spell their prefix out, and only the shared camera and buttons rely on
  // this.
  replaceAll(text, "@", prefix);
  return text;
}

}  // namespace

// The joystick's nested switches hold the same parts in both orders, by USE: child 0 draws the
// base before the handle and child 1 after it, and the inner switch does the same for tilt knob
// and handle. As drawing order decides what covers what, a leaning stick can be shown properly
// only by choosing the child that suits its lean.
const char *VRMLWalkViewer::dashboardGeomBuffer() {
  // Static, so the pointer returned stays valid after the call; the string keeps ownership, and
  // the caller must not free it.
  static const std::string text = assemble("WALK", kWalkParts, "");
  return text.c_str();
}

// The dolly knob and its plates are passed separately, to come after the hidden quad. Placed with
// the other examiner parts they would be drawn before it and shift its place among the root's
// children.
const char *VRMLExaminerViewer::dashboardGeomBuffer() {
  static const std::string text = assemble("EXAM", kExamParts, kExamPartsAfterHiddenQuad);
  return text.c_str();
}

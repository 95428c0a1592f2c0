/*
 * Starts up the node-kit classes by calling their static initClass functions one after another in
 * a fixed order. The database comes first, then the catalog and the list part, the current kit
 * classes, the pick detail and finally the table of version-1 kits. One static flag guards the
 * whole sequence, and nothing here undoes it.
 */
#include "SoNodeKit.h"

#include "SoAppearanceKit.h"
#include "SoBaseKit.h"
#include "SoCameraKit.h"
#include "SoDB.h"
#include "SoLightKit.h"
#include "SoNode.h"
#include "SoNodekitCatalog.h"
#include "SoNodeKitDetail.h"
#include "SoNodeKitListPart.h"
#include "SoSceneKit.h"
#include "SoShapeKit.h"
#include "SoType.h"
#include "SoUpgrader.h"
#include "SoV1AppearanceKit.h"
#include "SoV1CameraKit.h"
#include "SoV1ConeKit.h"
#include "SoV1CubeKit.h"
#include "SoV1CustomNode.h"
#include "SoV1CylinderKit.h"
#include "SoV1DirectionalLightKit.h"
#include "SoV1FaceSetKit.h"
#include "SoV1IndexedFaceSetKit.h"
#include "SoV1IndexedLineSetKit.h"
#include "SoV1IndexedNurbsCurveKit.h"
#include "SoV1IndexedNurbsSurfaceKit.h"
#include "SoV1IndexedTriangleMeshKit.h"
#include "SoV1LightKit.h"
#include "SoV1LineSetKit.h"
#include "SoV1NurbsCurveKit.h"
#include "SoV1NurbsSurfaceKit.h"
#include "SoV1OrthographicCameraKit.h"
#include "SoV1PerspectiveCameraKit.h"
#include "SoV1PointLightKit.h"
#include "SoV1PointSetKit.h"
#include "SoV1QuadMeshKit.h"
#include "SoV1SceneKit.h"
#include "SoV1SphereKit.h"
#include "SoV1SpotLightKit.h"
#include "SoV1Text2Kit.h"
#include "SoV1Text3Kit.h"
#include "SoV1TriangleStripSetKit.h"
#include "SoV1VertexShapeKit.h"
#include "SoV1WrapperKit.h"
#include "SoWrapperKit.h"

// Stays FALSE until init has reached its last line.
SbBool SoNodeKit::initialized = FALSE;

namespace {
// The version-1 kit classes (upgraders of old kit files), registered in
// their fixed order: each class after its base.
void (*const v1KitClasses[])() = {
    &SoV1BaseKit::initClass,
    &SoV1AppearanceKit::initClass,
    &SoV1GroupKit::initClass,
    &SoV1WrapperKit::initClass,
    &SoV1ShapeKit::initClass,
    &SoV1ConeKit::initClass,
    &SoV1CubeKit::initClass,
    &SoV1CylinderKit::initClass,
    &SoV1SphereKit::initClass,
    &SoV1Text2Kit::initClass,
    &SoV1Text3Kit::initClass,
    &SoV1VertexShapeKit::initClass,
    &SoV1FaceSetKit::initClass,
    &SoV1LineSetKit::initClass,
    &SoV1PointSetKit::initClass,
    &SoV1IndexedFaceSetKit::initClass,
    &SoV1IndexedLineSetKit::initClass,
    &SoV1IndexedTriangleMeshKit::initClass,
    &SoV1IndexedNurbsCurveKit::initClass,
    &SoV1IndexedNurbsSurfaceKit::initClass,
    &SoV1QuadMeshKit::initClass,
    &SoV1TriangleStripSetKit::initClass,
    &SoV1NurbsCurveKit::initClass,
    &SoV1NurbsSurfaceKit::initClass,
    &SoV1LightKit::initClass,
    &SoV1DirectionalLightKit::initClass,
    &SoV1PointLightKit::initClass,
    &SoV1SpotLightKit::initClass,
    &SoV1CameraKit::initClass,
    &SoV1OrthographicCameraKit::initClass,
    &SoV1PerspectiveCameraKit::initClass,
    &SoV1SceneKit::initClass,
};

// A further version-1 class needs only an entry in the table, since the loop takes its bounds from
// the array.
void registerV1Kits() {
  for (void (*initClass)() : v1KitClasses) initClass();
}
}  // namespace

// The flag is set after the last step, so isInitialized still answers FALSE while classes are
// being registered.
void SoNodeKit::init() {
  if (initialized) return;
  // The classes below create their types under existing ones such as SoNode and SoDetail, so the
  // database has to be up before them.
  SoDB::init();
  // Makes the shared empty name, empty type list and bad type that the catalog's getters hand out
  // for a part without an entry.
  SoNodekitCatalog::initClass();
  SoNodeKitListPart::initClass();
  // SoLightKit, for one, derives from SoBaseKit, and a type is created under its parent's type, so
  // the base kit has to register ahead of it.
  SoBaseKit::initClass();
  SoAppearanceKit::initClass();
  SoSeparatorKit::initClass();
  SoWrapperKit::initClass();
  SoShapeKit::initClass();
  SoLightKit::initClass();
  SoCameraKit::initClass();
  SoSceneKit::initClass();
  SoNodeKitDetail::initClass();
  registerV1Kits();
  initialized = TRUE;
}

#include "SoNodeKit.h"

#include "SoAppearanceKit.h"
#include "SoBaseKit.h"
#include "SoCameraKit.h"
#include "SoDB.h"
#include "SoLightKit.h"
#include "SoNode.h"
#include "SoNodeKitDetail.h"
#include "SoNodeKitListPart.h"
#include "SoNodekitCatalog.h"
#include "SoSceneKit.h"
#include "SoShapeKit.h"
#include "SoType.h"
#include "SoUpgrader.h"
#include "SoWrapperKit.h"

SbBool SoNodeKit::initialized = FALSE;

namespace {
// The version-1 kit classes (upgraders of old kit files) in their fixed
// order with their parents. Until they are part of the program they hold
// their internal type and action-method index only, and register no
// upgrader.
struct V1KitClass {
  const char *name;
  const char *parent;  // NULL: the upgrader base
};
const V1KitClass v1KitClasses[] = {
    {"V1BaseKit", nullptr},
    {"V1AppearanceKit", "V1BaseKit"},
    {"V1GroupKit", "V1BaseKit"},
    {"V1WrapperKit", "V1GroupKit"},
    {"V1ShapeKit", "V1GroupKit"},
    {"V1ConeKit", "V1ShapeKit"},
    {"V1CubeKit", "V1ShapeKit"},
    {"V1CylinderKit", "V1ShapeKit"},
    {"V1SphereKit", "V1ShapeKit"},
    {"V1Text2Kit", "V1ShapeKit"},
    {"V1Text3Kit", "V1ShapeKit"},
    {"V1VertexShapeKit", "V1ShapeKit"},
    {"V1FaceSetKit", "V1VertexShapeKit"},
    {"V1LineSetKit", "V1VertexShapeKit"},
    {"V1PointSetKit", "V1VertexShapeKit"},
    {"V1IndexedFaceSetKit", "V1VertexShapeKit"},
    {"V1IndexedLineSetKit", "V1VertexShapeKit"},
    {"V1IndexedTriangleMeshKit", "V1VertexShapeKit"},
    {"V1IndexedNurbsCurveKit", "V1ShapeKit"},
    {"V1IndexedNurbsSurfaceKit", "V1ShapeKit"},
    {"V1QuadMeshKit", "V1VertexShapeKit"},
    {"V1TriangleStripSetKit", "V1VertexShapeKit"},
    {"V1NurbsCurveKit", "V1ShapeKit"},
    {"V1NurbsSurfaceKit", "V1ShapeKit"},
    {"V1LightKit", "V1BaseKit"},
    {"V1DirectionalLightKit", "V1LightKit"},
    {"V1PointLightKit", "V1LightKit"},
    {"V1SpotLightKit", "V1LightKit"},
    {"V1CameraKit", "V1BaseKit"},
    {"V1OrthographicCameraKit", "V1CameraKit"},
    {"V1PerspectiveCameraKit", "V1CameraKit"},
    {"V1SceneKit", "V1BaseKit"},
};

void registerV1Kits() {
  constexpr int n = sizeof v1KitClasses / sizeof v1KitClasses[0];
  SoType made[n];
  for (int i = 0; i < n; i++) {
    // Internal types are not found by name: the parent comes from the
    // ones made here.
    SoType parent = SoUpgrader::getClassTypeId();
    for (int j = 0; j < i && v1KitClasses[i].parent != nullptr; j++)
      if (SbName(v1KitClasses[j].name) == v1KitClasses[i].parent) parent = made[j];
    made[i] = SoUpgrader::registerStandIn(v1KitClasses[i].name, parent);
  }
}
}  // namespace

void SoNodeKit::init() {
  if (initialized) return;
  SoDB::init();
  SoNodekitCatalog::initClass();
  SoNodeKitListPart::initClass();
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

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

SbBool SoNodeKit::initialized = FALSE;

namespace {
// The version-1 kit classes (upgraders of old kit files) in their fixed
// order with their parents. Those built register themselves (and their
// upgrader); the others are stand-ins that hold their internal type and
// action-method index only, and register no upgrader.
struct V1KitClass {
  const char *name;
  const char *parent;  // NULL: the custom-node upgrader
  void (*initClass)() = nullptr;
  SoType (*classType)() = nullptr;
};
#define V1_KIT(cls) &cls::initClass, &cls::getClassTypeId
const V1KitClass v1KitClasses[] = {
    {"V1BaseKit", nullptr, V1_KIT(SoV1BaseKit)},
    {"V1AppearanceKit", "V1BaseKit"},
    {"V1GroupKit", "V1BaseKit", V1_KIT(SoV1GroupKit)},
    {"V1WrapperKit", "V1GroupKit", V1_KIT(SoV1WrapperKit)},
    {"V1ShapeKit", "V1GroupKit", V1_KIT(SoV1ShapeKit)},
    {"V1ConeKit", "V1ShapeKit", V1_KIT(SoV1ConeKit)},
    {"V1CubeKit", "V1ShapeKit", V1_KIT(SoV1CubeKit)},
    {"V1CylinderKit", "V1ShapeKit", V1_KIT(SoV1CylinderKit)},
    {"V1SphereKit", "V1ShapeKit", V1_KIT(SoV1SphereKit)},
    {"V1Text2Kit", "V1ShapeKit", V1_KIT(SoV1Text2Kit)},
    {"V1Text3Kit", "V1ShapeKit", V1_KIT(SoV1Text3Kit)},
    {"V1VertexShapeKit", "V1ShapeKit", V1_KIT(SoV1VertexShapeKit)},
    {"V1FaceSetKit", "V1VertexShapeKit", V1_KIT(SoV1FaceSetKit)},
    {"V1LineSetKit", "V1VertexShapeKit", V1_KIT(SoV1LineSetKit)},
    {"V1PointSetKit", "V1VertexShapeKit", V1_KIT(SoV1PointSetKit)},
    {"V1IndexedFaceSetKit", "V1VertexShapeKit", V1_KIT(SoV1IndexedFaceSetKit)},
    {"V1IndexedLineSetKit", "V1VertexShapeKit", V1_KIT(SoV1IndexedLineSetKit)},
    {"V1IndexedTriangleMeshKit", "V1VertexShapeKit", V1_KIT(SoV1IndexedTriangleMeshKit)},
    {"V1IndexedNurbsCurveKit", "V1ShapeKit", V1_KIT(SoV1IndexedNurbsCurveKit)},
    {"V1IndexedNurbsSurfaceKit", "V1ShapeKit", V1_KIT(SoV1IndexedNurbsSurfaceKit)},
    {"V1QuadMeshKit", "V1VertexShapeKit", V1_KIT(SoV1QuadMeshKit)},
    {"V1TriangleStripSetKit", "V1VertexShapeKit", V1_KIT(SoV1TriangleStripSetKit)},
    {"V1NurbsCurveKit", "V1ShapeKit", V1_KIT(SoV1NurbsCurveKit)},
    {"V1NurbsSurfaceKit", "V1ShapeKit", V1_KIT(SoV1NurbsSurfaceKit)},
    {"V1LightKit", "V1BaseKit", V1_KIT(SoV1LightKit)},
    {"V1DirectionalLightKit", "V1LightKit", V1_KIT(SoV1DirectionalLightKit)},
    {"V1PointLightKit", "V1LightKit", V1_KIT(SoV1PointLightKit)},
    {"V1SpotLightKit", "V1LightKit", V1_KIT(SoV1SpotLightKit)},
    {"V1CameraKit", "V1BaseKit", V1_KIT(SoV1CameraKit)},
    {"V1OrthographicCameraKit", "V1CameraKit", V1_KIT(SoV1OrthographicCameraKit)},
    {"V1PerspectiveCameraKit", "V1CameraKit", V1_KIT(SoV1PerspectiveCameraKit)},
    {"V1SceneKit", "V1BaseKit", V1_KIT(SoV1SceneKit)},
};

void registerV1Kits() {
  constexpr int n = sizeof v1KitClasses / sizeof v1KitClasses[0];
  SoType made[n];
  for (int i = 0; i < n; i++) {
    // Internal types are not found by name: the parent comes from the
    // ones made here.
    SoType parent = SoV1CustomNode::getClassTypeId();
    for (int j = 0; j < i && v1KitClasses[i].parent != nullptr; j++)
      if (SbName(v1KitClasses[j].name) == v1KitClasses[i].parent) parent = made[j];
    if (v1KitClasses[i].initClass != nullptr) {
      v1KitClasses[i].initClass();
      made[i] = v1KitClasses[i].classType();
    } else {
      made[i] = SoUpgrader::registerStandIn(v1KitClasses[i].name, parent);
    }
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

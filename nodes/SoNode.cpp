/*
 * Registers the toolkit's node classes in a fixed order and gives nodes their ids, copying,
 * writing and default response to each action. At start-up initClasses walks nodeClasses: each
 * entry registers its type, and then the elements listed for it in enablingRows are enabled in the
 * actions that need them. An action later reaches a node through one of the static functions,
 * which casts the action and calls the node's matching virtual method. Changes pass through
 * startNotify or notify, which give the node a fresh id. A copy with connections runs the write
 * path into a shared memory buffer and reads the result back.
 */
#include "SoNode.h"

#include <cstdlib>
#include <new>

#include "SoAction.h"
#include "SoAnnotation.h"
#include "SoArray.h"
#include "SoBaseColor.h"
#include "SoBlinker.h"
#include "SoCacheElement.h"
#include "SoCallback.h"
#include "SoCallbackAction.h"
#include "SoCamera.h"
#include "SoClipPlane.h"
#include "SoColorIndex.h"
#include "SoComplexity.h"
#include "SoCone.h"
#include "SoCoordinate3.h"
#include "SoCoordinate4.h"
#include "SoFont.h"
#include "SoLinearProfile.h"
#include "SoMemoryError.h"
#include "SoIndexedNurbsCurve.h"
#include "SoIndexedNurbsSurface.h"
#include "SoNurbsCurve.h"
#include "SoNurbsProfile.h"
#include "SoNurbsSurface.h"
#include "SoProfile.h"
#include "SoProfileCoordinate2.h"
#include "SoProfileCoordinate3.h"
#include "SoText2.h"
#include "SoText3.h"
#include "SoCube.h"
#include "SoCylinder.h"
#include "SoDB.h"
#include "SoDebugError.h"
#include "SoDirectionalLight.h"
#include "SoDrawStyle.h"
#include "SoEnvironment.h"
#include "SoEnabledElementsList.h"
#include "SoEventCallback.h"
#include "SoFaceSet.h"
#include "SoFieldData.h"
#include "SoGLRenderAction.h"
#include "SoGLRenderCache.h"
#include "SoState.h"
#include "SoGetBoundingBoxAction.h"
#include "SoGetMatrixAction.h"
#include "SoGroup.h"
#include "SoHandleEventAction.h"
#include "SoIndexedFaceSet.h"
#include "SoIndexedLineSet.h"
#include "SoIndexedTriangleStripSet.h"
#include "SoInfo.h"
#include "SoInput.h"
#include "SoLabel.h"
#include "SoFile.h"
#include "SoLevelOfDetail.h"
#include "SoPathSwitch.h"
#include "SoLightModel.h"
#include "SoLineSet.h"
#include "SoMaterial.h"
#include "SoMaterialBinding.h"
#include "SoMaterialIndex.h"
#include "SoMatrixTransform.h"
#include "SoMultipleCopy.h"
#include "SoNodeList.h"
#include "SoNormal.h"
#include "SoNormalBinding.h"
#include "SoNotList.h"
#include "SoOrthographicCamera.h"
#include "SoOutput.h"
#include "SoPackedColor.h"
#include "SoPerspectiveCamera.h"
#include "SoPickAction.h"
#include "SoPickStyle.h"
#include "SoPointLight.h"
#include "SoPointSet.h"
#include "SoQuadMesh.h"
#include "SoRayPickAction.h"
#include "SoResetTransform.h"
#include "SoRotation.h"
#include "SoRotationXYZ.h"
#include "SoScale.h"
#include "SoSearchAction.h"
#include "SoSeparator.h"
#include "SoShape.h"
#include "SoShapeHints.h"
#include "SoSphere.h"
#include "SoSpotLight.h"
#include "SoSwitch.h"
#include "SoTransformSeparator.h"
#include "SoTextureCoordinate2.h"
#include "SoTextureCoordinateBinding.h"
#include "SoTextureCoordinateFunction.h"
#include "SoTextureCoordinateDefault.h"
#include "SoTextureCoordinateEnvironment.h"
#include "SoTextureCoordinatePlane.h"
#include "SoTexture2.h"
#include "SoTexture2Transform.h"
#include "SoTransform.h"
#include "SoTransformation.h"
#include "SoTranslation.h"
#include "SoPendulum.h"
#include "SoRotor.h"
#include "SoShuttle.h"
#include "SoTriangleStripSet.h"
#include "SoUnits.h"
#include "SoUnknownNode.h"
#include "SoVertexShape.h"
#include "SoWriteAction.h"

#include <array>
#include <utility>

SoType SoNode::classTypeId;
// The next free index. Registration uses the value and then steps it, so types are numbered
// without gaps in the order they register.
int SoNode::nextActionMethodIndex = 0;
// One sequence serves new nodes and changed nodes alike, so an id taken after a change differs
// from the ids handed out before it, until the 32 bits wrap round.
uint32_t SoNode::nextUniqueId = 1;
// Static because reallocCopyBuffer, a plain callback with no object to work on, must be able to
// tell copy where the buffer has moved. There is one buffer for the whole class, so only one copy
// with connections can be under way at a time.
void *SoNode::copyBuffer = nullptr;
size_t SoNode::copyBufferSize = 0;

namespace {
// One entry of the fixed registration order of the node classes. A class
// that is part of the program registers itself; any other is registered
// under its name and parent with the same action-method index, so that
// the index of every node type stays the same when its class joins.
struct NodeClassEntry {
  const char *name;
  // Read only when the class is registered as a placeholder; a class with its own initClass names
  // its parent there, so the two have to agree.
  const char *parent;
  // Decides whether a placeholder gets a factory. It has no effect on an entry that has its own
  // initClass.
  SbBool concrete;
  // Null sends the entry to registerPlaceholder instead.
  void (*initClass)();
};

// The position in this table fixes the action-method index, which the numbers at the right show:
// Node takes 0, Camera 1, Group 2. That holds only while each initClass takes exactly one index. A
// parent must stand before its children, since registering a child needs the parent's type, as
// with Switch at 68 and Blinker at 85. A new class belongs at the end; put in the middle, it would
// shift the index of each class after it.
const NodeClassEntry nodeClasses[] = {
    {"Node", "FieldContainer", FALSE, SoNode::initClass},                                                    // 0
    {"Camera", "Node", FALSE, SoCamera::initClass},                                                          // 1
    {"Group", "Node", FALSE, SoGroup::initClass},                                                            // 2
    {"Light", "Node", FALSE, SoLight::initClass},                                                            // 3
    {"Profile", "Node", FALSE, SoProfile::initClass},                                                        // 4
    {"Separator", "Group", FALSE, SoSeparator::initClass},                                                   // 5
    {"Shape", "Node", FALSE, SoShape::initClass},                                                            // 6
    {"Transformation", "Node", FALSE, SoTransformation::initClass},                                          // 7
    {"VertexShape", "Shape", FALSE, SoVertexShape::initClass},                                               // 8
    {"IndexedShape", "VertexShape", FALSE, SoIndexedShape::initClass},                                       // 9
    {"NonIndexedShape", "VertexShape", FALSE, SoNonIndexedShape::initClass},                                 // 10
    {"Annotation", "Separator", TRUE, SoAnnotation::initClass},                                              // 11
    {"Array", "Group", TRUE, SoArray::initClass},                                                            // 12
    {"BaseColor", "Node", TRUE, SoBaseColor::initClass},                                                     // 13
    {"Callback", "Node", TRUE, SoCallback::initClass},                                                       // 14
    {"ClipPlane", "Node", TRUE, SoClipPlane::initClass},                                                     // 15
    {"ColorIndex", "Node", TRUE, SoColorIndex::initClass},                                                   // 16
    {"Complexity", "Node", TRUE, SoComplexity::initClass},                                                   // 17
    {"Cone", "Shape", TRUE, SoCone::initClass},                                                              // 18
    {"Coordinate3", "Node", TRUE, SoCoordinate3::initClass},                                                 // 19
    {"Coordinate4", "Node", TRUE, SoCoordinate4::initClass},                                                 // 20
    {"Cube", "Shape", TRUE, SoCube::initClass},                                                              // 21
    {"Cylinder", "Shape", TRUE, SoCylinder::initClass},                                                      // 22
    {"DirectionalLight", "Light", TRUE, SoDirectionalLight::initClass},                                      // 23
    {"DrawStyle", "Node", TRUE, SoDrawStyle::initClass},                                                     // 24
    {"Environment", "Node", TRUE, SoEnvironment::initClass},                                                 // 25
    {"EventCallback", "Node", TRUE, SoEventCallback::initClass},                                             // 26
    {"FaceSet", "NonIndexedShape", TRUE, SoFaceSet::initClass},                                              // 27
    {"File", "Node", TRUE, SoFile::initClass},                                                               // 28
    {"Font", "Node", TRUE, SoFont::initClass},                                                               // 29
    {"IndexedFaceSet", "IndexedShape", TRUE, SoIndexedFaceSet::initClass},                                   // 30
    {"IndexedLineSet", "IndexedShape", TRUE, SoIndexedLineSet::initClass},                                   // 31
    {"IndexedNurbsCurve", "Shape", TRUE, SoIndexedNurbsCurve::initClass},                                    // 32
    {"IndexedNurbsSurface", "Shape", TRUE, SoIndexedNurbsSurface::initClass},                                // 33
    {"IndexedTriangleStripSet", "IndexedShape", TRUE, SoIndexedTriangleStripSet::initClass},                 // 34
    {"Info", "Node", TRUE, SoInfo::initClass},                                                               // 35
    {"Label", "Node", TRUE, SoLabel::initClass},                                                             // 36
    {"LevelOfDetail", "Group", TRUE, SoLevelOfDetail::initClass},                                            // 37
    {"LightModel", "Node", TRUE, SoLightModel::initClass},                                                   // 38
    {"LineSet", "NonIndexedShape", TRUE, SoLineSet::initClass},                                              // 39
    {"LinearProfile", "Profile", TRUE, SoLinearProfile::initClass},                                          // 40
    {"Material", "Node", TRUE, SoMaterial::initClass},                                                       // 41
    {"MaterialBinding", "Node", TRUE, SoMaterialBinding::initClass},                                         // 42
    {"MaterialIndex", "Node", TRUE, SoMaterialIndex::initClass},                                             // 43
    {"MatrixTransform", "Transformation", TRUE, SoMatrixTransform::initClass},                               // 44
    {"MultipleCopy", "Group", TRUE, SoMultipleCopy::initClass},                                              // 45
    {"Normal", "Node", TRUE, SoNormal::initClass},                                                           // 46
    {"NormalBinding", "Node", TRUE, SoNormalBinding::initClass},                                             // 47
    {"NurbsCurve", "Shape", TRUE, SoNurbsCurve::initClass},                                                  // 48
    {"NurbsProfile", "Profile", TRUE, SoNurbsProfile::initClass},                                            // 49
    {"NurbsSurface", "Shape", TRUE, SoNurbsSurface::initClass},                                              // 50
    {"OrthographicCamera", "Camera", TRUE, SoOrthographicCamera::initClass},                                 // 51
    {"PackedColor", "Node", TRUE, SoPackedColor::initClass},                                                 // 52
    {"PathSwitch", "Group", TRUE, SoPathSwitch::initClass},                                                  // 53
    {"PerspectiveCamera", "Camera", TRUE, SoPerspectiveCamera::initClass},                                   // 54
    {"PickStyle", "Node", TRUE, SoPickStyle::initClass},                                                     // 55
    {"PointLight", "Light", TRUE, SoPointLight::initClass},                                                  // 56
    {"PointSet", "NonIndexedShape", TRUE, SoPointSet::initClass},                                            // 57
    {"ProfileCoordinate2", "Node", TRUE, SoProfileCoordinate2::initClass},                                   // 58
    {"ProfileCoordinate3", "Node", TRUE, SoProfileCoordinate3::initClass},                                   // 59
    {"QuadMesh", "NonIndexedShape", TRUE, SoQuadMesh::initClass},                                            // 60
    {"ResetTransform", "Transformation", TRUE, SoResetTransform::initClass},                                 // 61
    {"Rotation", "Transformation", TRUE, SoRotation::initClass},                                             // 62
    {"RotationXYZ", "Transformation", TRUE, SoRotationXYZ::initClass},                                       // 63
    {"Scale", "Transformation", TRUE, SoScale::initClass},                                                   // 64
    {"ShapeHints", "Node", TRUE, SoShapeHints::initClass},                                                   // 65
    {"Sphere", "Shape", TRUE, SoSphere::initClass},                                                          // 66
    {"SpotLight", "Light", TRUE, SoSpotLight::initClass},                                                    // 67
    {"Switch", "Group", TRUE, SoSwitch::initClass},                                                          // 68
    {"Text2", "Shape", TRUE, SoText2::initClass},                                                            // 69
    {"Text3", "Shape", TRUE, SoText3::initClass},                                                            // 70
    {"TextureCoordinate2", "Node", TRUE, SoTextureCoordinate2::initClass},                                   // 71
    {"TextureCoordinateBinding", "Node", TRUE, SoTextureCoordinateBinding::initClass},                       // 72
    {"TextureCoordinateFunction", "Node", TRUE, SoTextureCoordinateFunction::initClass},                     // 73
    {"TextureCoordinateDefault", "TextureCoordinateFunction", TRUE, SoTextureCoordinateDefault::initClass},  // 74
    {"TextureCoordinateEnvironment", "TextureCoordinateFunction", TRUE,
     SoTextureCoordinateEnvironment::initClass},                                                         // 75
    {"TextureCoordinatePlane", "TextureCoordinateFunction", TRUE, SoTextureCoordinatePlane::initClass},  // 76
    {"Texture2", "Node", TRUE, SoTexture2::initClass},                                                   // 77
    {"Texture2Transform", "Node", TRUE, SoTexture2Transform::initClass},                                 // 78
    {"Transform", "Transformation", TRUE, SoTransform::initClass},                                       // 79
    {"TransformSeparator", "Group", TRUE, SoTransformSeparator::initClass},                              // 80
    {"Translation", "Transformation", TRUE, SoTranslation::initClass},                                   // 81
    {"TriangleStripSet", "NonIndexedShape", TRUE, SoTriangleStripSet::initClass},                        // 82
    {"Units", "Transformation", TRUE, SoUnits::initClass},                                               // 83
    {"UnknownNode", "Node", FALSE, SoUnknownNode::initClass},                                            // 84
    {"Blinker", "Switch", TRUE, SoBlinker::initClass},                                                   // 85
    {"Pendulum", "Rotation", TRUE, SoPendulum::initClass},                                               // 86
    {"Rotor", "Rotation", TRUE, SoRotor::initClass},                                                     // 87
    {"Shuttle", "Translation", TRUE, SoShuttle::initClass},                                              // 88
};

// The actions whose states a node class needs elements in.
enum ActionColumn { CB = 1, GL = 2, BB = 4, MX = 8, EV = 16, PK = 32, RP = 64, SR = 128 };

// Which elements each node class needs in which actions' states.
struct EnablingRow {
  // Compared with the names in nodeClasses, so it must be spelled exactly as there; a row whose
  // name matches no class is passed over without a message.
  const char *nodeClass;
  // A sum of ActionColumn bits: CB | GL | BB | RP is 1 + 2 + 4 + 64 = 71, and the elements are
  // enabled in those four actions.
  int actions;
  // Unused places are null, because the initializer leaves them out, and the first null ends the
  // row. Six names fill the row completely, as for Material under GL; a longer list needs a bigger
  // array or a second row.
  const char *elements[6];
};

// A class may have several rows, one for each set of actions that shares the same elements.
// Rendering often needs a GL version of an element where the other actions take the plain one:
// Coordinate3 enables SoCoordinateElement for CB, BB and PK, and SoGLCoordinateElement for GL. The
// order of the rows decides only the order of enabling.
const EnablingRow enablingRows[] = {
    {"Camera", CB | GL | BB | RP, {"SoFocalDistanceElement"}},
    {"Camera", CB | BB | RP, {"SoProjectionMatrixElement"}},
    {"Camera", CB | GL | BB | EV | RP, {"SoViewVolumeElement"}},
    {"Camera", CB | BB | RP, {"SoViewingMatrixElement"}},
    {"Camera", CB | BB | EV | RP, {"SoViewportRegionElement"}},
    {"Camera",
     GL,
     {"SoGLProjectionMatrixElement", "SoGLViewingMatrixElement", "SoGLViewportRegionElement", "SoCullVolumeElement",
      "SoGLUpdateAreaElement"}},
    {"Light", GL, {"SoGLLightIdElement", "SoLightAttenuationElement"}},
    {"Profile", CB | GL | BB | PK, {"SoProfileElement", "SoProfileCoordinateElement"}},
    {"Separator", GL | BB, {"SoCacheElement"}},
    {"Separator", GL, {"SoGLCacheContextElement"}},
    {"ClipPlane", CB | PK, {"SoClipPlaneElement"}},
    {"ClipPlane", GL, {"SoGLClipPlaneElement"}},
    {"ColorIndex", GL, {"SoGLColorIndexElement"}},
    {"Complexity", CB | GL | BB | PK, {"SoComplexityTypeElement", "SoComplexityElement"}},
    {"Complexity", GL, {"SoGLTextureQualityElement"}},
    {"Coordinate3", CB | BB | PK, {"SoCoordinateElement"}},
    {"Coordinate3", GL, {"SoGLCoordinateElement"}},
    {"DrawStyle", CB, {"SoDrawStyleElement", "SoLinePatternElement", "SoLineWidthElement", "SoPointSizeElement"}},
    {"DrawStyle",
     GL,
     {"SoGLDrawStyleElement", "SoGLLinePatternElement", "SoGLLineWidthElement", "SoGLPointSizeElement"}},
    {"Font", CB | GL | BB | PK, {"SoFontNameElement", "SoFontSizeElement"}},
    {"LightModel", GL, {"SoGLLightModelElement"}},
    {"LightModel", CB, {"SoLightModelElement"}},
    {"Material",
     CB,
     {"SoAmbientColorElement", "SoDiffuseColorElement", "SoSpecularColorElement", "SoEmissiveColorElement",
      "SoShininessElement"}},
    {"Material", CB | GL, {"SoTransparencyElement"}},
    {"Material",
     GL,
     {"SoCurrentGLMaterialElement", "SoGLAmbientColorElement", "SoGLDiffuseColorElement", "SoGLSpecularColorElement",
      "SoGLEmissiveColorElement", "SoGLShininessElement"}},
    {"MaterialBinding", CB | GL | PK, {"SoMaterialBindingElement"}},
    {"MaterialIndex", GL, {"SoGLMaterialIndexElement"}},
    {"Normal", GL, {"SoGLNormalElement"}},
    {"Normal", CB | PK, {"SoNormalElement"}},
    {"NormalBinding", CB | GL | PK, {"SoNormalBindingElement"}},
    {"PickStyle", CB | PK, {"SoPickStyleElement"}},
    {"ProfileCoordinate2", CB | GL | BB | PK, {"SoProfileCoordinateElement"}},
    {"ShapeHints", GL, {"SoGLShapeHintsElement"}},
    {"ShapeHints", CB | GL | BB | PK, {"SoCreaseAngleElement"}},
    {"ShapeHints", CB | BB | PK, {"SoShapeHintsElement"}},
    {"Switch", CB | GL | BB | MX | EV | PK | SR, {"SoSwitchElement"}},
    {"TextureCoordinate2", CB | PK, {"SoTextureCoordinateElement"}},
    {"TextureCoordinate2", GL, {"SoGLTextureCoordinateElement"}},
    {"TextureCoordinateBinding", CB | GL | PK, {"SoTextureCoordinateBindingElement"}},
    {"Texture2",
     CB,
     {"SoTextureImageElement", "SoTextureWrapSElement", "SoTextureWrapTElement", "SoTextureModelElement",
      "SoTextureBlendColorElement"}},
    {"Texture2",
     GL,
     {"SoGLTextureImageElement", "SoGLTextureWrapSElement", "SoGLTextureWrapTElement", "SoGLTextureModelElement",
      "SoGLTextureBlendColorElement", "SoGLTextureEnabledElement"}},
    {"Texture2Transform", CB | PK, {"SoTextureMatrixElement"}},
    {"Texture2Transform", GL, {"SoGLTextureMatrixElement"}},
    {"Transform", CB | PK, {"SoModelMatrixElement"}},
    {"Transform", BB, {"SoBBoxModelMatrixElement", "SoLocalBBoxMatrixElement"}},
    {"Transform", GL, {"SoGLModelMatrixElement"}},
    {"Units", CB | GL | BB | MX | PK, {"SoUnitsElement"}},
};

// Stand-ins are made by a pool of factories, one per registered name.
constexpr int maxStandIns = 192;
const char *standInNames[maxStandIns];
// Counts the slots in use, and is also the next free slot in both standInNames and standInFactory.
int numStandIns = 0;

template <int I>
void *makeStandIn() {
  return SoUnknownNode::createStandIn(standInNames[I]);
}

template <int... I>
constexpr std::array<SoTypeFactory *, sizeof...(I)> standInFactories(std::integer_sequence<int, I...>) {
  // The pack expands to the addresses of makeStandIn<0>, makeStandIn<1> and so on up to
  // makeStandIn<191>. The outer braces are for std::array, the inner ones for the plain array
  // inside it.
  return {{&makeStandIn<I>...}};
}

// Entry i reads name i, so a name and its factory must be taken from the same slot.
const std::array<SoTypeFactory *, maxStandIns> standInFactory =
    standInFactories(std::make_integer_sequence<int, maxStandIns>());
}  // namespace

void SoNode::initClass() {
  // The counters start over here, so this has to run before the other node classes register. The
  // Node type then takes index 0, and ids are handed out from 1 again.
  nextActionMethodIndex = 0;
  nextUniqueId = 1;
  // The null factory means that no plain node can be made from the type; only derived classes
  // supply one.
  classTypeId = SoType::createType(SoFieldContainer::getClassTypeId(), "Node", nullptr,
                                   static_cast<short>(nextActionMethodIndex++));
  // Each static function is registered with the one action class it casts to, and its static_cast
  // is valid only because of that pairing. Registered with another action, it would treat the
  // object as the wrong class without any check.
  SoCallbackAction::addMethod(classTypeId, callbackS);
  SoGLRenderAction::addMethod(classTypeId, GLRenderS);
  SoGetBoundingBoxAction::addMethod(classTypeId, getBoundingBoxS);
  SoGetMatrixAction::addMethod(classTypeId, getMatrixS);
  SoHandleEventAction::addMethod(classTypeId, handleEventS);
  SoPickAction::addMethod(classTypeId, pickS);
  SoRayPickAction::addMethod(classTypeId, rayPickS);
  SoSearchAction::addMethod(classTypeId, searchS);
  SoWriteAction::addMethod(classTypeId, writeS);
}

SoType SoNode::registerPlaceholder(const char *name, const char *parentName, SbBool concrete) {
  SoTypeFactory *factory = nullptr;
  if (concrete) {
    // A full pool costs the class only its factory: the error is posted and the type is still
    // registered below, so the indices of later classes do not move.
    if (numStandIns < maxStandIns) {
      // Name and factory come from the same slot, and numStandIns steps only after both have been
      // used.
      standInNames[numStandIns] = name;
      factory = standInFactory[numStandIns++];
    } else {
      SoDebugError::post("SoNode::registerPlaceholder", "No stand-in left for %s", name);
    }
  }
  // The parent is looked up by name, so it must have been registered before this call. The index
  // is taken for abstract classes too, which keeps the numbering in step with the table.
  return SoType::createType(SoType::fromName(parentName), name, factory, static_cast<short>(nextActionMethodIndex++));
}

void SoNode::enableElementsOf(const char *className) {
  SbName name(className);
  for (const EnablingRow &row : enablingRows) {
    // The scan goes on after a match, because the rows of one class add up: Camera has six.
    if (name != row.nodeClass) continue;
    for (const char *element : row.elements) {
      if (element == nullptr) break;
      // The bits are tested one by one and not as alternatives, so one element can be enabled in
      // several actions. For Units the mask is 1 + 2 + 4 + 8 + 32 = 47, which passes the CB, GL,
      // BB, MX and PK tests.
      if (row.actions & CB) SoCallbackAction::enableElement(element);
      if (row.actions & GL) SoGLRenderAction::enableElement(element);
      if (row.actions & BB) SoGetBoundingBoxAction::enableElement(element);
      if (row.actions & MX) SoGetMatrixAction::enableElement(element);
      if (row.actions & EV) SoHandleEventAction::enableElement(element);
      if (row.actions & PK) SoPickAction::enableElement(element);
      if (row.actions & RP) SoRayPickAction::enableElement(element);
      if (row.actions & SR) SoSearchAction::enableElement(element);
    }
  }
}

void SoNode::initClasses() {
  // Registering again fills the slots from the start and overwrites the names of the earlier run.
  numStandIns = 0;
  for (const NodeClassEntry &e : nodeClasses) {
    if (e.initClass != nullptr)
      e.initClass();
    else
      registerPlaceholder(e.name, e.parent, e.concrete);
    // Comes after the registration of the same class. The Node entry is the first in the table, so
    // its traversal functions are in place before the first element is enabled.
    enableElementsOf(e.name);
  }
}

// The id is taken at construction, so a node that has never changed can already be told from the
// others.
SoNode::SoNode() : uniqueId(nextUniqueId++), overrideFlag(FALSE) {}

SoNode::~SoNode() {}

void SoNode::setOverride(SbBool state) {
  overrideFlag = state;
  // Overriding changes what traversal yields, so it counts as a change of the node: caches that
  // recorded the old id must not be used again. This happens even when the flag already had the
  // given value.
  startNotify();
}

void SoNode::startNotify() {
  // The id changes before the notification goes out, so whoever compares ids while being notified
  // already sees the new one.
  uniqueId = nextUniqueId++;
  SoFieldContainer::startNotify();
}

void SoNode::notify(SoNotList *list) {
  // A new id is taken only when the last record is of the CONTAINER type. With an empty list, or a
  // last record of another type, the notification is passed on and the id stays. The record is
  // looked at before the base class gets the list, so the test sees it as the sender left it.
  if (list->getLastRec() != nullptr && list->getLastRec()->getType() == SoNotRec::CONTAINER) uniqueId = nextUniqueId++;
  SoFieldContainer::notify(list);
}

// The cast relies on the type passed with the name, which limits the lookup to objects derived
// from SoNode.
SoNode *SoNode::getByName(const SbName &name) { return static_cast<SoNode *>(SoBase::getNamedBase(name, classTypeId)); }

int SoNode::getByName(const SbName &name, SoNodeList &list) { return SoBase::getNamedBases(name, list, classTypeId); }

void *SoNode::reallocCopyBuffer(void *buffer, size_t newSize) {
  // When realloc fails it leaves the old block as it was, so copyBuffer still points to valid
  // memory and copy can free it.
  void *grown = realloc(buffer, newSize);
  // Without memory the writer keeps the buffer it had (and fails).
  if (grown == nullptr) return nullptr;
  // The old address may be gone once realloc succeeds. Without this update copy would free a dead
  // pointer at its end.
  copyBuffer = grown;
  copyBufferSize = newSize;
  return copyBuffer;
}

SoNode *SoNode::copy(SbBool copyConnections) const {
  // Counting references and applying an action need a non-const node, although the copy leaves the
  // field values of the original alone.
  SoNode *self = const_cast<SoNode *>(this);
  if (!copyConnections) {
    SoNode *node = static_cast<SoNode *>(getTypeId().createInstance());
    // A type without a factory, such as an abstract class, makes no instance, and then there is no
    // copy.
    if (node == nullptr) return nullptr;
    // Held while the fields and the name are set, so that a passing ref and unref by the code
    // called there cannot delete the new node. unrefNoDelete then takes the reference back without
    // deleting, and the caller has to take its own.
    node->ref();
    const SoFieldData *fd = getFieldData();
    // A class without fields has no field data, and its copy is complete as made.
    if (fd != nullptr) fd->overlay(node, this, FALSE);
    SbName name = getName();
    if (name.getLength() > 0) node->setName(name);
    node->unrefNoDelete();
    return node;
  }

  // Through a write into memory and a read back; without memory for the
  // text, or for what writing and reading make, no copy (errors are
  // reported, never thrown).
  copyBufferSize = 1024;
  // 1024 bytes are only a start: the output asks reallocCopyBuffer for more when the text outgrows
  // them.
  copyBuffer = malloc(copyBufferSize);
  if (copyBuffer == nullptr) {
    copyBufferSize = 0;
    return nullptr;
  }
  SoNode *node = nullptr;
  // Keeps the original alive through the write action, even when the caller holds no reference to
  // it.
  self->ref();
  try {
    SoOutput out;
    out.setBuffer(copyBuffer, copyBufferSize, reallocCopyBuffer, 0);
    bool written;
    {
      SoWriteAction wa(&out);
      wa.apply(self);
      // Kept in a variable because the result is needed after the action has gone out of scope,
      // while the output with its text is still there.
      written = !out.hasWriteError();
    }
    void *buf = nullptr;
    size_t size = 0;
    // The buffer may have moved and grown during the write, so its address and the length are
    // asked for here and not taken from the values passed to setBuffer.
    out.getBuffer(buf, size);
    // After a failed write the text may be cut short, so it is not read at all and the result
    // stays null.
    if (written) {
      SoInput in;
      in.setBuffer(buf, size);
      if (!SoDB::read(&in, node)) {
        // A node made by a failed read goes with the input.
        in.dropReadObject(node);
        node = nullptr;
      }
      // Taken while the input still exists, so the copy already has a reference of its own when
      // the input is destroyed.
      if (node != nullptr) node->ref();
    }
  } catch (const std::bad_alloc &) {
    if (node != nullptr) node->unref();
    node = nullptr;
    SoMemoryError::post("a copy of a node");
  }
  self->unrefNoDelete();
  // Waits until the try block has ended, because the output and the input inside it work on this
  // memory. copyBuffer holds the latest address, so this is right whether or not the buffer has
  // grown.
  free(copyBuffer);
  copyBuffer = nullptr;
  copyBufferSize = 0;
  // Gives back the reference taken after the read without deleting the node, so both kinds of copy
  // reach the caller in the same state.
  if (node != nullptr) node->unrefNoDelete();
  return node;
}

// The empty defaults let a node class override just the actions it takes part in; the other
// actions pass it by without effect.
void SoNode::doAction(SoAction *) {}
void SoNode::callback(SoCallbackAction *) {}
void SoNode::GLRender(SoGLRenderAction *) {}
void SoNode::getBoundingBox(SoGetBoundingBoxAction *) {}
void SoNode::getMatrix(SoGetMatrixAction *) {}
void SoNode::handleEvent(SoHandleEventAction *) {}
void SoNode::pick(SoPickAction *) {}
// A class that overrides only pick answers ray picks as well. One that must treat them differently
// overrides rayPick.
void SoNode::rayPick(SoRayPickAction *action) { pick(action); }
void SoNode::search(SoSearchAction *action) {
  if (!action->matches(this)) return;
  // The copy is the action's: appended to its list, or referenced by it.
  action->addPath(action->getCurPath()->copy());
  // Only a search for the first match is marked as found here; with another interest, later
  // matches are still added.
  if (action->getInterest() == SoSearchAction::INTEREST_FIRST) action->setFound();
}
void SoNode::grabEventsSetup() {}
void SoNode::grabEventsCleanup() {}

void SoNode::callbackS(SoAction *action, SoNode *node) {
  SoCallbackAction *cb = static_cast<SoCallbackAction *>(action);
  // Once the action has terminated, the nodes that follow get neither callbacks nor their own
  // method.
  if (cb->hasTerminated()) return;
  cb->invokePreCallbacks(node);
  // Tested again because a pre-callback may have ended the action. The post-callbacks still run in
  // that case, so each pre-callback step is followed by its post-callback step.
  if (!cb->hasTerminated()) node->callback(cb);
  cb->invokePostCallbacks(node);
}

void SoNode::GLRenderS(SoAction *action, SoNode *node) {
  SoGLRenderAction *render = static_cast<SoGLRenderAction *>(action);
  // Asked before each node, so an abort takes effect at the next node and not in the middle of
  // one.
  if (render->abortNow()) {
    // Nothing built from here on may be replayed.
    SoCacheElement::invalidate(action->getState());
    return;
  }
  // Limits the open cache, so it runs only when there is one, and before the node adds to it.
  if (action->getState()->isCacheOpen()) SoGLRenderCache::limitOpenCache(action->getState());
  node->GLRender(render);
}

void SoNode::getBoundingBoxS(SoAction *action, SoNode *node) {
  SoGetBoundingBoxAction *box = static_cast<SoGetBoundingBoxAction *>(action);
  // The two checks must enclose the node's own work: a reset before it drops what earlier nodes
  // gave, and a reset after it drops this node's share too.
  box->checkResetBefore();
  node->getBoundingBox(box);
  box->checkResetAfter();
}

void SoNode::getMatrixS(SoAction *action, SoNode *node) { node->getMatrix(static_cast<SoGetMatrixAction *>(action)); }

void SoNode::handleEventS(SoAction *action, SoNode *node) {
  node->handleEvent(static_cast<SoHandleEventAction *>(action));
}

void SoNode::pickS(SoAction *action, SoNode *node) { node->pick(static_cast<SoPickAction *>(action)); }

void SoNode::rayPickS(SoAction *action, SoNode *node) { node->rayPick(static_cast<SoRayPickAction *>(action)); }

void SoNode::searchS(SoAction *action, SoNode *node) { node->search(static_cast<SoSearchAction *>(action)); }

void SoNode::writeS(SoAction *action, SoNode *node) { node->write(static_cast<SoWriteAction *>(action)); }

void SoNode::write(SoWriteAction *action) {
  SoOutput *out = action->getOutput();
  // Writing takes two passes over the same nodes. The first only counts references and must put
  // nothing out; the counts have to be complete before the second pass writes its first header.
  if (out->getStage() == SoOutput::COUNT_REFS) {
    addWriteReference(out, FALSE);
    return;
  }
  // A true result means that the header step has already written what was needed, so neither
  // fields nor footer may follow.
  if (writeHeader(out, nullptr)) return;
  const SoFieldData *fd = getFieldData();
  if (fd != nullptr) {
    // For a class that is not built in, the extra word makes the output describe the fields as
    // well as give their values.
    if (isBuiltIn)
      fd->write(out, this);
    else
      fd->write(out, this, "fields");
  }
  writeFooter(out);
}

void SoNode::writeInstance(SoOutput *out) {
  SoWriteAction wa(out);
  // Uses continueToApply where copy uses apply: the write on out has already begun, and this node
  // must join its current pass and not start a new write.
  wa.continueToApply(this);
}

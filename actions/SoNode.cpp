/*
 * Registers the node types in a fixed order and gives nodes their default copying and writing.
 * initClasses walks a table whose rows either call a class's own initClass or create a type from a
 * name and parent, numbering it from the shared counter nextActionMethodIndex. A copy with
 * connections applies a write action to a memory buffer and reads the result back. Write actions
 * reach a node through writeS, which forwards to the virtual write for both the counting and the
 * output pass.
 */
#include "SoNode.h"

#include "SoDB.h"
#include "SoFieldData.h"
#include "SoGroup.h"
#include "SoInput.h"
#include "SoSeparator.h"
#include "SoUnknownNode.h"
#include "SoOutput.h"
#include "SoWriteAction.h"

#include <array>
#include <cstdlib>
#include <utility>

SoType SoNode::classTypeId;
int SoNode::nextActionMethodIndex = 0;

void SoNode::initClass() {
  // Restarts the numbering, so this must run before any other node class registers; a later call
  // would hand out indices already in use.
  nextActionMethodIndex = 0;
  classTypeId = SoType::createType(SoFieldContainer::getClassTypeId(), "Node", nullptr,
                                   static_cast<short>(nextActionMethodIndex++));
  // Registered on the base type with a function that calls a virtual method, so a subclass can
  // change its output by overriding write.
  SoWriteAction::addMethod(classTypeId, writeS);
}


namespace {
// One entry of the fixed registration order of the node classes. A class
// that is part of the program registers itself; any other is registered
// here under its name and parent with the same action-method index, so
// that the index of every node type stays the same when its class joins.
// Concrete ones make stand-ins until then (unknown nodes that keep what
// the file said under the class name).
struct NodeClassEntry {
  // Null, like parent, in rows that have an initClass.
  const char *name;
  const char *parent;
  // TRUE gives the type a factory; an abstract class gets none and cannot be instantiated.
  SbBool concrete;
  // When set, initClasses calls it and ignores the other fields of the row.
  void (*initClass)();
};

// Order matters twice. A parent must stand above its children, because it is looked up by name
// when the child's row is reached: Shape (6), VertexShape (8), IndexedShape (9). The row number is
// also the action-method index, as long as each self-registering class takes exactly one, so
// inserting or moving a row shifts the indices of others.
const NodeClassEntry nodeClasses[] = {
    {nullptr, nullptr, FALSE, SoNode::initClass},  // 0
    {"Camera", "Node", FALSE, nullptr},  // 1
    {nullptr, nullptr, FALSE, SoGroup::initClass},  // 2
    {"Light", "Node", FALSE, nullptr},  // 3
    {"Profile", "Node", FALSE, nullptr},  // 4
    {nullptr, nullptr, FALSE, SoSeparator::initClass},  // 5
    {"Shape", "Node", FALSE, nullptr},  // 6
    {"Transformation", "Node", FALSE, nullptr},  // 7
    {"VertexShape", "Shape", FALSE, nullptr},  // 8
    {"IndexedShape", "VertexShape", FALSE, nullptr},  // 9
    {"NonIndexedShape", "VertexShape", FALSE, nullptr},  // 10
    {"Annotation", "Separator", TRUE, nullptr},  // 11
    {"Array", "Group", TRUE, nullptr},  // 12
    {"BaseColor", "Node", TRUE, nullptr},  // 13
    {"Callback", "Node", TRUE, nullptr},  // 14
    {"ClipPlane", "Node", TRUE, nullptr},  // 15
    {"ColorIndex", "Node", TRUE, nullptr},  // 16
    {"Complexity", "Node", TRUE, nullptr},  // 17
    {"Cone", "Shape", TRUE, nullptr},  // 18
    {"Coordinate3", "Node", TRUE, nullptr},  // 19
    {"Coordinate4", "Node", TRUE, nullptr},  // 20
    {"Cube", "Shape", TRUE, nullptr},  // 21
    {"Cylinder", "Shape", TRUE, nullptr},  // 22
    {"DirectionalLight", "Light", TRUE, nullptr},  // 23
    {"DrawStyle", "Node", TRUE, nullptr},  // 24
    {"Environment", "Node", TRUE, nullptr},  // 25
    {"EventCallback", "Node", TRUE, nullptr},  // 26
    {"FaceSet", "NonIndexedShape", TRUE, nullptr},  // 27
    {"File", "Node", TRUE, nullptr},  // 28
    {"Font", "Node", TRUE, nullptr},  // 29
    {"IndexedFaceSet", "IndexedShape", TRUE, nullptr},  // 30
    {"IndexedLineSet", "IndexedShape", TRUE, nullptr},  // 31
    {"IndexedNurbsCurve", "Shape", TRUE, nullptr},  // 32
    {"IndexedNurbsSurface", "Shape", TRUE, nullptr},  // 33
    {"IndexedTriangleStripSet", "IndexedShape", TRUE, nullptr},  // 34
    {"Info", "Node", TRUE, nullptr},  // 35
    {"Label", "Node", TRUE, nullptr},  // 36
    {"LevelOfDetail", "Group", TRUE, nullptr},  // 37
    {"LightModel", "Node", TRUE, nullptr},  // 38
    {"LineSet", "NonIndexedShape", TRUE, nullptr},  // 39
    {"LinearProfile", "Profile", TRUE, nullptr},  // 40
    {"Material", "Node", TRUE, nullptr},  // 41
    {"MaterialBinding", "Node", TRUE, nullptr},  // 42
    {"MaterialIndex", "Node", TRUE, nullptr},  // 43
    {"MatrixTransform", "Transformation", TRUE, nullptr},  // 44
    {"MultipleCopy", "Group", TRUE, nullptr},  // 45
    {"Normal", "Node", TRUE, nullptr},  // 46
    {"NormalBinding", "Node", TRUE, nullptr},  // 47
    {"NurbsCurve", "Shape", TRUE, nullptr},  // 48
    {"NurbsProfile", "Profile", TRUE, nullptr},  // 49
    {"NurbsSurface", "Shape", TRUE, nullptr},  // 50
    {"OrthographicCamera", "Camera", TRUE, nullptr},  // 51
    {"PackedColor", "Node", TRUE, nullptr},  // 52
    {"PathSwitch", "Group", TRUE, nullptr},  // 53
    {"PerspectiveCamera", "Camera", TRUE, nullptr},  // 54
    {"PickStyle", "Node", TRUE, nullptr},  // 55
    {"PointLight", "Light", TRUE, nullptr},  // 56
    {"PointSet", "NonIndexedShape", TRUE, nullptr},  // 57
    {"ProfileCoordinate2", "Node", TRUE, nullptr},  // 58
    {"ProfileCoordinate3", "Node", TRUE, nullptr},  // 59
    {"QuadMesh", "NonIndexedShape", TRUE, nullptr},  // 60
    {"ResetTransform", "Transformation", TRUE, nullptr},  // 61
    {"Rotation", "Transformation", TRUE, nullptr},  // 62
    {"RotationXYZ", "Transformation", TRUE, nullptr},  // 63
    {"Scale", "Transformation", TRUE, nullptr},  // 64
    {"ShapeHints", "Node", TRUE, nullptr},  // 65
    {"Sphere", "Shape", TRUE, nullptr},  // 66
    {"SpotLight", "Light", TRUE, nullptr},  // 67
    {"Switch", "Group", TRUE, nullptr},  // 68
    {"Text2", "Shape", TRUE, nullptr},  // 69
    {"Text3", "Shape", TRUE, nullptr},  // 70
    {"TextureCoordinate2", "Node", TRUE, nullptr},  // 71
    {"TextureCoordinateBinding", "Node", TRUE, nullptr},  // 72
    {"TextureCoordinateFunction", "Node", TRUE, nullptr},  // 73
    {"TextureCoordinateDefault", "TextureCoordinateFunction", TRUE, nullptr},  // 74
    {"TextureCoordinateEnvironment", "TextureCoordinateFunction", TRUE, nullptr},  // 75
    {"TextureCoordinatePlane", "TextureCoordinateFunction", TRUE, nullptr},  // 76
    {"Texture2", "Node", TRUE, nullptr},  // 77
    {"Texture2Transform", "Node", TRUE, nullptr},  // 78
    {"Transform", "Transformation", TRUE, nullptr},  // 79
    {"TransformSeparator", "Group", TRUE, nullptr},  // 80
    {"Translation", "Transformation", TRUE, nullptr},  // 81
    {"TriangleStripSet", "NonIndexedShape", TRUE, nullptr},  // 82
    {"Units", "Transformation", TRUE, nullptr},  // 83
    {nullptr, nullptr, FALSE, SoUnknownNode::initClass},  // 84
    {"Blinker", "Switch", TRUE, nullptr},  // 85
    {"Pendulum", "Rotation", TRUE, nullptr},  // 86
    {"Rotor", "Rotation", TRUE, nullptr},  // 87
    {"Shuttle", "Translation", TRUE, nullptr},  // 88
};
constexpr int numNodeClasses = static_cast<int>(sizeof(nodeClasses) / sizeof(nodeClasses[0]));

template <int I>
void *makeStandIn() {
  return SoUnknownNode::createStandIn(nodeClasses[I].name);
}

// Expands 0, 1, 2 and so on into one function pointer per row, which keeps factories[i] in step
// with nodeClasses[i]. Rows that register themselves or are abstract get an entry too, but it is
// not used.
template <int... I>
constexpr std::array<SoTypeFactory *, sizeof...(I)> standInFactories(
    std::integer_sequence<int, I...>) {
  return {{&makeStandIn<I>...}};
}
}  // namespace

void SoNode::initClasses() {
  static const std::array<SoTypeFactory *, numNodeClasses> factories =
      standInFactories(std::make_integer_sequence<int, numNodeClasses>());
  for (int i = 0; i < numNodeClasses; i++) {
    const NodeClassEntry &e = nodeClasses[i];
    if (e.initClass != nullptr) {
      e.initClass();
      continue;
    }
    SoType parent = SoType::fromName(e.parent);
    // Abstract classes use up an index as well, which keeps the numbering equal to the row
    // numbers.
    SoType::createType(parent, e.name, e.concrete ? factories[i] : nullptr,
                       static_cast<short>(nextActionMethodIndex++));
  }
}

SoNode *SoNode::copy(SbBool copyConnections) const {
  if (!copyConnections) {
    // Creates by the runtime type, so a subclass gets an instance of its own class; a type without
    // a factory yields null.
    SoNode *node = static_cast<SoNode *>(getTypeId().createInstance());
    if (node == nullptr) return nullptr;
    const SoFieldData *fd = getFieldData();
    if (fd != nullptr) fd->overlay(node, this, FALSE);
    return node;
  }

  // Through a write into memory and a read back.
  SoOutput out;
  // The buffer must come from malloc, because the output may enlarge it with realloc.
  out.setBuffer(malloc(1024), 1024, realloc);
  SoWriteAction wa(&out);
  SoNode *self = const_cast<SoNode *>(this);
  // Applying an action references and releases the node, which would delete one whose count is
  // still zero. The extra reference prevents that, and unrefNoDelete restores the count without
  // deleting.
  self->ref();
  wa.apply(self);
  self->unrefNoDelete();
  void *buf = nullptr;
  size_t size = 0;
  // Growing may have moved the buffer, so its address is asked for again; this is the pointer to
  // read from and free.
  out.getBuffer(buf, size);
  SoInput in;
  in.setBuffer(buf, size);
  SoNode *node = nullptr;
  // A failed read makes the copy null, which the caller must expect.
  if (!SoDB::read(&in, node)) node = nullptr;
  free(buf);
  return node;
}

void SoNode::writeS(SoAction *action, SoNode *node) {
  node->write(static_cast<SoWriteAction *>(action));
}

void SoNode::write(SoWriteAction *action) {
  SoOutput *out = action->getOutput();
  // The first pass only counts references, so that the second knows which nodes are shared;
  // nothing is output yet.
  if (out->getStage() == SoOutput::COUNT_REFS) {
    addWriteReference(out, FALSE);
    return;
  }
  // TRUE means the header already covered the whole node, as for a repeated use of a shared one,
  // so neither fields nor footer may follow.
  if (writeHeader(out, nullptr)) return;
  const SoFieldData *fd = getFieldData();
  if (fd != nullptr) {
    // For a class that is not built in, the Inventor file format adds a "fields" description, by
    // which a program without the class can still read the node.
    if (isBuiltIn)
      fd->write(out, this);
    else
      fd->write(out, this, "fields");
  }
  writeFooter(out);
}

void SoNode::writeInstance(SoOutput *out) {
  SoWriteAction wa(out);
  // Joins the write under way in its current pass; a plain apply would start a count and a write
  // pass of its own.
  wa.continueToApply(this);
}

SoNode::SoNode() {}

SoNode::~SoNode() {}

/*
 * Gives element classes their run-time types, their places in the state's stacks and their memory.
 * Registration hands each class an id, which serves as the type's data, as the index into
 * stackIndexById and as the number of the free list for its elements. A concrete class takes over
 * its parent's stack index if there is one, and gets a new index otherwise. Deleted elements go
 * back to their class's free list for the next allocation. initElements must run before types or
 * stack indices are used; after that, the accessors at the end fetch elements from a state and
 * record reads in open caches.
 */
#include "SoElement.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "SoAccumulatedElement.h"
#include "SoCacheElement.h"
#include "SoBBoxModelMatrixElement.h"
#include "SoClipPlaneElement.h"
#include "SoCullVolumeElement.h"
#include "SoFocalDistanceElement.h"
#include "SoGLCacheContextElement.h"
#include "SoGLClipPlaneElement.h"
#include "SoGLModelMatrixElement.h"
#include "SoGLProjectionMatrixElement.h"
#include "SoGLRenderPassElement.h"
#include "SoGLUpdateAreaElement.h"
#include "SoGLViewingMatrixElement.h"
#include "SoGLViewportRegionElement.h"
#include "SoLocalBBoxMatrixElement.h"
#include "SoModelMatrixElement.h"
#include "SoPickRayElement.h"
#include "SoProjectionMatrixElement.h"
#include "SoUnitsElement.h"
#include "SoViewVolumeElement.h"
#include "SoViewingMatrixElement.h"
#include "SoViewportRegionElement.h"
#include "SoDebugError.h"
#include "SoFloatElement.h"
#include "SoLongElement.h"
#include "SoNode.h"
#include "SoReplacedElement.h"
#include "SoState.h"
#include "SoTextureCoordinateBindingElement.h"

SoType SoElement::classTypeId;
int SoElement::classStackIndex = -1;
int SoElement::nextUniqueId = 0;
int SoElement::nextStackIndex = 0;
// Advanced by both forms of operator new and read by the constructor that runs next, so the first
// element allocated after initClass gets number 1.
int SoElement::nextAllocId = 0;
SoTypeList *SoElement::stackToType = nullptr;
// Stack index of each class by its id, with -1 for a class that has none.
int *SoElement::stackIndexById = nullptr;
int SoElement::numStackIndexById = 0;

namespace {
// Every block handed out by the element allocator starts with this
// header: the class number whose free list takes the block back (-1 for
// the heap), its size, and the free-list link.
struct BlockHeader {
  int freeList;
  // Bytes available to the element, without the header.
  size_t size;
  // Meaningful only while the block waits on a free list; it is cleared when the block is handed
  // out.
  BlockHeader *next;
  // Keeps the element that follows suitably aligned.
  alignas(std::max_align_t) unsigned char start[1];
};
// The offset of start, not sizeof, which would also count start and its padding. With 8-byte
// pointers and 16-byte maximum alignment the offset is 32, while the struct takes 48.
constexpr size_t headerSize = offsetof(BlockHeader, start);

// Heads of the free lists, indexed by class id.
BlockHeader **freeLists = nullptr;
int numFreeLists = 0;

// Makes freeLists[needed] valid, growing in steps of 10: from an empty array, 99 gives 100 lists,
// and 100 then gives 110.
void growFreeLists(int needed) {
  if (needed < numFreeLists) return;
  int n = numFreeLists;
  while (n <= needed) n += 10;
  // Zeroed memory makes every added list start out empty.
  BlockHeader **grown = static_cast<BlockHeader **>(calloc(static_cast<size_t>(n), sizeof(BlockHeader *)));
  if (freeLists != nullptr) {
    // Only the heads move. The blocks stay where they are, and the list numbers in their headers
    // remain valid.
    memcpy(grown, freeLists, static_cast<size_t>(numFreeLists) * sizeof(BlockHeader *));
    free(freeLists);
  }
  freeLists = grown;
  numFreeLists = n;
}

// The fixed order of the element classes after the five abstract bases.
// A class that is part of the program registers itself; any other is
// registered here under its name and parent, concrete but without a
// factory, so that it keeps its stack index when its class joins (and no
// state holds it until then).
struct ElementClassEntry {
  const char *name;
  const char *parent;
  void (*initClass)();
};

// The order matters twice. A parent must stand before its children, because it is looked up by
// name while the table is walked, and moving a row changes the ids and stack indices handed out
// after it.
const ElementClassEntry elementClasses[] = {
    {"SoAmbientColorElement", "SoReplacedElement", nullptr},
    {"SoCacheElement", "SoElement", SoCacheElement::initClass},
    {"SoClipPlaneElement", "SoAccumulatedElement", SoClipPlaneElement::initClass},
    {"SoComplexityElement", "SoFloatElement", nullptr},
    {"SoComplexityTypeElement", "SoLongElement", nullptr},
    {"SoCoordinateElement", "SoReplacedElement", nullptr},
    {"SoCreaseAngleElement", "SoFloatElement", nullptr},
    {"SoCullVolumeElement", "SoReplacedElement", SoCullVolumeElement::initClass},
    {"SoDiffuseColorElement", "SoReplacedElement", nullptr},
    {"SoDrawStyleElement", "SoLongElement", nullptr},
    {"SoEmissiveColorElement", "SoReplacedElement", nullptr},
    {"SoFocalDistanceElement", "SoFloatElement", SoFocalDistanceElement::initClass},
    {"SoFontNameElement", "SoReplacedElement", nullptr},
    {"SoFontSizeElement", "SoFloatElement", nullptr},
    {"SoLightAttenuationElement", "SoReplacedElement", nullptr},
    {"SoLightModelElement", "SoLongElement", nullptr},
    {"SoLinePatternElement", "SoLongElement", nullptr},
    {"SoLineWidthElement", "SoFloatElement", nullptr},
    {"SoMaterialBindingElement", "SoLongElement", nullptr},
    {"SoModelMatrixElement", "SoAccumulatedElement", SoModelMatrixElement::initClass},
    {"SoNormalBindingElement", "SoLongElement", nullptr},
    {"SoNormalElement", "SoReplacedElement", nullptr},
    {"SoPickRayElement", "SoElement", SoPickRayElement::initClass},
    {"SoPickStyleElement", "SoLongElement", nullptr},
    {"SoPointSizeElement", "SoFloatElement", nullptr},
    {"SoProfileCoordinateElement", "SoReplacedElement", nullptr},
    {"SoProfileElement", "SoAccumulatedElement", nullptr},
    {"SoProjectionMatrixElement", "SoReplacedElement", SoProjectionMatrixElement::initClass},
    {"SoShapeHintsElement", "SoElement", nullptr},
    {"SoShininessElement", "SoReplacedElement", nullptr},
    {"SoSpecularColorElement", "SoReplacedElement", nullptr},
    {"SoSwitchElement", "SoLongElement", nullptr},
    {"SoTextureBlendColorElement", "SoReplacedElement", nullptr},
    {"SoTextureCoordinateBindingElement", "SoLongElement", SoTextureCoordinateBindingElement::initClass},
    {"SoTextureCoordinateElement", "SoReplacedElement", nullptr},
    {"SoTextureImageElement", "SoReplacedElement", nullptr},
    {"SoTextureMatrixElement", "SoAccumulatedElement", nullptr},
    {"SoTextureModelElement", "SoLongElement", nullptr},
    {"SoTextureWrapSElement", "SoLongElement", nullptr},
    {"SoTextureWrapTElement", "SoLongElement", nullptr},
    {"SoTransparencyElement", "SoReplacedElement", nullptr},
    {"SoUnitsElement", "SoLongElement", SoUnitsElement::initClass},
    {"SoViewVolumeElement", "SoReplacedElement", SoViewVolumeElement::initClass},
    {"SoViewingMatrixElement", "SoReplacedElement", SoViewingMatrixElement::initClass},
    {"SoViewportRegionElement", "SoElement", SoViewportRegionElement::initClass},
    {"SoCurrentGLMaterialElement", "SoElement", nullptr},
    {"SoGLAmbientColorElement", "SoAmbientColorElement", nullptr},
    {"SoGLCacheContextElement", "SoElement", SoGLCacheContextElement::initClass},
    {"SoGLClipPlaneElement", "SoClipPlaneElement", SoGLClipPlaneElement::initClass},
    {"SoGLColorIndexElement", "SoReplacedElement", nullptr},
    {"SoGLCoordinateElement", "SoCoordinateElement", nullptr},
    {"SoGLDiffuseColorElement", "SoDiffuseColorElement", nullptr},
    {"SoGLDrawStyleElement", "SoDrawStyleElement", nullptr},
    {"SoGLEmissiveColorElement", "SoEmissiveColorElement", nullptr},
    {"SoGLLightIdElement", "SoLongElement", nullptr},
    {"SoGLLightModelElement", "SoLightModelElement", nullptr},
    {"SoGLLinePatternElement", "SoLinePatternElement", nullptr},
    {"SoGLLineWidthElement", "SoLineWidthElement", nullptr},
    {"SoGLMaterialIndexElement", "SoReplacedElement", nullptr},
    {"SoGLModelMatrixElement", "SoModelMatrixElement", SoGLModelMatrixElement::initClass},
    {"SoGLNormalElement", "SoNormalElement", nullptr},
    {"SoGLPointSizeElement", "SoPointSizeElement", nullptr},
    {"SoGLPolygonStippleElement", "SoElement", nullptr},
    {"SoGLProjectionMatrixElement", "SoProjectionMatrixElement", SoGLProjectionMatrixElement::initClass},
    {"SoGLRenderPassElement", "SoElement", SoGLRenderPassElement::initClass},
    {"SoGLShapeHintsElement", "SoShapeHintsElement", nullptr},
    {"SoGLShininessElement", "SoShininessElement", nullptr},
    {"SoGLSpecularColorElement", "SoSpecularColorElement", nullptr},
    {"SoGLTextureBlendColorElement", "SoTextureBlendColorElement", nullptr},
    {"SoGLTextureCoordinateElement", "SoTextureCoordinateElement", nullptr},
    {"SoGLTextureEnabledElement", "SoLongElement", nullptr},
    {"SoGLTextureImageElement", "SoTextureImageElement", nullptr},
    {"SoGLTextureMatrixElement", "SoTextureMatrixElement", nullptr},
    {"SoGLTextureModelElement", "SoTextureModelElement", nullptr},
    {"SoGLTextureQualityElement", "SoFloatElement", nullptr},
    {"SoGLTextureWrapSElement", "SoTextureWrapSElement", nullptr},
    {"SoGLTextureWrapTElement", "SoTextureWrapTElement", nullptr},
    {"SoGLUpdateAreaElement", "SoElement", SoGLUpdateAreaElement::initClass},
    {"SoGLViewingMatrixElement", "SoViewingMatrixElement", SoGLViewingMatrixElement::initClass},
    {"SoGLViewportRegionElement", "SoViewportRegionElement", SoGLViewportRegionElement::initClass},
    {"SoBBoxModelMatrixElement", "SoModelMatrixElement", SoBBoxModelMatrixElement::initClass},
    {"SoLocalBBoxMatrixElement", "SoElement", SoLocalBBoxMatrixElement::initClass},
};
}  // namespace

void SoElement::initClass() {
  // The counters restart before anything is numbered, so the root below receives id 0.
  nextStackIndex = 0;
  nextUniqueId = 0;
  nextAllocId = 0;
  growFreeLists(99);
  delete stackToType;
  stackToType = new SoTypeList;
  // The root does not go through registerClass. Its slot in stackIndexById keeps the -1 that is
  // filled in when that array grows.
  classTypeId = SoType::createType(SoType::badType(), "Element", nullptr,
                                   static_cast<short>(createUniqueId()));
  classStackIndex = -1;
}

void SoElement::initElements() {
  SoElement::initClass();
  SoAccumulatedElement::initClass();
  SoReplacedElement::initClass();
  SoLongElement::initClass();
  SoFloatElement::initClass();
  const int count = static_cast<int>(sizeof(elementClasses) / sizeof(elementClasses[0]));
  for (int i = 0; i < count; i++) {
    const ElementClassEntry &e = elementClasses[i];
    if (e.initClass != nullptr) {
      e.initClass();
      continue;
    }
    SbName parentName(e.parent);
    // The root is registered as "Element", not "SoElement", so its type is taken from the class
    // instead of being looked up by name.
    SoType parent = (parentName == "SoElement")              ? SoElement::getClassTypeId()
                    : (parentName == "SoAccumulatedElement") ? SoAccumulatedElement::getClassTypeId()
                                                             : SoType::fromName(parentName);
    // Not needed here: registerClass also stores the index in stackIndexById, where getStackIndex
    // finds it.
    int stack;
    registerClass(parent, e.name, nullptr, TRUE, stack);
  }
}

int SoElement::createUniqueId() {
  // The class has its free list before its type exists.
  growFreeLists(nextUniqueId);
  return nextUniqueId++;
}

SoType SoElement::registerClass(SoType parent, const char *name, SoTypeFactory *factory,
                                SbBool concrete, int &stackIndexOut) {
  int id = createUniqueId();
  SoType type = SoType::createType(parent, name, factory, static_cast<short>(id));
  stackIndexOut = -1;
  if (concrete) {
    // A class derived from a concrete one shares its stack, so that either can stand in the same
    // place of a state. SoGLAmbientColorElement, for example, gets the index of
    // SoAmbientColorElement. A parent without an index yields -1, and a new stack is made.
    int parentStack = getStackIndex(parent);
    stackIndexOut = (parentStack >= 0) ? parentStack : createStackIndex(type);
  }
  if (id >= numStackIndexById) {
    // Grows by 32 entries at a time: id 32 with 32 entries leads to 64.
    int n = numStackIndexById + 32;
    while (n <= id) n += 32;
    int *grown = new int[n];
    // New entries start at -1, so an id not yet stored reads as having no stack.
    for (int i = 0; i < n; i++) grown[i] = (i < numStackIndexById) ? stackIndexById[i] : -1;
    delete[] stackIndexById;
    stackIndexById = grown;
    numStackIndexById = n;
  }
  stackIndexById[id] = stackIndexOut;
  return type;
}

int SoElement::getStackIndex(SoType type) {
  // The data of a type outside the element classes is not an element id, so it must not reach the
  // array.
  if (type.isBad() || !type.isDerivedFrom(classTypeId)) return -1;
  // The id was stored as a short. Going through unsigned short restores ids above 32767: 40000 is
  // held as -25536 and comes back as 40000.
  int id = static_cast<unsigned short>(type.getData());
  return (id < numStackIndexById) ? stackIndexById[id] : -1;
}

int SoElement::createStackIndex(SoType id) {
  int index = nextStackIndex++;
  // The class that opens a stack is the one recorded for it; classes that share the stack later do
  // not replace it.
  stackToType->set(index, id);
  return index;
}

// Gives the class that first received the index, which may be a base of the element actually on
// that stack. A bad type comes back for an index not handed out, or before initClass has made the
// list.
SoType SoElement::getIdFromStackIndex(int stackIndex) {
  if (stackToType == nullptr || stackIndex < 0 || stackIndex >= nextStackIndex)
    return SoType::badType();
  return (*stackToType)[stackIndex];
}

// Takes memory from the free list of the given type, so the type should be that of the class being
// constructed.
void *SoElement::operator new(size_t size, SoType type) {
  int list = static_cast<unsigned short>(type.getData());
  growFreeLists(list);
  BlockHeader *block = freeLists[list];
  // Only the head of the list is tried. If it is too small it stays there and a new block comes
  // from the heap. A larger one is reused and keeps its recorded size, so a 48-byte block that
  // serves 40 bytes can later serve 48 again.
  if (block != nullptr && block->size >= size) {
    freeLists[list] = block->next;
  } else {
    block = static_cast<BlockHeader *>(::operator new(headerSize + size));
    block->freeList = list;
    block->size = size;
  }
  block->next = nullptr;
  // The constructor takes the allocation number.
  nextAllocId++;
  // The caller sees only the part after the header; operator delete steps back by the same
  // distance.
  return block->start;
}

void *SoElement::operator new(size_t size) {
  BlockHeader *block = static_cast<BlockHeader *>(::operator new(headerSize + size));
  // Without a type there is no list to return to, and -1 sends the block back to the heap on
  // deletion.
  block->freeList = -1;
  block->size = size;
  block->next = nullptr;
  nextAllocId++;
  return block->start;
}

// The pointer must come from one of the two operators above, since the header in front of it
// decides where the block goes.
void SoElement::operator delete(void *ptr) {
  if (ptr == nullptr) return;
  BlockHeader *block =
      reinterpret_cast<BlockHeader *>(static_cast<unsigned char *>(ptr) - headerSize);
  if (block->freeList < 0 || block->freeList >= numFreeLists) {
    ::operator delete(block);
    return;
  }
  // The block goes to the front, so the one freed last is reused first. Its memory is kept for the
  // class and not returned to the heap.
  block->next = freeLists[block->freeList];
  freeLists[block->freeList] = block;
}

// A new element belongs to no stack yet: the index is -1 and both links are null.
SoElement::SoElement()
    : stackIndex(-1),
      allocId(nextAllocId),
      nextInStack(nullptr),
      nextInState(nullptr),
      depth(0),
      overridden(FALSE) {}

SoElement::~SoElement() {}

// The hooks from here to print do nothing by default, so a subclass overrides only those it needs.
void SoElement::init(SoState *) {}

void SoElement::push(SoState *) {}

void SoElement::pop(SoState *, const SoElement *) {}

void SoElement::print(FILE *) const {}

void SoElement::captureThis(SoState *state) const { SoCacheElement::addElement(state, this); }

// Elements are recorded only while a cache is open; otherwise there is nothing to add them to.
void SoElement::capture(SoState *state) const {
  if (state->isCacheOpen()) captureThis(state);
}

// For reading. An element fetched while a cache is open is recorded there, so that the cache knows
// what it was built from. NULL comes back for a null state or when the state has no such element.
const SoElement *SoElement::getConstElement(SoState *state, int stackIndex) {
  if (state == nullptr) return nullptr;
  const SoElement *elt = state->getConstElement(stackIndex);
  if (elt != nullptr && state->isCacheOpen()) elt->captureThis(state);
  return elt;
}

// For changing an element, so nothing is recorded as read. The state is also told whether the node
// asking has its override flag set; a null node counts as not overriding.
SoElement *SoElement::getElement(SoState *state, int stackIndex, SoNode *node) {
  if (state == nullptr) return nullptr;
  return state->getElement(stackIndex, node != nullptr && node->isOverride());
}

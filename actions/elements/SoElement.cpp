/*
 * Registers the element classes, allocates their instances and gives nodes access to the elements
 * of a state. Registration gives each class a number, which picks its free list and reuse slot,
 * and gives concrete classes a stack index, which a derived class shares with its concrete parent.
 * initElements must run before elements are used, since the lookups and the typed operator new
 * rest on those numbers. Reading through getConstElement also records the element in the open
 * caches, while getElement fetches an instance to write to and records nothing itself.
 */
#include "SoElement.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "SoDebugError.h"
#include "SoFloatElement.h"
#include "SoLongElement.h"
#include "SoReplacedElement.h"
#include "SoAccumulatedElement.h"
#include "SoAmbientColorElement.h"
#include "SoBBoxModelMatrixElement.h"
#include "SoCacheElement.h"
#include "SoClipPlaneElement.h"
#include "SoComplexityElement.h"
#include "SoComplexityTypeElement.h"
#include "SoCoordinateElement.h"
#include "SoCreaseAngleElement.h"
#include "SoCullVolumeElement.h"
#include "SoCurrentGLMaterialElement.h"
#include "SoDiffuseColorElement.h"
#include "SoDrawStyleElement.h"
#include "SoEmissiveColorElement.h"
#include "SoFocalDistanceElement.h"
#include "SoFontNameElement.h"
#include "SoFontSizeElement.h"
#include "SoGLAmbientColorElement.h"
#include "SoGLCacheContextElement.h"
#include "SoGLClipPlaneElement.h"
#include "SoGLColorIndexElement.h"
#include "SoGLCoordinateElement.h"
#include "SoGLDiffuseColorElement.h"
#include "SoGLDrawStyleElement.h"
#include "SoGLEmissiveColorElement.h"
#include "SoGLLightIdElement.h"
#include "SoGLLightModelElement.h"
#include "SoGLLinePatternElement.h"
#include "SoGLLineWidthElement.h"
#include "SoGLMaterialIndexElement.h"
#include "SoGLModelMatrixElement.h"
#include "SoGLNormalElement.h"
#include "SoGLPointSizeElement.h"
#include "SoGLPolygonStippleElement.h"
#include "SoGLProjectionMatrixElement.h"
#include "SoGLRenderPassElement.h"
#include "SoGLShapeHintsElement.h"
#include "SoGLShininessElement.h"
#include "SoGLSpecularColorElement.h"
#include "SoGLTextureBlendColorElement.h"
#include "SoGLTextureCoordinateElement.h"
#include "SoGLTextureEnabledElement.h"
#include "SoGLTextureImageElement.h"
#include "SoGLTextureMatrixElement.h"
#include "SoGLTextureModelElement.h"
#include "SoGLTextureQualityElement.h"
#include "SoGLTextureWrapSElement.h"
#include "SoGLTextureWrapTElement.h"
#include "SoGLUpdateAreaElement.h"
#include "SoGLViewingMatrixElement.h"
#include "SoGLViewportRegionElement.h"
#include "SoLightAttenuationElement.h"
#include "SoLightModelElement.h"
#include "SoLinePatternElement.h"
#include "SoLineWidthElement.h"
#include "SoLocalBBoxMatrixElement.h"
#include "SoMaterialBindingElement.h"
#include "SoModelMatrixElement.h"
#include "SoNormalBindingElement.h"
#include "SoNormalElement.h"
#include "SoPickRayElement.h"
#include "SoPickStyleElement.h"
#include "SoPointSizeElement.h"
#include "SoProfileCoordinateElement.h"
#include "SoProfileElement.h"
#include "SoProjectionMatrixElement.h"
#include "SoShapeHintsElement.h"
#include "SoShininessElement.h"
#include "SoSpecularColorElement.h"
#include "SoSwitchElement.h"
#include "SoTextureBlendColorElement.h"
#include "SoTextureCoordinateBindingElement.h"
#include "SoTextureCoordinateElement.h"
#include "SoTextureImageElement.h"
#include "SoTextureMatrixElement.h"
#include "SoTextureModelElement.h"
#include "SoTextureWrapSElement.h"
#include "SoTextureWrapTElement.h"
#include "SoTransparencyElement.h"
#include "SoUnitsElement.h"
#include "SoViewVolumeElement.h"
#include "SoViewingMatrixElement.h"
#include "SoViewportRegionElement.h"
#include "SoNode.h"
#include "SoState.h"

SoType SoElement::classTypeId;
// The base class is never given a place in the state, so its index stays -1.
int SoElement::classStackIndex = -1;
// Counts class numbers, which differ from stack indices: abstract classes and derived classes that
// share an index still take a number of their own.
int SoElement::nextUniqueId = 0;
int SoElement::nextStackIndex = 0;
// Advanced by both forms of operator new and read by the constructor.
int SoElement::nextAllocId = 0;
SoTypeList *SoElement::stackToType = nullptr;
// Indexed by class number; each slot holds the reuse flag and a chain of kept instances linked
// through nextInState.
SoElement::ReuseSlot *SoElement::reuseSlots = nullptr;
int SoElement::numReuseSlots = 0;
// Maps a class number to its stack index, with -1 for a class that has none.
int *SoElement::stackIndexById = nullptr;
int SoElement::numStackIndexById = 0;

namespace {
// Every block handed out by the element allocator starts with this
// header: the class number whose free list takes the block back (-1 for
// the heap), its size, and the free-list link.
struct BlockHeader {
  int freeList;
  // The element size asked for, without the header; the typed operator new compares it before
  // using the block again.
  size_t size;
  // Has a meaning only while the block waits on a free list.
  BlockHeader *next;
  // Keeps the element that follows suitably aligned.
  alignas(std::max_align_t) unsigned char start[1];
};
// operator new returns the address this far into the block, and operator delete steps back by the
// same amount to find the header.
constexpr size_t headerSize = offsetof(BlockHeader, start);

// Heads of the free lists, indexed by class number; null means the list is empty.
BlockHeader **freeLists = nullptr;
int numFreeLists = 0;
// Moves an array to a larger zeroed one and frees the old. Elements are copied as raw bytes, so T
// must be a plain type for which all zero bits mean empty, such as a null pointer or a slot that
// is off.
template <class T>
T *grownArray(T *old, int oldCount, int newCount) {
  T *grown = static_cast<T *>(calloc(static_cast<size_t>(newCount), sizeof(T)));
  if (old != nullptr) {
    memcpy(grown, old, static_cast<size_t>(oldCount) * sizeof(T));
    free(old);
  }
  return grown;
}

void growFreeLists(int needed) {
  // needed is an index, not a count: with 100 lists, 99 fits and 100 grows the array to 110.
  if (needed < numFreeLists) return;
  int n = numFreeLists;
  while (n <= needed) n += 10;
  freeLists = grownArray(freeLists, numFreeLists, n);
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

// A base must stand before the classes derived from it, because registerClass looks up the
// parent's stack index: SoGLDrawStyleElement can share the index of SoDrawStyleElement only once
// that exists. Moving an entry also changes the numbers of the classes after it.
const ElementClassEntry elementClasses[] = {
    {"SoAmbientColorElement", "SoReplacedElement", SoAmbientColorElement::initClass},
    {"SoCacheElement", "SoElement", SoCacheElement::initClass},
    {"SoClipPlaneElement", "SoAccumulatedElement", SoClipPlaneElement::initClass},
    {"SoComplexityElement", "SoFloatElement", SoComplexityElement::initClass},
    {"SoComplexityTypeElement", "SoLongElement", SoComplexityTypeElement::initClass},
    {"SoCoordinateElement", "SoReplacedElement", SoCoordinateElement::initClass},
    {"SoCreaseAngleElement", "SoFloatElement", SoCreaseAngleElement::initClass},
    {"SoCullVolumeElement", "SoReplacedElement", SoCullVolumeElement::initClass},
    {"SoDiffuseColorElement", "SoReplacedElement", SoDiffuseColorElement::initClass},
    {"SoDrawStyleElement", "SoLongElement", SoDrawStyleElement::initClass},
    {"SoEmissiveColorElement", "SoReplacedElement", SoEmissiveColorElement::initClass},
    {"SoFocalDistanceElement", "SoFloatElement", SoFocalDistanceElement::initClass},
    {"SoFontNameElement", "SoReplacedElement", SoFontNameElement::initClass},
    {"SoFontSizeElement", "SoFloatElement", SoFontSizeElement::initClass},
    {"SoLightAttenuationElement", "SoReplacedElement", SoLightAttenuationElement::initClass},
    {"SoLightModelElement", "SoLongElement", SoLightModelElement::initClass},
    {"SoLinePatternElement", "SoLongElement", SoLinePatternElement::initClass},
    {"SoLineWidthElement", "SoFloatElement", SoLineWidthElement::initClass},
    {"SoMaterialBindingElement", "SoLongElement", SoMaterialBindingElement::initClass},
    {"SoModelMatrixElement", "SoAccumulatedElement", SoModelMatrixElement::initClass},
    {"SoNormalBindingElement", "SoLongElement", SoNormalBindingElement::initClass},
    {"SoNormalElement", "SoReplacedElement", SoNormalElement::initClass},
    {"SoPickRayElement", "SoElement", SoPickRayElement::initClass},
    {"SoPickStyleElement", "SoLongElement", SoPickStyleElement::initClass},
    {"SoPointSizeElement", "SoFloatElement", SoPointSizeElement::initClass},
    {"SoProfileCoordinateElement", "SoReplacedElement", SoProfileCoordinateElement::initClass},
    {"SoProfileElement", "SoAccumulatedElement", SoProfileElement::initClass},
    {"SoProjectionMatrixElement", "SoReplacedElement", SoProjectionMatrixElement::initClass},
    {"SoShapeHintsElement", "SoElement", SoShapeHintsElement::initClass},
    {"SoShininessElement", "SoReplacedElement", SoShininessElement::initClass},
    {"SoSpecularColorElement", "SoReplacedElement", SoSpecularColorElement::initClass},
    {"SoSwitchElement", "SoLongElement", SoSwitchElement::initClass},
    {"SoTextureBlendColorElement", "SoReplacedElement", SoTextureBlendColorElement::initClass},
    {"SoTextureCoordinateBindingElement", "SoLongElement", SoTextureCoordinateBindingElement::initClass},
    {"SoTextureCoordinateElement", "SoReplacedElement", SoTextureCoordinateElement::initClass},
    {"SoTextureImageElement", "SoReplacedElement", SoTextureImageElement::initClass},
    {"SoTextureMatrixElement", "SoAccumulatedElement", SoTextureMatrixElement::initClass},
    {"SoTextureModelElement", "SoLongElement", SoTextureModelElement::initClass},
    {"SoTextureWrapSElement", "SoLongElement", SoTextureWrapSElement::initClass},
    {"SoTextureWrapTElement", "SoLongElement", SoTextureWrapTElement::initClass},
    {"SoTransparencyElement", "SoReplacedElement", SoTransparencyElement::initClass},
    {"SoUnitsElement", "SoLongElement", SoUnitsElement::initClass},
    {"SoViewVolumeElement", "SoReplacedElement", SoViewVolumeElement::initClass},
    {"SoViewingMatrixElement", "SoReplacedElement", SoViewingMatrixElement::initClass},
    {"SoViewportRegionElement", "SoElement", SoViewportRegionElement::initClass},
    {"SoCurrentGLMaterialElement", "SoElement", SoCurrentGLMaterialElement::initClass},
    {"SoGLAmbientColorElement", "SoAmbientColorElement", SoGLAmbientColorElement::initClass},
    {"SoGLCacheContextElement", "SoElement", SoGLCacheContextElement::initClass},
    {"SoGLClipPlaneElement", "SoClipPlaneElement", SoGLClipPlaneElement::initClass},
    {"SoGLColorIndexElement", "SoReplacedElement", SoGLColorIndexElement::initClass},
    {"SoGLCoordinateElement", "SoCoordinateElement", SoGLCoordinateElement::initClass},
    {"SoGLDiffuseColorElement", "SoDiffuseColorElement", SoGLDiffuseColorElement::initClass},
    {"SoGLDrawStyleElement", "SoDrawStyleElement", SoGLDrawStyleElement::initClass},
    {"SoGLEmissiveColorElement", "SoEmissiveColorElement", SoGLEmissiveColorElement::initClass},
    {"SoGLLightIdElement", "SoLongElement", SoGLLightIdElement::initClass},
    {"SoGLLightModelElement", "SoLightModelElement", SoGLLightModelElement::initClass},
    {"SoGLLinePatternElement", "SoLinePatternElement", SoGLLinePatternElement::initClass},
    {"SoGLLineWidthElement", "SoLineWidthElement", SoGLLineWidthElement::initClass},
    {"SoGLMaterialIndexElement", "SoReplacedElement", SoGLMaterialIndexElement::initClass},
    {"SoGLModelMatrixElement", "SoModelMatrixElement", SoGLModelMatrixElement::initClass},
    {"SoGLNormalElement", "SoNormalElement", SoGLNormalElement::initClass},
    {"SoGLPointSizeElement", "SoPointSizeElement", SoGLPointSizeElement::initClass},
    {"SoGLPolygonStippleElement", "SoElement", SoGLPolygonStippleElement::initClass},
    {"SoGLProjectionMatrixElement", "SoProjectionMatrixElement", SoGLProjectionMatrixElement::initClass},
    {"SoGLRenderPassElement", "SoElement", SoGLRenderPassElement::initClass},
    {"SoGLShapeHintsElement", "SoShapeHintsElement", SoGLShapeHintsElement::initClass},
    {"SoGLShininessElement", "SoShininessElement", SoGLShininessElement::initClass},
    {"SoGLSpecularColorElement", "SoSpecularColorElement", SoGLSpecularColorElement::initClass},
    {"SoGLTextureBlendColorElement", "SoTextureBlendColorElement", SoGLTextureBlendColorElement::initClass},
    {"SoGLTextureCoordinateElement", "SoTextureCoordinateElement", SoGLTextureCoordinateElement::initClass},
    {"SoGLTextureEnabledElement", "SoLongElement", SoGLTextureEnabledElement::initClass},
    {"SoGLTextureImageElement", "SoTextureImageElement", SoGLTextureImageElement::initClass},
    {"SoGLTextureMatrixElement", "SoTextureMatrixElement", SoGLTextureMatrixElement::initClass},
    {"SoGLTextureModelElement", "SoTextureModelElement", SoGLTextureModelElement::initClass},
    {"SoGLTextureQualityElement", "SoFloatElement", SoGLTextureQualityElement::initClass},
    {"SoGLTextureWrapSElement", "SoTextureWrapSElement", SoGLTextureWrapSElement::initClass},
    {"SoGLTextureWrapTElement", "SoTextureWrapTElement", SoGLTextureWrapTElement::initClass},
    {"SoGLUpdateAreaElement", "SoElement", SoGLUpdateAreaElement::initClass},
    {"SoGLViewingMatrixElement", "SoViewingMatrixElement", SoGLViewingMatrixElement::initClass},
    {"SoGLViewportRegionElement", "SoViewportRegionElement", SoGLViewportRegionElement::initClass},
    {"SoBBoxModelMatrixElement", "SoModelMatrixElement", SoBBoxModelMatrixElement::initClass},
    {"SoLocalBBoxMatrixElement", "SoElement", SoLocalBBoxMatrixElement::initClass},
};
}  // namespace

// Resets the numbering and makes the root type. It must run before any other element class
// registers, as they need its type as an ancestor and the counters at 0.
void SoElement::initClass() {
  nextStackIndex = 0;
  nextUniqueId = 0;
  nextAllocId = 0;
  // Makes lists 0 to 99 at once, so that the first hundred classes need no growth.
  growFreeLists(99);
  // Class numbers are given again from 0: no class is reused at push
  // until it says so anew.
  for (int i = 0; i < numReuseSlots; i++) {
    reuseSlots[i].on = FALSE;
    // Kept instances are freed because their slot number may soon belong to another class.
    while (reuseSlots[i].kept != nullptr) {
      SoElement *kept = reuseSlots[i].kept;
      // The link is read before the delete, which puts the memory back on a free list.
      reuseSlots[i].kept = kept->nextInState;
      delete kept;
    }
  }
  delete stackToType;
  stackToType = new SoTypeList;
  // The root takes class number 0 and does not go through registerClass, so its entry in
  // stackIndexById stays -1 and a concrete class directly below it gets a stack index of its own.
  classTypeId = SoType::createType(SoType::badType(), "Element", nullptr, static_cast<short>(createUniqueId()));
  classStackIndex = -1;
}

// Registers the root, then the four general bases, then the table in order. The bases come first
// because the table's classes derive from them.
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
    SoType parent = (parentName == "SoElement")              ? SoElement::getClassTypeId()
                    : (parentName == "SoAccumulatedElement") ? SoAccumulatedElement::getClassTypeId()
                                                             : SoType::fromName(parentName);
    int stack;
    registerClass(parent, e.name, nullptr, TRUE, stack);
  }
}

int SoElement::createUniqueId() {
  // The list for the new number is made before the number is given out, so each registered class
  // has one.
  growFreeLists(nextUniqueId);
  return nextUniqueId++;
}

// Creates the type with its class number as the type's data and settles its stack index: -1 for an
// abstract class, the parent's for a class below a concrete one, and otherwise a new one.
SoType SoElement::registerClass(SoType parent, const char *name, SoTypeFactory *factory, SbBool concrete,
                                int &stackIndexOut) {
  int id = createUniqueId();
  SoType type = SoType::createType(parent, name, factory, static_cast<short>(id));
  stackIndexOut = -1;
  if (concrete) {
    int parentStack = getStackIndex(parent);
    // Sharing the parent's index lets a derived element stand in the same place of the state, so
    // code that asks for the base finds it.
    stackIndexOut = (parentStack >= 0) ? parentStack : createStackIndex(type);
  }
  // The table grows in steps of 32: number 0 makes 32 entries and number 40 makes 64.
  if (id >= numStackIndexById) {
    int n = numStackIndexById + 32;
    while (n <= id) n += 32;
    int *grown = new int[n];
    // New entries start at -1, so a number not yet registered reads as having no index.
    for (int i = 0; i < n; i++) grown[i] = (i < numStackIndexById) ? stackIndexById[i] : -1;
    delete[] stackIndexById;
    stackIndexById = grown;
    numStackIndexById = n;
  }
  stackIndexById[id] = stackIndexOut;
  return type;
}

int SoElement::getStackIndex(SoType type) {
  // Class numbers mean something only for element types, so any other type is turned away before
  // its data is used.
  if (type.isBad() || !type.isDerivedFrom(classTypeId)) return -1;
  // The number was stored as a short; reading it as unsigned turns a stored -25536 back into
  // 40000.
  int id = static_cast<unsigned short>(type.getData());
  return (id < numStackIndexById) ? stackIndexById[id] : -1;
}

int SoElement::createStackIndex(SoType id) {
  int index = nextStackIndex++;
  // Records the class that created the index; classes that later share it do not pass through
  // here.
  stackToType->set(index, id);
  return index;
}

SoType SoElement::getIdFromStackIndex(int stackIndex) {
  // Indices run from 0 to nextStackIndex - 1; anything else, or a call before initClass, gives the
  // bad type.
  if (stackToType == nullptr || stackIndex < 0 || stackIndex >= nextStackIndex) return SoType::badType();
  return (*stackToType)[stackIndex];
}

namespace {
// Blocks of the free lists are carved from chunks: they go back to their
// free list, never to the heap, so a chunk is never given back either (the
// chunks stay linked, each starting with the one made before it).
constexpr size_t kChunkBytes = size_t(64) << 10;
// Also the space set aside at the start of a chunk for its link, so that the first block is
// aligned.
constexpr size_t kBlockAlign = alignof(std::max_align_t);
// The unused part of the current chunk lies between chunkNext and chunkEnd; both are null until
// the first chunk is made.
unsigned char *chunkNext = nullptr;
unsigned char *chunkEnd = nullptr;
void *lastChunk = nullptr;

BlockHeader *carveBlock(size_t bytes) {
  // Rounds up to a multiple of the alignment, which is a power of two: with 16, 100 bytes become
  // 112. This keeps the following block aligned too.
  bytes = (bytes + kBlockAlign - 1) & ~(kBlockAlign - 1);
  // Anything over 8192 bytes gets an allocation of its own, so that one large element does not use
  // up much of a chunk.
  if (bytes > kChunkBytes / 8) return static_cast<BlockHeader *>(::operator new(bytes));
  // When the rest of the chunk is too small it is left unused and a new chunk is started.
  if (chunkNext == nullptr || size_t(chunkEnd - chunkNext) < bytes) {
    unsigned char *chunk = static_cast<unsigned char *>(::operator new(kChunkBytes));
    // The link to the previous chunk is written before lastChunk moves on, which keeps every chunk
    // reachable.
    memcpy(chunk, &lastChunk, sizeof lastChunk);
    lastChunk = chunk;
    chunkNext = chunk + kBlockAlign;
    chunkEnd = chunk + kChunkBytes;
  }
  BlockHeader *block = reinterpret_cast<BlockHeader *>(chunkNext);
  chunkNext += bytes;
  return block;
}
}  // namespace

// While above 0, the typed operator new takes memory from the heap. A count rather than a flag
// lets FromHeap objects nest: the inner one's end leaves the outer one in force.
int SoElement::fromHeap = 0;

SoElement::FromHeap::FromHeap() { fromHeap++; }

SoElement::FromHeap::~FromHeap() { fromHeap--; }

// Takes the block at the head of the class's free list, or carves a new one when the list is empty
// or that block is too small.
void *SoElement::operator new(size_t size, SoType type) {
  // This calls the class's own untyped form, which marks the block with -1, so it returns to the
  // heap even if it is deleted after the FromHeap object is gone.
  if (fromHeap > 0) return operator new(size);
  int list = static_cast<unsigned short>(type.getData());
  if (list >= numFreeLists) growFreeLists(list);
  BlockHeader *block = freeLists[list];
  // The size needs checking because initClass hands out class numbers anew while the free lists
  // keep their blocks, so a list may hold blocks made for a smaller class. Only the head is looked
  // at.
  if (block != nullptr && block->size >= size) {
    freeLists[list] = block->next;
  } else {
    block = carveBlock(headerSize + size);
    block->freeList = list;
    // Set only for a new block; a reused one keeps its first size, which may be larger than this
    // request.
    block->size = size;
  }
  block->next = nullptr;
  // The constructor takes the allocation number.
  nextAllocId++;
  return block->start;
}

void *SoElement::operator new(size_t size) {
  BlockHeader *block = static_cast<BlockHeader *>(::operator new(headerSize + size));
  block->freeList = -1;
  block->size = size;
  block->next = nullptr;
  nextAllocId++;
  return block->start;
}

// The header alone decides where the memory goes, so the caller need not know which operator new
// made the element.
void SoElement::operator delete(void *ptr) {
  if (ptr == nullptr) return;
  BlockHeader *block = reinterpret_cast<BlockHeader *>(static_cast<unsigned char *>(ptr) - headerSize);
  if (block->freeList < 0 || block->freeList >= numFreeLists) {
    ::operator delete(block);
    return;
  }
  // The block goes to the head of its list and is the first one taken by the next allocation of
  // that class.
  block->next = freeLists[block->freeList];
  freeLists[block->freeList] = block;
}

// Marks the class's reuse slot. Such a class must set all the state it relies on in push, since an
// instance may come back with the contents of its former use.
void SoElement::setReusedAtPush(SoType type) {
  const int id = static_cast<unsigned short>(type.getData());
  if (id >= numReuseSlots) {
    int n = numReuseSlots;
    while (n <= id) n += 32;
    // The added slots are zeroed, which means off and with nothing kept.
    reuseSlots = grownArray(reuseSlots, numReuseSlots, n);
    numReuseSlots = n;
  }
  reuseSlots[id].on = TRUE;
}

// allocId copies the counter that operator new has just advanced; an element built without
// operator new would repeat the latest number.
SoElement::SoElement()
    : stackIndex(-1), allocId(nextAllocId), nextInStack(nullptr), nextInState(nullptr), depth(0), overridden(FALSE) {}

SoElement::~SoElement() {}

// The default hooks do nothing, so a class that holds values has to set and inherit them in its
// own init and push.
void SoElement::init(SoState *) {}

void SoElement::push(SoState *) {}

void SoElement::pop(SoState *, const SoElement *) {}

void SoElement::print(FILE *) const {}

void SoElement::captureThis(SoState *state) const { SoCacheElement::addElement(state, this); }

void SoElement::capture(SoState *state) const {
  // The check spares the walk through the caches when none is open. state must not be null here,
  // unlike in getConstElement.
  if (state->isCacheOpen()) captureThis(state);
}

const SoElement *SoElement::getConstElement(SoState *state, int stackIndex) {
  if (state == nullptr) return nullptr;
  const SoElement *elt = state->getConstElement(stackIndex);
  // Merely reading an element makes the open caches depend on it. Code that reads by another way
  // has to call capture itself, or a cache could be used again after the value has changed.
  if (elt != nullptr && state->isCacheOpen()) elt->captureThis(state);
  return elt;
}

SoElement *SoElement::getElement(SoState *state, int stackIndex, SoNode *node) {
  if (state == nullptr) return nullptr;
  // A null node counts as one that does not override. The result may be null, and the set methods
  // of the elements then leave the state as it is.
  return state->getElement(stackIndex, node != nullptr && node->isOverride());
}

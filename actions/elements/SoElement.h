#ifndef GLIMMORA_SOELEMENT_H
#define GLIMMORA_SOELEMENT_H

#include <cstddef>
#include <cstdio>

#include "SbBasic.h"
#include "SoType.h"

class SoNode;
class SoState;

// Base of the traversal state's elements. Each element class has a stack
// index (a class derived from a concrete element shares its parent's
// stack); the state keeps one stack of element instances per index. An
// element read while a cache is being built becomes that cache's
// dependency. Instances come from per-class free lists, so a traversal in
// its steady state allocates nothing.
class SoElement {
 public:
  virtual ~SoElement();

  static void initClass();
  // Registers the element base class and every element class, in their
  // fixed order (which fixes the stack indices).
  static void initElements();
  static SoType getClassTypeId() { return classTypeId; }
  static int getClassStackIndex() { return classStackIndex; }
  SoType getTypeId() const { return typeId; }
  int getStackIndex() const { return stackIndex; }
  int getDepth() const { return depth; }
  void setDepth(int d) { depth = d; }
  // The instance this one covers in its stack (NULL at the bottom).
  SoElement *getNextInStack() const { return nextInStack; }
  SbBool isOverridden() const { return overridden; }

  // Sets the bottom instance of a stack to its default.
  virtual void init(SoState *state);
  // A new instance at a deeper level, linked over the one it covers.
  virtual void push(SoState *state);
  // Called on the instance that is current again after a pop.
  virtual void pop(SoState *state, const SoElement *prevTopElement);
  virtual void print(FILE *fp) const;
  // Whether the element's value equals that of a recorded copy.
  virtual SbBool matches(const SoElement *elt) const = 0;
  // A new copy holding what matches compares (owned by the caller).
  virtual SoElement *copyMatchInfo() const = 0;
  // Records this instance as a dependency of every open cache.
  virtual void captureThis(SoState *state) const;

  // The next class number (each element class's type data value and the
  // index of its free list).
  static int createUniqueId();
  static int getNumStackIndices() { return nextStackIndex; }
  // The stack index of a registered element type (-1 for abstract ones).
  static int getStackIndex(SoType type);
  // The element type that first took the stack index.
  static SoType getIdFromStackIndex(int stackIndex);

  // Registers an element class; a concrete one takes its parent's stack
  // when the parent has one, else a new stack. Gives the stack index.
  static SoType registerClass(SoType parent, const char *name, SoTypeFactory *factory, SbBool concrete,
                              int &stackIndexOut);

  // Marks the class (not the classes derived from it) as one whose push
  // sets every member that a new instance would hold otherwise: the state
  // then keeps the instances it pops for later pushes instead of making
  // new ones (no construction, no destruction, no allocation).
  static void setReusedAtPush(SoType type);

  // Instances of a registered class recycle their memory through the
  // class's free list; plain new and delete use the heap.
  static void *operator new(size_t size, SoType type);
  // While one is in place, instances of registered classes come from the
  // heap too: the copies caches keep (for as long as they live, a world
  // may hold hundreds of thousands of them, of many classes) go back to
  // the heap with them, where the free lists, which never shrink, would
  // keep the most each class ever had.
  class FromHeap {
   public:
    FromHeap();
    ~FromHeap();
    FromHeap(const FromHeap &) = delete;
    FromHeap &operator=(const FromHeap &) = delete;
  };
  static void *operator new(size_t size);
  static void operator delete(void *ptr);
  static void operator delete(void *ptr, SoType) { operator delete(ptr); }

 protected:
  SoElement();

  // The state's current instance; while a cache is open, first recorded
  // as that cache's dependency.
  static const SoElement *getConstElement(SoState *state, int stackIndex);
  // The instance to change at the state's depth (the node's override flag
  // decides whether the change overrides later ones); NULL when the state
  // has no such stack or its value is overridden.
  static SoElement *getElement(SoState *state, int stackIndex, SoNode *node = nullptr);
  static int createStackIndex(SoType id);

  // Records this instance in the open caches, when a cache is open.
  void capture(SoState *state) const;

  void setTypeId(SoType t) { typeId = t; }
  void setStackIndex(int index) { stackIndex = index; }

  static SoType classTypeId;
  static int classStackIndex;

 private:
  friend class SoState;

  // FromHeap scopes in place.
  static int fromHeap;

  // By class number: whether the state keeps popped instances of the class
  // for later pushes, and the instances kept (linked through their state
  // link).
  struct ReuseSlot {
    SoElement *kept;
    SbBool on;
  };
  static ReuseSlot *reuseSlots;
  static int numReuseSlots;
  // A kept instance of the type, or NULL.
  static SoElement *takeReused(SoType type) {
    const int id = static_cast<unsigned short>(type.getData());
    if (id >= numReuseSlots) return nullptr;
    SoElement *elt = reuseSlots[id].kept;
    if (elt == nullptr || elt->typeId != type) return nullptr;
    reuseSlots[id].kept = elt->nextInState;
    return elt;
  }
  // Keeps a popped instance when its class is reused at push.
  static SbBool keepForReuse(SoElement *elt) {
    const int id = static_cast<unsigned short>(elt->typeId.getData());
    if (id >= numReuseSlots || !reuseSlots[id].on) return FALSE;
    elt->nextInStack = nullptr;
    elt->nextInState = reuseSlots[id].kept;
    reuseSlots[id].kept = elt;
    return TRUE;
  }

  static int nextUniqueId;
  static int nextStackIndex;
  static int nextAllocId;
  static SoTypeList *stackToType;
  // Stack index by class number.
  static int *stackIndexById;
  static int numStackIndexById;

  SoType typeId;
  int stackIndex;
  int allocId;
  SoElement *nextInStack;
  SoElement *nextInState;
  int depth;
  SbBool overridden;
};

#endif

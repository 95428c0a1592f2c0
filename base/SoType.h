#ifndef GLIMMORA_SOTYPE_H
#define GLIMMORA_SOTYPE_H

#include "SbBasic.h"
#include "SbName.h"
#include "SbPList.h"

class SbDict;
class SoTypeList;

// Makes a new instance of a registered class.
typedef void *SoTypeFactory();

// The run-time identifier of a class: one 32-bit word holding the data
// value (bits 16..31), the index into the type table (bits 1..15) and the
// public flag (bit 0). Types compare by index only.
class SoType {
 public:
  // The bad type (index 0): no type.
  constexpr SoType() : storage(1) {}

  static SoType fromName(SbName name);
  // As fromName, but only among the classes registered so far: never loads
  // a class from a shared object (for checks such as "is it registered
  // yet?", which must not run code from disk).
  static SoType fromRegisteredName(SbName name);
  SbName getName() const;
  SoType getParent() const;
  SbBool isBad() const { return getIndex() == 0; }
  inline SbBool isDerivedFrom(SoType t) const;
  // Appends every public type derived from type; returns how many.
  static int getAllDerivedFrom(SoType type, SoTypeList &list);
  SbBool canCreateInstance() const;
  void *createInstance() const;
  // The data value given at registration.
  short getData() const { return static_cast<short>(static_cast<uint16_t>(storage >> 16)); }
  // The whole 32-bit value (a dictionary key).
  uint32_t getKey() const { return storage; }
  // Hides the type from fromName and getAllDerivedFrom.
  void makeInternal();
  // How many types were registered so far (plus one for the bad type).
  static int getNumTypes() { return nextIndex; }

  int operator==(const SoType t) const { return getIndex() == t.getIndex(); }
  int operator!=(const SoType t) const { return getIndex() != t.getIndex(); }
  int operator<(const SoType t) const { return getIndex() < t.getIndex(); }

  static SoType badType() { return SoType(); }

  // Creates the table; called once by SoDB::init before any class registers.
  static void init();
  static SoType createType(SoType parent, SbName name, SoTypeFactory *factory = nullptr, short data = 0);
  // Whether fromName may load an unknown class from a shared object (on by
  // default); programs that read worlds from the network switch it off.
  static void setSharedObjectLoading(SbBool on) { sharedObjectLoading = on; }
  static SbBool getSharedObjectLoading() { return sharedObjectLoading; }
  // Replaces the factory of a registered type.
  static SoType overrideType(SoType t, SoTypeFactory *factory);

 private:
  friend class SoTypeList;
  friend class SoTypeTableTest;

  struct TypeData;

  constexpr explicit SoType(uint32_t key) : storage(key) {}
  int getIndex() const { return static_cast<int>((storage >> 1) & 0x7fff); }
  SbBool isPublic() const { return (storage & 1) != 0; }

  // Derivation found by walking the parents.
  SbBool isDerivedFromByParents(SoType t) const;
  static void expandTypeData();
  static SbBool lookUp(const SbName &name, int &index);
  // The name as given, then without a leading "So".
  static SbBool lookUpWithPrefix(const SbName &name, int &index);
  static SbBool loadFromSharedObject(const SbName &name);
  // Length code of a name of n characters in the older symbol mangling.
  static SbString lengthCode(int n);

  uint32_t storage;

  static TypeData *typeData;
  static int arraySize;
  static int nextIndex;
  static SbBool sharedObjectLoading;
  static SbDict *nameDict;
};

// One entry of the type table.
struct SoType::TypeData {
  SoType type;
  SoType parent;
  SbName name;
  SoTypeFactory *factory;
  // Steps from the root: 0 for the bad type, 1 for a type without a
  // parent, one more than its parent's for every other; -1 when the chain
  // is not known (a slot not registered, or a parent that was not
  // registered before the type): derivation then walks the parents.
  int depth;
  // The indices of the type's ancestors at depths 1 to ANCESTORS (the
  // type's own at its depth), so that a type is known to derive from one
  // of those depths at once.
  enum { ANCESTORS = 8 };
  uint16_t ancestor[ANCESTORS + 1];
};

// Known at once from the ancestors kept with each type; by the parents
// otherwise.
inline SbBool SoType::isDerivedFrom(SoType t) const {
  const int target = t.getIndex();
  if (target != 0 && getIndex() != 0) {
    const TypeData &of = typeData[getIndex()], &want = typeData[target];
    if ((of.depth | want.depth) >= 0) {
      if (want.depth > of.depth) return FALSE;
      if (want.depth <= TypeData::ANCESTORS) return of.ancestor[want.depth] == target;
    }
  }
  return isDerivedFromByParents(t);
}

// A list of types (each slot holds a type's 32-bit value).
class SoTypeList : public SbPList {
 public:
  SoTypeList() {}
  explicit SoTypeList(int size) : SbPList(size) {}
  SoTypeList(const SoTypeList &l) : SbPList(l) {}

  void append(SoType type) { SbPList::append(toPointer(type)); }
  int find(SoType type) const { return SbPList::find(toPointer(type)); }
  void insert(SoType type, int addBefore) { SbPList::insert(toPointer(type), addBefore); }
  SoType operator[](int i) {
    return SoType(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(SbPList::operator[](i))));
  }
  // Reading a const list: past the end, the bad type.
  SoType operator[](int i) const { return SoType(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(SbPList::get(i)))); }
  void set(int i, SoType type) { SbPList::operator[](i) = toPointer(type); }

 private:
  static void *toPointer(SoType t) { return reinterpret_cast<void *>(static_cast<uintptr_t>(t.getKey())); }
};

#endif

/*
 * Generates the members that value field classes share, so that a class adds little more than how
 * one value is read and written. Getters call evaluate before they return stored data, so a
 * pending connection is pulled first. Setters store first and call valueChanged(TRUE) last, so
 * whoever is notified finds the new value in place. Assignment from a general SoField casts to the
 * concrete class and continues in its typed operator=. Destructors detach forward connections
 * before they give up arrays or held objects. In the multiple-value classes allocValues keeps
 * values, num and maxNum in step.
 */
#ifndef GLIMMORA_SOSUBFIELD_H
#define GLIMMORA_SOSUBFIELD_H

// The pattern every value field class follows, as macros: a class
// declares itself with one header macro and defines itself with one source
// macro, then writes only the file form of one value by hand.
//
// Single-value class (value member `value`):
//
//   class SoSFFloat : public SoSField {
//     SO_SFIELD_HEADER(SoSFFloat, float, float);
//   };
//   SO_SFIELD_SOURCE(SoSFFloat, float, float);           // in the .cpp
//   SbBool SoSFFloat::readValue(SoInput *in) { ... }      // one value
//   void SoSFFloat::writeValue(SoOutput *out) const { ... }
//
// Multiple-value class (value array `values`, count `num`):
//
//   class SoMFFloat : public SoMField {
//     SO_MFIELD_HEADER(SoMFFloat, float, float);
//   };
//   SO_MFIELD_SOURCE_MALLOC(SoMFFloat, float, float);    // plain values
//   SO_MFIELD_SOURCE(SoMFVec3f, SbVec3f, const SbVec3f &); // or: new[]/delete[]
//   SbBool SoMFFloat::read1Value(SoInput *in, int index) { ... }
//   void SoMFFloat::write1Value(SoOutput *out, int index) const { ... }
//
// valueType is the stored type, valueRef the type values are passed and
// returned as (the type itself for numbers, a const reference for larger
// values). The class is registered under its name without "So" (SoSFFloat
// as "SFFloat") with its createInstance as the factory and data 0; its
// initClass is called from SoField::initClasses. A header macro leaves the
// class in a private section: further members need their own access label.
//
// Optional overrides of a multiple-value class (declare them after the
// header macro): getNumValuesPerLine (values per ASCII line, default 1),
// readBinaryValues and writeBinaryValues (a whole binary array at once).
//
// Object-holding classes (node, engine, path fields) keep each object with
// a reference and an auditor entry (SoFieldObjects) and compare, read and
// write them as objects:
//
//   class SoSFNode : public SoSField {
//     SO_SFIELD_OBJECT_HEADER(SoSFNode, SoNode);
//   };
//   SO_SFIELD_OBJECT_SOURCE(SoSFNode, SoNode);            // in the .cpp
//
//   class SoMFNode : public SoMField {
//     SO_MFIELD_OBJECT_HEADER(SoMFNode, SoNode);
//   };
//   SO_MFIELD_OBJECT_SOURCE(SoMFNode, SoNode);
//
// The source macros need SoFieldObjects.h and the object class's header.
// A class that holds more per object than the object itself (the path
// fields also audit the head node) uses SO_FIELD_TYPE_SOURCE with
// SO_SFIELD_OBJECT_VALUE_SOURCE / SO_MFIELD_OBJECT_VALUE_SOURCE and writes
// its own setVal (and for several values allocValues).
//
// Building blocks, for classes that derive from another value field class
// (SoSFBitMask from SoSFEnum) and share its value members:
//   SO_FIELD_TYPE_HEADER(className) / SO_FIELD_TYPE_SOURCE(className, parentClass)
// give the type, initClass and createInstance only.

#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "SoField.h"
#include "SoInput.h"
#include "SoMField.h"
#include "SoMemoryError.h"
#include "SoOutput.h"
#include "SoSField.h"

// ---------------------------------------------------------------------------
// Type, registration and factory
// ---------------------------------------------------------------------------

#define SO_FIELD_TYPE_HEADER(className)                     \
 public:                                                    \
  static void initClass();                                  \
  static void *createInstance();                            \
  static SoType getClassTypeId() { return classTypeId; }    \
  SoType getTypeId() const override { return classTypeId; } \
                                                            \
 private:                                                   \
  static SoType classTypeId

// The registered name is the class name without its "So" prefix.
#define SO_FIELD_TYPE_SOURCE(className, parentClass)                                                               \
  SoType className::classTypeId;                                                                                   \
  void className::initClass() {                                                                                    \
    if (!classTypeId.isBad()) return;                                                                              \
    classTypeId =                                                                                                  \
        SoType::createType(parentClass::getClassTypeId(), SbName(&(#className)[2]), className::createInstance, 0); \
  }                                                                                                                \
  void *className::createInstance() { return new className; }

// Assignment from any field of the same class and the comparison with
// one, through the class's own operator= and operator==.
#define SO_FIELD_ASSIGN_SOURCE(className)                                                                     \
  const SoField &className::operator=(const SoField &f) { return *this = static_cast<const className &>(f); } \
  SbBool className::isSame(const SoField &f) const {                                                          \
    return getTypeId() == f.getTypeId() && *this == static_cast<const className &>(f);                        \
  }

// ---------------------------------------------------------------------------
// Single-value classes
// ---------------------------------------------------------------------------

#define SO_SFIELD_HEADER(className, valueType, valueRef)              \
 public:                                                              \
  className();                                                        \
  ~className() override;                                              \
  /* The value, pulled first when a connection has made it stale. */  \
  valueRef getValue() const {                                         \
    evaluate();                                                       \
    return value;                                                     \
  }                                                                   \
  /* Stores the value; the field stops being default and notifies. */ \
  void setValue(valueRef newValue);                                   \
  valueRef operator=(valueRef newValue) {                             \
    setValue(newValue);                                               \
    return value;                                                     \
  }                                                                   \
  int operator==(const className &f) const;                           \
  int operator!=(const className &f) const { return !(*this == f); }  \
  const className &operator=(const className &f);                     \
  const SoField &operator=(const SoField &f) override;                \
  SbBool isSame(const SoField &f) const override;                     \
  SbBool readValue(SoInput *in) override;                             \
  void writeValue(SoOutput *out) const override;                      \
                                                                      \
 protected:                                                           \
  valueType value;                                                    \
  SO_FIELD_TYPE_HEADER(className)

// value() value-initialises the member, so a number starts at 0. Forward connections are detached
// in this destructor, while value still exists and virtual calls still reach this class; a base
// class destructor would be too late for both. setValue does not compare old and new: giving 3 to
// a field that holds 3 notifies again, and so does assigning a field to itself. Comparison and
// assignment take the other field's value through getValue, so a stale source is pulled first. The
// general operator= casts without a check and must be given a field of this class, whereas isSame
// compares the type ids before it casts.
#define SO_SFIELD_VALUE_SOURCE(className, valueType, valueRef)                               \
  className::className() : value() {}                                                        \
  className::~className() { detachForwardConnections(); }                                    \
  void className::setValue(valueRef newValue) {                                              \
    value = newValue;                                                                        \
    valueChanged(TRUE);                                                                      \
  }                                                                                          \
  int className::operator==(const className &f) const { return getValue() == f.getValue(); } \
  const className &className::operator=(const className &f) {                                \
    setValue(f.getValue());                                                                  \
    return *this;                                                                            \
  }                                                                                          \
  SO_FIELD_ASSIGN_SOURCE(className)

// Fixes SoSField as the parent type; a class derived from another value field has to use the two
// parts itself and name its real parent. The registered name comes from the class name turned into
// text and entered at index 2, so SoSFShort becomes "SFShort", and a class name without a
// two-letter prefix would lose its first letters. initClass returns early once the type exists, so
// a second call does not register it twice. valueType and valueRef must be the same as in the
// header macro, or the definitions will not match the declarations. readValue and writeValue are
// left for the class to define.
#define SO_SFIELD_SOURCE(className, valueType, valueRef) \
  SO_FIELD_TYPE_SOURCE(className, SoSField)              \
  SO_SFIELD_VALUE_SOURCE(className, valueType, valueRef)

// ---------------------------------------------------------------------------
// Multiple-value classes
// ---------------------------------------------------------------------------

#define SO_MFIELD_HEADER(className, valueType, valueRef)                                                           \
 public:                                                                                                           \
  className();                                                                                                     \
  ~className() override;                                                                                           \
  /* Value i (below getNum()), pulled first when stale. */                                                         \
  valueRef operator[](int i) const {                                                                               \
    evaluate();                                                                                                    \
    return values[i];                                                                                              \
  }                                                                                                                \
  /* The values from start on. */                                                                                  \
  const valueType *getValues(int start) const {                                                                    \
    evaluate();                                                                                                    \
    return values + start;                                                                                         \
  }                                                                                                                \
  /* Index of the first value equal to v, or -1 (v is then appended when */                                        \
  /* addIfNotFound is set). */                                                                                     \
  int find(valueRef targetValue, SbBool addIfNotFound = FALSE);                                                    \
  /* Stores count values from start on, growing the field as needed. */                                            \
  void setValues(int start, int count, const valueType *newValues);                                                \
  void set1Value(int index, valueRef newValue);                                                                    \
  /* The field holds exactly this one value afterwards. */                                                         \
  void setValue(valueRef newValue);                                                                                \
  valueRef operator=(valueRef newValue) {                                                                          \
    setValue(newValue);                                                                                            \
    return values[0];                                                                                              \
  }                                                                                                                \
  int operator==(const className &f) const;                                                                        \
  int operator!=(const className &f) const { return !(*this == f); }                                               \
  const className &operator=(const className &f);                                                                  \
  const SoField &operator=(const SoField &f) override;                                                             \
  SbBool isSame(const SoField &f) const override;                                                                  \
  /* Direct access to the array for a batch of changes; finishEditing */                                           \
  /* marks the change. */                                                                                          \
  valueType *startEditing() {                                                                                      \
    evaluate();                                                                                                    \
    return values;                                                                                                 \
  }                                                                                                                \
  void finishEditing() { valueChanged(TRUE); }                                                                     \
                                                                                                                   \
 protected:                                                                                                        \
  void allocValues(int newNum) override;                                                                           \
  void deleteAllValues() override;                                                                                 \
  void copyValue(int to, int from) override;                                                                       \
  SbBool read1Value(SoInput *in, int index) override;                                                              \
  void write1Value(SoOutput *out, int index) const override;                                                       \
  size_t getValueBytes() const override { return sizeof(valueType); }                                              \
  valueType *values;                                                                                               \
  /* Plain values (numbers, vectors): a field that holds one keeps it here, */                                     \
  /* so that the many fields that hold their one default value allocate */                                         \
  /* nothing. */                                                                                                   \
  alignas(valueType) unsigned char oneValue[std::is_trivially_copyable<valueType>::value ? sizeof(valueType) : 1]; \
  SO_FIELD_TYPE_HEADER(className)

// Setters grow the field but do not shorten it: with 3 values, setValues(2, 4, v) makes room for 6
// and fills indexes 2 to 5, while setValues(0, 2, v) leaves the third value alone. The count is
// tested again after growing because a failed allocation leaves num unchanged; the setter then
// returns without storing or notifying. operator= therefore empties a longer field first:
// assigning 2 values to a field of 5 would otherwise leave 3 old ones behind. find returns -1 even
// when it appends, and the new value then sits at the former num. setValue skips evaluate since
// nothing old survives it.
#define SO_MFIELD_VALUE_SOURCE(className, valueType, valueRef)                  \
  className::className() : values(nullptr) {}                                   \
  className::~className() {                                                     \
    detachForwardConnections();                                                 \
    deleteAllValues();                                                          \
  }                                                                             \
  int className::find(valueRef targetValue, SbBool addIfNotFound) {             \
    evaluate();                                                                 \
    for (int i = 0; i < num; i++) {                                             \
      if (values[i] == targetValue) return i;                                   \
    }                                                                           \
    if (addIfNotFound) set1Value(num, targetValue);                             \
    return -1;                                                                  \
  }                                                                             \
  void className::setValues(int start, int count, const valueType *newValues) { \
    evaluate();                                                                 \
    if (start + count > num) {                                                  \
      makeRoom(start + count);                                                  \
      if (start + count > num) return; /* no memory */                          \
    }                                                                           \
    for (int i = 0; i < count; i++) values[start + i] = newValues[i];           \
    valueChanged(TRUE);                                                         \
  }                                                                             \
  void className::set1Value(int index, valueRef newValue) {                     \
    evaluate();                                                                 \
    if (index >= num) {                                                         \
      makeRoom(index + 1);                                                      \
      if (index >= num) return; /* no memory */                                 \
    }                                                                           \
    values[index] = newValue;                                                   \
    valueChanged(TRUE);                                                         \
  }                                                                             \
  void className::setValue(valueRef newValue) {                                 \
    /* makeRoom(1), its storage made here at once */                            \
    if (num != 1) {                                                             \
      allocValues(1);                                                           \
      if (num != 1) return; /* no memory */                                     \
    }                                                                           \
    values[0] = newValue;                                                       \
    valueChanged(TRUE);                                                         \
  }                                                                             \
  int className::operator==(const className &f) const {                         \
    evaluate();                                                                 \
    f.evaluate();                                                               \
    if (num != f.num) return FALSE;                                             \
    for (int i = 0; i < num; i++) {                                             \
      if (!(values[i] == f.values[i])) return FALSE;                            \
    }                                                                           \
    return TRUE;                                                                \
  }                                                                             \
  const className &className::operator=(const className &f) {                   \
    if (&f == this) return *this;                                               \
    evaluate();                                                                 \
    f.evaluate();                                                               \
    if (f.num < num) deleteAllValues();                                         \
    setValues(0, f.num, f.values);                                              \
    return *this;                                                               \
  }                                                                             \
  SO_FIELD_ASSIGN_SOURCE(className)                                             \
  void className::deleteAllValues() { allocValues(0); }                         \
  void className::copyValue(int to, int from) { values[to] = values[from]; }

// Storage for plain values (numbers, vectors): one value in the field
// itself, more from malloc, resized in place; new values zeroed.
#define SO_MFIELD_MALLOC_ALLOC_SOURCE(className, valueType)                                                      \
  static_assert(std::is_trivially_copyable<valueType>::value, "plain values only");                              \
  void className::allocValues(int newNum) {                                                                      \
    valueType *const inOne = reinterpret_cast<valueType *>(oneValue);                                            \
    if (newNum <= 0) {                                                                                           \
      if (values != inOne) free(values);                                                                         \
      values = nullptr;                                                                                          \
      num = maxNum = 0;                                                                                          \
      return;                                                                                                    \
    }                                                                                                            \
    if (newNum == 1) {                                                                                           \
      if (values == nullptr) {                                                                                   \
        memset(oneValue, 0, sizeof(valueType));                                                                  \
      } else if (values != inOne) {                                                                              \
        memcpy(oneValue, static_cast<const void *>(values), sizeof(valueType));                                  \
        free(values);                                                                                            \
      }                                                                                                          \
      values = inOne;                                                                                            \
      num = maxNum = 1;                                                                                          \
      return;                                                                                                    \
    }                                                                                                            \
    const size_t bytes = sizeof(valueType) * static_cast<size_t>(newNum);                                        \
    void *p;                                                                                                     \
    if (values == inOne) {                                                                                       \
      p = malloc(bytes);                                                                                         \
      if (p != nullptr) memcpy(p, oneValue, sizeof(valueType));                                                  \
    } else {                                                                                                     \
      p = realloc(static_cast<void *>(values), bytes);                                                           \
    }                                                                                                            \
    if (p == nullptr) {                                                                                          \
      /* The old values stay; the count does not change. */                                                      \
      SoMemoryError::post("values of a " #className);                                                            \
      return;                                                                                                    \
    }                                                                                                            \
    values = static_cast<valueType *>(p);                                                                        \
    if (newNum > maxNum)                                                                                         \
      memset(static_cast<void *>(values + maxNum), 0, sizeof(valueType) * static_cast<size_t>(newNum - maxNum)); \
    num = maxNum = newNum;                                                                                       \
  }

// Storage from new[] for values with constructors (strings, names):
// a new array, the values that fit copied over.
#define SO_MFIELD_NEW_ALLOC_SOURCE(className, valueType)     \
  void className::allocValues(int newNum) {                  \
    if (newNum <= 0) {                                       \
      delete[] values;                                       \
      values = nullptr;                                      \
      num = maxNum = 0;                                      \
      return;                                                \
    }                                                        \
    valueType *newValues = new valueType[newNum];            \
    int keep = newNum < num ? newNum : num;                  \
    for (int i = 0; i < keep; i++) newValues[i] = values[i]; \
    delete[] values;                                         \
    values = newValues;                                      \
    num = maxNum = newNum;                                   \
  }

// For types that may be copied as raw bytes. values points either at oneValue inside the field or
// at a malloc block, so it must be compared with oneValue before it is freed or resized. Growing a
// float field from 1 to 3 allocates 12 bytes, copies the value out of oneValue and zeroes the
// other two; going back to 1 copies the first value in again and frees the block. From empty,
// realloc gets a null pointer and acts as malloc. Each change of size may move the array, so a
// pointer from getValues or startEditing does not outlast it.
#define SO_MFIELD_SOURCE_MALLOC(className, valueType, valueRef) \
  SO_FIELD_TYPE_SOURCE(className, SoMField)                     \
  SO_MFIELD_VALUE_SOURCE(className, valueType, valueRef)        \
  SO_MFIELD_MALLOC_ALLOC_SOURCE(className, valueType)

// For types whose values must be constructed and assigned, not copied as bytes. Each change of
// size makes a new array of exactly newNum values and copies the smaller of the two counts: from 5
// to 2 the first two survive, from 2 to 5 both are kept and the other three are as their default
// constructor leaves them. The new array is made before the old one is deleted, so an exception
// from new[] leaves the field as it was. Here values never points at oneValue, so delete[] fits it
// in every state, including null for an empty field.
#define SO_MFIELD_SOURCE(className, valueType, valueRef) \
  SO_FIELD_TYPE_SOURCE(className, SoMField)              \
  SO_MFIELD_VALUE_SOURCE(className, valueType, valueRef) \
  SO_MFIELD_NEW_ALLOC_SOURCE(className, valueType)

// ---------------------------------------------------------------------------
// Object-holding classes
// ---------------------------------------------------------------------------

#define SO_SFIELD_OBJECT_HEADER(className, objectType)                            \
 public:                                                                          \
  className();                                                                    \
  ~className() override;                                                          \
  objectType *getValue() const {                                                  \
    evaluate();                                                                   \
    return value;                                                                 \
  }                                                                               \
  void setValue(objectType *newValue);                                            \
  objectType *operator=(objectType *newValue) {                                   \
    setValue(newValue);                                                           \
    return value;                                                                 \
  }                                                                               \
  /* The same object (pointer equality). */                                       \
  int operator==(const className &f) const { return getValue() == f.getValue(); } \
  int operator!=(const className &f) const { return !(*this == f); }              \
  const className &operator=(const className &f);                                 \
  const SoField &operator=(const SoField &f) override;                            \
  SbBool isSame(const SoField &f) const override;                                 \
  void countWriteRefs(SoOutput *out) const override;                              \
  SbBool readValue(SoInput *in) override;                                         \
  void writeValue(SoOutput *out) const override;                                  \
                                                                                  \
 private:                                                                         \
  /* Changes what the field holds without notifying. */                           \
  void setVal(objectType *newValue);                                              \
  objectType *value;                                                              \
  SO_FIELD_TYPE_HEADER(className)

// Every change of the held object goes through setVal, which the class or SO_SFIELD_OBJECT_SOURCE
// supplies; assigning value directly would leave the reference and the auditor entry with the old
// object. The destructor lets go by setting NULL. readValue calls setVal even when readObject
// fails, so the former object is replaced in that case too, by NULL if base was not filled in. It
// does not call valueChanged, unlike setValue. The cast from SoBase relies on the type id handed
// to readObject. countWriteRefs runs the base class part first and then counts the object, using
// value without pulling a connection.
#define SO_SFIELD_OBJECT_VALUE_SOURCE(className, objectType)                        \
  className::className() : value(nullptr) {}                                        \
  className::~className() {                                                         \
    detachForwardConnections();                                                     \
    setVal(nullptr);                                                                \
  }                                                                                 \
  void className::setValue(objectType *newValue) {                                  \
    setVal(newValue);                                                               \
    valueChanged(TRUE);                                                             \
  }                                                                                 \
  const className &className::operator=(const className &f) {                       \
    setValue(f.getValue());                                                         \
    return *this;                                                                   \
  }                                                                                 \
  SO_FIELD_ASSIGN_SOURCE(className)                                                 \
  void className::countWriteRefs(SoOutput *out) const {                             \
    SoField::countWriteRefs(out);                                                   \
    SoFieldObjects::countRefs(out, value);                                          \
  }                                                                                 \
  SbBool className::readValue(SoInput *in) {                                        \
    SoBase *base = nullptr;                                                         \
    SbBool ok = SoFieldObjects::readObject(in, objectType::getClassTypeId(), base); \
    setVal(static_cast<objectType *>(base));                                        \
    return ok;                                                                      \
  }                                                                                 \
  void className::writeValue(SoOutput *out) const { SoFieldObjects::writeObject(out, value); }

// Adds the plain form of setVal, in which the object is the only thing held. A class that tracks
// more must leave this macro out and combine SO_FIELD_TYPE_SOURCE and
// SO_SFIELD_OBJECT_VALUE_SOURCE with a setVal of its own, as SoSFPath does to keep its head node
// in step; using this macro as well would define setVal twice. The object class must be complete
// where this is expanded, because its type id is asked for and a SoBase pointer is cast to it. The
// header macro handles only pointers, so a forward declaration is enough there.
#define SO_SFIELD_OBJECT_SOURCE(className, objectType) \
  SO_FIELD_TYPE_SOURCE(className, SoSField)            \
  SO_SFIELD_OBJECT_VALUE_SOURCE(className, objectType) \
  void className::setVal(objectType *newValue) { SoFieldObjects::hold(this, value, newValue); }

// Declares an array of object pointers whose entries must change through setVal alone, since that
// is where the reference and the auditor entry follow the pointer. For that reason getValues
// returns pointers that callers cannot replace, though the objects themselves may be changed, and
// there is no startEditing as in SO_MFIELD_HEADER. values and setVal are private, so a derived
// class has to use the public setters as well. Indexes are not checked: i must be from 0 to
// getNum() - 1. getValueBytes gives the size of a pointer, not that of the object behind it.
#define SO_MFIELD_OBJECT_HEADER(className, objectType)                       \
 public:                                                                     \
  className();                                                               \
  ~className() override;                                                     \
  objectType *operator[](int i) const {                                      \
    evaluate();                                                              \
    return values[i];                                                        \
  }                                                                          \
  objectType *const *getValues(int start) const {                            \
    evaluate();                                                              \
    return values + start;                                                   \
  }                                                                          \
  /* Index of the first entry holding that very object, or -1 (the object */ \
  /* is then appended when addIfNotFound is set). */                         \
  int find(objectType *targetValue, SbBool addIfNotFound = FALSE);           \
  void setValues(int start, int count, objectType *const *newValues);        \
  void set1Value(int index, objectType *newValue);                           \
  /* The field holds exactly this one entry afterwards. */                   \
  void setValue(objectType *newValue);                                       \
  objectType *operator=(objectType *newValue) {                              \
    setValue(newValue);                                                      \
    return values[0];                                                        \
  }                                                                          \
  int operator==(const className &f) const;                                  \
  int operator!=(const className &f) const { return !(*this == f); }         \
  const className &operator=(const className &f);                            \
  const SoField &operator=(const SoField &f) override;                       \
  SbBool isSame(const SoField &f) const override;                            \
  void countWriteRefs(SoOutput *out) const override;                         \
                                                                             \
 protected:                                                                  \
  void allocValues(int newNum) override;                                     \
  void deleteAllValues() override;                                           \
  void copyValue(int to, int from) override;                                 \
  SbBool read1Value(SoInput *in, int index) override;                        \
  void write1Value(SoOutput *out, int index) const override;                 \
  size_t getValueBytes() const override { return sizeof(objectType *); }     \
                                                                             \
 private:                                                                    \
  void setVal(int index, objectType *newValue);                              \
  objectType **values;                                                       \
  SO_FIELD_TYPE_HEADER(className)

// Works like the plain multiple-value code, except that entries are compared by pointer and stored
// one at a time through setVal. Two equal but separate objects therefore count as different, and
// find(NULL) finds the first empty entry. With 3 entries and no match, find can append at index 3
// but still returns -1. Assigning a shorter field drops all entries first, or the surplus ones
// would stay held. countWriteRefs counts per entry, so an object held twice is counted twice.
// read1Value stores its result even when the read fails, which replaces the former entry.
#define SO_MFIELD_OBJECT_VALUE_SOURCE(className, objectType)                        \
  className::className() : values(nullptr) {}                                       \
  className::~className() {                                                         \
    detachForwardConnections();                                                     \
    deleteAllValues();                                                              \
  }                                                                                 \
  int className::find(objectType *targetValue, SbBool addIfNotFound) {              \
    evaluate();                                                                     \
    for (int i = 0; i < num; i++)                                                   \
      if (values[i] == targetValue) return i;                                       \
    if (addIfNotFound) set1Value(num, targetValue);                                 \
    return -1;                                                                      \
  }                                                                                 \
  void className::setValues(int start, int count, objectType *const *newValues) {   \
    evaluate();                                                                     \
    if (start + count > num) makeRoom(start + count);                               \
    for (int i = 0; i < count; i++) setVal(start + i, newValues[i]);                \
    valueChanged(TRUE);                                                             \
  }                                                                                 \
  void className::set1Value(int index, objectType *newValue) {                      \
    evaluate();                                                                     \
    if (index >= num) makeRoom(index + 1);                                          \
    setVal(index, newValue);                                                        \
    valueChanged(TRUE);                                                             \
  }                                                                                 \
  void className::setValue(objectType *newValue) {                                  \
    makeRoom(1);                                                                    \
    setVal(0, newValue);                                                            \
    valueChanged(TRUE);                                                             \
  }                                                                                 \
  int className::operator==(const className &f) const {                             \
    evaluate();                                                                     \
    f.evaluate();                                                                   \
    if (num != f.num) return FALSE;                                                 \
    for (int i = 0; i < num; i++)                                                   \
      if (values[i] != f.values[i]) return FALSE;                                   \
    return TRUE;                                                                    \
  }                                                                                 \
  const className &className::operator=(const className &f) {                       \
    if (&f == this) return *this;                                                   \
    f.evaluate();                                                                   \
    if (f.num < getNum()) deleteAllValues();                                        \
    setValues(0, f.num, f.values);                                                  \
    return *this;                                                                   \
  }                                                                                 \
  SO_FIELD_ASSIGN_SOURCE(className)                                                 \
  void className::deleteAllValues() { allocValues(0); }                             \
  void className::copyValue(int to, int from) {                                     \
    if (to != from) setVal(to, values[from]);                                       \
  }                                                                                 \
  void className::countWriteRefs(SoOutput *out) const {                             \
    SoField::countWriteRefs(out);                                                   \
    for (int i = 0; i < num; i++) SoFieldObjects::countRefs(out, values[i]);        \
  }                                                                                 \
  SbBool className::read1Value(SoInput *in, int index) {                            \
    SoBase *base = nullptr;                                                         \
    SbBool ok = SoFieldObjects::readObject(in, objectType::getClassTypeId(), base); \
    setVal(index, static_cast<objectType *>(base));                                 \
    return ok;                                                                      \
  }                                                                                 \
  void className::write1Value(SoOutput *out, int index) const { SoFieldObjects::writeObject(out, values[index]); }

// Adds setVal and allocValues for classes that hold nothing but the object per entry. resize has
// to be told the old count, so num may be updated only after it: going from 4 entries to 2 passes
// 4 and 2, whereas setting num first would pass 2 and 2 and hide that entries 2 and 3 are to go. A
// negative newNum is recorded as 0. maxNum equals num afterwards, so no spare entries are
// recorded. The destructor also arrives here, through deleteAllValues and allocValues(0). A class
// with more data per entry writes both methods itself, so that the additional data is resized
// together with values.
#define SO_MFIELD_OBJECT_SOURCE(className, objectType)                                                             \
  SO_FIELD_TYPE_SOURCE(className, SoMField)                                                                        \
  SO_MFIELD_OBJECT_VALUE_SOURCE(className, objectType)                                                             \
  void className::setVal(int index, objectType *newValue) { SoFieldObjects::hold(this, values[index], newValue); } \
  void className::allocValues(int newNum) {                                                                        \
    SoFieldObjects::resize(this, values, num, newNum);                                                             \
    num = maxNum = newNum > 0 ? newNum : 0;                                                                        \
  }

#endif

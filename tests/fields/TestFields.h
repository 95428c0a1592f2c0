// Small field classes and a node with fields for the field tests, until the
// value field classes exist.
#ifndef GLIMMORA_TESTS_FIELDS_TESTFIELDS_H
#define GLIMMORA_TESTS_FIELDS_TESTFIELDS_H

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "SoDB.h"
#include "SoDataSensor.h"
#include "SoError.h"
#include "SoFieldData.h"
#include "SoInput.h"
#include "SoMFFloat.h"
#include "SoMFLong.h"
#include "SoMField.h"
#include "FieldHolderNode.h"
#include "SoNode.h"
#include "SoOutput.h"
#include "SoSFBool.h"
#include "SoSFFloat.h"
#include "SoSField.h"

// A single float.
class TestSFFloat : public SoSField {
 public:
  // Detaching has to happen in this destructor: while its body runs, the value still exists and
  // virtual calls still reach this class. In a base class destructor both would be gone.
  TestSFFloat() : value(0.0f) {}
  ~TestSFFloat() override { detachForwardConnections(); }

  static void initClass() {
    // The guard lets several tests call this in any order; the type is created on the first call
    // only. The parent class must have its type by then, which SoDB::init sees to.
    if (!classTypeId.isBad()) return;
    classTypeId = SoType::createType(SoSField::getClassTypeId(), "TestSFFloat", createInstance);
  }
  static void *createInstance() { return new TestSFFloat; }
  static SoType getClassTypeId() { return classTypeId; }
  SoType getTypeId() const override { return classTypeId; }

  // evaluate() comes first because a connected field may be stale; it brings the stored value up
  // to date before it is returned.
  float getValue() const {
    evaluate();
    return value;
  }
  // The value is stored before valueChanged() so that whoever is notified and reads the field at
  // once gets the new one.
  void setValue(float v) {
    value = v;
    valueChanged();
  }
  // The stored value without a pull.
  float rawValue() const { return value; }
  // Looks at the flag without evaluating, so a test can tell whether a notification has marked the
  // field before a read clears it.
  bool isStale() const { return testFlag(NEEDS_EVALUATION); }

  // The type comparison must stay on the left: it keeps the cast from being evaluated for a field
  // of another class.
  SbBool isSame(const SoField &f) const override {
    return f.getTypeId() == getTypeId() && getValue() == static_cast<const TestSFFloat &>(f).getValue();
  }
  // The cast is unchecked, so the argument must be a TestSFFloat. Going through getValue() and
  // setValue() brings the source up to date and notifies this field's dependents.
  const SoField &operator=(const SoField &f) override {
    setValue(static_cast<const TestSFFloat &>(f).getValue());
    return *this;
  }
  // Reads straight into the member and does not call valueChanged(); telling the dependents is
  // left to the caller.
  SbBool readValue(SoInput *in) override { return in->read(value); }
  void writeValue(SoOutput *out) const override { out->write(getValue()); }

 private:
  float value;
  static inline SoType classTypeId;
};

// A single int, a type different from the float's.
class TestSFInt : public SoSField {
 public:
  TestSFInt() : value(0) {}
  ~TestSFInt() override { detachForwardConnections(); }
  static void initClass() {
    if (!classTypeId.isBad()) return;
    classTypeId = SoType::createType(SoSField::getClassTypeId(), "TestSFInt", createInstance);
  }
  static void *createInstance() { return new TestSFInt; }
  SoType getTypeId() const override { return classTypeId; }
  int getValue() const {
    evaluate();
    return value;
  }
  void setValue(int v) {
    value = v;
    valueChanged();
  }
  SbBool isSame(const SoField &f) const override {
    return f.getTypeId() == getTypeId() && getValue() == static_cast<const TestSFInt &>(f).getValue();
  }
  const SoField &operator=(const SoField &f) override {
    setValue(static_cast<const TestSFInt &>(f).getValue());
    return *this;
  }
  SbBool readValue(SoInput *in) override { return in->read(value); }
  void writeValue(SoOutput *out) const override { out->write(getValue()); }

 private:
  int value;
  static inline SoType classTypeId;
};

// Several 32-bit integers.
class TestMFInt : public SoMField {
 public:
  TestMFInt() : values(nullptr) {}
  ~TestMFInt() override {
    // Connections go first, while the array is still there; deleteAllValues() then frees it and
    // leaves a null pointer and a count of 0.
    detachForwardConnections();
    deleteAllValues();
  }
  static void initClass() {
    if (!classTypeId.isBad()) return;
    classTypeId = SoType::createType(SoMField::getClassTypeId(), "TestMFInt", createInstance);
  }
  static void *createInstance() { return new TestMFInt; }
  SoType getTypeId() const override { return classTypeId; }

  // The pointer is good only until the next allocValues(), whose realloc may move the array.
  const int32_t *getValues(int start) const {
    evaluate();
    return values + start;
  }
  int32_t operator[](int i) const {
    evaluate();
    return values[i];
  }
  // Grows the list when needed but never shrinks it. With 5 values, setting 2 from index 0 leaves
  // 5; setting 3 from index 4 needs 7 and reallocates to 7.
  void setValues(int start, int n, const int32_t *v) {
    int need = start + n;
    // allocValues() sets num itself. The other branch takes up spare room left when num is below
    // maxNum, without touching the memory.
    if (need > maxNum)
      allocValues(need);
    else if (need > num)
      num = need;
    for (int i = 0; i < n; i++) values[start + i] = v[i];
    valueChanged();
  }
  void set1Value(int index, int32_t v) { setValues(index, 1, &v); }
  int getMaxNum() const { return maxNum; }
  bool hasStorage() const { return values != nullptr; }

  SbBool isSame(const SoField &f) const override {
    if (f.getTypeId() != getTypeId()) return FALSE;
    const TestMFInt &o = static_cast<const TestMFInt &>(f);
    if (getNum() != o.getNum()) return FALSE;
    // An empty list has a null array, so the test for 0 keeps memcmp from being handed null
    // pointers.
    return num == 0 || memcmp(values, o.getValues(0), sizeof(int32_t) * num) == 0;
  }
  const SoField &operator=(const SoField &f) override {
    const TestMFInt &o = static_cast<const TestMFInt &>(f);
    setValues(0, o.getNum(), o.getValues(0));
    return *this;
  }
  SbBool readValue(SoInput *in) override {
    int n;
    // The count comes from the input, so a negative one, or one that canReadBinaryItems() refuses
    // at 4 bytes an item, is turned down before memory is requested. The old values are then still
    // in place.
    if (!in->read(n) || n < 0 || !in->canReadBinaryItems(n, 4)) return FALSE;
    allocValues(n);
    for (int i = 0; i < n; i++)
      if (!read1Value(in, i)) return FALSE;
    return TRUE;
  }
  void writeValue(SoOutput *out) const override {
    // The count goes first because readValue() needs it to size the array before it reads the
    // items.
    out->write(getNum());
    for (int i = 0; i < num; i++) write1Value(out, i);
  }

 protected:
  // Sizes the array to exactly newNum, keeping the values that still fit. Slots added at the end
  // hold nothing defined until the caller fills them, as setValues() and readValue() do right
  // afterwards. Zero or less frees everything.
  void allocValues(int newNum) override {
    if (newNum <= 0) {
      free(values);
      values = nullptr;
      num = maxNum = 0;
      return;
    }
    // realloc on a null pointer allocates afresh, so the first allocation needs no case of its
    // own.
    values = static_cast<int32_t *>(realloc(values, sizeof(int32_t) * newNum));
    num = maxNum = newNum;
  }
  void deleteAllValues() override { allocValues(0); }
  void copyValue(int to, int from) override { values[to] = values[from]; }
  // The slot must exist already; readValue() makes room for all items before its loop comes here.
  SbBool read1Value(SoInput *in, int index) override {
    int v;
    if (!in->read(v)) return FALSE;
    values[index] = v;
    return TRUE;
  }
  void write1Value(SoOutput *out, int index) const override { out->write(static_cast<int>(values[index])); }

 private:
  int32_t *values;
  static inline SoType classTypeId;
};

// A node with two float fields and an integer list; counts the
// notifications that reach it.
class TestFieldNode : public FieldHolderNode<TestFieldNode> {
 public:
  static constexpr const char *typeName = "TestFieldNode";
  TestFieldNode() { addFields({{"a", &a}, {"b", &b}, {"m", &m}}); }

  TestSFFloat a;
  TestSFFloat b;
  TestMFInt m;

 protected:
  // Always reports failure, so these nodes are built in code and not read from a scene.
  SbBool readInstance(SoInput *, unsigned short) override { return FALSE; }
};

// A node with value fields of the toolkit's own classes.
class TestValueNode : public FieldHolderNode<TestValueNode> {
 public:
  static constexpr const char *typeName = "TestValueNode";
  TestValueNode() { addFields({{"f", &f}, {"b", &b}, {"mf", &mf}, {"ml", &ml}}); }

  SoSFFloat f;
  SoSFBool b;
  SoMFFloat mf;
  SoMFLong ml;

 protected:
  SbBool readInstance(SoInput *, unsigned short) override { return FALSE; }
};

// A data sensor that only records that its object died.
class TestDyingSensor : public SoDataSensor {
 public:
  // Registers with the field directly instead of through an attach call. Only dyingReference()
  // takes the sensor off again, so it has to outlive the field.
  explicit TestDyingSensor(SoField *f) : SoDataSensor(fire, nullptr), field(f) {
    field->addAuditor(this, SoNotRec::SENSOR);
  }
  // The sensor itself arrives as the second argument, which is why the constructor passes no user
  // data.
  static void fire(void *, SoSensor *s) { static_cast<TestDyingSensor *>(s)->fired++; }
  void dyingReference() override {
    dying++;
    field->removeAuditor(this, SoNotRec::SENSOR);
  }
  int dying = 0;
  int fired = 0;

 private:
  SoField *field;
};

// Collects the messages of one error class while it lives.
template <class ErrorClass>
class ErrorCatcher {
 public:
  // Keeps the previous handler and its data so the destructor can put them back. Nested catchers
  // of one error class must therefore end in reverse order, as scoped objects do.
  ErrorCatcher() {
    oldCB = ErrorClass::getHandlerCallback();
    oldData = ErrorClass::getHandlerData();
    ErrorClass::setHandlerCallback(handler, this);
  }
  ~ErrorCatcher() { ErrorClass::setHandlerCallback(oldCB, oldData); }
  // The address of this object is registered as handler data, so a copy would not be the one that
  // receives messages, yet would restore the handler when it died.
  ErrorCatcher(const ErrorCatcher &) = delete;
  ErrorCatcher &operator=(const ErrorCatcher &) = delete;
  std::vector<std::string> messages;
  // The first message, or "" when none came.
  std::string first() const { return messages.empty() ? std::string() : messages[0]; }

 private:
  static void handler(const SoError *e, void *data) {
    static_cast<ErrorCatcher *>(data)->messages.push_back(e->getDebugString().getString());
  }
  SoErrorHandlerCallback *oldCB;
  void *oldData;
};

// The text an output wrote into memory, without its header line.
inline std::string outputText(SoOutput &out) {
  void *buf;
  size_t n;
  // The buffer stays the output's; only its contents are copied into the string.
  out.getBuffer(buf, n);
  std::string text(static_cast<const char *>(buf), n);
  // The search at position 0 tests for a leading "#". For "#VRML V1.0 ascii", a blank line and
  // "Cube { }", what is left is "Cube { }". Binary output is returned with its header.
  if (!out.isBinary() && text.rfind("#", 0) == 0) {
    size_t end = text.find("\n\n");
    if (end != std::string::npos) text.erase(0, end + 2);
  }
  return text;
}

// A memory output: ASCII or binary, growing with realloc.
struct MemOutput {
  explicit MemOutput(bool binary = false) {
    // The block must come from malloc because the output grows it with realloc.
    buf = malloc(64);
    out.setBuffer(buf, 64, realloc);
    out.setBinary(binary);
    out.setStage(SoOutput::WRITE);
  }
  ~MemOutput() {
    void *b;
    size_t n;
    // The output is asked for its present buffer because realloc may have moved it; buf still
    // holds the address from the start.
    out.getBuffer(b, n);
    free(b);
  }
  MemOutput(const MemOutput &) = delete;
  MemOutput &operator=(const MemOutput &) = delete;
  std::string text() { return outputText(out); }
  void *buf;
  SoOutput out;
};

// An input over a text (or bytes) the struct keeps.
struct MemInput {
  // The input is given a pointer into data, not into the parameter, which has been moved from. As
  // data is declared before the input, it also outlives it.
  explicit MemInput(std::string text) : data(std::move(text)) { in.setBuffer(data.data(), data.size()); }
  MemInput(const MemInput &) = delete;
  MemInput &operator=(const MemInput &) = delete;
  std::string data;
  SoInput in;
};

inline void initTestFieldClasses() {
  // Must come first: it registers the field and node classes that the types below name as their
  // parents.
  SoDB::init();
  TestSFFloat::initClass();
  TestSFInt::initClass();
  TestMFInt::initClass();
  TestFieldNode::initClass();
  TestValueNode::initClass();
}

#endif

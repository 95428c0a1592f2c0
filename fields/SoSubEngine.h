#ifndef GLIMMORA_SOSUBENGINE_H
#define GLIMMORA_SOSUBENGINE_H

// The pattern every engine class follows, as macros.
//
//   class SoMyEngine : public SoEngine {
//     SO_ENGINE_HEADER(SoMyEngine);
//    public:
//     SoSFFloat a;                 // inputs
//     SoEngineOutput sum;          // outputs (SoSFFloat values)
//     SoMyEngine();
//    private:
//     ~SoMyEngine() override;
//     void evaluate() override;
//   };
//
//   SO_ENGINE_SOURCE(SoMyEngine);
//   void SoMyEngine::initClass() { SO_ENGINE_INIT_CLASS(SoMyEngine, SoEngine, "MyEngine"); }
//   SoMyEngine::SoMyEngine() {
//     SO_ENGINE_CONSTRUCTOR(SoMyEngine);
//     SO_ENGINE_ADD_INPUT(a, (0.0f));
//     SO_ENGINE_ADD_OUTPUT(sum, SoSFFloat);
//     isBuiltIn = TRUE;
//   }
//   void SoMyEngine::evaluate() { SO_ENGINE_OUTPUT(sum, SoSFFloat, setValue(a.getValue())); }
//
// The class's input and output descriptions are made by the first
// constructor as copies of the parent's (parentInputData and
// parentOutputData, set by initClass); inputs and outputs are added to them
// only while firstInstance is set.

#include <initializer_list>

#include "SoEngine.h"
#include "SoEngineOutput.h"
#include "SoEngineOutputData.h"
#include "SoFieldData.h"

// The type and the class statics, without the description accessors
// (for classes whose instances have descriptions of their own).
#define SO_ENGINE_TYPE_HEADER(className)                                                                \
 public:                                                                                                \
  static SoType getClassTypeId() { return classTypeId; }                                                \
  SoType getTypeId() const override { return classTypeId; }                                             \
  static void initClass();                                                                              \
  static const SoFieldData **getInputDataPtr() { return const_cast<const SoFieldData **>(&inputData); } \
  static const SoEngineOutputData **getOutputDataPtr() {                                                \
    return const_cast<const SoEngineOutputData **>(&outputData);                                        \
  }                                                                                                     \
                                                                                                        \
 private:                                                                                               \
  static SoType classTypeId;                                                                            \
  static SbBool firstInstance;                                                                          \
  static SoFieldData *inputData;                                                                        \
  static SoEngineOutputData *outputData;                                                                \
  static const SoFieldData **parentInputData;                                                           \
  static const SoEngineOutputData **parentOutputData

#define SO_ENGINE_ABSTRACT_HEADER(className)                                      \
  SO_ENGINE_TYPE_HEADER(className);                                               \
                                                                                  \
 public:                                                                          \
  const SoFieldData *getFieldData() const override { return inputData; }          \
  const SoEngineOutputData *getOutputData() const override { return outputData; } \
                                                                                  \
 private:                                                                         \
  static_assert(true, "")

#define SO_ENGINE_HEADER(className)     \
  SO_ENGINE_ABSTRACT_HEADER(className); \
                                        \
 public:                                \
  static void *createInstance();        \
                                        \
 private:                               \
  static_assert(true, "")

// A concrete class whose instances have their own descriptions (it
// overrides getFieldData and getOutputData itself).
#define SO_ENGINE_HEADER_OWN_DATA(className) \
  SO_ENGINE_TYPE_HEADER(className);          \
                                             \
 public:                                     \
  static void *createInstance();             \
                                             \
 private:                                    \
  static_assert(true, "")

#define SO_ENGINE_ABSTRACT_SOURCE(className)                \
  SoType className::classTypeId;                            \
  SbBool className::firstInstance = TRUE;                   \
  SoFieldData *className::inputData = nullptr;              \
  SoEngineOutputData *className::outputData = nullptr;      \
  const SoFieldData **className::parentInputData = nullptr; \
  const SoEngineOutputData **className::parentOutputData = nullptr

#define SO_ENGINE_SOURCE(className)     \
  SO_ENGINE_ABSTRACT_SOURCE(className); \
  void *className::createInstance() { return new className; }

// Inside initClass: the type (abstract classes pass no factory), and the
// parent's description storage.
#define SO_ENGINE_INIT_CLASS_FACTORY(className, parentClass, typeName, factory)                    \
  do {                                                                                             \
    classTypeId = SoType::createType(parentClass::getClassTypeId(), SbName(typeName), factory, 0); \
    parentInputData = parentClass::getInputDataPtr();                                              \
    parentOutputData = parentClass::getOutputDataPtr();                                            \
  } while (0)

#define SO_ENGINE_INIT_CLASS(className, parentClass, typeName) \
  SO_ENGINE_INIT_CLASS_FACTORY(className, parentClass, typeName, className::createInstance)

#define SO_ENGINE_INIT_ABSTRACT_CLASS(className, parentClass, typeName) \
  SO_ENGINE_INIT_CLASS_FACTORY(className, parentClass, typeName, nullptr)

// First line of every constructor.
#define SO_ENGINE_CONSTRUCTOR(className)                                                              \
  do {                                                                                                \
    if (inputData == nullptr) {                                                                       \
      inputData = new SoFieldData(parentInputData != nullptr ? *parentInputData : nullptr);           \
      outputData = new SoEngineOutputData(parentOutputData != nullptr ? *parentOutputData : nullptr); \
    } else {                                                                                          \
      firstInstance = FALSE;                                                                          \
    }                                                                                                 \
  } while (0)

// An input field with its default value (parenthesised arguments of
// setValue).
#define SO_ENGINE_ADD_INPUT(inputName, defaultValue)                                      \
  do {                                                                                    \
    if (firstInstance) inputData->addField(this, SO__QUOTE(inputName), &this->inputName); \
    this->inputName.setValue defaultValue;                                                \
    this->inputName.setContainer(this);                                                   \
  } while (0)

// An output delivering values of the field class type.
#define SO_ENGINE_ADD_OUTPUT(outputName, type)                                                                        \
  do {                                                                                                                \
    if (firstInstance) outputData->addOutput(this, SO__QUOTE(outputName), &this->outputName, type::getClassTypeId()); \
    this->outputName.setContainer(this);                                                                              \
  } while (0)

// Inside a constructor: a value of an enumeration type of the class's
// inputs (entered on the first construction only), and the enumeration
// table an enum or bit-mask input reads and writes its names with.
#define SO_ENGINE_DEFINE_ENUM_VALUE(enumType, valueName, value)             \
  do {                                                                      \
    if (firstInstance) inputData->addEnumValue(enumType, valueName, value); \
  } while (0)

#define SO_ENGINE_SET_ENUM_TYPE(inputName, enumType)       \
  do {                                                     \
    int _num;                                              \
    const int *_vals;                                      \
    const SbName *_names;                                  \
    inputData->getEnumData(enumType, _num, _vals, _names); \
    this->inputName.setEnumTable(_num, _vals, _names);     \
  } while (0)

// Inside evaluate: hands a result to every field of the output that is
// being written (method is the setter call, such as setValue(x)).
#define SO_ENGINE_OUTPUT(outputName, type, method)                                      \
  do {                                                                                  \
    if (outputName.isEnabled()) {                                                       \
      for (int _i = 0; _i < outputName.getNumConnections(); _i++) {                     \
        if (outputName.isWritingField(_i)) static_cast<type *>(outputName[_i])->method; \
      }                                                                                 \
    }                                                                                   \
  } while (0)

// Inside evaluate of an engine that combines multiple-value inputs index
// by index: input k gives value i, past its end its last value, and when
// it has no values at all (while another input has some) the value it is
// constructed with, so nothing outside its values is ever read.
template <class Value>
class SoEngineInputValues {
 public:
  template <class Field>
  SoEngineInputValues(const Field &field, const Value &constructionDefault)
      : num(field.getNum()), values(field.getValues(0)), dflt(constructionDefault) {}
  int getNum() const { return num; }
  const Value &operator[](int i) const {
    if (num == 0) return dflt;
    return values[i < num ? i : num - 1];
  }

 private:
  int num;
  const Value *values;
  Value dflt;
};

// The count of an evaluation: the largest number of values of the inputs.
inline int soEngineCount(std::initializer_list<int> nums) {
  int count = 0;
  for (int n : nums)
    if (n > count) count = n;
  return count;
}

#ifndef SO__QUOTE
#define SO__QUOTE(str) #str
#endif

#endif

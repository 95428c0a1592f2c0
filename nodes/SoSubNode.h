#ifndef GLIMMORA_SOSUBNODE_H
#define GLIMMORA_SOSUBNODE_H

// The pattern every node class with fields follows, as macros.
//
//   class SoMyNode : public SoNode {
//     SO_NODE_HEADER(SoMyNode);
//    public:
//     SoSFFloat size;
//     SoMyNode();
//    protected:
//     ~SoMyNode() override;
//   };
//
//   SO_NODE_SOURCE(SoMyNode);
//   void SoMyNode::initClass() { SO_NODE_INIT_CLASS(SoMyNode, SoNode, "MyNode"); }
//   SoMyNode::SoMyNode() {
//     SO_NODE_CONSTRUCTOR(SoMyNode);
//     SO_NODE_ADD_FIELD(size, (1.0f));
//     isBuiltIn = TRUE;
//   }
//
// The class's field description is made by the first constructor as a copy
// of the parent's (parentFieldData, set by initClass); fields are added to
// it only while firstInstance is set.  Every class takes the next
// action-method index as its type's data value.

#include "SoFieldData.h"
#include "SoNode.h"

#define SO_NODE_ABSTRACT_HEADER(className)                                                              \
 public:                                                                                                \
  static SoType getClassTypeId() { return classTypeId; }                                                \
  SoType getTypeId() const override { return classTypeId; }                                             \
  static void initClass();                                                                              \
  static const SoFieldData **getFieldDataPtr() { return const_cast<const SoFieldData **>(&fieldData); } \
  const SoFieldData *getFieldData() const override { return fieldData; }                                \
                                                                                                        \
 private:                                                                                               \
  static SoType classTypeId;                                                                            \
  static SbBool firstInstance;                                                                          \
  static SoFieldData *fieldData;                                                                        \
  static const SoFieldData **parentFieldData

#define SO_NODE_HEADER(className)     \
  SO_NODE_ABSTRACT_HEADER(className); \
                                      \
 public:                              \
  static void *createInstance();      \
                                      \
 private:                             \
  static_assert(true, "")

#define SO_NODE_ABSTRACT_SOURCE(className)     \
  SoType className::classTypeId;               \
  SbBool className::firstInstance = TRUE;      \
  SoFieldData *className::fieldData = nullptr; \
  const SoFieldData **className::parentFieldData = nullptr

#define SO_NODE_SOURCE(className)     \
  SO_NODE_ABSTRACT_SOURCE(className); \
  void *className::createInstance() { return new className; }

// Inside initClass: the type with the next action-method index (abstract
// classes pass no factory) and the parent's description storage.
#define SO_NODE_INIT_CLASS_FACTORY(className, parentClass, typeName, factory)                  \
  do {                                                                                         \
    classTypeId = SoType::createType(parentClass::getClassTypeId(), SbName(typeName), factory, \
                                     static_cast<short>(nextActionMethodIndex++));             \
    parentFieldData = parentClass::getFieldDataPtr();                                          \
  } while (0)

#define SO_NODE_INIT_CLASS(className, parentClass, typeName) \
  SO_NODE_INIT_CLASS_FACTORY(className, parentClass, typeName, className::createInstance)

#define SO_NODE_INIT_ABSTRACT_CLASS(className, parentClass, typeName) \
  SO_NODE_INIT_CLASS_FACTORY(className, parentClass, typeName, nullptr)

// First line of every constructor.
#define SO_NODE_CONSTRUCTOR(className)                                                      \
  do {                                                                                      \
    if (fieldData == nullptr)                                                               \
      fieldData = new SoFieldData(parentFieldData != nullptr ? *parentFieldData : nullptr); \
    else                                                                                    \
      firstInstance = FALSE;                                                                \
    isBuiltIn = FALSE;                                                                      \
  } while (0)

// A field with its default value (parenthesised arguments of setValue).
#define SO_NODE_ADD_FIELD(fieldName, defaultValue)                                        \
  do {                                                                                    \
    if (firstInstance) fieldData->addField(this, SO__QUOTE(fieldName), &this->fieldName); \
    this->fieldName.setValue defaultValue;                                                \
    this->fieldName.setContainerObject(this);                                             \
  } while (0)

// A value of an enumeration type of the class's fields (entered on the
// first construction only), and the table an enum or bit-mask field reads
// and writes its names with.
#define SO_NODE_DEFINE_ENUM_VALUE(enumType, valueName, value)               \
  do {                                                                      \
    if (firstInstance) fieldData->addEnumValue(enumType, valueName, value); \
  } while (0)

// The table is looked up in the class's description until the class has
// been made once (its values are entered by the first construction only);
// from the second construction on, the table found then is used again.
#define SO_NODE_SET_ENUM_TYPE(fieldName, enumType)           \
  do {                                                       \
    static const SoFieldData *_known = nullptr;              \
    static int _num = 0;                                     \
    static const int *_vals = nullptr;                       \
    static const SbName *_names = nullptr;                   \
    if (_known != fieldData) {                               \
      fieldData->getEnumData(enumType, _num, _vals, _names); \
      if (!firstInstance) _known = fieldData;                \
    }                                                        \
    this->fieldName.setEnumTable(_num, _vals, _names);       \
  } while (0)

#ifndef SO__QUOTE
#define SO__QUOTE(str) #str
#endif

#endif

// A node class for tests whose fields are plain members, with what every
// such class repeats: its own type under SoNode (a name, a factory and the
// next action-method index), field data described by the first instance,
// and a count of the notifications that reach it.
//
//   class Holder : public FieldHolderNode<Holder> {
//    public:
//     static constexpr const char *typeName = "Holder";
//     Holder() { addFields({{"f", &f}, {"l", &l}}); }
//     SoSFFloat f;
//     SoSFLong l;
//   };
//
// Holder::initClass() registers the type once; the fields are described in
// the order given, so the node writes and reads them in that order.
#pragma once

#include <initializer_list>
#include <utility>

#include "SoField.h"
#include "SoFieldData.h"
#include "SoNode.h"

template <class Derived>
class FieldHolderNode : public SoNode {
 public:
  static void initClass() {
    if (!classTypeId.isBad()) return;
    classTypeId = SoType::createType(SoNode::getClassTypeId(), Derived::typeName, createInstance,
                                     static_cast<short>(nextActionMethodIndex++));
  }
  static void *createInstance() { return new Derived; }
  static SoType getClassTypeId() { return classTypeId; }
  SoType getTypeId() const override { return classTypeId; }
  const SoFieldData *getFieldData() const override { return fieldData; }

  void notify(SoNotList *list) override {
    notifications++;
    SoNode::notify(list);
  }
  int notifications = 0;

 protected:
  // The first instance describes the fields; every instance owns its own.
  void addFields(std::initializer_list<std::pair<const char *, SoField *>> fields) {
    if (fieldData == nullptr) {
      fieldData = new SoFieldData(nullptr);
      for (const auto &[name, field] : fields) fieldData->addField(this, name, field);
    }
    for (const auto &[name, field] : fields) field->setContainer(this);
  }

 private:
  static inline SoType classTypeId;
  static inline SoFieldData *fieldData = nullptr;
};

// Small concrete node classes for the core tests.
#ifndef GLIMMORA_TESTS_BASE_TESTCLASSES_H
#define GLIMMORA_TESTS_BASE_TESTCLASSES_H

#include "../fields/TestFields.h"
#include "SoDB.h"
#include "SoFieldData.h"
#include "SoMFFloat.h"
#include "SoSFFloat.h"
#include "SoSFLong.h"
#include "SoNode.h"
#include "SoType.h"

class SoInput;

// A node with a factory, registered as "TestNode", with a float field a
// field a, an integer field b and a float list c.
class TestNode : public SoNode {
 public:
  TestNode() {
    if (fieldData == nullptr) {
      fieldData = new SoFieldData(nullptr);
      fieldData->addField(this, "a", &a);
      fieldData->addField(this, "b", &b);
      fieldData->addField(this, "c", &c);
    }
    a.setContainer(this);
    b.setContainer(this);
    c.setContainer(this);
    a.setDefault(TRUE);
    b.setDefault(TRUE);
    c.setDefault(TRUE);
  }
  const SoFieldData *getFieldData() const override { return fieldData; }
  SoSFFloat a;
  SoSFLong b;
  SoMFFloat c;

  static SoType getClassTypeId() { return classTypeId; }
  SoType getTypeId() const override { return classTypeId; }
  static void initClass() {
    if (!classTypeId.isBad()) return;
    classTypeId = SoType::createType(SoNode::getClassTypeId(), "TestNode", createInstance,
                                     static_cast<short>(nextActionMethodIndex++));
  }
  static void *createInstance() { return new TestNode; }
  // Counts destructions.
  static int destroyed;
  ~TestNode() override { destroyed++; }

 private:
  static inline SoType classTypeId;
  static inline SoFieldData *fieldData = nullptr;
};
inline int TestNode::destroyed = 0;

// A node type derived from TestNode, registered as "DerivedTestNode".
class DerivedTestNode : public TestNode {
 public:
  static SoType getClassTypeId() { return classTypeId; }
  SoType getTypeId() const override { return classTypeId; }
  static void initClass() {
    if (!classTypeId.isBad()) return;
    classTypeId = SoType::createType(TestNode::getClassTypeId(), "DerivedTestNode", nullptr,
                                     static_cast<short>(nextActionMethodIndex++));
  }

 private:
  static inline SoType classTypeId;
};

// Brings the toolkit and the test classes up (once per process).
inline void initTestClasses() {
  SoDB::init();
  initTestFieldClasses();
  TestNode::initClass();
  DerivedTestNode::initClass();
  // A class without an implementation, read and written as a stand-in that
  // keeps its fields' text (the toolkit's own placeholders get built one
  // by one).
  if (SoType::fromName("TestStandIn").isBad()) SoNode::registerPlaceholder("TestStandIn", "Shape", TRUE);
}

#endif

// Small concrete node classes for the core tests.
#ifndef GLIMMORA_TESTS_BASE_TESTCLASSES_H
#define GLIMMORA_TESTS_BASE_TESTCLASSES_H

#include "SoDB.h"
#include "SoNode.h"
#include "SoType.h"

class SoInput;

// A node with a factory, registered as "TestNode".
class TestNode : public SoNode {
 public:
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

 protected:
  SbBool readInstance(SoInput *, unsigned short) override { return FALSE; }

 private:
  static inline SoType classTypeId;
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
  TestNode::initClass();
  DerivedTestNode::initClass();
}

#endif

// A node class that lives in its own shared object, loaded when its name is
// first looked up. It does not link the toolkit: the toolkit's symbols come
// from the program that loads it.
#include "SoNode.h"
#include "SoType.h"

class SoInput;

class MyShape : public SoNode {
 public:
  static void initClass();
  static void *createInstance() { return new MyShape; }
  SoType getTypeId() const override { return classTypeId; }

 protected:
  SbBool readInstance(SoInput *, unsigned short) override { return FALSE; }

 private:
  static SoType classTypeId;
};

SoType MyShape::classTypeId;

void MyShape::initClass() {
  classTypeId = SoType::createType(SoNode::getClassTypeId(), "MyShape", createInstance,
                                   static_cast<short>(nextActionMethodIndex++));
}

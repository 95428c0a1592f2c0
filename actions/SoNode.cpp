#include "SoNode.h"

#include "SoGroup.h"

SoType SoNode::classTypeId;
int SoNode::nextActionMethodIndex = 0;

void SoNode::initClass() {
  classTypeId = SoType::createType(SoFieldContainer::getClassTypeId(), "Node", nullptr,
                                   static_cast<short>(nextActionMethodIndex++));
}

void SoNode::initClasses() {
  SoNode::initClass();
  SoGroup::initClass();
}

SoNode::SoNode() {}

SoNode::~SoNode() {}

#include "SoDB.h"

#include "SoBase.h"
#include "SoError.h"
#include "SoField.h"
#include "SoFieldContainer.h"
#include "SoInput.h"
#include "SoNode.h"
#include "SoSensorManager.h"
#include "SoType.h"

SoSensorManager *SoDB::globalDB = nullptr;
int SoDB::notifyCount = 0;
const char *SoDB::versionString = "Tessarin 2.0 Beta";

void SoDB::init() {
  if (globalDB != nullptr) return;
  globalDB = new SoSensorManager;
  SoType::init();

  SoBase::initClass();
  SoFieldContainer::initClass();

  SoError::initClasses();
  SoInput::init();
  SoField::initClasses();
  SoNode::initClasses();
}

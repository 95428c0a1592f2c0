#include "SoDB.h"

#include "SoBase.h"
#include "SoAction.h"
#include "SoDetail.h"
#include "SoElement.h"
#include "SoError.h"
#include "SoEvent.h"
#include "SoField.h"
#include "SoFieldContainer.h"
#include "SoGlobalField.h"
#include "SoInput.h"
#include "SoNode.h"
#include "SoPath.h"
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

  SoPath::initClass();
  SoGlobalField::initClass();

  SoError::initClasses();
  SoInput::init();
  SoField::initClasses();
  SoElement::initElements();
  SoAction::initClasses();
  SoNode::initClasses();
  SoDetail::initClasses();
  SoEvent::initClasses();

  // Delay sensors run at least this often when the application is busy.
  globalDB->setDelaySensorTimeout(SbTime(0, 33333));
}

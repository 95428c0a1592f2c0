#include "SoCallbackAction.h"

SO_ACTION_SOURCE(SoCallbackAction);

void SoCallbackAction::initClass() {
  SO_ACTION_INIT_CLASS(SoCallbackAction, SoAction);
}

SoCallbackAction::SoCallbackAction() { SO_ACTION_CONSTRUCTOR(SoCallbackAction); }

SoCallbackAction::~SoCallbackAction() {}

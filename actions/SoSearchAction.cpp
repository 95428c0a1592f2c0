#include "SoSearchAction.h"

SO_ACTION_SOURCE(SoSearchAction);

void SoSearchAction::initClass() {
  SO_ACTION_INIT_CLASS(SoSearchAction, SoAction);
}

SoSearchAction::SoSearchAction() { SO_ACTION_CONSTRUCTOR(SoSearchAction); }

SoSearchAction::~SoSearchAction() {}

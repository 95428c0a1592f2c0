/*
 * Each call swaps, so the same exchange serves both to suspend a read and to resume it.
 */
#include "SoReadPause.h"

#include "SoReadBudget.h"
#include "SoType.h"

SoReadPause::SoReadPause() : beingRead(&ownList) {}

void SoReadPause::exchange() {
  exchangeObjects();
  budget = SoReadBudget::swapCurrent(budget);
  const SbBool was = SoType::getSharedObjectLoading();
  SoType::setSharedObjectLoading(loading);
  loading = was;
}

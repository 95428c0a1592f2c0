/*
 * Registers the run-time types of the detail classes.
 */
#include "SoDetail.h"

#include "SoConeDetail.h"
#include "SoCubeDetail.h"
#include "SoCylinderDetail.h"
#include "SoFaceDetail.h"
#include "SoLineDetail.h"
#include "SoPointDetail.h"
#include "SoTextDetail.h"

SoType SoDetail::classTypeId;

SoDetail::~SoDetail() {}

void SoDetail::initClass() { classTypeId = SoType::createType(SoType::badType(), "SoDetail"); }

void SoDetail::initClasses() {
  // The base goes first, since the other classes pass its type as their parent and would otherwise
  // pass an unset one.
  SoDetail::initClass();
  SoConeDetail::initClass();
  SoCubeDetail::initClass();
  SoCylinderDetail::initClass();
  SoFaceDetail::initClass();
  SoLineDetail::initClass();
  SoPointDetail::initClass();
  SoTextDetail::initClass();
}

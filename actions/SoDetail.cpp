#include "SoDetail.h"

SoType SoDetail::classTypeId;

SoDetail::~SoDetail() {}

void SoDetail::initClass() { classTypeId = SoType::createType(SoType::badType(), "SoDetail"); }

void SoDetail::initClasses() { SoDetail::initClass(); }

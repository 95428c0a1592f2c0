/*
 * Implements a pick detail whose setters, copy constructor and destructor together keep one
 * reference on each node it holds.
 */
#include "SoNodeKitDetail.h"

#include "SoBaseKit.h"

SoType SoNodeKitDetail::classTypeId;

void SoNodeKitDetail::initClass() { classTypeId = SoType::createType(SoDetail::getClassTypeId(), "SoNodeKitDetail"); }

SoNodeKitDetail::SoNodeKitDetail() : myPartName("") {}

// The node pointers start out null, so the setters add this copy's own references and release
// nothing.
SoNodeKitDetail::SoNodeKitDetail(const SoNodeKitDetail &other) : SoDetail(), myPartName(other.myPartName) {
  if (other.myNodeKit != nullptr) setNodeKit(other.myNodeKit);
  if (other.myPart != nullptr) setPart(other.myPart);
}

SoNodeKitDetail::~SoNodeKitDetail() {
  if (myNodeKit != nullptr) myNodeKit->unref();
  if (myPart != nullptr) myPart->unref();
}

SoDetail *SoNodeKitDetail::copy() const { return new SoNodeKitDetail(*this); }

void SoNodeKitDetail::setNodeKit(SoBaseKit *kit) {
  // The new kit is referenced before the old one is released, so setting the same kit again cannot
  // drop its count to zero. setPart keeps the same order.
  if (kit != nullptr) kit->ref();
  if (myNodeKit != nullptr) myNodeKit->unref();
  myNodeKit = kit;
}

void SoNodeKitDetail::setPart(SoNode *part) {
  if (part != nullptr) part->ref();
  if (myPart != nullptr) myPart->unref();
  myPart = part;
}

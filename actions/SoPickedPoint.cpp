#include "SoPickedPoint.h"

#include "SoDetail.h"
#include "SoPath.h"

SoPickedPoint::SoPickedPoint(const SoPath *p) : path(p->copy()) {
  path->ref();
  for (int i = 0; i < path->getFullLength(); i++) details.append(nullptr);
}

SoPickedPoint::SoPickedPoint(const SoPickedPoint &pp) : path(pp.path), details(pp.details) {
  path->ref();
}

SoPickedPoint::~SoPickedPoint() {
  path->unref();
  details.truncate(0);
}

int SoPickedPoint::getNodeIndex(const SoNode *node) const {
  int n = path->getFullLength();
  if (node == nullptr) return n - 1;
  for (int i = n - 1; i >= 0; i--) {
    if (path->getNode(i) == node) return i;
  }
  return -1;
}

const SoDetail *SoPickedPoint::getDetail(const SoNode *node) const {
  int i = getNodeIndex(node);
  return i >= 0 ? details[i] : nullptr;
}

SbBool SoPickedPoint::setDetail(SoDetail *detail, SoNode *node) {
  int i = getNodeIndex(node);
  if (i < 0) {
    delete detail;
    return FALSE;
  }
  details.set(i, detail);
  return TRUE;
}

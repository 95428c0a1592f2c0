#ifndef GLIMMORA_SOCYLINDERDETAIL_H
#define GLIMMORA_SOCYLINDERDETAIL_H

#include "SoDetail.h"

// The part of a cylinder that was hit (sides, top, bottom).
class SoCylinderDetail : public SoDetail {
  SO_DETAIL_HEADER(SoCylinderDetail)

  SoCylinderDetail() : part(0) {}
  int getPart() const { return part; }
  void setPart(int newPart) { part = newPart; }

 private:
  int part;
};

#endif

#ifndef GLIMMORA_SOCONEDETAIL_H
#define GLIMMORA_SOCONEDETAIL_H

#include "SoDetail.h"

// The part of a cone that was hit (sides, bottom).
class SoConeDetail : public SoDetail {
  SO_DETAIL_HEADER(SoConeDetail)

  SoConeDetail() : part(0) {}
  int getPart() const { return part; }
  void setPart(int newPart) { part = newPart; }

 private:
  int part;
};

#endif

#ifndef GLIMMORA_SOCUBEDETAIL_H
#define GLIMMORA_SOCUBEDETAIL_H

#include "SoDetail.h"

// The face of a cube that was hit.
class SoCubeDetail : public SoDetail {
  SO_DETAIL_HEADER(SoCubeDetail)

  SoCubeDetail() : part(0) {}
  int getPart() const { return part; }
  void setPart(int newPart) { part = newPart; }

 private:
  int part;
};

#endif

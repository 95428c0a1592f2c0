#ifndef GLIMMORA_SOTEXTDETAIL_H
#define GLIMMORA_SOTEXTDETAIL_H

#include "SoDetail.h"

// Which string and character of a text was hit, and which part of a 3D
// text (front, sides or back).
class SoTextDetail : public SoDetail {
  SO_DETAIL_HEADER(SoTextDetail)

  SoTextDetail() : stringIndex(0), characterIndex(0), part(0) {}
  long getStringIndex() const { return stringIndex; }
  void setStringIndex(long i) { stringIndex = i; }
  long getCharacterIndex() const { return characterIndex; }
  void setCharacterIndex(long i) { characterIndex = i; }
  int getPart() const { return part; }
  void setPart(int p) { part = p; }

 private:
  long stringIndex, characterIndex;
  int part;
};

#endif

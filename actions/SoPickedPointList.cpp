/*
 * Owns its picked points: removing or replacing an entry deletes it.
 */
#include "SoPickedPointList.h"

#include "SoPickedPoint.h"

void SoPickedPointList::truncate(int start) {
  if (start < 0) start = 0;
  // Deleted before the list shrinks, while the pointers can still be reached.
  for (int i = start; i < getLength(); i++) delete static_cast<SoPickedPoint *>(get(i));
  if (start < getLength()) SbPList::truncate(start);
}

void SoPickedPointList::set(int i, SoPickedPoint *pp) {
  if (i < 0) return;
  delete static_cast<SoPickedPoint *>(get(i));
  SbPList::operator[](i) = pp;
}

/*
 * Deletes, copies and replaces the details a list owns.
 */
#include "SoDetailList.h"

#include "SoDetail.h"

void SoDetailList::truncate(int start) {
  if (start < 0) start = 0;
  for (int i = start; i < getLength(); i++) delete static_cast<SoDetail *>(get(i));
  if (start < getLength()) SbPList::truncate(start);
}

void SoDetailList::copy(const SoDetailList &l) {
  // Without this test, truncating would delete the very details about to be copied.
  if (&l == this) return;
  truncate(0);
  for (int i = 0; i < l.getLength(); i++) {
    const SoDetail *d = l[i];
    SbPList::append(d != nullptr ? d->copy() : nullptr);
  }
}

void SoDetailList::set(int i, SoDetail *detail) {
  if (i < 0) return;
  // Past the end this deletes NULL, which does nothing.
  delete static_cast<SoDetail *>(get(i));
  SbPList::operator[](i) = detail;
}

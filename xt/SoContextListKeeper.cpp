/*
 * Looks up a display's context list by a linear search, adding an empty list for a new display;
 * the destructor deletes the records and their lists.
 */
#include "SoContextListKeeper.h"

SoContextListKeeper::~SoContextListKeeper() {
  for (int i = 0; i < records.getLength(); i++) {
    Record *r = static_cast<Record *>(records[i]);
    delete r->contexts;
    delete r;
  }
}

SbPList *SoContextListKeeper::find(Display *display) {
  // Displays are compared by pointer, so two connections to one server get separate lists.
  for (int i = 0; i < records.getLength(); i++) {
    Record *r = static_cast<Record *>(records[i]);
    if (r->display == display) return r->contexts;
  }
  Record *r = new Record{display, new SbPList};
  records.append(r);
  return r->contexts;
}

SoContextListKeeper &SoContextListKeeper::instance() {
  static SoContextListKeeper keeper;
  return keeper;
}
